// CViewModeToolbar: the bar along the bottom of the viewer (2252 shows and
// hides it, "ViewerShowToolbar"): the command buttons at the left (tool bar
// 479: back to the browser, the previous and next pictures, the zoom steps,
// actual size and fit, full screen and the slide show), a second small tool
// bar at the right end (21966: the histogram and navigator panes) and the
// zoom slider left of it, in percent. Its buttons' commands and the keys
// pressed on it go to the viewer's window; a slider move that changes the
// value is sent there as kZoomRequest with the percent.
//
//     CViewModeToolbar bar;
//     bar.SetViewer(viewerWindow);
//     bar.Create(u"Bottom Toolbar", frameWnd, rect, CViewModeToolbar::kBarId, style);
//     bar.SetSliderZoom(1.5);                  // follows the zoom shown: 150 %
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/app/LumioDockingControlBar.h"

#include <memory>
#include <vector>

class CLumioToolBar;
class CZoomSlider;

class CViewModeToolbar : public CLumioDockingControlBar
{
public:
    static constexpr UINT kBarId = 21964;
    static constexpr UINT kFirstToolbarId = 59407, kSecondToolbarId = 59409;
    static constexpr UINT kFirstToolbar = 479, kFirstToolbarImages = 10457;
    static constexpr UINT kSecondToolbar = 21966, kSecondToolbarImages = 21968;
    static constexpr UINT kSliderId = 21970;
    static constexpr UINT kTextCaption = 21963; // "Bottom Toolbar"
    static constexpr UINT kTextName = 21969;    // the first tool bar's name
    // The slider's range and start, in percent.
    static constexpr int kLeastZoom = 2, kMostZoom = 10000, kStartZoom = 100;
    static constexpr int kSliderWidth = 150;
    // To the viewer's window: wParam the zoom in percent the slider chose.
    static constexpr UINT kZoomRequest = 0x4C2;
    // From the slider (its kZoomSliderChanged).
    static constexpr UINT kSliderMoved = 0x432;

    CViewModeToolbar();
    ~CViewModeToolbar() override;

    void SetViewer(HWND window) { viewerWindow = window; }
    // The slider on the zoom (1.0: 100 %), moved only when its value differs.
    void SetSliderZoom(double factor);
    int GetSliderZoom() const;
    CLumioToolBar* GetFirstToolbar() const { return first.get(); }
    CLumioToolBar* GetSecondToolbar() const { return second.get(); }
    CZoomSlider* GetSlider() const { return slider.get(); }
    // The bar's height: its tool bars' or its slider's, the larger.
    int GetBarHeight() const;
    // The button of the command on either tool bar: its client rectangle in
    // that tool bar's window; false when neither holds it.
    bool FindCommandButton(UINT command, HWND* toolbar, RECT* rect) const;
    // The check marks and enabling of the buttons, as the viewer says.
    void SetButtonState(UINT command, bool enabled, bool checked);
    // The commands of both tool bars' buttons, in order (no separators).
    std::vector<UINT> GetCommands() const;
    bool SliderHasFocus() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int CreateContents();
    void LayOut(int cx, int cy);
    void OnSliderMoved();

    HWND viewerWindow = nullptr;
    std::unique_ptr<CLumioToolBar> first, second;
    std::unique_ptr<CZoomSlider> slider;
    int lastReported = -1; // the slider's value last sent
    HBRUSH controlBrush = nullptr;
};
