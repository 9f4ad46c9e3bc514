#include "Common/catalog/FieldValues.h"

#include <cstring>

namespace
{
template <class V>
void Put(BYTE*& p, V v)
{
    std::memcpy(p, &v, sizeof v); // the platform is little-endian, as the flat form
    p += sizeof v;
}

template <class V>
V Get(const BYTE*& p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}
} // namespace

int CDBFieldValueBase::WriteBaseData(BYTE* buffer, int capacity) const
{
    if (capacity < GetBaseDataSize())
        return 0;
    Put<int>(buffer, modified);
    Put<short>(buffer, stored);
    return 1;
}

int CDBFieldValueBase::ReadBaseData(const BYTE* buffer, int length)
{
    if (length < GetBaseDataSize())
        return 0;
    modified = Get<int>(buffer);
    stored = Get<short>(buffer);
    return 1;
}

CDBFieldValueBase* CDBFieldValueBase::CreateOfKind(int kind, INT64 fieldID)
{
    switch (kind)
    {
    case FV_INTEGER: return new CDBFieldValueInteger(fieldID);
    case FV_ID: return new CDBFieldValueID(fieldID);
    case FV_DOUBLE: return new CDBFieldValueDouble(fieldID);
    case FV_BOOLEAN: return new CDBFieldValueBoolean(fieldID);
    case FV_DATETIME: return new CDBFieldValueDateTime(fieldID);
    case FV_STRING: return new CDBFieldValueString(fieldID);
    case FV_MEMO: return new CDBFieldValueMemo(fieldID);
    case FV_BINARY_MEMO: return new CDBFieldValueBinaryMemo(fieldID);
    case FV_SINGLE_LOOKUP: return new CDBFieldValueSingleLookupList(fieldID);
    case FV_MULTI_LOOKUP: return new CDBFieldValueMultiLookupList(fieldID);
    case FV_RATIONAL: return new CDBFieldValueRational(fieldID);
    case FV_MULTI_STRING: return new CDBFieldValueMultiStringList(fieldID);
    default: return nullptr;
    }
}

template <int Kind, class V>
int CDBFieldValueScalar<Kind, V>::WriteData(BYTE* buffer, int capacity) const
{
    if (capacity < GetDataSize() || !WriteBaseData(buffer, capacity))
        return 0;
    BYTE* p = buffer + GetBaseDataSize();
    Put<V>(p, value);
    return 1;
}

template <int Kind, class V>
int CDBFieldValueScalar<Kind, V>::ReadData(const BYTE* buffer, int length)
{
    if (length < GetDataSize() || !ReadBaseData(buffer, length))
        return 0;
    const BYTE* p = buffer + GetBaseDataSize();
    value = Get<V>(p);
    return 1;
}

template class CDBFieldValueScalar<FV_INTEGER, int>;
template class CDBFieldValueScalar<FV_ID, INT64>;
template class CDBFieldValueScalar<FV_DOUBLE, double>;
template class CDBFieldValueScalar<FV_BOOLEAN, BYTE>;
template class CDBFieldValueScalar<FV_SINGLE_LOOKUP, INT64>;

int CDBFieldValueDateTime::WriteData(BYTE* buffer, int capacity) const
{
    if (capacity < GetDataSize() || !WriteBaseData(buffer, capacity))
        return 0;
    BYTE* p = buffer + GetBaseDataSize();
    Put<DWORD>(p, value.dwLowDateTime);
    Put<DWORD>(p, value.dwHighDateTime);
    return 1;
}

int CDBFieldValueDateTime::ReadData(const BYTE* buffer, int length)
{
    if (length < GetDataSize() || !ReadBaseData(buffer, length))
        return 0;
    const BYTE* p = buffer + GetBaseDataSize();
    value.dwLowDateTime = Get<DWORD>(p);
    value.dwHighDateTime = Get<DWORD>(p);
    return 1;
}

int CDBFieldValueText::SetValue(const WCHAR* text)
{
    if (!text)
        return 1013;
    value = text;
    if (GetFieldType() == FV_STRING)
        while (!value.empty() && value.back() == u' ')
            value.pop_back();
    SetModified();
    return 1013;
}

int CDBFieldValueText::WriteData(BYTE* buffer, int capacity) const
{
    if (capacity < GetDataSize() || !WriteBaseData(buffer, capacity))
        return 0;
    BYTE* p = buffer + GetBaseDataSize();
    Put<DWORD>(p, DWORD(value.size()));
    if (!value.empty())
        std::memcpy(p, value.data(), 2 * value.size());
    return 1;
}

int CDBFieldValueText::ReadData(const BYTE* buffer, int length)
{
    if (length < GetDataSize() || !ReadBaseData(buffer, length) || length < GetBaseDataSize() + 4)
        return 0;
    const BYTE* p = buffer + GetBaseDataSize();
    const DWORD n = Get<DWORD>(p);
    if (std::uint64_t(GetBaseDataSize()) + 4 + 2ULL * n > std::uint64_t(length))
        return 0;
    std::u16string more(n, u'\0');
    if (n)
        std::memcpy(more.data(), p, 2ULL * n);
    value += more;
    return 1;
}

int CDBFieldValueBinaryMemo::SetData(const BYTE* data, DWORD length)
{
    bytes.clear();
    if (!data)
        return 1013;
    bytes.assign(data, data + length);
    SetModified();
    return 1013;
}

int CDBFieldValueBinaryMemo::WriteData(BYTE* buffer, int capacity) const
{
    if (capacity < GetDataSize() || !WriteBaseData(buffer, capacity))
        return 0;
    BYTE* p = buffer + GetBaseDataSize();
    Put<DWORD>(p, DWORD(bytes.size()));
    if (!bytes.empty())
        std::memcpy(p, bytes.data(), bytes.size());
    return 1;
}

int CDBFieldValueBinaryMemo::ReadData(const BYTE* buffer, int length)
{
    if (length < GetDataSize() || !ReadBaseData(buffer, length) || length < GetBaseDataSize() + 4)
        return 0;
    const BYTE* p = buffer + GetBaseDataSize();
    const DWORD n = Get<DWORD>(p);
    if (std::uint64_t(GetBaseDataSize()) + 4 + n > std::uint64_t(length))
        return 0;
    SetData(p, n); // marks the value modified, as a binary memo read from the flat form is
    return 1;
}

int CDBFieldValueRational::SetDenominator(int d)
{
    if (d == 0)
        return 1030;
    denominator = d;
    SetModified();
    return 1013;
}

int CDBFieldValueRational::WriteData(BYTE* buffer, int capacity) const
{
    if (capacity < GetDataSize() || !WriteBaseData(buffer, capacity))
        return 0;
    BYTE* p = buffer + GetBaseDataSize();
    Put<int>(p, numerator);
    Put<int>(p, denominator);
    return 1;
}

int CDBFieldValueRational::ReadData(const BYTE* buffer, int length)
{
    if (length < GetDataSize() || !ReadBaseData(buffer, length))
        return 0;
    const BYTE* p = buffer + GetBaseDataSize();
    numerator = Get<int>(p);
    denominator = Get<int>(p);
    return 1;
}

int CDBFieldValueMultiListBase::GetIDs(CDBIDVector& out) const
{
    out.RemoveAll();
    out.Append(ids);
    return 1013;
}

int CDBFieldValueMultiListBase::SetIDs(const CDBIDVector& in)
{
    ids.RemoveAll();
    ids.Append(in);
    SetModified();
    return 1013;
}

int CDBFieldValueMultiListBase::WriteData(BYTE* buffer, int capacity) const
{
    if (capacity < GetDataSize() || !WriteBaseData(buffer, capacity))
        return 0;
    BYTE* p = buffer + GetBaseDataSize();
    Put<DWORD>(p, DWORD(ids.GetCount()));
    for (INT64 id : ids.Ids())
        Put<INT64>(p, id);
    return 1;
}

int CDBFieldValueMultiListBase::ReadData(const BYTE* buffer, int length)
{
    if (length < GetDataSize() || !ReadBaseData(buffer, length) || length < GetBaseDataSize() + 4)
        return 0;
    const BYTE* p = buffer + GetBaseDataSize();
    const DWORD n = Get<DWORD>(p);
    if (std::uint64_t(GetBaseDataSize()) + 4 + 8ULL * n > std::uint64_t(length))
        return 0;
    for (DWORD i = 0; i < n; ++i)
        ids.Add(Get<INT64>(p));
    return 1;
}

int CDBFieldValueRecMap::GetSerializedSize() const
{
    int size = 0;
    for (CDBFieldValueBase* v : Items())
        size += v->GetDataSize() + 12;
    return size;
}

int CDBFieldValueRecMap::Serialize(BYTE* buffer, int capacity) const
{
    for (CDBFieldValueBase* v : Items())
    {
        if (capacity < 12)
            return 0;
        BYTE* p = buffer;
        Put<int>(p, v->GetFieldType());
        Put<INT64>(p, v->GetFieldID());
        if (!v->WriteData(buffer + 12, capacity - 12))
            return 0;
        buffer += v->GetDataSize() + 12;
        capacity -= v->GetDataSize() + 12;
    }
    return 1;
}

int CDBFieldValueRecMap::Deserialize(const BYTE* buffer, int length)
{
    RemoveAll();
    while (length > 0)
    {
        if (length < 17)
            return 0;
        const BYTE* p = buffer;
        const int kind = Get<int>(p);
        const INT64 fieldID = Get<INT64>(p);
        CDBFieldValueBase* value = CDBFieldValueBase::CreateOfKind(kind, fieldID);
        if (!value)
            return 0;
        buffer += 12;
        length -= 12;
        if (!value->ReadData(buffer, length))
        {
            delete value;
            return 0;
        }
        buffer += value->GetDataSize();
        length -= value->GetDataSize();
        if (!Add(fieldID, value))
        {
            delete value;
            return 0;
        }
    }
    return 1;
}
