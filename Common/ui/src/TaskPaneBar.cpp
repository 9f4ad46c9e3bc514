/*
 * Shows one state of the task pane store at a time as groups and tasks of the pane control. The
 * constructor loads the store, SetState builds the control's groups from it, and the folds the
 * user makes are copied back before those groups go. The destructor then has the store written to
 * its file.
 */
#include "Common/ui/TaskPaneBar.h"

#include "Common/ui/ColorScheme.h"

BEGIN_MESSAGE_MAP(CTaskPaneBar, CBCGPTasksPane)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CTaskPaneBar::CTaskPaneBar()
{
    m_states.Load();
    m_currentState = kTaskPaneNoState;
    EnableScrollButtons(FALSE);
    SetTasksIconSize(kTaskIconSize, kTaskIconSize);
}

CTaskPaneBar::~CTaskPaneBar()
{
    // The window has to go while the store is still filled: OnDestroy copies the folds into it,
    // and Save then writes them.
    if (m_hWnd)
        DestroyWindow();
    m_states.Save();
    m_states.RemoveAllStates();
}

void CTaskPaneBar::GetMinSize(CSize& size) const { size = CSize(kMinimumSize, kMinimumSize); }

int CTaskPaneBar::OnCreate(LPCREATESTRUCTW create) { return CBCGPTasksPane::OnCreate(create) == -1 ? -1 : 0; }

void CTaskPaneBar::OnDestroy()
{
    SaveCollapsedFlags();
    RemoveAllGroups(0);
    CBCGPTasksPane::OnDestroy();
}

void CTaskPaneBar::OnSysColorChange()
{
    // The user's folds go to the store first, or showing the state again
    // would lose them.
    SaveCollapsedFlags();
    // Without this reset SetState would return early, as the index is the one already shown.
    const int shown = m_currentState;
    m_currentState = kTaskPaneNoState;
    SetState(shown);
    CBCGPTasksPane::OnSysColorChange();
}

void CTaskPaneBar::SaveCollapsedFlags()
{
    CTaskPaneState* state = m_states.GetState(m_currentState);
    if (!state)
        return;
    for (int g = 0; g < state->GetGroupCount(); ++g)
    {
        CTaskPaneStateGroup* group = state->GetGroup(g);
        // A number outside the control's present groups leaves the stored flag as it is.
        if (group->kitGroup >= 0 && group->kitGroup < GetGroupCount())
            group->collapsed = IsGroupCollapsed(group->kitGroup);
    }
}

// A call on a hidden bar is dropped, not kept for later. An index without a state clears the pane
// and still becomes the current one.
void CTaskPaneBar::SetState(int index)
{
    if (!m_hWnd || !IsWindowVisible() || index == m_currentState)
        return;
    // Reads the old state's folds from the control, so it must run before the index changes and
    // the groups go.
    SaveCollapsedFlags();
    m_currentState = index;
    RemoveAllGroups(0);
    if (CTaskPaneState* state = m_states.GetState(index))
        for (int g = 0; g < state->GetGroupCount(); ++g)
        {
            CTaskPaneStateGroup* group = state->GetGroup(g);
            group->kitGroup = AddGroup(0, group->caption, /*bBottomLocation=*/FALSE, /*bSpecial=*/FALSE,
                                       /*hIcon=*/nullptr);
            SetGroupCaptionTextColor(group->kitGroup, GetSchemeColor<102>(), GetSchemeColor<26>());
            for (int c = 0; c < group->GetCommandCount(); ++c)
            {
                const CTaskPaneCommand* command = group->GetCommand(c);
                const int task = AddTask(group->kitGroup, command->text, /*nTaskIcon=*/0, command->id,
                                         /*dwUserData=*/0);
                SetTaskTextColor(group->kitGroup, task, GetSchemeColor<97>(), GetSchemeColor<26>());
            }
            if (group->collapsed)
                CollapseGroup(group->kitGroup, TRUE);
        }
    RecalcLayout(TRUE);
}
