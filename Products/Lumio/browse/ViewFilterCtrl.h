// CViewFilterCtrl: the thin bar above the browser's file list. It holds the
// path box (control 105), the quick-search box (control 106) while the
// browser option "ShowSimpleSearch" is on, and the button that leaves full
// screen (control 100, shown only in full screen). While the view filter
// reports an active filter (mode bit 0x10) the path box is hidden and the
// bar paints the filter's description in bold instead, with a tip over the
// whole bar repeating it.
//
// FilterBarSnapshot keeps what the two boxes show for the browser's saved
// browsing states and puts it back.
//
// Everything runs on the user-interface thread.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Common/ui/VorButtonST.h"
#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/String.h"
#include "Platform/mfc/Wnd.h"
#include "Products/Lumio/browse/PathBox.h"
#include "Products/Lumio/browse/QuickSearch.h"

#include <functional>
#include <memory>
#include <vector>

class IBrowser;
class CDataManager;

// What the bar asks of the browser's view filter.
class IViewFilterSource
{
public:
    static constexpr int kFilterActive = 0x10; // mode flag: a filter is active
    static constexpr int kModeMask = 0x0F;
    static constexpr int kFolderMode = 1;

    virtual ~IViewFilterSource() = default;
    // The filter's mode value with its flag bits.
    virtual int GetModeFlags() = 0;
    // The filter's own words for what is shown; iconIndex (preset to -1)
    // receives the system image list's icon of it, when it has one.
    virtual CString GetDescription(int* iconIndex) = 0;
    // The folders the filter shows.
    virtual CDirRefTable GetFolders() = 0;
    // Applies the filter again (the file-list's rating or category filter
    // changed).
    virtual void Refilter() {}
};

// The browser's own view filter as a bar's source, once the program has
// installed the lookup (InstallViewFilter of Products/Lumio/browse/search);
// null before, and for a browser without one.
using ViewFilterSourceLookup = IViewFilterSource* (*)(IBrowser* browser);
void SetViewFilterSourceLookup(ViewFilterSourceLookup lookup);
IViewFilterSource* FindViewFilterSource(IBrowser* browser);

struct ViewFilterCtrlOptions
{
    IViewFilterSource* viewFilter = nullptr;
    IBrowser* browser = nullptr;
    // The path box's data manager when the browser has none.
    CDataManager* dataManager = nullptr;
    // How the quick-search box runs a search and opens its options.
    std::function<void(const CString&)> runQuickSearch;
    std::function<void()> showQuickSearchOptions;
};

class CViewFilterCtrl : public CWnd
{
public:
    static constexpr UINT kBarId = 123;
    static constexpr UINT kPathBoxId = 105;
    static constexpr UINT kQuickSearchId = 106;
    static constexpr UINT kButtonId = 100;
    static constexpr UINT kButtonText = 1069;
    static constexpr UINT kFullScreenCommand = 2075; // sent to the browser
    static constexpr int kMargin = 3;
    static constexpr int kTextIndent = 25;
    static constexpr int kTipBufferSize = 520;
    static constexpr int kQuickSearchWidth = 200;
    static constexpr int kWidePathBox = 400;
    static constexpr int kWideBarLeast = 601;

    explicit CViewFilterCtrl(const ViewFilterCtrlOptions& options);
    ~CViewFilterCtrl() override;
    CViewFilterCtrl(const CViewFilterCtrl&) = delete;
    CViewFilterCtrl& operator=(const CViewFilterCtrl&) = delete;

    // A visible child of the list's host window, named "ViewFilter".
    BOOL Create(CWnd* parent);

    void UpdateFromViewFilter();
    BOOL ShowFullScreenButton(BOOL show);
    int GetBarHeight();
    BOOL HasFocusWithin();

    CPathBox* GetPathBox() { return pathBox.get(); }
    CQuickSearch* GetQuickSearch() { return quickSearch.get(); }
    CVorButtonST& GetButton() { return button; }
    const CString& GetDescription() const { return description; }
    int GetButtonWidth() const { return buttonWidth; }
    bool IsFullScreen() const { return fullScreen; }
    HWND GetToolTipWindow() const { return tip ? tip->GetSafeHwnd() : nullptr; }

    // The widths of the path box and the quick-search box for a bar `width`
    // wide (0: none), before the button takes its share.
    static void SplitWidth(int width, bool withQuickSearch, int& pathWidth, int& searchWidth);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int OnCreate();
    void Layout(int width);
    void Paint();
    void ColourButton();
    bool FilterActive();
    LRESULT OnToolTipText(NMHDR* header);
    void OnMouseMove();

    ViewFilterCtrlOptions options;
    std::unique_ptr<CPathBox> pathBox;
    std::unique_ptr<CQuickSearch> quickSearch;
    std::unique_ptr<CToolTipCtrl> tip;
    CVorButtonST button;
    CString description;
    std::vector<WCHAR> tipBuffer;
    HBRUSH childBrush = nullptr;
    bool tracking = false;
    bool fullScreen = false;
    int buttonWidth = 0;
};

// What the path bar's boxes show, kept with a browsing state.
class FilterBarSnapshot
{
public:
    static constexpr int kNoSearchIndex = -2;

    void Reset();
    // Saves both boxes' states; answers (and keeps in `empty`) whether both are empty.
    BOOL Capture(CViewFilterCtrl& bar);
    // Puts the states back (only after a capture that kept something).
    void Restore(CViewFilterCtrl& bar);

    bool captured = false;
    bool empty = true;
    std::vector<CString> searchHistory;
    int searchIndex = kNoSearchIndex;
    PathBoxState pathState;
};
