// One typed value of one metadata field.
//
// A MetadataValue is bound to its MetadataField, whose data type decides how
// the value is stored, compared and shown; a valid flag says whether the
// value is present. What it holds:
//   tag 23 (the categories of a file)   a MetadataCategoryList
//   Integer, Boolean                    the 32-bit value
//   ID, DateTime, Rational              two 32-bit words (low/high, FILETIME,
//                                       signed numerator/denominator)
//   Double                              a double
//   String, Memo                        a wide string
//   the three list types                a MetadataItemList
//   BinaryMemo                          nothing
// Any of these may be absent while the value is valid (a date that is there
// but could not be read). A value belongs to one holder and takes no lock.
//
// Setters refuse (false, value unchanged) a field that is absent or of
// another type. Readers answer false for an invalid value, another type or an
// absent block and leave their out parameter alone (GetList empties it).
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/metadata/LookupList.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <variant>
#include <vector>

class MetadataField;

// The items of a list value; copies copy every record.
struct MetadataItemList
{
    std::vector<CMetaLookupItemRec> items;

    int GetCount() const { return static_cast<int>(items.size()); }
    // An item's text: its value when it belongs to a list (list ID above 0),
    // else its narrow key made wide.
    static CWideString TextOf(const CMetaLookupItemRec& item);
};

// One category a file is assigned to.
struct MetadataCategoryEntry
{
    INT64 categoryId = 0;
    DWORD word = 0;  // carried along with the ID
    DWORD extra = 0; // not copied
};

class CCategoryAssignmentTree;

// The categories of a file: the catalog they belong to, the entries, and what
// is made from them on first demand (the category tree, the display text).
struct MetadataCategoryList
{
    MetadataCategoryList();
    ~MetadataCategoryList();

    int catalogHandle = 0;
    std::vector<MetadataCategoryEntry> entries;
    std::unique_ptr<CCategoryAssignmentTree> tree;
    CWideString displayText;
};

// The operations components see, in slot order.
class IMetadataValue
{
public:
    virtual int GetTag(int* out) const = 0;
    virtual bool Format(CWideString& out) = 0;
    virtual bool GetDateTime(FILETIME* out) const = 0;
    virtual bool GetDouble(double* out) const = 0;
    virtual bool GetInteger(int* out) const = 0;
    virtual bool SetString(const MetadataField* field, const WCHAR* text) = 0;
    virtual bool SetDateTime(const MetadataField* field, DWORD low, DWORD high) = 0;
    virtual bool SetDouble(const MetadataField* field, double value) = 0;
    virtual bool SetInteger(const MetadataField* field, int value) = 0;
    virtual bool SetEmpty(const MetadataField* field) = 0;
    virtual bool SetLookupKey(const MetadataField* field, const WCHAR* text) = 0;
    virtual bool IsValid() const = 0;
    virtual void SetValid(bool valid) = 0;

protected:
    ~IMetadataValue() = default;
};

class MetadataValue final : public IMetadataValue
{
public:
    // No field, nothing stored, not valid.
    MetadataValue() = default;
    // Bound to the field, nothing stored, valid.
    explicit MetadataValue(const MetadataField* field);
    // Integer, Boolean.
    MetadataValue(int value, const MetadataField* field);
    // ID, DateTime, Rational: the two words.
    MetadataValue(DWORD low, DWORD high, const MetadataField* field);
    MetadataValue(const FILETIME& time, const MetadataField* field);
    MetadataValue(const WCHAR* text, const MetadataField* field);
    MetadataValue(double value, const MetadataField* field);
    // A copy of the list (nothing stored for an empty one).
    MetadataValue(const MetadataItemList& list, const MetadataField* field);
    // Categories: takes the entries.
    MetadataValue(std::vector<MetadataCategoryEntry> entries, int catalogHandle, const MetadataField* field);
    MetadataValue(const MetadataValue& other);
    MetadataValue& operator=(const MetadataValue& other);
    ~MetadataValue();

    void Assign(const MetadataValue& other);

    int GetTag(int* out) const override;
    bool Format(CWideString& out) override;
    bool GetDateTime(FILETIME* out) const override;
    bool GetDouble(double* out) const override;
    bool GetInteger(int* out) const override;
    bool SetString(const MetadataField* field, const WCHAR* text) override;
    bool SetDateTime(const MetadataField* field, DWORD low, DWORD high) override;
    bool SetDouble(const MetadataField* field, double value) override;
    bool SetInteger(const MetadataField* field, int value) override;
    bool SetEmpty(const MetadataField* field) override;
    bool SetLookupKey(const MetadataField* field, const WCHAR* text) override;
    bool IsValid() const override { return valid; }
    void SetValid(bool flag) override { valid = flag; }

    bool SetDateTime(const MetadataField* field, const FILETIME& time)
    {
        return SetDateTime(field, time.dwLowDateTime, time.dwHighDateTime);
    }
    bool SetRational(const MetadataField* field, int numerator, int denominator);
    bool SetID(const MetadataField* field, DWORD low, DWORD high);
    bool SetList(const MetadataField* field, const MetadataItemList& list);
    // A one-item list: the field's lookup item of that ID, or a new item
    // with that ID, list ID 0 and an empty key.
    bool SetLookupItem(const MetadataField* field, DWORD idLow, DWORD idHigh);
    bool SetCategories(const MetadataField* field, std::vector<MetadataCategoryEntry> entries,
                       int catalogHandle);

    bool GetList(MetadataItemList& out) const;
    bool GetRational(int* numerator, int* denominator) const;
    bool HasRational() const;
    bool GetID(INT64* out) const;
    // The text of String and Memo values.
    bool GetString(CWideString& out) const;
    const MetadataField* GetField() const { return field; }
    int GetDataType() const;
    bool IsCategories() const;
    // The entries of a categories value; false for any other value.
    bool GetCategories(std::vector<MetadataCategoryEntry>& out) const;
    // The category-assignment text of a categories value.
    bool GetCategoryXml(CWideString& out);
    bool IsEqual(MetadataValue& other);

    // Conveniences over the typed setters and readers for callers that
    // hold a number, whatever the field's type: Integer and Boolean keep it
    // truncated, Double as it is, Rational as a whole number over 1 (or
    // thousandths), String and Memo as "%g" text; false for other types.
    bool SetNumber(const MetadataField* field, double value);
    // Integer, Boolean, Double, ID and Rational values as a double.
    bool GetNumber(double* out) const;
    // Not valid, or valid without anything stored.
    bool IsEmpty() const;

    void FreeStorage();

private:
    struct Words
    {
        DWORD low = 0;
        DWORD high = 0;
    };
    using Storage = std::variant<std::monostate, int, Words, double, CWideString, MetadataItemList,
                                 std::unique_ptr<MetadataCategoryList>>;

    // Frees or keeps the storage for a setter that binds field.
    void Rebind(const MetadataField* field);
    bool FormatRational(CWideString& out) const;
    bool FormatInteger(int v, CWideString& out) const;
    bool FormatCategories(CWideString& out);
    void CopyStorage(const MetadataValue& other);

    const MetadataField* field = nullptr;
    Storage storage;
    bool valid = false;
};
