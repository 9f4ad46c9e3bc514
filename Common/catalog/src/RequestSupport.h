// The request manager and the protocols' answer for a finished request, as
// the catalog access sources call them (inside the catalog folder only).
#pragma once

#include "Common/catalog/DatabaseRequestManager.h"

// In a namespace of their own: other libraries keep helpers of these names.
namespace catalogrequests
{
inline CDatabaseRequestManager& Requests() { return CDatabaseRequestManager::Instance(); }
inline BOOL Done(int status) { return status == PROTOCOL_DONE; }
} // namespace catalogrequests

using namespace catalogrequests;
