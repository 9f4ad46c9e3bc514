// The acquire rules blob of a card's sync record (see AcquireSyncRules.h).

#include "Products/Lumio/acquire/AcquireSyncRules.h"

#include "Common/catalog/Records.h"

#include <cstring>

// Copies the acquire rules to and from a sync record as one raw block, accepted only at exactly
// the structure's size.
AcquireSyncRules NewAcquireSyncRules()
{
    AcquireSyncRules rules;
    // Zeroes padding too, since the whole structure is stored as bytes.
    std::memset(&rules, 0, sizeof(rules));
    return rules;
}

bool ReadAcquireSyncRules(const CDBSyncDeviceRec& record, AcquireSyncRules& out)
{
    if (record.GetSyncRulesSize() != sizeof(AcquireSyncRules) || !record.GetSyncRules())
        return false;
    std::memcpy(&out, record.GetSyncRules(), sizeof(out));
    return true;
}

void WriteAcquireSyncRules(CDBSyncDeviceRec& record, const AcquireSyncRules& rules)
{
    record.SetSyncRules(reinterpret_cast<const BYTE*>(&rules), sizeof(rules));
}
