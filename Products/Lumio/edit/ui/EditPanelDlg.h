// CEditPanelDlg: the edit panel (template 26013) beside the picture in the
// viewer's edit mode: the panel frame around the open filter group and the
// edit-mode page with the group lists, on top of each other, exactly one
// shown. The engine reaches it as its IEditPanelHost: ShowPanel(0) when a
// group opens, ShowPanel(1) when it closes. The frame comes from the
// panels (edit does not link them): its maker is set once, before the
// panel's window is made (RegisterEditPanels does).
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/engine/PanelHost.h"
#include "Products/Lumio/edit/ui/EditModePage.h"

#include "Platform/mfc/Dialog.h"

#include <functional>
#include <memory>

class CEditPanelDlg : public CDialog, public IEditPanelHost
{
public:
    enum : UINT
    {
        IDD = 26013
    };
    // Makes the frame's window under the panel; null when it cannot.
    using FrameMaker = std::function<std::unique_ptr<IFilterFrame>(CWnd* parent)>;
    static void SetFrameMaker(FrameMaker maker);

    explicit CEditPanelDlg(CWnd* parent = nullptr);
    ~CEditPanelDlg() override;

    IFilterFrame* GetFilterFrame() override { return frame.get(); }
    void ShowPanel(int which) override;
    void SetImageFormat(int pixelFormat) override;
    void RefreshUndoRedo() override;
    // 0 the frame, 1 the page.
    int GetShownPanel() const { return shown; }
    CEditModePage& GetEditModePage() { return page; }
    // Binds the engine to the page and the frame.
    void SetEngine(CEditMgr* engine);
    // A panel that fills the dialog in place of the frame and the page
    // (develop mode's page); null gives them back.
    void SetPanelChild(HWND child);
    HWND GetPanelChild() const { return panelChild; }

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::unique_ptr<IFilterFrame> frame;
    CEditModePage page;
    int shown = -1;
    HWND panelChild = nullptr;
};
