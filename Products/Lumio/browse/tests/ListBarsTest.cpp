// The browser list's bars and view pane with the program's own resources:
// the button sets of both tool bars and of the view pane, the bars' menu,
// the view pane's menu, and the preview of the focused item.
#include "AdvancedListFixture.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/imaging/Image.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/browse/PreviewCtrl.h"

namespace list_bars_test {

using namespace browsetest;

namespace
{
constexpr int kSeparator = -2;

bool Shown(CWnd* w) { return w && w->GetSafeHwnd() && w->IsWindowVisible(); }

std::vector<int> Commands(CBCGPToolBar& bar)
{
    std::vector<int> out;
    for (int i = 0; i < bar.GetCount(); ++i)
        out.push_back(bar.GetButton(i)->IsSeparator() ? kSeparator : static_cast<int>(bar.GetButton(i)->m_nID));
    return out;
}

// Restores a feature switch when the test ends.
class FeatureSwitch
{
public:
    FeatureSwitch(int index, bool on) : index(index), was(IsFeatureAvailable(index)) { SetFeatureAvailable(index, on); }
    ~FeatureSwitch() { SetFeatureAvailable(index, was); }
    FeatureSwitch(const FeatureSwitch&) = delete;
    FeatureSwitch& operator=(const FeatureSwitch&) = delete;

private:
    int index;
    int was;
};

// The browser frame the wrapper and the view pane send their commands to.
std::vector<UINT>& FrameCommands()
{
    static std::vector<UINT> commands;
    return commands;
}
LRESULT RecordingFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        FrameCommands().push_back(LOWORD(wParam));
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ListBars : public AdvancedList
{
protected:
    void SetUp() override
    {
        AdvancedList::SetUp();
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecordingFrameProc;
        wc.lpszClassName = u"LumioListBarsFrame";
        RegisterClassW(&wc);
        frame = CreateWindowExW(0, u"LumioListBarsFrame", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
        ASSERT_NE(frame, nullptr);
        FrameCommands().clear();
        wrapped = std::make_unique<WrapperWndOptions>(WrapperWndOptions{.options = store.get(), .frame = frame});
        wrapperRect = CRect(0, 0, 602, 402);
        shownMenus.clear();
        previousAnswerer = win::SetPopupMenuAnswerer([this](const win::PopupMenuRequest& r) {
            shownMenus.push_back(DescribeMenu(r.menu));
            menuOwners.push_back(r.owner);
            return static_cast<int>(answer);
        });
    }
    void TearDown() override
    {
        win::SetPopupMenuAnswerer(previousAnswerer);
        AdvancedList::TearDown();
        if (frame)
            DestroyWindow(frame);
    }
    CWrapperWnd& W() { return *controller->GetWrapper(); }
    // Right-clicks the middle of a window.
    void RightClick(CWnd* w)
    {
        CRect r;
        w->GetWindowRect(&r);
        win::test::Click(r.CenterPoint(), win::test::Button::Right);
        win::test::PumpUntilIdle();
    }

    HWND frame = nullptr;
    std::vector<std::string> shownMenus;
    std::vector<HWND> menuOwners;
    UINT answer = 0;
    win::PopupMenuAnswerer previousAnswerer;
};

TEST_F(ListBars, theListBarHoldsTheViewStylesAndTheSortDirectionsThenTheCustomiseButton)
{
    MakeFolder({{"a", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    CFileListToolBar& bar = *controller->GetListToolBar();
    EXPECT_EQ(Commands(bar),
              (std::vector<int>{2009, 2014, 2015, 2013, 2012, 2011, 2010, kSeparator, 2401, 2402, 2016}));
    // The images run in button order; the customise button shows its text.
    int image = 0;
    for (int i = 0; i + 1 < bar.GetCount(); ++i)
        if (!bar.GetButton(i)->IsSeparator())
        {
            EXPECT_EQ(bar.GetButton(i)->m_iImage, image++) << "button " << i;
        }
    EXPECT_EQ(bar.GetButton(bar.GetCount() - 1)->m_iImage, -1);
    EXPECT_EQ(CString(bar.GetButton(bar.GetCount() - 1)->m_strText), CString(u"Customize..."));
    CString title;
    bar.GetWindowText(title);
    EXPECT_EQ(title, CString(u"File List"));

    // The first button draws the thumbnails picture: its dark squares, and
    // the bar's background where the picture is transparent.
    const win::test::Image render = win::test::RenderWindow(bar.GetSafeHwnd());
    SaveRender(render, "list-toolbar");
    CRect first;
    bar.GetItemRect(0, &first);
    int dark = 0, other = 0;
    for (int y = first.top; y < first.bottom; ++y)
        for (int x = first.left; x < first.right; ++x)
            (render.At(x, y) == RGB(60, 90, 130) ? dark : other)++;
    EXPECT_EQ(dark, 4 * 36) << "four 6 x 6 squares";
    EXPECT_GT(other, 0);
    for (int y = first.top; y < first.bottom; ++y)
        for (int x = first.left; x < first.right; ++x)
            ASSERT_NE(render.At(x, y), RGB(255, 0, 255)) << "magenta is the transparent colour";
}

TEST_F(ListBars, theSecondBarDropsTheButtonsOfSwitchedOffFeatures)
{
    MakeFolder({{"a", {}}});
    const struct
    {
        bool compare, basket;
        std::vector<int> commands;
    } cases[] = {
        {true, true, {2042, 2528, 2144, kSeparator, 2031, 2032}},
        {false, true, {2042, 2144, kSeparator, 2031, 2032}},
        {true, false, {2042, 2528, kSeparator, 2031, 2032}},
        {false, false, {2042, kSeparator, 2031, 2032}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("compare ") + (c.compare ? "on" : "off") + ", basket " + (c.basket ? "on" : "off"));
        FeatureSwitch compare(CFileListController::kCompareFeature, c.compare);
        FeatureSwitch basket(CFileListController::kImageBasketFeature, c.basket);
        Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
        CLumioToolBar& bar = *controller->GetBottomToolBar();
        EXPECT_EQ(Commands(bar), c.commands);
        // A reset goes back to the same buttons.
        bar.RestoreOriginalState();
        EXPECT_EQ(Commands(bar), c.commands);
        controller.reset();
    }
}

TEST_F(ListBars, aRightClickOnEitherBarShowsTheBarsMenuWithoutTheSwitchedOffPanes)
{
    MakeFolder({{"a", {}}});
    const std::string all = "2001 2002 2007 2003 2006 2005 1997 1998 2008 2000 1999 - 2149 2154 2153 2152 2151 - 2016";
    const struct
    {
        int feature;
        const char* gone;
    } cases[] = {{28, "2006"}, {33, "1998"}, {34, "2008"}, {35, "1999"}, {32, "2000"}, {36, "2005"}};
    {
        std::vector<std::unique_ptr<FeatureSwitch>> on;
        for (const auto& c : cases)
            on.push_back(std::make_unique<FeatureSwitch>(c.feature, true));
        Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
        RightClick(controller->GetListToolBar());
        RightClick(controller->GetBottomToolBar());
        ASSERT_EQ(shownMenus.size(), 2u);
        EXPECT_EQ(shownMenus[0], all);
        EXPECT_EQ(shownMenus[1], all);
        EXPECT_EQ(menuOwners[0], W().GetSafeHwnd()) << "the wrapper owns the menu";
        controller.reset();
    }
    for (const auto& c : cases)
    {
        SCOPED_TRACE("feature " + std::to_string(c.feature));
        FeatureSwitch off(c.feature, false);
        shownMenus.clear();
        Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
        RightClick(controller->GetListToolBar());
        ASSERT_EQ(shownMenus.size(), 1u);
        std::string expected = all;
        expected.erase(expected.find(std::string(c.gone) + " "), std::strlen(c.gone) + 1);
        EXPECT_EQ(shownMenus[0], expected);
        controller.reset();
    }
}

TEST_F(ListBars, theBarsMenusCommandGoesToTheFrame)
{
    MakeFolder({{"a", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    answer = 2153;
    RightClick(controller->GetListToolBar());
    EXPECT_EQ(FrameCommands(), std::vector<UINT>{2153});
}

TEST_F(ListBars, theViewPaneMakesItsPreviewAndItsBarOnItsFirstShow)
{
    MakeFolder({{"a", {}}, {"b", {}}});
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    CViewPane2& pane = *controller->GetViewPane();
    EXPECT_FALSE(Shown(&pane));
    EXPECT_EQ(pane.GetPreview(), nullptr) << "nothing before the first show";
    EXPECT_EQ(pane.GetToolBar(), nullptr);

    store->GetFileListOptions().Lock()->filmstripMode = 1;
    W().Layout(FALSE);
    win::test::PumpUntilIdle();
    ASSERT_TRUE(Shown(&pane));
    ASSERT_NE(pane.GetPreview(), nullptr);
    ASSERT_NE(pane.GetToolBar(), nullptr);
    CPreviewCtrl& preview = *pane.GetPreview();
    CString name;
    preview.GetWindowText(name);
    EXPECT_EQ(name, CString(u"PreviewCtrl2"));
    EXPECT_EQ(preview.GetDlgCtrlID(), 102);
    CLumioToolBar& bar = *pane.GetToolBar();
    EXPECT_EQ(bar.GetDlgCtrlID(), 59397);
    EXPECT_EQ(Commands(bar), (std::vector<int>{2120, 2121, 2122}));

    // The preview above, the bar centred in the strip below it.
    CRect client, previewRect, barRect;
    pane.GetClientRect(&client);
    preview.GetWindowRect(&previewRect);
    bar.GetWindowRect(&barRect);
    pane.ScreenToClient(&previewRect);
    pane.ScreenToClient(&barRect);
    const int strip = HIWORD(bar.SendMessage(TB_GETBUTTONSIZE)) + 3;
    EXPECT_EQ(previewRect, CRect(0, 0, client.Width(), client.Height() - strip));
    EXPECT_EQ(barRect.bottom, client.bottom);
    EXPECT_EQ(barRect.Height(), strip);
    EXPECT_LE(std::abs((barRect.left - client.left) - (client.right - barRect.right)), 1) << "centred";

    // Hidden with the pane.
    store->GetFileListOptions().Lock()->filmstripMode = 0;
    W().Layout(FALSE);
    win::test::PumpUntilIdle();
    EXPECT_FALSE(Shown(&pane));
    EXPECT_FALSE(Shown(&bar));
}

TEST_F(ListBars, theViewPanesMenuTicksThePreviewSizeAndLacksThePanesItems)
{
    MakeFolder({{"a", {}}});
    store->GetFileListOptions().Lock()->filmstripMode = 1;
    Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
    CViewPane2& pane = *controller->GetViewPane();
    const struct
    {
        int mode;
        bool info;
        const char* menu;
    } cases[] = {
        {0, true, "2120 2121* 2122 2123 2124 - [21994 21995 21996 - 10731 10732] - 10660"},
        {1, true, "2120 2121 2122* 2123 2124 - [21994 21995 21996 - 10731 10732] - 10660"},
        {2, true, "2120 2121 2122 2123* 2124 - [21994 21995 21996 - 10731 10732] - 10660"},
        {3, true, "2120 2121 2122 2123 2124* - [21994 21995 21996 - 10731 10732] - 10660"},
        {4, true, "2120* 2121 2122 2123 2124 - [21994 21995 21996 - 10731 10732] - 10660"},
        {7, true, "2120 2121 2122 2123 2124 - [21994 21995 21996 - 10731 10732] - 10660"},
        // Without the information feature its sub-menu and the options item
        // go, and no separator is left doubled or at the end.
        {4, false, "2120* 2121 2122 2123 2124"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.info ? "" : ", no information"));
        FeatureSwitch info(CViewPane2::kInfoFeature, c.info);
        store->GetBrowserOptions().Lock()->previewMode = c.mode;
        shownMenus.clear();
        RightClick(&pane);
        ASSERT_EQ(shownMenus.size(), 1u);
        EXPECT_EQ(shownMenus[0], c.menu);
        EXPECT_EQ(menuOwners.back(), frame) << "owned by the browser frame";
    }
    answer = 2123;
    RightClick(&pane);
    EXPECT_EQ(FrameCommands(), std::vector<UINT>{2123});
}

class ViewPanePreview : public ListBars
{
protected:
    void SetUp() override
    {
        ListBars::SetUp();
        win::test::UseTestClock();
        store->GetBrowserOptions().Lock()->previewDelay = kDelay;
    }
    void OpenFilmstrip(int mode)
    {
        store->GetBrowserOptions().Lock()->previewMode = mode;
        store->GetFileListOptions().Lock()->filmstripMode = 1;
        Open(CFileListControllerBase::kStyleThumbnails, kNoGrouping);
        ASSERT_NE(controller->GetViewPane()->GetPreview(), nullptr);
    }
    CPreviewCtrl& Preview() { return *controller->GetViewPane()->GetPreview(); }
    void Wait(int ms)
    {
        win::test::AdvanceClock(static_cast<std::uint64_t>(ms));
        win::test::PumpUntilIdle();
    }
    std::string ShownPath() { return win32::Utf16ToUtf8(Preview().GetShownPath().GetString()); }
    static constexpr int kDelay = 40;
};

TEST_F(ViewPanePreview, followsTheFocusAndLoadsOnlyTheLastOfQuickChanges)
{
    MakeFolder({{"a", {}}, {"b", {}}, {"c", {}}});
    OpenFilmstrip(CPreviewCtrl::kFitted);
    ClickRow(0);
    EXPECT_EQ(Preview().GetLoadCount(), 0) << "not before the delay";
    Wait(kDelay - 1);
    EXPECT_EQ(Preview().GetLoadCount(), 0);
    Wait(1);
    EXPECT_EQ(Preview().GetLoadCount(), 1);
    EXPECT_EQ(ShownPath(), folder.Path("a.jpg"));

    // Ten changes within the delay: one load, of the last item.
    for (int i = 0; i < 10; ++i)
    {
        ClickRow(1 + i % 2);
        Wait(kDelay / 4);
    }
    EXPECT_EQ(Preview().GetLoadCount(), 1);
    Wait(kDelay);
    EXPECT_EQ(Preview().GetLoadCount(), 2);
    EXPECT_EQ(ShownPath(), folder.Path("c.jpg"));
    // The same item again loads nothing.
    ClickRow(2);
    Wait(kDelay);
    EXPECT_EQ(Preview().GetLoadCount(), 2);
}

TEST_F(ViewPanePreview, zoomsByThePreviewMode)
{
    MakeFolder({{"a", {}}});
    const struct
    {
        int mode;
        double zoom; // 0: fitted into the control
    } cases[] = {{0, 1.0}, {1, 0.5}, {2, 0.25}, {3, 0.125}, {4, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        OpenFilmstrip(c.mode);
        ClickRow(0);
        Wait(kDelay);
        ASSERT_EQ(Preview().GetLoadCount(), 1);
        CRect client;
        Preview().GetClientRect(&client);
        // The pictures are 64 x 48; a fit never enlarges them.
        const double fitted = std::min({1.0, client.Width() / 64.0, client.Height() / 48.0});
        if (c.zoom > 0)
            EXPECT_DOUBLE_EQ(Preview().GetZoom(), c.zoom);
        else
            EXPECT_NEAR(Preview().GetZoom(), fitted, 0.05);
        CRect view;
        ::GetWindowRect(Preview().GetImageWindow(), &view);
        Preview().ScreenToClient(&view);
        EXPECT_LE(std::abs(view.left - (client.Width() - view.Width()) / 2), 1) << "centred";
        EXPECT_LE(std::abs(view.top - (client.Height() - view.Height()) / 2), 1);
        controller.reset();
    }
}

TEST_F(ViewPanePreview, drawsThePictureCentredOnTheViewerBackground)
{
    MakeFolder({{"a", {}}}, "rgb(200,40,30)");
    OpenFilmstrip(CPreviewCtrl::kFitted);
    ClickRow(0);
    Wait(kDelay);
    ASSERT_EQ(Preview().GetLoadCount(), 1);
    CRect client;
    Preview().GetClientRect(&client);
    win::test::Image render;
    const bool painted = win::test::PumpUntil([&] {
        render = win::test::RenderWindow(controller->GetViewPane()->GetSafeHwnd());
        const COLORREF middle = render.At(client.Width() / 2, client.Height() / 2);
        return std::abs(GetRValue(middle) - 200) < 12 && std::abs(GetGValue(middle) - 40) < 12 &&
               std::abs(GetBValue(middle) - 30) < 12;
    });
    SaveRender(render, "view-pane-preview");
    EXPECT_TRUE(painted) << "the picture's colour in the middle";
    EXPECT_EQ(render.At(1, 1), GetSchemeColor<151>()) << "the viewer background at the corner";
    // A folder or a file that is no picture shows nothing.
    controller->GetViewPane()->SetCurrentItem(CString(browsetest::W(folder.Path("nothing.txt")).c_str()));
    Wait(kDelay);
    EXPECT_FALSE(::IsWindowVisible(Preview().GetImageWindow()));
}
} // namespace

} // namespace list_bars_test
