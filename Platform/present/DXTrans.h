// The transform side of the presenting layer, shaped as the slide show's
// fallback presenter calls it: a transform factory making transition
// effects by class id, the surface factory it offers as a service (client-
// sized 32-bit surfaces and a plain copy between them), surfaces whose
// DirectDraw surface only lends a memory DC of the window layer, and each
// effect's Setup (A and B in, one surface out), Execute at its progress,
// and the dispatch property "slideStyle" of the slide effect.
//
//     IDXTransformFactory* factory = nullptr;
//     CoCreateInstance(CLSID_DXTransformFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IDXTransformFactory,
//                      reinterpret_cast<void**>(&factory));
//     IDXSurfaceFactory* surfaces = nullptr;
//     factory->QueryService(SID_SDXSurfaceFactory, IID_IDXSurfaceFactory, reinterpret_cast<void**>(&surfaces));
//     DXBNDS bounds = DXBounds(1920, 1080);
//     IDXSurface *a, *b, *out; // CreateSurface(nullptr, nullptr, nullptr, &bounds, 0, nullptr, IID_IDXSurface, ...)
//     IDXTransform* fade = nullptr;
//     factory->CreateTransform(nullptr, 0, nullptr, 0, nullptr, nullptr, CLSID_DXTFade, IID_IDXTransform,
//                              reinterpret_cast<void**>(&fade));
//     IUnknown* in[] = {a, b};
//     IUnknown* to[] = {out};
//     fade->Setup(in, 2, to, 1, 0);
//     ... effect->put_Progress(0.5f); fade->Execute(nullptr, nullptr, nullptr);
//
// The fourteen effects are drawn in software, banded across the worker
// pool. Surfaces may be drawn on any thread; one surface is not drawn by
// two threads at once (the caller's rule).
#pragma once

#include "Platform/present/Com.h"
#include "Platform/win32/OleAuto.h"
#include "Platform/win32/Unknown.h"

#include <cstdint>

// ---- identifiers --------------------------------------------------------------------------------------
// The factory's class (CoCreateInstance, Com.h) and the effects' classes.
inline constexpr GUID CLSID_DXTransformFactory = {0xD1FE6762, 0xFC48, 0x11D0, {0x88, 0x3A, 0x3C, 0x8B, 0x00, 0xC1, 0x00, 0x00}};
inline constexpr GUID CLSID_DXTBarn = {0xC3BDF740, 0x0B58, 0x11D2, {0xA4, 0x84, 0x00, 0xC0, 0x4F, 0x8E, 0xFB, 0x69}};
inline constexpr GUID CLSID_DXTBlinds = {0x00C429C0, 0x0BA9, 0x11D2, {0xA4, 0x84, 0x00, 0xC0, 0x4F, 0x8E, 0xFB, 0x69}};
inline constexpr GUID CLSID_DXTFade = {0x16B280C5, 0xEE70, 0x11D1, {0x90, 0x66, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
inline constexpr GUID CLSID_DXTInset = {0x93073C40, 0x0BA5, 0x11D2, {0xA4, 0x84, 0x00, 0xC0, 0x4F, 0x8E, 0xFB, 0x69}};
inline constexpr GUID CLSID_DXTIris = {0x3F69F351, 0x0379, 0x11D2, {0xA4, 0x84, 0x00, 0xC0, 0x4F, 0x8E, 0xFB, 0x69}};
inline constexpr GUID CLSID_DXTPixelate = {0x4CCEA634, 0xFBE0, 0x11D1, {0x90, 0x6A, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
inline constexpr GUID CLSID_DXTRadialWipe = {0x424B71AF, 0x0695, 0x11D2, {0xA4, 0x84, 0x00, 0xC0, 0x4F, 0x8E, 0xFB, 0x69}};
inline constexpr GUID CLSID_DXTSlide = {0x810E402F, 0x056B, 0x11D2, {0xA4, 0x84, 0x00, 0xC0, 0x4F, 0x8E, 0xFB, 0x69}};
inline constexpr GUID CLSID_DXTRandomDissolve = {0xF7F4A1B6, 0x8E87, 0x452F, {0xA2, 0xD7, 0x30, 0x77, 0xF5, 0x08, 0xDB, 0xC0}};
inline constexpr GUID CLSID_DXTSpiral = {0xACA97E00, 0x0C7D, 0x11D2, {0xA4, 0x84, 0x00, 0xC0, 0x4F, 0x8E, 0xFB, 0x69}};
inline constexpr GUID CLSID_DXTStretch = {0x7658F2A2, 0x0A83, 0x11D2, {0xA4, 0x84, 0x00, 0xC0, 0x4F, 0x8E, 0xFB, 0x69}};
inline constexpr GUID CLSID_DXTWheel = {0x5AE1DAE0, 0x1461, 0x11D2, {0xA4, 0x84, 0x00, 0xC0, 0x4F, 0x8E, 0xFB, 0x69}};
inline constexpr GUID CLSID_DXTZigzag = {0xE6E73D20, 0x0C8A, 0x11D2, {0xA4, 0x84, 0x00, 0xC0, 0x4F, 0x8E, 0xFB, 0x69}};

// The interfaces and the surface factory's service (identifiers of ours).
inline constexpr IID IID_IDXTransformFactory = {0x6A950B2B, 0xA971, 0x11D1, {0x81, 0xC8, 0x00, 0x00, 0xF8, 0x75, 0x57, 0xDB}};
inline constexpr IID IID_IDXSurfaceFactory = {0x144946F5, 0xC4D4, 0x11D1, {0x81, 0xD1, 0x00, 0x00, 0xF8, 0x75, 0x57, 0xDB}};
inline constexpr GUID SID_SDXSurfaceFactory = IID_IDXSurfaceFactory;
inline constexpr IID IID_IDXSurface = {0xB39FD73F, 0xE139, 0x11D1, {0x90, 0x65, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
inline constexpr IID IID_IDirectDrawSurface = {0x6C14DB81, 0xA733, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDXTransform = {0x30A5FB78, 0xE11F, 0x11D1, {0x90, 0x64, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
inline constexpr IID IID_IDXEffect = {0xE31FB81B, 0x1335, 0x11D1, {0x81, 0x89, 0x00, 0x00, 0xF8, 0x75, 0x57, 0xDB}};
inline constexpr IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Discrete bounds: four ranges (x, y, z, time), each [min, max).
struct DXDBND
{
    LONG Min;
    LONG Max;
};
struct DXBNDS
{
    DWORD eType; // 0: discrete
    DXDBND u[4];
};
// A placement (x, y, z, time).
struct DXVEC
{
    DWORD eType;
    LONG u[4];
};
// Bounds of a surface W x H.
inline DXBNDS DXBounds(LONG width, LONG height) { return DXBNDS{0, {{0, width}, {0, height}, {0, 1}, {0, 0x7FFFFFFF}}}; }

// ---- interfaces ---------------------------------------------------------------------------------------
struct IDirectDrawSurface : IUnknown
{
    // A memory DC over the surface's pixels, until ReleaseDC.
    virtual HRESULT GetDC(HDC* dc) = 0;
    virtual HRESULT ReleaseDC(HDC dc) = 0;

protected:
    ~IDirectDrawSurface() = default;
};

struct IDXSurface : IUnknown
{
    virtual HRESULT GetBounds(DXBNDS* bounds) = 0;
    // Top-down 32-bit BGRX rows of `*pitch` bytes (the layer's own access).
    virtual HRESULT LockPixels(std::uint8_t** bits, LONG* pitch) = 0;

protected:
    ~IDXSurface() = default;
};

struct IDXSurfaceFactory : IUnknown
{
    virtual HRESULT CreateSurface(IUnknown* directDraw, const void* description, const GUID* format,
                                  const DXBNDS* bounds, DWORD flags, IUnknown* outer, REFIID iid, void** surface) = 0;
    // Copies the source (clipped to `clip` when given) to the destination at `placement` (the origin when null).
    virtual HRESULT BitBlt(IDXSurface* destination, const DXVEC* placement, IDXSurface* source, const DXBNDS* clip,
                           DWORD flags) = 0;

protected:
    ~IDXSurfaceFactory() = default;
};

struct IDXTransform : IUnknown
{
    virtual HRESULT Setup(IUnknown* const* inputs, ULONG inputCount, IUnknown* const* outputs, ULONG outputCount,
                          DWORD flags) = 0;
    virtual HRESULT Execute(const GUID* requestId, const DXBNDS* clip, const DXVEC* placement) = 0;

protected:
    ~IDXTransform() = default;
};

// An effect's progress 0..1 and its named properties (the dispatch side).
struct IDXEffect : IUnknown
{
    virtual HRESULT GetIDsOfNames(REFIID iid, WCHAR** names, UINT count, LCID locale, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                           VARIANT* result, void* exception, UINT* argumentError) = 0;
    virtual HRESULT put_Progress(float progress) = 0;
    virtual HRESULT get_Progress(float* progress) = 0;

protected:
    ~IDXEffect() = default;
};

struct IDXTransformFactory : IUnknown
{
    virtual HRESULT CreateTransform(IUnknown** inputs, ULONG inputCount, IUnknown** outputs, ULONG outputCount,
                                    void* propertyBag, void* errorLog, REFGUID classId, REFIID iid,
                                    void** transform) = 0;
    virtual HRESULT QueryService(REFGUID service, REFIID iid, void** object) = 0;

protected:
    ~IDXTransformFactory() = default;
};

// The factory CoCreateInstance(CLSID_DXTransformFactory, ...) makes: E_FAIL
// when the harness refuses it.
HRESULT CreateDXTransformFactory(IDXTransformFactory** factory);

namespace present::test
{
// Tests: the next factories are refused (the fallback presenter's creation fails).
void RefuseTransformFactory(bool refuse);
} // namespace present::test
