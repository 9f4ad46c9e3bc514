// The three-picture cache over real pictures: going back to the picture
// just left takes it as it is, an unfinished one is opened again, a reload
// followed by a page command keeps the reloaded picture, and removals
// before, at and after the entry on show keep each slot on its entry.
#include "BrowseTestSupport.h"

#include "Common/imaging/Image.h"
#include "Products/Lumio/viewer/ImageCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace image_cache_test
{
using namespace browsetest;
using viewer::ImageCache;
using Found = viewer::ImageCache::Found;

namespace
{
const char* const kSample = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/f1-exif.jpg";

class TheImageCache : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InitProcess(); }
    Image* Open()
    {
        auto* image = new Image(W(kSample).c_str(), u"Viewer");
        EXPECT_TRUE(image->ReadInfo());
        return image;
    }
    viewer::ImageCacheOptions Options()
    {
        viewer::ImageCacheOptions o;
        o.beforeDelete = [this](Image* image) {
            deleted.insert(image);
            return true;
        };
        o.isComplete = [this](Image* image) { return incomplete.count(image) == 0; };
        return o;
    }
    std::set<Image*> deleted, incomplete;
};
} // namespace

TEST_F(TheImageCache, showsThePictureJustLeftAsItIsAndOpensAnUnfinishedOneAgain)
{
    ImageCache cache(Options());
    ASSERT_EQ(cache.Rotate(0, false), Found::Open);
    Image* a = Open();
    cache.SetCurrent(0, a);
    ASSERT_EQ(cache.Rotate(1, false), Found::Open);
    Image* b = Open();
    cache.SetCurrent(1, b);
    EXPECT_EQ(cache.GetBehind(), a);
    EXPECT_EQ(cache.GetBehindIndex(), 0);
    // Back: the same picture, nothing opened; the one left goes behind.
    EXPECT_EQ(cache.Rotate(0, false), Found::Behind);
    EXPECT_EQ(cache.GetCurrent(), a);
    EXPECT_EQ(cache.GetBehind(), b);
    EXPECT_EQ(cache.GetBehindIndex(), 1);
    EXPECT_TRUE(deleted.empty());
    // A picture left before it finished is not kept: going back opens it.
    incomplete.insert(a);
    EXPECT_EQ(cache.Rotate(1, false), Found::Behind);
    EXPECT_EQ(cache.GetCurrent(), b);
    EXPECT_EQ(cache.GetBehind(), nullptr);
    EXPECT_EQ(cache.GetBehindIndex(), -1);
    EXPECT_EQ(deleted.count(a), 1u);
    EXPECT_EQ(cache.Rotate(0, false), Found::Open);
    // Without "ViewerSSCacheBehind" nothing is kept.
    cache.SetCurrent(0, Open());
    cache.SetOptions(/*cacheBehind=*/false, /*readAhead=*/true);
    EXPECT_EQ(cache.Rotate(5, false), Found::Open);
    EXPECT_EQ(cache.GetBehind(), nullptr);
    EXPECT_EQ(cache.GetBehindIndex(), -1);
}

TEST_F(TheImageCache, takesTheReadAheadPictureAndKeepsTheOneLeftBehind)
{
    ImageCache cache(Options());
    Image* a = Open();
    cache.Rotate(4, false);
    cache.SetCurrent(4, a);
    Image* next = Open();
    cache.SetReadAhead(5, next);
    EXPECT_EQ(cache.Rotate(5, false), Found::Ahead);
    EXPECT_EQ(cache.GetCurrent(), next);
    EXPECT_EQ(cache.GetCurrentIndex(), 5);
    EXPECT_EQ(cache.GetBehind(), a);
    EXPECT_EQ(cache.GetAhead(), nullptr);
    EXPECT_TRUE(deleted.empty());
    // A read-ahead picture for another entry goes when the user goes elsewhere.
    Image* other = Open();
    cache.SetReadAhead(6, other);
    EXPECT_EQ(cache.Rotate(9, false), Found::Open);
    EXPECT_EQ(deleted.count(other), 1u);
    // In edit mode neither slot takes a picture.
    cache.SetEditMode(true);
    Image* edited = Open();
    cache.SetCurrent(9, edited);
    // A picture it refuses stays the caller's, who deletes it (as the frame does).
    std::unique_ptr<Image> refused(Open());
    cache.SetReadAhead(10, refused.get());
    EXPECT_EQ(cache.GetAhead(), nullptr);
}

// A reload keeps the picture from before it out of the cache for its entry:
// a page command then (the same index again) shows the reloaded picture.
TEST_F(TheImageCache, showsTheReloadedPictureOnTheNextCommandForTheSameEntry)
{
    ImageCache cache(Options());
    Image* before = Open();
    cache.Rotate(3, false);
    cache.SetCurrent(3, before);
    EXPECT_EQ(cache.Rotate(3, /*reload=*/true), Found::Open);
    EXPECT_EQ(deleted.count(before), 1u);
    deleted.clear();
    Image* reloaded = Open();
    cache.SetCurrent(3, reloaded);
    EXPECT_NE(cache.GetBehindIndex(), 3);
    EXPECT_EQ(cache.Rotate(3, false), Found::Same);
    EXPECT_EQ(cache.GetCurrent(), reloaded);
    EXPECT_TRUE(deleted.empty());
}

TEST_F(TheImageCache, keepsEachSlotOnItsEntryWhenEntriesLeaveTheList)
{
    struct Case
    {
        const char* what;
        int removed;
        int behind, current, ahead; // the indexes after the removal; -1 released
    };
    // Before: behind 2, current 3, ahead 4.
    const Case cases[] = {
        {"an entry before them all", 0, 1, 2, 3},
        {"the entry behind", 2, -1, 2, 3},
        {"the entry on show", 3, 2, -1, 3},
        {"the entry read ahead", 4, 2, 3, -1},
        {"an entry after them all", 7, 2, 3, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        deleted.clear();
        ImageCache cache(Options());
        Image *b = Open(), *cur = Open(), *a = Open();
        cache.Rotate(2, false);
        cache.SetCurrent(2, b);
        cache.Rotate(3, false);
        cache.SetCurrent(3, cur);
        cache.SetReadAhead(4, a);
        ASSERT_EQ(cache.GetBehindIndex(), 2);
        cache.RemoveEntry(c.removed);
        EXPECT_EQ(cache.GetBehindIndex(), c.behind);
        EXPECT_EQ(cache.GetCurrentIndex(), c.current);
        EXPECT_EQ(cache.GetAheadIndex(), c.ahead);
        // A slot keeps its own picture, or is empty and its picture gone.
        EXPECT_EQ(cache.GetBehind(), c.behind < 0 ? nullptr : b);
        EXPECT_EQ(cache.GetCurrent(), c.current < 0 ? nullptr : cur);
        EXPECT_EQ(cache.GetAhead(), c.ahead < 0 ? nullptr : a);
        EXPECT_EQ(deleted.size(), size_t((c.behind < 0) + (c.current < 0) + (c.ahead < 0)));
    }
}

// One picture in two slots is deleted once, when its last slot goes.
TEST_F(TheImageCache, deletesAPictureHeldTwiceOnlyWithItsLastSlot)
{
    ImageCache cache(Options());
    Image* shared = Open();
    cache.Rotate(1, false);
    cache.SetCurrent(1, shared);
    cache.SetReadAhead(2, shared);
    cache.ReleaseAhead();
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(cache.GetCurrent(), shared);
    cache.ReleaseCurrent();
    EXPECT_EQ(deleted.count(shared), 1u);
}
} // namespace image_cache_test
