// The colour button, its pop-up palette and the shared colour table.

#include "Common/ui/ColorBtn.h"

#include "Common/ui/VisualStyles.h"
#include "Platform/mfc/File.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Theme.h"

#include <algorithm>

namespace
{
constexpr COLORREF kInitialColors[CColorBtnDlg::kColorCount] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6,
    0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
constexpr BYTE kInitialRanks[CColorBtnDlg::kColorCount] = {1,  3,  5,  7,  9,  11, 13, 15, 17, 19,
                                                           20, 18, 16, 14, 12, 10, 8,  6,  4,  2};
constexpr BYTE kLeastRecent = CColorBtnDlg::kColorCount;
constexpr COLORREF kGrey = 0x808080;
constexpr int kFocusInset = 3;
} // namespace

// ---- the shared table ----------------------------------------------------------------------------

COLORREF CColorBtnDlg::colors[kColorCount] = {};
BYTE CColorBtnDlg::used[kColorCount] = {};

namespace
{
// The table starts as the default palette at every program start.
const bool g_tableReady = [] {
    CColorBtnDlg::ResetTable();
    return true;
}();
} // namespace

void CColorBtnDlg::ResetTable()
{
    std::copy(std::begin(kInitialColors), std::end(kInitialColors), colors);
    std::copy(std::begin(kInitialRanks), std::end(kInitialRanks), used);
}

void CColorBtnDlg::UpdateRanks(int p)
{
    if (p < 0 || p >= kColorCount)
        return;
    for (BYTE& rank : used)
        if (rank < used[p])
            ++rank;
    used[p] = 1;
}

// ---- the pop-up ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CColorBtnDlg, CDialog)
ON_WM_DRAWITEM()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CColorBtnDlg::CColorBtnDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CColorBtnDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CRect button, popup;
    parent->GetWindowRect(&button);
    GetWindowRect(&popup);
    popup.OffsetRect(button.left - popup.left, button.bottom - popup.top);
    if (popup.bottom > GetSystemMetrics(SM_CYSCREEN))
        popup.OffsetRect(0, button.top - popup.bottom);
    if (popup.right > GetSystemMetrics(SM_CXSCREEN))
        popup.OffsetRect(GetSystemMetrics(SM_CXSCREEN) - popup.right, 0);
    SetWindowPos(nullptr, popup.left, popup.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (CWnd* other = GetDlgItem(kOtherId))
        other->EnableWindow(allowOther);
    SetCapture();
    return TRUE;
}

BOOL CColorBtnDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id >= kFirstSwatchId && id <= kLastSwatchId)
    {
        OnColor(id);
        return TRUE;
    }
    if (id == kOtherId)
    {
        OnOther();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CColorBtnDlg::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    const UINT id = static_cast<UINT>(nIDCtl);
    if (id >= kFirstSwatchId && id <= kLastSwatchId)
    {
        HDC dc = lpDrawItemStruct->hDC;
        HBRUSH brush = CreateSolidBrush(colors[id - kFirstSwatchId]);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        const RECT& r = lpDrawItemStruct->rcItem;
        // Without a pen a rectangle leaves its right and bottom edges: grown by one to cover them.
        Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(brush);
    }
    CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

void CColorBtnDlg::OnColor(UINT id)
{
    colorindex = static_cast<int>(id - kFirstSwatchId);
    UpdateRanks(colorindex);
    ReleaseCapture();
    EndDialog(IDOK);
}

void CColorBtnDlg::OnOther()
{
    ReleaseCapture();
    if (!allowOther)
    {
        EndDialog(IDCANCEL);
        return;
    }
    COLORREF customs[16] = {};
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = m_hWnd;
    cc.rgbResult = 0;
    cc.lpCustColors = customs;
    cc.Flags = fullOpen ? CC_FULLOPEN : CC_PREVENTFULLOPEN;
    if (!ChooseColorW(&cc))
    {
        SetCapture(); // the pop-up stays
        return;
    }
    const auto found = std::find(std::begin(colors), std::end(colors), cc.rgbResult);
    if (found != std::end(colors))
        colorindex = static_cast<int>(found - std::begin(colors));
    else
    {
        colorindex = static_cast<int>(std::find(std::begin(used), std::end(used), kLeastRecent) - std::begin(used));
        colors[colorindex] = cc.rgbResult;
    }
    UpdateRanks(colorindex);
    ReleaseCapture();
    EndDialog(IDOK);
}

// Hands a press to the child under it, so that the swatch there takes over
// the mouse; the other-colour button only when it is allowed.
void CColorBtnDlg::PassPress(CPoint point)
{
    HWND child = ChildWindowFromPoint(m_hWnd, point);
    if (!child || child == m_hWnd)
        return;
    if (!allowOther && ::GetDlgCtrlID(child) == static_cast<int>(kOtherId))
        return;
    POINT at = point;
    ClientToScreen(&at);
    ::ScreenToClient(child, &at);
    ::SendMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
}

void CColorBtnDlg::OnLButtonDown(UINT, CPoint point)
{
    CRect area;
    GetWindowRect(&area);
    CPoint screen = point;
    ClientToScreen(&screen);
    if (!area.PtInRect(screen))
    {
        ReleaseCapture();
        EndDialog(IDCANCEL);
    }
    else
        PassPress(point);
    Default();
}

void CColorBtnDlg::OnLButtonUp(UINT, CPoint point)
{
    PassPress(point);
    Default();
}

// ---- the button ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CColorBtn, CButton)
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

CColorBtn::CColorBtn()
    : blackpen(GetStockObject(BLACK_PEN)), dkgray(CreatePen(PS_SOLID, 1, kGrey)), whitepen(GetStockObject(WHITE_PEN)),
      backbrush(CreateSolidBrush(GetSysColor(COLOR_BTNFACE))), nullbrush(GetStockObject(NULL_BRUSH)),
      nullpen(GetStockObject(NULL_PEN))
{
    dlg.parent = this;
}

CColorBtn::~CColorBtn()
{
    DeleteObject(dkgray);
    DeleteObject(backbrush);
}

void CColorBtn::Serialize(CArchive& ar)
{
    constexpr UINT kColourBytes = sizeof(CColorBtnDlg::colors);
    static_assert(kColourBytes == 80, "20 COLORREFs");
    if (ar.IsStoring())
    {
        ar.Write(CColorBtnDlg::colors, kColourBytes);
        ar.Write(CColorBtnDlg::used, sizeof(CColorBtnDlg::used));
    }
    else
    {
        ar.Read(CColorBtnDlg::colors, kColourBytes);
        ar.Read(CColorBtnDlg::used, sizeof(CColorBtnDlg::used));
    }
}

BOOL CColorBtn::OnClicked()
{
    if (dlg.DoModal() == IDOK && dlg.colorindex >= 0 && dlg.colorindex < CColorBtnDlg::kColorCount)
    {
        currentcolor = CColorBtnDlg::colors[dlg.colorindex];
        InvalidateRect(nullptr, TRUE);
    }
    return FALSE; // the parent's own handler runs too
}

void CColorBtn::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    HDC dc = lpDrawItemStruct->hDC;
    RECT rc = lpDrawItemStruct->rcItem;
    const UINT state = lpDrawItemStruct->itemState;
    const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;

    oldpen = SelectObject(dc, blackpen);
    oldbrush = SelectObject(dc, backbrush);

    CThemeData theme(m_hWnd, u"BUTTON");
    if (!theme.IsNull() && UxTheme_IsThemeActive())
    {
        const int themeState = (state & ODS_HOTLIGHT) ? PBS_HOT : (state & ODS_SELECTED) ? PBS_PRESSED : PBS_NORMAL;
        theme.DrawThemeBackground(dc, BP_PUSHBUTTON, themeState, &rc, nullptr);
    }
    else
        DrawFrameControl(dc, &rc, DFC_BUTTON, DFCS_BUTTONPUSH | ((state & ODS_SELECTED) ? DFCS_PUSHED : 0));

    SelectObject(dc, whitepen);
    MoveToEx(dc, r - 10, t + 4, nullptr);
    LineTo(dc, r - 10, b - 4);
    SelectObject(dc, dkgray);
    MoveToEx(dc, r - 11, t + 4, nullptr);
    LineTo(dc, r - 11, b - 4);

    const bool disabled = (state & ODS_DISABLED) != 0;
    const int y = b / 2;
    SelectObject(dc, disabled ? static_cast<HGDIOBJ>(dkgray) : blackpen);
    MoveToEx(dc, r - 4, y - 1, nullptr);
    LineTo(dc, r - 9, y - 1);
    MoveToEx(dc, r - 5, y, nullptr);
    LineTo(dc, r - 8, y);
    MoveToEx(dc, r - 6, y + 1, nullptr);
    LineTo(dc, r - 7, y + 1);
    if (disabled)
    {
        SetPixel(dc, r - 4, y - 1, RGB(255, 255, 255));
        SetPixel(dc, r - 5, y, RGB(255, 255, 255));
        SetPixel(dc, r - 6, y + 1, RGB(255, 255, 255));
    }
    else
    {
        HBRUSH swatch = CreateSolidBrush(currentcolor);
        SelectObject(dc, swatch);
        SelectObject(dc, nullpen);
        Rectangle(dc, l + 5, t + 4, r - 15, b - 4);
        SelectObject(dc, backbrush);
        DeleteObject(swatch);
    }

    if (state & ODS_FOCUS)
    {
        // A dotted frame: every second pixel.
        const int fl = l + kFocusInset, ft = t + kFocusInset, fr = r - kFocusInset - 1, fb = b - kFocusInset - 1;
        for (int x = fl; x <= fr; x += 2)
        {
            SetPixel(dc, x, ft, RGB(0, 0, 0));
            SetPixel(dc, x, fb, RGB(0, 0, 0));
        }
        for (int yy = ft; yy <= fb; yy += 2)
        {
            SetPixel(dc, fl, yy, RGB(0, 0, 0));
            SetPixel(dc, fr, yy, RGB(0, 0, 0));
        }
    }

    SelectObject(dc, oldpen);
    SelectObject(dc, oldbrush);
}
