#include "Platform/dock/TasksPane.h"

#include "Platform/dock/VisualManager.h"

#include "Platform/mfc/Dc.h"
#include "Platform/mfc/GdiObject.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>

namespace
{
constexpr int kTaskIndent = 12;    // from the group's left edge to the icon
constexpr int kIconGap = 6;        // between the icon and the text
constexpr int kCaptionIndent = 10; // from the caption's left edge to its text
constexpr int kLineScroll = CBCGPTasksPane::kTaskHeight;
constexpr int kWheelDelta = 120;

} // namespace

BEGIN_MESSAGE_MAP(CBCGPTasksPane, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_MOUSEWHEEL()
ON_WM_VSCROLL()
END_MESSAGE_MAP()

CBCGPTasksPane::CBCGPTasksPane() = default;

CBCGPTasksPane::~CBCGPTasksPane()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CBCGPTasksPane::Create(LPCWSTR caption, CWnd* parent, const RECT& rect, UINT id, DWORD style)
{
    if (!CWnd::Create(nullptr, caption, style, rect, parent, id))
        return FALSE;
    RecalcLayout(FALSE);
    return TRUE;
}

// ---- groups and tasks -------------------------------------------------------------------------

int CBCGPTasksPane::AddGroup(int nPageIdx, LPCWSTR lpszGroupName, BOOL, BOOL bSpecial, HICON)
{
    if (nPageIdx != 0)
        return -1;
    Group group;
    group.caption = lpszGroupName ? lpszGroupName : u"";
    group.special = bSpecial ? TRUE : FALSE;
    m_groups.push_back(std::move(group));
    return static_cast<int>(m_groups.size()) - 1;
}

void CBCGPTasksPane::RemoveAllGroups(int nPageIdx)
{
    if (nPageIdx != 0)
        return;
    m_groups.clear();
    m_hot = m_pressed = Hit{};
    RecalcLayout(FALSE);
}

CString CBCGPTasksPane::GetGroupCaption(int nGroup) const
{
    return nGroup >= 0 && nGroup < GetGroupCount() ? m_groups[nGroup].caption : CString();
}

void CBCGPTasksPane::SetGroupCaptionTextColor(int nGroup, COLORREF color, COLORREF colorHot)
{
    if (nGroup < 0 || nGroup >= GetGroupCount())
        return;
    m_groups[nGroup].color = color;
    m_groups[nGroup].hotColor = colorHot;
}

BOOL CBCGPTasksPane::CollapseGroup(int nGroup, BOOL bCollapse)
{
    if (nGroup < 0 || nGroup >= GetGroupCount())
        return FALSE;
    m_groups[nGroup].collapsed = bCollapse ? TRUE : FALSE;
    RecalcLayout();
    return TRUE;
}

BOOL CBCGPTasksPane::IsGroupCollapsed(int nGroup) const
{
    return nGroup >= 0 && nGroup < GetGroupCount() && m_groups[nGroup].collapsed;
}

int CBCGPTasksPane::AddTask(int nGroup, LPCWSTR lpszTaskName, int nTaskIcon, UINT uiCommandID, DWORD_PTR dwUserData)
{
    if (nGroup < 0 || nGroup >= GetGroupCount())
        return -1;
    Task task;
    task.name = lpszTaskName ? lpszTaskName : u"";
    task.icon = nTaskIcon;
    task.command = uiCommandID;
    task.data = dwUserData;
    m_groups[nGroup].tasks.push_back(std::move(task));
    return static_cast<int>(m_groups[nGroup].tasks.size()) - 1;
}

BOOL CBCGPTasksPane::IsGroupSpecial(int nGroup) const
{
    return nGroup >= 0 && nGroup < GetGroupCount() && m_groups[nGroup].special;
}

int CBCGPTasksPane::AddSeparator(int nGroup)
{
    if (nGroup < 0 || nGroup >= GetGroupCount())
        return -1;
    Task task;
    task.separator = TRUE;
    m_groups[nGroup].tasks.push_back(std::move(task));
    return static_cast<int>(m_groups[nGroup].tasks.size()) - 1;
}

int CBCGPTasksPane::GetTaskCount(int nGroup) const
{
    return nGroup >= 0 && nGroup < GetGroupCount() ? static_cast<int>(m_groups[nGroup].tasks.size()) : 0;
}

CString CBCGPTasksPane::GetTaskName(int nGroup, int nTask) const
{
    return nTask >= 0 && nTask < GetTaskCount(nGroup) ? m_groups[nGroup].tasks[nTask].name : CString();
}

UINT CBCGPTasksPane::GetTaskCommand(int nGroup, int nTask) const
{
    return nTask >= 0 && nTask < GetTaskCount(nGroup) ? m_groups[nGroup].tasks[nTask].command : 0;
}

void CBCGPTasksPane::SetTaskTextColor(int nGroup, int nTask, COLORREF color, COLORREF colorHot)
{
    if (nTask < 0 || nTask >= GetTaskCount(nGroup))
        return;
    m_groups[nGroup].tasks[nTask].color = color;
    m_groups[nGroup].tasks[nTask].hotColor = colorHot;
}

void CBCGPTasksPane::SetTasksIconSize(int cx, int cy)
{
    m_iconSize = CSize(std::max(0, cx), std::max(0, cy));
    RecalcLayout(FALSE);
}

void CBCGPTasksPane::GetMinSize(CSize& size) const { size = CSize(0, 0); }

void CBCGPTasksPane::OnClickTask(int, int, UINT uiCommandID, DWORD_PTR)
{
    if (!uiCommandID)
        return;
    CWnd* frame = GetTopLevelParent();
    if (frame && frame->m_hWnd != m_hWnd)
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(uiCommandID, 0), 0);
}

// ---- layout -----------------------------------------------------------------------------------

void CBCGPTasksPane::RecalcLayout(BOOL bRedraw)
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    const int left = m_horzMargin;
    const int right = std::max(left + 1, client.Width() - m_horzMargin);
    const int taskHeight = std::max(kTaskHeight, static_cast<int>(m_iconSize.cy) + 4);
    int y = m_vertMargin;
    for (Group& group : m_groups)
    {
        group.captionRect = CRect(left, y, right, y + kCaptionHeight);
        y += kCaptionHeight;
        for (Task& task : group.tasks)
        {
            if (group.collapsed)
            {
                task.rect = CRect();
                continue;
            }
            task.rect = CRect(left, y, right, y + taskHeight);
            y += taskHeight;
        }
        if (!group.collapsed && !group.tasks.empty())
            y += kMargin / 2;
        y += kGroupGap;
    }
    m_contentHeight = m_groups.empty() ? 0 : y;
    UpdateScrollBar();
    if (bRedraw)
        Invalidate();
}

void CBCGPTasksPane::UpdateScrollBar()
{
    CRect client;
    GetClientRect(&client);
    const int limit = std::max(0, m_contentHeight - client.Height());
    m_scrollPos = std::clamp(m_scrollPos, 0, limit);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, m_contentHeight - 1),
                    static_cast<UINT>(client.Height()), m_scrollPos, 0};
    ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
}

void CBCGPTasksPane::ScrollTo(int position)
{
    CRect client;
    GetClientRect(&client);
    const int limit = std::max(0, m_contentHeight - client.Height());
    position = std::clamp(position, 0, limit);
    if (position == m_scrollPos)
        return;
    m_scrollPos = position;
    UpdateScrollBar();
    Invalidate();
}

CRect CBCGPTasksPane::GetGroupCaptionRect(int nGroup) const
{
    if (nGroup < 0 || nGroup >= GetGroupCount())
        return CRect();
    CRect r = m_groups[nGroup].captionRect;
    r.OffsetRect(0, -m_scrollPos);
    return r;
}

CRect CBCGPTasksPane::GetTaskRect(int nGroup, int nTask) const
{
    if (nTask < 0 || nTask >= GetTaskCount(nGroup) || m_groups[nGroup].collapsed)
        return CRect();
    CRect r = m_groups[nGroup].tasks[nTask].rect;
    r.OffsetRect(0, -m_scrollPos);
    return r;
}

CBCGPTasksPane::Hit CBCGPTasksPane::HitTest(CPoint point) const
{
    for (int g = 0; g < GetGroupCount(); ++g)
    {
        if (GetGroupCaptionRect(g).PtInRect(point))
            return Hit{g, -1};
        for (int t = 0; t < GetTaskCount(g); ++t)
            if (GetTaskRect(g, t).PtInRect(point))
                return Hit{g, t};
    }
    return Hit{};
}

// ---- painting ---------------------------------------------------------------------------------

void CBCGPTasksPane::Draw(CDC& dc, const CRect& client)
{
    const COLORREF background = BlendColor(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_ACTIVECAPTION), 15);
    dc.FillSolidRect(&client, background);

    LOGFONTW logFont{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof logFont, &logFont);
    CFont normal;
    normal.CreateFontIndirect(&logFont);
    LOGFONTW boldFont = logFont;
    boldFont.lfWeight = FW_BOLD;
    CFont bold;
    bold.CreateFontIndirect(&boldFont);
    LOGFONTW underlinedFont = logFont;
    underlinedFont.lfUnderline = TRUE;
    CFont underlined;
    underlined.CreateFontIndirect(&underlinedFont);
    CFont* previous = dc.SelectObject(&normal);
    dc.SetBkMode(TRANSPARENT);

    CBCGPVisualManager* manager = CBCGPVisualManager::GetInstance();
    for (int g = 0; g < GetGroupCount(); ++g)
    {
        const Group& group = m_groups[g];
        const CRect caption = GetGroupCaptionRect(g);
        CBCGPTasksGroupInfo info;
        info.caption = group.caption;
        info.special = group.special;
        info.collapsed = group.collapsed;
        info.canCollapse = m_canCollapse;
        info.hot = m_hot == Hit{g, -1};
        info.textColor = group.color;
        info.hotColor = group.hotColor;
        info.font = &bold;
        info.textIndent = kCaptionIndent;
        manager->OnDrawTasksGroupCaption(&dc, info, caption);

        if (!group.collapsed && !group.tasks.empty())
        {
            const CRect body(caption.left, caption.bottom, caption.right,
                             GetTaskRect(g, GetTaskCount(g) - 1).bottom + kMargin / 2);
            manager->OnFillTasksGroupInterior(&dc, body, group.special);
            // The border lies inside the frame of the tasks.
            manager->OnDrawTasksGroupAreaBorder(&dc, CRect(body.left + 1, body.top, body.right - 1, body.bottom - 1),
                                                group.special);
            manager->OnDrawTasksGroupFrame(&dc, body);
            for (int t = 0; t < GetTaskCount(g); ++t)
            {
                const Task& task = group.tasks[t];
                CBCGPTaskInfo line;
                line.name = task.name;
                line.command = task.command;
                line.separator = task.separator;
                line.hot = m_hot == Hit{g, t} && task.command != 0 && task.enabled;
                line.wrapText = m_wrapTasks;
                line.textColor = task.enabled ? task.color : GetSysColor(COLOR_GRAYTEXT);
                line.hotColor = task.hotColor;
                line.font = &normal;
                line.hotFont = &underlined;
                line.textIndent = kTaskIndent + m_iconSize.cx + kIconGap;
                manager->OnDrawTask(&dc, line, GetTaskRect(g, t));
            }
        }
    }
    dc.SelectObject(previous);
}

void CBCGPTasksPane::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    DrawPane(dc, client);
}

BOOL CBCGPTasksPane::OnEraseBkgnd(CDC*) { return TRUE; }

void CBCGPTasksPane::OnSize(UINT, int, int) { RecalcLayout(); }

// ---- mouse ------------------------------------------------------------------------------------

void CBCGPTasksPane::SetHot(Hit hit)
{
    if (hit == m_hot)
        return;
    m_hot = hit;
    Invalidate();
}

void CBCGPTasksPane::OnMouseMove(UINT, CPoint point)
{
    if (!m_tracking)
    {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        m_tracking = ::TrackMouseEvent(&track);
    }
    SetHot(HitTest(point));
}

void CBCGPTasksPane::OnMouseLeave()
{
    m_tracking = FALSE;
    SetHot(Hit{});
}

void CBCGPTasksPane::OnLButtonDown(UINT, CPoint point)
{
    m_pressed = HitTest(point);
    if (m_pressed.group >= 0)
        SetCapture();
}

// A second click in quick succession is a click as well.
void CBCGPTasksPane::OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }

void CBCGPTasksPane::OnLButtonUp(UINT, CPoint point)
{
    const Hit pressed = m_pressed;
    m_pressed = Hit{};
    if (GetCapture() == this)
        ReleaseCapture();
    // A press released over another caption or task does nothing.
    if (pressed.group < 0 || !(HitTest(point) == pressed))
        return;
    if (pressed.task < 0)
    {
        if (m_canCollapse)
            CollapseGroup(pressed.group, !m_groups[pressed.group].collapsed);
        return;
    }
    const Task& task = m_groups[pressed.group].tasks[pressed.task];
    if (task.enabled)
        OnClickTask(pressed.group, pressed.task, task.command, task.data);
}

void CBCGPTasksPane::EnableTask(int nGroup, int nTask, BOOL bEnable)
{
    if (nTask < 0 || nTask >= GetTaskCount(nGroup))
        return;
    BOOL& enabled = m_groups[nGroup].tasks[nTask].enabled;
    if (enabled == bEnable)
        return;
    enabled = bEnable;
    if (m_hWnd)
        Invalidate();
}

BOOL CBCGPTasksPane::IsTaskEnabled(int nGroup, int nTask) const
{
    return nTask >= 0 && nTask < GetTaskCount(nGroup) && m_groups[nGroup].tasks[nTask].enabled;
}

BOOL CBCGPTasksPane::IsTaskSeparator(int nGroup, int nTask) const
{
    return nTask >= 0 && nTask < GetTaskCount(nGroup) && m_groups[nGroup].tasks[nTask].separator;
}

BOOL CBCGPTasksPane::GetHotTask(int* nGroup, int* nTask) const
{
    *nGroup = m_hot.group;
    *nTask = m_hot.task;
    return m_hot.group >= 0;
}

BOOL CBCGPTasksPane::OnMouseWheel(UINT, short delta, CPoint)
{
    ScrollTo(m_scrollPos - delta / kWheelDelta * 3 * kLineScroll);
    return TRUE;
}

void CBCGPTasksPane::OnVScroll(UINT code, UINT, CScrollBar*)
{
    CRect client;
    GetClientRect(&client);
    switch (code)
    {
    case SB_LINEUP: ScrollTo(m_scrollPos - kLineScroll); break;
    case SB_LINEDOWN: ScrollTo(m_scrollPos + kLineScroll); break;
    case SB_PAGEUP: ScrollTo(m_scrollPos - client.Height()); break;
    case SB_PAGEDOWN: ScrollTo(m_scrollPos + client.Height()); break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(m_contentHeight); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
    {
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        ::GetScrollInfo(m_hWnd, SB_VERT, &info);
        ScrollTo(info.nTrackPos);
        break;
    }
    default: break;
    }
}
