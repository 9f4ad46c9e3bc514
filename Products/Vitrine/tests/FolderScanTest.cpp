// The pictures of a frame's folder: their order, which files count, the
// quick walk's limit, hidden sub-folders and links back up the tree.

#include "VitrineTestSupport.h"

#include "Products/Vitrine/FolderScan.h"

#include <algorithm>

namespace folder_scan_test {

using namespace vitrinetest;

namespace
{
int Sign(int v)
{
    return (v > 0) - (v < 0);
}

class Folder : public ::testing::Test
{
protected:
    void SetUp() override { LoadDecoders(); }
    void Put(const std::string& relative) { WriteText(scratch.path + "/" + relative, "x"); }
    std::u16string Root() const { return W(scratch.path); }
    std::vector<std::string> Names(const std::vector<std::u16string>& list) const
    {
        std::vector<std::string> names;
        for (const auto& path : list)
            names.push_back(N(path).substr(scratch.path.size() + 1));
        std::sort(names.begin(), names.end());
        return names;
    }
    Scratch scratch;
};
} // namespace

TEST(Order, comparePathsTable)
{
    struct Case
    {
        const char16_t* a;
        const char16_t* b;
        int sign;
    } const cases[] = {
        {u"Img1.jpg", u"img2.jpg", -1},
        {u"img2.jpg", u"img10.jpg", -1},
        {u"img10.jpg", u"Img1.jpg", 1},
        {u"a01", u"a1", 0},
        {u"IMG_5.jpg", u"img_5.jpg", 0},
        {u"abc", u"abd", -1},
        {u"ab", u"abc", -1},
        {u"abc", u"ab", 1},
        {u"", u"", 0},
        // Stamps of 14 digits overflow a 32-bit number: the whole texts collate.
        {u"20231201123045.jpg", u"20231201123046.jpg", -1},
        {u"20231201123046.jpg", u"20231201123045.jpg", 1},
        {u"x20231201123045", u"x20231201123045", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sign(ComparePaths(c.a, c.b)), c.sign) << N(c.a) << " / " << N(c.b);

    std::vector<std::u16string> paths{u"/p/img10.jpg", u"/p/Img1.jpg", u"/p/img2.jpg"};
    SortPaths(paths);
    EXPECT_EQ(paths, (std::vector<std::u16string>{u"/p/Img1.jpg", u"/p/img2.jpg", u"/p/img10.jpg"}));
}

TEST_F(Folder, whichFilesArePictures)
{
    EXPECT_TRUE(IsPictureFile(u"/p/a.jpg"));
    EXPECT_TRUE(IsPictureFile(u"/p/A.PNG"));
    EXPECT_FALSE(IsPictureFile(u"/p/a.txt"));
    EXPECT_FALSE(IsPictureFile(u"/p/noextension"));
    // ".thm" anywhere in the path, in any case.
    EXPECT_FALSE(IsPictureFile(u"/p/a.thm"));
    EXPECT_FALSE(IsPictureFile(u"/p/a.THM.jpg"));
    EXPECT_FALSE(IsPictureFile(u"/p/Old.Thm/a.jpg"));
    // Formats flagged 4 or 8 are not shown; a plain test format is.
    EXPECT_FALSE(IsPictureFile(u"/p/a.hd4"));
    EXPECT_FALSE(IsPictureFile(u"/p/a.hd8"));
    EXPECT_TRUE(IsPictureFile(u"/p/a.tst"));
}

TEST_F(Folder, theQuickWalkStopsAtTenWithEntriesLeft)
{
    for (int i = 0; i < kQuickScanLimit; ++i)
        Put("p" + std::to_string(i) + ".jpg");
    Put("notes.txt");
    FolderScanOptions quick;
    quick.limited = true;
    std::vector<std::u16string> list;
    // Exactly ten pictures (and a file that is none): the quick list is complete.
    EXPECT_TRUE(ScanFolder(Root(), quick, list));
    EXPECT_EQ(list.size(), 10u);

    // One more: the quick walk ends early, the full walk takes all.
    Put("p10.jpg");
    list.clear();
    EXPECT_FALSE(ScanFolder(Root(), quick, list));
    EXPECT_EQ(list.size(), 10u);
    FolderScanOptions full;
    list.clear();
    EXPECT_TRUE(ScanFolder(Root(), full, list));
    EXPECT_EQ(list.size(), 11u);
}

TEST_F(Folder, hiddenSubFoldersAreSkippedAndHiddenFilesListed)
{
    Put("a.jpg");
    Put(".b.jpg");
    Put("sub/c.jpg");
    Put(".hidden/d.jpg");
    FolderScanOptions options;
    options.includeSubFolders = true;
    std::vector<std::u16string> list;
    EXPECT_TRUE(ScanFolder(Root(), options, list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{".b.jpg", "a.jpg", "sub/c.jpg"}));

    options.skipHidden = false;
    list.clear();
    EXPECT_TRUE(ScanFolder(Root(), options, list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{".b.jpg", ".hidden/d.jpg", "a.jpg", "sub/c.jpg"}));

    // Without sub-folders only the folder's own files.
    options.includeSubFolders = false;
    list.clear();
    EXPECT_TRUE(ScanFolder(Root(), options, list));
    EXPECT_EQ(Names(list), (std::vector<std::string>{".b.jpg", "a.jpg"}));
}

TEST_F(Folder, aLinkBackUpTheTreeIsEnteredOnce)
{
    Put("a.jpg");
    Put("sub/b.jpg");
    fs::create_directory_symlink("..", scratch.path + "/sub/up");
    fs::create_directory_symlink(scratch.path + "/sub", scratch.path + "/again");
    FolderScanOptions options;
    options.includeSubFolders = true;
    std::vector<std::u16string> list;
    EXPECT_TRUE(ScanFolder(Root(), options, list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NE(list[0], list[1]);
}

TEST_F(Folder, aStoppedWalkEndsAtOnce)
{
    for (int i = 0; i < 5; ++i)
        Put("p" + std::to_string(i) + ".jpg");
    std::atomic<bool> stop{true};
    FolderScanOptions options;
    options.stop = &stop;
    std::vector<std::u16string> list;
    EXPECT_TRUE(ScanFolder(Root(), options, list));
    EXPECT_TRUE(list.empty());
}

} // namespace folder_scan_test
