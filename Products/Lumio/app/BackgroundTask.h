// CBackgroundTask: the base of every job the background engine runs on a
// worker thread of its own (developed previews of camera files, imports),
// and CRIPGenerationTask, the preview generation.
//
// A task kind creates its worker suspended in Start; the engine registers,
// lowers and resumes it. The worker reports status 1 as its first act,
// progress while it works (polling the quit flag), exactly one of 2
// (paused), 6 (cancelled), 4 (completed) or 7 (failed) at its end, and
// detaches its quit object last; after 4, 6 or 7 the engine may destroy the
// task at once.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/mfc/String.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class CSettingsKey;
class CDataManager;
// The quit object of a task's worker (a thread-store record; opaque here so
// that this header stays apart from the thread store's).
struct TaskQuitObject;
using TaskQuit = std::shared_ptr<TaskQuitObject>;

enum BackgroundTaskType : int
{
    kTaskRIPGeneration = 1,
    kTaskImport = 2,
};

// Type masks of the engine's queries: a task matches mask M when
// (type & M) == type.
constexpr int kMaskAllTasks = -1;
constexpr int kMaskAllButImports = -3;
constexpr int kMaskImports = 2;

// Concurrency modes.
enum BackgroundTaskMode : int
{
    kModeOnePerType = 0, // no running task whose type bits lie within this one's
    kModeOneOfMode1 = 1, // no running task of mode 1
    kModeFree = 2,       // always
};

// Status codes of OnTaskStatus.
enum BackgroundTaskStatus : int
{
    kStatusStarted = 1,
    kStatusPaused = 2,
    kStatusCompleted = 4,
    kStatusCancelled = 6,
    kStatusFailed = 7,
};

// The owner a task reports to (the background engine; the batch tools'
// engine is another).
class CBackgroundEngineBase
{
public:
    virtual ~CBackgroundEngineBase() = default;
    virtual void OnTaskProgress(int id, int percentage) = 0;
    virtual void OnTaskStatus(int id, int status) = 0;
};

class CBackgroundTask
{
public:
    CBackgroundTask(CBackgroundEngineBase* owner, const DirEntryRefCountPtr& entry, BackgroundTaskType type, int mode);
    virtual ~CBackgroundTask();
    CBackgroundTask(const CBackgroundTask&) = delete;
    CBackgroundTask& operator=(const CBackgroundTask&) = delete;

    // The worker thread's id (created suspended), or 0.
    virtual int Start() = 0;
    virtual BOOL Query() = 0;
    virtual BOOL Pause() = 0;
    virtual BOOL Resume() = 0;
    // The task's type is `type` and its (non-empty) entry is the same item.
    virtual BOOL IsFor(BackgroundTaskType type, const DirEntryRefCountPtr& entry);
    virtual int GetProgress() = 0;
    virtual CString GetCurrentItemName() = 0;
    virtual CString GetTitle() { return name; }
    virtual BOOL Activate() { return FALSE; }
    // The task's own window (an import's), which takes the close request of
    // a frame that closes while the task runs; null when it has none.
    virtual HWND GetTaskWindow() { return nullptr; }
    virtual BOOL HasEntry() { return TRUE; }
    virtual BOOL IsPersistent() = 0;
    virtual BOOL Save(CSettingsKey& key) = 0;
    virtual BOOL Load(CSettingsKey& key) = 0;
    virtual void OnEntryChanged() {}
    virtual DirEntryRefCountPtr GetEntry() { return entry; }
    virtual int GetMode() { return mode; }

    int GetId() const { return id; }
    BackgroundTaskType GetType() const { return type; }
    const CString& GetName() const { return name; }
    int GetThread() const { return thread.load(); }
    const TaskQuit& GetQuit() const { return quit; }
    // For a worker, on its own reference to the quit object.
    static bool IsQuitRequested(const TaskQuit& quit);
    // The worker's last act: the thread store learns that it ended.
    static void DetachQuit(const TaskQuit& quit);
    // The engine points a held preview generation at another reference.
    void SetEntry(const DirEntryRefCountPtr& e) { entry = e; }

protected:
    CBackgroundEngineBase* owner;
    DirEntryRefCountPtr entry;
    CString name;
    int id;
    BackgroundTaskType type;
    int mode;
    std::atomic<int> thread{0};
    TaskQuit quit;
    // A fresh quit object (a paused worker's end, before it may start again).
    void RenewQuit();
};

// What makes a developed preview of a camera file: `progress` gets the work
// done of a total and answers false to stop. True when the preview was made.
struct RIPGenerationRequest
{
    DirEntryRefCountPtr entry;
    std::array<DWORD, 4> parameters{};
    CDataManager* catalog = nullptr; // the entry's data manager
};
using RIPGenerator =
    std::function<bool(const RIPGenerationRequest& request, const std::function<bool(int done, int total)>& progress)>;
// The generator of every preview generation: by default the image-proxy
// utility's develop (CImageProxyUtil::Develop over the request's catalog,
// which reads the entry's own develop settings; the four request values
// are kept with the task and saved with it, and the utility takes none);
// tests install their own, nullptr puts the default back.
void SetRIPGenerator(RIPGenerator generator);

// How a saved task finds its file again: the catalog's asset id of an entry
// (0 when it has none) and the entry of an asset id (empty when the asset
// is gone). The catalog installs them.
struct RIPAssetLookup
{
    std::function<DWORD(const DirEntryRefCountPtr& entry)> assetIdOf;
    std::function<DirEntryRefCountPtr(CDataManager* catalog, DWORD assetId)> entryOf;
};
void SetRIPAssetLookup(RIPAssetLookup lookup);

// The preview generation of one catalogued picture, on its thread "RIP
// Generation Thread": reports 1, runs the generator (not at all when its
// thread was asked to quit first), then 2 when it was paused meanwhile (a
// pause lets the generation finish; the next Start runs it all again), 6
// when its thread was asked to quit, 4 when the preview was made, else 7.
// Progress is reported on every fifth call of any generation's callback
// (one count for the process) and at 100.
class CRIPGenerationTask : public CBackgroundTask
{
public:
    static constexpr UINT kNameText = 4041; // "Generating preview:" before the entry's name
    static constexpr int kReportEvery = 5;  // progress calls between reports

    // The task of one entry; the catalog is the entry's data manager when
    // none is given.
    CRIPGenerationTask(CBackgroundEngineBase* owner, const DirEntryRefCountPtr& entry,
                       const std::array<DWORD, 4>& parameters, CDataManager* catalog = nullptr);
    // The progress callback's answer and report (done of total): false when
    // the thread was asked to quit; a done or total of 0 or less reports
    // nothing.
    bool OnGenerationProgress(const TaskQuit& quit, int done, int total);

    int Start() override;
    BOOL Query() override { return TRUE; }
    BOOL Pause() override;
    BOOL Resume() override;
    int GetProgress() override { return progress.load(); }
    CString GetCurrentItemName() override { return name; }
    CString GetTitle() override;
    BOOL IsPersistent() override { return TRUE; }
    BOOL Save(CSettingsKey& key) override;
    BOOL Load(CSettingsKey& key) override;
    void OnEntryChanged() override;
    const std::array<DWORD, 4>& GetParameters() const { return parameters; }

private:
    static unsigned Routine(void* task);
    void Run();

    std::array<DWORD, 4> parameters;
    CDataManager* catalog;
    std::atomic<int> progress{0};
    std::atomic<bool> paused{false};
};
