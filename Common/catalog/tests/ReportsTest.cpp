// Reports of long runs: the bounded result queue between two threads and the
// catalog's progress object over it.
#include "Common/catalog/Progress.h"
#include "Common/catalog/QueryResultQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace reports_test {

namespace
{
// Waits for a condition another thread brings about (no clock involved).
template <class F>
void Until(F condition)
{
    while (!condition())
        std::this_thread::yield();
}

// A payload that counts its deletions.
struct Counted : CQueryPayload
{
    explicit Counted(std::atomic<int>& n) : deleted(n) {}
    ~Counted() override { ++deleted; }
    std::atomic<int>& deleted;
};
} // namespace

TEST(AResultQueue, makesTheThirdPushWaitUntilAReportIsTaken)
{
    CQueryResultQueue queue(QRQ_PAYLOAD_TEXT);
    std::atomic<int> pushed{0};
    std::thread producer([&] {
        for (int percent : {10, 20, 30})
        {
            EXPECT_EQ(queue.Push(nullptr, 0, percent), 1);
            ++pushed;
        }
    });
    Until([&] { return queue.GetWaitingProducers() == 1; });
    EXPECT_EQ(pushed.load(), 2);
    void* payload = reinterpret_cast<void*>(1);
    int status = -1, percent = -1;
    ASSERT_EQ(queue.GetNext(&payload, &status, &percent), 1);
    EXPECT_EQ(payload, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(percent, 10);
    producer.join();
    for (int expected : {20, 30})
    {
        ASSERT_EQ(queue.GetNext(&payload, &status, &percent), 1);
        EXPECT_EQ(percent, expected);
    }
}

TEST(AResultQueue, wakesAWaitingProducerAndConsumerWhenClosed)
{
    CQueryResultQueue full(QRQ_PAYLOAD_OBJECT);
    std::atomic<int> deleted{0};
    ASSERT_EQ(full.Push(new Counted(deleted), 0, 1), 1);
    ASSERT_EQ(full.Push(new Counted(deleted), 0, 2), 1);
    int refused = -1;
    auto* third = new Counted(deleted);
    std::thread producer([&] { refused = full.Push(third, 0, 3); });
    Until([&] { return full.GetWaitingProducers() == 1; });

    CQueryResultQueue empty(QRQ_PAYLOAD_TEXT);
    int got = -1;
    std::thread consumer([&] { got = empty.PopRecord() != nullptr ? 1 : 0; });
    Until([&] { return empty.GetWaitingConsumers() == 1; });

    EXPECT_EQ(full.Close(), 1);
    EXPECT_EQ(empty.Close(), 1);
    producer.join();
    consumer.join();
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(deleted.load(), 2) << "the two queued payloads are released, the refused one stays the producer's";
    delete third;
    EXPECT_EQ(full.Close(), 0);
    EXPECT_EQ(full.Push(nullptr, 0, 0), 0);
    EXPECT_EQ(full.Open(), 1);
    EXPECT_EQ(full.Open(), 0);
}

TEST(AResultQueue, carriesTextsFromAWorkerToTheWaitingSide)
{
    CQueryResultQueue queue(QRQ_PAYLOAD_TEXT);
    std::thread worker([&] {
        CDBProgress progress(&queue);
        progress.Begin(nullptr, 0, 4, 1, u"start", TRUE);
        for (int i = 0; i < 4; ++i)
            progress.SetMessageAndStep(u"step", 1);
        progress.SetResultStatus(QUERY_SUCCEEDED);
    });
    std::vector<int> percents;
    int status = 0;
    while (status == 0)
    {
        void* payload = nullptr;
        int percent = 0;
        ASSERT_EQ(queue.GetNext(&payload, &status, &percent), 1);
        percents.push_back(percent);
        delete static_cast<CString*>(payload);
    }
    worker.join();
    EXPECT_EQ(percents, (std::vector<int>{0, 25, 50, 75, 100, 100}));
    EXPECT_EQ(status, QUERY_SUCCEEDED);
}

TEST(AProgress, reportsChangesOnlyAndAnswersEmptyRangesWithAHundred)
{
    CQueryResultQueue queue(QRQ_PAYLOAD_TEXT);
    {
        CDBProgress progress(&queue);
        progress.Begin(nullptr, 5, 5, 1, u"text", TRUE);
        EXPECT_EQ(progress.GetPercent(), 100.0);
        EXPECT_EQ(progress.SetMessage(u"text"), 1);
        EXPECT_EQ(progress.IsCancelled(), 0);
        void* payload = nullptr;
        int status = -1, percent = -1;
        ASSERT_EQ(queue.GetNext(&payload, &status, &percent), 1);
        EXPECT_EQ(percent, 100);
        delete static_cast<CString*>(payload);
    }
    void* payload = nullptr;
    int status = 0, percent = 0;
    ASSERT_EQ(queue.GetNext(&payload, &status, &percent), 1) << "only the final report follows";
    EXPECT_EQ(status, QUERY_SUCCEEDED);
    delete static_cast<CString*>(payload);
}

TEST(AProgress, stopsARunWhoseQueueWasClosedAndSendsNothingWithoutOne)
{
    CQueryResultQueue queue(QRQ_PAYLOAD_TEXT);
    CDBProgress progress(&queue);
    progress.Begin(nullptr, 0, 10, 1, u"a", TRUE);
    queue.Close();
    EXPECT_EQ(progress.Step(1), 0);
    EXPECT_EQ(progress.SetMessage(u"b"), 0);
    CDBProgress alone(nullptr);
    alone.Begin(nullptr, 0, 10, 1, u"a", TRUE);
    EXPECT_EQ(alone.Step(1), 1);
    EXPECT_EQ(alone.Complete(), 1);
}

TEST(AProgress, sendsStatus513WithAHundredPercentWhenDestroyed)
{
    CQueryResultQueue queue(QRQ_PAYLOAD_TEXT);
    {
        CDBProgress progress(&queue);
    }
    void* payload = nullptr;
    int status = 0, percent = 0;
    ASSERT_EQ(queue.GetNext(&payload, &status, &percent), 1);
    EXPECT_EQ(status, QUERY_SUCCEEDED);
    EXPECT_EQ(percent, 100);
    EXPECT_EQ(payload, nullptr);
}

} // namespace reports_test
