// Folders bound to their catalog records, and entries looked up from
// several threads at once.
#include "Platform/win32/WideString.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/FolderRecords.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include "Platform/win32/Threads.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace catalog_binding_test {

namespace
{
// A catalog of volumes and folders in memory.
class FolderCatalog : public CDataManager
{
public:
    FolderCatalog() : CDataManager(u"", 0) {}
    BOOL FindCatalogRoot(CEntryFolderRootRec& record) override
    {
        std::lock_guard<std::mutex> g(m);
        for (auto& r : roots)
            if (r.rootType == record.rootType && r.discId == record.discId)
            {
                record = r;
                return TRUE;
            }
        return FALSE;
    }
    BOOL AddCatalogRoot(CEntryFolderRootRec& record) override
    {
        std::lock_guard<std::mutex> g(m);
        record.rootId = static_cast<INT64>(roots.size()) + 1;
        roots.push_back(record);
        return TRUE;
    }
    BOOL EditCatalogRoot(const CEntryFolderRootRec&) override { return TRUE; }
    BOOL GetCatalogFolder(INT64 rootId, INT64 parentId, const WCHAR* name, BOOL create, BYTE exclusion,
                          CEntryFolderRec& out) override
    {
        std::lock_guard<std::mutex> g(m);
        if (std::atomic_ref<DWORD>(GetDirEntryLock()->OwningThread).load() == GetCurrentThreadId())
            ++callsUnderLock;
        auto key = std::make_tuple(rootId, parentId, N(CWideString(name)));
        auto it = byKey.find(key);
        if (it == byKey.end())
        {
            if (!create)
                return FALSE;
            CEntryFolderRec r;
            r.folderId = static_cast<INT64>(folders.size()) + 100;
            r.rootId = rootId;
            r.parentId = parentId;
            r.name = name;
            r.exclusion = exclusion;
            folders[r.folderId] = r;
            it = byKey.emplace(key, r.folderId).first;
        }
        out = folders[it->second];
        return TRUE;
    }
    BOOL ReadCatalogFolder(INT64 id, CEntryFolderRec& out) override
    {
        std::lock_guard<std::mutex> g(m);
        auto it = folders.find(id);
        if (it == folders.end())
            return FALSE;
        out = it->second;
        return TRUE;
    }
    BOOL WriteCatalogFolder(const CEntryFolderRec& r) override
    {
        std::lock_guard<std::mutex> g(m);
        folders[r.folderId] = r;
        return TRUE;
    }
    std::mutex m;
    int callsUnderLock = 0;
    std::vector<CEntryFolderRootRec> roots;
    std::map<INT64, CEntryFolderRec> folders;
    std::map<std::tuple<INT64, INT64, std::string>, INT64> byKey;
};
} // namespace

TEST(AFolderCatalogBinding, catalogsAFolderBelowItsVolumesRootRecord)
{
    ScratchFolder scratch;
    std::string dir = scratch.Folder("album");
    FolderCatalog dm;
    dm.Initialize();
    DirEntryRefCountPtr album = dm.GetDirEntry(W(dir).c_str());
    INT64 id = 0;
    ASSERT_TRUE(album->GetCatalogFolderID(&id, TRUE));
    ASSERT_NE(id, 0);
    const CEntryFolderRec& rec = dm.folders[id];
    EXPECT_EQ(N(rec.name), "album");
    // Walk up the parents: the top one is the volume's root record.
    CEntryFolderRec top = rec;
    int depth = 0;
    while (top.parentId != 0 && depth < 64)
    {
        top = dm.folders[top.parentId];
        ++depth;
    }
    EXPECT_EQ(N(top.name), "\\") << "a volume's root folder is named \\";
    EXPECT_EQ(top.rootId, rec.rootId);
    // Asking again binds nothing new.
    size_t count = dm.folders.size();
    INT64 again = 0;
    EXPECT_TRUE(album->GetCatalogFolderID(&again, TRUE));
    EXPECT_EQ(again, id);
    EXPECT_EQ(dm.folders.size(), count);

    // Sort order: -1 is stored as 0; a stored key below 2 reads back as none.
    CVirtualFolderPtr folder = album->GetFolder();
    EXPECT_TRUE(folder->SetSortOrder(-1, 1));
    EXPECT_EQ(dm.folders[id].sortKey, 0u);
    int key = -1, reverse = 0;
    EXPECT_FALSE(folder->GetSortOrder(&key, &reverse));
    EXPECT_EQ(key, -1);
    EXPECT_EQ(reverse, 0);
    EXPECT_TRUE(folder->SetSortOrder(8, 1));
    EXPECT_TRUE(folder->GetSortOrder(&key, &reverse));
    EXPECT_EQ(key, 8);
    EXPECT_EQ(reverse, 1);
    EXPECT_TRUE(folder->SetFolderFlag(TRUE));
    EXPECT_TRUE(folder->GetFolderFlag());
    EXPECT_EQ(dm.folders[id].flags & 1u, 1u);
    EXPECT_EQ(dm.callsUnderLock, 0) << "no catalog call inside DirEntryLock";
}

TEST(AFolderCatalogBinding, answersTrueWithIdZeroWithoutACatalog)
{
    ScratchFolder scratch;
    CDataManager dm(u"", 0);
    dm.Initialize();
    DirEntryRefCountPtr e = dm.GetDirEntry(W(scratch.Folder("f")).c_str());
    INT64 id = 5;
    EXPECT_TRUE(e->GetCatalogFolderID(&id, FALSE));
    EXPECT_EQ(id, 0);
    CVirtualFolderPtr folder = e->GetFolder();
    EXPECT_FALSE(folder->SetFolderFlag(TRUE)) << "no catalog id";
    EXPECT_FALSE(folder->RenameInCatalog(u"g"));
}

TEST(AFolderFactory, givesEveryThreadTheSameEntryForAPath)
{
    ScratchFolder scratch;
    std::string dir = scratch.Folder("shared");
    for (int i = 0; i < 200; ++i)
        scratch.File("shared/f" + std::to_string(i) + ".jpg");
    CDataManager dm(u"", 0);
    dm.Initialize();
    constexpr int kThreads = 4;
    std::vector<std::vector<DirEntryRefCountPtr>> seen(kThreads);
    std::vector<int> listed(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            DirEntryRefCountPtr folder = dm.GetDirEntry(W(dir).c_str());
            CDirRefTable table;
            if (t % 2 == 0 && !folder->GetFolder().IsNull())
                folder->GetFolder()->GetEntries(folder, &table, 0, TRUE, 0, nullptr, FALSE);
            listed[static_cast<size_t>(t)] = table.GetCount();
            for (int i = 0; i < 200; ++i)
                seen[static_cast<size_t>(t)].push_back(
                    dm.GetDirEntry(W(dir + "/f" + std::to_string(i) + ".jpg").c_str()));
        });
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(listed[static_cast<size_t>(t)], t % 2 == 0 ? 200 : 0);
        for (int i = 0; i < 200; ++i)
            EXPECT_TRUE(seen[static_cast<size_t>(t)][static_cast<size_t>(i)] == seen[0][static_cast<size_t>(i)])
                << t << " " << i;
    }
}

} // namespace catalog_binding_test
