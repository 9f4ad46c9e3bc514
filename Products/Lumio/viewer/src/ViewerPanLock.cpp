// Pan lock (2160, the L key): the zoom and the place scrolled to are kept
// from one picture to the next, the place as fractions of the zoomed picture
// ("ViewerPanLockPositionX", "...Y"); at the right or bottom edge the next
// picture shows its own edge.
#include "Products/Lumio/viewer/ViewerFrame.h"

#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ViewerOptions.h"

#include <algorithm>
#include <cmath>

// Keeps the scroll place from one picture to the next while the lock option is on.
// RecordPanPosition stores the place in the viewer options as fractions of the zoomed size and
// notes in the frame whether the right or bottom edge was reached. ApplyPanPosition turns both
// back into pixels for the picture then on show, so that picture and its zoom must be set first.
bool CViewerFrame::IsPanLocked() const
{
    COptions* options = viewer.GetOptions();
    return options && options->GetViewerOptions().Lock()->panLock != 0;
}

void CViewerFrame::TogglePanLock()
{
    if (viewer.GetEditState() != Viewer::NotEditing)
        return;
    COptions* options = viewer.GetOptions();
    if (!options)
        return;
    const bool on = !IsPanLocked();
    options->GetViewerOptions().Lock()->panLock = on ? 1 : 0;
    if (!on && zoomMode != viewer::ZoomMode::Lock)
        userZoomed = false;
    if (on && zoomMode == viewer::ZoomMode::Lock)
        userZoomed = true;
    // Forced, because after switching the lock off the unforced call would return at once.
    RecordPanPosition(/*force=*/true);
}

void CViewerFrame::RecordPanPosition(bool force)
{
    if ((!force && !IsPanLocked()) || !picture || !picture->GetImage())
        return;
    const POINT at = picture->GetScrollPosition();
    const SIZE range = picture->GetScrollRange();
    Image* image = picture->GetImage();
    const double zoom = picture->GetZoom();
    const double width = image->GetOriginalWidth(-1) * zoom, height = image->GetOriginalHeight(-1) * zoom;
    // A range of 0 means there is nothing to scroll, which does not count as being at the edge.
    panAtRight = range.cx != 0 && at.x == range.cx;
    panAtBottom = range.cy != 0 && at.y == range.cy;
    const double x = width > 0 ? at.x / width : 0.0, y = height > 0 ? at.y / height : 0.0;
    if (COptions* options = viewer.GetOptions())
        options->GetViewerOptions().Lock()->SetPanLockPosition(x, y);
}

void CViewerFrame::ApplyPanPosition()
{
    if (!IsPanLocked() || !picture || !picture->GetImage())
        return;
    COptions* options = viewer.GetOptions();
    if (!options)
        return;
    const auto [x, y] = options->GetViewerOptions().Lock()->GetPanLockPosition();
    Image* image = picture->GetImage();
    const double zoom = picture->GetZoom();
    const SIZE range = picture->GetScrollRange();
    // Scrolled to 500 in a picture 2000 wide when zoomed gives 0.25; in one 3000 wide that becomes
    // 750.
    int toX = int(std::lround(x * image->GetOriginalWidth(-1) * zoom));
    int toY = int(std::lround(y * image->GetOriginalHeight(-1) * zoom));
    if (panAtRight)
        toX = range.cx;
    if (panAtBottom)
        toY = range.cy;
    // A picture with less room to scroll can yield a target beyond its range, so both are clamped.
    ScrollPictureTo(std::clamp(toX, 0, int(range.cx)), std::clamp(toY, 0, int(range.cy)));
}
