// The private folders end to end: a store made with a password, a folder of
// three JPEGs moved in, locked and unlocked again, read back by the zip
// plug-in and by 7-Zip (Info-ZIP's unzip reads no AES), restored by the
// restore records; the store's files never hold the password.
#include "ArchiveFolderFixture.h"

#include "Common/foundation/SecretText.h"
#include "Common/items/FileOperation.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/PrivateFolders.h"
#include "Common/items/SelectionProperties.h"
#include "LoadedItemsTexts.h"

#include <map>

namespace private_folders_test {

namespace
{
using namespace archivefoldertest;

const char* kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples";
const char16_t* kPassword = u"Tr0ub4dor&3 g\u00e9nial";
const char* kPasswordUtf8 = "Tr0ub4dor&3 g\xc3\xa9nial";

class PrivateFolders : public AnArchiveFolder
{
protected:
    void SetUp() override
    {
        if (const char* data = std::getenv("XDG_DATA_HOME"))
            previousData = data;
        ::setenv("XDG_DATA_HOME", home.path.c_str(), 1);
        AnArchiveFolder::SetUp();
        ASSERT_TRUE(texts.Loaded());
        previousPrompts = SetPrivateFolderPrompts(PrivateFolderPrompts{
            .askPassword =
                [this](CSecretText& password, bool& createNew, HWND) {
                    ++passwordPrompts;
                    createNew = false;
                    if (!typed.empty())
                    {
                        password.Assign(typed.front().c_str());
                        typed.erase(typed.begin());
                    }
                },
            .askNewPassword =
                [this](CSecretText& password, HWND) {
                    if (!typedNew.empty())
                    {
                        password.Assign(typedNew.front().c_str());
                        typedNew.erase(typedNew.begin());
                    }
                },
        });
    }
    void TearDown() override
    {
        SetPrivateFolderPrompts(previousPrompts);
        AnArchiveFolder::TearDown();
        previousData ? ::setenv("XDG_DATA_HOME", previousData->c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    }
    CPrivateFolderRoot* Root()
    {
        rootEntry = dm.GetFixedRoot(CFolderFactory::PrivateFolders);
        EXPECT_FALSE(rootEntry.IsNull());
        return rootEntry.IsNull() ? nullptr : dynamic_cast<CPrivateFolderRoot*>(rootEntry->GetFolder().Get());
    }
    // The root with a new store made under kPassword and open; null (the
    // test's failure said) when either went wrong.
    CPrivateFolderRoot* UnlockedNewStore()
    {
        CPrivateFolderRoot* root = Root();
        if (!root)
            return nullptr;
        typedNew = {kPassword};
        root->CreateStore(nullptr);
        EXPECT_TRUE(root->IsUnlocked());
        return root->IsUnlocked() ? root : nullptr;
    }
    std::string Data() const { return home.path + "/Vor Systems/data/"; }
    // A folder "Trip" of three of goexif's camera JPEGs.
    std::string Trip()
    {
        const std::string trip = scratch.Folder("Trip");
        for (const char* name : {"f1-exif.jpg", "f2-exif.jpg", "f3-exif.jpg"})
            fs::copy_file(std::string(kSamples) + "/" + name, trip + "/" + name);
        return trip;
    }
    int Move(CPrivateFolderRoot* root, const std::vector<std::string>& paths)
    {
        CFileOperation operation;
        operation.kind = CFileOperation::kMove;
        operation.targetEntry = rootEntry;
        for (const std::string& p : paths)
            operation.AddEntry(Entry(p));
        return root->PerformFileOperation(&operation, root->GetRootName().c_str(), nullptr, rootEntry, nullptr);
    }
    // Every byte of every file below the folder.
    std::string AllBytes(const std::string& folder)
    {
        std::string bytes;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file())
                bytes += Bytes(e.path().string());
        return bytes;
    }
    // What the root lists, and what each listed folder lists, by name.
    std::vector<std::string> Contents(CPrivateFolderRoot* root)
    {
        CDirRefTable table;
        root->GetEntries(rootEntry, &table, 0, TRUE, 0, nullptr, FALSE);
        std::vector<std::string> names;
        for (int i = 0; i < table.GetCount(); ++i)
        {
            DirEntryRefCountPtr e = table.GetAt(i);
            kept.Add(e);
            names.push_back(N(e->GetFileName()) + (e->IsFolder(FALSE, FALSE, FALSE) ? "/" : ""));
            if (e->IsFolder(FALSE, FALSE, FALSE))
                for (const std::string& inner : Listing(e))
                    names.push_back(N(e->GetFileName()) + "/" + inner);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    ScratchFolder home;
    LoadedItemsTexts texts;
    DirEntryRefCountPtr rootEntry;
    std::vector<std::u16string> typed, typedNew;
    int passwordPrompts = 0;
    PrivateFolderPrompts previousPrompts;
    std::optional<std::string> previousData;
};

TEST_F(PrivateFolders, keepMovedPicturesEncipheredAndShowThemOnlyWithThePassword)
{
    CPrivateFolderRoot* root = Root();
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->IsUnlocked());
    typedNew = {kPassword};
    root->CreateStore(nullptr);
    ASSERT_TRUE(root->IsUnlocked());
    EXPECT_EQ(N(CWideString(root->GetStoreFolder().c_str())), Data() + "1");
    ASSERT_TRUE(fs::exists(Data() + "1/Restore.zip"));

    const std::string trip = Trip();
    const std::string original = Bytes(trip + "/f2-exif.jpg");
    ASSERT_EQ(Move(root, {trip}), 0);
    EXPECT_FALSE(fs::exists(trip)) << "moved, not copied";
    ASSERT_TRUE(fs::exists(Data() + "1/0.zip"));
    const std::vector<std::string> listed = {"Trip/", "Trip/f1-exif.jpg", "Trip/f2-exif.jpg", "Trip/f3-exif.jpg"};
    EXPECT_EQ(Contents(root), listed);

    // 7-Zip reads the archive with the password, finds every member
    // enciphered with AES-256, and the pictures as they were.
    const std::string zip = Data() + "1/0.zip";
    EXPECT_EQ(Sh(std::string("7z t -bd '-p") + kPasswordUtf8 + "' '" + zip + "'"), 0);
    EXPECT_NE(Output("7z l -slt -bd '-p" + std::string(kPasswordUtf8) + "' '" + zip + "'").find("Method = AES-256"),
              std::string::npos);
    EXPECT_NE(Sh("7z t -bd -pwrong '" + zip + "'"), 0);
    const std::string out = scratch.Folder("out");
    ASSERT_EQ(Sh("cd '" + out + "' && 7z x -bd -y '-p" + std::string(kPasswordUtf8) + "' '" + zip + "'"), 0);
    EXPECT_EQ(Bytes(out + "/Trip/f2-exif.jpg"), original);

    // Locked: nothing is listed, and no file under the data folder holds the
    // password in any of the forms it passed through.
    root->Lock();
    EXPECT_FALSE(root->IsUnlocked());
    EXPECT_TRUE(Contents(root).empty());
    const std::string stored = AllBytes(Data());
    EXPECT_EQ(stored.find(kPasswordUtf8), std::string::npos);
    const std::u16string wide = kPassword;
    EXPECT_EQ(stored.find(std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2)),
              std::string::npos);

    // A wrong password is refused (and the question to try again answered
    // no); the right one lists the pictures, which decode.
    typed = {u"not it"};
    retry = false;
    root->Unlock(nullptr);
    EXPECT_FALSE(root->IsUnlocked());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "No private folders open with this password. Do you want to try again?");
    typed = {u"still not", kPassword};
    retry = true;
    root->Unlock(nullptr);
    EXPECT_TRUE(root->IsUnlocked());
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Contents(root), listed);
    DirEntryRefCountPtr archive = root->FindArchiveForPath(root->GetRootName() + u"/Trip/f1-exif.jpg");
    ASSERT_FALSE(archive.IsNull());
    CVirtualFolderPtr folder = archive->GetFolder();
    ASSERT_FALSE(folder.IsNull());
    std::unique_ptr<Image> image(folder->OpenPathImage(W(zip + "/Trip/f1-exif.jpg").c_str(), 0));
    ASSERT_NE(image, nullptr);
    ImageLoadOptions options;
    ASSERT_TRUE(image->Load(options));
    EXPECT_GT(image->GetPageDIB(0)->GetWidth(), 0);

    // The restore record gives the folder the pictures came from.
    EXPECT_EQ(N(CWideString(root->ReadRestoreRecord(u"0.zip").c_str())), scratch.path);
}

// What a selection allows: the folder moved into the private folders, and
// two of its pictures, are private; the same pictures before the move are not.
TEST_F(PrivateFolders, aSelectionInThemIsPrivate)
{
    CPrivateFolderRoot* root = UnlockedNewStore();
    ASSERT_NE(root, nullptr);
    const std::string trip = Trip();
    CSelectionProperties before;
    CDirRefTable outside;
    for (const char* name : {"f1-exif.jpg", "f2-exif.jpg"})
        outside.Add(Entry(trip + "/" + name));
    before.Compute(outside);
    EXPECT_EQ(before.GetCount(), 2);
    EXPECT_FALSE(before.anyPrivate);
    EXPECT_TRUE(before.AllPictures());

    ASSERT_EQ(Move(root, {trip}), 0);
    CDirRefTable top;
    ASSERT_TRUE(root->GetEntries(rootEntry, &top, 0, TRUE, 0, nullptr, FALSE));
    ASSERT_EQ(top.GetCount(), 1);
    const DirEntryRefCountPtr folder = top.GetAt(0);
    ASSERT_EQ(N(folder->GetFileName()), "Trip");
    CDirRefTable inside;
    CVirtualFolderPtr archive = folder->GetFolder();
    ASSERT_FALSE(archive.IsNull());
    ASSERT_TRUE(archive->GetEntries(folder, &inside, 0, TRUE, 0, nullptr, FALSE));
    CDirRefTable two;
    for (int i = 0; i < inside.GetCount(); ++i)
        if (N(inside.GetAt(i)->GetFileName()) != "f3-exif.jpg")
            two.Add(inside.GetAt(i));
    ASSERT_EQ(two.GetCount(), 2);
    struct Case
    {
        const char* what;
        const CDirRefTable* entries;
        int count;
    };
    CDirRefTable justTheFolder;
    justTheFolder.Add(folder);
    for (const Case& c : {Case{"the private folder", &justTheFolder, 1}, Case{"two of its pictures", &two, 2}})
    {
        CSelectionProperties properties;
        properties.Compute(*c.entries);
        EXPECT_EQ(properties.GetCount(), c.count) << c.what;
        EXPECT_TRUE(properties.anyPrivate) << c.what;
    }
}

TEST_F(PrivateFolders, aSecondPasswordMakesASecondStoreAndAPasswordInUseIsRefused)
{
    CPrivateFolderRoot* root = Root();
    ASSERT_NE(root, nullptr);
    typedNew = {u"first"};
    root->CreateStore(nullptr);
    ASSERT_TRUE(root->IsUnlocked());
    root->Lock();
    // "first" opens store 1 already: refused with 17290, then "second".
    typedNew = {u"first", u"second"};
    root->CreateStore(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Private folders with this password exist already. Please choose another password.");
    EXPECT_EQ(N(CWideString(root->GetStoreFolder().c_str())), Data() + "2");
    root->Lock();
    EXPECT_EQ(N(CWideString(root->FindStore(CSecretText(u"first")).c_str())), Data() + "1");
    EXPECT_EQ(N(CWideString(root->FindStore(CSecretText(u"second")).c_str())), Data() + "2");
    EXPECT_TRUE(root->FindStore(CSecretText(u"third")).empty());
}

TEST_F(PrivateFolders, archivesAreNumberedFillingGapsAndTheLastDeleteTakesTheArchive)
{
    CPrivateFolderRoot* root = UnlockedNewStore();
    ASSERT_NE(root, nullptr);
    for (const char* name : {"A", "B", "C"})
    {
        const std::string folder = scratch.Folder(name);
        fs::copy_file(std::string(kSamples) + "/f1-exif.jpg", folder + "/p.jpg");
        ASSERT_EQ(Move(root, {folder}), 0) << name;
    }
    for (const char* zip : {"0.zip", "1.zip", "2.zip"})
        EXPECT_TRUE(fs::exists(Data() + "1/" + zip)) << zip;
    fs::remove(Data() + "1/1.zip");
    const std::string again = scratch.Folder("D");
    fs::copy_file(std::string(kSamples) + "/f1-exif.jpg", again + "/p.jpg");
    ASSERT_EQ(Move(root, {again}), 0);
    EXPECT_TRUE(fs::exists(Data() + "1/1.zip")) << "the gap is filled first";
    EXPECT_EQ(N(CWideString(root->ReadRestoreRecord(u"1.zip").c_str())), scratch.path);

    // Deleting the last item of a private folder deletes its archive: 251.
    DirEntryRefCountPtr archive = root->FindArchiveForPath(root->GetRootName() + u"/D/p.jpg");
    ASSERT_FALSE(archive.IsNull());
    const std::string zip = Data() + "1/1.zip";
    DirEntryRefCountPtr member = Entry(zip + "/D/p.jpg");
    ASSERT_FALSE(member.IsNull());
    CVirtualFolderPtr folder = archive->GetFolder();
    ASSERT_EQ(folder->DeleteItems(member, W(zip + "/D/p.jpg").c_str(), 0, nullptr, nullptr, nullptr), 0);
    DirEntryRefCountPtr d = Entry(zip + "/D");
    ASSERT_EQ(folder->DeleteItems(d, W(zip + "/D").c_str(), 0, nullptr, nullptr, nullptr), 0);
    CFileOperation remove;
    remove.kind = CFileOperation::kDelete;
    remove.targetEntry = archive;
    EXPECT_EQ(root->PerformFileOperation(&remove, nullptr, nullptr, archive, nullptr), PRIVATE_ARCHIVE_DELETED);
    EXPECT_FALSE(fs::exists(zip));
}

TEST_F(PrivateFolders, aMoveThatCannotWriteTheStoreLosesNothing)
{
    CPrivateFolderRoot* root = UnlockedNewStore();
    ASSERT_NE(root, nullptr);
    // "Trip" with one picture is in the store already; the second "Trip"
    // goes into the same archive, which has become read-only.
    const std::string first = scratch.Folder("first");
    fs::create_directory(first + "/Trip");
    fs::copy_file(std::string(kSamples) + "/f1-exif.jpg", first + "/Trip/f1-exif.jpg");
    ASSERT_EQ(Move(root, {first + "/Trip"}), 0);
    const std::string zip = Data() + "1/0.zip";
    const std::string archiveBefore = Bytes(zip);
    const std::string trip = scratch.Folder("Trip");
    for (const char* name : {"f2-exif.jpg", "f3-exif.jpg"})
        fs::copy_file(std::string(kSamples) + "/" + name, trip + "/" + name);
    const std::string before = AllBytes(trip);
    ASSERT_EQ(::chmod(zip.c_str(), 0444), 0);
    ASSERT_EQ(::chmod((Data() + "1").c_str(), 0500), 0);
    const int moved = BoundByModes([&] { return Move(root, {trip}); });
    ::chmod((Data() + "1").c_str(), 0700);
    ::chmod(zip.c_str(), 0644);
    EXPECT_NE(moved, 12345) << "the move ran";
    EXPECT_NE(moved, 0);
    EXPECT_EQ(AllBytes(trip), before) << "every picture is still where it was";
    for (const char* name : {"f2-exif.jpg", "f3-exif.jpg"})
        EXPECT_TRUE(fs::exists(trip + "/" + name)) << name;
    EXPECT_EQ(Bytes(zip), archiveBefore);
    EXPECT_EQ(Contents(root), (std::vector<std::string>{"Trip/", "Trip/f1-exif.jpg"}));
}

TEST_F(PrivateFolders, namesWithCharactersTheArchiveCannotHoldAreRefusedBeforeAnythingMoves)
{
    CPrivateFolderRoot* root = Root();
    ASSERT_NE(root, nullptr);
    typedNew = {kPassword};
    root->CreateStore(nullptr);
    const std::string odd = scratch.Folder("What?");
    scratch.File("What?/x.jpg", "x");
    EXPECT_EQ(Move(root, {odd}), PRIVATE_BAD_NAME);
    EXPECT_TRUE(fs::exists(odd + "/x.jpg"));
    EXPECT_FALSE(fs::exists(Data() + "1/0.zip"));
}
} // namespace

namespace
{
// The listed entry of that name, or an empty handle.
DirEntryRefCountPtr Kept(const CDirRefTable& kept, const std::string& name)
{
    for (int i = 0; i < kept.GetCount(); ++i)
        if (N(kept.GetAt(i)->GetFileName()) == name)
            return kept.GetAt(i);
    return {};
}
} // namespace

TEST_F(PrivateFolders, moveThePicturesBackWhereTheRestoreRecordsSayTheyCameFrom)
{
    CPrivateFolderRoot* root = UnlockedNewStore();
    ASSERT_NE(root, nullptr);
    const std::string trip = Trip();
    fs::create_directory(trip + "/Day2");
    fs::rename(trip + "/f3-exif.jpg", trip + "/Day2/f3-exif.jpg");
    std::map<std::string, std::string> originals;
    for (const char* name : {"f1-exif.jpg", "f2-exif.jpg", "Day2/f3-exif.jpg"})
        originals[trip + "/" + name] = Bytes(trip + "/" + name);
    ASSERT_EQ(Move(root, {trip}), 0);
    ASSERT_FALSE(fs::exists(trip));
    root->Lock();
    typed = {kPassword};
    root->Unlock(nullptr);
    ASSERT_TRUE(root->IsUnlocked());

    // The pictures as the private folders list them, one and two levels deep.
    Contents(root);
    DirEntryRefCountPtr day2 = Kept(kept, "Day2");
    ASSERT_FALSE(day2.IsNull());
    EXPECT_EQ(Listing(day2), (std::vector<std::string>{"f3-exif.jpg"}));
    std::vector<DirEntryRefCountPtr> pictures;
    for (const char* name : {"f1-exif.jpg", "f2-exif.jpg", "f3-exif.jpg"})
    {
        pictures.push_back(Kept(kept, name));
        ASSERT_FALSE(pictures.back().IsNull()) << name;
    }

    // Each goes back to the place its archive's record names, with its
    // path inside the archive below it, byte for byte; then it leaves the
    // archive.
    for (const DirEntryRefCountPtr& picture : pictures)
    {
        const std::string origin = N(root->GetRestorePath(picture));
        ASSERT_EQ(originals.count(origin), 1u) << origin;
        CWideString local;
        ASSERT_TRUE(picture->GetLocalPath(local, 0)) << origin;
        ASSERT_TRUE(fs::exists(N(local))) << "extracted from the archive: " << N(local);
        fs::create_directories(fs::path(origin).parent_path());
        fs::copy_file(N(local), origin);
        EXPECT_EQ(Bytes(origin), originals[origin]);
        DirEntryRefCountPtr parent;
        picture->GetParent(parent, FALSE);
        ASSERT_FALSE(parent.IsNull());
        CVirtualFolderPtr folder = parent->GetFolder();
        ASSERT_FALSE(folder.IsNull());
        EXPECT_EQ(folder->DeleteItems(picture, picture->GetPath(FALSE).GetText(), 0, nullptr, nullptr, nullptr), 0);
    }
    EXPECT_EQ(Listing(day2), std::vector<std::string>{});
    // A decoder reads what came back.
    EXPECT_EQ(Sh("djpeg '" + trip + "/Day2/f3-exif.jpg' > /dev/null"), 0);
}

} // namespace private_folders_test
