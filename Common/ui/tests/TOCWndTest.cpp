#include "Common/ui/TOCWnd.h"

#include "Platform/windows/Input.h"
#include "UiTestSupport.h"

namespace toc_wnd_test {

using namespace win::test;

namespace
{
// Answers the pop-up's questions and keeps what it posts.
class CTocOwner : public CWnd
{
public:
    std::vector<std::pair<UINT, WPARAM>> posted;
    std::u16string plural = u"%d pictures in the group";
    std::u16string singular = u"%d";
    int formatQuestions = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        case WM_TOC_ITEMCHOSEN:
        case WM_TOC_MOUSELEFT: posted.emplace_back(message, wParam); return 0;
        case WM_TOC_GETCOUNTFORMATS:
            ++formatQuestions;
            *reinterpret_cast<CString*>(wParam) = plural.c_str();
            *reinterpret_cast<CString*>(lParam) = singular.c_str();
            return 0;
        case WM_TOC_GETEMPTYTEXT: *reinterpret_cast<CString*>(wParam) = u"No groups to show"; return 0;
        default: return CWnd::WindowProc(message, wParam, lParam);
        }
    }
};

const COLORREF Back = RGB(255, 255, 255), Band = RGB(40, 100, 220);

class TableOfContents : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, 20, 20, 600, 500, nullptr, nullptr));
        toc = std::make_unique<CTOCWnd>(owner.m_hWnd);
        ASSERT_TRUE(toc->Create(&owner));
        toc->SetBackColor(Back);
        toc->SetBandColor(Band);
    }
    void TearDown() override
    {
        toc.reset();
        owner.DestroyWindow();
        UiTest::TearDown();
    }
    void Fill(int n, int count = 12)
    {
        CTOCListBox* list = toc->GetList();
        list->ResetContent();
        list->SetItemCapacity(n);
        for (int i = 0; i < n; ++i)
        {
            std::u16string name = u"Group " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
            ASSERT_EQ(list->AddItem(TOCItem_Tag{100 + i, count}, name.c_str()), i);
        }
    }
    // Places and shows the pop-up with a client area of the given size.
    void Show(int width, int height)
    {
        CRect r(0, 0, width, height);
        ::AdjustWindowRectEx(&r, toc->GetStyle(), FALSE, toc->GetExStyle());
        toc->SetWindowPos(nullptr, 700, 100, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        PumpUntilIdle();
    }
    CTocOwner owner;
    std::unique_ptr<CTOCWnd> toc;

};
} // namespace

TEST_F(TableOfContents, showsArrowsOnlyWhenTheEntriesNeedMoreRoom)
{
    Fill(10);
    struct Case
    {
        int height;
        bool arrows;
        CRect list;
    };
    const Case cases[] = {{300, true, CRect(0, 18, 200, 282)}, {400, false, CRect(0, 0, 200, 400)},
                          {360, false, CRect(0, 0, 200, 360)}, {359, true, CRect(0, 18, 200, 341)}};
    for (const auto& c : cases)
    {
        Show(200, c.height);
        EXPECT_EQ(toc->GetUpButton()->IsWindowVisible() != FALSE, c.arrows) << c.height;
        EXPECT_EQ(toc->GetDownButton()->IsWindowVisible() != FALSE, c.arrows) << c.height;
        CRect list;
        toc->GetList()->GetWindowRect(&list);
        toc->ScreenToClient(&list);
        EXPECT_EQ(list, c.list) << c.height;
        if (c.arrows)
        {
            CRect down;
            toc->GetDownButton()->GetWindowRect(&down);
            toc->ScreenToClient(&down);
            EXPECT_EQ(down, CRect(0, c.height - 18, 200, c.height));
            EXPECT_FALSE(toc->GetUpButton()->IsActive()) << "at the top";
            EXPECT_TRUE(toc->GetDownButton()->IsActive());
        }
    }
    EXPECT_EQ(toc->GetList()->GetItemHeight(0), 36);
}

TEST_F(TableOfContents, scrollsTheBandIntoView)
{
    Fill(10);
    Show(200, 300); // a list of 264 pixels: seven whole entries
    CTOCListBox* list = toc->GetList();
    list->SetRange(8, 0, 9, 2);
    EXPECT_EQ(list->GetTopIndex(), 3) << "the last entry of the band comes to the bottom";
    EXPECT_TRUE(toc->GetUpButton()->IsActive());
    EXPECT_FALSE(toc->GetDownButton()->IsActive());
    list->SetRange(1, 0, 2, 2);
    EXPECT_EQ(list->GetTopIndex(), 1) << "a band above the top becomes the top";
    list->SetRange(2, 0, 4, 2);
    EXPECT_EQ(list->GetTopIndex(), 1) << "a band in view scrolls nothing";
    EXPECT_FALSE(list->EnsureRangeVisible());
}

TEST_F(TableOfContents, aBandInsideOneEntryFadesAtItsTail)
{
    Fill(4);
    Show(200, 200);
    CTOCListBox* list = toc->GetList();
    // Entry 1 is 36 pixels: quarters of 9 from y = 36.
    list->SetRange(1, 0, 1, 0);
    Image one = RenderWindow(list->m_hWnd);
    const int x = 5; // left of the text
    EXPECT_EQ(one.At(x, 36 + 13), Band) << "solid in the middle quarters";
    const COLORREF tail = one.At(x, 36 + 31);
    EXPECT_NE(tail, Band) << "the tail fades";
    EXPECT_NE(tail, Back);
    EXPECT_NE(one.At(x, 36 + 2), Band) << "the head fades in";
    EXPECT_EQ(one.At(x, 10), Back) << "entry 0 has no band";

    // Across entries the first entry's tail is solid and the last one fades out after its quarters.
    list->SetRange(1, 0, 2, 1);
    Image two = RenderWindow(list->m_hWnd);
    EXPECT_EQ(two.At(x, 36 + 31), Band);
    EXPECT_EQ(two.At(x, 72 + 4), Band) << "end quarter 1: solid first quarter";
    EXPECT_NE(two.At(x, 72 + 14), Band) << "then fading";
    EXPECT_EQ(two.At(x, 72 + 30), Back) << "and nothing after";

    list->SetRange(0, 0, 3, 4);
    Image three = RenderWindow(list->m_hWnd);
    EXPECT_EQ(three.At(x, 36 + 18), Band) << "entries between are solid";
    EXPECT_EQ(three.At(x, 72 + 18), Band);
    EXPECT_EQ(three.At(x, 108 + 20), Band) << "end quarter 4: solid three quarters";
    EXPECT_NE(three.At(x, 108 + 33), Band);
    SavePng(uitest::Row({one, two, three}), uitest::PngPath("toc-bands"));
}

TEST_F(TableOfContents, aCountOfOneUsesTheSingularFormat)
{
    CTOCListBox* list = toc->GetList();
    list->AddItem(TOCItem_Tag{1, 1}, u"One");
    list->AddItem(TOCItem_Tag{2, 2}, u"Two");
    Show(300, 200);
    Image img = RenderWindow(list->m_hWnd);
    EXPECT_GT(owner.formatQuestions, 0);
    // The singular format is a bare number, the plural one a long line.
    auto inkRight = [&](int top) {
        int right = 0;
        for (int y = top + 18; y < top + 36; ++y)
            for (int x = 0; x < img.width; ++x)
                if (GetRValue(img.At(x, y)) < 128)
                    right = std::max(right, x);
        return right;
    };
    EXPECT_LT(inkRight(0), 60);
    EXPECT_GT(inkRight(36), 120);
}

TEST_F(TableOfContents, choosingAnEntryPostsItsValue)
{
    Fill(5);
    Show(200, 300);
    CTOCListBox* list = toc->GetList();
    Click(ScreenPoint(list->m_hWnd, 50, 36 * 2 + 10));
    PumpUntilIdle();
    ASSERT_FALSE(owner.posted.empty());
    EXPECT_EQ(owner.posted.back(), std::make_pair(UINT(WM_TOC_ITEMCHOSEN), WPARAM(102)));
}

TEST_F(TableOfContents, tracksTheHotEntryAndTellsTheOwnerWhenThePointerLeaves)
{
    Fill(5);
    Show(200, 300);
    CTOCListBox* list = toc->GetList();
    MouseMove(ScreenPoint(list->m_hWnd, 50, 36 * 3 + 5));
    PumpUntilIdle();
    EXPECT_EQ(list->GetHotItem(), 3);
    Image hot = RenderWindow(list->m_hWnd);
    MouseMove(ScreenPoint(list->m_hWnd, 50, 36 * 5 + 20)); // below the entries
    PumpUntilIdle();
    EXPECT_EQ(list->GetHotItem(), -1);
    EXPECT_TRUE(owner.posted.empty());
    MouseMove(POINT{5, 5}); // outside the pop-up
    PumpUntilIdle();
    ASSERT_EQ(owner.posted.size(), 1u);
    EXPECT_EQ(owner.posted[0].first, UINT(WM_TOC_MOUSELEFT));
    SavePng(hot, uitest::PngPath("toc-hot"));
}

TEST_F(TableOfContents, anArrowScrollsFasterWhileThePointerRestsOnIt)
{
    UseTestClock();
    Fill(200);
    Show(200, 300);
    CTOCListBox* list = toc->GetList();
    CTOCButton* down = toc->GetDownButton();
    MouseMove(ScreenPoint(down->m_hWnd, 100, 9));
    PumpUntilIdle();
    ASSERT_TRUE(down->IsHovered());
    EXPECT_EQ(down->GetRepeatInterval(), 100u);
    std::vector<UINT> intervals;
    for (int line = 1; line <= 50; ++line)
    {
        const UINT wait = down->GetRepeatInterval();
        intervals.push_back(wait);
        AdvanceClock(wait - 1);
        PumpUntilIdle();
        ASSERT_EQ(list->GetTopIndex(), line - 1) << "not before its time, line " << line;
        AdvanceClock(1);
        PumpUntilIdle();
        ASSERT_EQ(list->GetTopIndex(), line) << line;
    }
    EXPECT_EQ(intervals[0], 100u);
    EXPECT_EQ(intervals[1], 98u);
    EXPECT_EQ(intervals[45], 10u);
    EXPECT_EQ(intervals[49], 10u);
    EXPECT_TRUE(toc->GetUpButton()->IsActive());
    Image hovered = RenderWindow(toc->m_hWnd);
    // Leaving resets the pace.
    MouseMove(ScreenPoint(list->m_hWnd, 50, 50));
    PumpUntilIdle();
    EXPECT_FALSE(down->IsHovered());
    EXPECT_EQ(down->GetRepeatInterval(), 100u);
    const int top = list->GetTopIndex();
    AdvanceClock(500);
    PumpUntilIdle();
    EXPECT_EQ(list->GetTopIndex(), top);
    EXPECT_TRUE(owner.posted.empty()) << "still over the pop-up";
    SavePng(hovered, uitest::PngPath("toc-arrows"));
}

TEST_F(TableOfContents, anEmptyListShowsTheOwnersText)
{
    Show(200, 120);
    Image img = RenderWindow(toc->m_hWnd);
    EXPECT_FALSE(toc->GetList()->IsWindowVisible());
    // Dark pixels inside the one-pixel border: the text.
    int top = img.height, count = 0;
    for (int y = 1; y < img.height - 1; ++y)
        for (int x = 1; x < img.width - 1; ++x)
            if (GetRValue(img.At(x, y)) < 128)
            {
                top = std::min(top, y);
                ++count;
            }
    EXPECT_GT(count, 20) << "the empty text is drawn";
    EXPECT_GE(top, 1 + 5) << "from 5 pixels below the top";
    EXPECT_EQ(img.At(3, 100), Back);
    SavePng(img, uitest::PngPath("toc-empty"));
}

TEST_F(TableOfContents, picturesInTwoLooks)
{
    Fill(12);
    CTOCListBox* list = toc->GetList();
    list->AddItem(TOCItem_Tag{300, 1}, u"/home/someone/Pictures/2024/Summer holiday by the sea/day three");
    Show(220, 300);
    list->SetRange(2, 2, 4, 3);
    Image light = RenderWindow(toc->m_hWnd);
    toc->SetBackColor(RGB(40, 40, 44));
    toc->SetTextColor(RGB(230, 230, 230));
    toc->SetHotColor(RGB(255, 200, 80));
    toc->SetBandColor(RGB(90, 60, 140));
    toc->SetButtonColors(RGB(230, 230, 230), RGB(60, 60, 64), RGB(110, 110, 110), RGB(255, 200, 80),
                        RGB(120, 120, 130), RGB(40, 40, 44));
    list->SetTopIndex(list->GetCount() - 7);
    list->UpdateArrows();
    Image dark = RenderWindow(toc->m_hWnd);
    EXPECT_EQ(dark.At(2, 150), RGB(40, 40, 44));
    SavePng(uitest::Row({light, dark}), uitest::PngPath("toc-looks"));
}

} // namespace toc_wnd_test
