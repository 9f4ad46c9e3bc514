// CImportBackgroundTask: one import as a task of the background engine
// (type 2). Start makes the "Import Thread", which reports status 1, runs a
// CImporter on the import state and reports 6 when the engine asked it to
// quit, else 4 (also for an import the user cancelled). While it runs, the
// task observes the import state: each progress notice goes to the engine
// as a percentage, and a quit request seen at any notice cancels the import.
// An import task is never saved for a later run.
//
//     auto* task = new CImportBackgroundTask(&engine, &info, progressWindow);
//     info.SetTask(task);
//     engine.QueueTask(task);
//
// Threads: the engine calls the operations on the user-interface thread;
// the import runs on the task's thread, which calls Update.
#pragma once

#include "Common/foundation/Observer.h"
#include "Products/Lumio/app/BackgroundTask.h"

#include <atomic>
#include <functional>
#include <memory>

class CImportInfo;
class CImporter;

class CImportBackgroundTask : public CBackgroundTask, public Observer
{
public:
    // The window shows the import's progress (null: none).
    CImportBackgroundTask(CBackgroundEngineBase* owner, CImportInfo* import, HWND progressWindow);
    ~CImportBackgroundTask() override;

    int Start() override;
    BOOL Query() override { return TRUE; }
    BOOL Pause() override;
    BOOL Resume() override;
    int GetProgress() override;
    // The name of the last imported entry; the task's text before the first.
    CString GetCurrentItemName() override;
    // Shows the progress window and marks the import state's compact flag.
    BOOL Activate() override;
    HWND GetTaskWindow() override { return progressWindow; }
    BOOL HasEntry() override;
    BOOL IsPersistent() override { return FALSE; }
    BOOL Save(CSettingsKey&) override { return FALSE; }
    BOOL Load(CSettingsKey&) override { return FALSE; }
    DirEntryRefCountPtr GetEntry() override;

    CImportInfo* GetImportInfo() const { return import; }
    // The task keeps the import state and deletes it with itself (a
    // browser's import without a progress window to own it).
    void OwnImport(std::unique_ptr<CImportInfo> owned);
    // Called on the import thread once the import ended, before the task
    // tells the engine (the import state is still whole then).
    void SetOnFinished(std::function<void(CImportInfo& import)> finished) { onFinished = std::move(finished); }
    HWND GetProgressWindow() const { return progressWindow; }
    // Called on the import thread as its very last step, after the final
    // status (the task may be gone then; the import state is no longer
    // used): the progress window frees the state only after it. A task
    // deleted without having run (cancelled while waiting, or the engine
    // stopped) calls it from its destructor.
    void SetOnThreadEnded(std::function<void()> ended) { onThreadEnded = std::move(ended); }

    int Update(Observable* from, UpdateType* what) override;

private:
    static unsigned Routine(void* task);
    void Run();

    CImportInfo* import;
    HWND progressWindow;
    // Made with the task, so that Pause and Resume never race its making;
    // one run only.
    std::unique_ptr<CImporter> importer;
    TaskQuit runningQuit;
    std::function<void(CImportInfo&)> onFinished;
    std::function<void()> onThreadEnded;
    std::atomic<bool> ran{false}; // the thread began: it tells its own end
    std::unique_ptr<CImportInfo> ownedImport; // let go after the importer (the destructor drops it first)
};
