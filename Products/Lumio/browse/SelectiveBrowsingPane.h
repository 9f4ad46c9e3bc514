// CSelectiveBrowsingPane: the side pane at the left of the browser's list
// that shows the scopes of selective browsing ("SelectiveBrowsingPane", id
// 112): its header (caption 822, the pin switching auto-hide) above the
// tree of scopes (CSelectiveBrowsingTree, id 1000). The list's controller
// makes, owns and destroys it with the other parts; the wrapper shows it
// only while the view filter browses selectively (mode bit 0x10), collapses
// it to 7 pixels and moves the table of contents beside it as it slides.
// Its width and auto-hide setting are "SBPaneWidth" and "SBPaneAutoHide"
// of the product key (WrapperSidePane.h).
//
//     CSelectiveBrowsingPane pane(SelectiveBrowsingPaneOptions{.frame = wrapper, .wrapper = wrapper, ...});
//     pane.Create(wrapper);
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/browse/SelectiveBrowsingTree.h"
#include "Products/Lumio/browse/WrapperSidePane.h"

#include <memory>

struct SelectiveBrowsingPaneOptions
{
    CWnd* frame = nullptr;
    CWrapperWnd* wrapper = nullptr;
    SelectiveBrowsingTreeOptions tree;
};

class CSelectiveBrowsingPane : public CWrapperSidePane
{
public:
    static constexpr UINT kControlId = 112;
    static constexpr const WCHAR* kWidthValue = u"SBPaneWidth";
    static constexpr const WCHAR* kAutoHideValue = u"SBPaneAutoHide";
    static constexpr UINT kHeaderTitle = 822;

    explicit CSelectiveBrowsingPane(const SelectiveBrowsingPaneOptions& options);
    ~CSelectiveBrowsingPane() override;

    // A visible child of `parent` named "SelectiveBrowsingPane".
    BOOL Create(CWnd* parent, UINT id = kControlId);
    CSelectiveBrowsingTree* GetTree() const { return tree.get(); }

protected:
    void CreateBody() override;
    void DestroyBody() override;
    HWND GetBody() const override;
    // The table of contents follows each step.
    void OnSlid() override;

private:
    SelectiveBrowsingTreeOptions treeOptions;
    std::unique_ptr<CSelectiveBrowsingTree> tree;
};
