// CEditModeGroupContainerCtrl: the collapsible list of edit commands inside
// every tab of the edit-mode page (and the effects browser): one group per
// sub-menu of a menu (its caption folds it), one task per plain item (its
// command id), separators kept. It is the window kit's tasks pane with the
// edit-mode look: a 250-pixel column centred in the pane, the group icons of
// the current scheme, the edit page's command icons beside the tasks, a
// two-tone border around every group, disabled tasks greyed.
//
// A click on a task sends WM_COMMAND (the task's id) to the owner window;
// UpdateTaskStates asks the owner for each task's enabled state through its
// command-update handlers (CN_UPDATE_COMMAND_UI). Expanded states live in
// HKCU "Software\Vor Systems\Pixmend\Version 1.0\Edit\GroupExpandStates"
// ("\<suffix>" when one is given), one REG_DWORD per group caption.
//
// User-interface thread only.
#pragma once

#include "Platform/dock/TasksPane.h"
#include "Platform/mfc/GdiObject.h"
#include "Platform/mfc/Menu.h"

#include <map>
#include <string>

inline constexpr const WCHAR* kGroupExpandStatesKey = u"Software\\Vor Systems\\Pixmend\\Version 1.0\\Edit\\GroupExpandStates";
inline constexpr UINT kIconGroupCollapsedDark = 27361, kIconGroupExpandedDark = 27362, kIconGroupCollapsed = 27494,
                      kIconGroupExpanded = 27495;
// The hover notification to the owner (wParam: the task's command id).
inline constexpr UINT kGroupContainerHot = WM_USER + 56;
// The column the tasks take at 96 dots per inch.
inline constexpr int kGroupColumnWidth = 250;

class CEditModeGroupContainerCtrl : public CBCGPTasksPane
{
public:
    CEditModeGroupContainerCtrl();
    ~CEditModeGroupContainerCtrl() override;

    // The pane as a child of `parent` with one group per sub-menu of `menu`.
    BOOL CreateFromMenu(CWnd* parent, CMenu* menu);
    void SaveExpandStates(const std::u16string& suffix);
    void LoadExpandStates(const std::u16string& suffix);
    // Asks the owner whether each task is enabled.
    void UpdateTaskStates();
    void SetCommandIcons(const std::map<UINT, HICON>* icons);
    const std::map<UINT, HICON>* GetCommandIcons() const { return commandIconMap; }
    // The margin that centres the column in a client of that width.
    int ColumnMargin(int clientWidth) const;

    void OnClickTask(int group, int task, UINT command, DWORD_PTR data) override;
    void DrawPane(CDC& dc, const CRect& client) override;
    void RecalcLayout(BOOL redraw = TRUE) override;

    CWnd* ownerWindow = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ApplyColours();
    void DrawGroupCaption(CDC& dc, int group);
    void DrawTask(CDC& dc, int group, int task, bool hot);
    void DrawGroupBorder(CDC& dc, const CRect& area);
    static std::u16string KeyPath(const std::u16string& suffix);

    CFont captionFont;
    HICON collapsedDark = nullptr, expandedDark = nullptr, collapsed = nullptr, expanded = nullptr;
    const std::map<UINT, HICON>* commandIconMap = nullptr;
    UINT lastHot = 0;
};
