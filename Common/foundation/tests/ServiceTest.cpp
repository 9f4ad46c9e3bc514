#include "Common/foundation/Service.h"

#include "Common/foundation/ThreadLib.h"

#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace service_test {

using namespace threadtest;

namespace
{
constexpr ServiceWord kRequest = 100;
constexpr ServiceWord kRaise = 99; // a tag whose handler raises

// A service that records each request's tag and the thread that handled it.
// A held tag keeps its handler busy (after answering, unless told not to
// answer) until the test lets it go.
class RecordingService : public Service
{
public:
    RecordingService(int mode, int maxWorkers) : Service(CWideString(u"Recorder"), mode, maxWorkers)
    {
        for (auto& h : held)
            h = false;
    }
    // Workers may still be on their way out after a stop: wait for them.
    ~RecordingService() override
    {
        Release();
        holdWorkerStart = false;
        WaitFor([&] { return workersEnded.load() >= workersStarted.load(); });
    }

    // A held start keeps each new worker before its loop.
    void OnWorkerStart() override
    {
        ++workersStarted;
        while (holdWorkerStart.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void OnWorkerEnd() override { ++workersEnded; }

    struct Handled
    {
        ServiceWord tag;
        DWORD thread;
    };

    int OnStart() override { return startResult.load(); }

    int HandleRequest(DWORD senderId, int wordCount, const ServiceWord* payload) override
    {
        const ServiceWord tag = wordCount >= 2 ? payload[1] : 0;
        {
            std::lock_guard guard(lock);
            handled.push_back({tag, ::GetCurrentThreadId()});
        }
        if (tag == kRaise)
            throw std::runtime_error("handler failed");
        if (answers.load())
        {
            ThreadMessage answer(tag + 1000, 0);
            ThreadLib::ReplyFor(senderId, GetFrontDeskId(), &answer);
        }
        while (tag < held.size() && held[tag].load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return static_cast<int>(tag + 1000);
    }

    std::vector<Handled> Snapshot()
    {
        std::lock_guard guard(lock);
        return handled;
    }
    std::vector<ServiceWord> Tags()
    {
        std::vector<ServiceWord> tags;
        for (const auto& h : Snapshot())
            tags.push_back(h.tag);
        return tags;
    }
    std::size_t HandledCount() { return Snapshot().size(); }
    void Hold(ServiceWord tag) { held[tag] = true; }
    void Let(ServiceWord tag) { held[tag] = false; }
    void Release()
    {
        for (auto& h : held)
            h = false;
    }
    int WorkerRows() { return workerTable ? workerTable->GetRowCount() : 0; }

    std::atomic<int> startResult{1};
    std::atomic<int> workersStarted{0};
    std::atomic<int> workersEnded{0};
    std::atomic<bool> holdWorkerStart{false};
    std::atomic<bool> answers{true};

private:
    std::mutex lock;
    std::vector<Handled> handled;
    std::array<std::atomic<bool>, 64> held;
};

// A client on its own registered thread.
struct Client
{
    std::atomic<DWORD> id{0};
    std::atomic<int> result{-1};
    std::atomic<bool> done{false};
    std::thread thread;

    void Start(Service* service, ServiceWord tag)
    {
        thread = RegisteredThread([this, service, tag] {
            id = ::GetCurrentThreadId();
            result = Service::SendRequest(service, 2, kRequest, tag);
            done = true;
        });
        ASSERT_TRUE(WaitFor([&] { return id.load() != 0; }));
        // Arrived at the front desk: answered, or waiting there.
        ASSERT_TRUE(WaitFor([&] {
            const LONG s = ThreadLib::GetThreadState(id);
            return done.load() || s == ThreadLib::StateSendBlocked || s == ThreadLib::StateReplyBlocked;
        }));
    }
    bool Finished() { return WaitFor([&] { return done.load(); }); }
    ~Client()
    {
        if (thread.joinable())
            thread.join();
    }
};

class AService : public ::testing::Test
{
protected:
    void SetUp() override { EnsureRegistry(); }
};
} // namespace

TEST_F(AService, startsOnceAndAgainAfterAStop)
{
    RecordingService service(0, 0);
    EXPECT_EQ(service.Start(7), 1);
    EXPECT_EQ(service.IsRunning(), 1);
    const DWORD desk = service.GetFrontDeskId();
    EXPECT_NE(desk, 0u);
    EXPECT_EQ(service.Start(7), 0);
    EXPECT_EQ(service.GetFrontDeskId(), desk) << "a second start changes nothing";
    EXPECT_EQ(Service::SendRequest(&service, 2, kRequest, ServiceWord{5}), 1005);
    EXPECT_EQ(service.Stop(), 1);
    EXPECT_EQ(service.IsRunning(), 0);
    EXPECT_EQ(service.GetFrontDeskId(), 0u);
    EXPECT_TRUE(WaitFor([&] { return Gone(desk); }));

    EXPECT_EQ(service.Start(7), 1);
    EXPECT_EQ(Service::SendRequest(&service, 2, kRequest, ServiceWord{6}), 1006);
    EXPECT_EQ(service.Stop(), 1);
}

TEST_F(AService, refusesRequestsWithoutWordsOrWithMissingWords)
{
    RecordingService service(0, 0);
    ASSERT_EQ(service.Start(7), 1);
    EXPECT_EQ(Service::SendRequest(&service, 0, kRequest), 0);
    EXPECT_EQ(Service::SendRequest(&service, 3, kRequest, ServiceWord{1}), 0);
    EXPECT_EQ(Service::SendRequest(nullptr, 1, kRequest), 0);
    EXPECT_EQ(service.HandledCount(), 0u) << "the front desk was not contacted";
    EXPECT_EQ(service.Stop(), 1);
}

TEST_F(AService, handlesEveryRequestOnTheFrontDeskInModeZero)
{
    RecordingService service(0, 0);
    ASSERT_EQ(service.Start(7), 1);
    for (ServiceWord tag : {1, 2, 3})
        EXPECT_EQ(Service::SendRequest(&service, 2, kRequest, tag), static_cast<int>(1000 + tag));
    for (const auto& h : service.Snapshot())
        EXPECT_EQ(h.thread, service.GetFrontDeskId());
    EXPECT_EQ(service.Tags(), (std::vector<ServiceWord>{1, 2, 3}));
    EXPECT_EQ(service.GetBusyWorkerCount(), 0);
    EXPECT_EQ(service.Stop(), 1);
}

TEST_F(AService, startsAWorkerPerRequestInModeOne)
{
    RecordingService service(1, 0);
    ASSERT_EQ(service.Start(7), 1);
    EXPECT_EQ(Service::SendRequest(&service, 2, kRequest, ServiceWord{1}), 1001);
    EXPECT_EQ(Service::SendRequest(&service, 2, kRequest, ServiceWord{2}), 1002);
    const auto handled = service.Snapshot();
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_NE(handled[0].thread, service.GetFrontDeskId());
    EXPECT_NE(handled[1].thread, service.GetFrontDeskId());
    EXPECT_NE(handled[0].thread, handled[1].thread);
    EXPECT_TRUE(WaitFor([&] { return Gone(handled[0].thread) && Gone(handled[1].thread); }));
    EXPECT_TRUE(WaitFor([&] { return service.GetBusyWorkerCount() == 0; }));
    EXPECT_EQ(service.Stop(), 1);
}

TEST_F(AService, queuesRequestsForAtMostItsWorkersInModeTwo)
{
    RecordingService service(2, 2);
    ASSERT_EQ(service.Start(7), 1);
    for (ServiceWord tag = 1; tag <= 5; ++tag)
        service.Hold(tag);
    Client clients[5];
    for (int i = 0; i < 5; ++i)
    {
        clients[i].Start(&service, static_cast<ServiceWord>(i + 1));
        // The first two run side by side: let each reach its worker before
        // the next comes, so the order they are recorded in is known.
        if (i < 2)
        {
            ASSERT_TRUE(WaitFor([&] { return service.HandledCount() == static_cast<std::size_t>(i + 1); }));
        }
    }
    // Two workers are busy with the first two; three requests wait.
    ASSERT_TRUE(WaitFor([&] { return service.HandledCount() == 2; }));
    EXPECT_EQ(service.GetBusyWorkerCount(), 2);
    EXPECT_TRUE(clients[0].Finished());
    EXPECT_TRUE(clients[1].Finished());
    for (int i = 2; i < 5; ++i)
        EXPECT_FALSE(clients[i].done.load()) << "request " << i + 1 << " waits in the queue";
    // Each worker that finishes takes the next waiting request.
    for (ServiceWord tag = 1; tag <= 3; ++tag)
    {
        service.Let(tag);
        ASSERT_TRUE(WaitFor([&] { return service.HandledCount() == 2 + tag; }));
        EXPECT_EQ(service.GetBusyWorkerCount(), 2);
    }
    service.Release();
    for (auto& c : clients)
    {
        ASSERT_TRUE(c.Finished());
        EXPECT_EQ(c.result.load(), 1000 + static_cast<int>(&c - clients) + 1);
    }
    EXPECT_EQ(service.Tags(), (std::vector<ServiceWord>{1, 2, 3, 4, 5}));
    // With the queue empty the workers end.
    EXPECT_TRUE(WaitFor([&] { return service.GetBusyWorkerCount() == 0; }));
    std::vector<DWORD> workers;
    for (const auto& h : service.Snapshot())
        workers.push_back(h.thread);
    EXPECT_TRUE(WaitFor([&] {
        for (DWORD w : workers)
            if (!Gone(w))
                return false;
        return true;
    }));
    EXPECT_EQ(service.Stop(), 1);
}

TEST_F(AService, handsAWaitingRequestToTheFirstPoolWorkerThatAsksInModeThree)
{
    RecordingService service(3, 2);
    ASSERT_EQ(service.Start(7), 1);
    EXPECT_EQ(service.WorkerRows(), 2);
    service.Hold(1);
    service.Hold(2);
    service.Hold(3);
    Client first, second, third;
    first.Start(&service, 1);
    ASSERT_TRUE(WaitFor([&] { return service.HandledCount() == 1; }));
    second.Start(&service, 2);
    ASSERT_TRUE(WaitFor([&] { return service.HandledCount() == 2; }));
    third.Start(&service, 3);
    EXPECT_FALSE(third.done.load());
    EXPECT_EQ(service.HandledCount(), 2u) << "the third request waits for a worker";

    service.Let(2); // the worker of the second request asks first
    ASSERT_TRUE(WaitFor([&] { return service.HandledCount() == 3; }));
    const auto handled = service.Snapshot();
    EXPECT_EQ(handled[2].tag, 3u);
    EXPECT_EQ(handled[2].thread, handled[1].thread);
    service.Release();
    ASSERT_TRUE(third.Finished());
    EXPECT_EQ(third.result.load(), 1003);
    EXPECT_TRUE(WaitFor([&] { return service.GetBusyWorkerCount() == 0; }));
    EXPECT_EQ(service.WorkerRows(), 2) << "pool workers stay";
    EXPECT_EQ(service.Stop(), 1);
}

TEST_F(AService, growsItsPoolOnDemandUpToItsLimitInModeFour)
{
    RecordingService service(4, 3);
    ASSERT_EQ(service.Start(7), 1);
    EXPECT_EQ(service.WorkerRows(), 0);
    for (ServiceWord tag = 1; tag <= 4; ++tag)
        service.Hold(tag);
    Client clients[4];
    for (int i = 0; i < 3; ++i)
    {
        clients[i].Start(&service, static_cast<ServiceWord>(i + 1));
        ASSERT_TRUE(WaitFor([&] { return service.HandledCount() == static_cast<std::size_t>(i + 1); }));
        EXPECT_EQ(service.WorkerRows(), i + 1) << "one new worker per request that finds none idle";
    }
    clients[3].Start(&service, 4);
    EXPECT_EQ(service.WorkerRows(), 3) << "the limit holds";
    EXPECT_FALSE(clients[3].done.load());
    service.Let(1);
    ASSERT_TRUE(WaitFor([&] { return service.HandledCount() == 4; }));
    service.Release();
    for (auto& c : clients)
        ASSERT_TRUE(c.Finished());
    ASSERT_TRUE(WaitFor([&] { return service.GetBusyWorkerCount() == 0; }));
    EXPECT_EQ(service.WorkerRows(), 3) << "idle workers stay";

    // An idle worker takes the next request; the pool does not grow.
    EXPECT_EQ(Service::SendRequest(&service, 2, kRequest, ServiceWord{9}), 1009);
    std::vector<DWORD> pool;
    for (const auto& h : service.Snapshot())
        pool.push_back(h.thread);
    EXPECT_NE(std::find(pool.begin(), pool.end() - 1, pool.back()), pool.end() - 1);
    EXPECT_EQ(service.WorkerRows(), 3);
    EXPECT_EQ(service.Stop(), 1);
}

TEST_F(AService, takesItsWorkerLimitFromItsMode)
{
    struct Case
    {
        int mode;
        int maxWorkers;
        DWORD expected;
        int starts;
    };
    const Case cases[] = {
        {0, 5, 0, 1}, {1, 5, 0, 1}, {2, 0, 20, 1}, {3, 0, 20, 1}, {4, 7, 7, 1}, {5, 3, 0, 0}, {6, 3, 3, 0},
    };
    for (const Case& c : cases)
    {
        RecordingService service(c.mode, c.maxWorkers);
        EXPECT_EQ(service.GetMaxWorkers(), c.expected) << "mode " << c.mode;
        EXPECT_EQ(service.Start(7), c.starts) << "mode " << c.mode;
        EXPECT_EQ(service.IsRunning(), c.starts) << "mode " << c.mode;
        if (c.starts)
        {
            EXPECT_EQ(service.Stop(), 1);
        }
    }
}

TEST_F(AService, quiescesThenStopsThenStartsAgain)
{
    RecordingService service(3, 2);
    ASSERT_EQ(service.Start(7), 1);
    service.Hold(1);
    EXPECT_EQ(Service::SendRequest(&service, 2, kRequest, ServiceWord{1}), 1001);
    ASSERT_TRUE(WaitFor([&] { return service.GetBusyWorkerCount() == 1; }));

    EXPECT_EQ(service.Quiesce(), 1);
    EXPECT_EQ(service.IsStopping(), 1);
    EXPECT_EQ(service.WorkerRows(), 1) << "the idle worker was dismissed, the busy one stays suspended";
    EXPECT_TRUE(WaitFor([&] { return service.workersEnded.load() == 1; })) << "the dismissed one ended";
    EXPECT_EQ(Service::SendRequest(&service, 2, kRequest, ServiceWord{2}), 0);
    EXPECT_EQ(service.Quiesce(), 0);

    EXPECT_EQ(service.Stop(), 1);
    EXPECT_EQ(service.IsRunning(), 0);
    EXPECT_EQ(service.IsStopping(), 0);
    EXPECT_EQ(service.WorkerRows(), 0);
    // The stop resumed the busy worker: once its handler returns it ends.
    service.Let(1);
    EXPECT_TRUE(WaitFor([&] { return service.workersEnded.load() == 2; }));

    EXPECT_EQ(service.Start(7), 1);
    EXPECT_EQ(service.WorkerRows(), 2);
    EXPECT_EQ(Service::SendRequest(&service, 2, kRequest, ServiceWord{3}), 1003);
    EXPECT_EQ(service.Stop(), 1);
    EXPECT_EQ(service.Tags(), (std::vector<ServiceWord>{1, 3}));
}

TEST_F(AService, stopEndsWorkersThatQuiesceSuspendedBeforeTheirLoop)
{
    RecordingService service(3, 2);
    service.holdWorkerStart = true;
    ASSERT_EQ(service.Start(7), 1);
    ASSERT_TRUE(WaitFor([&] { return service.workersStarted.load() == 2; }));
    EXPECT_EQ(service.Quiesce(), 1);
    EXPECT_EQ(service.WorkerRows(), 2) << "neither asked for work: both suspended";
    service.holdWorkerStart = false; // they would go on, were they not suspended
    EXPECT_EQ(service.Stop(), 1);
    EXPECT_TRUE(WaitFor([&] { return service.workersEnded.load() == 2; })) << "both ended";
    EXPECT_EQ(service.WorkerRows(), 0);
}

TEST_F(AService, resumesEachWorkerItsQuiesceSuspendedOnce)
{
    RecordingService service(3, 2);
    service.holdWorkerStart = true;
    ASSERT_EQ(service.Start(7), 1);
    EXPECT_EQ(service.ResumeWorkers(), 0) << "nothing suspended yet";
    ASSERT_TRUE(WaitFor([&] { return service.workersStarted.load() == 2; }));
    EXPECT_EQ(service.Quiesce(), 1);
    EXPECT_EQ(service.ResumeWorkers(), 2);
    EXPECT_EQ(service.ResumeWorkers(), 0);
    service.holdWorkerStart = false;
    EXPECT_EQ(service.Stop(), 1);
    EXPECT_TRUE(WaitFor([&] { return service.workersEnded.load() == 2; }));
}

TEST_F(AService, releasesAnUnansweredClientWithFailureWhenTheFrontDeskEnds)
{
    RecordingService service(2, 2);
    service.answers = false;
    ASSERT_EQ(service.Start(7), 1);
    service.Hold(1);
    Client client;
    client.Start(&service, 1);
    ASSERT_TRUE(WaitFor([&] { return service.HandledCount() == 1; }));
    EXPECT_FALSE(client.done.load());
    EXPECT_EQ(service.Stop(), 1);
    ASSERT_TRUE(client.Finished());
    EXPECT_EQ(client.result.load(), 0) << "not answered: no success";
}

TEST_F(AService, failsRequestsOnceItsFrontDeskHasDied)
{
    EventCapture capture;
    RecordingService service(0, 0);
    ASSERT_EQ(service.Start(7), 1);
    const DWORD desk = service.GetFrontDeskId();
    EXPECT_EQ(Service::SendRequest(&service, 2, kRequest, kRaise), 0);
    EXPECT_TRUE(WaitFor([&] { return Gone(desk); }));
    ASSERT_EQ(capture.Count(), 1u) << win32::FormatEventLogLine(capture.Records().back());
    // A mode-0 front desk carries the service's name once started.
    EXPECT_EQ(capture.Records()[0].strings.at(0), u"ThreadLib::Thread Exception::Recorder");
    EXPECT_EQ(Service::SendRequest(&service, 2, kRequest, ServiceWord{4}), 0);
    EXPECT_EQ(service.Stop(), 0) << "the front desk cannot be reached";
}

TEST_F(AService, failsToStartWhenItsStartHandlerRefuses)
{
    RecordingService service(0, 0);
    service.startResult = 0;
    EXPECT_EQ(service.Start(7), 0);
    EXPECT_EQ(service.IsRunning(), 0);
    const DWORD desk = service.GetFrontDeskId();
    EXPECT_TRUE(WaitFor([&] { return Gone(desk); })) << "the front desk has ended";
    EXPECT_EQ(Service::SendRequest(&service, 2, kRequest, ServiceWord{1}), 0);
}

TEST_F(AService, releasesTheClientsOfQueuedRequestsWithFailureWhenItStops)
{
    RecordingService service(2, 1);
    ASSERT_EQ(service.Start(7), 1);
    service.Hold(1);
    Client busy, queued[2];
    busy.Start(&service, 1);
    ASSERT_TRUE(WaitFor([&] { return service.HandledCount() == 1; }));
    queued[0].Start(&service, 2);
    queued[1].Start(&service, 3);
    EXPECT_FALSE(queued[0].done.load());
    EXPECT_FALSE(queued[1].done.load());

    EXPECT_EQ(service.Stop(), 1);
    for (auto& c : queued)
    {
        ASSERT_TRUE(c.Finished());
        EXPECT_EQ(c.result.load(), 0);
    }
    ASSERT_TRUE(busy.Finished());
    EXPECT_EQ(busy.result.load(), 1001) << "answered before the stop";
    EXPECT_EQ(service.Tags(), (std::vector<ServiceWord>{1})) << "the queued requests were dropped, not handled";
    EXPECT_EQ(service.Start(7), 1) << "and a new start begins with an empty queue";
    EXPECT_EQ(Service::SendRequest(&service, 2, kRequest, ServiceWord{4}), 1004);
    EXPECT_EQ(service.Tags(), (std::vector<ServiceWord>{1, 4}));
    EXPECT_EQ(service.Stop(), 1);
}

} // namespace service_test
