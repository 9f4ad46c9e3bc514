/*
 * Runs a preview generation on its own thread and reports its state to the owning engine. Start
 * launches Routine, which calls Run; Run calls the generator that was set, or the image-proxy one
 * by default, and turns the outcome into one final status. Stopping is cooperative: the quit
 * object is polled before the generation and in the progress callback, and the paused flag tells a
 * pause from a cancel. Save and Load store a task as an asset id, resolved through lookup
 * functions that are shared by the whole process, like the generator.
 */
#include "Products/Lumio/app/BackgroundTask.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/SelectionProperties.h"
#include "Products/Lumio/app/AppServices.h"
#include "TaskQuit.h"

#include <mutex>

namespace
{
// Incremented before use in the constructor, so the first task gets id 1; being atomic, it can be
// drawn from several threads.
std::atomic<int> nextTaskId{0};

// Guards generator and assetLookup. Users copy the functions under the lock and call the copy
// after releasing it, so a long generation does not block the setters or other tasks.
std::mutex hooksLock;
RIPGenerator generator;
RIPAssetLookup assetLookup;

constexpr WCHAR kAssetIdValue[] = u"assetid";
constexpr int kComplete = 100;

// The calls of every preview generation's progress callback, counted together.
std::atomic<unsigned> progressCalls{0};

// The default generator: the image-proxy utility develops the entry with its
// own settings; its progress (done, total) goes to the task's callback.
bool DevelopWithImageProxy(const RIPGenerationRequest& request, const std::function<bool(int, int)>& progress)
{
    if (request.entry.IsNull())
        return false;
    CImageProxyUtil proxy(request.catalog);
    // The utility takes a plain function and a void pointer, so this captureless lambda gets the
    // std::function back from the context and turns its bool into 1 or 0.
    const ImageProgressProc report = [](void* context, int32_t done, int32_t total) -> int32_t {
        return (*static_cast<const std::function<bool(int, int)>*>(context))(done, total) ? 1 : 0;
    };
    return proxy.Develop(request.entry, /*cache=*/nullptr, nullptr, nullptr, nullptr, report,
                         const_cast<std::function<bool(int, int)>*>(&progress), /*option=*/0);
}
} // namespace

// An empty function is allowed: Run then falls back to DevelopWithImageProxy. A generation already
// under way keeps the copy it took.
void SetRIPGenerator(RIPGenerator g)
{
    std::lock_guard<std::mutex> hold(hooksLock);
    generator = std::move(g);
}

// Either function may be empty: without assetIdOf, Save writes 0; without entryOf, Load returns
// FALSE.
void SetRIPAssetLookup(RIPAssetLookup lookup)
{
    std::lock_guard<std::mutex> hold(hooksLock);
    assetLookup = std::move(lookup);
}

// ---- the base ----------------------------------------------------------------------------------------------

CBackgroundTask::CBackgroundTask(CBackgroundEngineBase* o, const DirEntryRefCountPtr& e, BackgroundTaskType t, int m)
    : owner(o), entry(e), id(++nextTaskId), type(t), mode(m), quit(std::make_shared<TaskQuitObject>())
{
}

CBackgroundTask::~CBackgroundTask() = default;

bool CBackgroundTask::IsQuitRequested(const TaskQuit& q) { return q && q->record->IsQuitRequested(); }

void CBackgroundTask::DetachQuit(const TaskQuit& q)
{
    if (q)
        q->record->Detach();
}

// Replaces only the task's own reference. A holder of the old object, such as myQuit in Run, still
// sees the request made on it.
void CBackgroundTask::RenewQuit() { quit = std::make_shared<TaskQuitObject>(); }

// A null entry matches nothing, not even another null entry.
BOOL CBackgroundTask::IsFor(BackgroundTaskType t, const DirEntryRefCountPtr& e)
{
    if (t != type || entry.IsNull() || e.IsNull())
        return FALSE;
    return entry->IsSameEntry(e);
}

// ---- preview generation ------------------------------------------------------------------------------------------

CRIPGenerationTask::CRIPGenerationTask(CBackgroundEngineBase* o, const DirEntryRefCountPtr& e,
                                       const std::array<DWORD, 4>& p, CDataManager* c)
    : CBackgroundTask(o, e, kTaskRIPGeneration, kModeOnePerType), parameters(p),
      catalog(c || e.IsNull() ? c : e->GetDataManager())
{
    // With a null entry this leaves the name alone; Load calls it again once it has found the
    // entry.
    OnEntryChanged();
}

void CRIPGenerationTask::OnEntryChanged()
{
    if (entry.IsNull())
        return;
    name = LoadAppString(kNameText);
    name += CString(entry->GetDisplayName().GetText());
}

CString CRIPGenerationTask::GetTitle()
{
    return entry.IsNull() ? name : CString(entry->GetPath(FALSE).GetText());
}

// Returns 0 when no thread could be created. Progress and the paused flag are reset before the
// thread exists, because Run uses both from that thread.
int CRIPGenerationTask::Start()
{
    progress = 0;
    paused = false;
    const DWORD created = ThreadLib::CreateThread(Routine, this);
    if (!created)
        return 0;
    ThreadLib::SetThreadName(created, u"RIP Generation Thread");
    thread = static_cast<int>(created);
    return static_cast<int>(created);
}

// Only sets the flag, which Run reads after the generator has returned; it does not interrupt the
// generator by itself.
BOOL CRIPGenerationTask::Pause()
{
    paused = true;
    return TRUE;
}

// Starts no thread: a task whose Run has already ended as paused needs Start to run again.
BOOL CRIPGenerationTask::Resume()
{
    paused = false;
    return TRUE;
}

unsigned CRIPGenerationTask::Routine(void* task)
{
    static_cast<CRIPGenerationTask*>(task)->Run();
    return 0;
}

void CRIPGenerationTask::Run()
{
    // Our own reference: the quit object outlives the task's report.
    const TaskQuit myQuit = quit;
    const int myId = id;
    CBackgroundEngineBase* const myOwner = owner;
    myOwner->OnTaskStatus(myId, kStatusStarted);
    bool made = false;
    // A thread asked to quit before the generation began makes nothing.
    if (!IsQuitRequested(myQuit))
    {
        RIPGenerator make;
        {
            std::lock_guard<std::mutex> hold(hooksLock);
            make = generator;
        }
        if (!make)
            make = DevelopWithImageProxy;
        // The callback polls this run's own quit object, not the member that RenewQuit replaces.
        made = make(RIPGenerationRequest{entry, parameters, catalog},
                    [this, &myQuit](int done, int total) { return OnGenerationProgress(myQuit, done, total); });
    }
    // Stands when the generator returned false with neither a pause nor a quit request.
    int status = kStatusFailed;
    // Paused meanwhile: the generation ran to its end (or to the quit the
    // engine's pause asks for); it is held and started again later.
    if (paused.load())
    {
        // Started again later from the beginning, with a fresh quit object.
        thread = 0;
        // The old object may carry the quit request that came with the pause; if it stayed, the
        // next Run would see it at once and generate nothing.
        RenewQuit();
        status = kStatusPaused;
    }
    else if (IsQuitRequested(myQuit))
        status = kStatusCancelled;
    else if (made)
    {
        // The callback stores progress only on some calls, so the last stored value may be below
        // 100.
        progress = kComplete;
        status = kStatusCompleted;
    }
    myOwner->OnTaskStatus(myId, status);
    // Nothing of the task is touched after its report.
    DetachQuit(myQuit);
}

// Returns false to ask the generator to stop. Calls with a done or total of zero or less are
// neither counted nor reported.
bool CRIPGenerationTask::OnGenerationProgress(const TaskQuit& myQuit, int done, int total)
{
    if (IsQuitRequested(myQuit))
        return false;
    if (done <= 0 || total <= 0)
        return true;
    const unsigned call = ++progressCalls;
    if (call % kReportEvery == 0 || done == kComplete)
    {
        // Widened to 64 bits because done * 100 can exceed an int: 30,000,000 of 40,000,000 gives
        // 3,000,000,000 on the way to 75.
        const int percentage = static_cast<int>(static_cast<long long>(done) * kComplete / total);
        progress = percentage;
        owner->OnTaskProgress(id, percentage);
    }
    return true;
}

// Without a lookup or an entry it writes 0, which Load takes as nothing stored, and still returns
// TRUE.
BOOL CRIPGenerationTask::Save(CSettingsKey& key)
{
    RIPAssetLookup lookup;
    {
        std::lock_guard<std::mutex> hold(hooksLock);
        lookup = assetLookup;
    }
    const DWORD assetId = lookup.assetIdOf && !entry.IsNull() ? lookup.assetIdOf(entry) : 0;
    key.SetDWORD(kAssetIdValue, assetId);
    return TRUE;
}

// On FALSE the entry and name are as before, since they are assigned only after the last check has
// passed.
BOOL CRIPGenerationTask::Load(CSettingsKey& key)
{
    const DWORD missing = 0;
    const DWORD assetId = key.GetDWORD(kAssetIdValue, missing);
    if (assetId == missing)
        return FALSE;
    RIPAssetLookup lookup;
    {
        std::lock_guard<std::mutex> hold(hooksLock);
        lookup = assetLookup;
    }
    if (!lookup.entryOf)
        return FALSE;
    DirEntryRefCountPtr found = lookup.entryOf(catalog, assetId);
    // A picture it can still develop: decodable, neither a movie nor audio.
    if (found.IsNull() || !found->IsImage() || selectionproperties::IsMedia(*found.operator->()))
        return FALSE;
    entry = found;
    OnEntryChanged();
    return TRUE;
}
