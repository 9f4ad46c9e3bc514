// CAnimateControl: the small busy indicator that shows a frame is listing
// or scanning a folder: a four-picture turning icon at its right and, to its
// left, the percentage done, after an optional text. A click on it asks its
// owner to stop the scan.
//
//     CAnimateControl::Options options;
//     options.stopScans = [this] { StopScans(); };
//     CAnimateControl busy(options);
//     busy.Create(&statusBar);         // hidden, id 101
//     busy.Start(/*show=*/TRUE);       // 0 %, turning every 150 ms
//     busy.SetProgress(1, 3);          // "33%"
//     busy.Stop();                     // hidden, still
//
// The four pictures are icons 363-366 of the resource module (16 x 16 with
// alpha), loaded at the first paint. User-interface thread only.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/mfc/Wnd.h"

#include <array>
#include <functional>

class CAnimateControl : public CWnd
{
public:
    struct Options
    {
        // What a click asks of the owner (the scans stopped, this control too).
        std::function<void()> stopScans;
        // The module that holds the four pictures; null: the program's resources.
        HMODULE resources = nullptr;
    };
    static constexpr UINT kControlId = 101;
    static constexpr UINT_PTR kFrameTimer = 8989;
    static constexpr UINT kFramePeriod = 150; // ms
    static constexpr int kFrameCount = 4;
    static constexpr UINT kFrameIcons[kFrameCount] = {363, 364, 365, 366};
    static constexpr int kIconSize = 16;

    explicit CAnimateControl(Options options);
    ~CAnimateControl() override;

    // A hidden child of `parent` with id kControlId.
    BOOL Create(CWnd* parent);
    // 0 %, the first picture, the text composed again; shown (or hidden
    // when `show` is FALSE) and turning.
    void Start(BOOL show);
    // Hidden and still.
    void Stop();
    // The percentage of `done` of `total` (truncated); repaints while running
    // when it changed. A total of 0 leaves it as it is.
    void SetProgress(int done, int total);
    // The text before the percentage (none by default).
    void SetText(const CString& text, BOOL repaint);
    // The width "100%" takes in the default GUI font, and the icon's strip.
    int GetPreferredWidth();

    BOOL IsRunning() const { return running; }
    int GetPercent() const { return percent; }
    int GetFrame() const { return frame; }
    // What it shows left of the icon: "33%", or the text, two blanks and "50%".
    CString GetDisplayText() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(HDC target);
    void LoadFrames();

    Options options;
    BOOL running = FALSE;
    int percent = 0;
    CString text;
    CString composed;
    int composedWidth = -1;
    int frame = 0;
    std::array<HBITMAP, kFrameCount> frames{};
    bool framesLoaded = false;
    int preferredWidth = -1;
};
