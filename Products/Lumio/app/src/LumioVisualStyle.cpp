#include "Products/Lumio/app/LumioVisualStyle.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/dock/DockingControlBar.h"
#include "Platform/dock/StatusBar.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Products/Lumio/app/LumioMenuBar.h"
#include "Products/Lumio/app/LumioToolBar.h"

namespace
{
constexpr int kPaletteBits = 8;      // displays of this depth or less paint the kit's way
constexpr int kFullColourBits = 25;  // from here the task images keep an alpha channel
constexpr int kTrueColourBits = 24;
constexpr int kTaskImageSize = 16;
constexpr int kTaskImageCount = 2;
constexpr int kMenuBorderDarkScheme = 3;
constexpr int kPressedPercent = 90;  // a pressed button's gradient, darkened
constexpr COLORREF kCustomizeFrame = RGB(0, 255, 255); // the kit's 0xFFFF00
// The frame of a checked button and the menu shadow's alpha: the value 255.
constexpr COLORREF kCheckedBorder = 255;
constexpr int kOpaqueLevel = 255;

int ScreenCaps(int index)
{
    HDC screen = GetDC(nullptr);
    const int value = GetDeviceCaps(screen, index);
    ReleaseDC(nullptr, screen);
    return value;
}

// A bar along the top or bottom of its frame is wider than high.
bool IsHorizontalBar(const CRect& client) { return client.Width() >= client.Height(); }
} // namespace

CLumioVisualStyle::CLumioVisualStyle()
{
    framePen = CreatePen(PS_SOLID, 1, GetSchemeColor<142>());
}

CLumioVisualStyle::~CLumioVisualStyle()
{
    if (framePen)
        DeleteObject(framePen);
    if (taskImages)
        ImageList_Destroy(taskImages);
}

std::unique_ptr<CBCGPVisualManager> CLumioVisualStyle::Make() { return std::make_unique<CLumioVisualStyle>(); }

void CLumioVisualStyle::OnUpdateSystemColors()
{
    CBCGPVisualManager::OnUpdateSystemColors();
    LoadTaskImages();
    Colors& c = m_colors;
    c.barGradientFirst = GetSchemeColor<126>();
    c.barGradientSecond = GetSchemeColor<125>();
    c.statusBarFill = GetSchemeColor<143>();
    c.editFrame = GetSchemeColor<0>();
    c.taskText = GetSchemeColor<1>();
    c.highlightFirst = GetSchemeColor<129>();
    c.highlightSecond = GetSchemeColor<130>();
    c.taskCaptionFirst = GetSchemeColor<100>();
    c.taskCaptionSecond = GetSchemeColor<101>();
    c.taskGroupBorder = GetSchemeColor<98>();
    c.taskSpecialCaptionFirst = GetSchemeColor<95>();
    c.taskSpecialCaptionSecond = GetSchemeColor<96>();
    c.taskGroupBack = GetSchemeColor<99>();
    c.customizeFrame = kCustomizeFrame;
    c.toolBoxFirst = GetSchemeColor<145>();
    c.toolBoxSecond = GetSchemeColor<144>();
    c.barFace = GetSchemeColor<2>();
    c.separator = GetSchemeColor<132>();
    c.captionText = GetSchemeColor<123>();
    c.plainTaskText = GetSchemeColor<124>();
    c.menuLight = GetSchemeColor<120>();
    c.menuRarelyUsed = GetSchemeColor<121>();
    c.menuBorder = GetSchemeColor<119>();
    c.menuButtonFrame = GetSchemeColor<119>();
    c.popupMenuBack = GetSchemeColor<118>();
    if (framePen)
        DeleteObject(framePen);
    framePen = CreatePen(PS_SOLID, 1, GetSchemeColor<142>());
    c.menuHighlightFirst = GetSchemeColor<129>();
    c.menuHighlightSecond = GetSchemeColor<130>();
    c.menuHighlightBorder = GetSchemeColor<131>();
    c.menuShadowBase = GetSchemeColor<3>();
    c.checkedBorder = kCheckedBorder;
    c.menuShadowAlpha = kOpaqueLevel;
    c.menuImageAlpha = kOpaqueLevel;
}

void CLumioVisualStyle::LoadTaskImages()
{
    if (taskImages)
        ImageList_Destroy(taskImages);
    taskImages = nullptr;
    const bool dark = GetCurrentColorScheme() == kColorSchemeDark;
    const bool large = ScreenCaps(LOGPIXELSX) >= kLargeScreenDpi;
    taskImagesResource = large ? (dark ? kTaskImagesDarkLarge : kTaskImagesLightLarge)
                               : (dark ? kTaskImagesDark : kTaskImagesLight);
    const int bits = ScreenCaps(BITSPIXEL);
    const UINT colour = bits >= kFullColourBits ? ILC_COLOR32 : bits == kTrueColourBits ? ILC_COLOR24 : ILC_COLOR16;
    taskImages = ImageList_Create(kTaskImageSize, kTaskImageSize, colour | ILC_MASK, kTaskImageCount, 0);
    if (HBITMAP bitmap = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(taskImagesResource)))
    {
        ImageList_AddMasked(taskImages, bitmap, kImageKey);
        DeleteObject(bitmap);
    }
}

void CLumioVisualStyle::OnFillBarBackground(CDC* dc, CWnd* bar, CRect client, CRect clip, BOOL ncArea)
{
    if (ncArea && dynamic_cast<CBCGPDockingControlBar*>(bar))
    {
        dc->FillSolidRect(&client, GetSchemeColor<73>());
        return;
    }
    if (auto* tools = dynamic_cast<CLumioToolBar*>(bar); tools && tools->UsesStyleColor())
    {
        FillBarBackground(dc, bar, client, clip, tools->GetBackColor());
        return;
    }
    if (auto* menu = dynamic_cast<CLumioMenuBar*>(bar); menu && menu->UsesStyleColor())
    {
        // A style without a colour of its own (-1) gets the plain fill.
        FillBarBackground(dc, bar, client, clip, menu->GetBackColor());
        return;
    }
    FillBarBackground(dc, bar, client, clip);
}

void CLumioVisualStyle::FillBarBackground(CDC* dc, CWnd* bar, CRect client, CRect clip, COLORREF solid)
{
    if (dc->GetDeviceCaps(BITSPIXEL) <= kPaletteBits)
    {
        CBCGPVisualManager::OnFillBarBackground(dc, bar, client, clip);
        return;
    }
    if (dynamic_cast<CBCGPStatusBar*>(bar))
    {
        dc->FillSolidRect(&client, GetSchemeColor<143>());
        return;
    }
    const bool isBar = dynamic_cast<CBCGPToolBar*>(bar) != nullptr;
    if (!isBar)
    {
        dc->FillSolidRect(&client, GetSchemeColor<2>());
        return;
    }
    CBCGPDrawManager draw(*dc);
    if (solid != CLR_INVALID)
        draw.FillGradient(client, solid, solid, TRUE);
    else if (IsHorizontalBar(client))
        draw.FillGradient(client, GetSchemeColor<126>(), GetSchemeColor<125>(), TRUE);
    else
        draw.FillGradient(client, GetSchemeColor<125>(), GetSchemeColor<126>(), FALSE);
}

void CLumioVisualStyle::OnFillButtonInterior(CDC* dc, CBCGPToolbarButton* button, CRect rect, BCGBUTTON_STATE state)
{
    if (state == ButtonsIsRegular || IsCustomizeMode())
        return;
    COLORREF first = GetSchemeColor<129>();
    COLORREF second = GetSchemeColor<130>();
    const UINT style = button ? button->m_nStyle : 0;
    if (style & TBBS_PRESSED)
    {
        first = DarkenColor(first, kPressedPercent);
        second = DarkenColor(second, kPressedPercent);
    }
    if (!(style & TBBS_CHECKED))
        rect.DeflateRect(1, 1);
    else if (state == ButtonsIsHighlighted)
    {
        first = DarkenColor(first, kPressedPercent);
        second = DarkenColor(second, kPressedPercent);
    }
    CBCGPDrawManager(*dc).FillGradient(rect, first, second, TRUE);
}

void CLumioVisualStyle::OnDrawButtonBorder(CDC* dc, CBCGPToolbarButton* /*button*/, CRect rect, BCGBUTTON_STATE state)
{
    if (state == ButtonsIsRegular)
        return;
    rect.right -= 1;
    rect.bottom -= 1;
    const COLORREF frame = state == ButtonsIsChecked ? m_colors.checkedBorder : GetSchemeColor<73>();
    CPen pen(PS_SOLID, 1, frame);
    CPen* oldPen = dc->SelectObject(&pen);
    HGDIOBJ oldBrush = dc->SelectObject(GetStockObject(NULL_BRUSH));
    dc->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

void CLumioVisualStyle::OnDrawSeparator(CDC* dc, CWnd* /*bar*/, CRect rect, BOOL horizontal)
{
    CPen pen(PS_SOLID, 1, GetSchemeColor<73>());
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(rect.left, rect.top);
    if (horizontal)
        dc->LineTo(rect.left, rect.bottom);
    else
        dc->LineTo(rect.right, rect.top);
    dc->SelectObject(old);
}

COLORREF CLumioVisualStyle::GetToolbarButtonTextColor(CBCGPToolbarButton* button, BCGBUTTON_STATE /*state*/)
{
    const bool disabled = button && (button->m_nStyle & TBBS_DISABLED);
    return disabled ? GetSchemeColor<124>() : GetSchemeColor<123>();
}

void CLumioVisualStyle::OnDrawStatusBarPaneBorder(CDC* dc, CWnd* /*bar*/, CRect rect, UINT /*id*/, UINT /*style*/)
{
    dc->Draw3dRect(&rect, GetSchemeColor<132>(), GetSchemeColor<132>());
}

COLORREF CLumioVisualStyle::OnDrawPaneCaption(CDC* dc, CWnd* /*pane*/, CRect rect, BOOL active)
{
    CRect inner = rect;
    inner.left += 2;
    inner.top += 2;
    inner.bottom -= 1;
    if (active)
        CBCGPDrawManager(*dc).FillGradient(inner, GetSchemeColor<65>(), GetSchemeColor<66>(), TRUE);
    else
        CBCGPDrawManager(*dc).FillGradient(inner, GetSchemeColor<68>(), GetSchemeColor<69>(), TRUE);
    dc->Draw3dRect(&inner, GetSchemeColor<73>(), GetSchemeColor<73>());
    return active ? GetSchemeColor<4>() : GetSchemeColor<3>();
}

int CLumioVisualStyle::GetMenuBorderSize() const
{
    return GetCurrentColorScheme() == kColorSchemeDark ? kMenuBorderDarkScheme : CBCGPVisualManager::GetMenuBorderSize();
}

void RefreshVisualStyle() { CBCGPVisualManager::RefreshAll(); }

// ---- the tasks pane --------------------------------------------------------------------------------------------

namespace
{
COLORREF Own(COLORREF color, COLORREF fallback) { return color == static_cast<COLORREF>(-1) ? fallback : color; }
} // namespace

void CLumioVisualStyle::OnDrawTasksGroupCaption(CDC* dc, const CBCGPTasksGroupInfo& group, CRect rect)
{
    if (dc->GetDeviceCaps(BITSPIXEL) <= kPaletteBits)
    {
        CBCGPVisualManager::OnDrawTasksGroupCaption(dc, group, rect);
        return;
    }
    // Seven corners: the top-left one cut in two diagonal steps (4, 2, 1 pixels).
    const POINT outline[] = {{rect.left, rect.bottom},     {rect.left, rect.top + 4},  {rect.left + 1, rect.top + 2},
                             {rect.left + 2, rect.top + 1}, {rect.left + 4, rect.top}, {rect.right, rect.top},
                             {rect.right, rect.bottom}};
    HRGN shape = CreatePolygonRgn(outline, static_cast<int>(std::size(outline)), WINDING);
    const int saved = SaveDC(dc->GetSafeHdc());
    SelectClipRgn(dc->GetSafeHdc(), shape);
    const Colors& c = m_colors;
    CBCGPDrawManager(*dc).FillGradient(rect, group.special ? c.taskSpecialCaptionFirst : c.taskCaptionFirst,
                                       group.special ? c.taskSpecialCaptionSecond : c.taskCaptionSecond);
    RestoreDC(dc->GetSafeHdc(), saved);
    DeleteObject(shape);

    int textLeft = rect.left + group.textIndent;
    if (group.canCollapse && taskImages)
    {
        ImageList_Draw(taskImages, group.collapsed ? 0 : 1, dc->GetSafeHdc(), rect.left + kTaskImageLeft,
                       rect.CenterPoint().y - kTaskImageRise, ILD_TRANSPARENT);
        textLeft += kTaskImageSize;
    }
    CFont* previous = group.font ? dc->SelectObject(group.font) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(group.hot ? Own(group.hotColor, Own(group.textColor, GetSysColor(COLOR_HOTLIGHT)))
                               : Own(group.textColor, GetSysColor(COLOR_WINDOWTEXT)));
    CRect line(textLeft, rect.top, rect.right - group.textIndent, rect.bottom);
    dc->DrawText(group.caption, -1, &line, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (previous)
        dc->SelectObject(previous);
}

void CLumioVisualStyle::OnFillTasksGroupInterior(CDC* dc, CRect rect, BOOL /*special*/)
{
    CBCGPDrawManager(*dc).FillGradient(rect, GetSchemeColor<68>(), GetSchemeColor<69>());
}

void CLumioVisualStyle::OnDrawTasksGroupAreaBorder(CDC* dc, CRect rect, BOOL /*special*/)
{
    // Left, bottom and right: the caption closes the top.
    CPen pen(PS_SOLID, 1, m_colors.taskGroupBorder);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(rect.left, rect.top);
    dc->LineTo(rect.left, rect.bottom - 1);
    dc->LineTo(rect.right - 1, rect.bottom - 1);
    dc->LineTo(rect.right - 1, rect.top - 1);
    dc->SelectObject(old);
}

void CLumioVisualStyle::OnDrawTask(CDC* dc, const CBCGPTaskInfo& task, CRect rect)
{
    if (task.separator)
    {
        CPen pen(PS_SOLID, 1, m_colors.separator);
        CPen* old = dc->SelectObject(&pen);
        dc->MoveTo(rect.left + task.textIndent, rect.CenterPoint().y);
        dc->LineTo(rect.right - task.textIndent / 2, rect.CenterPoint().y);
        dc->SelectObject(old);
        return;
    }
    COLORREF colour = m_colors.plainTaskText;
    CFont* font = task.font;
    if (task.command == 0)
        colour = Own(task.textColor, m_colors.taskText);
    else if (task.hot)
    {
        colour = Own(task.hotColor, GetSysColor(COLOR_HIGHLIGHT));
        font = task.hotFont ? task.hotFont : task.font;
    }
    CFont* previous = font ? dc->SelectObject(font) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(colour);
    CRect line = rect;
    line.left += task.textIndent;
    dc->DrawText(task.name, -1, &line,
                 (task.wrapText ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS) | DT_NOPREFIX);
    if (previous)
        dc->SelectObject(previous);
}

void CLumioVisualStyle::OnDrawTasksGroupFrame(CDC* dc, CRect rect)
{
    CBrush frame(GetSchemeColor<73>());
    dc->FrameRect(&rect, &frame);
}

COLORREF CLumioVisualStyle::GetAutoHideButtonTextColor(CWnd* /*pane*/) { return GetSchemeColor<70>(); }
