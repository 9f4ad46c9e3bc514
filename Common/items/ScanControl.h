// What long work on a list of entries (the folder scan pass, a folder's
// listing, a thumbnail decode) gets from the job it works for: a cancel token
// it polls without a lock, and a sink that takes its entries' results. The
// work never sees the job itself; the job sets the token in Cancel.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/items/VirtualFolder.h"
#include "Platform/win32/Types.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <stop_token>

class CDataManager;

// The quit flag of a quittable worker thread that runs a synchronous job.
class CQuitThread
{
public:
    virtual ~CQuitThread() = default;
    virtual BOOL IsQuitRequested() { return quit.load() ? TRUE : FALSE; }
    void RequestQuit() { quit.store(true); }

private:
    std::atomic<bool> quit{false};
};
using CQuitThreadPtr = std::shared_ptr<CQuitThread>;

// Cancelled once its job's stop source is asked to stop, or once the quit
// flag of the thread that runs a synchronous job is raised. A token made
// without either is never cancelled. Cheap to copy; polled without a lock.
// It is the folder listing's cancel question too.
class ScanCancelToken final : public IListingCancel
{
public:
    ScanCancelToken() = default;
    ScanCancelToken(std::stop_token stop, CQuitThreadPtr quit) : stop(std::move(stop)), quit(std::move(quit))
    {
    }

    bool Cancelled() const { return stop.stop_requested() || (quit && quit->IsQuitRequested()); }
    BOOL IsCancelled() override { return Cancelled() ? TRUE : FALSE; }

    // A decoder progress callback (IDP_ProgressProc's shape) over a token
    // passed as its context: 0 (stop) once cancelled, else 1.
    static int32_t DecodeProgress(void* token, int32_t done, int32_t total);

private:
    std::stop_token stop;
    CQuitThreadPtr quit;
};

// How finished entries are announced (a job's deliveryMode).
enum : int
{
    DELIVER_NOTHING = 0,      // no message per finished entry
    DELIVER_ENTRY_ID = 1,     // one message per finished entry with its identifier (0x8003)
    DELIVER_ENTRY_HANDLE = 2, // one message per finished entry with a heap copy of its handle (0x800A)
};

// Where a scan pass takes its entries from and reports each one to.
class IScanSink
{
public:
    virtual ~IScanSink() = default;

    // The entries to scan, in listed order.
    virtual int GetEntryCount() = 0;
    virtual DirEntryRefCountPtr GetEntryAt(int index) = 0;
    // The settings of the work: the data manager, the listing speed
    // (non-zero: plain enumeration) and how finished entries are announced
    // (a DELIVER_ value).
    virtual CDataManager* GetOwner() const = 0;
    virtual int GetFastListing() const = 0;
    virtual int GetDeliveryMode() const = 0;

    // An entry's first pass is over.
    virtual void ReportEntryDone(const DirEntryRefCountPtr& entry) = 0;
    // The thumbnail pass over `count` entries starts; then each of them.
    virtual void PostThumbnailPassStart(int count) = 0;
    virtual void ReportThumbnailDone(const DirEntryRefCountPtr& entry, int index, int count) = 0;
};
