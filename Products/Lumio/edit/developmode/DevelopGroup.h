// CDevelopGroup: the base of develop mode's setting groups. A group is a
// modeless child dialog that edits one slice of the develop parameter set:
// it writes its controls into a set when asked (ControlsToParams), sets them
// from a set (ParamsToControls) and reports every user change to the develop
// page through IDevelopCallback. Its header menu (built by the container's
// preset button) copies, pastes, reverts, resets, restores the stored
// settings and keeps named group presets under
// "...\Develop\Presets\Group\<title>\<name>".
//
//     auto* exposure = new CDevelopExposureGroup;
//     exposure->SetCallback(page);
//     exposure->Create(CDevelopExposureGroup::IDD, &container);
//     container.AddGroup(exposure);
//
// While code sets the controls, m_bInteractive is FALSE, so that the
// notifications it causes neither record an undo step nor switch the group
// on. User-interface thread only.
#pragma once

#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/edit/developmode/DevelopCallback.h"
#include "Products/Lumio/edit/view/EditViewTool.h"

#include <vector>

class CDevelopGroupContainerCtrl;

class CDevelopGroup : public CDialog, public IObserver
{
public:
    // The header menu (27349) and its commands; 1 .. n apply preset n.
    enum : UINT
    {
        kMenuGroup = 27349,
        kCmdCopy = 27223,
        kCmdPaste = 27224,
        kCmdSavePreset = 27225,
        kCmdManagePresets = 27227,
        kCmdRevert = 27231,
        kCmdReset = 27232,
        kCmdStoredSettings = 27234,
    };
    // The status texts: copied, pasted, reverted, stored settings, preset
    // applied (takes the name), preset saved (takes the name), write failed.
    static constexpr UINT kTextCopied = 27281, kTextPasted = 27275, kTextReverted = 27274, kTextStored = 26127,
                          kTextPresetApplied = 27272, kTextPresetSaved = 27445, kTextPresetNotSaved = 27446;
    static constexpr double kStatusSeconds = 2.0;

    CDevelopGroup() = default;
    ~CDevelopGroup() override = default;

    // ---- the group's operations, in slot order ----
    virtual void ControlsToParams(CDevelopParams* out) = 0;
    virtual void ParamsToControls(const CDevelopParams* params, const CDevelopSettingsFlags* flags) = 0;
    virtual void PrepareForImage() {}
    virtual void OnSettingsLoaded() {}
    virtual void OnActivate();
    virtual CEditViewTool* ActivateTool(BOOL on) { return (void)on, nullptr; }
    virtual void OnToolChanged(CEditViewTool* tool) { (void)tool; }
    virtual void AfterRender() {}
    virtual BOOL HasEnableButton() { return TRUE; }
    virtual BOOL HasPresetButton() { return TRUE; }
    virtual BOOL HasResetButton() { return HasPresetButton(); }
    virtual BOOL HasExpandButton() { return TRUE; }
    virtual void SetActive(BOOL active);
    virtual void GetSettingsFlags(CDevelopSettingsFlags& out) { out.SetAll(0); }
    virtual void GetTitle(CString& out);
    virtual void NotifyChange(int kind);
    virtual void SetInteractive(BOOL on) { m_bInteractive = on; }
    virtual BOOL IsInteractive() { return m_bInteractive; }
    virtual BOOL IsRawImage() { return m_pCallback ? m_pCallback->IsRawImage() : FALSE; }
    virtual void ResizeGroup(int cx, int cy);
    virtual void SetCallback(IDevelopCallback* callback) { m_pCallback = callback; }
    virtual void Reset();

    // The dialog from its template; the container is the parent when it is one.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnNotify(int code, void* data) override { (void)code, (void)data; }

    BOOL IsActive() const { return m_bActive; }
    BOOL IsAtDefaults() const { return m_bAtDefaults; }
    CDevelopGroupContainerCtrl* GetContainer() const { return m_pContainer; }
    const CString& GetLastPreset() const { return m_strLastPreset; }

    // The header menu: built (presets by position 2, 3, ..., check marks,
    // manage item only with presets, paste and stored settings enabled as
    // the clipboard and registry allow), tracked at `point`, its command run.
    void ShowPresetMenu(POINT point);
    HMENU BuildPresetMenu(std::vector<CString>& presets);
    void RunPresetCommand(UINT command, const std::vector<CString>& presets);
    // Applies the stored preset `name` (kind 2 under the title).
    BOOL ApplyPreset(const CString& name);
    // Writes the group's settings as preset `name`: 27445 after a write that
    // succeeded, 27446 after one that failed (a refused name included).
    BOOL SavePresetAs(const CString& name);
    // The slider handler the groups share: on when interactive, then a change.
    void OnSliderChanged();
    void UpdateDefaultState();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ShowStatusText(UINT text, const CString* name = nullptr);

    IDevelopCallback* m_pCallback = nullptr;
    BOOL m_bActive = FALSE;
    CDevelopGroupContainerCtrl* m_pContainer = nullptr;
    CString m_strLastPreset;
    BOOL m_bInteractive = TRUE;
    BOOL m_bAtDefaults = TRUE;
};
