// The owner-drawn button: state, images, painting, hover tracking, clicks,
// menu, tooltip and sounds.

#include "Common/ui/ButtonST.h"

#include "Common/ui/AlphaBitmap.h"

#include "BitmapPixels.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/DesktopOpen.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Sound.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/win32/WideString.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace uipixels;

namespace
{
constexpr UINT kLowFiveStyleBits = 0x1F;
constexpr UINT_PTR kTooltipId = 1;
constexpr int kMaxTipWidth = 400;
constexpr std::size_t kSlotChars = 260; // a name slot holds 259 characters and the NUL
constexpr double kDarkerBy = 0.25;

// Every channel c becomes c - fraction x c, truncated; fractions outside
// (0, 1] leave the colour alone.
COLORREF DarkenColor(COLORREF c, double fraction)
{
    if (fraction <= 0.0 || fraction > 1.0)
        return c;
    auto d = [fraction](int v) { return static_cast<BYTE>(v - fraction * v); };
    return RGB(d(GetRValue(c)), d(GetGValue(c)), d(GetBValue(c)));
}

COLORREF Derive(COLORREF c, bool darker) { return darker ? DarkenColor(c, kDarkerBy) : GreyOf(c); }

// A darker or grey copy of an icon: every non-black pixel changes.
HICON DeriveIcon(HICON in, bool darker)
{
    ICONINFO info{};
    if (!GetIconInfo(in, &info))
        return nullptr;
    HICON out = nullptr;
    Pixels p;
    if (info.hbmColor && ReadPixels(info.hbmColor, p))
    {
        for (DWORD& v : p.values)
            if (v & 0x00FFFFFFu)
                v = ToValue(Derive(ToColorRef(v), darker), v & 0xFF000000u);
        HBITMAP color = SectionOf(p);
        ICONINFO made{TRUE, 0, 0, info.hbmMask, color};
        out = CreateIconIndirect(&made);
        DeleteObject(color);
    }
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return out;
}

// A darker or grey copy of a bitmap: every pixel but the transparent colour changes.
HBITMAP DeriveBitmap(HBITMAP in, COLORREF transparent, bool darker)
{
    Pixels p;
    if (!ReadPixels(in, p))
        return nullptr;
    for (DWORD& v : p.values)
        if (ToColorRef(v) != transparent)
            v = ToValue(Derive(ToColorRef(v), darker), v & 0xFF000000u);
    return SectionOf(p);
}

// A monochrome mask, white where the bitmap has the transparent colour; those
// pixels of the bitmap itself become black.
HBITMAP CreateBitmapMask(HBITMAP bitmap, COLORREF transparent)
{
    Pixels p;
    if (!ReadPixels(bitmap, p))
        return nullptr;
    const int stride = ((p.width + 15) / 16) * 2;
    std::vector<BYTE> maskBits(static_cast<std::size_t>(stride) * p.height, 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            DWORD& v = p.values[static_cast<std::size_t>(y) * p.width + x];
            if (ToColorRef(v) == transparent)
            {
                maskBits[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
                v &= 0xFF000000u;
            }
        }
    HBITMAP mask = CreateBitmap(p.width, p.height, 1, 1, maskBits.data());
    if (!mask)
        return nullptr;
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), p.width, -p.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC screen = GetDC(nullptr);
    SetDIBits(screen, bitmap, 0, static_cast<UINT>(p.height), p.values.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return mask;
}

// An icon of the resource module at a size (0: the resource's own).
HICON LoadIconSized(UINT id, int width, int height)
{
    return LoadSizedIcon(AfxGetResourceHandle(), id, width, height);
}

bool IsDerived(HICON h) { return h == kDerivedDarkerIcon || h == kDerivedGreyIcon; }
bool IsDerived(HBITMAP h) { return h == kDerivedDarkerBitmap || h == kDerivedGreyBitmap; }
} // namespace

BEGIN_MESSAGE_MAP(CButtonST, CButton)
ON_WM_SETCURSOR()
ON_WM_KILLFOCUS()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_SYSCOLORCHANGE()
ON_WM_ACTIVATE()
ON_WM_ENABLE()
ON_WM_CANCELMODE()
ON_WM_GETDLGCODE()
ON_WM_MENUCHAR()
ON_WM_MEASUREITEM()
ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
ON_MESSAGE(BM_SETCHECK, OnSetCheck)
ON_MESSAGE(BM_GETCHECK, OnGetCheck)
ON_WM_CTLCOLOR_REFLECT()
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

CButtonST::CButtonST() { SetDefaultColors(FALSE); }

CButtonST::~CButtonST()
{
    FreeResources();
    if (m_hoverCursor)
        DestroyCursor(m_hoverCursor);
    m_menu.DestroyMenu();
    if (m_tooltip.m_hWnd)
        m_tooltip.DestroyWindow();
    if (m_backgroundDC.m_hDC && m_previousBitmap)
        SelectObject(m_backgroundDC.m_hDC, m_previousBitmap);
}

void CButtonST::PreSubclassWindow()
{
    m_buttonType = static_cast<int>(GetStyle() & kLowFiveStyleBits);
    if ((m_buttonType & BS_CHECKBOX) == BS_CHECKBOX)
        m_isCheckBox = TRUE;
    if (m_buttonType == BS_DEFPUSHBUTTON)
    {
        m_isDefault = TRUE;
        m_buttonType = BS_PUSHBUTTON;
    }
    ModifyStyle(kLowFiveStyleBits, BS_OWNERDRAW, SWP_FRAMECHANGED);
    CButton::PreSubclassWindow();
}

// ---- images ---------------------------------------------------------------------------------------------------
void CButtonST::FreeResources(bool checkForNull)
{
    for (IconSlot& i : m_icons)
    {
        if (i.icon && !IsDerived(i.icon))
            DestroyIcon(i.icon);
        i = IconSlot{};
    }
    for (BitmapSlot& b : m_bitmaps)
    {
        if (b.bitmap && !IsDerived(b.bitmap))
            DeleteObject(b.bitmap);
        if (b.mask)
            DeleteObject(b.mask);
        b = BitmapSlot{};
    }
    (void)checkForNull;
}

DWORD CButtonST::SetIcons(HICON in, HICON out)
{
    FreeResources();
    if (in)
    {
        ICONINFO info{};
        if (!GetIconInfo(in, &info))
        {
            FreeResources();
            return kButtonStBadResource;
        }
        // An icon's size is its hot spot doubled.
        m_icons[0] = IconSlot{in, info.xHotspot * 2, info.yHotspot * 2};
        DeleteObject(info.hbmMask);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        if (IsDerived(out))
            out = DeriveIcon(in, out == kDerivedDarkerIcon);
        if (out)
        {
            if (!GetIconInfo(out, &info))
            {
                FreeResources();
                return kButtonStBadResource;
            }
            m_icons[1] = IconSlot{out, info.xHotspot * 2, info.yHotspot * 2};
            DeleteObject(info.hbmMask);
            if (info.hbmColor)
                DeleteObject(info.hbmColor);
        }
    }
    Invalidate();
    return kButtonStOk;
}

DWORD CButtonST::SetIconById(UINT in, int inWidth, int inHeight, UINT out, int outWidth, int outHeight)
{
    HICON inIcon = LoadIconSized(in, inWidth, inHeight);
    HICON outIcon = nullptr;
    if (out == kDerivedDarkerId)
        outIcon = kDerivedDarkerIcon;
    else if (out == kDerivedGreyId)
        outIcon = kDerivedGreyIcon;
    else if (out)
        outIcon = LoadIconSized(out, outWidth, outHeight);
    if (!inIcon || (out && !outIcon))
    {
        if (inIcon)
            DestroyIcon(inIcon);
        if (outIcon && !IsDerived(outIcon))
            DestroyIcon(outIcon);
        FreeResources();
        return kButtonStBadResource;
    }
    return SetIcons(inIcon, outIcon);
}

DWORD CButtonST::SetIconById(UINT in, UINT out) { return SetIconById(in, 0, 0, out, 0, 0); }

DWORD CButtonST::SetBitmaps(HBITMAP in, COLORREF inTransparent, HBITMAP out, COLORREF outTransparent)
{
    FreeResources();
    if (in)
    {
        BITMAP bm{};
        if (!GetObjectW(in, sizeof bm, &bm))
        {
            FreeResources();
            return kButtonStBadResource;
        }
        if (IsDerived(out))
        {
            out = DeriveBitmap(in, inTransparent, out == kDerivedDarkerBitmap);
            outTransparent = inTransparent;
        }
        m_bitmaps[0] = BitmapSlot{in, static_cast<DWORD>(bm.bmWidth), static_cast<DWORD>(std::abs(bm.bmHeight)), nullptr,
                                  inTransparent};
        m_bitmaps[0].mask = CreateBitmapMask(in, inTransparent);
        if (!m_bitmaps[0].mask)
        {
            FreeResources();
            return kButtonStBadMask;
        }
        if (out)
        {
            if (!GetObjectW(out, sizeof bm, &bm))
            {
                FreeResources();
                return kButtonStBadResource;
            }
            m_bitmaps[1] = BitmapSlot{out, static_cast<DWORD>(bm.bmWidth), static_cast<DWORD>(std::abs(bm.bmHeight)),
                                      nullptr, outTransparent};
            m_bitmaps[1].mask = CreateBitmapMask(out, outTransparent);
            if (!m_bitmaps[1].mask)
            {
                FreeResources();
                return kButtonStBadMask;
            }
        }
    }
    Invalidate();
    return kButtonStOk;
}

DWORD CButtonST::SetBitmapsById(UINT in, COLORREF inTransparent, UINT out, COLORREF outTransparent)
{
    HINSTANCE module = AfxGetResourceHandle();
    HBITMAP inBitmap = LoadBitmapW(module, MAKEINTRESOURCEW(in));
    HBITMAP outBitmap = nullptr;
    if (out == kDerivedDarkerId)
        outBitmap = kDerivedDarkerBitmap;
    else if (out == kDerivedGreyId)
        outBitmap = kDerivedGreyBitmap;
    else if (out)
        outBitmap = LoadBitmapW(module, MAKEINTRESOURCEW(out));
    if (!inBitmap || (out && !outBitmap))
    {
        if (inBitmap)
            DeleteObject(inBitmap);
        if (outBitmap && !IsDerived(outBitmap))
            DeleteObject(outBitmap);
        FreeResources();
        return kButtonStBadResource;
    }
    return SetBitmaps(inBitmap, inTransparent, outBitmap, outTransparent);
}

void CButtonST::SizeToImage()
{
    DWORD width = 0, height = 0;
    if (m_icons[0].icon)
    {
        width = m_icons[0].width;
        height = m_icons[0].height;
    }
    else if (m_bitmaps[0].bitmap)
    {
        width = m_bitmaps[0].width;
        height = m_bitmaps[0].height;
    }
    else
        return;
    SetWindowPos(nullptr, 0, 0, static_cast<int>(width), static_cast<int>(height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_imageMarginX = m_imageMarginY = 0;
}

// ---- colours ---------------------------------------------------------------------------------------------------
DWORD CButtonST::Repainted(BOOL repaint)
{
    if (repaint && m_hWnd)
        Invalidate();
    return kButtonStOk;
}

DWORD CButtonST::SetStateColor(int index, COLORREF color, BOOL repaint)
{
    if (index < 0 || index >= kStateColorCount)
        return kButtonStBadIndex;
    m_stateColors[index] = color;
    return Repainted(repaint);
}

DWORD CButtonST::GetStateColor(int index, COLORREF* color) const
{
    if (index < 0 || index >= kStateColorCount)
        return kButtonStBadIndex;
    if (color)
        *color = m_stateColors[index];
    return kButtonStOk;
}

DWORD CButtonST::ShiftStateColor(int index, int step, BOOL repaint)
{
    if (index < 0 || index >= kStateColorCount)
        return kButtonStBadIndex;
    if (step < -255 || step > 255)
        return kButtonStBadParameter;
    const COLORREF c = m_stateColors[index];
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    // One step for all three channels, so that none leaves 0..255.
    const int common = step > 0 ? std::min(step, 255 - std::max({r, g, b})) : std::max(step, -std::min({r, g, b}));
    m_stateColors[index] = RGB(r + common, g + common, b + common);
    return Repainted(repaint);
}

DWORD CButtonST::SetDefaultColors(BOOL repaint)
{
    for (int i = 0; i < kStateColorCount; ++i)
        m_stateColors[i] = GetSysColor(i % 2 == 0 ? COLOR_BTNFACE : COLOR_BTNTEXT);
    return Repainted(repaint);
}

// ---- looks ------------------------------------------------------------------------------------------------------
DWORD CButtonST::SetFlatMode(BOOL on, BOOL repaint)
{
    m_flat = on;
    return Repainted(repaint);
}

DWORD CButtonST::SetAlignment(BYTE alignment, BOOL repaint)
{
    if (alignment > kImageFree)
        return kButtonStBadAlignment;
    m_alignment = alignment;
    return Repainted(repaint);
}

DWORD CButtonST::SetPressedStyle(int style, BOOL repaint)
{
    switch (style)
    {
    case kPressedDown:
        m_pressedOffsetX = 1;
        m_pressedOffsetY = 1;
        break;
    case kPressedDownMore:
        m_pressedOffsetX = 0;
        m_pressedOffsetY = 2;
        break;
    default: return kButtonStBadPressedStyle;
    }
    return Repainted(repaint);
}

DWORD CButtonST::SetDrawBorder(BOOL on, BOOL repaint)
{
    m_drawBorder = on;
    return Repainted(repaint);
}

DWORD CButtonST::SetDrawFlatFocus(BOOL on, BOOL repaint)
{
    m_drawFlatFocus = on;
    return Repainted(repaint);
}

DWORD CButtonST::SetAlwaysTrack(BOOL on)
{
    m_alwaysTrack = on;
    return kButtonStOk;
}

DWORD CButtonST::SetHandCursor(UINT cursorId, BOOL repaint)
{
    if (m_hoverCursor)
        DestroyCursor(m_hoverCursor);
    m_hoverCursor = nullptr;
    DWORD result = kButtonStOk;
    if (cursorId)
    {
        m_hoverCursor = LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(cursorId));
        if (!m_hoverCursor)
            result = kButtonStBadResource;
    }
    if (repaint && m_hWnd)
        Invalidate();
    return result;
}

DWORD CButtonST::SetTransparent(BOOL repaint)
{
    m_transparent = TRUE;
    // The cache is made again at the next paint.
    if (m_backgroundDC.m_hDC && m_previousBitmap)
        SelectObject(m_backgroundDC.m_hDC, m_previousBitmap);
    m_previousBitmap = nullptr;
    m_backgroundBitmap.DeleteObject();
    m_backgroundDC.DeleteDC();
    return Repainted(repaint);
}

DWORD CButtonST::SetOpaqueWhenPressed(BOOL on, BOOL repaint)
{
    m_opaqueWhenPressed = on;
    return Repainted(repaint);
}

DWORD CButtonST::SetBackgroundColor(COLORREF color)
{
    m_fixedBackground = color;
    m_useFixedBackground = TRUE;
    return kButtonStOk;
}

DWORD CButtonST::RefreshBackground(CDC* pDC)
{
    if (!m_transparent || !pDC || !pDC->m_hDC)
        return kButtonStBadParameter;
    CRect client;
    GetClientRect(&client);
    if (!m_backgroundDC.m_hDC)
    {
        m_backgroundDC.CreateCompatibleDC(pDC);
        m_backgroundBitmap.CreateCompatibleBitmap(pDC, client.Width(), client.Height());
        m_previousBitmap = SelectObject(m_backgroundDC.m_hDC, m_backgroundBitmap.m_hObject);
    }
    m_backgroundDC.BitBlt(0, 0, client.Width(), client.Height(), pDC, 0, 0, SRCCOPY);
    return kButtonStOk;
}

// ---- check box ---------------------------------------------------------------------------------------------------
DWORD CButtonST::SetCheck(int state, BOOL repaint)
{
    if (m_isCheckBox)
    {
        m_checkState = state ? 1 : 0;
        if (repaint && m_hWnd)
            Invalidate();
    }
    return kButtonStOk;
}

LRESULT CButtonST::OnSetCheck(WPARAM wParam, LPARAM)
{
    if (!m_isCheckBox)
        return Default();
    m_checkState = wParam == BST_CHECKED || wParam == BST_INDETERMINATE ? 1 : 0;
    Invalidate();
    return 0;
}

LRESULT CButtonST::OnGetCheck(WPARAM, LPARAM) { return m_isCheckBox ? m_checkState : Default(); }

LRESULT CButtonST::OnSetStyle(WPARAM wParam, LPARAM lParam)
{
    const UINT type = static_cast<UINT>(wParam) & kLowFiveStyleBits;
    if (type == BS_DEFPUSHBUTTON)
        m_isDefault = TRUE;
    else if (type == BS_PUSHBUTTON)
        m_isDefault = FALSE;
    return DefWindowProc(BM_SETSTYLE, (wParam & ~static_cast<WPARAM>(kLowFiveStyleBits)) | BS_OWNERDRAW, lParam);
}

// ---- click actions --------------------------------------------------------------------------------------------------
DWORD CButtonST::SetMenu(UINT menuId, HWND owner, BOOL xpStyle, UINT toolbarId, int iconWidth, int iconHeight,
                         COLORREF toolbarBackground, BOOL repaint)
{
    m_menu.DestroyMenu();
    DWORD result = kButtonStOk;
    if (menuId)
    {
        BCMenu::SetDrawStyle(xpStyle ? BCMENU_DRAWMODE_XP : BCMENU_DRAWMODE_ORIGINAL);
        if (!m_menu.LoadMenu(menuId))
            result = kButtonStBadResource;
        else if (toolbarId)
        {
            m_menu.SetIconBackground(toolbarBackground);
            m_menu.SetIconSize(iconWidth, iconHeight);
            if (!m_menu.LoadToolbarIcons(toolbarId))
            {
                m_menu.DestroyMenu();
                result = kButtonStBadResource;
            }
        }
        if (result == kButtonStOk)
            m_menuOwner = owner;
    }
    if (repaint && m_hWnd)
        Invalidate();
    return result;
}

DWORD CButtonST::SetMenuCallback(HWND hwnd, UINT message, LPARAM lParam)
{
    m_menuCallback = MenuCallback{hwnd, message, 0, lParam};
    return kButtonStOk;
}

DWORD CButtonST::SetUrl(LPCWSTR url)
{
    std::memset(m_url, 0, sizeof m_url);
    if (url)
    {
        const std::size_t n = std::min(std::char_traits<char16_t>::length(url), kSlotChars - 1);
        std::copy_n(url, n, m_url);
    }
    return kButtonStOk;
}

// ---- tooltip ----------------------------------------------------------------------------------------------------------
void CButtonST::InitToolTip()
{
    if (m_tooltip.m_hWnd)
        return;
    m_tooltip.Create(this, m_tooltipStyle);
    m_tooltip.Activate(FALSE);
    m_tooltip.SetMaxTipWidth(kMaxTipWidth);
}

void CButtonST::SetTooltipText(LPCWSTR text, BOOL activate)
{
    if (!text)
        return;
    InitToolTip();
    if (m_tooltip.GetToolCount() == 0)
    {
        CRect client;
        GetClientRect(&client);
        m_tooltip.AddTool(this, text, &client, kTooltipId);
    }
    m_tooltip.UpdateTipText(text, this, kTooltipId);
    m_tooltip.Activate(activate);
}

void CButtonST::SetTooltipTextById(UINT textId, BOOL activate)
{
    WCHAR text[512] = {};
    LoadStringW(AfxGetResourceHandle(), textId, text, 512);
    SetTooltipText(text, activate);
}

void CButtonST::ActivateTooltip(BOOL activate)
{
    if (m_tooltip.m_hWnd && m_tooltip.GetToolCount() > 0)
        m_tooltip.Activate(activate);
}

DWORD CButtonST::EnableBalloonTooltip()
{
    m_tooltipStyle |= TTS_BALLOON;
    return kButtonStOk;
}

// ---- sounds --------------------------------------------------------------------------------------------------------------
DWORD CButtonST::SetSound(LPCWSTR sound, HMODULE module, BOOL onClick, BOOL async)
{
    SoundSlot& slot = m_sounds[onClick ? 1 : 0];
    if (!sound)
    {
        slot = SoundSlot{};
        return kButtonStOk;
    }
    SoundSlot made;
    made.module = module;
    made.playFlags = SND_NODEFAULT | SND_NOWAIT | (async ? SND_ASYNC : 0) | (module ? SND_RESOURCE : SND_FILENAME);
    if (module)
        made.sound = sound; // a resource name, as given
    else
    {
        // The slot holds 259 characters: a longer name is refused, not cut.
        const std::size_t n = std::char_traits<char16_t>::length(sound);
        if (n >= kSlotChars)
            return kButtonStBadResource;
        std::copy_n(sound, n, made.fileName);
    }
    slot = made;
    return kButtonStOk;
}

void CButtonST::PlaySlot(int slot)
{
    const SoundSlot& s = m_sounds[slot];
    if (s.module && s.sound)
        PlaySoundW(s.sound, s.module, s.playFlags);
    else if (!s.module && s.fileName[0])
        PlaySoundW(s.fileName, nullptr, s.playFlags);
}

// ---- painting -------------------------------------------------------------------------------------------------------------
void CButtonST::PaintBackground(CDC* pDC)
{
    CRect client, window;
    GetClientRect(&client);
    GetWindowRect(&window);
    CWnd* parent = GetParent();
    if (!parent)
        return;
    parent->ScreenToClient(&window);
    if (!m_backgroundDC.m_hDC)
    {
        CClientDC parentDC(parent);
        m_backgroundDC.CreateCompatibleDC(&parentDC);
        m_backgroundBitmap.CreateCompatibleBitmap(&parentDC, client.Width(), client.Height());
        m_previousBitmap = SelectObject(m_backgroundDC.m_hDC, m_backgroundBitmap.m_hObject);
    }
    if (m_useFixedBackground)
    {
        const COLORREF keep = m_backgroundDC.GetBkColor();
        m_backgroundDC.FillSolidRect(&client, m_fixedBackground);
        m_backgroundDC.SetBkColor(keep);
    }
    else
    {
        CClientDC parentDC(parent);
        m_backgroundDC.BitBlt(0, 0, client.Width(), client.Height(), &parentDC, window.left, window.top, SRCCOPY);
    }
    pDC->BitBlt(0, 0, client.Width(), client.Height(), &m_backgroundDC, 0, 0, SRCCOPY);
}

void CButtonST::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* pDC = CDC::FromHandle(dis->hDC);
    if (m_isCheckBox)
        m_pressed = (dis->itemState & ODS_SELECTED) || m_checkState;
    else
        m_pressed = (dis->itemState & ODS_SELECTED) || (m_menu.m_hMenu && m_menuShown);
    m_focused = (dis->itemState & ODS_FOCUS) != 0;
    m_disabled = (dis->itemState & ODS_DISABLED) != 0;
    CRect item(dis->rcItem);
    pDC->SetBkMode(TRANSPARENT);
    if (!m_transparent || (m_pressed && m_opaqueWhenPressed))
        DrawBackground(pDC, &item);
    else
        PaintBackground(pDC);
    DrawBorder(pDC, &item);

    CString title;
    GetWindowText(title);
    CRect titleRect(dis->rcItem);
    const BOOL hasTitle = !title.IsEmpty();
    if (m_icons[0].icon)
        DrawIcon(pDC, hasTitle, &dis->rcItem, &titleRect, m_pressed, m_disabled);
    if (m_bitmaps[0].bitmap)
    {
        pDC->SetBkColor(RGB(255, 255, 255));
        DrawBitmap(pDC, hasTitle, &dis->rcItem, &titleRect, m_pressed, m_disabled);
    }
    if (hasTitle)
        DrawText(pDC, title.GetString(), &dis->rcItem, &titleRect, m_pressed, m_disabled);

    if ((!m_flat || m_drawFlatFocus) && m_focused)
    {
        CRect focus(dis->rcItem);
        focus.DeflateRect(3, 3);
        pDC->DrawFocusRect(&focus);
    }
}

DWORD CButtonST::DrawBackground(CDC* pDC, CRect* rect)
{
    if (!m_flat && (m_focused || m_isDefault))
    {
        CBrush black(RGB(0, 0, 0));
        pDC->FrameRect(rect, &black);
        rect->DeflateRect(1, 1);
    }
    const COLORREF face = m_mouseOver || m_pressed ? m_stateColors[kFaceHover]
                          : m_focused               ? m_stateColors[kFaceFocus]
                                                    : m_stateColors[kFaceRest];
    CBrush brush(face);
    pDC->FillRect(rect, &brush);
    return kButtonStOk;
}

DWORD CButtonST::DrawBorder(CDC* pDC, CRect* rect)
{
    if (m_pressed)
    {
        if (m_flat)
        {
            if (m_drawBorder)
                pDC->Draw3dRect(rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHILIGHT));
        }
        else
        {
            CBrush shadow(GetSysColor(COLOR_BTNSHADOW));
            pDC->FrameRect(rect, &shadow);
        }
        return kButtonStOk;
    }
    if (!m_flat)
    {
        const CRect& r = *rect;
        auto line = [&](int color, POINT a, POINT b, POINT c) {
            CPen pen(PS_SOLID, 1, GetSysColor(color));
            CPen* old = pDC->SelectObject(&pen);
            pDC->MoveTo(a);
            pDC->LineTo(b);
            pDC->LineTo(c);
            pDC->SelectObject(old);
        };
        // Highlight and light on the top-left, dark shadow and shadow on the bottom-right.
        line(COLOR_BTNHILIGHT, {r.left, r.bottom - 1}, {r.left, r.top}, {r.right, r.top});
        line(COLOR_3DLIGHT, {r.left + 1, r.bottom - 2}, {r.left + 1, r.top + 1}, {r.right - 1, r.top + 1});
        line(COLOR_3DDKSHADOW, {r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}, {r.right - 1, r.top - 1});
        line(COLOR_BTNSHADOW, {r.left + 1, r.bottom - 2}, {r.right - 2, r.bottom - 2}, {r.right - 2, r.top});
    }
    else if (m_mouseOver && m_drawBorder)
        pDC->Draw3dRect(rect, GetSysColor(COLOR_BTNHILIGHT), GetSysColor(COLOR_BTNSHADOW));
    return kButtonStOk;
}

void CButtonST::PrepareImageRect(BOOL hasTitle, RECT* item, CRect* title, BOOL pressed, DWORD width, DWORD height,
                                 CRect* image)
{
    image->CopyRect(item);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    auto centreX = [&] {
        image->left += (image->Width() - w) / 2;
        image->right = image->left + w;
    };
    auto centreY = [&] {
        image->top += (image->Height() - h) / 2;
        image->bottom = image->top + h;
    };
    switch (m_alignment)
    {
    case kImageLeft:
        if (hasTitle)
        {
            image->left += m_imageMarginX;
            image->right = image->left + w;
            title->left += w + m_imageMarginX;
        }
        else
            centreX();
        centreY();
        break;
    case kImageAbove:
        centreX();
        if (hasTitle)
        {
            image->top += m_imageMarginY;
            image->bottom = image->top + h;
            title->top += h;
        }
        else
            centreY();
        break;
    case kImageRight:
        if (hasTitle)
        {
            title->right -= title->left + m_imageMarginX + w;
            title->left = m_imageMarginX;
            CRect client;
            GetClientRect(&client);
            image->left = client.right - m_imageMarginX - w;
            image->right = image->left + w;
        }
        else
            centreX();
        centreY();
        break;
    default: break;
    }
    if (pressed && !m_isCheckBox)
        image->OffsetRect(m_pressedOffsetX, m_pressedOffsetY);
}

int CButtonST::ImageIndex(int count) const
{
    if (m_pressed || (!m_isCheckBox && m_mouseOver))
        return 0;
    return count > 1 ? 1 : 0;
}

DWORD CButtonST::DrawIcon(CDC* pDC, BOOL hasTitle, RECT* item, CRect* title, BOOL pressed, BOOL disabled)
{
    const int index = ImageIndex(m_icons[1].icon ? 2 : 1);
    const IconSlot& icon = m_icons[index];
    CRect image;
    PrepareImageRect(hasTitle, item, title, pressed, icon.width, icon.height, &image);
    DrawStateW(pDC->m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(icon.icon), 0, image.left, image.top,
               image.Width(), image.Height(), DST_ICON | (disabled ? DSS_DISABLED : DSS_NORMAL));
    return kButtonStOk;
}

DWORD CButtonST::DrawBitmap(CDC* pDC, BOOL hasTitle, RECT* item, CRect* title, BOOL pressed, BOOL disabled)
{
    const int index = ImageIndex(m_bitmaps[1].bitmap ? 2 : 1);
    const BitmapSlot& b = m_bitmaps[index];
    CRect image;
    PrepareImageRect(hasTitle, item, title, pressed, b.width, b.height, &image);
    const int w = static_cast<int>(b.width), h = static_cast<int>(b.height);
    HDC bitmapDC = CreateCompatibleDC(pDC->m_hDC);
    HDC maskDC = CreateCompatibleDC(pDC->m_hDC);
    HGDIOBJ oldBitmap = SelectObject(bitmapDC, b.bitmap);
    HGDIOBJ oldMask = SelectObject(maskDC, b.mask);
    const COLORREF oldText = pDC->SetTextColor(RGB(0, 0, 0));
    if (disabled && m_showDisabledBitmap)
    {
        // The image on white, embossed as a whole.
        HBITMAP work = CreateCompatibleBitmap(pDC->m_hDC, w, h);
        HDC workDC = CreateCompatibleDC(pDC->m_hDC);
        HGDIOBJ oldWork = SelectObject(workDC, work);
        PatBlt(workDC, 0, 0, w, h, WHITENESS);
        SetTextColor(workDC, RGB(0, 0, 0));
        SetBkColor(workDC, RGB(255, 255, 255));
        BitBlt(workDC, 0, 0, w, h, maskDC, 0, 0, SRCAND);
        BitBlt(workDC, 0, 0, w, h, bitmapDC, 0, 0, SRCPAINT);
        SelectObject(workDC, oldWork);
        DeleteDC(workDC);
        DrawStateW(pDC->m_hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(work), 0, image.left, image.top, w, h,
                   DST_BITMAP | DSS_DISABLED);
        DeleteObject(work);
    }
    else
    {
        BitBlt(pDC->m_hDC, image.left, image.top, w, h, maskDC, 0, 0, SRCAND);
        BitBlt(pDC->m_hDC, image.left, image.top, w, h, bitmapDC, 0, 0, SRCPAINT);
    }
    pDC->SetTextColor(oldText);
    SelectObject(bitmapDC, oldBitmap);
    SelectObject(maskDC, oldMask);
    DeleteDC(bitmapDC);
    DeleteDC(maskDC);
    return kButtonStOk;
}

DWORD CButtonST::DrawText(CDC* pDC, LPCWSTR title, RECT* item, CRect* titleRect, BOOL pressed, BOOL disabled)
{
    (void)item;
    if (pressed && !m_isCheckBox)
        titleRect->OffsetRect(m_pressedOffsetX, m_pressedOffsetY);
    CRect centre(*titleRect);
    pDC->DrawText(title, -1, titleRect, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    titleRect->OffsetRect((centre.Width() - titleRect->Width()) / 2, (centre.Height() - titleRect->Height()) / 2);
    pDC->SetBkMode(TRANSPARENT);
    if (disabled)
    {
        titleRect->OffsetRect(1, 1);
        pDC->SetTextColor(GetSysColor(COLOR_3DHILIGHT));
        pDC->DrawText(title, -1, titleRect, DT_WORDBREAK | DT_CENTER);
        titleRect->OffsetRect(-1, -1);
        pDC->SetTextColor(GetSysColor(COLOR_3DSHADOW));
        pDC->DrawText(title, -1, titleRect, DT_WORDBREAK | DT_CENTER);
        return kButtonStOk;
    }
    if (m_mouseOver || pressed)
    {
        pDC->SetTextColor(m_stateColors[kTextHover]);
        pDC->SetBkColor(m_stateColors[kFaceHover]);
    }
    else if (m_focused)
    {
        pDC->SetTextColor(m_stateColors[kTextFocus]);
        pDC->SetBkColor(m_stateColors[kFaceFocus]);
    }
    else
    {
        pDC->SetTextColor(m_stateColors[kTextRest]);
        pDC->SetBkColor(m_stateColors[kFaceRest]);
    }
    pDC->DrawText(title, -1, titleRect, DT_WORDBREAK | DT_CENTER);
    return kButtonStOk;
}

// ---- messages -------------------------------------------------------------------------------------------------------------
BOOL CButtonST::PreTranslateMessage(MSG* msg)
{
    InitToolTip();
    m_tooltip.RelayEvent(msg);
    // A fast second click is a click.
    if (msg->message == WM_LBUTTONDBLCLK)
        msg->message = WM_LBUTTONDOWN;
    return CButton::PreTranslateMessage(msg);
}

BOOL CButtonST::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_hoverCursor)
    {
        ::SetCursor(m_hoverCursor);
        return TRUE;
    }
    return CButton::OnSetCursor(pWnd, nHitTest, message);
}

void CButtonST::CancelHover()
{
    if (!m_flat || !m_mouseOver)
        return;
    m_mouseOver = FALSE;
    Invalidate();
    UpdateWindow();
}

void CButtonST::OnMouseMove(UINT nFlags, CPoint point)
{
    CButton::OnMouseMove(nFlags, point);
    if (!m_flat)
        return;
    if ((nFlags & MK_LBUTTON) && !m_mouseOver)
        return;
    CPoint screen = point;
    ClientToScreen(&screen);
    const HWND under = ::WindowFromPoint(screen);
    const bool over = under == m_hWnd && (m_alwaysTrack || ::GetActiveWindow());
    if (over && !m_mouseOver)
    {
        m_mouseOver = TRUE;
        Invalidate();
        UpdateWindow();
        PlaySlot(0);
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&tme);
    }
    else if (!over)
        CancelHover();
}

void CButtonST::OnMouseLeave()
{
    CancelHover();
    CButton::OnMouseLeave();
}

void CButtonST::OnKillFocus(CWnd* pNewWnd)
{
    CButton::OnKillFocus(pNewWnd);
    CancelHover();
}

void CButtonST::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CButton::OnActivate(nState, pWndOther, bMinimized);
    if (nState == WA_INACTIVE)
        CancelHover();
}

void CButtonST::OnEnable(BOOL bEnable)
{
    if (!bEnable)
    {
        // A disabled button cannot keep the focus: the next tab item takes it.
        // The layer (as the system) may have taken the focus away already.
        const HWND focus = ::GetFocus();
        if (focus == m_hWnd || focus == nullptr)
        {
            CWnd* parent = GetParent();
            CWnd* next = parent ? parent->GetNextDlgTabItem(this) : nullptr;
            if (next && next->m_hWnd != m_hWnd)
                next->SetFocus();
            else if (parent)
                parent->SetFocus();
        }
        CancelHover();
    }
    CButton::OnEnable(bEnable);
}

void CButtonST::OnCancelMode()
{
    CButton::OnCancelMode();
    CancelHover();
}

UINT CButtonST::OnGetDlgCode()
{
    UINT code = CButton::OnGetDlgCode();
    code |= m_isDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON;
    return code;
}

void CButtonST::OnSysColorChange()
{
    CButton::OnSysColorChange();
    if (m_backgroundDC.m_hDC && m_previousBitmap)
        SelectObject(m_backgroundDC.m_hDC, m_previousBitmap);
    m_previousBitmap = nullptr;
    m_backgroundBitmap.DeleteObject();
    m_backgroundDC.DeleteDC();
    SetDefaultColors();
}

LRESULT CButtonST::OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu)
{
    if (BCMenu::IsRegisteredSubMenu(pMenu))
        return BCMenu::FindMnemonicItem(nChar, nFlags, pMenu);
    return CButton::OnMenuChar(nChar, nFlags, pMenu);
}

void CButtonST::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT mis)
{
    // The items of the button's own menus measure themselves.
    if (mis && mis->CtlType == ODT_MENU)
    {
        if (mis->itemData && m_menu.m_hMenu)
        {
            m_menu.MeasureItem(mis);
            return;
        }
    }
    CButton::OnMeasureItem(nIDCtl, mis);
}

HBRUSH CButtonST::CtlColor(CDC*, UINT) { return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)); }

BOOL CButtonST::OnClicked()
{
    SetFocus();
    PlaySlot(1);
    if (m_isCheckBox)
    {
        m_checkState = !m_checkState;
        Invalidate();
    }
    else if (m_menu.m_hMenu)
    {
        m_menuShown = TRUE;
        Invalidate();
        UpdateWindow();
        if (BCMenu* sub = m_menu.GetBCSubMenu(0))
        {
            if (m_menuCallback.hwnd)
                ::SendMessageW(m_menuCallback.hwnd, m_menuCallback.message, reinterpret_cast<WPARAM>(sub->m_hMenu),
                               m_menuCallback.lParam);
            CRect window;
            GetWindowRect(&window);
            const UINT command = static_cast<UINT>(sub->TrackPopupMenu(
                TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, window.left,
                window.bottom, this));
            m_menuShown = FALSE;
            Invalidate();
            UpdateWindow();
            if (command)
                ::PostMessageW(m_menuOwner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        }
        else
        {
            m_menuShown = FALSE;
            Invalidate();
        }
    }
    else if (m_url[0])
    {
        // "open", no error shown: addresses and files go to the desktop.
        if (win::IsOpenableUrl(m_url))
            win::OpenUrlExternally(m_url);
        else
            win::OpenFileExternally(m_url);
    }
    return FALSE; // the parent hears of the click too
}
