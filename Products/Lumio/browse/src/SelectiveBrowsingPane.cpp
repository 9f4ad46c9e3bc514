/*
 * Fits the selective browsing tree into the side pane that its base class provides. CreateBody
 * builds the tree from the stored treeOptions, GetBody reports its window or null, and DestroyBody
 * takes it down.
 */
#include "Products/Lumio/browse/SelectiveBrowsingPane.h"

#include "Products/Lumio/browse/WrapperWnd.h"

namespace
{
constexpr const WCHAR* kSelectivePaneClass = u"LumioSelectiveBrowsingPane";
} // namespace

CSelectiveBrowsingPane::CSelectiveBrowsingPane(const SelectiveBrowsingPaneOptions& o)
    : CWrapperSidePane(WrapperSidePaneOptions{.frame = o.frame,
                                              .wrapper = o.wrapper,
                                              .widthValue = kWidthValue,
                                              .autoHideValue = kAutoHideValue,
                                              .headerTitle = kHeaderTitle,
                                              .tableOfContents = 0,
                                              .className = kSelectivePaneClass,
                                              .windowName = u"SelectiveBrowsingPane"}),
      treeOptions(o.tree)
{
}

CSelectiveBrowsingPane::~CSelectiveBrowsingPane()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CSelectiveBrowsingPane::Create(CWnd* parent, UINT id) { return CWrapperSidePane::Create(parent, id); }

void CSelectiveBrowsingPane::CreateBody()
{
    tree = std::make_unique<CSelectiveBrowsingTree>(treeOptions);
    // A tree without a window is dropped, so GetBody then answers null.
    if (!tree->Create(this))
        tree.reset();
}

void CSelectiveBrowsingPane::DestroyBody()
{
    // The window is destroyed before the object that handles its messages.
    if (tree && tree->GetSafeHwnd())
        tree->DestroyWindow();
    tree.reset();
}

HWND CSelectiveBrowsingPane::GetBody() const { return tree ? tree->GetSafeHwnd() : nullptr; }

void CSelectiveBrowsingPane::OnSlid()
{
    // After a slide the wrapper is asked to place its contents pane again, provided it has a
    // window.
    if (wrapper && wrapper->GetSafeHwnd())
        wrapper->PlaceTocPaneBesideSelectiveBrowsingPane();
}
