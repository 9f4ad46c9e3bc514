// CTabFilterSheet: the group dialog (template 26002) the edit engine shows
// for one tool group of edit mode ("EXPOSURE", "NOISE", ...): one or more
// filter pages (CTabFilterPage) in tabs under a one-item title bar. It is the
// engine's IFilterBase, and nearly every operation goes to the page of the
// selected tab, so to the engine a group behaves like its active page. Every
// group class (GroupDialogs.h) derives from it, adds its pages and answers a
// few operations differently.
//
//     CExposureDlg group(/*pixelFormat=*/40, /*page=*/-1);
//     group.GetFilterInfo(&info, engine);            // the host
//     frame.AttachGroup(&group, TRUE);               // the window: tabs, pages, last used tab
//
// The last used tab is kept per group: HKCU "Software\Vor Systems\Pixmend\
// Version 1.0\Last Used Tab", a REG_DWORD named by the group name; read once
// at creation (missing or out of range: 0), written on every tab change.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/engine/FilterBase.h"
#include "Products/Lumio/edit/ui/TabCtrlSetColors.h"

#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/GdiObject.h"

#include <string>
#include <vector>

class CTabFilterPage;

inline constexpr UINT kGroupTemplate = 26002, kGroupPageTabsId = 26345, kGroupTitleTabId = 27416;
inline constexpr const WCHAR* kLastUsedTabKey = u"Software\\Vor Systems\\Pixmend\\Version 1.0\\Last Used Tab";
// A page's flag that makes the group fill the frame: no title bar, the
// frame's height minus 70 pixels.
inline constexpr UINT kInfoFullHeight = 0x4000;
inline constexpr int kFullHeightMargin = 70;
// The titles of the text and watermark pages (their strips are checked at once).
inline constexpr UINT kTextTextPage = 26651, kTextWatermarkPage = 26986;
// GetDefaultPreviewZoom's "fit".
inline constexpr int kPreviewZoomFit = 999999;

// The title bar: a tab strip in the page colour, so it blends with the page below.
class CTabCtrlTitle : public CTabCtrlSetColors
{
public:
    COLORREF GetBackColor() const override;
};

class CTabFilterSheet : public CDialog, public IFilterBase
{
public:
    explicit CTabFilterSheet(const std::u16string& groupName);
    ~CTabFilterSheet() override;
    CTabFilterSheet(const CTabFilterSheet&) = delete;
    CTabFilterSheet& operator=(const CTabFilterSheet&) = delete;

    // ---- IFilterBase ----
    int GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int CreateFilterWindow(CWnd* parent, CWnd** window, int create) override;
    void SetPageImage(CDIBPtr picture) override;
    BOOL RenderFilteredImage(const CDIBPtr& input, CDIBPtr* output, const RECT& rect, int scaleNum, int scaleDen,
                             IP_ProgressCallback progress, void* context, const RenderOptions& options) override;
    void GetFilterName(WCHAR* buffer, int current) override;
    void GetPresetKeyName(WCHAR* buffer) override;
    void GetName(std::u16string& out) override { out = groupName; }
    // The record's parameters (and for GetParameters its name: the page's
    // filter name with the variant, the step's description).
    int SetParameters(const FilterRecord* record, int variant) override;
    int GetParameters(FilterRecord* record, int variant) override;
    // The current parameters the engine's render key compares (both views alike).
    int GetParameterString(FilterRecord* record, int mainView) override;
    int GetDefaultPresets(void* list) override;
    void SelectPage(int index) override;
    int GetPageCount() override { return int(pages.size()); }
    void KeepOnlyActivePage() override;
    void OnUndoRedo() override;
    BOOL CanApply(int stayOpen) override;
    BOOL LoadPresets(const WCHAR* key) override;
    BOOL SavePresets() override;
    BOOL LoadDefaultPresets() override;
    void StoreLastUsedPreset() override;
    void SetHistogramImage(CDIBPtr picture) override;
    void OnSourceImageChanged() override;
    int GetHelpContextId() override;
    int GetDefaultPreviewZoom() override { return kPreviewZoomFit; }
    int GetDefaultPreviewBarState() override { return 0; }
    void SelectLastUsedPreset() override;
    void SetOptionString(std::u16string text) override;
    void SetOptionValue(int value) override;
    BOOL IsApplyPending() override;
    BOOL IsModified() override;
    CTabFilterPage* GetActivePage() override;
    int GetRenderMode() override;
    void OnHostCommand() override;
    void ShowPopupPreview() override;
    int HandlePopupKey(int key) override;
    void SetDevelopOption(int a, int b) override;
    void FreeSelectionContext(CSelectionMask* selection) override;
    void GetState(GroupState* out) override;
    void RedEyeStep() override;
    void SelectionsCommand() override;
    // The engine's steps after an apply that keeps the group and after an
    // undo: the page hears OnUndoRedo and OnSourceImageChanged.
    void Reset() override { OnUndoRedo(); }
    void Reload() override { OnSourceImageChanged(); }
    void StartCropTool() override { SelectLastUsedPreset(); }
    // The defaults every group sheet takes: fit as the preferred zoom, the
    // page flag of a request kept and answered as the effects-browser wish.
    int GetPreferredZoomStep() override { return kPreviewZoomFit; }
    void SetPageFlag(int flag) override { groupValue = flag; }
    BOOL WantsEffectsBrowser() override { return groupValue; }

    // ---- the sheet's own ----
    // The title bar's text: the active page's filter name (flag off).
    virtual void GetTitle(WCHAR* buffer);
    virtual BOOL UsesSchemeColors() { return schemeColors; }
    virtual void SetSchemeColors(BOOL on);
    // Takes effect when the window is made.
    virtual void SetTitleBar(BOOL on) { titleBar = on; }

    // Appends a page (null ignored).
    void AddPage(CTabFilterPage* page);
    CTabFilterPage* GetPage(int index) const;
    // Whether the host's filter catalogue offers an entry of that title (text id).
    BOOL IsFilterAvailable(UINT textId);
    BOOL IsFullHeight() const { return fullHeight; }
    // The height the sheet needs to show its tallest page whole, as its
    // template lays it out (0 before the pages exist).
    int GetNeededHeight();
    BOOL HasTitleBar() const { return titleBar; }
    CTabCtrlSetGroupColors& GetPageTabs() { return pageTabs; }
    CTabCtrlTitle& GetTitleTab() { return titleTab; }
    const std::u16string& GetGroupName() const { return groupName; }
    // The stored last used tab of a group (0 when missing or out of 0 .. pageCount - 1).
    static int ReadLastUsedTab(const std::u16string& group, int pageCount);
    static void WriteLastUsedTab(const std::u16string& group, int tab);

    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSelChanging(NMHDR* header, LRESULT* result);
    void OnSelChange(NMHDR* header, LRESULT* result);
    void OnSize(UINT type, int cx, int cy);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

    // Shows page `index` to the host: its tool, its FilterInfo, its presets.
    void ShowPage(int index);
    // Shows the window of `index` and hides the others.
    void ShowOnly(int index);
    RECT PageRect();

    CTabCtrlSetGroupColors pageTabs;
    CTabCtrlTitle titleTab;
    CFont titleFont;
    std::vector<CTabFilterPage*> pages;
    int tallestPage = 0; // the tallest page's height from its template
    std::u16string groupName;
    BOOL fullHeight = FALSE;
    BOOL schemeColors = TRUE;
    BOOL titleBar = TRUE;
    // SelectPage before the window exists: the tab to select then.
    int pendingPage = -1;
    int groupValue = 0;
};
