#include "Common/imaging/DIBFactory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <thread>
#include <vector>

namespace dib_factory_test {

namespace
{
struct FactoryTest : ::testing::Test
{
    CDIBFactoryLock factory;
    int poolBefore = 0;
    void SetUp() override
    {
        ASSERT_TRUE(factory.IsValid());
        factory->ClearFailure();
        poolBefore = factory->GetPoolBufferCount();
    }
    void TearDown() override
    {
        // Every test lets all of its pictures go: the pool is back where it was.
        EXPECT_EQ(factory->GetPoolBufferCount(), poolBefore);
        factory->ClearFailure();
    }
};
} // namespace

using ADIBFactory = FactoryTest;

TEST_F(ADIBFactory, handsBackTheRegisteredPictureForTheSameBufferAndShape)
{
    CDIBPtr first = factory->GetDIB(64, 32, 8, 0, nullptr, nullptr, FALSE);
    ASSERT_FALSE(first.IsNull());
    CDIBPtr again = factory->GetDIB(64, 32, 8, 0, nullptr, first->GetBits(), FALSE);
    EXPECT_TRUE(again == first);
    EXPECT_EQ(factory->GetPoolPictureCount(first->GetBits()), 1);
}

TEST_F(ADIBFactory, givesAViewOfTheRequestedShapeOverABufferOfTheSameSize)
{
    // 8 bits, 64 × 32 and 32 × 64 have the same image size; the second request
    // must not come back as the first picture with the first one's shape.
    struct Case
    {
        LONG width, height;
        int bits;
        BOOL grey16;
    };
    const Case cases[] = {{32, 64, 8, FALSE}, {16, 128, 8, FALSE}, {64, 16, 16, FALSE}, {64, 16, 16, TRUE},
                          {16, 32, 32, FALSE}};
    CDIBPtr owner = factory->GetDIB(64, 32, 8, 0, nullptr, nullptr, FALSE);
    ASSERT_FALSE(owner.IsNull());
    std::vector<CDIBPtr> views;
    for (const auto& c : cases)
    {
        CDIBPtr view = factory->GetDIB(c.width, c.height, c.bits, 0, nullptr, owner->GetBits(), c.grey16);
        ASSERT_FALSE(view.IsNull()) << c.width << "x" << c.height << "x" << c.bits;
        EXPECT_FALSE(view == owner);
        EXPECT_EQ(view->GetWidth(), c.width);
        EXPECT_EQ(view->GetHeight(), c.height);
        EXPECT_EQ(view->GetBitCount(), c.bits);
        EXPECT_EQ(view->GetImageSize(), owner->GetImageSize());
        EXPECT_EQ(view->GetBits(), owner->GetBits());
        EXPECT_TRUE(view->GetParent() == owner);
        // Asking again for that shape finds the view.
        EXPECT_TRUE(factory->GetDIB(c.width, c.height, c.bits, 0, nullptr, owner->GetBits(), c.grey16) == view);
        views.push_back(view);
    }
    EXPECT_EQ(factory->GetPoolPictureCount(owner->GetBits()), 1 + static_cast<int>(std::size(cases)));
}

TEST_F(ADIBFactory, keepsTheOwnersPixelsWhileASmallerViewLives)
{
    CDIBPtr owner = factory->GetDIB(16, 16, 24, 0, nullptr, nullptr, FALSE);
    BYTE* buffer = owner->GetBits();
    std::memset(buffer, 0x3C, owner->GetImageSize());
    CDIBPtr view = factory->GetDIB(16, 4, 24, 0, nullptr, buffer, FALSE);
    ASSERT_FALSE(view.IsNull());
    EXPECT_TRUE(view->GetParent() == owner);
    EXPECT_EQ(factory->GetPoolPictureCount(buffer), 2);
    owner.Release();
    EXPECT_EQ(factory->GetPoolPictureCount(buffer), 2);
    EXPECT_EQ(view->GetScanLine(3)[47], 0x3C);
    view.Release(); // both go, and the buffer leaves the pool
    EXPECT_EQ(factory->GetPoolPictureCount(buffer), 0);
}

TEST_F(ADIBFactory, refusesAViewLargerThanTheRegisteredBuffer)
{
    CDIBPtr owner = factory->GetDIB(8, 8, 8, 0, nullptr, nullptr, FALSE);
    CDIBPtr tooBig = factory->GetDIB(8, 9, 8, 0, nullptr, owner->GetBits(), FALSE);
    EXPECT_TRUE(tooBig.IsNull());
    EXPECT_TRUE(factory->HasFailed());
    EXPECT_EQ(factory->GetPoolPictureCount(owner->GetBits()), 1);
}

TEST_F(ADIBFactory, destroysAFreshPictureWithItsOnlyOutsideHandle)
{
    CDIBPtr picture = factory->GetDIB(10, 10, 24, 0, nullptr, nullptr, FALSE);
    EXPECT_EQ(picture.GetRefCount(), 2); // ours and the pool's
    EXPECT_EQ(factory->GetPoolBufferCount(), poolBefore + 1);
    picture.Release();
    EXPECT_EQ(factory->GetPoolBufferCount(), poolBefore);
}

TEST_F(ADIBFactory, takesOverAHandedBuffer)
{
    BYTE* buffer = AllocDIBMemory(DibRowBytes(7, 24) * 5);
    CDIBPtr picture = factory->GetDIB(7, 5, 24, 0, nullptr, buffer, FALSE);
    ASSERT_FALSE(picture.IsNull());
    EXPECT_EQ(picture->GetBits(), buffer);
    EXPECT_EQ(factory->GetPoolPictureCount(buffer), 1);
}

TEST_F(ADIBFactory, refusesSizesThatOverflowOrExceedTheLimitBeforeAllocating)
{
    struct Case
    {
        const char* what;
        LONG width, height;
        int bits;
        int colors;
    };
    const Case cases[] = {
        {"2^31 bytes exactly", 65536, 32768, 8, 0},
        {"width times depth past 32 bits", INT_MAX, 1, 64, 0},
        {"width × height × bytes past 64 bits of a naive product", INT_MAX, INT_MAX, 64, 0},
        {"most negative width", INT_MIN, 1, 8, 0},
        {"most negative height", 1, INT_MIN, 8, 0},
        {"46341 squared at 32 bits", 46341, 46341, 32, 0},
        {"depth 0", 10, 10, 0, 0},
        {"depth beyond 64", 10, 10, 65, 0},
        {"more than 256 colours", 10, 10, 8, 257},
        {"negative colour count", 10, 10, 8, -1},
    };
    for (const auto& c : cases)
    {
        factory->ClearFailure();
        CDIBPtr picture = factory->GetDIB(c.width, c.height, c.bits, c.colors, nullptr, nullptr, FALSE);
        EXPECT_TRUE(picture.IsNull()) << c.what;
        EXPECT_TRUE(factory->HasFailed()) << c.what;
        // A handed buffer is taken over also when the request fails.
        BYTE* buffer = AllocDIBMemory(16);
        EXPECT_TRUE(factory->GetDIB(c.width, c.height, c.bits, c.colors, nullptr, buffer, FALSE).IsNull());
        // The same through a header from outside.
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(AllocDIBMemory(DIB_HEADER_SIZE + 1024));
        std::memset(header, 0, DIB_HEADER_SIZE + 1024);
        header->biSize = DIB_HEADER_SIZE;
        header->biWidth = c.width;
        header->biHeight = c.height;
        header->biBitCount = static_cast<WORD>(c.bits < 0 ? 0 : c.bits);
        header->biPlanes = 1;
        if (c.colors >= 0 && c.colors <= 256)
        {
            EXPECT_TRUE(factory->GetDIBFromHeader(header, AllocDIBMemory(16)).IsNull()) << c.what;
        }
        else
        {
            FreeDIBMemory(header);
        }
    }
    DWORD size = 0;
    EXPECT_TRUE(DIBImageSizeChecked(46340, 46340, 8, &size));
    EXPECT_EQ(size, 46340u * 46340u);
}

TEST_F(ADIBFactory, keepsItsFailureFlagUntilCleared)
{
    EXPECT_FALSE(factory->HasFailed());
    EXPECT_TRUE(factory->GetDIB(100000, 100000, 24, 0, nullptr, nullptr, FALSE).IsNull());
    EXPECT_TRUE(factory->HasFailed());
    CDIBPtr fine = factory->GetDIB(4, 4, 24, 0, nullptr, nullptr, FALSE);
    EXPECT_FALSE(fine.IsNull());
    EXPECT_TRUE(factory->HasFailed());
    factory->ClearFailure();
    EXPECT_FALSE(factory->HasFailed());
}

TEST_F(ADIBFactory, answersTheParentForAFullBandViewAtOffsetZero)
{
    CDIBPtr parent = factory->GetDIB(12, 10, 24, 0, nullptr, nullptr, FALSE);
    struct Case
    {
        LONG width, height;
        SIZE_T offset;
        bool ok;
        bool isParent;
    };
    const DWORD stride = parent->GetStride();
    const Case cases[] = {
        {12, 10, 0, true, true},           {12, 4, 0, true, false},
        {12, 4, 6 * stride, true, false},  {12, 4, 7 * stride, false, false},
        {12, 10, stride, false, false},    {12, 1, 10 * stride, false, false},
    };
    for (const auto& c : cases)
    {
        factory->ClearFailure();
        CDIBPtr band = factory->CreateBandView(c.width, c.height, 24, 0, nullptr, FALSE, parent, c.offset);
        EXPECT_EQ(!band.IsNull(), c.ok) << c.height << " rows at " << c.offset;
        EXPECT_EQ(factory->HasFailed(), !c.ok);
        if (!band.IsNull())
        {
            EXPECT_EQ(band == parent, c.isParent);
            EXPECT_EQ(band->GetBits(), parent->GetBits() + c.offset);
        }
    }
    EXPECT_TRUE(factory->CreateBandView(1, 1, 24, 0, nullptr, FALSE, CDIBPtr(), 0).IsNull());
}

TEST_F(ADIBFactory, makesGreyPicturesOfCode72)
{
    CDIBPtr grey = factory->GetGreyDIB(9, 3, nullptr);
    ASSERT_FALSE(grey.IsNull());
    EXPECT_EQ(grey->GetPixelFormat(), PF_GREY8);
    EXPECT_EQ(grey->GetNumColors(), 256);
    EXPECT_EQ(grey->GetPalette()[200].rgbRed, 200);
}

TEST_F(ADIBFactory, duplicatesPixelsIntoABufferOfItsOwn)
{
    struct Case
    {
        int bits;
        BOOL grey16;
    };
    for (Case c : {Case{24, FALSE}, Case{8, FALSE}, Case{16, TRUE}, Case{64, FALSE}, Case{1, FALSE}})
    {
        CDIBPtr source = factory->GetDIB(5, 3, c.bits, 0, nullptr, nullptr, c.grey16);
        for (DWORD i = 0; i < source->GetImageSize(); ++i)
            source->GetBits()[i] = static_cast<BYTE>(i * 7);
        CDIBPtr copy = factory->DuplicateDIB(source);
        ASSERT_FALSE(copy.IsNull());
        EXPECT_NE(copy->GetBits(), source->GetBits());
        EXPECT_EQ(std::memcmp(copy->GetBits(), source->GetBits(), source->GetImageSize()), 0);
        EXPECT_EQ(copy->GetPixelFormat(), source->GetPixelFormat()) << c.bits;
        EXPECT_EQ(copy->GetNumColors(), source->GetNumColors());
    }
    EXPECT_TRUE(factory->DuplicateDIB(CDIBPtr()).IsNull());
}

TEST_F(ADIBFactory, registersAPictureOnceAndHandsTheFirstBackForTheSameShape)
{
    CDIBPtr first = factory->GetDIB(6, 6, 8, 0, nullptr, nullptr, FALSE);
    // A second picture laid over the same memory by hand, then registered.
    CDIBPtr twin(new CDIB(6, 6, 8, 0, nullptr, first->GetBits(), FALSE));
    CDIBPtr answer = factory->Register(twin);
    EXPECT_TRUE(answer == first);
    EXPECT_FALSE(twin->OwnsMemory());
    twin.Release(); // destroys the twin without freeing the shared memory
    EXPECT_EQ(first->GetScanLine(5), first->GetBits() + 5 * 8);
    EXPECT_TRUE(factory->Register(CDIBPtr()).IsNull());
    EXPECT_TRUE(factory->Register(CDIBPtr(new CDIB())).IsNull());
}

TEST_F(ADIBFactory, takesAHeaderBlockOverAndLooksItsBufferUp)
{
    auto makeHeader = [](LONG w, LONG h, int bits) {
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(AllocDIBMemory(DIB_HEADER_SIZE + 1024));
        std::memset(header, 0, DIB_HEADER_SIZE + 1024);
        header->biSize = DIB_HEADER_SIZE;
        header->biWidth = w;
        header->biHeight = h;
        header->biPlanes = 1;
        header->biBitCount = static_cast<WORD>(bits);
        return header;
    };
    BYTE* buffer = AllocDIBMemory(DibRowBytes(8, 24) * 8);
    CDIBPtr first = factory->GetDIBFromHeader(makeHeader(8, 8, 24), buffer);
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(first->GetBits(), buffer);
    EXPECT_TRUE(factory->GetDIBFromHeader(makeHeader(8, 8, 24), buffer) == first);
    CDIBPtr other = factory->GetDIBFromHeader(makeHeader(24, 8, 8), buffer);
    ASSERT_FALSE(other.IsNull());
    EXPECT_FALSE(other == first);
    EXPECT_EQ(other->GetWidth(), 24);
    EXPECT_TRUE(other->GetParent() == first);
    EXPECT_TRUE(factory->GetDIBFromHeader(makeHeader(8, 8, 24), nullptr).IsNull());
}

TEST_F(ADIBFactory, countsHandleCopiesFromEightThreadsExactly)
{
    CDIBPtr shared = factory->GetDIB(32, 32, 24, 0, nullptr, nullptr, FALSE);
    BYTE* buffer = shared->GetBits();
    const LONG before = shared.GetRefCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            std::vector<CDIBPtr> mine;
            for (int i = 0; i < 2000; ++i)
            {
                mine.push_back(shared);
                CDIBPtr copy = mine.back();
                copy = shared;
                if (i % 3 == 0)
                    mine.erase(mine.begin());
                if (i % 50 == t)
                {
                    // A view that comes and goes through the pool.
                    CDIBPtr view = factory->GetDIB(32, 8, 24, 0, nullptr, buffer, FALSE);
                    EXPECT_FALSE(view.IsNull());
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(shared.GetRefCount(), before);
    EXPECT_EQ(factory->GetPoolPictureCount(buffer), 1);
    shared.Release();
    EXPECT_EQ(factory->GetPoolPictureCount(buffer), 0);
}

// Copies and releases between counts of 2 and more take no lock; a fall to
// 1 still lets the pool drop its reference, as the locked path does.
TEST_F(ADIBFactory, dropsAPooledPictureAtItsLastOutsideHandleAfterUnlockedCopies)
{
    CDIBPtr first = factory->GetDIB(16, 16, 24, 0, nullptr, nullptr, FALSE);
    ASSERT_FALSE(first.IsNull());
    BYTE* buffer = first->GetBits();
    ASSERT_EQ(factory->GetPoolPictureCount(buffer), 1);
    const LONG pooled = first.GetRefCount(); // the pool's reference and this one
    CDIBPtr a(first);
    CDIBPtr b;
    b = a;
    EXPECT_EQ(first.GetRefCount(), pooled + 2);
    a.Release();
    EXPECT_TRUE(a.IsNull());
    b.Release();
    EXPECT_EQ(first.GetRefCount(), pooled);
    EXPECT_EQ(factory->GetPoolPictureCount(buffer), 1);
    CDIBPtr last(first);
    first.Release(); // from 3 to 2: no lock, nothing dropped
    EXPECT_EQ(last.GetRefCount(), pooled);
    EXPECT_EQ(factory->GetPoolPictureCount(buffer), 1);
    EXPECT_TRUE(factory->GetDIB(16, 16, 24, 0, nullptr, buffer, FALSE) == last);
    last.Release(); // to 1: the pool lets the picture go
    EXPECT_EQ(factory->GetPoolPictureCount(buffer), 0);

    // A picture outside the pool (count 1) is copied under the lock, and its
    // last handle destroys it, giving back its parent's reference.
    CDIBPtr parent = factory->GetDIB(8, 8, 24, 0, nullptr, nullptr, FALSE);
    const LONG parentCount = parent.GetRefCount();
    CDIBPtr child(new CDIB(8, 4, 24, 0, nullptr, FALSE, parent, 0));
    EXPECT_EQ(parent.GetRefCount(), parentCount + 1);
    CDIBPtr childCopy(child);
    CDIBPtr thirdCopy;
    thirdCopy = childCopy;
    EXPECT_EQ(child.GetRefCount(), 3);
    child.Release();
    childCopy.Release();
    EXPECT_EQ(thirdCopy.GetRefCount(), 1);
    EXPECT_EQ(parent.GetRefCount(), parentCount + 1);
    thirdCopy.Release();
    EXPECT_EQ(parent.GetRefCount(), parentCount);
}

// Eight threads copy and release pooled pictures while their maker lets its
// handles go: whichever handle is last, the pool drops each picture once.
TEST_F(ADIBFactory, dropsEveryPooledPictureOnceWhicheverThreadReleasesLast)
{
    constexpr int kPictures = 8;
    for (int round = 0; round < 40; ++round)
    {
        std::vector<CDIBPtr> pictures;
        std::vector<BYTE*> buffers;
        for (int k = 0; k < kPictures; ++k)
        {
            pictures.push_back(factory->GetDIB(8 + k, 8, 24, 0, nullptr, nullptr, FALSE));
            ASSERT_FALSE(pictures.back().IsNull());
            buffers.push_back(pictures.back()->GetBits());
        }
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([held = pictures, t]() mutable {
                for (int i = 0; i < 200; ++i)
                {
                    CDIBPtr copy = held[(i + t) % kPictures];
                    CDIBPtr other;
                    other = copy;
                    EXPECT_EQ(other->GetWidth(), 8 + (i + t) % kPictures);
                }
                // This thread's handles go, one after the other.
                for (CDIBPtr& handle : held)
                    handle.Release();
            });
        for (CDIBPtr& picture : pictures)
            picture.Release();
        for (auto& thread : threads)
            thread.join();
        for (BYTE* buffer : buffers)
            EXPECT_EQ(factory->GetPoolPictureCount(buffer), 0);
    }
}

TEST(AFactoryLock, keepsTheFactoryAliveAfterItsDestruction)
{
    CDIBFactoryLock held;
    ASSERT_TRUE(held.IsValid());
    DestroyDIBFactory();
    {
        CDIBFactoryLock after;
        EXPECT_FALSE(after.IsValid());
    }
    CDIBPtr still = held->GetDIB(2, 2, 8, 0, nullptr, nullptr, FALSE);
    EXPECT_FALSE(still.IsNull());
    still.Release();
    CreateDIBFactory();
    CreateDIBFactory(); // a second call keeps the first factory
    CDIBFactoryLock a, b;
    EXPECT_EQ(a.GetFactory(), b.GetFactory());
    EXPECT_NE(a.GetFactory(), held.GetFactory());
}

} // namespace dib_factory_test
