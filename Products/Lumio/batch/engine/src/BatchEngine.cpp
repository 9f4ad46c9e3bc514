// The batch run: the engine, its worker thread and its notifications.
#include "Products/Lumio/batch/engine/BatchEngine.h"

#include "Common/foundation/CWideString.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/imaging/Image.h"
#include "Common/items/DirEntry.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageWait.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/batch/filters/BatchBaseFilter.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"

#include <chrono>

namespace
{
// Runs a batch of files on a worker thread and reports each step to a progress window by a
// synchronous message. Control starts or stops a run; StartRunThread gives the worker a parameter
// block with its file list, its quit record and the record of the worker before it. RunThread then
// loads, processes and writes one file after another, looking at its quit flag between the steps.
// Pictures, notification record and live-worker count are shared between the threads, each under
// its own lock. The destructor frees the engine's data only after the live-worker count has come
// down to zero.
constexpr UINT kInvokeMessage = WM_APP + 0x135; // lParam: the work to run
constexpr const WCHAR* kInvokerClass = u"LumioBatchEngineInvoker";
} // namespace

CBatchEngine::CBatchEngine(IBrowser* host, CDataManager* data)
    : CBatchEngine(
          [&]
          {
              BatchEngineOptions o;
              o.host = host;
              o.data = data;
              return o;
          }())
{
}

// The event is manual-reset and starts signalled, because no worker is alive yet. StartRunThread
// resets it for the first live worker and WorkerEnded sets it again after the last.
CBatchEngine::CBatchEngine(BatchEngineOptions options)
    : m_options(std::move(options)), m_threadManager(m_options.threads), m_pHost(m_options.host),
      m_pDataManager(m_options.data), m_workersEnded(::CreateEventW(nullptr, TRUE, TRUE, nullptr))
{
    // A function-local static registers the window class once per process, however many engines
    // are made.
    static const ATOM registered = []
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &CBatchEngine::InvokerProc;
        wc.lpszClassName = kInvokerClass;
        return ::RegisterClassW(&wc);
    }();
    (void)registered;
    // A message-only window belongs to the thread that creates it, so work sent to it by
    // OnWindowThread runs on the constructing thread.
    m_invoker =
        ::CreateWindowExW(0, kInvokerClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    Init();
}

CBatchEngine::~CBatchEngine()
{
    // Every worker asked to stop; nothing is freed before the last has
    // returned. Messages sent to this thread (a worker's notification or
    // question) are handled meanwhile.
    m_threadManager.QuitAll(/*wait=*/false);
    WaitForWorkers(INFINITE);
    m_threadManager.QuitAll(/*wait=*/true);
    m_filters.clear();
    m_pImage.reset();
    Reset();
    // DestroyWindow works only on the thread that created the window, so the engine has to be
    // destroyed on the thread that constructed it.
    if (m_invoker)
        ::DestroyWindow(m_invoker);
    if (m_workersEnded)
        ::CloseHandle(m_workersEnded);
}

// True once no worker is alive, false when the time is up or the wait fails. The count decides;
// the event only wakes the loop so that it looks again.
bool CBatchEngine::WaitForWorkers(DWORD milliseconds)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        {
            std::lock_guard lock(m_liveLock);
            // WorkerEnded sets the event while it holds this lock, so a zero seen here also means
            // that the last worker is done with the handle the destructor closes.
            if (m_nLiveWorkers == 0)
                return true;
        }
        DWORD left = INFINITE;
        if (milliseconds != INFINITE)
        {
            const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - start)
                                   .count();
            if (spent >= milliseconds)
                return false;
            // A handled message ends a wait early, so the rest is worked out anew on each pass: of
            // 500 ms with 120 spent, 380 are left.
            left = milliseconds - static_cast<DWORD>(spent);
        }
        if (!m_workersEnded)
            return false;
        // QS_SENDMESSAGE wakes the wait for messages sent by other threads only; posted messages
        // and input stay queued.
        const DWORD r = ::MsgWaitForMultipleObjects(1, &m_workersEnded, FALSE, left, QS_SENDMESSAGE);
        if (r == WAIT_OBJECT_0 + 1)
        {
            // PeekMessage delivers pending sent messages as a side effect, and PM_NOREMOVE leaves
            // the posted ones in place. Without this call a worker blocked in SendMessage would
            // never reach its quit check.
            MSG msg;
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        }
        else if (r != WAIT_OBJECT_0 && r != WAIT_TIMEOUT)
            return false;
    }
}

void CBatchEngine::Init()
{
    m_workImage = CDIBPtr();
    m_outputImage = CDIBPtr();
    m_finalImage = CDIBPtr();
    m_sourceImage = CDIBPtr();
    m_pImage.reset();
    m_nCurrentFile = -1;
    m_nHilightOperation = -1;
    m_nCurrentPosition = -1;
    m_nCurrentOperation = -1;
    m_strSourcePath.Empty();
    m_bAskIfExists = 1;
    m_pOptions = m_pHost ? m_pHost->GetOptions() : nullptr;
    m_pProfile = nullptr;
    // A factory in the options replaces the standard filters. The resize below pads a shorter
    // table with null slots, for which GetFilter gives null and RunOperation fails.
    m_filters = m_options.makeFilters ? m_options.makeFilters() : CreateBatchFilters();
    m_filters.resize(kFilterCount);
    m_nMode = kModeIdle;
    m_files = CDirRefTable();
}

void CBatchEngine::Reset()
{
    m_strSourcePath.Empty();
    m_files = CDirRefTable();
    m_nCurrentFile = -1;
}

void CBatchEngine::AddFile(const DirEntryRefCountPtr& entry)
{
    if (!entry.IsNull())
        m_files.Add(entry);
}

void CBatchEngine::RemoveAllFiles()
{
    m_files = CDirRefTable();
    m_nCurrentFile = -1;
}

DirEntryRefCountPtr CBatchEngine::GetFile(int index) const
{
    if (index < 0 || index >= m_files.GetCount())
        return DirEntryRefCountPtr();
    return m_files.GetAt(index);
}

// Taken under the lock because the worker replaces the picture with each file it finishes.
CDIBPtr CBatchEngine::GetFinalImage() const
{
    std::lock_guard lock(m_finalLock);
    return m_finalImage;
}

CDIBPtr CBatchEngine::GetSourceImage() const
{
    std::lock_guard lock(m_sourceLock);
    return m_sourceImage;
}

CBatchBaseFilter* CBatchEngine::GetFilter(int type) const
{
    return type >= 0 && type < static_cast<int>(m_filters.size()) ? m_filters[type].get() : nullptr;
}

// Without a progress window neither mode does anything. A stop waits for the workers within the
// thread manager's looks: by its defaults 100 looks of 200 ms, about 20 seconds for each thread.
void CBatchEngine::Control(int mode, BatchEngineCallback callback, CWnd* progressWindow)
{
    if (!progressWindow)
        return;
    if (mode == kModeRun)
    {
        m_nMode = kModeRunning;
        StartRunThread(callback, progressWindow);
    }
    else if (mode == kModeStop)
    {
        m_nMode = kModeIdle;
        m_threadManager.QuitAll(/*wait=*/true);
    }
}

void CBatchEngine::StartRunThread(BatchEngineCallback callback, CWnd* progressWindow)
{
    // Earlier workers are only flagged here, so the caller is not held up; the new worker does the
    // waiting, through param->previous.
    m_threadManager.QuitAll(/*wait=*/false);
    auto quit = std::make_shared<CBatchEngineThreadManager::CQuitThread>();
    auto* param = new CBatchEngineThreadParam;
    param->engine = this;
    param->record = &m_callbackParam;
    param->notify = 1;
    param->callback = callback;
    param->progressWindow = progressWindow->GetSafeHwnd();
    param->quit = quit;
    param->previous = m_lastQuit;
    param->files = m_files;
    {
        // Counted before the thread exists, so that WaitForWorkers cannot see zero while a worker
        // is about to start.
        std::lock_guard lock(m_liveLock);
        if (m_nLiveWorkers++ == 0 && m_workersEnded)
            ::ResetEvent(m_workersEnded);
    }
    const DWORD id = ThreadLib::CreateThread(&CBatchEngine::RunThreadProc, param);
    // Registered before ResumeThread, so the worker cannot detach a record that does not yet carry
    // its id.
    m_threadManager.Add(quit, id);
    if (id == 0)
    {
        // No thread: nothing runs and nothing is sent; the record stays
        // registered until the next QuitAll.
        delete param;
        WorkerEnded();
        return;
    }
    // Set only when a thread exists: the record of a thread that never ran is never detached, and
    // the next worker would wait for it without end.
    m_lastQuit = quit;
    ThreadLib::SetThreadName(id, u"BatchEngine");
    ThreadLib::ResumeThread(id);
}

unsigned CBatchEngine::RunThreadProc(void* p)
{
    auto* param = static_cast<CBatchEngineThreadParam*>(p);
    CBatchEngine* engine = param->engine;
    engine->RunThread(param);
    // The parameter block goes first, because after WorkerEnded the destructor may already be
    // freeing the engine.
    delete param;
    engine->WorkerEnded(); // the worker's last touch of the engine
    return 0;
}

void CBatchEngine::WorkerEnded()
{
    std::lock_guard lock(m_liveLock);
    if (--m_nLiveWorkers == 0 && m_workersEnded)
        ::SetEvent(m_workersEnded);
}

bool CBatchEngine::QuitRequested(const CBatchEngineThreadParam* param) const
{
    return param && param->quit && param->quit->IsQuitRequested();
}

void CBatchEngine::RunThread(CBatchEngineThreadParam* param)
{
    // The worker before lets go of the engine's pictures first.
    if (param->previous)
        param->previous->WaitDetached(INFINITE);
    param->previous.reset();

    const int count = param->files.GetCount();
    {
        std::lock_guard lock(m_notifyLock);
        m_callbackParam.m_nFileCount = count;
    }
    Notify(param, CBatchEngineCallbackParam::ID_ABOUT_TO_START_ENGINE);
    if (m_pProfile)
        m_pProfile->m_outputOption.ClearRecords();
    for (int i = 0; i < count && !QuitRequested(param); ++i)
    {
        const DirEntryRefCountPtr entry = param->files.GetAt(i);
        const CWideString wide = entry.IsNull() ? CWideString() : entry->GetPath(/*followShortcut=*/FALSE);
        const CString path = wide.GetText() ? CString(wide.GetText()) : CString();
        if (QuitRequested(param))
            break;
        {
            std::lock_guard lock(m_notifyLock);
            m_callbackParam.m_nFileIndex = i;
            m_callbackParam.m_strInFileName = path;
            m_callbackParam.m_strOutFileName = path;
            m_callbackParam.m_nFileCount = count;
        }
        Notify(param, CBatchEngineCallbackParam::ID_ABOUT_TO_PROCESS_FILE);
        m_nCurrentFile = i;
        if (QuitRequested(param))
            break;
        LoadSourceImage(entry);
        if (QuitRequested(param))
            break;
        // Cleared for each file; only a chain that produced a final picture sets it to 1, and
        // nothing is announced or written without that.
        param->result = 0;
        RunChain(param);
        if (QuitRequested(param))
            break;
        {
            std::lock_guard lock(m_notifyLock);
            m_callbackParam.m_nFileIndex = i;
            m_callbackParam.m_strInFileName = path;
            m_callbackParam.m_nFileCount = count;
        }
        if (param->result == 1)
            Notify(param, CBatchEngineCallbackParam::ID_FINAL_IMAGE_AVAILABLE);
        if (QuitRequested(param))
            break;
        // Only this file's own picture is written: without one (a missing
        // file, a chain without result) the last file's stays unwritten.
        if (param->result == 1)
            WriteOutput(GetFinalImage(), path, i);
        Notify(param, CBatchEngineCallbackParam::ID_FILE_PROCESSING_DONE);
        // The decoder stays until another file is loaded, so that a file
        // listed again next keeps its metadata and date.
    }
    // The decoder goes with the run; the next run loads its files afresh.
    DeleteImage();
    if (QuitRequested(param))
        param->quit->Detach();
    else
    {
        // Detached before the last notification, so the window can start or stop a run from its
        // handler without waiting for this thread, which is still inside SendMessage. A run that
        // was asked to quit does not send ID_ENGINE_STOPPED.
        param->quit->Detach();
        Notify(param, CBatchEngineCallbackParam::ID_ENGINE_STOPPED);
    }
}

void CBatchEngine::DeleteImage()
{
    // Decoder and path are cleared together, as LoadSourceImage reuses a picture only when both
    // are there.
    m_pImage.reset();
    m_strSourcePath.Empty();
}

// Blocks until the window has answered. The lock is held across the send, so the record cannot
// change while the window reads it. The callback is not called here; it only has to be non-null
// for the message to go out.
void CBatchEngine::Notify(CBatchEngineThreadParam* param, int action)
{
    if (!param || !param->record)
        return;
    std::lock_guard lock(m_notifyLock);
    param->record->m_nActionId = action;
    if (param->callback && param->progressWindow && ::IsWindow(param->progressWindow))
    {
        const LRESULT answer =
            ::SendMessageW(param->progressWindow, kNotifyMessage, reinterpret_cast<WPARAM>(param->record), 0);
        // Flags without waiting: this runs on the worker itself, which would otherwise wait for
        // its own end.
        if (answer == kAnswerStop)
            m_threadManager.QuitAll(/*wait=*/false);
    }
}

// Handed to the filters with the parameter block as p: 1 lets the operation go on, 0 asks it to
// stop.
int CBatchEngine::ProgressCallback(void* p, int numerator, int denominator)
{
    auto* param = static_cast<CBatchEngineThreadParam*>(p);
    if (!param)
        return 1;
    {
        std::lock_guard lock(param->engine->m_notifyLock);
        param->record->m_nProgressNum = numerator;
        param->record->m_nProgressDen = denominator;
    }
    param->engine->Notify(param, CBatchEngineCallbackParam::ID_PROGRESS_UPDATED);
    if (param->engine->QuitRequested(param))
    {
        param->engine->Notify(param, CBatchEngineCallbackParam::ID_ENGINE_KILLED);
        return 0;
    }
    return 1;
}

LRESULT CBatchEngine::InvokerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kInvokeMessage && lParam)
    {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 1;
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Returns only when the work is done, so the function and what it refers to may live on the
// caller's stack. It runs directly when the caller is already on the window's thread or there is
// no window.
void CBatchEngine::OnWindowThread(const std::function<void()>& work)
{
    if (!m_invoker || ::GetWindowThreadProcessId(m_invoker, nullptr) == ::GetCurrentThreadId())
    {
        work();
        return;
    }
    ::SendMessageW(m_invoker, kInvokeMessage, 0, reinterpret_cast<LPARAM>(&work));
}
