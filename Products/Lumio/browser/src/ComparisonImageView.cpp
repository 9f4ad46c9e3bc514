/*
 * Shows one picture of a comparison in its own child window, with scrolling, gamma and colour
 * management. The view owns the picture it displays; the base class is merely lent it, and so has
 * to let go before the picture is deleted. Scrolling, activation and focus are reported to the
 * comparison window, which keeps the views in step. That window may be missing, and the code that
 * uses it checks for this.
 */
#include "Products/Lumio/browser/ComparisonImageView.h"

#include "Common/imaging/Image.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/LumioColorManager.h"
#include "Products/Lumio/app/Options.h"

#include <algorithm>

namespace
{
constexpr COLORREF kBlack = 0;
// A gamma of 1.0 leaves brightness as it is, so the constructor calls SetGamma only for other
// values.
constexpr double kNoGamma = 1.0;
} // namespace

CCImageView::CCImageView(const CCImageViewOptions& o)
    : ImageView(o.module ? o.module : AfxGetResourceHandle(), o.comparison ? o.comparison->GetWindow() : nullptr),
      comparison(o.comparison),
      colourManager(std::make_unique<CLumioCompareColorManager>())
{
    SetBackgroundColor(kBlack);
    SetScrollMode();
    colourManager->InitForPane(o.options, o.comparisonValue,
                               o.comparison ? CWnd::FromHandle(o.comparison->GetWindow()) : nullptr);
    double gamma = kNoGamma;
    if (o.options)
        if (auto display = o.options->GetDisplayOptions().Lock(); display->useGamma)
            gamma = display->gammaVal;
    if (gamma != kNoGamma)
        SetGamma(gamma);
}

CCImageView::~CCImageView()
{
    // The base class gives up its picture before it is deleted below; its own destructor runs
    // after this one and would otherwise still hold the freed pointer.
    ImageView::SetImage(static_cast<Image*>(nullptr), /*flags=*/1, 0);
    if (owned)
    {
        if (owned->IsPageDecoded(-1))
            owned->Unload(0);
        delete owned;
        owned = nullptr;
    }
}

// Takes ownership of the new picture and normally deletes the previous one. With keep set, the
// previous picture stays alive but the view no longer points to it, so the caller must still hold
// it. Setting the same picture again deletes nothing.
void CCImageView::SetPicture(Image* picture, int imageFlags, int keep, int page)
{
    Image* previous = owned;
    owned = picture;
    if (colourManager->IsEnabled())
    {
        colourManager->CreateLogColorSpace(picture);
        colourManaged = true;
    }
    else
        colourManaged = false;
    // The view never deletes it: this view owns it.
    ImageView::SetImage(picture, imageFlags & ~kOwnsImage, page);
    // The previous picture goes once the view has let go of it.
    if (previous && previous != picture && !keep)
    {
        previous->Unload(0);
        delete previous;
    }
}

// Sizes and places the view's window within the comparison window at the current zoom; the zoom
// itself does not change. Take a margin of 4 and a 1008 x 808 client area, so 1000 x 800 inside. A
// 2000 x 1000 picture at zoom 0.25 is 500 x 250 and goes to x = 250, y = 275. At zoom 1 it is too
// large: x would be -500 and becomes 4, and the size is cut to 1000 x 800, leaving the rest to
// scrolling.
void CCImageView::FitToWindow()
{
    Image* picture = GetImage();
    if (!picture || !comparison)
        return;
    const int page = GetCurrentPage();
    if (picture->GetOriginalWidth(page) < 1)
        return;
    RECT client{};
    ::GetClientRect(comparison->GetWindow(), &client);
    const int innerWidth = client.right - client.left - 2 * kFitMargin;
    const int innerHeight = client.bottom - client.top - 2 * kFitMargin;
    const double z = GetZoom();
    // Adding 0.5 before the cut to int rounds to the nearest pixel: 333 at zoom 0.5 becomes 167,
    // not 166.
    const int w = int(picture->GetOriginalWidth(page) * z + 0.5);
    const int h = int(picture->GetOriginalHeight(page) * z + 0.5);
    int x = (innerWidth - w) / 2;
    if (x <= kFitMargin - 1)
        x = kFitMargin;
    int y = (innerHeight - h) / 2;
    if (y <= kFitMargin - 1)
        y = kFitMargin;
    const RECT target{x, y, x + std::min(innerWidth, w), y + std::min(innerHeight, h)};
    // Already there and shown: placing it again would only repaint it.
    RECT now{};
    ::GetWindowRect(GetWindow(), &now);
    ::MapWindowPoints(nullptr, comparison->GetWindow(), reinterpret_cast<POINT*>(&now), 2);
    // Both rectangles are in the comparison window's client coordinates by now; the window's own
    // was mapped from the screen just above.
    if (::IsWindowVisible(GetWindow()) && ::EqualRect(&now, &target))
        return;
    ::SetWindowPos(GetWindow(), nullptr, target.left, target.top, target.right - target.left,
                   target.bottom - target.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Scrolls this view alone. It goes straight to the base class and does not tell the comparison, so
// unlike ScrollBy it can't set off another round of scrolling.
void CCImageView::ScrollAndRepaint(int dx, int dy)
{
    ImageView::ScrollBy(dx, dy);
    ::InvalidateRect(GetWindow(), nullptr, FALSE);
}

SIZE CCImageView::ScrollBy(int dx, int dy)
{
    // The result is the distance really moved, which is zero at the picture's edge. The other
    // views are given the requested distance instead, so each can apply its own limits.
    const SIZE moved = ImageView::ScrollBy(dx, dy);
    // Only a scroll that moved moves the others.
    if (comparison && comparison->IsSynchronised() && (moved.cx || moved.cy))
        comparison->ScrollOthers(this, dx, dy);
    ::InvalidateRect(GetWindow(), nullptr, FALSE);
    return moved;
}

LRESULT CCImageView::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_RBUTTONDOWN:
        if (comparison)
        {
            ::SetFocus(comparison->GetWindow());
            comparison->MakeActive(this);
        }
        // Breaks out rather than returning, so the base class still gets the click after this view
        // has become the active one.
        break;
    case kMsgSetScrollPos:
    {
        // A navigation point: the scroll position limited to the picture.
        const LRESULT done = ImageView::WindowProc(hwnd, message, wParam, lParam);
        (void)done;
        // Comes after the base class has handled the message, so the navigation is refreshed from
        // the new scroll position.
        if (comparison)
            comparison->RefreshNavigation(this);
        return 0;
    }
    default: break;
    }
    return ImageView::WindowProc(hwnd, message, wParam, lParam);
}

void CCImageView::Paint(const PAINTSTRUCT& ps, HDC hdc)
{
    HDC proof = nullptr;
    // Colour matching has to be set on the device context before the base class draws into it. The
    // call may also hand back a second context for proofing, which is then released here.
    colourManager->ApplyToDC(hdc, colourManager->IsEnabled(), /*noProof=*/FALSE, &proof);
    ImageView::Paint(ps, hdc);
    if (proof)
    {
        // The proofing transform is removed from the drawing context while its target context
        // still exists; DeleteDC has to come second.
        ColorMatchToTarget(hdc, proof, CS_DELETE_TRANSFORM);
        DeleteDC(proof);
    }
}

void CCImageView::OnLButtonDown(int x, int y, UINT keys)
{
    // Focus goes to the comparison window rather than this child, so keyboard input arrives there
    // after a click on any of the pictures.
    if (comparison)
        ::SetFocus(comparison->GetWindow());
    ImageView::OnLButtonDown(x, y, keys);
}
