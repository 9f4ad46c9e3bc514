// The batch text overlay's record, renderer and preview tool.
#include "Products/Lumio/edit/tools/BatchTextTool.h"

#include "Products/Lumio/edit/tools/ToolPaint.h"
#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/EditEngine.h"

#include "Common/imaging/PixelFormatConversion.h"

#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <type_traits>

// Draws a text block with an optional box and shadows as layers of the edit view, and lets the
// user drag or resize it. A settings record goes through SetSettings to Update, which places the
// text layer, renders its picture and mask and passes the settings on to the box and shadow
// layers, while pointer actions carry the layer's rectangle back into the record. The comparison
// methods decide which decorations are built again. SetView has to come before anything is drawn,
// because Update does nothing until the layers are attached. The text layer holds the position,
// and the tool's width and height hold the size.
bool TextOverlaySettings::SameBox(const TextOverlaySettings& o) const
{
    return EqualRect(&rect, &o.rect) && boxFill == o.boxFill && boxBorder == o.boxBorder &&
           boxFillOpacity == o.boxFillOpacity && boxBorderOpacity == o.boxBorderOpacity &&
           boxBlendMode == o.boxBlendMode && boxFillColour == o.boxFillColour && boxBorderColour == o.boxBorderColour &&
           boxBorderWidth == o.boxBorderWidth && boxShadow == o.boxShadow && bevel.on == o.bevel.on &&
           bevel.angle == o.bevel.angle && bevel.depth == o.bevel.depth && bevel.amount == o.bevel.amount &&
           bevel.softness == o.bevel.softness && edge.on == o.edge.on && edge.kind == o.edge.kind &&
           edge.param1 == o.edge.param1 && edge.param2 == o.edge.param2 && edge.angle == o.edge.angle &&
           edge.param3 == o.edge.param3;
}

// Covers the look of the text, not its wording or its shadow; SetSettings checks those with
// SameText and SameTextShadow.
bool TextOverlaySettings::SameTextSettings(const TextOverlaySettings& o) const
{
    return font.faceName == o.font.faceName && font.tenthsOfPoint == o.font.tenthsOfPoint && font.bold == o.font.bold &&
           font.italic == o.font.italic && font.underline == o.font.underline && font.charSet == o.font.charSet &&
           textColour == o.textColour && alignment == o.alignment && textOpacity == o.textOpacity &&
           textBlendMode == o.textBlendMode;
}

// Takes over the text, its look and its shadow, and leaves the rectangle, the box, the margins,
// the bevel and the edge as they are.
void TextOverlaySettings::CopyTextPart(const TextOverlaySettings& o)
{
    text = o.text;
    font = o.font;
    textColour = o.textColour;
    alignment = o.alignment;
    textOpacity = o.textOpacity;
    textBlendMode = o.textBlendMode;
    textShadow = o.textShadow;
}

CDIBPtr CBatchTextRenderer::Render(const TextOverlaySettings& s, BOOL mask, BOOL draft)
{
    (void)draft;
    const int w = s.rect.right - s.rect.left, h = s.rect.bottom - s.rect.top;
    // Mask and picture go through the same call with the same layout flags and differ in colour
    // alone, so the white letters of the mask lie exactly on the coloured ones.
    const CDIBPtr drawn = DrawTextPicture(w, h, s.text, s.font, mask ? RGB(255, 255, 255) : s.textColour,
                                          s.alignment | DT_VCENTER | DT_WORDBREAK | DT_NOPREFIX);
    // A failed drawing comes back as an empty pointer for the mask too, and is not converted.
    if (!mask || drawn.IsNull())
        return drawn;
    return IP_ConvertDIB(drawn, PF_GREY8, nullptr, nullptr, nullptr, 0);
}

// ---- the tool --------------------------------------------------------------------------------------------------

CBatchTextTool::~CBatchTextTool()
{
    LeaveLayerStack(view, textLayer);
    textLayer = nullptr;
    CLayerContent::layer = nullptr;
    // The decorations' layers went with the stack; without an engine each leaves on its own.
    boxShadow.reset();
    box.reset();
    textShadow.reset();
}

RECT CBatchTextTool::GetTextRect() const
{
    // The place comes from the layer, which the user can drag, and the size from the tool: a layer
    // at 30, 40 with a size of 200x50 gives 30, 40, 230, 90. Without a layer the rectangle starts
    // at 0, 0.
    const POINT at = textLayer ? textLayer->GetPosition() : POINT{0, 0};
    return RECT{at.x, at.y, at.x + width, at.y + height};
}

void CBatchTextTool::SetView(CEditDIBView* newView)
{
    // Update returns while this is false, so a refresh set off during the rebuild cannot work on
    // half-made layers.
    attached = false;
    if (newView)
        view = newView;
    if (!view)
        return;
    POINT at{0, 0};
    // The position is saved before the stack is dropped, because the layer that holds it goes with
    // the stack. The new text layer gets it back below.
    if (view->GetLayerManager() && textLayer)
        at = textLayer->GetPosition();
    // With an engine the stack is built afresh and every layer is added
    // again; without one the decorations' layers are still there.
    const bool rebuilt = view->GetEditMgr() != nullptr;
    if (IEditEngine* engine = view->GetEditMgr())
    {
        engine->DropLayerStack();
        engine->BuildLayerStack();
        // Cleared so that the removal further down does not touch a layer that went with the old
        // stack.
        textLayer = nullptr;
        CLayerContent::layer = nullptr;
    }
    CLayerManager* manager = view->GetLayerManager();
    if (!manager)
        return;
    if (CLayer* base = manager->GetLayer(0))
        base->SetSelectable(false);
    // The decorations follow the text through PlaceDecorations, so the user must not be able to
    // select, move or resize them separately.
    auto fixed = [](CLayer* layer) {
        if (!layer)
            return;
        layer->SetSelectable(false);
        layer->SetFlags(kLayerResizable | kLayerMovable, 0);
    };
    // The decoration objects are kept from one SetView to the next. One is added to the view when
    // it is new or the stack was rebuilt; adding it in other cases would give it a second layer.
    auto add = [&](auto& decoration) {
        using Layer = typename std::remove_reference_t<decltype(decoration)>::element_type;
        const bool made = !decoration;
        if (made)
            decoration = std::make_unique<Layer>();
        if (made || rebuilt)
        {
            decoration->AddToView(view);
            decoration->Refresh();
        }
    };
    // Added from the back to the front: the box's shadow, the box, the text's shadow, and the text
    // itself after them.
    add(boxShadow);
    add(box);
    add(textShadow);
    fixed(boxShadow->GetLayer());
    fixed(box->GetLayer());
    fixed(textShadow->GetLayer());
    if (textLayer)
        manager->RemoveLayer(textLayer);
    // The tool is the layer's content and handler but is not owned by it, so removing the layer
    // does not delete the tool.
    CLayer* text = manager->AddLayer(this, this, /*ownsContent=*/false);
    text->AddFlags(kLayerResizable | kLayerMovable);
    text->SetMaskHitTest(false);
    text->SetPosition(at.x, at.y);
    text->SetSelectable(true);
    if (CLayerController* controller = manager->GetController())
        controller->Select(text);
    // A system cursor is shared and must not be destroyed, so the tool has no clean-up for it.
    moveCursor = LoadCursorW(nullptr, IDC_SIZEALL);
    textLayer = text;
    CLayerContent::layer = text;
    attached = true;
    // The new layers have no images yet. This makes the next Update build the box even when the
    // settings equal the previous ones.
    rendered = false;
}

// Takes ownership of the record and frees the one before, so the caller must pass a fresh record.
// Null drops the settings and leaves the layers as they are.
void CBatchTextTool::SetSettings(TextOverlaySettings* record)
{
    // The comparisons have to come before the reset below, which frees the old record.
    const bool boxChanged = !settings || !rendered || !record || !record->SameBox(*settings);
    const bool textChanged = !settings || !record || !record->SameText(*settings) ||
                             !record->SameTextSettings(*settings) || !record->SameTextShadow(*settings);
    settings.reset(record);
    if (!settings)
        return;
    // SetView makes box and boxShadow together, so the test of box covers both.
    if (boxChanged && box)
        box->MarkDirty(), boxShadow->MarkImageDirty();
    if (textChanged && textShadow)
        textShadow->MarkImageDirty();
    if (textLayer)
        textLayer->SetBlendMode(settings->textBlendMode);
    Update(true);
}

void CBatchTextTool::ShowFrame(bool show, bool handles)
{
    // The state is remembered because the pointer handling calls this on every cursor message; the
    // view is repainted when something has changed.
    if (show == frameShown && handles == frameHandles)
        return;
    frameShown = show;
    frameHandles = handles;
    if (!view)
        return;
    if (show)
    {
        const RECT r = GetTextRect();
        view->SetHandleRect(&r, handles);
    }
    else
        view->SetHandleRect(nullptr, false);
    if (view->m_hWnd)
        view->Invalidate(TRUE);
}

// Moves the decorations to fit the text's present rectangle; their sizes are set in Update. For a
// text at 100, 100, 300, 150 with margins 10 and 5, the box starts at 90, 95, and a box shadow
// with offset 4, 4 starts at 94, 99.
void CBatchTextTool::PlaceDecorations()
{
    if (!settings || !textLayer)
        return;
    const RECT t = GetTextRect();
    if (textShadow && textShadow->GetLayer())
        textShadow->GetLayer()->SetPosition(t.left + settings->textShadow.offsetX, t.top + settings->textShadow.offsetY);
    const RECT b{t.left - settings->boxMarginX, t.top - settings->boxMarginY, t.right + settings->boxMarginX,
                 t.bottom + settings->boxMarginY};
    if (box && box->GetLayer())
        box->GetLayer()->SetPosition(b.left, b.top);
    if (boxShadow && boxShadow->GetLayer())
        boxShadow->GetLayer()->SetPosition(b.left + settings->boxShadow.offsetX, b.top + settings->boxShadow.offsetY);
}

void CBatchTextTool::Update(bool placeFromSettings, bool draft)
{
    if (!attached || !view || !textLayer)
        return;
    CLayerManager* manager = view->GetLayerManager();
    if (settings)
    {
        // The rectangle before any move is needed in both branches: to repaint the place the text
        // leaves, or to be written into the record.
        const RECT before = GetTextRect();
        // True when the record leads, after SetSettings; false when the layer leads, after a
        // resize or refresh, and the record takes over its rectangle.
        if (placeFromSettings)
        {
            textLayer->SetPosition(settings->rect.left, settings->rect.top);
            width = std::max<int>(1, settings->rect.right - settings->rect.left);
            height = std::max<int>(1, settings->rect.bottom - settings->rect.top);
            // The old frame is taken away before its place is repainted. The padding below covers
            // the parts of the frame and handles that lie outside the text.
            view->SetHandleRect(nullptr, false);
            if (view->m_hWnd)
            {
                RECT padded = view->ImageRectToClient(before);
                InflateRect(&padded, kBatchTextPad, kBatchTextPad);
                view->InvalidateRect(&padded, FALSE);
            }
            // Without a fill or border nothing else would show how far the text block reaches, so
            // the frame stays on. The handles appear when the pointer is near. Both flags are
            // stored so that ShowFrame compares with what is really shown.
            const bool framed = pointerNearText || (!settings->boxFill && !settings->boxBorder);
            frameShown = framed;
            frameHandles = framed && pointerNearText;
            if (framed)
            {
                const RECT r = GetTextRect();
                view->SetHandleRect(&r, pointerNearText);
                view->InvalidateHandleRect(false);
            }
        }
        else
            settings->rect = before;
        const RECT& r = settings->rect;
        // SameBox compares the whole rectangle, so a change of place counts as well as a change of
        // size.
        const bool rebuildBox = !rendered || r.right - r.left != previous.rect.right - previous.rect.left ||
                                r.bottom - r.top != previous.rect.bottom - previous.rect.top ||
                                !settings->SameBox(previous);
        // The mask is also the source of the text's shadow below.
        const CDIBPtr mask = renderer.Render(*settings, TRUE, draft ? TRUE : FALSE);
        const CDIBPtr picture = renderer.Render(*settings, FALSE, draft ? TRUE : FALSE);
        textLayer->SetOpacity(settings->textOpacity, /*markDirty=*/false);
        SetLayerImages(picture, mask);
        // The text's shadow.
        if (textShadow)
        {
            textShadow->SetVisible(settings->textShadow.on);
            textShadow->SetSource(mask);
            textShadow->Resize(width, height);
            textShadow->MarkImageDirty();
            // The shadow fades with its text: a shadow opacity of 50 with a text opacity of 80
            // gives 40.
            textShadow->SetBlurAndOpacity(settings->textShadow.blur,
                                          MulDiv(settings->textShadow.opacity, settings->textOpacity, 100));
            textShadow->Refresh();
        }
        // The box around the text, grown by the margins.
        const bool boxShown = settings->boxFill || settings->boxBorder;
        if (box)
        {
            box->SetVisible(boxShown ? 1 : 0);
            // The margin lies on both sides: a text 200 wide with a margin of 10 gets a box 220
            // wide.
            box->Resize(width + 2 * settings->boxMarginX, height + 2 * settings->boxMarginY);
            if (rebuildBox)
            {
                BoxSettings b;
                b.fillOn = settings->boxFill;
                b.borderOn = settings->boxBorder;
                b.fillColour = int(settings->boxFillColour);
                b.borderColour = int(settings->boxBorderColour);
                b.fillOpacity = settings->boxFillOpacity;
                b.borderOpacity = settings->boxBorderOpacity;
                b.borderWidth = settings->boxBorderWidth;
                b.bevelOn = settings->bevel.on, b.bevelAngle = settings->bevel.angle;
                b.bevelDepth = settings->bevel.depth, b.bevelAmount = settings->bevel.amount;
                b.bevelSoftness = settings->bevel.softness;
                b.edgeOn = settings->edge.on, b.edgeKind = settings->edge.kind;
                b.edgeParam1 = settings->edge.param1, b.edgeParam2 = settings->edge.param2;
                b.edgeAngle = settings->edge.angle, b.edgeParam3 = settings->edge.param3;
                b.marginX = settings->boxMarginX, b.marginY = settings->boxMarginY;
                box->SetSettings(b);
            }
            if (box->GetLayer())
                box->GetLayer()->SetBlendMode(settings->boxBlendMode);
            // The box is refreshed before its shadow, because the shadow is made from the mask in
            // the box's layer.
            box->Refresh();
        }
        // The box's shadow.
        if (boxShadow && box)
        {
            boxShadow->SetVisible(settings->boxShadow.on && boxShown ? 1 : 0);
            // While the box has no mask, the shadow keeps its former source and size.
            if (box->GetLayer() && !box->GetLayer()->GetMask().IsNull())
            {
                boxShadow->SetSource(box->GetLayer()->GetMask());
                boxShadow->Resize(box->GetSize().cx, box->GetSize().cy);
            }
            if (rebuildBox)
                boxShadow->MarkImageDirty();
            // Scaled by the fill's opacity in the same way as the text's shadow: 60 with a fill of
            // 50 gives 30.
            boxShadow->SetBlurAndOpacity(settings->boxShadow.blur,
                                         MulDiv(settings->boxShadow.opacity, settings->boxFillOpacity, 100));
            boxShadow->Refresh();
        }
        PlaceDecorations();
        // A full copy, as the record itself may be replaced before the next comparison.
        previous = *settings;
        rendered = true;
    }
    if (manager)
        manager->Compose();
}

// The size is kept at 1 or more, so rendering has pixels to work on. The overlay is drawn again
// here during a drag of a handle; otherwise just the size is stored.
void CBatchTextTool::Resize(int w, int h)
{
    width = w > 0 ? w : 1;
    height = h > 0 ? h : 1;
    if (resizing)
        Update(false, /*draft=*/true);
}

void CBatchTextTool::Refresh() { Update(false); }

void CBatchTextTool::OnMoveStart(const RECT*) { savedRect = GetTextRect(); }

void CBatchTextTool::OnMoving(const RECT*)
{
    // A move changes no image, so the decorations are shifted and the stack is composed without
    // rendering.
    PlaceDecorations();
    if (view && view->GetLayerManager())
        view->GetLayerManager()->Compose();
}

void CBatchTextTool::OnMoveEnd(const RECT*)
{
    const RECT now = GetTextRect();
    // The new rectangle comes first and the one from the start of the drag second. The array lives
    // on the stack, so a listener must copy what it wants to keep.
    int told[8] = {int(now.left), int(now.top), int(now.right), int(now.bottom),
                   int(savedRect.left), int(savedRect.top), int(savedRect.right), int(savedRect.bottom)};
    Notify(kBatchTextMoved, told);
}

void CBatchTextTool::OnResizeStart(const RECT*)
{
    savedRect = GetTextRect();
    resizing = true;
}

void CBatchTextTool::OnResizing(const RECT* rect) { OnMoving(rect); }

void CBatchTextTool::OnResizeEnd(const RECT* rect)
{
    // The listener is told while resizing is still set; the flag is cleared after that.
    OnMoveEnd(rect);
    resizing = false;
}

int CBatchTextTool::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd, (void)message;
    const bool boxShown = settings && (settings->boxFill || settings->boxBorder);
    // Off the client area the handles go, and the frame stays when there is no visible box.
    if (hitTest != HTCLIENT || !view || !view->m_hWnd)
    {
        pointerNearText = false;
        ShowFrame(!boxShown, false);
        return 0;
    }
    POINT at{};
    GetCursorPos(&at);
    ScreenToClient(view->m_hWnd, &at);
    const POINT image = view->ClientToImage(at);
    const RECT r = GetTextRect();
    // The near zone is measured in picture pixels, as the pointer was converted first, so on the
    // screen it grows and shrinks with the zoom.
    RECT near = r;
    InflateRect(&near, kBatchTextNear, kBatchTextNear);
    pointerNearText = PtInRect(&near, image) != 0;
    // During a resize the pointer can run ahead of the rectangle, and the handles must not vanish
    // then.
    if (pointerNearText || resizing)
        ShowFrame(true, true);
    else
        ShowFrame(!boxShown, false);
    // The move cursor needs the pointer inside the text itself. In the zone around it 0 is
    // returned and the cursor is left to the caller.
    if (PtInRect(&r, image))
    {
        SetCursor(moveCursor);
        return 1;
    }
    return 0;
}
