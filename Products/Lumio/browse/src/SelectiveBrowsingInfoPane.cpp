/*
 * Runs a small header dialog with a caption and a pin button, painted in the scheme's colours.
 * OnInitDialog attaches the pin and calls ApplyColours, which makes the background brush that
 * WindowProc then uses for erasing and for the controls' colours. A pin click runs
 * options.togglePin and then UpdateInfoPane, which asks options.isAutoHide and picks the matching
 * icon.
 */
#include "Products/Lumio/browse/SelectiveBrowsingInfoPane.h"

#include "Common/ui/ColorScheme.h"
#include "Common/ui/VorButtonST.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"

namespace
{
// The header's colours: those of the list's caption bar.
COLORREF HeaderBack() { return GetSchemeColor<207>(); }
COLORREF HeaderText() { return GetSchemeColor<208>(); }
} // namespace

CSelectiveBrowsingInfoPane::CSelectiveBrowsingInfoPane(const SelectiveBrowsingInfoPaneOptions& o)
    : CDialog(kTemplate, nullptr), options(o)
{
}

CSelectiveBrowsingInfoPane::~CSelectiveBrowsingInfoPane()
{
    // The window goes first, while the pin and the brush that WindowProc uses still exist.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    pin.reset();
    if (background)
        ::DeleteObject(background);
}

BOOL CSelectiveBrowsingInfoPane::Create(CWnd* parent) { return CDialog::Create(kTemplate, parent); }

BOOL CSelectiveBrowsingInfoPane::OnInitDialog()
{
    CDialog::OnInitDialog();
    pin = std::make_unique<CVorButtonST>();
    // If the control can't be attached the pin is dropped, and the later checks on it skip its
    // icon, colours and place.
    if (pin->SubclassDlgItem(kPinId, this))
    {
        pin->SetTooltipTextById(kPinTip);
        pin->SetBorderOnFocus(FALSE, FALSE);
        pin->SetShadingMode(0, FALSE);
        pin->SetDrawBorder(TRUE, FALSE);
    }
    else
        pin.reset();
    // Comes after the pin is attached, since this sets its first icon and colours and makes the
    // first brush.
    ApplyColours();
    return TRUE;
}

void CSelectiveBrowsingInfoPane::SetTitle(const CString& title)
{
    if (m_hWnd)
        SetDlgItemText(kCaptionId, title);
}

void CSelectiveBrowsingInfoPane::UpdateInfoPane()
{
    const bool dark = GetCurrentColorScheme() == kColorSchemeDark;
    // A missing callback counts as not auto-hiding, which gives the held icon.
    const bool autoHide = options.isAutoHide && options.isAutoHide();
    pinIcon = autoHide ? (dark ? kAutoHideIconDark : kAutoHideIcon) : (dark ? kHeldIconDark : kHeldIcon);
    if (pin && pin->GetSafeHwnd())
    {
        pin->SetIconById(pinIcon, kPinSize, kPinSize, 0, 0, 0);
        pin->Invalidate();
    }
}

void CSelectiveBrowsingInfoPane::ApplyColours()
{
    UpdateInfoPane();
    // The old brush is deleted before it is replaced, or each colour change would leak a GDI
    // handle.
    if (background)
        ::DeleteObject(background);
    background = ::CreateSolidBrush(HeaderBack());
    if (pin && pin->GetSafeHwnd())
        pin->SetButtonColors(HeaderBack(), HeaderText(), HeaderText(), GetSchemeColor<10>());
    if (m_hWnd)
        Invalidate();
}

void CSelectiveBrowsingInfoPane::Layout(int width, int height)
{
    // The caption starts at kInset and is kPinSize + kInset narrower than the pane, so it ends
    // where the pin begins. A very narrow pane gives 0, not a negative width.
    if (CWnd* caption = GetDlgItem(kCaptionId))
        caption->MoveWindow(kInset, kInset, std::max(width - kPinSize - kInset, 0), std::max(height - 2 * kInset, 0));
    if (pin && pin->GetSafeHwnd())
        pin->MoveWindow(width - kPinSize, kInset, kPinSize, kPinSize);
}

LRESULT CSelectiveBrowsingInfoPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
        Layout(LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_ERASEBKGND:
    {
        CRect client;
        GetClientRect(&client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, background);
        return 1;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        ::SetTextColor(reinterpret_cast<HDC>(wParam), HeaderText());
        // Windows fills the control's background with this brush but doesn't take ownership of it.
        return reinterpret_cast<LRESULT>(background);
    case WM_SYSCOLORCHANGE: ApplyColours(); break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kPinId && HIWORD(wParam) == BN_CLICKED)
        {
            if (options.togglePin)
                options.togglePin();
            // Must follow togglePin, as it reads the new state.
            UpdateInfoPane();
            return 0;
        }
        break;
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
