#include "Products/Lumio/app/ModeBar.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioApp.h"

#include <string>

namespace
{
constexpr int kFirstColourEntry = 188; // the nineteen colours of the mode bar
// The two layout values every button gets: its text's room from its sides
// (a quarter of it the glow) and from its top and bottom.
constexpr int kMarginX = 20;
constexpr int kMarginY = 5;
// The buttons' font: "MS Shell Dlg", 12 points, normal weight.
constexpr const WCHAR* kFontFace = u"MS Shell Dlg";
constexpr int kFontPoints = 12;
constexpr LONG kFontWeight = 400;
constexpr DWORD kOpaqueAlpha = 0xFF000000u;

// A scheme colour (0x00BBGGRR) as the button's ARGB.
DWORD Argb(COLORREF color) { return kOpaqueAlpha | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color); }

bool Offered(int mode)
{
    const int feature = CModeBar::kModeFeatures[mode];
    return feature < 0 || IsFeatureAvailable(feature) != 0;
}

// The mode of a button's id; -1 for another id.
int ModeOfButton(UINT id)
{
    for (int mode = 0; mode < CModeBar::kModeCount; ++mode)
        if (CModeBar::kButtonIds[mode] == id)
            return mode;
    return -1;
}
LOGFONTW ButtonFont(HWND window)
{
    LOGFONTW font{};
    HDC dc = ::GetDC(window);
    font.lfHeight = -::MulDiv(kFontPoints, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
    ::ReleaseDC(window, dc);
    font.lfWeight = kFontWeight;
    std::char_traits<WCHAR>::copy(font.lfFaceName, kFontFace, std::char_traits<WCHAR>::length(kFontFace) + 1);
    return font;
}
} // namespace

CModeBar::CModeBar() = default;
CModeBar::~CModeBar() = default;

BOOL CModeBar::Create(CWnd* parent)
{
    const RECT none{0, 0, 0, 0};
    if (!CWnd::Create(nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, none, parent, kControlId))
        return FALSE;
    const LOGFONTW font = ButtonFont(m_hWnd);
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        if (!Offered(mode))
            continue;
        auto button = std::make_unique<CModeSwitchingButton>();
        const UINT text = mode == kEdit && IsFeatureAvailable(kDevelopFeature) ? kDevelopEditText : kButtonTexts[mode];
        const CString caption = LoadAppString(text);
        if (!button->Create(caption, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 0, 0), this, kButtonIds[mode]))
            continue;
        button->SetMarginX(kMarginX);
        button->SetMarginY(kMarginY);
        button->SetButtonFont(font);
        m_buttons[static_cast<size_t>(mode)] = std::move(button);
    }
    RefreshColors();
    SetMode(m_mode);
    return TRUE;
}

CModeSwitchingButton* CModeBar::GetButton(int mode) const
{
    return mode >= 0 && mode < kModeCount ? m_buttons[static_cast<size_t>(mode)].get() : nullptr;
}

void CModeBar::SetMode(int mode)
{
    m_mode = mode;
    for (int i = 0; i < kModeCount; ++i)
        if (CModeSwitchingButton* button = GetButton(i))
        {
            button->SetCurrentMode(i == mode);
            button->Invalidate();
        }
}

CSize CModeBar::GetPreferredSize()
{
    CSize size(0, 0);
    for (const auto& button : m_buttons)
    {
        if (!button)
            continue;
        const CRect ideal = button->GetIdealSize();
        size.cx += ideal.Width();
        size.cy = std::max<LONG>(size.cy, ideal.Height());
    }
    return size;
}

void CModeBar::RefreshColors()
{
    DWORD colours[CModeSwitchingButton::kColourCount] = {};
    for (int i = 0; i < CModeSwitchingButton::kColourCount; ++i)
        colours[i] = Argb(scheme_detail::Entry(kFirstColourEntry + i));
    for (const auto& button : m_buttons)
        if (button)
        {
            button->SetColors(colours);
            button->Invalidate();
        }
    if (m_hWnd)
        Invalidate();
}

void CModeBar::Layout()
{
    CRect client;
    GetClientRect(&client);
    // Side by side from the left, without gaps.
    int x = 0;
    for (const auto& button : m_buttons)
    {
        if (!button)
            continue;
        const int width = button->GetIdealSize().Width();
        ::SetWindowPos(button->m_hWnd, nullptr, x, 0, width, client.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        x += width;
    }
}

LRESULT CModeBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
        Layout();
        break;
    // The buttons cover the bar: nothing to erase or paint.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT paint{};
        ::BeginPaint(m_hWnd, &paint);
        ::EndPaint(m_hWnd, &paint);
        return 0;
    }
    case WM_SYSCOLORCHANGE:
        RefreshColors();
        break;
    case WM_COMMAND:
    {
        const int mode = ModeOfButton(LOWORD(wParam));
        if (HIWORD(wParam) == BN_CLICKED && GetButton(mode))
        {
            // The frame switches; the bar shows what it is told. Editing
            // waits while another viewer of the program edits a picture.
            const HWND frame = ::GetAncestor(m_hWnd, GA_ROOT);
            if (mode == kEdit)
                if (CLumioApp* app = GetLumioApp(); app && !app->CheckViewersForEdit(frame))
                    return 0;
            if (frame)
                ::SendMessageW(frame, kModeMessages[mode], kModeParams[mode], 0);
            return 0;
        }
        break;
    }
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
