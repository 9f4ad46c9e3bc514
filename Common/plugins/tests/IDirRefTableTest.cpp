#include "Common/plugins/IDirRefTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace i_dir_ref_table_test {

namespace
{
// An entry that only needs to be told apart; none of its operations is used.
class Entry : public IDirEntry
{
public:
    LONG GetUniqueID() const override { return 0; }
    BOOL IsFolder(BOOL, BOOL, BOOL) override { return FALSE; }
    CWideString GetPath(BOOL) override { return CWideString(); }
    CWideString GetAssetName() override { return CWideString(); }
    void SetPath(const WCHAR*) override {}
    LONG GetRootTag() const override { return 0; }
    CWideString GetDisplayName() override { return CWideString(); }
    int GetSortPosition(int) override { return 0; }
    int GetCustomPosition() override { return 0; }
    BOOL GetModifiedTime(FILETIME*, int) override { return FALSE; }
    BOOL GetCreatedTime(FILETIME*, int) override { return FALSE; }
    BOOL GetAccessedTime(FILETIME*, int) override { return FALSE; }
    BOOL GetFileSize(double*, int) override { return FALSE; }
    BOOL GetImageWidth(int*, int) override { return FALSE; }
    BOOL GetImageHeight(int*, int) override { return FALSE; }
    BOOL GetBitsPerPixel(int*, int) override { return FALSE; }
    BOOL GetPageCount(int*, int) override { return FALSE; }
    BOOL GetImageType(DWORD*, int) override { return FALSE; }
    BOOL GetRating(int*, int) override { return FALSE; }
    BOOL HasRating(int) override { return FALSE; }
    BOOL UsesCatalogData() override { return FALSE; }
    CWideString GetFileName() override { return CWideString(); }
    CWideString GetFolderPath() override { return CWideString(); }
    CWideString GetDimensionsText(int) override { return CWideString(); }
    CWideString GetTypeName() override { return CWideString(); }
    BOOL GetLocalPath(CWideString&, DWORD) override { return FALSE; }
    HICON GetIcon(BOOL, BOOL) override { return nullptr; }
    int GetIconIndex(BOOL, BOOL) override { return 0; }
    BOOL GetPathBuffer(WCHAR*) override { return FALSE; }
    BOOL IsRootPath() override { return FALSE; }
    BOOL IsFile() override { return TRUE; }
    BOOL IsShortcut() override { return FALSE; }
    BOOL IsHidden(int) override { return FALSE; }
    BOOL IsReadOnly(int) override { return FALSE; }
    BOOL IsContainerKind() const override { return FALSE; }
    BOOL IsUnderDesktop() override { return FALSE; }
    BOOL IsUnderDocuments() override { return FALSE; }
    BOOL IsUnderComputer() override { return FALSE; }
    BOOL IsUnderNetwork() override { return FALSE; }
    CWideString GetDisplayPath() override { return CWideString(); }
    Image* OpenImage(DWORD) override { return nullptr; }
};

std::vector<IDirEntry*> told;
void Tell(IDirEntry* entry)
{
    told.push_back(entry);
}

class InterfaceHandles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeCriticalSection(&lock);
        told.clear();
        CIDirEntryRefCountPtr::SetOwnerNotification(&Tell);
        CIDirEntryRefCountPtr::SetLock(&lock);
    }
    void TearDown() override
    {
        CIDirEntryRefCountPtr::SetOwnerNotification(nullptr);
        CIDirEntryRefCountPtr::SetLock(nullptr);
        DeleteCriticalSection(&lock);
    }
    CRITICAL_SECTION lock;
    Entry a, b, c;
};
} // namespace

TEST_F(InterfaceHandles, aReleaseBeforeTheLockIsInstalledKeepsTheRecord)
{
    CIDirEntryRefCountPtr::SetLock(nullptr);
    CIDirEntryRefCountPtr h(&a);
    h.Release();
    EXPECT_FALSE(h.IsNull());
    EXPECT_EQ(h.Get(), &a);
    CIDirEntryRefCountPtr::SetLock(&lock);
    h.Release();
    EXPECT_TRUE(h.IsNull());
    EXPECT_TRUE(told.empty());
}

TEST_F(InterfaceHandles, theOwnerHearsWhenOneReferenceRemainsAndTheLastFreesTheRecord)
{
    CIDirEntryRefCountPtr first(&a);
    CIDirEntryRefCountPtr second(first);
    EXPECT_EQ(second.GetCount(), 2);
    first.Release();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], &a);
    EXPECT_EQ(second.GetCount(), 1);
    second.Release();
    EXPECT_EQ(told.size(), 1u);
    EXPECT_TRUE(second.IsNull());

    CIDirEntryRefCountPtr empty;
    EXPECT_TRUE(empty != &a);
    EXPECT_FALSE(empty != nullptr);
    CIDirEntryRefCountPtr h(&b);
    EXPECT_FALSE(h != &b);
    EXPECT_EQ(h.GetSafe(), &b);
    EXPECT_EQ(empty.GetSafe(), nullptr);
    h.Assign(h);
    EXPECT_EQ(h.GetCount(), 1);
    h.Reset(nullptr);
    EXPECT_TRUE(h.IsNull());
}

TEST_F(InterfaceHandles, aTableAddsMovesAndRemovesWithoutFalseNews)
{
    CIDirRefTable table;
    table.Add(CIDirEntryRefCountPtr());
    EXPECT_EQ(table.GetCount(), 0);
    table.Add(CIDirEntryRefCountPtr(&a));
    table.Add(CIDirEntryRefCountPtr(&b));
    table.Add(CIDirEntryRefCountPtr(&c));
    CIDirEntryRefCountPtr keep(*table.At(0));
    table.Move(0, 2);
    EXPECT_EQ(table.At(0)->Get(), &b);
    EXPECT_EQ(table.At(1)->Get(), &c);
    EXPECT_EQ(table.At(2)->Get(), &a);
    table.Move(2, 0);
    EXPECT_EQ(table.At(0)->Get(), &a);
    EXPECT_EQ(table.At(2)->Get(), &c);
    EXPECT_EQ(keep.GetCount(), 2);
    EXPECT_TRUE(told.empty());

    for (int bad : {-1, 3})
    {
        table.Delete(bad);
        table.RemoveAt(bad);
        table.Move(bad, 0);
        EXPECT_EQ(table.GetCount(), 3);
    }
    table.Delete(0);
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.At(0)->Get(), &b);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], &a);
    EXPECT_EQ(keep.GetCount(), 1);

    table.InsertAt(1, keep);
    EXPECT_EQ(table.At(1)->Get(), &a);
    EXPECT_EQ(table.At(2)->Get(), &c);
    table.InsertAt(9, keep);
    EXPECT_EQ(table.GetCount(), 3);
    table.RemoveAt(2);
    EXPECT_EQ(table.GetCount(), 2);
}

TEST_F(InterfaceHandles, aGrowingTableKeepsEveryHandleOnce)
{
    std::vector<Entry> entries(100);
    {
        CIDirRefTable table;
        for (Entry& e : entries)
            table.Add(CIDirEntryRefCountPtr(&e));
        ASSERT_EQ(table.GetCount(), 100);
        for (int i = 0; i < 100; ++i)
        {
            EXPECT_EQ(table.At(i)->Get(), &entries[i]);
            EXPECT_EQ(table.At(i)->GetCount(), 1);
        }
        EXPECT_TRUE(told.empty());
    }
    EXPECT_TRUE(told.empty());
}

} // namespace i_dir_ref_table_test
