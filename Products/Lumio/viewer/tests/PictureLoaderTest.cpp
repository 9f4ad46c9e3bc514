// The viewer's loader thread on real pictures: a page decoded through it is
// complete and reported with wParam 1; a page complete already is reported
// without a decode being opened; a cancel ends the decode within one step
// and reports 0; a camera file without develop settings decodes in mode 6;
// and a thread held past a shortened stop limit takes its picture over and
// deletes it itself when it ends, after the information beep.
#include "BrowseTestSupport.h"
#include "PostedMessagesWindow.h"

#include "Common/imaging/Image.h"
#include "Platform/win32/Sync.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/viewer/PictureLoader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace picture_loader_test
{
using namespace browsetest;
using viewer::PictureLoader;

namespace
{
const char* const kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png";
const char* const kCameraRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";

std::vector<WPARAM> g_finished; // wParams of kLoadFinished, in arrival order

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == viewer::kLoadFinished)
    {
        g_finished.push_back(wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// An Image that says when it goes.
class WatchedImage : public Image
{
public:
    WatchedImage(const WCHAR* path, std::atomic<int>& gone) : Image(path, u"Viewer"), goneCount(gone) {}
    ~WatchedImage() override { goneCount.fetch_add(1); }

private:
    std::atomic<int>& goneCount;
};

class ThePictureLoader : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
    }
    void SetUp() override
    {
        window = viewertest::MakePostedMessagesWindow(u"PictureLoaderTestFrame", RecordingProc);
        ASSERT_NE(window, nullptr);
        g_finished.clear();
        flower = folder.Path("flower.jpg");
        ASSERT_EQ(std::system(("/usr/bin/convert '" + std::string(kFlower) +
                               "' -crop 640x480+800+500 +repage -quality 90 '" + flower + "'")
                                  .c_str()),
                  0);
    }
    void TearDown() override { DestroyWindow(window); }
    viewer::PictureLoaderOptions Options()
    {
        viewer::PictureLoaderOptions o;
        o.window = window;
        return o;
    }
    Image* Open(const std::string& path)
    {
        auto* image = new WatchedImage(W(path).c_str(), gone);
        EXPECT_TRUE(image->ReadInfo());
        return image;
    }
    bool Finished(size_t count)
    {
        return win::test::PumpUntil([&] { return g_finished.size() >= count; });
    }

    ScratchFolder folder;
    std::string flower;
    HWND window = nullptr;
    std::atomic<int> gone{0};
};
} // namespace

TEST_F(ThePictureLoader, decodesAPageCompletelyAndReportsOneAndOnlyOpensADecodeWhenNeeded)
{
    PictureLoader loader(Options());
    Image* image = Open(flower);
    ImageLoadOptions options;
    ASSERT_TRUE(loader.StartLoader(image, options));
    ASSERT_TRUE(Finished(1));
    EXPECT_EQ(g_finished[0], 1u);
    EXPECT_TRUE(image->IsPageDecoded(-1));
    EXPECT_EQ(image->GetDecodedBitCount(-1), 24);
    EXPECT_EQ(loader.GetDecodesStarted(), 1);
    EXPECT_EQ(loader.GetLoadingImage(), nullptr);
    // Complete already: reported at once, nothing decoded again.
    ASSERT_TRUE(loader.StartLoader(image, options));
    ASSERT_TRUE(Finished(2));
    EXPECT_EQ(g_finished[1], 1u);
    EXPECT_EQ(loader.GetDecodesStarted(), 1);
    EXPECT_EQ(loader.StopLoader(), PictureLoader::Stopped::Ended);
    delete image;
    // A file that does not open is a failure.
    Image* missing = new Image(W(folder.Path("none.jpg")).c_str(), u"Viewer");
    ASSERT_TRUE(loader.StartLoader(missing, options));
    ASSERT_TRUE(Finished(3));
    EXPECT_EQ(g_finished[2], 0u);
    loader.StopLoader();
    delete missing;
}

TEST_F(ThePictureLoader, endsWithinOneStepOfACancelAndReportsTheIncompletePage)
{
    std::atomic<int> steps{0};
    viewer::PictureLoaderOptions o = Options();
    // Each step waits for the cancel: the stop must come from it.
    o.afterStep = [&](HANDLE cancel) {
        steps.fetch_add(1);
        WaitForSingleObject(cancel, INFINITE);
    };
    PictureLoader loader(o);
    Image* image = Open(flower);
    ASSERT_TRUE(loader.StartLoader(image, ImageLoadOptions{}));
    ASSERT_TRUE(win::test::PumpUntil([&] { return steps.load() == 1; }));
    EXPECT_EQ(loader.GetLoadingImage(), image);
    EXPECT_EQ(loader.StopLoader(), PictureLoader::Stopped::Ended);
    EXPECT_EQ(steps.load(), 1);
    ASSERT_TRUE(Finished(1));
    EXPECT_EQ(g_finished[0], 0u);
    EXPECT_FALSE(image->IsPageDecoded(-1));
    EXPECT_FALSE(image->IsDecoding());
    EXPECT_EQ(gone.load(), 0);
    delete image;
}

TEST_F(ThePictureLoader, decodesACameraFileWithoutDevelopSettingsInModeSix)
{
    PictureLoader loader(Options());
    const std::string raw = folder.Path("IMG_5952.CR2");
    std::filesystem::copy_file(kCameraRaw, raw);
    struct Case
    {
        const char* what;
        const WCHAR* settings;
        int mode;
    };
    const Case cases[] = {{"no settings", nullptr, viewer::kRawWithoutSettingsMode},
                          {"empty settings", u"", viewer::kRawWithoutSettingsMode},
                          {"settings", u"<DevelopSettings/>", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Image* image = Open(raw);
        ASSERT_TRUE(image->IsRawImage());
        if (c.settings)
            image->SetDevelopSettings(c.settings);
        ImageLoadOptions options;
        options.maxWidth = 160; // small: the mode is what counts
        options.maxHeight = 120;
        const size_t before = g_finished.size();
        ASSERT_TRUE(loader.StartLoader(image, options));
        ASSERT_TRUE(Finished(before + 1));
        EXPECT_EQ(loader.GetLastDecodeMode(), c.mode);
        loader.StopLoader();
        delete image;
    }
    // A JPEG keeps the starter's mode.
    Image* jpeg = Open(flower);
    ImageLoadOptions options;
    options.mode = 1;
    const size_t before = g_finished.size();
    ASSERT_TRUE(loader.StartLoader(jpeg, options));
    ASSERT_TRUE(Finished(before + 1));
    EXPECT_EQ(loader.GetLastDecodeMode(), 1);
    loader.StopLoader();
    delete jpeg;
}

// The thread is held at a gate the cancel does not open: the stop gives up
// after its limit, beeps, and the picture is the thread's to delete.
TEST_F(ThePictureLoader, handsThePictureToAThreadThatOutlivesTheStopLimit)
{
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> steps{0};
    viewer::PictureLoaderOptions o = Options();
    o.stopLimitMs = 50;
    o.afterStep = [&](HANDLE) {
        steps.fetch_add(1);
        WaitForSingleObject(gate, INFINITE);
    };
    {
        PictureLoader loader(o);
        Image* image = Open(flower);
        ASSERT_TRUE(loader.StartLoader(image, ImageLoadOptions{}));
        ASSERT_TRUE(win::test::PumpUntil([&] { return steps.load() == 1; }));
        const int beeps = win::MessageBeepCount();
        EXPECT_EQ(loader.StopLoader(), PictureLoader::Stopped::HandedOver);
        EXPECT_EQ(win::MessageBeepCount(), beeps + 1);
        EXPECT_EQ(loader.GetLoadingImage(), nullptr);
        EXPECT_EQ(gone.load(), 0);
        // Let it go: it notices the cancel, deletes the picture and reports nothing.
        SetEvent(gate);
        EXPECT_TRUE(win::test::PumpUntil([&] { return gone.load() == 1; }));
        EXPECT_EQ(loader.StopLoader(), PictureLoader::Stopped::None);
    }
    win::test::PumpUntilIdle();
    EXPECT_TRUE(g_finished.empty());
    CloseHandle(gate);
}
} // namespace picture_loader_test
