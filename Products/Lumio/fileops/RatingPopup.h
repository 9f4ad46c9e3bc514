// CRatingPopup: the small strip from which the user picks a rating (0 to 5)
// for the selected files. Its owner (the browser's list, the viewer, the
// properties pane) creates it once, hidden, and for each use sets the
// current rating, moves it next to the rating to change and shows it; when
// the user picks (a click on an icon), clicks outside it while it holds the
// mouse, or presses Escape, it sends the registered message "RATING_CHANGED"
// (both parameters 0) to its parent and calls the owner's `onChanged`; the
// owner then reads GetRating and hides it. Only a pick (WasPicked) changes
// anything: Escape and a click outside leave every rating as it was.
//
//     CRatingPopup picker;
//     picker.Create({.parent = frame, .capture = TRUE, .onChanged = [&] {
//         picker.Hide();
//         if (picker.WasPicked()) Rate(picker.GetRating()); }});
//     picker.SetRating(3); picker.MoveTo(point); picker.Show(TRUE);
//
// The strip is 98 x 18 pixels: a frame, and the icons of ratings 1 to 5 and
// of no rating at x = 1, 17, 33, 49, 65 and 81; the icon under the mouse (the
// shown rating) is drawn in colour, the others grey. Hovering starts with
// the first paint after it shows; from then on a click picks the icon under
// it, even when SetRating came between the last move and the click. Before
// that paint a click picks the rating set. User-interface thread only.
#pragma once

#include "Platform/mfc/Wnd.h"

#include <array>
#include <functional>

struct RatingPopupOptions
{
    CWnd* parent = nullptr;
    BOOL capture = TRUE; // holds the mouse while shown (the browser's and the viewer's)
    std::function<void()> onChanged;
};

class CRatingPopup : public CWnd
{
public:
    static constexpr UINT kControlId = 100;
    static constexpr int kWidth = 98;
    static constexpr int kHeight = 18;
    static constexpr int kIconSize = 16;
    static constexpr int kIconStep = 16;
    static constexpr int kFirstIconX = 1;
    static constexpr int kIconY = 1;
    static constexpr int kNoRatingX = 80; // from here the no-rating icon and the right edge
    static constexpr int kHighestRating = 5;
    // Icon resources: ratings 1 to 5, then no rating.
    static constexpr UINT kFirstRatingIcon = 2115;
    static constexpr UINT kNoRatingIcon = 2114;
    // Scheme colours: the pane frame and the dialog background.
    static constexpr int kFrameColourEntry = 73;
    static constexpr int kBackgroundColourEntry = 103;

    CRatingPopup() = default;
    ~CRatingPopup() override;
    CRatingPopup(const CRatingPopup&) = delete;
    CRatingPopup& operator=(const CRatingPopup&) = delete;

    // The hidden child window "Rating" at 0,0 of the parent; both ratings 0.
    BOOL Create(const RatingPopupOptions& options);
    // The shown and the chosen rating (0 to 5).
    void SetRating(int rating);
    // The top-left corner to a point of the parent, the size kept.
    void MoveTo(POINT point);
    void Show(BOOL focus);
    void Hide();
    int GetRating() const { return chosen; }
    // Whether the last report came from a click on the strip (a pick), not
    // from Escape or a click outside it.
    BOOL WasPicked() const { return picked; }
    int GetShownRating() const { return shown; }
    BOOL IsPainted() const { return painted; }

    // The rating under client x: below 0 gives 1, from 80 on 0 (no rating),
    // else x / 16 + 1.
    static int RatingAt(int x);
    // The registered "RATING_CHANGED".
    static UINT RatingChangedMessage();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void LoadIcons();
    void Paint();
    void Report();

    std::array<HBITMAP, 6> icons{}; // ratings 1 to 5, then no rating
    int shown = 0;
    int chosen = 0;
    BOOL painted = FALSE;
    BOOL picked = FALSE;
    BOOL capture = TRUE;
    std::function<void()> onChanged;
};
