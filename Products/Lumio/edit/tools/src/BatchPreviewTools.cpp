// The batch wizard's crop tint and its before-and-after resize comparison.
#include "Products/Lumio/edit/tools/BatchPreviewTools.h"

#include "Products/Lumio/edit/tools/ToolPaint.h"
#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/EditEngine.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Draw.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Scale.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <cstdio>
#include <string>

// ---- the crop --------------------------------------------------------------------------------------------------

CBatchCropTool::~CBatchCropTool()
{
    // The layer leaves the stack while the pointer to it is still held, and the pointer is cleared
    // afterwards.
    LeaveLayerStack(view, CLayerContent::layer);
    CLayerContent::layer = nullptr;
}

// A null view keeps the one already held and attaches to it afresh. The method draws no tint
// itself; that comes with the next SetCropParameters or Refresh.
void CBatchCropTool::SetView(CEditDIBView* newView)
{
    if (newView)
        view = newView;
    if (!view)
        return;
    // With an engine the stack is dropped and built anew, so the old tint layer is forgotten here
    // and the removal below is skipped. Without an engine that layer is still in the manager and
    // has to be removed, or a second tint would lie over the first.
    if (IEditEngine* engine = view->GetEditMgr())
    {
        engine->DropLayerStack();
        engine->BuildLayerStack();
        CLayerContent::layer = nullptr;
    }
    CLayerManager* manager = view->GetLayerManager();
    if (!manager)
        return;
    if (CLayer* base = manager->GetLayer(0))
        base->SetSelectable(false);
    if (CLayerContent::layer)
        manager->RemoveLayer(CLayerContent::layer);
    // The tool is both the layer's content and its handler, and the layer does not own it, so
    // deleting the layer leaves the tool alive.
    CLayer* tint = manager->AddLayer(this, this, /*ownsContent=*/false);
    // The tint covers the whole picture from 0, 0, so it must neither move nor change size under
    // the pointer.
    tint->SetFlags(kLayerResizable | kLayerMovable, 0);
    tint->SetMaskHitTest(false);
    tint->SetPosition(0, 0);
    tint->SetSelectable(false);
    tint->SetSelected(false);
    if (CLayerController* controller = manager->GetController())
        controller->Select(tint);
    // Both base classes have a member called layer, so each has to be set by its qualified name.
    CLayerContent::layer = tint;
    CLayerHandler::layer = tint;
    // Render returns at once until this is set, so settings given before the first SetView are
    // stored and not drawn.
    attached = true;
}

void CBatchCropTool::SetCropParameters(int left, int top, int right, int bottom, int opacity, COLORREF outline,
                                       COLORREF tint)
{
    cropRect = RECT{left, top, right, bottom};
    tintOpacity = opacity;
    outlineColour = outline;
    tintColour = tint;
    // The images are made before Compose, so that the composition already contains the new crop.
    Render();
    if (view && view->m_hWnd)
        view->Invalidate(TRUE);
    if (view && view->GetLayerManager())
        view->GetLayerManager()->Compose();
}

void CBatchCropTool::Refresh() { Render(); }

// Draws two surfaces of the picture's size: one in the tint colour with the crop's outline, and a
// mask that says how strongly it covers. The mask is tintOpacity outside the crop, 0 inside it, so
// the picture shows through unchanged, and 255 on the outline.
void CBatchCropTool::Render()
{
    if (!attached || !view || !CLayerContent::layer)
        return;
    const int w = view->GetImageWidth(), h = view->GetImageHeight();
    CDIBContext picture(w, h, /*grey=*/false), mask(w, h, /*grey=*/false);
    if (picture.GetImage().IsNull() || mask.GetImage().IsNull())
        return;
    const RECT whole{0, 0, w, h};
    // tintOpacity is a grey level from 0 to 255, not a percentage: 128 covers about half. RGB
    // keeps the low byte of a larger number, so 300 would act as 44.
    HBRUSH tint = CreateSolidBrush(tintColour), grey = CreateSolidBrush(RGB(tintOpacity, tintOpacity, tintOpacity));
    FillRect(picture.GetDC(), &whole, tint);
    FillRect(mask.GetDC(), &whole, grey);
    DeleteObject(tint);
    DeleteObject(grey);
    HPEN outline = CreatePen(PS_SOLID, 1, outlineColour), white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HDC pdc = picture.GetDC(), mdc = mask.GetDC();
    HGDIOBJ oldPen = SelectObject(pdc, outline), oldBrush = SelectObject(pdc, GetStockObject(NULL_BRUSH));
    // The same rectangle is drawn on both surfaces, so the outline's colour and its full opacity
    // fall on the same pixels. Right and bottom are exclusive: a crop from 10 to 110 has its
    // outline on columns 10 and 109.
    Rectangle(pdc, cropRect.left, cropRect.top, cropRect.right, cropRect.bottom);
    SelectObject(pdc, oldBrush);
    SelectObject(pdc, oldPen);
    oldPen = SelectObject(mdc, white);
    oldBrush = SelectObject(mdc, GetStockObject(BLACK_BRUSH));
    Rectangle(mdc, cropRect.left, cropRect.top, cropRect.right, cropRect.bottom);
    SelectObject(mdc, oldBrush);
    SelectObject(mdc, oldPen);
    // The pens can go now because the old ones were selected back; GDI does not delete a pen that
    // is still selected.
    DeleteObject(outline);
    DeleteObject(white);
    // GDI may hold back drawing calls, and the pixels are read directly below, so the calls must
    // be finished first.
    GdiFlush();
    CDIBPtr image, greyMask;
    {
        CDIBFactoryLock factory;
        // The layer needs a picture that outlives the local drawing surface, hence the copy.
        image = factory->DuplicateDIB(picture.GetImage());
    }
    greyMask = IP_ConvertDIB(mask.GetImage(), PF_GREY8, nullptr, nullptr, nullptr, 0);
    CLayerContent::layer->SetPosition(0, 0);
    SetLayerImages(image, greyMask);
}

// ---- the resize comparison -----------------------------------------------------------------------------------

void CBatchResizeTool::SetView(CEditDIBView* newView)
{
    if (newView)
        view = newView;
}

void CBatchResizeTool::SetResizeParameters(CDIBPtr picture, int sw, int sh, int nw, int nh, int fw, int fh,
                                           COLORREF backdrop, COLORREF background)
{
    // An empty picture is allowed: PaintInto then uses the view's own image.
    sample = picture;
    sourceWidth = sw, sourceHeight = sh, newWidth = nw, newHeight = nh, fittedWidth = fw, fittedHeight = fh;
    backdropColour = backdrop;
    backgroundColour = background;
    if (view && view->m_hWnd)
        view->Invalidate(FALSE);
}

namespace
{
std::u16string Text(UINT id)
{
    WCHAR buffer[256] = {};
    // LoadStringW returns 0 for a missing text, which gives an empty string, and PaintInto leaves
    // that label out.
    const int n = LoadStringW(AfxGetResourceHandle(), id, buffer, 256);
    return std::u16string(buffer, buffer + std::max(0, n));
}

std::u16string SizeText(int w, int h)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%dx%d", w, h);
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}
} // namespace

// Fits both pictures at one common scale, so that their sizes can be compared by eye, then draws
// each in a frame with its caption above and its size in pixels below.
void CBatchResizeTool::PaintInto(HDC dc, const RECT& client)
{
    const int W = client.right - client.left, H = client.bottom - client.top;
    HBRUSH back = CreateSolidBrush(backgroundColour);
    FillRect(dc, &client, back);
    DeleteObject(back);
    const CDIBPtr p = !sample.IsNull() ? sample : view ? view->GetImage() : CDIBPtr();
    // The background is already filled, so unusable sizes leave a plain area. Positive sizes also
    // keep the divisor d below above zero.
    if (p.IsNull() || sourceWidth <= 0 || sourceHeight <= 0 || newWidth <= 0 || newHeight <= 0)
        return;
    const int m = labelMargin, room = H - (2 * m + 2);
    // One scale for both sides: their widths side by side, each height.
    int n = W - 15, d = sourceWidth + newWidth;
    // The scale is the fraction n / d, the smallest of three limits, compared by cross-multiplying
    // in double so that large sizes cannot overflow. With n 400, room 150, a source of 400x300 and
    // a new size of 200x150, the widths allow 400/600 but the source height allows 150/300, so the
    // scale is one half: 200x150 and 100x75.
    if (double(d) * room < double(sourceHeight) * n)
        n = room, d = sourceHeight;
    if (double(room) * d < double(n) * newHeight)
        n = room, d = newHeight;
    // A very small window can make n negative; the sizes then become 1 instead of zero or less.
    auto scale = [&](int s) { return std::max(1, MulDiv(s, n, d)); };
    scaled[0] = SIZE{scale(sourceWidth), scale(sourceHeight)};
    scaled[1] = SIZE{scale(newWidth), scale(newHeight)};
    scaled[2] = SIZE{scale(std::max(1, fittedWidth)), scale(std::max(1, fittedHeight))};
    const SIZE s = scaled[0], t = scaled[1], f = scaled[2];
    // The space left over is shared out as gaps. When the widths set the scale and add up to W -
    // 15, g is 4: 4 pixels at the left, 3 between the boxes and 4 at the right.
    const int g = (W - t.cx - s.cx - 3) / 3;
    auto box = [&](int x, SIZE size) {
        // Centres the box vertically, label strips included. With H 300, a label margin of 20 and
        // a picture 100 high, the box is 142 high and u is 79.
        const int u = (H - (size.cy + 2 * m + 2) + 1) / 2;
        return RECT{x, u, x + size.cx + 2, u + size.cy + 2 * m + 2};
    };
    beforeBox = box(g, s);
    afterBox = box(W - t.cx - g - 2, t);
    const CDIBPtr before = IP_ResizeDIB(p, s.cx, s.cy);
    // Centres the fitted picture in the new size, an odd pixel going to the left or top: 75 in 100
    // starts at 13 and leaves 12 after it.
    const int x0 = (t.cx - f.cx + 1) / 2, y0 = (t.cy - f.cy + 1) / 2;
    // Made from the original picture and not from the reduced "before", so it is scaled once.
    const CDIBPtr after = IP_PlaceOnBackdrop(p, t.cx, t.cy, x0, y0, x0 + f.cx, y0 + f.cy, backdropColour,
                                             kResizeLanczos, /*allowVectorPath=*/1, nullptr, nullptr);
    const std::u16string captions[2] = {Text(kTextResizeBefore), Text(kTextResizeAfter)};
    const std::u16string sizes[2] = {SizeText(sourceWidth, sourceHeight), SizeText(newWidth, newHeight)};
    const RECT boxes[2] = {beforeBox, afterBox};
    const CDIBPtr pictures[2] = {before, after};
    HPEN frame = CreatePen(PS_SOLID, 1, frameColour);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    // The background's green value stands for its brightness and picks black or white text.
    SetTextColor(dc, GetGValue(backgroundColour) >= kDarkBackgroundGreen ? RGB(0, 0, 0) : RGB(255, 255, 255));
    for (int i = 0; i < 2; ++i)
    {
        const RECT area{boxes[i].left, boxes[i].top + m + 1, boxes[i].right, boxes[i].bottom - m - 1};
        const RECT inner{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
        if (!pictures[i].IsNull())
            IP_StretchDrawDIB(pictures[i], dc, inner, COLORONCOLOR);
        HGDIOBJ oldPen = SelectObject(dc, frame), oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, area.left, area.top, area.right, area.bottom);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        RECT labels{boxes[i].left, boxes[i].top + 2, boxes[i].right, boxes[i].bottom - 2};
        const int width = labels.right - labels.left;
        for (int which = 0; which < 2; ++which)
        {
            const std::u16string& text = which == 0 ? captions[i] : sizes[i];
            SIZE extent{};
            GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
            // A label wider than its box is left out whole, so it cannot run into the other side.
            if (text.empty() || extent.cx > width)
                continue;
            RECT at = labels;
            DrawTextW(dc, text.c_str(), int(text.size()), &at,
                      DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | (which == 0 ? DT_TOP : DT_BOTTOM));
        }
    }
    SelectObject(dc, oldFont);
    DeleteObject(frame);
}

int CBatchResizeTool::OnPaint()
{
    if (!view || !view->m_hWnd)
        return 1;
    // PaintInto starts by filling the whole client area, so nothing has to be erased first.
    PaintViewOffscreen(view->m_hWnd, [this](HDC dc, const RECT& client) { PaintInto(dc, client); });
    return 1;
}
