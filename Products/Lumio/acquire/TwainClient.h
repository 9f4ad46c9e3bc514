// The acquire wizard's scanner client: opens the source manager, lists and
// opens a scanner, negotiates a few capabilities, shows the scanner's
// dialog and takes its pages (native or memory transfer), writes each page
// as an image file of the chosen format, names it by the scan template and
// moves it into the destination folder, remembering the paths.
//
// Threads: everything runs on the thread of the wizard's message loop; the
// source's events arrive through ProcessEvent.
#pragma once

#include "Common/items/DirEntry.h"
#include "Platform/devices/Twain.h"
#include "Platform/win32/Types.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CDataManager;
class CDIBPtr;
class COptions;
struct MSG;

// The source manager's entry point: the platform's DSM_Entry, or a test's.
using TwainEntryPoint = TW_UINT16 (*)(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dataGroup,
                                      TW_UINT16 dataArgType, TW_UINT16 message, TW_MEMREF data);

// The name of a page whose template gives none: the local date and time in
// the user's short formats, what a file name cannot hold made "-".
std::u16string AcquireDateTimeName();

// Answers of the duplicate-name question (radio group 3410).
enum AcquireDuplicateAnswer : int
{
    kDuplicateNotAsked = -1,
    kDuplicateKeepBoth = 0, // the new file gets a unique name
    kDuplicateSkip = 1,
    kDuplicateReplace = 2,
};

// What ResolveNameConflict tells its caller to do with the new file.
struct AcquireConflictResult
{
    bool cancelled = false;
    bool skip = false;
    bool replace = false; // move the new file over the existing one in one step
};

// Asks the duplicate-name question with the parent window: an answer, or
// any other value when it was cancelled.
using AcquireDuplicateQuestion = std::function<int(HWND parent, const std::u16string& target)>;

// The run's conflict rule for a target path: 1 to go on (with the target
// possibly made unique, or the result saying skip or replace), 0 to stop
// this file. The first conflict of a run asks `ask` and keeps the answer in
// `answer` for the rest. Replacing only clears the existing file's
// read-only attribute: the caller moves over it, so a failed move keeps it.
int ResolveNameConflict(int& answer, std::u16string& target, HWND parent, const AcquireDuplicateQuestion& ask,
                        AcquireConflictResult& result);

// The owner's interface: the source asked to be closed (the client has
// disabled it); transferred is 1 when any page came since the client was made.
class CTwainCallback
{
public:
    virtual ~CTwainCallback() = default;
    virtual void OnSourceClosed(int transferred) = 0;
};

struct CTwainClientOptions
{
    CDataManager* dataManager = nullptr;
    COptions* namingOptions = nullptr; // the browser options' output formats
    TwainEntryPoint entry = nullptr;   // null: the platform's DSM_Entry
    AcquireDuplicateQuestion askDuplicate; // null: every conflict is cancelled
};

// The client's view of the protocol's states.
enum TwainClientState : int
{
    kTwainManagerNotLoaded = 1,
    kTwainManagerLoaded = 2,
    kTwainManagerOpen = 3,
    kTwainSourceOpen = 4,
    kTwainSourceEnabled = 5,
    kTwainTransferReady = 6,
    kTwainTransferring = 7,
};

class CTwainClient
{
public:
    explicit CTwainClient(const CTwainClientOptions& options);
    ~CTwainClient();
    CTwainClient(const CTwainClient&) = delete;
    CTwainClient& operator=(const CTwainClient&) = delete;

    int Open(HWND parent);
    void GetSourceNames(std::vector<std::u16string>& names);
    int GetSourceCount() const { return static_cast<int>(sources.size()); }
    int OpenSource(int index);
    void CloseSource();
    int EnableSource();
    void DisableSource();
    int GetPendingCount();
    int ProcessEvent(MSG* message, CTwainCallback* callback);
    void Close();

    void SetDestinationFolder(const std::u16string& folder) { destinationFolder = folder; }
    void SetNameTemplate(const std::u16string& text) { nameTemplate = text; }
    void SetOutputFormat(uint32_t format) { outputFormat = format; }
    void SetImageCounter(int counter) { imageCounter = counter; }
    int GetImageCounter() const { return imageCounter; }
    // Takes the block over (new BYTE[], first word its size).
    void SetEncodeParams(BYTE* params) { encodeParams.reset(params); }
    const BYTE* GetEncodeParams() const { return encodeParams.get(); }
    void TakeSavedFiles(std::vector<std::u16string>& out);
    // Whether `path` is a file the user already had that stands for a
    // skipped page (listed with the pages, never written or deleted here).
    bool IsExistingFile(const std::u16string& path) const { return existingFiles.count(path) != 0; }

    int GetState() const { return state; }
    TW_UINT16 GetPixelType() const { return pixelType; }
    const TW_IDENTITY& GetAppIdentity() const { return appIdentity; }

    // ---- steps, public for the tests of their edge cases ----
    // Negotiates one capability against the wanted values: the value to use
    // in `out`; true when the source holds it.
    bool NegotiateEnumeration(TW_UINT16 cap, const std::vector<TW_UINT16>& wanted, int preferred, TW_UINT16& out);
    // A page's pixels fixed up after the transfer (planar RGB interleaved,
    // CMYK made RGB); may replace the picture.
    void FixUpPage(const TW_IMAGEINFO& info, CDIBPtr& picture) const;

private:
    TW_UINT16 Entry(TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    TW_IDENTITY* Current() { return &sources[static_cast<size_t>(currentSource)]; }
    void Negotiate();
    void TransferLoop();
    bool MemoryPage(const TW_IMAGEINFO& info, bool grey16, CDIBPtr& picture);
    // Writes, names and places one page; false when the page failed.
    bool PlacePage(const CDIBPtr& picture, int& duplicateAnswer);
    TW_UINT16 EndTransfer(bool& ok);

    CTwainClientOptions options;
    int state = kTwainManagerNotLoaded;
    TwainEntryPoint entry = nullptr;
    HWND parent = nullptr;
    int currentSource = -1;
    TW_IDENTITY appIdentity{};
    bool sourcesListed = false;
    std::vector<TW_IDENTITY> sources;
    std::u16string destinationFolder;
    std::u16string nameTemplate;
    uint32_t outputFormat = 0;
    int transferred = 0;
    std::vector<std::u16string> savedFiles;
    std::set<std::u16string> existingFiles;
    int imageCounter = 1;
    std::unique_ptr<BYTE[]> encodeParams;
    TW_UINT16 pixelType = TWPT_RGB;
    TW_UINT16 transferMechanism = TWSX_NATIVE;
};
