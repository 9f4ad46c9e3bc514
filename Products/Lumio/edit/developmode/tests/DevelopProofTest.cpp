// The develop page's background proof: the picture it develops equals the
// develop processor's for the same parameters and source, byte for byte; a
// request cancelled within the worker's start delay does no develop work;
// cancelled and restarted proofs end clean (also under ThreadSanitizer:
// cmake -DLUMIO_DEVELOPMODE_TSAN=ON, developmode_tsan_tests).
#include "Products/Lumio/edit/developmode/DevelopBackgroundProcessor.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace develop_proof_test
{
namespace
{
// GoogleTest calls SetUp before the first test and TearDown after the last one, so the factory
// that Gradient locks exists for as long as any test body runs.
class FactoryEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { CreateDIBFactory(); }
    void TearDown() override { DestroyDIBFactory(); }
};
// Registration happens while namespace-scope objects are initialized, ahead of the test run.
// GoogleTest takes ownership of the environment, so nothing here may delete it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new FactoryEnvironment);

// A 24-bit picture of gradients, so that every tuning step shows.
CDIBPtr Gradient(int width, int height)
{
    CDIBFactoryLock factory;
    CDIBPtr picture = factory->GetDIB(width, height, 24, 0, nullptr, nullptr, FALSE);
    for (int y = 0; y < height; ++y)
    {
        BYTE* row = picture->GetScanLine(y);
        for (int x = 0; x < width; ++x)
        {
            // Scales the column to 0..255: at width 640, x = 320 gives 81600 / 639 = 127 and x =
            // 639 gives 255. The max keeps a picture one pixel wide from dividing by zero.
            row[3 * x] = BYTE(x * 255 / std::max(1, width - 1));
            row[3 * x + 1] = BYTE(y * 255 / std::max(1, height - 1));
            // Wraps instead of scaling, so the third channel jumps from 255 back to 0 along
            // diagonals and adds hard edges to the two smooth ramps.
            row[3 * x + 2] = BYTE((x + y) % 256);
        }
    }
    return picture;
}

bool SameBytes(const CDIBPtr& a, const CDIBPtr& b)
{
    // A null picture equals nothing, not even another null, so a check cannot pass merely because
    // both develops gave no picture.
    if (a.IsNull() || b.IsNull() || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() ||
        a->GetBitCount() != b->GetBitCount())
        return false;
    // Counts pixel bytes only, 640 * 3 = 1920 for a 24-bit row of 640, so padding at the end of a
    // scan line is not compared.
    const size_t row = size_t(a->GetWidth()) * size_t(a->GetBitCount() / 8);
    for (int y = 0; y < a->GetHeight(); ++y)
        if (std::memcmp(a->GetScanLine(y), b->GetScanLine(y), row) != 0)
            return false;
    return true;
}

std::unique_ptr<CDevelopParams> Exposed(double ev, int contrast)
{
    auto p = std::make_unique<CDevelopParams>();
    p->exposureActive = 1;
    p->exposureExposure = ev;
    p->exposureContrast = contrast;
    p->exposureContrastAsShot = 0;
    return p;
}

// The reference result, made on the calling thread. State and processor are new on each call, so
// nothing cached from an earlier case can reach it, and Run gets a copy so the caller's parameters
// stay as they were.
CDIBPtr DevelopDirectly(const CDIBPtr& source, const CDevelopParams& params)
{
    CDevelopState state;
    state.source = source;
    CDevelopProcessor processor;
    processor.InvalidateCaches(state);
    auto copy = std::make_unique<CDevelopParams>(params);
    return processor.Run(source, *copy);
}

CDevelopState StandardState(const CDIBPtr& source)
{
    CDevelopState state;
    state.mode = DevelopModeStandard;
    state.source = source;
    return state;
}
} // namespace

TEST(TheDevelopProof, developsTheBytesTheProcessorGivesForTheSameSettings)
{
    const CDIBPtr source = Gradient(640, 427);
    struct Case
    {
        const char* what;
        double ev;
        int contrast;
    };
    const Case cases[] = {{"exposure +1 EV", 1.0, 0}, {"exposure -0.5 EV, contrast 40", -0.5, 40}, {"the defaults", 0, 0}};
    for (const Case& c : cases)
    {
        const auto params = Exposed(c.ev, c.contrast);
        // A new processor per case, which is why the run count below is 1 each time instead of
        // adding up.
        CDevelopBackgroundProcessor proof;
        ASSERT_TRUE(proof.SetParams(*params));
        ASSERT_TRUE(proof.SetState(StandardState(source)));
        ASSERT_TRUE(proof.Start()) << c.what;
        ASSERT_TRUE(proof.Wait(INFINITE)) << c.what;
        EXPECT_FALSE(proof.IsRunning());
        const CDIBPtr direct = DevelopDirectly(source, *params);
        ASSERT_FALSE(proof.GetResult().IsNull()) << c.what;
        EXPECT_TRUE(SameBytes(proof.GetResult(), direct)) << c.what;
        EXPECT_EQ(proof.GetResult()->Label(), u"BG Proof Image");
        EXPECT_EQ(proof.GetDevelopRuns(), 1) << c.what;
    }
}

TEST(TheDevelopProof, doesNoDevelopWorkForARequestReplacedWithinItsStartDelay)
{
    const CDIBPtr source = Gradient(320, 200);
    CDevelopBackgroundProcessor proof;
    // A delay no test run outlasts: the replacement surely comes within it.
    proof.SetStartDelay(60 * 1000);
    // The temporary parameters die at the end of this statement, before Start, so the processor
    // has to hold its own copy for the worker.
    ASSERT_TRUE(proof.SetParams(*Exposed(0.5, 0)));
    ASSERT_TRUE(proof.SetState(StandardState(source)));
    ASSERT_TRUE(proof.Start());
    EXPECT_TRUE(proof.IsRunning());
    EXPECT_FALSE(proof.SetParams(*Exposed(1.0, 0))) << "refused while the worker runs";
    // True means a worker was there to stop. The checks that follow need it gone by the time
    // Cancel returns.
    EXPECT_TRUE(proof.Cancel());
    EXPECT_FALSE(proof.IsRunning());
    EXPECT_EQ(proof.GetDevelopRuns(), 0) << "the first request never developed";
    EXPECT_TRUE(proof.GetResult().IsNull());
    // Without this the restarted proof would sit out the full minute before Wait could return.
    proof.SetStartDelay(CDevelopBackgroundProcessor::kStartDelayMs);
    ASSERT_TRUE(proof.SetParams(*Exposed(1.0, 0)));
    // Only the parameters were set again; the state given before the cancelled start still
    // supplies the source.
    ASSERT_TRUE(proof.Start());
    ASSERT_TRUE(proof.Wait(INFINITE));
    EXPECT_EQ(proof.GetDevelopRuns(), 1);
    EXPECT_TRUE(SameBytes(proof.GetResult(), DevelopDirectly(source, *Exposed(1.0, 0))));
    EXPECT_FALSE(proof.Cancel()) << "idle: nothing to cancel";
    EXPECT_FALSE(proof.Wait(0));
}

TEST(TheDevelopProof, endsCleanWhenCancelledAndRestartedOverAndOver)
{
    const CDIBPtr source = Gradient(800, 533);
    CDevelopBackgroundProcessor proof;
    ASSERT_TRUE(proof.SetState(StandardState(source)));
    for (int i = 0; i < 12; ++i)
    {
        // In the first round there is nothing to cancel and Cancel returns false, so the second
        // operand lets an idle processor pass.
        ASSERT_TRUE(proof.Cancel() || !proof.IsRunning());
        // Each round asks for something different; the last, i = 11, asks for 1.1 EV and contrast
        // 11, the values the final comparison uses.
        ASSERT_TRUE(proof.SetParams(*Exposed(0.1 * i, i)));
        ASSERT_TRUE(proof.Start());
        // Every third one runs past its delay into the develop step before it goes.
        if (i % 3 == 2)
            while (proof.IsRunning() && proof.GetDevelopRuns() == 0)
                Sleep(0);
    }
    ASSERT_TRUE(proof.Wait(INFINITE));
    EXPECT_TRUE(SameBytes(proof.GetResult(), DevelopDirectly(source, *Exposed(1.1, 11))));
    // Reset is accepted once the worker has ended, and it drops the finished picture.
    EXPECT_TRUE(proof.Reset());
    EXPECT_TRUE(proof.GetResult().IsNull());
}

TEST(TheDevelopProof, tellsTheSameRequestOnlyWhileItsWorkerRuns)
{
    // Two separate pictures with equal pixels, to show that a request is matched by which picture
    // it holds, not by content.
    const CDIBPtr source = Gradient(64, 48), other = Gradient(64, 48);
    CDevelopBackgroundProcessor proof;
    // Keeps the worker waiting in its delay, so the request stays running through all the checks
    // up to Cancel.
    proof.SetStartDelay(60 * 1000);
    const auto params = Exposed(0.3, 0);
    ASSERT_TRUE(proof.SetParams(*params));
    ASSERT_TRUE(proof.SetState(StandardState(source)));
    EXPECT_FALSE(proof.IsSameRequest(*params, StandardState(source))) << "idle";
    ASSERT_TRUE(proof.Start());
    EXPECT_TRUE(proof.IsSameRequest(*params, StandardState(source)));
    EXPECT_FALSE(proof.IsSameRequest(*params, StandardState(other))) << "another picture of the same content";
    EXPECT_FALSE(proof.IsSameRequest(*Exposed(0.4, 0), StandardState(source)));
    EXPECT_FALSE(proof.SetState(StandardState(other)));
    EXPECT_FALSE(proof.Reset()) << "refused while running";
    EXPECT_TRUE(proof.Cancel());
    CDevelopBackgroundProcessor empty;
    EXPECT_FALSE(empty.Start()) << "no source";
}
} // namespace develop_proof_test
namespace develop_proof_test
{
// A proof that ended on its own is not cancelled by the next Cancel (the
// page cancels before every preview render): its result stays for the
// 1:1 preview and for saving.
TEST(TheDevelopProof, keepsTheResultOfAProofThatEndedOnItsOwn)
{
    const CDIBPtr source = Gradient(320, 200);
    CDevelopBackgroundProcessor proof;
    // Manual reset leaves the event signalled after the wait, hence the ResetEvent before the
    // second proof.
    HANDLE ended = CreateEventW(nullptr, /*manualReset=*/TRUE, /*initialState=*/FALSE, nullptr);
    ASSERT_NE(ended, nullptr);
    // A lambda without captures converts to a plain function pointer, so the event handle has to
    // travel through the context argument.
    proof.SetFinishNotify([](void* event) { SetEvent(static_cast<HANDLE>(event)); }, ended);
    ASSERT_TRUE(proof.SetParams(*Exposed(1.0, 0)));
    ASSERT_TRUE(proof.SetState(StandardState(source)));
    ASSERT_TRUE(proof.Start());
    // Waits on the event and not through Wait, so that Cancel meets a proof that ended without
    // anyone having waited on the processor.
    ASSERT_EQ(WaitForSingleObject(ended, INFINITE), WAIT_OBJECT_0);
    const CDIBPtr finished = proof.GetResult();
    ASSERT_FALSE(finished.IsNull());
    EXPECT_FALSE(proof.Cancel()) << "nothing ran to cancel";
    EXPECT_TRUE(proof.GetResult() == finished) << "the finished proof was dropped";
    EXPECT_FALSE(proof.IsRunning());
    EXPECT_EQ(proof.GetDevelopRuns(), 1);
    // A running one is still cancelled, its result never kept.
    proof.SetStartDelay(60 * 1000);
    ResetEvent(ended);
    ASSERT_TRUE(proof.SetParams(*Exposed(0.5, 0)));
    ASSERT_TRUE(proof.Start());
    EXPECT_TRUE(proof.Cancel());
    // Null also means the first proof's picture does not come back once a later request is started
    // and cancelled.
    EXPECT_TRUE(proof.GetResult().IsNull());
    // Still the 1 from the first proof: the count carries over a restart, and the request
    // cancelled in its delay adds nothing.
    EXPECT_EQ(proof.GetDevelopRuns(), 1);
    // Detach before closing, because proof outlives the handle and must not be left with a
    // callback that would signal a closed event.
    proof.SetFinishNotify(nullptr, nullptr);
    CloseHandle(ended);
}
} // namespace develop_proof_test
