// Read-ahead: the keep set, the requests a control queues, paging through a
// folder of real pictures, RAW pictures in the read-ahead mode, and closing
// the view while a large picture is being read ahead.
#include "ViewSupport.h"

#include "Common/imaging/Image.h"
#include "Products/Glance/GlanceOptions.h"
#include "Products/Glance/ImageCache.h"

#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <set>

namespace read_ahead_test {

using namespace glancetest;

namespace
{
class ReadAhead : public ViewTest
{
};

// Until the read-ahead thread of the view has ended.
bool WaitForReadAhead(PView& view)
{
    return win::test::PumpUntil([&] {
        auto control = view.GetCache()->GetControl();
        return !control || control->GetState() == CRAThreadControl::Ended;
    }, 60000);
}

bool Decoded(PView& view, int index)
{
    EnterCriticalSection(&view.GetListLock());
    CFileSysEntry* e = view.GetList().GetAt(index);
    Image* picture = e ? e->PeekImage() : nullptr;
    const bool decoded = picture && !picture->GetPageDIB(-1).IsNull();
    LeaveCriticalSection(&view.GetListLock());
    return decoded;
}
} // namespace

TEST(KeepSet, keepsTheShownPictureTheOneAheadAndTwoBehind)
{
    struct Case
    {
        int a, n, direction;
        int ahead, other1, other2;
    } cases[] = {
        {1, 2, 0, 0, 0, 0},  // two pictures, forward from the last: everything is 0
        {0, 10, 0, 1, 9, 8}, {1, 10, 0, 2, 0, 8}, {5, 10, 0, 6, 4, 3}, {9, 10, 0, 0, 8, 7},
        {9, 10, 1, 8, 0, 1}, {8, 10, 1, 7, 9, 1}, {0, 10, 1, 9, 1, 2}, {4, 10, 1, 3, 5, 6},
        {0, 2, 1, 1, 1, 1},  {3, 10, 7, 0, 0, 0}, // any other direction
    };
    for (const auto& c : cases)
    {
        CKeepSet set;
        std::vector<int> unload;
        EXPECT_EQ(set.Compute(c.a, c.n, c.direction, true, unload), c.ahead) << c.a << "/" << c.n;
        EXPECT_EQ(set.current, c.a);
        EXPECT_EQ(set.other1, c.other1) << c.a << "/" << c.n << " direction " << c.direction;
        EXPECT_EQ(set.other2, c.other2) << c.a << "/" << c.n << " direction " << c.direction;
        EXPECT_EQ(unload, std::vector<int>{-1}) << "a fresh set only lets go of its empty slots";
    }
    // Three steps forward: only what falls out of the four is unloaded, never the shown one.
    CKeepSet set;
    std::vector<int> unload;
    set.Compute(0, 10, 0, true, unload); // {0, 1, 9, 8}
    unload.clear();
    set.Compute(1, 10, 0, true, unload); // {1, 2, 0, 8}
    EXPECT_EQ(unload, std::vector<int>{9});
    unload.clear();
    set.Compute(2, 10, 0, true, unload); // {2, 3, 1, 0}
    EXPECT_EQ(unload, std::vector<int>{8});
    unload.clear();
    set.Compute(3, 10, 0, true, unload); // {3, 4, 2, 1}
    EXPECT_EQ(unload, std::vector<int>{0});
    EXPECT_TRUE(set.Contains(3));
    EXPECT_FALSE(set.Contains(0));
    // Without wrap the ends hold.
    CKeepSet flat;
    EXPECT_EQ(flat.Compute(9, 10, 0, false, unload), 9);
    EXPECT_EQ(flat.other1, 8);
}

TEST(ReadAheadControl, queuesTheFirstRequestAndOnlyTheNewestOfTheRest)
{
    CRAThreadControl control(nullptr);
    auto request = [](int index) {
        auto r = std::make_unique<CReadAheadRequest>();
        r->index = index;
        return r;
    };
    EXPECT_TRUE(control.QueueRequest(request(1))) << "a new control: the caller starts the thread";
    EXPECT_FALSE(control.QueueRequest(request(2)));
    EXPECT_FALSE(control.QueueRequest(request(3))); // replaces 2
    EXPECT_TRUE(control.HasRequest());
    EXPECT_EQ(control.TakeRequest()->index, 1);
    EXPECT_EQ(control.TakeRequest()->index, 3);
    EXPECT_EQ(control.TakeRequest(), nullptr);
    control.BeginRun();
    EXPECT_FALSE(control.QueueRequest(request(4))) << "a running thread takes it from the waiting slot";
    EXPECT_EQ(control.TakeRequest()->index, 4);
    control.Finish();
    EXPECT_EQ(control.GetState(), CRAThreadControl::Ended);
    EXPECT_FALSE(control.QueueRequest(request(5)));
    EXPECT_FALSE(control.HasRequest()) << "an ended control drops what comes";
    control.RequestStop(nullptr, true);
    EXPECT_FALSE(control.IsTeardown()) << "a stop after the end is ignored";
}

TEST_F(ReadAhead, afterPagingOnlyTheKeptEntriesHoldPixels)
{
    const char* sources[] = {"flower_small.q85_420_non_interleaved.jpg", "flower_small.q85_444_non_interleaved.jpg",
                             "flower_small.q85_420_partially_interleaved.jpg",
                             "flower_small.q85_444_partially_interleaved.jpg"};
    for (int i = 0; i < 8; ++i)
        scratch.Copy(Flower(sources[i % 4]), "p" + std::to_string(i) + ".jpg");
    ViewWithFrame v(scratch.WPath("p0.jpg"));
    ASSERT_EQ(v.List(true), 1);
    ASSERT_EQ(v.view->GetListCount(), 8);
    // Forward three, back five (past the start), forward two: each step shows
    // its picture, then reads the next one ahead, as the view does.
    const struct
    {
        int index, direction;
    } script[] = {{1, 0}, {2, 0}, {3, 0}, {2, 1}, {1, 1}, {0, 1}, {7, 1}, {6, 1}, {7, 0}, {0, 0}};
    for (const auto& step : script)
    {
        v.view->SetCurrentIndex(step.index);
        v.view->SetDirection(step.direction);
        {
            EnterCriticalSection(&v.view->GetListLock());
            Image* shown = v.view->GetList().GetAt(step.index)->GetImage();
            LeaveCriticalSection(&v.view->GetListLock());
            if (!shown->IsPageDecoded(-1))
            {
                ASSERT_TRUE(shown->Load(ImageLoadOptions{}));
            }
        }
        v.view->StartReadAheadNow();
        ASSERT_TRUE(WaitForReadAhead(*v.view));
        const CKeepSet kept = v.view->GetCache()->GetKeepSet();
        EXPECT_TRUE(Decoded(*v.view, kept.ahead)) << "read ahead at step " << step.index;
        for (int i = 0; i < 8; ++i)
        {
            if (Decoded(*v.view, i))
            {
                EXPECT_TRUE(kept.Contains(i)) << "entry " << i << " holds pixels outside the keep set at step "
                                              << step.index;
            }
        }
    }
}

TEST_F(ReadAhead, rawPicturesAreReadAheadInTheirOwnModeOnlyWhenRecognised)
{
    scratch.Copy(Flower("flower_small.q85_420_non_interleaved.jpg"), "a.jpg");
    scratch.Put("b.nef", RawTiff(40, 30));
    scratch.Put("c.tif", RawTiff(40, 30)); // a RAW file, but without a RAW file's extension
    void* plugin = ::dlopen((std::string(LUMIO_GLANCE_PLUGIN_DIR) + "/decoder_glance_raw.lpx").c_str(),
                            RTLD_NOW); // the same library the manager loads: one counter
    ASSERT_NE(plugin, nullptr);
    auto count = reinterpret_cast<int (*)()>(::dlsym(plugin, "GlanceRawReadAheadDecodes"));
    ASSERT_NE(count, nullptr);
    ViewWithFrame v(scratch.WPath("a.jpg"));
    EnterCriticalSection(&v.view->GetListLock());
    v.view->GetList().Add(new CFileSysEntry(scratch.WPath("b.nef").c_str()));
    v.view->GetList().Add(new CFileSysEntry(scratch.WPath("c.tif").c_str()));
    LeaveCriticalSection(&v.view->GetListLock());
    const int before = count();
    v.view->GetCache()->StartReadAhead(0, 3, 0, true); // reads b.nef ahead
    ASSERT_TRUE(WaitForReadAhead(*v.view));
    EXPECT_EQ(count(), before + 1);
    EXPECT_TRUE(Decoded(*v.view, 1));
    v.view->SetCurrentIndex(1);
    v.view->GetCache()->StartReadAhead(1, 3, 0, true); // reads c.tif ahead: not in the RAW mode
    ASSERT_TRUE(WaitForReadAhead(*v.view));
    EXPECT_EQ(count(), before + 1);
    EXPECT_TRUE(Decoded(*v.view, 2));
    ::dlclose(plugin);
}

TEST_F(ReadAhead, aPictureDecodedForAnEntryThatChangedFileIsRefused)
{
    scratch.Copy(Flower("flower_small.q85_420_non_interleaved.jpg"), "a.jpg");
    scratch.Copy(Flower("flower_small.q85_420_non_interleaved.jpg"), "b.jpg");
    ViewWithFrame v(scratch.WPath("a.jpg"));
    EnterCriticalSection(&v.view->GetListLock());
    v.view->GetList().Add(new CFileSysEntry(scratch.WPath("b.jpg").c_str()));
    LeaveCriticalSection(&v.view->GetListLock());
    auto picture = std::make_unique<Image>(scratch.WPath("a.jpg").c_str(), nullptr);
    EXPECT_EQ(v.view->AcceptDecoded(picture.get(), 1, scratch.WPath("a.jpg")), 0) << "another file's picture";
    EXPECT_EQ(v.view->AcceptDecoded(picture.get(), 0, scratch.WPath("a.jpg")), 0) << "the shown entry";
    EXPECT_EQ(v.view->AcceptDecoded(nullptr, 1, scratch.WPath("b.jpg")), 0);
    auto right = std::make_unique<Image>(scratch.WPath("b.jpg").c_str(), nullptr);
    EXPECT_EQ(v.view->AcceptDecoded(right.get(), 1, scratch.WPath("b.jpg")), 1);
    right.release(); // the entry's now
    // An entry marked for reload refuses what was decoded before the file changed.
    v.view->GetList().GetAt(1)->SetReload(true);
    auto stale = std::make_unique<Image>(scratch.WPath("b.jpg").c_str(), nullptr);
    EXPECT_EQ(v.view->AcceptDecoded(stale.get(), 1, scratch.WPath("b.jpg")), 0);
}

TEST_F(ReadAhead, closingTheViewWhileALargePictureIsReadAheadEndsTheThread)
{
    // An 8-megapixel JPEG made with cjpeg (libjpeg-turbo-progs) from a gradient.
    const int width = 3464, height = 2309;
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    ppm.reserve(ppm.size() + static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            ppm += static_cast<char>(x * 255 / width);
            ppm += static_cast<char>(y * 255 / height);
            ppm += static_cast<char>((x ^ y) & 0xFF);
        }
    scratch.Put("big.ppm", ppm);
    const std::string command = "/usr/bin/cjpeg -quality 90 -outfile '" + scratch.Path("big.jpg") + "' '" +
                                scratch.Path("big.ppm") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    scratch.Copy(Flower("flower_small.q85_420_non_interleaved.jpg"), "a.jpg");
    GetGlanceOptions().AutoFitWindow = 0; // decode at full size: the longest read ahead there is
    auto v = std::make_unique<ViewWithFrame>(scratch.WPath("a.jpg"));
    EnterCriticalSection(&v->view->GetListLock());
    v->view->GetList().Add(new CFileSysEntry(scratch.WPath("big.jpg").c_str()));
    LeaveCriticalSection(&v->view->GetListLock());
    v->view->GetCache()->StartReadAhead(0, 2, 0, true);
    std::shared_ptr<CRAThreadControl> control = v->view->GetCache()->GetControl();
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(win::test::PumpUntil([&] { return control->GetState() != CRAThreadControl::New; }, 60000));
    const auto started = std::chrono::steady_clock::now();
    v.reset(); // the view and its manager go while the thread decodes
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    std::printf("closing the view took %lld ms while an 8-megapixel picture was read ahead\n", static_cast<long long>(ms));
    EXPECT_EQ(control->GetState(), CRAThreadControl::Ended) << "the thread ended before the manager went";
    EXPECT_TRUE(control->IsStopRequested());
}

} // namespace read_ahead_test
