// CViewLayerStack: a view's layer stack as the edit engine builds it for the
// tools that live as layers (the red-eye mark, the text and watermark
// boxes): a layer manager on the view whose composite the view shows, with
// the picture as layer 0; dropping it removes every layer and gives the
// view its plain picture back.
//
//     CViewLayerStack stack;
//     stack.Build(view, picture);   // view.GetLayerManager() is the stack's
//     ...
//     stack.Drop();                 // the view shows `picture` again
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/view/LayerModel.h"

#include "Common/imaging/DIB.h"

#include <memory>

class CViewLayerStack
{
public:
    CViewLayerStack() = default;
    ~CViewLayerStack() { Drop(); }
    CViewLayerStack(const CViewLayerStack&) = delete;
    CViewLayerStack& operator=(const CViewLayerStack&) = delete;

    // Drops any stack first; nothing for an empty picture.
    void Build(CLayerView& view, CDIBPtr picture);
    void Drop();
    CLayerManager* GetManager() const { return manager.get(); }

private:
    std::unique_ptr<CLayerManager> manager;
    CLayerView* view = nullptr;
    CDIBPtr picture;
};
