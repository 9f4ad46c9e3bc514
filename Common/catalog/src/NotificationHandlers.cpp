/*
 * Packs the two integers of a maintenance notification into eight bytes, lowest byte first, and
 * reads them back. After CopyFrom the integers are not yet updated: ReadPayload must follow, and
 * it answers 0 and leaves them unchanged if the payload is shorter than eight bytes.
 */
#include "Common/catalog/NotificationHandlers.h"

namespace
{
void PutInt(std::vector<BYTE>& bytes, int value)
{
    const auto bits = static_cast<DWORD>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(BYTE(bits >> shift));
}

int GetInt(const std::vector<BYTE>& bytes, std::size_t at)
{
    DWORD bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= DWORD(bytes[at + std::size_t(i)]) << (8 * i);
    return static_cast<int>(bits);
}
} // namespace

int CDBMaintenanceNotif::SerializePayload()
{
    std::vector<BYTE> bytes;
    PutInt(bytes, first);
    PutInt(bytes, second);
    payload = std::move(bytes);
    ownsPayload = 1;
    return 1;
}

int CDBMaintenanceNotif::ReadPayload()
{
    if (payload.size() < 8)
        return 0;
    first = GetInt(payload, 0);
    second = GetInt(payload, 4);
    return 1;
}

void CDBMaintenanceNotif::CopyFrom(const CNotification& other)
{
    kind = other.GetKind();
    source = other.GetSource();
    payload = other.GetPayload();
}
