// Service: the base of the threaded request servers.
//
// A service owns one front-desk thread that receives every request and,
// depending on its mode, hands requests to workers:
//   0  the front desk handles every request itself;
//   1  a new worker for every request, ending after it;
//   2  up to maxWorkers workers, created while requests wait and ended when
//      the queue is empty;
//   3  a static pool of maxWorkers workers created at start;
//   4  a pool that grows on demand up to maxWorkers and keeps its workers;
//   5, 6  reserved: Start fails.
// Clients call SendRequest and block until the handler answers with
// ThreadLib::ReplyFor (senderId, GetFrontDeskId(), a message whose word1 is
// the result); the handler may go on working afterwards. Requests wait in
// order of arrival (queue and idle list are first in, first out).
//
// Every thread that calls SendRequest, Start, Quiesce or Stop must be
// registered with ThreadLib. A subclass overrides HandleRequest and its
// destructor; owners call Stop before destroying a service.
//
// On this platform Stop cannot end a busy worker at once: the worker's
// record is removed and its client released, and the worker runs on until
// its handler returns (its next request for work then fails and it ends
// after OnWorkerEnd) or it next waits on a CSemaphore (where it ends). A
// thread suspended and then terminated never runs again here, so Stop first
// resumes the workers that Quiesce suspended (ResumeWorkers): each then ends
// as above, also one suspended before it reached its loop. Owners keep the
// service alive while a handler may still run.
#pragma once

#include "Common/foundation/BlobRow.h"
#include "Common/foundation/CWideString.h"
#include "Common/foundation/LinkedList.h"
#include "Platform/win32/Types.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

// One word of a request's payload; the first is the command (0 start,
// 1 stop, 2 quiesce, subclasses' own from 100). Words take a pointer's size.
using ServiceWord = DWORD_PTR;

class Service
{
public:
    enum Command : DWORD
    {
        CommandStart = 0,
        CommandStop = 1,
        CommandQuiesce = 2,
    };

    Service(CWideString name, int mode, int maxWorkers);
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    virtual int OnStart();
    virtual int OnQuiesce();
    virtual int OnStop();
    virtual void OnFrontDeskStart();
    virtual void OnCleanup();
    virtual void OnWorkerStart();
    virtual void OnWorkerEnd();
    // Handles one request on the thread that got it and answers the client
    // once it no longer needs the payload. The default answers nothing.
    virtual int HandleRequest(DWORD senderId, int wordCount, const ServiceWord* payload);
    virtual int QuiesceWorkers();
    virtual int TerminateWorkers();
    // Lets the workers that QuiesceWorkers suspended run again; the number
    // resumed. Stop calls it first; an owner whose stop waits on its
    // workers (which may hold its locks while suspended) calls it before.
    int ResumeWorkers();
    // Frees the table, the lists' nodes and the name; it stops no thread.
    virtual ~Service();
    virtual int Start(DWORD bucketCount);
    virtual int Quiesce();
    virtual int Stop();
    virtual int IsRunning();

    // Sends the request (command, further words ...) and waits for the
    // answer: its word1, or 0 when refused (wordCount 0 or more than the
    // words given, or the service quiescing and the command is not a stop)
    // or when the front desk ended without answering.
    template <class... Words>
    static int SendRequest(Service* service, int wordCount, Words... words)
    {
        const ServiceWord payload[sizeof...(Words) + 1] = {ToWord(words)..., 0};
        return SendRequestWords(service, wordCount, payload, static_cast<int>(sizeof...(Words)));
    }
    static int SendRequestWords(Service* service, int wordCount, const ServiceWord* payload, int wordsGiven);

    DWORD GetFrontDeskId() const { return frontDeskId.load(); }
    int GetBusyWorkerCount();
    // Removes the worker row whose first field equals the row's; 0 without
    // a table.
    int RemoveWorker(const BlobRow& row);
    // Diagnostic hook: does nothing.
    void Log(CWideString text);

    int GetMode() const { return mode; }
    DWORD GetMaxWorkers() const { return maxWorkers; }
    int IsStopping() const { return stopping.load(); }

    // Thread routines; the data is the service.
    static unsigned FrontDesk_SingleThreaded_ThreadFunc(void* service);
    static unsigned FrontDesk_MultiUnboundedNonpool_ThreadFunc(void* service);
    static unsigned FrontDesk_MultiBoundedNonpool_ThreadFunc(void* service);
    static unsigned FrontDesk_MultiStaticPool_ThreadFunc(void* service);
    static unsigned FrontDesk_MultiBoundedDynamicPool_ThreadFunc(void* service);
    static unsigned Worker_MultiUnBoundedNonPool_ThreadFunc(void* service);
    static unsigned Worker_MultiBoundedNonPool_ThreadFunc(void* service);
    static unsigned Worker_MultiPool_ThreadFunc(void* service);

protected:
    CWideString name;
    int mode;
    DWORD maxWorkers;
    std::atomic<LONG> running;
    std::atomic<LONG> stopping;
    std::atomic<DWORD> frontDeskId;
    std::unique_ptr<LinkedList<BlobRow*>>
        requestQueue; // its nodes only: the requests belong to their clients
    std::unique_ptr<LinkedList<DWORD>> idleWorkers;
    std::unique_ptr<BlobTable> workerTable;

private:
    template <class T> static ServiceWord ToWord(T value)
    {
        if constexpr (std::is_pointer_v<T>)
            return reinterpret_cast<ServiceWord>(value);
        else if constexpr (std::is_enum_v<T>)
            return static_cast<ServiceWord>(static_cast<std::intptr_t>(value));
        else
            return static_cast<ServiceWord>(static_cast<std::intptr_t>(value));
    }

    int SendCommand(DWORD command, DWORD_PTR* answer);
    unsigned RunFrontDesk(const WCHAR* routineName);
    bool CreateWorker(unsigned (*routine)(void*), const WCHAR* workerName, DWORD* id);
    void ReplyTo(DWORD threadId, DWORD_PTR word1, DWORD_PTR word2 = 0);
    void DispatchRequest(DWORD sender, BlobRow* row, const WCHAR* routineName);
    void HandWork(DWORD worker);
    unsigned RunPoolWorker(bool retiresWhenIdle);

    std::atomic<int> idleCount{0};
    std::mutex suspendedLock;
    std::vector<DWORD> suspendedWorkers; // by QuiesceWorkers, under suspendedLock
};
