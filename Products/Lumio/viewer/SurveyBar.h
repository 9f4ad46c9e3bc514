// CSurveyBar: the viewer's survey pane (control id 2314, also the command
// that shows and hides it): the picture view's survey window (the whole
// picture small, the part on show framed; a drag in it scrolls the view)
// over a strip with a zoom slider (1 to 200: tenths of the zoom, 10 = 100 %)
// and its percent. A slider move zooms the frame (its zoom handler).
//
//     CSurveyBar pane;
//     pane.SetImageView(view, [&](double zoom) { frame.SetZoomFromSurvey(zoom); });
//     pane.Create(u"Navigator", frameWnd, rect, CSurveyBar::kPaneId);
//     pane.UpdateSurvey();
//     pane.SetZoom(100);
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Controls.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"

#include <functional>
#include <memory>
#include <string>

class CSliderCtrl;
class ImageView;

class CSurveyWindowControls : public CWnd
{
public:
    static constexpr UINT kSlider = 1001, kPercent = 1002;
    static constexpr int kLeast = 1, kMost = 200;
    static constexpr int kHeight = 25, kPercentWidth = 40;

    CSurveyWindowControls();
    ~CSurveyWindowControls() override;
    int CreateControls(HWND owner, std::function<void(double)> zoomTo);
    // The slider at percent / 10 (truncated, within its range) and the text following.
    void SetPercent(int percent);
    int GetPosition() const;
    std::u16string GetPercentText() const;
    CSliderCtrl* GetSlider() const { return slider.get(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowPercent();

    std::unique_ptr<CSliderCtrl> slider;
    std::unique_ptr<CStatic> percent;
    HBRUSH brush = nullptr;
    HWND owner = nullptr;
    std::function<void(double)> zoomTo;
};

class CSurveyBar : public CLumioDockingControlBar
{
public:
    static constexpr UINT kPaneId = 2314; // VIEWER_VIEW_SURVEYWINDOW
    static constexpr UINT kStripId = 1236;
    static constexpr UINT kHelpTopic = 11530;

    CSurveyBar();
    ~CSurveyBar() override;

    // The view whose survey window the pane hosts; `zoomTo` takes the slider's zoom (1.0: actual size).
    void SetImageView(ImageView* pictureView, std::function<void(double)> zoomTo);
    void SetOwner(HWND window) { owner = window; }
    void SetHelpFile(const std::u16string& path) { helpFile = path; }
    void CreateContents();
    // The survey window shown for the view's picture (nothing without one).
    void UpdateSurvey();
    // The slider at percent / 10; 0.
    int SetZoom(int percent);
    CSurveyWindowControls* GetStrip() const { return strip.get(); }

protected:
    void OnFirstShow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void LayOut(int cx, int cy);

    std::u16string helpFile;
    ImageView* view = nullptr;
    std::function<void(double)> zoomTo;
    HWND owner = nullptr;
    std::unique_ptr<CSurveyWindowControls> strip;
    int initialised = 0;
};
