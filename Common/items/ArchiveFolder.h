// The folder object of an archive (kind 1): an archive file and every folder
// inside it browse as ordinary folders.
//
// It knows no archive format: an archive plug-in (AM_PlugIn, found by the
// archive's extension) opens, lists, extracts and changes it. Each archive is
// opened once per process into a shared record (members sorted by name, the
// plug-in's handle, the archive lock) kept in a map under the open-archive
// lock, so every folder object and picture of the archive uses one handle.
// Members extract on demand into the archive's own numbered folder under
// "VorTempFolder" in the per-user temporary folder; an unchanged member's
// extracted file is reused.
//
// Paths are native: member names are UTF-8 with '/', as the plug-in gives
// them; a folder member's one trailing '/' marks it a folder.
//
// Passwords: CPasswordCache keeps what the user typed per archive for the
// process's life, in memory only; prompts go through a replaceable prompt
// (the password dialog in the program, an answerer in tests); a cancelled
// member prompt stops further prompts for the archive until its next listing.
//
// Locks: the open-archive lock, then an archive lock (recursive); plug-in
// calls on one archive run under its archive lock; password prompts run with
// no lock held. Extraction folders are held with flock by the process that
// made them, so two running programs never delete each other's.
#pragma once

#include "Common/items/VirtualFolder.h"
#include "Common/plugins/PlugInInterface.h"

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

class AM_PlugIn;

// The add parameters of an archive's format, which may hold a password: wiped
// when it goes.
struct AddParamsBlock : std::vector<uint8_t>
{
    ~AddParamsBlock();
};

// What ExtractItems reports while it extracts a whole archive, for a
// progress window (on any thread) to read: the table index of the member
// being extracted and the member count. A raised `cancel` ends the walk; the
// member being written then is discarded, those before it stay.
struct ArchiveExtractProgress
{
    std::atomic<int> current{0};
    std::atomic<int> total{0};
    std::stop_token cancel;
};

// Results of the archive changes.
enum ArchiveChangeResult : int
{
    ARC_OK = 0,
    ARC_PLUGIN_FAILED = -1,     // the plug-in failed, or the format cannot be written
    ARC_CANNOT_OPEN = -4,       // no plug-in, the archive cannot be opened or written
    ARC_NOT_IN_ARCHIVE = -5,    // the path is not in the archive, or nothing to delete
    ARC_TARGET_OUTSIDE = -6,    // (add) the target is not in the archive
    ARC_DECLINED = -7,
    ARC_CANCELLED = -9,         // the host stopped the change: the archive is as it was
    ARC_NAME_EXISTS = -11,
    ARC_NOT_FOUND = -13,
    ARC_BAD_CHARACTER = -17,    // \ / : * ? " < > |
    ARC_BAD_NAME = -18,         // not representable, or * ? " < > |
};

class CArchiveFolder : public CVirtualFolder
{
public:
    // The largest member extracted, and the most one folder or archive
    // extraction writes: settings of the program (SetLimits), these by default.
    static constexpr ULONGLONG kDefaultMemberLimit = 1ull << 30;
    static constexpr ULONGLONG kDefaultTotalLimit = 4ull << 30;
    struct Limits
    {
        ULONGLONG member = kDefaultMemberLimit;
        ULONGLONG total = kDefaultTotalLimit;
    };
    // Archives opened afterwards take the new member limit; extractions
    // started afterwards the new total.
    static void SetLimits(const Limits& limits);
    static Limits GetLimits();
    // GetLocalPath flags.
    static constexpr DWORD kExtractAnyway = 0x2; // with kPathOnly: extract after all
    static constexpr DWORD kPathOnly = 0x4;      // only compute the path
    // OpenPathImage flag: no password prompts.
    static constexpr DWORD kNoPrompts = 0x2;
    // GetEntries flag: no password prompts.
    static constexpr DWORD kListNoPrompts = 0x1;
    // RenameItem flag: the user renames; a name that exists is shown to him.
    static constexpr DWORD kRenameInteractive = 0x1;

    struct OpenArchive;

    // The process-wide password cache.
    class CPasswordCache
    {
    public:
        struct Info
        {
            std::string key;
            std::string password;
            int cancelled = 0;
            DirEntryRefCountPtr archiveEntry;
        };
        // Asks the user for a password: the label to show, the answer; false
        // when cancelled. Without one set, the password dialog asks.
        using Prompt = std::function<bool(const std::u16string& label, std::u16string& password)>;

        static CPasswordCache& Get();
        // Replaces the prompt; returns the previous one.
        Prompt SetPrompt(Prompt prompt);

        int Register(const std::string& key, const DirEntryRefCountPtr& entry, const char* password);
        void ForgetPassword(int index);
        void StorePassword(int index, const char* password);
        BOOL HasStoredPassword(int index);
        BOOL IsCancelled(int index);
        void MarkCancelled(int index);
        void ClearCancelled(int index);
        BOOL RenameKey(const std::string& oldKey, const std::string& newKey);
        void RemoveForDataManager(CDataManager* dataManager);
        void AskMemberPassword(int index, const char* member, int size, char* buffer);
        void AskArchivePassword(int index, int size, char* buffer);
        // The stored password into buffer (all of it zeroed first), without
        // asking; false when none is stored or it does not fit.
        bool CopyStoredPassword(int index, int size, char* buffer);
        // The password callback of the plug-ins (cookie: the index), and the
        // one that never gives a password.
        static int32_t Callback(void* cookie, uint32_t flags, const char* member, int32_t size, char* buffer);
        static int32_t NoPassword(void* cookie, uint32_t flags, const char* member, int32_t size, char* buffer);
        // The yes/no question after a wrong password.
        static BOOL AskRetry();

    private:
        CPasswordCache() { InitializeCriticalSection(&lock); }
        void Ask(int index, bool member, const std::u16string& label, int size, char* buffer);
        std::vector<std::unique_ptr<Info>> records;
        CRITICAL_SECTION lock;
        Prompt prompt;
    };

    CArchiveFolder(DirEntryRefCountPtr parentEntry, const WCHAR* path, CDataManager* dataManager);
    ~CArchiveFolder() override;

    void SetPath(const WCHAR* path) override;
    void Close() override;
    BOOL GetEntries(DirEntryRefCountPtr folderEntry, CDirRefTable* table, int unused, BOOL fullListing, DWORD flags,
                    IListingCancel* cancel, BOOL firstFourPictures) override;
    BOOL IsShellFolderItem(IShellFolder* parent, const ItemIDListHolder* list, const WCHAR* path) override;
    // Icons by the item's name (its file type), the folder icon for a folder
    // inside the archive; GetIcon's icon belongs to the caller.
    int GetIconIndex(BOOL open, BOOL isFolder, const ItemIDListHolder* list, const WCHAR* path,
                     DirEntryRefCountPtr entry) override;
    HICON GetIcon(BOOL large, BOOL isFolder, const ItemIDListHolder* list, const WCHAR* path,
                  DirEntryRefCountPtr entry) override;
    BOOL FileExists(const WCHAR* path) override;
    BOOL CanCreateFiles(const WCHAR* folderPath, WCHAR* message, int messageLength) override;
    BOOL CanCreateFolders(const WCHAR* folderPath, WCHAR* message, int messageLength) override;
    BOOL CanRename(IShellFolder* parent, const ItemIDListHolder* list, const WCHAR* path) override;
    BOOL CanDelete(IShellFolder* parent, const ItemIDListHolder* list, const WCHAR* path) override;
    BOOL SupportsFileOperations() override { return TRUE; }
    BOOL CanCopy(IShellFolder*, const ItemIDListHolder*) override { return TRUE; }
    BOOL CanMove(IShellFolder*, const ItemIDListHolder*) override { return TRUE; }
    Image* OpenEntryImage(IShellFolder* parent, DirEntryRefCountPtr entry, DWORD flags) override;
    Image* OpenPathImage(const WCHAR* path, DWORD flags) override;
    BOOL HasSubfolders(DirEntryRefCountPtr entry, BOOL countArchives, BOOL includeHidden,
                       BOOL useCatalogCache) override;
    // Extracts the member or folder at `path` (see the flags above); the
    // progress value and `progress`, an AMP_ProgressRecord* or null, go to the
    // plug-in, which reports each member's bytes and stops (discarding the
    // member's file) when it answers 0.
    BOOL GetLocalPath(const WCHAR* path, CWideString& localPath, DWORD flags, int progressValue,
                      void* progress) override;
    CWideString GetArchiveItemPath() override;
    CWideString GetArchiveSourcePath() override;
    CWideString GetExtractionFolder() override;
    CWideString GetOuterExtractionFolder() override;
    CWideString GetArchiveKey() override;
    AM_PlugIn* GetArchivePlugIn() override;
    BOOL IsInArchiveOf(const WCHAR* path, const WCHAR* otherPath) override;
    CWideString GetPassword() override;
    void SetPassword(const WCHAR* password) override;
    // Whether a password for the archive is stored (asked or set).
    BOOL HasPassword() override;
    // Files added from now on are enciphered (AES-256) with the archive's
    // stored password (the private folders' archives); none is asked for.
    // Any thread: listings set it while file operations read it.
    void SetEnciphering(bool on) { enciphering.store(on, std::memory_order_release); }
    bool IsEnciphering() const { return enciphering.load(std::memory_order_acquire); }
    // Forgets the archive's stored password (wiped).
    void ForgetPassword();
    // Copy and move (into the given path: folder shortcuts are not followed)
    // and delete; other kinds answer -5.
    int PerformFileOperation(CFileOperation* operation, const WCHAR* targetPath, const ItemIDListHolder* list,
                             DirEntryRefCountPtr entry, IShellFolder* parent) override;
    BOOL CreateFolder(const WCHAR* path, LPSECURITY_ATTRIBUTES security, int* alreadyExists) override;
    int RenameItem(DirEntryRefCountPtr entry, const WCHAR* newName, const WCHAR* newPath, DWORD flags) override;
    // A file operation's rename. Interactive: a name with a forbidden
    // character is reported to the host's error callback (ARC_BAD_CHARACTER),
    // a name already taken is shown over the host's window when it hears of
    // errors (ARC_NAME_EXISTS), and the host's progress begins and ends
    // around the change, its step function handed to the plug-in.
    int RenameItem(FileOperationHostRecord* host, const WCHAR* oldPath, const WCHAR* newPath, BOOL interactive);
    // Without kNoConfirmation the host is asked first (declined: ARC_DECLINED);
    // its progress begins and ends around the change.
    int DeleteItems(DirEntryRefCountPtr entry, const WCHAR* path, DWORD flags, void* window,
                    FileOperationHostRecord* host, void* progress) override;
    // Copies the entry's file to `path` in the archive; the host hears of the
    // progress through its step function and, in bytes of the file (or
    // folder) copied, through its `progress` (a 0 from either, or its raised
    // `cancel`, stops the copy: ARC_CANCELLED, the archive as it was, the
    // host's `cancelled` set) and gets the path in its added or replaced list.
    int AddItem(DirEntryRefCountPtr entry, const WCHAR* path, DWORD flags, FileOperationHostRecord* host) override;
    // Carries a change of a nested archive's working copy up into the
    // archive that holds it, and from there on to the outermost one. Every
    // change below calls it itself.
    void CommitItemChange(DirEntryRefCountPtr entry) override;
    // A nested archive of this one (`changedEntry`, its file entry) puts its
    // changed working copy in the place of its member; anything else is
    // left alone.
    void ReplaceItem(DirEntryRefCountPtr archiveEntry, DirEntryRefCountPtr changedEntry) override;
    // ExtractAll into `destination` (or the entry's path) with `progress`, an
    // ArchiveExtractProgress*: FALSE without one.
    int ExtractItems(DirEntryRefCountPtr entry, const WCHAR* destination, DWORD flags, void* window,
                     void* progress) override;

    // The changes with their arguments spelled out.
    int RenameMember(const WCHAR* oldPath, const WCHAR* newPath, FileOperationHostRecord* host = nullptr,
                     bool interactive = false);
    int DeleteMembers(const std::vector<std::u16string>& paths, const AMP_ProgressRecord* progress = nullptr);
    // Copies a file (or folder) into the archive at targetPath; `replaced`
    // tells whether a member of that name was there before.
    int AddFile(const WCHAR* sourcePath, const WCHAR* targetPath, bool* replaced,
                const AMP_ProgressRecord* progress = nullptr);
    // Extracts every member into a folder: stops at a refused password and at
    // an existing file (existed set); names that failed otherwise go to
    // `failed`. FALSE when the archive cannot be opened.
    // The catalog data of each member extracted follows it unless the
    // destination folder is excluded from the catalog.
    // With `progress`, its counters follow the walk and its token can end it.
    BOOL ExtractAll(const WCHAR* destination, BOOL* existed, std::vector<std::u16string>* failed,
                    ArchiveExtractProgress* progress = nullptr);

    // The archive's full path (the file the user sees).
    std::u16string GetArchiveFullPath();
    // Members as the plug-in lists them (for diagnostics and tests).
    std::vector<AMP_FileInfo> GetMembers();
    // The declared bytes of the member at `path`, or of every member below
    // it (a folder); 0 outside the archive or when it cannot be opened.
    ULONGLONG GetMemberBytes(const WCHAR* path);

    // The archive file on the disk that a path lies inside ("/a/trip.zip"
    // for "/a/trip.zip/day 1/b.jpg": the first file on the way down the
    // path, when an archive plug-in takes it); empty when the path names a
    // file or folder of the disk itself or no archive holds it.
    static std::u16string ArchiveFileOf(const WCHAR* path);

    // Deletes the extraction folders of "VorTempFolder" that no running
    // process holds (at program start and end).
    static void CleanTemporaryFolders();
    // "VorTempFolder" in the per-user temporary folder.
    static std::string TemporaryRoot();

private:
    std::shared_ptr<OpenArchive> Open(bool onlyIfOpen, bool allowPrompt, bool clearCancel);
    std::u16string IconNameOf(const WCHAR* path, BOOL isFolder);
    static constexpr int kSmallIconSize = 16;
    static constexpr int kLargeIconSize = 32;
    void Release(bool recreate);
    CArchiveFolder* Owner();
    int PasswordIndex();
    // The path relative to the archive root; false outside it.
    bool RelativeOf(const WCHAR* path, std::string& relative);
    // The progress value and record go to the plug-in with each decode.
    bool ExtractMember(OpenArchive& archive, const AMP_FileInfo& member, const std::string& destinationFolder,
                       std::string& result, DWORD flags, int32_t* plugInResult, BOOL* existed,
                       int progressValue = 0, const AMP_ProgressRecord* progress = nullptr);
    int32_t DecodeMember(OpenArchive& archive, AMP_FileInfo& member, const std::string& destination,
                         int progressValue, const AMP_ProgressRecord* progress);
    AMP_AddParams* FetchAddParams(OpenArchive& archive, std::vector<uint8_t>& block, bool* writable);
    // The catalog data of a file copied into the archive, and of a member
    // extracted from it, follows it to its new place (no archive lock held).
    void CatalogCopiedItem(const DirEntryRefCountPtr& source, const std::u16string& targetPath,
                           const FileOperationHostRecord* host);
    void CatalogExtractedMember(const std::string& member, const std::u16string& extractedPath);

    std::u16string archivePath;
    std::u16string archiveKey;
    std::string innerPath; // UTF-8, '/' separated, no leading '/'
    std::u16string outerExtractionFolder;
    std::u16string extractionFolder;
    AM_PlugIn* plugIn = nullptr;
    BOOL ownsArchive = TRUE;
    BOOL nested = FALSE;
    DirEntryRefCountPtr parentEntry;
    int extractionLock = -1; // flock on the extraction folder
    std::atomic<bool> enciphering{false}; // after the password is stored
};

// The warning that a rename found its new name taken (texts 17292, 17293).
// Its owner is the given window, else the main window registered below.
void WarnArchiveNameExists(const std::u16string& name, HWND owner = nullptr);

// The owner of the password prompts and questions: the main window the
// program registers on its windows' thread (none: they have no owner). From
// then on prompts asked on other threads (thumbnails, scans) are shown on
// that thread, which must keep handling messages.
void SetArchivePromptOwner(HWND owner);

// The password dialog (template 17156 of the language resources): what the
// password is for, and the password typed hidden; OK stays disabled while it
// is empty. DoModal answers IDOK with `password` set, or 0 (cancelled; also
// when the template cannot be loaded).
class CArcPasswordDlg
{
public:
    static constexpr int kTemplate = 17156;
    static constexpr int kEdit = 17157;
    static constexpr int kLabel = 17158;

    CArcPasswordDlg(HWND owner, const std::u16string& label);
    ~CArcPasswordDlg();
    INT_PTR DoModal();

    std::u16string password;

private:
    static INT_PTR Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    HWND owner;
    std::u16string labelText;
};
