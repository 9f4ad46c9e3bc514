// The real Lumio12, started offscreen on a folder of pictures with a
// registry and XDG folders of its own; the Catalog menu opened by the
// keyboard as a user opens it. Tag (Alt+C, T) as a table: two untagged
// pictures end tagged, two tagged untagged, one picture alone tagged, then
// the two (one tagged, one not) both tagged; a folder in the selection is
// passed over. Catalog the Selected Folders (Alt+C, R) takes every file
// below the folder chosen in the list into the catalog, its sub-folder
// included, and nothing beside it. After the program ended, the
// catalog it left holds the tags and the files.
#include "Products/Lumio/app/tests/ProgramCatalog.h"
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Common/items/AssetRecord.h"
#include "Common/ui/PPMessageBox.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Products/Lumio/app/tests/PictureCompare.h"

#include <cstring>
#include <map>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>

namespace catalog_menu_program_test
{
using namespace shelltest;
namespace input = win::test::input;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
// The middle of the list's first cell (client coordinates of the list).
constexpr POINT kFirstCell{56, 48};
constexpr int kFolderPane = 2001;

class CatalogMenuProgram : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
        Picture("pics/camera.jpg", "f1-exif.jpg");
        Picture("pics/second.jpg", "f2-exif.jpg");
        Picture("pics/trip/harbour.jpg", "f1-exif.jpg");
        Picture("pics/trip/day 2/boat.jpg", "f2-exif.jpg");
        Picture("other/beside.jpg", "f1-exif.jpg");
        Set("LUMIO_TEST_HOOKS", "1");
    }
    void TearDown() override
    {
        Stop();
        ShellTest::TearDown();
    }
    void Picture(const std::string& name, const char* sample)
    {
        fs::create_directories(fs::path(Path(name)).parent_path());
        fs::copy_file(kSamples + sample, Path(name));
    }
    void Stop()
    {
        if (pid <= 0)
            return;
        EXPECT_EQ(ExitFromTray(pid), 0);
        EXPECT_EQ(CrashDetected(), 0u);
        pid = 0;
    }
    std::string JournalText() const
    {
        std::string all;
        for (const std::string& line : FileJournal())
            all += line + "\n";
        return all;
    }
    int Lines(const std::string& line) const
    {
        int n = 0;
        for (const std::string& l : FileJournal())
            n += l == line ? 1 : 0;
        return n;
    }
    bool JournalStarts(const std::string& start) const
    {
        for (const std::string& l : FileJournal())
            if (l.rfind(start, 0) == 0)
                return true;
        return false;
    }
    // Starts the program on a folder; the list, once the panes show.
    HWND Start(const std::string& folder = "pics")
    {
        pid = Launch(program, {Path(folder)});
        const std::u16string title = win32::Utf8ToUtf16(folder) + u" - Lumio";
        EXPECT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, title.c_str())) != nullptr ||
                                         !Running(pid); },
                            kProcessHangGuardMs));
        EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser panes 1997 2001 2002 2006") || !Running(pid); },
                            kProcessHangGuardMs));
        return window ? win::GetRemoteChildOfClass(window, u"VorGroupingList") : nullptr;
    }
    // The Catalog menu by the keyboard, then its item by its letter.
    void CatalogMenuItem(char16_t letter)
    {
        ASSERT_TRUE(input::KeyClick(window, 'C', input::kAlt));
        const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
            window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
        ASSERT_NE(menu.hwnd, nullptr) << "the Catalog menu opens";
        ASSERT_TRUE(input::TypeKeys(menu.hwnd, std::u16string(1, letter)));
    }
    // A file dialog of the program titled `title`: the path typed over its
    // name, then its OK button.
    void AnswerFileDialog(const std::u16string& title, const std::string& path)
    {
        const input::RemoteWindowInfo dialog = input::WaitForRemoteWindow(
            window,
            [&](const input::RemoteWindowInfo& w)
            { return w.text == title && !w.parent && win::GetRemoteDlgItem(w.hwnd, edt1); },
            kHangGuardMs);
        ASSERT_NE(dialog.hwnd, nullptr) << JournalText();
        const HWND name = win::GetRemoteDlgItem(dialog.hwnd, edt1);
        ASSERT_TRUE(input::TypeKeys(name, win32::Utf8ToUtf16(path)));
        RECT r{};
        const HWND ok = win::GetRemoteDlgItem(dialog.hwnd, IDOK);
        ASSERT_TRUE(win::GetRemoteWindowRect(ok, &r));
        ASSERT_TRUE(input::MouseClick(ok, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    }
    // Where a test's pictures go.
    static std::string Artifact(const std::string& name)
    {
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name;
    }
    static std::string Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string program;
    pid_t pid = 0;
    HWND window = nullptr;
};

TEST_F(CatalogMenuProgram, tagsTheSelectionAndCataloguesTheFolderTreeFromTheCatalogMenu)
{
    const HWND list = Start();
    ASSERT_NE(list, nullptr) << JournalText();
    // The list shows the two pictures and the folder.
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));

    struct Step
    {
        const char* name;
        bool all;          // Ctrl+A, else the first picture alone
        const char* line;  // the program's account: the new tag, the files
        int times;         // how often that line is in the journal then
    };
    const Step steps[] = {
        {"two untagged pictures and a folder", true, "browser tag 1 2", 1},
        {"the two, tagged", true, "browser tag 0 2", 1},
        {"one picture alone", false, "browser tag 1 1", 1},
        {"one tagged, one not", true, "browser tag 1 2", 2},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        if (step.all)
            ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
        else
        {
            // A picture alone: the second item is one, whether the folder
            // sorts first or after the pictures.
            ASSERT_TRUE(input::KeyClick(list, VK_HOME));
            ASSERT_TRUE(input::KeyClick(list, VK_RIGHT));
        }
        CatalogMenuItem(u't');
        ASSERT_TRUE(WaitFor([&] { return Lines(step.line) == step.times; }, kProcessHangGuardMs)) << JournalText();
    }

    // The folder alone (it sorts first): its tree goes into the catalog.
    ASSERT_TRUE(input::KeyClick(list, VK_HOME));
    CatalogMenuItem(u'r');
    ASSERT_TRUE(WaitFor([&] { return JournalStarts("browser catalogued "); }, kProcessHangGuardMs)) << JournalText();
    Stop();

    struct Expected
    {
        const char* name;
        bool catalogued;
        int tagged; // -1: not asked
    };
    const Expected expected[] = {
        {"pics/camera.jpg", true, 1},
        {"pics/second.jpg", true, 1},
        {"pics/trip/harbour.jpg", true, 0},
        {"pics/trip/day 2/boat.jpg", true, 0},
        {"other/beside.jpg", false, -1},
    };
    std::vector<std::string> paths;
    for (const Expected& e : expected)
        paths.push_back(Path(e.name));
    VisitProgramCatalog(App().GetCatalogFolder().c_str(), paths,
                        [&](const std::string& path, const DirEntryRefCountPtr& entry)
                        {
                            for (const Expected& x : expected)
                            {
                                if (Path(x.name) != path)
                                    continue;
                                SCOPED_TRACE(x.name);
                                const INT64 id = entry.IsNull() ? 0 : entry->GetAssetID(/*mode=*/1);
                                EXPECT_EQ(id != 0, x.catalogued);
                                if (x.tagged < 0 || entry.IsNull())
                                    continue;
                                BOOL tagged = FALSE;
                                EXPECT_TRUE(entry->GetFlagField24(&tagged, AccessReload));
                                EXPECT_EQ(tagged ? 1 : 0, x.tagged);
                            }
                        });
}

// Catalog the Current Folder (Alt+C, C) after the start, before anything
// was clicked: the folder pane selects the folder the program was started
// on, though it lies outside the home folder (the tree reaches it through
// the computer), so the item is offered; it takes every file below that
// folder into the catalog, its sub-folders included, and nothing beside it.
TEST_F(CatalogMenuProgram, cataloguesTheFolderItStartedOnFromTheCatalogMenuRightAway)
{
    ASSERT_NE(Start(), nullptr) << JournalText();
    const HWND pane = win::GetRemoteDlgItem(window, kFolderPane);
    ASSERT_NE(pane, nullptr);
    HWND tree = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (tree = win::GetRemoteChildOfClass(pane, u"SysTreeView32")) != nullptr; },
                        kProcessHangGuardMs));
    ASSERT_TRUE(WaitFor([&] { return SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) != 0; }, kProcessHangGuardMs))
        << "the folder shown is selected in the tree";
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("catalog-current-folder-frame.png")));
    CatalogMenuItem(u'c');
    // The menu as it opened offered the item ('-' marks a greyed one).
    std::string menu;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const std::string& line : FileJournal())
                if (line.rfind("browser menu 2053", 0) == 0 && menu.empty())
                    menu = line;
            return !menu.empty();
        },
        kProcessHangGuardMs))
        << JournalText();
    ASSERT_NE(menu.find(" 21993 "), std::string::npos) << menu;
    ASSERT_TRUE(WaitFor([&] { return JournalStarts("browser catalogued "); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(FileJournalHas("browser catalogued 4")) << JournalText();
    Stop();

    std::map<std::string, bool> catalogued;
    const std::vector<std::string> names = {"pics/camera.jpg", "pics/second.jpg", "pics/trip/harbour.jpg",
                                            "pics/trip/day 2/boat.jpg", "other/beside.jpg"};
    std::vector<std::string> paths;
    for (const std::string& name : names)
        paths.push_back(Path(name));
    VisitProgramCatalog(App().GetCatalogFolder().c_str(), paths,
                        [&](const std::string& path, const DirEntryRefCountPtr& entry) {
                            catalogued[path.substr(Path("").size())] =
                                !entry.IsNull() && entry->GetAssetID(/*mode=*/1) != 0;
                        });
    const std::map<std::string, bool> expected = {{"pics/camera.jpg", true},
                                                  {"pics/second.jpg", true},
                                                  {"pics/trip/harbour.jpg", true},
                                                  {"pics/trip/day 2/boat.jpg", true},
                                                  {"other/beside.jpg", false}};
    EXPECT_EQ(catalogued, expected);
}

// Export Catalog Information (Alt+C, I) of one picture chosen in the list
// writes a catalog document with that picture and not the other; the
// document, its rating changed as another program's export would carry it,
// goes back through Import a Catalog (Alt+C, P): after the program ended the
// catalog holds the rating the document gave.
TEST_F(CatalogMenuProgram, exportsTheChosenPicturesInformationAndImportsADocumentBack)
{
    const HWND list = Start();
    ASSERT_NE(list, nullptr) << JournalText();
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    // A picture alone (the second item, whether the folder sorts first or not).
    ASSERT_TRUE(input::KeyClick(list, VK_HOME));
    ASSERT_TRUE(input::KeyClick(list, VK_RIGHT));
    const std::string document = Path("exported/catalog.xml");
    CatalogMenuItem(u'i');
    AnswerFileDialog(u"Export Catalog Information", document);
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser export catalog assets 1 " + document); },
                        kProcessHangGuardMs))
        << JournalText();
    // The document is UTF-16, little-endian.
    const std::string bytes = Bytes(document);
    std::u16string xml(bytes.size() / 2, u'\0');
    std::memcpy(xml.data(), bytes.data(), xml.size() * 2);
    const bool camera = xml.find(u"<Name>camera.jpg</Name>") != std::u16string::npos;
    const bool second = xml.find(u"<Name>second.jpg</Name>") != std::u16string::npos;
    EXPECT_TRUE(camera != second) << "one picture of the two: " << N(xml);
    const std::string chosen = camera ? "pics/camera.jpg" : "pics/second.jpg";
    const std::string other = camera ? "pics/second.jpg" : "pics/camera.jpg";
    // No rating yet (a 0 is left out); the one another catalog gave it
    // follows the picture's type.
    EXPECT_EQ(xml.find(u"<Rating>"), std::u16string::npos) << N(xml);
    const size_t type = xml.find(u"</ImageType>\n");
    ASSERT_NE(type, std::u16string::npos) << N(xml);
    std::u16string changed = xml;
    changed.insert(type + std::u16string(u"</ImageType>\n").size(), u"<Rating>4</Rating>\n");
    const std::string imported = Path("exported/rated.xml");
    std::ofstream(imported, std::ios::binary)
        << std::string(reinterpret_cast<const char*>(changed.data()), changed.size() * 2);

    CatalogMenuItem(u'p');
    AnswerFileDialog(u"Import a Catalog", imported);
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser import catalog " + imported + " 513"); },
                        kProcessHangGuardMs))
        << JournalText();
    Stop();
    std::map<std::string, int> ratings;
    VisitProgramCatalog(App().GetCatalogFolder().c_str(), {Path(chosen), Path(other)},
                        [&](const std::string& path, const DirEntryRefCountPtr& entry)
                        {
                            int stars = -1;
                            if (!entry.IsNull() && entry->GetAssetID(/*mode=*/1) != 0)
                                entry->GetRating(&stars, AccessReload);
                            ratings[path.substr(Path("").size())] = stars;
                        });
    // The other picture is unrated, or not in the catalog at all when the
    // export stopped its scan first.
    EXPECT_EQ(ratings[chosen], 4);
    EXPECT_NE(ratings[other], 4);
}

// Rebuild Thumbnails (Alt+C, B) makes the chosen picture's thumbnail again
// from its file: the file's bytes replaced by another photograph with its
// time of change kept leave the list showing the old one (the watch is
// switched off, Alt+V, W); after the command the cell shows the new one.
TEST_F(CatalogMenuProgram, rebuildsTheChosenPicturesThumbnailFromItsFile)
{
    const std::string flower = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";
    const std::string owl = "/usr/share/gtk-doc/html/libvips/owl.jpg";
    fs::create_directories(Path("photos"));
    fs::copy_file(flower, Path("photos/picture.jpg"));
    const HWND list = Start("photos");
    ASSERT_NE(list, nullptr) << JournalText();
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'V', input::kAlt));
    const input::RemoteWindowInfo view = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(view.hwnd, nullptr);
    ASSERT_TRUE(input::KeyClick(view.hwnd, 'W'));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser watch off"); }, kProcessHangGuardMs)) << JournalText();

    // The first cell's picture as the list paints it now.
    RECT cell{};
    const auto shot = [&](const char* name) {
        const std::string png = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name;
        fs::create_directories(fs::path(png).parent_path());
        EXPECT_TRUE(win::RenderRemoteWindow(list, png));
        const picturecompare::Rgb all = picturecompare::FromRender(win::test::LoadPng(png));
        return picturecompare::Crop(all, cell);
    };
    cell = RECT{kFirstCell.x - 30, kFirstCell.y - 20, kFirstCell.x + 30, kFirstCell.y + 20};
    // The flower shows once its thumbnail is made: the cell is no longer plain.
    const auto plain = [](const picturecompare::Rgb& p) {
        for (size_t i = 3; i < p.bytes.size(); ++i)
            if (p.bytes[i] != p.bytes[i % 3])
                return false;
        return true;
    };
    picturecompare::Rgb before;
    ASSERT_TRUE(WaitFor([&] { before = shot("rebuild-before.png"); return !before.bytes.empty() && !plain(before); },
                        kProcessHangGuardMs));
    const auto changed = fs::last_write_time(Path("photos/picture.jpg"));
    fs::copy_file(owl, Path("photos/picture.jpg"), fs::copy_options::overwrite_existing);
    fs::last_write_time(Path("photos/picture.jpg"), changed);
    // The list repaints (the menu opened over it) and still shows the flower.
    ASSERT_TRUE(input::KeyClick(list, VK_HOME));
    const picturecompare::Rgb kept = shot("rebuild-kept.png");
    EXPECT_GT(picturecompare::Psnr(before, kept), 40.0);

    CatalogMenuItem(u'b');
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser rebuild thumbnails 1"); }, kProcessHangGuardMs))
        << JournalText();
    picturecompare::Rgb after;
    EXPECT_TRUE(WaitFor([&] { after = shot("rebuild-after.png"); return picturecompare::Psnr(before, after) < 20.0; },
                        kProcessHangGuardMs))
        << picturecompare::Psnr(before, after);
}

// Exclude from the Catalog (Alt+C, G) of the folder chosen in the list: the
// question (its caption "Excluded folders") is answered OK with its "Do not
// show this message again" box ticked by a click; the next folder chosen is
// then excluded without a question. After the program ended the catalog
// keeps both folders and the pictures in them excluded, and not the pictures
// beside them, and the question stays off.
TEST_F(CatalogMenuProgram, excludesTheFolderChosenInTheListFromTheCatalog)
{
    Picture("pics/zoo/lion.jpg", "f2-exif.jpg");
    const HWND list = Start();
    ASSERT_NE(list, nullptr) << JournalText();
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    // The first folder alone (the folders sort first: trip, zoo).
    ASSERT_TRUE(input::KeyClick(list, VK_HOME));
    CatalogMenuItem(u'g');
    const input::RemoteWindowInfo question = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.text == u"Excluded folders" && !w.parent; },
        kHangGuardMs);
    ASSERT_NE(question.hwnd, nullptr) << JournalText();
    const auto click = [](HWND control) {
        RECT r{};
        ASSERT_TRUE(win::GetRemoteWindowRect(control, &r));
        ASSERT_TRUE(input::MouseClick(control, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    };
    EXPECT_TRUE(win::RenderRemoteWindow(question.hwnd, Artifact("catalog-exclude-question.png")));
    const HWND box = win::GetRemoteDlgItem(question.hwnd, IDCHECKBOX);
    ASSERT_NE(box, nullptr);
    click(box);
    ASSERT_TRUE(WaitFor([&] { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }, kHangGuardMs));
    const HWND ok = win::GetRemoteDlgItem(question.hwnd, IDOK);
    ASSERT_NE(ok, nullptr);
    click(ok);
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser excluded 1 of 1"); }, kProcessHangGuardMs))
        << JournalText();
    // The second folder: no question now.
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, VK_HOME));
    ASSERT_TRUE(input::KeyClick(list, VK_RIGHT));
    CatalogMenuItem(u'g');
    ASSERT_TRUE(WaitFor([&] { return Lines("browser excluded 1 of 1") == 2; }, kProcessHangGuardMs)) << JournalText();
    Stop();
    std::map<std::string, bool> excluded;
    VisitProgramCatalog(App().GetCatalogFolder().c_str(),
                        {Path("pics/trip"), Path("pics/trip/harbour.jpg"), Path("pics/zoo"), Path("pics/zoo/lion.jpg"),
                         Path("pics/camera.jpg")},
                        [&](const std::string& path, const DirEntryRefCountPtr& entry)
                        {
                            EXPECT_FALSE(entry.IsNull()) << path;
                            excluded[path.substr(Path("").size())] =
                                !entry.IsNull() && entry->IsExcludedFromCatalog(/*known=*/FALSE, /*useParent=*/TRUE);
                        });
    const std::map<std::string, bool> expected = {{"pics/trip", true},
                                                  {"pics/trip/harbour.jpg", true},
                                                  {"pics/zoo", true},
                                                  {"pics/zoo/lion.jpg", true},
                                                  {"pics/camera.jpg", false}};
    EXPECT_EQ(excluded, expected);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"InformAboutFolderExclusion"), 0u);
}

// A long catalog command stops the folder's scan that runs and reads the
// folder again afterwards: the scan is held on a picture that cannot be
// read until the test lets it (a named pipe, its writer the test), Back Up
// the Catalog (Alt+C, U) runs meanwhile. The scan was stopped for it, and
// after it the shown pictures are scanned again; the held picture then
// reads as a photograph.
TEST_F(CatalogMenuProgram, aLongCommandStopsTheRunningScanAndScansTheFolderAgainAfter)
{
    const std::string gate = Path("pics/gate.jpg");
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    // Whatever way the test ends, the pipe's readers are let go.
    struct Release
    {
        std::string gate;
        int writer = -1;
        void Now()
        {
            if (gate.empty())
                return;
            // A reader and writer end of its own: never waits, and lets every
            // reader waiting to open it go on; a photograph then takes its place.
            writer = ::open(gate.c_str(), O_RDWR | O_NONBLOCK);
            const std::string photo = gate + ".new";
            fs::copy_file(kSamples + std::string("f2-exif.jpg"), photo);
            fs::rename(photo, gate);
            if (writer >= 0)
                ::close(writer);
            gate.clear();
        }
        ~Release() { Now(); }
    } release{gate};
    ASSERT_NE(Start(), nullptr) << JournalText();
    // The folder's scan of its three files runs, held on the pipe.
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser catalog scan 3") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    const int scans = Lines("browser rescan view");
    EXPECT_EQ(Lines("browser scans interrupted"), 0);
    CatalogMenuItem(u'u');
    ASSERT_TRUE(WaitFor([&] { return JournalStarts("browser backup "); }, kProcessHangGuardMs)) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return Lines("browser rescan view") > scans; }, kProcessHangGuardMs)) << JournalText();
    EXPECT_EQ(Lines("browser scans interrupted"), 1) << JournalText();
    // The stop came before the backup, the scan again after it.
    const std::vector<std::string> lines = FileJournal();
    const auto at = [&](const std::string& start, size_t from) {
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind(start, 0) == 0)
                return i;
        return lines.size();
    };
    const size_t stopped = at("browser scans interrupted", 0);
    const size_t backedUp = at("browser backup ", 0);
    EXPECT_LT(stopped, backedUp) << JournalText();
    EXPECT_LT(at("browser rescan view", backedUp), lines.size()) << JournalText();
    release.Now();
    Stop();
}

// Back Up the Catalog (Alt+C, U) after two pictures were tagged: the
// program tells where the copy went (a folder of "Catalog Backups" beside
// the catalog's folder); after the program ended, the copy opens as a
// catalog of its own and holds the tags.
TEST_F(CatalogMenuProgram, backsTheCatalogUpIntoAFolderThatOpensAsACatalog)
{
    const HWND list = Start();
    ASSERT_NE(list, nullptr) << JournalText();
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    CatalogMenuItem(u't');
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser tag 1 2"); }, kProcessHangGuardMs)) << JournalText();
    CatalogMenuItem(u'u');
    ASSERT_TRUE(WaitFor([&] { return JournalStarts("browser backup "); }, kProcessHangGuardMs)) << JournalText();
    std::string line;
    for (const std::string& l : FileJournal())
        if (l.rfind("browser backup ", 0) == 0)
            line = l;
    const std::string done = " 513";
    ASSERT_TRUE(line.size() > done.size() && line.compare(line.size() - done.size(), done.size(), done) == 0)
        << JournalText();
    const std::string copy = line.substr(std::string("browser backup ").size(),
                                         line.size() - done.size() - std::string("browser backup ").size());
    const std::string catalog = N(App().GetCatalogFolder().c_str());
    const std::string beside = fs::path(catalog).parent_path().string() + "/Catalog Backups/";
    EXPECT_EQ(copy.rfind(beside, 0), 0u) << copy << " beside " << catalog;
    // The message box comes after the backup's own line: wait for it.
    EXPECT_TRUE(WaitFor([&] { return JournalStarts("message The catalog was backed up into \"" + copy + "\"."); },
                        kProcessHangGuardMs))
        << JournalText();
    Stop();
    ASSERT_TRUE(fs::is_directory(copy)) << copy;
    std::map<std::string, int> tags;
    VisitProgramCatalog(W(copy).c_str(), {Path("pics/camera.jpg"), Path("pics/second.jpg")},
                        [&](const std::string& path, const DirEntryRefCountPtr& entry)
                        {
                            BOOL tagged = FALSE;
                            const bool known = !entry.IsNull() && entry->GetAssetID(/*mode=*/1) != 0 &&
                                               entry->GetFlagField24(&tagged, AccessReload);
                            tags[path.substr(Path("").size())] = known ? (tagged ? 1 : 0) : -1;
                        });
    const std::map<std::string, int> expected = {{"pics/camera.jpg", 1}, {"pics/second.jpg", 1}};
    EXPECT_EQ(tags, expected);
}

// Restore from a Backup (Alt+C, K): two pictures tagged, the catalog backed
// up (Alt+C, U), the tags taken off again (Alt+C, T); the dialog offers the
// backup, its Restore button restores it, the program tells that it starts
// again and does so. The catalog the new copy opened holds the tags again;
// the backup is still there byte for byte, and no work folder is left.
TEST_F(CatalogMenuProgram, restoresTheCatalogFromACopyOfItsBackupAndStartsAgain)
{
    // The restarted copy, whose parent ends before it, is reaped here.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const HWND list = Start();
    ASSERT_NE(list, nullptr) << JournalText();
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    CatalogMenuItem(u't');
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser tag 1 2"); }, kProcessHangGuardMs)) << JournalText();
    CatalogMenuItem(u'u');
    ASSERT_TRUE(WaitFor([&] { return JournalStarts("browser backup "); }, kProcessHangGuardMs)) << JournalText();
    std::string copy;
    for (const std::string& l : FileJournal())
        if (l.rfind("browser backup ", 0) == 0 && l.size() > 19)
            copy = l.substr(15, l.size() - 15 - 4); // before " 513"
    ASSERT_TRUE(fs::is_directory(copy)) << JournalText();
    std::map<std::string, std::string> backup;
    for (const auto& file : fs::directory_iterator(copy))
        backup[file.path().filename().string()] = Bytes(file.path().string());
    ASSERT_FALSE(backup.empty());
    CatalogMenuItem(u't');
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser tag 0 2"); }, kProcessHangGuardMs)) << JournalText();

    CatalogMenuItem(u'k');
    const input::RemoteWindowInfo dialog = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.text == u"Restore the Catalog" && !w.parent; },
        kHangGuardMs);
    ASSERT_NE(dialog.hwnd, nullptr) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(dialog.hwnd, Artifact("catalog-restore-dialog.png")));
    EXPECT_EQ(SendMessageW(win::GetRemoteDlgItem(dialog.hwnd, 6372), LB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(win::GetRemoteDlgItem(dialog.hwnd, 6372), LB_GETCURSEL, 0, 0), 0);
    RECT r{};
    const HWND restore = win::GetRemoteDlgItem(dialog.hwnd, IDOK);
    ASSERT_TRUE(win::GetRemoteWindowRect(restore, &r));
    ASSERT_TRUE(input::MouseClick(restore, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    ASSERT_TRUE(WaitFor([&] { return JournalStarts("browser restore "); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(FileJournalHas("browser restore " + copy + " 513")) << JournalText();
    // The restored message follows the restore's own line: wait for it.
    EXPECT_TRUE(WaitFor([&] { return JournalStarts("message " + N(LoadAppString(767).GetString())); },
                        kProcessHangGuardMs))
        << JournalText();
    const pid_t first = pid;
    pid = 0;
    EXPECT_EQ(Wait(first), 0) << JournalText();
    EXPECT_TRUE(FileJournalHas("browser restart")) << JournalText();

    // The new copy opens a browser of its own on the restored catalog.
    HWND again = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (again = FindWindowW(LUMIO_BROWSER_CLASS, nullptr)) != nullptr; },
                        kProcessHangGuardMs));
    DWORD restarted = 0;
    GetWindowThreadProcessId(again, &restarted);
    ASSERT_NE(restarted, 0u);
    EXPECT_NE(pid_t(restarted), first);
    started.push_back(pid_t(restarted));
    pid = pid_t(restarted);
    Stop();
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);

    std::map<std::string, int> tags;
    VisitProgramCatalog(App().GetCatalogFolder().c_str(), {Path("pics/camera.jpg"), Path("pics/second.jpg")},
                        [&](const std::string& path, const DirEntryRefCountPtr& entry)
                        {
                            BOOL tagged = FALSE;
                            const bool known = !entry.IsNull() && entry->GetAssetID(/*mode=*/1) != 0 &&
                                               entry->GetFlagField24(&tagged, AccessReload);
                            tags[path.substr(Path("").size())] = known ? (tagged ? 1 : 0) : -1;
                        });
    const std::map<std::string, int> expected = {{"pics/camera.jpg", 1}, {"pics/second.jpg", 1}};
    EXPECT_EQ(tags, expected);
    std::map<std::string, std::string> kept;
    for (const auto& file : fs::directory_iterator(copy))
        kept[file.path().filename().string()] = Bytes(file.path().string());
    EXPECT_TRUE(kept == backup) << "the backup is left as it was";
    const fs::path data = fs::path(N(App().GetCatalogFolder().c_str())).parent_path();
    for (const auto& entry : fs::directory_iterator(data))
        EXPECT_EQ(entry.path().filename().string().rfind("Restore", 0), std::string::npos) << entry.path();
}

// The backup reminder of a later start: the last reminder 8 days ago and the
// interval a week, the second start asks (dialog "Back Up the Catalog", the
// interval's wording in its text). Its "Do not remind me again" box ticked
// and OK with "Back up the catalog now" as it stands: the catalog is backed
// up, the time is new and the reminder is off; a third start with an old
// time again asks nothing.
TEST_F(CatalogMenuProgram, remindsOfADueBackupAtALaterStartAndBacksUp)
{
    ASSERT_NE(Start(), nullptr) << JournalText();
    Stop();
    const auto store = [](const SYSTEMTIME& when, DWORD interval) {
        win32::CloseRegistryHives();
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, u"VorDBWizLastBackup", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&when), sizeof when);
        RegSetValueExW(key, u"BackupTimeInterval", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&interval),
                       sizeof interval);
        RegCloseKey(key);
        win32::CloseRegistryHives();
    };
    const auto daysAgo = [](int days) {
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        const ULONGLONG t = ((ULONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime) -
                            ULONGLONG(days) * 24 * 3600 * 10000000ULL;
        const FILETIME then{DWORD(t & 0xFFFFFFFFu), DWORD(t >> 32)};
        SYSTEMTIME s{};
        FileTimeToSystemTime(&then, &s);
        return s;
    };
    const SYSTEMTIME old = daysAgo(8);
    store(old, 0);

    pid = Launch(program, {Path("pics")});
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, nullptr)) != nullptr || !Running(pid); },
                        kProcessHangGuardMs));
    ASSERT_NE(window, nullptr) << JournalText();
    const input::RemoteWindowInfo reminder = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.text == u"Back Up the Catalog" && !w.parent; },
        kProcessHangGuardMs);
    ASSERT_NE(reminder.hwnd, nullptr) << JournalText();
    const auto click = [](HWND control) {
        RECT r{};
        ASSERT_TRUE(win::GetRemoteWindowRect(control, &r));
        ASSERT_TRUE(input::MouseClick(control, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    };
    EXPECT_TRUE(win::RenderRemoteWindow(reminder.hwnd, Artifact("catalog-backup-reminder.png")));
    const HWND text = win::GetRemoteDlgItem(reminder.hwnd, 6301);
    ASSERT_NE(text, nullptr);
    WCHAR words[512] = {};
    GetWindowTextW(text, words, 512);
    EXPECT_NE(std::u16string(words).find(u"more than a week ago"), std::u16string::npos) << N(words);
    EXPECT_EQ(SendMessageW(win::GetRemoteDlgItem(reminder.hwnd, 6298), BM_GETCHECK, 0, 0), BST_CHECKED);
    const HWND box = win::GetRemoteDlgItem(reminder.hwnd, 6300);
    click(box);
    ASSERT_TRUE(WaitFor([&] { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }, kHangGuardMs));
    click(win::GetRemoteDlgItem(reminder.hwnd, IDOK));
    ASSERT_TRUE(WaitFor([&] { return JournalStarts("browser backup /"); }, kProcessHangGuardMs)) << JournalText();
    EXPECT_TRUE(FileJournalHas("browser backup reminder 1 0")) << JournalText();
    // The message comes once the copy is made, after the backup's start.
    EXPECT_TRUE(WaitFor([&] { return JournalStarts("message The catalog was backed up into"); }, kProcessHangGuardMs))
        << JournalText();
    Stop();
    win32::CloseRegistryHives();
    SYSTEMTIME noted{};
    HKEY key = nullptr;
    DWORD size = sizeof noted;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegQueryValueExW(key, u"VorDBWizLastBackup", nullptr, nullptr, reinterpret_cast<BYTE*>(&noted), &size);
    RegCloseKey(key);
    FILETIME before{}, after{};
    SystemTimeToFileTime(&old, &before);
    SystemTimeToFileTime(&noted, &after);
    EXPECT_GT(CompareFileTime(&after, &before), 0) << "the interval starts again";
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ShowBackupReminder"), 0u);

    store(old, 0);
    ASSERT_NE(Start(), nullptr) << JournalText();
    Stop();
    EXPECT_EQ(Lines("browser backup reminder 1 0"), 1) << JournalText();
}
} // namespace catalog_menu_program_test
