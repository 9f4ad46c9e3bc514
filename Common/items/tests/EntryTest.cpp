/*
 * Exercises directory entries and the managers that make them, on real files in a scratch folder
 * or on entries built by hand where no file is needed. An entry gets its path from its asset, its
 * standing from its kind and parent, and its folder object from the manager on demand, so most
 * tests build a manager first, then entries, then compare answers before and after a change. Hooks
 * such as the icon maker, the text loader, the password cache remover and the manager factory
 * outlive a single manager. A test that installs one therefore takes it out again before it ends,
 * or later tests would run with it.
 */
#include "Common/items/DataManager.h"
#include "Common/items/DataManagerHolder.h"
#include "Common/items/DeleteOperationTable.h"
#include "Common/items/DirEntry.h"
#include "Common/items/VirtualFolder.h"
#include "Common/items/DirRefTable.h"
#include "Common/foundation/TextConvert.h"
#include "Common/items/FileTypes.h"
#include "Platform/windows/Resource.h"
#include "RecordValues.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include <fstream>

namespace entry_test {

namespace
{
// Builds the entry directly instead of asking the manager for it, so kind and parent are exactly
// what the test passes and the path need not exist on disk. Each call makes a new asset and a new
// entry, even for a path used before.
DirEntryRefCountPtr MakeKind(CDataManager& dm, const char16_t* path, int kind, const DirEntryRefCountPtr& parent = {})
{
    return DirEntryRefCountPtr(new CDirEntry(CAssetPtr(new CAsset(path, &dm)), nullptr, parent, &dm, 7, kind, nullptr));
}

// The untranslated <comment> of a type as xmllint reads it from the
// database, or empty when xmllint is missing.
std::string PeerTypeName(const std::string& type)
{
    // local-name() matches the element whatever its XML namespace, and not(@*) takes the comment
    // without attributes, which leaves out the translations marked with xml:lang. For image/jpeg
    // the file read is /usr/share/mime/image/jpeg.xml. Error output is dropped, so a missing tool
    // or file just gives no text.
    std::string command = "xmllint --xpath \"string(//*[local-name()='comment'][not(@*)])\" /usr/share/mime/" + type +
                          ".xml 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        // One pass reads at most 255 characters, so a longer text is joined from several passes.
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        // The exit status is not looked at: a failed command shows as empty output, which the
        // caller takes as "nothing to compare with".
        pclose(pipe);
    }
    // The tool ends its output with a line break that is no part of the name; left in, it would
    // make the comparison fail.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}
} // namespace

TEST(AnEntryKind, decidesItsTestsAndWhatItInherits)
{
    CDataManager dm(u"", 0);
    DirEntryRefCountPtr desktop = MakeKind(dm, u"/desk", 1);
    // Computer hangs below the desktop here, so an entry on a drive has the desktop among its
    // ancestors and still must not count as under it.
    DirEntryRefCountPtr computer = MakeKind(dm, u"/comp", 2, desktop);
    DirEntryRefCountPtr docs = MakeKind(dm, u"/docs", 7, desktop);
    DirEntryRefCountPtr inDocs = MakeKind(dm, u"/docs/a", 0, docs);
    DirEntryRefCountPtr onDrive = MakeKind(dm, u"/mnt/a", 0, computer);
    DirEntryRefCountPtr online = MakeKind(dm, u"/online", 13);

    EXPECT_TRUE(inDocs->IsUnderDesktop());
    EXPECT_TRUE(inDocs->IsUnderDocuments());
    EXPECT_FALSE(onDrive->IsUnderDesktop()); // Computer stops the inheritance
    EXPECT_TRUE(onDrive->IsUnderComputer());
    EXPECT_FALSE(onDrive->IsUnderNetwork());
    // The tag comes from the nearest special ancestor: the chain is /docs/a, then /docs (7), then
    // /desk (1), and the answer is 7, not 1.
    EXPECT_EQ(inDocs->GetRootTag(), 7);
    // These entries have no parent, so each answer depends on the kind alone. Kinds 7, 9 and 11,
    // for example, are containers yet have no subfolders by this test and still count as ordinary
    // locations.
    for (int kind = 0; kind <= 14; ++kind)
    {
        DirEntryRefCountPtr e = MakeKind(dm, u"/k", kind);
        bool container = kind == 1 || kind == 2 || kind == 3 || kind == 7 || kind == 9 || kind == 11 || kind == 14;
        EXPECT_EQ(e->IsContainerKind() != 0, container) << kind;
        EXPECT_EQ(e->IsOnlineRootEntry() != 0, kind == 13) << kind;
        EXPECT_EQ(e->HasSubfolders() != 0, kind >= 1 && kind <= 3) << kind;
        EXPECT_EQ(e->IsOrdinaryLocation() != 0, !(kind == 1 || kind == 2 || kind == 3 || kind == 14)) << kind;
    }
    EXPECT_TRUE(online->IsOnlineRootEntry());
    // An item the shell cannot name is ordinary only inside an archive or on
    // a catalogued disc.
    EXPECT_FALSE(MakeKind(dm, u"not/absolute", 0)->IsOrdinaryLocation());
    // A parent under Documents does not help: the path itself is not absolute, and the parent is
    // neither an archive nor a catalogued disc.
    EXPECT_FALSE(MakeKind(dm, u"not/absolute", 0, inDocs)->IsOrdinaryLocation());
}

TEST(AnEntryName, hidesAKnownExtensionOnlyWhenTheSettingSaysSo)
{
    ScratchFolder scratch;
    CDataManager dm(u"", 0);
    // The setting belongs to one manager, which is why the second half of the test can use another
    // manager that was never told to hide anything.
    dm.SetHideKnownExtensions(true);
    struct Case
    {
        // The extension is matched without regard to case (JPG), a program keeps its extension
        // even with hiding on, an unknown extension stays, and a name without one is left whole.
        const char* file;
        const char* shown;
    } cases[] = {{"Photo.JPG", "Photo"}, {"Setup.exe", "Setup.exe"}, {"notes.zzqx", "notes.zzqx"}, {"README", "README"}};
    for (const Case& c : cases)
        EXPECT_EQ(N(dm.GetDirEntry(W(scratch.File(c.file)).c_str())->GetDisplayName()), c.shown) << c.file;

    CDataManager showing(u"", 0);
    EXPECT_EQ(N(showing.GetDirEntry(W(scratch.Path("Photo.JPG")).c_str())->GetDisplayName()), "Photo.JPG");
}

// The folders a plain folder lists are named by their last path part (no
// known extension hidden) before any folder object is made for them, and
// keep that name once one is; a file beside them still hides its extension.
TEST(AnEntryName, ofAFolderListedInAPlainFolderNeedsNoFolderOfItsOwn)
{
    ScratchFolder scratch;
    scratch.Folder("trip");
    scratch.Folder("trip/Day 1");
    scratch.Folder("trip/Scans.jpg");
    scratch.File("trip/Photo.JPG");
    CDataManager dm(u"", 0);
    // The folder factory comes with this call; listing the entries of "trip" below needs the
    // folder object it makes.
    dm.Initialize();
    dm.SetHideKnownExtensions(true);
    DirEntryRefCountPtr trip = dm.GetDirEntry(W(scratch.Path("trip")).c_str());
    CDirRefTable listed;
    ASSERT_TRUE(trip->GetEntries(&listed, 0, nullptr, FALSE));
    ASSERT_EQ(trip->GetFolderKind(), FOLDER_FILE);
    std::map<std::string, DirEntryRefCountPtr> byName;
    // Cutting off the scratch path up to and including "trip/" leaves the bare file name as the
    // key, so the checks do not depend on the order of the listing.
    for (int i = 0; i < listed.GetCount(); ++i)
        byName[N(listed.GetAt(i)->GetPath(FALSE)).substr(scratch.Path("trip/").size())] = listed.GetAt(i);
    ASSERT_EQ(byName.size(), 3u);
    const struct
    {
        const char* name;
        const char* shown;
        bool folder;
    } cases[] = {{"Day 1", "Day 1", true}, {"Scans.jpg", "Scans.jpg", true}, {"Photo.JPG", "Photo", false}};
    for (const auto& c : cases)
    {
        const DirEntryRefCountPtr& e = byName[c.name];
        // Looking up a missing name in the map inserts a null handle, so this stops the test
        // before the handle is used.
        ASSERT_FALSE(e.IsNull()) << c.name;
        EXPECT_TRUE(e->HasNoFolder()) << c.name;
        EXPECT_EQ(N(e->GetDisplayName()), c.shown) << c.name;
        // Asked a second time because naming the entry is the step that could have made a folder;
        // the check before it only shows the starting state.
        EXPECT_TRUE(e->HasNoFolder()) << c.name << ": named without a folder made";
        if (!c.folder)
            continue;
        e->SetDisplayName(u"");
        // Asking for the kind makes the folder object, so the name compared next is found with a
        // folder present. The order of these two lines matters.
        EXPECT_EQ(e->GetFolderKind(), FOLDER_FILE) << c.name;
        EXPECT_EQ(N(e->GetDisplayName()), c.shown) << c.name << ": the same name through its folder";
    }
}

TEST(AnEntryName, isForgottenWhenThePathChanges)
{
    ScratchFolder scratch;
    CDataManager dm(u"", 0);
    DirEntryRefCountPtr e = dm.GetDirEntry(W(scratch.File("a.jpg")).c_str());
    EXPECT_EQ(N(e->GetDisplayName()), "a.jpg");
    e->SetDisplayName(u"custom");
    EXPECT_EQ(N(e->GetDisplayName()), "custom");
    // Only the entry is told of the new path; the file on disk keeps its name. Both the kept name
    // and the custom one must give way to the new path's name.
    e->Rename(u"b.png", W(scratch.Path("b.png")).c_str(), nullptr);
    EXPECT_EQ(N(e->GetDisplayName()), "b.png");
    MetadataValue v;
    CWideString name;
    // The name is also read as a metadata field, so that this second way to it cannot go on giving
    // the old name.
    ASSERT_TRUE(e->GetMetadataValue(4, v, 0, 1));
    ASSERT_TRUE(v.GetString(name));
    EXPECT_EQ(N(name), "b.png");
}

TEST(AnEntryType, isNamedFromTheTypeDatabase)
{
    ScratchFolder scratch;
    CDataManager dm(u"", 0);
    struct Case
    {
        const char* file;
        const char* type;
    } cases[] = {{"a.jpg", "image/jpeg"}, {"b.PNG", "image/png"}, {"c.tiff", "image/tiff"}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(N(GetMimeTypeForName(W(c.file).c_str())), c.type) << c.file;
        std::string peer = PeerTypeName(c.type);
        DirEntryRefCountPtr e = dm.GetDirEntry(W(scratch.File(c.file)).c_str());
        EXPECT_FALSE(N(e->GetTypeName()).empty()) << c.file;
        // The comparison with the database runs only when the tool gave a text; without it the
        // test still requires that the type name is not empty.
        if (!peer.empty())
        {
            EXPECT_EQ(N(e->GetTypeName()), peer) << c.file;
        }
    }
    EXPECT_EQ(N(GetMimeTypeForName(u"x.zzqx")), "");
    // A string that is no type name, but would lead out of the database folder if pasted into a
    // path, must give an empty name.
    EXPECT_EQ(N(GetMimeTypeName(u"../../etc/passwd")), "");
}

TEST(AnEntryIcon, isSharedPerExtensionAndOwnedForProgramsAndFolders)
{
    // A lambda used as a plain function pointer cannot capture, so the counters are static. They
    // are set back to zero on the next line because statics keep their values when the test is
    // repeated in one process.
    static int made = 0, destroyed = 0;
    made = destroyed = 0;
    // Each handle is just the running number, 1, 2, 3, so handles are never null and two icons
    // made separately always differ.
    CDataManager::SetIconMaker([](const WCHAR*, int) { return reinterpret_cast<HICON>(static_cast<intptr_t>(++made)); },
                               [](HICON) { ++destroyed; });
    ScratchFolder scratch;
    {
        // The manager lives in an inner block so that its end, which gives up the shared icons,
        // comes before the last count of destroyed ones.
        CDataManager dm(u"", 0);
        DirEntryRefCountPtr a = dm.GetDirEntry(W(scratch.File("a.jpg")).c_str());
        DirEntryRefCountPtr b = dm.GetDirEntry(W(scratch.File("b.jpg")).c_str());
        DirEntryRefCountPtr folder = dm.GetDirEntry(W(scratch.Folder("sub")).c_str());
        HICON ia = a->GetIcon(TRUE, FALSE);
        ASSERT_NE(ia, nullptr);
        EXPECT_EQ(b->GetIcon(TRUE, FALSE), ia);
        // Two .jpg entries asked for their icon and the maker ran once: the second got the shared
        // one. The folder then brings the count to 2 with an icon of its own.
        EXPECT_EQ(made, 1);
        EXPECT_NE(folder->GetIcon(TRUE, FALSE), nullptr);
        EXPECT_EQ(made, 2);
        EXPECT_EQ(N(a->GetIconName()), N(GetMimeTypeIconName(u"image/jpeg")));
        EXPECT_EQ(N(folder->GetIconName()), "folder");
        EXPECT_EQ(a->GetIconIndex(FALSE, FALSE), b->GetIconIndex(FALSE, FALSE));
        EXPECT_NE(a->GetIconIndex(FALSE, FALSE), folder->GetIconIndex(FALSE, FALSE));
        EXPECT_EQ(N(GetIconNameAt(a->GetIconIndex(FALSE, FALSE))), N(a->GetIconName()));

        // Same extension after a rename: the icon stays; another: asked again.
        a->SetPath(W(scratch.Path("c.jpg")).c_str());
        // From a.jpg to c.jpg the extension is unchanged, so the count stays at 2; the move to
        // c.png below needs a new shared icon and brings it to 3.
        EXPECT_EQ(a->GetIcon(TRUE, FALSE), ia);
        EXPECT_EQ(made, 2);
        a->SetPath(W(scratch.Path("c.png")).c_str());
        HICON png = a->GetIcon(TRUE, FALSE);
        EXPECT_EQ(made, 3);
        EXPECT_NE(png, ia);
        folder.Release();
        EXPECT_EQ(destroyed, 1); // the folder entry went with its last outside handle, its own icon with it
    }
    EXPECT_EQ(destroyed, 3); // the folder's own icon and the two shared ones
    // The maker is set for all managers, so it is taken out only after this test's manager is gone
    // and its icons have been destroyed through it.
    CDataManager::SetIconMaker(nullptr, nullptr);
}

TEST(AnEntryValue, ofAShortcutComesFromItsTargetExceptTheFileFacts)
{
    ScratchFolder scratch;
    CDataManager dm(u"", 0);
    // The target is made 3000 bytes long, far more than the few lines of the shortcut file, so the
    // size read later tells which of the two files was measured.
    std::string target = scratch.File("t.jpg", std::string(3000, 'x'));
    ASSERT_EQ(symlink(target.c_str(), scratch.Path("s.jpg").c_str()), 0);
    scratch.File("s.desktop", "[Desktop Entry]\nType=Link\nURL=file://" + target + "\n");
    DirEntryRefCountPtr t = dm.GetDirEntry(W(target).c_str());
    // The width is put into the target's record alone; reading 640 through the shortcut can then
    // only mean that the value was fetched from the target.
    SetRecordNumber(t, 44, 640);
    DirEntryRefCountPtr s = dm.GetDirEntry(W(scratch.Path("s.desktop")).c_str());
    MetadataValue v;
    int width = 0;
    double size = 0;
    CWideString name;
    ASSERT_TRUE(s->GetMetadataValue(44, v, 0, 1));
    ASSERT_TRUE(v.GetInteger(&width));
    EXPECT_EQ(width, 640);
    ASSERT_TRUE(s->GetMetadataValue(8, v, 0, 1));
    ASSERT_TRUE(v.GetDouble(&size));
    EXPECT_LT(size, 3000); // the shortcut file's own size
    ASSERT_TRUE(s->GetMetadataValue(4, v, 0, 1));
    ASSERT_TRUE(v.GetString(name));
    // The name is the shortcut's own without its extension, "s" and not "t": name and size are
    // facts of the file itself.
    EXPECT_EQ(N(name), "s");
    EXPECT_EQ(s->GetAssetID(0), 0);
}

TEST(ADeleteTable, tellsItsKindAndIgnoresAppendsFromItself)
{
    CDataManager dm(u"", 0);
    // Both handles are declared before the tables and so outlive them, which matters for the table
    // that only refers to a handle.
    DirEntryRefCountPtr a = MakeKind(dm, u"/a", 0), b = MakeKind(dm, u"/b", 0);
    CDirEntryDeleteOperationTable entries;
    CFileOpFileDeleteOperationTable files;
    EXPECT_EQ(entries.GetKind(), 1);
    EXPECT_EQ(files.GetKind(), 0);

    entries.Add(a);
    entries.Add(DirEntryRefCountPtr());
    // The null handle was dropped without a slot. The one entry now has two references, the test's
    // and the table's.
    EXPECT_EQ(entries.GetCount(), 1);
    EXPECT_EQ(a.GetRefCount(), 2);
    // Appending a table to itself reports success but adds nothing; copying its rows would have
    // doubled the count to 2.
    EXPECT_TRUE(entries.AppendFrom(&entries, 0));
    EXPECT_EQ(entries.GetCount(), 1);
    EXPECT_TRUE(entries.GetAt(5).IsNull());

    // This table takes the address of a handle, not a handle, so the handle must stay alive and in
    // place as long as the table uses it.
    files.Add(&b);
    files.Add(nullptr);
    EXPECT_EQ(files.GetCount(), 1);
    EXPECT_EQ(b.GetRefCount(), 1); // refers, never owns
    EXPECT_TRUE(files.AppendFrom(&files, 0));
    EXPECT_EQ(files.GetCount(), 1);
    EXPECT_TRUE(files.AppendFrom(&entries, 0));
    EXPECT_EQ(files.GetCount(), 2);
    // The other table holds b and a, while this one holds a already: only b is added, giving 2
    // entries with b at index 1.
    EXPECT_TRUE(entries.AppendFrom(&files, 0));
    EXPECT_EQ(entries.GetCount(), 2);
    EXPECT_TRUE(entries.GetAt(1) == b);
    EXPECT_EQ(b.GetRefCount(), 2);

    CDirRefTable source;
    source.Add(a);
    source.Add(b);
    EXPECT_EQ(entries.AddAll(nullptr), 0);
    // The result is a success flag, not a number: two entries go in and 1 comes back. AddAll also
    // skips no duplicates, so 2 entries become 4 although a and b were both there.
    EXPECT_EQ(entries.AddAll(&source), 1);
    EXPECT_EQ(entries.GetCount(), 4);
}

TEST(ADataManagerHolder, makesOneManagerAndReleasesOnlyItsOwn)
{
    static CDataManager* forgotten;
    forgotten = nullptr;
    SetPasswordCacheRemover([](CDataManager* dm) { forgotten = dm; });
    CDataManagerHolder holder;
    CDataManager* dm = holder.GetDataManager(u"/cat", 3);
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dm->GetCatalogFlag(), 3);
    // Once a manager exists the arguments are ignored: another path and flag still give the first
    // manager, whose flag stays 3.
    EXPECT_EQ(holder.GetDataManager(u"/other", 9), dm);
    CDataManager other(u"/x", 0);
    // A manager the holder did not make is left alone, so the remover is not called and the
    // holder's own manager is still handed out afterwards.
    holder.ReleaseDataManager(&other);
    EXPECT_EQ(forgotten, nullptr);
    EXPECT_EQ(holder.GetDataManager(nullptr, 0), dm);
    holder.ReleaseDataManager(dm);
    // The manager has been released here; its address is only compared, never followed.
    EXPECT_EQ(forgotten, dm);
    CDataManager* fresh = holder.GetDataManager(u"/cat", 0);
    ASSERT_NE(fresh, nullptr);
    // The new manager is told from the old by its flag, 0 instead of 3. Comparing addresses would
    // prove nothing, since the freed memory may be used again.
    EXPECT_EQ(fresh->GetCatalogFlag(), 0);
    SetPasswordCacheRemover(nullptr);
}

namespace
{
// A data manager of the kind an installed factory makes.
class FactoryMadeManager : public CDataManager
{
public:
    using CDataManager::CDataManager;
};
std::atomic<int> g_factoryCalls{0};
// The holder that calls this takes over the new manager. The count shows how often a holder really
// asked for one.
CDataManager* MakeFactoryManager(const WCHAR* catalogPath, int option)
{
    ++g_factoryCalls;
    return new FactoryMadeManager(catalogPath, option);
}
} // namespace

TEST(ADataManagerHolder, makesItsManagerThroughTheInstalledFactoryOnce)
{
    g_factoryCalls = 0;
    SetDataManagerFactory(&MakeFactoryManager);
    {
        CDataManagerHolder holder;
        CDataManager* dm = holder.GetDataManager(u"/cat", 5);
        // The derived class adds nothing, so its run-time type is the only sign that the installed
        // factory made the manager.
        ASSERT_NE(dynamic_cast<FactoryMadeManager*>(dm), nullptr);
        EXPECT_EQ(dm->GetCatalogFlag(), 5);
        EXPECT_EQ(holder.GetDataManager(u"/cat", 5), dm);
        EXPECT_EQ(g_factoryCalls.load(), 1);
        EXPECT_NE(dm->GetFolderFactory(), nullptr) << "the holder starts what the factory made";
    }
    SetDataManagerFactory(nullptr);
    CDataManagerHolder plain;
    CDataManager* dm = plain.GetDataManager(u"/cat", 0);
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dynamic_cast<FactoryMadeManager*>(dm), nullptr);
    // The count is still 1 from the block above: with the factory taken out, the holder made a
    // plain manager without calling it.
    EXPECT_EQ(g_factoryCalls.load(), 1);
}

namespace
{
class FixedKindFolder : public CVirtualFolder
{
public:
    explicit FixedKindFolder(int kind) : CVirtualFolder(nullptr, kind) {}
};

// A data manager whose folder factory gives every container a folder of one
// kind and counts the requests.
class FolderGivingManager : public CDataManager
{
public:
    explicit FolderGivingManager(int kind) : CDataManager(u"", 0), kind(kind) {}
    // Stands in for the real folder factory. Kind 0 means a refusal, answered with a null folder;
    // other kinds give a new folder object on each request, so a count above 1 shows that an entry
    // did not keep its folder.
    CVirtualFolderPtr GetFolderForEntry(const WCHAR* root, const WCHAR*, const DirEntryRefCountPtr&, BOOL, int,
                                        const DirEntryRefCountPtr&) override
    {
        ++requests;
        lastRoot = root ? win32::Utf16ToUtf8(root) : "";
        return kind ? CVirtualFolderPtr(new FixedKindFolder(kind)) : CVirtualFolderPtr();
    }
    int kind;
    int requests = 0;
    std::string lastRoot;
};
} // namespace

TEST(AnEntryFolder, isAskedForOnlyForContainersAndKeptOnceMade)
{
    ScratchFolder scratch;
    FolderGivingManager dm(2);
    DirEntryRefCountPtr picture = dm.GetDirEntry(W(scratch.File("p.jpg")).c_str());
    EXPECT_FALSE(picture->EnsureFolder());
    // A picture is no container, so the refusal comes from the entry itself and the manager is
    // never asked.
    EXPECT_EQ(dm.requests, 0);
    EXPECT_EQ(picture->GetFolderKind(), 0);

    DirEntryRefCountPtr folder = dm.GetDirEntry(W(scratch.Folder("sub")).c_str());
    EXPECT_TRUE(folder->HasNoFolder());
    EXPECT_TRUE(folder->EnsureFolder());
    EXPECT_TRUE(folder->EnsureFolder());
    // Two calls, one request: the second found the folder kept by the entry.
    EXPECT_EQ(dm.requests, 1);
    EXPECT_EQ(dm.lastRoot, scratch.Path("sub"));
    EXPECT_EQ(folder->GetFolderKind(), 2);
    EXPECT_FALSE(folder->IsArchiveFolder(FALSE));
}

TEST(AnEntryFolder, thatTheFactoryRefusesIsAskedForAgain)
{
    ScratchFolder scratch;
    FolderGivingManager dm(0);
    DirEntryRefCountPtr folder = dm.GetDirEntry(W(scratch.Folder("sub")).c_str());
    EXPECT_FALSE(folder->EnsureFolder());
    EXPECT_FALSE(folder->EnsureFolder());
    // A refusal is not remembered, so each call asks again and a folder that becomes available
    // later can still be had.
    EXPECT_EQ(dm.requests, 2);
    EXPECT_TRUE(folder->HasNoFolder());
}

TEST(AnEntryFolder, namesTheEntryByItsKind)
{
    ScratchFolder scratch;
    std::string sub = scratch.Folder("Holiday");
    struct Case
    {
        int folderKind;
        std::string shown;
    } cases[] = {{2, "Holiday"}, {6, "Holiday"}, {5, sub}, {1, "Holiday"}};
    for (const Case& c : cases)
    {
        // A new manager for each case gives a new entry too; otherwise the name kept from the case
        // before could be shown again. Only kind 5 shows the whole path, the others the last part.
        FolderGivingManager dm(c.folderKind);
        EXPECT_EQ(N(dm.GetDirEntry(W(sub).c_str())->GetDisplayName()), c.shown) << c.folderKind;
    }
}

TEST(AnEntryFolder, ofTheNullKindWithoutASeparatorIsShownAsAQuestionMark)
{
    FolderGivingManager dm(6);
    // The path has no separator, so there is no last part to show. The same kind 6 with a path
    // ending in "/Holiday" is shown as "Holiday".
    DirEntryRefCountPtr root = dm.GetDirEntry(u"vor root");
    EXPECT_TRUE(root->IsFolder(FALSE, FALSE, FALSE));
    EXPECT_EQ(N(root->GetDisplayName()), "?");
}

TEST(AnEntryPath, fitsACallerBufferOnlyWhenShorterThanTheLimit)
{
    CDataManager dm(u"", 0);
    WCHAR buffer[MAX_PATH];
    std::u16string shortPath = u"/pictures/a.jpg";
    // With the leading slash this is MAX_PATH + 1 characters, too long for the buffer even before
    // the closing zero.
    std::u16string longPath = u"/" + std::u16string(MAX_PATH, u'x');
    EXPECT_TRUE(MakeKind(dm, shortPath.c_str(), 0)->GetPathBuffer(buffer));
    EXPECT_EQ(std::u16string(buffer), shortPath);
    EXPECT_FALSE(MakeKind(dm, longPath.c_str(), 0)->GetPathBuffer(buffer));
    EXPECT_FALSE(MakeKind(dm, shortPath.c_str(), 0)->GetPathBuffer(nullptr));
}

TEST(AnEntryLocalPath, followsAShortcutOnlyWhenAsked)
{
    ScratchFolder scratch;
    CDataManager dm(u"", 0);
    std::string target = scratch.File("t.jpg");
    ASSERT_EQ(symlink(target.c_str(), scratch.Path("s.jpg").c_str()), 0);
    DirEntryRefCountPtr s = dm.GetDirEntry(W(scratch.Path("s.jpg")).c_str());
    CWideString out;
    // Mode 2 gives the link's target, mode 0 the path of the link itself; both succeed, so only
    // the text tells them apart.
    ASSERT_TRUE(s->GetLocalPath(out, 2));
    EXPECT_EQ(N(out), target);
    ASSERT_TRUE(s->GetLocalPath(out, 0));
    EXPECT_EQ(N(out), scratch.Path("s.jpg"));
}

// The shipped texts of the item library, read as the programs read them.
TEST(AnEntryText, formatsOrientationAndKilobytesThroughTheLanguageTexts)
{
    SetStringResourceLoader(&LoadStringW);
    ScratchFolder scratch;
    CDataManager dm(u"", 0);
    struct Case
    {
        // Kilobytes are rounded up: 1 byte and 1024 bytes both give 1 KB, 1025 bytes give 2 KB,
        // and only an empty file gives 0 KB. A picture is landscape only when wider than high, so
        // 5 by 5 counts as portrait.
        const char* name;
        size_t bytes;
        int width, height;
        const char* orientation;
        const char* size;
    } cases[] = {{"a.jpg", 0, 4, 3, "Landscape", "0 KB"},
                 {"b.jpg", 1, 3, 4, "Portrait", "1 KB"},
                 {"c.jpg", 1024, 5, 5, "Portrait", "1 KB"},
                 {"d.jpg", 1025, 6, 5, "Landscape", "2 KB"}};
    for (const Case& c : cases)
    {
        DirEntryRefCountPtr e = dm.GetDirEntry(W(scratch.File(c.name, std::string(c.bytes, 'x'))).c_str());
        EXPECT_EQ(N(e->GetOrientationText(0)), "") << c.name; // no dimensions yet
        SetRecordNumber(e, 44, c.width);
        SetRecordNumber(e, 41, c.height);
        EXPECT_EQ(N(e->GetOrientationText(0)), c.orientation) << c.name;
        EXPECT_EQ(N(e->GetFileSizeText(0)), c.size) << c.name;
        // The dimensions are the asset's text of the picture's size: a file
        // that does not open as a picture has none, whatever the fields hold.
        EXPECT_EQ(N(e->GetDimensionsText(0)), "") << c.name;
    }
    SetStringResourceLoader(nullptr);
}

// The hidden test of a list's entries (load policy 1) reads no file when
// the entry's row holds the flag, as a catalog row read with it does, and
// reads the file once otherwise; policy 3 reads the file.
TEST(AnEntryHiddenFlag, isTheRowsWhenTheRowHoldsItAndTheFilesOtherwise)
{
    ScratchFolder scratch;
    CDataManager dm(u"", 0);
    DirEntryRefCountPtr plain = dm.GetDirEntry(W(scratch.File("plain.jpg")).c_str());
    DirEntryRefCountPtr dotted = dm.GetDirEntry(W(scratch.File(".dotted.jpg")).c_str());
    // This first question also makes the entry keep the file's answer, which the checks after the
    // change to the .hidden file rely on.
    EXPECT_FALSE(plain->IsHidden(1));
    EXPECT_TRUE(dotted->IsHidden(1));
    // The row says hidden, the file does not.
    DirEntryRefCountPtr marked = dm.GetDirEntry(W(scratch.File("marked.jpg")).c_str());
    ASSERT_TRUE(marked->GetAsset()->SetHidden(true, /*mode=*/2));
    EXPECT_TRUE(marked->IsHidden(1));
    EXPECT_FALSE(marked->IsHidden(3));
    // Read once: the file's answer stands until the file is read again.
    std::ofstream(scratch.Path(".hidden")) << "plain.jpg\n";
    EXPECT_FALSE(plain->IsHidden(1));
    EXPECT_TRUE(plain->IsHidden(3)) << "listed in .hidden now";
    // The forced read just before replaced the kept answer, so policy 1 now says hidden as well.
    EXPECT_TRUE(plain->IsHidden(1));
}

// The read-only test the catalog page asks of every selected entry (load
// policy 0) reads no file when the entry's row holds the mark, as a catalog
// row read with it does; a row without it leaves the answer to the file;
// policy 3 reads the file.
TEST(AnEntryReadOnlyMark, isTheRowsWhenTheRowHoldsItAndTheFilesOtherwise)
{
    ScratchFolder scratch;
    CDataManager dm(u"", 0);
    const std::string lockedPath = scratch.File("locked.jpg");
    // Without an option this call replaces the whole mode, leaving 0440: no write bit for anyone,
    // which is what makes the file read-only.
    std::filesystem::permissions(lockedPath, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    DirEntryRefCountPtr locked = dm.GetDirEntry(W(lockedPath).c_str());
    DirEntryRefCountPtr plain = dm.GetDirEntry(W(scratch.File("plain.jpg")).c_str());
    EXPECT_TRUE(locked->IsReadOnly(0)) << "no mark in the row: the file's";
    EXPECT_FALSE(plain->IsReadOnly(0));
    // The row says read-only, the file does not; and the other way round.
    DirEntryRefCountPtr marked = dm.GetDirEntry(W(scratch.File("marked.jpg")).c_str());
    ASSERT_TRUE(marked->GetAsset()->SetReadOnly(true, /*mode=*/2));
    // Mode 2 changes the row and not the file: the forced reads below still find "marked" writable
    // and "locked" read-only.
    ASSERT_TRUE(locked->GetAsset()->SetReadOnly(false, /*mode=*/2));
    EXPECT_TRUE(marked->IsReadOnly(0));
    EXPECT_FALSE(locked->IsReadOnly(0));
    EXPECT_FALSE(marked->IsReadOnly(3));
    EXPECT_TRUE(locked->IsReadOnly(3));
    std::filesystem::permissions(lockedPath, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

TEST(AnEntryAttribute, isWrittenToTheFileAndReadBack)
{
    ScratchFolder scratch;
    CDataManager dm(u"", 0);
    DirEntryRefCountPtr e = dm.GetDirEntry(W(scratch.File("f.jpg")).c_str());
    EXPECT_FALSE(e->IsReadOnly(0));
    EXPECT_TRUE(e->SetReadOnly(TRUE));
    EXPECT_TRUE(e->IsReadOnly(0));
    EXPECT_TRUE(e->SetReadOnly(FALSE));
    EXPECT_FALSE(e->IsReadOnly(0));
    EXPECT_FALSE(e->IsHidden(0));
    EXPECT_TRUE(e->SetHidden(TRUE));
    EXPECT_TRUE(e->IsHidden(0));

    EXPECT_TRUE(e->CopyFileTo(W(scratch.Path("copy.jpg")).c_str()));
    EXPECT_TRUE(std::filesystem::exists(scratch.Path("copy.jpg")));

    // A path with no file still gives an entry; it is the operations on it that report failure,
    // not the lookup.
    DirEntryRefCountPtr gone = dm.GetDirEntry(W(scratch.Path("missing.jpg")).c_str());
    EXPECT_FALSE(gone->SetReadOnly(TRUE));
    EXPECT_FALSE(gone->Exists(TRUE, FALSE));
    EXPECT_FALSE(gone->CopyFileTo(W(scratch.Path("x.jpg")).c_str()));
    double size = 0;
    EXPECT_FALSE(gone->GetFileSize(&size, 0));
}

TEST(AnEntryIdentity, comparesUniqueIdsAndAssets)
{
    CDataManager dm(u"", 0);
    CAssetPtr shared(new CAsset(u"/same.jpg", &dm));
    DirEntryRefCountPtr a(new CDirEntry(shared, nullptr, {}, &dm, nullptr));
    // Two entries built on one asset have different unique IDs, so they are not the same entry
    // although they share their asset. A copied handle, by contrast, refers to the very same
    // entry.
    DirEntryRefCountPtr b(new CDirEntry(shared, nullptr, {}, &dm, nullptr));
    DirEntryRefCountPtr c = MakeKind(dm, u"/other.jpg", 0);
    DirEntryRefCountPtr copy = a;
    EXPECT_TRUE(a->IsSameEntry(copy));
    EXPECT_FALSE(a->IsSameEntry(b));
    EXPECT_FALSE(a->IsSameEntry(DirEntryRefCountPtr()));
    EXPECT_TRUE(a->HasSameAsset(b));
    EXPECT_FALSE(a->HasSameAsset(c));
    EXPECT_EQ(shared->GetRegisteredEntry(), a.Get()); // the first entry registered stays
    std::string line = N(a->FormatDebugText());
    EXPECT_EQ(line, "/same.jpg  UniqueID = " + std::to_string(a->GetUniqueID()) +
                        "  AssetUniqueID = " + std::to_string(shared->GetUniqueID()) + "  AssetID = 0\r\n");
}

} // namespace entry_test
