// The image view decoding a real photograph on its decode thread (baseline
// and progressive JPEG): the first paint shows decoded rows over the
// stretched preview, the last the whole picture; a stop keeps the rows
// decoded so far; and the display filter draws its result without being
// started again for the same picture. The decode thread is held between
// slices by the view's slice hook, never by the clock, and its slices are
// a number of the decoder's bands: a timed slice's size follows the
// machine's load (from 16 to 256 of 378 lines on a busy one, up to the
// whole page).

#include "Common/imaging/Draw.h"
#include "Platform/win32/Sync.h"
#include "ImageViewSupport.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace image_view_decode_test {

using namespace viewtest;

namespace
{
constexpr int kQuarterWidth = kFlowerWidth / 4, kQuarterHeight = kFlowerHeight / 4;
constexpr int kBandsPerSlice = 2; // two of the decoder's bands a slice (16 lines each here): part of the page

// Holds the decode thread after its first slice until released (or until
// the view cancels), and counts the slices.
class SliceGate
{
public:
    SliceGate()
    {
        paused = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ImageView::SetDecodeSliceHookForTests([this](HANDLE cancel) {
            if (slices++ != 0)
                return;
            SetEvent(paused);
            const HANDLE wake[2] = {release, cancel};
            WaitForMultipleObjects(2, wake, FALSE, INFINITE);
        });
    }
    ~SliceGate()
    {
        SetEvent(release);
        ImageView::SetDecodeSliceHookForTests(nullptr);
        CloseHandle(paused);
        CloseHandle(release);
    }
    bool IsPaused() const { return WaitForSingleObject(paused, 0) == WAIT_OBJECT_0; }
    void Release() { SetEvent(release); }

    std::atomic<int> slices{0};

private:
    HANDLE paused, release;
};

class ADecodingView : public ViewTest
{
protected:
    // A view at 25 % over an undecoded image of the file, with a preview of
    // an eighth of the picture's size.
    Image* Prepare(const char* file)
    {
        MakeView();
        view->SetAnimate(false);
        view->SetNotifyTarget(host, kDecodeNotification);
        auto* image = new Image(Wide(file).c_str(), nullptr);
        EXPECT_TRUE(image->ReadInfo());
        view->SetImage(image, ImageView::kOwnsImage, 0);
        view->SetZoom(0.25, true);
        view->UpdateChildPosition();
        Image* whole = Decoded(file);
        preview = IP_FastScaleDIBCopy(whole->GetPageDIB(0), kFlowerWidth / 8, kFlowerHeight / 8);
        delete whole;
        view->SetPreview(preview, 2);
        return image;
    }
    bool Ended()
    {
        return !Log().decodeEnds.empty();
    }

    CDIBPtr preview;
};

double MeanDifference(const win::test::Image& shot, const CDIB& picture, int top, int bottom)
{
    double sum = 0;
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < picture.GetWidth(); ++x, ++n)
        {
            const COLORREF a = shot.At(x, y), b = PictureColour(picture, x, y);
            sum += std::abs(int(GetRValue(a)) - int(GetRValue(b))) + std::abs(int(GetGValue(a)) - int(GetGValue(b))) +
                   std::abs(int(GetBValue(a)) - int(GetBValue(b)));
        }
    return n ? sum / (3.0 * n) : 0.0;
}
} // namespace

TEST_F(ADecodingView, showsDecodedRowsOverThePreviewAndEndsWithTheWholePicture)
{
    for (const char* file : {kFlower, kFlowerProgressive})
    {
        SCOPED_TRACE(file);
        Log() = HostLog{};
        Image* image = Prepare(file);
        SliceGate gate;
        view->StartRenderThread(0, kBandsPerSlice);
        ASSERT_TRUE(win::test::PumpUntil([&] { return gate.IsPaused(); }, 120000));
        win::test::PumpUntilIdle();
        // Held after its first slice: the thread is outside every lock.
        const RECT decoded = image->GetUpdateRect();
        ASSERT_GT(decoded.bottom, 0);
        ASSERT_LT(decoded.bottom, kQuarterHeight) << "the first slice decoded part of the page";
        std::printf("first slice: %ld of %d rows\n", static_cast<long>(decoded.bottom), kQuarterHeight);
        CDIBPtr partial = image->GetPageDIB(0);
        ASSERT_EQ(partial->GetWidth(), kQuarterWidth);
        RedrawWindow(view->GetWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        win::test::Image shot = win::test::RenderWindow(view->GetWindow());
        win::test::SavePng(shot, ArtifactFolder() + (file == kFlower ? "/imageview-first-slice.png"
                                                                      : "/imageview-first-slice-progressive.png"));
        EXPECT_EQ(FirstDifference(shot, kQuarterWidth, decoded.bottom,
                                  [&](int x, int y) { return PictureColour(*partial, x, y); }),
                  "")
            << "the decoded rows";
        Image* reference = Decoded(file, kQuarterWidth, kQuarterHeight);
        CDIBPtr whole = reference->GetPageDIB(0);
        const int belowTop = std::min<int>(decoded.bottom + 8, kQuarterHeight - 1);
        EXPECT_LT(MeanDifference(shot, *whole, belowTop, kQuarterHeight), 12.0)
            << "below them the preview, stretched, looks like the picture";
        EXPECT_NE(shot.At(kQuarterWidth / 2, kQuarterHeight - 2), RGB(0, 0, 0));

        gate.Release();
        ASSERT_TRUE(win::test::PumpUntil([&] { return Ended() && !view->IsDecoding(); }, 120000));
        win::test::PumpUntilIdle();
        EXPECT_EQ(Log().decodeEnds.front(), 1u) << "the page finished";
        EXPECT_GT(gate.slices.load(), 1);
        EXPECT_TRUE(image->IsPageDecoded(0));
        RedrawWindow(view->GetWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        shot = win::test::RenderWindow(view->GetWindow());
        EXPECT_EQ(FirstDifference(shot, kQuarterWidth, kQuarterHeight,
                                  [&](int x, int y) { return PictureColour(*whole, x, y); }),
                  "")
            << "the last paint is a whole decode";
        delete reference;
        view->DeleteThis();
        view = nullptr;
    }
}

TEST_F(ADecodingView, keepsTheRowsDecodedBeforeAStop)
{
    Image* image = Prepare(kFlower);
    SliceGate gate;
    view->StartRenderThread(0, kBandsPerSlice);
    ASSERT_TRUE(win::test::PumpUntil([&] { return gate.IsPaused(); }, 120000));
    const RECT decoded = image->GetUpdateRect();
    view->StopRenderThread(); // the held thread wakes on the view's cancel event
    EXPECT_FALSE(view->IsDecoding());
    EXPECT_FALSE(image->IsDecoding());
    EXPECT_FALSE(image->IsPageDecoded(0));
    CDIBPtr kept = image->GetPageDIB(0);
    ASSERT_FALSE(kept.IsNull());
    Image* reference = Decoded(kFlower, kQuarterWidth, kQuarterHeight);
    CDIBPtr whole = reference->GetPageDIB(0);
    for (int y = 0; y < decoded.bottom; ++y)
        for (int x = 0; x < kQuarterWidth; x += 7)
            ASSERT_EQ(PictureColour(*kept, x, y), PictureColour(*whole, x, y)) << x << "," << y;
    delete reference;
    win::test::PumpUntilIdle();
    EXPECT_EQ(Log().decodeEnds.size(), 0u) << "a stopped decode only ends";
}

// A decode's end that reaches the window after a newer decode started says
// nothing of the picture (and the newer thread may be changing the page
// meanwhile): the owner hears only the newest decode's end.
TEST_F(ADecodingView, passesOnOnlyTheEndOfTheNewestDecode)
{
    Image* image = Prepare(kFlower);
    view->StartRenderThread(0, ImageView::kRowsWholePage);
    // Its thread ends (its end message waits in the queue: nothing pumps here).
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (view->IsDecoding() && std::chrono::steady_clock::now() < guard)
        std::this_thread::yield();
    ASSERT_FALSE(view->IsDecoding());
    view->StopRenderThread();
    ASSERT_TRUE(image->IsPageDecoded(0)) << "the first decode finished";
    // The page unloaded and decoded again, held after its first slice.
    view->SetImage(image, ImageView::kUnloadFirst | ImageView::kOwnsImage, 0);
    ASSERT_FALSE(image->IsPageDecoded(0));
    SliceGate gate;
    view->StartRenderThread(0, kBandsPerSlice);
    ASSERT_TRUE(win::test::PumpUntil([&] { return gate.IsPaused(); }, 120000));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Log().decodeEnds.size(), 0u) << "the first decode's end came while the second ran";
    gate.Release();
    ASSERT_TRUE(win::test::PumpUntil([&] { return Ended() && !view->IsDecoding(); }, 120000));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Log().decodeEnds, std::vector<WPARAM>{1}) << "one end, the second decode's, finished";
    EXPECT_TRUE(image->IsPageDecoded(0));
}

TEST_F(ADecodingView, drawsTheDisplayFiltersResultAndDoesNotStartItAgainForTheSamePicture)
{
    MakeView();
    view->SetAnimate(false);
    view->SetImage(Decoded(kFlower), ImageView::kOwnsImage, 0);
    view->SetZoom(0.25, true);
    view->UpdateChildPosition();
    view->SetDisplayFilterEffect(ImageView::kEffectNegative);
    view->EnableDisplayFilter(true);
    win::test::PumpUntilIdle();
    RedrawWindow(view->GetWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_EQ(view->GetDisplayFilterRuns(), 1);
    CDIBPtr page = view->GetImage()->GetPageDIB(0);
    CDIBPtr reduced = IP_FastScaleDIBCopy(page, kQuarterWidth, kQuarterHeight);
    // The worker posts a redraw when its result is ready; the next paints draw it.
    auto negative = [&](int x, int y) {
        const COLORREF c = PictureColour(*reduced, x, y);
        return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c));
    };
    ASSERT_TRUE(win::test::PumpUntil(
        [&] {
            const win::test::Image shot = win::test::RenderWindow(view->GetWindow());
            return shot.At(10, 10) == negative(10, 10) && shot.At(300, 200) == negative(300, 200);
        },
        120000));
    win::test::Image shot = win::test::RenderWindow(view->GetWindow());
    EXPECT_EQ(FirstDifference(shot, kQuarterWidth, kQuarterHeight, negative), "");
    // Paints of the same picture at the same place ask again and start nothing new.
    for (int i = 0; i < 3; ++i)
        RedrawWindow(view->GetWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    win::test::PumpUntilIdle();
    EXPECT_EQ(view->GetDisplayFilterRuns(), 1);
    // A change of zoom clears it: the next paint starts a new run.
    view->SetZoom(0.2, true);
    RedrawWindow(view->GetWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(view->GetDisplayFilterRuns(), 2);
}

} // namespace image_view_decode_test
