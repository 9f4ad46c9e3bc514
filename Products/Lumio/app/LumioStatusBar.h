// The status bar of the browser, the viewer and the online frame, over the
// kit's status bar: its information pane (1000) shows either a row of
// indicator icons for the focused file or a colour readout (the colour the
// owner hands in and the screen pixel under the cursor); clicks on an
// indicator go to the owner; text updates and the context menu can be
// switched off.
//
//     CLumioStatusBar bar;
//     bar.Create(frame, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, AFX_IDW_STATUS_BAR);
//     bar.SetIndicators(panes, count);           // one of them 1000
//     bar.SetIndicatorEntry(&focused);            // the focused file's indicators
//
// User-interface thread only.
#pragma once

#include "Platform/dock/StatusBar.h"
#include "Products/Lumio/app/ThumbnailInfoTips.h"

#include <array>
#include <functional>
#include <memory>

// What the status bar asks of the focused entry for its indicators; every
// answer is 0 (no) or non-zero (yes) and has no side effects.
class IIndicatorEntry
{
public:
    virtual ~IIndicatorEntry() = default;
    // Status queries 1 to 10 (the second is asked with argument 1).
    virtual int StatusQuery(int number, int argument) const = 0;
    // The two values indicator 4 compares.
    virtual void GetComparedValues(INT64& first, INT64& second) const = 0;
    // 0 for none, else 1 to 5.
    virtual int GetRating() const = 0;
    // Metadata field 56, the orientation code.
    virtual int GetOrientation() const = 0;
    // Which picture indicator 6 shows: non-zero the first.
    virtual int OrientationTest() const = 0;
};

class CBackgroundEngine;

class CLumioStatusBar : public CBCGPStatusBar
{
public:
    static constexpr UINT kInfoPane = 1000;
    static constexpr UINT kTasksPane = 1010;
    static constexpr UINT kImportPane = 1028;
    static constexpr int kIndicatorCount = 11;
    static constexpr int kFirstOffset = 16;
    static constexpr int kOffsetStep = 18;
    // The background engine's task kinds the two task panes ask about.
    static constexpr int kTasksPaneMask = -3;
    static constexpr int kImportPaneMask = 2;
    static constexpr UINT kNoPane = 0xFFFFFFFF;

    struct Indicator
    {
        int kind;
        int offset; // from the pane's right edge; 0 when not shown
        int shown;
    };

    CLumioStatusBar();
    ~CLumioStatusBar() override;

    void SetIgnoreSetText(int flag) { ignoreSetText = flag; }
    void DisableContextMenu() { contextMenu = 0; }
    void ShowSizeGrip(int flag);
    // Sets each indicator's shown flag from the entry (null: none shown) and
    // their offsets from the right edge.
    void SetIndicatorEntry(const IIndicatorEntry* entry);
    const std::array<Indicator, kIndicatorCount>& GetIndicators() const { return indicators; }
    // 0 when the pane does not exist.
    int GetPaneScreenRect(int index, LPRECT rect) const;

    void SetIndicatorSwitch(int on) { showIndicators = on; }
    void SetColorReadout(int on) { colorReadout = on; }
    void SetReadoutColor(COLORREF color) { readoutColor = color; }
    void SetImageWindow(HWND window) { imageWindow = window; }
    // The owner's answer to a click on an indicator: its kind and the
    // click's screen position.
    void SetIndicatorHandler(std::function<void(int kind, POINT screen)> handler) { onIndicator = std::move(handler); }
    // The screen pixel under the cursor as the readout shows it (tests).
    using PixelReader = std::function<COLORREF(POINT screen)>;
    void SetPixelReader(PixelReader reader) { readPixel = std::move(reader); }

    // The background tasks the task panes show: hovering over pane 1010
    // or 1028 shows the current task's entry in a tip; a click on 1010
    // shows the engine's task window, on 1028 brings the first import forward.
    void SetBackgroundEngine(CBackgroundEngine* taskEngine) { engine = taskEngine; }
    // Where the tip's pictures come from (the data cache); null: icons.
    void SetTipPictures(IInfoTipPictures* pictures) { tipPictures = pictures; }
    // The tip of the task panes, made on the first hover over one (null before).
    CThumbnailInfoTips* GetTaskTip() const { return tips.get(); }

    // "R:255" ...: the readout's texts of the last paint, in order: the two
    // captions, then three channel values of each part.
    const std::vector<CString>& GetReadoutTexts() const { return readoutTexts; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDrawPane(CDC* dc, CBCGStatusBarPaneInfo* pane) override;
    COLORREF GetFaceColor() const override;
    // Scheme entry 124 for a disabled pane, 123 otherwise.
    COLORREF GetPaneTextColor(const CBCGStatusBarPaneInfo& pane) const override;

private:
    void DrawIndicators(CDC* dc, const RECT& pane);
    void DrawColorReadout(CDC* dc, const RECT& pane);
    HBITMAP IndicatorBitmap(int record) const;

    std::array<Indicator, kIndicatorCount> indicators;
    std::array<HBITMAP, 17> bitmaps{};
    std::array<int, kIndicatorCount> bitmapChoice{}; // index into bitmaps per record
    int showIndicators = 1;
    int colorReadout = 0;
    int ignoreSetText = 0;
    int contextMenu = 1;
    int nextOffset = kFirstOffset;
    COLORREF readoutColor = 0xFFFFFF;
    HWND imageWindow = nullptr;
    std::function<void(int, POINT)> onIndicator;
    PixelReader readPixel;
    std::vector<CString> readoutTexts;
    CBackgroundEngine* engine = nullptr;
    IInfoTipPictures* tipPictures = nullptr;
    std::unique_ptr<CThumbnailInfoTips> tips;

    UINT PaneAt(POINT at) const;
    void OnHover(POINT at);
    void HideTaskTip();
    bool OnTaskPaneClick(POINT at);
};
