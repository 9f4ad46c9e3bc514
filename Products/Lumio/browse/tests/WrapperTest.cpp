// The browser's list in its wrapper: the layout of the bars, panes and the
// list, the table of contents beside it, and a folder's browse state.
#include "AdvancedListFixture.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/ui/BasePane.h"
#include "Products/Lumio/browse/FolderBrowseState.h"
#include "Common/catalog/Category.h"
#include "Common/items/BrowseParams.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/browse/SelectiveBrowsingPane.h"

#include <fstream>
#include "Products/Lumio/browse/ViewFilterCtrl.h"
#include "Products/Lumio/browse/SelectiveBrowsingInfoPane.h"
#include "Products/Lumio/browse/TocPane.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/DpiHelper.h"
#include "Common/ui/VorButtonST.h"

namespace wrapper_test {

using namespace browsetest;

namespace
{
// A window's rectangle in its parent's client coordinates.
CRect PlaceOf(CWnd* w)
{
    CRect r;
    w->GetWindowRect(&r);
    ::MapWindowPoints(nullptr, ::GetParent(w->GetSafeHwnd()), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool Shown(CWnd* w) { return w && w->GetSafeHwnd() && w->IsWindowVisible(); }

// A view filter whose mode word the test sets.
class ModeFilter : public IViewFilterSource
{
public:
    int flags = IViewFilterSource::kFolderMode;
    int GetModeFlags() override { return flags; }
    CString GetDescription(int*) override { return CString(); }
    CDirRefTable GetFolders() override { return CDirRefTable(); }
};

// What the table of contents keeps free at its left for the other pane.
struct TocPeek : CAFLTOCPane
{
    using CAFLTOCPane::GetDragMinOffset;
};
int TocReserved(CAFLTOCPane& toc)
{
    int (CAFLTOCPane::*reserved)() = &TocPeek::GetDragMinOffset;
    return (toc.*reserved)();
}


class Wrapper : public AdvancedList
{
protected:
    void SetUp() override
    {
        AdvancedList::SetUp();
        wrapped = std::make_unique<WrapperWndOptions>(WrapperWndOptions{.options = store.get(), .frame = host});
    }
    // The wrapper with a client area of width x height (its frame is 1 pixel).
    void OpenSized(int style, int width, int height, int groupField = kNoGrouping)
    {
        wrapperRect = CRect(0, 0, width + 2, height + 2);
        Open(style, groupField);
    }
    CWrapperWnd& W() { return *controller->GetWrapper(); }
    void SetListOptions(const std::function<void(CFileListOptions&)>& change)
    {
        {
            auto options = store->GetFileListOptions();
            auto held = options.Lock();
            change(*held.operator->());
        }
        W().Layout(FALSE);
        win::test::PumpUntilIdle();
    }
};

TEST_F(Wrapper, hasAOnePixelFrameAndPutsTheBarsAboveAndBelowTheList)
{
    MakeFolder({{"a", {}}, {"b", {}}});
    OpenSized(CFileListControllerBase::kStyleThumbnails, 400, 300);
    CRect window, client;
    W().GetWindowRect(&window);
    W().GetClientRect(&client);
    EXPECT_EQ(client.Width(), window.Width() - 2);
    EXPECT_EQ(client.Height(), window.Height() - 2);

    CFileListToolBar* top = controller->GetListToolBar();
    CLumioToolBar* bottom = controller->GetBottomToolBar();
    ASSERT_TRUE(Shown(top));
    ASSERT_TRUE(Shown(bottom));
    const CRect topRect = PlaceOf(top), bottomRect = PlaceOf(bottom), listRect = PlaceOf(&List());
    const int barHeight = HIWORD(::SendMessageW(top->GetSafeHwnd(), TB_GETBUTTONSIZE, 0, 0)) + 3;
    EXPECT_GT(barHeight, 3);
    EXPECT_EQ(topRect, CRect(0, 0, 400, barHeight));
    EXPECT_EQ(listRect.top, barHeight) << "no caption while no rating view is on";
    EXPECT_FALSE(Shown(controller->GetCaptionBar()));
    EXPECT_EQ(bottomRect.bottom, 300);
    EXPECT_EQ(listRect.bottom, bottomRect.top);
    CFileListToolBar* bar = controller->GetListToolBar();
    EXPECT_EQ(bar->CommandToIndex(CFileListController::kCustomizeCommand), bar->GetCount() - 1)
        << "the customise button after the bar's own buttons";
    SaveRender(win::test::RenderWindow(W().GetSafeHwnd()), "wrapper");
}

// The bottom bar and the size strip by the wrapper's width, the style and
// filmstrip mode; with filmstrip mode the view pane keeps the list one row
// of cells plus 52 pixels, and 40 pixels at least.
TEST_F(Wrapper, laysTheSizeStripAndTheViewPaneOutByWidthStyleAndFilmstripMode)
{
    MakeFolder({{"a", {}}, {"b", {}}});
    const struct
    {
        int width, height, style;
        bool filmstrip;
        bool strip;   // the size strip shows (150 wide, at the right)
        int viewPane; // its height; 0 hidden; -1: the height less a row of cells and 52
    } cases[] = {
        {250, 300, CFileListControllerBase::kStyleThumbnails, false, true, 0},
        {249, 300, CFileListControllerBase::kStyleThumbnails, false, false, 0},
        {600, 300, CFileListControllerBase::kStyleDetails, false, false, 0},
        {600, 300, CFileListControllerBase::kStyleList, false, false, 0},
        {600, 300, CFileListControllerBase::kStyleIcons, false, false, 0},
        {600, 300, CFileListControllerBase::kStyleTiles, false, true, 0},
        {600, 500, CFileListControllerBase::kStyleThumbnails, true, true, -1},
        {600, 150, CFileListControllerBase::kStyleThumbnails, true, true, 40},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " style " + std::to_string(c.style) +
                     (c.filmstrip ? " filmstrip" : ""));
        store->GetFileListOptions().Lock()->filmstripMode = c.filmstrip ? 1 : 0;
        OpenSized(c.style, c.width, c.height);
        CLumioToolBar* bottom = controller->GetBottomToolBar();
        CThumbSizeCtrl* strip = controller->GetThumbSizeCtrl();
        ASSERT_TRUE(bottom && strip);
        const CRect bar = PlaceOf(bottom);
        EXPECT_EQ(Shown(strip), c.strip);
        if (c.strip)
        {
            EXPECT_EQ(PlaceOf(strip), CRect(c.width - 150, bar.top, c.width, bar.bottom));
            EXPECT_EQ(bar.Width(), c.width - 150);
        }
        else
            EXPECT_EQ(bar.Width(), c.width) << "the bar takes the whole width";
        CViewPane2* pane = controller->GetViewPane();
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(Shown(pane), c.viewPane != 0);
        if (c.viewPane == 0)
            continue;
        SIZE cell{};
        List().GetThumbCellSize(cell);
        const CRect paneRect = PlaceOf(pane), listRect = PlaceOf(&List());
        const int above = PlaceOf(controller->GetListToolBar()).bottom;
        const int room = bar.top - above;
        EXPECT_EQ(paneRect.top, above);
        EXPECT_EQ(paneRect.Height(), c.viewPane > 0 ? c.viewPane : room - int(cell.cy) - 52);
        EXPECT_EQ(listRect.top, paneRect.bottom);
        if (c.viewPane < 0)
        {
            EXPECT_EQ(listRect.Height(), cell.cy + 52) << "one row of cells and 52 pixels";
        }
    }
}

TEST_F(Wrapper, showsTheCaptionBarOnlyForARatingOrCategoryView)
{
    MakeFolder({{"a", {}}});
    OpenSized(CFileListControllerBase::kStyleThumbnails, 500, 300);
    CFilterCaptionBar* caption = controller->GetCaptionBar();
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(Shown(caption)) << "ViewByRating -1";
    SetListOptions([](CFileListOptions& o) { o.viewByRating = 3; });
    ASSERT_TRUE(Shown(caption));
    CString expected;
    ASSERT_TRUE(List().BuildCaptionText(3, -1, expected));
    EXPECT_EQ(caption->GetText(), expected);
    const CRect top = PlaceOf(controller->GetListToolBar()), bar = PlaceOf(caption);
    EXPECT_EQ(bar, CRect(0, top.bottom, 500, top.bottom + 20));
    EXPECT_EQ(PlaceOf(&List()).top, bar.bottom);
    const win::test::Image shot = win::test::RenderWindow(caption->GetSafeHwnd());
    EXPECT_EQ(shot.At(shot.width - 2, 2), GetSchemeColor<207>());
    SaveRender(win::test::RenderWindow(W().GetSafeHwnd()), "wrapper-caption");

    // The list's tool bar hidden: no caption either; the option follows
    // the bar's message.
    controller->GetListToolBar()->ShowBar(FALSE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(store->GetFileListOptions().Lock()->showFilelistToolbar, 0);
    EXPECT_FALSE(controller->IsListToolBarVisible());
    EXPECT_FALSE(Shown(caption)) << "nor a caption";
    EXPECT_EQ(PlaceOf(&List()).top, 0);
    SetListOptions([](CFileListOptions& o) { o.viewByRating = -1; });
    controller->ShowListToolBar(TRUE);
    EXPECT_TRUE(controller->IsListToolBarVisible());
    EXPECT_FALSE(Shown(caption)) << "ViewByRating -1 with the bar shown";
}

TEST_F(Wrapper, laysOutAgainWhenTheFileListLayoutChangedElsewhere)
{
    MakeFolder({{"a", {}}});
    OpenSized(CFileListControllerBase::kStyleThumbnails, 500, 300);
    ASSERT_TRUE(controller->IsBottomToolBarVisible());
    store->GetFileListOptions().Lock()->showFilelistBottomToolbar = 0;
    EXPECT_TRUE(controller->IsBottomToolBarVisible()) << "not before the notification";
    UpdateType layoutChanged{};
    layoutChanged.kind = kUpdateActiveModeAgain; // 69
    EXPECT_EQ(controller->Update(nullptr, &layoutChanged), 0);
    EXPECT_FALSE(controller->IsBottomToolBarVisible());
    EXPECT_FALSE(Shown(controller->GetThumbSizeCtrl()));
    EXPECT_EQ(PlaceOf(&List()).bottom, 300);
}

// A frame window that counts the commands it is sent.
class CommandFrame : public CWnd
{
public:
    std::vector<UINT> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back(LOWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(Wrapper, sendsItsCommandsToTheFrameAndDisablesItsChildrenButTheTopBars)
{
    CommandFrame frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    wrapped->frame = frame.GetSafeHwnd();
    MakeFolder({{"a", {"x"}}});
    OpenSized(CFileListControllerBase::kStyleThumbnails, 500, 300, kKeywords);
    W().SendMessage(WM_COMMAND, MAKEWPARAM(CFileListController::kCustomizeCommand, 0), 0);
    controller->GetViewPane()->SendMessage(WM_COMMAND, MAKEWPARAM(2121, 0), 0);
    EXPECT_EQ(frame.commands, (std::vector<UINT>{CFileListController::kCustomizeCommand, 2121}));

    W().EnableChildren(FALSE);
    EXPECT_FALSE(List().IsWindowEnabled());
    EXPECT_FALSE(controller->GetThumbSizeCtrl()->IsWindowEnabled());
    EXPECT_FALSE(controller->GetTocPane()->IsWindowEnabled());
    EXPECT_TRUE(controller->GetListToolBar()->IsWindowEnabled());
    EXPECT_TRUE(controller->GetCaptionBar()->IsWindowEnabled());
    W().EnableChildren(TRUE);
    EXPECT_TRUE(List().IsWindowEnabled());
    controller.reset();
    frame.DestroyWindow();
}

// A side pane wider than the wrapper shrinks to the width less 14 and keeps it.
TEST_F(Wrapper, aSidePaneWiderThanTheWrapperShrinksAndKeepsTheNewWidth)
{
    ModeFilter filter;
    filter.flags |= IViewFilterSource::kFilterActive;
    wrapped->viewFilter = &filter;
    MakeFolder({{"a", {}}});
    OpenSized(CFileListControllerBase::kStyleThumbnails, 300, 200);
    CBasePane side(&W(), &W());
    ASSERT_TRUE(side.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, W().GetSafeHwnd(), nullptr));
    side.SetWidth(500);
    WrapperParts parts = W().GetParts();
    parts.selectiveBrowsingPane = &side;
    parts.tocPane = nullptr;
    W().SetParts(parts);
    EXPECT_EQ(side.GetWidth(), 300 - 14);
    EXPECT_EQ(PlaceOf(&side).Width(), 286);
    EXPECT_EQ(PlaceOf(&List()).left, 286);
    EXPECT_EQ(W().GetSelectiveBrowsingPaneWidth(), 286);
    W().MoveWindow(0, 0, 602, 202);
    win::test::PumpUntilIdle();
    EXPECT_EQ(side.GetWidth(), 286) << "kept after growing";
    // Collapsed (auto-hide): a 7-pixel strip.
    side.SetAutoHide(true);
    W().Layout(FALSE);
    EXPECT_EQ(W().GetSelectiveBrowsingPaneWidth(), 7);
    EXPECT_EQ(PlaceOf(&List()).left, 7);
    RECT area{};
    W().GetListArea(area);
    EXPECT_EQ(area.left, 7);
    side.SetAutoHide(false);
    parts.selectiveBrowsingPane = nullptr;
    W().SetParts(parts);
    side.DestroyWindow();
}

// The selective-browsing pane is the controller's: at the left of the list
// and the table of contents while the filter's bit 0x10 is set, a 7-pixel
// strip when collapsed, hidden (and nothing reserved) otherwise.
TEST_F(Wrapper, placesTheSelectiveBrowsingPaneAtTheLeftOnlyWhileAFilterIsActive)
{
    ModeFilter filter;
    wrapped->viewFilter = &filter;
    MakeFolder({{"a", {"x"}}, {"b", {"y"}}});
    OpenSized(CFileListControllerBase::kStyleThumbnails, 500, 300, kKeywords);
    CSelectiveBrowsingPane* pane = controller->GetSelectiveBrowsingPane();
    ASSERT_TRUE(pane && pane->GetSafeHwnd());
    EXPECT_EQ(W().GetParts().selectiveBrowsingPane, pane);
    EXPECT_EQ(pane->GetDlgCtrlID(), 112);
    CString name;
    pane->GetWindowText(name);
    EXPECT_EQ(name, CString(u"SelectiveBrowsingPane"));
    EXPECT_EQ(::GetParent(pane->GetSafeHwnd()), W().GetSafeHwnd());
    CAFLTOCPane& toc = *controller->GetTocPane();
    ASSERT_TRUE(Shown(&toc)) << "the list is grouped";
    const int tocWidth = PlaceOf(&toc).Width();
    const CRect listAlone = PlaceOf(&List());

    // Bit 0x10 clear: hidden, nothing reserved.
    EXPECT_FALSE(Shown(pane));
    EXPECT_EQ(W().GetSelectiveBrowsingPaneWidth(), 0);
    EXPECT_EQ(TocReserved(toc), 0);
    EXPECT_EQ(PlaceOf(&toc).left, 0);
    EXPECT_EQ(listAlone.left, tocWidth);
    RECT area{};
    W().GetListArea(area);
    EXPECT_EQ(area.left, 0);

    // Set: the pane at the left edge from the list's top to its bottom,
    // the table of contents and the list beside it.
    filter.flags = IViewFilterSource::kFolderMode | IViewFilterSource::kFilterActive;
    pane->SetWidth(120);
    W().Layout(FALSE);
    win::test::PumpUntilIdle();
    ASSERT_TRUE(Shown(pane));
    EXPECT_EQ(PlaceOf(pane), CRect(0, listAlone.top, 120, listAlone.bottom));
    EXPECT_EQ(PlaceOf(&toc).left, 120);
    EXPECT_EQ(PlaceOf(&List()).left, 120 + tocWidth);
    EXPECT_EQ(W().GetSelectiveBrowsingPaneWidth(), 120);
    EXPECT_EQ(TocReserved(toc), 120);
    W().GetListArea(area);
    EXPECT_EQ(area.left, 120);

    // Collapsed: a 7-pixel strip.
    pane->SetAutoHide(true);
    W().Layout(FALSE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(PlaceOf(pane), CRect(0, listAlone.top, 7, listAlone.bottom));
    EXPECT_EQ(PlaceOf(&toc).left, 7);
    EXPECT_EQ(PlaceOf(&List()).left, 7 + tocWidth);
    EXPECT_EQ(W().GetSelectiveBrowsingPaneWidth(), 7);
    EXPECT_EQ(TocReserved(toc), 7);

    // Clear again: hidden, the list back where it was.
    filter.flags = IViewFilterSource::kFolderMode;
    W().Layout(FALSE);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(Shown(pane));
    EXPECT_EQ(PlaceOf(&List()), listAlone);
    EXPECT_EQ(TocReserved(toc), 0);

    // The controller destroys it with the other parts.
    const HWND made = pane->GetSafeHwnd();
    controller.reset();
    EXPECT_FALSE(::IsWindow(made));
}

class TocPane : public Wrapper
{
protected:
    CAFLTOCPane& Pane() { return *controller->GetTocPane(); }
    int PaneWidth() { return PlaceOf(&Pane()).Width(); }
    DWORD Stored(LPCWSTR value, DWORD fallback)
    {
        return CSettingsKey(HKEY_CURRENT_USER, kProductKeyPath).GetDWORD(value, fallback);
    }
};

TEST_F(TocPane, readsAStoredWidthOfThreeAsSevenAndWritesItsWidthWhenDestroyed)
{
    CSettingsKey(HKEY_CURRENT_USER, kProductKeyPath).SetDWORD(CAFLTOCPane::kWidthValue, 3);
    MakeFolder({{"a", {"x"}}, {"b", {"y"}}});
    OpenSized(CFileListControllerBase::kStyleThumbnails, 500, 300, kKeywords);
    EXPECT_EQ(Pane().GetWidth(), 7);
    Pane().SetWidth(140);
    controller.reset();
    EXPECT_EQ(Stored(CAFLTOCPane::kWidthValue, 0), 140u);
    EXPECT_EQ(Stored(CAFLTOCPane::kAutoHideValue, 9), 0u);
}

// The header above the table: the caption, and the pin that switches the
// pane's auto-hide, its picture following the state and the colour scheme.
TEST_F(TocPane, carriesAHeaderWhosePinSwitchesAutoHide)
{
    MakeFolder({{"a", {"x"}}, {"b", {"y"}}});
    OpenSized(CFileListControllerBase::kStyleThumbnails, 500, 300, kKeywords);
    CSelectiveBrowsingInfoPane* header = Pane().GetInfoPane();
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->IsWindowVisible());
    CString caption;
    header->GetDlgItemText(CSelectiveBrowsingInfoPane::kCaptionId, caption);
    EXPECT_EQ(caption, CString(u"Contents"));
    // The header on top, the table below it, both short of the grip.
    CRect headerRect, tableRect, pane;
    header->GetWindowRect(&headerRect);
    Pane().GetTOCWnd()->GetWindowRect(&tableRect);
    Pane().GetClientRect(&pane);
    Pane().ClientToScreen(&pane);
    EXPECT_EQ(headerRect.top, pane.top);
    EXPECT_EQ(headerRect.Height(), CDpiHelper::ScaleY(CAFLTOCPane::kHeaderHeight));
    EXPECT_EQ(tableRect.top, headerRect.bottom);
    EXPECT_EQ(tableRect.bottom, pane.bottom);
    EXPECT_EQ(headerRect.Width(), pane.Width() - CBasePane::kCollapsedWidth);

    const struct
    {
        int scheme;
        UINT held, hidden;
    } schemes[] = {{kColorSchemeDark, CSelectiveBrowsingInfoPane::kHeldIconDark,
                    CSelectiveBrowsingInfoPane::kAutoHideIconDark},
                   {kColorSchemeLight, CSelectiveBrowsingInfoPane::kHeldIcon, CSelectiveBrowsingInfoPane::kAutoHideIcon}};
    const int before = GetCurrentColorScheme();
    for (const auto& c : schemes)
    {
        SCOPED_TRACE(c.scheme);
        SelectColorScheme(c.scheme);
        Pane().UpdateInfoPane();
        ASSERT_FALSE(Pane().IsAutoHide());
        EXPECT_EQ(header->GetPinIconId(), c.held);
        // A click on the pin.
        header->SendMessage(WM_COMMAND, MAKEWPARAM(CSelectiveBrowsingInfoPane::kPinId, BN_CLICKED),
                            reinterpret_cast<LPARAM>(header->GetPin()->GetSafeHwnd()));
        EXPECT_TRUE(Pane().IsAutoHide());
        EXPECT_EQ(header->GetPinIconId(), c.hidden);
        header->SendMessage(WM_COMMAND, MAKEWPARAM(CSelectiveBrowsingInfoPane::kPinId, BN_CLICKED),
                            reinterpret_cast<LPARAM>(header->GetPin()->GetSafeHwnd()));
        EXPECT_FALSE(Pane().IsAutoHide());
    }
    SelectColorScheme(before);
}

TEST_F(TocPane, listsTheGroupsWithTheirFirstRowsBesideTheListAndFollowsItsScrolling)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> pictures;
    for (int i = 0; i < 30; ++i)
        pictures.push_back({"p" + std::to_string(100 + i), {i < 10 ? "alpha" : i < 20 ? "beta" : "gamma"}});
    MakeFolder(pictures);
    OpenSized(CFileListControllerBase::kStyleDetails, 500, 300, kKeywords);
    EXPECT_EQ(Pane().GetWidth(), 125) << "the default width";
    EXPECT_EQ(PlaceOf(&Pane()), CRect(0, PlaceOf(controller->GetListToolBar()).bottom, 125,
                                      PlaceOf(controller->GetBottomToolBar()).top));
    EXPECT_EQ(PlaceOf(&List()).left, 125);
    CTOCListBox* toc = Pane().GetTOCWnd()->GetList();
    ASSERT_EQ(toc->GetCount(), 3);
    const int firstRows[] = {0, 11, 22};
    for (int g = 0; g < 3; ++g)
    {
        EXPECT_EQ(toc->GetItem(g).value, firstRows[g]) << g;
        EXPECT_EQ(toc->GetItem(g).count, 10) << g;
    }
    CString name;
    toc->GetText(1, name);
    EXPECT_EQ(name, CString(u"beta"));
    // Scrolled to the last group: the band follows through 0x40C.
    List().ScrollToRow(29, TRUE, FALSE);
    win::test::PumpUntilIdle();
    int first = -1, firstState = 0, last = -1, lastState = 0;
    List().GetVisibleGroups(first, firstState, last, lastState);
    EXPECT_EQ(last, 2);
    SaveRender(win::test::RenderWindow(W().GetSafeHwnd()), "wrapper-toc");
    // An ungrouped list empties the table.
    controller->SetGroupedEntries(entries, kNoGrouping, -1);
    EXPECT_EQ(toc->GetCount(), 0);
    EXPECT_FALSE(Shown(&Pane())) << "no table for an ungrouped list";
    EXPECT_EQ(PlaceOf(&List()).left, 0);
    controller->SetGroupedEntries(entries, kKeywords, -1);
    EXPECT_TRUE(Shown(&Pane()));
    EXPECT_EQ(PlaceOf(&List()).left, 125);
}

// Auto-hidden, the pane slides open in steps of at most 50 pixels every
// 40 ms after the pointer rests on it, and shut in steps of at most 50
// every 50 ms once the pointer has been away for 1.2 s.
TEST_F(TocPane, slidesOpenAndShutOnTheMessageClock)
{
    MakeFolder({{"a", {"x"}}, {"b", {"y"}}});
    OpenSized(CFileListControllerBase::kStyleThumbnails, 500, 300, kKeywords);
    win::test::UseTestClock();
    Pane().SetPaneState(1);
    ASSERT_TRUE(Pane().IsSliding());
    for (int i = 0; i < 10 && Pane().IsSliding(); ++i)
    {
        win::test::AdvanceClock(CAFLTOCPane::kCloseStepMs);
        win::test::PumpUntilIdle();
    }
    ASSERT_EQ(PaneWidth(), 7);
    W().Layout(FALSE);
    ASSERT_EQ(PlaceOf(&List()).left, 7) << "the list keeps the strip's room only";

    win::test::MouseMove(win::test::ScreenPoint(Pane().GetSafeHwnd(), 3, 50));
    win::test::PumpUntilIdle();
    win::test::AdvanceClock(1000); // the hover watch
    win::test::PumpUntilIdle();
    EXPECT_TRUE(Pane().IsSliding());
    std::vector<int> widths;
    for (int i = 0; i < 6 && Pane().IsSliding(); ++i)
    {
        win::test::AdvanceClock(CAFLTOCPane::kOpenStepMs);
        win::test::PumpUntilIdle();
        widths.push_back(PaneWidth());
    }
    EXPECT_EQ(widths, (std::vector<int>{57, 107, 125, 125}));
    EXPECT_FALSE(Pane().IsSliding());

    // Still inside: it stays open; away for 1.2 s, it slides shut.
    win::test::AdvanceClock(CAFLTOCPane::kLeaveWatchMs);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(Pane().IsSliding());
    EXPECT_EQ(PaneWidth(), 125);
    win::test::MouseMove(win::test::ScreenPoint(List().GetSafeHwnd(), 300, 100));
    win::test::PumpUntilIdle();
    win::test::AdvanceClock(CAFLTOCPane::kLeaveWatchMs);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(Pane().IsSliding());
    widths.clear();
    for (int i = 0; i < 6 && Pane().IsSliding(); ++i)
    {
        win::test::AdvanceClock(CAFLTOCPane::kCloseStepMs);
        win::test::PumpUntilIdle();
        widths.push_back(PaneWidth());
    }
    EXPECT_EQ(widths, (std::vector<int>{75, 25, 7, 7}));
    EXPECT_EQ(PlaceOf(&List()).left, 7);
}

TEST_F(TocPane, aPaneDoesNotStartSlidingWhileAnotherSlides)
{
    MakeFolder({{"a", {"x"}}, {"b", {"y"}}});
    OpenSized(CFileListControllerBase::kStyleThumbnails, 500, 300, kKeywords);
    win::test::UseTestClock();
    CAFLTOCPane other(CWnd::FromHandle(host), nullptr, List().GetSafeHwnd());
    ASSERT_TRUE(other.Create(CWnd::FromHandle(host), 200));
    other.MoveWindow(0, 380, 7, 30);
    other.SetPaneState(1); // already a strip: shut at its first step
    win::test::AdvanceClock(CAFLTOCPane::kCloseStepMs);
    win::test::PumpUntilIdle();
    ASSERT_FALSE(other.IsSliding());
    Pane().SetPaneState(1);
    ASSERT_TRUE(Pane().IsSliding());
    // The other pane's hover watch finds the pointer on it: it waits.
    win::test::MouseMove(win::test::ScreenPoint(other.GetSafeHwnd(), 3, 10));
    win::test::PumpUntilIdle();
    other.SendMessage(WM_TIMER, CBasePane::kHoverTimer);
    EXPECT_FALSE(other.IsSliding());
    for (int i = 0; i < 10 && Pane().IsSliding(); ++i)
    {
        win::test::AdvanceClock(CAFLTOCPane::kCloseStepMs);
        win::test::PumpUntilIdle();
    }
    ASSERT_FALSE(CAFLTOCPane::AnyPaneSliding());
    other.SendMessage(WM_TIMER, CBasePane::kHoverTimer);
    EXPECT_TRUE(other.IsSliding());
    other.DestroyWindow();
    EXPECT_FALSE(CAFLTOCPane::AnyPaneSliding());
}

TEST_F(TocPane, aTogglePutsTheFocusOnTheFrameAndAPaneTooWideIsCutToFit)
{
    MakeFolder({{"a", {"x"}}, {"b", {"y"}}});
    OpenSized(CFileListControllerBase::kStyleThumbnails, 300, 200, kKeywords);
    Pane().SetWidth(400);
    EXPECT_TRUE(W().PlaceTocPane(CRect(0, 10, 50, 150)));
    EXPECT_EQ(Pane().GetWidth(), 300 - 7) << "what fits, less the strip, kept";
    EXPECT_EQ(PlaceOf(&Pane()), CRect(0, 10, 293, 150));
    W().ToggleTocPane();
    EXPECT_EQ(Pane().GetPaneState(), 1);
    EXPECT_EQ(::GetFocus(), host);
    EXPECT_FALSE(W().PlaceTocPane(CRect(0, 10, 50, 150))) << "collapsed";
    EXPECT_EQ(PlaceOf(&Pane()).Width(), 7);
    W().ToggleTocPane();
    EXPECT_EQ(Pane().GetPaneState(), 0);
}

// ---- the selective browsing pane ------------------------------------------------------------

// A CString as UTF-8.
std::string U(const CString& s) { return win32::Utf16ToUtf8(s.GetString()); }

class SelectiveBrowsing : public Wrapper
{
protected:
    void OpenActive(int width = 500, int height = 300)
    {
        filter.flags = IViewFilterSource::kFolderMode | IViewFilterSource::kFilterActive;
        wrapped->viewFilter = &filter;
        MakeFolder({{"a", {"x"}}, {"b", {"y"}}});
        OpenSized(CFileListControllerBase::kStyleThumbnails, width, height, kKeywords);
    }
    CSelectiveBrowsingPane& Pane() { return *controller->GetSelectiveBrowsingPane(); }
    CSelectiveBrowsingTree& Tree() { return *Pane().GetTree(); }
    std::vector<std::string> Labels(HTREEITEM parent)
    {
        std::vector<std::string> out;
        for (HTREEITEM c : Tree().Children(parent))
            out.push_back(U(Tree().GetItemText(c)));
        return out;
    }
    static CCalendarDateRange Range(const SYSTEMTIME& from, const SYSTEMTIME& to)
    {
        FILETIME a{}, b{};
        SystemTimeToFileTime(&from, &a);
        SystemTimeToFileTime(&to, &b);
        CCalendarDateRange range;
        range.SetStart(a);
        range.SetEnd(b);
        return range;
    }
    static SYSTEMTIME At(int year, int month, int day, int hour)
    {
        SYSTEMTIME t{};
        t.wYear = WORD(year), t.wMonth = WORD(month), t.wDay = WORD(day), t.wHour = WORD(hour);
        return t;
    }
    ModeFilter filter;
};

// The texts of date ranges, in 24-hour and 12-hour form.
TEST_F(SelectiveBrowsing, writesDateRangesAsTheYearsMonthsDaysOrHoursTheyCover)
{
    const struct
    {
        SYSTEMTIME from, to;
        bool hours24;
        const char* text;
    } cases[] = {
        {At(2024, 1, 1, 0), At(2024, 12, 31, 23), true, "2024"},
        {At(2023, 1, 1, 0), At(2024, 12, 31, 23), true, "2023 - 2024"},
        {At(2024, 3, 1, 0), At(2024, 3, 31, 23), true, "2024/03"},
        {At(2024, 3, 1, 0), At(2024, 4, 30, 23), false, "2024/03 - 2024/04"},
        {At(2024, 2, 1, 0), At(2024, 2, 29, 23), true, "2024/02"},
        {At(2024, 11, 1, 0), At(2024, 12, 31, 23), true, "2024/11 - 2024/12"},
        {At(2024, 3, 5, 0), At(2024, 3, 5, 23), true, "2024/03/05"},
        {At(2024, 3, 5, 0), At(2024, 3, 12, 23), true, "2024/03/05 - 2024/03/12"},
        {At(2024, 3, 1, 0), At(2024, 3, 1, 22), true, "2024/03/01 00:00 - 2024/03/01 22:59"},
        {At(2024, 3, 1, 9), At(2024, 3, 1, 9), true, "2024/03/01 09:00"},
        {At(2024, 3, 1, 0), At(2024, 3, 1, 0), false, "2024/03/01 12:00 AM"},
        {At(2024, 3, 1, 12), At(2024, 3, 1, 12), false, "2024/03/01 12:00 PM"},
        {At(2024, 3, 1, 15), At(2024, 3, 1, 15), false, "2024/03/01 3:00 PM"},
        {At(2024, 3, 1, 0), At(2024, 3, 1, 13), false, "2024/03/01 12:00 AM - 2024/03/01 1 PM"},
        {At(2024, 12, 31, 10), At(2025, 1, 1, 2), true, "2024/12/31 10:00 - 2025/01/01 02:59"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U(CSelectiveBrowsingTree::DateRangeText(Range(c.from, c.to), c.hours24, u"AM", u"PM")), c.text)
            << c.text;
}

// The 24-hour form follows the user's locale: a locale without an AM/PM
// marker (German) writes 24 hours, one with a marker (American English) 12.
TEST_F(SelectiveBrowsing, takesTheTwelveHourFormOnlyWhereTheLocaleWritesAnAmPmMarker)
{
    const struct
    {
        const char* locale;
        bool marker;
        const char* text;
    } cases[] = {{"de_DE.UTF-8", false, "2024/03/01 15:00"}, {"en_US.UTF-8", true, "2024/03/01 3:00 PM"}};
    const char* before = std::getenv("LC_ALL");
    const std::string kept = before ? before : "";
    OpenActive();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.locale);
        setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(CSelectiveBrowsingTree::LocaleHasAmPm(), c.marker);
        const CCalendarDateRange range = Range(At(2024, 3, 1, 15), At(2024, 3, 1, 15));
        Tree().FillDateRanges({&range});
        const std::vector<std::string> shown = Labels(Tree().GetGroup(CSelectiveBrowsingTree::kCalendarGroup));
        EXPECT_EQ(shown, std::vector<std::string>{c.text});
    }
    if (before)
        setenv("LC_ALL", kept.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

// A stored width of 3 opens at 7; the width and the auto-hide setting are
// written as the pane goes. The header (its caption) sits above the tree,
// both short of the grip.
TEST_F(SelectiveBrowsing, readsAStoredWidthOfThreeAsSevenAndHasItsHeaderAboveTheTree)
{
    CSettingsKey(HKEY_CURRENT_USER, kProductKeyPath).SetDWORD(CSelectiveBrowsingPane::kWidthValue, 3);
    OpenActive();
    EXPECT_EQ(Pane().GetWidth(), 7);
    Pane().SetWidth(150);
    W().Layout(FALSE);
    win::test::PumpUntilIdle();
    CSelectiveBrowsingInfoPane* header = Pane().GetInfoPane();
    ASSERT_NE(header, nullptr);
    CString caption;
    header->GetDlgItemText(CSelectiveBrowsingInfoPane::kCaptionId, caption);
    EXPECT_EQ(caption, CString(u"Selective Browsing"));
    CRect headerRect, treeRect, pane;
    header->GetWindowRect(&headerRect);
    Tree().GetWindowRect(&treeRect);
    Pane().GetClientRect(&pane);
    Pane().ClientToScreen(&pane);
    EXPECT_EQ(headerRect.top, pane.top);
    EXPECT_EQ(headerRect.Height(), CDpiHelper::ScaleY(CWrapperSidePane::kHeaderHeight));
    EXPECT_EQ(treeRect.top, headerRect.bottom);
    EXPECT_EQ(treeRect.bottom, pane.bottom);
    EXPECT_EQ(treeRect.Width(), pane.Width() - CBasePane::kCollapsedWidth);
    EXPECT_EQ(PlaceOf(&Pane()).Width(), 150);
    EXPECT_EQ(Tree().GetDlgCtrlID(), int(CSelectiveBrowsingTree::kControlId));
    Pane().SetPaneState(1);
    controller.reset();
    const CSettingsKey stored(HKEY_CURRENT_USER, kProductKeyPath);
    EXPECT_EQ(stored.GetDWORD(CSelectiveBrowsingPane::kWidthValue, 0), 150u);
    EXPECT_EQ(stored.GetDWORD(CSelectiveBrowsingPane::kAutoHideValue, 0), 1u);
}

// Auto-hidden, the pane slides shut in steps of at most 50 pixels every
// 50 ms and open in steps of 50 every 40 ms once the pointer rests on it;
// the table of contents moves along beside it at each step.
TEST_F(SelectiveBrowsing, slidesOnTheMessageClockWithTheTableOfContentsBesideIt)
{
    OpenActive();
    Pane().SetWidth(120);
    W().Layout(FALSE);
    win::test::PumpUntilIdle();
    CAFLTOCPane& toc = *controller->GetTocPane();
    ASSERT_TRUE(Shown(&toc));
    win::test::UseTestClock();
    Pane().SetPaneState(1);
    ASSERT_TRUE(Pane().IsSliding());
    std::vector<int> widths, tocLefts;
    for (int i = 0; i < 6 && Pane().IsSliding(); ++i)
    {
        win::test::AdvanceClock(CWrapperSidePane::kCloseStepMs);
        win::test::PumpUntilIdle();
        widths.push_back(PlaceOf(&Pane()).Width());
        tocLefts.push_back(PlaceOf(&toc).left);
    }
    EXPECT_EQ(widths, (std::vector<int>{70, 20, 7, 7}));
    EXPECT_EQ(tocLefts, widths) << "the table of contents beside it";

    win::test::MouseMove(win::test::ScreenPoint(Pane().GetSafeHwnd(), 3, 50));
    win::test::PumpUntilIdle();
    win::test::AdvanceClock(1000); // the hover watch
    win::test::PumpUntilIdle();
    ASSERT_TRUE(Pane().IsSliding());
    widths.clear();
    for (int i = 0; i < 6 && Pane().IsSliding(); ++i)
    {
        win::test::AdvanceClock(CWrapperSidePane::kOpenStepMs);
        win::test::PumpUntilIdle();
        widths.push_back(PlaceOf(&Pane()).Width());
    }
    EXPECT_EQ(widths, (std::vector<int>{57, 107, 120, 120}));
    EXPECT_EQ(PlaceOf(&toc).left, 120);
}

// The view filter's folders fill the folders group; a shortcut whose target
// is gone ends the list there (the count stays the table's). One category
// and one rating make the organise group's title plural with the count 2.
TEST_F(SelectiveBrowsing, listsTheScopesUpToABrokenShortcutAndCountsThemInTheTitles)
{
    OpenActive(500, 700);
    using T = CSelectiveBrowsingTree;
    std::filesystem::create_directories(folder.Path("Garden"));
    std::filesystem::create_directories(folder.Path("Beach"));
    std::filesystem::create_directories(folder.Path("Trips"));
    std::ofstream(folder.Path("gone.desktop")) << "[Desktop Entry]\nType=Link\nURL=file://" << folder.Path("nowhere")
                                               << "\n";
    CDirRefTable folders;
    for (const char* name : {"Garden", "Beach", "gone.desktop", "Trips"})
        folders.Add(dm.GetDirEntry(browsetest::W(folder.Path(name)).c_str()));
    FoldersUpdatedUT update;
    update.folders = folders;
    Tree().Update(nullptr, &update);
    EXPECT_EQ(Labels(Tree().GetGroup(T::kFoldersGroup)), (std::vector<std::string>{"Beach", "Garden"}));
    EXPECT_EQ(U(Tree().GroupTitle(T::kFoldersGroup)), "folders [4]");

    CCategory trees(u"Trees", 0, 41, 0);
    CategoriesUpdatedUT organise(CategoriesUpdatedUT::kSelected);
    organise.catBrowsingType = T::kFlagRatings;
    const int three = 3;
    organise.categories = {&trees};
    organise.ratings = {&three};
    Tree().Update(nullptr, &organise);
    EXPECT_EQ(U(Tree().GroupTitle(T::kOrganiseGroup)), "organise items [2]");
    const std::vector<HTREEITEM> parts = Tree().Children(Tree().GetGroup(T::kOrganiseGroup));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(Tree().GetRecord(parts[0])->kind, T::kRatingsGroup);
    EXPECT_EQ(Labels(parts[0]), std::vector<std::string>{"pictures rated 3 stars"});
    EXPECT_EQ(Tree().GetRecord(parts[1])->kind, T::kCategoriesGroup);
    EXPECT_EQ(Labels(parts[1]), std::vector<std::string>{"Trees"});
    EXPECT_EQ(U(Tree().GroupTitle(T::kCategoriesGroup)), "[1] category");

    // A day and a month of the calendar, in their order.
    CalendarSelDateRangesUpdatedUT calendar;
    calendar.kind = kUpdateCalendarSelection;
    calendar.ranges.Add(new CCalendarDateRange(Range(At(2024, 5, 1, 0), At(2024, 5, 31, 23))));
    calendar.ranges.Add(new CCalendarDateRange(Range(At(2023, 7, 14, 0), At(2023, 7, 14, 23))));
    Tree().Update(nullptr, &calendar);
    EXPECT_EQ(Labels(Tree().GetGroup(T::kCalendarGroup)), (std::vector<std::string>{"2023/07/14", "2024/05"}));
    EXPECT_EQ(U(Tree().GroupTitle(T::kCalendarGroup)), "date ranges [2]");

    // The category leaves the catalog: it and its emptied group go.
    CategoriesUpdatedUT removed(CategoriesUpdatedUT::kDeleted);
    removed.categories = {&trees};
    Tree().Update(nullptr, &removed);
    const std::vector<HTREEITEM> left = Tree().Children(Tree().GetGroup(T::kOrganiseGroup));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(Tree().GetRecord(left[0])->kind, T::kRatingsGroup);

    // A click on a rating makes it the current item; on empty space none is.
    const HTREEITEM rating = Tree().Children(left[0]).front();
    RECT r{};
    ASSERT_TRUE(Tree().GetItemRect(rating, &r, FALSE));
    win::test::Click(win::test::ScreenPoint(Tree().GetSafeHwnd(), 60, (r.top + r.bottom) / 2));
    win::test::PumpUntilIdle();
    int kind = T::kNoKind;
    const T::Item* current = Tree().GetCurrentItem(kind);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(kind, T::kRating);
    EXPECT_EQ(current->rating, 3);
    Pane().SetWidth(200);
    W().Layout(FALSE);
    win::test::PumpUntilIdle();
    SaveRender(win::test::RenderWindow(Pane().GetSafeHwnd()), "selective-browsing-pane");
    // The folders scope out of effect: its title takes the second line.
    filter.flags = IViewFilterSource::kFilterActive | 0x02;
    Tree().Invalidate();
    win::test::PumpUntilIdle();
    SaveRender(win::test::RenderWindow(Pane().GetSafeHwnd()), "selective-browsing-pane-out-of-effect");
    // Below the last range.
    RECT last{};
    ASSERT_TRUE(Tree().GetItemRect(Tree().Children(Tree().GetGroup(T::kCalendarGroup)).back(), &last, FALSE));
    win::test::Click(win::test::ScreenPoint(Tree().GetSafeHwnd(), 60, last.bottom + 8));
    win::test::PumpUntilIdle();
    kind = T::kNoKind;
    EXPECT_EQ(Tree().GetCurrentItem(kind), nullptr);
    EXPECT_EQ(kind, T::kNoKind);
}

// The tool bars' buttons are saved under the wrapper's section when it goes
// and read back from there.
TEST_F(Wrapper, savesItsToolBarsWhenDestroyedAndLoadsThemBack)
{
    wrapped->barProfile = CString(u"Software\\Vor Systems\\Lumio\\120\\BrowserBars");
    MakeFolder({{"a", {}}});
    OpenSized(CFileListControllerBase::kStyleThumbnails, 400, 300);
    EXPECT_FALSE(W().LoadBarState()) << "nothing saved yet";
    constexpr UINT kPrint = 2106; // on neither bar by default
    controller->GetBottomToolBar()->InsertButton(CBCGPToolbarButton(kPrint, -1, u"Print"), 0);
    controller.reset(); // the wrapper saves as it goes
    OpenSized(CFileListControllerBase::kStyleThumbnails, 400, 300);
    ASSERT_EQ(controller->GetBottomToolBar()->CommandToIndex(kPrint), -1);
    EXPECT_TRUE(W().LoadBarState());
    EXPECT_EQ(controller->GetBottomToolBar()->CommandToIndex(kPrint), 0);
    CFileListToolBar* bar = controller->GetListToolBar();
    EXPECT_EQ(bar->CommandToIndex(CFileListController::kCustomizeCommand), bar->GetCount() - 1);
}

class BrowseState : public Wrapper
{
protected:
    CAFLTOCPane& Pane() { return *controller->GetTocPane(); }
};

TEST_F(BrowseState, capturedAndRestoredGivesBackTheSelectionTheFocusAndThePanes)
{
    MakeFolder({{"a", {"x"}}, {"b", {"x"}}, {"c", {"y"}}, {"d", {"y"}}});
    OpenSized(CFileListControllerBase::kStyleDetails, 500, 300, kKeywords);
    // Rows: [x] a b [y] c d.
    ClickRow(2);
    ClickRow(5, MK_CONTROL);
    ASSERT_EQ(Selected(), (std::vector<int>{2, 5}));
    FolderBrowseState state;
    EXPECT_TRUE(state.IsEmpty());
    Pane().SetPaneState(1);
    state.Capture(*controller);
    EXPECT_FALSE(state.IsEmpty());
    EXPECT_TRUE(state.restoreSelection);
    EXPECT_EQ(state.selection.focusId, IdOf("d"));
    EXPECT_EQ(state.selection.ids, (std::set<LONG>{IdOf("b"), IdOf("d")}));
    EXPECT_EQ(state.tocPaneState, 1);

    // Elsewhere: another selection, the pane held open.
    ClickRow(1);
    Pane().SetPaneState(0);
    state.Restore(*controller, FALSE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Selected(), (std::vector<int>{2, 5}));
    int group = -1, item = -1;
    ASSERT_GE(List().GetFocusedItem(group, item), 0);
    EXPECT_EQ(controller->GetEntryId(group, item), IdOf("d"));
    EXPECT_EQ(Pane().GetPaneState(), 1);

    // Merged: the record becomes the controller's saved selection.
    ClickRow(1);
    state.Restore(*controller, TRUE);
    EXPECT_EQ(Selected(), (std::vector<int>{1})) << "nothing selected yet";
    controller->RestoreSelection(-1, TRUE);
    win::test::PumpUntilIdle();
    EXPECT_EQ(Selected(), (std::vector<int>{2, 5}));

    state.Reset(FALSE);
    EXPECT_TRUE(state.IsEmpty());
    EXPECT_FALSE(state.restoreSelection);
    EXPECT_TRUE(state.selection.ids.empty());
    EXPECT_EQ(state.selection.focusId, -1);
    EXPECT_EQ(state.tocPaneState, 0);
}

TEST_F(BrowseState, restoringARecordOfNoSelectionClearsTheSelectionAndKeepsThePanesAsRecorded)
{
    MakeFolder({{"a", {"x"}}, {"b", {"y"}}});
    OpenSized(CFileListControllerBase::kStyleDetails, 500, 300, kKeywords);
    FolderBrowseState state;
    state.Capture(*controller);
    EXPECT_TRUE(state.selection.ids.empty());
    EXPECT_EQ(state.tocPaneState, 0);
    ClickRow(1);
    Pane().SetPaneState(1);
    state.Restore(*controller, FALSE);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(Pane().GetPaneState(), 0);
}

} // namespace

} // namespace wrapper_test
