// CBatchViewTabManager: the picture area of the batch wizard's main page: a
// tab control with up to three edit views (tab 0 before, tab 1 after, tab 2
// preview) and a zoom bar under it (zoom label, zoom slider, fit, actual
// size, navigator, two buttons the page gives a meaning to, and a hold
// button that shows the other of the first two tabs while it is pressed).
// It talks to its owner only through the calls the owner makes and the two
// messages it posts to its parent (1025 for button 27089, 1026 for 27088).
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/ui/SurveyButton.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

#include "Common/ui/ShadeButtonST.h"
#include "Common/ui/ZoomSlider.h"

#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/Controls.h"

class CBatchViewTabManager;

// The hold button: press and release alike switch its owner between its
// first two tabs.
class CPushButtonEx : public CShadeButtonST
{
public:
    CBatchViewTabManager* owner = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

struct BatchBarSetup
{
    int withZoomBar = 1;
    int sliderMin = 2;
    int sliderMax = 1000;
    int sliderValue = 100;
};

// The batch bar's zoom modes.
enum BatchZoomMode : int
{
    kBatchZoomFree = 0,
    kBatchZoomFit = 1,
    kBatchZoomActual = 2,
};

enum BatchBarControl : UINT
{
    kBatchTabs = 26510,
    kBatchZoomSlider = 1247,
    kBatchZoomLabel = 1246,
    kBatchNavigator = 26200,
    kBatchActualSize = 26203,
    kBatchFit = 26204,
    kBatchButton27089 = 27089,
    kBatchButton27088 = 27088,
    kBatchHold = 1244,
};

class CBatchViewTabManager : public CWnd
{
public:
    CBatchViewTabManager();
    ~CBatchViewTabManager() override;

    BOOL Create(CWnd* parent, const RECT& rect, UINT id = kViewTabManagerIdOfBatch);
    void CreateChildren(const BatchBarSetup& setup);
    void SelectTab(int tab, BOOL force);
    int GetCurrentTab() const { return currentTab; }
    void SetBeforeImage(CDIBPtr picture);
    void SetAfterImage(CDIBPtr picture);
    void SetTab0Label(const WCHAR* detail, BOOL detailOnly);
    void SetTab1Label(const WCHAR* detail, BOOL detailOnly);
    void SetTab2Label(const WCHAR* detail, BOOL detailOnly);
    void ShowTab2(BOOL on);
    void ShowOneTab();
    void ShowTwoTabs();
    void ShowTabs(BOOL on);
    void ApplyZoom(int num, int den, BOOL resizeCursor);
    int GetZoomPercent() const;
    int FitPercent(int w, int h) const;
    void OnActualSize();
    void OnFit();
    void SetSmoothZoomOut(BOOL on);
    void EnableZoomBar(BOOL on);
    void EnableHoldButton(BOOL on) { holdButton.EnableWindow(on); }
    void EnableButton27089(BOOL on) { button27089.EnableWindow(on); }
    void EnableButton27088(BOOL on) { button27088.EnableWindow(on); }
    // The hold button's switch (press or release).
    void HoldSwitch();
    int GetZoomMode() const { return zoomMode; }

    static int Tab0();
    static int Tab1();
    static int Tab2();
    static UINT ZoomStaticUpdateMessage();

    CEditDIBView* GetCurrentView() const { return currentView; }
    CEditDIBView* GetBeforeView() { return &beforeView; }
    CEditDIBView* GetAfterView() { return &afterView; }
    CEditDIBView* GetPreviewView() { return &previewView; }
    CTabCtrl& GetTabs() { return tabs; }
    CPushButtonEx& GetHoldButton() { return holdButton; }
    CStatic& GetZoomLabel() { return zoomLabel; }
    CZoomSlider& GetZoomSlider() { return zoomSlider; }

    static constexpr UINT kViewTabManagerIdOfBatch = 0xE900;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void Layout(int w, int h);
    void SwitchTo(int tab);
    void SetTabLabel(int index, UINT base, const WCHAR* detail, BOOL detailOnly);
    void OpenNavigator();
    void CloseNavigator();
    void UpdateZoomLabel();

    CEditDIBView previewView;
    CEditDIBView beforeView;
    CEditDIBView afterView;
    CEditDIBView* currentView = nullptr;
    int tabsShown = 1;
    int currentTab = -1;
    int hasZoomBar = 0;
    HICON icons[6] = {};
    HWND navigatorWnd = nullptr;
    int beforeWidth = 0, beforeHeight = 0;
    int zoomMode = kBatchZoomFree;
    CTabCtrl tabs;
    CZoomSlider zoomSlider;
    CSurveyButtonEx navigatorButton;
    CShadeButtonST actualSizeButton, fitButton, button27089, button27088;
    CPushButtonEx holdButton;
    CStatic zoomLabel;
};
