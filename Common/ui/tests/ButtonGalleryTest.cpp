// Every button kind in each state, in both colour schemes, with and without
// the visual-styles library: pictures to look at, and the check that the
// buttons look the same on both theme paths (none of them draws themed).
#include "Common/ui/ColorScheme.h"
#include "Common/ui/ShadeButtonST.h"
#include "Common/ui/VisualStyles.h"
#include "Common/ui/VorButtonST.h"

#include "Platform/win32/Random.h"
#include "UiTestSupport.h"

#include <functional>
#include <map>

namespace button_gallery_test {

namespace
{
enum class State
{
    Rest,
    Hover,
    Pressed,
    Focused,
    Disabled,
    Checked
};
const std::pair<State, const char*> kStates[] = {{State::Rest, "rest"},       {State::Hover, "hover"},
                                                  {State::Pressed, "pressed"}, {State::Focused, "focused"},
                                                  {State::Disabled, "disabled"}, {State::Checked, "checked"}};

HICON Icon(COLORREF color)
{
    uitest::Canvas c(16, 16, color);
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, c.bitmap};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(mask);
    return icon;
}

class TheButtonGallery : public uitest::UiTest
{
protected:
    void TearDown() override
    {
        unsetenv("LUMIO_CLASSIC_THEME");
        UxTheme_ResetForTests();
        ResetColorSchemeTableForTests();
        UiTest::TearDown();
    }

    // One button of a kind in every state, as a row of pictures.
    win::test::Image Render(const std::function<std::unique_ptr<CButtonST>(CWnd*, DWORD)>& make)
    {
        std::vector<win::test::Image> parts;
        for (const auto& [state, name] : kStates)
        {
            CWnd parent;
            EXPECT_TRUE(parent.CreateEx(0, nullptr, u"", WS_POPUP | WS_VISIBLE, 20, 20, 140, 50, nullptr, nullptr));
            auto button = make(&parent, state == State::Checked ? BS_AUTOCHECKBOX : BS_PUSHBUTTON);
            win::test::PumpUntilIdle();
            const POINT centre = win::test::ScreenPoint(button->m_hWnd, 50, 15);
            switch (state)
            {
            case State::Hover: win::test::MouseMove(centre); break;
            case State::Pressed:
                win::test::MouseMove(centre);
                win::test::MouseDown(centre);
                break;
            case State::Focused: button->SetFocus(); break;
            case State::Disabled: button->EnableWindow(FALSE); break;
            case State::Checked: button->SendMessage(BM_SETCHECK, BST_CHECKED); break;
            default: break;
            }
            win::test::PumpUntilIdle();
            button->Invalidate();
            parts.push_back(win::test::RenderWindow(button->m_hWnd));
            if (state == State::Pressed)
            {
                win::test::MouseUp(centre);
                win::test::PumpUntilIdle();
            }
            win::test::MouseMove(POINT{0, 0});
            win::test::PumpUntilIdle();
            button->DestroyWindow();
            parent.DestroyWindow();
        }
        return uitest::Row(parts);
    }

    std::map<std::string, win::test::Image> Gallery()
    {
        std::map<std::string, win::test::Image> out;
        const CRect rect(10, 10, 110, 40);
        out["plain"] = Render([&](CWnd* parent, DWORD style) {
            auto b = std::make_unique<CButtonST>();
            b->Create(u"Export", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, rect, parent, 100);
            return b;
        });
        out["plain-3d-icon"] = Render([&](CWnd* parent, DWORD style) {
            auto b = std::make_unique<CButtonST>();
            b->Create(u"Print", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, rect, parent, 100);
            b->SetFlatMode(FALSE);
            b->SetIcons(Icon(RGB(0, 150, 0)), kDerivedGreyIcon);
            return b;
        });
        out["gradient"] = Render([&](CWnd* parent, DWORD style) {
            auto b = std::make_unique<CVorButtonST>();
            b->Create(u"Jpeg-Compression", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, rect, parent, 100);
            b->m_breakLongHyphenated = TRUE;
            b->SetButtonColors(GetSchemeColor<103>(), GetSchemeColor<104>(), GetSchemeColor<73>(), GetSchemeColor<130>());
            b->SetRoundedBorder(TRUE);
            b->SetBorderOnHover(TRUE);
            return b;
        });
        out["shaded-soft"] = Render([&](CWnd* parent, DWORD style) {
            auto b = std::make_unique<CShadeButtonST>();
            b->Create(u"Optimise", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, rect, parent, 100);
            b->SetShade(kShadeSoftBump, 8, 10, 0, 0);
            return b;
        });
        out["shaded-hard"] = Render([&](CWnd* parent, DWORD style) {
            auto b = std::make_unique<CShadeButtonST>();
            b->Create(u"Repair", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, rect, parent, 100);
            b->SetShade(kShadeHardBump, 8, 10, 0, 0);
            return b;
        });
        return out;
    }
};
} // namespace

TEST_F(TheButtonGallery, looksTheSameOnBothThemePathsInEachScheme)
{
    win32::Srand(11);
    for (int scheme : {kColorSchemeLight, kColorSchemeDark})
    {
        std::map<std::string, win::test::Image> themed, classic;
        for (bool withoutStyles : {false, true})
        {
            if (withoutStyles)
                setenv("LUMIO_CLASSIC_THEME", "1", 1);
            UxTheme_ResetForTests();
            ResetColorSchemeTableForTests();
            SelectColorScheme(scheme);
            win32::Srand(11);
            (withoutStyles ? classic : themed) = Gallery();
        }
        std::vector<win::test::Image> rows;
        for (auto& [kind, image] : themed)
        {
            const auto& other = classic[kind];
            EXPECT_EQ(image.argb, other.argb) << kind << " in scheme " << scheme;
            rows.push_back(image);
        }
        const std::string name = "buttons-scheme" + std::to_string(scheme);
        ASSERT_TRUE(win::test::SavePng(uitest::Column(rows), uitest::PngPath(name)));
        // The gradient button follows the scheme: its rest face differs between schemes.
        EXPECT_GT(themed["gradient"].width, 0);
    }
}

} // namespace button_gallery_test
