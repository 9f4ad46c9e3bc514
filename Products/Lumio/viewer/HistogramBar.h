// CHistogramBar: the viewer's histogram pane (control id 2088, also the
// command that shows and hides it): the histogram display of the picture on
// show over a strip of four boxes that choose its curves (red, green, blue,
// luminance: "HistRed", "HistGreen", "HistBlue", "HistGrey" of the viewer
// options). Its children are made at the first showing (or at creation for
// the edit mode's pane); the wheel over it goes to the frame, which pages.
//
//     CHistogramBar pane(/*initialiseAtCreation=*/0);
//     pane.SetViewerOptions(options);            // the option store, not owned
//     pane.SetOwner(frame);
//     pane.Create(u"Histogram", frameWnd, rect, CHistogramBar::kPaneId);
//     pane.SetImage(dib);                        // counts and repaints
//
// User-interface thread only.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/mfc/Controls.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"

#include <memory>

class COptions;
class CImageHistogram;
class HistogramDisplay;

// The strip of the four boxes below the histogram.
class CHistogramSettingsWnd : public CWnd
{
public:
    static constexpr UINT kRedBox = 1000, kGreenBox = 1001, kBlueBox = 1002, kLuminanceBox = 1003;
    static constexpr int kHeight = 17;
    static constexpr int kBoxWidth = 40;
    // The boxes start cx - kLeftRoom in, held between 0 and kMostMargin.
    static constexpr int kLeftRoom = 160, kMostMargin = 16;

    CHistogramSettingsWnd();
    ~CHistogramSettingsWnd() override;
    // 1, or 0 when a box cannot be made (those made stay).
    int CreateControls(HWND viewWindow, HistogramDisplay* view, COptions* options);
    // The channel the view colours its scale by for the ticks: 3 (luminance
    // or mixed) unless exactly one colour is ticked (0 red, 2 green, 1 blue).
    static int ChannelOf(bool red, bool green, bool blue, bool luminance);
    // Where the boxes start for a strip `cx` wide.
    static int LeftMargin(int cx);
    CButton* GetBox(int index) { return boxes[size_t(index)].get(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnBoxChanged(UINT id);
    void LayOut(int cx);

    std::unique_ptr<CButton> boxes[4];
    HBRUSH brush = nullptr;
    HWND viewWindow = nullptr;
    HistogramDisplay* view = nullptr;
    COptions* options = nullptr;
};

class CHistogramBar : public CLumioDockingControlBar
{
public:
    static constexpr UINT kPaneId = 2088;      // VIEWER_VIEW_HISTOGRAM
    static constexpr UINT kEditPaneId = 2800;
    static constexpr UINT kViewId = 123;
    static constexpr UINT kStripId = 1239;
    // To the owner when the pane shows (wParam 1) or hides (0).
    static constexpr UINT kShownMessage = 1677;
    static constexpr UINT kHelpTopic = 11510;

    explicit CHistogramBar(int initialiseAtCreation = 0);
    ~CHistogramBar() override;

    void SetHelpFile(const std::u16string& path) { helpFile = path; }
    void SetViewerOptions(COptions* store) { options = store; }
    void SetOwner(HWND window) { owner = window; }
    // The children made when missing; the view counts the picture and repaints.
    bool SetImage(CDIBPtr picture);
    CImageHistogram* GetHistogram();
    void RedrawHistogram();
    void CreateContents();
    HistogramDisplay* GetView() const { return view; }
    CHistogramSettingsWnd* GetStrip() const { return strip.get(); }

protected:
    void OnFirstShow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void LayOut(int cx, int cy);

    std::u16string helpFile;
    int initialiseAtCreation = 0;
    int initialised = 0;
    HistogramDisplay* view = nullptr; // released through its reference
    std::unique_ptr<CHistogramSettingsWnd> strip;
    COptions* options = nullptr;
    HWND owner = nullptr;
};
