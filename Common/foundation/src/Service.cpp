/*
 * Runs a service on a front desk thread that receives messages one at a time and, depending on the
 * mode, handles requests itself or passes them to worker threads. A client sends a pointer to a
 * row on its own stack (word count, payload pointer, its thread id) and waits in Send until some
 * thread replies to that id, so the row and payload are passed on without being copied. Mode 0
 * works on the desk, mode 1 makes a worker per request, mode 2 makes workers that end when the
 * queue is empty, and modes 3 and 4 keep idle workers waiting. Start must have stored the desk's
 * id before anything can be sent, and Stop ends the desk.
 */
#include "Common/foundation/Service.h"

#include "Common/foundation/ThreadLib.h"
#include "Platform/win32/Threads.h"

#include <new>

namespace
{
constexpr DWORD_PTR kWork = 1; // a request row (word2), or to a worker: work
constexpr DWORD_PTR kWorkerAsks = 2; // from a worker: a request for work; to a worker: end

bool IsPoolMode(int mode) { return mode == 3 || mode == 4 || mode == 6; }
bool HasQueue(int mode) { return mode == 2 || IsPoolMode(mode); }

// The thread id goes into field 0, the field by which RemoveWorker finds the row again.
WorkerRow RowForWorker(DWORD id)
{
    WorkerRow row;
    row.SetInt(0, static_cast<LONG>(id));
    return row;
}

// True when a Send was answered by its target: 0 is a failure, and the
// sender's own id comes back when the target ended without answering.
bool Answered(DWORD result) { return result != 0 && result != ::GetCurrentThreadId(); }
} // namespace

// Nothing is started or allocated here. In the modes with a worker limit, a count of 0 or less
// becomes 20; the other modes leave maxWorkers at 0 and never read it as a limit.
Service::Service(CWideString serviceName, int serviceMode, int workers)
    : name(serviceName), mode(serviceMode), maxWorkers(0), running(0), stopping(0), frontDeskId(0)
{
    if (mode == 2 || mode == 3 || mode == 4 || mode == 6)
        maxWorkers = workers > 0 ? static_cast<DWORD>(workers) : 20;
}

Service::~Service() = default;

int Service::OnStart() { return 1; }
int Service::OnQuiesce() { return 1; }
int Service::OnStop() { return 1; }
void Service::OnFrontDeskStart() {}
void Service::OnCleanup() {}
void Service::OnWorkerStart() {}
void Service::OnWorkerEnd() {}
int Service::HandleRequest(DWORD, int, const ServiceWord*) { return 1; }
int Service::IsRunning() { return running.load(); }
void Service::Log(CWideString) {}

// In modes 1 and 2 the workers in the table count as busy, because none is kept waiting. In modes
// 3 and 4 the idle ones are subtracted: 20 rows with 5 idle give 15. The two numbers are read one
// after the other, so the result is a momentary estimate.
int Service::GetBusyWorkerCount()
{
    if (!running.load() || !workerTable)
        return 0;
    if (mode == 1 || mode == 2)
        return workerTable->GetRowCount();
    if (mode == 3 || mode == 4)
        return workerTable->GetRowCount() - idleCount.load();
    return 0;
}

// Returns 1 whether or not a row matched; 0 means only that there is no table.
int Service::RemoveWorker(const BlobRow& row)
{
    if (!workerTable)
        return 0;
    workerTable->RemoveFirst(0, row.GetField(0));
    return 1;
}

// Wakes a thread that waits in Send. The two words replace those of the message it sent, so the
// sender reads its answer from its own ThreadMessage.
void Service::ReplyTo(DWORD threadId, DWORD_PTR word1, DWORD_PTR word2)
{
    ThreadMessage answer(word1, word2);
    ThreadLib::Reply(threadId, &answer);
}

// Creates a worker, names it, enters it in the table and lets it run. An exception from the thread
// library is turned into false, the same as an id of 0.
bool Service::CreateWorker(unsigned (*routine)(void*), const WCHAR* workerName, DWORD* id)
{
    DWORD worker = 0;
    try
    {
        worker = ThreadLib::CreateThread(routine, this, TRUE);
    }
    catch (...)
    {
        worker = 0;
    }
    if (!worker)
        return false;
    ThreadLib::SetThreadName(worker, workerName);
    if (workerTable)
        workerTable->Insert(RowForWorker(worker));
    // The worker runs only after its row is in the table. A quick worker could otherwise remove
    // its row before it was inserted, and the late row would count as a live worker for good.
    ThreadLib::ResumeThread(worker);
    if (id)
        *id = worker;
    return true;
}

// ---- the client's side ---------------------------------------------------------------------

int Service::SendCommand(DWORD command, DWORD_PTR* answer)
{
    // A command travels as a request of one word. Both the word and the row are on this stack,
    // which works because Send does not return before the desk is done with them.
    const ServiceWord payload[1] = {command};
    RequestRow row;
    row.SetInt(0, 1);
    row.SetPointer(1, payload);
    row.SetInt(2, static_cast<LONG>(::GetCurrentThreadId()));
    // The cast to BlobRow* comes before the cast to an integer because the desk turns the integer
    // back into a BlobRow*, not a RequestRow*.
    ThreadMessage message(kWork, reinterpret_cast<DWORD_PTR>(static_cast<BlobRow*>(&row)));
    const DWORD result = ThreadLib::Send(frontDeskId.load(), &message);
    if (!Answered(result))
        return 0;
    // Send has put the reply into the same message, so word1 is now the desk's answer. The return
    // value says only that an answer came, not what it was.
    if (answer)
        *answer = message.word1;
    return 1;
}

// Sends a client's request and returns the answer's first word. 0 can mean refused arguments, a
// quiesced service, a failed Send or a reply of 0; the caller cannot tell them apart. wordCount
// may not exceed wordsGiven, so a handler that trusts the count stays inside the payload.
int Service::SendRequestWords(Service* service, int wordCount, const ServiceWord* payload, int wordsGiven)
{
    if (!service || !payload || wordCount <= 0 || wordCount > wordsGiven)
        return 0;
    // Once the service is quiesced only a stop command still goes to the desk.
    if (service->stopping.load() && payload[0] != CommandStop)
        return 0;
    RequestRow row;
    row.SetInt(0, wordCount);
    row.SetPointer(1, payload);
    row.SetInt(2, static_cast<LONG>(::GetCurrentThreadId()));
    ThreadMessage message(kWork, reinterpret_cast<DWORD_PTR>(static_cast<BlobRow*>(&row)));
    const DWORD result = ThreadLib::Send(service->frontDeskId.load(), &message);
    // A front desk that ended before answering gives the message back
    // unchanged: that is a failure, not an answer.
    if (!Answered(result))
        return 0;
    return static_cast<int>(message.word1);
}

// Builds the containers the mode needs, starts the desk, starts the fixed pool in mode 3 and then
// sends CommandStart. The desk's answer, which is the result of OnStart, becomes both the running
// state and the return value.
int Service::Start(DWORD bucketCount)
{
    if (running.load() == 1)
        return 0;
    auto fail = [this] {
        running = 0;
        return 0;
    };
    if ((mode == 2 || IsPoolMode(mode)) && maxWorkers == 0)
        return fail();
    if (mode >= 1 && mode <= 6 && mode != 5)
    {
        // Containers left from an earlier run are used again; only missing ones are created. Mode
        // 0 needs none of them.
        if (!workerTable)
        {
            workerTable.reset(new (std::nothrow) BlobTable(4, bucketCount ? bucketCount : 1999));
            if (!workerTable || !workerTable->IsValid())
            {
                workerTable.reset();
                return fail();
            }
        }
        if (IsPoolMode(mode) && !idleWorkers)
        {
            idleWorkers.reset(new (std::nothrow) LinkedList<DWORD>);
            if (!idleWorkers)
                return fail();
        }
        if (HasQueue(mode) && !requestQueue)
        {
            requestQueue.reset(new (std::nothrow) LinkedList<BlobRow*>);
            if (!requestQueue)
                return fail();
        }
    }

    unsigned (*routine)(void*) = nullptr;
    const WCHAR* deskName = nullptr;
    switch (mode)
    {
    case 0:
        routine = FrontDesk_SingleThreaded_ThreadFunc;
        deskName = u"Service::FrontDesk_SingleThreaded_ThreadFunc()";
        break;
    case 1:
        routine = FrontDesk_MultiUnboundedNonpool_ThreadFunc;
        deskName = u"Service::FrontDesk_MultiUnboundedNonpool_ThreadFunc()";
        break;
    case 2:
        routine = FrontDesk_MultiBoundedNonpool_ThreadFunc;
        deskName = u"Service::FrontDesk_MultiBoundedNonpool_ThreadFunc()";
        break;
    case 3:
        routine = FrontDesk_MultiStaticPool_ThreadFunc;
        deskName = u"Service::FrontDesk_MultiStaticPool_ThreadFunc";
        break;
    case 4:
        routine = FrontDesk_MultiBoundedDynamicPool_ThreadFunc;
        deskName = u"Service::FrontDesk_MultiBoundedDynamicPool_ThreadFunc()";
        break;
    // Modes without a front desk routine cannot be started.
    default: return fail();
    }
    DWORD desk = 0;
    try
    {
        desk = ThreadLib::CreateThread(routine, this, TRUE);
    }
    catch (...)
    {
        desk = 0;
    }
    if (!desk)
        return fail();
    // The id has to be stored before the desk or a worker runs: workers send their asks to it, and
    // a mode 1 worker accepts a request only from this id.
    frontDeskId = desk;
    ThreadLib::SetThreadName(desk, deskName);
    ThreadLib::ResumeThread(desk);

    // These workers ask for work at once, possibly before CommandStart arrives. The desk answers
    // asks in any state and simply lists the workers as idle.
    if (mode == 3)
        for (DWORD i = 0; i < maxWorkers; ++i)
            if (!CreateWorker(Worker_MultiPool_ThreadFunc, u"Service::Worker_MultiPool_ThreadFunc", nullptr))
                return fail();

    DWORD_PTR answer = 0;
    if (!SendCommand(CommandStart, &answer))
        return fail();
    running = static_cast<LONG>(answer);
    return running.load();
}

// The desk sets stopping when it takes the command, so a second call returns 0 without sending
// anything.
int Service::Quiesce()
{
    if (stopping.load())
        return 0;
    return SendCommand(CommandQuiesce, nullptr);
}

int Service::ResumeWorkers()
{
    // The list is swapped out under the lock and the threads are resumed outside it. A second call
    // finds the list empty and resumes nobody twice.
    std::vector<DWORD> workers;
    {
        std::lock_guard hold(suspendedLock);
        workers.swap(suspendedWorkers);
    }
    int resumed = 0;
    for (const DWORD worker : workers)
        if (ThreadLib::ResumeSuspendedThread(worker))
            ++resumed;
    return resumed;
}

int Service::Stop()
{
    // A suspended worker that is then terminated never runs again: it would
    // neither end nor leave its client.
    ResumeWorkers();
    // Any answer from the desk counts as stopped, even when OnStop returned 0, because the
    // answer's value is not asked for. By then the desk is on its way out, so the id and both
    // flags are cleared, which lets Start run again.
    if (SendCommand(CommandStop, nullptr))
    {
        frontDeskId = 0;
        running = 0;
        stopping = 0;
        return 1;
    }
    // The desk gave no answer, so the workers are ended from the calling thread instead. The
    // desk's id and the flags stay as they were.
    TerminateWorkers();
    return 0;
}

// ---- workers' bookkeeping on the front desk -------------------------------------------------

int Service::QuiesceWorkers()
{
    // Idle workers are told to end and lose their rows first; the rows that remain belong to
    // workers that are busy, and those are suspended. An error in the first part skips the second.
    int result = 1;
    if (IsPoolMode(mode) && idleWorkers)
    {
        while (!idleWorkers->IsEmpty())
        {
            const DWORD worker = idleWorkers->RemoveHead();
            // idleCount repeats the list's length so that GetBusyWorkerCount can read it from
            // other threads without touching the list.
            idleCount = idleWorkers->GetCount();
            if (worker == 0)
            {
                result = 0;
                break;
            }
            ReplyTo(worker, kWorkerAsks); // it ends
            WorkerRow row;
            if (!row.SetInt(0, static_cast<LONG>(worker)))
            {
                result = 0;
                break;
            }
            // Without its row the ending worker is not suspended by the loop below.
            result = RemoveWorker(row);
        }
    }
    if (result && workerTable)
    {
        BlobRow* rows = nullptr;
        const int n = workerTable->GetAllRows(&rows);
        for (int i = 0; i < n; ++i)
        {
            const auto worker = static_cast<DWORD>(WorkerRow(rows[i]).GetInt(0));
            // Only threads that really were suspended are noted, so ResumeWorkers does not resume
            // others.
            if (ThreadLib::SuspendThread(worker))
            {
                // The desk adds to this list while the thread that calls Stop may be emptying it
                // in ResumeWorkers.
                std::lock_guard hold(suspendedLock);
                suspendedWorkers.push_back(worker);
            }
        }
        delete[] rows;
    }
    return result;
}

// Runs on the desk for CommandStop, or on the thread that called Stop when the desk did not
// answer. The table is emptied in one step and the threads are terminated from the returned rows,
// so the worker count is 0 before the first of them ends.
int Service::TerminateWorkers()
{
    if (workerTable)
    {
        BlobRow* rows = nullptr;
        const int n = workerTable->RemoveAllRows(&rows);
        for (int i = 0; i < n && rows; ++i)
            ThreadLib::TerminateThread(static_cast<DWORD>(WorkerRow(rows[i]).GetInt(0)));
        delete[] rows;
    }
    if (HasQueue(mode) && requestQueue)
        requestQueue->RemoveAll(); // their clients are released when the front desk ends
    if (idleWorkers)
    {
        idleWorkers->RemoveAll(); // terminated above: no id of theirs may be handed work later
        idleCount = 0;
    }
    return 1;
}

// ---- the front desk ------------------------------------------------------------------------------

unsigned Service::FrontDesk_SingleThreaded_ThreadFunc(void* service)
{
    // The desk routines differ only in the name they pass, which marks their log entries. What the
    // desk does is decided by the service's mode.
    return static_cast<Service*>(service)->RunFrontDesk(u":FrontDesk_SingleThreaded_ThreadFunc");
}
unsigned Service::FrontDesk_MultiUnboundedNonpool_ThreadFunc(void* service)
{
    return static_cast<Service*>(service)->RunFrontDesk(u":FrontDesk_MultiUnboundedNonpool_ThreadFunc");
}
unsigned Service::FrontDesk_MultiBoundedNonpool_ThreadFunc(void* service)
{
    return static_cast<Service*>(service)->RunFrontDesk(u":FrontDesk_MultiBoundedNonpool_ThreadFunc");
}
unsigned Service::FrontDesk_MultiStaticPool_ThreadFunc(void* service)
{
    return static_cast<Service*>(service)->RunFrontDesk(u":FrontDesk_MultiStaticPool_ThreadFunc");
}
unsigned Service::FrontDesk_MultiBoundedDynamicPool_ThreadFunc(void* service)
{
    return static_cast<Service*>(service)->RunFrontDesk(u":FrontDesk_MultiBoundedDynamicPool_ThreadFunc");
}

// Answers a worker's ask. Rows are added at the tail and taken from the head, so the oldest
// request goes first. With nothing queued, a mode 2 worker is told to end and a pool worker gets
// no reply yet: it stays blocked in Send until DispatchRequest replies with work.
void Service::HandWork(DWORD worker)
{
    BlobRow* row = requestQueue ? requestQueue->RemoveHead() : nullptr;
    if (row)
    {
        ReplyTo(worker, kWork, reinterpret_cast<DWORD_PTR>(row));
        return;
    }
    if (mode == 2)
    {
        // The row goes first so that the next request sees the lower count and may create a worker
        // in its place.
        RemoveWorker(RowForWorker(worker));
        ReplyTo(worker, kWorkerAsks); // nothing waits: it ends
        return;
    }
    if (idleWorkers && idleWorkers->AddTail(worker))
        idleCount = idleWorkers->GetCount(); // it waits for its answer until work comes
}

// Passes on a request that is not a command. In the modes with workers, the client gets a reply
// from here only when the request could not be passed on; otherwise HandleRequest has to answer it
// with ReplyTo, since its return value is not sent to the client.
void Service::DispatchRequest(DWORD sender, BlobRow* row, const WCHAR* routineName)
{
    RequestRow request(*row);
    const int wordCount = request.GetInt(0);
    auto* payload = static_cast<const ServiceWord*>(request.GetPointer(1));

    switch (mode)
    {
    case 0:
    {
        // The handler runs on the desk itself, so no other message is received until it returns.
        const int result = HandleRequest(sender, wordCount, payload);
        ReplyTo(sender, static_cast<DWORD_PTR>(static_cast<LONG>(result))); // harmless when answered already
        return;
    }
    case 1:
    {
        DWORD worker = 0;
        CWideString workerName = name + u"::Worker_MultiUnBoundedNonPool_ThreadFunc()";
        // The worker gets a row of the desk's own with the sender the desk has seen. It lives only
        // until this case ends, which is long enough because the worker copies it before it
        // replies. The payload still belongs to the waiting client.
        RequestRow copy;
        copy.SetInt(0, wordCount);
        copy.SetPointer(1, payload);
        copy.SetInt(2, static_cast<LONG>(sender));
        bool accepted = false;
        if (CreateWorker(Worker_MultiUnBoundedNonPool_ThreadFunc, workerName.GetText(), &worker))
        {
            ThreadMessage message(kWork, reinterpret_cast<DWORD_PTR>(static_cast<BlobRow*>(&copy)));
            // The desk waits here for the worker's word that it took the request, not for the work
            // itself. Both an unanswered Send and an answer of 0 count as refused, and the client
            // then gets 0 instead of waiting on.
            accepted = Answered(ThreadLib::Send(worker, &message)) && message.word1 != 0;
        }
        if (!accepted)
        {
            Log(CWideString(routineName) + u"-6");
            ReplyTo(sender, 0);
        }
        return;
    }
    case 2:
    {
        if (!requestQueue || !requestQueue->AddTail(row))
        {
            ReplyTo(sender, 0);
            return;
        }
        // The row is already queued, so the new worker finds it with its first ask. At the limit,
        // or when no thread can be made, the row waits for a worker that finishes and asks again.
        if (workerTable && static_cast<DWORD>(workerTable->GetRowCount()) < maxWorkers)
            CreateWorker(Worker_MultiBoundedNonPool_ThreadFunc, u"Service::Worker_MultiBoundedNonPool_ThreadFunc",
                         nullptr);
        return;
    }
    default: // 3 and 4
    {
        // A worker is listed as idle only when the queue had nothing for it, so a request that
        // finds one can skip the queue. Replying to the worker's pending ask hands it the row.
        if (idleWorkers && !idleWorkers->IsEmpty())
        {
            const DWORD worker = idleWorkers->RemoveHead();
            idleCount = idleWorkers->GetCount();
            ThreadMessage work(kWork, reinterpret_cast<DWORD_PTR>(row));
            if (worker == 0 || !ThreadLib::Reply(worker, &work))
            {
                Log(CWideString(routineName) + u"-5");
                ReplyTo(sender, 0);
            }
            return;
        }
        if (!requestQueue || !requestQueue->AddTail(row))
        {
            Log(CWideString(routineName) + u"-4");
            ReplyTo(sender, 0);
            return;
        }
        // Mode 4 adds a worker when none is idle and the limit allows it. Mode 3 has had its full
        // number since Start, so the request waits in the queue.
        if (mode == 4 && workerTable && static_cast<DWORD>(workerTable->GetRowCount()) < maxWorkers)
            CreateWorker(Worker_MultiPool_ThreadFunc, u"Service::Worker_MultiPool_ThreadFunc", nullptr);
        return;
    }
    }
}

// The desk's loop: receive, check the message, carry out a command or dispatch a request. It
// returns 1 after CommandStop and 0 when OnStart refused. A message with a bad form is answered
// with 0, so its sender is not left waiting.
unsigned Service::RunFrontDesk(const WCHAR* routineName)
{
    // When the desk ends, the requests still queued belong to clients that
    // the registry releases now: they are forgotten. On the desk's own ends
    // this happens before the last answer, after which the owner may
    // destroy the service; the guard covers a handler that raises.
    struct DropQueue
    {
        Service* service;
        bool armed = true;
        void Now()
        {
            if (service->requestQueue)
                service->requestQueue->RemoveAll();
            armed = false;
        }
        ~DropQueue()
        {
            if (armed)
                Now();
        }
    } dropQueue{this};

    const CWideString where(routineName);
    // In modes 0 and 1 the workers never ask the desk for work, so any message other than a
    // request is refused, and the sender's id is compared with the row. In the other modes
    // workers' asks arrive as well.
    const bool checksSender = mode == 0 || mode == 1;
    OnFrontDeskStart();
    for (;;)
    {
        ThreadMessage message;
        const DWORD sender = ThreadLib::Receive(&message);
        if (sender == 0)
            continue;
        auto* row = reinterpret_cast<BlobRow*>(message.word2);

        if (checksSender)
        {
            if (message.word1 == 0 || !row)
            {
                Log(where + u"-1");
                ReplyTo(sender, 0);
                continue;
            }
            if (message.word1 != kWork)
            {
                Log(where + u"-2");
                ReplyTo(sender, 0);
                continue;
            }
        }
        else
        {
            if (message.word1 == 0)
            {
                Log(where + u"-1");
                ReplyTo(sender, 0);
                continue;
            }
            // An ask carries no row, so it has to be taken before the check for a null row.
            if (message.word1 == kWorkerAsks)
            {
                HandWork(sender);
                continue;
            }
            if (message.word1 != kWork)
                continue; // only the framework sends here: not answered
            if (!row)
            {
                Log(where + u"-2");
                ReplyTo(sender, 0);
                continue;
            }
        }

        RequestRow request(*row);
        const auto* payload = static_cast<const ServiceWord*>(request.GetPointer(1));
        // At least one word is needed because payload[0] is read next to tell commands from
        // requests.
        if (!payload || request.GetInt(0) <= 0)
        {
            Log(where + (checksSender ? u"-4" : u"-3"));
            ReplyTo(sender, 0);
            continue;
        }
        // The thread id that the client wrote into its row must be that of the thread the message
        // came from.
        if (checksSender && static_cast<DWORD>(request.GetInt(2)) != sender)
        {
            Log(where + u"-5");
            ReplyTo(sender, 0);
            continue;
        }

        // The first word decides: a request that starts with one of the three command values is
        // carried out as that command and never reaches HandleRequest.
        switch (static_cast<DWORD>(payload[0]))
        {
        case CommandStart:
        {
            // Lifts an earlier quiesce, so SendRequestWords lets requests through again.
            stopping = 0;
            if (checksSender)
                ThreadLib::SetThreadName(::GetCurrentThreadId(), name.GetText());
            const int result = OnStart();
            if (!result)
            {
                // A refused start cleans up and empties the queue before it replies, for the same
                // reason as a stop: after the reply the owner may destroy the service.
                OnCleanup();
                dropQueue.Now();
            }
            ReplyTo(sender, static_cast<DWORD_PTR>(result));
            if (!result)
                return 0;
            break;
        }
        case CommandStop:
        {
            int result;
            if (mode == 0)
                result = OnStop();
            else
            {
                // Both results are stored before they are combined, so OnStop is called whatever
                // TerminateWorkers returned.
                const int terminated = TerminateWorkers();
                const int stopped = OnStop();
                result = terminated && stopped ? 1 : 0;
            }
            OnCleanup();
            dropQueue.Now();
            ReplyTo(sender, static_cast<DWORD_PTR>(result));
            return 1; // clients still waiting are released as the desk ends
        }
        case CommandQuiesce:
        {
            // Set before the workers are dealt with, so that clients already turn back in
            // SendRequestWords while this goes on.
            stopping = 1;
            if (mode == 0)
            {
                OnQuiesce();
                ReplyTo(sender, 1);
            }
            else
            {
                const int quiesced = QuiesceWorkers();
                const int answered = OnQuiesce();
                ReplyTo(sender, quiesced && answered ? 1 : 0);
            }
            break;
        }
        default: DispatchRequest(sender, row, routineName); break;
        }
    }
}

// ---- workers -----------------------------------------------------------------------------------------

unsigned Service::Worker_MultiUnBoundedNonPool_ThreadFunc(void* raw)
{
    auto* service = static_cast<Service*>(raw);
    service->OnWorkerStart();
    const DWORD self = ::GetCurrentThreadId();
    ThreadMessage message;
    // The first message a mode 1 worker receives must be the request from the desk that created
    // it. Anything else is logged and answered with 0.
    const DWORD from = ThreadLib::Receive(&message);
    auto* row = reinterpret_cast<BlobRow*>(message.word2);
    if (from != 0 && from == service->GetFrontDeskId() && message.word1 == kWork && row)
    {
        const RequestRow request(*row); // a copy: the desk's row is gone after the answer
        // This reply frees the desk before the work begins. Replying after HandleRequest would
        // keep the desk waiting and serve one request at a time.
        service->ReplyTo(from, 1);
        const int result = service->HandleRequest(static_cast<DWORD>(request.GetInt(2)), request.GetInt(0),
                                                  static_cast<const ServiceWord*>(request.GetPointer(1)));
        // No one else removes the row of a mode 1 worker that finishes by itself; a row left
        // behind would still be counted as busy. The handler's result becomes only the thread's
        // exit code.
        service->RemoveWorker(RowForWorker(self));
        service->OnWorkerEnd();
        return static_cast<unsigned>(result);
    }
    service->Log(u":Worker_MultiUnBoundedNonPool_ThreadFunc-fail");
    service->RemoveWorker(RowForWorker(self));
    // The desk is waiting in Send; the 0 tells it to refuse the client.
    if (from != 0)
        service->ReplyTo(from, 0);
    service->OnWorkerEnd();
    return 0;
}

// The loop of the workers in modes 2, 3 and 4: ask the desk, carry out the row it answers with,
// ask again. An ask therefore also tells the desk that the last request is finished. The parameter
// changes the exit code, not the loop; whether an idle worker ends is the desk's choice.
unsigned Service::RunPoolWorker(bool retiresWhenIdle)
{
    OnWorkerStart();
    bool toldToEnd = false;
    for (;;)
    {
        // A new message each round, because the answer overwrites the words of the last one.
        ThreadMessage ask(kWorkerAsks, 0);
        // No answer means that the desk is gone, and the worker ends.
        if (!Answered(ThreadLib::Send(GetFrontDeskId(), &ask)))
            break;
        if (ask.word1 == kWorkerAsks)
        {
            toldToEnd = true;
            break;
        }
        auto* row = reinterpret_cast<BlobRow*>(ask.word2);
        if (ask.word1 == kWork && row)
        {
            // The row is on the stack of the waiting client and may be gone as soon as
            // HandleRequest replies, so it is copied first. The payload is not copied: a handler
            // must be done with it before it replies.
            const RequestRow request(*row);
            HandleRequest(static_cast<DWORD>(request.GetInt(2)), request.GetInt(0),
                          static_cast<const ServiceWord*>(request.GetPointer(1)));
        }
    }
    OnWorkerEnd();
    // Exit code 1 marks a mode 2 worker that ended because nothing was queued; other ends give 0.
    return retiresWhenIdle && toldToEnd ? 1 : 0;
}

unsigned Service::Worker_MultiBoundedNonPool_ThreadFunc(void* service)
{
    return static_cast<Service*>(service)->RunPoolWorker(true);
}

unsigned Service::Worker_MultiPool_ThreadFunc(void* service)
{
    return static_cast<Service*>(service)->RunPoolWorker(false);
}
