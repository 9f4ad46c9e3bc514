// CViewTabManager: the viewer's central pane (control id 0xE900, window
// "ViewTabManager"). It owns three edit views, one per tab (compare, main,
// preview), shows one at a time, and holds a bottom bar (the before/after
// mode button, full-screen and histogram buttons, the tool information, the
// navigator, the zoom slider, actual size and fit) and a top strip of
// selection options used in edit mode (blend mode, opacity, selections,
// feather, use selection, invert).
//
// Zoom: the slider and the callers speak in percent of the full-size
// picture; a view's ratio applies to the picture it holds, so p percent is
// (p / imageScale) : 100 with imageScale = shown width / full width. After
// every zoom change the pane posts kPaneZoomChanged (1214) to its owner.
// While the user zooms on the preview the render waits until 1000 ms after
// the last move (timer 25), the main view standing in meanwhile.
//
// The tab indexes are process-wide (compare 0, main 1, preview 2; with the
// compare tab removed -1, 0, 1): callers pass CompareTabIndex() and its kin.
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/ui/SurveyButton.h"
#include "Products/Lumio/edit/ui/TabCtrlSetColors.h"
#include "Products/Lumio/edit/ui/ViewToolInfo.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

#include "Common/ui/FancySlider.h"
#include "Common/ui/FlatComboBox.h"
#include "Common/ui/VorButtonST.h"
#include "Common/ui/ZoomSlider.h"

#include "Platform/mfc/Wnd.h"

class IViewHost;

inline constexpr UINT kViewTabManagerId = 0xE900;
inline constexpr UINT kPaneZoomChanged = WM_USER + 190; // 1214, posted to the owner
inline constexpr UINT kModeButtonClicked = WM_USER + 100; // 1124 from the mode button
inline constexpr UINT kSliderMoved = WM_USER + 50;       // 1074 from the sliders
inline constexpr UINT_PTR kDeferredRenderTimer = 25;
inline constexpr UINT kDeferredRenderMs = 1000;

// Control ids of the pane's children.
enum ViewTabManagerControl : UINT
{
    kPaneTabs = 26510,
    kPaneZoomSlider = 5876,
    kPaneNavigator = 26200,
    kPaneModeButton = 27245,
    kPaneFullScreen = 27365,
    kPaneActualSize = 26203,
    kPaneFit = 26204,
    kPaneUseSelection = 27248,
    kPaneInvertSelection = 27435,
    kPaneSelectionOutline = 27249,
    kPaneSelections = 27438,
    kPaneHistogram = 26206,
    kPaneOpacity = 27250,
    kPaneOpacityNarrow = 27439,
    kPaneFeather = 27264,
    kPaneFeatherNarrow = 27440,
    kPaneBlendMode = 27251,
    kPaneToolInfo = 27267,
    kPaneNextImage = 27273,
    kPanePreviousImage = 27274,
};

// FitZoom's kinds.
enum FitKind : int
{
    kFitWidth = 1,
    kFitHeight = 2,
    kFitWhole = 3,
};

struct ToolInfoRecord
{
    UINT titleId = 0;
    UINT textId = 0; // 0 = none
    UINT iconId = 0; // 0 = none
};
inline constexpr ToolInfoRecord kBuiltInToolInfo{27396, 0, 27397};

struct ToolStripMetrics
{
    int leftMargin = 1;
    int gap = 3;
    int labelWidth = 0;
    int blendListWidth = 0;
    int opacityWidth = 0;
    int slack = 0;
    int selectionsWidth = 0;
    int featherWidth = 0;
    int useSelectionWidth = 20;
    int invertWidth = 20;
    int wide = 1;
};

class CViewTabManager : public CWnd
{
public:
    CViewTabManager();
    ~CViewTabManager() override;

    // Creates the pane window (no class icon or brush, WS_CLIPCHILDREN added).
    BOOL Create(CWnd* parent, const RECT& rect, UINT id = kViewTabManagerId);
    BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
    void CreateChildren();
    void SetOwnerWindow(HWND owner) { ownerWnd = owner; }
    void SetHost(IViewHost* newHost) { host = newHost; }
    IViewHost* GetHost() const { return host; }

    // The process-wide tab indexes.
    static int CompareTabIndex();
    static int MainTabIndex();
    static int PreviewTabIndex();

    // ---- tabs and pictures ---------------------------------------------------------------------------
    void SelectTab(int tab, BOOL force);
    int GetCurrentTab() const { return currentTab; }
    void CopyViewPosition(int tab);
    void SetMainImage(CDIBPtr picture, int fullWidth);
    void SetCompareImage(CDIBPtr picture);
    void SetPreviewImage(CDIBPtr picture);
    void SetCompareTabLabel(const WCHAR* detail);
    void SetMainTabLabel(const WCHAR* detail, BOOL alternate);
    void SetPreviewTabLabel(const WCHAR* detail);
    void ShowPreviewTab(BOOL on);
    void ShowCompareTab(BOOL on);
    void RestoreTabs();
    void UpdateModeButton();
    void SetModeButtonVariant(BOOL on);
    void SetEditModeActive(BOOL on) { editModeActive = on ? 1 : 0; }
    BOOL IsEditModeActive() const { return editModeActive; }
    void SetModeButtonEnabled(BOOL on) { modeButtonEnabled = on ? 1 : 0; }
    // Develop navigation: the main view stands in the preview's place (TRUE)
    // with its zoom and scroll position, and back.
    void SwapNavigationView(BOOL toMain);

    CEditDIBView* GetCurrentView() const { return currentView; }
    CEditDIBView* GetPreviewView() { return &previewView; }
    CEditDIBView* GetCompareView() { return &compareView; }
    CEditDIBView* GetMainView() { return &mainView; }
    CTabCtrlSetColors& GetTabs() { return tabs; }
    CVorButtonST& GetModeButton() { return modeButton; }
    CZoomSlider& GetZoomSlider() { return zoomSlider; }
    CSurveyButton& GetNavigatorButton() { return navigatorButton; }
    CViewToolInfo& GetToolInfo() { return toolInfo; }
    HWND GetNavigatorWindow() const { return navigatorWnd; }
    const ToolStripMetrics& GetMetrics() const { return metrics; }
    CFancySlider* GetOpacitySlider(bool narrow) const { return narrow ? opacitySliderNarrow : opacitySlider; }
    CFancySlider* GetFeatherSlider(bool narrow) const { return narrow ? featherSliderNarrow : featherSlider; }

    // ---- zoom ----------------------------------------------------------------------------------------------
    void SetZoom(int num, int den, BOOL resizeCursor, BOOL rerender, BOOL force);
    void FitZoom(int kind, BOOL allowEnlarge);
    int GetZoomPercent() const;
    double GetImageScale() const { return imageScale; }
    void SetSmoothZoomOut(BOOL on);
    void ShowZoomControls(BOOL on);
    BOOL AreZoomControlsVisible() const;
    BOOL IsZoomSliderVisible() const;
    BOOL ZoomSliderHasFocus() const;
    void ShowHistogramButton(BOOL on);
    void SetHistogramButtonCheck(BOOL on);
    // The zoom slider's percent (Part of the pane's slider arithmetic).
    int SliderPercent() const;
    void MoveSliderToPercent(int percent);
    void OnActualSize();

    // ---- selection strip ------------------------------------------------------------------------------
    void ShowToolStrip(BOOL on);
    BOOL IsToolStripVisible() const { return toolStripVisible; }
    void ShowStripOptions(BOOL on);
    void ResetToolStrip();
    void ShowOutlineButton(BOOL on);
    BOOL IsOutlineButtonChecked() const;
    void ShowSelectionsButton(BOOL on);
    void ClearSelections();
    void ResetViewCaches();

    // ---- tool information --------------------------------------------------------------------------------
    void SetToolInfo(const ToolInfoRecord* record);
    void ShowDefaultToolInfo(BOOL builtIn);

    void Layout(const RECT& rect);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void OnSize(int cx, int cy);
    void OnPaint();
    void OnTimer(UINT_PTR id);
    LRESULT OnSliderMoved(HWND sender);
    void OpenNavigator();
    void CloseNavigator();
    void ApplyColours();
    void ShowToolInfo(const ToolInfoRecord& record);
    void PreviewRefresh();
    void RefreshSliderAndNavigator(double percent);
    void SetViewZoom(int num, int den, BOOL resizeCursor);
    void ReplaceTab(int index, const std::u16string& label);
    CEditDIBView* ViewOfTab(int tab, int* kind);
    bool ZoomIs(double num, int den) const;

    CTabCtrlSetColors tabs;
    CEditDIBView previewView;
    CEditDIBView compareView;
    CEditDIBView mainView;
    CEditDIBView* currentView = nullptr;
    int editModeActive = 0;
    int currentTab = -1;
    int compareTabRemoved = 0;
    double imageScale = 1.0;
    int modeButtonVariant = 0;
    int modeButtonEnabled = 1;
    CZoomSlider zoomSlider;
    CSurveyButton navigatorButton;
    HWND navigatorWnd = nullptr;
    HWND ownerWnd = nullptr;
    CVorButtonST modeButton;
    CVorButtonST fullScreenButton;
    CVorButtonST actualSizeButton;
    CVorButtonST fitButton;
    CVorButtonST useSelectionButton;
    CVorButtonST invertSelectionButton;
    CVorButtonST selectionOutlineButton;
    CVorButtonST selectionsButton;
    CVorButtonST histogramButton;
    CFancySlider* opacitySlider = nullptr;
    CFancySlider* opacitySliderNarrow = nullptr;
    CFancySlider* featherSlider = nullptr;
    CFancySlider* featherSliderNarrow = nullptr;
    CFlatComboBox blendModeList;
    CViewToolInfo toolInfo;
    HICON toolIcon = nullptr;
    IViewHost* host = nullptr;
    int zoomEnabled = 1;
    int histogramButtonVisible = 1;
    int toolStripVisible = 0;
    ToolInfoRecord savedToolInfo;
    int hasSavedToolInfo = 0;
    ToolStripMetrics metrics;
    bool previewDeferred = false; // timer 25 runs, the main view stands in
};
