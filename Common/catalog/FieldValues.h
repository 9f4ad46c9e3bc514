// Typed values of catalog fields: one object per value, bound to its field
// (the 64-bit FieldSetField ID), with a modified flag (set by every setter,
// cleared by the Asset table after it wrote or read the value) and a stored
// flag (1 once read from or written to the catalog; 2 when a side table held
// no row for the asset). A CDBFieldValueRecMap holds the values of one asset,
// keyed by field ID, and travels in a flat byte form (Serialize /
// Deserialize: little-endian, no alignment).
#pragma once

#include "Common/catalog/Collections.h"
#include "Platform/win32/Types.h"

#include <string>
#include <vector>

// The value kinds; a catalog field's DATA_TYPE is one of them.
enum FieldValueKind : int
{
    FV_INTEGER = 0,
    FV_ID = 1,
    FV_DOUBLE = 2,
    FV_BOOLEAN = 3,
    FV_DATETIME = 4,
    FV_STRING = 5,
    FV_MEMO = 6,
    FV_BINARY_MEMO = 7,
    FV_SINGLE_LOOKUP = 8,
    FV_MULTI_LOOKUP = 9,
    FV_RATIONAL = 10,
    FV_MULTI_STRING = 11,
};

enum : short
{
    FV_NOT_STORED = 0,
    FV_STORED = 1,
    FV_NO_ROW = 2, // a side table had no row for the asset
};

class CDBFieldValueBase
{
public:
    CDBFieldValueBase(const CDBFieldValueBase&) = delete;
    CDBFieldValueBase& operator=(const CDBFieldValueBase&) = delete;
    virtual ~CDBFieldValueBase() = default;

    // Size of the flat form: 6 bytes of flags, then the kind's payload.
    virtual int GetDataSize() const = 0;
    // 1, or 0 without writing when capacity is below GetDataSize.
    virtual int WriteData(BYTE* buffer, int capacity) const = 0;
    // 1, or 0 when length is below the value's current data size.
    virtual int ReadData(const BYTE* buffer, int length) = 0;

    INT64 GetFieldID() const { return fieldID; }
    int GetFieldType() const { return kind; }
    int IsModified() const { return modified; }
    void SetModified() { modified = 1; }
    void ClearModified() { modified = 0; }
    short GetStored() const { return stored; }
    void SetStored(short value) { stored = value; }

    static int GetBaseDataSize() { return 6; }
    int WriteBaseData(BYTE* buffer, int capacity) const;
    int ReadBaseData(const BYTE* buffer, int length);

    // A new empty value of a kind (0-11), or null for another code.
    static CDBFieldValueBase* CreateOfKind(int kind, INT64 fieldID);

protected:
    CDBFieldValueBase(int kind, INT64 fieldID) : kind(kind), fieldID(fieldID) {}

private:
    int kind;
    INT64 fieldID;
    int modified = 0;
    short stored = FV_NOT_STORED;
};

// The scalar kinds share one shape: a value member copied to the flat form.
template <int Kind, class V>
class CDBFieldValueScalar : public CDBFieldValueBase
{
public:
    explicit CDBFieldValueScalar(INT64 fieldID) : CDBFieldValueBase(Kind, fieldID) {}
    V GetValue() const { return value; }
    int SetValue(V v)
    {
        value = v;
        SetModified();
        return 1013;
    }
    int GetDataSize() const override { return GetBaseDataSize() + int(sizeof(V)); }
    int WriteData(BYTE* buffer, int capacity) const override;
    int ReadData(const BYTE* buffer, int length) override;

private:
    V value{};
};

using CDBFieldValueInteger = CDBFieldValueScalar<FV_INTEGER, int>;
using CDBFieldValueID = CDBFieldValueScalar<FV_ID, INT64>;
using CDBFieldValueDouble = CDBFieldValueScalar<FV_DOUBLE, double>;
using CDBFieldValueBoolean = CDBFieldValueScalar<FV_BOOLEAN, BYTE>;
using CDBFieldValueSingleLookupList = CDBFieldValueScalar<FV_SINGLE_LOOKUP, INT64>;

class CDBFieldValueDateTime : public CDBFieldValueBase
{
public:
    explicit CDBFieldValueDateTime(INT64 fieldID) : CDBFieldValueBase(FV_DATETIME, fieldID) {}
    FILETIME GetValue() const { return value; }
    int SetValue(const FILETIME& v)
    {
        value = v;
        SetModified();
        return 1013;
    }
    int GetDataSize() const override { return GetBaseDataSize() + 8; }
    int WriteData(BYTE* buffer, int capacity) const override;
    int ReadData(const BYTE* buffer, int length) override;

private:
    FILETIME value{};
};

// Kinds 5 (a string: trailing U+0020 removed on setting) and 6 (a memo).
class CDBFieldValueText : public CDBFieldValueBase
{
public:
    const std::u16string& GetValue() const { return value; }
    // A null text changes nothing (1013, flag untouched).
    int SetValue(const WCHAR* text);
    int GetDataSize() const override { return GetBaseDataSize() + 4 + 2 * int(value.size()); }
    int WriteData(BYTE* buffer, int capacity) const override;
    int ReadData(const BYTE* buffer, int length) override;

protected:
    CDBFieldValueText(int kind, INT64 fieldID) : CDBFieldValueBase(kind, fieldID) {}

private:
    std::u16string value;
};

class CDBFieldValueString : public CDBFieldValueText
{
public:
    explicit CDBFieldValueString(INT64 fieldID) : CDBFieldValueText(FV_STRING, fieldID) {}
};

class CDBFieldValueMemo : public CDBFieldValueText
{
public:
    explicit CDBFieldValueMemo(INT64 fieldID) : CDBFieldValueText(FV_MEMO, fieldID) {}
};

class CDBFieldValueBinaryMemo : public CDBFieldValueBase
{
public:
    explicit CDBFieldValueBinaryMemo(INT64 fieldID) : CDBFieldValueBase(FV_BINARY_MEMO, fieldID) {}
    void GetData(const BYTE*& data, DWORD& length) const
    {
        data = bytes.empty() ? nullptr : bytes.data();
        length = GetLength();
    }
    DWORD GetLength() const { return static_cast<DWORD>(bytes.size()); }
    // A null pointer empties the value and leaves the modified flag.
    int SetData(const BYTE* data, DWORD length);
    int GetDataSize() const override { return GetBaseDataSize() + 4 + int(bytes.size()); }
    int WriteData(BYTE* buffer, int capacity) const override;
    int ReadData(const BYTE* buffer, int length) override;

private:
    std::vector<BYTE> bytes;
};

class CDBFieldValueRational : public CDBFieldValueBase
{
public:
    explicit CDBFieldValueRational(INT64 fieldID) : CDBFieldValueBase(FV_RATIONAL, fieldID) {}
    // numerator / denominator; 0.0 for a denominator of 0.
    double GetValue() const { return denominator ? double(numerator) / double(denominator) : 0.0; }
    int GetNumerator() const { return numerator; }
    int GetDenominator() const { return denominator; }
    int SetNumerator(int n)
    {
        numerator = n;
        SetModified();
        return 1013;
    }
    // 0 is refused with 1030.
    int SetDenominator(int d);
    int GetDataSize() const override { return GetBaseDataSize() + 8; }
    int WriteData(BYTE* buffer, int capacity) const override;
    int ReadData(const BYTE* buffer, int length) override;

private:
    int numerator = 0;
    int denominator = 0;
};

// Kinds 9 and 11: a list of lookup-item IDs, stored as LookupValueItem rows.
class CDBFieldValueMultiListBase : public CDBFieldValueBase
{
public:
    int GetCount() const { return ids.GetCount(); }
    // Empties out, then appends the list's IDs; the modified flag stays.
    virtual int GetIDs(CDBIDVector& out) const;
    // Replaces the list and sets the modified flag.
    virtual int SetIDs(const CDBIDVector& in);
    int GetDataSize() const override { return GetBaseDataSize() + 4 + 8 * ids.GetCount(); }
    int WriteData(BYTE* buffer, int capacity) const override;
    int ReadData(const BYTE* buffer, int length) override;

protected:
    CDBFieldValueMultiListBase(int kind, INT64 fieldID) : CDBFieldValueBase(kind, fieldID) {}

private:
    CDBIDVector ids;
};

class CDBFieldValueMultiLookupList : public CDBFieldValueMultiListBase
{
public:
    explicit CDBFieldValueMultiLookupList(INT64 fieldID) : CDBFieldValueMultiListBase(FV_MULTI_LOOKUP, fieldID) {}
};

class CDBFieldValueMultiStringList : public CDBFieldValueMultiListBase
{
public:
    explicit CDBFieldValueMultiStringList(INT64 fieldID) : CDBFieldValueMultiListBase(FV_MULTI_STRING, fieldID) {}
};

// The values of one asset keyed by field ID, in insertion order; owns them.
class CDBFieldValueRecMap : public CollectionClass<CDBFieldValueBase>
{
public:
    CDBFieldValueRecMap() : CollectionClass<CDBFieldValueBase>(true) {}
    // Sum of each value's data size plus its 12-byte header; 0 when empty.
    int GetSerializedSize() const;
    // 1, or 0 when the capacity runs out (what was written stays).
    int Serialize(BYTE* buffer, int capacity) const;
    // Replaces the map's values; 1, or 0 for a truncated or unknown item or
    // a field ID met twice (values read before stay).
    int Deserialize(const BYTE* buffer, int length);
};
