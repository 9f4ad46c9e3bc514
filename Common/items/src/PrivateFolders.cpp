/*
 * Keeps items in password-enciphered zip archives inside numbered store folders and shows the
 * contents of those archives as one virtual folder. Unlocking looks for the store whose restore
 * archive yields its proof member to the typed password; password and store folder are then held
 * together under stateLock for later calls. Each archive file has a plain entry and a private one,
 * and the private one's folder wraps an ordinary archive folder and hands it the root's password.
 * Moving an item in finds or makes an archive, notes the item's old parent folder in the restore
 * archive, and leaves the transfer to the archive's folder. Locking clears password and store and
 * resets the private folders in the data manager.
 */
#include "Platform/win32/WideString.h"

#include "Common/items/PrivateFolders.h"

#include "Common/foundation/PathUtil.h"
#include "Common/items/ArchiveFolder.h"
#include "Common/items/Asset.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FileOperation.h"
#include "Common/items/FileTypes.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/ItemsTexts.h"
#include "Common/plugins/ArchivePlugIn.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"
#include "ItemSupport.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr UINT kRootNameText = 17222;
constexpr UINT kPasswordInUseText = 17290;
constexpr UINT kPasswordInUseCaption = 17291;
constexpr UINT kNoStoreText = 17295;
constexpr UINT kNoStoreCaption = 17296;
constexpr UINT kRootIconText = 17297; // a file name whose type's icon stands for the private folders
// Added to the archive's whole file name, so the record of "3.zip" is the member "3.zip.txt".
constexpr const char* kRecordSuffix = ".txt";
// The characters a name the plug-in gets may not hold.
constexpr const char16_t* kRefusedCharacters = u"*?\"<>|";

// Guards g_prompts, which is read and replaced only through Prompts and SetPrivateFolderPrompts.
std::mutex g_promptsLock;
PrivateFolderPrompts g_prompts;

// Returns a copy, so that the lock is not held while a prompt waits for the user.
PrivateFolderPrompts Prompts()
{
    std::lock_guard<std::mutex> hold(g_promptsLock);
    return g_prompts;
}

std::string U8(const std::u16string& s) { return win32::Utf16ToUtf8(s); }
std::u16string U16(const std::string& s) { return win32::Utf8ToUtf16(s); }

// Uses lstat, so a symbolic link whose target is gone still counts as existing and its name is not
// taken for a free one.
bool Exists(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

// The password callback the root hands the plug-in (cookie: the password):
// the destination zeroed, then at most capacity - 1 bytes of it.
int32_t GivePassword(void* cookie, uint32_t, const char*, int32_t size, char* buffer)
{
    // The cookie is the object the constructor of OpenedArchive passed as a non-const pointer; it
    // is only read here, which is what makes the const_cast there acceptable.
    const auto* password = static_cast<const CSecretText*>(cookie);
    if (!buffer || size <= 0)
        return AMP_NO_PASSWORD;
    if (!password || !password->CopyUtf8(buffer, static_cast<std::size_t>(size)))
        return AMP_NO_PASSWORD;
    return 0;
}

// The progress callback for adding and deleting: the constant 1 lets the plug-in carry on, so
// these operations cannot be cancelled from here.
int32_t GoOn(void*, int32_t, const char*, uint32_t, uint32_t) { return 1; }

// An archive the root opened itself, closed when it goes.
class OpenedArchive
{
public:
    // Opens an existing archive. The object can be built with a null plug-in or a failed open;
    // callers test it with operator bool before going on. The password is passed by address, so it
    // has to outlive the archive if the plug-in asks for it again.
    OpenedArchive(AM_PlugIn* plugIn, const std::string& path, const CSecretText& password) : plugIn(plugIn)
    {
        if (!plugIn)
            return;
        AMP_OpenRecord request{AMP_OPEN_ARCHIVE, path.c_str(), &GivePassword,
                               const_cast<CSecretText*>(&password), 0};
        if (plugIn->OpenArchive(&request, &handle) != 0)
            handle = nullptr;
    }
    // A new archive (written on its first change, or empty when closed).
    OpenedArchive(AM_PlugIn* plugIn, const std::string& path) : plugIn(plugIn)
    {
        // Creation may fail without an exception; the handle then stays null, and Close and the
        // destructor do nothing.
        AMP_CreateRecord create{0, path.c_str(), CPrivateFolderRoot::kZipFormat};
        if (!plugIn || plugIn->CreateArchive(&create, &handle) != 0)
            handle = nullptr;
    }
    ~OpenedArchive() { Close(); }
    OpenedArchive(const OpenedArchive&) = delete;
    OpenedArchive& operator=(const OpenedArchive&) = delete;

    explicit operator bool() const { return handle != nullptr; }
    // Returns the plug-in's result, or 0 when nothing is open. Callers that changed the archive
    // close it themselves to learn whether it was written; clearing the handle keeps the
    // destructor from closing it a second time.
    int32_t Close()
    {
        int32_t r = 0;
        if (handle)
            r = plugIn->CloseArchive(handle, nullptr);
        handle = nullptr;
        return r;
    }
    // The member of that name (no case), copied.
    bool Find(const std::string& name, AMP_FileInfo& out)
    {
        AMP_ArchiveInfo info{};
        if (!handle || plugIn->GetArchiveInfo(handle, reinterpret_cast<void**>(&info)) != 0)
            return false;
        // The comparison stops at the size of the name field, so a name that fills the field
        // without a closing zero is not read past its end. The first match wins.
        for (int32_t i = 0; i < info.count; ++i)
            if (strncasecmp(info.files[i].name, name.c_str(), sizeof info.files[i].name) == 0)
            {
                out = info.files[i];
                return true;
            }
        return false;
    }
    // Adds files under their names, enciphered with the password.
    bool Add(const std::vector<std::string>& sources, const std::vector<std::string>& names,
             const CSecretText& password)
    {
        uint32_t size = 0;
        // The first call passes no block and is expected to answer AMP_BUFFER_SIZE with the size
        // needed; the second call fills the block with defaults. Any other answer to the first is
        // a failure.
        if (!handle || plugIn->GetDefaultAddParams(CPrivateFolderRoot::kZipFormat, &size, nullptr) != AMP_BUFFER_SIZE ||
            size == 0)
            return false;
        AddParamsBlock block;
        // At least as large as AMP_AddParams, because the block is written through that type below
        // even if the plug-in asks for less.
        block.assign(std::max<std::size_t>(size, sizeof(AMP_AddParams)), 0);
        if (plugIn->GetDefaultAddParams(CPrivateFolderRoot::kZipFormat, &size, block.data()) != 0)
            return false;
        auto* params = reinterpret_cast<AMP_AddParams*>(block.data());
        // Set after the defaults are loaded, which would otherwise overwrite the encryption and
        // the password.
        params->encryption = AMP_ENCRYPT_AES256;
        if (!password.CopyUtf8(params->password, sizeof params->password))
            return false;
        std::vector<const char*> from, as;
        for (const std::string& s : sources)
            from.push_back(s.c_str());
        for (const std::string& n : names)
            as.push_back(n.c_str());
        // Both lists end with a null pointer instead of carrying a count, and sources[i] is stored
        // as names[i], so the two vectors must have the same length. The pointers borrow from the
        // callers' strings, which live until AddFiles returns.
        from.push_back(nullptr);
        as.push_back(nullptr);
        AMP_AddRequest request{0, from.data(), as.data(), &GoOn, nullptr};
        int32_t added = 0;
        return plugIn->AddFiles(handle, &request, params, &added) == 0;
    }
    bool Delete(AMP_FileInfo& member)
    {
        AMP_FileInfo* members[] = {&member};
        AMP_DeleteRequest request{0, 1, members, &GoOn, nullptr};
        return handle && plugIn->DeleteFiles(handle, &request) == 0;
    }
    // Extracts a member into a file.
    bool ExtractTo(AMP_FileInfo member, const std::string& path, const CSecretText& password)
    {
        // Set whatever the archive's listing said about the member, so that it is treated as
        // enciphered and decoded with this password.
        member.flags |= AMP_FILE_ENCRYPTED;
        if (!password.CopyUtf8(member.password, sizeof member.password))
            return false;
        AMP_DecodeRequest request{0, path.c_str(), nullptr, 0, nullptr};
        const bool done = handle && plugIn->FileDecode(handle, &member, &request) == 0;
        SecureWipe(member.password, sizeof member.password);
        return done;
    }
    // Extracts a member into memory, step by step.
    bool ExtractToMemory(AMP_FileInfo member, std::string& out, const CSecretText& password)
    {
        member.flags |= AMP_FILE_ENCRYPTED;
        if (!handle || !password.CopyUtf8(member.password, sizeof member.password))
            return false;
        // One byte more than the member, so the buffer is not empty even for a member of size 0.
        // Such a member skips the loop and gives an empty string.
        std::vector<char> buffer(member.size + 1u, '\0');
        AMP_DecodeRequest request{0, nullptr, buffer.data(), 0, nullptr};
        LPX_HANDLE decode = nullptr;
        bool done = plugIn->FileDecodeStart(handle, &decode, &member, &request) == 0;
        SecureWipe(member.password, sizeof member.password);
        AMP_StepState step{};
        while (done && step.available < member.size)
        {
            const uint32_t before = step.available;
            // A step that brings no new bytes counts as a failure; without this check a decoder
            // that stalls would keep the loop running for good.
            done = plugIn->FileDecodeStep(decode, &step) == 0 && step.available > before;
        }
        // Stopped on success and on failure alike, whenever the start gave a handle.
        if (decode)
            plugIn->FileDecodeStop(decode);
        // `out` is set only after the whole member has arrived, so a failed extraction leaves the
        // caller's string as it was.
        if (done)
            out.assign(buffer.data(), member.size);
        return done;
    }

private:
    // Borrowed from the plug-in manager and not released here.
    AM_PlugIn* plugIn = nullptr;
    // Null means not open; the methods that use the archive check it before calling the plug-in.
    LPX_HANDLE handle = nullptr;
};

// The names of a folder's items, sorted so that numbered stores come in
// their order ("2" before "10").
std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, which FindStore treats like a folder
    // without stores.
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        while (const dirent* e = ::readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // Shorter names first, then by character: "2", "9", "10", "11". For numbers without
        // leading zeros this is their numeric order.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

// The display path relative to the root's name ("" when it does not start
// with the name and a separator).
bool BelowRootName(const std::u16string& path, const std::u16string& rootName, std::u16string& rest)
{
    // The path must be longer than the name and its separator, so `rest` is not empty when this
    // returns true. With the root "Private Folders", "Private Folders/a/b" gives "a/b", while
    // "Private Folders/" is refused. On false, `rest` is left untouched.
    if (path.size() <= rootName.size() + 1 || path.compare(0, rootName.size(), rootName) != 0 ||
        path[rootName.size()] != u'/')
        return false;
    rest = path.substr(rootName.size() + 1);
    return true;
}

// Removes a file, or a folder with everything in it. Errors are dropped without an exception, so a
// caller that must know the outcome has to look at the disc.
void DeleteQuietly(const std::u16string& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(U8(path)), ignored);
}

// Goes from the file name to its MIME type, from there to an icon name, and then to a file of the
// icon theme. Null when the theme has no such icon. The caller keeps the handle and has to destroy
// it.
HICON FileTypeIcon(const std::u16string& fileName, bool large)
{
    const CWideString name = GetMimeTypeIconName(GetMimeTypeForName(fileName.c_str()).GetText());
    const int size = large ? kLargeIcon : kSmallIcon;
    const CWideString file = FindThemeIconFile(name.GetText(), size);
    return file.GetLength() > 0 ? CDataManager::MakeIcon(file.GetText(), size) : nullptr;
}
} // namespace

PrivateFolderPrompts SetPrivateFolderPrompts(PrivateFolderPrompts prompts)
{
    std::lock_guard<std::mutex> hold(g_promptsLock);
    // The swap returns the earlier prompts to the caller, who can put them back with a second
    // call.
    std::swap(g_prompts, prompts);
    return prompts;
}

// ---- the root: stores ---------------------------------------------------------------------

CPrivateFolderRoot::CPrivateFolderRoot(CDataManager* dataManager) : CVirtualFolder(dataManager, FOLDER_PRIVATE_ROOT)
{
    InitializeCriticalSection(&stateLock);
    rootName = Text(LoadItemsString(kRootNameText));
    if (rootName.empty())
        rootName = u"Private Folders";
}

CPrivateFolderRoot::~CPrivateFolderRoot()
{
    // The password is cleared first and the critical section deleted last; no other thread may
    // still be using the root by then.
    password.Clear();
    CDataManager::DestroyIconHandle(smallIcon);
    CDataManager::DestroyIconHandle(largeIcon);
    DeleteCriticalSection(&stateLock);
}

// Null when no plug-in handles zip files. The methods that need one check for that and report
// failure.
AM_PlugIn* CPrivateFolderRoot::ZipPlugIn() const { return GetPlugInManager().FindArchivePlugIn(u"zip", nullptr); }

DirEntryRefCountPtr CPrivateFolderRoot::RootEntry() const
{
    return dataManager ? dataManager->GetFixedRoot(CFolderFactory::PrivateFolders) : DirEntryRefCountPtr();
}

// Runs its work once; later calls return at the flag. The methods below call it before they touch
// dataFolder, which is set here with a trailing slash, so names can be appended to it directly.
void CPrivateFolderRoot::PrepareDataFolder()
{
    {
        // Made before any thread is told it is ready: a listing on a worker
        // and a new store on the windows' thread may both ask first.
        win32::SectionLock held(&stateLock);
        if (initialised)
            return;
        dataFolder = U16(win32::UserDataDir() + "/Vor Systems/data/");
        win32::MakeFolders(U8(dataFolder));
        initialised = true;
    }
    // The stores are kept out of the catalog.
    if (!dataManager)
        return;
    // Done after stateLock is released, so the lock is not held during calls into the data
    // manager. The entry is looked up without the trailing slash.
    DirEntryRefCountPtr entry = dataManager->GetDirEntry(pathutil::WithoutTrailingSlash(dataFolder).c_str());
    if (!entry.IsNull() && !entry->IsExcluded(FALSE, TRUE))
        entry->SetExcluded(TRUE);
}

const std::u16string& CPrivateFolderRoot::GetDataFolder()
{
    PrepareDataFolder();
    // A reference can be returned without the lock because the string is set once, before the
    // flag, and not changed here afterwards.
    return dataFolder;
}

std::u16string CPrivateFolderRoot::GetStoreFolder()
{
    // Returns a copy, since Lock may clear storeFolder on another thread while the caller is still
    // using the path. Empty means locked.
    win32::SectionLock held(&stateLock);
    return storeFolder;
}

// Null while locked or without a data manager; callers have to check it before listing or changing
// the store.
DirEntryRefCountPtr CPrivateFolderRoot::GetStorageEntry()
{
    PrepareDataFolder();
    const std::u16string store = GetStoreFolder();
    if (store.empty() || !dataManager)
        return {};
    return dataManager->GetDirEntry(store.c_str());
}

CWideString CPrivateFolderRoot::GetPassword()
{
    // Hands out a plain-text copy that CSecretText no longer looks after. TakeRootPassword and
    // EnsureFolder wipe theirs after use, and new callers should do the same.
    win32::SectionLock held(&stateLock);
    return CWideString(password.GetText());
}

BOOL CPrivateFolderRoot::IsUnlocked()
{
    // The password alone decides; UnlockWith, CreateStore and Lock change it together with
    // storeFolder under the same lock.
    win32::SectionLock held(&stateLock);
    return !password.IsEmpty();
}

// Tries the stores in numeric order and returns the folder of the first one the password fits, or
// an empty string. It does not change the root's state, so AskUnusedPassword can also use it to
// test whether a password is taken.
std::u16string CPrivateFolderRoot::FindStore(const CSecretText& typed)
{
    PrepareDataFolder();
    AM_PlugIn* zip = ZipPlugIn();
    if (!zip || typed.IsEmpty())
        return {};
    const std::string data = U8(dataFolder);
    const std::string proof = data + kRestoreProof;
    for (const std::string& name : FolderNames(data))
    {
        const std::string store = data + name;
        const std::string restore = store + "/" + U8(kRestoreArchive);
        // Passes over anything in the data folder that is not a store, such as a stray file or a
        // folder without a restore archive.
        if (!Exists(restore))
            continue;
        OpenedArchive archive(zip, restore, typed);
        // A store whose archive does not open is passed over: the stores
        // after it may still open with their passwords.
        AMP_FileInfo member{};
        if (!archive || !archive.Find(kRestoreProof, member))
            continue;
        ::unlink(proof.c_str());
        // Extracting the proof is the real test of the password, since a zip file lists its
        // members without one. The proof file is removed before the attempt, so that a leftover
        // cannot get in the way, and again after it.
        const bool opened = archive.ExtractTo(member, proof, typed);
        ::unlink(proof.c_str());
        if (opened)
            return U16(store);
    }
    return {};
}

// Makes the next numbered folder with a restore archive in it that holds one empty proof member,
// enciphered with the new password. FindStore later recognises the password by that member. The
// root stays as it was; CreateStore switches to the new store.
bool CPrivateFolderRoot::CreateNewStore(const CSecretText& newPassword, std::u16string& store)
{
    PrepareDataFolder();
    store.clear();
    AM_PlugIn* zip = ZipPlugIn();
    if (!zip || newPassword.IsEmpty())
        return false;
    const std::string data = U8(dataFolder);
    std::string folder;
    // Takes the lowest free number from 1 up: with "1" and "3" present, the new store is "2".
    for (int n = 1;; ++n)
    {
        folder = data + std::to_string(n);
        if (!Exists(folder))
            break;
    }
    // Mode 0700 keeps other users of the machine out. If the folder has appeared since the check
    // above, mkdir fails and nothing in it is touched.
    if (::mkdir(folder.c_str(), 0700) != 0)
        return false;
    store = U16(folder);
    const std::string proof = folder + "/" + kRestoreProof;
    bool made = false;
    {
        OpenedArchive archive(zip, folder + "/" + U8(kRestoreArchive));
        if (archive)
        {
            std::ofstream(proof, std::ios::binary | std::ios::trunc).close();
            made = Exists(proof) && archive.Add({proof}, {kRestoreProof}, newPassword);
            // Close stands on the left so that it runs even when adding failed; a failed close
            // also counts as failure, because the archive may not have been written.
            made = archive.Close() == 0 && made;
        }
    }
    ::unlink(proof.c_str());
    return made;
}

namespace
{
// The loop of new private folders: asks for a new password until one no
// store opens with, or the user cancels (empty).
CSecretText AskUnusedPassword(CPrivateFolderRoot& root, HWND owner)
{
    // Stores are told apart by password alone, so two with the same one could not both be reached:
    // FindStore would stop at the first. Without an askNewPassword prompt the typed text stays
    // empty and the loop ends at once.
    const PrivateFolderPrompts prompts = Prompts();
    for (;;)
    {
        CSecretText typed;
        if (prompts.askNewPassword)
            prompts.askNewPassword(typed, owner);
        if (typed.IsEmpty())
            return {};
        if (root.FindStore(typed).empty())
            return typed;
        const CWideString text = LoadItemsString(kPasswordInUseText);
        const CWideString caption = LoadItemsString(kPasswordInUseCaption);
        MessageBoxW(owner, text.GetText(), caption.GetText(), MB_ICONWARNING | MB_OK);
    }
}
} // namespace

bool CPrivateFolderRoot::UnlockWith(const CSecretText& typed)
{
    // The search opens archives and can take time, so it runs without stateLock; the lock is taken
    // just to set password and folder as a pair.
    const std::u16string store = FindStore(typed);
    if (store.empty())
        return false;
    win32::SectionLock held(&stateLock);
    password = typed;
    storeFolder = store;
    return true;
}

// Asks until a password opens a store, the user gives up, or a new store is asked for. Callers
// learn the outcome from IsUnlocked, as nothing is returned. An already unlocked root is left
// alone.
void CPrivateFolderRoot::Unlock(HWND owner)
{
    PrepareDataFolder();
    if (IsUnlocked())
        return;
    const PrivateFolderPrompts prompts = Prompts();
    for (;;)
    {
        CSecretText typed;
        bool createNew = false;
        if (prompts.askPassword)
            prompts.askPassword(typed, createNew, owner);
        if (!createNew)
        {
            // An empty password means the prompt was cancelled, or that none is installed.
            if (typed.IsEmpty() || UnlockWith(typed))
                return;
            const CWideString text = LoadItemsString(kNoStoreText), caption = LoadItemsString(kNoStoreCaption);
            if (MessageBoxW(owner, text.GetText(), caption.GetText(), MB_ICONWARNING | MB_YESNO) == IDYES)
                continue;
            return;
        }
        CreateStore(owner);
        return;
    }
}

// On success the root is unlocked with the new store straight away, in place of any store in use
// before. If the user cancels or the store cannot be made, password and storeFolder keep their old
// values.
void CPrivateFolderRoot::CreateStore(HWND owner)
{
    PrepareDataFolder();
    CSecretText fresh = AskUnusedPassword(*this, owner);
    if (fresh.IsEmpty())
        return;
    std::u16string store;
    if (!CreateNewStore(fresh, store))
        return;
    win32::SectionLock held(&stateLock);
    password = fresh;
    storeFolder = store;
}

void CPrivateFolderRoot::Lock()
{
    {
        win32::SectionLock held(&stateLock);
        password.Clear();
        storeFolder.clear();
    }
    // Called after the state is cleared and the lock released, so that anything asking for the
    // password during the reset already finds the root locked.
    if (dataManager)
        dataManager->ResetPrivateFolders();
}

// Empties the open store item by item and then removes its folder. Each entry releases its
// resources before its file is deleted, so that an open archive does not hold on to it. Does
// nothing while locked.
void CPrivateFolderRoot::DeleteStore()
{
    DirEntryRefCountPtr store = GetStorageEntry();
    if (store.IsNull())
        return;
    CDirRefTable listed;
    BrowseFolderNow(store, listed, {}, 0, 0, 1, 1, 0, 1, 0);
    for (int i = 0; i < listed.GetCount(); ++i)
    {
        const DirEntryRefCountPtr item = listed.GetAt(i);
        item->ReleaseResources();
        DeleteQuietly(Text(item->GetPath(FALSE)));
    }
    store->ReleaseResources();
    DeleteQuietly(Text(store->GetPath(FALSE)));
}

void CPrivateFolderRoot::CopyPassword(char* buffer, std::size_t size)
{
    win32::SectionLock held(&stateLock);
    password.CopyUtf8(buffer, size);
}

// Copies both under one lock. Two separate calls could pair the password of one store with the
// folder of another if a Lock and an unlock came between them.
void CPrivateFolderRoot::TakeStoreAndPassword(CSecretText& key, std::u16string& store) const
{
    win32::SectionLock held(&stateLock);
    key = password;
    store = storeFolder;
}

namespace
{
// The store's "Restore.zip" opened with the key, or null (no store, no zip
// plug-in, no restore archive, or the key does not open it).
std::unique_ptr<OpenedArchive> OpenRestoreArchive(AM_PlugIn* zip, const std::u16string& store, const CSecretText& key,
                                                  std::string& restore)
{
    // Filled in even when the result is null; WriteRestoreRecord uses the path to find the catalog
    // entry of the restore archive.
    restore = U8(store) + "/" + U8(CPrivateFolderRoot::kRestoreArchive);
    if (store.empty() || !zip || !Exists(restore))
        return nullptr;
    auto archive = std::make_unique<OpenedArchive>(zip, restore, key);
    return *archive ? std::move(archive) : nullptr;
}
} // namespace

// Stores `text`, the folder an item came from, as the record of one archive. With `write` false it
// only reports whether the restore archive opens. An existing record is replaced, so an archive
// has at most one that counts.
bool CPrivateFolderRoot::WriteRestoreRecord(const std::u16string& archiveName, const std::u16string& text, bool write)
{
    CSecretText key;
    std::u16string store;
    TakeStoreAndPassword(key, store);
    std::string restore;
    const std::unique_ptr<OpenedArchive> opened = OpenRestoreArchive(ZipPlugIn(), store, key, restore);
    if (!opened)
        return false;
    OpenedArchive& archive = *opened;
    if (!write)
        return true;
    const std::string member = U8(archiveName) + kRecordSuffix;
    const std::string file = U8(store) + "/" + member;
    {
        // The inner block closes the stream, so the text is complete on disc before the plug-in
        // reads the file below.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << U8(text);
        if (!out)
        {
            ::unlink(file.c_str());
            return false;
        }
    }
    // The entry of the restore archive lets go of it, so that no view keeps
    // it open while it changes.
    if (dataManager)
        if (DirEntryRefCountPtr entry = dataManager->GetDirEntry(U16(restore).c_str()); !entry.IsNull())
            entry->ReleaseResources();
    bool written = true;
    AMP_FileInfo old{};
    // The old member goes first, since adding would otherwise leave two of the same name. If it
    // cannot be deleted, the new one is not added.
    if (archive.Find(member, old))
        written = archive.Delete(old);
    written = written && archive.Add({file}, {member}, key);
    ::unlink(file.c_str());
    // Closes the archive whatever happened before; both the change and the close have to succeed.
    return archive.Close() == 0 && written;
}

// Decodes the record in memory, so the old location is not written to disc in the clear. An empty
// string stands for a locked root, a missing record and a failed decode alike.
std::u16string CPrivateFolderRoot::ReadRestoreRecord(const std::u16string& archiveName)
{
    CSecretText key;
    std::u16string store;
    TakeStoreAndPassword(key, store);
    std::string restore;
    const std::unique_ptr<OpenedArchive> archive = OpenRestoreArchive(ZipPlugIn(), store, key, restore);
    AMP_FileInfo member{};
    std::string bytes;
    if (!archive || !archive->Find(U8(archiveName) + kRecordSuffix, member) ||
        !archive->ExtractToMemory(member, bytes, key))
        return {};
    return U16(bytes);
}

// ---- the root: contents --------------------------------------------------------------------------

namespace
{
// Two entries for the same archive file.
struct StoreArchive
{
    // Gives the file's real name and path, used for sorting and for building paths inside the
    // archive.
    DirEntryRefCountPtr plain;
    // Its folder is made by CPrivateFolderDirEntry::EnsureFolder, which hands it the root's
    // password; contents are listed and changed through this one.
    DirEntryRefCountPtr privateEntry;
};

// The private archives of the store, in the order the folder lists them.
std::vector<StoreArchive> StoreArchives(CDataManager* dataManager, const DirEntryRefCountPtr& store,
                                        IListingCancel* cancel, bool skipRestore)
{
    std::vector<StoreArchive> archives;
    if (!dataManager || store.IsNull())
        return archives;
    const std::u16string folder = Text(store->GetPath(FALSE));
    const CWideString root = store->GetAssetFolderPath();
    CRootInfo* record = dataManager->FindRootRecord(root.GetText());
    if (!record)
    {
        // Called for its effect alone: the first lookup found no record for this root, and asking
        // for the entry gives the data manager the chance to make one before the second lookup.
        dataManager->GetDirEntry(root.GetText());
        record = dataManager->FindRootRecord(root.GetText());
    }
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(pathutil::JoinPath<char16_t>(folder, u"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return archives;
    do
    {
        // A cancel leaves the loop but not the function, so the search handle is still closed and
        // the archives found so far are returned. GetEntries checks the cancel again itself.
        if (cancel && cancel->IsCancelled())
            break;
        const std::u16string name = found.cFileName;
        if (name == u"." || name == u"..")
            continue;
        // The restore archive holds records of old locations and the proof, not the user's items,
        // so listing and path lookup ask for it to be left out.
        if (skipRestore && _wcsicmp(name.c_str(), CPrivateFolderRoot::kRestoreArchive) == 0)
            continue;
        DirEntryRefCountPtr entry = dataManager->GetDirEntryFromFindData(record, found, store);
        if (entry.IsNull() || !entry->IsArchiveFile())
            continue;
        DirEntryRefCountPtr privateEntry = dataManager->GetPrivateDirEntryFromFindData(record, found, store);
        if (!privateEntry.IsNull())
            archives.push_back({entry, privateEntry});
    } while (FindNextFileW(find, &found));
    FindClose(find);
    // In the order of their numbers.
    std::sort(archives.begin(), archives.end(), [](const StoreArchive& a, const StoreArchive& b) {
        // The same order as in FolderNames: "2.zip" comes before "10.zip" because it is shorter.
        // FindArchiveForPath returns the first match, so this order also decides which archive
        // wins when two hold the same path.
        const std::u16string x = Text(a.plain->GetFileName()), y = Text(b.plain->GetFileName());
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    return archives;
}
} // namespace

// Merges the contents of all archives into one table, so the numbered zip files themselves are not
// shown. A locked root or a missing store gives TRUE with nothing added; FALSE is kept for a
// cancelled listing.
BOOL CPrivateFolderRoot::GetEntries(DirEntryRefCountPtr, CDirRefTable* table, int, BOOL, DWORD flags,
                                    IListingCancel* cancel, BOOL firstFourPictures)
{
    constexpr DWORD kListContents = 0x2;
    PrepareDataFolder();
    if (!table || !IsUnlocked())
        return TRUE;
    DirEntryRefCountPtr store = GetStorageEntry();
    if (store.IsNull())
        return TRUE;
    for (const StoreArchive& archive : StoreArchives(dataManager, store, cancel, /*skipRestore=*/true))
    {
        if (cancel && cancel->IsCancelled())
            return FALSE;
        archive.privateEntry->GetEntries(table, flags | kListContents, cancel, firstFourPictures);
    }
    return cancel && cancel->IsCancelled() ? FALSE : TRUE;
}

// Stops at the first archive that reports a subfolder, so the others need not be opened. A locked
// root answers FALSE.
BOOL CPrivateFolderRoot::HasSubfolders(DirEntryRefCountPtr, BOOL countArchives, BOOL includeHidden, BOOL useCache)
{
    PrepareDataFolder();
    if (!IsUnlocked())
        return FALSE;
    for (const StoreArchive& archive : StoreArchives(dataManager, GetStorageEntry(), nullptr, /*skipRestore=*/false))
    {
        CVirtualFolderPtr folder = archive.privateEntry->GetFolder();
        if (!folder.IsNull() && folder->HasSubfolders(archive.privateEntry, countArchives, includeHidden, useCache))
            return TRUE;
    }
    return FALSE;
}

// Accepts a display path below the root's name or a real path through an archive in the store,
// reduces either to the part inside the archive, and asks the archives in order whether they hold
// it. Null while locked.
DirEntryRefCountPtr CPrivateFolderRoot::FindArchiveForPath(const std::u16string& path)
{
    if (!IsUnlocked())
        return {};
    std::u16string rest;
    const std::u16string store = GetStoreFolder();
    if (!BelowRootName(path, rootName, rest))
    {
        // A path in the store: what lies inside "<n>.zip/".
        if (store.empty() || path.size() <= store.size() + 1 || path.compare(0, store.size(), store) != 0)
            return {};
        const std::size_t zip = path.find(u".zip/", store.size());
        if (zip == std::u16string::npos)
            return {};
        // Skips the five characters of ".zip/". With the store "/d/1", the path
        // "/d/1/3.zip/pics/a.jpg" leaves "pics/a.jpg".
        rest = path.substr(zip + 5);
    }
    if (rest.empty())
        return {};
    for (const StoreArchive& archive : StoreArchives(dataManager, GetStorageEntry(), nullptr, /*skipRestore=*/true))
    {
        CVirtualFolderPtr folder = archive.privateEntry->GetFolder();
        // The folder object expects a path through the archive file, so `rest` is put behind the
        // real path of the archive being tried.
        const std::u16string inside = pathutil::JoinPath<char16_t>(Text(archive.plain->GetPath(FALSE)), rest);
        if (!folder.IsNull() && folder->FileExists(inside.c_str()))
            return archive.privateEntry;
    }
    return {};
}

BOOL CPrivateFolderRoot::FileExists(const WCHAR* path)
{
    return path && !FindArchiveForPath(path).IsNull();
}

// Makes an empty archive in the open store and returns 0, or a PRIVATE_ code with archivePath left
// empty. If an item is given, the folder it came from is recorded under the archive's name for
// GetRestorePath.
int CPrivateFolderRoot::CreateArchive(const DirEntryRefCountPtr& movedIn, std::u16string& archivePath)
{
    archivePath.clear();
    AM_PlugIn* zip = ZipPlugIn();
    const std::u16string store = GetStoreFolder();
    if (!zip || !IsUnlocked() || store.empty())
        return PRIVATE_NOT_SUPPORTED;
    // "0.zip" first, then the lowest free number from 1 up.
    std::string path;
    for (int n = 0;; ++n)
    {
        path = U8(store) + "/" + std::to_string(n) + ".zip";
        if (!Exists(path))
            break;
    }
    {
        OpenedArchive made(zip, path);
        // The archive is closed at once, as an empty one reaches the disc only on closing; the
        // existence check below confirms that it did.
        if (!made || made.Close() != 0)
        {
            ::unlink(path.c_str());
            return PRIVATE_ARCHIVE_FAILED;
        }
    }
    if (!Exists(path))
        return PRIVATE_ARCHIVE_FAILED;
    if (!movedIn.IsNull())
    {
        DirEntryRefCountPtr parent;
        movedIn->GetParent(parent, FALSE);
        // The part after the last slash is the archive's file name, such as "3.zip". The record is
        // an extra: if it cannot be written, the new archive is still returned.
        if (!parent.IsNull())
            WriteRestoreRecord(U16(path.substr(path.find_last_of('/') + 1)), Text(parent->GetPath(FALSE)), true);
    }
    archivePath = U16(path);
    return 0;
}

// Each folder made directly under the root gets an archive of its own, with the folder as its
// first item. With the root "Private Folders", "Private Folders/Trips" makes a new archive and
// then "Trips" inside it.
BOOL CPrivateFolderRoot::CreateFolder(const WCHAR* path, LPSECURITY_ATTRIBUTES, int* alreadyExists)
{
    if (alreadyExists)
        *alreadyExists = 0;
    if (!path || !dataManager)
        return FALSE;
    const std::u16string wanted = path;
    // Looks through all archives, since the same name in any of them would show up twice in the
    // merged listing.
    if (FileExists(path))
    {
        if (alreadyExists)
            *alreadyExists = 1;
        return FALSE;
    }
    std::u16string name;
    // Only a direct child of the root is made here; deeper folders are made
    // by the archive's folder object.
    if (!BelowRootName(wanted, rootName, name) || name.empty() || name.find(u'/') != std::u16string::npos)
        return FALSE;
    std::u16string archivePath;
    if (CreateArchive({}, archivePath) != 0)
        return FALSE;
    DirEntryRefCountPtr archive = dataManager->GetDirEntry(archivePath.c_str());
    // The private entry of the new archive (its folder enciphers).
    if (!archive.IsNull())
        if (CRootInfo* record = dataManager->FindRootRecord(archive->GetAssetFolderPath().GetText()))
        {
            // A hand-made search result stands in for a directory search. It starts zeroed, so the
            // copied name, which brings no terminator, is still ended by one.
            WIN32_FIND_DATAW found{};
            const std::u16string file = archivePath.substr(archivePath.find_last_of(u'/') + 1);
            std::copy(file.begin(), file.end(), found.cFileName);
            found.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
            DirEntryRefCountPtr store = GetStorageEntry();
            archive = dataManager->GetPrivateDirEntryFromFindData(record, found, store);
        }
    const std::u16string inside = pathutil::JoinPath<char16_t>(archivePath, name);
    int exists = 0;
    if (!archive.IsNull() && archive->CreateFolder(inside.c_str(), &exists))
        return TRUE;
    if (!archive.IsNull())
        archive->ReleaseResources();
    // The archive was made in this call and is still empty, so it can go; leaving it would add a
    // useless file to the store.
    DeleteQuietly(archivePath);
    return FALSE;
}

// Moves or copies one item into an archive. An item whose name already exists at the top of the
// private folders goes to the archive that holds it; others get a new one, so that each can have
// its own restore record. Returns 0 or an error code; an empty or root item counts as done.
int CPrivateFolderRoot::MoveIntoPrivate(const DirEntryRefCountPtr& item, CFileOperation& operation, int index)
{
    if (item.IsNull() || item->IsRootPath())
        return 0;
    item->ReleaseResources();
    // Names go to the plug-in as UTF-8; the characters it refuses are
    // refused here before anything is touched.
    const std::u16string full = Text(item->GetPath(FALSE));
    if (full.find_first_of(kRefusedCharacters) != std::u16string::npos)
        return PRIVATE_BAD_NAME;
    const std::u16string name = Text(item->GetFileName());
    DirEntryRefCountPtr archive = FindArchiveForPath(pathutil::JoinPath<char16_t>(rootName, name));
    if (archive.IsNull())
    {
        std::u16string archivePath;
        if (const int made = CreateArchive(item, archivePath); made != 0)
            return made;
        operation.MarkPathPending(archivePath.c_str());
        // Looked up by its file, because the archive is still empty and FindArchiveForPath
        // searches by content.
        archive = FindArchiveForNewFile(archivePath);
    }
    if (archive.IsNull())
        return PRIVATE_NOT_SUPPORTED;
    // One item (with its companions) through the archive's own folder.
    CFileOperation one;
    one.kind = operation.kind;
    one.flags = operation.flags;
    one.host = operation.host;
    // Aimed at the private entry, whose folder has the password, so the item is enciphered as it
    // is added. Kind, flags and host are taken over from the whole operation.
    one.targetEntry = archive;
    one.AddEntry(item);
    if (const CDirRefTable* companions = operation.GetCompanions(index))
        for (int i = 0; i < companions->GetCount(); ++i)
            one.AddExtraEntry(companions->GetAt(i));
    return archive->PerformFileOperation(&one);
}

// Builds the private entry of an archive just made, without listing the store again. Null while
// locked or when the file has no entry.
DirEntryRefCountPtr CPrivateFolderRoot::FindArchiveForNewFile(const std::u16string& archivePath)
{
    if (!dataManager)
        return {};
    DirEntryRefCountPtr store = GetStorageEntry();
    DirEntryRefCountPtr plain = dataManager->GetDirEntry(archivePath.c_str());
    if (store.IsNull() || plain.IsNull())
        return {};
    CRootInfo* record = dataManager->FindRootRecord(plain->GetAssetFolderPath().GetText());
    WIN32_FIND_DATAW found{};
    const std::u16string file = archivePath.substr(archivePath.find_last_of(u'/') + 1);
    // `found` is zeroed, which ends the copied name; archive names are a short number and ".zip",
    // well within the field.
    std::copy(file.begin(), file.end(), found.cFileName);
    found.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    return dataManager->GetPrivateDirEntryFromFindData(record, found, store);
}

// Takes items in for copy and move, and clears up an empty archive after a delete. Other kinds are
// not supported by the root itself.
int CPrivateFolderRoot::PerformFileOperation(CFileOperation* operation, const WCHAR*, const ItemIDListHolder*,
                                             DirEntryRefCountPtr, IShellFolder*)
{
    PrepareDataFolder();
    if (!operation || operation->kind < 0)
        return PRIVATE_NOT_SUPPORTED;
    if (operation->kind == CFileOperation::kCopy || operation->kind == CFileOperation::kMove)
    {
        // Done before the loop, because MoveIntoPrivate asks for the companions of each item by
        // its index.
        operation->EnsureCompanions();
        int result = PRIVATE_NOT_SUPPORTED;
        for (int i = 0; i < operation->GetItemCount(); ++i)
        {
            const DirEntryRefCountPtr item = operation->GetItem(i);
            if (item.IsNull())
                continue;
            result = MoveIntoPrivate(item, *operation, i);
            // Stops at the first item that fails. Items before it stay where they were put;
            // nothing is rolled back.
            if (result != 0)
                return result;
        }
        return result;
    }
    if (operation->kind == CFileOperation::kDelete)
    {
        // A private archive whose last item went is deleted with it.
        DirEntryRefCountPtr folderEntry = operation->targetEntry;
        DirEntryRefCountPtr parent;
        if (!folderEntry.IsNull())
            folderEntry->GetParent(parent, FALSE);
        const std::u16string store = GetStoreFolder();
        // Continues only if the folder that was deleted from lies directly in the open store,
        // which means it is an archive and not a folder inside one. Anything else is left alone
        // with result 0.
        if (folderEntry.IsNull() || parent.IsNull() || store.empty() || Text(parent->GetPath(FALSE)) != store)
            return 0;
        CDirRefTable left;
        // The archive is listed again after the deletion; a single remaining item keeps it.
        folderEntry->GetEntries(&left, 0, nullptr, FALSE);
        if (left.GetCount() > 0)
            return 0;
        folderEntry->ReleaseResources();
        // The path is taken before the file is removed, as the folder factory needs it afterwards
        // to drop what it holds for the archive.
        const std::u16string path = Text(folderEntry->GetPath(FALSE));
        DeleteQuietly(path);
        if (dataManager && dataManager->GetFolderFactory())
        {
            CDirRefTable dropped;
            dataManager->GetFolderFactory()->OnItemDeleted(path.c_str(), &dropped, TRUE);
        }
        // A code of its own, so that the caller can tell that the archive itself is gone and not
        // just its last item.
        return PRIVATE_ARCHIVE_DELETED;
    }
    return PRIVATE_NOT_SUPPORTED;
}

// Works out where a private item would go back to: the recorded folder followed by the item's path
// inside its archive. Empty if the item is not in a private archive or no record can be read, for
// instance while locked.
CWideString CPrivateFolderRoot::GetRestorePath(DirEntryRefCountPtr entry)
{
    if (entry.IsNull())
        return {};
    DirEntryRefCountPtr parent;
    entry->GetParent(parent, FALSE);
    if (parent.IsNull())
        return {};
    const int parentKind = parent->GetFolderKind();
    if (parentKind != FOLDER_PRIVATE_ROOT && parentKind != FOLDER_PRIVATE_ARCHIVE)
        return {};
    // Up to the archive file itself (the first ancestor that is on disc).
    DirEntryRefCountPtr archive = parent;
    // Folders inside an archive do not exist for the file system, so the climb ends at the zip
    // file. From an item in "/d/1/3.zip/Trip" it goes from "Trip" up to "/d/1/3.zip".
    while (!archive.IsNull() && GetFileAttributesW(archive->GetPath(FALSE).GetText()) == INVALID_FILE_ATTRIBUTES)
    {
        DirEntryRefCountPtr up;
        archive->GetParent(up, FALSE);
        archive = up;
    }
    if (archive.IsNull())
        return {};
    const std::u16string archivePath = Text(archive->GetPath(FALSE));
    const std::u16string itemPath = Text(entry->GetPath(FALSE));
    std::u16string inside;
    if (itemPath.size() > archivePath.size() + 1 && itemPath.compare(0, archivePath.size(), archivePath) == 0)
        inside = itemPath.substr(archivePath.size() + 1);
    std::u16string record = ReadRestoreRecord(Text(archive->GetFileName()));
    // With the record "/home/u/Pictures" and `inside` "Trip/a.jpg", the result is
    // "/home/u/Pictures/Trip/a.jpg". Without a record the result stays empty instead of becoming a
    // relative path.
    if (!record.empty() && !inside.empty())
        record = pathutil::JoinPath<char16_t>(record, inside);
    return CWideString(record.c_str());
}

int CPrivateFolderRoot::GetIconIndex(BOOL, BOOL, const ItemIDListHolder*, const WCHAR*, DirEntryRefCountPtr)
{
    // Looked up on first use and then kept. A lookup that gives a negative index is tried again on
    // the next call.
    if (iconIndex < 0)
    {
        const CWideString file = LoadItemsString(kRootIconText);
        iconIndex = GetIconNameIndex(GetMimeTypeIconName(GetMimeTypeForName(file.GetText()).GetText()).GetText());
    }
    return iconIndex;
}

HICON CPrivateFolderRoot::GetIcon(BOOL large, BOOL, const ItemIDListHolder*, const WCHAR*, DirEntryRefCountPtr entry)
{
    // Answers for the root's own entry alone; null for anything else lets the caller find another
    // icon.
    if (entry.IsNull() || Text(entry->GetDisplayName()) != rootName)
        return nullptr;
    // Made once per size and kept by the root, whose destructor destroys it. Callers must not
    // destroy the handle they get.
    HICON& icon = large ? largeIcon : smallIcon;
    if (!icon)
        icon = FileTypeIcon(Text(LoadItemsString(kRootIconText)), large != FALSE);
    return icon;
}

// ---- a private archive ------------------------------------------------------------------------

void CPrivateArchiveFolder::SetPath(const WCHAR* path)
{
    if (!inner.IsNull())
        inner->SetPath(path);
}

void CPrivateArchiveFolder::Close()
{
    if (!inner.IsNull())
        inner->Close();
}

// Forgets the password as well as closing the archive, so that nothing decoded with it stays
// usable after a lock. The next forwarded call fetches the password again if the root is unlocked.
void CPrivateArchiveFolder::ReleaseCache()
{
    if (inner.IsNull())
        return;
    Archive()->ForgetPassword();
    inner->Close();
}

void CPrivateArchiveFolder::TakeRootPassword()
{
    // The private folders' password as it is now: given again after a Lock
    // and an unlock, never while locked.
    if (inner.IsNull() || !dataManager || inner->HasPassword())
        return;
    DirEntryRefCountPtr rootEntry = dataManager->GetFixedRoot(CFolderFactory::PrivateFolders);
    if (rootEntry.IsNull())
        return;
    CWideString key = rootEntry->GetPassword();
    if (key.GetLength() > 0)
        SetPassword(key.GetText());
    // `key` is a plain-text copy, so it is overwritten here before its memory is released.
    SecureWipe(const_cast<WCHAR*>(key.GetText()), key.GetLength() * sizeof(WCHAR));
}

// Defines a method that hands the root's password to the inner folder and then calls the same
// method there; `None` is the answer without an inner folder. Params and Args are passed in their
// own brackets, so the commas inside do not split the macro's arguments. HasPassword can be
// forwarded too, because TakeRootPassword asks the inner folder directly and does not come back
// here.
#define LUMIO_FORWARD(Result, Name, Params, Args, None)                                                                \
    Result CPrivateArchiveFolder::Name Params                                                                          \
    {                                                                                                                  \
        if (inner.IsNull())                                                                                            \
            return None;                                                                                               \
        TakeRootPassword();                                                                                            \
        return inner->Name Args;                                                                                       \
    }

// Any new folder method that reads or writes the archive belongs in this list; if it went to the
// inner folder directly, it could run without the password after a lock and unlock.
LUMIO_FORWARD(BOOL, GetEntries,
              (DirEntryRefCountPtr folderEntry, CDirRefTable* table, int unused, BOOL fullListing, DWORD flags,
               IListingCancel* cancel, BOOL firstFourPictures),
              (folderEntry, table, unused, fullListing, flags, cancel, firstFourPictures), FALSE)
LUMIO_FORWARD(BOOL, FileExists, (const WCHAR* path), (path), FALSE)
LUMIO_FORWARD(int, PerformFileOperation,
              (CFileOperation * operation, const WCHAR* targetPath, const ItemIDListHolder* list,
               DirEntryRefCountPtr entry, IShellFolder* parent),
              (operation, targetPath, list, entry, parent), PRIVATE_NOT_SUPPORTED)
LUMIO_FORWARD(BOOL, CreateFolder, (const WCHAR* path, LPSECURITY_ATTRIBUTES security, int* alreadyExists),
              (path, security, alreadyExists), FALSE)
LUMIO_FORWARD(int, RenameItem, (DirEntryRefCountPtr entry, const WCHAR* newName, const WCHAR* newPath, DWORD flags),
              (entry, newName, newPath, flags), PRIVATE_NOT_SUPPORTED)
LUMIO_FORWARD(int, DeleteItems,
              (DirEntryRefCountPtr entry, const WCHAR* path, DWORD flags, void* window, FileOperationHostRecord* host,
               void* progress),
              (entry, path, flags, window, host, progress), PRIVATE_NOT_SUPPORTED)
LUMIO_FORWARD(int, AddItem, (DirEntryRefCountPtr entry, const WCHAR* path, DWORD flags, FileOperationHostRecord* host),
              (entry, path, flags, host), PRIVATE_NOT_SUPPORTED)
LUMIO_FORWARD(BOOL, CanCreateFiles, (const WCHAR* folderPath, WCHAR* message, int messageLength),
              (folderPath, message, messageLength), FALSE)
LUMIO_FORWARD(BOOL, CanCreateFolders, (const WCHAR* folderPath, WCHAR* message, int messageLength),
              (folderPath, message, messageLength), FALSE)
LUMIO_FORWARD(BOOL, CanRename, (IShellFolder * parent, const ItemIDListHolder* list, const WCHAR* path),
              (parent, list, path), FALSE)
LUMIO_FORWARD(BOOL, CanDelete, (IShellFolder * parent, const ItemIDListHolder* list, const WCHAR* path),
              (parent, list, path), FALSE)
LUMIO_FORWARD(BOOL, SupportsFileOperations, (), (), FALSE)
LUMIO_FORWARD(BOOL, CanCopy, (IShellFolder * parent, const ItemIDListHolder* list), (parent, list), FALSE)
LUMIO_FORWARD(BOOL, CanMove, (IShellFolder * parent, const ItemIDListHolder* list), (parent, list), FALSE)
LUMIO_FORWARD(Image*, OpenEntryImage, (IShellFolder * parent, DirEntryRefCountPtr entry, DWORD flags),
              (parent, entry, flags), nullptr)
LUMIO_FORWARD(Image*, OpenPathImage, (const WCHAR* path, DWORD flags), (path, flags), nullptr)
LUMIO_FORWARD(BOOL, HasSubfolders, (DirEntryRefCountPtr entry, BOOL countArchives, BOOL includeHidden, BOOL useCache),
              (entry, countArchives, includeHidden, useCache), FALSE)
LUMIO_FORWARD(BOOL, GetLocalPath,
              (const WCHAR* path, CWideString& localPath, DWORD flags, int progressValue, void* progress),
              (path, localPath, flags, progressValue, progress), FALSE)
LUMIO_FORWARD(CWideString, GetArchiveItemPath, (), (), CWideString())
LUMIO_FORWARD(CWideString, GetArchiveSourcePath, (), (), CWideString())
LUMIO_FORWARD(CWideString, GetExtractionFolder, (), (), CWideString())
LUMIO_FORWARD(CWideString, GetOuterExtractionFolder, (), (), CWideString())
LUMIO_FORWARD(CWideString, GetArchiveKey, (), (), CWideString())
LUMIO_FORWARD(AM_PlugIn*, GetArchivePlugIn, (), (), nullptr)
LUMIO_FORWARD(int, ExtractItems,
              (DirEntryRefCountPtr entry, const WCHAR* destination, DWORD flags, void* window, void* progress),
              (entry, destination, flags, window, progress), 0)
LUMIO_FORWARD(BOOL, IsInArchiveOf, (const WCHAR* path, const WCHAR* otherPath), (path, otherPath), FALSE)
LUMIO_FORWARD(CWideString, GetPassword, (), (), CWideString())
LUMIO_FORWARD(CWideString, GetItemPassword, (DirEntryRefCountPtr entry), (entry), CWideString())
LUMIO_FORWARD(BOOL, HasPassword, (), (), FALSE)
LUMIO_FORWARD(int, GetIconIndex,
              (BOOL open, BOOL isFolder, const ItemIDListHolder* list, const WCHAR* path, DirEntryRefCountPtr entry),
              (open, isFolder, list, path, entry), -1)
LUMIO_FORWARD(HICON, GetIcon,
              (BOOL large, BOOL isFolder, const ItemIDListHolder* list, const WCHAR* path, DirEntryRefCountPtr entry),
              (large, isFolder, list, path, entry), nullptr)
#undef LUMIO_FORWARD

void CPrivateArchiveFolder::CommitItemChange(DirEntryRefCountPtr entry)
{
    if (!inner.IsNull())
        inner->CommitItemChange(entry);
}

void CPrivateArchiveFolder::ReplaceItem(DirEntryRefCountPtr archiveEntry, DirEntryRefCountPtr changedEntry)
{
    if (!inner.IsNull())
        inner->ReplaceItem(archiveEntry, changedEntry);
}

// Also switches enciphering on, so files added from then on are written with this password.
// TakeRootPassword and EnsureFolder both come through here.
void CPrivateArchiveFolder::SetPassword(const WCHAR* password)
{
    if (inner.IsNull())
        return;
    inner->SetPassword(password);
    Archive()->SetEnciphering(true);
}

// ---- a private entry ------------------------------------------------------------------------------

void CPrivateFolderDirEntry::FinishSetup() {}

// Makes the folder on first need and returns TRUE at once when there already is one. The isPrivate
// argument asks the factory for the private kind of archive folder in place of the ordinary one.
BOOL CPrivateFolderDirEntry::EnsureFolder()
{
    if (!HasNoFolder())
        return TRUE;
    if (asset.IsNull() || !asset->IsFolder(true))
        return FALSE;
    CDataManager* dm = GetDataManager();
    CFolderFactory* factory = dm ? dm->GetFolderFactory() : nullptr;
    if (!factory)
        return FALSE;
    DirEntryRefCountPtr p;
    GetParent(p, FALSE);
    const CWideString root = GetAssetFolderPath(), relative = GetAssetName();
    CVirtualFolderPtr made = factory->GetFolder(root.GetText(), relative.GetText(), nullptr, kind, p,
                                                IsArchiveFile(), /*isPrivate=*/TRUE);
    if (made.IsNull())
        return FALSE;
    // The private folders' password goes to the archive's folder, which
    // enciphers what is added with it.
    if (DirEntryRefCountPtr rootEntry = dm->GetFixedRoot(CFolderFactory::PrivateFolders); !rootEntry.IsNull())
    {
        CWideString key = rootEntry->GetPassword();
        // While the root is locked the key is empty and the folder is made without a password;
        // TakeRootPassword supplies it at a later call.
        if (key.GetLength() > 0)
            made->SetPassword(key.GetText());
        SecureWipe(const_cast<WCHAR*>(key.GetText()), key.GetLength() * sizeof(WCHAR));
    }
    // Adopted last, so that the entry does not show a folder that is still waiting for its
    // password.
    return AdoptFolder(made);
}
