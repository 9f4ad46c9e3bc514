// The common frame of the local operations (see Protocols.h).
#pragma once

#include "Common/catalog/CatalogStatus.h"
#include "Common/catalog/Connection.h"
#include "Common/catalog/Protocols.h"

#include <type_traits>

// The connection a local handle holds, or none.
inline CDBConnection* HeldConnection(CAssetDatabase* database)
{
    auto* local = dynamic_cast<CLocalDatabase*>(database);
    return local ? local->GetConnection() : nullptr;
}

// 1013 is answered as 513; everything else as it is.
inline int MapOperationStatus(int status) { return status == DB_OK ? int(PROTOCOL_DONE) : status; }

// Hands the notifications queued while an operation ran to the owner when
// the operation returns.
class CNotificationGuard
{
public:
    explicit CNotificationGuard(CLocalProtocols* operationSet) : operationSet(operationSet) {}
    CNotificationGuard(const CNotificationGuard&) = delete;
    CNotificationGuard& operator=(const CNotificationGuard&) = delete;
    ~CNotificationGuard()
    {
        if (operationSet)
            operationSet->DeliverNotifications();
    }

private:
    CLocalProtocols* operationSet;
};

template <class Interface, class Call>
int CLocalProtocols::RunFrame(CAssetDatabase* database, Frame frame, Interface* (CDBConnection::*get)() const,
                              Call&& call)
{
    CNotificationGuard guard(frame == Frame::NoGuard ? nullptr : this);
    CDBConnection* connection = nullptr;
    CDBConnection* opened = nullptr;
    int status = Borrow(database, frame, &connection, &opened);
    if (!connection)
        return MapOperationStatus(status);
    if (status == PROTOCOL_DONE || status == DB_OK)
    {
        Interface* face = (connection->*get)();
        if (!face)
            status = PROTOCOL_NOT_SUPPORTED;
        else if constexpr (std::is_invocable_v<Call, Interface*, CDBConnection*>)
            status = call(face, connection);
        else
            status = call(face);
    }
    GiveBack(database, connection, opened, status);
    return MapOperationStatus(status);
}
