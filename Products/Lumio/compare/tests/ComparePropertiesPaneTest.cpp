// The comparison window's properties pane over camera JPEGs: its list made
// from the properties text (labels, values, the end marker), the pane shown
// and hidden by 10422 in one-up only, the splitter and the active tab kept
// in the workspace and read back (100 pixels and the first tab with none),
// the histogram tab counting the shown picture, the overview's slider
// following the pane's zoom and zooming it, the magnifier's stored power and
// smoothing, and F1 in each tab. A render of the pane.
#include "ComparatorTestSupport.h"

#include "Common/foundation/HelpBridge.h"
#include "Common/imaging/ImageHistogram.h"
#include "Common/ui/HistogramDisplay.h"
#include "Platform/mfc/CommonControls.h"
#include "Platform/mfc/SplitterWnd.h"
#include "Platform/windows/HtmlHelp.h"
#include "Products/Lumio/app/VorTabbedControlBar.h"
#include "Products/Lumio/compare/ComparePropertiesPanel.h"
#include "Products/Lumio/properties/PropertyList.h"

namespace compare_properties_pane_test
{
using namespace comparetest;
using P = CPropertiesPanel;

namespace
{
std::vector<DWORD_PTR>& HelpTopics()
{
    static std::vector<DWORD_PTR> topics;
    return topics;
}
HWND RecordHelp(HWND caller, LPCWSTR, UINT, DWORD_PTR topic)
{
    HelpTopics().push_back(topic);
    return caller;
}

// The list's rows as "label=value" (a header as "[title]", a marked row with "|").
std::vector<std::string> Rows(const lumio::CPropertyList& list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list.GetRows().GetCount(); ++i)
    {
        const CPropertyListItem* row = list.GetRows().GetAt(i);
        const std::string label = win32::Utf16ToUtf8(row->GetLabel().GetString());
        if (row->IsHeader())
            rows.push_back("[" + label + "]");
        else
            rows.push_back(label + "=" + win32::Utf16ToUtf8(row->GetValueText().GetString()) +
                           (row->HasEndMarker() ? "|" : ""));
    }
    return rows;
}
} // namespace

TEST(ComparePanelText, splitsLabelsAndValuesAsThePaneShowsThem)
{
    struct Case
    {
        std::u16string text;
        std::vector<std::string> rows; // label=value, "|" for the end marker
    };
    const Case cases[] = {
        {u"Name:\tbeach.jpg\tSize:\t1,024 KB\t", {"Name:=beach.jpg", "Size:=1,024 KB"}},
        // Two labels in a row: the first gets an empty value.
        {u"Make:\tModel:\tEOS 20D\t", {"Make:=", "Model:=EOS 20D"}},
        // Two values after one label: both under it.
        {u"Keywords:\tsea\tsand\t", {"Keywords:=sea", "Keywords:=sand"}},
        // A lone ":" is a value.
        {u"Title:\t:\t", {"Title:=:"}},
        // Ending on a label: a last row with no value, marked.
        {u"Name:\tbeach.jpg\tComment:", {"Name:=beach.jpg", "Comment:=|"}},
        {u"", {}},
        // A value before any label has an empty one.
        {u"loose\t", {"=loose"}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> got;
        for (const compare::PanelRow& row : compare::SplitPanelText(c.text))
            got.push_back(win32::Utf16ToUtf8(row.label) + "=" + win32::Utf16ToUtf8(row.value) +
                          (row.endMarker ? "|" : ""));
        EXPECT_EQ(got, c.rows) << win32::Utf16ToUtf8(c.text);
    }
}

class ComparePropertiesPane : public ComparatorTest
{
protected:
    void SetUp() override
    {
        ComparatorTest::SetUp();
        HelpFilePath = u"/usr/share/lumio/Lumio.chm";
        previousHelp = win::SetHtmlHelpHandler(&RecordHelp);
        HelpTopics().clear();
    }
    void TearDown() override
    {
        win::SetHtmlHelpHandler(previousHelp);
        HelpFilePath.clear();
        ComparatorTest::TearDown();
    }
    P& Pane() { return *window->GetPropertiesPane(); }
    win::HtmlHelpHandler previousHelp = nullptr;
};

TEST_F(ComparePropertiesPane, showsTheOneUpPicturesFactsAndFollowsCommand10422)
{
    const std::vector<std::string> paths = SixPictures();
    CImageComparator& w = Open({paths[0], paths[1]});
    ASSERT_NE(w.GetPropertiesPane(), nullptr);
    // Two up: the command is greyed and the pane stays hidden.
    EXPECT_FALSE(Enabled(C::kPropertiesPanel));
    EXPECT_FALSE(Pane().IsVisible());

    w.RunCommand(C::kOneUp);
    EXPECT_TRUE(Enabled(C::kPropertiesPanel));
    EXPECT_EQ(Checked(C::kPropertiesPanel), 0);
    w.RunCommand(C::kPropertiesPanel);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(Pane().IsVisible());
    EXPECT_EQ(Checked(C::kPropertiesPanel), 1);
    EXPECT_EQ(store.GetCompareOptions().Lock()->propertiesPanel, 1);

    // The file section of f1.jpg, then the metadata section.
    const std::vector<std::string> rows = Rows(*Pane().GetPropertyList());
    ASSERT_GE(rows.size(), 7u);
    EXPECT_EQ(rows[0], "[File]");
    EXPECT_EQ(rows[1], "Name:=f1.jpg") << rows[1];
    EXPECT_EQ(rows[2].rfind("Size:=", 0), 0u) << rows[2];
    EXPECT_EQ(rows[3].rfind("Dimensions:=", 0), 0u) << rows[3];
    EXPECT_EQ(rows[4].rfind("Type:=", 0), 0u) << rows[4];
    EXPECT_EQ(rows[5].rfind("Date:=", 0), 0u) << rows[5];
    EXPECT_EQ(rows[6], "[Metadata]");

    // The next picture one up: the list follows it.
    w.GetImageBar().SetActivePane(0, FALSE);
    w.RunCommand(C::kNextImage);
    EXPECT_EQ(Rows(*Pane().GetPropertyList())[1], "Name:=f6.jpg");

    // Two up hides the pane; one up again brings it back by the option.
    w.RunCommand(C::kTwoUp);
    EXPECT_FALSE(Pane().IsVisible());
    w.RunCommand(C::kOneUp);
    EXPECT_TRUE(Pane().IsVisible());
    // Off again: hidden and the option cleared.
    w.RunCommand(C::kPropertiesPanel);
    EXPECT_FALSE(Pane().IsVisible());
    EXPECT_EQ(Checked(C::kPropertiesPanel), 0);
    EXPECT_EQ(store.GetCompareOptions().Lock()->propertiesPanel, 0);
}

TEST_F(ComparePropertiesPane, keepsItsSplitterAndActiveTabAndStartsAtAHundredPixelsOnTheFirstTab)
{
    const std::vector<std::string> paths = SixPictures();
    store.GetCompareOptions().Lock()->propertiesPanel = 1;
    CImageComparator& w = Open({paths[0]});
    ASSERT_TRUE(Pane().IsVisible()) << "one picture with the option on shows the pane";
    int upper = 0, least = 0;
    Pane().GetSplitter()->GetRowInfo(0, upper, least);
    EXPECT_EQ(upper, P::kDefaultSplitterPos);
    EXPECT_EQ(Pane().GetTabWindow()->GetActiveTab(), int(P::kHistogramTab));
    EXPECT_EQ(Pane().GetTabWindow()->GetTabsNum(), 3);
    EXPECT_EQ(win32::Utf16ToUtf8(Pane().GetTabWindow()->GetTabLabel(2).GetString()), "Magnifier");

    // The user drags the bar 40 pixels lower and picks the magnifier.
    RECT list{};
    ::GetWindowRect(Pane().GetPropertyList()->m_hWnd, &list);
    const POINT bar{list.left + 20, list.bottom + 2};
    win::test::MouseDown(bar);
    win::test::PumpUntilIdle();
    win::test::MouseMove(POINT{bar.x, bar.y + 20});
    win::test::PumpUntilIdle();
    win::test::MouseUp(POINT{bar.x, bar.y + 40});
    win::test::PumpUntilIdle();
    Pane().GetSplitter()->GetRowInfo(0, upper, least);
    EXPECT_EQ(upper, P::kDefaultSplitterPos + 40);
    Pane().GetTabWindow()->SetActiveTab(P::kMagnifierTab);
    w.SendMessage(WM_CLOSE);
    win::test::PumpUntilIdle();
    window = nullptr;

    const std::u16string key =
        std::u16string(P::StateKey(App().GetRegSectionPath(C::kWorkspaceSection).GetString(), -1, P::kPaneId)
                           .GetString());
    EXPECT_EQ(ValueSize(key.c_str(), u"SplitterPos"), 4) << win32::Utf16ToUtf8(key);
    EXPECT_EQ(ValueSize(key.c_str(), u"ActiveTab"), 4);

    CImageComparator& next = Open({paths[1]});
    (void)next;
    ASSERT_TRUE(Pane().IsVisible());
    Pane().GetSplitter()->GetRowInfo(0, upper, least);
    EXPECT_EQ(upper, P::kDefaultSplitterPos + 40);
    EXPECT_EQ(Pane().GetTabWindow()->GetActiveTab(), int(P::kMagnifierTab));
    // The key takes the index in hex after the id when there is one.
    EXPECT_EQ(win32::Utf16ToUtf8(P::StateKey(u"P", 26, 59649).GetString()), "P\\BCGPControlBar-596491a");
}

TEST_F(ComparePropertiesPane, itsToolTabsShowThePictureFollowTheZoomAndOpenTheirHelp)
{
    const std::vector<std::string> paths = SixPictures();
    {
        auto o = store.GetCompareOptions().Lock();
        o->propertiesPanel = 1;
        o->magnifyingGlassPower = 4; // the default: shown as the slider's least, 1.0 times
    }
    // The wider camera JPEG: a histogram with more than two levels.
    CImageComparator& w = Open({paths[2]});
    ASSERT_TRUE(Pane().IsVisible());

    // The histogram counts every pixel of the shown picture.
    Image* shown = w.GetImageBar().GetPanePicture(0);
    ASSERT_NE(shown, nullptr);
    HistogramDisplay* display = Pane().GetHistogramTab().GetDisplay();
    ASSERT_NE(display, nullptr);
    ASSERT_NE(display->GetHistogram(), nullptr);
    const CDIBPtr dib = shown->GetPageDIB(0);
    const CImageHistogram& counted = *display->GetHistogram();
    DWORD total = 0;
    for (int level = 0; level < counted.GetBinCount(); ++level)
        total += counted.GetLuminanceCounts()[level];
    EXPECT_EQ(total, DWORD(dib->GetWidth()) * DWORD(dib->GetHeight()));
    EXPECT_EQ(counted.GetPixelCount(), dib->GetWidth() * dib->GetHeight());

    // The magnifier: power 4 shows at the slider's least as 1.0 times; a move is stored.
    CMagnifySettingsWnd* magnifier = Pane().GetMagnifierTab().GetStrip();
    ASSERT_NE(magnifier, nullptr);
    EXPECT_EQ(magnifier->GetPosition(), CMagnifySettingsWnd::kLeastPower);
    EXPECT_EQ(win32::Utf16ToUtf8(magnifier->GetValueText()), "1.0x");
    magnifier->GetSlider()->SetPos(35);
    magnifier->SendMessage(WM_HSCROLL, TB_THUMBPOSITION, LPARAM(magnifier->GetSlider()->m_hWnd));
    EXPECT_EQ(store.GetCompareOptions().Lock()->magnifyingGlassPower, 35);
    EXPECT_EQ(win32::Utf16ToUtf8(magnifier->GetValueText()), "3.5x");
    EXPECT_TRUE(magnifier->GetSmoothingBox()->GetCheck() == BST_CHECKED);
    magnifier->GetSmoothingBox()->SetCheck(BST_UNCHECKED);
    magnifier->SendMessage(WM_COMMAND, MAKEWPARAM(CMagnifySettingsWnd::kSmoothing, BN_CLICKED),
                           LPARAM(magnifier->GetSmoothingBox()->m_hWnd));
    EXPECT_EQ(store.GetCompareOptions().Lock()->magnifyingGlassSmoothing, 0);

    // The overview: a zoom of 155 % puts its slider at 15 and shows 150 %.
    CSurveyWindowControls* overview = Pane().GetOverviewTab().GetStrip();
    ASSERT_NE(overview, nullptr);
    w.GetImageBar().SetPaneZoom(155, 0);
    EXPECT_EQ(overview->GetPosition(), 15);
    EXPECT_EQ(win32::Utf16ToUtf8(overview->GetPercentText()), "150%");
    // Its slider at 20 zooms the pane to 200 % and marks the zoom as set by hand.
    overview->GetSlider()->SetPos(20);
    overview->SendMessage(WM_HSCROLL, TB_THUMBPOSITION, LPARAM(overview->GetSlider()->m_hWnd));
    EXPECT_DOUBLE_EQ(w.GetImageBar().GetPaneZoom(0), 2.0);
    EXPECT_EQ(w.IsManualZoom(), 1);

    // F1 let go in each tab opens its topic.
    Pane().GetHistogramTab().SendMessage(WM_KEYUP, VK_F1, 0);
    Pane().GetOverviewTab().SendMessage(WM_KEYUP, VK_F1, 0);
    Pane().GetMagnifierTab().SendMessage(WM_KEYUP, VK_F1, 0);
    EXPECT_EQ(HelpTopics(), (std::vector<DWORD_PTR>{11510, 11530, 11520}));

    // Each tab rendered for a look.
    const char* names[] = {"histogram", "overview", "magnifier"};
    for (int tab = P::kHistogramTab; tab <= P::kMagnifierTab; ++tab)
    {
        Pane().GetTabWindow()->SetActiveTab(tab);
        Render(std::string("compare-properties-pane-") + names[tab] + ".png");
    }
}

} // namespace compare_properties_pane_test
