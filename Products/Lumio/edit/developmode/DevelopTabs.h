// The develop page's three tabs: Tune (tone and colour), Detail (sharpening
// and noise) and Geometry (lens, rotation, perspective, crop). Each tab is a
// child window of the page with a row of small buttons at its top (undo,
// redo, help, the tab's presets; on some tabs show/hide switches) over the
// column of its groups (CDevelopGroupContainerCtrl). The page talks to a tab
// through the operations below; the tab and its groups answer through the
// page's IDevelopCallback. Groups join the tabs as they are built: the Tune
// tab has its exposure group; the Detail and Geometry tabs have none yet.
//
// The switches are kept under "...\Develop" ("ShowHistogram", "ShowClipping",
// "ShowPreview", "ShowGrid"), read when the window is made and written when
// it goes. User-interface thread only.
#pragma once

#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Wnd.h"
#include "Products/Lumio/edit/developmode/DevelopCallback.h"
#include "Products/Lumio/edit/developmode/DevelopGroupContainer.h"

#include <memory>
#include <vector>

class CDevelopGroup;
class CDevelopExposureGroup;
class CDevelopHistogramGroup;
class CDevelopColorGroup;
class CDevelopHSLColorGroup;
class CDevelopCurvesGroup;
class CDevelopLightingGroup;
class CDevelopAdvancedColorGroup;
class CDevelopPreviewGroup;
class CDevelopSharpeningGroup;
class CDevelopNoiseReductionGroup;
class CDevelopLensDistortionGroup;
class CDevelopRotateGroup;
class CDevelopPerspectiveGroup;
class CDevelopCropGroup;

// What SetUndoRedo hands a tab.
struct DevelopUndoState
{
    BOOL canUndo = FALSE, canRedo = FALSE;
    CString undoText, redoText;
};

class CDevelopTab : public CWnd
{
public:
    enum : UINT
    {
        kCmdUndo = 26391,
        kCmdRedo = 26392,
        kCmdHelp = 26410,
        kCmdPresets = 27307,
        kMenuTabPresets = 27371,
    };
    static constexpr int kButtonSize = 20;

    CDevelopTab() = default;
    ~CDevelopTab() override;

    virtual BOOL Create(CWnd* page);
    virtual void StoreValues(CDevelopParams* out);
    virtual void LoadValues(const CDevelopParams* params, const CDevelopSettingsFlags* flags);
    virtual void SetCallback(IDevelopCallback* callback) { m_callback = callback; }
    virtual void PrepareForImage();
    virtual void OnSettingsLoaded();
    virtual void OnShow(BOOL shown);
    virtual void ActivateTool() {}
    virtual void SetCurrentTool(CEditViewTool* tool);
    virtual void AfterRender();
    // The picture the last preview render made, before AfterRender.
    virtual void ShowRendered(const CDIBPtr& picture) { (void)picture; }
    virtual void GetSettingsFlags(CDevelopSettingsFlags& out) { out.SetAll(0); }
    virtual void GetTitle(CString& out) = 0;
    virtual int OnKey(int key, BOOL pressed) { return (void)key, (void)pressed, 0; }
    virtual void SetUndoRedo(const DevelopUndoState& state);
    virtual int GetHelpContext() { return 0; }
    virtual void ResetToDefaults();

    CDevelopGroupContainerCtrl& GetContainer() { return m_container; }
    // The groups of the tab in the order the multi-group operations call them.
    const std::vector<CDevelopGroup*>& GetGroups() const { return m_groups; }
    const CString& GetLastPresetName() const { return m_lastPresetName; }
    BOOL IsUndoShown() const { return m_btnUndo.m_hWnd && ::IsWindowVisible(m_btnUndo.m_hWnd); }
    BOOL IsRedoShown() const { return m_btnRedo.m_hWnd && ::IsWindowVisible(m_btnRedo.m_hWnd); }
    const DevelopUndoState& GetUndoState() const { return m_undoState; }

    // The tab's presets menu and its commands (the page's numbers).
    HMENU BuildPresetMenu(std::vector<CString>& presets);
    void RunPresetCommand(UINT command, const std::vector<CString>& presets);
    BOOL ApplyTabPreset(const CString& name);
    BOOL SaveTabPresetAs(const CString& name);
    void Layout();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void LayoutTop(int cx, int cy) { (void)cx, (void)cy; }
    virtual void SaveSwitches() {}
    BOOL CreateButton(CButton& button, UINT id, LPCWSTR text, DWORD extraStyle = 0);
    void ShowPresetMenu();
    void Status(UINT text, const CString* name = nullptr);

    CDevelopGroupContainerCtrl m_container;
    CButton m_btnUndo, m_btnRedo, m_btnHelp, m_btnPresets;
    IDevelopCallback* m_callback = nullptr;
    BOOL m_needsActivation = FALSE;
    int m_topOffset = 0;
    CString m_lastPresetName;
    std::vector<CDevelopGroup*> m_groups; // owned
    DevelopUndoState m_undoState;
};

class CDevelopTuneTab : public CDevelopTab
{
public:
    enum : UINT
    {
        kCmdShowHistogram = 26349,
        kCmdShowClipping = 26496,
        kTextTitle = 27260,
    };
    BOOL Create(CWnd* page) override;
    void PrepareForImage() override;
    void OnSettingsLoaded() override;
    void GetSettingsFlags(CDevelopSettingsFlags& out) override;
    void GetTitle(CString& out) override;
    int OnKey(int key, BOOL pressed) override;
    int GetHelpContext() override { return 12000; }
    BOOL IsClippingShown() const { return m_btnShowClipping.m_hWnd && m_btnShowClipping.GetCheck() == BST_CHECKED; }
    BOOL GetSavedClipping() const { return m_savedClipping; }
    CDevelopExposureGroup* GetExposureGroup() const { return m_exposure; }
    CDevelopHistogramGroup* GetHistogramGroup() const { return m_histogram; }
    CDevelopColorGroup* GetColorGroup() const { return m_color; }
    CDevelopHSLColorGroup* GetHSLGroup() const { return m_hsl; }
    CDevelopCurvesGroup* GetCurvesGroup() const { return m_curves; }
    CDevelopLightingGroup* GetLightingGroup() const { return m_lighting; }
    CDevelopAdvancedColorGroup* GetAdvancedColorGroup() const { return m_advancedColor; }
    void AfterRender() override;
    void ShowRendered(const CDIBPtr& picture) override;
    // The clipped shares of the last render (shadows, highlights).
    void ShowClipFractions(double shadow, double highlight);
    void RefreshCurves();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void LayoutTop(int cx, int cy) override;
    void SaveSwitches() override;

private:
    void ArrangeGroups();
    CButton m_btnShowHistogram, m_btnShowClipping;
    CDevelopHistogramGroup* m_histogram = nullptr;
    CDevelopColorGroup* m_color = nullptr;
    CDevelopHSLColorGroup* m_hsl = nullptr;
    CDevelopExposureGroup* m_exposure = nullptr;
    CDevelopCurvesGroup* m_curves = nullptr;
    CDevelopLightingGroup* m_lighting = nullptr;
    CDevelopAdvancedColorGroup* m_advancedColor = nullptr;
    BOOL m_savedClipping = FALSE;
};

class CDevelopDetailTab : public CDevelopTab
{
public:
    enum : UINT
    {
        kCmdShowPreview = 26411,
        kTextTitle = 27261,
    };
    BOOL Create(CWnd* page) override;
    void GetSettingsFlags(CDevelopSettingsFlags& out) override;
    void GetTitle(CString& out) override;
    int GetHelpContext() override { return 12010; }
    void PrepareForImage() override;
    void OnSettingsLoaded() override;
    CDevelopPreviewGroup* GetPreviewGroup() const { return m_preview; }
    CDevelopSharpeningGroup* GetSharpeningGroup() const { return m_sharpening; }
    CDevelopNoiseReductionGroup* GetNoiseGroup() const { return m_noise; }
    BOOL IsPreviewShown() const { return m_btnShowPreview.m_hWnd && m_btnShowPreview.GetCheck() == BST_CHECKED; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void LayoutTop(int cx, int cy) override;
    void SaveSwitches() override;

private:
    CButton m_btnShowPreview;
    CDevelopPreviewGroup* m_preview = nullptr;
    CDevelopSharpeningGroup* m_sharpening = nullptr;
    CDevelopNoiseReductionGroup* m_noise = nullptr;
};

class CDevelopGeometryTab : public CDevelopTab
{
public:
    enum : UINT
    {
        kCmdShowGrid = 27190,
        kCmdCropHold = 100,
        kTextTitle = 27262,
    };
    BOOL Create(CWnd* page) override;
    void GetSettingsFlags(CDevelopSettingsFlags& out) override;
    void GetTitle(CString& out) override;
    int GetHelpContext() override { return 12020; }
    void ActivateTool() override;
    void ShowRendered(const CDIBPtr& picture) override;
    int OnKey(int key, BOOL pressed) override;
    CDevelopLensDistortionGroup* GetLensGroup() const { return m_lens; }
    CDevelopRotateGroup* GetRotateGroup() const { return m_rotate; }
    CDevelopPerspectiveGroup* GetPerspectiveGroup() const { return m_perspective; }
    CDevelopCropGroup* GetCropGroup() const { return m_crop; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void LayoutTop(int cx, int cy) override;
    void SaveSwitches() override;

private:
    CButton m_btnShowGrid, m_btnCropHold;
    CDevelopLensDistortionGroup* m_lens = nullptr;
    CDevelopRotateGroup* m_rotate = nullptr;
    CDevelopPerspectiveGroup* m_perspective = nullptr;
    CDevelopCropGroup* m_crop = nullptr;
};
