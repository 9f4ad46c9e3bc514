// One typed metadata value, as the asset fills it and the sort reads it.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Platform/win32/Types.h"

class MetadataValue
{
public:
    enum Kind
    {
        None,
        Integer,
        Real,
        YesNo,
        DateTime,
        Text
    };

    MetadataValue() = default;

    void SetInteger(INT64 v) { Clear(Integer), integer = v; }
    void SetReal(double v) { Clear(Real), real = v; }
    void SetYesNo(bool v) { Clear(YesNo), integer = v ? 1 : 0; }
    // valid false: a date that is present but cannot be read.
    void SetDateTime(const FILETIME& v, bool valid = true) { Clear(DateTime), time = v, timeValid = valid; }
    void SetText(const WCHAR* v) { Clear(Text), text = v; }

    Kind GetKind() const { return kind; }
    bool IsEmpty() const { return kind == None; }
    INT64 GetInteger() const { return kind == Real ? static_cast<INT64>(real) : integer; }
    double GetReal() const { return kind == Real ? real : static_cast<double>(integer); }
    bool GetYesNo() const { return integer != 0; }
    bool IsTimeValid() const { return kind == DateTime && timeValid; }
    FILETIME GetDateTime() const { return time; }
    const CWideString& GetText() const { return text; }

private:
    void Clear(Kind k)
    {
        kind = k;
        integer = 0;
        real = 0;
        time = {};
        timeValid = false;
        text = CWideString();
    }

    Kind kind = None;
    INT64 integer = 0;
    double real = 0;
    FILETIME time{};
    bool timeValid = false;
    CWideString text;
};
