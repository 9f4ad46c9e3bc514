// The real Lumio12 as a new user first starts it: an empty home, a registry
// and XDG folders of its own, the Pictures folder holding two folders of
// camera JPEGs. It opens on the Pictures folder with the folder tree, the
// thumbnail list and the preview shown; a click on the second folder's
// label in the tree lists that folder, whose thumbnails show its own
// pictures (against ImageMagick's thumbnails) and none of the first
// folder's, the status bar counts its files, the preview shows the focused
// picture, and a double click on the preview opens it in the viewer.
#include "Products/Lumio/app/tests/PictureCompare.h"
#include "Products/Lumio/app/tests/ProgramTestSupport.h"

#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/StatusBar.h"

#include <set>

namespace first_start_program_test
{
using namespace shelltest;
using namespace picturecompare;
namespace input = win::test::input;

const std::string kGoexif = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/";
const std::string kFlowers = "/usr/share/libjxl-testdata/jxl/flower/";
constexpr int kFolderPane = 2001;
constexpr int kPreviewPane = 2006;
constexpr int kPreviewControl = 101;
constexpr int kPreviewPicture = 1;
constexpr int kStatusBar = 0xE902;
// A thumbnail against ImageMagick's thumbnail of its file at the size it
// shows (the right picture, upright: about 30 dB and more; another picture
// of the test about 10-15 dB).
constexpr double kThumbnailPsnr = 25.0;
// The preview against ImageMagick's fit of the focused picture.
constexpr double kPreviewPsnr = 35.0;
// Thumbnails are larger than this both ways; labels and marks are smaller.
constexpr int kLeastThumbnailSide = 30;
// The cell's status mark lies over the picture's lower right corner, within
// this many pixels of its edges: left out of the measure.
constexpr int kMarkCorner = 22;

// Two pictures of one size compared by PSNR but for their lower right corner.
double PsnrBesideTheMark(const Rgb& a, const Rgb& b)
{
    if (a.width != b.width || a.height != b.height || a.bytes.empty())
        return 0;
    double sum = 0;
    size_t samples = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
        {
            if (x >= a.width - kMarkCorner && y >= a.height - kMarkCorner)
                continue;
            for (int c = 0; c < 3; ++c)
            {
                const double d = double(a.At(x, y)[c]) - double(b.At(x, y)[c]);
                sum += d * d;
                ++samples;
            }
        }
    const double mse = samples ? sum / double(samples) : 0;
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

class FirstStartProgram : public TreeProgramTest
{
protected:
    void SetUp() override
    {
        TreeProgramTest::SetUp();
        // The user's Pictures folder, as xdg-user-dirs names it, holds
        // "Garden" (two flower photographs) and "Trips" (three camera
        // JPEGs, one tagged to be turned).
        pictures = root + "/home/Pictures";
        std::ofstream(root + "/config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
        fs::create_directories(pictures + "/Garden");
        fs::create_directories(pictures + "/Trips");
        garden = {pictures + "/Garden/flower.jpg", pictures + "/Garden/flower close.jpg"};
        fs::copy_file(kFlowers + "flower.png.im_q85_420.jpg", garden[0]);
        fs::copy_file(kFlowers + "flower_cropped.jpg", garden[1]);
        trips = {pictures + "/Trips/nikon.jpg", pictures + "/Trips/iphone turned.jpg", pictures + "/Trips/htc.jpg"};
        fs::copy_file(kGoexif + "sample1.jpg", trips[0]);
        fs::copy_file(kGoexif + "samples/has-lens-info.jpg", trips[1]);
        fs::copy_file(kGoexif + "samples/geodegrees_as_string.jpg", trips[2]);
    }
    // The folder's picture as ImageMagick makes a thumbnail of it, upright, at a size.
    static Rgb Thumbnail(const std::string& file, int width, int height)
    {
        return ReadPpm("/usr/bin/convert '" + file + "' -auto-orient -thumbnail " + std::to_string(width) + "x" +
                       std::to_string(height) + "! ppm:-");
    }
    // Where a thumbnail's picture lies in its blob (the blob holds its frame
    // and the drop shadow at the right and bottom): the trims that best
    // match the file, found against a larger ImageMagick thumbnail scaled
    // here, then measured against ImageMagick's thumbnail at that size.
    struct Shown
    {
        double psnr = 0;
        RECT where{};
    };
    static Shown Measure(const Rgb& shot, const RECT& blob, const std::string& file)
    {
        constexpr int kMostTrim = 6;
        const Rgb large = Thumbnail(file, 3 * (blob.right - blob.left), 3 * (blob.bottom - blob.top));
        Shown best;
        for (int left = 0; left <= 2; ++left)
            for (int top = 0; top <= 2; ++top)
                for (int right = 0; right <= kMostTrim; ++right)
                    for (int bottom = 0; bottom <= kMostTrim; ++bottom)
                    {
                        const RECT r{blob.left + left, blob.top + top, blob.right - right, blob.bottom - bottom};
                        const double psnr =
                            PsnrBesideTheMark(Crop(shot, r), Resized(large, r.right - r.left, r.bottom - r.top));
                        if (psnr > best.psnr)
                            best = Shown{psnr, r};
                    }
        if (best.psnr > 0)
            best.psnr = PsnrBesideTheMark(Crop(shot, best.where),
                             Thumbnail(file, best.where.right - best.where.left, best.where.bottom - best.where.top));
        return best;
    }
    // The text of a part of the frame's status bar.
    static std::string StatusText(HWND bar, int part)
    {
        WCHAR text[256] = {};
        if (!SendMessageW(bar, SB_GETTEXTW, WPARAM(part), reinterpret_cast<LPARAM>(text)))
            return {};
        return N(text);
    }
    static HWND PreviewPicture(HWND window)
    {
        const HWND pane = win::GetRemoteDlgItem(window, kPreviewPane);
        const HWND control = pane ? win::GetRemoteDlgItem(pane, kPreviewControl) : nullptr;
        return control ? win::GetRemoteDlgItem(control, kPreviewPicture) : nullptr;
    }
    bool HasLineAfter(size_t from, const std::string& start, const std::string& holding) const
    {
        const std::vector<std::string> lines = FileJournal();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind(start, 0) == 0 && lines[i].find(holding) != std::string::npos)
                return true;
        return false;
    }
    std::string pictures;
    std::vector<std::string> garden, trips;
};

TEST_F(FirstStartProgram, opensOnThePicturesFolderAndShowsTheFolderClickedInTheTree)
{
    // Started with nothing: the Pictures folder, its panes around the list.
    const pid_t pid = Launch(program, {});
    const HWND window = Browser(pictures, pid);
    ASSERT_NE(window, nullptr) << JournalText();
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser panes") || !Running(pid); }, kProcessHangGuardMs));
    const std::string panes = LastLineStarting("browser panes");
    EXPECT_NE(panes.find(" 2001"), std::string::npos) << panes;
    EXPECT_NE(panes.find(" 2006"), std::string::npos) << panes;
    HWND list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = win::GetRemoteChildOfClass(window, u"VorGroupingList")) != nullptr; },
                        kProcessHangGuardMs));

    // The folder tree selects the Pictures folder; its button opens it on
    // "Garden" and "Trips".
    const HWND pane = win::GetRemoteDlgItem(window, kFolderPane);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(WaitFor([&] { return (tree = win::GetRemoteChildOfClass(pane, u"SysTreeView32")) != nullptr; },
                        kProcessHangGuardMs));
    LRESULT shown = 0;
    ASSERT_TRUE(WaitFor([&] { return (shown = Next(0, TVGN_CARET)) != 0 && Row(shown) >= 0; }, kProcessHangGuardMs))
        << "no folder selected in the tree";
    EXPECT_EQ(Depth(shown), 1) << "the Pictures folder below the home folder, which stands as the desktop";
    std::vector<LRESULT> folders;
    ASSERT_TRUE(input::MouseClick(tree, ButtonPoint(shown)));
    ASSERT_TRUE(WaitFor([&] { return (folders = Children(shown)).size() == 2 && Row(folders[1]) >= 0; },
                        kProcessHangGuardMs))
        << Children(shown).size() << " folders under the shown one";

    // A click on the second one's label: the browser lists "Trips", and its
    // first screen shows with every picture in it (its three rows: the
    // Pictures folder's two may still paint late).
    const size_t before = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(tree, LabelPoint(folders[1])));
    ASSERT_NE(Browser(pictures + "/Trips", pid), nullptr) << JournalText();
    EXPECT_TRUE(FileJournalHas("browser folder " + pictures + "/Trips"));
    ASSERT_TRUE(WaitFor([&] { return HasLineAfter(before, "browser list shown 0 ", " of 3 "); }, kProcessHangGuardMs))
        << JournalText();

    // Each thumbnail on screen is its own picture, upright, and none is one
    // of Garden's: the three pictures of Trips, each once.
    // The thumbnails are decoded after the rows show: the list is rendered
    // again until each of them is on screen.
    const std::string listPng = Path("list.png");
    Rgb shot;
    std::vector<RECT> blobs;
    const bool painted = WaitFor(
        [&] {
            if (!win::RenderRemoteWindow(list, listPng))
                return false;
            shot = FromRender(win::test::LoadPng(listPng));
            // The focused cell's frame is a blob around its thumbnail's: left out.
            blobs.clear();
            const std::vector<RECT> all = Blobs(shot, RECT{0, 0, shot.width, shot.height}, kLeastThumbnailSide);
            for (const RECT& blob : all)
                if (std::none_of(all.begin(), all.end(), [&](const RECT& in) {
                        return &in != &blob && in.left >= blob.left && in.top >= blob.top &&
                               in.right <= blob.right && in.bottom <= blob.bottom;
                    }))
                    blobs.push_back(blob);
            return blobs.size() == trips.size();
        },
        kProcessHangGuardMs);
    std::error_code kept;
    fs::copy_file(listPng, Artifact("browser-first-start-list.png"), fs::copy_options::overwrite_existing, kept);
    ASSERT_TRUE(painted) << blobs.size() << " thumbnails on screen";
    std::set<std::string> matched;
    for (const RECT& blob : blobs)
    {
        std::string best;
        Shown bestShown;
        for (const std::vector<std::string>* folder : {&trips, &garden})
            for (const std::string& file : *folder)
            {
                const Shown s = Measure(shot, blob, file);
                std::printf("cell at %ld,%ld: %s %.1f dB\n", long(blob.left), long(blob.top),
                            fs::path(file).filename().c_str(), s.psnr);
                if (s.psnr > bestShown.psnr)
                    bestShown = s, best = file;
            }
        EXPECT_GE(bestShown.psnr, kThumbnailPsnr) << best << " at " << blob.left << "," << blob.top;
        EXPECT_NE(std::find(trips.begin(), trips.end(), best), trips.end()) << best << " is not one of Trips";
        matched.insert(best);
    }
    EXPECT_EQ(matched, std::set<std::string>(trips.begin(), trips.end()));

    // The status bar counts the folder's three files.
    const HWND bar = win::GetRemoteDlgItem(window, kStatusBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(WaitFor([&] { return StatusText(bar, 0).rfind("3 items", 0) == 0; }, kProcessHangGuardMs))
        << StatusText(bar, 0);

    // The preview shows the focused picture fitted, as ImageMagick fits it.
    std::string focused;
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::vector<std::string> lines = FileJournal();
            for (size_t i = before; i < lines.size() && focused.empty(); ++i)
                for (const std::string& file : trips)
                    if (lines[i] == "browser preview decoded 1 " + file)
                        focused = file;
            return !focused.empty();
        },
        kProcessHangGuardMs))
        << JournalText();
    const HWND picture = PreviewPicture(window);
    RECT r{};
    ASSERT_TRUE(picture && win::GetRemoteWindowRect(picture, &r));
    const std::string previewPng = Path("preview.png");
    ASSERT_TRUE(win::RenderRemoteWindow(picture, previewPng));
    const Rgb preview = FromRender(win::test::LoadPng(previewPng));
    const Rgb fitted = ReadPpm("/usr/bin/convert '" + focused + "' -auto-orient -resize " +
                               std::to_string(preview.width) + "x" + std::to_string(preview.height) + "! ppm:-");
    EXPECT_GE(Psnr(preview, fitted), kPreviewPsnr) << focused << " at " << preview.width << " x " << preview.height;
    EXPECT_TRUE(win::RenderRemoteWindow(window, Artifact("browser-first-start-frame.png")));

    // A double click on the preview opens that picture in the viewer.
    ASSERT_TRUE(input::MouseDoubleClick(picture, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    EXPECT_TRUE(WaitFor(
        [&] { return FindWindowW(LUMIO_VIEWER_CLASS, W("Lumio - " + focused).c_str()) != nullptr || !Running(pid); },
        kProcessHangGuardMs))
        << JournalText();
    Kill(pid);
}
} // namespace first_start_program_test
