/*
 * Presents an archive file, and each folder inside it, as a folder whose items can be listed,
 * tested, shown with icons, extracted and opened as pictures. The folder objects of one archive
 * share a single open record, kept in a map under the archive's key; a folder inside the archive
 * reaches the object that owns the file through Owner(). Methods that read members get the record
 * from Open() and then hold its own lock while they use the member list or the plug-in. Files on
 * disk come from ExtractMember and DecodeMember, while pictures are decoded into memory by
 * ArchiveImageSource. OpenLock guards only the map and the opening itself, and must not be held
 * when the password cache or the entries are called.
 */
#include "Common/items/ArchiveFolder.h"
#include "Common/items/PrivateFolders.h"

#include "Common/foundation/SecretText.h"
#include "ArchiveFolderSupport.h"

#include "Common/foundation/PathUtil.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageSource.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Common/items/FileFolder.h"
#include "Common/items/FileOperation.h"
#include "Common/items/FileOperationHostRecord.h"
#include "Common/items/FileTypes.h"
#include "Common/items/FolderFactory.h"
#include "Common/plugins/ArchivePlugIn.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/Utf.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace archivefolder;

// ---- the shared open archive ---------------------------------------------------------------

namespace
{
std::mutex& OpenLock()
{
    static std::mutex lock;
    return lock;
}
std::map<std::u16string, std::shared_ptr<CArchiveFolder::OpenArchive>>& OpenMap()
{
    // Never freed, so a folder object destroyed late in the program's exit still finds a valid map
    // in its Release.
    static auto* map = new std::map<std::u16string, std::shared_ptr<CArchiveFolder::OpenArchive>>();
    return *map;
}
} // namespace

// ---- construction ---------------------------------------------------------------------------

namespace
{
std::mutex& LimitsLock()
{
    static std::mutex lock;
    return lock;
}
CArchiveFolder::Limits& CurrentLimits()
{
    static CArchiveFolder::Limits limits;
    return limits;
}
} // namespace

// The member limit is handed to the plug-in when an archive is opened, while the total limit is
// read at the start of each extraction. A change therefore reaches the next extraction, but sends
// no new member limit to an archive that is already open.
void CArchiveFolder::SetLimits(const Limits& limits)
{
    std::lock_guard<std::mutex> hold(LimitsLock());
    CurrentLimits() = limits;
}

CArchiveFolder::Limits CArchiveFolder::GetLimits()
{
    std::lock_guard<std::mutex> hold(LimitsLock());
    return CurrentLimits();
}

// The key of an archive in the open-archive map and the password cache:
// "<root>/path", the root of the volume it lies on (as its parent entry keeps
// it) and its path below that root. Made without the catalog, since folder
// objects are made under the entry lock.
static std::u16string KeyOf(const DirEntryRefCountPtr& parentEntry, const std::u16string& path)
{
    // A parent entry on the root "/mnt/disk" and the path "photos/a.zip" give
    // "</mnt/disk>/photos/a.zip". Without a parent entry the root is "/", so the same path gives
    // "</>/photos/a.zip".
    const std::u16string root = parentEntry.IsNull() ? u"/" : Text(parentEntry->GetAssetFolderPath());
    return u"<" + root + u">/" + path;
}

// Sorts the path into one of three cases. With no archive around it, this object owns the archive
// file. An archive name inside another archive is a nested archive, which also owns its file, once
// that is extracted from the outer one. Anything else is a folder inside the archive, which owns
// nothing and borrows the path and key of the owner.
CArchiveFolder::CArchiveFolder(DirEntryRefCountPtr parent, const WCHAR* path, CDataManager* dm)
    : CVirtualFolder(dm, 1), parentEntry(parent)
{
    const std::u16string relative = path ? path : u"";
    CArchiveFolder* holder = nullptr;
    if (!parentEntry.IsNull() && parentEntry->IsArchiveFolder(FALSE))
    {
        // A private archive reads through the plain archive folder it holds.
        CVirtualFolder* folder = parentEntry->GetFolder().Get();
        holder = dynamic_cast<CArchiveFolder*>(folder);
        if (auto* enciphered = dynamic_cast<CPrivateArchiveFolder*>(folder); !holder && enciphered)
            holder = dynamic_cast<CArchiveFolder*>(enciphered->GetArchive().Get());
    }
    const bool archiveName = GetPlugInManager().IsArchiveFile(relative.c_str());
    if (!holder)
    {
        archivePath = relative;
        // The folder for extracted members is made at once, together with the lock descriptor that
        // keeps CleanTemporaryFolders of any running program away from it.
        extractionFolder = U16(NewNumberedFolder(TemporaryRoot(), extractionLock));
        archiveKey = KeyOf(parentEntry, archivePath);
        return;
    }
    plugIn = holder->GetArchivePlugIn();
    CArchiveFolder* outer = holder->Owner();
    const std::u16string outerPath = outer->archivePath;
    // The one extra character skips the slash after the archive's name: with the outer path
    // "photos/a.zip" (12 characters), "photos/a.zip/sub/x" is cut at 13 and leaves "sub/x". A path
    // that is no longer than the outer one plus the slash leaves an empty text.
    const std::u16string below = relative.size() > outerPath.size() + 1 ? relative.substr(outerPath.size() + 1) : u"";
    if (archiveName)
    {
        // The key is built from the place in the outer archive's extraction folder where the
        // nested file will lie, not from the path the user sees. SetPath builds it the same way
        // and has to stay in step with this.
        nested = TRUE;
        archivePath = relative;
        extractionFolder = U16(NewNumberedFolder(TemporaryRoot(), extractionLock));
        innerPath = U8(below);
        outerExtractionFolder = outer->extractionFolder;
        archiveKey = KeyOf(parentEntry, pathutil::JoinPath<char16_t>(outerExtractionFolder, below));
        return;
    }
    // From here on the destructor, Close and SetPath leave the shared archive alone, since only
    // its owner may release it.
    ownsArchive = FALSE;
    archivePath = outerPath;
    archiveKey = outer->archiveKey;
    outerExtractionFolder = outer->outerExtractionFolder;
    innerPath = U8(below);
}

CArchiveFolder::~CArchiveFolder()
{
    if (ownsArchive)
    {
        // The order matters: the tree is deleted while the descriptor still holds the folder.
        // Closed first, the folder could be taken by another program's CleanTemporaryFolders in
        // the middle of the deletion.
        Release(false);
        if (!extractionFolder.empty())
            DeleteTree(U8(extractionFolder));
        if (extractionLock >= 0)
            ::close(extractionLock);
    }
}

// The folder of the archive file itself (this one, or the one a folder
// inside the archive delegates to).
CArchiveFolder* CArchiveFolder::Owner()
{
    // Climbs the parent entries until one has a folder object that owns its archive. A nested
    // archive owns its file, so the climb from a folder inside it stops there and not at the outer
    // archive. When no owner is found the object itself is returned, so callers need no test for
    // null.
    if (ownsArchive)
        return this;
    DirEntryRefCountPtr e = parentEntry;
    while (!e.IsNull())
    {
        auto* f = dynamic_cast<CArchiveFolder*>(e->GetFolder().Get());
        if (f && f->ownsArchive)
            return f;
        DirEntryRefCountPtr up;
        e->GetParent(up, FALSE);
        e = up;
    }
    return this;
}

std::string CArchiveFolder::TemporaryRoot()
{
    WCHAR temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    return pathutil::JoinPath<char>(pathutil::WithoutTrailingSlash(U8(temp)), "VorTempFolder");
}

// Removes what programs that ended without running their destructors left behind. A file lock goes
// away with the process that held it, so a folder whose lock can be taken has no running program
// behind it. If the root does not exist, the listing is simply empty.
void CArchiveFolder::CleanTemporaryFolders()
{
    const std::string root = TemporaryRoot();
    std::error_code ignored;
    for (const auto& e : fs::directory_iterator(root, ignored))
    {
        // O_DIRECTORY and O_NOFOLLOW make the open fail for files and links, which the branch
        // below then handles; a link is never followed to a folder elsewhere. O_CLOEXEC keeps a
        // child process from inheriting the descriptor, and the lock with it.
        const int fd = ::open(e.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
        {
            // A stray file or link goes; a folder that went since the listing
            // may be made again under its number and is left alone.
            struct stat st{};
            if (::lstat(e.path().c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
                fs::remove(e.path(), ignored);
            continue;
        }
        // Held by a running program (this one included): kept. A folder let
        // go and removed after it was opened may already be made again under
        // its number by its program: the lock taken is then on the old one.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, e.path()))
            fs::remove_all(e.path(), ignored);
        ::close(fd);
    }
}

// ---- paths ----------------------------------------------------------------------------------

std::u16string CArchiveFolder::GetArchiveFullPath()
{
    // For a nested archive this path runs through the outer archive file and names nothing on
    // disk; GetArchiveSourcePath gives the file that can really be opened. For a folder inside an
    // archive it is the path of the archive, not of that folder.
    CArchiveFolder* owner = Owner();
    const std::u16string root =
        owner->parentEntry.IsNull() ? u"/" : Text(owner->parentEntry->GetAssetFolderPath());
    return pathutil::JoinPath<char16_t>(root, owner->archivePath);
}

// Turns a full path into a member name, counted from the archive itself even when this object is a
// folder inside it. With the archive "/d/a.zip", "/d/a.zip/x/y.jpg" gives "x/y.jpg", and the
// archive's own path gives TRUE with an empty name, which callers have to handle. The slash in the
// test keeps "/d/a.zip2" out.
bool CArchiveFolder::RelativeOf(const WCHAR* path, std::string& relative)
{
    if (!path)
        return false;
    const std::string full = U8(pathutil::WithoutTrailingSlash(std::u16string(path)));
    const std::string root = U8(GetArchiveFullPath());
    if (full == root)
    {
        relative.clear();
        return true;
    }
    if (!StartsWith(full, root + "/"))
        return false;
    relative = full.substr(root.size() + 1);
    return true;
}

CWideString CArchiveFolder::GetArchiveItemPath() { return CWideString(archivePath.c_str()); }

CWideString CArchiveFolder::GetArchiveSourcePath()
{
    CArchiveFolder* owner = Owner();
    // The extracted copy of a nested archive keeps its inner path: "in/b.zip" lies at "in/b.zip"
    // below the outer extraction folder. It exists only after Open has had it extracted.
    if (owner->nested)
        return CWideString(pathutil::JoinPath<char16_t>(owner->outerExtractionFolder, U16(owner->innerPath)).c_str());
    return CWideString(GetArchiveFullPath().c_str());
}

CWideString CArchiveFolder::GetExtractionFolder() { return CWideString(Owner()->extractionFolder.c_str()); }
CWideString CArchiveFolder::GetOuterExtractionFolder() { return CWideString(Owner()->outerExtractionFolder.c_str()); }
CWideString CArchiveFolder::GetArchiveKey() { return CWideString(Owner()->archiveKey.c_str()); }
// May be null for an archive that has not been opened yet, since the plug-in is chosen in Open.
AM_PlugIn* CArchiveFolder::GetArchivePlugIn() { return plugIn ? plugIn : Owner()->plugIn; }

int CArchiveFolder::PasswordIndex()
{
    // Registered under the owner's key, so every folder inside an archive shares one password
    // record with the archive. The parent entry handed over is the owner's for the same reason.
    CArchiveFolder* owner = Owner();
    return CPasswordCache::Get().Register(U8(owner->archiveKey), owner->parentEntry, nullptr);
}

// ---- opening and releasing -------------------------------------------------------------------

std::shared_ptr<CArchiveFolder::OpenArchive> CArchiveFolder::Open(bool onlyIfOpen, bool allowPrompt, bool clearCancel)
{
    // Returns the shared record of the archive, opening the file if nobody has yet, or null on
    // failure. With onlyIfOpen it only looks in the map; allowPrompt decides whether the plug-in
    // gets the callback that can ask for a password; clearCancel lets an archive whose prompt was
    // cancelled ask again.
    CArchiveFolder* owner = Owner();
    const std::u16string key = owner->archiveKey;
    // The archive's password record is found or made, and its cancel mark
    // cleared, before OpenLock is taken: the password cache takes the
    // entries' lock under its own, and a folder let go under the entries'
    // lock takes OpenLock in its Release, so OpenLock never comes first.
    const int index = clearCancel || !onlyIfOpen ? PasswordIndex() : -1;
    // Under OpenLock: the open archive of the key, its plug-in taken over.
    auto find = [&]() -> std::shared_ptr<OpenArchive> {
        auto it = OpenMap().find(key);
        if (it == OpenMap().end())
            return nullptr;
        if (!plugIn)
            plugIn = it->second->plugIn;
        if (!owner->plugIn)
            owner->plugIn = it->second->plugIn;
        return it->second;
    };
    // With OpenLock let go.
    auto found = [&](std::shared_ptr<OpenArchive> a) {
        if (clearCancel)
            CPasswordCache::Get().ClearCancelled(index);
        return a;
    };
    std::shared_ptr<OpenArchive> open;
    {
        std::lock_guard<std::mutex> hold(OpenLock());
        open = find();
    }
    if (open)
        return found(std::move(open));
    if (onlyIfOpen)
        return nullptr;
    // A nested archive is first extracted from its outer archive.
    const std::u16string full = GetArchiveFullPath();
    // This has to come before OpenLock is taken: GetLocalPath of the outer folder calls Open for
    // the outer archive, and the lock is not recursive, so holding it here would block the thread
    // on itself.
    if (!owner->parentEntry.IsNull() && owner->nested)
    {
        CVirtualFolderPtr outer = owner->parentEntry->GetFolder();
        CWideString local;
        if (outer.IsNull() || !outer->GetLocalPath(full.c_str(), local, 0, 0, nullptr))
            return nullptr;
    }
    const std::string source = U8(Text(GetArchiveSourcePath()));

    if (allowPrompt)
        CPasswordCache::Get().ClearCancelled(index);
    // The map is searched a second time because another thread may have opened the archive while
    // the lock was let go above. From here the lock stays held until the new record is in the map,
    // so two threads cannot both open the same key.
    std::unique_lock<std::mutex> hold(OpenLock());
    if ((open = find()))
    {
        hold.unlock();
        return found(std::move(open));
    }
    auto record = std::make_shared<OpenArchive>();
    record->sourcePath = source;
    record->extractionFolder = U8(owner->extractionFolder);
    record->nested = owner->nested;
    // The request points into the local text source, which has to live until the loop below is
    // done. The cookie is no pointer but the index of the password record, cast to fit.
    AMP_OpenRecord request{AMP_OPEN_ARCHIVE, source.c_str(),
                           allowPrompt ? CPasswordCache::Callback : CPasswordCache::NoPassword,
                           reinterpret_cast<void*>(intptr_t(index)), GetLimits().member};
    record->plugIn = GetPlugInManager().FindArchivePlugInForFile(source.c_str());
    if (!record->plugIn)
        return nullptr;
    plugIn = record->plugIn;
    owner->plugIn = record->plugIn;
    while (true)
    {
        const int32_t r = record->plugIn->OpenArchive(&request, &record->handle);
        if (r == 0)
            break;
        // Cleared so that the record, which closes its handle when it is destroyed, does not close
        // one that was never opened.
        record->handle = nullptr;
        if (r == AMP_WRONG_PASSWORD)
        {
            // The refused password is dropped before the retry; otherwise the callback could hand
            // the same one to the plug-in again. Without allowPrompt there is just this one try.
            CPasswordCache::Get().ForgetPassword(index);
            if (allowPrompt && CPasswordCache::AskRetry())
                continue;
        }
        return nullptr;
    }
    if (!record->ReadMembers())
        return nullptr; // the record closes the handle
    // Entered only once the member list has been read, so a look-up in the map never meets a
    // half-made record.
    OpenMap()[key] = record;
    return record;
}

// Takes the archive out of the map, so that the next Open reads the file afresh, and throws away
// the extracted files. Threads that still hold the shared record can go on using it, but local
// paths handed out earlier no longer lead to files.
void CArchiveFolder::Release(bool recreate)
{
    // Declared outside the locked block so that, when this is the last holder, the record is
    // destroyed and its handle closed after OpenLock has been let go.
    std::shared_ptr<OpenArchive> record;
    {
        std::lock_guard<std::mutex> hold(OpenLock());
        auto it = OpenMap().find(archiveKey);
        if (it != OpenMap().end())
        {
            record = it->second;
            OpenMap().erase(it);
        }
    }
    // The source of a nested archive is a copy extracted from the outer one, so it can be deleted;
    // the file of a plain archive is the user's and stays.
    if (record && record->nested)
        ::unlink(record->sourcePath.c_str());
    if (!extractionFolder.empty())
        EmptyFolder(U8(extractionFolder));
    (void)recreate; // the folder itself stays, held, and is emptied
}

void CArchiveFolder::Close()
{
    if (ownsArchive)
        Release(true);
}

void CArchiveFolder::SetPath(const WCHAR* path)
{
    const std::u16string relative = path ? path : u"";
    if (!ownsArchive)
    {
        // The owner must have had its own SetPath first, because its new path is what is cut off
        // here. With the owner at "new.zip", the path "new.zip/sub" leaves "sub" as the inner
        // path.
        CArchiveFolder* owner = Owner();
        archivePath = owner->archivePath;
        archiveKey = owner->archiveKey;
        innerPath = relative.size() > archivePath.size() + 1 ? U8(relative.substr(archivePath.size() + 1)) : "";
        return;
    }
    std::u16string newKey = KeyOf(parentEntry, relative);
    if (nested)
    {
        // Takes the inner path off the end to get the outer archive's path: "d/a.zip/in/b.zip"
        // without "in/b.zip" is "d/a.zip". A new path "d/a.zip/in/c.zip" then gives the inner path
        // "in/c.zip". The length is measured in UTF-16, since innerPath is kept in UTF-8 and may
        // have another length there.
        const std::u16string outerFolder = pathutil::WithoutTrailingSlash(archivePath.substr(
            0, archivePath.size() - U16(innerPath).size()));
        if (StartsWith(U8(relative), U8(outerFolder) + "/"))
        {
            innerPath = U8(relative.substr(outerFolder.size() + 1));
            newKey = KeyOf(parentEntry, pathutil::JoinPath<char16_t>(outerExtractionFolder, U16(innerPath)));
        }
    }
    // Release finds the open archive by the old key, so it has to run before archiveKey changes.
    // The password record then moves to the new key, so that the renamed archive keeps its
    // password.
    Release(true);
    CPasswordCache::Get().RenameKey(U8(archiveKey), U8(newKey));
    archiveKey = newKey;
    archivePath = relative;
}

// ---- listing ----------------------------------------------------------------------------------

BOOL CArchiveFolder::GetEntries(DirEntryRefCountPtr folderEntry, CDirRefTable* table, int, BOOL, DWORD flags,
                                IListingCancel* cancel, BOOL firstFourPictures)
{
    // Lists only the direct children of this folder, although the plug-in gives a flat list of all
    // members with their full names. Listing also clears an earlier cancelled password prompt, so
    // opening the folder again can ask again. FALSE means that nothing could be listed or that the
    // listing was cancelled, perhaps with some items already in the table.
    if (folderEntry.IsNull() || !table || !dataManager)
        return FALSE;
    std::shared_ptr<OpenArchive> archive = Open(false, !(flags & kListNoPrompts), true);
    if (!archive)
        return FALSE;
    CFolderFactory* factory = dataManager->GetFolderFactory();
    CRootInfo* record = factory ? factory->GetRootInfo(Text(folderEntry->GetAssetFolderPath()).c_str()) : nullptr;
    if (!record)
        return FALSE;
    const std::u16string parentRelative = factory->RelativePathIn(record, folderEntry->GetPath(FALSE).GetText());
    const std::string prefix = ownsArchive && !nested ? std::string() : innerPath;
    const std::string folderPrefix = ownsArchive ? std::string() : innerPath;
    (void)prefix;
    std::set<LONG> seen;
    std::vector<std::string> subFolders;
    // Adds one item and answers whether the listing should go on. It says false only in the
    // first-four-pictures mode, once the table holds four entries; skipped names and repeated
    // items answer true.
    auto add = [&](const std::string& name, const AMP_FileInfo& f, bool folder) -> bool {
        const std::u16string wide = U16(name);
        // cFileName has room for MAX_PATH characters with the terminator. The zeroed structure
        // supplies that terminator, so a longer name is skipped rather than cut.
        if (wide.empty() || wide.size() >= MAX_PATH)
            return true;
        WIN32_FIND_DATAW data{};
        data.dwFileAttributes = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        data.ftLastWriteTime = data.ftCreationTime = data.ftLastAccessTime = ToFileTime(f.modified);
        data.nFileSizeLow = folder ? 0 : f.size;
        std::copy(wide.begin(), wide.end(), data.cFileName);
        DirEntryRefCountPtr entry = factory->MakeEntryFromFindData(record, data, folderEntry, &parentRelative);
        // A folder can turn up twice, once derived from a member below it and once as a member of
        // its own; the entry's unique id lets only the first one through.
        if (entry.IsNull() || !seen.insert(entry->GetUniqueID()).second)
            return true;
        if (firstFourPictures)
        {
            // A member counts when the decoders know its kind of picture.
            if (!folder && entry->HasImageInfo())
                table->Add(entry);
            return table->GetCount() < 4;
        }
        table->Add(entry);
        return true;
    };
    // Entries are made with the archive's lock let go: making one takes the
    // entries' lock, under which a folder let go takes the archive's lock.
    std::vector<AMP_FileInfo> members;
    {
        ArchiveLock lock(&archive->lock);
        members = archive->members;
    }
    for (const AMP_FileInfo& f : members)
    {
        if (cancel && cancel->IsCancelled())
            return FALSE;
        const std::string name = NameOf(f);
        std::string parent, last;
        SplitName(name, parent, last);
        if (last.empty())
            continue;
        // With the folder "sub", the member "sub/a.jpg" has the parent "sub" and is listed itself.
        // The member "sub/x/y.jpg" has the parent "sub/x", which leaves "x", so the branch below
        // lists the folder "x" in its place.
        if (EqualNoCase(parent, folderPrefix))
        {
            if (!add(last, f, IsDirectory(f)))
                break;
        }
        else if (folderPrefix.empty() || StartsWith(parent, folderPrefix + "/"))
        {
            // A folder that may have no member of its own.
            const std::string below = folderPrefix.empty() ? parent : parent.substr(folderPrefix.size() + 1);
            const std::string first = below.substr(0, below.find('/'));
            if (std::none_of(subFolders.begin(), subFolders.end(),
                             [&](const std::string& s) { return EqualNoCase(s, first); }))
            {
                // Remembered so that a thousand members below one folder make its entry once. The
                // entry takes its time from the first member found below it.
                subFolders.push_back(first);
                if (!add(first, f, true))
                    break;
            }
        }
    }
    return TRUE;
}

// A folder does not need a member of its own: "sub" counts as one as soon as "sub/x.jpg" is in the
// list. Opening the archive for this may ask for a password.
BOOL CArchiveFolder::IsShellFolderItem(IShellFolder*, const ItemIDListHolder*, const WCHAR* path)
{
    std::string relative;
    if (!RelativeOf(path, relative))
        return FALSE;
    std::shared_ptr<OpenArchive> archive = Open(false, true, false);
    if (!archive)
        return FALSE;
    ArchiveLock lock(&archive->lock);
    for (const AMP_FileInfo& f : archive->members)
    {
        const std::string name = NameOf(f);
        if (EqualNoCase(name, relative))
            return IsDirectory(f) ? TRUE : FALSE;
        if (StartsWith(name, relative + "/"))
            return TRUE;
    }
    return FALSE;
}

BOOL CArchiveFolder::FileExists(const WCHAR* path)
{
    std::string relative;
    // Too long a path is refused before the archive is opened, so it costs no prompt and no
    // extraction of a nested archive.
    if (!path || std::u16string(path).size() >= MAX_PATH || !RelativeOf(path, relative))
        return FALSE;
    std::shared_ptr<OpenArchive> archive = Open(false, true, false);
    if (!archive)
        return FALSE;
    ArchiveLock lock(&archive->lock);
    return archive->Exists(relative) ? TRUE : FALSE;
}

// By the item's name alone: a folder (a folder member, or a name members
// lie below) shows the folder icon unless its name is an archive's, so a
// nested archive shows the icon of its file type.
std::u16string CArchiveFolder::IconNameOf(const WCHAR* path, BOOL isFolder)
{
    if (!path)
        return u"application-x-generic";
    const std::u16string trimmed = pathutil::WithoutTrailingSlash(std::u16string(path));
    // Without any slash rfind gives npos, and npos + 1 wraps to 0, so the whole text is taken as
    // the name.
    const std::u16string name = trimmed.substr(trimmed.rfind(u'/') + 1);
    bool folder = isFolder;
    std::string relative;
    // The archive is opened without prompts, so that drawing an icon cannot bring up a password
    // window. If it does not open, the name alone decides the icon.
    if (!folder && RelativeOf(path, relative) && !relative.empty())
        if (std::shared_ptr<OpenArchive> archive = Open(false, false, false))
        {
            ArchiveLock lock(&archive->lock);
            const AMP_FileInfo* member = archive->Find(relative);
            folder = member ? IsDirectory(*member) : archive->Exists(relative);
        }
    if (folder && !GetPlugInManager().IsArchiveFile(name.c_str()))
        return u"folder";
    return Text(GetMimeTypeIconName(GetMimeTypeForName(name.c_str()).GetText()));
}

int CArchiveFolder::GetIconIndex(BOOL, BOOL isFolder, const ItemIDListHolder*, const WCHAR* path,
                                 DirEntryRefCountPtr)
{
    return GetIconNameIndex(IconNameOf(path, isFolder).c_str());
}

HICON CArchiveFolder::GetIcon(BOOL large, BOOL isFolder, const ItemIDListHolder*, const WCHAR* path,
                              DirEntryRefCountPtr)
{
    const int size = large ? kLargeIconSize : kSmallIconSize;
    // The theme may have no file for the icon name at this size; the answer is then a null handle.
    const CWideString file = FindThemeIconFile(IconNameOf(path, isFolder).c_str(), size);
    return file.GetLength() > 0 ? CDataManager::MakeIcon(file.GetText(), size) : nullptr;
}

BOOL CArchiveFolder::HasSubfolders(DirEntryRefCountPtr, BOOL, BOOL, BOOL)
{
    std::shared_ptr<OpenArchive> archive = Open(false, true, false);
    if (!archive)
        return FALSE;
    const std::string prefix = ownsArchive ? std::string() : innerPath;
    ArchiveLock lock(&archive->lock);
    for (const AMP_FileInfo& f : archive->members)
    {
        std::string parent, last;
        SplitName(NameOf(f), parent, last);
        if (last.empty())
            continue;
        // Two signs of a sub-folder: a folder member directly in this folder, or any member that
        // lies deeper. With the prefix "sub", "sub/x/y.jpg" proves a sub-folder through its parent
        // "sub/x", while "sub/y.jpg" proves nothing. The first sign found ends the search.
        if (IsDirectory(f) && EqualNoCase(parent, prefix))
            return TRUE;
        if (prefix.empty() ? !parent.empty() : StartsWith(parent, prefix + "/"))
            return TRUE;
    }
    return FALSE;
}

// The given path, lower-cased, lies below the parent entry's path.
static BOOL BelowParent(const DirEntryRefCountPtr& parentEntry, const WCHAR* path)
{
    if (parentEntry.IsNull() || !path)
        return FALSE;
    const std::u16string parent = pathutil::LowerCase(Text(parentEntry->GetPath(FALSE)));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and not a search. It compares texts without looking at the disk, and the parent's own path
    // passes too.
    return pathutil::LowerCase(std::u16string(path)).rfind(parent, 0) == 0 ? TRUE : FALSE;
}

BOOL CArchiveFolder::CanCreateFiles(const WCHAR* path, WCHAR*, int) { return BelowParent(parentEntry, path); }
BOOL CArchiveFolder::CanCreateFolders(const WCHAR* path, WCHAR*, int) { return BelowParent(parentEntry, path); }
BOOL CArchiveFolder::CanRename(IShellFolder*, const ItemIDListHolder*, const WCHAR* path)
{
    return BelowParent(parentEntry, path);
}
BOOL CArchiveFolder::CanDelete(IShellFolder*, const ItemIDListHolder*, const WCHAR* path)
{
    return BelowParent(parentEntry, path);
}

BOOL CArchiveFolder::IsInArchiveOf(const WCHAR* path, const WCHAR* otherPath)
{
    // Builds the start of path up to the first part with an archive's name, then looks for it in
    // otherPath, ignoring case. "/d/a.zip/x.jpg" gives "/d/a.zip/", which "/D/A.zip/y.jpg"
    // contains. The final slash means that the path of the archive itself, "/d/a.zip", does not
    // match. Only names are judged; no file is opened.
    if (!path || !otherPath)
        return FALSE;
    const std::u16string p = path;
    std::u16string prefix;
    size_t start = 0;
    bool archive = false;
    while (start <= p.size() && !archive)
    {
        size_t end = p.find(u'/', start);
        if (end == std::u16string::npos)
            end = p.size();
        const std::u16string part = p.substr(start, end - start);
        prefix += part + u"/";
        archive = !part.empty() && GetPlugInManager().IsArchiveFile(part.c_str());
        start = end + 1;
    }
    if (!archive)
        return FALSE;
    return pathutil::LowerCase(std::u16string(otherPath)).find(pathutil::LowerCase(prefix)) != std::u16string::npos
               ? TRUE
               : FALSE;
}

std::u16string CArchiveFolder::ArchiveFileOf(const WCHAR* path)
{
    // Tests each leading part of an absolute path from the top. For "/d/a.zip/x/y.jpg", "/d" is a
    // folder and the walk goes on, then "/d/a.zip" is a file and decides the answer. Only parts
    // followed by a slash are tested, so the path of an archive with nothing after it gives an
    // empty text. A missing part ends the walk, as nothing can lie below it.
    if (!path || path[0] != u'/')
        return {};
    const std::u16string p = path;
    for (size_t slash = p.find(u'/', 1); slash != std::u16string::npos; slash = p.find(u'/', slash + 1))
    {
        const std::u16string prefix = p.substr(0, slash);
        const DWORD attributes = GetFileAttributesW(prefix.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return {};
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return GetPlugInManager().IsArchiveFile(prefix.c_str()) ? prefix : std::u16string();
    }
    return {};
}

// ---- extraction ---------------------------------------------------------------------------------

int32_t CArchiveFolder::DecodeMember(OpenArchive& archive, AMP_FileInfo& member, const std::string& destination,
                                     int progressValue, const AMP_ProgressRecord* progress)
{
    // The password is put into a copy, so it does not get into the caller's member. The result is
    // the plug-in's own code, or AMP_NO_PASSWORD when an encrypted member got no password.
    AMP_FileInfo copy = member;
    const int index = PasswordIndex();
    while (true)
    {
        if ((copy.flags & AMP_FILE_ENCRYPTED) && !copy.password[0])
        {
            // The prompt runs with the archive lock let go.
            char password[sizeof copy.password] = {};
            // The lock can be entered several times by one thread, and one leave would not free
            // it. GetLocalPath takes it once and ExtractMember again, so held becomes 2 here; the
            // same number of enters afterwards gives the callers back what they believe they hold.
            int held = 0;
            while (archive.lock.OwningThread == GetCurrentThreadId() && archive.lock.RecursionCount > 0)
            {
                LeaveCriticalSection(&archive.lock);
                ++held;
            }
            CPasswordCache::Get().AskMemberPassword(index, copy.name, int(sizeof password), password);
            for (int i = 0; i < held; ++i)
                EnterCriticalSection(&archive.lock);
            if (!password[0])
                return AMP_NO_PASSWORD;
            std::memcpy(copy.password, password, sizeof password);
            std::memset(password, 0, sizeof password);
        }
        AMP_DecodeRequest request{0, destination.c_str(), nullptr, progressValue, progress};
        const int32_t r = archive.plugIn->FileDecode(archive.handle, &copy, &request);
        // A wrong-password answer for a member that is not marked as encrypted goes back like any
        // other error, since asking for a password would not help there.
        if (r != AMP_WRONG_PASSWORD || !(copy.flags & AMP_FILE_ENCRYPTED))
        {
            std::memset(copy.password, 0, sizeof copy.password);
            return r;
        }
        // The emptied password also drives the loop: the test at its top sees it and asks again.
        // Without this the retry would use the refused password once more.
        std::memset(copy.password, 0, sizeof copy.password);
        CPasswordCache::Get().ForgetPassword(index);
        if (!CPasswordCache::AskRetry())
            return r;
    }
}

bool CArchiveFolder::ExtractMember(OpenArchive& archive, const AMP_FileInfo& member,
                                   const std::string& destinationFolder, std::string& result, DWORD flags,
                                   int32_t* plugInResult, BOOL* existed, int progressValue,
                                   const AMP_ProgressRecord* progress)
{
    // An empty destination folder means the archive's own extraction folder, where members are
    // kept and reused until Release empties it.
    const std::string folder = destinationFolder.empty() ? archive.extractionFolder : destinationFolder;
    const std::string name = NameOf(member);
    const std::string destination = pathutil::JoinPath<char>(folder, name);
    if (folder.empty() || name.empty() || U16(destination).size() >= MAX_PATH)
        return false;
    result = destination;
    // The caller wants only the place where the member would lie; result is set but nothing is
    // written, and the file need not exist.
    if ((flags & kPathOnly) && !(flags & kExtractAnyway))
        return true;
    ArchiveLock lock(&archive.lock);
    struct stat st;
    // A file already in place is reused when its size and its time, to the nanosecond, equal the
    // member's; otherwise the member is decoded again. existed is set in both cases, so it tells
    // only that something was there. lstat sees a link as a link, which the regular-file test then
    // turns down.
    if (::lstat(destination.c_str(), &st) == 0)
    {
        if (existed)
            *existed = TRUE;
        const timespec t = ToTimespec(member.modified);
        if (S_ISREG(st.st_mode) && uint64_t(st.st_size) == member.size && st.st_mtim.tv_sec == t.tv_sec &&
            st.st_mtim.tv_nsec == t.tv_nsec)
            return true; // unchanged: reused
    }
    std::string parent, last;
    SplitName(name, parent, last);
    if (!MakeFoldersBelow(folder, parent))
        return false;
    if (IsDirectory(member))
    {
        if (!MakeFoldersBelow(folder, name))
            return false;
        // Extracts what lies below a folder member by calling itself for each member with content;
        // empty files are passed over. The first failure ends it with false and leaves the files
        // extracted so far.
        for (const AMP_FileInfo& f : archive.members)
            if (f.size > 0 && StartsWith(NameOf(f), name + "/"))
            {
                std::string ignored;
                if (!ExtractMember(archive, f, destinationFolder, ignored, 0, plugInResult, nullptr, progressValue,
                                   progress))
                    return false;
            }
        return true;
    }
    AMP_FileInfo copy = member;
    const int32_t r = DecodeMember(archive, copy, destination, progressValue, progress);
    if (plugInResult)
        *plugInResult = r;
    if (r != 0)
        return false;
    // Gives the file the member's time, which the reuse test above compares. Without it the next
    // request would decode the member again.
    const timespec times[2] = {ToTimespec(member.modified), ToTimespec(member.modified)};
    ::utimensat(AT_FDCWD, destination.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return true;
}

// Gives the path on disk for an item of the archive, extracting it first unless the flags ask for
// the path alone. The archive's own path is refused, as its relative name is empty. Open uses this
// on the outer folder to get at a nested archive.
BOOL CArchiveFolder::GetLocalPath(const WCHAR* path, CWideString& localPath, DWORD flags, int progressValue,
                                  void* progressRecord)
{
    const AMP_ProgressRecord* progress = static_cast<const AMP_ProgressRecord*>(progressRecord);
    std::string relative;
    if (!RelativeOf(path, relative) || relative.empty())
        return FALSE;
    std::shared_ptr<OpenArchive> archive = Open(false, true, false);
    if (!archive)
        return FALSE;
    ArchiveLock lock(&archive->lock);
    if (AMP_FileInfo* member = archive->Find(relative))
    {
        std::string result;
        int32_t r = 0;
        // Copied because DecodeMember lets the archive lock go while it asks for a password, and
        // the pointer leads into the locked list.
        const AMP_FileInfo copy = *member;
        if (!ExtractMember(*archive, copy, std::string(), result, flags, &r, nullptr, progressValue, progress))
            return FALSE;
        localPath = U16(result).c_str();
        return TRUE;
    }
    if (!archive->Exists(relative))
        return FALSE;
    // A folder without a member of its own: everything below it, up to the total limit.
    const std::string folder = pathutil::JoinPath<char>(archive->extractionFolder, relative);
    if (!MakeFoldersBelow(archive->extractionFolder, relative))
        return FALSE;
    ULONGLONG total = 0;
    const ULONGLONG limit = GetLimits().total;
    const std::vector<AMP_FileInfo> members = archive->members;
    for (const AMP_FileInfo& f : members)
        if (f.size > 0 && StartsWith(NameOf(f), relative + "/"))
        {
            // Counted before the member is decoded: with a limit of 100, members of 60 and 50
            // bytes fail at the second, at 110, before any of it is written. What was extracted
            // before stays in place.
            total += f.size;
            std::string ignored;
            if (total > limit ||
                !ExtractMember(*archive, f, std::string(), ignored, 0, nullptr, nullptr, progressValue, progress))
                return FALSE;
        }
    localPath = U16(folder).c_str();
    return TRUE;
}

namespace
{
// The plug-in's progress while ExtractAll decodes a member: 0 (stop) once
// the walk's cancel token is raised.
int32_t WhileNotCancelled(void* cookie, int32_t, const char*, uint32_t, uint32_t)
{
    return static_cast<ArchiveExtractProgress*>(cookie)->cancel.stop_requested() ? 0 : 1;
}
} // namespace

BOOL CArchiveFolder::ExtractAll(const WCHAR* destination, BOOL* existed, std::vector<std::u16string>* failed,
                                ArchiveExtractProgress* progress)
{
    // FALSE means only that there was no destination or that the archive did not open. A walk that
    // stops early still answers TRUE; the caller learns the rest from existed, failed and the
    // progress record.
    if (!destination || !*destination)
        return FALSE;
    std::shared_ptr<OpenArchive> archive = Open(false, true, false);
    if (!archive)
        return FALSE;
    const std::string folder = U8(pathutil::WithoutTrailingSlash(std::u16string(destination)));
    // Members extracted and their files, for the catalog once the lock is let go.
    std::vector<std::pair<std::string, std::string>> extracted;
    {
    ArchiveLock lock(&archive->lock);
    ULONGLONG total = 0;
    const ULONGLONG limit = GetLimits().total;
    // The walk uses its own copy of the list, since a password prompt during decoding lets the
    // archive lock go.
    const std::vector<AMP_FileInfo> members = archive->members;
    // Handed on only when there is a progress record, because the callback reads its cookie
    // without testing it for null.
    const AMP_ProgressRecord cancelling{WhileNotCancelled, progress};
    if (progress)
        progress->total = int(members.size());
    for (size_t index = 0; index < members.size(); ++index)
    {
        const AMP_FileInfo& f = members[index];
        if (progress)
        {
            progress->current = int(index);
            if (progress->cancel.stop_requested())
                break;
        }
        // Folders are made as their files need them, so a folder of the archive without any file
        // in it does not appear at the destination.
        if (IsDirectory(f))
            continue;
        total += f.size;
        // An existing file is never overwritten: the walk stops at it.
        struct stat st;
        if (::lstat(pathutil::JoinPath<char>(folder, NameOf(f)).c_str(), &st) == 0)
        {
            if (existed)
                *existed = TRUE;
            break;
        }
        BOOL was = FALSE;
        int32_t r = 0;
        std::string result;
        const bool ok = total <= limit && ExtractMember(*archive, f, folder, result, 0, &r, &was, /*progressValue=*/0,
                                                        progress ? &cancelling : nullptr);
        // Tested before the failure handling, so that the member whose decoding was cut short by
        // the cancel is not reported as failed.
        if (!ok && progress && progress->cancel.stop_requested())
            break;
        if (was && existed)
            *existed = TRUE;
        // The file was not there at the test above but was when ExtractMember looked. It is not
        // this walk's work, so it does not go to the catalog, and the walk stops as for any
        // existing file.
        if (ok && was)
            break;
        if (ok)
            extracted.emplace_back(NameOf(f), result);
        if (!ok)
        {
            // These causes would meet the following members too, so the walk ends and names no
            // member. Any other failure concerns this member alone: it is noted in failed and the
            // walk goes on.
            if (was || r == AMP_NO_PASSWORD || total > limit)
                break;
            if (failed)
                failed->push_back(U16(NameOf(f)));
        }
    }
    }
    // Extracted files are put into the catalog only when the destination has an entry and is not
    // an excluded folder; the files themselves are there either way.
    CDataManager* dm = GetDataManager();
    const DirEntryRefCountPtr destinationEntry = dm ? dm->GetDirEntry(U16(folder).c_str()) : DirEntryRefCountPtr();
    if (!destinationEntry.IsNull() && !destinationEntry->IsExcludedFolder(FALSE))
        for (const auto& [member, file] : extracted)
            CatalogExtractedMember(member, U16(file));
    return TRUE;
}

// Returns a copy, which the caller can use without the archive's lock. The archive is opened
// without prompts, and an empty list also stands for one that could not be opened.
std::vector<AMP_FileInfo> CArchiveFolder::GetMembers()
{
    std::shared_ptr<OpenArchive> archive = Open(false, false, false);
    if (!archive)
        return {};
    ArchiveLock lock(&archive->lock);
    return archive->members;
}

ULONGLONG CArchiveFolder::GetMemberBytes(const WCHAR* path)
{
    std::string relative;
    if (!RelativeOf(path, relative))
        return 0;
    std::shared_ptr<OpenArchive> archive = Open(false, false, false);
    if (!archive)
        return 0;
    ArchiveLock lock(&archive->lock);
    ULONGLONG bytes = 0;
    for (const AMP_FileInfo& f : archive->members)
    {
        const std::string name = NameOf(f);
        // Sums the unpacked sizes. For "sub", members "sub/a" of 10 bytes and "sub/b" of 20 give
        // 30, while "subway.jpg" is left out by the slash. The archive's own path has an empty
        // name and counts everything.
        if (relative.empty() || name == relative || StartsWith(name, relative + "/"))
            bytes += f.size;
    }
    return bytes;
}

// ---- pictures ----------------------------------------------------------------------------------

class ArchiveImageSource : public ImageSource
{
public:
    // Keeps a share in the open record, so the archive stays usable for this picture even after
    // Release has taken it out of the map.
    ArchiveImageSource(CArchiveFolder* folder, std::shared_ptr<CArchiveFolder::OpenArchive> archive,
                       const AMP_FileInfo& member, int passwordIndex)
        : folder(folder), archive(std::move(archive)), member(member), passwordIndex(passwordIndex),
          name(win32::Utf8ToUtf16(NameOf(member)))
    {
        size = member.size;
    }
    ~ArchiveImageSource() override
    {
        if (decode)
        {
            // The running decode belongs to the archive's handle, so it is ended before this
            // object gives up its share in the record, which may be the last one.
            ArchiveLock lock(&archive->lock);
            archive->plugIn->FileDecodeStop(decode);
        }
    }

    bool Open() override
    {
        // Opened again (a later read of the same picture): the earlier
        // decode ends first.
        if (decode)
        {
            ArchiveLock lock(&archive->lock);
            archive->plugIn->FileDecodeStop(decode);
            decode = nullptr;
        }
        // Holds the whole unpacked member. The buffer may be given new memory here, and the
        // earlier decode was handed the old address, which is why that decode has to be ended
        // first.
        buffer.assign(size, 0);
        data = buffer.data();
        available = 0;
        CArchiveFolder::CPasswordCache& cache = CArchiveFolder::CPasswordCache::Get();
        // Once the user has refused the password, the archive's other pictures fail here quietly
        // instead of each asking again.
        if (cache.IsCancelled(passwordIndex))
            return false;
        while (true)
        {
            AMP_FileInfo copy = member;
            if ((copy.flags & AMP_FILE_ENCRYPTED))
            {
                // Asked before the archive lock is taken below, so that other threads can use the
                // archive while the user types.
                cache.AskMemberPassword(passwordIndex, copy.name, int(sizeof copy.password), copy.password);
                if (!copy.password[0])
                    return false;
            }
            AMP_DecodeRequest request{0, nullptr, buffer.data(), 0, nullptr};
            ArchiveLock lock(&archive->lock);
            int32_t r = archive->plugIn->FileDecodeStart(archive->handle, &decode, &copy, &request);
            if (r == AMP_MISSING)
            {
                // No stepwise decode: the whole member into a file, read back.
                decode = nullptr;
                // The process id and the address of this object make the file name differ between
                // sources that are decoding at the same time, in this program or another.
                const std::string temp = win32::Utf16ToUtf8(folder->GetExtractionFolder().GetText()) +
                                         "/.member-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(reinterpret_cast<uintptr_t>(this));
                AMP_DecodeRequest whole{0, temp.c_str(), nullptr, 0, nullptr};
                r = archive->plugIn->FileDecode(archive->handle, &copy, &whole);
                if (r == 0)
                {
                    FILE* in = std::fopen(temp.c_str(), "rb");
                    const size_t got = in ? std::fread(buffer.data(), 1, buffer.size(), in) : 0;
                    if (in)
                        std::fclose(in);
                    available = DWORD(got);
                    // A short read counts as a failure. On success all bytes are available at
                    // once, so EnsureAvailable never needs a step, although decode is null.
                    r = got == buffer.size() ? 0 : -1;
                }
                ::unlink(temp.c_str());
            }
            std::memset(copy.password, 0, sizeof copy.password);
            if (r == 0)
                return true;
            decode = nullptr;
            if (r != AMP_WRONG_PASSWORD)
                return false;
            cache.ForgetPassword(passwordIndex);
            if (!CArchiveFolder::CPasswordCache::AskRetry())
            {
                cache.MarkCancelled(passwordIndex);
                return false;
            }
        }
    }

    bool EnsureAvailable(DWORD wanted) override
    {
        // Clamped to the member's size: asking for 1200 bytes of a member of 1000 succeeds at
        // 1000.
        wanted = std::min(wanted, size);
        while (available < wanted)
        {
            if (!decode)
                return false;
            AMP_StepState step{};
            // Taken anew for each step, so that other users of the archive get their turn between
            // two steps of a large picture.
            ArchiveLock lock(&archive->lock);
            // A step that brings no new bytes counts as a failure; without this test a damaged
            // member could keep the loop running for ever.
            if (archive->plugIn->FileDecodeStep(decode, &step) != 0 || step.available <= available)
                return false;
            available = std::min(step.available, size);
        }
        return true;
    }

    const WCHAR* GetName(int* notAFile) override
    {
        // Tells the caller that the name is a member's name inside the archive and not a path that
        // can be opened.
        if (notAFile)
            *notAFile = 1;
        return name.c_str();
    }

private:
    CArchiveFolder* folder;
    std::shared_ptr<CArchiveFolder::OpenArchive> archive;
    AMP_FileInfo member;
    int passwordIndex;
    std::u16string name;
    std::vector<BYTE> buffer;
    LPX_HANDLE decode = nullptr;
};

Image* CArchiveFolder::OpenPathImage(const WCHAR* path, DWORD flags)
{
    std::string relative;
    if (!RelativeOf(path, relative) || relative.empty())
        return nullptr;
    std::shared_ptr<OpenArchive> archive = Open(false, true, false);
    if (!archive)
        return nullptr;
    AMP_FileInfo member{};
    {
        // The lock covers only the copying of the member. It is let go before the password cache
        // is used below.
        ArchiveLock lock(&archive->lock);
        AMP_FileInfo* found = archive->Find(relative);
        if (!found || IsDirectory(*found))
            return nullptr;
        member = *found;
    }
    const int index = PasswordIndex();
    CPasswordCache& cache = CPasswordCache::Get();
    // Decided before an Image is made: an encrypted member gives null when the user has already
    // cancelled, or when prompts are forbidden and no password is stored. The member itself is not
    // decoded here but when the source is opened.
    if ((member.flags & AMP_FILE_ENCRYPTED) &&
        (cache.IsCancelled(index) || ((flags & kNoPrompts) && !cache.HasStoredPassword(index))))
        return nullptr;
    return new Image(new ArchiveImageSource(this, archive, member, index), true);
}

Image* CArchiveFolder::OpenEntryImage(IShellFolder*, DirEntryRefCountPtr entry, DWORD flags)
{
    if (entry.IsNull())
        return nullptr;
    const CWideString path = entry->GetPath(FALSE);
    if (!entry->IsShortcut())
        return OpenPathImage(path.GetText(), flags);
    // A shortcut member stands for its target: the shortcut file itself is
    // extracted and opened by path, which follows it.
    CWideString local;
    if (!GetLocalPath(path.GetText(), local, flags, 0, nullptr) || local.GetLength() == 0)
        return nullptr;
    return new Image(local.GetText(), /*offset=*/ULONGLONG(0), /*size=*/DWORD(0));
}

// ---- passwords ----------------------------------------------------------------------------------

CWideString CArchiveFolder::GetPassword()
{
    char buffer[260] = {};
    CPasswordCache::Get().AskArchivePassword(PasswordIndex(), int(sizeof buffer), buffer);
    const std::u16string password = U16(buffer);
    std::memset(buffer, 0, sizeof buffer);
    return CWideString(password.c_str());
}

BOOL CArchiveFolder::HasPassword() { return CPasswordCache::Get().HasStoredPassword(PasswordIndex()); }

void CArchiveFolder::ForgetPassword() { CPasswordCache::Get().ForgetPassword(PasswordIndex()); }

void CArchiveFolder::SetPassword(const WCHAR* password)
{
    std::string text = U8(password);
    CArchiveFolder* owner = Owner();
    // Registered under the owner's key, so a password set through a folder inside the archive
    // serves the whole archive. The cache takes it as UTF-8, and this local copy is wiped once it
    // has been stored.
    const int index = CPasswordCache::Get().Register(U8(owner->archiveKey), owner->parentEntry, text.c_str());
    CPasswordCache::Get().StorePassword(index, text.c_str());
    SecureWipe(text.data(), text.size());
}
