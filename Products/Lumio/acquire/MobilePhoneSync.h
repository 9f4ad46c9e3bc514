// The phone photo wizard's engine: its settings, the files of the phone
// folder, which of them are new (size and modification time against what
// the last run recorded), copying the new ones on a thread of its own into
// the destination (or a dated subfolder of it), deleting them from the
// phone when asked, and the seen-files database: two alternating
// generations of registry keys, "MobilePhoneLastScan1" and "...2", one key
// per file by its path relative to the phone folder ("DCIM\100PHOTO\x.jpg").
//
// Threads: the wizard's pages call on the user-interface thread; the copy
// thread touches the items, the copies and the database only while a pass
// runs, and the user-interface thread only after Start or Pause has waited
// for it to be ready, or after message 1225. Message 1224 carries the copied
// entry itself (a new DirEntryRefCountPtr the receiver deletes), so the page
// never reads the table the thread fills.
#pragma once

#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Platform/win32/Types.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CDataManager;
class IBrowser;

// Messages of the copy thread to the copy page.
constexpr UINT kPhoneFileCopiedMessage = 0x0400 + 200; // 1224: wParam copies so far, lParam a new DirEntryRefCountPtr*
constexpr UINT kPhonePassEndedMessage = 0x0400 + 201;  // 1225

enum PhoneRunMode : int
{
    kPhoneRunContinue = 2, // only the files still new are listed
    kPhoneRunFresh = 3,    // everything listed again
};

inline constexpr const char16_t* kPhoneSyncKeyName = u"MobilePhoneSync";

// The seen-files database of one run.
class CMobilePhoneDatabase
{
public:
    CMobilePhoneDatabase() = default;
    ~CMobilePhoneDatabase();
    CMobilePhoneDatabase(const CMobilePhoneDatabase&) = delete;
    CMobilePhoneDatabase& operator=(const CMobilePhoneDatabase&) = delete;

    // Opens a new generation under root\path for the phone folder, loading
    // the previous one's files when it was made for the same folder.
    void Begin(HKEY root, const std::u16string& path, const std::u16string& phoneFolder);
    // The path below the phone folder with "\" between its parts; empty when
    // the file is not below it (whole components: "/a/bc" is not below "/a/b").
    std::u16string RelativePath(const std::u16string& full) const;
    bool IsKnown(const std::u16string& path);
    // Records the file's facts in the new generation; they are written in
    // groups of kRecordsPerCommit (and by Flush): the generation counts
    // only once committed, so nothing written late is lost.
    void Record(const std::u16string& path);
    void Flush();
    static constexpr size_t kRecordsPerCommit = 64;
    // Makes the new generation the current one and deletes the previous;
    // the files the previous one knew that this run never reached (a pass
    // stopped before them) and that are still on the phone unchanged are
    // carried over first.
    void Commit();

    const std::u16string& GetNewGeneration() const { return newGeneration; }

private:
    void LoadGeneration(HKEY key, const std::u16string& prefix, int depth);
    void CarryOver();
    bool ReadFacts(HKEY generation, const std::u16string& relative, BYTE time[8], BYTE size[8]) const;
    void CloseKeys();

    struct Facts
    {
        BYTE time[8];
        BYTE size[8];
    };

    HKEY root = nullptr;
    std::u16string path;
    HKEY engineKey = nullptr;
    HKEY previousKey = nullptr;
    HKEY newKey = nullptr;
    std::map<std::u16string, std::u16string> known;
    std::map<std::u16string, Facts> pending; // recorded, not yet written into newKey
    std::u16string newGeneration;
    std::u16string previousGeneration;
    std::u16string phoneFolder;
};

// The file's size (a double) and modification time as 8 bytes each: what a
// generation records of it. False when it cannot be read.
bool PhoneFileFacts(const std::u16string& path, BYTE time[8], BYTE size[8]);

struct CMobilePhoneSyncOptions
{
    HKEY root = nullptr;        // null: HKEY_CURRENT_USER
    std::u16string productKey;  // the program's key; the engine's is productKey\MobilePhoneSync
    CDataManager* dataManager = nullptr;
    IBrowser* host = nullptr;   // opens the destination at the end (BrowseEntries)
    // Opens the destination folder at the end instead of the host's
    // BrowseEntries when given (the browser navigates to it).
    std::function<void(const std::u16string& folder)> openFolder;
    // How the copy thread reaches the page; null posts to the window.
    std::function<void(HWND target, UINT message, WPARAM wParam, LPARAM lParam)> post;
};

class CMobilePhoneSync
{
public:
    explicit CMobilePhoneSync(const CMobilePhoneSyncOptions& options);
    ~CMobilePhoneSync();
    CMobilePhoneSync(const CMobilePhoneSync&) = delete;
    CMobilePhoneSync& operator=(const CMobilePhoneSync&) = delete;

    void PrepareDestination(bool dated);
    void ListAll();
    void ListNew();
    void Start(HWND target);
    void Pause();
    // Copies item `index` unless known: the number of copies so far, 0 for
    // a known file, -1 for no such item.
    int CopyItem(int index);
    void FinishPass();
    void Finish(bool browse);

    int GetItemCount() const { return items.GetCount(); }
    int GetCopiedCount() const { return copied.GetCount(); }
    DirEntryRefCountPtr GetCopiedEntry(int index) const { return copied.GetAt(index); }
    const std::u16string& GetCurrentDestination() const { return currentDestination; }
    CMobilePhoneDatabase& GetDatabase() { return database; }

    // The settings.
    bool browseAtEnd = true;
    bool deleteAfterCopy = false;
    bool datedSubfolder = true;
    std::u16string sourceFolder;
    std::u16string destinationFolder;
    int runMode = kPhoneRunFresh;
    bool copyAll = false;

private:
    void List();
    void ThreadMain();
    void SaveSettings();
    void Post(UINT message, WPARAM wParam, LPARAM lParam);

    CMobilePhoneSyncOptions options;
    std::u16string keyPath;
    CMobilePhoneDatabase database;
    CDirRefTable items;
    CDirRefTable copied;
    std::vector<unsigned> copiedItems;
    std::u16string currentDestination;

    std::mutex lock;
    std::condition_variable changed;
    bool startSet = false;
    bool quitSet = false;
    bool stopSet = false;
    bool ready = true;
    HWND target = nullptr;
    std::thread thread;
};

// The welcome page's checks of the two folders: 0 when they may be used
// (the destination made when missing), else the text to show: 866 the same
// folder, 38 the destination inside the phone folder, 874 no phone folder,
// 3001 a destination that cannot be made. Folders compare exactly, by whole
// components.
UINT CheckPhoneFolders(const std::u16string& source, const std::u16string& destination);
