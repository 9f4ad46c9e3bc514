#include "Common/ui/FlatComboBox.h"
#include "Common/ui/IconCombos.h"

#include "Common/foundation/tests/LanguageModule.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/SystemParameters.h"
#include "UiTestSupport.h"

#include <set>

namespace combos_test {

namespace
{
// A parent that colours its edit children green.
class CGreenParent : public CWnd
{
public:
    CGreenParent() { green = CreateSolidBrush(RGB(0, 200, 0)); }
    ~CGreenParent() override { DeleteObject(green); }
    HBRUSH green;

protected:
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        if (nCtlColor == CTLCOLOR_EDIT)
        {
            pDC->SetBkColor(RGB(0, 200, 0));
            return green;
        }
        return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CGreenParent, CWnd)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

class Combos : public uitest::UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        CFlatComboBox::ResetEditInsetsForTests();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 20, 20, 320, 200, nullptr, nullptr));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        UiTest::TearDown();
    }
    CGreenParent parent;
};
} // namespace

TEST_F(Combos, drawAFlatGreyDropButtonWithAWhiteArrowByDefault)
{
    CFlatComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 130, 32), &parent, 100));
    combo.AddString(u"JPEG");
    combo.SetCurSel(0);
    combo.Invalidate();
    auto img = win::test::RenderWindow(combo.m_hWnd);
    win::test::SavePng(img, uitest::PngPath("combo-flat"));
    const RECT insets = CFlatComboBox::GetEditInsets();
    ASSERT_GT(insets.right, 0) << "measured through a probe drop-down";
    CRect client;
    combo.GetClientRect(&client);
    const int buttonLeft = client.right - insets.right + 1, buttonRight = client.right - 1;
    const int cx = (buttonLeft + buttonRight) / 2, cy = (1 + client.bottom - 1) / 2;
    EXPECT_EQ(img.At(0, 0), RGB(0x6E, 0x6E, 0x6E)) << "outer frame";
    EXPECT_EQ(img.At(buttonLeft, 5), RGB(0x80, 0x80, 0x80)) << "button frame";
    EXPECT_EQ(img.At(buttonLeft + 2, 4), RGB(0xAC, 0xAC, 0xAC)) << "flat button face";
    EXPECT_EQ(img.At(cx - 2, cy - 1), RGB(255, 255, 255));
    EXPECT_EQ(img.At(cx + 2, cy - 1), RGB(255, 255, 255));
    EXPECT_EQ(img.At(cx + 3, cy - 1), RGB(0xAC, 0xAC, 0xAC)) << "the arrow's row is five pixels";
    EXPECT_EQ(img.At(cx, cy + 1), RGB(255, 255, 255));
    EXPECT_EQ(img.At(cx - 1, cy + 1), RGB(0xAC, 0xAC, 0xAC));
    // The parent's edit colours fill the field (colour -1).
    EXPECT_EQ(img.At(3, 3), RGB(0, 200, 0));
}

TEST_F(Combos, shareTheEditAreaInsetsTheFirstOneMeasured)
{
    CFlatComboBox withEdit;
    ASSERT_TRUE(withEdit.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 130, 32), &parent, 101));
    win::test::RenderWindow(withEdit.m_hWnd);
    const RECT measured = CFlatComboBox::GetEditInsets();
    ASSERT_GT(measured.right, 0);
    CFlatComboBox other;
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 50, 210, 76), &parent, 102));
    auto img = win::test::RenderWindow(other.m_hWnd);
    const RECT after = CFlatComboBox::GetEditInsets();
    EXPECT_EQ(after.right, measured.right);
    EXPECT_EQ(after.left, measured.left);
    EXPECT_EQ(img.At(200 - measured.right + 1, 8), RGB(0x80, 0x80, 0x80)) << "the button from the shared insets";
}

TEST_F(Combos, drawADisabledSelectionInTheMidColour)
{
    CFlatComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 130, 32), &parent, 103));
    COLORREF colors[kComboColorCount];
    for (int i = 0; i < kComboColorCount; ++i)
        colors[i] = combo.GetColor(i);
    colors[kComboBackground] = RGB(255, 255, 255);
    colors[kComboText] = RGB(0, 0, 0);
    combo.SetColors(colors);
    combo.AddString(u"MMMM");
    combo.SetCurSel(0);
    combo.EnableWindow(FALSE);
    combo.Invalidate();
    auto img = win::test::RenderWindow(combo.m_hWnd);
    EXPECT_GT(uitest::InkOf(img, RGB(127, 127, 127)).right, 0) << "text in the mid colour";
    EXPECT_EQ(uitest::InkOf(img, RGB(0, 0, 0)).right, 0);
}

TEST_F(Combos, drawTheFocusedSelectionInTheHighlightsTextColour)
{
    CFlatComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 130, 32), &parent, 104));
    COLORREF colors[kComboColorCount];
    for (int i = 0; i < kComboColorCount; ++i)
        colors[i] = combo.GetColor(i);
    colors[kComboBackground] = RGB(40, 40, 40);
    colors[kComboText] = GetSysColor(COLOR_HIGHLIGHT); // a scheme text that would vanish on the highlight
    combo.SetColors(colors);
    combo.AddString(u"MMMM");
    combo.SetCurSel(0);
    combo.SetFocus();
    ASSERT_EQ(::GetFocus(), combo.m_hWnd);
    combo.Invalidate();
    // Pixels of a colour left of the drop button (its arrow may share the colour; the insets are
    // measured at the first paint).
    const auto inField = [&](const win::test::Image& img, COLORREF colour) {
        const int buttonLeft = 120 - CFlatComboBox::GetEditInsets().right;
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < std::min(buttonLeft, img.width); ++x)
                n += img.At(x, y) == colour;
        return n;
    };
    auto img = win::test::RenderWindow(combo.m_hWnd);
    win::test::SavePng(img, uitest::PngPath("combo-focused"));
    EXPECT_GT(inField(img, GetSysColor(COLOR_HIGHLIGHTTEXT)), 10) << "the text on the highlight";
    // Unfocused, the scheme's text colour again.
    parent.SetFocus();
    combo.Invalidate();
    img = win::test::RenderWindow(combo.m_hWnd);
    EXPECT_GT(inField(img, GetSysColor(COLOR_HIGHLIGHT)), 10) << "the scheme's text on its background";
    EXPECT_EQ(inField(img, GetSysColor(COLOR_HIGHLIGHTTEXT)), 0);
}

TEST_F(Combos, listIconsByResourceNumber)
{
    const std::string data = LUMIO_TEST_DATA;
    LanguageModule icons("icon 700 \"" + data + "/alpha16.png\" \"" + data + "/alpha32.png\"\nicon 701 \"" + data +
                         "/alpha16.png\"\nstring 702 \"not an icon\"\n");
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(icons.module);
    CSmallIconComboBox small;
    ASSERT_TRUE(small.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, CRect(10, 10, 80, 200),
                             &parent, 104));
    EXPECT_EQ(small.GetItemHeight(-1), 18);
    EXPECT_EQ(small.AddIcon(702), -1);
    EXPECT_EQ(small.GetCount(), 0);
    EXPECT_EQ(small.GetSelectedIconId(), 0u);
    UINT exchanged = 99;
    CDataExchange save(&parent, TRUE);
    small.ExchangeIconId(&save, 104, exchanged);
    EXPECT_EQ(exchanged, 0u);
    EXPECT_EQ(small.AddIcon(700), 0);
    EXPECT_EQ(small.AddIcon(701), 1);
    EXPECT_EQ(small.InsertIcon(0, 701), 0);
    EXPECT_EQ(small.SelectIconId(700), 1);
    EXPECT_EQ(small.GetSelectedIconId(), 700u);
    EXPECT_EQ(small.SelectIconId(999), -1);
    exchanged = 701;
    CDataExchange load(&parent, FALSE);
    small.ExchangeIconId(&load, 104, exchanged);
    EXPECT_EQ(small.GetCurSel(), 0);
    small.Invalidate();
    auto img = win::test::RenderWindow(small.m_hWnd);
    EXPECT_GT(uitest::InkOf(img, RGB(240, 120, 0)).right, 0) << "the icon in the selection field";
    const auto before = win::LiveGdiObjectCount();
    small.DeleteEntry(0);
    EXPECT_LT(win::LiveGdiObjectCount(), before) << "the entry's icon is destroyed";
    EXPECT_EQ(small.GetCount(), 2);

    CLargeIconComboBox large;
    ASSERT_TRUE(large.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, CRect(90, 10, 180, 200),
                             &parent, 105));
    EXPECT_EQ(large.GetItemHeight(-1), 34);
    EXPECT_EQ(large.AddIcon(701), -1) << "no 32 x 32 picture";
    EXPECT_EQ(large.AddIcon(700), 0);
    AfxSetResourceHandle(previous);
}

TEST_F(Combos, listTheInstalledFacesMarkingTrueType)
{
    LanguageModule resources(uitest::ControlsSource());
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(resources.module);
    CFontComboBox fonts;
    ASSERT_TRUE(fonts.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS,
                             CRect(10, 10, 200, 300), &parent, 106));
    fonts.FillFontList();
    ASSERT_GT(fonts.GetCount(), 0);
    std::set<std::u16string> faces;
    for (int i = 0; i < fonts.GetCount(); ++i)
    {
        CString face;
        fonts.GetLBText(i, face);
        EXPECT_TRUE(faces.insert(face.GetString()).second) << "each face once";
    }
    EXPECT_TRUE(faces.count(u"DejaVu Sans"));
    fonts.SelectFont(u"dejavu sans");
    EXPECT_EQ(std::u16string(fonts.GetSelectedText().GetString()).substr(0, 11), u"DejaVu Sans");
    EXPECT_EQ(fonts.GetItemData(fonts.GetCurSel()) & TRUETYPE_FONTTYPE, static_cast<DWORD_PTR>(TRUETYPE_FONTTYPE));
    // The selection field shows the face with the mark at (left + 5, top + 4).
    fonts.SetFlat(FALSE);
    fonts.Invalidate();
    auto img = win::test::RenderWindow(fonts.m_hWnd);
    win::test::SavePng(img, uitest::PngPath("combo-font"));
    EXPECT_GT(uitest::InkOf(img, RGB(40, 90, 200)).right, 0) << "the TrueType mark";
    AfxSetResourceHandle(previous);
}

} // namespace combos_test
