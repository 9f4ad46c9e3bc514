// A view's layer stack with the picture as layer 0.
#include "Products/Lumio/edit/view/LayerStack.h"

#include "Products/Lumio/edit/view/LayerView.h"

void CViewLayerStack::Build(CLayerView& target, CDIBPtr source)
{
    Drop();
    if (source.IsNull())
        return;
    view = &target;
    picture = source;
    // The view keeps its zoom and scroll position over the composite.
    manager = std::make_unique<CLayerManager>(view);
    manager->SetBaseImage(picture->GetWidth(), picture->GetHeight());
    manager->AddLayer(new CImageLayerContent(picture, CDIBPtr()), nullptr, /*ownsContent=*/true);
    if (CLayer* base = manager->GetLayer(0))
        base->GetContent()->Refresh();
    manager->Compose();
}

void CViewLayerStack::Drop()
{
    if (!manager)
        return;
    manager.reset();
    if (view && !picture.IsNull())
        view->ReplaceImage(picture, true);
    view = nullptr;
    picture = CDIBPtr();
}
