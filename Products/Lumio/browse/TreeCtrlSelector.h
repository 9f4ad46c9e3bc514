// CTreeCtrlSelector: the easy-select strip, a narrow column the folder and
// category panes put left of their tree. Row by row beside the tree's
// visible items it paints one mark per selectable item (icon 315 when the
// item is in the tree's multiple selection, 316 when not); a click on a row
// toggles that row's item in the selection (CBaseTreeCtrl::ClickRow in
// toggle mode, so the tree's parent hears TVN_SELCHANGEDW with action 8 and
// the other selected items stay). A tip (the pane's text) shows over a
// selectable row while the owner's tip switch is on.
//
//     strip.Create(pane, /*id=*/1, /*visible=*/true);
//     strip.Attach(&tree);                 // once the tree's window exists
//     strip.SetTooltipText(text); strip.SetShowTooltip(on);
//
// The tree repaints the strip (its owner window) when it scrolls or opens an
// item. User-interface thread only.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/CommonControls.h"

class CBaseTreeCtrl;

class CTreeCtrlSelector : public CWnd
{
public:
    // The marks: not selected, selected (16 x 16 icons of the language library).
    static constexpr UINT kIconNotSelected = 316;
    static constexpr UINT kIconSelected = 315;
    static constexpr int kMarkSize = 16;
    // The background's gradient: colour-scheme entries 31 to 32.
    static constexpr int kGradientFrom = 31;
    static constexpr int kGradientTo = 32;
    // The longest tip text handed out, without its terminator.
    static constexpr int kMaxTipText = 79;

    CTreeCtrlSelector() = default;
    ~CTreeCtrlSelector() override;

    BOOL Create(CWnd* parent, UINT id, bool visible);
    // The tree served; reads its row height and repaints.
    void Attach(CBaseTreeCtrl* tree);
    CBaseTreeCtrl* GetTree() const { return tree; }
    void SetTooltipText(const CString& text) { tipText = text; }
    const CString& GetTooltipText() const { return tipText; }
    void SetShowTooltip(bool on) { showTip = on; }
    bool IsTooltipShown() const { return showTip; }
    HWND GetTooltipWindow() const { return tip; }
    int GetRowHeight() const { return rowHeight; }
    // Where the mark of the tree's visible row `row` is drawn (its left and
    // top), as Paint places it.
    POINT MarkOrigin(int row) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnCreated();
    void Paint();
    void OnMouseMove(int y);
    LRESULT OnNeedText(NMTTDISPINFOW* info);
    void ReadRowHeight();

    CBaseTreeCtrl* tree = nullptr;
    int rowHeight = 16;
    HIMAGELIST images = nullptr;
    TTTOOLINFOW tool{};
    HWND tip = nullptr;
    RECT rowRect{};
    CString tipText;
    bool showTip = false;
};
