// A renamed entry stays the one entry of its file: the manager's caches hand
// it out by its new path (with a folder factory or without one), its old path
// gives another entry, and the entries below a renamed folder follow it.
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace entry_rename_test {

TEST(ARenamedEntry, isHandedOutByItsNewPathAndNoSecondEntryIsMade)
{
    struct Case
    {
        bool factory;
        bool folder;
    };
    const Case cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.factory ? "factory " : "no factory ") + (c.folder ? "folder" : "file"));
        ScratchFolder scratch;
        CDataManager dm(u"", 0);
        if (c.factory)
            dm.Initialize();
        const std::string oldPath = c.folder ? scratch.Folder("Photo") : scratch.File("Photo.jpg");
        const std::string newPath = scratch.Path(c.folder ? "Holiday" : "Holiday.jpg");
        if (c.folder)
            scratch.File("Photo/inside.jpg");
        DirEntryRefCountPtr entry = dm.GetDirEntry(W(oldPath).c_str());
        ASSERT_FALSE(entry.IsNull());
        const DirEntryRefCountPtr child =
            c.folder && c.factory ? dm.GetDirEntry(W(oldPath + "/inside.jpg").c_str(), entry) : DirEntryRefCountPtr();
        std::filesystem::rename(oldPath, newPath);
        const std::u16string name = W(std::filesystem::path(newPath).filename().string());
        dm.RenameEntry(entry, name.c_str(), W(newPath).c_str());

        EXPECT_EQ(N(entry->GetPath(FALSE)), newPath);
        const DirEntryRefCountPtr again = dm.GetDirEntry(W(newPath).c_str());
        EXPECT_EQ(again.GetSafe(), entry.GetSafe()) << "the same entry by its new path";
        EXPECT_EQ(again->GetUniqueID(), entry->GetUniqueID());
        const DirEntryRefCountPtr old = dm.GetDirEntry(W(oldPath).c_str());
        EXPECT_NE(old.GetSafe(), entry.GetSafe()) << "the old path is another file's";
        EXPECT_EQ(N(old->GetPath(FALSE)), oldPath);
        if (!child.IsNull())
        {
            EXPECT_EQ(N(child->GetPath(FALSE)), newPath + "/inside.jpg");
            EXPECT_EQ(dm.GetDirEntry(W(newPath + "/inside.jpg").c_str()).GetSafe(), child.GetSafe());
        }
    }
}

} // namespace entry_rename_test
