// The thumbnail size strip at the right end of a file list's bottom bar: a
// button for smaller thumbnails, a slider, a button for larger ones and,
// while the pointer moves over the strip, the cell size as "%dx%d". Moving
// the slider resizes the thumbnails live; 500 ms after the last change the
// size is committed (the list then fetches its thumbnails at the new size).
//
// CBaseThumbSizeCtrl holds the drawing and the mouse; where the size comes
// from and where it goes are its virtual operations. CThumbSizeCtrl is the
// browser's: the thumbnail options' "ThumbWidth", from 25 to their
// "MaxDisplayThumbSize".
//
// Everything runs on the user-interface thread.
#pragma once

#include "Common/ui/ZoomSlider.h"
#include "Platform/mfc/Wnd.h"

#include <functional>

class COptions;

class CBaseThumbSizeCtrl : public CWnd
{
public:
    static constexpr UINT kControlId = 114;
    static constexpr UINT kSliderId = 1924;
    static constexpr int kPreferredWidth = 150;
    // Timers: the commit after a change, the size text after the last move.
    static constexpr UINT_PTR kCommitTimer = 699;
    static constexpr UINT kCommitMs = 500;
    static constexpr UINT_PTR kHoverTimer = 700;
    static constexpr UINT kHoverMs = 1000;
    // Steps: the strip's own buttons, the list's zoom (Ctrl with the wheel).
    static constexpr int kButtonStep = 1;
    static constexpr int kZoomStep = 20;
    // Layout: the size text's area, the buttons and the slider.
    static constexpr int kTextAreaWidth = 50;
    static constexpr int kSmallerButtonRight = 68;
    static constexpr int kButtonSize = 16;
    static constexpr int kLargerButtonInset = 18;
    static constexpr int kSliderSpare = 88;
    // The buttons' icons: larger and smaller, for colour scheme 2 and others.
    static constexpr UINT kLargerIconScheme2 = 3620;
    static constexpr UINT kSmallerIconScheme2 = 3621;
    static constexpr UINT kLargerIcon = 3631;
    static constexpr UINT kSmallerIcon = 3630;

    CBaseThumbSizeCtrl();
    ~CBaseThumbSizeCtrl() override;

    BOOL Create(CWnd* parent, const RECT& rect, UINT id = kControlId);
    int GetPreferredWidth() const { return kPreferredWidth; }
    void SetBackgroundColor(COLORREF colour);
    // The slider to the stored size (no notification) and the size text.
    void RefreshFromOptions();
    // Moves the slider by `step` towards the largest or smallest size, then
    // reports the end of a change; nothing at the limit.
    void StepLarger(int step);
    void StepSmaller(int step);

    CZoomSliderCtrl& GetSlider() { return slider; }
    const CString& GetSizeText() const { return sizeText; }
    BOOL IsSizeTextShown() const { return hover; }
    CRect GetLargerButtonRect() const { return largerButton; }
    CRect GetSmallerButtonRect() const { return smallerButton; }

protected:
    virtual void DrawBackground(HDC dc, const RECT& r);
    virtual void GetDisplaySize(int& width, int& height) { ReadThumbSize(width, height); }
    virtual void SetSizeLive(int width) { StoreSize(width); }
    virtual void CommitSize() {}
    virtual int GetMaximum() = 0;
    virtual int GetMinimum() = 0;
    virtual void ReadThumbSize(int& width, int& height) = 0;
    virtual void StoreSize(int width) = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Layout(int cx, int cy);
    void Paint();
    void OnSliderChanged(UINT code, int position);
    void UpdateSizeText();

    CZoomSliderCtrl slider;
    CString sizeText;
    HBITMAP larger = nullptr;
    HBITMAP smaller = nullptr;
    BOOL customBackground = FALSE;
    COLORREF background = 0;
    CRect largerButton, smallerButton, textArea;
    BOOL hover = FALSE;
};

// The browser's strip over the thumbnail options.
struct ThumbSizeCtrlOptions
{
    COptions* options = nullptr;
    // Told of each change: FALSE while it is live, TRUE when committed.
    std::function<void(BOOL committed)> onSizeChanged;
};

class CThumbSizeCtrl : public CBaseThumbSizeCtrl
{
public:
    static constexpr int kMinimumSize = 25;

    explicit CThumbSizeCtrl(ThumbSizeCtrlOptions options);

protected:
    void SetSizeLive(int width) override;
    void CommitSize() override;
    int GetMaximum() override;
    int GetMinimum() override { return kMinimumSize; }
    void ReadThumbSize(int& width, int& height) override;
    void StoreSize(int width) override;

private:
    ThumbSizeCtrlOptions settings;
};
