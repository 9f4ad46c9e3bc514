#include "Platform/dock/VisualManager.h"

#include "Platform/dock/StatusBar.h"
#include "Platform/dock/ToolBar.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <set>

namespace
{
// The instance and the window list outlive static destruction: the manager
// holds objects of the window layer, whose own tables may already be gone
// when the process ends.
std::unique_ptr<CBCGPVisualManager>& Instance()
{
    static auto* instance = new std::unique_ptr<CBCGPVisualManager>;
    return *instance;
}

CBCGPVisualManager::Factory& DefaultFactory()
{
    static CBCGPVisualManager::Factory factory = nullptr;
    return factory;
}

std::set<HWND>& KitWindows()
{
    static auto* windows = new std::set<HWND>;
    return *windows;
}

COLOR16 Channel(BYTE value) { return static_cast<COLOR16>(value << 8); }

} // namespace

BOOL CBCGPVisualManager::s_customizeMode = FALSE;

COLORREF BlendColor(COLORREF a, COLORREF b, int percentOfB)
{
    auto mix = [&](int x, int y) { return static_cast<BYTE>((x * (100 - percentOfB) + y * percentOfB) / 100); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}


COLORREF DarkenColor(COLORREF color, int percent)
{
    auto scale = [percent](int channel) { return static_cast<BYTE>(channel * percent / 100); };
    return RGB(scale(GetRValue(color)), scale(GetGValue(color)), scale(GetBValue(color)));
}

void CBCGPDrawManager::FillGradient(const RECT& rect, COLORREF first, COLORREF second, BOOL alongHeight)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    TRIVERTEX vertices[2] = {
        {rect.left, rect.top, Channel(GetRValue(first)), Channel(GetGValue(first)), Channel(GetBValue(first)), 0},
        {rect.right, rect.bottom, Channel(GetRValue(second)), Channel(GetGValue(second)), Channel(GetBValue(second)), 0},
    };
    GRADIENT_RECT mesh{0, 1};
    m_dc.GradientFill(vertices, 2, &mesh, 1, alongHeight ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

CBCGPVisualManager::CBCGPVisualManager() = default;
CBCGPVisualManager::~CBCGPVisualManager() = default;

CBCGPVisualManager* CBCGPVisualManager::GetInstance()
{
    auto& instance = Instance();
    if (!instance)
    {
        instance = DefaultFactory() ? DefaultFactory()() : std::make_unique<CBCGPVisualManager>();
        if (!instance)
            instance = std::make_unique<CBCGPVisualManager>();
        instance->OnUpdateSystemColors();
    }
    return instance.get();
}

void CBCGPVisualManager::SetDefaultManager(Factory factory)
{
    DefaultFactory() = factory;
    Instance().reset();
    for (HWND window : KitWindows())
        InvalidateRect(window, nullptr, TRUE);
}

void CBCGPVisualManager::DestroyInstance() { Instance().reset(); }

void CBCGPVisualManager::RefreshAll()
{
    GetInstance()->OnUpdateSystemColors();
    for (HWND window : KitWindows())
        InvalidateRect(window, nullptr, TRUE);
}

void CBCGPVisualManager::AddKitWindow(HWND hwnd)
{
    if (hwnd)
        KitWindows().insert(hwnd);
}

void CBCGPVisualManager::RemoveKitWindow(HWND hwnd) { KitWindows().erase(hwnd); }

void CBCGPVisualManager::OnUpdateSystemColors()
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    Colors c;
    c.barFace = face;
    c.barGradientFirst = BlendColor(face, light, 50);
    c.barGradientSecond = face;
    c.statusBarFill = face;
    c.editFrame = shadow;
    c.taskText = GetSysColor(COLOR_WINDOWTEXT);
    c.highlightFirst = BlendColor(window, highlight, 25);
    c.highlightSecond = BlendColor(window, highlight, 40);
    c.taskCaptionFirst = BlendColor(window, GetSysColor(COLOR_ACTIVECAPTION), 40);
    c.taskCaptionSecond = c.taskCaptionFirst;
    c.taskGroupBorder = shadow;
    c.taskSpecialCaptionFirst = GetSysColor(COLOR_ACTIVECAPTION);
    c.taskSpecialCaptionSecond = c.taskSpecialCaptionFirst;
    c.taskGroupBack = window;
    c.customizeFrame = GetSysColor(COLOR_BTNTEXT);
    c.toolBoxFirst = face;
    c.toolBoxSecond = face;
    c.separator = shadow;
    c.captionText = GetSysColor(COLOR_BTNTEXT);
    c.plainTaskText = GetSysColor(COLOR_WINDOWTEXT);
    c.menuLight = window;
    c.menuRarelyUsed = face;
    c.menuBorder = shadow;
    c.menuButtonFrame = shadow;
    c.popupMenuBack = GetSysColor(COLOR_MENU);
    c.menuHighlightFirst = highlight;
    c.menuHighlightSecond = highlight;
    c.menuHighlightBorder = highlight;
    c.menuShadowBase = shadow;
    c.checkedBorder = GetSysColor(COLOR_HIGHLIGHT);
    c.menuShadowAlpha = 0;
    c.menuImageAlpha = 0;
    m_colors = c;
}

void CBCGPVisualManager::OnFillBarBackground(CDC* dc, CWnd* bar, CRect client, CRect /*clip*/, BOOL /*ncArea*/)
{
    const bool status = dynamic_cast<CBCGPStatusBar*>(bar) != nullptr;
    dc->FillSolidRect(&client, status ? m_colors.statusBarFill : m_colors.barFace);
}

void CBCGPVisualManager::OnFillButtonInterior(CDC* dc, CBCGPToolbarButton* /*button*/, CRect rect,
                                              BCGBUTTON_STATE state)
{
    if (state == ButtonsIsRegular || IsCustomizeMode())
        return;
    rect.DeflateRect(1, 1);
    dc->FillSolidRect(&rect, state == ButtonsIsPressed ? m_colors.highlightSecond : m_colors.highlightFirst);
}

void CBCGPVisualManager::OnDrawButtonBorder(CDC* dc, CBCGPToolbarButton* /*button*/, CRect rect,
                                            BCGBUTTON_STATE state)
{
    if (state == ButtonsIsRegular)
        return;
    const COLORREF topLeft = GetSysColor(state == ButtonsIsHighlighted ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
    const COLORREF bottomRight = GetSysColor(state == ButtonsIsHighlighted ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
    dc->Draw3dRect(&rect, topLeft, bottomRight);
}

void CBCGPVisualManager::OnDrawSeparator(CDC* dc, CWnd* /*bar*/, CRect rect, BOOL horizontal)
{
    CPen pen(PS_SOLID, 1, m_colors.separator);
    CPen* old = dc->SelectObject(&pen);
    if (horizontal)
    {
        const int x = (rect.left + rect.right) / 2;
        dc->MoveTo(x, rect.top + 2);
        dc->LineTo(x, rect.bottom - 2);
    }
    else
    {
        const int y = (rect.top + rect.bottom) / 2;
        dc->MoveTo(rect.left + 2, y);
        dc->LineTo(rect.right - 2, y);
    }
    dc->SelectObject(old);
}

COLORREF CBCGPVisualManager::GetToolbarButtonTextColor(CBCGPToolbarButton* button, BCGBUTTON_STATE /*state*/)
{
    const bool disabled = button && (button->m_nStyle & TBBS_DISABLED);
    return GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
}

void CBCGPVisualManager::OnDrawStatusBarPaneBorder(CDC* dc, CWnd* /*bar*/, CRect rect, UINT /*id*/, UINT /*style*/)
{
    dc->Draw3dRect(&rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

COLORREF CBCGPVisualManager::OnDrawPaneCaption(CDC* dc, CWnd* /*pane*/, CRect rect, BOOL active)
{
    dc->FillSolidRect(&rect, active ? GetSysColor(COLOR_ACTIVECAPTION) : m_colors.barFace);
    return active ? GetSysColor(COLOR_CAPTIONTEXT) : m_colors.captionText;
}

// ---- the tasks pane --------------------------------------------------------------------------------------------

namespace
{
COLORREF Or(COLORREF color, COLORREF fallback) { return color == static_cast<COLORREF>(-1) ? fallback : color; }
constexpr int kChevronHalf = 4; // half the width of the kit's fold chevron
} // namespace

void CBCGPVisualManager::OnDrawTasksGroupCaption(CDC* dc, const CBCGPTasksGroupInfo& group, CRect rect)
{
    const COLORREF back = BlendColor(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_ACTIVECAPTION), 40);
    dc->FillSolidRect(&rect, back);
    const COLORREF text = group.hot ? Or(group.hotColor, Or(group.textColor, GetSysColor(COLOR_HOTLIGHT)))
                                    : Or(group.textColor, GetSysColor(COLOR_WINDOWTEXT));
    CFont* previous = group.font ? dc->SelectObject(group.font) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(text);
    CRect line = rect;
    line.left += group.textIndent;
    line.right -= group.textIndent + 2 * kChevronHalf + 6;
    dc->DrawText(group.caption, -1, &line, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (previous)
        dc->SelectObject(previous);
    if (!group.canCollapse)
        return;
    // The fold chevron: pointing up while open, down while folded.
    CPen pen(PS_SOLID, 2, text);
    CPen* oldPen = dc->SelectObject(&pen);
    const int cx = rect.right - group.textIndent - kChevronHalf;
    const int cy = rect.CenterPoint().y;
    const int tip = group.collapsed ? kChevronHalf / 2 : -kChevronHalf / 2;
    dc->MoveTo(cx - kChevronHalf, cy - tip);
    dc->LineTo(cx, cy + tip);
    dc->LineTo(cx + kChevronHalf, cy - tip);
    dc->SelectObject(oldPen);
}

void CBCGPVisualManager::OnFillTasksGroupInterior(CDC* dc, CRect rect, BOOL /*special*/)
{
    dc->FillSolidRect(&rect, GetSysColor(COLOR_WINDOW));
}

void CBCGPVisualManager::OnDrawTasksGroupAreaBorder(CDC*, CRect, BOOL) {}

void CBCGPVisualManager::OnDrawTask(CDC* dc, const CBCGPTaskInfo& task, CRect rect)
{
    if (task.separator)
    {
        CPen pen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
        CPen* old = dc->SelectObject(&pen);
        dc->MoveTo(rect.left + task.textIndent, rect.CenterPoint().y);
        dc->LineTo(rect.right - 6, rect.CenterPoint().y);
        dc->SelectObject(old);
        return;
    }
    CFont* font = task.hot && task.hotFont ? task.hotFont : task.font;
    CFont* previous = font ? dc->SelectObject(font) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(task.hot ? Or(task.hotColor, Or(task.textColor, GetSysColor(COLOR_HOTLIGHT)))
                              : Or(task.textColor, GetSysColor(COLOR_WINDOWTEXT)));
    CRect line = rect;
    line.left += task.textIndent;
    line.right -= 6;
    dc->DrawText(task.name, -1, &line,
                 (task.wrapText ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS) | DT_NOPREFIX);
    if (previous)
        dc->SelectObject(previous);
}

void CBCGPVisualManager::OnDrawTasksGroupFrame(CDC*, CRect) {}

COLORREF CBCGPVisualManager::GetAutoHideButtonTextColor(CWnd* /*pane*/) { return GetSysColor(COLOR_BTNTEXT); }
