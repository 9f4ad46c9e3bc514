#include "Common/ui/MemDC.h"

#include "Platform/windows/DibSectionForOverwrite.h"

#include <algorithm>

namespace
{
CRect AreaOf(CDC* target, const CRect* area)
{
    if (area)
        return *area;
    CRect box;
    target->GetClipBox(&box);
    return box;
}

bool IsPrinting(CDC* target) { return ::GetDeviceCaps(target->m_hDC, TECHNOLOGY) == DT_RASPRINTER; }

// A logical rectangle of a DC in device pixels, left above right and top above bottom.
CRect ToDevice(HDC dc, const CRect& logical)
{
    CRect r = logical;
    ::LPtoDP(dc, reinterpret_cast<LPPOINT>(&r), 2);
    r.NormalizeRect();
    return r;
}

// Runs `work` on a DC with plain device coordinates, then restores its mapping.
template <typename Work> void InDevicePixels(HDC dc, Work work)
{
    const int saved = ::SaveDC(dc);
    ::SetMapMode(dc, MM_TEXT);
    ::SetWindowOrgEx(dc, 0, 0, nullptr);
    ::SetViewportOrgEx(dc, 0, 0, nullptr);
    work();
    ::RestoreDC(dc, saved);
}
} // namespace

COffscreenDC::COffscreenDC(CDC* target, const CRect& area, Start start, COLORREF colour)
    : m_target(target), m_area(area), m_memory(!IsPrinting(target))
{
    const COLORREF fill = start == Start::Colour ? colour : target->GetBkColor();
    if (!m_memory)
    {
        // A printer is drawn on directly: the object borrows its handles.
        m_hDC = target->m_hDC;
        m_hAttribDC = target->m_hAttribDC;
        FillSolidRect(m_area, fill);
        return;
    }
    const HDC attrib = target->m_hAttribDC ? target->m_hAttribDC : target->m_hDC;
    CreateCompatibleDC(target);
    m_device = ToDevice(attrib, area);
    // Every pixel is filled or copied below: the bitmap need not start black.
    m_bitmap.Attach(
        win::CreateCompatibleBitmapForOverwrite(target->m_hDC, std::max(1, m_device.Width()), std::max(1, m_device.Height())));
    m_displaced = ::SelectObject(m_hDC, m_bitmap.m_hObject);

    // The target's coordinate system, with the area's device top-left at the
    // bitmap's origin.
    ::SetMapMode(m_hDC, ::GetMapMode(attrib));
    SIZE extent{};
    ::GetWindowExtEx(attrib, &extent);
    ::SetWindowExtEx(m_hDC, extent.cx, extent.cy, nullptr);
    ::GetViewportExtEx(attrib, &extent);
    ::SetViewportExtEx(m_hDC, extent.cx, extent.cy, nullptr);
    CRect logical = m_device;
    ::DPtoLP(attrib, reinterpret_cast<LPPOINT>(&logical), 2);
    ::SetWindowOrgEx(m_hDC, logical.left, logical.top, nullptr);

    const int w = m_device.Width(), h = m_device.Height();
    InDevicePixels(m_hDC, [&] {
        if (start == Start::CopyOfTarget)
        {
            const CRect from = m_device;
            InDevicePixels(target->m_hDC, [&] { ::BitBlt(m_hDC, 0, 0, w, h, target->m_hDC, from.left, from.top, SRCCOPY); });
        }
        else
        {
            RECT all{0, 0, w, h};
            const COLORREF before = ::SetBkColor(m_hDC, fill);
            ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
            ::SetBkColor(m_hDC, before);
        }
    });
}

COffscreenDC::~COffscreenDC()
{
    if (!m_memory)
    {
        // The target keeps its handles.
        m_hDC = nullptr;
        m_hAttribDC = nullptr;
        return;
    }
    // Where the area's top-left is on the target now: an origin moved since
    // construction moves the block with it.
    const HDC attrib = m_target->m_hAttribDC ? m_target->m_hAttribDC : m_target->m_hDC;
    const CRect now = ToDevice(attrib, m_area);
    const POINT at{now.left, now.top};
    const int w = m_device.Width(), h = m_device.Height();
    InDevicePixels(m_hDC, [&] {
        InDevicePixels(m_target->m_hDC, [&] { ::BitBlt(m_target->m_hDC, at.x, at.y, w, h, m_hDC, 0, 0, SRCCOPY); });
    });
    ::SelectObject(m_hDC, m_displaced);
    DeleteDC();
}

CMemDC::CMemDC(CDC* target, const CRect* area)
    : COffscreenDC(target, AreaOf(target, area), Start::TargetBackground, 0)
{
}

CMemDC2::CMemDC2(CDC* target, const CRect* area, BOOL copyBackground)
    : COffscreenDC(target, AreaOf(target, area), copyBackground ? Start::CopyOfTarget : Start::TargetBackground, 0)
{
}

CBufferMemDC::CBufferMemDC(CDC* target, const CRect& area, COLORREF background)
    : COffscreenDC(target, area, Start::Colour, background)
{
}

int CopyBitmap(CBitmap& source, CBitmap& target)
{
    BITMAP info{};
    source.GetBitmap(&info);
    HDC screen = ::GetDC(nullptr);
    CDC screenDc;
    screenDc.Attach(screen);
    target.CreateCompatibleBitmap(&screenDc, info.bmWidth, info.bmHeight);
    HDC from = ::CreateCompatibleDC(screen);
    HDC to = ::CreateCompatibleDC(screen);
    HGDIOBJ oldFrom = ::SelectObject(from, source.m_hObject);
    HGDIOBJ oldTo = ::SelectObject(to, target.m_hObject);
    ::BitBlt(to, 0, 0, info.bmWidth, info.bmHeight, from, 0, 0, SRCCOPY);
    ::SelectObject(from, oldFrom);
    ::SelectObject(to, oldTo);
    ::DeleteDC(from);
    ::DeleteDC(to);
    screenDc.Detach();
    ::ReleaseDC(nullptr, screen);
    return 1;
}
