// Automation's values as object interfaces pass them: BSTR strings (a
// length before the characters, freed with SysFreeString), VARIANT values
// of the few kinds the program hands over, dispatch parameters, and the
// task allocator's CoTaskMemAlloc / CoTaskMemFree.
//
//     VARIANT* values = static_cast<VARIANT*>(CoTaskMemAlloc(sizeof(VARIANT)));
//     values[0].vt = VT_BSTR;
//     values[0].bstrVal = SysAllocString(u"PUSH");
//     ...
//     SysFreeString(values[0].bstrVal);
//     CoTaskMemFree(values);
#pragma once

#include "Platform/win32/Locale.h"
#include "Platform/win32/Types.h"

#include <cstddef>

using VARTYPE = unsigned short;
using DISPID = LONG;

// Value kinds.
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_R4 = 4;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_BOOL = 11;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;

#ifndef DISP_E_UNKNOWNNAME
#define DISP_E_UNKNOWNNAME static_cast<HRESULT>(0x80020006L)
#define DISP_E_MEMBERNOTFOUND static_cast<HRESULT>(0x80020003L)
#define DISP_E_TYPEMISMATCH static_cast<HRESULT>(0x80020005L)
#define DISP_E_BADPARAMCOUNT static_cast<HRESULT>(0x8002000EL)
#endif

struct VARIANT
{
    VARTYPE vt = VT_EMPTY;
    union
    {
        LONG lVal;
        float fltVal;
        short boolVal;
        BSTR bstrVal;
    };
};

struct DISPPARAMS
{
    VARIANT* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

// A new string of the characters up to the terminator (null for null).
BSTR SysAllocString(const WCHAR* text);
void SysFreeString(BSTR text);
// Its length in characters.
UINT SysStringLen(BSTR text);

void* CoTaskMemAlloc(std::size_t bytes);
void CoTaskMemFree(void* block);
