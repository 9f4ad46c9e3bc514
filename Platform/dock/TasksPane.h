// CBCGPTasksPane: the window kit's tasks pane, as far as the program uses it:
// a child window listing groups (a caption bar over a list of tasks) on page
// 0. A task is a line of text with a command id (or a separator line);
// clicking it sends WM_COMMAND
// (the id, no control) to the pane's top-level frame. Clicking a caption folds
// or unfolds its group. Groups and tasks keep the caption and text colours
// their owner sets (normal and hot: the hot colour while the pointer is over
// the caption or task). The pane scrolls vertically with a scroll bar (the
// kit's scroll buttons are not built; EnableScrollButtons only records the
// choice) and reports a minimum size to the layout that docks it. The visual
// manager paints each group's caption, interior, border, tasks and frame.
//
//     CBCGPTasksPane pane;
//     pane.Create(u"Tasks", frame, CRect(0, 0, 200, 400), ID_TASKPANE);
//     int group = pane.AddGroup(0, u"Pictures");
//     pane.AddTask(group, u"Rotate right", /*nTaskIcon=*/0, ID_ROTATECW);
//     pane.RecalcLayout();
//
// Group and task indexes are positions: removing every group of page 0
// starts the numbering again. User-interface thread only.
#pragma once

#include "Platform/mfc/Geometry.h"
#include "Platform/mfc/String.h"
#include "Platform/mfc/Wnd.h"

#include <memory>
#include <vector>

class CBCGPTasksPane : public CWnd
{
    DECLARE_MESSAGE_MAP()
public:
    // A colour argument of this value keeps the pane's default.
    static constexpr COLORREF kDefaultColor = static_cast<COLORREF>(-1);
    // Heights in pixels of a caption bar and a task line; the gap between
    // groups and the pane's side margin.
    static constexpr int kCaptionHeight = 25;
    static constexpr int kTaskHeight = 20;
    static constexpr int kGroupGap = 10;
    static constexpr int kMargin = 8;

    CBCGPTasksPane();
    ~CBCGPTasksPane() override;

    BOOL Create(LPCWSTR caption, CWnd* parent, const RECT& rect, UINT id,
                DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL);

    // Page 0 only: another page answers -1. The group's index, or -1.
    int AddGroup(int nPageIdx, LPCWSTR lpszGroupName, BOOL bBottomLocation = FALSE, BOOL bSpecial = FALSE,
                 HICON hIcon = nullptr);
    void RemoveAllGroups(int nPageIdx = 0);
    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
    CString GetGroupCaption(int nGroup) const;
    void SetGroupCaptionTextColor(int nGroup, COLORREF color, COLORREF colorHot = kDefaultColor);
    BOOL CollapseGroup(int nGroup, BOOL bCollapse = TRUE);
    BOOL IsGroupCollapsed(int nGroup) const;

    // A special group is painted in the visual manager's special colours.
    BOOL IsGroupSpecial(int nGroup) const;
    // A line between tasks; its index in the group, or -1.
    int AddSeparator(int nGroup);
    // Task texts broken into words instead of cut with an ellipsis.
    void SetWrapTasks(BOOL bWrap = TRUE) { m_wrapTasks = bWrap; }
    // Whether a click on a caption folds its group.
    void EnableGroupCollapse(BOOL bEnable = TRUE) { m_canCollapse = bEnable; }
    // The task's index in its group, or -1 for a missing group.
    int AddTask(int nGroup, LPCWSTR lpszTaskName, int nTaskIcon = -1, UINT uiCommandID = 0, DWORD_PTR dwUserData = 0);
    int GetTaskCount(int nGroup) const;
    CString GetTaskName(int nGroup, int nTask) const;
    UINT GetTaskCommand(int nGroup, int nTask) const;
    void SetTaskTextColor(int nGroup, int nTask, COLORREF color, COLORREF colorHot = kDefaultColor);

    void EnableScrollButtons(BOOL bEnable = TRUE) { m_scrollButtons = bEnable; }
    BOOL AreScrollButtonsEnabled() const { return m_scrollButtons; }
    void SetTasksIconSize(int cx, int cy);
    CSize GetTasksIconSize() const { return m_iconSize; }

    // Lays the groups out again (after adding, removing or folding) and,
    // when asked, repaints.
    virtual void RecalcLayout(BOOL bRedraw = TRUE);
    // The space left and right of the groups and above the first (kMargin
    // by default); a pane that centres a column sets them before laying out.
    void SetHorzMargin(int margin) { m_horzMargin = margin; }
    void SetVertMargin(int margin) { m_vertMargin = margin; }
    // A disabled task is drawn as such and does nothing when clicked.
    void EnableTask(int nGroup, int nTask, BOOL bEnable = TRUE);
    BOOL IsTaskEnabled(int nGroup, int nTask) const;
    BOOL IsTaskSeparator(int nGroup, int nTask) const;
    // The caption or task under the pointer (task -1 for a caption); false when none.
    BOOL GetHotTask(int* nGroup, int* nTask) const;
    // The smallest size the docking layout may give the pane.
    virtual void GetMinSize(CSize& size) const;
    // A task was clicked: sends WM_COMMAND with its id to the frame.
    virtual void OnClickTask(int nGroup, int nTask, UINT uiCommandID, DWORD_PTR dwUserData);

    // Where a caption or a task lies in the client area as last laid out
    // (empty for a task of a folded group or a missing one).
    CRect GetGroupCaptionRect(int nGroup) const;
    CRect GetTaskRect(int nGroup, int nTask) const;
    int GetScrollPosition() const { return m_scrollPos; }
    // The total height of the laid-out groups.
    int GetContentHeight() const { return m_contentHeight; }

protected:
    // Paints the whole client area (the kit's look by default).
    virtual void DrawPane(CDC& dc, const CRect& client) { Draw(dc, client); }
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);

private:
    struct Task
    {
        CString name;
        int icon = -1;
        UINT command = 0;
        DWORD_PTR data = 0;
        COLORREF color = kDefaultColor;
        COLORREF hotColor = kDefaultColor;
        BOOL separator = FALSE;
        BOOL enabled = TRUE;
        CRect rect;
    };
    struct Group
    {
        CString caption;
        BOOL special = FALSE;
        BOOL collapsed = FALSE;
        COLORREF color = kDefaultColor;
        COLORREF hotColor = kDefaultColor;
        CRect captionRect;
        std::vector<Task> tasks;
    };
    // What lies under a client point: a caption (task -1) or a task.
    struct Hit
    {
        int group = -1;
        int task = -1;
        bool operator==(const Hit&) const = default;
    };
    Hit HitTest(CPoint point) const;
    void SetHot(Hit hit);
    void UpdateScrollBar();
    void ScrollTo(int position);
    void Draw(CDC& dc, const CRect& client);

    std::vector<Group> m_groups;
    BOOL m_scrollButtons = TRUE;
    BOOL m_wrapTasks = FALSE;
    BOOL m_canCollapse = TRUE;
    CSize m_iconSize{16, 16};
    int m_scrollPos = 0;
    int m_contentHeight = 0;
    int m_horzMargin = kMargin;
    int m_vertMargin = kMargin;
    Hit m_hot;
    Hit m_pressed;
    BOOL m_tracking = FALSE;
};
