// Turning pictures on disk through the browse mode: CRotate::RotateFile on
// camera JPEGs, odd-sized JPEGs, PNG and multi-page TIFF files compared with
// jpegtran and ImageMagick; what it keeps (read-only, creation time) and
// what a failure leaves (the original byte for byte, no stray file); the
// frame's Rotate Right and Rotate Left on a selection (a JPEG rewritten, a
// PNG turned in its develop settings and made again from its original, a
// camera RAW file never rewritten); Auto Rotate of orientations 1-8 against
// `convert -auto-orient`; Restore Developed of a picture edited since; a
// global develop preset applied to a selection (21080 + its index); a
// camera file's stored crop turned with it and kept by a preset of other
// groups.
#include "Products/Lumio/app/tests/ShellTestSupport.h"
#include "InstalledPlugIns.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/MessageBoxes.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/develop/DevelopGeometry.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/items/Asset.h"
#include "Common/items/OriginalsController.h"
#include "Common/items/SelectionProperties.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/fileops/DevelopedOutput.h"
#include "Products/Lumio/fileops/Originals.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/tests/ExiftoolSession.h"
#include "Platform/windows/Menu.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/batch/raw/DevelopPresetMenu.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browse/RawProcessFileList.h"
#include "Products/Lumio/browser/BrowserFileCommands.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/browser/Rotate.h"

#include <sys/stat.h>

namespace browser_rotate_test
{
using namespace shelltest;
using F = CBrowserFrame;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const std::string kFlowers = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_";
const std::string kRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";

std::string Quote(const std::string& s) { return "'" + s + "'"; }
int Shell(const std::string& command) { return lumiotest::PeerSystem(command, /*quiet=*/false); }
std::string PeerText(const std::string& command) { return lumiotest::PeerOutput(command); }
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// The files of a folder, by name.
std::string Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& f : fs::directory_iterator(folder))
        names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string all;
    for (const std::string& n : names)
        all += n + " ";
    return all;
}

std::u16string PathOfEntry(const DirEntryRefCountPtr& entry)
{
    const CWideString path = entry->GetPath(/*followShortcut=*/FALSE);
    return path.GetText() ? path.GetText() : u"";
}

class BrowserRotate : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UseLanguageLibraryStrings();
        browsertest::LoadInstalledPlugIns();
        // Decoded pictures need the DIB factory the program makes at start.
        CreateDIBFactory();
        fs::create_directories(Path("pics"));
        data.Initialize();
    }
    DirEntryRefCountPtr Entry(const std::string& path) { return data.GetDirEntry(W(path).c_str()); }
    // ImageMagick's pixels of a file (every page), as 8-bit RGB.
    static std::string Pixels(const std::string& file)
    {
        return PeerText("/usr/bin/convert " + Quote(file) + " -depth 8 rgb:- | sha256sum");
    }
    CDataManager data{u"", 0};
};

// Every case turned by RotateFile: a JPEG's pixels as djpeg shows jpegtran's
// lossless turn with its partial edge blocks trimmed (a camera picture with
// orientation 6, shown upright, turns from what is shown: a half turn of its
// stored pixels), the EXIF block with orientation 1, the new size, the
// software and the time; PNG and every TIFF page pixel for pixel as
// ImageMagick turns them.
TEST_F(BrowserRotate, turnsEachKindOfFileAsItsPeerDoes)
{
    struct Case
    {
        std::string name;
        std::string make; // the shell command that makes the file from "$SRC"
        unsigned angle;
        std::string peer; // what the peer does to the original copy "$IN" into "$OUT"
        bool jpeg;
    };
    const Case cases[] = {
        {"upright.jpg", "cp " + kSamples + "f1-exif.jpg $SRC", 90, "jpegtran -rotate 90 -trim -copy all -outfile $OUT $IN", true},
        {"sideways.jpg", "cp " + kSamples + "has-lens-info.jpg $SRC", 90,
         "jpegtran -rotate 180 -trim -copy all -outfile $OUT $IN", true},
        {"odd420.jpg", "jpegtran -crop 250x163+0+0 -outfile $SRC " + kFlowers + "420.jpg", 90,
         "jpegtran -rotate 90 -trim -outfile $OUT $IN", true},
        {"odd444.jpg", "jpegtran -crop 203x101+0+0 -outfile $SRC " + kFlowers + "444.jpg", 270,
         "jpegtran -rotate 270 -trim -outfile $OUT $IN", true},
        {"odd422.jpg", "jpegtran -crop 201x99+0+0 -outfile $SRC " + kFlowers + "422.jpg", 180,
         "jpegtran -rotate 180 -trim -outfile $OUT $IN", true},
        {"plain.png", "/usr/bin/convert -seed 3 -size 97x61 plasma:fractal $SRC", 90,
         "/usr/bin/convert $IN -rotate 90 $OUT", false},
        {"pages.tif", "/usr/bin/convert -seed 5 -size 53x31 plasma:fractal -seed 6 -size 40x70 plasma:fractal $SRC", 270,
         "/usr/bin/convert $IN -rotate 270 $OUT", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each file alone in a folder of its own.
        const std::string folder = Path(c.name + ".folder");
        fs::create_directories(folder);
        const std::string file = folder + "/" + c.name, kept = Path("kept-" + c.name), peer = Path("peer-" + c.name);
        const auto sub = [](std::string s, const std::string& key, const std::string& value) {
            for (size_t at; (at = s.find(key)) != std::string::npos;)
                s.replace(at, key.size(), Quote(value));
            return s;
        };
        ASSERT_EQ(Shell(sub(c.make, "$SRC", file)), 0);
        fs::copy_file(file, kept);
        ASSERT_EQ(Shell(sub(sub(c.peer, "$IN", kept), "$OUT", peer)), 0);
        const std::string before = PeerText("date +%s");
        ASSERT_EQ(CRotate::RotateFile(Entry(file), c.angle, 0, TRUE, nullptr, nullptr, TRUE, FALSE), 1);
        EXPECT_EQ(Listing(folder), c.name + " ") << "no working file left";
        if (c.jpeg)
        {
            EXPECT_EQ(PeerText("djpeg -ppm " + Quote(file) + " | sha256sum"), PeerText("djpeg -ppm " + Quote(peer) + " | sha256sum"));
            const std::string size = PeerText("/usr/bin/identify -format '%w %h' " + Quote(peer));
            EXPECT_EQ(PeerText("/usr/bin/identify -format '%w %h' " + Quote(file)), size);
            const std::string exif = PeerText("exiftool -n -s -s -s -Orientation -ExifImageWidth -ExifImageHeight -Software " +
                                         Quote(file));
            // Orientation 1 and the new size where the source had them; the software added.
            const size_t gap = size.find(' ');
            const bool oriented = !PeerText("exiftool -s -s -s -Orientation " + Quote(kept)).empty();
            const bool sized = !PeerText("exiftool -s -s -s -ExifImageWidth " + Quote(kept)).empty();
            EXPECT_EQ(exif, std::string(oriented ? "1\n" : "") +
                                (sized ? size.substr(0, gap) + "\n" + size.substr(gap + 1) + "\n" : "") + "Lumio\n");
            // DateTime (IFD0's ModifyDate) is the time of the turn.
            const std::string stamp = PeerText("exiftool -s -s -s -d %s -IFD0:ModifyDate " + Quote(file));
            EXPECT_GE(std::stoll(stamp.empty() ? "0" : stamp), std::stoll(before) - 1) << stamp;
            EXPECT_FALSE(PeerText("exiftool -n -s -s -s -SubSecTime " + Quote(file)).empty());
        }
        else
        {
            EXPECT_EQ(PeerText("/usr/bin/identify -format '%w %h;' " + Quote(file)),
                      PeerText("/usr/bin/identify -format '%w %h;' " + Quote(peer)));
            EXPECT_EQ(Pixels(file), Pixels(peer));
        }
    }
}

// A read-only picture stays read-only and keeps its creation time; a run
// that stops (the progress answers 0) leaves the original byte for byte and
// nothing else in its folder.
TEST_F(BrowserRotate, keepsReadOnlyAndCreationTimeAndLeavesNothingWhenItFails)
{
    const std::string file = Path("pics/fixed.jpg");
    fs::copy_file(kSamples + "f1-exif.jpg", file);
    const FILETIME created{0x12345678u, 0x01D00000u};
    {
        HANDLE h = CreateFileW(W(file).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(SetFileTime(h, &created, nullptr, nullptr));
        CloseHandle(h);
    }
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    const std::string original = Bytes(file);

    // Stopped between the steps: nothing changes.
    const ImageWriteProgress stop = [](void*, int, int) { return 0; };
    EXPECT_EQ(CRotate::RotateFile(Entry(file), 90, 0, TRUE, stop, nullptr, TRUE, FALSE), 0);
    EXPECT_EQ(Bytes(file), original);
    EXPECT_EQ(Listing(Path("pics")), "fixed.jpg ");
    // The re-encode stopped likewise.
    EXPECT_EQ(CRotate::RotateFile(Entry(file), 90, 0, FALSE, stop, nullptr, TRUE, FALSE), 0);
    EXPECT_EQ(Bytes(file), original);
    EXPECT_EQ(Listing(Path("pics")), "fixed.jpg ");

    ASSERT_EQ(CRotate::RotateFile(Entry(file), 90, 0, TRUE, nullptr, nullptr, TRUE, FALSE), 1);
    EXPECT_NE(Bytes(file), original);
    struct stat s{};
    ASSERT_EQ(stat(file.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0444u);
    HANDLE h = CreateFileW(W(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME now{};
    ASSERT_TRUE(GetFileTime(h, &now, nullptr, nullptr));
    CloseHandle(h);
    EXPECT_EQ(now.dwLowDateTime, created.dwLowDateTime);
    EXPECT_EQ(now.dwHighDateTime, created.dwHighDateTime);
    EXPECT_EQ(Listing(Path("pics")), "fixed.jpg ");
}

// Pictures of every EXIF orientation, turned upright by Auto Rotate with
// the decoder's "ExifRotate" off and on, end as ImageMagick's auto-orient
// shows them, with orientation 1.
TEST_F(BrowserRotate, turnsEveryOrientationUprightAsAutoOrientDoes)
{
    COptions store{CString(LUMIO_PRODUCT_KEY)};
    auto frame = std::make_unique<CBrowserFrame>(&store);
    for (const int exifRotate : {0, 1})
        for (int orientation = 2; orientation <= 8; ++orientation)
        {
            SCOPED_TRACE(std::to_string(orientation) + " ExifRotate " + std::to_string(exifRotate));
            SetDword(HKEY_CURRENT_USER, u"Software\\Vor Systems\\PlugIns\\IDE_VorStd", u"ExifRotate", DWORD(exifRotate));
            const std::string name = "f" + std::to_string(orientation) + "-exif.jpg";
            const std::string file = Path("pics/" + name), upright = Path("upright-" + name);
            fs::remove(file);
            fs::copy_file(kSamples + name, file);
            ASSERT_EQ(Shell("/usr/bin/convert " + Quote(file) + " -auto-orient " + Quote(upright)), 0);
            frame->GetFileCommands()->AutoRotateEntry(nullptr, Entry(file), /*askFirst=*/FALSE,
                                                      /*uprightKnown=*/FALSE);
            EXPECT_EQ(PeerText("exiftool -n -s -s -s -Orientation " + Quote(file)), "1\n");
            EXPECT_EQ(PeerText("/usr/bin/identify -format '%w %h' " + Quote(file)),
                      PeerText("/usr/bin/identify -format '%w %h' " + Quote(upright)));
            // The lossless transform against ImageMagick's decode and turn.
            EXPECT_EQ(PeerText("( /usr/bin/compare -metric AE -fuzz 3% " + Quote(file) + " " + Quote(upright) +
                          " null: 2>&1 )"),
                      "0");
            EXPECT_EQ(Listing(Path("pics")), name + " ");
            fs::remove(file);
        }
}

// Rotate Right on a selection through the frame, as a table of what each
// file becomes: a JPEG rewritten as jpegtran turns it; a PNG (single page,
// developed non-destructively) keeps its pixels, its original is kept and
// its develop settings gain a quarter turn; a camera RAW file is never
// rewritten (sha256) and its own settings gain the turn; a read-only JPEG
// and a missing one are logged. Rotate Left takes the PNG's turn back.
TEST_F(BrowserRotate, turnsTheSelectionByRewritingOrDevelopingEachFile)
{
    fileops::InstallOriginalsController();
    fileops::InstallDevelopedOutputManager();
    InstallFolderListView();
    auto app = std::make_unique<CLumioApp>();
    COptions store{CString(LUMIO_PRODUCT_KEY)};
    const std::string pics = Path("pics");
    fs::copy_file(kSamples + "f1-exif.jpg", pics + "/a.jpg");
    fs::copy_file(kSamples + "f2-exif.jpg", pics + "/fixed.jpg");
    ASSERT_EQ(chmod((pics + "/fixed.jpg").c_str(), 0444), 0);
    ASSERT_EQ(Shell("/usr/bin/convert -seed 3 -size 61x37 plasma:fractal -depth 8 " + Quote(pics + "/b.png")), 0);
    fs::copy_file(kRaw, pics + "/c.CR2");
    const std::string jpegPeer = Path("peer.jpg"), pngBefore = Pixels(pics + "/b.png");
    ASSERT_EQ(Shell("jpegtran -rotate 90 -trim -outfile " + Quote(jpegPeer) + " " + Quote(pics + "/a.jpg")), 0);
    const std::string rawSum = PeerText("sha256sum < " + Quote(pics + "/c.CR2"));
    const std::string fixedBytes = Bytes(pics + "/fixed.jpg");

    auto frame = std::make_unique<CBrowserFrame>(&store);
    ASSERT_TRUE(frame->Create());
    const HWND window = frame->GetSafeHwnd();
    frame->Navigate(W(pics));
    ASSERT_TRUE(win::test::PumpUntil([&] {
        return frame->GetFolderView() && frame->GetFolderView()->GetShownEntries().GetCount() == 4;
    }));
    SendMessageW(window, WM_COMMAND, 2037, 0); // Select All
    CSelectionProperties* summary = frame->GetFolderView()->GetSelectionProperties();
    ASSERT_TRUE(win::test::PumpUntil([&] { return summary->GetCount() == 4; }));
    // Rotate Right and Left are offered for the selection.
    HMENU menu = CreatePopupMenu();
    for (UINT id : {2155u, 2156u})
        AppendMenuW(menu, MF_STRING, id, u"x");
    SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    EXPECT_FALSE(GetMenuState(menu, 2155, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(menu, 2156, MF_BYCOMMAND) & MF_GRAYED);
    DestroyMenu(menu);

    SendMessageW(window, WM_COMMAND, 2155, 0);
    win::test::PumpUntilIdle();
    // The JPEG rewritten; the read-only one logged and left.
    EXPECT_EQ(PeerText("djpeg -ppm " + Quote(pics + "/a.jpg") + " | sha256sum"),
              PeerText("djpeg -ppm " + Quote(jpegPeer) + " | sha256sum"));
    EXPECT_EQ(Bytes(pics + "/fixed.jpg"), fixedBytes);
    const auto& log = frame->GetFileCommands()->GetLastLog().GetEntries();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(N(log[0].path), pics + "/fixed.jpg");
    EXPECT_EQ(log[0].message, LoadAppString(22094).GetString());
    // The camera file untouched, the turn in its own settings.
    EXPECT_EQ(PeerText("sha256sum < " + Quote(pics + "/c.CR2")), rawSum);
    // The list's own entries of the files.
    const auto shown = [&](const std::string& path) {
        const CDirRefTable entries = frame->GetFolderView()->GetShownEntries();
        for (int i = 0; i < entries.GetCount(); ++i)
            if (N(PathOfEntry(entries.GetAt(i))) == path)
                return entries.GetAt(i);
        return DirEntryRefCountPtr();
    };
    const DirEntryRefCountPtr raw = shown(pics + "/c.CR2");
    ASSERT_FALSE(raw.IsNull());
    CDevelopParams turned;
    turned.rotationActive = turned.rotationRotate90 = 0;
    ASSERT_TRUE(ReadDevelopGeometry(raw->GetAsset()->GetDevelopSettings(0).GetText(), turned));
    EXPECT_EQ(turned.rotationActive, 1);
    EXPECT_EQ(turned.rotationRotate90, 1);
    // The PNG: its original kept, the turn with it, its pixels as they were.
    const DirEntryRefCountPtr png = shown(pics + "/b.png");
    ASSERT_FALSE(png.IsNull());
    CWideString kept;
    ASSERT_TRUE(png->GetAsset()->GetOriginalDevelopSettings(kept));
    CDevelopParams pngTurn;
    pngTurn.rotationActive = pngTurn.rotationRotate90 = 0;
    ASSERT_TRUE(ReadDevelopGeometry(kept.GetText(), pngTurn));
    EXPECT_EQ(pngTurn.rotationRotate90, 1);
    const CWideString original = GetOriginalPath(W(pics + "/b.png").c_str());
    ASSERT_NE(original.GetText(), nullptr);
    EXPECT_EQ(Pixels(N(original.GetText())), pngBefore);
    // The picture itself made again from its original with the turn.
    const std::string pngPeer = Path("peer.png");
    ASSERT_EQ(Shell("/usr/bin/convert " + Quote(N(original.GetText())) + " -rotate 90 " + Quote(pngPeer)), 0);
    EXPECT_EQ(Pixels(pics + "/b.png"), Pixels(pngPeer));

    // Rotate Left on the PNG alone: the turn taken back.
    frame->GetFolderView()->SelectPath(W(pics + "/b.png"));
    ASSERT_TRUE(win::test::PumpUntil([&] { return summary->GetCount() == 1; }));
    SendMessageW(window, WM_COMMAND, 2156, 0);
    win::test::PumpUntilIdle();
    ASSERT_TRUE(png->GetAsset()->GetOriginalDevelopSettings(kept));
    pngTurn.rotationRotate90 = 5;
    ASSERT_TRUE(ReadDevelopGeometry(kept.GetText(), pngTurn));
    EXPECT_EQ(pngTurn.rotationRotate90, 0);
    EXPECT_EQ(Pixels(pics + "/b.png"), pngBefore);
    DestroyWindow(window);
    SetBrowserFolderViewMaker(nullptr);
}

// Automatic Exposure (2163) through the frame: with two pictures selected
// nothing is asked; with one, No leaves the file byte for byte and Yes
// writes the picture with its tones stretched as ImageMagick's contrast
// stretch of the same clip points does, read-only and in place.
TEST_F(BrowserRotate, correctsTheExposureOfOnePictureInPlaceAfterYes)
{
    InstallFolderListView();
    auto app = std::make_unique<CLumioApp>();
    COptions store{CString(LUMIO_PRODUCT_KEY)};
    const std::string pics = Path("pics"), file = pics + "/dull.png";
    ASSERT_EQ(Shell("/usr/bin/convert -seed 7 -size 80x60 plasma:fractal -depth 8 +level 25%,70% " + Quote(file)), 0);
    ASSERT_EQ(Shell("/usr/bin/convert -seed 8 -size 20x20 plasma:fractal -depth 8 " + Quote(pics + "/other.png")), 0);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    const std::string original = Bytes(file);
    fs::copy_file(file, Path("kept.png"));
    std::vector<std::u16string> asked;
    int answer = IDNO;
    const auto previous = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        asked.push_back(box.text);
        return answer;
    });

    auto frame = std::make_unique<CBrowserFrame>(&store);
    ASSERT_TRUE(frame->Create());
    const HWND window = frame->GetSafeHwnd();
    frame->Navigate(W(pics));
    ASSERT_TRUE(win::test::PumpUntil([&] {
        return frame->GetFolderView() && frame->GetFolderView()->GetShownEntries().GetCount() == 2;
    }));
    CSelectionProperties* summary = frame->GetFolderView()->GetSelectionProperties();
    SendMessageW(window, WM_COMMAND, 2037, 0);
    ASSERT_TRUE(win::test::PumpUntil([&] { return summary->GetCount() == 2; }));
    SendMessageW(window, WM_COMMAND, 2163, 0);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(asked.empty()) << "two pictures";

    frame->GetFolderView()->SelectPath(W(file));
    ASSERT_TRUE(win::test::PumpUntil([&] { return summary->GetCount() == 1; }));
    SendMessageW(window, WM_COMMAND, 2163, 0);
    win::test::PumpUntilIdle();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], u"This is going to replace your original.  Are you sure?");
    EXPECT_EQ(Bytes(file), original) << "No";

    answer = IDYES;
    SendMessageW(window, WM_COMMAND, 2163, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_NE(Bytes(file), original);
    struct stat s{};
    ASSERT_EQ(stat(file.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0444u);
    EXPECT_EQ(Listing(pics), "dull.png other.png ");
    // ImageMagick's stretch of each channel with the same clip points.
    const std::string peer = Path("peer.png");
    ASSERT_EQ(Shell("/usr/bin/convert " + Quote(Path("kept.png")) + " -channel RGB -contrast-stretch 0x0.5% " +
                    Quote(peer)),
              0);
    const std::string psnr = PeerText("( /usr/bin/compare -metric PSNR " + Quote(file) + " " + Quote(peer) +
                                      " null: 2>&1 )");
    EXPECT_GT(std::stod(psnr.empty() ? "0" : psnr), 40.0) << psnr;
    win::SetMessageBoxAnswerer(previous);
    DestroyWindow(window);
    SetBrowserFolderViewMaker(nullptr);
}

// Discard Originals (22121) as a table of folders: an edited JPEG (turned
// with its original kept) loses its kept original and stays as it is; in a
// folder that refuses writing it is logged (22122) and keeps its original;
// a picture never edited leaves the command disabled.
TEST_F(BrowserRotate, discardsTheKeptOriginalsOfEditedPictures)
{
    fileops::InstallOriginalsController();
    InstallFolderListView();
    auto app = std::make_unique<CLumioApp>();
    COptions store{CString(LUMIO_PRODUCT_KEY)};
    const auto previous = win::SetMessageBoxAnswerer([](const win::MessageBoxRequest&) { return IDYES; });
    struct Case
    {
        const char* folder;
        bool lockFolder;
        bool originalStays;
        size_t logged;
    };
    const Case cases[] = {{"open", false, false, 0}, {"locked", true, true, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        const std::string folder = Path(c.folder), file = folder + "/a.jpg", plain = folder + "/b.jpg";
        fs::create_directories(folder);
        fs::copy_file(kSamples + "f1-exif.jpg", file);
        fs::copy_file(kSamples + "f2-exif.jpg", plain);
        auto frame = std::make_unique<CBrowserFrame>(&store);
        ASSERT_TRUE(frame->Create());
        const HWND window = frame->GetSafeHwnd();
        frame->Navigate(W(folder));
        ASSERT_TRUE(win::test::PumpUntil([&] {
            return frame->GetFolderView() && frame->GetFolderView()->GetShownEntries().GetCount() == 2;
        }));
        const CDirRefTable entries = frame->GetFolderView()->GetShownEntries();
        DirEntryRefCountPtr edited;
        for (int i = 0; i < entries.GetCount(); ++i)
            if (N(PathOfEntry(entries.GetAt(i))) == file)
                edited = entries.GetAt(i);
        ASSERT_FALSE(edited.IsNull());
        ASSERT_EQ(CRotate::RotateFile(edited, 90, 0, TRUE, nullptr, nullptr, TRUE, /*saveOriginal=*/TRUE), 1);
        const std::string original = N(GetOriginalPath(W(file).c_str()).GetText());
        ASSERT_TRUE(fs::exists(original));
        const std::string turned = Bytes(file);
        const auto enabled = [&] {
            HMENU menu = CreatePopupMenu();
            AppendMenuW(menu, MF_STRING, 22121, u"x");
            SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
            const bool on = !(GetMenuState(menu, 22121, MF_BYCOMMAND) & MF_GRAYED);
            DestroyMenu(menu);
            return on;
        };
        CSelectionProperties* summary = frame->GetFolderView()->GetSelectionProperties();
        frame->GetFolderView()->SelectPath(W(plain));
        ASSERT_TRUE(win::test::PumpUntil([&] { return summary->GetCount() == 1; }));
        EXPECT_FALSE(enabled()) << "never edited";
        frame->GetFolderView()->SelectPath(W(file));
        ASSERT_TRUE(win::test::PumpUntil([&] {
            const CDirRefTable chosen = frame->ActiveSelection();
            return chosen.GetCount() == 1 && N(PathOfEntry(chosen.GetAt(0))) == file;
        }));
        EXPECT_TRUE(enabled());
        if (c.lockFolder)
            ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        SendMessageW(window, WM_COMMAND, 22121, 0);
        win::test::PumpUntilIdle();
        EXPECT_EQ(fs::exists(original), c.originalStays);
        EXPECT_EQ(Bytes(file), turned);
        const auto& log = frame->GetFileCommands()->GetLastLog().GetEntries();
        ASSERT_EQ(log.size(), c.logged);
        if (c.logged)
            EXPECT_EQ(log[0].message, LoadAppString(22122).GetString());
        chmod(folder.c_str(), 0755);
        DestroyWindow(window);
    }
    win::SetMessageBoxAnswerer(previous);
    SetBrowserFolderViewMaker(nullptr);
}

// Restore Developed (21901): a PNG turned in its develop settings (made
// again from its original, turned) and then edited in place by Automatic
// Exposure goes back to its developed state: its pixels those of the
// original turned, no longer edited, still developed, its original kept as
// it was. Offered only for such a picture: not for a JPEG turned without an
// original, nor for a camera file, whose development never touches it.
TEST_F(BrowserRotate, restoresTheDevelopedStateOfAPictureEditedSince)
{
    fileops::InstallOriginalsController();
    fileops::InstallDevelopedOutputManager();
    InstallFolderListView();
    auto app = std::make_unique<CLumioApp>();
    COptions store{CString(LUMIO_PRODUCT_KEY)};
    const auto previous = win::SetMessageBoxAnswerer([](const win::MessageBoxRequest&) { return IDYES; });
    const std::string pics = Path("pics"), png = pics + "/b.png", jpeg = pics + "/a.jpg", raw = pics + "/c.CR2";
    // A camera picture made a PNG a quarter of its size.
    ASSERT_EQ(Shell("/usr/bin/convert " + Quote(kSamples + "f1-exif.jpg") + " -resize 25% -depth 8 " + Quote(png)), 0);
    fs::copy_file(kSamples + "f2-exif.jpg", jpeg);
    fs::copy_file(kRaw, raw);
    const std::string pngBefore = Pixels(png), rawSum = PeerText("sha256sum < " + Quote(raw));

    auto frame = std::make_unique<CBrowserFrame>(&store);
    ASSERT_TRUE(frame->Create());
    const HWND window = frame->GetSafeHwnd();
    frame->Navigate(W(pics));
    ASSERT_TRUE(win::test::PumpUntil([&] {
        return frame->GetFolderView() && frame->GetFolderView()->GetShownEntries().GetCount() == 3;
    }));
    CSelectionProperties* summary = frame->GetFolderView()->GetSelectionProperties();
    const auto select = [&](const std::string& path) {
        frame->GetFolderView()->SelectPath(W(path));
        return win::test::PumpUntil([&] {
            const CDirRefTable chosen = frame->ActiveSelection();
            return summary->GetCount() == 1 && chosen.GetCount() == 1 && N(PathOfEntry(chosen.GetAt(0))) == path;
        });
    };
    const auto offered = [&] {
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 21901, u"x");
        SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        const bool on = !(GetMenuState(menu, 21901, MF_BYCOMMAND) & MF_GRAYED);
        DestroyMenu(menu);
        return on;
    };
    const auto marks = [&](const std::string& path) {
        bool developed = false, edited = false;
        const DirEntryRefCountPtr entry = frame->ActiveSelection().GetAt(0);
        EXPECT_EQ(N(PathOfEntry(entry)), path);
        entry->GetAsset()->IsDeveloped(developed, 0);
        entry->GetAsset()->IsImageEdited(edited, 0);
        return std::string(developed ? "developed" : "-") + " " + (edited ? "edited" : "-");
    };

    // Each file turned once: the JPEG rewritten, the others in their settings.
    for (const std::string& file : {jpeg, png, raw})
    {
        SCOPED_TRACE(file);
        ASSERT_TRUE(select(file));
        SendMessageW(window, WM_COMMAND, 2155, 0);
        win::test::PumpUntilIdle();
        EXPECT_FALSE(offered()) << "nothing edited since";
    }
    const std::string original = N(GetOriginalPath(W(png).c_str()).GetText());
    const std::string turned = Path("turned.png");
    ASSERT_EQ(Shell("/usr/bin/convert " + Quote(original) + " -rotate 90 " + Quote(turned)), 0);
    ASSERT_EQ(Pixels(original), pngBefore);
    EXPECT_EQ(Pixels(png), Pixels(turned));
    ASSERT_TRUE(select(png));
    EXPECT_EQ(marks(png), "developed -");

    // The PNG edited in place since.
    SendMessageW(window, WM_COMMAND, 2163, 0);
    win::test::PumpUntilIdle();
    ASSERT_NE(Pixels(png), Pixels(turned));
    EXPECT_EQ(marks(png), "developed edited");
    EXPECT_TRUE(offered());
    for (const std::string& file : {jpeg, raw})
    {
        SCOPED_TRACE(file);
        ASSERT_TRUE(select(file));
        EXPECT_FALSE(offered());
        EXPECT_EQ(frame->GetFileCommands()->OnRestoreDeveloped(), 0);
    }
    EXPECT_EQ(PeerText("sha256sum < " + Quote(raw)), rawSum);

    ASSERT_TRUE(select(png));
    SendMessageW(window, WM_COMMAND, 21901, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Pixels(png), Pixels(turned));
    EXPECT_EQ(Pixels(original), pngBefore);
    EXPECT_EQ(marks(png), "developed -");
    EXPECT_FALSE(offered());
    // No working file left; the camera file's settings in its companion.
    EXPECT_EQ(Listing(pics), ".hidden [Originals] a.jpg b.png c.CR2 c.xmp ");
    win::SetMessageBoxAnswerer(previous);
    DestroyWindow(window);
    SetBrowserFolderViewMaker(nullptr);
}

// A global develop preset from the browser (21080 + its index) on a
// selection of a PNG, a camera file, a two-page TIFF and a read-only JPEG:
// with three presets, 21080 + 5 changes nothing and shows nothing; the
// preset that turns a quarter turn and sets a white balance makes the PNG
// again from its kept original, turned as ImageMagick turns it, its
// settings those items over its own; the camera file keeps its bytes and
// takes the items into its settings; the TIFF is passed over without a
// word; the read-only JPEG is logged as such. Offered while feature 3 is
// on and a picture the develop mode takes is selected.
TEST_F(BrowserRotate, appliesAGlobalDevelopPresetToTheSelectionAndNothingPastTheList)
{
    fileops::InstallOriginalsController();
    fileops::InstallDevelopedOutputManager();
    InstallFolderListView();
    auto app = std::make_unique<CLumioApp>();
    COptions store{CString(LUMIO_PRODUCT_KEY)};
    std::vector<std::u16string> boxes;
    const auto previous = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& box) {
        boxes.push_back(box.text);
        return IDOK;
    });
    const std::string pics = Path("pics"), png = pics + "/b.png", raw = pics + "/c.CR2", tiff = pics + "/d.tif",
                      fixed = pics + "/e.jpg";
    ASSERT_EQ(Shell("/usr/bin/convert " + Quote(kSamples + "f1-exif.jpg") + " -resize 25% -depth 8 " + Quote(png)), 0);
    fs::copy_file(kRaw, raw);
    ASSERT_EQ(Shell("/usr/bin/convert -seed 5 -size 53x31 plasma:fractal -seed 6 -size 40x70 plasma:fractal " +
                    Quote(tiff)),
              0);
    fs::copy_file(kSamples + "f2-exif.jpg", fixed);
    ASSERT_EQ(chmod(fixed.c_str(), 0444), 0);
    const std::string pngBefore = Pixels(png), rawSum = PeerText("sha256sum < " + Quote(raw)),
                      tiffBytes = Bytes(tiff), fixedBytes = Bytes(fixed);
    // Three presets as the develop page saves them.
    const auto preset = [](const std::u16string& items) {
        return u"<?xml version=\"1.0\"?><command><name>Develop</name><parameters>" + items +
               u"</parameters></command>";
    };
    const std::u16string turn = preset(u"<int id=\"Rotation.Active\">1</int><int id=\"Rotation.Rotate90\">1</int>"
                                       u"<int id=\"WhiteBalance.Temperature\">4100</int>");
    for (const auto& [name, text] : {std::pair<std::u16string, std::u16string>{u"Cool", preset(
                                         u"<int id=\"WhiteBalance.Temperature\">7000</int>")},
                                     {u"Turn", turn},
                                     {u"Warm", preset(u"<int id=\"WhiteBalance.Temperature\">5000</int>")}})
    {
        CSettingsKey key(HKEY_CURRENT_USER, (std::u16string(kGlobalDevelopPresetsKey) + u"\\" + name).c_str());
        ASSERT_EQ(key.SetString(nullptr, text.c_str()), ERROR_SUCCESS);
    }
    const std::vector<CPreset> presets = CDevelopPresetMenu().GetPresets();
    ASSERT_EQ(presets.size(), 3u);
    UINT turnCommand = 0;
    for (size_t k = 0; k < presets.size(); ++k)
        if (std::u16string(presets[k].GetName().GetText()) == u"Turn")
            turnCommand = CBrowserFileCommands::ID_FIRSTDEVELOPPRESET + UINT(k);
    ASSERT_NE(turnCommand, 0u);

    auto frame = std::make_unique<CBrowserFrame>(&store);
    ASSERT_TRUE(frame->Create());
    const HWND window = frame->GetSafeHwnd();
    frame->Navigate(W(pics));
    ASSERT_TRUE(win::test::PumpUntil([&] {
        return frame->GetFolderView() && frame->GetFolderView()->GetShownEntries().GetCount() == 4;
    }));
    SendMessageW(window, WM_COMMAND, 2037, 0); // Select All
    CSelectionProperties* summary = frame->GetFolderView()->GetSelectionProperties();
    ASSERT_TRUE(win::test::PumpUntil([&] { return summary->GetCount() == 4 && frame->ActiveSelection().GetCount() == 4; }));
    const auto offered = [&] {
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, turnCommand, u"x");
        SendMessageW(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        const bool on = !(GetMenuState(menu, turnCommand, MF_BYCOMMAND) & MF_GRAYED);
        DestroyMenu(menu);
        return on;
    };
    EXPECT_TRUE(offered());
    SetFeatureAvailable(CBrowserFileCommands::kFeatureDevelop, 0);
    EXPECT_FALSE(offered());
    SetFeatureAvailable(CBrowserFileCommands::kFeatureDevelop, 1);

    // Past the three: nothing at all.
    EXPECT_EQ(frame->GetFileCommands()->OnDevelopPreset(CBrowserFileCommands::ID_FIRSTDEVELOPPRESET + 5), 0);
    SendMessageW(window, WM_COMMAND, CBrowserFileCommands::ID_FIRSTDEVELOPPRESET + 5, 0);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(frame->GetFileCommands()->GetLastLog().GetEntries().empty());
    EXPECT_EQ(Listing(pics), "b.png c.CR2 d.tif e.jpg ");
    EXPECT_EQ(Pixels(png), pngBefore);

    SendMessageW(window, WM_COMMAND, turnCommand, 0);
    win::test::PumpUntilIdle();
    // The PNG made again from its original with the preset's turn.
    const std::string original = N(GetOriginalPath(W(png).c_str()).GetText());
    ASSERT_TRUE(fs::exists(original));
    EXPECT_EQ(Pixels(original), pngBefore);
    const std::string turned = Path("turned.png");
    ASSERT_EQ(Shell("/usr/bin/convert " + Quote(original) + " -rotate 90 " + Quote(turned)), 0);
    EXPECT_EQ(Pixels(png), Pixels(turned));
    const auto settingsOf = [&](const std::string& path, bool withOriginal) {
        const DirEntryRefCountPtr entry = Entry(path);
        CWideString text;
        if (withOriginal)
            entry->GetAsset()->GetOriginalDevelopSettings(text);
        else
            text = entry->GetAsset()->GetDevelopSettings(/*access=*/5); // from the file or its companion
        return N(text.GetText() ? text.GetText() : u"");
    };
    for (const auto& [path, withOriginal] : {std::pair{png, true}, std::pair{raw, false}})
    {
        SCOPED_TRACE(path);
        const std::string text = settingsOf(path, withOriginal);
        CDevelopParams params;
        ASSERT_TRUE(ReadDevelopGeometry(W(text).c_str(), params)) << text;
        EXPECT_EQ(params.rotationActive, 1);
        EXPECT_EQ(params.rotationRotate90, 1);
        EXPECT_NE(text.find("<int id=\"WhiteBalance.Temperature\">4100</int>"), std::string::npos) << text;
    }
    EXPECT_EQ(PeerText("sha256sum < " + Quote(raw)), rawSum);
    EXPECT_EQ(Bytes(tiff), tiffBytes);
    EXPECT_EQ(Bytes(fixed), fixedBytes);
    EXPECT_EQ(settingsOf(tiff, false), "");
    const auto& log = frame->GetFileCommands()->GetLastLog().GetEntries();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(N(log[0].path), fixed);
    EXPECT_EQ(log[0].message, LoadAppString(22022).GetString());
    ASSERT_EQ(boxes.size(), 1u) << "the log shown once at the end";
    EXPECT_NE(boxes[0].find(W(fixed)), std::u16string::npos);
    win::SetMessageBoxAnswerer(previous);
    DestroyWindow(window);
    SetBrowserFolderViewMaker(nullptr);
}

// While the develop mode is on, a two-page TIFF that the catalog knows
// nothing of yet is still rewritten by Rotate Right, both its pages turned as
// ImageMagick turns them: its pages are read from the file, and a document
// of pages is never made again from a kept original (that would keep its
// first page alone).
TEST_F(BrowserRotate, rewritesATwoPageTiffWhileDevelopingIsOn)
{
    fileops::InstallOriginalsController();
    fileops::InstallDevelopedOutputManager();
    InstallFolderListView();
    auto app = std::make_unique<CLumioApp>();
    COptions store{CString(LUMIO_PRODUCT_KEY)};
    ASSERT_TRUE(IsFeatureAvailable(CBrowserFileCommands::kFeatureDevelop));
    const std::string pics = Path("pics"), tiff = pics + "/d.tif", peer = Path("peer.tif");
    ASSERT_EQ(Shell("/usr/bin/convert -seed 5 -size 53x31 plasma:fractal -seed 6 -size 40x70 plasma:fractal " +
                    Quote(tiff)),
              0);
    ASSERT_EQ(Shell("/usr/bin/convert " + Quote(tiff) + " -rotate 90 " + Quote(peer)), 0);
    auto frame = std::make_unique<CBrowserFrame>(&store);
    ASSERT_TRUE(frame->Create());
    const HWND window = frame->GetSafeHwnd();
    frame->Navigate(W(pics));
    ASSERT_TRUE(win::test::PumpUntil([&] {
        return frame->GetFolderView() && frame->GetFolderView()->GetShownEntries().GetCount() == 1;
    }));
    frame->GetFolderView()->SelectPath(W(tiff));
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->ActiveSelection().GetCount() == 1; }));
    SendMessageW(window, WM_COMMAND, 2155, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(PeerText("/usr/bin/identify -format '%w %h;' " + Quote(tiff)), "31 53;70 40;");
    EXPECT_EQ(Pixels(tiff), Pixels(peer));
    DestroyWindow(window);
    SetBrowserFolderViewMaker(nullptr);
}

// A camera file with a crop stored in its companion, as the browser shows it.
class BrowserCroppedRaw : public BrowserRotate
{
protected:
    void SetUp() override
    {
        BrowserRotate::SetUp();
        fileops::InstallOriginalsController();
        fileops::InstallDevelopedOutputManager();
        InstallFolderListView();
        app = std::make_unique<CLumioApp>();
        raw = Path("pics/c.CR2");
        fs::copy_file(kRaw, raw);
        rawSum = PeerText("sha256sum < " + Quote(raw));
    }
    void TearDown() override
    {
        if (frame)
            DestroyWindow(frame->GetSafeHwnd());
        frame.reset();
        SetBrowserFolderViewMaker(nullptr);
        BrowserRotate::TearDown();
    }
    void Store(const std::u16string& settings, const std::string& file)
    {
        const DirEntryRefCountPtr entry = Entry(file);
        ASSERT_FALSE(entry.IsNull());
        ASSERT_TRUE(entry->GetAsset()->SetDevelopSettings({.text = settings.c_str(), .entry = entry}));
    }
    // The browser on the folder of `count` files, every one selected.
    void Show(int count)
    {
        frame = std::make_unique<CBrowserFrame>(&store);
        ASSERT_TRUE(frame->Create());
        frame->Navigate(W(Path("pics")));
        ASSERT_TRUE(win::test::PumpUntil([&] {
            return frame->GetFolderView() && frame->GetFolderView()->GetShownEntries().GetCount() == count;
        }));
        Command(2037); // Select All
        ASSERT_TRUE(win::test::PumpUntil([&] { return frame->ActiveSelection().GetCount() == count; }));
    }
    void Command(UINT id)
    {
        SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, id, 0);
        win::test::PumpUntilIdle();
    }
    // The settings in a companion as exiftool reads them.
    std::string Companion(const std::string& name = "c.xmp") const
    {
        std::string dpp = PeerText("exiftool -s3 -XMP-lumio:Dpp " + Quote(Path("pics/" + name)));
        while (!dpp.empty() && dpp.back() == '\n')
            dpp.pop_back();
        return dpp;
    }
    static std::unique_ptr<CDevelopParams> Read(const std::string& text)
    {
        auto params = std::make_unique<CDevelopParams>();
        EXPECT_TRUE(DevelopParamsFromXML(W(text).c_str(), *params)) << text;
        return params;
    }
    static std::u16string Cropped(double left, double top, double right, double bottom)
    {
        auto params = std::make_unique<CDevelopParams>();
        params->cropActive = 1;
        params->cropLeft = left, params->cropTop = top, params->cropRight = right, params->cropBottom = bottom;
        CDevelopSettingsFlags crop;
        crop.SetAll(0);
        crop.crop = 1;
        CWideString text;
        DevelopParamsToXMLSelective(*params, crop, text);
        return text.GetText();
    }
    std::string raw, rawSum;
    std::unique_ptr<CLumioApp> app;
    COptions store{CString(LUMIO_PRODUCT_KEY)};
    std::unique_ptr<CBrowserFrame> frame;
};

// Rotate Right turns the stored crop with the picture: the left half of the
// landscape frame becomes its top half; four turns give back the crop as it
// was, the turns at 0. The camera file itself is never rewritten.
TEST_F(BrowserCroppedRaw, turnsItsStoredCropWithEachQuarterTurn)
{
    Store(Cropped(0, 0, 0.5, 1), raw);
    Show(/*count=*/1);
    const struct
    {
        int turns;
        int rotate90;
        double left, top, right, bottom;
    } rows[] = {{1, 1, 0, 0, 1, 0.5}, {2, 2, 0.5, 0, 1, 1}, {4, 0, 0, 0, 0.5, 1}};
    int done = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.turns);
        for (; done < row.turns; ++done)
            Command(2155);
        const std::string dpp = Companion();
        const auto read = Read(dpp);
        EXPECT_EQ(read->rotationActive, 1) << dpp;
        EXPECT_EQ(read->rotationRotate90, row.rotate90) << dpp;
        EXPECT_EQ(read->cropActive, 1) << dpp;
        EXPECT_DOUBLE_EQ(read->cropLeft, row.left) << dpp;
        EXPECT_DOUBLE_EQ(read->cropTop, row.top) << dpp;
        EXPECT_DOUBLE_EQ(read->cropRight, row.right) << dpp;
        EXPECT_DOUBLE_EQ(read->cropBottom, row.bottom) << dpp;
    }
    // Rotate Left takes a turn back, the crop with it.
    Command(2156);
    const auto back = Read(Companion());
    EXPECT_EQ(back->rotationRotate90, -1);
    EXPECT_DOUBLE_EQ(back->cropLeft, 0);
    EXPECT_DOUBLE_EQ(back->cropTop, 0.5);
    EXPECT_DOUBLE_EQ(back->cropRight, 1);
    EXPECT_DOUBLE_EQ(back->cropBottom, 1);
    EXPECT_EQ(PeerText("sha256sum < " + Quote(raw)), rawSum);
}

// A preset of the exposure alone, as the develop page saves one, changes the
// exposure and leaves the stored crop and white balance as they were, for
// settings stored in today's layout and in the older flat one (read whole,
// written again in today's).
TEST_F(BrowserCroppedRaw, takesOnlyTheGroupsAPresetCarries)
{
    auto exposure = std::make_unique<CDevelopParams>();
    exposure->exposureActive = 1;
    exposure->exposureExposure = 1.25;
    CDevelopSettingsFlags only;
    only.SetAll(0);
    only.exposureAmount = 1;
    CWideString preset;
    ASSERT_TRUE(DevelopParamsToXMLSelective(*exposure, only, preset));
    CSettingsKey key(HKEY_CURRENT_USER, (std::u16string(kGlobalDevelopPresetsKey) + u"\\Brighter").c_str());
    ASSERT_EQ(key.SetString(nullptr, preset.GetText()), ERROR_SUCCESS);

    auto stored = std::make_unique<CDevelopParams>();
    stored->cropActive = 1;
    stored->cropRight = 0.5;
    stored->whiteBalanceTemperature = 4100;
    CWideString today;
    DevelopParamsToXML(*stored, today);
    const auto item = [](const char* type, const char* id, const char* value) {
        return W(std::string("<") + type + " id=\"" + id + "\">" + value + "</" + type + ">");
    };
    // Corners of the older layout counted from the bottom left.
    const std::u16string flat = u"<?xml version=\"1.0\"?><command><name>RawProcess</name><parameters>" +
                                item("int", "ExposureCompensationAmount", "0") + item("int", "WBTemperature", "4100") +
                                item("int", "IsCropAreaDefined", "1") + item("float", "Point0_X", "0") +
                                item("float", "Point0_Y", "1") + item("float", "Point2_X", "0.5") +
                                item("float", "Point2_Y", "1") + item("float", "Point4_X", "0.5") +
                                item("float", "Point4_Y", "0") + item("float", "Point6_X", "0") +
                                item("float", "Point6_Y", "0") + u"</parameters></command>";
    // Two camera files, one with each layout.
    const std::string older = Path("pics/d.CR2");
    fs::copy_file(kRaw, older);
    Store(today.GetText(), raw);
    Store(flat, older);
    const auto before = Read(Companion("d.xmp"));
    ASSERT_EQ(before->cropActive, 1);
    ASSERT_NEAR(before->cropLeft, 0, 1e-9);
    ASSERT_NEAR(before->cropTop, 0, 1e-9);
    ASSERT_NEAR(before->cropRight, 0.5, 1e-9);
    ASSERT_NEAR(before->cropBottom, 1, 1e-9);
    Show(/*count=*/2);
    Command(CBrowserFileCommands::ID_FIRSTDEVELOPPRESET);
    for (const char* companion : {"c.xmp", "d.xmp"})
    {
        SCOPED_TRACE(companion);
        const std::string dpp = Companion(companion);
        EXPECT_EQ(dpp.find("ExposureCompensationAmount"), std::string::npos) << dpp;
        const auto read = Read(dpp);
        EXPECT_EQ(read->exposureActive, 1) << dpp;
        EXPECT_DOUBLE_EQ(read->exposureExposure, 1.25) << dpp;
        EXPECT_EQ(read->whiteBalanceTemperature, 4100) << dpp;
        EXPECT_EQ(read->cropActive, 1) << dpp;
        EXPECT_NEAR(read->cropLeft, 0, 1e-9) << dpp;
        EXPECT_NEAR(read->cropTop, 0, 1e-9) << dpp;
        EXPECT_NEAR(read->cropRight, 0.5, 1e-9) << dpp;
        EXPECT_NEAR(read->cropBottom, 1, 1e-9) << dpp;
    }
    EXPECT_EQ(PeerText("sha256sum < " + Quote(raw)), rawSum);
}

} // namespace browser_rotate_test
