// CTabFilterPage: the base of every filter page, the child dialog that
// carries the controls of one filter (a tab of a group dialog in edit mode,
// develop mode's page, the batch wizard's operation pages through
// CTabFilterPageEx). A page owns its parameters and shows them; it never
// renders on its own: a control change calls the host's RefreshPreview, and
// the host later asks RenderFilteredImage for the region it wants. The
// parameters travel as one XML text (a "command" document, Common/imaging/
// develop/ParameterDocument.h); presets are named copies of that text.
//
//     class CNoisePage : public CTabFilterPage
//     {
//         BOOL GetFilterInfo(FilterInfo* info, IFilterCB* h) override { host = h; ...; return TRUE; }
//         void GetXMLParameterString(std::u16string& out) override;   // "NoiseRemove", "Type", ...
//         void SetParameters(const CPreset* entry, int variant) override;
//         BOOL RenderFilteredImage(...) override;                      // CImageFilter::Run
//     };
//
// The page also reads the keys every page shares (PreTranslateMessage): Z
// held shows the unfiltered picture, E held the overlay (pages answering
// SupportsOverlayKey), Space pans, the keypad zooms (not in an edit box),
// Ctrl+Z and Ctrl+Y undo and redo the engine's steps.
//
// A page that uses an edit-view tool asks the host for it by GUID and
// observes it (IObserver); DeactivateTool (also on WM_DESTROY and in the
// destructor) detaches before the tool is removed, so no tool ever notifies
// a destroyed page.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/engine/FilterBase.h"
#include "Products/Lumio/edit/panels/Preset.h"
#include "Products/Lumio/edit/panels/PresetControls.h"
#include "Products/Lumio/edit/view/EditViewTool.h"

#include "Common/imaging/DIB.h"
#include "Platform/mfc/Dialog.h"

#include <string>

class CEITCCXMLParser;
class CEditMgr;
class CSelectionMask;

// GetRenderMode's answers: the develop page's two modes and a normal page.
inline constexpr int kRenderModeDevelopA = 1, kRenderModeDevelopB = 2, kRenderModeNormal = 3;
// The size of the name buffers (GetFilterName, GetPresetKeyName) and of FilterInfo's title.
inline constexpr int kFilterNameLength = 260, kFilterTitleLength = 256;

class CTabFilterPage : public CDialog, public IObserver
{
    DECLARE_DYNAMIC(CTabFilterPage)
public:
    explicit CTabFilterPage(UINT templateId = 0, CWnd* parent = nullptr);
    ~CTabFilterPage() override;
    CTabFilterPage(const CTabFilterPage&) = delete;
    CTabFilterPage& operator=(const CTabFilterPage&) = delete;

    // ---- the page's operations, in slot order ----
    // Creates the window from the page's own template under the parent.
    virtual BOOL CreatePage(CWnd* parent);
    // Keeps the host and fills the record (flags, flags2, the title).
    virtual BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost);
    virtual BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                                     int scaleDen, IP_ProgressCallback progress, void* context,
                                     const RenderOptions& options);
    // The filter's display name into a buffer of kFilterNameLength; with
    // `currentVariant` a page with variants names the one selected.
    virtual int GetFilterName(WCHAR* buffer, int currentVariant);
    // GetFilterName with the flag off.
    virtual void GetPresetKeyName(WCHAR* buffer);
    virtual void SetParameters(const CPreset* entry, int variant);
    // The XML of the variant (GetXMLParameterStringFor, 0: GetXMLParameterString) into the entry: 1.
    virtual BOOL GetParameters(CPreset* entry, int variant);
    virtual BOOL GetDefaultPresets(IDefaultConfigListSet* list);
    virtual void GetXMLParameterString(std::u16string& out);
    virtual void GetXMLParameterStringFor(std::u16string& out, int variant);
    virtual void ActivateTool();
    // Detaches from the host's tool and removes it, then hides the grid.
    virtual void DeactivateTool();
    virtual void PrepareForNewImage() {}
    virtual void NewImageArrived() {}
    virtual void OnUndoRedo() {}
    virtual BOOL CanApply(int stayOpen);
    virtual BOOL IsApplyPending() { return FALSE; }
    virtual BOOL HasPresetControls() { return TRUE; }
    virtual BOOL UsesSchemeColors() { return schemeColors; }
    virtual void SetSchemeColors(BOOL on) { schemeColors = on; }
    // With preset controls: a strip without a selected entry has none set and its delete button off.
    virtual void ValidatePresetSelection();
    virtual void SetHistogramImage(CDIBPtr picture) { (void)picture; }
    virtual void OnSourceImageChanged() {}
    virtual int GetHelpContextId() { return 0; }
    virtual void SetOptionString(CString text) { (void)text; }
    virtual void SetOptionValue(int value) { (void)value; }
    virtual BOOL IsModified() { return TRUE; }
    virtual int GetRenderMode() { return kRenderModeNormal; }
    virtual void OnHostCommand() {}
    virtual BOOL SupportsOverlayKey() { return FALSE; }
    virtual void ShowPopupPreview() {}
    virtual BOOL HandlePopupKey(int key) { return (void)key, FALSE; }
    virtual void SetDevelopOption(int a, int b) { (void)a, (void)b; }
    // Destroys and deletes the context it is given.
    virtual void FreeSelectionContext(CSelectionMask* context);
    virtual void RedEyeStep() {}
    virtual void SelectionsCommand() {}

    // IObserver: nothing in the base; a page with a tool reads its codes.
    void OnNotify(int code, void* data) override { (void)code, (void)data; }

    // ---- used by the group dialog and the pages ----
    // Loads the accelerator table once (0 loads nothing).
    void InitAccelerators(UINT resourceId);
    HACCEL GetAccelerators() const { return accelerators; }
    void SetPageImage(CDIBPtr picture) { pageImage = picture; }
    CDIBPtr GetPageImage() const { return pageImage; }
    void RememberRenderKey(int scaleNum, int scaleDen, const RECT& region, int pixelFormat);
    BOOL IsSameRenderKey(int scaleNum, int scaleDen, const RECT& region, int pixelFormat) const;
    // The strip's operations; each does nothing (0) without preset controls.
    BOOL LoadPresets(const WCHAR* keyName);
    BOOL SavePresets();
    BOOL LoadDefaultPresets();
    void StoreLastUsedPreset();
    void SelectLastUsedPreset();
    CPresetControlsDialog& GetPresetStrip() { return presetStrip; }
    IFilterCB* GetHost() const { return host; }
    void SetHost(IFilterCB* filterHost) { host = filterHost; }
    // The host as the edit engine (its undo and redo), or null.
    CEditMgr* GetEngine() const;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override { (void)pDX; }
    void OnDestroy();
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

    // Reads the parameter XML of an entry: false (nothing read) when it is malformed.
    static bool ParseEntry(const CPreset* entry, CEITCCXMLParser& doc);
    // Asks the host for a render (force: as changed).
    void UpdatePreview(BOOL force);
    // Loads the text into the buffer of kFilterNameLength: its length.
    static int LoadName(UINT textId, WCHAR* buffer);
    // Fills the title of the record from a text.
    static void SetTitle(FilterInfo* info, UINT textId);
    // Whether the focused window is an edit box (`length` characters of its class compared).
    static bool FocusIsEdit(int length, bool anyCase);
    // The keyboard steps of PreTranslateMessage; true when the message was handled.
    bool HandleKeyDown(const MSG& msg);
    bool HandleKeyUp(const MSG& msg);
    bool TranslateAccelerators(MSG* pMsg);

    CPresetControlsDialog presetStrip;
    IFilterCB* host = nullptr;
    HACCEL accelerators = nullptr;
    CDIBPtr pageImage;
    struct RenderKeyRecord
    {
        RECT region{0, 0, 0, 0};
        int scaleNum = 0, scaleDen = 0, pixelFormat = 0;
    } renderKey;
    BOOL schemeColors = TRUE;
    UINT templateId = 0;
};
