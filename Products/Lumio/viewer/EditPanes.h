// The edit mode's two docking panes of the viewer frame.
//
// CEditPanel (the pane of the edit controls, control id 251): a thin host of
// one child dialog, the edit panel dialog (CEditPanelDlg, template 26013: the
// filter frame or the edit-mode page), made in
// WM_CREATE (the pane clips its children) and filling the pane's client area
// whenever the pane is sized; its preferred size is the template's width
// plus 8 and its height, measured once on a dialog made without a parent
// (the focus given back afterwards); the scheme's pane colours behind the
// dialog and its controls; no context menu.
//
// CPreviewWnd (the navigator pane, control id 252): the window kit's docking
// pane around the edit preview bar (viewer::CEditPreviewBar: the engine's
// picture fitted into it), made in WM_CREATE with the title "name" and no id,
// given the pane's size with every WM_SIZE; showing or hiding the pane tells
// the bar's owner; no context menu.
//
// User-interface thread only.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/dock/DockingControlBar.h"
#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/edit/ui/EditPanelDlg.h"

#include <functional>

namespace viewer
{
// The preview bar: the picture it is given, fitted into its window and
// centred on the scheme's viewer background.
class CEditPreviewBar : public CWnd
{
public:
    BOOL Create(HWND parent);
    void SetPicture(CDIBPtr picture);
    CDIBPtr GetPicture() const { return picture; }
    // Told when the pane shows (true) or hides.
    void SetOwner(std::function<void(bool)> shown) { owner = std::move(shown); }
    bool HasOwner() const { return bool(owner); }
    void TellOwner(bool shown)
    {
        if (owner)
            owner(shown);
    }
    // The size notification of its pane.
    void OnPaneSize(UINT type, int width, int height);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CDIBPtr picture;
    std::function<void(bool)> owner;
};
} // namespace viewer

class CEditPanel : public CLumioDockingControlBar
{
public:
    static constexpr UINT kPaneId = 251;
    // The width the pane adds to its dialog's.
    static constexpr int kExtraWidth = 8;
    CEditPanel();
    ~CEditPanel() override;
    CEditPanelDlg& GetDialog() { return dialog; }
    // The template's width + 8 and its height, measured once.
    SIZE GetPreferredSize();
    // How often the size was measured (once per pane).
    int GetMeasureCount() const { return measured; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CEditPanelDlg dialog;
    int preferredWidth = 0, preferredHeight = 0;
    int measured = 0;
    HBRUSH paneBrush = nullptr;
};

class CPreviewWnd : public CBCGPDockingControlBar
{
public:
    static constexpr UINT kPaneId = 252;
    CPreviewWnd() = default;
    viewer::CEditPreviewBar& GetPreviewBar() { return bar; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    viewer::CEditPreviewBar bar;
};
