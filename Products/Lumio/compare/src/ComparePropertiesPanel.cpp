/*
 * Builds the docking pane that shows picture properties above a set of tool tabs for the
 * histogram, the overview and the magnifier. Creating the pane window makes a two-row splitter,
 * then the list and the tab window as its children, then the tabs, which receive the option
 * record, the view and the comparator the panel already holds. Later updates come in through the
 * panel, which ignores them until its window exists. The splitter position and the active tab are
 * kept in the registry; they can be loaded before or after the windows are made.
 */
#include "Products/Lumio/compare/ComparePropertiesPanel.h"

#include "Common/imaging/ImageView.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/HistogramDisplay.h"
#include "Platform/mfc/SplitterWnd.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/CompareOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/VorTabbedControlBar.h"
#include "Products/Lumio/compare/ImageComparator.h"
#include "Products/Lumio/properties/PropertyList.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr DWORD kTabStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr RECT kHistogramMargins{4, 2, 4, 0};
constexpr LPCWSTR kSplitterValue = u"SplitterPos";
constexpr LPCWSTR kActiveTabValue = u"ActiveTab";

// F1 let go in a tab opens its help topic.
bool HelpKey(HWND tab, UINT message, WPARAM wParam, const std::u16string& helpFile, DWORD topic)
{
    // Returning false hands the key back to the caller, which passes it on to its base class; that
    // is also what happens when there is no help file.
    if (message != WM_KEYUP || wParam != VK_F1 || helpFile.empty())
        return false;
    HtmlHelpW(tab, helpFile.c_str(), HH_HELP_CONTEXT, topic);
    return true;
}

// The comparison's options: the power and the smoothing; the fixed box is kept nowhere.
class CompareMagnifierValues : public IMagnifierValues
{
public:
    explicit CompareMagnifierValues(COptions* store) : options(store) {}
    // The object that Lock() returns lives to the end of the statement, so each call holds the
    // options for just one read or write.
    int GetPower() override { return options->GetCompareOptions().Lock()->magnifyingGlassPower; }
    void SetPower(int tenths) override { options->GetCompareOptions().Lock()->magnifyingGlassPower = tenths; }
    int GetSmoothing() override { return options->GetCompareOptions().Lock()->magnifyingGlassSmoothing; }
    void SetSmoothing(int on) override { options->GetCompareOptions().Lock()->magnifyingGlassSmoothing = on; }
    int GetFixed() override { return 0; }
    void SetFixed(int) override {}

private:
    COptions* options;
};
} // namespace

// ---- the properties text ----------------------------------------------------------------------------------------

std::vector<compare::PanelRow> compare::SplitPanelText(const std::u16string& text)
{
    // The text is a run of pieces between tabs, and a piece that ends in a colon is a label for
    // what follows. "Name:\ta.jpg\tSize:\tDate:\tMonday" gives the rows Name: with a.jpg, Size:
    // with an empty value, and Date: with Monday.
    std::vector<PanelRow> rows;
    std::u16string label;
    bool pending = false;
    size_t start = 0;
    // The test allows start to equal the size, which yields an empty piece that is skipped. After
    // the last piece start is one past the size, and that ends the loop.
    while (start <= text.size())
    {
        size_t end = text.find(u'\t', start);
        if (end == std::u16string::npos)
            end = text.size();
        const std::u16string piece = text.substr(start, end - start);
        start = end + 1;
        // An empty piece does not count as a value, so a label before it stays pending until a
        // value, another label or the end of the text.
        if (piece.empty())
            continue;
        // A lone ":" is too short to be a label and is taken as a value.
        if (piece.size() >= 2 && piece.back() == u':')
        {
            // Two labels in a row: the first one had no value, so it gets its own row before it is
            // overwritten.
            if (pending)
                rows.push_back(PanelRow{label, u"", false});
            label = piece;
            pending = true;
        }
        else
        {
            // The label is not cleared after use, so further values repeat it: "Tags:\tred\tblue"
            // gives two rows, both labelled Tags:. A value before the first label gets an empty
            // one.
            rows.push_back(PanelRow{label, piece, false});
            pending = false;
        }
    }
    // Only a label left over at the very end gets the end marker; one followed by another label
    // does not.
    if (pending)
        rows.push_back(PanelRow{label, u"", true});
    return rows;
}

// ---- the histogram tab ------------------------------------------------------------------------------------------

CCompareHistogramBar::CCompareHistogramBar() = default;

CCompareHistogramBar::~CCompareHistogramBar()
{
    if (display)
        display->Release();
}

void CCompareHistogramBar::CreateContents()
{
    // Object and window are each made only when absent, so a second call merely applies the
    // settings again.
    if (!display)
        display = new HistogramDisplay;
    if (!display->m_hWnd)
        display->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 0, 0}, this, kDisplayId);
    display->EnableSelection(false);
    display->SetBackColors(GetSchemeColor<174>(), GetSchemeColor<175>());
    display->SetMargins(kHistogramMargins);
}

void CCompareHistogramBar::OnFirstShow()
{
    // Covers a bar that is shown without CreateContents having been called first; the panel calls
    // it right after creating the tab.
    if (!display)
        CreateContents();
}

void CCompareHistogramBar::SetPicture(CDIBPtr picture)
{
    // A picture that comes before the display exists is not kept, so the caller has to send it
    // again.
    if (!m_hWnd || !display)
        return;
    display->SetImage(picture);
}

void CCompareHistogramBar::ApplyChannels()
{
    if (!display)
        return;
    // Without an option record only the grey curve is shown.
    int red = 0, green = 0, blue = 0, grey = 1;
    if (options)
    {
        auto o = options->GetCompareOptions().Lock();
        red = o->histRed, green = o->histGreen, blue = o->histBlue, grey = o->histGrey;
    }
    display->SetDisplay(kChannelModeMixed, red, green, blue, grey, /*levels=*/nullptr, /*extraValue=*/0);
}

LRESULT CCompareHistogramBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SIZE:
        CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        if (display && display->m_hWnd)
            display->MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_SHOWWINDOW: {
        const LRESULT result = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        if (display && display->m_hWnd)
        {
            display->ShowWindow(wParam ? SW_SHOW : SW_HIDE);
            // The channels are read again at each show, so options changed while the tab was
            // hidden take effect now.
            if (wParam)
                ApplyChannels();
        }
        RECT client{};
        GetClientRect(&client);
        // The bar sends itself a size message with its present client size, so the display fills
        // the tab even if no resize comes with the show.
        SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        return result;
    }
    case WM_KEYUP:
        if (HelpKey(m_hWnd, message, wParam, helpFile, kHelpTopic))
            return 0;
        break;
    default: break;
    }
    return CLumioDockingControlBar::WindowProc(message, wParam, lParam);
}

// ---- the overview tab -------------------------------------------------------------------------------------------

CCompareSurveyBar::CCompareSurveyBar() = default;
CCompareSurveyBar::~CCompareSurveyBar() = default;

void CCompareSurveyBar::Attach(ImageView* pictureView, CImageComparator* window)
{
    // Stored before the zoom callback is handed over, since the callback reads it. It still tests
    // for null, because the panel may have been given no window.
    comparator = window;
    // The slider's tenths of the zoom go to the window as its position.
    SetImageView(pictureView, [this](double zoom) {
        // The position is rounded, not cut: a zoom of 1.26 is 12.6 tenths and goes out as 13.
        if (comparator)
            comparator->ApplySliderZoom(int(std::lround(zoom * 10.0)));
    });
    CreateContents();
}

void CCompareSurveyBar::SetZoomPercent(int percent)
{
    if (m_hWnd)
        SetZoom(percent);
}

void CCompareSurveyBar::Refresh()
{
    if (m_hWnd)
        UpdateSurvey();
}

LRESULT CCompareSurveyBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(&client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, ::GetSysColorBrush(COLOR_APPWORKSPACE));
        return 1;
    }
    // The wheel goes straight to the docking bar and skips CSurveyBar, so none of the survey's own
    // wheel handling runs in this tab.
    case WM_MOUSEWHEEL: return CLumioDockingControlBar::WindowProc(message, wParam, lParam);
    default: break;
    }
    return CSurveyBar::WindowProc(message, wParam, lParam);
}

// ---- the magnifier tab ------------------------------------------------------------------------------------------

CCompareMagnifyBar::CCompareMagnifyBar() = default;
CCompareMagnifyBar::~CCompareMagnifyBar() = default;

void CCompareMagnifyBar::SetOptions(COptions* store)
{
    // The adapter keeps the plain pointer, so the option store must outlive its use by the tab. A
    // null store takes the values away.
    SetValues(store ? std::make_unique<CompareMagnifierValues>(store) : nullptr);
}

// ---- the pane ---------------------------------------------------------------------------------------------------

CPropertiesPanel::CPropertiesPanel(CImageComparator* window) : owner(window) {}

CPropertiesPanel::~CPropertiesPanel()
{
    // The tab window lets its tabs go before it goes.
    if (tabs && tabs->m_hWnd)
        while (tabs->GetTabsNum() > 0)
            tabs->RemoveTab(0);
}

// Runs inside WM_CREATE, where -1 makes the creation of the window fail.
int CPropertiesPanel::OnCreatePane()
{
    splitter = std::make_unique<CSplitterWnd>();
    if (!splitter->CreateStatic(this, /*rows=*/2, /*columns=*/1, WS_CHILD | WS_VISIBLE, kSplitterId))
        return -1;
    // The pane is laid out whole on every size, so no redraw styles.
    ::SetClassLongPtrW(m_hWnd, GCL_STYLE, ::GetClassLongPtrW(m_hWnd, GCL_STYLE) & ~LONG_PTR(CS_HREDRAW | CS_VREDRAW));
    RECT client{};
    GetClientRect(&client);
    const RECT half{0, 0, client.right / 2, client.bottom / 2};
    list = std::make_unique<lumio::CPropertyList>();
    // The splitter finds its panes by child id, so the list must carry the id of row 0 and the tab
    // window that of row 1.
    if (!list->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, half, splitter.get(), CSplitterWnd::IdFromRowCol(0, 0)))
        return -1;
    tabs = std::make_unique<CVorTabWnd>();
    if (!tabs->Create(splitter.get(), half, CSplitterWnd::IdFromRowCol(1, 0)))
        return -1;
    splitter->SetView(0, 0, list.get());
    splitter->SetView(1, 0, tabs.get());
    // The position may already come from LoadState, which can run before there is a splitter to
    // apply it to.
    splitter->SetRowInfo(0, splitterPos, kLeastRow);
    CreateToolTabs();
    return 0;
}

// The order of the AddTab calls fixes the tab numbers that SaveState writes: 0 is the histogram, 1
// the overview, 2 the magnifier. Changing the order would make stored numbers open a different
// tab.
BOOL CPropertiesPanel::CreateToolTabs()
{
    const RECT start{0, 0, 200, 200};
    if (!histogramTab.Create(LoadAppString(kHistogramCaption).GetString(), tabs.get(), start, kHistogramTabId,
                             kTabStyle))
        return FALSE;
    histogramTab.SetOwner(owner);
    histogramTab.SetHelpPath(helpFile);
    histogramTab.SetOptionRecord(options);
    histogramTab.CreateContents();
    tabs->AddTab(&histogramTab, LoadAppString(kHistogramCaption).GetString(), FALSE);

    if (!overviewTab.Create(LoadAppString(kOverviewCaption).GetString(), tabs.get(), start, kOverviewTabId, kTabStyle))
        return FALSE;
    overviewTab.SetHelpPath(helpFile);
    overviewTab.Attach(view, owner);
    tabs->AddTab(&overviewTab, LoadAppString(kOverviewCaption).GetString(), FALSE);

    magnifierTab.SetComparator(owner);
    magnifierTab.SetHelpPath(helpFile);
    magnifierTab.SetImageView(view);
    magnifierTab.SetOptions(options);
    if (!magnifierTab.Create(LoadAppString(kMagnifierCaption).GetString(), tabs.get(), start, kMagnifierTabId,
                             kTabStyle))
        return FALSE;
    magnifierTab.CreateContents();
    tabs->AddTab(&magnifierTab, LoadAppString(kMagnifierCaption).GetString(), FALSE);

    // A stored number may not fit the tabs: with three tabs 7 becomes 2, and a negative number
    // becomes 0.
    tabs->SetActiveTab(std::clamp(activeTab, 0, tabs->GetTabsNum() - 1));
    return TRUE;
}

// With clear FALSE the new header and its rows go below those already there, so one list can hold
// sections for several pictures. The rows of a section are tied together by the header passed to
// each item.
void CPropertiesPanel::FillPropertyList(const std::u16string& text, const std::u16string& title, BOOL clear)
{
    if (!m_hWnd || !list)
        return;
    if (clear)
        list->DeleteAllRows();
    auto* header = new CPropertyListItemHeader(CString(title.c_str()), /*groupId=*/0);
    list->GetRows().Add(header);
    for (const compare::PanelRow& row : compare::SplitPanelText(text))
    {
        auto* item = new CPropertyListItem(header, /*tag=*/0, CString(row.label.c_str()), CString(row.value.c_str()),
                                           /*editable=*/0, /*numericOnly=*/0, /*groupId=*/0, /*maxLength=*/0);
        item->SetEndMarker(row.endMarker);
        list->GetRows().Add(item);
    }
    // Called once after the last row, so the list is brought up to date for the whole section and
    // not row by row.
    list->Refresh();
}

void CPropertiesPanel::SetHistogramPicture(CDIBPtr picture)
{
    if (m_hWnd)
        histogramTab.SetPicture(picture);
}

void CPropertiesPanel::ApplyHistogramChannels()
{
    if (m_hWnd)
        histogramTab.ApplyChannels();
}

void CPropertiesPanel::UpdateOverview(BOOL zoom, BOOL refresh)
{
    if (!m_hWnd)
        return;
    if (refresh)
        overviewTab.Refresh();
    // The zoom factor becomes a whole percentage with the fraction cut off: 0.5 gives 50 and 0.338
    // gives 33.
    if (zoom && view)
        overviewTab.SetZoomPercent(int(view->GetZoom() * 100.0));
}

CString CPropertiesPanel::StateKey(LPCWSTR profile, int index, UINT id)
{
    std::u16string key(profile ? profile : u"");
    // An index of -1 is left out of the key. Any other is added in hexadecimal right behind the
    // id, so id 100 with index 10 ends in "-100a". LoadState and SaveState both build their key
    // here and so must be given the same three arguments.
    key += index == -1 ? win32::Format(u"\\BCGPControlBar-%d", int(id))
                       : win32::Format(u"\\BCGPControlBar-%d%x", int(id), unsigned(index));
    return CString(key.c_str());
}

BOOL CPropertiesPanel::LoadState(LPCWSTR profile, int index, UINT id)
{
    // The defaults stand for whatever cannot be read: a missing key, a missing value or one that
    // is not a DWORD. The function therefore returns TRUE in every case.
    DWORD position = kDefaultSplitterPos, tab = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, StateKey(profile, index, id).GetString(), 0, KEY_READ, &key) ==
        ERROR_SUCCESS)
    {
        DWORD value = 0, size = sizeof value, type = 0;
        if (RegQueryValueExW(key, kSplitterValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD)
            position = value;
        // The query writes the byte count it found into size, so it is set back before the next
        // one.
        size = sizeof value;
        if (RegQueryValueExW(key, kActiveTabValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD)
            tab = value;
        RegCloseKey(key);
    }
    // Both numbers are kept for OnCreatePane and CreateToolTabs, and applied at once below if the
    // windows are already there.
    splitterPos = int(position);
    activeTab = int(tab);
    if (splitter)
    {
        splitter->SetRowInfo(0, splitterPos, kLeastRow);
        splitter->RecalcLayout();
    }
    if (tabs && tabs->GetTabsNum() > 0)
        tabs->SetActiveTab(std::clamp(activeTab, 0, tabs->GetTabsNum() - 1));
    return TRUE;
}

BOOL CPropertiesPanel::SaveState(LPCWSTR profile, int index, UINT id)
{
    // Without a list there is nothing to measure; the stored state is left as it is and the call
    // counts as a success.
    if (!list || !list->m_hWnd)
        return TRUE;
    // The list's whole height, its row in the splitter: its client area is
    // smaller by the list's border, which would shrink the row at each round.
    RECT place{};
    list->GetWindowRect(&place);
    const DWORD position = DWORD(place.bottom - place.top);
    // No active tab is reported as a negative number and stored as 0, so the DWORD never holds a
    // wrapped negative.
    const DWORD tab = tabs ? DWORD(std::max(tabs->GetActiveTab(), 0)) : 0;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, StateKey(profile, index, id).GetString(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    // If the first value cannot be written the second is not tried; the key is closed either way
    // before the result is returned.
    const bool written =
        RegSetValueExW(key, kSplitterValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&position), sizeof position) ==
            ERROR_SUCCESS &&
        RegSetValueExW(key, kActiveTabValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&tab), sizeof tab) ==
            ERROR_SUCCESS;
    RegCloseKey(key);
    return written ? TRUE : FALSE;
}

LRESULT CPropertiesPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
        // The base class must finish its own creation first; if it refuses, no child windows are
        // made.
        if (CLumioDockingControlBar::WindowProc(message, wParam, lParam) == -1)
            return -1;
        return OnCreatePane();
    case WM_SIZE: {
        CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        if (splitter && splitter->m_hWnd)
        {
            RECT client{};
            GetClientRect(&client);
            // Moved without repainting, because the RedrawWindow call that follows draws the
            // splitter and its children together in one go.
            splitter->MoveWindow(0, 0, client.right, client.bottom, FALSE);
            ::RedrawWindow(splitter->m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW |
                                                                  RDW_ALLCHILDREN);
        }
        return 0;
    }
    case WM_SHOWWINDOW: {
        const LRESULT result = CLumioDockingControlBar::WindowProc(message, wParam, lParam);
        RECT client{};
        GetClientRect(&client);
        SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        return result;
    }
    default: break;
    }
    return CLumioDockingControlBar::WindowProc(message, wParam, lParam);
}
