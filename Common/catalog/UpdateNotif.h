// Catalog change notifications. A table operation that changes rows calls
// the table manager's NotifyChange; a CDBUpdateNotif (the catalog folder and
// a mask of changed kinds) goes into the process-wide pending queue, which
// merges notifications of one kind and catalog, and lets an unchanged one out
// at most every 500 ms. The operation layer drains it with TakeNext.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <mutex>
#include <vector>

// The base of catalog change notifications.
class CNotification
{
public:
    CNotification(int kind, const CString& source) : kind(kind), source(source) {}
    CNotification(const CNotification&) = delete;
    CNotification& operator=(const CNotification&) = delete;
    virtual ~CNotification() = default;
    virtual int SerializePayload() = 0;
    virtual int ReadPayload() = 0;
    // 1 after taking the other's data into this one; 0 when they do not merge.
    virtual int MergeWith(const CNotification& other) = 0;

    int GetKind() const { return kind; }
    const CString& GetSource() const { return source; }
    const std::vector<BYTE>& GetPayload() const { return payload; }
    void SetPayload(std::vector<BYTE> bytes) { payload = std::move(bytes); }

protected:
    int kind;
    CString source; // the catalog folder
    std::vector<BYTE> payload;
    int ownsPayload = 1;
};

// Kinds of change in the mask: callers use 255 for everything.
enum : DWORD
{
    NOTIFY_CREATED_DATE = 1,
    NOTIFY_MODIFIED_DATE = 2,
    NOTIFY_CATALOG_DATE = 4,
    NOTIFY_EXIF_DATE = 8,
    NOTIFY_CATEGORIES = 16,
    NOTIFY_CATEGORY_ASSIGNMENTS = 32,
    NOTIFY_EVERYTHING = 255,
};

class CDBUpdateNotif : public CNotification
{
public:
    enum : int
    {
        KIND = 1
    };
    explicit CDBUpdateNotif(const CString& folder) : CNotification(KIND, folder) {}
    // The payload: the mask, 4 bytes little-endian.
    int SerializePayload() override;
    int ReadPayload() override;
    // ORs the other's mask into this one when it is a catalog notification
    // of the same catalog folder.
    int MergeWith(const CNotification& other) override;

    DWORD GetMask() const { return mask; }
    void SetMask(DWORD m) { mask = m; }
    void AddMask(DWORD m) { mask |= m; }
    int GetValue() const { return value; }
    void SetValue(int v) { value = v; }

private:
    DWORD mask = 0;
    int value = 1;
};

class CDBUpdateNotifQueue
{
public:
    CDBUpdateNotifQueue() = default;
    CDBUpdateNotifQueue(const CDBUpdateNotifQueue&) = delete;
    CDBUpdateNotifQueue& operator=(const CDBUpdateNotifQueue&) = delete;
    ~CDBUpdateNotifQueue();

    // The queue of the process.
    static CDBUpdateNotifQueue& Instance();

    // Takes the notification over; merges it into a queued one of the same
    // kind and catalog. 1.
    int Add(CNotification* notification);
    // The oldest notification when 500 ms have passed since the last hand-out
    // or its mask differs from the last one handed out; else null. The caller
    // owns what it gets.
    CNotification* TakeNext();
    int GetCount();
    // Empties the queue (deleting what it holds) and forgets the last hand-out.
    void Reset();

    // The millisecond tick source (GetTickCount); tests set their own clock.
    using TickSource = DWORD (*)();
    static void SetTickSource(TickSource source);

private:
    std::vector<CNotification*> items;
    std::mutex lock;
    DWORD lastHandOut = 0;
    DWORD lastMask = 0;
};
