// The layer's classes made by class id, as CoCreateInstance makes in-process
// objects: the transform factory and each of its fourteen effects
// (DXTrans.h). Only in-process servers exist here; an outer object
// (aggregation) is refused.
//
//     IDXTransformFactory* factory = nullptr;
//     if (SUCCEEDED(CoCreateInstance(CLSID_DXTransformFactory, nullptr, CLSCTX_INPROC_SERVER,
//                                    IID_IDXTransformFactory, reinterpret_cast<void**>(&factory))))
//         ... factory->Release();
#pragma once

#include "Platform/win32/Unknown.h"

using CLSID = GUID;
using REFCLSID = const CLSID&;

// Where the object may run (CLSCTX): only in-process servers are made.
enum : DWORD
{
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_REMOTE_SERVER = 0x10,
    CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
};

#ifndef REGDB_E_CLASSNOTREG
#define REGDB_E_CLASSNOTREG static_cast<HRESULT>(0x80040154u) // no class of that id
#endif
#ifndef CLASS_E_NOAGGREGATION
#define CLASS_E_NOAGGREGATION static_cast<HRESULT>(0x80040110u) // the class cannot be aggregated
#endif

// A new object of the class, asked for `iid` (one reference), or null with
// REGDB_E_CLASSNOTREG (unknown class, or no in-process server asked for),
// CLASS_E_NOAGGREGATION, E_NOINTERFACE, or the class's own failure.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);
