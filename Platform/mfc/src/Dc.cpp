// CDC and the DCs that get and give back their handle.

#include "Platform/mfc/Dc.h"

#include "Platform/mfc/Wnd.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace
{
// Guards the map returned by Temps(); FromHandle and DeleteTempMap lock it before they touch the
// map.
std::mutex tempMutex;
std::unordered_map<HDC, std::unique_ptr<CDC>>& Temps()
{
    static std::unordered_map<HDC, std::unique_ptr<CDC>> map;
    return map;
}
} // namespace

CDC::~CDC()
{
    // Only an owned handle is deleted. m_temporary marks wrappers from FromHandle and the window
    // DCs below, whose handles must be given back in another way or belong to someone else.
    if (m_hDC && !m_temporary)
        ::DeleteDC(Detach());
}

// Gives one shared wrapper per handle: repeated calls with the same HDC return the same pointer,
// which stays valid until DeleteTempMap runs. The map owns it, so callers must not delete it.
CDC* CDC::FromHandle(HDC hDC)
{
    if (!hDC)
        return nullptr;
    std::lock_guard lock(tempMutex);
    // operator[] inserts an empty slot for a handle not seen before, so a null slot means a
    // wrapper has to be made.
    auto& slot = Temps()[hDC];
    if (!slot)
    {
        slot = std::make_unique<CDC>();
        slot->m_hDC = slot->m_hAttribDC = hDC;
        slot->m_temporary = true;
    }
    else if (!slot->m_hDC)
        slot->m_hDC = slot->m_hAttribDC = hDC; // detached by ReleaseDC earlier, handle seen again
    return slot.get();
}

// Destroys the wrappers but not their handles, because each is marked temporary. Pointers obtained
// from FromHandle dangle afterwards.
void CDC::DeleteTempMap()
{
    std::lock_guard lock(tempMutex);
    Temps().clear();
}

BOOL CDC::Attach(HDC hDC)
{
    if (!hDC || m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = hDC;
    return TRUE;
}

// Hands the handle to the caller and clears both members, so the destructor has nothing left to
// delete.
HDC CDC::Detach()
{
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) { return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr)); }

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Detach runs before the API call, so the destructor cannot delete the same handle again.
    return ::DeleteDC(Detach());
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

CPen* CDC::SelectObject(CPen* p) { return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, p ? p->m_hObject : nullptr))); }
CBrush* CDC::SelectObject(CBrush* p)
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, p ? p->m_hObject : nullptr)));
}
CFont* CDC::SelectObject(CFont* p) { return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, p ? p->m_hObject : nullptr))); }
CBitmap* CDC::SelectObject(CBitmap* p)
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, p ? p->m_hObject : nullptr)));
}
// A region becomes the clipping region, and null removes clipping. The result is the region's
// complexity code, not the previous object as in the other overloads.
int CDC::SelectObject(CRgn* p) { return ::SelectClipRgn(m_hDC, p ? static_cast<HRGN>(*p) : nullptr); }
CGdiObject* CDC::SelectStockObject(int nIndex) { return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex))); }
CPen* CDC::GetCurrentPen() const { return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN))); }
CBrush* CDC::GetCurrentBrush() const { return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH))); }
CFont* CDC::GetCurrentFont() const { return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT))); }

CPoint CDC::SetViewportOrg(int x, int y)
{
    // Zeroed first, so a failing call yields (0, 0) instead of garbage; the other origin methods
    // do the same.
    POINT old{};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
}
CPoint CDC::GetViewportOrg() const
{
    POINT p{};
    ::GetViewportOrgEx(m_hDC, &p);
    return p;
}
CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    POINT old{};
    ::OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &old);
    return old;
}
CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT old{};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return old;
}
CPoint CDC::SetBrushOrg(int x, int y)
{
    POINT old{};
    ::SetBrushOrgEx(m_hDC, x, y, &old);
    return old;
}
CPoint CDC::MoveTo(int x, int y)
{
    POINT old{};
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
}

// Drawing an empty string with ETO_OPAQUE fills the rectangle with the background colour, so no
// brush is needed. The DC keeps clr as its background colour afterwards.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

// The bottom and right edges own the shared corners. For a 10 by 5 box at (0, 0), the top covers x
// 0 to 8 and the left y 0 to 3, while column 9 and row 4 are drawn in full with clrBottomRight.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);           // top, without the last pixel
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);           // left, without the last pixel
    FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);  // right
    FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);  // bottom
}

void CDC::Draw3dRect(LPCRECT r, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, clrTopLeft, clrBottomRight);
}

CSize CDC::GetTextExtent(LPCWSTR lpszString, int nCount) const
{
    SIZE s{};
    ::GetTextExtentPoint32W(m_hAttribDC, lpszString, nCount, &s);
    return s;
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr)
{
    Attach(::BeginPaint(m_hWnd, &m_ps));
    // Keeps the base destructor from calling DeleteDC on a handle that EndPaint releases.
    m_temporary = true;
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    Detach();
}

// With no window the handle is null, and GetDC then returns a DC for the whole screen.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr)
{
    Attach(::GetDC(m_hWnd));
    m_temporary = true;
}

// Detach supplies the handle and clears it in one step, so the base destructor finds nothing.
CClientDC::~CClientDC() { ::ReleaseDC(m_hWnd, Detach()); }

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr)
{
    Attach(::GetWindowDC(m_hWnd));
    m_temporary = true;
}

CWindowDC::~CWindowDC() { ::ReleaseDC(m_hWnd, Detach()); }
