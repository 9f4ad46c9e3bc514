// The text box and the drop shadow: adding them to a view and rendering.
#include "Products/Lumio/edit/tools/TextLayers.h"

#include "Products/Lumio/edit/tools/TextEffects.h"
#include "Products/Lumio/edit/tools/ToolPaint.h"
#include "Products/Lumio/edit/view/EditDIBView.h"
#include "Products/Lumio/edit/view/EditEngine.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/PixelFormatConversion.h"

#include "Platform/windows/Gdi.h"

#include <cstring>

namespace
{
CDIBPtr Grey(const CDIBPtr& picture)
{
    if (picture.IsNull() || picture->GetPixelFormat() == PF_GREY8)
        return picture;
    return IP_ConvertDIB(picture, PF_GREY8, nullptr, nullptr, nullptr, 0);
}
} // namespace

// ---- what both share -------------------------------------------------------------------------------------

CDecorationLayer::~CDecorationLayer() { LeaveLayerStack(view, CLayerContent::layer); }

void CDecorationLayer::AddToView(CEditDIBView* newView)
{
    view = newView;
    dirty = true;
    CLayerManager* manager = view ? view->GetLayerManager() : nullptr;
    CLayerContent::layer = CLayerHandler::layer = nullptr;
    if (!manager)
        return;
    if (CLayer* base = manager->GetLayer(0))
        base->SetSelectable(false);
    CLayer* layer = manager->AddLayer(this, this, /*ownsContent=*/false);
    layer->AddFlags(kLayerResizable | kLayerMovable);
    layer->SetMaskHitTest(false);
    layer->SetPosition(0, 0);
    layer->SetSelectable(false);
    layer->SetSelected(false);
    CLayerContent::layer = CLayerHandler::layer = layer;
    if (view->m_hWnd)
        view->UpdateWindow();
    manager->Compose();
}

void CDecorationLayer::SetVisible(int on)
{
    if ((on != 0) != (visible != 0))
        dirty = true;
    visible = on;
}

void CDecorationLayer::Resize(int w, int h)
{
    if (w == width && h == height)
        return;
    width = w > 0 ? w : 1;
    height = h > 0 ? h : 1;
    dirty = true;
}

bool CDecorationLayer::ShowOrHide()
{
    if (CLayer* layer = CLayerContent::layer)
        layer->SetVisible(visible != 0);
    return visible != 0;
}

// ---- the box ---------------------------------------------------------------------------------------------------

bool BoxSettings::operator==(const BoxSettings& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }

void CBoxLayer::SetSettings(const BoxSettings& newSettings)
{
    if (newSettings != settings)
        dirty = true;
    settings = newSettings;
    Refresh();
}

void CBoxLayer::Refresh()
{
    if (!ShowOrHide())
        return;
    if (!dirty || width <= 0 || height <= 0)
        return;
    CDIBContext picture(width, height, /*grey=*/false), mask(width, height, /*grey=*/false);
    if (picture.GetImage().IsNull() || mask.GetImage().IsNull())
        return;
    const int f = MulDiv(settings.fillOpacity, 255, 100), b = MulDiv(settings.borderOpacity, 255, 100);
    const RECT inner{settings.marginX, settings.marginY, width - settings.marginX, height - settings.marginY};
    const RECT whole{0, 0, width, height};
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(mask.GetDC(), &whole, black);
    DeleteObject(black);
    if (settings.fillOn)
    {
        HBRUSH fill = CreateSolidBrush(COLORREF(settings.fillColour)), grey = CreateSolidBrush(RGB(f, f, f));
        FillRect(picture.GetDC(), &whole, fill);
        FillRect(mask.GetDC(), &inner, grey);
        DeleteObject(fill);
        DeleteObject(grey);
    }
    if (settings.borderOn)
    {
        auto outline = [&](HDC dc, COLORREF colour) {
            HPEN pen = CreatePen(PS_SOLID, settings.borderWidth, colour);
            HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, inner.left, inner.top, inner.right, inner.bottom);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        };
        outline(picture.GetDC(), COLORREF(settings.borderColour));
        outline(mask.GetDC(), RGB(b, b, b));
    }
    GdiFlush();
    CDIBPtr image, greyMask;
    {
        CDIBFactoryLock factory;
        image = factory->DuplicateDIB(picture.GetImage());
    }
    greyMask = Grey(mask.GetImage());
    if (settings.edgeOn)
        if (CDIBPtr edged = Grey(RunTextEdgeEffect(mask.GetImage(), settings.edgeKind, settings.edgeParam1,
                                                   settings.edgeParam2, settings.edgeAngle, settings.edgeParam3,
                                                   COLORREF(settings.fillColour)));
            !edged.IsNull())
            greyMask = edged;
    if (settings.bevelOn)
        EmbossWithRelief(image, BlurredMask(greyMask, settings.bevelSoftness), settings.bevelAngle,
                         settings.bevelDepth, settings.bevelAmount);
    SetLayerImages(image, greyMask);
    dirty = false;
    ++renders;
}

// ---- the shadow ------------------------------------------------------------------------------------------------

void CDropShadowLayer::SetSource(const CDIBPtr& mask)
{
    if (mask.IsNull())
        return;
    CDIBFactoryLock factory;
    source = factory->DuplicateDIB(mask);
}

void CDropShadowLayer::SetBlurAndOpacity(int radius, int newOpacity)
{
    if (radius != blurRadius)
        dirty = true;
    if (newOpacity != opacity)
        opacityDirty = true;
    blurRadius = radius;
    opacity = newOpacity;
}

void CDropShadowLayer::Refresh()
{
    CLayer* layer = CLayerContent::layer;
    if (!ShowOrHide())
        return;
    // A layer added again starts at full opacity: it takes the shadow's.
    if (opacityDirty || (layer && layer->GetOpacity() != opacity))
    {
        if (layer)
            layer->SetOpacity(opacity, /*markDirty=*/true);
        opacityDirty = false;
    }
    if (source.IsNull() || source->GetWidth() != width || source->GetHeight() != height || !dirty)
        return;
    const CDIBPtr blurred = BlurredMask(source, blurRadius);
    if (blurred.IsNull())
        return;
    CDIBPtr black;
    {
        CDIBFactoryLock factory;
        black = factory->GetDIB(blurred->GetWidth(), blurred->GetHeight(), 24, 0, nullptr, nullptr, FALSE);
    }
    if (black.IsNull())
        return;
    std::memset(black->GetBits(), 0, black->GetImageSize());
    SetLayerImages(black, blurred);
    dirty = false;
}
