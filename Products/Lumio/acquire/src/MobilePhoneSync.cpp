// The phone photo wizard's engine (see MobilePhoneSync.h).

#include "Products/Lumio/acquire/MobilePhoneSync.h"

#include "Common/foundation/FileOps.h"
#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/items/DataManager.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Time.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Message.h"
#include "Products/Lumio/app/Browser.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace
{
namespace fs = std::filesystem;

// Value names under the engine's registry key. The first five are the user's settings, read by the
// constructor and written by SaveSettings; MobilePhoneDatabase holds the name of the generation
// subkey in force, which is one of the two LastScan names. The rest sit inside a generation: the
// phone folder on its top key, and time, size and file mark on each file's key.
constexpr char16_t kBrowseValue[] = u"MobilePhoneEnableBrowseToFolder";
constexpr char16_t kRemoveValue[] = u"MobilePhoneEnableRemovePhotos";
constexpr char16_t kDatedValue[] = u"MobilePhoneCreateDestSubfolder";
constexpr char16_t kSourceValue[] = u"MobilePhoneSourceFolder";
constexpr char16_t kDestinationValue[] = u"MobilePhoneDestinationFolder";
constexpr char16_t kDatabaseValue[] = u"MobilePhoneDatabase";
constexpr char16_t kGeneration1[] = u"MobilePhoneLastScan1";
constexpr char16_t kGeneration2[] = u"MobilePhoneLastScan2";
constexpr char16_t kFolderValue[] = u"MobilePhoneFolder";
constexpr char16_t kTimeValue[] = u"MobilePhoneLastModifiedTime";
constexpr char16_t kSizeValue[] = u"MobilePhoneFileSize";
constexpr char16_t kIsFileValue[] = u"MobilePhoneIsFile";
constexpr DWORD kKeyNameLimit = 260;
// Bounds the recursion of LoadGeneration; keys nested deeper than this are not read.
constexpr int kMaxKeyDepth = 64;
constexpr int kDateTextSize = 64;

// String table ids. CheckPhoneFolders returns one as its refusal and the wizard loads the text by
// it, so 0 stays free to mean that the folders are accepted.
enum PhoneFolderText : UINT
{
    kTextSameFolder = 866,
    kTextInsidePhone = 38,
    kTextNoPhoneFolder = 874,
    kTextCannotMake = 3001,
};

// Opens the key or makes it, with any missing keys on the way: creating "DCIM\100\a.jpg" makes
// "DCIM" and "DCIM\100" too. Returns null on failure; the caller closes the key.
HKEY CreateKey(HKEY parent, const std::u16string& sub)
{
    HKEY key = nullptr;
    return RegCreateKeyExW(parent, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
                   ERROR_SUCCESS
               ? key
               : nullptr;
}

// Opens for reading and creates nothing, so null also stands for a key that does not exist. The
// caller closes the result.
HKEY OpenKey(HKEY parent, const std::u16string& sub)
{
    HKEY key = nullptr;
    return RegOpenKeyExW(parent, sub.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
}

// A null key, a missing value, a type other than REG_SZ or a failed read all give an empty string,
// so callers need no error path of their own.
std::u16string ReadText(HKEY key, const char16_t* name)
{
    if (!key)
        return {};
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ || size < 2)
        return {};
    // Registry sizes are in bytes, and a char16_t takes two of them.
    std::u16string text(size / 2, u'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
        return {};
    text.resize(std::min<size_t>(text.size(), size / 2)); // within the value, whatever its end
    // The stored size normally counts the terminator, which must not stay in the string or
    // comparisons with other paths would fail.
    const size_t zero = text.find(u'\0');
    if (zero != std::u16string::npos)
        text.resize(zero);
    return text;
}

// Gives the fallback unless the value is present as a full REG_DWORD. A null key is allowed, which
// lets the constructor read its defaults when no settings key exists yet.
DWORD ReadNumber(HKEY key, const char16_t* name, DWORD fallback)
{
    DWORD value = 0, type = 0, size = sizeof(value);
    if (!key || RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value))
        return fallback;
    return value;
}

void WriteText(HKEY key, const char16_t* name, const std::u16string& text)
{
    // The size covers the terminator: "ab" is written as (2 + 1) * 2 = 6 bytes.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
}

void WriteNumber(HKEY key, const char16_t* name, DWORD value)
{
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// Generation names are compared without case, as the registry treats key names; phone folders are
// compared exactly.
bool SameText(const std::u16string& a, const std::u16string& b, bool ignoreCase)
{
    if (!ignoreCase)
        return a == b;
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

std::u16string WithoutTrailingSlash(std::u16string path)
{
    // A lone "/" is kept, because an empty string would no longer name the root.
    while (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    return path;
}

// True when `inner` is `outer` or lies below it, by whole components.
bool IsAtOrBelow(const std::u16string& inner, const std::u16string& outer)
{
    const std::u16string a = WithoutTrailingSlash(inner), b = WithoutTrailingSlash(outer);
    if (a == b)
        return true;
    // The root already ends in the separator, so the component test below would look one character
    // too far for it.
    if (b == u"/")
        return !a.empty() && a[0] == u'/';
    // The character after the prefix has to be a slash: "/phone/DCIM" is below "/phone", while
    // "/phone2" has a '2' there and is not.
    return a.size() > b.size() && a.compare(0, b.size(), b) == 0 && a[b.size()] == u'/';
}

// Local time as two formatted parts joined by an underscore. With yyyyMMdd and HHmmss that is
// eight digits, "_" and six digits on the 24-hour clock, so folder names sort by time.
std::u16string LocalStamp(const char16_t* datePicture, const char16_t* timePicture)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    WCHAR date[kDateTextSize] = {}, time[kDateTextSize] = {};
    GetDateFormatW(0, 0, &now, datePicture, date, kDateTextSize);
    GetTimeFormatW(0, 0, &now, timePicture, time, kDateTextSize);
    return std::u16string(date) + u"_" + time;
}
} // namespace

// Fills both buffers with the exact bytes the database stores: the last write time as a FILETIME
// and the length as a double. IsKnown and CarryOver compare these bytes with memcmp, so changing
// either form here makes every file recorded earlier count as changed. On failure the buffers are
// left untouched.
bool PhoneFileFacts(const std::u16string& path, BYTE time[8], BYTE size[8])
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return false;
    std::memcpy(time, &data.ftLastWriteTime, 8);
    // Joins the two halves of the 64-bit length: a high part of 1 and a low part of 5 give
    // 4294967301. A double holds whole numbers exactly up to 2^53, far above any photo's size.
    const double bytes = static_cast<double>((std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    std::memcpy(size, &bytes, 8);
    return true;
}

// ---- the database ----

CMobilePhoneDatabase::~CMobilePhoneDatabase() { CloseKeys(); }

// Each handle is nulled once closed, so Begin and the destructor can both call this whatever state
// the keys are in.
void CMobilePhoneDatabase::CloseKeys()
{
    for (HKEY* key : {&engineKey, &previousKey, &newKey})
        if (*key)
        {
            RegCloseKey(*key);
            *key = nullptr;
        }
}

// Opens a run for one phone folder. The generation named in the registry stays as it is and serves
// for lookups, while the run writes to the other one. Until Commit switches the name, a run that
// dies leaves the previous generation in force.
void CMobilePhoneDatabase::Begin(HKEY rootKey, const std::u16string& keyPath, const std::u16string& folder)
{
    CloseKeys();
    known.clear();
    pending.clear();
    root = rootKey;
    path = keyPath;
    phoneFolder = folder;
    engineKey = CreateKey(root, path);
    previousGeneration = ReadText(engineKey, kDatabaseValue);
    if (!previousGeneration.empty())
        previousKey = OpenKey(engineKey, previousGeneration);
    // The two names take turns: with LastScan1 in force the run writes LastScan2, and the other
    // way round. With no database yet, the run starts on LastScan1.
    newGeneration = SameText(previousGeneration, kGeneration1, true) ? kGeneration2 : kGeneration1;
    // A generation an aborted run left under this name is written over.
    if (engineKey)
        DeleteRegistryTree(engineKey, newGeneration.c_str());
    newKey = engineKey ? CreateKey(engineKey, newGeneration) : nullptr;
    // Facts are relative to the phone folder, so a generation made for another folder says nothing
    // about this one. It is then not loaded, known stays empty, and Commit drops that generation
    // without carrying anything over.
    if (previousKey && SameText(ReadText(previousKey, kFolderValue), phoneFolder, false))
        LoadGeneration(previousKey, u"", 0);
    if (newKey)
        WriteText(newKey, kFolderValue, phoneFolder);
}

// Walks the subkeys depth first and rebuilds each file's relative path from the key names. Keys
// "DCIM" and "DCIM\100" carry no file mark and are only passed through; "DCIM\100\a.jpg" carries
// it and goes into known.
void CMobilePhoneDatabase::LoadGeneration(HKEY key, const std::u16string& prefix, int depth)
{
    if (depth > kMaxKeyDepth)
        return;
    for (DWORD index = 0;; ++index)
    {
        WCHAR name[kKeyNameLimit + 1] = {};
        // RegEnumKeyExW overwrites the length with that of the name it returned, so it has to be
        // set afresh for each subkey.
        DWORD length = kKeyNameLimit + 1;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        const std::u16string relative = prefix.empty() ? std::u16string(name) : prefix + u"\\" + name;
        HKEY child = OpenKey(key, name);
        if (!child)
            continue;
        LoadGeneration(child, relative, depth + 1);
        if (ReadNumber(child, kIsFileValue, 0) != 0)
            known[relative] = relative;
        RegCloseKey(child);
    }
}

// Turns a full path into the key path of its facts, or an empty string for the phone folder itself
// and for anything outside it. With "/media/phone/" as the folder, "/media/phone/DCIM/a.jpg"
// becomes "DCIM\a.jpg": the trimmed folder has 12 characters and the text is taken from position
// 13.
std::u16string CMobilePhoneDatabase::RelativePath(const std::u16string& full) const
{
    const std::u16string folder = WithoutTrailingSlash(phoneFolder);
    if (folder.empty() || !IsAtOrBelow(full, folder) || WithoutTrailingSlash(full) == folder)
        return {};
    std::u16string relative = full.substr(folder == u"/" ? 1 : folder.size() + 1);
    // Key paths separate their parts with "\".
    std::replace(relative.begin(), relative.end(), u'/', u'\\');
    return relative;
}

// Looks a file's facts up in one generation. False means the generation is absent, has no key for
// the file, or holds a value that is not exactly 8 bytes long.
bool CMobilePhoneDatabase::ReadFacts(HKEY generation, const std::u16string& relative, BYTE time[8], BYTE size[8]) const
{
    if (!generation)
        return false;
    // Facts recorded in this run may still wait in memory, so for the new generation pending is
    // asked before the registry.
    if (generation == newKey)
    {
        const auto waiting = pending.find(relative);
        if (waiting != pending.end())
        {
            std::memcpy(time, waiting->second.time, 8);
            std::memcpy(size, waiting->second.size, 8);
            return true;
        }
    }
    HKEY key = OpenKey(generation, relative);
    if (!key)
        return false;
    DWORD type = 0, timeSize = 8, sizeSize = 8;
    const bool ok = RegQueryValueExW(key, kTimeValue, nullptr, &type, time, &timeSize) == ERROR_SUCCESS &&
                    timeSize == 8 &&
                    RegQueryValueExW(key, kSizeValue, nullptr, &type, size, &sizeSize) == ERROR_SUCCESS &&
                    sizeSize == 8;
    RegCloseKey(key);
    return ok;
}

// A file counts as known only while its time and size on the phone still equal the stored ones; a
// picture edited or replaced under the same name is copied again.
bool CMobilePhoneDatabase::IsKnown(const std::u16string& file)
{
    const std::u16string relative = RelativePath(file);
    if (relative.empty() || known.find(relative) == known.end())
        return false;
    BYTE time[8], size[8], storedTime[8], storedSize[8];
    if (!PhoneFileFacts(file, time, size))
        return false;
    // The new generation is asked when the previous one has no facts, which covers files first
    // recorded during this run, such as those copied before a pause.
    if (!ReadFacts(previousKey, relative, storedTime, storedSize) &&
        !ReadFacts(newKey, relative, storedTime, storedSize))
        return false;
    return std::memcmp(time, storedTime, 8) == 0 && std::memcmp(size, storedSize, 8) == 0;
}

// Notes the file's present facts as handled. They wait in pending and reach the registry in groups
// of kRecordsPerCommit, or sooner when ThreadMain or Commit calls Flush. A file outside the phone
// folder or one that can no longer be read is passed over.
void CMobilePhoneDatabase::Record(const std::u16string& file)
{
    const std::u16string relative = RelativePath(file);
    Facts facts{};
    if (relative.empty() || !newKey || !PhoneFileFacts(file, facts.time, facts.size))
        return;
    pending[relative] = facts;
    // Added to known at once, so that a resumed or repeated pass in the same run skips the file.
    known[relative] = relative;
    if (pending.size() >= kRecordsPerCommit)
        Flush();
}

void CMobilePhoneDatabase::Flush()
{
    if (pending.empty() || !newKey)
        return;
    // Each file's key and its three values, the group's files in one commit.
    win32::RegistryWriteGroup group(newKey);
    for (const auto& [relative, facts] : pending)
    {
        // The relative path becomes a chain of keys. Only the last one gets the file mark below,
        // and that mark is how LoadGeneration tells files from folders.
        HKEY key = CreateKey(newKey, relative);
        if (!key)
            continue;
        RegSetValueExW(key, kTimeValue, 0, REG_BINARY, facts.time, 8);
        RegSetValueExW(key, kSizeValue, 0, REG_BINARY, facts.size, 8);
        WriteNumber(key, kIsFileValue, 1);
        RegCloseKey(key);
    }
    pending.clear();
}

void CMobilePhoneDatabase::CarryOver()
{
    // A pass that stopped (paused, cancelled) never reached some files the
    // previous generation knew: they go over as they were, while they are
    // still on the phone unchanged, so the next run does not copy them again.
    if (!previousKey || !newKey)
        return;
    for (const auto& [relative, unused] : known)
    {
        BYTE time[8], size[8], storedTime[8], storedSize[8];
        // Files this run has already recorded keep their newer facts. The lookup covers both
        // pending and the registry, so a Flush set off by Record in the middle of the loop changes
        // nothing.
        if (ReadFacts(newKey, relative, storedTime, storedSize) ||
            !ReadFacts(previousKey, relative, storedTime, storedSize))
            continue;
        std::u16string file = relative;
        std::replace(file.begin(), file.end(), u'\\', u'/');
        file = WithoutTrailingSlash(phoneFolder) + u"/" + file;
        if (!PhoneFileFacts(file, time, size) || std::memcmp(time, storedTime, 8) != 0 ||
            std::memcmp(size, storedSize, 8) != 0)
            continue;
        Record(file);
    }
}

// Ends the run begun by Begin. The order matters: CarryOver needs known and the previous key, the
// facts must be written before the name points to them, and the old generation goes last. A second
// call finds the names empty and neither switches nor deletes anything.
void CMobilePhoneDatabase::Commit()
{
    // The rest of the facts, the switch to the new generation and the old
    // one's deletion in one commit.
    win32::RegistryWriteGroup group(engineKey);
    CarryOver();
    Flush();
    if (!newGeneration.empty() && engineKey)
        WriteText(engineKey, kDatabaseValue, newGeneration);
    // An empty name marks the run as closed, so that a later Commit does not write the switch
    // again.
    newGeneration.clear();
    if (previousKey)
    {
        RegCloseKey(previousKey);
        previousKey = nullptr;
    }
    if (!previousGeneration.empty() && engineKey)
        DeleteRegistryTree(engineKey, previousGeneration.c_str());
    previousGeneration.clear();
    known.clear();
}

// ---- the engine ----

CMobilePhoneSync::CMobilePhoneSync(const CMobilePhoneSyncOptions& given) : options(given)
{
    if (!options.root)
        options.root = HKEY_CURRENT_USER;
    keyPath = options.productKey + u"\\" + kPhoneSyncKeyName;
    HKEY key = OpenKey(options.root, keyPath);
    browseAtEnd = ReadNumber(key, kBrowseValue, 1) != 0;
    deleteAfterCopy = ReadNumber(key, kRemoveValue, 0) != 0;
    datedSubfolder = ReadNumber(key, kDatedValue, 1) != 0;
    sourceFolder = ReadText(key, kSourceValue);
    destinationFolder = ReadText(key, kDestinationValue);
    if (key)
        RegCloseKey(key);
    // The thread starts last because it runs on this object's members at once.
    thread = std::thread([this] { ThreadMain(); });
}

// The worker has to be gone before Commit, since it uses the database without a lock. Files it
// recorded before quitting are written here, so the next run does not copy them again.
CMobilePhoneSync::~CMobilePhoneSync()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        quitSet = true;
    }
    changed.notify_all();
    if (thread.joinable())
        thread.join();
    database.Commit();
    SaveSettings();
}

void CMobilePhoneSync::SaveSettings()
{
    HKEY key = CreateKey(options.root, keyPath);
    if (!key)
        return;
    WriteNumber(key, kBrowseValue, browseAtEnd ? 1 : 0);
    WriteNumber(key, kRemoveValue, deleteAfterCopy ? 1 : 0);
    WriteNumber(key, kDatedValue, datedSubfolder ? 1 : 0);
    WriteText(key, kSourceValue, sourceFolder);
    WriteText(key, kDestinationValue, destinationFolder);
    RegCloseKey(key);
}

// Chooses where the run's files go. It reads destinationFolder, so that must be set first. When
// the dated subfolder cannot be made, the files go straight into the destination folder.
void CMobilePhoneSync::PrepareDestination(bool dated)
{
    currentDestination = destinationFolder;
    if (dated)
    {
        const std::u16string folder =
            WithoutTrailingSlash(destinationFolder) + u"/" + LocalStamp(u"yyyyMMdd", u"HHmmss");
        if (win32::IsDirectoryPath(folder.c_str()) || CreateFolderTree(folder.c_str()))
            currentDestination = folder;
    }
    datedSubfolder = dated;
}

// Adds the regular files below the source folder to items, without clearing it. Folders that
// refuse access are skipped; another error ends the walk and keeps what was found up to then. With
// no data manager there are no entries and the list stays empty.
void CMobilePhoneSync::List()
{
    std::vector<std::u16string> files;
    std::error_code error;
    const fs::path root(win32::Utf16ToUtf8(sourceFolder));
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            files.push_back(win32::Utf8ToUtf16(it->path().string()));
    // A directory walk has no promised order; sorting makes the copying order and the page's list
    // repeatable.
    std::sort(files.begin(), files.end());
    CDataManager* dm = options.dataManager;
    for (const std::u16string& file : files)
    {
        DirEntryRefCountPtr entry = dm ? dm->GetDirEntry(file.c_str()) : DirEntryRefCountPtr();
        if (!entry.IsNull())
            items.Add(entry);
    }
}

// Starts a fresh run, with the copied count back at zero.
void CMobilePhoneSync::ListAll()
{
    items.RemoveAll();
    copied.RemoveAll();
    copiedItems.clear();
    List();
    // Commit must come before Begin. If the registry names LastScan1 and the finished run wrote
    // LastScan2, Begin without the switch would choose LastScan2 again and delete what that run
    // recorded.
    database.Commit();
    database.Begin(options.root, keyPath, sourceFolder);
}

// Continues the run: only files not yet known stay in items. The copied table is kept, so the
// count goes on from the earlier passes, while copiedItems must go because its indices refer to
// the old items.
void CMobilePhoneSync::ListNew()
{
    items.RemoveAll();
    copiedItems.clear();
    List();
    CDirRefTable fresh;
    for (int i = 0; i < items.GetCount(); ++i)
    {
        const DirEntryRefCountPtr entry = items.GetAt(i);
        const CWideString path = entry->GetPath(FALSE);
        if (!database.IsKnown(path.GetText() ? path.GetText() : u""))
            fresh.Add(entry);
    }
    items = fresh;
}

// Copies one listed file and records it. Returns -1 for an index or entry that does not exist, 0
// for a known file that was skipped, and otherwise the number of files copied so far in the run.
int CMobilePhoneSync::CopyItem(int index)
{
    if (index < 0 || index >= items.GetCount())
        return -1;
    const DirEntryRefCountPtr entry = items.GetAt(index);
    if (entry.IsNull())
        return -1;
    const CWideString pathText = entry->GetPath(FALSE);
    const std::u16string path = pathText.GetText() ? pathText.GetText() : u"";
    int count = 0;
    bool done = true; // known before and not copied again, or copied now
    if (copyAll || !database.IsKnown(path))
    {
        done = false;
        // The phone's folders are rebuilt under the destination: for phone folder "/phone",
        // "/phone/DCIM/100/a.jpg" goes to "DCIM/100/a.jpg" there. A path outside the phone folder
        // keeps only its file name.
        std::u16string relative = database.RelativePath(path);
        std::replace(relative.begin(), relative.end(), u'\\', u'/');
        if (relative.empty())
            relative = path.substr(path.find_last_of(u'/') + 1);
        const size_t slash = relative.find_last_of(u'/');
        if (slash != std::u16string::npos)
        {
            const std::u16string folder = currentDestination + u"/" + relative.substr(0, slash);
            if (!win32::IsDirectoryPath(folder.c_str()))
                CreateFolderTree(folder.c_str());
        }
        std::u16string target = currentDestination + u"/" + relative;
        if (win32::PathExists(target.c_str()))
        {
            WCHAR unique[MAX_PATH] = {};
            if (MakeUniqueFileName(target.c_str(), unique, MAX_PATH, u'_', 0))
                target = unique;
        }
        // Never over a file already there: a name no numbered form fits is
        // left uncopied (and tried again next time) rather than lose a picture.
        if (CopyFileW(path.c_str(), target.c_str(), /*bFailIfExists=*/TRUE))
        {
            done = true;
            CDataManager* dm = options.dataManager;
            DirEntryRefCountPtr copy = dm ? dm->GetDirEntry(target.c_str()) : DirEntryRefCountPtr();
            if (!copy.IsNull())
            {
                copied.Add(copy);
                // Remembers the index in items, which FinishPass uses to find the original. A
                // skipped file is never entered, so its original stays on the phone.
                copiedItems.push_back(static_cast<unsigned>(index));
            }
        }
        count = copied.GetCount();
    }
    // A file whose copy failed stays unknown, so that the next pass copies it.
    if (done)
        database.Record(path);
    return count;
}

// Runs only after a pass that reached the end of items, so a paused or quitting pass deletes
// nothing from the phone. After a resume, copiedItems still holds the files copied before the
// pause, and their originals go too.
void CMobilePhoneSync::FinishPass()
{
    if (deleteAfterCopy)
        for (unsigned index : copiedItems)
        {
            const DirEntryRefCountPtr entry = items.GetAt(static_cast<int>(index));
            if (entry.IsNull())
                continue;
            const CWideString path = entry->GetPath(FALSE);
            if (path.GetText())
                DeleteFileW(path.GetText());
        }
    if (datedSubfolder)
        RemoveDirectoryW(currentDestination.c_str()); // only when nothing went in
}

// Keeps the choice for SaveSettings, then shows the folder if at least one file was copied. The
// openFolder callback takes precedence over the host's own browser.
void CMobilePhoneSync::Finish(bool browse)
{
    browseAtEnd = browse;
    if (!browse || copied.GetCount() == 0)
        return;
    if (options.openFolder)
    {
        options.openFolder(currentDestination);
        return;
    }
    if (!options.host || !options.dataManager)
        return;
    DirEntryRefCountPtr folder = options.dataManager->GetDirEntry(currentDestination.c_str());
    if (folder.IsNull())
        return;
    CDirRefTable table;
    table.Add(folder);
    options.host->BrowseEntries(table, 0);
}

// The copied message carries a DirEntryRefCountPtr made with new, and whoever receives the message
// must delete it. When PostMessageW fails there is no receiver, so it is deleted here; the post
// callback takes it over as it is.
void CMobilePhoneSync::Post(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (options.post)
        options.post(target, message, wParam, lParam);
    else if (!PostMessageW(target, message, wParam, lParam) && message == kPhoneFileCopiedMessage)
        delete reinterpret_cast<DirEntryRefCountPtr*>(lParam);
}

// Begins a pass on the worker, with messages going to the given window. It first stops a running
// pass and waits for it, so two passes never overlap. On a new object the wait also covers the
// time until the thread first reports ready.
void CMobilePhoneSync::Start(HWND window)
{
    std::unique_lock<std::mutex> guard(lock);
    stopSet = true;
    changed.notify_all();
    changed.wait(guard, [this] { return ready; });
    // Cleared before the new pass begins, or that pass would stop at its first file.
    stopSet = false;
    target = window;
    startSet = true;
    // Lowered here and not left to the worker, so that a Pause right after Start waits for the new
    // pass and does not return on the old pass's ready.
    ready = false;
    changed.notify_all();
}

// Blocks until the file being copied is finished and the pass's facts are flushed. After that the
// worker is idle and the caller may use the lists and the database. Returns at once when no pass
// is running.
void CMobilePhoneSync::Pause()
{
    std::unique_lock<std::mutex> guard(lock);
    stopSet = true;
    changed.notify_all();
    changed.wait(guard, [this] { return ready; });
    stopSet = false;
}

// The worker's loop: wait for Start, go through items, report, wait again. The lock covers the
// flags only; items, copied and the database are used without it, so another thread must know the
// worker is idle before changing them.
void CMobilePhoneSync::ThreadMain()
{
    for (;;)
    {
        {
            std::unique_lock<std::mutex> guard(lock);
            // Start may come between the end of a pass and this point. Raising ready then would
            // let a Pause return while the new pass is still to run.
            if (!startSet)
            {
                ready = true;
                changed.notify_all();
            }
            changed.wait(guard, [this] { return startSet || quitSet; });
            if (quitSet)
            {
                ready = true;
                changed.notify_all();
                return;
            }
            startSet = false;
            ready = false;
        }
        // Every pass begins at the first item, also after a pause; files already recorded are
        // skipped by CopyItem.
        int i = 0;
        bool stopped = false;
        for (; i < items.GetCount(); ++i)
        {
            {
                std::lock_guard<std::mutex> guard(lock);
                // Quitting leaves between two files, with no FinishPass and no end message. The
                // facts still pending are written by the Commit in the destructor.
                if (quitSet)
                {
                    ready = true;
                    changed.notify_all();
                    return;
                }
                if (stopSet)
                {
                    stopped = true;
                    break;
                }
            }
            const int count = CopyItem(i);
            // Zero is a skipped file and -1 a missing one, and neither is announced. The message
            // owns a copy of the newest entry in copied, so the page does not touch the table
            // while the worker adds to it.
            if (count > 0)
                Post(kPhoneFileCopiedMessage, static_cast<WPARAM>(count),
                     reinterpret_cast<LPARAM>(new DirEntryRefCountPtr(copied.GetAt(count - 1))));
        }
        // What the pass recorded stands in the registry before the page
        // hears of its end (or a pause returns).
        database.Flush();
        if (!stopped)
        {
            FinishPass();
            Post(kPhonePassEndedMessage, 0, 0);
        }
        std::lock_guard<std::mutex> guard(lock);
        ready = true;
        changed.notify_all();
    }
}

// Returns 0 when the pair can be used, else the string id of the refusal. Equal folders are tested
// first because IsAtOrBelow accepts them too and would give the other message. The destination is
// created last, so a pair refused for another reason leaves no new folder behind.
UINT CheckPhoneFolders(const std::u16string& source, const std::u16string& destination)
{
    if (WithoutTrailingSlash(source) == WithoutTrailingSlash(destination))
        return kTextSameFolder;
    if (IsAtOrBelow(destination, source))
        return kTextInsidePhone;
    if (!win32::IsDirectoryPath(source.c_str()))
        return kTextNoPhoneFolder;
    if (!win32::IsDirectoryPath(destination.c_str()) && !CreateFolderTree(destination.c_str()))
        return kTextCannotMake;
    return 0;
}
