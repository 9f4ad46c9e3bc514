// CDevelopPage: develop mode's one edit panel. It edits a complete develop
// parameter set on three tabs of collapsible groups (Tune, Detail,
// Geometry); each change is collected from every tab's controls, compared
// with the set before it (an unchanged value renders nothing and records no
// undo step), rendered on the edit engine's timers through the preview
// processor, recorded in the undo history (moves of one control merge into
// one step) and followed, after the render, by a full-size proof on a worker
// thread (CDevelopBackgroundProcessor). The page writes no file: the viewer
// stores the settings (GetXMLParameterString) and writes the developed
// picture (GetDevelopedImageProof) when develop mode ends.
//
//     CDevelopPage page;
//     page.SetEngine(&engine);               // the engine drives it
//     page.Create(parentWindow);
//     page.ResetForNewImage();
//     page.SetXMLParameterString(stored);    // the picture's settings: the initial ones
//     ...                                     // the user moves sliders
//     std::u16string settings = page.GetXMLParameterString();
//
// The page's presets menu applies, saves and manages global presets
// ("...\Develop\Presets\Global\<name>"), copies and pastes through the
// clipboard, reverts, resets and restores the last-used settings.
//
// User-interface thread only; the proof worker touches only its processor.
#pragma once

#include "Common/imaging/Levels.h"
#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Controls.h"
#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/edit/developmode/DevelopBackgroundProcessor.h"
#include "Products/Lumio/edit/developmode/DevelopCallback.h"
#include "Products/Lumio/edit/developmode/DevelopTabs.h"
#include "Products/Lumio/edit/engine/DevelopPage.h"
#include "Products/Lumio/edit/engine/DevelopUndoManager.h"
#include "Products/Lumio/edit/view/EditViewTool.h"

#include <memory>
#include <vector>

class CEditMgr;
class CLayerView;

// The proof's request flags.
enum DevelopProofFlag : UINT
{
    kProofNoColorProfile = 0x1, // developed without the output profile
    kProofFullQuality = 0x2,    // a reused proof must be of full size
    kProofKeepDepth = 0x4,      // keep the bit depth
    kProofNoStart = 0x8,        // start nothing; a running proof is cancelled, not waited for
};

class CDevelopPage : public CDialog, public IObserver, public IDevelopCallback, public IDevelopPage
{
public:
    enum : UINT
    {
        IDD = 27356,
        kBtnCaption = 27305,
        kBtnAction = 27309,
        kBtnPresets = 27307,
        kTabStrip = 27287,
        kMenuPresets = 27348,
        kMenuContext = 27379,
        // The presets menu's commands; 1 .. n apply global preset n.
        kCmdCopy = 27223,
        kCmdPaste = 27224,
        kCmdSavePreset = 27225,
        kCmdManagePresets = 27227,
        kCmdRevert = 27231,
        kCmdReset = 27232,
        kCmdStoredSettings = 27234,
        // The context menu's commands.
        kCmdExpandAll = 27382,
        kCmdAutoCollapse = 27384,
        kCmdCollapseAll = 27385,
    };
    static constexpr int kTabCount = 3;
    enum Tab : int
    {
        kTabTune = 0,
        kTabDetail = 1,
        kTabGeometry = 2,
    };
    // The tab switch waits this long (timer 1) with rendering suspended.
    static constexpr UINT kTimerTabSwitch = 1, kTabSwitchDelayMs = 50;
    static constexpr UINT kMessageRendered = WM_USER + 1, kMessageAutoCollapse = WM_USER + 2,
                          kMessageFullScreen = WM_USER + 3,
                          kMessageProofDone = WM_USER + 4;
    // Status texts.
    static constexpr UINT kTextTitle = 26134, kTextCopied = 27281, kTextPasted = 27275, kTextReverted = 27274,
                          kTextDefaults = 27409, kTextStored = 26127, kTextPresetApplied = 27272,
                          kTextPresetSaved = 27445, kTextPresetNotSaved = 27446;
    static constexpr double kStatusSeconds = 2.0;
    // A picture of this many megapixels or more is large.
    static constexpr int kLargeMegapixels = 20;

    CDevelopPage();
    ~CDevelopPage() override;

    void SetEngine(CEditMgr* engine) { m_engine = engine; }
    CEditMgr* GetEngine() const { return m_engine; }
    BOOL Create(CWnd* parent) { return CDialog::Create(IDD, parent); }
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnNotify(int, void*) override {}

    // The picture's facts, set by the engine's host for each picture.
    void SetImageKind(BOOL raw, BOOL greyscale);
    // Whether a camera raw's decode data is to come (FALSE: the page develops
    // the decoder's RGB picture of it, whose size is known at once).
    // Whether the picture's file information can be read (a picture made in
    // memory has none).
    void SetHasFileInfo(BOOL has) { m_hasFileInfo = has ? TRUE : FALSE; }
    // A camera raw's decode record (its camera multipliers and matrix).
    void SetRawDecodeData(const DecoderRawInfo* record);
    void SetRawDecodeExpected(BOOL expected) { m_rawDecodeExpected = expected ? TRUE : FALSE; }
    void SetCameraDefaults(double contrast, double vibrance, double sharpening, double noise);

    // ---- the views' colour ----
    // The display's colour management from the engine: kept (the colour space
    // copied) and given to both edit views at once with `applyNow`, else with
    // the next settings of a picture that is no camera raw.
    void SetViewProfile(int on, HCOLORSPACE cs, const WCHAR* text, const WCHAR* text2, int intent,
                        BOOL applyNow) override;
    // The colour space the views draw with (the display's, or a camera raw's
    // chosen output profile); null when none.
    HCOLORSPACE GetDisplayColorSpace() const { return m_displayColorSpace; }

    // ---- the engine's page operations ----
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr& out, const RECT* viewRect, int zoomNum, int zoomDen,
                             int quality);
    void SetXMLParameterString(const std::u16string& xml);
    std::u16string GetXMLParameterString();
    void ResetForNewImage();
    void OnSettingsLoaded();
    void Release();
    void Enter();
    void Leave();
    BOOL HasChanges();
    int GetRenderStatus() const { return m_renderStatus; }
    void SetShowProcessed(int id, BOOL value);
    void ComputeOutputSize(SIZE& out, int width, int height, BOOL standard);
    void InvalidatePreviewCache() { m_previewProcessor.ClearCaches(); }
    BOOL CanUndo(CString& text);

    // ---- presets and settings commands ----
    void CopySettings();
    BOOL PasteSettings();
    BOOL SaveGlobalPreset();
    BOOL SaveGlobalPresetAs(const CString& name, const CDevelopSettingsFlags& flags);
    void ManageGlobalPresets();
    void RevertSettings();
    void ResetSettings();
    BOOL RestoreLastUsedSettings();
    BOOL ApplyGlobalPreset(const CString& name);
    void SaveLastUsedSettings();
    HMENU BuildPresetMenu(std::vector<CString>& presets);
    void RunPresetCommand(UINT command, const std::vector<CString>& presets);
    void CollapseAll();
    void ExpandAll();

    // ---- the keyboard (23.106's table, through the thread's keyboard hook) ----
    // 1 when the page handled the key (the hook swallows it).
    int HandleKey(int vk, LPARAM flags);
    // Whether the viewer is the foreground window (the host's answer; tests set it).
    void SetForegroundTest(int answer) { m_foregroundTest = answer; }

    // ---- the proof ----
    void StartBackgroundProof(UINT flags);
    void GetDevelopedImageProof(CDIBPtr& out, BOOL* fullSize, UINT flags);

    // ---- tabs ----
    void ShowTab(int index);
    int GetActiveTab() const { return m_activeTab; }
    CDevelopTab* GetTab(int index) const { return index >= 0 && index < kTabCount ? m_tabs[index] : nullptr; }
    CTabCtrl& GetTabStrip() { return m_tabCtrl; }
    int GetTabMark(int index) const { return index >= 0 && index < 4 ? m_tabMarks[index] : 0; }
    void RefreshTabMarks(BOOL clear);

    // ---- what tests read ----
    const CDevelopParams& GetCurrentParams() const { return m_params; }
    const CDevelopUndoManager& GetUndoHistory() const { return m_undo; }
    CDevelopBackgroundProcessor& GetBackground() { return m_background; }
    int GetPreviewRenderCount() const { return m_previewRenders; }
    int GetRenderRequestCount() const { return m_renderRequests; }
    const std::vector<int>& GetShownTabs() const { return m_shownTabs; }
    const CString& GetLastStatus() const { return m_lastStatus; }

    // ---- IDevelopCallback ----
    void GetParams(CDevelopParams* out) override;
    void SetParams(const CDevelopParams* source, const CDevelopSettingsFlags* flags) override;
    void OnParamsChanged(int hint) override;
    void CommitChange(const CString& description, int hint) override;
    BOOL IsRawImage() override { return m_isRaw; }
    BOOL IsGreyscaleImage() override { return m_isGreyscale; }
    CEditViewTool* CreateTool(const GUID& kind, const ToolInfoRecord& hint) override;
    void OnToolChanged() override;
    CEditViewTool* GetCurrentTool() override;
    void DestroyTool() override;
    void RefreshTool() override;
    const DecoderRawInfo* GetRawDecodeData() override
    {
        return m_hasRawDecodeData ? &m_state.rawDecodeRecord : m_hasRawRecord ? &m_rawRecord : nullptr;
    }
    const CDevelopParams* GetCameraCurveDefaults() override { return nullptr; }
    void SetCameraCurveMode(BOOL) override {}
    int GetImageFileInfo(CImageFileInfo* record) override
    {
        if (!m_hasFileInfo)
            return 0;
        if (record)
            record->lightSource = 9;
        return 1;
    }
    BOOL GetCameraWhiteBalance(double out[4]) override;
    void GetSourceImage(CDIBPtr& out) override;
    void UpdateDetailPreview() override;
    BOOL GetLightingAnalysis(const DWORD*& brightening, const DWORD*& darkening) override;
    BOOL SampleLightingMaps(double x, double y, int& first, int& second) override;
    void GetInitialParams(CDevelopParams* out) override { *out = m_initialParams; }
    void ShowStatus(const CString& text, double seconds) override;
    void HideStatus() override;
    void Undo() override;
    void Redo() override;
    void PushUndo(int kind, const CString& description) override;
    int GetTransformedOutline(const CDevelopParams* params, std::vector<POINT>& points, SIZE& size) override;
    void GetOrientedSourceSize(SIZE& out) override;
    BOOL GetAutoCollapse() override { return m_autoCollapse; }
    void SetAutoCollapse(BOOL on, BOOL apply) override;
    void GetSecondViewImage(CDIBPtr& out) override { out = CDIBPtr(); }
    void SelectTab(int index, BOOL now) override;
    BOOL IsFullSourceLoaded() override;
    BOOL RawSampleToRGB(const WORD[4], BYTE[3]) override { return FALSE; }
    BOOL EqualsDefaults(const CDevelopSettingsFlags* flags, BOOL ignoreActive) override;
    void GetImageSize(SIZE& out) override;
    void GetOutputSize(SIZE& out) override;
    void ShowHelp(int contextId) override;
    BOOL RotateCropForQuarterTurn(const CDevelopParams* before, CDevelopParams* after) override;
    void SetupViewColor(HDC dc, BOOL on) override;

    // ---- IDevelopPage (the engine's view of the page) ----
    int GetCurrentTab() override { return m_activeTab; }
    int GetState() override { return m_renderStatus; }
    void Reset() override { ResetForNewImage(); }
    void SetSettingsXml(const std::u16string& text) override;
    std::u16string GetSettingsXml() override { return GetXMLParameterString(); }
    SIZE GetDevelopedSize(SIZE source) override;
    void OnNewImageArrived() override { Release(); }
    void SetProxy(CDIBPtr proxy) override { (void)proxy; }
    void DropPendingWork() override { m_background.Cancel(); }
    CDIBPtr GetDevelopedImageProof(int* status, UINT flags) override;
    HCOLORSPACE GetViewColorSpace() override { return m_displayColorSpace; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ApplyCameraDefaults(CDevelopParams& p) const;
    void BuildRenderState(CDevelopState& s);
    // The crop fitted again for the picture's full size (the Geometry tab shows it).
    void ReapplyDefaultCrop();
    // The kept display settings into both edit views.
    void ApplyViewProfile();
    // A camera raw: the output profile of the settings as the views' colour
    // space (a profile path past 259 characters is refused, never cut), or
    // the display settings when there is none.
    void ApplyOutputProfile();
    void DeleteDisplayColorSpace();
    // The main edit view and the before/after bar's, when there is one.
    std::vector<CLayerView*> EditViews() const;
    void RefreshUndoButtons();
    void RequestRender();
    void TellEngineSettings();
    void LayoutControls(int cx, int cy);
    void ShowPresetMenu();
    void OnContextMenu(POINT point);
    CDIBPtr WorkingImage();

    CButton m_btnCaption, m_btnAction, m_btnPresets;
    CTabCtrl m_tabCtrl;
    int m_tabMarks[4] = {0, 0, 0, 0};
    CDevelopTab* m_tabs[4] = {nullptr, nullptr, nullptr, nullptr};
    CDevelopProcessor m_previewProcessor;
    CDevelopBackgroundProcessor m_background;
    CDevelopParams m_params, m_prevParams, m_initialParams;
    std::u16string m_initialXml; // the text the initial settings came as
    CDevelopUndoManager m_undo;
    CDevelopState m_state;
    BOOL m_geometryPending = FALSE;
    int m_renderStatus = 0;
    CString m_lastPresetName;
    CDevelopSettingsFlags m_settingsFlags;
    BOOL m_applyingParams = FALSE;
    BOOL m_hasCameraWhiteBalance = FALSE, m_hasRawDecodeData = FALSE;
    int m_sourceWidth = 0, m_sourceHeight = 0;
    BOOL m_showProcessed = TRUE;
    BOOL m_rendering = FALSE;
    BOOL m_autoCollapse = TRUE;
    int m_activeTab = kTabTune;
    BOOL m_settingsLoaded = FALSE;
    BOOL m_proofFullSize = FALSE, m_proofKeepsDepth = FALSE, m_proofViewFlag = FALSE;
    BOOL m_isRaw = FALSE, m_isGreyscale = FALSE;
    BOOL m_rawDecodeExpected = TRUE;
    BOOL m_hasFileInfo = TRUE;
    BOOL m_hasRawRecord = FALSE;
    CDIBPtr m_lastRendered; // the last preview render's picture
    DecoderRawInfo m_rawRecord{}; // a camera raw's record handed without its sensor picture
    int m_cameraDefaults[4] = {0, 0, 0, 0}; // contrast, vibrance, sharpening, noise, each x 100
    CEditMgr* m_engine = nullptr;
    int m_previewRenders = 0;
    int m_renderRequests = 0;
    std::vector<int> m_shownTabs;
    CString m_lastStatus;
    BOOL m_fullScreenQueued = FALSE;
    int m_foregroundTest = -1;
    BOOL m_spaceMode = FALSE;
    HCOLORSPACE m_displayColorSpace = nullptr;
    int m_viewProfileOn = 0, m_viewProfileIntent = 0;
    CString m_viewProfileName, m_viewProfileName2;
    BOOL m_viewProfilePending = FALSE;
};
