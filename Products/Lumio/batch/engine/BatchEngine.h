// The batch run (CBatchEngine): the files chosen in the batch wizard, the
// profile whose activated operations are applied, one batch filter per
// operation, the pictures of the file in work and the notification record.
// A run goes on a worker thread of its own: for each file it loads the
// picture, passes it through the activated operations in index order and
// writes the result by the profile's output options, reporting every step
// to the progress window as message 0x401 (first parameter the record's
// address), sent and waited for; an answer of 7 stops the run.
//
//     CBatchEngine engine(host, dataManager);   // on the wizard's window thread
//     engine.RemoveAllFiles();
//     engine.AddFile(entry);
//     engine.SetProfile(&profile);
//     engine.Control(CBatchEngine::kModeRun, callback, progressPage);
//     ...                                       // 0x401 messages to progressPage
//     engine.Control(CBatchEngine::kModeStop, callback, progressPage);
//
// Threads and locks: the wizard's window thread calls everything here; the
// worker runs RunThreadProc and, from it, the load, the chain and the
// writer. The four shared pictures are replaced and copied out only under
// their own locks; a notification is sent under the notification lock, so
// notifications never interleave. The window thread may wait for the worker
// (Control 4, the destructor) while the worker waits for the window: the
// waits handle messages sent to the waiting thread, so neither hangs. A new
// run's worker starts only once the previous worker has let go of the
// engine's pictures (its quit record detached); Control returns at once.
// The destructor frees nothing before every worker has ended. Questions and
// messages of the writer (an existing output, a folder that cannot be made)
// are shown on the window thread that made the engine while the worker
// waits for them.
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/items/DirRefTable.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"
#include "Products/Lumio/batch/engine/BatchEngineCallbackParam.h"
#include "Products/Lumio/batch/engine/BatchEngineThreadManager.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CBatchBaseFilter;
class CBatchPlusOperation;
class CBatchProfile;
class CDataManager;
class COptions;
class CWnd;
class IBrowser;
class Image;

// The caller's callback routine: notifications are sent only while one is
// given; the engine never calls it.
using BatchEngineCallback = int (*)(CBatchEngineCallbackParam* record);

// Sizes of the current picture (the wizard's preview reads them).
class CBatchProcessPreviewInfo
{
public:
    virtual ~CBatchProcessPreviewInfo() = default;
    int m_nLoadedWidth = -1, m_nLoadedHeight = -1;
    int m_nCurrentWidth = 0, m_nCurrentHeight = 0;
    int m_nDisplayWidth = 0, m_nDisplayHeight = 0;
    int m_nZoomX = -1, m_nZoomY = -1;
    int m_nReserved1 = -1, m_nReserved2 = -1;
};

// What an engine is made with beside its host and data manager.
struct BatchEngineOptions
{
    IBrowser* host = nullptr;     // the file list's window: options store, announcements
    CDataManager* data = nullptr; // catalog entries, originals
    // The filters by operation type (the filter table's order); empty: the
    // program's batch filters.
    std::function<std::vector<std::unique_ptr<CBatchBaseFilter>>()> makeFilters;
    CBatchEngineThreadManager::Options threads;
    // The existing-file question: (parent, text) gives 0 replace, 1 new name,
    // 2 skip, and whether the answer holds for all later files. Empty: the
    // question box of the batch operations.
    std::function<int(CWnd* parent, const CString& text, bool* forAll)> askIfExists;
    // Hears the temporary file of an output once it is written, before it
    // goes in place (tests look at it there).
    std::function<void(const CString& temporary, const CString& output)> onTemporaryWritten;
};

class CBatchEngine
{
public:
    // Control's modes.
    enum Mode : int
    {
        kModeIdle = 0,
        kModeRun = 3,
        kModeStop = 4,
        kModeRunning = 6,
    };
    // m_nOutputAction's values.
    enum OutputAction : int
    {
        kActionNew = 1,
        kActionReplace = 2,
        kActionSkip = 3,
        kActionUniqueName = 4,
    };
    // A file's result codes in the output options' records.
    enum ResultCode : int
    {
        kResultNew = 0,
        kResultExisting = 4,
        kResultFailed = 5,
    };
    static constexpr UINT kNotifyMessage = 0x401; // WM_USER + 1
    static constexpr LRESULT kAnswerStop = 7;
    static constexpr int kDisplayLimit = 2048;
    static constexpr int kFilterCount = 13;

    CBatchEngine(IBrowser* host, CDataManager* data);
    explicit CBatchEngine(BatchEngineOptions options);
    ~CBatchEngine();
    CBatchEngine(const CBatchEngine&) = delete;
    CBatchEngine& operator=(const CBatchEngine&) = delete;

    void Reset();
    void SetProfile(CBatchProfile* profile) { m_pProfile = profile; }
    CBatchProfile* GetProfile() const { return m_pProfile; }
    void AddFile(const DirEntryRefCountPtr& entry);
    void RemoveAllFiles();
    int GetFileCount() const { return m_files.GetCount(); }
    DirEntryRefCountPtr GetFile(int index) const;
    int GetCurrentFileIndex() const { return m_nCurrentFile.load(); }
    void SetHilightOperation(int index) { m_nHilightOperation = index; }
    int GetHilightOperation() const { return m_nHilightOperation; }
    CDIBPtr GetFinalImage() const;
    CDIBPtr GetSourceImage() const;
    // 3 starts a run over the file list, 4 stops the engine's threads and
    // waits for them; nothing without a window.
    void Control(int mode, BatchEngineCallback callback, CWnd* progressWindow);
    int GetMode() const { return m_nMode.load(); }
    // Waits up to the milliseconds (INFINITE: no bound) until no worker of
    // this engine runs, handling the messages sent to the calling thread
    // meanwhile (a notification to its window); whether none runs.
    bool WaitForWorkers(DWORD milliseconds);
    // The filter of an operation type (the filter table's order), or null.
    CBatchBaseFilter* GetFilter(int type) const;
    const CBatchProcessPreviewInfo& GetPreviewInfo() const { return m_previewInfo; }
    CBatchEngineThreadManager& GetThreadManager() { return m_threadManager; }
    // How many files were decoded since the engine was made (tests).
    int GetDecodeCount() const { return m_nDecodeCount.load(); }

    // The parameter of one worker thread; deleted by the thread as it ends.
    struct CBatchEngineThreadParam
    {
        int result = 0;
        CBatchEngine* engine = nullptr;
        CBatchEngineCallbackParam* record = nullptr;
        int notify = 1;
        BatchEngineCallback callback = nullptr;
        HWND progressWindow = nullptr;
        CBatchEngineThreadManager::QuitRef quit;
        CBatchEngineThreadManager::QuitRef previous; // the worker before, waited for first
        CDirRefTable files;                          // the run's files, copied at its start
    };

    // The per-file steps (the worker's; public for the wizard's tests).
    CDIBPtr LoadSourceImage(const DirEntryRefCountPtr& entry);
    void RunChain(CBatchEngineThreadParam* param);
    void WriteOutput(CDIBPtr finalImage, const CString& sourcePath, int fileIndex);
    bool BuildOutputPath(int fileIndex, const CString& sourcePath, DWORD sourceFormat, CString& outputPath);

    // Read and written by the writer; the wizard's later runs keep them.
    int m_nOutputAction = kActionNew;
    int m_bAskIfExists = 1;
    int m_nRememberedAction = 0;
    FILETIME m_sourceFileTime{};

private:
    void Init();
    void StartRunThread(BatchEngineCallback callback, CWnd* progressWindow);
    static unsigned RunThreadProc(void* param);
    void RunThread(CBatchEngineThreadParam* param);
    void Notify(CBatchEngineThreadParam* param, int action);
    static int ProgressCallback(void* param, int numerator, int denominator);
    void RunOperations(CBatchEngineThreadParam* param);
    int RunOperation(int operationIndex);
    void DeleteImage();
    void AddRecord(const CString& path);
    void SetResult(const CString& path, int code);
    CBatchPlusOperation* SettingsOf(int operationIndex) const;
    void Log(int kind, const CString& path, const CString& category, const CString& message);
    void Log(int kind, const CString& path, int category, int message);
    bool QuitRequested(const CBatchEngineThreadParam* param) const;
    // Runs the work on the window thread that made the engine and waits.
    void OnWindowThread(const std::function<void()>& work);
    static LRESULT InvokerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    int DecideExisting(const CString& outputPath);
    void WorkerEnded();

    BatchEngineOptions m_options;
    std::vector<std::unique_ptr<CBatchBaseFilter>> m_filters;
    CBatchEngineThreadManager m_threadManager;
    CBatchEngineCallbackParam m_callbackParam;
    CBatchEngineThreadParam* m_pCurrentThread = nullptr;
    mutable std::mutex m_workLock, m_outputLock, m_finalLock, m_sourceLock;
    std::mutex m_notifyLock;
    IBrowser* m_pHost = nullptr;
    CDataManager* m_pDataManager = nullptr;
    CDirRefTable m_files;
    CDIBPtr m_workImage, m_outputImage, m_finalImage, m_sourceImage;
    std::unique_ptr<Image> m_pImage;
    std::atomic<int> m_nCurrentFile{-1};
    int m_nHilightOperation = -1;
    int m_nCurrentPosition = -1;
    int m_nCurrentOperation = -1;
    std::atomic<int> m_nMode{kModeIdle};
    CBatchProfile* m_pProfile = nullptr;
    CString m_strSourcePath;
    COptions* m_pOptions = nullptr;
    CBatchProcessPreviewInfo m_previewInfo;
    std::atomic<int> m_nDecodeCount{0};
    CBatchEngineThreadManager::QuitRef m_lastQuit; // the newest worker's
    // Workers alive (started, not yet returned) and their end.
    std::mutex m_liveLock;
    int m_nLiveWorkers = 0;
    HANDLE m_workersEnded = nullptr;
    HWND m_invoker = nullptr; // message-only window of the making thread
};
