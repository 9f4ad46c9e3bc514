#include "Common/ui/FlatControls.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "UiTestSupport.h"

namespace flat_controls_test {

namespace
{
// Keeps the panel's reports.
class CPanelOwner : public CWnd
{
public:
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> reports;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kPopupSliderChanged || message == kPopupSlidersClosed)
            reports.emplace_back(message, wParam, lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class FlatControls : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(texts.module);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 40, 40, 400, 300, nullptr, nullptr));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        AfxSetResourceHandle(previous);
        UiTest::TearDown();
    }
    static std::u16string Type(CNumEdit& edit, const std::u16string& text, int from, int to, char16_t ch)
    {
        edit.SetWindowText(text.c_str());
        edit.SetSel(from, to);
        edit.SendMessage(WM_CHAR, ch, 0);
        CString now;
        edit.GetWindowText(now);
        return now.GetString();
    }
    LanguageModule texts{uitest::ControlsSource()};
    HINSTANCE previous = nullptr;
    CPanelOwner parent;
};
} // namespace

TEST_F(FlatControls, theNumberEditTakesOneSignFirstAndOnePoint)
{
    CNumEdit edit(CNumEdit::kAllowDecimal | CNumEdit::kAllowNegative);
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 30), &parent, 401));
    struct Case
    {
        const char16_t* text;
        int from, to;
        char16_t typed;
        const char16_t* result;
    };
    const Case cases[] = {
        {u"12", 0, 0, u'-', u"-12"},     {u"-12", 3, 3, u'-', u"-12"},  // a second minus
        {u"12", 2, 2, u'-', u"12"},      {u"-12", 0, 3, u'-', u"-"},    // not first; all selected
        {u"12", 0, 0, u'+', u"12"},      {u"1.5", 3, 3, u'.', u"1.5"},  // "+" never; a second point
        {u"1.5", 1, 2, u'.', u"1.5"},    {u"15", 1, 1, u'.', u"1.5"},   // the point replaced; one point
        {u"12", 2, 2, u'a', u"12"},      {u"12", 2, 2, u'3', u"123"},   // letters dropped, digits typed
        {u"12", 2, 2, u'=', u"12"},      {u"12", 2, 2, u'Q', u"12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Type(edit, c.text, c.from, c.to, c.typed), c.result)
            << std::string(1, static_cast<char>(c.typed)) << " into " << c.from;
    edit.SetFlags(0);
    EXPECT_EQ(Type(edit, u"12", 0, 0, u'-'), u"12");
    EXPECT_EQ(Type(edit, u"12", 2, 2, u'.'), u"12");
}

TEST_F(FlatControls, theGroupBoxFrameStartsHalfWayDownTheCaption)
{
    CVorGroupBox box;
    ASSERT_TRUE(box.Create(u"", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, CRect(10, 10, 210, 110), &parent, 402));
    win::test::PumpUntilIdle();
    HDC dc = GetDC(box.m_hWnd);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(box.SendMessage(WM_GETFONT)));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(box.m_hWnd, dc);
    win::test::Image empty = win::test::RenderWindow(box.m_hWnd);
    const COLORREF frame = empty.At(50, tm.tmHeight / 2);
    EXPECT_EQ(empty.At(0, 60), frame) << "the left edge";
    EXPECT_NE(empty.At(50, tm.tmHeight / 2 - 1), frame);
    EXPECT_EQ(frame, BlendColor(GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_BTNFACE), 0.2))
        << "a faint frame";
    EXPECT_EQ(empty.At(100, 60), GetSysColor(COLOR_BTNFACE)) << "the inside in the dialog's face";
    box.SetCaption(u"Border");
    win::test::PumpUntilIdle();
    win::test::Image captioned = win::test::RenderWindow(box.m_hWnd);
    EXPECT_NE(captioned.At(12, tm.tmHeight / 2), frame) << "the caption breaks the line";
    EXPECT_EQ(captioned.At(150, tm.tmHeight / 2), frame);
    win::test::SavePng(uitest::Row({empty, captioned}), uitest::PngPath("group-box"));
}

TEST_F(FlatControls, popUpSlidersCountOneToTenReportAndCloseOnDeactivation)
{
    EXPECT_EQ(CDlgPopupSliders(&parent, 0, 0, nullptr).GetCount(), 1);
    EXPECT_EQ(CDlgPopupSliders(&parent, 0, 15, nullptr).GetCount(), 10);

    CDlgPopupSliders::Slider sliders[2];
    sliders[0] = {u"Width", 7, 0, 50, 10, 33};
    sliders[1] = {u"Softness", 8, 0, 100, 40, 33};
    CDlgPopupSliders panel(&parent, 5, 2, sliders);
    panel.ShowAt(100, 120);
    win::test::PumpUntilIdle();
    ASSERT_TRUE(panel.m_hWnd);
    EXPECT_TRUE(panel.IsWindowVisible());
    CRect at;
    panel.GetWindowRect(&at);
    EXPECT_EQ(at.TopLeft(), CPoint(100, 120));
    EXPECT_FALSE(panel.GetDlgItem(19005)->IsWindowVisible()) << "only two sliders";
    EXPECT_EQ(panel.GetSlider(1).GetPos(), 40);

    panel.SendMessage(kFancySliderChanged, reinterpret_cast<WPARAM>(panel.GetSlider(1).m_hWnd), 0);
    ASSERT_EQ(parent.reports.size(), 1u);
    EXPECT_EQ(parent.reports[0], std::make_tuple(kPopupSliderChanged, WPARAM{8}, LPARAM{40}));

    win::test::Image shown = win::test::RenderWindow(panel.m_hWnd);
    // A click elsewhere: the panel loses activation and closes as OK.
    ::SetActiveWindow(panel.m_hWnd);
    ::SetActiveWindow(parent.m_hWnd);
    win::test::PumpUntilIdle();
    ASSERT_EQ(parent.reports.size(), 2u);
    EXPECT_EQ(parent.reports[1], std::make_tuple(kPopupSlidersClosed, WPARAM{5}, LPARAM{1}));
    win::test::SavePng(shown, uitest::PngPath("popup-sliders"));
    if (panel.m_hWnd)
        panel.DestroyWindow();
}

TEST_F(FlatControls, theFlatSpinHighlightsTheHalfUnderThePointer)
{
    CVorSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 28, 50), &parent, 403));
    win::test::PumpUntilIdle();
    win::test::Image idle = win::test::RenderWindow(spin.m_hWnd);
    const COLORREF frame = BlendColor(GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_BTNFACE), 0.75);
    EXPECT_EQ(idle.At(0, 0), frame);
    EXPECT_EQ(idle.At(3, 3), RGB(255, 255, 255));
    EXPECT_TRUE(spin.GetHotRect().IsRectEmpty());
    win::test::MouseMove(win::test::ScreenPoint(spin.m_hWnd, 9, 5));
    win::test::PumpUntilIdle();
    win::test::Image hot = win::test::RenderWindow(spin.m_hWnd);
    EXPECT_EQ(spin.GetHotRect(), CRect(0, 0, 18, 20)) << "the upper half";
    EXPECT_EQ(hot.At(1, 1), RGB(0, 0, 0)) << "framed in black";
    EXPECT_NE(hot.At(1, 25), RGB(0, 0, 0));
    win::test::SavePng(uitest::Scaled(uitest::Row({idle, hot}), 4), uitest::PngPath("flat-spin"));
}

TEST_F(FlatControls, theFlatListHighlightsOnlyBehindTheText)
{
    CVorListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(10, 10, 310, 150), &parent, 404));
    list.ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    list.InsertColumn(0, u"Name", LVCFMT_LEFT, 200);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<LPWSTR>(u"beach.jpg");
    list.InsertItem(&item);
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    win::test::PumpUntilIdle();
    win::test::Image img = win::test::RenderWindow(list.m_hWnd);
    CRect row;
    list.GetItemRect(0, &row, LVIR_BOUNDS);
    const int y = (row.top + row.bottom) / 2 + 2; // inside the client, below the header
    const RECT band = uitest::InkOf(img, GetSysColor(COLOR_HIGHLIGHT));
    ASSERT_NE(band.right, 0);
    EXPECT_LT(band.right, 120) << "only as wide as the text";
    EXPECT_GT(band.right - band.left, 20);
    (void)y;
    win::test::SavePng(img, uitest::PngPath("flat-list"));
}

} // namespace flat_controls_test
