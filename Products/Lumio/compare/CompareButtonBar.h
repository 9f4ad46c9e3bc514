// CCompareButtonBar: the small bar of buttons under a comparison pane
// (toolbar resource 10434): previous and next picture, save as, delete,
// zoom in and out, tag, close and colour management. Each command first
// makes the bar's pane the active one, then the comparison window runs it;
// the buttons' states come from the comparison window (UpdateButtons).
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/FrameWnd.h"

class CImageBar;

class CCompareButtonBar : public CWnd
{
public:
    static constexpr UINT kToolBarResource = 10434;
    static constexpr UINT kToolBarId = 59411; // plus the pane index
    // The bar's commands.
    static constexpr UINT kPrevious = 10423, kNext = 10436, kSaveAs = 2280, kDelete = 2261, kZoomIn = 2238,
                          kZoomOut = 2239, kTagged = 10440, kClose = 10444, kColourManagement = 10441;

    CCompareButtonBar(CImageBar& bar, int pane);
    BOOL CreateBar(CWnd* parent);
    int GetPaneIndex() const { return paneIndex; }
    CToolBar& GetToolBar() { return toolBar; }
    // Enables and checks the buttons as the comparison window says.
    void UpdateButtons();

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override { delete this; }

private:
    void Layout();

    CImageBar& bar;
    int paneIndex = -1;
    CToolBar toolBar;
    int toolBarWidth = 0;
    int toolBarHeight = 0;
};
