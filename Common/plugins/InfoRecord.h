// InfoRecord: a plug-in's host copy of its information record, as lookups on
// other threads read it.
//
// Lookups read a plug-in's record from table snapshots without the plug-in's
// lock, while a fresh load or a cache read replaces it. So a record is filled
// first and then published whole, and a replaced or dropped record is kept
// until the plug-in object itself goes: a reader's pointer never dangles.
// Writers (load, refresh, cache read, destruction) hold the plug-in's lock.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

template <class Record> class InfoRecord
{
public:
    InfoRecord() = default;
    InfoRecord(const InfoRecord&) = delete;
    InfoRecord& operator=(const InfoRecord&) = delete;
    ~InfoRecord() { delete current.load(std::memory_order_acquire); }

    Record* get() const { return current.load(std::memory_order_acquire); }
    Record* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    // Makes a filled record the current one.
    void Publish(std::unique_ptr<Record> fresh) { Retire(current.exchange(fresh.release(), std::memory_order_acq_rel)); }
    // No record from now on; the old one stays readable.
    void Reset() { Retire(current.exchange(nullptr, std::memory_order_acq_rel)); }

    // Publishes the record made meanwhile, if any, when the scope ends (for a
    // fill with several ways out).
    class PublishOnExit
    {
    public:
        PublishOnExit(InfoRecord& to, std::unique_ptr<Record>& record) : to(to), record(record) {}
        PublishOnExit(const PublishOnExit&) = delete;
        PublishOnExit& operator=(const PublishOnExit&) = delete;
        ~PublishOnExit()
        {
            if (record)
                to.Publish(std::move(record));
        }

    private:
        InfoRecord& to;
        std::unique_ptr<Record>& record;
    };

private:
    void Retire(Record* old)
    {
        if (!old)
            return;
        std::lock_guard<std::mutex> hold(retiredLock);
        retired.emplace_back(old);
    }

    std::atomic<Record*> current{nullptr};
    std::mutex retiredLock;
    std::vector<std::unique_ptr<Record>> retired;
};
