// Develop mode's page: parameter sets, change handling, tabs, preview render
// and proof, presets and settings commands.
#include "Products/Lumio/edit/developmode/DevelopPage.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/Timing.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/develop/DevelopGeometry.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/ui/PanelColorSet.h"
#include "Platform/icm/Icm.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/edit/developmode/DevelopDetailGroups.h"
#include "Products/Lumio/edit/developmode/DevelopExposureGroup.h"
#include "Products/Lumio/edit/developmode/DevelopTabs.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"
#include "Products/Lumio/edit/developmode/DevelopKeyboard.h"
#include "Products/Lumio/edit/developmode/DevelopSettingsDialogs.h"
#include "Products/Lumio/edit/developmode/src/DevelopTexts.h"
#include "Products/Lumio/edit/engine/DevelopSettingsExchange.h"
#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Products/Lumio/edit/panels/ScreenMessage.h"
#include "Products/Lumio/edit/view/LayerView.h"

#include <algorithm>
#include <cstring>
#include <cmath>

namespace
{
// The on-image message of the page's status texts.
constexpr int kStatusMessageId = 27600;
// The registry value of the auto-collapse switch.
constexpr const WCHAR* kAutoCollapseValue = u"AutoCollapse";

// Gives hundredths as an integer, halves away from zero: 0.125 becomes 13 and -0.125 becomes -13.
// The camera defaults are kept in this form.
int RoundHalfAway(double v) { return int(v < 0 ? std::ceil(v * 100.0 - 0.5) : std::floor(v * 100.0 + 0.5)); }

// The activity switch of every group cleared.
void ClearActiveSwitches(CDevelopParams& p)
{
    p.exposureActive = p.whiteBalanceActive = p.toneCurvesActive = p.cameraCurvesActive = p.advancedHSLActive = 0;
    p.colorProfileActive = p.lightingActive = p.sharpeningActive = p.noiseReductionActive = 0;
    p.chromaticAberrationActive = p.lensDistortionActive = p.rotationActive = p.perspectiveActive = p.cropActive = 0;
}
} // namespace

// The page is registered before it has a window; HandleKey turns keys away until there is a
// visible one.
CDevelopPage::CDevelopPage() : CDialog(IDD, nullptr) { RegisterDevelopPage(this); }

CDevelopPage::~CDevelopPage()
{
    // The background proof is stopped before the tabs and colour space are torn down.
    m_background.Cancel();
    UnregisterDevelopPage(this);
    for (CDevelopTab*& tab : m_tabs)
    {
        // A tab's window is destroyed before its object is deleted. Tabs that were never shown
        // have no window.
        if (tab && tab->m_hWnd)
            tab->DestroyWindow();
        delete tab;
        tab = nullptr;
    }
    DeleteDisplayColorSpace();
    CScreenMessageThingee::Dismiss(kStatusMessageId, /*immediately=*/TRUE, /*quickFade=*/FALSE);
}

void CDevelopPage::SetImageKind(BOOL raw, BOOL greyscale)
{
    m_isRaw = raw ? TRUE : FALSE;
    m_isGreyscale = greyscale ? TRUE : FALSE;
    m_state.isRaw = m_isRaw;
}

// Takes fractions and stores hundredths, so 0.25 becomes 25. The order here is the index order
// that ApplyCameraDefaults uses.
void CDevelopPage::SetCameraDefaults(double contrast, double vibrance, double sharpening, double noise)
{
    m_cameraDefaults[0] = RoundHalfAway(contrast);
    m_cameraDefaults[1] = RoundHalfAway(vibrance);
    m_cameraDefaults[2] = RoundHalfAway(sharpening);
    m_cameraDefaults[3] = RoundHalfAway(noise);
}

BOOL CDevelopPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowLongW(m_hWnd, GWL_STYLE, GetWindowLongW(m_hWnd, GWL_STYLE) | WS_CLIPCHILDREN);
    m_btnCaption.SubclassDlgItem(kBtnCaption, this);
    m_btnAction.SubclassDlgItem(kBtnAction, this);
    m_btnPresets.SubclassDlgItem(kBtnPresets, this);
    m_tabCtrl.SubclassDlgItem(kTabStrip, this);
    // Lets keyboard navigation reach the controls of the tab dialogs inside the tab strip.
    SetWindowLongW(m_tabCtrl.m_hWnd, GWL_EXSTYLE, GetWindowLongW(m_tabCtrl.m_hWnd, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    // Only the objects are made here. ShowTab creates a tab's window the first time it is shown,
    // so code that walks the tabs has to test for the window.
    m_tabs[kTabTune] = new CDevelopTuneTab;
    m_tabs[kTabDetail] = new CDevelopDetailTab;
    m_tabs[kTabGeometry] = new CDevelopGeometryTab;
    // The window by its handle: a post to a page gone meanwhile goes nowhere.
    m_background.SetFinishNotify(
        [](void* window) { ::PostMessageW(static_cast<HWND>(window), kMessageProofDone, 0, 0); }, m_hWnd);
    // The undo list needs a starting state before the first change is recorded.
    m_undo.Reset(m_params);
    for (int i = 0; i < kTabCount; ++i)
    {
        m_tabs[i]->SetCallback(this);
        CString title;
        m_tabs[i]->GetTitle(title);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(title.GetString());
        m_tabCtrl.InsertItem(i, &item);
    }
    RefreshTabMarks(TRUE);
    ShowTab(kTabTune);
    CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
    // Auto-collapse is on unless the registry says otherwise. It is set without being applied at
    // once.
    SetAutoCollapse(key.GetDWORD(kAutoCollapseValue, 1) ? TRUE : FALSE, FALSE);
    return TRUE;
}

// ---- parameter sets ----

void CDevelopPage::ApplyCameraDefaults(CDevelopParams& p) const
{
    // On a camera raw, each "as shot" flag is replaced by the camera's values and cleared. A
    // second call therefore does nothing, and edits made since then are safe from being
    // overwritten.
    if (m_isRaw)
    {
        if (p.exposureContrastAsShot)
        {
            p.exposureContrast = m_cameraDefaults[0];
            p.exposureActive = 1;
            p.exposureContrastAsShot = 0;
        }
        if (p.exposureVibranceAsShot)
        {
            p.exposureVibrance = m_cameraDefaults[1];
            p.exposureActive = 1;
            p.exposureVibranceAsShot = 0;
        }
        if (p.sharpeningAsShot)
        {
            // A camera value of 25 gives an amount of 75 with radius 2 and threshold 5; a value of
            // 0 switches sharpening off.
            p.sharpeningActive = m_cameraDefaults[2] != 0 ? 1 : 0;
            p.sharpeningAmount = 3 * m_cameraDefaults[2];
            p.sharpeningRadius = 2;
            p.sharpeningThreshold = 5;
            p.sharpeningAsShot = 0;
        }
        if (p.noiseReductionAsShot)
        {
            p.noiseReductionLuma = 0;
            p.noiseReductionActive = m_cameraDefaults[3] != 0 ? 1 : 0;
            // Noise reduction takes the value as a fraction, so 30 becomes 0.3.
            p.noiseReductionColor = m_cameraDefaults[3] / 100.0;
            p.noiseReductionAsShot = 0;
        }
        return;
    }
    // Other pictures: a group taken as shot is neutral, and stays as shot.
    if (p.exposureContrastAsShot)
        p.exposureContrast = 0;
    if (p.exposureVibranceAsShot)
        p.exposureVibrance = 0;
    if (p.sharpeningAsShot)
    {
        p.sharpeningActive = 0;
        p.sharpeningAmount = 0;
        p.sharpeningRadius = 2;
        p.sharpeningThreshold = 5;
    }
    if (p.noiseReductionAsShot)
    {
        p.noiseReductionActive = 0;
        p.noiseReductionLuma = 0;
        p.noiseReductionColor = 0;
    }
}

// Starts from m_params and lets each tab that has a window write its controls over it. Settings of
// tabs not yet created come from m_params alone. The target may be m_params itself, as in
// OnParamsChanged.
void CDevelopPage::GetParams(CDevelopParams* out)
{
    *out = m_params;
    for (int i = 0; i < kTabCount; ++i)
        if (m_tabs[i] && m_tabs[i]->m_hWnd)
            m_tabs[i]->StoreValues(out);
}

// The one way to load a set into the page: undo, paste, presets and reset all come through here.
// With flags, only the marked settings are taken from the source; without them everything is
// replaced. The change is announced once, at the end.
void CDevelopPage::SetParams(const CDevelopParams* source, const CDevelopSettingsFlags* flags)
{
    // Controls report changes while they are loaded. OnParamsChanged ignores them until the flag
    // is cleared, as it would otherwise read a half-loaded page back into m_params.
    m_applyingParams = TRUE;
    // The state before the load is what OnParamsChanged compares with, and what the geometry test
    // below needs.
    m_prevParams = m_params;
    if (!m_isRaw)
        RefreshTabMarks(FALSE);
    if (flags)
        CopyDevelopSettings(*source, m_params, *flags);
    else
        m_params = *source;
    if (m_isRaw)
        ApplyOutputProfile();
    else if (m_viewProfilePending)
        ApplyViewProfile();
    // Runs after the copy, so "as shot" settings from the source are resolved for this picture
    // before the tabs show them.
    ApplyCameraDefaults(m_params);
    for (int i = 0; i < kTabCount; ++i)
        if (m_tabs[i] && m_tabs[i]->m_hWnd)
            m_tabs[i]->LoadValues(&m_params, flags);
    // Skipped on the Geometry tab, because ShowTab drops the same caches and proof when that tab
    // is left, and skipped during a render, which is using the processor.
    if (m_activeTab != kTabGeometry && !GeometrySettingsEqual(m_prevParams, m_params) && !m_rendering)
    {
        // The geometry changed: the crop turns with a new quarter turn and is
        // fitted again, and the preview starts again from the source.
        RotateCropForQuarterTurn(&m_prevParams, &m_params);
        ReapplyDefaultCrop();
        m_previewProcessor.ClearCaches();
        m_background.Cancel();
        m_background.Reset();
    }
    m_applyingParams = FALSE;
    OnParamsChanged(kChangeOrdinary);
}

// Every change ends here. The controls are read into m_params, compared with the previous state,
// and a real difference updates profiles, tab marks, the engine's settings text and the preview.
void CDevelopPage::OnParamsChanged(int hint)
{
    if (m_applyingParams)
        return;
    GetParams(&m_params);
    // A notice without a difference stops here. kChangeForceRender goes on regardless, for
    // instance to obtain a missing lighting analysis.
    if (m_params.IsSameDevelop(m_prevParams) && hint != kChangeForceRender)
        return;
    // A camera raw's output profile changed: the views follow it.
    const bool profileChanged =
        m_params.colorProfileActive != m_prevParams.colorProfileActive ||
        m_params.colorProfileUseColorProfile != m_prevParams.colorProfileUseColorProfile ||
        CString(m_params.colorProfileProfileName).CompareNoCase(m_prevParams.colorProfileProfileName) != 0;
    // Updated only after the profile comparison above, which needs the old values.
    m_prevParams = m_params;
    if (m_isRaw && profileChanged)
        ApplyOutputProfile();
    else if (!m_isRaw && m_viewProfilePending)
        ApplyViewProfile();
    RefreshTabMarks(FALSE);
    TellEngineSettings();
    // No preview is wanted, but the proof no longer matches the settings. It is started again
    // unless the engine is inside a render or holds only a reduced source.
    if (hint == kChangeNoRender)
    {
        if (!(m_engine && m_engine->IsInFilterImage()) && IsFullSourceLoaded())
            StartBackgroundProof(0);
        return;
    }
    RequestRender();
}

void CDevelopPage::CommitChange(const CString& description, int hint)
{
    // Brings m_params up to date first, so that the undo step records the state after the change.
    OnParamsChanged(hint);
    m_undo.RecordChange(m_params, description.GetString());
    RefreshUndoButtons();
}

void CDevelopPage::PushUndo(int kind, const CString& description)
{
    // An overwriting step only reads the controls; the other kinds also announce the change and
    // may render.
    if (kind == CDevelopUndoManager::kKindOverwrite)
        GetParams(&m_params);
    else
        OnParamsChanged(kChangeOrdinary);
    m_undo.Record(m_params, kind, description.GetString());
    RefreshUndoButtons();
}

void CDevelopPage::Undo()
{
    std::u16string text;
    // The text is fetched first, because after the step the undo list's current entry is another
    // one.
    m_undo.GetUndoText(text);
    auto back = std::make_unique<CDevelopParams>();
    if (!m_undo.Undo(*back))
        return;
    // SetParams records nothing, so stepping back does not add a new undo step.
    SetParams(back.get(), nullptr);
    RefreshUndoButtons();
    ShowStatus(CString(text), kStatusSeconds);
}

void CDevelopPage::Redo()
{
    std::u16string text;
    // Fetched before the step for the same reason as in Undo.
    m_undo.GetRedoText(text);
    auto forward = std::make_unique<CDevelopParams>();
    if (!m_undo.Redo(*forward))
        return;
    SetParams(forward.get(), nullptr);
    RefreshUndoButtons();
    ShowStatus(CString(text), kStatusSeconds);
}

BOOL CDevelopPage::CanUndo(CString& text)
{
    std::u16string t;
    m_undo.GetUndoText(t);
    text = CString(t);
    return m_undo.CanUndo();
}

void CDevelopPage::RefreshUndoButtons()
{
    DevelopUndoState state;
    state.canUndo = m_undo.CanUndo();
    state.canRedo = m_undo.CanRedo();
    std::u16string undo, redo;
    if (m_undo.GetUndoText(undo))
        state.undoText = CString(undo);
    if (m_undo.GetRedoText(redo))
        state.redoText = CString(redo);
    // Only the active tab is told; ShowTab calls this again, so a tab is brought up to date when
    // it appears.
    if (CDevelopTab* tab = GetTab(m_activeTab))
        tab->SetUndoRedo(state);
}

// Copies the flagged settings of m_params onto a set of defaults and compares the result with the
// defaults. Settings outside the flags are equal by construction, so one tab can be tested alone.
BOOL CDevelopPage::EqualsDefaults(const CDevelopSettingsFlags* flags, BOOL ignoreActive)
{
    auto defaults = std::make_unique<CDevelopParams>();
    // The camera's own values count as defaults, so an untouched raw compares as unchanged.
    ApplyCameraDefaults(*defaults);
    auto mixed = std::make_unique<CDevelopParams>(*defaults);
    CDevelopSettingsFlags all;
    CopyDevelopSettings(m_params, *mixed, flags ? *flags : all);
    // With ignoreActive, switching a group on or off does not count as a difference; only its
    // values do.
    if (ignoreActive)
    {
        ClearActiveSwitches(*mixed);
        ClearActiveSwitches(*defaults);
    }
    // The crop proportion fields and the curves' valid flag are made equal, so they never count as
    // a change.
    mixed->cropProportionConstrained = defaults->cropProportionConstrained;
    mixed->cropProportionConstrainedOriginal = defaults->cropProportionConstrainedOriginal;
    mixed->cropProportionNum = defaults->cropProportionNum;
    mixed->cropProportionDen = defaults->cropProportionDen;
    mixed->lightingCurvesValid = defaults->lightingCurvesValid;
    return mixed->IsSameDevelop(*defaults) ? TRUE : FALSE;
}

void CDevelopPage::RefreshTabMarks(BOOL clear)
{
    for (int i = 0; i < 4; ++i)
    {
        int mark = 0;
        // A raw gets no marks until its settings are loaded, as a comparison before that would not
        // describe the picture.
        if (!clear && i < kTabCount && m_tabs[i] && (!m_isRaw || m_settingsLoaded))
        {
            CDevelopSettingsFlags flags;
            m_tabs[i]->GetSettingsFlags(flags);
            mark = EqualsDefaults(&flags, FALSE) ? 0 : 1;
        }
        m_tabMarks[i] = mark;
    }
    if (!m_tabCtrl.m_hWnd)
        return;
    for (int i = 0; i < kTabCount; ++i)
    {
        TCITEMW item{};
        item.mask = TCIF_IMAGE;
        // The mark serves as the image index: 0 for a tab at its defaults, 1 for a changed one.
        item.iImage = m_tabMarks[i];
        m_tabCtrl.SetItem(i, &item);
    }
}

void CDevelopPage::TellEngineSettings()
{
    if (!m_engine)
        return;
    // Back at the picture's own settings, the engine has the picture's own
    // text again: it stores nothing then.
    if (m_params.IsSameDevelop(m_initialParams))
    {
        m_engine->SetDevelopSettingsText(m_initialXml);
        return;
    }
    CWideString text;
    // If the conversion fails, the engine keeps the text it had.
    if (DevelopParamsToXML(m_params, text) && text.GetText())
        m_engine->SetDevelopSettingsText(text.GetText());
}

void CDevelopPage::RequestRender()
{
    ++m_renderRequests;
    if (m_engine)
        m_engine->RefreshPreview(TRUE);
}

// Loads a picture's stored settings and makes them the starting point for undo, revert and
// HasChanges. An empty text gives the defaults.
void CDevelopPage::SetXMLParameterString(const std::u16string& xml)
{
    auto read = std::make_unique<CDevelopParams>();
    if (!xml.empty())
        DevelopParamsFromXML(xml.c_str(), *read);
    // With m_params already equal to the source, SetParams finds no geometry change to remap the
    // crop for. Its comparison may also find no difference, so the render is requested separately
    // below.
    m_params = *read;
    SetParams(read.get(), nullptr);
    RequestRender();
    // SetParams resolved the "as shot" flags in m_params. The same is done to this copy, or the
    // untouched picture would differ from its own initial state.
    ApplyCameraDefaults(*read);
    m_initialParams = *read;
    m_initialXml = xml;
    // Drops the undo steps of whatever was loaded before.
    m_undo.Reset(*read);
    RefreshUndoButtons();
    TellEngineSettings();
}

// The full loading sequence: the settings first, then the notice that lets the tabs and marks
// treat them as loaded.
void CDevelopPage::SetSettingsXml(const std::u16string& text)
{
    SetXMLParameterString(text);
    OnSettingsLoaded();
}

std::u16string CDevelopPage::GetXMLParameterString()
{
    DeltaTimer scope(u"CDevelopPage::GetXMLParameterString");
    auto params = std::make_unique<CDevelopParams>();
    GetParams(params.get());
    CWideString text;
    // A failed conversion gives an empty string.
    if (!DevelopParamsToXML(*params, text) || !text.GetText())
        return std::u16string();
    return text.GetText();
}

void CDevelopPage::ResetForNewImage()
{
    auto defaults = std::make_unique<CDevelopParams>();
    SetParams(defaults.get(), nullptr);
    // Taken from m_params and not from the defaults, because SetParams has filled in the camera's
    // values by now.
    m_initialParams = m_params;
    m_initialXml.clear();
}

void CDevelopPage::OnSettingsLoaded()
{
    for (int i = 0; i < kTabCount; ++i)
        if (m_tabs[i] && m_tabs[i]->m_hWnd)
            m_tabs[i]->OnSettingsLoaded();
    RefreshUndoButtons();
    // Set before the marks are refreshed, since a raw's marks stay blank while this is FALSE.
    m_settingsLoaded = TRUE;
    RefreshTabMarks(FALSE);
}

BOOL CDevelopPage::HasChanges()
{
    // Without an undo step nothing counts as changed, even if the parameters differ.
    if (!m_undo.CanUndo())
        return FALSE;
    auto a = std::make_unique<CDevelopParams>(m_params);
    auto b = std::make_unique<CDevelopParams>(m_initialParams);
    // The crop proportion is cleared in both copies, so choosing a proportion alone is not a
    // change.
    for (CDevelopParams* p : {a.get(), b.get()})
    {
        p->cropProportionConstrained = p->cropProportionConstrainedOriginal = 0;
        p->cropProportionNum = p->cropProportionDen = 0;
    }
    return a->IsSameDevelop(*b) ? FALSE : TRUE;
}

// Lets go of everything tied to the current picture but keeps the page and its tabs for the next
// one. m_params is reset directly, so no change is announced and no render is requested.
void CDevelopPage::Release()
{
    // A tab switch still waiting on its timer must not run after the picture is gone.
    if (m_hWnd)
        ::KillTimer(m_hWnd, kTimerTabSwitch);
    m_previewProcessor.ClearCaches();
    m_background.Cancel();
    m_background.Reset();
    DestroyTool();
    for (int i = 0; i < kTabCount; ++i)
        if (m_tabs[i] && m_tabs[i]->m_hWnd)
            m_tabs[i]->PrepareForImage();
    m_hasCameraWhiteBalance = m_hasRawDecodeData = FALSE;
    m_params = CDevelopParams();
    m_sourceWidth = m_sourceHeight = 0;
    m_settingsLoaded = FALSE;
    DeleteDisplayColorSpace();
}

void CDevelopPage::Enter()
{
    SelectTab(kTabTune, TRUE);
    RefreshTabMarks(TRUE);
}

void CDevelopPage::Leave()
{
    Release();
    m_previewProcessor.ClearCaches();
    m_geometryPending = FALSE;
}

void CDevelopPage::SetShowProcessed(int, BOOL value) { m_showProcessed = value ? TRUE : FALSE; }

// ---- tabs ----

void CDevelopPage::ShowTab(int index)
{
    // An index out of range, such as -1 from a tab strip without a selection, is ignored.
    if (index < 0 || index >= kTabCount)
        return;
    const bool fromGeometry = m_activeTab == kTabGeometry;
    if (m_activeTab == kTabGeometry && m_tabs[kTabGeometry] && m_tabs[kTabGeometry]->m_hWnd)
    {
        // The Geometry tab's values are saved before it is left. m_prevParams is set along with
        // them, so the next comparison does not report them as a new change.
        m_tabs[kTabGeometry]->StoreValues(&m_params);
        m_prevParams = m_params;
    }
    m_activeTab = index;
    m_shownTabs.push_back(index);
    if (index == kTabGeometry)
        m_geometryPending = TRUE;
    // Runs after m_activeTab has changed, so it is the newly chosen tab that is told there is no
    // tool.
    DestroyTool();
    CDevelopTab* tab = m_tabs[index];
    if (!tab->m_hWnd)
    {
        // A tab's window is made on first use. Its controls send notices while they are created
        // and loaded; these are held back and replaced by the single check that follows.
        m_applyingParams = TRUE;
        tab->Create(this);
        tab->LoadValues(&m_params, nullptr);
        m_applyingParams = FALSE;
        OnParamsChanged(kChangeOrdinary);
    }
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // Gives a newly created tab its size before it is shown.
    LayoutControls(client.right, client.bottom);
    tab->ShowWindow(SW_SHOW);
    ::SetWindowPos(m_tabCtrl.m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The others are hidden only after the new tab is up.
    for (int i = 0; i < kTabCount; ++i)
        if (i != index && m_tabs[i] && m_tabs[i]->m_hWnd)
            m_tabs[i]->ShowWindow(SW_HIDE);
    RefreshUndoButtons();
    m_tabCtrl.SetCurSel(index);
    // Set while the Geometry tab was in use. Pictures and proof developed before may carry the old
    // geometry, so they are thrown away before the engine applies the new one.
    if (m_geometryPending && index != kTabGeometry)
    {
        m_previewProcessor.ClearCaches();
        m_background.Cancel();
        m_background.Reset();
        m_geometryPending = FALSE;
        // The other tabs show the picture with the geometry set there.
        if (m_engine)
            m_engine->ApplyDevelopGeometry();
    }
    else if (index == kTabGeometry && !fromGeometry && m_engine)
    {
        // The Geometry tab edits the picture without its geometry.
        m_previewProcessor.ClearCaches();
        m_engine->ApplyDevelopGeometry();
    }
    // Requested on every switch, because the render state depends on the active tab.
    RequestRender();
    tab->OnShow(TRUE);
}

void CDevelopPage::SelectTab(int index, BOOL now)
{
    if (!m_tabCtrl.m_hWnd)
        return;
    if (now)
    {
        // Setting the selection this way sends no notification, so ShowTab has to be called by
        // hand. The posted message in the other branch makes the strip notify the page, which then
        // switches after the usual delay.
        m_tabCtrl.SetCurSel(index);
        ShowTab(index);
    }
    else
        ::PostMessageW(m_tabCtrl.m_hWnd, TCM_SETCURFOCUS, WPARAM(index), 0);
}

// Places the three buttons in a row and the tab strip below. At a width of 300 the caption takes 0
// to 120, the presets button 119 to 150 and the action button 150 to 300.
void CDevelopPage::LayoutControls(int cx, int cy)
{
    if (!m_btnCaption.m_hWnd)
        return;
    RECT button{};
    ::GetWindowRect(m_btnCaption.m_hWnd, &button);
    const int height = std::max<int>(button.bottom - button.top, 20);
    ::MoveWindow(m_btnCaption.m_hWnd, 0, 0, std::max(0, cx / 2 - 30), height, TRUE);
    ::MoveWindow(m_btnPresets.m_hWnd, cx / 2 - 31, 0, 31, height, TRUE);
    ::MoveWindow(m_btnAction.m_hWnd, cx / 2, 0, std::max(0, cx - cx / 2), height, TRUE);
    const int top = height + 5;
    ::MoveWindow(m_tabCtrl.m_hWnd, 0, top, cx, std::max(0, cy - top), TRUE);
    // The strip is asked for its inner area in its own coordinates. The tabs are placed in the
    // page's coordinates, which is why top is added again below.
    RECT display{0, 0, cx, std::max(0, cy - top)};
    ::SendMessageW(m_tabCtrl.m_hWnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    for (int i = 0; i < kTabCount; ++i)
        if (m_tabs[i] && m_tabs[i]->m_hWnd)
            ::MoveWindow(m_tabs[i]->m_hWnd, display.left, display.top + top, display.right - display.left,
                         display.bottom - display.top, TRUE);
}

// Sets the switch for the tabs that have a window and stores it in the registry on every call.
// With apply set, the containers also act on it at once.
void CDevelopPage::SetAutoCollapse(BOOL on, BOOL apply)
{
    m_autoCollapse = on ? TRUE : FALSE;
    for (int i = 0; i < kTabCount; ++i)
        if (m_tabs[i] && m_tabs[i]->m_hWnd)
            m_tabs[i]->GetContainer().EnableAutoCollapse(m_autoCollapse, apply);
    CSettingsKey key(HKEY_CURRENT_USER, kDevelopSettingsKey);
    key.SetDWORD(kAutoCollapseValue, m_autoCollapse ? 1 : 0);
}

void CDevelopPage::ExpandAll()
{
    // Automatic collapsing is turned off first, as it would work against having all groups open.
    // It stays off, and the registry keeps that.
    SetAutoCollapse(FALSE, TRUE);
    if (CDevelopTab* tab = GetTab(m_activeTab); tab && tab->m_hWnd)
        tab->GetContainer().ExpandAll();
}

void CDevelopPage::CollapseAll()
{
    if (CDevelopTab* tab = GetTab(m_activeTab); tab && tab->m_hWnd)
        tab->GetContainer().CollapseAll();
}

// ---- the engine's services ----

CDIBPtr CDevelopPage::WorkingImage()
{
    return m_engine ? m_engine->GetWorkingImage(FALSE) : CDIBPtr();
}

CEditViewTool* CDevelopPage::CreateTool(const GUID& kind, const ToolInfoRecord& hint)
{
    if (!m_engine)
        return nullptr;
    m_engine->CreateTool(kind, &hint);
    OnToolChanged();
    // Returns whatever tool the engine now has, which is null if it made none.
    return GetCurrentTool();
}

// Gives the outline of the oriented picture after straightening and perspective as five points,
// the last repeating the first, together with the size of the box around it. Returns 0 with empty
// results when there are no parameters or the source size is not known.
int CDevelopPage::GetTransformedOutline(const CDevelopParams* params, std::vector<POINT>& points, SIZE& size)
{
    points.clear();
    size = SIZE{0, 0};
    SIZE oriented{};
    GetOrientedSourceSize(oriented);
    if (!params || oriented.cx <= 0 || oriented.cy <= 0)
        return 0;
    // The corners after straightening and perspective, in the box the
    // geometry pass gives them; a lens correction keeps its corners.
    CDevelopParams p = *params;
    // An angle stored in a switched-off rotation must not tilt the outline.
    if (!p.rotationActive)
        p.rotationStraightenAngle = 0.0;
    POINT quad[4];
    PerspectiveQuad(quad, int(oriented.cx), int(oriented.cy), p, &size);
    points.assign(quad, quad + 4);
    points.push_back(quad[0]); // closed, as the region functions take it
    return int(points.size());
}

void CDevelopPage::OnToolChanged()
{
    if (CDevelopTab* tab = GetTab(m_activeTab))
        tab->SetCurrentTool(GetCurrentTool());
}

CEditViewTool* CDevelopPage::GetCurrentTool() { return m_engine ? m_engine->GetTool() : nullptr; }

void CDevelopPage::DestroyTool()
{
    if (m_engine)
        m_engine->DestroyTool();
    if (CDevelopTab* tab = GetTab(m_activeTab))
        tab->SetCurrentTool(nullptr);
}

void CDevelopPage::RefreshTool()
{
    CEditViewTool* before = GetCurrentTool();
    if (CDevelopTab* tab = GetTab(m_activeTab))
    {
        tab->ActivateTool();
        // The tab is told only when activating really replaced the tool.
        if (GetCurrentTool() != before)
            tab->SetCurrentTool(GetCurrentTool());
    }
}

void CDevelopPage::SetRawDecodeData(const DecoderRawInfo* record)
{
    m_hasRawRecord = record ? TRUE : FALSE;
    m_rawRecord = record ? *record : DecoderRawInfo{};
    // The record is copied, but this pointer would still refer to text the page does not own, so
    // it is dropped.
    m_rawRecord.decoderName = nullptr;
}

BOOL CDevelopPage::GetCameraWhiteBalance(double out[4])
{
    // The decoder's record is used while no multipliers have been set in the state, and only if
    // its first value is positive. When FALSE is returned, the output is untouched.
    if (!m_hasCameraWhiteBalance && m_hasRawRecord && m_rawRecord.cameraValues[0] > 0.0f)
    {
        for (int i = 0; i < 4; ++i)
            out[i] = m_rawRecord.cameraValues[i];
        return TRUE;
    }
    if (!m_hasCameraWhiteBalance)
        return FALSE;
    for (int i = 0; i < 4; ++i)
        out[i] = m_state.cameraMultipliers[i];
    return TRUE;
}

void CDevelopPage::GetSourceImage(CDIBPtr& out) { out = m_engine ? m_engine->GetSource() : CDIBPtr(); }

void CDevelopPage::UpdateDetailPreview()
{
    // The region at full size, cut from the developed picture once the proof has it.
    auto* detail = static_cast<CDevelopDetailTab*>(GetTab(kTabDetail));
    CDevelopPreviewGroup* group = detail && detail->m_hWnd ? detail->GetPreviewGroup() : nullptr;
    RECT r{};
    // Nothing to do while the proof is running: kMessageProofDone calls this again when it is
    // finished.
    if (!group || !group->GetPreviewRect(r) || m_background.IsRunning())
        return;
    const CDIBPtr& developed = m_background.GetResult();
    if (developed.IsNull() || (developed->GetBitCount() != 24 && developed->GetBitCount() != 32))
        return;
    const int W = developed->GetWidth(), H = developed->GetHeight();
    // Shifts a region that sticks out at the left or top back inside at its full size: -10..90
    // becomes 0..100. The next line does the same at the right and bottom, so 420..520 in a
    // picture 500 wide becomes 400..500.
    OffsetRect(&r, std::max<LONG>(0, -r.left), std::max<LONG>(0, -r.top));
    OffsetRect(&r, -std::max<LONG>(0, r.right - W), -std::max<LONG>(0, r.bottom - H));
    // A region larger than the picture cannot be shifted inside, so it is cut to the picture's
    // edges.
    r.left = std::max<LONG>(0, r.left), r.top = std::max<LONG>(0, r.top);
    const int w = int(std::min<LONG>(r.right, W) - r.left), h = int(std::min<LONG>(r.bottom, H) - r.top);
    if (w <= 0 || h <= 0)
        return;
    // The factory stays locked while the region is allocated and filled.
    CDIBFactoryLock factory;
    CDIBPtr region = factory->GetDIB(w, h, developed->GetBitCount(), 0, nullptr, nullptr, FALSE);
    if (region.IsNull())
        return;
    const int step = developed->GetBitCount() / 8;
    for (int y = 0; y < h; ++y) // rows from the top of each
        std::memcpy(region->GetScanLine(h - 1 - y), developed->GetScanLine(H - 1 - (int(r.top) + y)) + size_t(r.left) * step,
                    size_t(w) * step);
    group->SetPreviewImage(region);
}

BOOL CDevelopPage::GetLightingAnalysis(const DWORD*& brightening, const DWORD*& darkening)
{
    const DWORD *b = nullptr, *d = nullptr;
    // The caller's pointers are changed only on success, so they keep their null start values when
    // there is no analysis.
    if (!m_previewProcessor.GetLightingHistograms(&b, &d))
        return FALSE;
    brightening = b;
    darkening = d;
    return TRUE;
}

// Takes a position as fractions of the picture, with y counted from the top, and reads one byte
// from each of the two lighting pictures.
BOOL CDevelopPage::SampleLightingMaps(double x, double y, int& first, int& second)
{
    if (x < 0.0 || x > 1.0 || y < 0.0 || y > 1.0)
        return FALSE;
    CDIBPtr minimum, maximum;
    if (!m_previewProcessor.GetLightingPictures(&minimum, &maximum) || minimum.IsNull() || maximum.IsNull())
        return FALSE;
    // The fractions cover first to last pixel: 0.5 in a picture 101 wide is column 50. For a
    // height of 51, y = 0.2 is row 10 from the top, which is stored row 40.
    const int column = int(x * (minimum->GetWidth() - 1) + 0.5);
    const int rowFromTop = int(y * (minimum->GetHeight() - 1) + 0.5);
    const int row = minimum->GetHeight() - 1 - rowFromTop; // bottom-up rows
    first = minimum->GetBits()[size_t(row) * minimum->GetStride() + size_t(column)];
    second = maximum->GetBits()[size_t(row) * maximum->GetStride() + size_t(column)];
    return TRUE;
}

void CDevelopPage::ShowStatus(const CString& text, double seconds)
{
    m_lastStatus = text;
    // The message belongs over the picture; without a view window it goes over the page. With
    // neither, only the text is remembered.
    HWND owner = m_engine && m_engine->GetViewWindow() ? m_engine->GetViewWindow() : m_hWnd;
    if (!owner)
        return;
    CScreenMessageThingee::Show({.id = kStatusMessageId, .parent = owner, .text = text.GetString(), .seconds = seconds});
}

void CDevelopPage::HideStatus() { CScreenMessageThingee::Dismiss(kStatusMessageId, FALSE, FALSE); }

void CDevelopPage::GetOrientedSourceSize(SIZE& out)
{
    out = SIZE{0, 0};
    if (m_isRaw && !m_hasRawDecodeData && m_state.source.IsNull() && !m_engine)
        return;
    const CDIBPtr working = WorkingImage();
    if (m_isRaw && !m_hasRawDecodeData && m_rawDecodeExpected)
        return; // the decode data has not arrived
    if (working.IsNull())
        return;
    out = SIZE{working->GetWidth(), working->GetHeight()};
    // The user's quarter turns and the camera's orientation add up, and an odd number of quarters
    // swaps the sides. One turn of 90 with an orientation of 90 makes 180, so 6000 x 4000 stays as
    // it is; with just one of them it becomes 4000 x 6000.
    int angle = m_params.rotationActive ? m_params.rotationRotate90 * 90 : 0;
    if (m_hasRawDecodeData)
        angle += m_state.rawDecodeRecord.orientation;
    if (angle % 180 != 0)
        std::swap(out.cx, out.cy);
}

// FALSE also when there is no engine, so nothing starts a proof then.
BOOL CDevelopPage::IsFullSourceLoaded() { return m_engine ? (m_engine->IsReducedResult() ? FALSE : TRUE) : FALSE; }

void CDevelopPage::GetImageSize(SIZE& out)
{
    out = SIZE{0, 0};
    if (m_engine)
        m_engine->GetSourceSize(&out);
}

void CDevelopPage::GetOutputSize(SIZE& out)
{
    out = SIZE{0, 0};
    if (m_engine)
        m_engine->GetDevelopedSize(&out);
}

void CDevelopPage::ShowHelp(int contextId)
{
    (void)contextId; // the help file comes with the program's help
}

BOOL CDevelopPage::RotateCropForQuarterTurn(const CDevelopParams* before, CDevelopParams* after)
{
    // The remapping needs the picture's true size and orientation, so it is refused while a raw's
    // decode data is still expected.
    if (!before || !after || (m_isRaw && !m_hasRawDecodeData && m_rawDecodeExpected))
        return FALSE;
    SIZE size{};
    GetImageSize(size);
    CDevelopState state;
    BuildRenderState(state);
    return RemapCropForQuarterTurn(*before, *after, int(size.cx), int(size.cy), &state);
}

void CDevelopPage::ReapplyDefaultCrop()
{
    if (m_isRaw && !m_hasRawDecodeData && m_rawDecodeExpected)
        return; // the decode data has not arrived
    SIZE size{};
    GetImageSize(size);
    if (size.cx < 1 || size.cy < 1)
        return;
    CDevelopState state;
    BuildRenderState(state);
    ApplyDefaultCrop(m_params, int(size.cx), int(size.cy), &state);
    // The Geometry tab has to load the new crop, or the next GetParams would read the old one back
    // from its controls.
    if (CDevelopTab* geometry = GetTab(kTabGeometry); geometry && geometry->m_hWnd)
        geometry->LoadValues(&m_params, nullptr);
}

void CDevelopPage::SetupViewColor(HDC dc, BOOL on)
{
    const std::vector<CLayerView*> views = EditViews();
    // Colour management is switched off for this device context when there is no display colour
    // space, no view, or the caller asks for it. Otherwise the first view's settings are used.
    if (!m_displayColorSpace || !on || views.empty())
    {
        SetICMMode(dc, ICM_OFF);
        return;
    }
    views.front()->ApplyColorManagement(dc);
}

// ---- the views' colour ----

std::vector<CLayerView*> CDevelopPage::EditViews() const
{
    std::vector<CLayerView*> views;
    if (!m_engine)
        return views;
    // The main view comes first, which SetupViewColor relies on. The bar's view is added only if
    // it is a different one, so no view is handled twice.
    if (CLayerView* main = m_engine->GetEditView())
        views.push_back(main);
    if (CLayerView* bar = m_engine->GetBarView(); bar && (views.empty() || bar != views.front()))
        views.push_back(bar);
    return views;
}

void CDevelopPage::DeleteDisplayColorSpace()
{
    if (m_displayColorSpace)
        DeleteColorSpace(m_displayColorSpace);
    // Cleared so that a repeated call does nothing.
    m_displayColorSpace = nullptr;
}

void CDevelopPage::SetViewProfile(int on, HCOLORSPACE cs, const WCHAR* text, const WCHAR* text2, int intent,
                                  BOOL applyNow)
{
    DeleteDisplayColorSpace();
    m_viewProfileOn = on;
    m_viewProfileName = text ? text : u"";
    m_viewProfileName2 = text2 ? text2 : u"";
    m_viewProfileIntent = intent;
    if (on && cs)
    {
        LOGCOLORSPACEW logical{};
        // The page makes its own colour space from the description of the one passed in. It can
        // then delete its handle at any time without touching the caller's.
        if (GetLogColorSpaceW(cs, &logical, sizeof logical))
            m_displayColorSpace = CreateColorSpaceW(&logical);
    }
    // When not applied now, the profile waits for the next SetParams or real change on a picture
    // that is not a raw.
    m_viewProfilePending = TRUE;
    if (applyNow)
        ApplyViewProfile();
}

void CDevelopPage::ApplyViewProfile()
{
    // The second name is the proof target: proofing is on when there is one.
    for (CLayerView* view : EditViews())
    {
        view->SetColorManagement(m_viewProfileOn != 0, m_displayColorSpace, m_viewProfileName.GetString(),
                                 m_viewProfileName2.GetString(), !m_viewProfileName2.IsEmpty());
        view->Invalidate();
    }
    UpdateDetailPreview();
    m_viewProfilePending = FALSE;
}

// For a raw, the views follow the picture's own output profile when that is active. Otherwise they
// go back to the view profile set by SetViewProfile.
void CDevelopPage::ApplyOutputProfile()
{
    const std::vector<CLayerView*> views = EditViews();
    if (m_params.colorProfileActive && m_params.colorProfileUseColorProfile)
    {
        // The output profile by name, from the colour folders: a path the
        // colour space cannot hold whole is refused, and nothing changes.
        const std::u16string path = icm::LocateColorProfile(m_params.colorProfileProfileName);
        if (path.empty() || path.size() > kMaxProfilePath)
            return;
        LOGCOLORSPACEW logical{};
        logical.lcsSize = sizeof logical;
        logical.lcsSignature = LCS_SIGNATURE;
        logical.lcsVersion = 0x400;
        logical.lcsCSType = LCS_CALIBRATED_RGB;
        logical.lcsIntent = LCS_GM_IMAGES;
        std::copy(path.begin(), path.end(), logical.lcsFilename);
        // The new colour space is made before the old one is deleted, so a failure leaves the
        // views with a valid handle.
        HCOLORSPACE made = CreateColorSpaceW(&logical);
        if (!made)
            return;
        DeleteDisplayColorSpace();
        m_displayColorSpace = made;
        for (CLayerView* view : views)
        {
            view->SetColorManagement(true, m_displayColorSpace, u"", u"", false);
            view->Invalidate();
        }
        return;
    }
    // No output profile is in use: the views get the view profile's names without a colour space
    // handle.
    DeleteDisplayColorSpace();
    for (CLayerView* view : views)
    {
        view->SetColorManagement(m_viewProfileOn != 0, nullptr, m_viewProfileName.GetString(),
                                 m_viewProfileName2.GetString(), !m_viewProfileName2.IsEmpty());
        view->Invalidate();
    }
}

void CDevelopPage::ComputeOutputSize(SIZE& out, int width, int height, BOOL standard)
{
    (void)standard;
    auto params = std::make_unique<CDevelopParams>();
    // The size follows the controls as they stand now, including a change not yet announced.
    GetParams(params.get());
    out = CalcDevelopOutputSize(width, height, DevelopSizeStandard, *params);
}

SIZE CDevelopPage::GetDevelopedSize(SIZE source)
{
    SIZE out{};
    ComputeOutputSize(out, source.cx, source.cy, TRUE);
    return out;
}

// ---- rendering ----

void CDevelopPage::BuildRenderState(CDevelopState& s)
{
    // Starts from a fresh state on each call, so nothing carries over from an earlier render.
    // Callers then adjust the fields that differ for the preview or the proof.
    s = CDevelopState();
    s.mode = m_activeTab + 1;
    s.finalQuality = 1;
    s.isRaw = 0; // the engine's source is an RGB picture
    s.source = m_engine ? m_engine->GetSource() : CDIBPtr();
    s.viewSource = WorkingImage();
}

// Renders the preview for the engine. It stops the background proof, describes the render in a
// state, runs the processor and posts kMessageRendered. The proof is started again from that
// message, not from here.
BOOL CDevelopPage::RenderFilteredImage(const CDIBPtr& source, CDIBPtr& out, const RECT* viewRect, int zoomNum,
                                       int zoomDen, int quality)
{
    m_renderStatus = 3;
    DeltaTimer scope(u"CDevelopPage::RenderFilteredImage");
    if (source.IsNull())
        return FALSE;
    source->Label() = u"DevelopMode.Source";
    m_background.Cancel();
    m_sourceWidth = source->GetWidth();
    m_sourceHeight = source->GetHeight();
    auto params = std::make_unique<CDevelopParams>();
    GetParams(params.get());
    auto proofParams = std::make_unique<CDevelopParams>();
    m_background.GetParams(*proofParams);
    // A finished proof is kept only if it was developed with exactly these settings.
    if (!proofParams->IsSameDevelop(*params))
        m_background.DropResult();
    CDevelopState state;
    BuildRenderState(state);
    state.viewSource = source;
    // The scale never goes above 1: zoom 1/4 gives 0.25, while 2/1 gives 1.0. A zero denominator
    // counts as 1.0.
    state.viewScale = zoomDen > 0 ? std::min(1.0, double(zoomNum) / zoomDen) : 1.0;
    state.finalQuality = quality > 0 ? 1 : 0;
    state.renderPass = quality > 0 ? DevelopPassComplete : DevelopPassQuick;
    state.showClipping = m_activeTab == kTabTune && m_tabs[kTabTune] && m_tabs[kTabTune]->m_hWnd &&
                                 static_cast<CDevelopTuneTab*>(m_tabs[kTabTune])->IsClippingShown()
                             ? 1
                             : 0;
    // Statistics are gathered only in the quick pass and only for the Tune tab.
    state.collectStatistics = m_activeTab == kTabTune && quality == 0 ? 1 : 0;
    // The engine hands over the part it shows (cropped when it wants only
    // the visible part): the whole input is rendered.
    (void)viewRect;
    m_previewProcessor.InvalidateCaches(state);
    // Guards against a render starting inside another one, since both would use the same processor
    // and caches.
    if (m_rendering)
        return FALSE;
    m_rendering = TRUE;
    ++m_previewRenders;
    out = m_previewProcessor.Run(source, *params);
    m_renderStatus = m_previewProcessor.GetStatus();
    if (!out.IsNull())
        m_lastRendered = out;
    m_rendering = FALSE;
    // Posted and not called, so the tabs and the proof react after the engine has finished this
    // render. "Nothing new" is reported too, so the tabs still get their AfterRender.
    if ((!out.IsNull() || m_renderStatus == DevelopStatusNothingNew) && m_hWnd)
        ::PostMessageW(m_hWnd, kMessageRendered, 0, 0);
    return out.IsNull() ? FALSE : TRUE;
}

// Develops the full picture in the background with the current m_params, unless a finished result
// still fits or the same request is already set up. The flags adjust the request and can forbid
// starting.
void CDevelopPage::StartBackgroundProof(UINT flags)
{
    CDevelopState s;
    BuildRenderState(s);
    s.mode = DevelopModeStandard; // the proof is the developed picture
    s.viewSource = CDIBPtr();
    // Developed from the picture before its geometry: the engine's source
    // may already carry it (the views show the picture turned and cropped).
    if (m_engine)
    {
        CDIBPtr display;
        m_engine->GetDisplaySource(&display);
        if (!display.IsNull())
            s.source = display;
    }
    if (s.source.IsNull())
        return;
    BOOL fullSize = IsFullSourceLoaded();
    auto p = std::make_unique<CDevelopParams>(m_params);
    // Changed in the copy, so the page's own settings keep their profile.
    if (flags & kProofNoColorProfile)
        p->colorProfileActive = 0;
    const CDIBPtr working = WorkingImage();
    if (!m_background.IsRunning() && !m_background.GetResult().IsNull())
    {
        auto held = std::make_unique<CDevelopParams>();
        m_background.GetParams(*held);
        const CDIBPtr& result = m_background.GetResult();
        // A finished proof is reused if all of these hold: it was made from the full source or the
        // full source is still not loaded, its settings are the same, and it meets the size and
        // bit depth that the flags ask for.
        if ((m_proofViewFlag || !IsFullSourceLoaded()) && held->IsSameDevelop(*p) &&
            (m_proofFullSize || !(flags & kProofFullQuality)) &&
            ((m_proofKeepsDepth && !working.IsNull() && result->GetBitCount() == working->GetBitCount()) ||
             !(flags & kProofKeepDepth)))
            return;
    }
    m_proofFullSize = fullSize;
    m_proofKeepsDepth = (working.IsNull() || working->GetBitCount() <= 32 || (flags & kProofKeepDepth)) ? TRUE : FALSE;
    m_proofViewFlag = IsFullSourceLoaded();
    // A request that matches the current one is left to run; cancelling it would throw its
    // progress away.
    if (m_background.IsSameRequest(*p, s) || (flags & kProofNoStart))
        return;
    m_background.Cancel();
    {
        CDIBFactoryLock factory;
        // Clears older failures, so that HasFailed in GetDevelopedImageProof tells about this
        // proof.
        factory->ClearFailure();
    }
    m_background.SetParams(*p);
    m_background.SetState(s);
    m_background.SetScale(1.0);
    m_background.Start();
}

// Returns the proof, waiting for it if necessary. With kProofNoStart a running proof is cancelled
// instead, and the caller gets whatever result is held, which may be null.
void CDevelopPage::GetDevelopedImageProof(CDIBPtr& out, BOOL* fullSize, UINT flags)
{
    DeltaTimer scope(u"CDevelopPage::GetDevelopedImageProof");
    StartBackgroundProof(flags);
    if (m_background.IsRunning())
    {
        if (flags & kProofNoStart)
            m_background.Cancel();
        else
        {
            HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            m_background.Wait(INFINITE);
            SetCursor(before);
        }
    }
    {
        CDIBFactoryLock factory;
        // If an image could not be allocated on the way, the proof is not reported as full size.
        if (factory->HasFailed())
            m_proofFullSize = FALSE;
    }
    if (fullSize)
        *fullSize = m_proofFullSize;
    out = m_background.GetResult();
}

CDIBPtr CDevelopPage::GetDevelopedImageProof(int* status, UINT flags)
{
    CDIBPtr proof;
    GetDevelopedImageProof(proof, nullptr, flags);
    // A null proof is reported as "nothing new", any other as done.
    if (status)
        *status = proof.IsNull() ? DevelopStatusNothingNew : DevelopStatusDone;
    return proof;
}

// ---- presets and settings commands ----

void CDevelopPage::CopySettings()
{
    CDevelopCopySettingsDlg dialog(this);
    dialog.m_flags = m_settingsFlags;
    // Cancelling leaves the remembered choice of settings as it was.
    if (dialog.DoModal() != IDOK)
        return;
    ShowStatus(DevelopText(kTextCopied), kStatusSeconds);
    m_settingsFlags = dialog.m_flags;
    auto params = std::make_unique<CDevelopParams>();
    GetParams(params.get());
    CopyDevelopSettingsToClipboard(*params, m_settingsFlags, m_hWnd);
}

BOOL CDevelopPage::PasteSettings()
{
    auto pasted = std::make_unique<CDevelopParams>();
    CDevelopSettingsFlags carried;
    if (!PasteDevelopSettings(*pasted, carried, m_hWnd))
        return FALSE;
    // Only the settings that the clipboard text carried are changed.
    SetParams(pasted.get(), &carried);
    ShowStatus(DevelopText(kTextPasted), kStatusSeconds);
    // Comes after SetParams, because the undo step records the state that results.
    PushUndo(CDevelopUndoManager::kKindPaste, CString());
    return TRUE;
}

BOOL CDevelopPage::SaveGlobalPreset()
{
    CDevelopSaveSettingsDlg dialog(this);
    dialog.SetSettings(m_settingsFlags, m_lastPresetName);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    CString name;
    dialog.GetSettings(m_settingsFlags, name);
    return SaveGlobalPresetAs(name, m_settingsFlags);
}

BOOL CDevelopPage::SaveGlobalPresetAs(const CString& name, const CDevelopSettingsFlags& flags)
{
    // The name is remembered even if writing fails, so the dialog offers it again.
    m_lastPresetName = name;
    auto params = std::make_unique<CDevelopParams>();
    GetParams(params.get());
    const BOOL written = WriteDevelopPreset(kPresetGlobal, nullptr, name.GetString(), *params, flags);
    ShowStatus(FormatDevelopText(written ? kTextPresetSaved : kTextPresetNotSaved, name), kStatusSeconds);
    return written;
}

void CDevelopPage::ManageGlobalPresets()
{
    CDevelopManagePresetsDlg dialog(this, DevelopPresetFamilyKey(kPresetGlobal, nullptr).c_str());
    dialog.DoModal();
}

void CDevelopPage::RevertSettings()
{
    auto initial = std::make_unique<CDevelopParams>(m_initialParams);
    SetParams(initial.get(), nullptr);
    // Reverting is an undo step of its own, so it can be taken back.
    PushUndo(CDevelopUndoManager::kKindRestore, CString());
    ShowStatus(DevelopText(kTextReverted), kStatusSeconds);
}

void CDevelopPage::ResetSettings()
{
    auto defaults = std::make_unique<CDevelopParams>();
    // On a raw, SetParams turns the defaults' "as shot" groups into the camera's values, so a
    // reset gives the camera's look.
    SetParams(defaults.get(), nullptr);
    PushUndo(CDevelopUndoManager::kKindDefaults, CString());
    ShowStatus(DevelopText(kTextDefaults), kStatusSeconds);
}

BOOL CDevelopPage::RestoreLastUsedSettings()
{
    auto stored = std::make_unique<CDevelopParams>();
    // Without stored settings nothing changes and no undo step is made.
    if (!LoadDevelopDefaults(*stored))
        return FALSE;
    SetParams(stored.get(), nullptr);
    ShowStatus(DevelopText(kTextStored), kStatusSeconds);
    PushUndo(CDevelopUndoManager::kKindStored, CString());
    return TRUE;
}

BOOL CDevelopPage::ApplyGlobalPreset(const CString& name)
{
    m_lastPresetName = name;
    auto preset = std::make_unique<CDevelopParams>();
    CDevelopSettingsFlags carried;
    if (!ReadGlobalPreset(name.GetString(), *preset, carried))
        return FALSE;
    // Only the settings saved with the preset are changed; the rest of the picture's settings
    // stay.
    SetParams(preset.get(), &carried);
    ShowStatus(FormatDevelopText(kTextPresetApplied, name), kStatusSeconds);
    PushUndo(CDevelopUndoManager::kKindPreset, name);
    return TRUE;
}

void CDevelopPage::SaveLastUsedSettings()
{
    // The defaults are never stored: restoring finds the previous settings.
    if (!EqualsDefaults(nullptr, FALSE))
        StoreDevelopDefaults(m_params);
}

// Builds the pop-up and fills presets in the same order as its entries. The caller owns the
// returned menu and has to destroy it. Null means that the resource was not found.
HMENU CDevelopPage::BuildPresetMenu(std::vector<CString>& presets)
{
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kMenuPresets));
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!popup)
    {
        if (menu)
            DestroyMenu(menu);
        return nullptr;
    }
    // Takes the pop-up out of its menu bar first, as destroying the bar would otherwise destroy
    // the pop-up with it.
    RemoveMenu(menu, 0, MF_BYPOSITION);
    DestroyMenu(menu);
    presets.clear();
    for (const std::u16string& name : ListDevelopPresets(kPresetGlobal, nullptr))
        presets.emplace_back(name.c_str());
    if (!presets.empty())
        InsertMenuW(popup, 3, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    auto current = std::make_unique<CDevelopParams>();
    GetParams(current.get());
    const CDevelopSettingsFlags all;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        // Commands start at 1, because 0 means that nothing was chosen. The first preset has
        // command 1 and stands at position 4, after the separator inserted at 3.
        const UINT command = UINT(i + 1);
        // Ampersands are doubled so that a name shows them and does not turn them into an
        // underlined key.
        InsertMenuW(popup, UINT(i + 4), MF_BYPOSITION | MF_STRING, command, DoubleAmpersands(presets[i]).GetString());
        // Each preset that matches the current settings is ticked, so there can be more than one.
        if (PresetMatches(kPresetGlobal, nullptr, presets[i].GetString(), *current, all))
            CheckMenuItem(popup, command, MF_BYCOMMAND | MF_CHECKED);
    }
    if (presets.empty())
        DeleteMenu(popup, kCmdManagePresets, MF_BYCOMMAND);
    EnableMenuItem(popup, kCmdPaste, MF_BYCOMMAND | (CanPasteDevelopSettings() ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(popup, kCmdStoredSettings, MF_BYCOMMAND | (HasDevelopDefaults() ? MF_ENABLED : MF_GRAYED));
    return popup;
}

void CDevelopPage::RunPresetCommand(UINT command, const std::vector<CString>& presets)
{
    switch (command)
    {
    case kCmdCopy: CopySettings(); return;
    case kCmdPaste: PasteSettings(); return;
    case kCmdSavePreset: SaveGlobalPreset(); return;
    case kCmdManagePresets: ManageGlobalPresets(); return;
    case kCmdRevert: RevertSettings(); return;
    case kCmdReset: ResetSettings(); return;
    case kCmdStoredSettings: RestoreLastUsedSettings(); return;
    default:
        // Preset commands count from 1, so command 1 applies presets[0]. Any other number is
        // ignored.
        if (command >= 1 && command <= presets.size())
            ApplyGlobalPreset(presets[command - 1]);
        return;
    }
}

void CDevelopPage::ShowPresetMenu()
{
    std::vector<CString> presets;
    HMENU popup = BuildPresetMenu(presets);
    if (!popup)
        return;
    RECT r{};
    ::GetWindowRect(m_btnPresets.m_hWnd, &r);
    // The choice comes back as the return value and not as a WM_COMMAND, so the menu can be
    // destroyed before the command opens a dialog.
    const UINT command = UINT(TrackPopupMenu(popup, TPM_RETURNCMD, r.left, r.bottom, 0, m_hWnd, nullptr));
    DestroyMenu(popup);
    if (command)
        RunPresetCommand(command, presets);
}

void CDevelopPage::OnContextMenu(POINT point)
{
    HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kMenuContext));
    HMENU popup = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!popup)
    {
        if (menu)
            DestroyMenu(menu);
        return;
    }
    CheckMenuItem(popup, kCmdAutoCollapse, MF_BYCOMMAND | (m_autoCollapse ? MF_CHECKED : MF_UNCHECKED));
    const UINT command = UINT(TrackPopupMenu(popup, TPM_RETURNCMD, point.x, point.y, 0, m_hWnd, nullptr));
    // Here the pop-up is still part of its menu, so destroying the menu frees both.
    DestroyMenu(menu);
    switch (command)
    {
    case kCmdExpandAll: ExpandAll(); break;
    case kCmdAutoCollapse: SetAutoCollapse(m_autoCollapse ? FALSE : TRUE, TRUE); break;
    case kCmdCollapseAll: CollapseAll(); break;
    default: break;
    }
}

// ---- messages ----

LRESULT CDevelopPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_NOTIFY:
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == kTabStrip)
        {
            if (header->code == TCN_SELCHANGING)
            {
                if (m_activeTab == kTabGeometry)
                    m_geometryPending = TRUE;
                // FALSE allows the switch.
                return FALSE;
            }
            // Setting the timer again restarts it, so quick switching shows only the tab at which
            // the user stops.
            if (header->code == TCN_SELCHANGE)
            {
                // Rendering waits until the switches stop.
                if (m_engine)
                    m_engine->SuspendPreview(TRUE);
                ::SetTimer(m_hWnd, kTimerTabSwitch, kTabSwitchDelayMs, nullptr);
                return 0;
            }
        }
        break;
    }
    case WM_TIMER:
        if (wParam == kTimerTabSwitch)
        {
            // The timer is left running while the engine renders, so the switch is tried again at
            // the next tick.
            if (m_engine && m_engine->IsInFilterImage())
                return 0;
            ::KillTimer(m_hWnd, kTimerTabSwitch);
            if (m_engine)
                m_engine->SuspendPreview(FALSE);
            // Reads the selection now, which may be later than the one that started the timer.
            ShowTab(m_tabCtrl.GetCurSel());
            return 0;
        }
        break;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kBtnPresets)
        {
            ShowPresetMenu();
            return 0;
        }
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kBtnAction)
        {
            // Store: the settings go with the picture now, develop mode stays.
            if (m_engine)
                m_engine->StoreDevelopSettings();
            return 0;
        }
        break;
    case WM_SIZE:
        LayoutControls(short(LOWORD(lParam)), short(HIWORD(lParam)));
        ::PostMessageW(m_hWnd, kMessageAutoCollapse, 0, 0);
        return 0;
    case kMessageRendered:
        // The proof waits until the engine is idle and has the full source.
        if (!(m_engine && (m_engine->IsInFilterImage() || m_engine->IsRendering())) && IsFullSourceLoaded())
            StartBackgroundProof(0);
        if (CDevelopTab* tab = GetTab(m_activeTab); tab && tab->m_hWnd)
        {
            // The last picture is passed on even if this render brought nothing new.
            tab->ShowRendered(m_lastRendered);
            tab->AfterRender();
        }
        return 0;
    case kMessageProofDone:
        // The 1:1 preview is cut from the finished proof.
        if (m_activeTab == kTabDetail)
            UpdateDetailPreview();
        return 0;
    case kMessageAutoCollapse:
        if (m_autoCollapse)
            SetAutoCollapse(TRUE, TRUE);
        return 0;
    case kMessageFullScreen:
        // Cleared before the preview opens, so that the next key press can queue another one.
        m_fullScreenQueued = FALSE;
        if (m_engine)
            m_engine->ShowFullScreenPreview();
        return 0;
    case WM_CONTEXTMENU:
        OnContextMenu(POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
        return 0;
    case WM_ERASEBKGND:
    {
        RECT r{};
        ::GetClientRect(m_hWnd, &r);
        HBRUSH brush = CreateSolidBrush(GetEditColors().Color(2));
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
        DeleteObject(brush);
        // Tells Windows that the background is painted.
        return 1;
    }
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// ---- the keyboard ----

int CDevelopPage::HandleKey(int vk, LPARAM flags)
{
    // Bit 31 of the key flags is set when a key is released, and bit 30 when it was already down.
    // A press that has bit 30 set is therefore a repeat.
    const bool keyUp = (flags & LPARAM(1u << 31)) != 0;
    const bool repeat = !keyUp && (flags & (1 << 30)) != 0;
    // A value of 0 or more in m_foregroundTest replaces the host's answer.
    const bool foreground = m_foregroundTest >= 0 ? m_foregroundTest != 0
                                                  : (m_engine && m_engine->GetHost() && m_engine->GetHost()->IsForeground());
    // Returning 0 lets the hook offer the key to the next page and then to the program. Keys
    // pressed with Alt are left to the menus.
    if (!foreground || !m_hWnd || !::IsWindowVisible(m_hWnd) || (GetAsyncKeyState(VK_MENU) & 0x8000))
        return 0;
    // The hook runs as the key arrives: the keys held are the keyboard's now.
    if (GetAsyncKeyState(VK_CONTROL) & 0x8000)
    {
        // Only the first press of a Ctrl combination acts; holding the keys does not undo step
        // after step.
        if (repeat || keyUp)
            return 0;
        if (vk == 'Z')
        {
            Undo();
            return 1;
        }
        if (vk == 'Y')
        {
            Redo();
            return 1;
        }
        return 0;
    }
    // A pop-up (a dropped-down list) in the focus chain keeps its keys.
    HWND focus = ::GetFocus();
    for (HWND w = focus; w && w != m_hWnd; w = ::GetParent(w))
        if (GetWindowLongW(w, GWL_STYLE) & WS_POPUP)
            return 0;
    CDevelopTab* tab = GetTab(m_activeTab);
    switch (vk)
    {
    case VK_SPACE:
        if (!repeat)
        {
            // The mode lasts as long as Space is held: set on the press and cleared on the
            // release.
            m_spaceMode = keyUp ? FALSE : TRUE;
            return 1;
        }
        break; // a repeated Space goes on to the other keys
    case 'E':
        // The tab hears of the press and the release, but not of the repeats between them, which
        // are still consumed.
        if (!repeat && tab && tab->m_hWnd)
            tab->OnKey('E', keyUp ? FALSE : TRUE);
        return 1;
    case 'F':
    case VK_F11:
        // Posted, so that the preview opens outside the hook. The flag keeps further presses from
        // queuing a second one before it opens.
        if (!repeat && !keyUp && !m_fullScreenQueued)
        {
            m_fullScreenQueued = TRUE;
            ::PostMessageW(m_hWnd, kMessageFullScreen, 0, 0);
        }
        return 1;
    // Plain Z is consumed without any action; undo needs Ctrl and was handled above.
    case 'Z': return 1;
    case VK_OEM_5: return 1;
    default: break;
    }
    // The zoom keys below are not taken on the Geometry tab.
    if (m_activeTab == kTabGeometry)
        return 0;
    if (focus)
    {
        WCHAR cls[21] = {};
        GetClassNameW(focus, cls, 21);
        // In an edit field these characters are typing: a minus or plus must reach the number
        // being entered.
        if (std::u16string(cls) == u"Edit")
            return 0;
    }
    void (CEditMgr::*zoom)() = nullptr;
    switch (vk)
    {
    case VK_MULTIPLY: zoom = &CEditMgr::RequestNotify6; break;
    case VK_ADD:
    case VK_OEM_PLUS: zoom = &CEditMgr::RequestNotify4; break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS: zoom = &CEditMgr::RequestNotify5; break;
    case VK_DIVIDE: zoom = &CEditMgr::RequestNotify7; break;
    default: return 0;
    }
    // Repeats and releases are consumed as well, but only the first press asks the engine to zoom.
    if (!repeat && !keyUp && m_engine)
        (m_engine->*zoom)();
    return 1;
}
