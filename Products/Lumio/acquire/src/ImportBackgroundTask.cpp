// One import as a background task.

#include "Products/Lumio/acquire/ImportBackgroundTask.h"

#include "Common/foundation/ThreadLib.h"
#include "Common/items/DirEntry.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/acquire/ImportInfo.h"
#include "Products/Lumio/acquire/Importer.h"
#include "Products/Lumio/app/AppServices.h"

namespace
{
constexpr int kPercent = 100;

// A total of 0 counts as 0 percent, which avoids a division by zero. The fraction is dropped: 3 of
// 8 gives 300 / 8 = 37.
int PercentOf(UINT64 done, UINT64 total) { return total == 0 ? 0 : static_cast<int>(done * kPercent / total); }
} // namespace

// A null import makes no importer; such a task only reports its start and its end.
CImportBackgroundTask::CImportBackgroundTask(CBackgroundEngineBase* owner, CImportInfo* import, HWND progressWindow)
    : CBackgroundTask(owner, DirEntryRefCountPtr(), kTaskImport, kModeOnePerType), import(import),
      progressWindow(progressWindow), importer(import ? std::make_unique<CImporter>(import) : nullptr)
{
    CString text;
    text.Format(LoadAppString(IDS_IMPORT_TASK_TEXT).GetString(), import ? import->GetSourcePath().c_str() : u"");
    name = text;
}

CImportBackgroundTask::~CImportBackgroundTask()
{
    // The importer goes first, since it works on the import state that the notice below may cause
    // to be freed.
    importer.reset();
    // A task that never ran (still waiting when it was cancelled or the
    // engine stopped) has no thread to tell its end: it tells it here, so
    // that whoever waits for that end frees the import state.
    if (!ran.exchange(true) && onThreadEnded)
        onThreadEnded();
}

void CImportBackgroundTask::OwnImport(std::unique_ptr<CImportInfo> owned) { ownedImport = std::move(owned); }

// Returns 0 when no thread was made. Run then never sets ran, so the destructor gives the end
// notice instead.
int CImportBackgroundTask::Start()
{
    const DWORD created = ThreadLib::CreateThread(Routine, this);
    if (!created)
        return 0;
    ThreadLib::SetThreadName(created, u"Import Thread");
    thread = static_cast<int>(created);
    return static_cast<int>(created);
}

BOOL CImportBackgroundTask::Pause()
{
    if (importer)
        importer->Pause();
    return TRUE;
}

BOOL CImportBackgroundTask::Resume()
{
    if (importer)
        importer->Resume();
    return TRUE;
}

int CImportBackgroundTask::GetProgress()
{
    if (!import)
        return 0;
    UINT64 total = 0;
    const UINT64 done = import->GetProgress(&total);
    return PercentOf(done, total);
}

// Falls back to the task's own text until a file has been imported.
CString CImportBackgroundTask::GetCurrentItemName()
{
    const DirEntryRefCountPtr last = import ? import->GetLastImportedEntry() : DirEntryRefCountPtr();
    if (last.IsNull())
        return name;
    const CWideString display = last->GetDisplayName();
    return CString(display.GetText() ? display.GetText() : u"");
}

BOOL CImportBackgroundTask::Activate()
{
    if (!progressWindow || !::IsWindow(progressWindow))
        return FALSE;
    ::ShowWindow(progressWindow, SW_SHOW);
    if (import)
        import->SetCompactWindow(1);
    return TRUE;
}

// Activate sets the compact flag to 1, so from then on no entry is reported until the flag is 0
// again.
BOOL CImportBackgroundTask::HasEntry() { return import && import->GetCompactWindow() == 0; }

DirEntryRefCountPtr CImportBackgroundTask::GetEntry()
{
    return import ? import->GetLastImportedEntry() : DirEntryRefCountPtr();
}

// Run attaches the task as an observer of the import state. A requested quit is passed on as
// Cancel only here, so it takes effect at the next update, whatever that update's kind.
int CImportBackgroundTask::Update(Observable*, UpdateType* what)
{
    if (!what || !import)
        return 0;
    if (what->kind == kImportProgress)
    {
        const auto* progress = static_cast<ImportUpdate*>(what);
        owner->OnTaskProgress(id, PercentOf(progress->done, progress->total));
    }
    if (runningQuit && IsQuitRequested(runningQuit))
        import->Cancel();
    return 0;
}

unsigned CImportBackgroundTask::Routine(void* task)
{
    if (task)
        static_cast<CImportBackgroundTask*>(task)->Run();
    return 0;
}

void CImportBackgroundTask::Run()
{
    // Set before anything else, so that the destructor does not send the end notice a second time.
    ran = true;
    // Our own references: the engine may delete the task right after the final status.
    const TaskQuit myQuit = quit;
    const int myId = id;
    CBackgroundEngineBase* const myOwner = owner;
    const std::function<void()> ended = onThreadEnded;
    runningQuit = myQuit;
    myOwner->OnTaskStatus(myId, kStatusStarted);
    // A quit asked for before the start skips the import, but both statuses and the notices still
    // go out.
    if (!IsQuitRequested(myQuit) && importer)
    {
        import->Attach(this);
        importer->Run();
        import->Detach(this);
    }
    // Called before the final status, while the task and its members still exist.
    if (onFinished && import)
        onFinished(*import);
    const int status = IsQuitRequested(myQuit) ? kStatusCancelled : kStatusCompleted;
    myOwner->OnTaskStatus(myId, status);
    // From the final status on, only the local copies may be used.
    DetachQuit(myQuit);
    if (ended)
        ended();
}
