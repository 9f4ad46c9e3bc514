// The background decoder: newest request first, results posted to the
// requesting window, scaling into the box, and requests dropped (and
// released) when the decoder is destroyed.
#include "Common/imaging/BackgroundDecoder.h"
#include "ImageTestSupport.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace background_decoder_test {

using namespace imagetest;

namespace
{
// A gate the first request's source waits at, so the test can queue more
// requests while the worker is busy.
struct Gate
{
    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    bool open = false;

    void Pass()
    {
        std::unique_lock<std::mutex> lock(m);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [&] { return open; });
    }
    void WaitEntered()
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return entered; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m);
        open = true;
        cv.notify_all();
    }
};

Gate* g_gate = nullptr;
std::atomic<int> g_sourcesDeleted{0};
std::atomic<int> g_cookiesReleased{0};

class TestSource : public MemoryImageSource
{
public:
    TestSource(std::vector<uint8_t> b, Gate* gate)
        : MemoryImageSource(u"queued.tpg", nullptr, 0), bytes(std::move(b)), gate(gate)
    {
        data = bytes.data();
        size = available = DWORD(bytes.size());
    }
    ~TestSource() override { ++g_sourcesDeleted; }
    bool Open() override
    {
        if (gate)
            gate->Pass();
        return true;
    }
    std::vector<uint8_t> bytes;
    Gate* gate;
};

struct Received
{
    intptr_t cookie;
    int width, height;
    std::string wrongPixel;
};
std::vector<Received> g_received;

LRESULT ReceiverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MYIMAGEDECODED)
    {
        auto result = win::TakePayload<CMyImageDecoder::DecodeResult>(lParam);
        Received r{reinterpret_cast<intptr_t>(result->cookie), 0, 0, "no picture"};
        if (!result->picture.IsNull())
        {
            r.width = result->picture->GetWidth();
            r.height = result->picture->GetHeight();
            r.wrongPixel = FirstWrongTestPixel(*result->picture, 0, 24);
        }
        g_received.push_back(r);
        delete result->image; // the receiver owns the image
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void ReleaseCookie(void*)
{
    ++g_cookiesReleased;
}

void OpenGateOnStop()
{
    g_gate->Open();
}

class ABackgroundDecoder : public PagesTest
{
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        win::test::InitGui();
        WNDCLASSW wc{};
        wc.lpfnWndProc = ReceiverProc;
        wc.lpszClassName = u"DecodeReceiver";
        RegisterClassW(&wc);
        receiver = CreateWindowExW(0, u"DecodeReceiver", u"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
        g_received.clear();
        g_sourcesDeleted = 0;
        g_cookiesReleased = 0;
        g_gate = &gate;
    }
    void TearDown() override
    {
        DestroyWindow(receiver);
        UnregisterClassW(u"DecodeReceiver", nullptr);
        CMyImageDecoder::SetStopHookForTests(nullptr);
        g_gate = nullptr;
        PagesTest::TearDown();
    }
    CMyImageDecoder::DecodeRequest Request(int width, int height, intptr_t cookie, bool gated, int box = 160)
    {
        CMyImageDecoder::DecodeRequest r;
        r.image = new Image(new TestSource(PagesBytes(width, height, 1), gated ? &gate : nullptr), true);
        r.width = box;
        r.height = box;
        r.window = receiver;
        r.cookie = reinterpret_cast<void*>(cookie);
        r.releaseCookie = ReleaseCookie;
        return r;
    }
    HWND receiver = nullptr;
    Gate gate;
};
} // namespace

TEST_F(ABackgroundDecoder, decodesTheNewestRequestFirst)
{
    CMyImageDecoder decoder;
    decoder.Enqueue(Request(20, 10, 0, true));
    gate.WaitEntered(); // the worker is busy with request 0
    for (intptr_t cookie = 1; cookie <= 3; ++cookie)
        decoder.Enqueue(Request(20 + int(cookie), 10, cookie, false));
    gate.Open();
    ASSERT_TRUE(win::test::PumpUntil([] { return g_received.size() == 4; }));
    const intptr_t order[] = {0, 3, 2, 1};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(g_received[i].cookie, order[i]) << i;
        EXPECT_EQ(g_received[i].width, 20 + int(order[i]));
        EXPECT_EQ(g_received[i].height, 10);
        EXPECT_EQ(g_received[i].wrongPixel, ""); // inside the box: posted unscaled
    }
    EXPECT_EQ(g_cookiesReleased.load(), 0);
}

TEST_F(ABackgroundDecoder, scalesPicturesLargerThanTheBoxDownIntoIt)
{
    CMyImageDecoder decoder;
    decoder.Enqueue(Request(1000, 500, 1, false));
    ASSERT_TRUE(win::test::PumpUntil([] { return g_received.size() == 1; }));
    decoder.Enqueue(Request(500, 1000, 2, false));
    ASSERT_TRUE(win::test::PumpUntil([] { return g_received.size() == 2; }));
    EXPECT_EQ(g_received[0].width, 160);
    EXPECT_EQ(g_received[0].height, 80);
    EXPECT_EQ(g_received[1].width, 80);
    EXPECT_EQ(g_received[1].height, 160);
}

TEST_F(ABackgroundDecoder, postsAnEmptyPictureForARequestThatCannotBeDecoded)
{
    CMyImageDecoder decoder;
    CMyImageDecoder::DecodeRequest r = Request(10, 10, 5, false);
    controls.Set(PAGES_FAIL_PAGE, 0);
    decoder.Enqueue(r);
    ASSERT_TRUE(win::test::PumpUntil([] { return g_received.size() == 1; }));
    EXPECT_EQ(g_received[0].cookie, 5);
    EXPECT_EQ(g_received[0].wrongPixel, "no picture");
}

TEST_F(ABackgroundDecoder, dropsAndReleasesQueuedRequestsWhenDestroyedMidDecode)
{
    auto* decoder = new CMyImageDecoder;
    decoder->Enqueue(Request(20, 10, 0, true));
    gate.WaitEntered();
    decoder->Enqueue(Request(21, 10, 1, false));
    decoder->Enqueue(Request(22, 10, 2, false));
    // The gate opens once the decoder has told its worker to stop.
    CMyImageDecoder::SetStopHookForTests(OpenGateOnStop);
    delete decoder; // returns after request 0
    EXPECT_EQ(g_cookiesReleased.load(), 2);
    EXPECT_EQ(g_sourcesDeleted.load(), 2); // the dropped requests' images
    ASSERT_TRUE(win::test::PumpUntil([] { return g_received.size() >= 1; }));
    win::test::PumpUntilIdle();
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].cookie, 0);
    EXPECT_EQ(g_received[0].wrongPixel, "");
    EXPECT_EQ(g_sourcesDeleted.load(), 3);
}

TEST_F(ABackgroundDecoder, releasesAResultWhoseWindowIsGone)
{
    CMyImageDecoder decoder;
    CMyImageDecoder::DecodeRequest r = Request(10, 10, 9, false);
    r.window = reinterpret_cast<HWND>(uintptr_t(0x7FFF0001)); // no such window
    decoder.Enqueue(r);
    ASSERT_TRUE(win::test::PumpUntil([] { return g_cookiesReleased.load() == 1; }));
    EXPECT_EQ(g_sourcesDeleted.load(), 1);
    EXPECT_TRUE(g_received.empty());
}

TEST(ABackgroundDecoderTarget, keepsTheAspectRatioOfPicturesLargerThanTheBox)
{
    struct Case
    {
        int w, h, boxW, boxH, wantW, wantH;
    } cases[] = {
        {1000, 500, 160, 160, 160, 80}, {500, 1000, 160, 160, 80, 160}, {400, 400, 160, 120, 160, 120},
        {100, 50, 160, 160, 100, 50},   {161, 10, 160, 160, 160, 10},
    };
    for (const Case& c : cases)
    {
        const SIZE s = CMyImageDecoder::TargetSize(c.w, c.h, c.boxW, c.boxH);
        EXPECT_EQ(s.cx, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(s.cy, c.wantH) << c.w << "x" << c.h;
    }
}

} // namespace background_decoder_test
