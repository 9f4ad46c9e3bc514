// CFilterDlg: the panel frame (template 26000) around the open group dialog
// in the viewer's edit panel: the group's window in the placeholder 26307,
// the command row under it (finish, cancel, apply, undo, redo, the preview
// bar's toggle, help; in develop mode the develop buttons), a vertical scroll
// bar when the panel is too short, and the engine's timers (every WM_TIMER
// it receives goes to CEditMgr::FilterImage). The edit panel makes it once
// and keeps it; the engine attaches and detaches groups (IFilterFrame).
//
// Per group it keeps whether the preview bar is shown and at what zoom:
// HKCU "Software\Vor Systems\Pixmend\Version 1.0\<group name>",
// "PreviewBarState" and "PreviewBarZoomLevel" (REG_DWORD).
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/engine/PanelHost.h"

#include "Common/ui/VorButtonST.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/GdiObject.h"

#include <string>

class IFilterBase;

inline constexpr UINT kFrameTemplate = 26000;
// The frame's controls.
enum FrameControl : UINT
{
    kFrameFinish = 26311,
    kFrameDevelopFinish = 26313,
    kFrameCancel = 26312,
    kFrameDevelopCancel = 26314,
    kFrameBrowserCancel = 27493,
    kFrameUndo = 26391,
    kFrameRedo = 26392,
    kFrameApply = 26499,
    kFramePreviewBar = 26411,
    kFrameHelp = 26410,
    kFrameDevelopHelp = 26412,
    kFrameDevelopNext = 26315,
    kFrameDevelopPrevious = 26316,
    kFrameDevelopMenu = 26317,
    kFramePlaceholder = 26307,
};
// The develop menu of button 26317 and its commands: save, export with the
// develop settings (the viewer's batch developing), copy.
inline constexpr UINT kFrameDevelopMenuResource = 27248, kFrameDevelopSave = 27224, kFrameDevelopBatch = 27226,
                      kFrameDevelopCopy = 27228;
// A page's request to apply (lParam: stay), posted by the crop page on a double click.
inline constexpr UINT kFrameApplyMessage = 0x4C8;
// How far the frame grows for a group that asks (flag 0x100), and the
// band at the top of the group area.
inline constexpr int kFrameGrowth = 90, kFrameBandHeight = 40;
inline constexpr int kFrameLineStep = 4;
// Tool tips of undo and redo are shown only below this length.
inline constexpr int kFrameTipLimit = 80;
inline constexpr UINT kTextFinish = 26716, kTextApply = 26717, kTextCancel = 26720, kTextUndoTip = 26718,
                      kTextRedoTip = 26719, kTextBarShown = 26714, kTextBarHidden = 26721, kTextHelpTip = 26715,
                      kTextBrowserCancel = 26168;
inline constexpr UINT kIconPreviewBar = 26109, kIconHelp = 26113;
inline constexpr const WCHAR* kPanelSettingsKey = u"Software\\Vor Systems\\Pixmend\\Version 1.0\\";

class CFilterDlg : public CDialog, public IFilterFrame
{
public:
    explicit CFilterDlg(CWnd* parent = nullptr);
    ~CFilterDlg() override;

    // ---- IFilterFrame ----
    void SetEngine(CEditMgr* engine) override;
    void AttachGroup(IFilterBase* group, BOOL create) override;
    void DetachGroup() override;
    IFilterBase* GetGroup() const override { return group; }
    void SetDevelopLayout(BOOL on) override;
    void SetEffectsBrowserLayout(BOOL on) override;
    void SetGrowRequest(BOOL grow) override { growRequest = grow; }
    void ShowFinishButton(BOOL show) override;
    void ShowCancelButton(BOOL show) override;
    void ShowApplyButton(BOOL show) override;
    void ShowUndoRedo(BOOL show) override;
    void ShowPreviewBarToggle(BOOL show) override;
    void SetCancelAllowed(BOOL allowed) override;
    void EnableApply(BOOL enable) override;
    void UpdateUndoRedo() override;
    void SavePreviewBarState() override;
    int RestorePreviewBarState() override;
    HWND GetFrameWindow() const override { return m_hWnd; }

    // Sets the toggle; with apply as a click on it.
    void SetPreviewBarToggle(BOOL on, BOOL apply);
    void SetHelpFile(const std::u16string& path) { helpFile = path; }
    // The tool tip of a control (TTN_NEEDTEXTW's text): undo and redo with the
    // step's label while enabled and shorter than 80 characters, the toggle's two texts.
    std::u16string TipFor(UINT control);
    int GetExtraHeight() const { return extraHeight; }
    int GetScrollPosition() const { return scrollPos; }
    int GetContentHeight() const { return contentHeight; }
    CWnd* GetGroupWindow() const { return groupWindow; }
    BOOL IsDevelopLayout() const { return developLayout; }
    BOOL IsPreviewBarOn() const { return barOn; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnCancel() override;
    void OnOK() override {}

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id);
    void OnSize(UINT type, int cx, int cy);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);
    BOOL OnEraseBkgnd(CDC* pDC);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    void Finish();
    void Apply();
    void StepUndo(bool undo);
    void TogglePreviewBar();
    void Help();
    // The develop menu under its button; runs the chosen command.
    void ShowDevelopMenu();
    void RunDevelopCommand(UINT command);
    void Grow(int delta);
    void Layout();
    void UpdateScrollBar();
    void ScrollTo(int position);
    void ApplyColors();
    void ShowControl(UINT id, BOOL show);
    std::u16string GroupKeyPath() const;
    int ReadGroupValue(const WCHAR* name, int fallback, bool* found) const;

    CVorButtonST buttons[14];
    int scrollPos = 0, contentHeight = 0, pageHeight = 0;
    BOOL created = FALSE;
    int extraHeight = 0;
    int fitGrowth = 0; // of extraHeight: what a tall page added, so that its lower controls can be scrolled to
    BOOL growRequest = FALSE;
    CEditMgr* engine = nullptr;
    IFilterBase* group = nullptr;
    CWnd* groupWindow = nullptr;
    RECT placeholder{0, 0, 0, 0};
    BOOL cancelAllowed = TRUE, saveAllowed = TRUE, developLayout = FALSE, browserLayout = FALSE;
    BOOL showFinish = TRUE, showCancel = TRUE, showApply = TRUE, showUndoRedo = TRUE, showBarToggle = TRUE;
    int engineMode = 0;
    BOOL barOn = FALSE;
    CFont buttonFont;
    std::u16string helpFile;
};
