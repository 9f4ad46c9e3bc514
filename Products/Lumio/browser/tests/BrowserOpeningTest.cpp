// Opening what the user picked in the browse mode's frame, in this process,
// offscreen, on folders of camera JPEGs: View (2137) hands the viewer the
// selection at the focused picture; File > Open starts its dialog in the
// default folder only while that folder is on a fixed drive (else the
// Pictures folder, stored as the new default) and shows the chosen pictures;
// the external editors get their files as arguments (stand-in editors built
// with the tests write down their working folder and arguments): a file
// list for the maker's file-list editors, whole names with quotes and
// spaces, the 2047-character cut, a single-file editor refusing two
// pictures, a sound passed over. Edit Picture hands the viewer what it can
// edit; Copy Picture puts the focused picture's decode on the clipboard.
#include "FrameTestSupport.h"
#include "Products/Lumio/app/ModeBar.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/GdiInterchange.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ItemIDList.h"
#include "Platform/win32/Volumes.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Menu.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/ConfigPhotoEditors.h"
#include "Products/Lumio/app/PhotoEditorList.h"
#include "Products/Lumio/browser/BrowserOpenCommands.h"
#include "Products/Lumio/browser/EditorLaunch.h"
#include "Products/Lumio/app/tests/PictureCompare.h"
#include "Platform/windows/Clipboard.h"

#include <algorithm>

namespace browser_opening_test
{
using namespace shelltest;
using O = CBrowserOpenCommands;

const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const char* const kSample = "f1-exif.jpg";

class BrowserOpening : public browsertest::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // The user's pictures folder, as the desktop names it.
        fs::create_directories(root + "/home/Photos");
        std::ofstream(root + "/config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Photos\"\n";
        InitSpecialFolders();
        Set("LUMIO_EDITOR_RECORD", root + "/editor-starts.txt");
        // A catalog of the test's own (the user's catalog folder).
        ASSERT_NE(App().OpenDataManager(W(root + "/catalog"), 0), nullptr);
        InstallBrowserFrame();
    }
    void TearDown() override
    {
        win::test::UseRealClock();
        SetBrowserMaker(nullptr);
        win::SetCommonDialogAnswerer(nullptr);
        win32::SetMountTableFileForTests("");
        win32::SetSysfsRootForTests("");
        FrameTest::TearDown();
    }
    // Copies of the camera sample under the names, in `folder` of the test's files.
    std::vector<std::string> Pictures(const std::string& folder, const std::vector<std::string>& names)
    {
        std::vector<std::string> paths;
        fs::create_directories(Path(folder));
        for (const std::string& name : names)
        {
            paths.push_back(Path(folder + "/" + name));
            fs::copy_file(std::string(kSamples) + kSample, paths.back());
        }
        return paths;
    }
    // The program's browser (with its group's viewer) showing the folder
    // once its list holds `count` entries.
    CBrowserFrame* Showing(const std::string& folder, int count)
    {
        auto* frame = dynamic_cast<CBrowserFrame*>(App().CreateBrowser(W(Path(folder)), TRUE));
        EXPECT_NE(frame, nullptr);
        if (!frame)
            return nullptr;
        EXPECT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetShownEntries().GetCount() == count; }));
        EXPECT_NE(App().GetViewer(frame, /*create=*/TRUE), nullptr);
        return frame;
    }
    // The list's item rows from `first` to `last` selected, the focus on `focused`.
    static void Select(CBrowserFrame& frame, int first, int last, int focused)
    {
        auto* view = dynamic_cast<CFolderListView*>(frame.GetFolderView());
        ASSERT_NE(view, nullptr);
        CAdvancedFileListCtrl& list = view->GetList();
        std::vector<int> rows;
        for (int row = 0, group = 0, item = 0; row < 1000; ++row)
            if (list.GetRowItem(row, group, item))
                rows.push_back(row);
        ASSERT_GT(int(rows.size()), std::max(last, focused));
        // Nothing selected first, so that the summary's count tells the new selection's.
        const auto counted = [&](int count) {
            return win::test::PumpUntil([&] {
                CSelectionProperties* summary = frame.GetFolderView()->GetSelectionProperties();
                return summary && summary->GetCount() == count && frame.ActiveSelection().GetCount() == count;
            });
        };
        list.ClearSelection();
        list.SelectItemAndNotify(rows[0], /*notify=*/TRUE);
        ASSERT_TRUE(counted(1));
        list.ClearSelection();
        ::PostMessageW(list.GetSafeHwnd(), GLCM_SELCHANGED, static_cast<WPARAM>(-1), 1);
        ASSERT_TRUE(counted(0));
        if (first >= 0)
            list.SelectRange(rows[size_t(first)], rows[size_t(last)], /*makeAnchor=*/TRUE, /*makeCaret=*/FALSE);
        list.SetFocusItem(rows[size_t(focused)]);
        // The list tells its controller, as after a click.
        if (first >= 0)
            list.SelectItemAndNotify(rows[size_t(last)], /*notify=*/TRUE);
        const int expected = first < 0 ? 0 : last - first + 1;
        EXPECT_TRUE(counted(expected));
    }
    // Whether the command shows enabled in a menu opened over the frame.
    static bool Enabled(CBrowserFrame& frame, UINT id)
    {
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, id, u"x");
        SendMessageW(frame.GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        const bool on = !(GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED);
        DestroyMenu(menu);
        return on;
    }
    std::string Opened(const std::vector<std::string>& paths, int at) const
    {
        std::string line = "viewer open flags 1 add 0";
        for (const std::string& path : paths)
            line += " " + path;
        return at ? line + " at " + std::to_string(at) : line;
    }
    static std::string Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The lines of the stand-in editors' starts: the working folder, then
    // the arguments.
    std::vector<std::vector<std::string>> Starts() const
    {
        std::vector<std::vector<std::string>> starts;
        std::ifstream in(root + "/editor-starts.txt", std::ios::binary);
        std::string line;
        while (std::getline(in, line))
        {
            std::vector<std::string> fields;
            size_t from = 0;
            for (size_t at; (at = line.find('\x1f', from)) != std::string::npos; from = at + 1)
                fields.push_back(line.substr(from, at - from));
            fields.push_back(line.substr(from));
            starts.push_back(fields);
        }
        return starts;
    }
    // A stand-in editor at root/<folder>/<name>.
    std::string Editor(const char* built, const std::string& folder, const std::string& name)
    {
        fs::create_directories(root + "/" + folder);
        const std::string to = root + "/" + folder + "/" + name;
        fs::copy_file(built, to);
        fs::permissions(to, fs::perms::owner_all);
        return to;
    }
    static void SetDefaultFolder(CBrowserFrame& frame, const std::string& path)
    {
        LPITEMIDLIST list = path.empty() ? nullptr : PathToPidl(W(path).c_str(), nullptr);
        ASSERT_TRUE(path.empty() || list) << path;
        frame.GetOptions()->GetBrowserOptions().Lock()->SetDefaultFolder(list);
        ShellFree(list);
    }
    static std::string DefaultFolder(CBrowserFrame& frame)
    {
        ITEMIDLIST* list = nullptr;
        WCHAR path[MAX_PATH + 1] = {};
        if (frame.GetOptions()->GetBrowserOptions().Lock()->GetDefaultFolder(&list) && list)
        {
            SHGetPathFromIDListW(list, path);
            ShellFree(list);
        }
        return N(path);
    }
};

TEST_F(BrowserOpening, viewsTheSelectionAtTheFocusedPictureAndOnlyPictures)
{
    const std::vector<std::string> pictures = Pictures("six", {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"});
    CBrowserFrame* frame = Showing("six", 6);
    ASSERT_TRUE(frame && frame->GetFolderView());

    // Five selected, the third focused: the viewer at 2 with the five only.
    Select(*frame, 0, 4, 2);
    EXPECT_TRUE(Enabled(*frame, O::ID_VIEWIMAGE));
    Journal();
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, O::ID_VIEWIMAGE, 0);
    const std::vector<std::string> five(pictures.begin(), pictures.begin() + 5);
    std::vector<std::string> lines = Journal();
    EXPECT_TRUE(Has(lines, Opened(five, 2))) << (lines.empty() ? "(nothing)" : lines.front());
    frame->ActivateFromViewer(FALSE);
    win::test::PumpUntilIdle();

    // One selected with the focus elsewhere: the viewer at it (0).
    Select(*frame, 3, 3, 5);
    Journal();
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, O::ID_VIEWIMAGES, 0);
    lines = Journal();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("viewer open", 0) == 0; }));
    frame->ActivateFromViewer(FALSE);
    win::test::PumpUntilIdle();

    // When View is offered: pictures that exist, and no folder among them.
    fs::create_directories(Path("six/sub"));
    frame->Rescan();
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetShownEntries().GetCount() == 7; }));
    struct Case
    {
        const char* what;
        int first, last, focused;
        bool view, viewAll;
    };
    // The folder lists first.
    const Case cases[] = {
        {"nothing selected", -1, -1, 0, false, true},
        {"two pictures", 1, 2, 1, true, true},
        {"the folder and a picture", 0, 1, 0, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Select(*frame, c.first, c.last, c.focused);
        std::string names;
        for (int i = 0; i < frame->ActiveSelection().GetCount(); ++i)
            names += " " + N(frame->ActiveSelection().GetAt(i)->GetFileName().GetText());
        SCOPED_TRACE(names);
        EXPECT_EQ(Enabled(*frame, O::ID_VIEWIMAGE), c.view);
        EXPECT_EQ(Enabled(*frame, O::ID_VIEWIMAGES), c.viewAll);
    }
}

// Edit Picture (21902) and the mode bar's Edit (22017, and its message
// 0x6BE): which pictures the
// group's viewer gets to edit, where it starts and in which mode, and what
// is said when nothing can be edited. The folder lists first, then forty
// pictures of which the first two are read-only.
TEST_F(BrowserOpening, handsTheViewerWhatItCanEditAtTheRightPicture)
{
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("p" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".jpg");
    const std::vector<std::string> pictures = Pictures("forty", names);
    fs::create_directories(Path("forty/sub"));
    for (int i : {0, 1})
        fs::permissions(pictures[size_t(i)], fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    CBrowserFrame* frame = Showing("forty", 41);
    ASSERT_TRUE(frame && frame->GetFolderView());
    constexpr int kFolder = 0;
    const auto row = [](int picture) { return picture + 1; }; // list rows: the folder, then the pictures
    const auto opened = [&](const std::vector<std::string>& paths, int flags, int at) {
        std::string line = "viewer open flags " + std::to_string(flags) + " add 0";
        for (const std::string& path : paths)
            line += " " + path;
        return at ? line + " at " + std::to_string(at) : line;
    };
    const auto message = [](UINT text) { return "message " + N(LoadAppString(text).GetString()); };
    constexpr int kEditing = 0x1 | 0x4, kDeveloping = 0x1 | 0x8; // every picture of the list, and the mode
    const std::vector<std::string> four(pictures.begin(), pictures.begin() + 4);
    struct Case
    {
        const char* what;
        UINT command;
        bool developing; // the develop feature on
        int first, last, focused; // list rows selected, the focused row
        std::string expected;     // the viewer's open line or the message
    };
    const Case cases[] = {
        {"the folder alone: the first writable picture", O::ID_TOOLS_EDIT_IMAGE, true, kFolder, kFolder, kFolder,
         opened(pictures, kEditing, 2)},
        {"one picture: the list, at it", O::ID_TOOLS_EDIT_IMAGE, true, row(5), row(5), row(5),
         opened(pictures, kEditing, 5)},
        {"four with two read-only: the four, at the first writable", O::ID_TOOLS_EDIT_IMAGE, true, row(0), row(3),
         row(0), opened(four, kEditing, 2)},
        {"one read-only picture", O::ID_TOOLS_EDIT_IMAGE, true, row(0), row(0), row(0), message(O::kTextCannotEdit)},
        {"one read-only picture, no developing", O::ID_TOOLS_EDIT_IMAGE, false, row(1), row(1), row(1),
         message(O::kTextCannotEditOnly)},
        {"two read-only pictures", O::ID_TOOLS_EDIT_IMAGE, true, row(0), row(1), row(1),
         message(O::kTextNoneEditable)},
        {"two read-only pictures, no developing", O::ID_TOOLS_EDIT_IMAGE, false, row(0), row(1), row(0),
         message(O::kTextNoneEditableOnly)},
        {"as needed: a one-page picture is developed", O::ID_EDIT_AS_NEEDED, true, row(7), row(7), row(7),
         opened(pictures, kDeveloping, 7)},
        {"as needed without developing: edited", O::ID_EDIT_AS_NEEDED, false, row(7), row(7), row(7),
         opened(pictures, kEditing, 7)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetFeatureAvailable(O::kFeatureDevelop, c.developing ? 1 : 0);
        Select(*frame, c.first, c.last, c.focused);
        Journal();
        SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, c.command, 0);
        std::vector<std::string> lines = Journal();
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& l) {
                                       return l.rfind("viewer open", 0) != 0 && l.rfind("message", 0) != 0;
                                   }),
                    lines.end());
        ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "(nothing)" : lines.back());
        EXPECT_EQ(lines[0], c.expected);
        frame->ActivateFromViewer(FALSE);
        win::test::PumpUntilIdle();
    }
    // The mode bar's Edit button (its message 0x6BE) routes as 22017 does.
    for (const bool developing : {true, false})
    {
        SCOPED_TRACE(developing ? "the mode bar, developing" : "the mode bar, no developing");
        SetFeatureAvailable(O::kFeatureDevelop, developing ? 1 : 0);
        Select(*frame, row(7), row(7), row(7));
        Journal();
        EXPECT_EQ(SendMessageW(frame->GetSafeHwnd(), WM_MODE_EDIT, 0, 0), 1);
        EXPECT_TRUE(Has(Journal(), opened(pictures, developing ? kDeveloping : kEditing, 7)));
        frame->ActivateFromViewer(FALSE);
        win::test::PumpUntilIdle();
    }
    SetFeatureAvailable(O::kFeatureDevelop, 1);
    // Edit Picture is offered for a writable picture only.
    Select(*frame, row(0), row(1), row(0));
    EXPECT_FALSE(Enabled(*frame, O::ID_TOOLS_EDIT_IMAGE));
    EXPECT_TRUE(Enabled(*frame, O::ID_EDIT_AS_NEEDED));
    Select(*frame, row(1), row(2), row(1));
    EXPECT_TRUE(Enabled(*frame, O::ID_TOOLS_EDIT_IMAGE));
    // A list with nothing in it.
    fs::create_directories(Path("empty"));
    CBrowserFrame* empty = Showing("empty", 0);
    ASSERT_NE(empty, nullptr);
    Journal();
    SendMessageW(empty->GetSafeHwnd(), WM_COMMAND, O::ID_EDIT_AS_NEEDED, 0);
    EXPECT_TRUE(Has(Journal(), message(O::kTextNothingEditable)));
}

// Develop RAW (10579) and the RAW export tool (11060) are developing's: with
// the develop feature off (as the program runs) both are greyed whatever is
// selected; with it on they take a writable one-page picture, not a
// read-only one, a folder or a two-page TIFF. Develop RAW opens the list in
// the viewer's develop mode at the picture.
TEST_F(BrowserOpening, offersDevelopingOnlyWithItsFeatureAndAOnePagePicture)
{
    const std::vector<std::string> pictures = Pictures("raw", {"a.jpg", "b.jpg"});
    fs::permissions(pictures[1], fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Two pages, made by ImageMagick from the camera sample.
    const std::string tiff = Path("raw/c.tif");
    ASSERT_EQ(std::system(("/usr/bin/convert " + pictures[0] + " " + pictures[0] + " " + tiff).c_str()), 0);
    ASSERT_EQ(std::system(("test \"$(/usr/bin/identify " + tiff + " | wc -l)\" = 2").c_str()), 0);
    fs::create_directories(Path("raw/sub"));
    CBrowserFrame* frame = Showing("raw", 4);
    ASSERT_TRUE(frame && frame->GetFolderView());
    constexpr UINT kRawExport = 11060;
    constexpr int kFolder = 0, kWritable = 1, kReadOnly = 2, kTwoPages = 3; // list rows: the folder first
    struct Case
    {
        const char* what;
        int first, last;
        bool developing;
        bool offered;
    };
    const Case cases[] = {
        {"a writable picture", kWritable, kWritable, true, true},
        {"a writable picture, developing off", kWritable, kWritable, false, false},
        {"a read-only picture", kReadOnly, kReadOnly, true, false},
        {"the folder", kFolder, kFolder, true, false},
        {"a two-page TIFF", kTwoPages, kTwoPages, true, false},
        {"read-only and two pages", kReadOnly, kTwoPages, true, false},
        {"everything: the writable picture counts", kFolder, kTwoPages, true, true},
        {"everything, developing off", kFolder, kTwoPages, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetFeatureAvailable(O::kFeatureDevelop, c.developing ? 1 : 0);
        Select(*frame, c.first, c.last, c.first);
        EXPECT_EQ(Enabled(*frame, O::ID_RAWEDIT), c.offered);
        EXPECT_EQ(Enabled(*frame, kRawExport), c.offered);
    }
    constexpr int kDeveloping = 0x1 | 0x8;
    const std::vector<std::string> listed = {pictures[0], pictures[1], tiff};
    const std::string opened = "viewer open flags " + std::to_string(kDeveloping) + " add 0 " + listed[0] + " " +
                               listed[1] + " " + listed[2];
    const auto viewerLines = [&] {
        std::vector<std::string> lines = Journal();
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.rfind("viewer open", 0) != 0; }),
                    lines.end());
        return lines;
    };
    SetFeatureAvailable(O::kFeatureDevelop, 0);
    Select(*frame, kWritable, kWritable, kWritable);
    Journal();
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, O::ID_RAWEDIT, 0);
    EXPECT_TRUE(viewerLines().empty()) << "developing off";
    SetFeatureAvailable(O::kFeatureDevelop, 1);
    Journal();
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, O::ID_RAWEDIT, 0);
    EXPECT_EQ(viewerLines(), std::vector<std::string>{opened});
}

// Edit as needed on a two-page TIFF nothing has read yet edits it (the
// develop mode takes one page): its pages are read from the file when the
// catalog does not know them.
TEST_F(BrowserOpening, editsAPictureOfSeveralPagesWhenEditingAsNeeded)
{
    const std::vector<std::string> pictures = Pictures("pages", {"a.jpg"});
    const std::string tiff = Path("pages/c.tif");
    ASSERT_EQ(std::system(("/usr/bin/convert " + pictures[0] + " " + pictures[0] + " " + tiff).c_str()), 0);
    CBrowserFrame* frame = Showing("pages", 2);
    ASSERT_TRUE(frame && frame->GetFolderView());
    SetFeatureAvailable(O::kFeatureDevelop, 1);
    constexpr int kEditing = 0x1 | 0x4, kDeveloping = 0x1 | 0x8;
    constexpr int kJpeg = 0, kTiff = 1; // list rows
    const auto opened = [&](int flags, int at) {
        std::string line = "viewer open flags " + std::to_string(flags) + " add 0 " + pictures[0] + " " + tiff;
        return at ? line + " at " + std::to_string(at) : line;
    };
    for (const auto& [row, expected] : {std::pair{kTiff, opened(kEditing, 1)}, std::pair{kJpeg, opened(kDeveloping, 0)}})
    {
        SCOPED_TRACE(row == kTiff ? "the two-page TIFF" : "the JPEG");
        Select(*frame, row, row, row);
        Journal();
        SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, O::ID_EDIT_AS_NEEDED, 0);
        std::vector<std::string> lines = Journal();
        std::erase_if(lines, [](const std::string& l) { return l.rfind("viewer open", 0) != 0; });
        EXPECT_EQ(lines, std::vector<std::string>{expected});
        frame->ActivateFromViewer(FALSE);
        win::test::PumpUntilIdle();
    }
}

// Copy Picture (2036): the focused picture's decode goes on the clipboard as
// a bitmap, pixel for pixel what djpeg decodes; a picture gone from the disk
// is said (605) and leaves the clipboard as it was. Offered for one picture.
TEST_F(BrowserOpening, copiesTheFocusedPictureAsItsDecode)
{
    const std::vector<std::string> pictures = Pictures("copy", {"a.jpg"});
    const std::string flower = Path("copy/b.jpg");
    fs::copy_file("/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg", flower);
    // Decoded pictures need the DIB factory the program makes at start.
    CreateDIBFactory();
    fs::create_directories(Path("copy/sub"));
    CBrowserFrame* frame = Showing("copy", 3);
    ASSERT_TRUE(frame && frame->GetFolderView());
    constexpr UINT kCopyPicture = 2036, kTextNotCopied = 605;
    const auto clipboard = [&] {
        picturecompare::Rgb rgb;
        CDIBPtr picture = GetClipboardImage();
        if (picture.IsNull())
            return rgb;
        rgb.width = picture->GetWidth();
        rgb.height = picture->GetHeight();
        for (int y = 0; y < rgb.height; ++y)
            for (int x = 0; x < rgb.width; ++x)
            {
                BYTE bgr[3] = {};
                picture->GetPixelColor(x, y, bgr);
                rgb.bytes.insert(rgb.bytes.end(), {bgr[2], bgr[1], bgr[0]});
            }
        return rgb;
    };
    // Rows: the folder, then a and b.
    Select(*frame, 2, 2, 2);
    EXPECT_TRUE(Enabled(*frame, kCopyPicture));
    Journal();
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, kCopyPicture, 0);
    // Nothing said to the user (the journal may also hold the viewer's own
    // late lines, made hidden ahead).
    for (const std::string& line : Journal())
        EXPECT_NE(line.rfind("message ", 0), 0u) << line;
    const picturecompare::Rgb copied = clipboard();
    const picturecompare::Rgb decoded = picturecompare::ReadPpm("djpeg -ppm '" + flower + "'");
    ASSERT_GT(decoded.width, 0) << "djpeg decodes the sample";
    ASSERT_EQ(copied.width, decoded.width);
    ASSERT_EQ(copied.height, decoded.height);
    EXPECT_GT(picturecompare::Psnr(copied, decoded), 40.0);

    // Offered for one picture only.
    Select(*frame, 1, 2, 1);
    EXPECT_FALSE(Enabled(*frame, kCopyPicture)) << "two pictures";
    Select(*frame, 0, 0, 0);
    EXPECT_FALSE(Enabled(*frame, kCopyPicture)) << "a folder";

    // A picture gone from the disk while the list still shows it: said, the
    // clipboard keeps b. The browser lists the folder again a second after
    // it hears of the change (a timer): the message clock stands still
    // meanwhile, so the list keeps a however long the steps take.
    win::test::UseTestClock();
    fs::remove(pictures[0]);
    Select(*frame, 1, 1, 1);
    Journal();
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, kCopyPicture, 0);
    EXPECT_TRUE(Has(Journal(), "message " + N(LoadAppString(kTextNotCopied).GetString())));
    EXPECT_EQ(clipboard().bytes, copied.bytes);
    win::test::UseRealClock();
}

// Tools > External Editors (2184) over the browser's editor list: an editor
// added by choosing its program (the name following the program), ticked
// for several files and made the default reaches the registry on OK, as a
// list loaded afresh reads it; the same program a second time is refused
// (1264); Remove empties the list, and Cancel leaves the registry as it was.
TEST_F(BrowserOpening, keepsTheExternalEditorsEditedInItsDialog)
{
    const std::string program = Editor(LUMIO_RECORDING_EDITOR_400, "Other Editor", "editor");
    auto* frame = dynamic_cast<CBrowserFrame*>(App().CreateBrowser(W(root), TRUE));
    ASSERT_NE(frame, nullptr);
    CPhotoEditorList* editors = frame->GetEditors();
    ASSERT_NE(editors, nullptr);
    ASSERT_EQ(editors->GetCount(), 0) << "no editor of the maker installed here";
    std::vector<std::u16string> asked;
    win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest& request, win::CommonDialogAnswer& answer) {
        asked.push_back(request.title);
        answer.paths = {W(program)};
        return true;
    });
    // Steps run once the next modal dialog is up.
    LaterStep later;
    const auto next = [&](std::function<void()> step) { later.Post(std::move(step)); };
    const auto press = [](HWND dialog, int id) {
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog, id)));
    };
    const auto text = [](HWND dialog, int id) {
        WCHAR t[MAX_PATH + 1] = {};
        ::GetDlgItemTextW(dialog, id, t, MAX_PATH + 1);
        return N(t);
    };
    using E = CConfigPhotoEditors;
    using D = CEditorDetailsDlg;
    std::string detailsName, detailsPath;
    int rows = -1, rowsAfterSecond = -1, inkBefore = -1, inkAfter = -1;
    next([&] {
        const HWND dialog = ::GetActiveWindow();
        const HWND list = ::GetDlgItem(dialog, E::kList);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, E::kRemove)));
        // Add: the open dialog chooses the program, the details show its name.
        next([&] {
            const HWND details = ::GetActiveWindow();
            detailsName = text(details, D::kName);
            detailsPath = text(details, D::kPath);
            press(details, IDOK);
        });
        press(dialog, E::kAdd);
        rows = int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        // The same program again: refused.
        next([&] { press(::GetActiveWindow(), IDOK); });
        press(dialog, E::kAdd);
        rowsAfterSecond = int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        // The tick of the row's column 1, then the default.
        RECT cell{};
        cell.top = 1;
        cell.left = LVIR_BOUNDS;
        ASSERT_TRUE(::SendMessageW(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell)));
        // The tick's dark ink in the box: more after the click.
        POINT box{cell.left, cell.top};
        ::MapWindowPoints(list, dialog, &box, 1);
        const auto ink = [&] {
            const win::test::Image shot = win::test::RenderWindow(dialog);
            int count = 0;
            for (int y = std::max(0, int(box.y)); y < std::min(shot.height, int(box.y) + 20); ++y)
                for (int x = std::max(0, int(box.x)); x < std::min(shot.width, int(box.x) + 16); ++x)
                {
                    const COLORREF c = shot.At(x, y);
                    count += GetGValue(c) < 0x50 && GetRValue(c) < 0x50 && GetBValue(c) < 0x50 ? 1 : 0;
                }
            return count;
        };
        inkBefore = ink();
        win::test::Click(win::test::ScreenPoint(list, cell.left + 6, (cell.top + cell.bottom) / 2));
        win::test::PumpUntilIdle();
        inkAfter = ink();
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, E::kRemove)));
        press(dialog, E::kSetDefault);
        win::test::SavePng(win::test::RenderWindow(dialog),
                           std::string(LUMIO_BINARY_DIR) + "/test-artifacts/browser-external-editors.png");
        press(dialog, IDOK);
    });
    boxes.clear();
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, O::ID_CONFIGURE_EDITORS, 0);
    ASSERT_EQ(asked.size(), 2u) << "one open dialog per Add";
    EXPECT_EQ(N(asked[0].c_str()), N(LoadAppString(D::kTextBrowseTitle).GetString()));
    EXPECT_EQ(detailsPath, program);
    EXPECT_EQ(detailsName, "editor 4.0") << "the program's title and version";
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(rowsAfterSecond, 1);
    EXPECT_GT(inkAfter - inkBefore, 5) << "the tick drawn: " << inkBefore << " -> " << inkAfter;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, LoadAppString(E::kTextListedAlready).GetString());
    {
        CPhotoEditorList stored;
        stored.Load(kPhotoEditorsKey);
        ASSERT_EQ(stored.GetCount(), 1);
        EXPECT_EQ(N(stored.GetAt(0)->GetPath().c_str()), program);
        EXPECT_EQ(N(stored.GetAt(0)->GetName().c_str()), "editor 4.0");
        EXPECT_TRUE(stored.GetAt(0)->TakesSeveralFiles());
        EXPECT_EQ(stored.GetDefaultIndex(), 0);
    }
    // Removed, then cancelled: the registry keeps the editor.
    next([&] {
        const HWND dialog = ::GetActiveWindow();
        press(dialog, E::kRemove);
        rows = int(::SendMessageW(::GetDlgItem(dialog, E::kList), LVM_GETITEMCOUNT, 0, 0));
        press(dialog, IDCANCEL);
    });
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, O::ID_CONFIGURE_EDITORS, 0);
    EXPECT_EQ(rows, 0);
    CPhotoEditorList stored;
    stored.Load(kPhotoEditorsKey);
    EXPECT_EQ(stored.GetCount(), 1);
}

TEST_F(BrowserOpening, startsTheOpenDialogInTheDefaultFolderOnlyOnAFixedDrive)
{
    const std::string pictures = root + "/home/Photos";
    const std::vector<std::string> chosen = Pictures("chosen", {"one.jpg", "two.jpg"});
    fs::create_directories(Path("albums"));
    // The card is a removable drive's mount, everything else the fixed system disk.
    const std::string card = root + "/card", sys = root + "/sys";
    fs::create_directories(card);
    for (auto [disk, removable] : {std::pair{"vda", "0"}, {"sdzz", "1"}})
    {
        fs::create_directories(sys + "/block/" + disk + "/device");
        std::ofstream(sys + "/block/" + disk + "/removable") << removable << "\n";
    }
    std::ofstream(root + "/mountinfo") << "21 1 253:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
                                       << "30 21 8:209 / " << card << " rw,nosuid shared:5 - vfat /dev/sdzz1 rw\n";
    win32::SetSysfsRootForTests(sys);
    win32::SetMountTableFileForTests(root + "/mountinfo");
    ASSERT_EQ(GetDriveTypeW(W(card).c_str()), DRIVE_REMOVABLE);

    CBrowserFrame* frame = Showing("chosen", 2);
    ASSERT_NE(frame, nullptr);
    struct Case
    {
        const char* what;
        std::string defaultFolder; // empty: none stored
        std::string startsIn;
        std::string storedAfter;
    };
    const Case cases[] = {
        {"a folder of the fixed disk", Path("albums"), Path("albums"), Path("albums")},
        {"a folder on the card", card, pictures, pictures},
        {"a folder gone", Path("gone"), pictures, pictures},
        {"none stored", "", pictures, pictures},
    };
    std::u16string startedIn;
    std::u16string title;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.what == std::string("a folder gone"))
        {
            fs::create_directories(Path("gone"));
            SetDefaultFolder(*frame, Path("gone"));
            fs::remove(Path("gone"));
        }
        else
            SetDefaultFolder(*frame, c.defaultFolder);
        win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest& request, win::CommonDialogAnswer& answer) {
            startedIn = request.initialFolder;
            title = request.title;
            answer.paths = {W(chosen[0]), W(chosen[1])};
            return true;
        });
        Journal();
        boxes.clear();
        SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, O::ID_FILE_OPEN1, 0);
        EXPECT_EQ(N(startedIn), c.startsIn);
        EXPECT_EQ(DefaultFolder(*frame), c.storedAfter);
        EXPECT_EQ(N(title), N(LoadAppString(O::kTextOpenTitle).GetString()));
        const std::vector<std::string> lines = Journal();
        EXPECT_TRUE(Has(lines, Opened(chosen, 0))) << (lines.empty() ? "(nothing)" : lines.front());
        EXPECT_TRUE(boxes.empty());
        frame->ActivateFromViewer(FALSE);
        win::test::PumpUntilIdle();
    }

    // Cancel: nothing opens, nothing is said; a file that is no picture: 1036.
    Put("notes.txt", "not a picture");
    for (const bool cancel : {true, false})
    {
        SCOPED_TRACE(cancel ? "cancel" : "no picture chosen");
        win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest&, win::CommonDialogAnswer& answer) {
            answer.paths = {W(Path("notes.txt"))};
            return !cancel;
        });
        Journal();
        boxes.clear();
        SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, O::ID_FILE_OPEN1, 0);
        const std::vector<std::string> lines = Journal();
        EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("viewer open", 0) == 0; }));
        if (cancel)
            EXPECT_TRUE(boxes.empty());
        else
        {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, LoadAppString(O::kTextNothingOpens).GetString());
        }
    }
}

// The editors' starts as the stand-in editors saw them: their working folder
// and their arguments.
TEST_F(BrowserOpening, handsTheEditorsTheirFilesAsArguments)
{
    const std::vector<std::string> three = Pictures("three", {"a.jpg", "b b.jpg", "c.jpg"});
    const std::vector<std::string> odd =
        Pictures("odd", {"it's \"quoted\".jpg", "two  spaces & $HOME;.jpg", "back\\slash `x`.jpg"});
    // Long names: 2047 characters of quoted paths hold only some of them.
    std::vector<std::string> longNames;
    for (char c = 'a'; c <= 'l'; ++c)
        longNames.push_back(std::string(150, c) + ".jpg");
    const std::vector<std::string> longOnes = Pictures("long", longNames);
    size_t fitting = 0;
    for (size_t length = 0; fitting < longOnes.size() && length + longOnes[fitting].size() + 4 < 2048; ++fitting)
        length += longOnes[fitting].size() + 3;
    ASSERT_GT(fitting, 2u);
    ASSERT_LT(fitting, longOnes.size());

    const std::string newer = Editor(LUMIO_RECORDING_EDITOR_400, "Lumio Studio 4", "LumioStudio");
    const std::string older = Editor(LUMIO_RECORDING_EDITOR_302, "LumioEdit 3", "LumioEdit");
    const std::string plain = Editor(LUMIO_RECORDING_EDITOR_400, "Other Editor", "editor");
    const std::string captureOne = Editor(LUMIO_RECORDING_EDITOR_400, "Capture One 20", "CaptureOne");
    CDataManager* data = App().GetDataManager();
    ASSERT_NE(data, nullptr);
    const auto entries = [&](const std::vector<std::string>& paths) {
        CDirRefTable table;
        for (const std::string& path : paths)
            table.Add(data->GetDirEntry(W(path).c_str()));
        return table;
    };
    struct Case
    {
        const char* what;
        std::string editor;
        bool severalFiles;
        std::vector<std::string> files;
        std::string folder;             // the working folder
        std::vector<std::string> arguments; // "" at [1]: the list file
        std::vector<std::string> listed;    // the list file's lines
    };
    std::vector<std::string> cut(longOnes.begin(), longOnes.begin() + long(fitting));
    const Case cases[] = {
        {"three to the newer file-list editor", newer, true, three, Path("three"), {"/FileList", ""}, three},
        {"three to the older editor of 3.0.2", older, true, three, Path("three"), three, {}},
        {"one to the newer file-list editor", newer, true, {three[1]}, Path("three"), {three[1]}, {}},
        {"names with quotes, spaces and signs", plain, true, odd, Path("odd"), odd, {}},
        {"more than 2047 characters", plain, true, longOnes, Path("long"), cut, {}},
        {"a single-file editor", plain, false, three, Path("three"), {three[0]}, {}},
        {"Capture One, alone", captureOne, true, three, root + "/Capture One 20", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove(root + "/editor-starts.txt");
        PhotoEditor editor;
        editor.SetPath(W(c.editor));
        editor.SetName(u"stand-in");
        editor.SetTakesSeveralFiles(c.severalFiles);
        ASSERT_GT(LaunchEditor(nullptr, entries(c.files), editor), 32);
        ASSERT_TRUE(WaitFor([&] { return Starts().size() == 1; })) << "one start";
        const std::vector<std::string> start = Starts().front();
        ASSERT_EQ(start.size(), c.arguments.size() + 1);
        EXPECT_EQ(start[0], c.folder);
        for (size_t i = 0; i < c.arguments.size(); ++i)
            if (i == 1 && c.arguments[i].empty())
            {
                // The list: the user's temporary folder, "FCL", one path a line in UTF-8 with CR LF.
                const fs::path list = start[2];
                WCHAR temporary[MAX_PATH + 1] = {};
                ASSERT_GT(GetTempPathW(MAX_PATH, temporary), 0u);
                EXPECT_EQ(list.parent_path().string() + "/", N(temporary));
                EXPECT_EQ(list.filename().string().substr(0, 3), "FCL");
                std::string expected;
                for (const std::string& line : c.listed)
                    expected += line + "\r\n";
                EXPECT_EQ(Bytes(list.string()), expected);
            }
            else
                EXPECT_EQ(start[i + 1], c.arguments[i]) << i;
    }
}

// Which selections the editors take: a sound among pictures is passed over
// by the maker's editors, several files only go to an editor of several.
TEST_F(BrowserOpening, offersTheEditorsWhatTheyTakeAndPassesOverSounds)
{
    const std::vector<std::string> two = Pictures("mixed", {"a.jpg", "b.jpg"});
    // A sound: ten silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz).
    std::string mp3;
    for (int i = 0; i < 10; ++i)
        mp3 += std::string("\xFF\xFB\x90\x00", 4) + std::string(413, '\0');
    Put("mixed/song.mp3", mp3);
    fs::create_directories(Path("mixed/sub"));
    const std::string sibling = Editor(LUMIO_RECORDING_EDITOR_400, "Lumio Studio 4", "LumioStudio");
    const std::string single = Editor(LUMIO_RECORDING_EDITOR_400, "One File", "editor");
    // The user's editors in the registry: the maker's one the default, a
    // single-file one beside it. The program's browser first (it loads the
    // decoders that tell pictures).
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kPhotoEditorsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const auto& [name, path] : {std::pair{u"Studio", sibling}, {u"Single", single}})
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(W(path).c_str()),
                       DWORD((W(path).size() + 1) * 2));
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(u"Studio"), 14);
    RegCloseKey(key);
    CBrowserFrame* frame = Showing("mixed", 3);
    ASSERT_NE(frame, nullptr);
    CDataManager* data = App().GetDataManager();
    const auto entry = [&](const std::string& name) { return data->GetDirEntry(W(Path("mixed/" + name)).c_str()); };
    PhotoEditor studio, plain, plainSeveral;
    studio.SetPath(W(sibling));
    studio.SetTakesSeveralFiles(TRUE);
    plain.SetPath(W(single));
    plainSeveral.SetPath(W(single));
    plainSeveral.SetTakesSeveralFiles(TRUE);
    struct Case
    {
        const char* what;
        const PhotoEditor& editor;
        std::vector<std::string> selected;
        bool takes;
        std::vector<std::string> handed;
    };
    const Case cases[] = {
        {"two pictures, a single-file editor", plain, {"a.jpg", "b.jpg"}, false, {"a.jpg", "b.jpg"}},
        {"one picture, a single-file editor", plain, {"b.jpg"}, true, {"b.jpg"}},
        {"the sound and a picture, the maker's editor", studio, {"song.mp3", "b.jpg"}, true, {"b.jpg"}},
        {"the sound alone, the maker's editor", studio, {"song.mp3"}, false, {}},
        {"the sound and a picture, another editor", plainSeveral, {"song.mp3", "a.jpg"}, true, {"a.jpg"}},
        {"a folder", plainSeveral, {"sub"}, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDirRefTable selection;
        for (const std::string& name : c.selected)
            selection.Add(entry(name));
        EXPECT_EQ(EditorTakesSelection(c.editor, selection), c.takes);
        const CDirRefTable handed = EntriesForEditor(c.editor, selection);
        std::vector<std::string> names;
        for (int i = 0; i < handed.GetCount(); ++i)
            names.push_back(N(handed.GetAt(i)->GetFileName().GetText()));
        EXPECT_EQ(names, c.handed);
    }

    CPhotoEditorList* editors = frame->GetEditors();
    ASSERT_NE(editors, nullptr);
    ASSERT_EQ(editors->GetCount(), 2);
    const int index = editors->GetAt(0)->GetName() == u"Studio" ? 0 : 1;
    EXPECT_EQ(editors->GetDefaultIndex(), index);
    EXPECT_TRUE(editors->GetAt(index)->TakesSeveralFiles()) << "the maker's file-list editor takes several files";
    EXPECT_FALSE(editors->GetAt(1 - index)->TakesSeveralFiles());
    EXPECT_EQ(editors->GetByCommandId(O::ID_FIRST_EDITOR + 2), nullptr);
    const UINT studioId = O::ID_FIRST_EDITOR + UINT(index), singleId = O::ID_FIRST_EDITOR + UINT(1 - index);
    // The frame's commands follow the list's selection: the sub-folder, a.jpg, b.jpg.
    Select(*frame, 1, 2, 1);
    EXPECT_TRUE(Enabled(*frame, O::ID_OPEN_IN_DEFAULT_EDITOR));
    EXPECT_TRUE(Enabled(*frame, studioId));
    EXPECT_FALSE(Enabled(*frame, singleId)) << "two pictures, a single-file editor";
    Select(*frame, 0, 0, 0);
    EXPECT_FALSE(Enabled(*frame, O::ID_OPEN_IN_DEFAULT_EDITOR)) << "a folder";
    Select(*frame, 2, 2, 2);
    EXPECT_TRUE(Enabled(*frame, singleId));

    // The two pictures to the default editor: "/FileList" and their list.
    Select(*frame, 1, 2, 1);
    fs::remove(root + "/editor-starts.txt");
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, O::ID_OPEN_IN_DEFAULT_EDITOR, 0);
    ASSERT_TRUE(WaitFor([&] { return Starts().size() == 1; }));
    const std::vector<std::string> start = Starts().front();
    ASSERT_EQ(start.size(), 3u);
    EXPECT_EQ(start[0], Path("mixed"));
    EXPECT_EQ(start[1], "/FileList");
    EXPECT_EQ(Bytes(start[2]), two[0] + "\r\n" + two[1] + "\r\n");
}

} // namespace browser_opening_test
