#include "Products/Lumio/app/OptionsThumbnailAppearance.h"

#include "Common/ui/MemDC.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Dc.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "OptionsPageSupport.h"

#include <cmath>

using optionspage::CheckState;

namespace
{
// How close an aspect must be to a preset to count as it.
constexpr float kPresetTolerance = 0.001f;
// The continued-fraction walk: its precision, its steps, its bounds.
constexpr long double kRatioPrecision = 0.005L;
constexpr int kRatioSteps = 100;
constexpr long long kMostDenominator = 65536, kMostUpperNumerator = 65536, kMostLowerNumerator = 32768;
// The preview: its invalidated margin, its rings and its shadow.
constexpr int kPreviewMargin = 10;
constexpr int kShadowDepth = 4;
constexpr int kShadowAlpha = 128;

bool Near(float a, float b)
{
    return std::fabs(a - b) <= kPresetTolerance;
}

int AspectPosition(float aspect)
{
    return int(aspect * COptionsThumbnailAppearance::kAspectScale);
}

COLORREF Blend(COLORREF back, int alpha)
{
    // Black over the background at alpha/255.
    auto channel = [&](int c) { return BYTE(c * (255 - alpha) / 255); };
    return RGB(channel(GetRValue(back)), channel(GetGValue(back)), channel(GetBValue(back)));
}
} // namespace

BEGIN_MESSAGE_MAP(COptionsThumbnailAppearance, COptionsDlgTemplate)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
ON_WM_HSCROLL()
ON_BN_CLICKED(COptionsThumbnailAppearance::kPortraitPreset, OnPortraitPreset)
ON_BN_CLICKED(COptionsThumbnailAppearance::kLandscapePreset, OnLandscapePreset)
ON_BN_CLICKED(COptionsThumbnailAppearance::kFreeStyle, OnFreeStyle)
ON_BN_CLICKED(COptionsThumbnailAppearance::kStandardStyle, OnStandardStyle)
ON_CONTROL_RANGE(BN_CLICKED, COptionsThumbnailAppearance::kHighQuality, COptionsThumbnailAppearance::kHighQuality, OnBox)
ON_CONTROL_RANGE(BN_CLICKED, COptionsThumbnailAppearance::kDropShadow, COptionsThumbnailAppearance::kDropShadow, OnBox)
ON_CONTROL_RANGE(BN_CLICKED, COptionsThumbnailAppearance::kBorder, COptionsThumbnailAppearance::kBorder, OnBox)
ON_CONTROL_RANGE(BN_CLICKED, COptionsThumbnailAppearance::kBackground, COptionsThumbnailAppearance::kBackground, OnBox)
ON_CONTROL_RANGE(BN_CLICKED, COptionsThumbnailAppearance::kOuterBorder, COptionsThumbnailAppearance::kOuterBorder, OnBox)
END_MESSAGE_MAP()

COptionsThumbnailAppearance::COptionsThumbnailAppearance(CWnd* parent, COptions* options)
    : COptionsDlgTemplate(IDD, parent, options, kTitle)
{
}

// ---- the ratio ------------------------------------------------------------------------------------

std::pair<int, int> COptionsThumbnailAppearance::ApproximateRatio(float x)
{
    const long long whole = (long long)x;
    const float f = float(x - float(whole));
    long long a = 0, b = 1, c = 1, d = 1; // lower a/b <= f <= upper c/d
    long long p = c, q = d;
    bool done = false;
    for (int i = 0; i < kRatioSteps && !done; ++i)
    {
        const long double upperError = (long double)c - (long double)d * f;
        const long double lowerError = (long double)b * f - (long double)a;
        if (kRatioPrecision * d > upperError)
        {
            p = c, q = d, done = true;
            break;
        }
        if (kRatioPrecision * b > lowerError)
        {
            p = a, q = b, done = true;
            break;
        }
        if (i % 2 == 0)
        {
            const long long r = (long long)(lowerError / upperError);
            const long long n = a + (r + 1) * c, m = b + (r + 1) * d;
            if (n > kMostUpperNumerator || m > kMostDenominator)
            {
                p = c, q = d, done = true;
                break;
            }
            a += r * c;
            b += r * d;
            c = n;
            d = m;
        }
        else
        {
            const long long r = (long long)(upperError / lowerError);
            const long long n = c + (r + 1) * a, m = d + (r + 1) * b;
            if (n > kMostLowerNumerator || m > kMostDenominator)
            {
                p = c, q = d, done = true;
                break;
            }
            c += r * a;
            d += r * b;
            a = n;
            b = m;
        }
    }
    if (!done)
        p = c, q = d;
    return {int(p + whole * q), int(q)};
}

CString COptionsThumbnailAppearance::RatioText(float aspect)
{
    if (aspect > 1.0f)
    {
        const auto [p, q] = ApproximateRatio(2.0f - aspect);
        return win32::Format(u"%d:%d", p, q);
    }
    const auto [p, q] = ApproximateRatio(aspect);
    return win32::Format(u"%d:%d", q, p);
}

void COptionsThumbnailAppearance::UpdateRatioText()
{
    SetDlgItemText(kRatioText, RatioText(m_aspect));
}

// ---- the preview ----------------------------------------------------------------------------------

RECT COptionsThumbnailAppearance::PreviewCell(const RECT& frame, float aspect)
{
    const int width = frame.right - frame.left;
    int w, h;
    if (aspect > 1.0f)
    {
        w = int((2.0f - aspect) * float(width));
        h = width;
    }
    else
    {
        w = width;
        h = int(float(width) * aspect);
    }
    RECT cell;
    cell.left = (frame.left + frame.right) / 2 - w / 2 + 1;
    cell.top = (frame.top + frame.bottom) / 2 - h / 2 + 1;
    cell.right = cell.left + w;
    cell.bottom = cell.top + h;
    return cell;
}

void COptionsThumbnailAppearance::InvalidatePreview()
{
    CWnd* frame = GetDlgItem(kPreviewFrame);
    if (!frame)
        return;
    RECT r;
    frame->GetWindowRect(&r);
    ScreenToClient(&r);
    ::InflateRect(&r, kPreviewMargin, kPreviewMargin);
    InvalidateRect(&r, TRUE);
}

void COptionsThumbnailAppearance::DrawPreview(HDC dc)
{
    CWnd* frame = GetDlgItem(kPreviewFrame);
    if (!frame)
        return;
    RECT r;
    frame->GetWindowRect(&r);
    ScreenToClient(&r);
    const RECT cell = PreviewCell(r, m_aspect);
    RECT outer = cell;
    ::InflateRect(&outer, 2, 2);
    // A soft shadow below and to the right, fading over its depth.
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    for (int k = 0; k < kShadowDepth; ++k)
    {
        const COLORREF shade = Blend(face, kShadowAlpha * (kShadowDepth - k) / kShadowDepth);
        HBRUSH brush = ::CreateSolidBrush(shade);
        const RECT right{outer.right + k, outer.top + kShadowDepth, outer.right + k + 1, outer.bottom + k + 1};
        const RECT bottom{outer.left + kShadowDepth, outer.bottom + k, outer.right + k, outer.bottom + k + 1};
        ::FillRect(dc, &right, brush);
        ::FillRect(dc, &bottom, brush);
        ::DeleteObject(brush);
    }
    HBRUSH frameBrush = ::CreateSolidBrush(::GetSysColor(COLOR_WINDOWFRAME));
    ::FrameRect(dc, &outer, frameBrush);
    RECT inner = outer;
    ::InflateRect(&inner, -1, -1);
    HBRUSH window = ::CreateSolidBrush(::GetSysColor(COLOR_WINDOW));
    ::FillRect(dc, &inner, window);
    ::DeleteObject(window);
    RECT ring = cell;
    ::InflateRect(&ring, 1, 1);
    ::FrameRect(dc, &ring, frameBrush);
    ::DeleteObject(frameBrush);
}

void COptionsThumbnailAppearance::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CBufferMemDC buffer(&paint, client, ::GetSysColor(COLOR_BTNFACE));
    DrawPreview(buffer.GetSafeHdc());
}

LRESULT COptionsThumbnailAppearance::OnPrintClient(WPARAM dc, LPARAM)
{
    HDC target = reinterpret_cast<HDC>(dc);
    RECT client;
    GetClientRect(&client);
    HBRUSH face = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    ::FillRect(target, &client, face);
    ::DeleteObject(face);
    DrawPreview(target);
    return 0;
}

// ---- handlers ---------------------------------------------------------------------------------------

void COptionsThumbnailAppearance::Enable(int id, BOOL on)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(on);
}

void COptionsThumbnailAppearance::ShowPreset()
{
    CheckDlgButton(kFreeRatio, CheckState(m_preset == kPresetFree));
    CheckDlgButton(kPortraitPreset, CheckState(m_preset == kPresetPortrait));
    CheckDlgButton(kLandscapePreset, CheckState(m_preset == kPresetLandscape));
}

void COptionsThumbnailAppearance::SetSpacingSlider(int position)
{
    SendDlgItemMessage(kSpacingSlider, TBM_SETRANGE, FALSE, MAKELPARAM(kSpacingMin, kSpacingMax));
    SendDlgItemMessage(kSpacingSlider, TBM_SETLINESIZE, 0, 1);
    SendDlgItemMessage(kSpacingSlider, TBM_SETPAGESIZE, 0, kSpacingPage);
    SendDlgItemMessage(kSpacingSlider, TBM_SETPOS, TRUE, position);
}

void COptionsThumbnailAppearance::ChoosePreset(float aspect, int position)
{
    if (CWnd* standard = GetDlgItem(kStandardStyle); standard && !standard->IsWindowEnabled())
        standard->EnableWindow(TRUE);
    m_aspect = aspect;
    SendDlgItemMessage(kAspectSlider, TBM_SETPOS, TRUE, position);
    UpdateRatioText();
    InvalidatePreview();
}

void COptionsThumbnailAppearance::OnPortraitPreset()
{
    m_preset = kPresetPortrait;
    ChoosePreset(kPortrait, AspectPosition(kPortrait));
}

void COptionsThumbnailAppearance::OnLandscapePreset()
{
    m_preset = kPresetLandscape;
    ChoosePreset(kLandscape, AspectPosition(kLandscape));
}

void COptionsThumbnailAppearance::OnFreeStyle()
{
    m_style = 0;
    Enable(kFreeRatio, TRUE);
    Enable(kHighQuality, TRUE);
}

void COptionsThumbnailAppearance::OnStandardStyle()
{
    Enable(kFreeRatio, FALSE);
    CheckDlgButton(kHighQuality, BST_UNCHECKED);
    Enable(kHighQuality, FALSE);
    m_highQuality = 0;
    m_style = 1;
    if (!Checked(kPortraitPreset) && !Checked(kLandscapePreset))
        ApplyStandardStyle();
}

void COptionsThumbnailAppearance::ApplyStandardStyle()
{
    m_aspect = kLandscape;
    SendDlgItemMessage(kAspectSlider, TBM_SETPOS, TRUE, AspectPosition(kLandscape));
    m_preset = kPresetLandscape;
    UpdateRatioText();
    InvalidatePreview();
    m_spacingX = m_spacingY = kDefaultSpacing;
    SetSpacingSlider(kDefaultSpacing);
    Enable(kStandardStyle, TRUE);
    m_style = 1;
    Enable(kFreeRatio, FALSE);
    ShowPreset();
    CheckRadioButton(kFreeStyle, kStandardStyle, kStandardStyle);
}

void COptionsThumbnailAppearance::OnBox(UINT id)
{
    const int on = Checked(int(id));
    switch (int(id))
    {
    case kHighQuality: m_highQuality = on; break;
    case kDropShadow: m_dropShadow = on; break;
    case kBorder: m_border = on; break;
    case kBackground: m_background = on; break;
    case kOuterBorder: m_outerBorder = on; break;
    default: break;
    }
}

void COptionsThumbnailAppearance::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    if (!bar || ::GetDlgCtrlID(bar->m_hWnd) != kAspectSlider)
        return; // the spacing slider is read when saving
    const float x = float(SendDlgItemMessage(kAspectSlider, TBM_GETPOS)) / float(kAspectScale);
    if (x == m_aspect)
        return;
    if (m_style == 1)
        m_style = 0;
    else
    {
        Enable(kFreeRatio, TRUE);
        Enable(kHighQuality, TRUE);
    }
    m_aspect = x;
    UpdateRatioText();
    InvalidatePreview();
    if (Near(x, kPortrait))
        m_preset = kPresetPortrait;
    else if (Near(x, kLandscape))
        m_preset = kPresetLandscape;
    else
        m_preset = kPresetFree;
    Enable(kStandardStyle, m_preset != kPresetFree);
    ShowPreset();
    CheckRadioButton(kFreeStyle, kStandardStyle, m_style ? kStandardStyle : kFreeStyle);
}

// ---- loading and saving ---------------------------------------------------------------------------

BOOL COptionsThumbnailAppearance::OnInitDialog()
{
    COptionsDlgTemplate::OnInitDialog();
    // The frame control only places the preview: hidden, so its background
    // does not cover what the page draws there.
    if (CWnd* frame = GetDlgItem(kPreviewFrame))
        frame->ShowWindow(SW_HIDE);
    SendDlgItemMessage(kAspectSlider, TBM_SETRANGE, TRUE, MAKELPARAM(kAspectMin, kAspectMax));
    SendDlgItemMessage(kAspectSlider, TBM_SETPOS, TRUE, AspectPosition(m_aspect));
    if (Near(m_aspect, kPortrait) || Near(m_aspect, kLandscape))
    {
        m_preset = Near(m_aspect, kPortrait) ? kPresetPortrait : kPresetLandscape;
        if (m_style == 1)
        {
            Enable(kFreeRatio, FALSE);
            Enable(kHighQuality, FALSE);
            m_highQuality = 0;
        }
    }
    else
    {
        m_preset = kPresetFree;
        if (m_style == 1)
        {
            m_style = 0;
            Enable(kStandardStyle, FALSE);
        }
    }
    UpdateRatioText();
    ShowPreset();
    CheckRadioButton(kFreeStyle, kStandardStyle, m_style ? kStandardStyle : kFreeStyle);
    CheckDlgButton(kHighQuality, CheckState(m_highQuality));
    return TRUE;
}

void COptionsThumbnailAppearance::LoadOptions()
{
    {
        auto thumbnails = m_options->GetThumbnailOptions();
        auto guard = thumbnails.Lock();
        m_aspect = m_loadedAspect = guard->aspect;
        m_style = m_loadedStyle = guard->showThumbStyle;
        m_border = m_loadedBorder = guard->showThumbBorder;
        m_dropShadow = m_loadedDropShadow = guard->showDropShadow;
        m_background = m_loadedBackground = guard->showThumbBackground;
        m_outerBorder = m_loadedOuterBorder = guard->showOuterBorder;
        m_spacingX = m_loadedSpacingX = guard->spacingX;
        m_spacingY = m_loadedSpacingY = guard->spacingY;
        m_highQuality = m_loadedHighQuality = guard->highQualityScaling;
    }
    Enable(kStandardStyle, Near(m_aspect, kPortrait) || Near(m_aspect, kLandscape));
    CheckDlgButton(kBorder, CheckState(m_border));
    CheckDlgButton(kDropShadow, CheckState(m_dropShadow));
    CheckDlgButton(kBackground, CheckState(m_background));
    CheckDlgButton(kOuterBorder, CheckState(m_outerBorder));
    SetSpacingSlider(m_spacingY);
    CheckDlgButton(kHighQuality, CheckState(m_highQuality));
}

void COptionsThumbnailAppearance::SaveOptions()
{
    m_spacingX = m_spacingY = int(SendDlgItemMessage(kSpacingSlider, TBM_GETPOS));
    auto thumbnails = m_options->GetThumbnailOptions();
    auto guard = thumbnails.Lock();
    if (m_aspect != m_loadedAspect)
    {
        guard->aspect = m_aspect;
        SetModified();
    }
    if (m_style != m_loadedStyle)
    {
        guard->showThumbStyle = m_style;
        SetModified();
    }
    if (m_border != m_loadedBorder)
    {
        guard->showThumbBorder = m_border;
        SetModified();
    }
    if (m_background != m_loadedBackground)
    {
        guard->showThumbBackground = m_background;
        SetModified();
    }
    if (m_outerBorder != m_loadedOuterBorder)
    {
        guard->showOuterBorder = m_outerBorder;
        SetModified();
    }
    if (m_dropShadow != m_loadedDropShadow)
    {
        guard->showDropShadow = m_dropShadow;
        SetModified();
    }
    if (m_spacingY != m_loadedSpacingY)
    {
        guard->spacingX = m_spacingX;
        guard->spacingY = m_spacingY;
        SetModified();
    }
    if (m_highQuality != m_loadedHighQuality)
    {
        guard->highQualityScaling = m_highQuality;
        SetModified();
    }
}

void COptionsThumbnailAppearance::SetDefaults()
{
    m_aspect = kLandscape;
    m_dropShadow = m_background = 1;
    m_border = m_outerBorder = m_highQuality = 0;
    SendDlgItemMessage(kAspectSlider, TBM_SETPOS, TRUE, AspectPosition(kLandscape));
    m_preset = kPresetLandscape;
    UpdateRatioText();
    InvalidatePreview();
    m_spacingX = m_spacingY = kDefaultSpacing;
    SetSpacingSlider(kDefaultSpacing);
    m_style = 0;
    Enable(kStandardStyle, TRUE);
    ShowPreset();
    CheckRadioButton(kFreeStyle, kStandardStyle, kFreeStyle);
    CheckDlgButton(kBorder, BST_UNCHECKED);
    CheckDlgButton(kDropShadow, BST_CHECKED);
    CheckDlgButton(kBackground, BST_CHECKED);
    CheckDlgButton(kOuterBorder, BST_UNCHECKED);
    CheckDlgButton(kHighQuality, BST_UNCHECKED);
}
