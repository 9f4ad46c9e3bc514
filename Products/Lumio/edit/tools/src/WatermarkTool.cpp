// The watermark layer: attaching to a view, the record's hand-over, the
// kept-aspect resize and the notifications.
#include "Products/Lumio/edit/tools/WatermarkTool.h"

#include "Products/Lumio/edit/tools/ToolPaint.h"

#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/EditEngine.h"

#include "Common/imaging/DIBFactory.h"

#include "Platform/windows/Input.h"
#include "Platform/windows/Window.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

CWatermarkTool::~CWatermarkTool()
{
    LeaveLayerStack(view, layer);
    layer = nullptr;
}

RECT CWatermarkTool::GetLayerRect() const
{
    const POINT at = layer ? layer->GetPosition() : POINT{0, 0};
    return RECT{at.x, at.y, at.x + width, at.y + height};
}

void CWatermarkTool::SetView(CEditDIBView* newView)
{
    if (newView)
        view = newView;
    if (!view)
        return;
    CLayerManager* before = view->GetLayerManager();
    const bool hadManager = before != nullptr;
    POINT at{0, 0};
    if (before && layer)
        at = layer->GetPosition();
    if (IEditEngine* engine = view->GetEditMgr())
    {
        engine->DropLayerStack();
        engine->BuildLayerStack();
        layer = nullptr;
    }
    CLayerManager* manager = view->GetLayerManager();
    if (!manager)
        return;
    if (CLayer* base = manager->GetLayer(0))
        base->SetSelectable(false);
    if (layer)
        manager->RemoveLayer(layer);
    layer = nullptr;
    CLayer* mine = manager->AddLayer(this, this, /*ownsContent=*/false);
    mine->AddFlags(kLayerResizable | kLayerMovable);
    mine->SetMaskHitTest(false);
    mine->SetSelectable(true);
    if (!hadManager)
    {
        // First seen: the middle half of the picture.
        const int w = view->GetImageWidth(), h = view->GetImageHeight();
        at = POINT{w / 4, h / 4};
        width = std::max(1, w / 2);
        height = std::max(1, h / 2);
    }
    mine->SetPosition(at.x, at.y);
    rendered = false;
    if (!params)
        ShowEmpty();
    if (CLayerController* controller = manager->GetController())
    {
        controller->Select(mine);
        controller->UpdateHandles();
    }
    moveCursor = LoadCursorW(nullptr, IDC_SIZEALL);
    attached = true;
    if (view->m_hWnd)
        view->UpdateWindow();
    manager->Compose();
    RECT placed = GetLayerRect();
    Notify(kWatermarkPlaced, &placed);
    Update(false);
}

void CWatermarkTool::ShowEmpty()
{
    if (!layer || width <= 0 || height <= 0)
        return;
    CDIBPtr image, mask;
    if (MakeInvisibleLayerImages(width, height, &image, &mask))
        SetLayerImages(image, mask);
}

void CWatermarkTool::Update(bool place, bool draft, bool force)
{
    if (!attached || !layer || !view)
        return;
    CLayerManager* manager = view->GetLayerManager();
    const RECT now = GetLayerRect();
    bool built = false;
    if (params)
    {
        if (place)
        {
            view->SetHandleRect(nullptr, false);
            RECT padded = view->ImageRectToClient(now);
            InflateRect(&padded, kWatermarkAspectPad, kWatermarkAspectPad);
            view->InvalidateRect(&padded, FALSE);
            layer->SetPosition(params->rect.left, params->rect.top);
            width = std::max<int>(1, params->rect.right - params->rect.left);
            height = std::max<int>(1, params->rect.bottom - params->rect.top);
        }
        else
            params->rect = now;
        const RECT& r = params->rect;
        const bool resized = !rendered || r.right - r.left != previous.rect.right - previous.rect.left ||
                             r.bottom - r.top != previous.rect.bottom - previous.rect.top;
        if (force || resized || *params != previous)
        {
            if (watermarkImage.SetImage(params.get(), draft ? TRUE : FALSE))
            {
                previous = *params;
                rendered = true;
                built = true;
            }
        }
        layer->SetBlendMode(params->blendMode);
        layer->SetOpacity(params->opacity, /*markDirty=*/!built);
        if (built)
            SetLayerImages(watermarkImage.GetImage(), watermarkImage.GetMask());
        if (place)
        {
            const RECT placed = layer->GetRect();
            view->SetHandleRect(&placed, (layer->GetFlags() & kLayerResizable) != 0);
            view->InvalidateHandleRect(false);
        }
    }
    if (manager)
        manager->Compose();
}

void CWatermarkTool::SetParameters(CWatermarkParams* record)
{
    params.reset(record);
    Update(true);
}

void CWatermarkTool::Resize(int w, int h)
{
    if (w == width && h == height)
        return;
    bool kept = false;
    if (resizing && params && params->keepAspect)
    {
        const int dw = w - width, dh = h - height;
        if (std::abs(dw) < std::abs(dh))
            w = static_cast<int>(std::trunc(dh / params->aspectRatio + width));
        else
            h = static_cast<int>(std::trunc(params->aspectRatio * dw + height));
        w = std::max(w, 0);
        h = std::max(h, 0);
        kept = true;
    }
    width = w > 0 ? w : 1;
    height = h > 0 ? h : 1;
    if (params)
        Update(false, /*draft=*/resizing);
    else
    {
        ShowEmpty();
        if (view && view->GetLayerManager())
            view->GetLayerManager()->Compose();
    }
    if (kept && view && view->m_hWnd)
    {
        RECT padded = view->ImageRectToClient(GetLayerRect());
        InflateRect(&padded, kWatermarkAspectPad, kWatermarkAspectPad);
        view->InvalidateRect(&padded, FALSE);
    }
}

void CWatermarkTool::Refresh() { Update(false); }

void CWatermarkTool::OnMoveEnd(const RECT*)
{
    RECT placed = GetLayerRect();
    Notify(kWatermarkPlaced, &placed);
}

void CWatermarkTool::OnResizeStart(const RECT*) { resizing = true; }

void CWatermarkTool::OnResizing(const RECT*)
{
    RECT placed = GetLayerRect();
    Notify(kWatermarkPlaced, &placed);
}

void CWatermarkTool::OnResizeEnd(const RECT*)
{
    if (resizing)
        Update(false, /*draft=*/false, /*force=*/true);
    resizing = false;
}

int CWatermarkTool::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    (void)wnd, (void)message;
    if (hitTest != HTCLIENT || !view || !view->m_hWnd || !layer)
        return 0;
    POINT at{};
    GetCursorPos(&at);
    ScreenToClient(view->m_hWnd, &at);
    const POINT image = view->ClientToImage(at);
    const RECT r = GetLayerRect();
    if (image.x >= r.left && image.x < r.right && image.y >= r.top && image.y < r.bottom)
    {
        SetCursor(moveCursor);
        return 1;
    }
    return 0;
}
