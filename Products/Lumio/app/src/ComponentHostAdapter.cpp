// The host adapter's windows and pictures for components.
#include "Products/Lumio/app/ComponentManager.h"

#include "Common/imaging/ImageView.h"
#include "Common/imaging/ImageWrapper.h"
#include "Common/ui/HistogramDisplay.h"

#include <new>

namespace
{
// These three pointers are shared by all adapter objects, not kept per instance. While one is
// null, the matching method answers null.
ComponentManagerHostAdapter::ThumbnailViewMaker thumbnailViewMaker = nullptr;
ComponentManagerHostAdapter::EntrySelector entrySelector = nullptr;
ComponentManagerHostAdapter::PlugInViewMaker plugInViewMaker = nullptr;
} // namespace

// Setting a maker replaces the earlier one; passing null turns the feature off again.
void ComponentManagerHostAdapter::SetThumbnailViewMaker(ThumbnailViewMaker maker) { thumbnailViewMaker = maker; }
void ComponentManagerHostAdapter::SetEntrySelector(EntrySelector selector) { entrySelector = selector; }
void ComponentManagerHostAdapter::SetPlugInViewMaker(PlugInViewMaker maker) { plugInViewMaker = maker; }

// The int argument is ignored. Without a parent window the maker is not called at all.
IThumbnailView* ComponentManagerHostAdapter::CreateThumbnailView(int, HWND parent)
{
    return thumbnailViewMaker && parent ? thumbnailViewMaker(dataManager, parent) : nullptr;
}

CIDirRefTable* ComponentManagerHostAdapter::SelectEntries(IBrowser* consumer)
{
    return entrySelector && consumer ? entrySelector(consumer) : nullptr;
}

// Returns null for a null path or when memory runs out, because the nothrow form of new does not
// throw on a failed allocation.
IImage* ComponentManagerHostAdapter::CreateImage(const WCHAR* path)
{
    return path ? new (std::nothrow) CImageWrapper(path) : nullptr;
}

// Views are ended through DeleteThis rather than delete, so the object disposes of itself; null is
// accepted.
void ComponentManagerHostAdapter::ReleaseView(CRefCountBase* view)
{
    if (view)
        view->DeleteThis();
}

IPlugInView* ComponentManagerHostAdapter::CreatePlugInView(int, HWND parent)
{
    return plugInViewMaker && parent ? plugInViewMaker(options, parent) : nullptr;
}

IHistogramView* ComponentManagerHostAdapter::CreateHistogramView(int, HWND parent)
{
    if (!parent)
        return nullptr;
    auto* view = new (std::nothrow) HistogramDisplay;
    if (!view)
        return nullptr;
    // The same offset serves as left and top, giving a square at equal distance from both edges of
    // the parent.
    const RECT place{kHistogramPlace, kHistogramPlace, kHistogramPlace + kHistogramSide,
                     kHistogramPlace + kHistogramSide};
    // If the window can't be created, the object is disposed of here, so the caller gets either a
    // view with a window or null.
    if (!view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE | WS_BORDER, place, CWnd::FromHandle(parent), kViewId))
    {
        view->DeleteThis();
        return nullptr;
    }
    return view;
}

ImageView* ComponentManagerHostAdapter::CreateImageView(HINSTANCE module, HWND parent)
{
    return parent ? new (std::nothrow) ImageView(module, parent) : nullptr;
}
