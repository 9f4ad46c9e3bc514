#include "Common/ui/MemDC.h"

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
} // namespace

COffscreenDC::COffscreenDC(CDC* target, const CRect& area, Start start, COLORREF colour)
    : m_target(target), m_area(area)
{
    CreateCompatibleDC(target);
    m_bitmap.CreateCompatibleBitmap(target, std::max(1, area.Width()), std::max(1, area.Height()));
    m_displaced = ::SelectObject(m_hDC, m_bitmap.m_hObject);
    SetWindowOrg(area.left, area.top);
    switch (start)
    {
    case Start::CopyOfTarget:
        BitBlt(area.left, area.top, area.Width(), area.Height(), target, area.left, area.top, SRCCOPY);
        break;
    case Start::TargetBackground:
        FillSolidRect(area, target->GetBkColor());
        break;
    case Start::Colour:
        FillSolidRect(area, colour);
        break;
    }
}

COffscreenDC::~COffscreenDC()
{
    m_target->BitBlt(m_area.left, m_area.top, m_area.Width(), m_area.Height(), this, m_area.left, m_area.top,
                     SRCCOPY);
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
