// CTaskPaneBar: the browser's task pane. It shows the groups of one of the 61
// pane states of its store (CTaskPaneStates), each a caption over the tasks
// whose commands go to the browser frame; which groups, commands and folded
// groups belong to each state comes from "PlusTaskPaneStates.xml", read when
// the pane is made and written back, with the user's folded groups, when it
// goes away.
//
//     CTaskPaneBar pane;                          // reads the states file
//     pane.Create(u"Tasks", frame, rect, ID_TASKPANE);
//     pane.SetState(kTaskPaneFileListSingleImage); // from the frame's timer
//
// User-interface thread only.
#pragma once

#include "Common/ui/TaskPaneStates.h"
#include "Platform/dock/TasksPane.h"

class CTaskPaneBar : public CBCGPTasksPane
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int kMinimumSize = 130;
    static constexpr int kTaskIconSize = 16;

    // Makes the store and loads the states file; no state is shown.
    CTaskPaneBar();
    // Destroys the window (its folded groups go to the store), then writes
    // the store to the states file.
    ~CTaskPaneBar() override;

    // Shows the groups of state index (none for an undefined state). Nothing
    // happens while the window is hidden or when index is already shown.
    void SetState(int index);
    int GetCurrentState() const { return m_currentState; }
    CTaskPaneStates& GetStates() { return m_states; }

    void GetMinSize(CSize& size) const override;

protected:
    int OnCreate(LPCREATESTRUCTW create);
    void OnDestroy();
    void OnSysColorChange();

private:
    // The shown state's groups take the folded state of their kit groups.
    void SaveCollapsedFlags();

    CTaskPaneStates m_states;
    int m_currentState = kTaskPaneNoState;
};
