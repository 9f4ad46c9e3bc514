// The viewer's background decoder on a real JPEG: each start's flags choose
// the message it posts (1176 bare, 1177 with the picture and no ready flag
// for a given size, 1178 with the picture), the decode mode and the size;
// the picture is a new one of the source's file, as djpeg decodes it; a
// start while a result waits does nothing; a stop in the middle of a decode
// returns within one step (the worker held at the step hook wakes on the
// cancel event), posts nothing and deletes the picture.
#include "BrowseTestSupport.h"
#include "PostedMessagesWindow.h"

#include "Common/imaging/Image.h"
#include "Platform/win32/Sync.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/tests/PictureCompare.h"
#include "Products/Lumio/viewer/BackgroundDecoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace background_decoder_test
{
using namespace browsetest;
using viewer::BackgroundDecoder;

namespace
{
const char* const kFlower = "/usr/share/libjxl-testdata/jxl/flower/flower.png";

struct Posted
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Posted> g_posted; // the ready messages, in arrival order

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == viewer::kBackgroundReady || message == viewer::kBackgroundSizedReady ||
        message == viewer::kBackgroundPictureReady)
    {
        g_posted.push_back(Posted{message, wParam, lParam});
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Bytes of a picture against a peer's PPM, top line first: the count of
// samples that differ (all of them when the sizes differ).
size_t DifferentSamples(Image& image, const picturecompare::Rgb& peer)
{
    CDIBPtr dib = image.GetPageDIB(-1);
    if (dib.IsNull() || dib->GetWidth() != peer.width || dib->GetHeight() != peer.height)
        return peer.bytes.size() + 1;
    size_t different = 0;
    for (int y = 0; y < peer.height; ++y)
        for (int x = 0; x < peer.width; ++x)
        {
            BYTE bgr[3];
            dib->GetPixelColor(x, y, bgr);
            const uint8_t* rgb = peer.At(x, y);
            different += (bgr[2] != rgb[0]) + (bgr[1] != rgb[1]) + (bgr[0] != rgb[2]);
        }
    return different;
}

class TheBackgroundDecoder : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
    }
    void SetUp() override
    {
        window = viewertest::MakePostedMessagesWindow(u"BackgroundDecoderTestFrame", RecordingProc);
        ASSERT_NE(window, nullptr);
        g_posted.clear();
        flower = folder.Path("flower.jpg");
        ASSERT_EQ(std::system(("/usr/bin/convert '" + std::string(kFlower) +
                               "' -crop 640x480+800+500 +repage -quality 90 '" + flower + "'")
                                  .c_str()),
                  0);
        source = std::make_unique<Image>(W(flower).c_str(), u"Viewer");
        ASSERT_TRUE(source->ReadInfo());
    }
    void TearDown() override { DestroyWindow(window); }
    bool Posts(size_t count)
    {
        return win::test::PumpUntil([&] { return g_posted.size() >= count; });
    }

    ScratchFolder folder;
    std::string flower;
    std::unique_ptr<Image> source;
    HWND window = nullptr;
};
} // namespace

TEST_F(TheBackgroundDecoder, postsTheMessageItsFlagsChooseWithANewPictureOfTheFile)
{
    const picturecompare::Rgb full = picturecompare::ReadPpm("djpeg '" + flower + "'");
    ASSERT_EQ(full.width, 640);
    struct Case
    {
        const char* what;
        UINT flags;
        int width, height; // the given size (kBackgroundGivenSize)
        UINT message;
        bool withPicture, ready;
        int mode;
        SIZE decoded;
    };
    const Case cases[] = {
        {"0x442: mode 2, 24 bits, the picture posted", 0x442, 0, 0, viewer::kBackgroundPictureReady, true, true, 2,
         {640, 480}},
        {"0x40: the bare message", 0x40, 0, 0, viewer::kBackgroundReady, false, true, 1, {640, 480}},
        {"0x240: a given size, no ready flag", 0x240, 160, 160, viewer::kBackgroundSizedReady, true, false, 1,
         {160, 120}},
        {"0x640: a given size wins over 0x400", 0x640, 320, 320, viewer::kBackgroundSizedReady, true, false, 1,
         {320, 240}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_posted.clear();
        BackgroundDecoder decoder;
        decoder.Start(c.flags, source.get(), window, c.width, c.height);
        EXPECT_EQ(decoder.GetFlags(), c.flags);
        ASSERT_TRUE(Posts(1));
        win::test::PumpUntilIdle();
        ASSERT_EQ(g_posted.size(), 1u);
        EXPECT_EQ(g_posted[0].message, c.message);
        EXPECT_EQ(g_posted[0].wParam, 0u);
        Image* picture = decoder.GetImage();
        ASSERT_NE(picture, nullptr);
        EXPECT_NE(picture, source.get());
        EXPECT_EQ(g_posted[0].lParam, c.withPicture ? reinterpret_cast<LPARAM>(picture) : 0);
        EXPECT_EQ(decoder.IsReady(), c.ready);
        EXPECT_FALSE(decoder.IsBusy());
        EXPECT_TRUE(decoder.IsPictureDecoded());
        EXPECT_EQ(picture->GetDecodeMode(), c.mode);
        CDIBPtr dib = picture->GetPageDIB(-1);
        ASSERT_FALSE(dib.IsNull());
        EXPECT_EQ(dib->GetWidth(), c.decoded.cx);
        EXPECT_EQ(dib->GetHeight(), c.decoded.cy);
        EXPECT_EQ(dib->GetBitCount(), 24);
        if (c.decoded.cx == full.width)
            EXPECT_EQ(DifferentSamples(*picture, full), 0u);
        // The receiver takes the picture: the decoder no longer deletes it.
        std::unique_ptr<Image> taken(picture);
        decoder.SetImage(nullptr);
        decoder.ClearReady();
        EXPECT_EQ(decoder.GetImage(), nullptr);
        EXPECT_FALSE(decoder.IsReady());
    }
}

TEST_F(TheBackgroundDecoder, startsNothingWhileAResultWaitsOrWhenDisabled)
{
    BackgroundDecoder decoder;
    decoder.Start(0x442, source.get(), window, 0, 0);
    ASSERT_TRUE(Posts(1));
    Image* first = decoder.GetImage();
    ASSERT_TRUE(decoder.IsReady());
    // Ready: a second start neither replaces the result nor decodes again.
    decoder.Start(0x40, source.get(), window, 0, 0);
    EXPECT_EQ(decoder.GetImage(), first);
    EXPECT_EQ(decoder.GetFlags(), 0x442u);
    EXPECT_FALSE(decoder.IsBusy());
    win::test::PumpUntilIdle();
    EXPECT_EQ(g_posted.size(), 1u);
    // Stopped, the result goes; disabled, a start is ignored.
    decoder.Stop();
    EXPECT_EQ(decoder.GetImage(), nullptr);
    EXPECT_FALSE(decoder.IsReady());
    decoder.SetEnabled(false);
    decoder.Start(0x442, source.get(), window, 0, 0);
    EXPECT_EQ(decoder.GetImage(), nullptr);
    EXPECT_EQ(decoder.GetThread(), nullptr);
    // A source already decoded at full size in the wanted mode needs nothing.
    decoder.SetEnabled(true);
    ASSERT_TRUE(source->Load(ImageLoadOptions{}));
    ASSERT_TRUE(source->IsFullSizeDecoded(-1));
    decoder.Start(0x40, source.get(), window, 0, 0);
    EXPECT_EQ(decoder.GetThread(), nullptr);
    decoder.Start(0x42, source.get(), window, 0, 0); // mode 2 is another decode
    EXPECT_NE(decoder.GetThread(), nullptr);
    EXPECT_TRUE(Posts(2));
}

TEST_F(TheBackgroundDecoder, stopsWithinOneStepOfADecodeAndPostsNothing)
{
    std::atomic<int> steps{0};
    viewer::BackgroundDecoderOptions options;
    // Each step waits for the cancel: the stop must come from the token.
    options.afterStep = [&](HANDLE cancel) {
        steps.fetch_add(1);
        WaitForSingleObject(cancel, INFINITE);
    };
    BackgroundDecoder decoder(options);
    decoder.Start(0x442, source.get(), window, 0, 0);
    ASSERT_TRUE(win::test::PumpUntil([&] { return steps.load() == 1; }));
    EXPECT_TRUE(decoder.IsBusy());
    EXPECT_TRUE(decoder.IsDecodingSameFile(source.get()));
    Image other(W(folder.Path("other.jpg")).c_str(), u"Viewer");
    EXPECT_FALSE(decoder.IsDecodingSameFile(&other));
    decoder.Stop();
    EXPECT_EQ(steps.load(), 1);
    EXPECT_FALSE(decoder.IsBusy());
    EXPECT_FALSE(decoder.IsReady());
    EXPECT_EQ(decoder.GetImage(), nullptr);
    EXPECT_EQ(decoder.GetThread(), nullptr);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(g_posted.empty());
    // The source was never touched.
    EXPECT_FALSE(source->IsPageDecoded(-1));
}
} // namespace background_decoder_test
