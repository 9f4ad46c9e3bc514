// CCImageView: the image view of one picture of the image comparison, in a
// picture window of the comparison (`CComparatorViewWnd`, below, which the
// comparison window implements). It owns the picture it shows (unless told
// to keep the previous one for its other owner), paints it through a colour
// manager of the comparison's own (CLumioCompareColorManager of its pane),
// on black, in scroll mode, with the display options' gamma; and it tells
// its picture window what the user does: a scroll that moved (the window
// moves the other pictures along while it synchronises them), a right click
// (this picture becomes the active one), a navigation point (0x416, the
// scroll position limited to the picture and the navigation rectangle
// renewed). A picture smaller than its window is centred in it, at least 4
// pixels from its left and top edges (FitToWindow).
//
// User-interface thread only.
#pragma once

#include "Common/imaging/ImageView.h"

#include <memory>

class CCImageView;
class CLumioCompareColorManager;
class COptions;
class Image;

// A picture window of the comparison, as its views see it.
class CComparatorViewWnd
{
public:
    virtual ~CComparatorViewWnd() = default;
    // The window the view lives in.
    virtual HWND GetWindow() const = 0;
    // The view's picture becomes the active one.
    virtual void MakeActive(CCImageView* view) = 0;
    // The view was scrolled by the user by (dx, dy): the other pictures
    // follow (each by ScrollAndRepaint while its synchronised-scrolling option
    // is on) and every navigation rectangle is renewed.
    virtual void ScrollOthers(CCImageView* from, int dx, int dy) = 0;
    // The view's navigation rectangle is drawn again.
    virtual void RefreshNavigation(CCImageView* view) = 0;
    // Whether the pictures are scrolled together.
    virtual bool IsSynchronised() const = 0;
};

struct CCImageViewOptions
{
    CComparatorViewWnd* comparison = nullptr;
    COptions* options = nullptr;
    // Which pane of the comparison (its colour settings).
    int comparisonValue = 0;
    // The module the view's cursors come from (null: the current resources).
    HINSTANCE module = nullptr;
};

class CCImageView : public ImageView
{
public:
    // Inside the parent's client area, this far from every edge.
    static constexpr int kFitMargin = 4;
    // SetPicture's `keep`.
    static constexpr int kKeepPrevious = 1;

    explicit CCImageView(const CCImageViewOptions& options);
    ~CCImageView() override;
    CCImageView(const CCImageView&) = delete;
    CCImageView& operator=(const CCImageView&) = delete;

    // The picture shown from now on, owned (the ImageView flags as
    // SetImage's, kOwnsImage left out); the one before is unloaded and
    // deleted unless `keep` is set (it belongs to someone else then).
    void SetPicture(Image* picture, int imageFlags, int keep, int page);
    Image* GetPicture() const { return owned; }
    // Places the view's window in its parent at the zoomed picture's size,
    // centred in the parent's client area shrunk by kFitMargin on every side
    // (at least kFitMargin from the left and top), cut to that area.
    void FitToWindow();
    // The comparison window's own scroll of this picture: not told back.
    void ScrollAndRepaint(int dx, int dy);
    bool IsColourManaged() const { return colourManaged; }
    CLumioCompareColorManager* GetColourManager() const { return colourManager.get(); }

    SIZE ScrollBy(int dx, int dy) override;
    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(const PAINTSTRUCT& ps, HDC hdc) override;
    void OnLButtonDown(int x, int y, UINT keys) override;

private:
    CComparatorViewWnd* comparison;
    Image* owned = nullptr;
    std::unique_ptr<CLumioCompareColorManager> colourManager;
    bool colourManaged = false;
};
