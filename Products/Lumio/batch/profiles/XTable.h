// The XT typed-value table: a sparse grid of cells (column, row), each
// holding one value of the CXTData family (integer, long, real, text,
// pointer or empty). Values convert themselves to the type asked for and
// raise CXTException when they cannot. The batch profile readers flatten a
// profile element into a table whose column 0 holds dotted keys and column 1
// their values (XMLDocument.h fills it) and fetch a key's value with
// XTLookupValue.
//
//     CXTable table;
//     table.AppendStringToColumn(0, u"VorSystems.Lumio.BatchProcess.Sepia@Activated");
//     table.AppendStringToColumn(1, u"true");
//     CXTData* value = XTLookupValue(table, u"vorsystems.lumio.batchprocess.sepia@activated");
//     bool on = value->GetBool(); // true; "yes" would raise "[XTStr 76] invalid boolean string"
//
// Ownership: the table owns every value stored in it; storing over a cell
// deletes the value that was there. Values handed out by GetCell, the
// searches and the lookup stay the table's. No locks: one thread at a time.
#pragma once

#include "Platform/mfc/String.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Raised by value, caught by reference; the message begins with its source's
// tag ("[XTStr 51] invalid string = 12a").
class CXTException
{
public:
    explicit CXTException(const CString& message) : message(message) {}
    CString GetMessage() const { return message; }

private:
    CString message;
};

// A fixed number of on/off slots kept as a text of '0' and '1', with a name
// per slot when made "named".
class CXTOptionSet
{
public:
    static constexpr int kDefaultCount = 32; // for a count of 0 or less
    CXTOptionSet() = default;
    CXTOptionSet(int count, bool named);
    CXTOptionSet(const CXTOptionSet& other) { CopyFrom(other); }
    CXTOptionSet& operator=(const CXTOptionSet& other);
    std::unique_ptr<CXTOptionSet> Clone() const { return std::make_unique<CXTOptionSet>(*this); }

    void Create(int count, bool named);
    void Set(int slot);
    void Clear(int slot);
    void Toggle(int slot);
    void ClearAll();
    bool IsSet(int slot) const;
    void SetName(int slot, const WCHAR* name);
    // Ignored when the other set has no slots.
    void CopyFrom(const CXTOptionSet& other);
    int GetCount() const { return count; }
    const CString& GetStates() const { return states; }
    // One trace line a slot: "%4d  %c  %s" when named, "%4d  %c" otherwise.
    void Dump() const;

private:
    int count = 0;
    CString states;
    std::vector<CString> names;
    bool named = false;
};

// The value kinds.
enum XTType : int
{
    kXTInt = 0,     // "INT"
    kXTNull = 1,    // "NULL"
    kXTLong = 2,    // "LONG"
    kXTDouble = 3,  // "DOUBLE"
    kXTString = 4,  // "STRING"
    kXTPointer = 5, // "POINTER"
};

class CXTData
{
public:
    virtual ~CXTData() = default;
    CXTData(const CXTData&) = delete;
    CXTData& operator=(const CXTData&) = delete;

    // A new value of the same class and content; its cell and message are
    // not copied.
    virtual std::unique_ptr<CXTData> Clone() const = 0;
    // The conversions each class offers; the others raise.
    virtual int GetInt();
    virtual LONG GetLong();
    virtual bool GetBool();
    virtual double GetDouble();
    virtual CString ToString() const = 0;

    int GetType() const { return type; }
    // "INT" ... "POINTER"; empty for another code.
    CString GetTypeName() const;
    int GetColumn() const { return column; }
    int GetRow() const { return row; }
    void SetCell(int c, int r)
    {
        column = c;
        row = r;
    }
    // The message of the last conversion that failed.
    const CString& GetMessage() const { return message; }
    CXTOptionSet& GetOptions() { return options; }

protected:
    explicit CXTData(int type) : type(type) {}
    // Keeps the message and raises it.
    [[noreturn]] void Raise(const CString& text);

    int column = -1;
    int row = -1;
    int type = -1;
    CXTOptionSet options;
    CString text; // a CXTStr's value
    CString message;
};

class CXTInt final : public CXTData
{
public:
    explicit CXTInt(int value = 0) : CXTData(kXTInt), value(value) {}
    std::unique_ptr<CXTData> Clone() const override;
    int GetInt() override { return value; }
    CString ToString() const override;

private:
    int value;
};

class CXTNull final : public CXTData
{
public:
    CXTNull() : CXTData(kXTNull) {}
    std::unique_ptr<CXTData> Clone() const override;
    CString ToString() const override { return CString(u"<CXTNull>"); }
};

class CXTLong final : public CXTData
{
public:
    explicit CXTLong(LONG value = 0) : CXTData(kXTLong), value(value) {}
    std::unique_ptr<CXTData> Clone() const override;
    LONG GetLong() override { return value; }
    CString ToString() const override;

private:
    LONG value;
};

class CXTDouble final : public CXTData
{
public:
    explicit CXTDouble(double value = 0.0) : CXTData(kXTDouble), value(value) {}
    std::unique_ptr<CXTData> Clone() const override;
    double GetDouble() override { return value; }
    CString ToString() const override;

private:
    double value;
};

// Text; reads as an int (sign and digits, within the int range), a double
// (sign, digits and points; read up to a second point) or a boolean (TRUE
// or FALSE in any case).
class CXTStr final : public CXTData
{
public:
    explicit CXTStr(const CString& value = CString()) : CXTData(kXTString) { text = value; }
    std::unique_ptr<CXTData> Clone() const override;
    int GetInt() override;
    bool GetBool() override;
    double GetDouble() override;
    CString ToString() const override { return text; }
};

class CXTPointer final : public CXTData
{
public:
    explicit CXTPointer(void* value = nullptr) : CXTData(kXTPointer), value(value) {}
    std::unique_ptr<CXTData> Clone() const override;
    CString ToString() const override;
    void* GetPointer() const { return value; }

private:
    void* value;
};

// Search modes (bits).
constexpr int kXTMatchExact = 1;     // the whole text; wins over kXTMatchContains
constexpr int kXTMatchContains = 2;  // the search text within the value's text
constexpr int kXTMatchIgnoreCase = 4;
constexpr int kXTMatchKey = kXTMatchExact | kXTMatchIgnoreCase; // the key lookup's

// The values a search found, in order; the table's, not the list's.
using CXTResultList = std::vector<CXTData*>;

class CXTable
{
public:
    // The table's option slots: only the dump reads two of them.
    static constexpr int kOptionCount = 16;
    static constexpr int kOptionEqual = 0, kOptionGreater = 1, kOptionLess = 2, kOptionContain = 3,
                         kOptionMatchCase = 4;
    static constexpr int kOptionPrettyPrint = 5; // the dump aligns its columns
    static constexpr int kOptionPrintType = 6;   // ... and prefixes each cell with its type letter

    CXTable();
    virtual ~CXTable();
    CXTable(const CXTable&) = delete;
    CXTable& operator=(const CXTable&) = delete;

    // Ignored for a missing value or a negative column or row.
    void SetCell(int column, int row, std::unique_ptr<CXTData> value);
    CXTData* GetCell(int column, int row) const;
    // One past the highest occupied place (0 when none); -1 for a negative index.
    int NextColumnInRow(int row) const;
    int NextRowInColumn(int column) const;
    void AppendToRow(int row, std::unique_ptr<CXTData> value);
    void AppendToColumn(int column, std::unique_ptr<CXTData> value);
    void SetInt(int column, int row, int value);
    void SetLong(int column, int row, LONG value);
    void SetDouble(int column, int row, double value);
    void SetString(int column, int row, const CString& value);
    void AppendIntToRow(int row, int value);
    void AppendDoubleToRow(int row, double value);
    void AppendStringToRow(int row, const CString& value);
    void AppendIntToColumn(int column, int value);
    void AppendDoubleToColumn(int column, double value);
    void AppendStringToColumn(int column, const CString& value);
    // One past the highest row (column) that held a value since the last RemoveAll.
    int GetRowCount() const { return rowCount; }
    int GetColumnCount() const { return columnCount; }
    CXTOptionSet& GetOptions() { return options; }
    void RemoveAll();
    // A copy of every value at the same cell, with the same counts.
    std::unique_ptr<CXTable> Clone() const;
    void FindInTable(const CString& text, int mode, CXTResultList& found);
    void FindInRow(int row, const CString& text, int mode, CXTResultList& found);
    void FindInColumn(int column, const CString& text, int mode, CXTResultList& found);
    // The longest text form in the column ("<null>" for an empty cell).
    int GetColumnWidth(int column) const;
    // The table to the trace hook, a line a row (plain or aligned).
    void Dump() const;

private:
    static std::u16string Key(int column, int row);
    bool Visit(int column, int row, const CString& text, int mode, CXTResultList& found);

    int rowCount = 0;
    int columnCount = 0;
    CXTOptionSet options;
    std::unordered_map<std::u16string, std::unique_ptr<CXTData>> cells;
};

// The value paired with the key: the cell after the one column-0 cell
// whose text is the key, ignoring case; none when the key is absent or
// there more than once.
CXTData* XTLookupValue(CXTable& table, const CString& key);
// The key's value as an int; false when there is none or it does not
// convert (the failure traced).
bool XTGetInt(CXTable& table, const CString& key, int& value);
// The setter called with the key's value when it converts.
void XTReadIntValue(CXTable& table, const CString& key, const std::function<void(int)>& setter);
void XTReadBoolValue(CXTable& table, const CString& key, const std::function<void(bool)>& setter);
template <class T, class S>
void XTReadInt(CXTable& table, const CString& key, T* target, void (S::*setter)(int))
{
    XTReadIntValue(table, key, [&](int value) { (target->*setter)(value); });
}
template <class T, class S>
void XTReadBool(CXTable& table, const CString& key, T* target, void (S::*setter)(bool))
{
    XTReadBoolValue(table, key, [&](bool value) { (target->*setter)(value); });
}

// The XT trace hook: writes nothing unless a hook listens.
void XTTrace(const WCHAR* format, ...);
using XTTraceHook = std::function<void(const CString& line)>;
XTTraceHook SetXTTraceHook(XTTraceHook hook); // the hook it replaces

// Texts of the dump.
CString XTIntToText(int value);
int XTDigitCount(int value);
// Blanks to the width: mode 3 in front, 1 behind, 2 half of them in front.
constexpr int kXTPadBehind = 1, kXTPadHalfInFront = 2, kXTPadInFront = 3;
CString XTPadText(const CString& text, int width, int mode);
CString XTRowLabel(int row, int width);
// Pieces of n characters joined by the separator, when 0 < n < the length.
CString XTGroupText(const CString& text, const CString& separator, int n);
