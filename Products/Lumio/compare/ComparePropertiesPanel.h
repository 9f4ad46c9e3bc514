// The comparison window's properties pane and its three tool tabs.
//
// CPropertiesPanel (pane id 59649, caption 988, docked right): a static
// splitter of two rows, the labelled property list of the active picture
// above (lumio::CPropertyList) and a tab window below with the histogram
// (59650, caption 1000), overview (59651, 1001) and magnifier (59652, 999)
// tabs. The splitter's upper height ("SplitterPos", 100 when none) and the
// active tab ("ActiveTab", 0) are kept under the workspace profile's key
// "<profile>\BCGPControlBar-<id>".
//
//     CPropertiesPanel pane(comparator);
//     pane.SetDataSource(options);               // CCompareOptions through it
//     pane.SetViewOption(firstPaneView);
//     pane.Create(caption, frame, CRect(0, 0, 300, 205), CPropertiesPanel::kPaneId);
//     pane.FillPropertyList(u"Name:\tbeach.jpg\t", title, /*clear=*/TRUE);
//
// The histogram tab shows the active picture's histogram in the channels of
// "CompareHistRed/Green/Blue/Grey"; the overview tab shows the first pane's
// picture small with a zoom slider (tenths of the zoom) that zooms the
// panes through CImageComparator::ApplySliderZoom; the magnifier tab holds
// the first pane's magnifier with its power ("MagnifyingGlassPower",
// tenths, 10 to 200) and smoothing ("MagnifyingGlassSmoothing"). F1 in a
// tab opens help topic 11510, 11530 or 11520. User-interface thread only.
#pragma once

#include "Common/imaging/DIB.h"
#include "Platform/mfc/String.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/viewer/MagnifyBar.h"
#include "Products/Lumio/viewer/SurveyBar.h"

#include <memory>
#include <string>
#include <vector>

class COptions;
class CImageComparator;
class CSplitterWnd;
class CVorTabWnd;
class HistogramDisplay;
class ImageView;
namespace lumio
{
class CPropertyList;
}

namespace compare
{
// One row of the properties list made from a tab-separated text.
struct PanelRow
{
    std::u16string label;
    std::u16string value;
    bool endMarker = false; // the text ended on this label
};
// The rows of a properties text: a piece of two characters or more ending
// in ":" is a label (a label still pending gets a row with no value first);
// any other piece is a value under the pending label, which stays for
// further values; a text ending on a label gives it a last, marked row.
std::vector<PanelRow> SplitPanelText(const std::u16string& text);
} // namespace compare

class CCompareHistogramBar : public CLumioDockingControlBar
{
public:
    static constexpr UINT kDisplayId = 123;
    static constexpr UINT kHelpTopic = 11510;
    static constexpr int kChannelModeMixed = 3;

    CCompareHistogramBar();
    ~CCompareHistogramBar() override;

    void SetOptionRecord(COptions* store) { options = store; }
    void SetHelpPath(const std::u16string& path) { helpFile = path; }
    void SetOwner(CImageComparator* window) { comparator = window; }
    // The display counts the picture and repaints; nothing before the tab's window exists.
    void SetPicture(CDIBPtr picture);
    // Mode 3 with the four channel switches of the comparison's options.
    void ApplyChannels();
    void CreateContents();
    HistogramDisplay* GetDisplay() const { return display; }

protected:
    void OnFirstShow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HistogramDisplay* display = nullptr; // released through its reference
    COptions* options = nullptr;
    std::u16string helpFile;
    CImageComparator* comparator = nullptr; // not used by the tab
};

class CCompareSurveyBar : public CSurveyBar
{
public:
    CCompareSurveyBar();
    ~CCompareSurveyBar() override;

    // The view whose overview the tab shows and the window its slider zooms; then the contents.
    void Attach(ImageView* view, CImageComparator* window);
    void SetHelpPath(const std::u16string& path) { SetHelpFile(path); }
    // The slider at percent / 10 (truncated) and its label; nothing before the tab's window exists.
    void SetZoomPercent(int percent);
    // The overview told its room and the tab laid out, when it shows a picture.
    void Refresh();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CImageComparator* comparator = nullptr;
};

class CCompareMagnifyBar : public CMagnifyBar
{
public:
    CCompareMagnifyBar();
    ~CCompareMagnifyBar() override;

    // The comparison's options keep the power and the smoothing.
    void SetOptions(COptions* store);
    void SetHelpPath(const std::u16string& path) { SetHelpFile(path); }
    void SetComparator(CImageComparator* window) { comparator = window; }

private:
    CImageComparator* comparator = nullptr; // not used by the tab
};

class CPropertiesPanel : public CLumioDockingControlBar
{
public:
    static constexpr UINT kPaneId = 59649;
    static constexpr UINT kSplitterId = 666;
    static constexpr UINT kHistogramTabId = 59650, kOverviewTabId = 59651, kMagnifierTabId = 59652;
    static constexpr UINT kHistogramCaption = 1000, kOverviewCaption = 1001, kMagnifierCaption = 999;
    static constexpr int kDefaultSplitterPos = 100;
    static constexpr int kLeastRow = 0;
    // Tabs: the order they are added in.
    enum Tab
    {
        kHistogramTab = 0,
        kOverviewTab = 1,
        kMagnifierTab = 2,
    };

    explicit CPropertiesPanel(CImageComparator* owner);
    ~CPropertiesPanel() override;

    void SetDataSource(COptions* store) { options = store; }
    void SetViewOption(ImageView* firstPaneView) { view = firstPaneView; }
    void SetHelpPath(const std::u16string& path) { helpFile = path; }

    // The list made from a tab-separated properties text under a header row
    // `title` (cleared first with `clear`); nothing before the window exists.
    void FillPropertyList(const std::u16string& text, const std::u16string& title, BOOL clear);
    // On to the histogram tab.
    void SetHistogramPicture(CDIBPtr picture);
    void ApplyHistogramChannels();
    // The overview: with `zoom` the first pane's zoom goes to its slider,
    // with `refresh` it is refreshed first.
    void UpdateOverview(BOOL zoom, BOOL refresh);

    // The kept layout: "SplitterPos" and "ActiveTab" under
    // "<profile>\BCGPControlBar-<id>" (with the index in hex after the id
    // unless it is -1). Loading reads them into the splitter and the active
    // tab; saving writes nothing while the list does not exist.
    BOOL LoadState(LPCWSTR profile, int index, UINT id);
    BOOL SaveState(LPCWSTR profile, int index, UINT id);
    static CString StateKey(LPCWSTR profile, int index, UINT id);

    lumio::CPropertyList* GetPropertyList() const { return list.get(); }
    CVorTabWnd* GetTabWindow() const { return tabs.get(); }
    CSplitterWnd* GetSplitter() const { return splitter.get(); }
    CCompareHistogramBar& GetHistogramTab() { return histogramTab; }
    CCompareSurveyBar& GetOverviewTab() { return overviewTab; }
    CCompareMagnifyBar& GetMagnifierTab() { return magnifierTab; }
    int GetActiveTabSetting() const { return activeTab; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int OnCreatePane();
    BOOL CreateToolTabs();

    CCompareHistogramBar histogramTab;
    CCompareSurveyBar overviewTab;
    CCompareMagnifyBar magnifierTab;
    CImageComparator* owner = nullptr;
    std::unique_ptr<lumio::CPropertyList> list;
    std::unique_ptr<CVorTabWnd> tabs;
    std::unique_ptr<CSplitterWnd> splitter;
    int activeTab = 0;
    int splitterPos = kDefaultSplitterPos;
    COptions* options = nullptr;
    ImageView* view = nullptr;
    std::u16string helpFile;
};
