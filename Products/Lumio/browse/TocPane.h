// CAFLTOCPane: the narrow pane beside the browser's list that holds the
// list's table of contents (CTOCWnd as a child): one entry per group, the
// visible part of the list shown as a band. Its width and auto-hide setting
// live in the registry ("TOCPaneWidth", "TOCPaneAutoHide" under the product
// key), read at creation and written at destruction. In auto-hide mode the
// pane is a 7-pixel strip that slides open while the pointer rests on it
// and shut after the pointer has left it; one pane slides at a time.
//
// Its header (CSelectiveBrowsingInfoPane, caption 194, 75 pixels scaled)
// sits above the table; its pin switches the pane's auto-hide.
//
// The header, the settings and the sliding are every side pane's
// (WrapperSidePane.h).
//
// User-interface thread only.
#pragma once

#include "Common/ui/TOCWnd.h"
#include "Platform/mfc/String.h"
#include "Products/Lumio/browse/WrapperSidePane.h"

#include <memory>
#include <vector>

class CSelectiveBrowsingInfoPane;
class CWrapperWnd;

class CAFLTOCPane : public CWrapperSidePane
{
public:
    static constexpr UINT kControlId = 113;
    static constexpr UINT kTocId = 1;
    static constexpr const WCHAR* kWidthValue = u"TOCPaneWidth";
    static constexpr const WCHAR* kAutoHideValue = u"TOCPaneAutoHide";
    static constexpr UINT kHeaderTitle = 194;

    // `frame` holds the pane, `wrapper` lays it out, `list` is the list
    // whose groups it shows.
    CAFLTOCPane(CWnd* frame, CWrapperWnd* wrapper, HWND list);
    ~CAFLTOCPane() override;

    BOOL Create(CWnd* parent, UINT id = kControlId);
    CTOCWnd* GetTOCWnd() const { return toc.get(); }
    // The groups again: each name, its item count and its first row.
    struct Group
    {
        CString name;
        int items = 0;
        int firstRow = 0;
    };
    void SetGroups(const std::vector<Group>& groups);
    // The visible groups (ordinals) and how much of each shows (quarters).
    void SetVisibleGroups(int first, int firstQuarter, int last, int lastQuarter);
    // Without groups the table is emptied and the pane steps aside.
    void Reset();
    // Whether it lists groups (the wrapper shows it only then).
    bool HasGroups() const { return hasGroups; }
    // Has the table measure its entries for its current size.
    void RelayoutTOC();

protected:
    int GetDragMinOffset() override;
    void CreateBody() override;
    void DestroyBody() override;
    HWND GetBody() const override;
    void ApplyBodyColours() override;
    // Right of the selective browsing pane.
    void GetSlideArea(CRect& area) override;

private:
    HWND list;
    std::unique_ptr<CTOCWnd> toc;
    bool hasGroups = false;
};
