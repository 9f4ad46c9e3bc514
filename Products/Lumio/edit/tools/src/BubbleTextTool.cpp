// The bubble layer: attaching to a view, the panel's settings, rendering
// with the shadow in step, and the layer controller's gestures.
#include "Products/Lumio/edit/tools/BubbleTextTool.h"

#include "Products/Lumio/edit/tools/ToolPaint.h"

#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/EditEngine.h"
#include "Products/Lumio/edit/view/SelectionMask.h"

#include "Common/imaging/DIBFactory.h"

#include "Platform/windows/Input.h"
#include "Platform/windows/Window.h"

#include <cstring>

// Keeps one text bubble as a movable, resizable layer over the picture, with a shadow layer that
// follows it. SetView rebuilds the view's layer stack and adds the shadow and then the text layer;
// until it has run, Render does nothing. SetParams takes over the panel's settings and also leads
// to Render, which redraws the images only when something differs from the last drawn copy. The
// size lives in the tool and the position in the layer, and GetTextRect joins the two. The gesture
// callbacks report the box through Notify and keep the shadow beside it.
CBubbleTextTool::~CBubbleTextTool()
{
    // The shadow leaves first (its layer goes with the engine's stack).
    LeaveLayerStack(view, textLayer);
    shadow.reset();
    textLayer = nullptr;
    layer = nullptr;
}

void CBubbleTextTool::GetTextRect(RECT* r) const
{
    const POINT at = textLayer ? textLayer->GetPosition() : POINT{0, 0};
    *r = RECT{at.x, at.y, at.x + width, at.y + height};
}

// Replaces each side that lies outside the visible image by the view's side of the same name. With
// 0..100 visible, a box of -20..50 becomes 0..50, while one wholly outside at 120..150 becomes
// 0..100, the full width.
void CBubbleTextTool::ClampToView(RECT* r) const
{
    if (!view)
        return;
    RECT v{};
    if (!view->GetVisibleImageRect(&v))
        return;
    auto horizontal = [&](LONG& side, LONG same) {
        if (side < v.left || side > v.right)
            side = same;
    };
    auto vertical = [&](LONG& side, LONG same) {
        if (side < v.top || side > v.bottom)
            side = same;
    };
    horizontal(r->left, v.left);
    horizontal(r->right, v.right);
    vertical(r->top, v.top);
    vertical(r->bottom, v.bottom);
}

// A null view keeps the current one and sets the layers up again on it.
void CBubbleTextTool::SetView(CEditDIBView* newView)
{
    if (newView)
        view = newView;
    if (!view)
        return;
    fittedToSelection = adjusted = false;
    POINT start{0, 0};
    if (view->GetLayerManager() && textLayer)
    {
        // Position and size must be read before the stack is dropped below, as the layer pointer
        // is dead afterwards.
        start = textLayer->GetPosition();
        RECT r{start.x, start.y, start.x + width, start.y + height};
        const RECT before = r;
        ClampToView(&r);
        if (!EqualRect(&r, &before))
        {
            width = std::max<int>(1, r.right - r.left);
            height = std::max<int>(1, r.bottom - r.top);
            start = POINT{r.left, r.top};
            adjusted = true;
        }
    }
    if (IEditEngine* engine = view->GetEditMgr())
    {
        // The old stack goes with its layers (the shadow's among them).
        engine->DropLayerStack();
        engine->BuildLayerStack();
        textLayer = nullptr;
        layer = nullptr;
        // The shadow's layer went with the stack: it is added again below.
        if (shadow)
            shadow->AddToView(view);
    }
    CLayerManager* manager = view->GetLayerManager();
    if (!manager)
        return;
    if (CLayer* base = manager->GetLayer(0))
        base->SetSelectable(false);
    if (CSelectionMask* selection = view->GetSelection())
    {
        const RECT bounds = selection->GetBounds();
        if (bounds.right > bounds.left && bounds.bottom > bounds.top)
        {
            // The selection is used up: its bounds, copied above, give the bubble its size. An
            // empty selection leaves the size as it was.
            selection->Clear();
            width = bounds.right - bounds.left;
            height = bounds.bottom - bounds.top;
            start = POINT{bounds.left, bounds.top};
            // One-shot flag: the next Render that has settings clears it and skips the forced
            // placement, so the settings' box does not replace the selection's size.
            fittedToSelection = true;
        }
    }
    if (!shadow)
    {
        shadow = std::make_unique<CDropShadowLayer>();
        shadow->AddToView(view);
    }
    if (textLayer)
        manager->RemoveLayer(textLayer);
    // The tool is both the layer's content and its controller, and it stays the owner of itself:
    // removing the layer must not delete it.
    CLayer* text = manager->AddLayer(this, this, /*ownsContent=*/false);
    text->AddFlags(kLayerResizable | kLayerMovable);
    text->SetMaskHitTest(false);
    text->SetPosition(start.x, start.y);
    text->SetSelectable(true);
    if (CLayerController* controller = manager->GetController())
        controller->Select(text);
    // The middle half of the picture.
    const int w = view->GetImageWidth(), h = view->GetImageHeight();
    // Whole-number halves: a picture 1001 wide gives 250..750. Just the corner is used below; the
    // layer keeps the tool's own width and height.
    const RECT middle{(w / 2) / 2, (h / 2) / 2, (w / 2) / 2 + w / 2, (h / 2) / 2 + h / 2};
    text->SetPosition(middle.left, middle.top);
    if (CLayerController* controller = manager->GetController())
        controller->UpdateHandles();
    moveCursor = LoadCursorW(nullptr, IDC_SIZEALL);
    textLayer = text;
    ready = true;
    if (view->m_hWnd)
        view->UpdateWindow();
    manager->Compose();
    RECT placed{};
    GetTextRect(&placed);
    Notify(kBubblePlaced, &placed);
    CDIBPtr picture, mask;
    // Gives the new layer images of the right size before any settings exist; without settings the
    // Render below skips its drawing part.
    if (MakeInvisibleLayerImages(width, height, &picture, &mask))
    {
        SetLayerImages(picture, mask);
        Render(false, false, false);
    }
}

// With force the layer is first moved to the settings' box; reset is handed on to the renderer;
// finish asks for a new drawing even if nothing differs. Opacity, shadow source and composition
// are handled on each call that passes the guard.
void CBubbleTextTool::Render(bool force, bool reset, bool finish)
{
    if (!ready || !textLayer || !view)
        return;
    RECT r{};
    GetTextRect(&r);
    bool sizeChanged = false;
    (void)r;
    CDIBPtr maskResult;
    if (params)
    {
        if (fittedToSelection)
        {
            fittedToSelection = false;
            force = false;
        }
        if (adjusted)
        {
            adjusted = false;
            // Here r serves just as the area to repaint, so after SetView has trimmed the box the
            // settings' rect stands in for the layer's.
            r = params->box;
        }
        if (force)
        {
            view->SetHandleRect(nullptr, false);
            // The old area is invalidated before the layer moves, padded so that the shadow around
            // it is repainted too.
            RECT padded = view->ImageRectToClient(r);
            InflateRect(&padded, kBubbleShadowPad, kBubbleShadowPad);
            view->InvalidateRect(&padded, FALSE);
            RECT box = params->box;
            ClampToView(&box);
            textLayer->SetPosition(box.left, box.top);
            width = std::max<int>(1, box.right - box.left);
            height = std::max<int>(1, box.bottom - box.top);
            RECT shown{};
            GetTextRect(&shown);
            view->SetHandleRect(&shown, (textLayer->GetFlags() & kLayerResizable) != 0);
            view->InvalidateHandleRect(false);
            Notify(kBubblePlaced, &shown);
        }
        // The layer is drawn at its own size: the settings' box after a
        // placement, the handles' size while the user resizes.
        sizeChanged = width != renderedSize.cx || height != renderedSize.cy;
        // The bubble's own settings count just while a variant is chosen; with variant 0 a
        // difference in them causes no redraw.
        const bool styleChanged = params->bubbleVariant != rendered.bubbleVariant ||
                                  params->shape != rendered.shape ||
                                  (params->bubbleVariant != 0 && !params->SameBubble(rendered));
        // Position, opacity, blend mode and shadow settings are absent from this test, as they
        // change without new text images. The render count forces the first drawing, when the
        // stored copy means nothing yet.
        const bool same = !finish && !reset && !sizeChanged && !styleChanged && params->SameEmboss(rendered) &&
                          params->SameFont(rendered) && params->SameEdgeEffect(rendered) &&
                          params->text == rendered.text && renders > 0;
        bool built = false;
        CDIBPtr picture;
        if (!same)
        {
            BubbleTextParams drawn = *params;
            // The renderer draws into an image of the layer's size, so the box starts at 0,0 and
            // the layer's position supplies the rest.
            drawn.box = RECT{0, 0, width, height};
            maskResult = renderer.Render(drawn, TRUE, reset ? TRUE : FALSE);
            picture = renderer.Render(drawn, FALSE, reset ? TRUE : FALSE);
            rendered = *params;
            renderedSize = SIZE{width, height};
            built = true;
            ++renders;
        }
        // Opacity works on the existing images, so the layer is marked dirty here just when no new
        // images follow.
        textLayer->SetOpacity(params->opacity, /*markDirty=*/!built);
        if (built)
            SetLayerImages(picture, maskResult);
    }
    if (shadow)
    {
        // The mask is null when the old drawing was kept, hence the null test before its size is
        // read.
        shadow->SetSource(maskResult);
        if (sizeChanged || !maskResult.IsNull())
        {
            if (!maskResult.IsNull())
                shadow->Resize(maskResult->GetWidth(), maskResult->GetHeight());
            shadow->MarkImageDirty();
            shadow->Refresh();
        }
    }
    if (CLayerManager* manager = view->GetLayerManager())
        manager->Compose();
}

// Places the shadow from the text layer's current position. Positive shadowY moves it up: text at
// 100,50 with offsets 5 and 5 puts the shadow at 105,45.
void CBubbleTextTool::UpdateShadow()
{
    if (!shadow || !params || !shadow->GetLayer() || !textLayer || !view)
        return;
    RECT r{};
    GetTextRect(&r);
    OffsetRect(&r, params->shadowX, -params->shadowY);
    CLayer* shadowLayer = shadow->GetLayer();
    shadowLayer->SetPosition(r.left, r.top);
    if (CLayerManager* manager = view->GetLayerManager())
        manager->Compose();
    if (view->m_hWnd)
    {
        RECT around = view->ImageRectToClient(shadowLayer->GetRect());
        InflateRect(&around, kBubbleShadowPad, kBubbleShadowPad);
        view->InvalidateRect(&around, FALSE);
        view->UpdateWindow();
    }
}

// Takes ownership of the record. A null record drops the settings, and the call ends after Render.
void CBubbleTextTool::SetParams(BubbleTextParams* record)
{
    bool changed = false;
    // Compared before the reset, which frees the old settings.
    if (params && record)
        changed = !record->SameEdgeEffect(*params) || !record->SameFont(*params) || record->text != params->text;
    params.reset(record);
    if (changed && shadow)
        shadow->MarkImageDirty();
    Render(true, false, false);
    if (!params || !view)
        return;
    CLayerManager* manager = view->GetLayerManager();
    if (manager && manager->GetLayerCount() > 0)
    {
        manager->GetLayer(manager->GetLayerCount() - 1)->SetBlendMode(params->blendMode);
        // A change of blend mode alone makes Render keep its images and its stored copy, so the
        // difference shows here and needs its own composition.
        if (params->blendMode != rendered.blendMode)
        {
            manager->Compose();
            rendered.blendMode = params->blendMode;
        }
    }
    if (shadow)
    {
        shadow->SetVisible(params->shadowOn);
        shadow->SetBlurAndOpacity(params->shadowBlur, params->shadowOpacity);
        shadow->Refresh();
    }
    // Comes last because Render may have moved the text layer.
    UpdateShadow();
}

void CBubbleTextTool::Resize(int w, int h)
{
    if (w == width && h == height)
        return;
    // The size never falls below one pixel: a request of 0 by 40 gives 1 by 40.
    width = w > 0 ? w : 1;
    height = h > 0 ? h : 1;
    // During a handle drag the resizing flag goes on as reset; force stays false, or the settings'
    // box would undo the user's size.
    Render(false, resizing, false);
}

void CBubbleTextTool::Refresh() { Render(false, false, false); }

void CBubbleTextTool::OnMoving(const RECT*) { UpdateShadow(); }

void CBubbleTextTool::OnMoveEnd(const RECT* rect)
{
    RECT r = rect ? *rect : RECT{};
    if (!rect)
        GetTextRect(&r);
    Notify(kBubblePlaced, &r);
}

void CBubbleTextTool::OnResizeStart(const RECT*) { resizing = true; }

void CBubbleTextTool::OnResizing(const RECT* rect)
{
    RECT r{};
    GetTextRect(&r);
    (void)rect;
    Notify(kBubblePlaced, &r);
    UpdateShadow();
}

void CBubbleTextTool::OnResizeEnd(const RECT* rect)
{
    (void)rect;
    // Cleared before the final Render, which passes finish and so draws once more even if the last
    // step already had this size.
    resizing = false;
    RECT r{};
    GetTextRect(&r);
    Notify(kBubblePlaced, &r);
    Render(false, false, true);
}

int CBubbleTextTool::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd, (void)message;
    if (hitTest != HTCLIENT || !view || !view->m_hWnd || !textLayer)
        return 0;
    POINT at{};
    GetCursorPos(&at);
    ScreenToClient(view->m_hWnd, &at);
    const POINT image = view->ClientToImage(at);
    RECT r{};
    GetTextRect(&r);
    // Tested in image pixels, with right and bottom excluded, so zoom and scroll need no separate
    // handling.
    if (image.x >= r.left && image.x < r.right && image.y >= r.top && image.y < r.bottom)
    {
        SetCursor(moveCursor);
        return 1;
    }
    return 0;
}
