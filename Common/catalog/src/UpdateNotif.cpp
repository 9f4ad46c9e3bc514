/*
 * Queues update notifications, merges those of the same kind and source, and holds back repeats.
 * Add takes ownership and TakeNext passes it on to its caller; what is left is deleted by Reset,
 * which the destructor also calls. One mutex guards the list and the record of the last hand-out.
 */
#include "Common/catalog/UpdateNotif.h"

#include "Platform/win32/Time.h"

#include <atomic>

namespace
{
constexpr DWORD kHoldBack = 500; // ms between hand-outs of an unchanged notification

// Atomic because SetTickSource replaces it without taking the queue's lock.
std::atomic<CDBUpdateNotifQueue::TickSource> g_tickSource{&::GetTickCount};
} // namespace

int CDBUpdateNotif::SerializePayload()
{
    // Lowest byte first on any host: 0x00010203 is stored as 03 02 01 00. ReadPayload reverses
    // this and keeps the mask when there are fewer than four bytes.
    payload = {BYTE(mask), BYTE(mask >> 8), BYTE(mask >> 16), BYTE(mask >> 24)};
    ownsPayload = 1;
    return 1;
}

int CDBUpdateNotif::ReadPayload()
{
    if (payload.size() >= 4)
        mask = DWORD(payload[0]) | DWORD(payload[1]) << 8 | DWORD(payload[2]) << 16 | DWORD(payload[3]) << 24;
    return 1;
}

int CDBUpdateNotif::MergeWith(const CNotification& other)
{
    // The kind test must come first, as it is what justifies the cast below. Masks 0x1 and 0x4
    // merge into 0x5.
    if (other.GetKind() != GetKind() || other.GetSource() != GetSource())
        return 0;
    mask |= static_cast<const CDBUpdateNotif&>(other).mask;
    return 1;
}

CDBUpdateNotifQueue::~CDBUpdateNotifQueue() { Reset(); }

CDBUpdateNotifQueue& CDBUpdateNotifQueue::Instance()
{
    static CDBUpdateNotifQueue queue;
    return queue;
}

void CDBUpdateNotifQueue::SetTickSource(TickSource source) { g_tickSource = source ? source : &::GetTickCount; }

int CDBUpdateNotifQueue::Add(CNotification* notification)
{
    if (!notification)
        return 1;
    std::lock_guard<std::mutex> guard(lock);
    for (CNotification* queued : items)
        if (queued->GetKind() == notification->GetKind() && queued->MergeWith(*notification))
        {
            // The queued object now carries the change, so the caller must not use its pointer
            // after Add.
            delete notification;
            return 1;
        }
    items.push_back(notification);
    return 1;
}

CNotification* CDBUpdateNotifQueue::TakeNext()
{
    std::lock_guard<std::mutex> guard(lock);
    if (items.empty())
        return nullptr;
    const DWORD now = g_tickSource.load()();
    auto* oldest = dynamic_cast<CDBUpdateNotif*>(items.front());
    const DWORD mask = oldest ? oldest->GetMask() : 0;
    // The unsigned difference survives the wrap of the tick counter.
    if (DWORD(now - lastHandOut) >= kHoldBack || mask != lastMask)
    {
        CNotification* taken = items.front();
        items.erase(items.begin());
        lastHandOut = now;
        lastMask = mask;
        return taken;
    }
    return nullptr;
}

int CDBUpdateNotifQueue::GetCount()
{
    std::lock_guard<std::mutex> guard(lock);
    return int(items.size());
}

void CDBUpdateNotifQueue::Reset()
{
    std::lock_guard<std::mutex> guard(lock);
    for (CNotification* n : items)
        delete n;
    items.clear();
    lastHandOut = 0;
    lastMask = 0;
}
