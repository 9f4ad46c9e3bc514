// The companions a file operation carries along with its files, and its
// path bookkeeping.
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FileOperation.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace file_operation_companions_test {

namespace
{
class AFileOperationRequest : public ::testing::Test
{
protected:
    void SetUp() override { dm.Initialize(); }
    DirEntryRefCountPtr Entry(const std::string& name) { return dm.GetDirEntry(W(scratch.Path(name)).c_str()); }
    std::vector<std::string> Companions(const CFileOperation& op, int index)
    {
        std::vector<std::string> names;
        const CDirRefTable* table = op.GetCompanions(index);
        for (int i = 0; table && i < table->GetCount(); ++i)
            names.push_back(N(table->GetAt(i)->GetPath(FALSE)).substr(scratch.path.size() + 1));
        return names;
    }

    ScratchFolder scratch;
    CDataManager dm{u"", 0};
};
} // namespace

TEST_F(AFileOperationRequest, takesEachFilesCompanionsThatExistAndNoItemsOfItsOwn)
{
    scratch.Folder("[Originals]");
    scratch.Folder("[Developed]");
    for (const char* name : {"clip.mov", "clip.thm", "b.jpg", "b.jpg.xmp", "[Originals]/b.jpg", "[Originals]/b.jpg.xmp",
                             "c.png", "[Developed]/c.png.jpg", "note.xmp", "[Originals]/note.xmp", "d.gif",
                             "d.gif.xmp"})
        scratch.File(name);
    struct Case
    {
        std::vector<std::string> items;
        std::vector<std::vector<std::string>> companions;
    };
    const Case cases[] = {
        {{"clip.mov"}, {{"clip.thm"}}},
        {{"b.jpg"}, {{"b.jpg.xmp", "[Originals]/b.jpg", "[Originals]/b.jpg.xmp"}}},
        {{"c.png"}, {{"[Developed]/c.png.jpg"}}},
        {{"note.xmp"}, {{}}},
        // A companion that is itself an item stays an item of its own.
        {{"d.gif", "d.gif.xmp"}, {{}, {}}},
    };
    for (const Case& c : cases)
    {
        CFileOperation op;
        op.kind = CFileOperation::kCopy;
        for (const std::string& item : c.items)
            op.AddEntry(Entry(item));
        op.EnsureCompanions();
        ASSERT_EQ(op.GetItemCount(), int(c.items.size()));
        for (size_t i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(Companions(op, int(i)), c.companions[i]) << c.items[i];
    }
}

TEST_F(AFileOperationRequest, looksForCompanionsOnceAndNeverForARename)
{
    scratch.File("a.jpg");
    CFileOperation rename;
    rename.kind = CFileOperation::kRename;
    rename.AddEntry(Entry("a.jpg"));
    scratch.File("a.jpg.xmp");
    rename.EnsureCompanions();
    EXPECT_TRUE(rename.CompanionsFound());
    EXPECT_TRUE(Companions(rename, 0).empty());

    CFileOperation remove;
    remove.kind = CFileOperation::kDelete;
    remove.AddEntry(Entry("a.jpg"));
    remove.EnsureCompanions();
    EXPECT_EQ(Companions(remove, 0), std::vector<std::string>{"a.jpg.xmp"});
    scratch.Folder("[Originals]");
    scratch.File("[Originals]/a.jpg");
    remove.EnsureCompanions(); // found already: not searched again
    EXPECT_EQ(Companions(remove, 0), std::vector<std::string>{"a.jpg.xmp"});
    CFileOperation again;
    again.kind = CFileOperation::kDelete;
    again.AddEntry(Entry("a.jpg"));
    again.EnsureCompanions();
    EXPECT_EQ(Companions(again, 0), (std::vector<std::string>{"a.jpg.xmp", "[Originals]/a.jpg"}));
    CDirRefTable both;
    both.Add(Entry("a.jpg"));
    EXPECT_TRUE(HasCompanions(both));
}

TEST_F(AFileOperationRequest, forgetsOnlyTheDonePathOfTheSameCase)
{
    CFileOperation op;
    const std::string upper = scratch.Path("IMG.jpg"), lower = scratch.Path("img.jpg");
    for (const std::string& p : {upper, lower})
    {
        op.MarkPathPending(W(p).c_str());
        op.NotePath(W(p).c_str(), nullptr);
    }
    ASSERT_EQ(op.GetDonePaths().size(), 2u);
    op.ForgetEntry(dm.GetDirEntry(W(upper).c_str()));
    ASSERT_EQ(op.GetDonePaths().size(), 1u);
    EXPECT_EQ(N(CWideString(op.GetDonePaths()[0].c_str())), lower);
    EXPECT_EQ(op.GetHandledState(W(upper).c_str()), CFileOperation::PathPending);
    EXPECT_TRUE(op.IsPathKnown(W(lower).c_str()));

    // A path seen for the first time is only listed as new; a handed-over
    // entry's path is marked done.
    op.NotePath(u"/elsewhere/new.jpg", nullptr);
    EXPECT_EQ(op.GetNewPaths().size(), 1u);
    EXPECT_FALSE(op.IsPathKnown(u"/elsewhere/new.jpg"));
    op.NotePath(W(upper).c_str(), nullptr);
    EXPECT_EQ(op.GetHandledState(W(upper).c_str()), CFileOperation::PathDone);
}

} // namespace file_operation_companions_test
