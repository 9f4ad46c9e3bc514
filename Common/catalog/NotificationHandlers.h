// The owner of catalog notifications: every catalog operation of the local
// operation set ends by handing the notifications queued while it ran
// (CDBUpdateNotifQueue) to its owner's Notify, on the thread that ran it.
// The application's owner (CDBNotificationHandlers) turns each change
// notification into a window message to its browsers.
#pragma once

#include "Common/catalog/UpdateNotif.h"


// A notification of catalog maintenance: two values.
class CDBMaintenanceNotif : public CNotification
{
public:
    enum : int
    {
        KIND = 0
    };
    explicit CDBMaintenanceNotif(const CString& folder) : CNotification(KIND, folder) {}
    // The two values, 8 bytes little-endian.
    int SerializePayload() override;
    int ReadPayload() override;
    int MergeWith(const CNotification&) override { return 0; }
    // Takes over the other's kind, folder and a copy of its data.
    void CopyFrom(const CNotification& other);

    int first = 0;
    int second = 0;
};

class CNotificationHandlers
{
public:
    CNotificationHandlers() = default;
    CNotificationHandlers(const CNotificationHandlers&) = delete;
    CNotificationHandlers& operator=(const CNotificationHandlers&) = delete;
    virtual ~CNotificationHandlers() = default;
    // Acts on one notification (the caller keeps and destroys it); 1. The
    // base does nothing (inline: owners outside the catalog library need no
    // more of it than this header).
    virtual int Notify(CNotification* notification) { return 1; }
};
