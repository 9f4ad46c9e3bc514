// The fallback presenter's frame worker: N frames at progress (i + 1) /
// (N + 1) copied into the cache and 0x465 after the last, a job of none
// posting at once, a cancel in the middle of a job leaving the thread idle
// without the message, and quitting a running job. A transform of the
// test's own records each frame and can hold one until told to go on.
#include "Products/Lumio/slideshow/player/TransitionWorker.h"

#include "Platform/win32/Sync.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace worker_test
{
namespace
{
// Records the progress of every frame; the frame numbered `holdAt` waits
// until Release.
class RecordingTransform final : public IDXTransform, public IDXEffect
{
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Setup(IUnknown* const*, ULONG, IUnknown* const*, ULONG, DWORD) override { return S_OK; }
    HRESULT Execute(const GUID*, const DXBNDS*, const DXVEC*) override
    {
        std::unique_lock guard(lock);
        seen.push_back(progress);
        changed.notify_all();
        if (static_cast<int>(seen.size()) - 1 == holdAt)
            changed.wait(guard, [&] { return released; });
        return S_OK;
    }
    HRESULT GetIDsOfNames(REFIID, WCHAR**, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, void*, UINT*) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT put_Progress(float p) override
    {
        progress = p;
        return S_OK;
    }
    HRESULT get_Progress(float* p) override
    {
        *p = progress;
        return S_OK;
    }
    bool WaitForFrames(size_t n)
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(20), [&] { return seen.size() >= n; });
    }
    void Let()
    {
        std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    }
    std::vector<float> Seen()
    {
        std::lock_guard guard(lock);
        return seen;
    }

    int holdAt = -1;

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<float> seen;
    float progress = -1;
    bool released = false;
};

int g_ready = 0;
LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kMessageFramesReady)
        ++g_ready;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
} // namespace

class AWorker : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { win::test::InitGui(); }
    void SetUp() override
    {
        static bool registered = false;
        if (!registered)
        {
            WNDCLASSW wc{};
            wc.lpfnWndProc = WindowProc;
            wc.lpszClassName = u"WorkerTestWindow";
            RegisterClassW(&wc);
            registered = true;
        }
        window = CreateWindowExW(0, u"WorkerTestWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_EQ(CreateDXTransformFactory(&factory), S_OK);
        factory->QueryService(SID_SDXSurfaceFactory, IID_IDXSurfaceFactory, reinterpret_cast<void**>(&surfaces));
        const DXBNDS bounds = DXBounds(8, 8);
        for (int i = 0; i <= 10; ++i)
        {
            IDXSurface* s = nullptr;
            surfaces->CreateSurface(nullptr, nullptr, nullptr, &bounds, 0, nullptr, IID_IDXSurface,
                                    reinterpret_cast<void**>(&s));
            (i == 10 ? output : cache[i]) = s;
        }
        g_ready = 0;
        ASSERT_TRUE(worker.Start(cache, surfaces, window));
        ASSERT_TRUE(worker.IsRunning());
    }
    void TearDown() override
    {
        worker.Quit();
        for (IDXSurface* s : cache)
            s->Release();
        output->Release();
        surfaces->Release();
        factory->Release();
        DestroyWindow(window);
    }
    HWND window = nullptr;
    IDXTransformFactory* factory = nullptr;
    IDXSurfaceFactory* surfaces = nullptr;
    IDXSurface* cache[10] = {};
    IDXSurface* output = nullptr;
    CTransitionFrameWorker worker;
};

TEST_F(AWorker, rendersNFramesAtTheirProgressAndPostsAfterTheLast)
{
    RecordingTransform t;
    worker.Cancel();
    worker.Go(4, &t, &t, output);
    ASSERT_TRUE(win::test::PumpUntil([&] { return g_ready == 1; }));
    EXPECT_EQ(t.Seen(), (std::vector<float>{1 / 5.0f, 2 / 5.0f, 3 / 5.0f, 4 / 5.0f}));
    worker.Cancel(); // an idle worker: returns at once
    EXPECT_TRUE(worker.IsIdle());
    // A job of no frames posts at once.
    worker.Go(0, &t, &t, output);
    ASSERT_TRUE(win::test::PumpUntil([&] { return g_ready == 2; }));
    EXPECT_EQ(t.Seen().size(), 4u);
}

TEST_F(AWorker, copiesEachFrameIntoItsCacheSurface)
{
    // A fade from black to white: frame i is grey (i + 1) / (N + 1).
    const DXBNDS bounds = DXBounds(8, 8);
    IDXSurface *black = nullptr, *white = nullptr, *out = nullptr;
    for (IDXSurface** s : {&black, &white, &out})
        surfaces->CreateSurface(nullptr, nullptr, nullptr, &bounds, 0, nullptr, IID_IDXSurface,
                                reinterpret_cast<void**>(s));
    std::uint8_t* bits = nullptr;
    LONG pitch = 0;
    white->LockPixels(&bits, &pitch);
    std::memset(bits, 0xFF, static_cast<size_t>(pitch) * 8);
    IDXTransform* fade = nullptr;
    factory->CreateTransform(nullptr, 0, nullptr, 0, nullptr, nullptr, CLSID_DXTFade, IID_IDXTransform,
                             reinterpret_cast<void**>(&fade));
    IDXEffect* effect = nullptr;
    fade->QueryInterface(IID_IDXEffect, reinterpret_cast<void**>(&effect));
    IUnknown* inputs[] = {black, white};
    IUnknown* outputs[] = {out};
    ASSERT_EQ(fade->Setup(inputs, 2, outputs, 1, 0), S_OK);
    worker.Go(3, fade, effect, out);
    ASSERT_TRUE(win::test::PumpUntil([&] { return g_ready == 1; }));
    for (int i = 0; i < 3; ++i)
    {
        cache[i]->LockPixels(&bits, &pitch);
        const int expected = (255 * static_cast<int>(std::lround((i + 1) / 4.0 * 256))) >> 8;
        EXPECT_EQ(bits[0], expected) << i;
    }
    effect->Release();
    fade->Release();
    for (IDXSurface* s : {black, white, out})
        s->Release();
}

TEST_F(AWorker, leavesAJobCancelledInTheMiddleIdleWithoutTheMessage)
{
    RecordingTransform t;
    t.holdAt = 2;
    worker.Go(10, &t, &t, output);
    ASSERT_TRUE(t.WaitForFrames(3)); // the third frame is being drawn, and waits
    EXPECT_FALSE(worker.IsIdle());
    // The cancel is there before the held frame ends.
    worker.AskToCancel();
    t.Let();
    worker.Cancel(); // returns once the worker is idle again
    EXPECT_TRUE(worker.IsIdle());
    EXPECT_EQ(t.Seen().size(), 3u) << "the job stops at the cancel";
    win::test::PumpUntilIdle();
    EXPECT_EQ(g_ready, 0);
    // It takes the next job.
    RecordingTransform next;
    worker.Go(2, &next, &next, output);
    ASSERT_TRUE(win::test::PumpUntil([&] { return g_ready == 1; }));
    EXPECT_EQ(next.Seen().size(), 2u);
}

TEST_F(AWorker, endsItsThreadWhenToldToQuitInTheMiddleOfAJob)
{
    RecordingTransform t;
    t.holdAt = 1;
    worker.Go(10, &t, &t, output);
    ASSERT_TRUE(t.WaitForFrames(2));
    // The quit is there before the held frame ends (letting it go first
    // would let the job run on before the quit is seen).
    worker.AskToQuit();
    t.Let();
    worker.Quit();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_LE(t.Seen().size(), 3u) << "the job stops at the quit";
}

// A quit right after a job is given, before the thread has woken for it:
// the thread ends without the job and the quit returns (it waited for an
// idle signal the thread never gave again).
TEST_F(AWorker, endsItsThreadWhenToldToQuitRightAfterAJobIsGiven)
{
    RecordingTransform t;
    for (int round = 0; round < 200; ++round)
    {
        CTransitionFrameWorker quick;
        ASSERT_TRUE(quick.Start(cache, surfaces, window));
        // A first job done: the thread is back waiting for the next one (the
        // round before may have finished its job before its quit and told it).
        g_ready = 0;
        quick.Go(1, &t, &t, output);
        ASSERT_TRUE(win::test::PumpUntil([&] { return g_ready >= 1 && quick.IsIdle(); })) << round;
        quick.Go(10, &t, &t, output);
        quick.Quit();
        ASSERT_FALSE(quick.IsRunning()) << round;
    }
}

} // namespace worker_test
