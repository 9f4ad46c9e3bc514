// The built Lumio12 and LumioGL12 started as a user starts them, on a
// folder of the pictures people keep: a camera's JPEG tagged to be turned
// (orientation 6), a PNG with an alpha channel, camera raws (a CR2 and
// exiftool's CRW, RAF and MRW), a text file named like a JPEG and an XMP
// companion. The windows are rendered to test-artifacts/*-program.png.
#include "PictureCompare.h"
#include "ShellTestSupport.h"

#include "Platform/windows/RemoteWindows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace pictures_program_test {

using namespace shelltest;
using namespace picturecompare;

namespace
{
const char* const kCameraJpeg = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg";
const char* const kCameraRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";
const char* const kSampleRaws = "/usr/local/share/lumio-testdata/exiftool/Image-ExifTool-12.57/t/images/";
#define GLANCE_FRAME_CLASS u"GLMainFrame-Lumio120"

// The best match of a picture among the blobs: its PSNR against the
// picture resized to each blob, with the blob's edges trimmed by a few
// pixels (a thumbnail's frame and drop shadow).
struct Match
{
    double psnr = 0;
    RECT where{};
};
Match BestMatch(const Rgb& shot, const std::vector<RECT>& blobs, const Rgb& picture)
{
    constexpr int kMostTrim = 6;
    Match best;
    if (picture.width <= 0)
        return best;
    for (const RECT& blob : blobs)
        for (int left = 0; left <= 2; ++left)
            for (int top = 0; top <= 2; ++top)
                for (int right = 0; right <= kMostTrim; ++right)
                    for (int bottom = 0; bottom <= kMostTrim; ++bottom)
                    {
                        const RECT r{blob.left + left, blob.top + top, blob.right - right, blob.bottom - bottom};
                        if (r.right - r.left < 8 || r.bottom - r.top < 8)
                            continue;
                        const double psnr = Psnr(Crop(shot, r), Resized(picture, r.right - r.left, r.bottom - r.top));
                        if (psnr > best.psnr)
                            best = Match{psnr, r};
                    }
    return best;
}

// The rectangle of the pixels near a colour (each sample within 20).
RECT ColourBox(const Rgb& shot, const RECT& within, int red, int green, int blue)
{
    RECT box{shot.width, shot.height, 0, 0};
    for (int y = within.top; y < within.bottom; ++y)
        for (int x = within.left; x < within.right; ++x)
        {
            const uint8_t* c = shot.At(x, y);
            if (std::abs(c[0] - red) < 20 && std::abs(c[1] - green) < 20 && std::abs(c[2] - blue) < 20)
            {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        }
    return box.right > box.left ? box : RECT{};
}

class AProgramOnEverydayFiles : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Set("LUMIO_TEST_HOOKS", "1"); // windows rendered on request
        // The program, its quick viewer and their plug-ins, as an
        // installation holds them.
        program = ProgramFolder("program");
        const std::string folder = program.substr(0, program.find_last_of('/'));
        const std::string bin = std::string(LUMIO_BINARY_DIR) + "/bin/";
        fs::create_hard_link(bin + "LumioGL12", folder + "/LumioGL12");
        LinkInstalledPlugIns(program);
        fs::create_directories(Path("pics"));
        fs::copy_file(kCameraJpeg, Path("pics/has-lens-info.jpg"));
        fs::copy_file(kCameraRaw, Path("pics/IMG_5952.CR2"));
        for (const char* name : {"CanonRaw.crw", "FujiFilm.raf", "Minolta.mrw"})
            fs::copy_file(std::string(kSampleRaws) + name, Path(std::string("pics/") + name));
        // Orange colour samples under an alpha ramp.
        ASSERT_EQ(std::system(("/usr/bin/convert -size 200x150 xc:'rgb(250,140,0)' -alpha set -channel A -fx "
                               "'0.2+0.8*i/w' +channel 'PNG32:" +
                               Path("pics/alpha.png") + "'")
                                  .c_str()),
                  0);
        Put("pics/x.jpg", "not a picture, whatever its name says");
        Put("pics/IMG_5952.xmp", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
        // The CR2's embedded preview, as exiftool takes it out.
        ASSERT_EQ(std::system(("exiftool -b -PreviewImage '" + Path("pics/IMG_5952.CR2") + "' > '" +
                               root + "/preview.jpg'")
                                  .c_str()),
                  0);
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    }

    std::string Artifact(const std::string& name) const
    {
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name;
    }

    // Ends the first copy from its tray menu.
    void Kill(pid_t first)
    {
        EXPECT_NE(ExitFromTray(first), -1);
    }

    std::string program;
};
} // namespace

// The browser on the folder lists the pictures with their thumbnails: the
// camera's JPEG standing upright (taller than wide, as -auto-orient turns
// it), the PNG in its colours.
TEST_F(AProgramOnEverydayFiles, theBrowserShowsTheTurnedJpegUprightAndThePngWithItsColours)
{
    const pid_t first = Launch(program, {Path("pics")});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr ||
                   !Running(first);
        },
        kProcessHangGuardMs));
    ASSERT_NE(window, nullptr);
    const std::string png = Artifact("pictures-browser-program.png");
    const Rgb uprightPicture = ReadPpm("/usr/bin/convert '" + std::string(kCameraJpeg) + "' -auto-orient ppm:-");
    const Rgb storedPicture = ReadPpm("/usr/bin/convert '" + std::string(kCameraJpeg) + "' ppm:-");
    ASSERT_GT(uprightPicture.height, uprightPicture.width);
    Match upright, lying;
    RECT orange{};
    EXPECT_TRUE(WaitFor(
        [&] {
            if (!win::RenderRemoteWindow(window, png))
                return false;
            const Rgb shot = FromRender(win::test::LoadPng(png));
            if (shot.width < 400 || shot.height < 300)
                return false;
            // The list alone: the panes docked around it have backgrounds of their own, which would
            // take the place of the list's as the commonest colour.
            HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
            RECT frame{}, inList{};
            if (!list || !win::GetRemoteWindowRect(window, &frame) || !win::GetRemoteWindowRect(list, &inList))
                return false;
            const RECT within{std::max(0, int(inList.left - frame.left)), std::max(0, int(inList.top - frame.top)),
                              std::min(shot.width, int(inList.right - frame.left)),
                              std::min(shot.height, int(inList.bottom - frame.top))};
            if (within.right - within.left < 200 || within.bottom - within.top < 150)
                return false;
            const std::vector<RECT> blobs = Blobs(shot, within, 30);
            upright = BestMatch(shot, blobs, uprightPicture);
            lying = BestMatch(shot, blobs, storedPicture);
            // In the list only: a pane beside it may show the same picture larger.
            orange = ColourBox(shot, within, 250, 140, 0);
            return upright.psnr > 20 && upright.psnr > lying.psnr + 3 && orange.right > orange.left;
        },
        kProcessHangGuardMs))
        << "upright " << upright.psnr << " dB, lying " << lying.psnr << " dB";
    EXPECT_GT(upright.where.bottom - upright.where.top, upright.where.right - upright.where.left);
    // The PNG's thumbnail keeps its sides (200 x 150).
    EXPECT_GT(orange.right - orange.left, orange.bottom - orange.top);
    Kill(first);
    EXPECT_EQ(CrashDetected(), 0u);
}

// The viewer opened on the camera's JPEG shows it upright, fitted above its
// strip, and the CR2 beside it in the strip with its preview.
TEST_F(AProgramOnEverydayFiles, theViewerShowsTheTurnedJpegUprightWithTheRawInItsStrip)
{
    const pid_t first = Launch(program, {Path("pics/has-lens-info.jpg"), Path("pics/IMG_5952.CR2")});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            return (window = FindWindowW(LUMIO_VIEWER_CLASS,
                                         W("Lumio - " + Path("pics/has-lens-info.jpg")).c_str())) != nullptr ||
                   !Running(first);
        },
        kProcessHangGuardMs));
    ASSERT_NE(window, nullptr);
    const std::string png = Artifact("pictures-viewer-program.png");
    const Rgb uprightPicture = ReadPpm("/usr/bin/convert '" + std::string(kCameraJpeg) + "' -auto-orient ppm:-");
    const Rgb preview = ReadPpm("/usr/bin/convert '" + root + "/preview.jpg' -resize 400x400 ppm:-");
    Match picture, raw;
    EXPECT_TRUE(WaitFor(
        [&] {
            if (!win::RenderRemoteWindow(window, png))
                return false;
            const Rgb shot = FromRender(win::test::LoadPng(png));
            if (shot.width < 400 || shot.height < 350)
                return false;
            // The picture above, the strip's thumbnails along the bottom.
            const int split = shot.height - 160;
            picture = BestMatch(shot, Blobs(shot, RECT{0, 0, shot.width, split}, 40), uprightPicture);
            raw = BestMatch(shot, Blobs(shot, RECT{0, split, shot.width, shot.height}, 30), preview);
            return picture.psnr >= 30 && raw.psnr >= 20;
        },
        kProcessHangGuardMs))
        << "picture " << picture.psnr << " dB, raw in the strip " << raw.psnr << " dB";
    EXPECT_GT(picture.where.bottom - picture.where.top, picture.where.right - picture.where.left);
    Kill(first);
    EXPECT_EQ(CrashDetected(), 0u);
}

// The quick viewer on the camera's JPEG shows it upright.
TEST_F(AProgramOnEverydayFiles, theQuickViewerShowsTheTurnedJpegUpright)
{
    const std::string viewer = program.substr(0, program.find_last_of('/')) + "/LumioGL12";
    fs::copy_file(std::string(LUMIO_BINARY_DIR) + "/bin/1033/LumioGL12.lrs",
                  program.substr(0, program.find_last_of('/')) + "/1033/LumioGL12.lrs",
                  fs::copy_options::skip_existing);
    const pid_t pid = Launch(viewer, {Path("pics/has-lens-info.jpg")});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowW(GLANCE_FRAME_CLASS, nullptr)) != nullptr || !Running(pid); },
                        kProcessHangGuardMs));
    ASSERT_NE(window, nullptr);
    const std::string png = Artifact("pictures-quickviewer-program.png");
    const Rgb uprightPicture = ReadPpm("/usr/bin/convert '" + std::string(kCameraJpeg) + "' -auto-orient ppm:-");
    Match picture;
    EXPECT_TRUE(WaitFor(
        [&] {
            if (!win::RenderRemoteWindow(window, png))
                return false;
            const Rgb shot = FromRender(win::test::LoadPng(png));
            picture = BestMatch(shot, Blobs(shot, RECT{0, 60, shot.width, shot.height - 30}, 40), uprightPicture);
            return picture.psnr >= 30;
        },
        kProcessHangGuardMs))
        << "picture " << picture.psnr << " dB";
    EXPECT_GT(picture.where.bottom - picture.where.top, picture.where.right - picture.where.left);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_NE(Wait(pid), -1);
}

} // namespace pictures_program_test
