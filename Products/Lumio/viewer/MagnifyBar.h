// CMagnifyBar: the viewer's magnifier pane (control id 2313, also the
// command that shows and hides it): the picture view's magnifier window
// docked in the pane, showing the picture around the pointer enlarged, over
// a strip with the power slider (tenths, 10 to 200: "MagnifyingGlassPower"),
// its value, the smoothing box ("MagnifyingGlassSmoothing") and the fixed
// box ("MagnifyingGlassFixed": the power counts in picture pixels, else in
// displayed ones). The strip is made at the first showing; each setting is
// stored at once and gives the focus back to the frame.
//
//     CMagnifyBar pane;
//     pane.SetImageView(view);
//     pane.SetViewerOptions(options);
//     pane.SetOwner(frame);
//     pane.Create(u"Magnifier", frameWnd, rect, CMagnifyBar::kPaneId);
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Controls.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"

#include <memory>
#include <string>

class COptions;
class CSliderCtrl;
class ImageView;

// Where the strip's three values are kept: the viewer's options, or the
// comparison's (which keep no fixed box: it starts clear).
class IMagnifierValues
{
public:
    virtual ~IMagnifierValues() = default;
    virtual int GetPower() = 0; // tenths
    virtual void SetPower(int tenths) = 0;
    virtual int GetSmoothing() = 0;
    virtual void SetSmoothing(int on) = 0;
    // 1: the power counts in picture pixels, 0: in shown ones.
    virtual int GetFixed() = 0;
    virtual void SetFixed(int inPicturePixels) = 0;
};

class CMagnifySettingsWnd : public CWnd
{
public:
    static constexpr UINT kSlider = 1000, kSmoothing = 1001, kValue = 1002, kCaption = 1003, kFixed = 1004;
    static constexpr int kLeastPower = 10, kMostPower = 200; // tenths
    static constexpr UINT kTextSmoothing = 716, kTextPowerFormat = 717, kTextCaption = 773, kTextFixed = 817;

    CMagnifySettingsWnd();
    ~CMagnifySettingsWnd() override;
    // 1, or 0 when a control cannot be made (those made stay).
    int CreateControls(HWND magnifier, IMagnifierValues* values, HWND owner);
    // One tenth more or less; the stored power stays until the slider moves.
    void ZoomIn();
    void ZoomOut();
    int GetPosition() const;
    std::u16string GetValueText() const;
    CButton* GetSmoothingBox() const { return smoothing.get(); }
    CButton* GetFixedBox() const { return fixed.get(); }
    CSliderCtrl* GetSlider() const { return slider.get(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowPower();
    void OnSmoothing();
    void LayOut(int cx, int cy);

    std::unique_ptr<CSliderCtrl> slider;
    std::unique_ptr<CButton> smoothing, fixed;
    std::unique_ptr<CStatic> value, caption;
    HBRUSH brush = nullptr;
    HWND magnifier = nullptr;
    IMagnifierValues* values = nullptr;
    HWND owner = nullptr;
};

class CMagnifyBar : public CLumioDockingControlBar
{
public:
    static constexpr UINT kPaneId = 2313;  // VIEWER_VIEW_MAGNIFYINGGLASS
    static constexpr UINT kZoomIn = 2432;  // VIEWER_MAG_ZOOM_IN
    static constexpr UINT kZoomOut = 2431; // VIEWER_MAG_ZOOM_OUT
    static constexpr UINT kStripId = 1236;
    static constexpr int kStripHeight = 50;
    static constexpr UINT kHelpTopic = 11520;

    CMagnifyBar();
    ~CMagnifyBar() override;

    void SetImageView(ImageView* pictureView) { view = pictureView; }
    // The viewer's options keep the strip's values.
    void SetViewerOptions(COptions* store);
    // Another keeper of them (before the pane is first shown).
    void SetValues(std::unique_ptr<IMagnifierValues> keeper) { values = std::move(keeper); }
    void SetHelpFile(const std::u16string& path) { helpFile = path; }
    void SetOwner(HWND window) { owner = window; }
    void CreateContents();
    void RedrawMagnifier();
    void ZoomIn();
    void ZoomOut();
    CMagnifySettingsWnd* GetStrip() const { return strip.get(); }

protected:
    void OnFirstShow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void LayOut(int cx, int cy);

    ImageView* view = nullptr;
    std::unique_ptr<CMagnifySettingsWnd> strip;
    std::unique_ptr<IMagnifierValues> values;
    std::u16string helpFile;
    HWND owner = nullptr;
    int initialised = 0;
};
