// The scanner's own window offscreen over a scanner whose settings depend on
// one another, as many real scanners' do (no bit depth in line-art mode),
// which SANE's test backend never shows: a box greyed out by one setting
// comes back when that setting changes, and what is chosen in it is sent.

#include "Products/Lumio/acquire/TwainSourceWindow.h"

#include "Products/Lumio/acquire/tests/AcquireFixture.h"
#include "Products/Lumio/app/Frames.h"

#include <map>

namespace acquiretest
{
namespace
{
// A scanner of list settings; "depth" applies only outside line-art.
struct DependentScanner
{
    std::map<std::string, std::vector<std::string>> choices = {
        {"source", {"Flatbed", "Automatic Document Feeder"}},
        {"mode", {"Lineart", "Gray", "Color"}},
        {"depth", {"8", "16"}},
        {"resolution", {"75", "150", "300"}},
    };
    std::map<std::string, std::string> values = {
        {"source", "Flatbed"}, {"mode", "Lineart"}, {"depth", "8"}, {"resolution", "150"}};
    std::vector<std::string> sent; // "name=value", in order

    bool Applies(const std::string& name) const
    {
        return choices.count(name) && !(name == "depth" && values.at("mode") == "Lineart");
    }
    CTwainSourceWindowOptions Options()
    {
        CTwainSourceWindowOptions o;
        o.getOption = [this](const TW_IDENTITY&, const std::string& name, devices::TwainSourceOption& out) {
            if (!Applies(name))
                return false;
            out = {};
            out.value = values.at(name);
            out.choices = choices.at(name);
            return true;
        };
        o.setOption = [this](const TW_IDENTITY&, const std::string& name, const std::string& value) {
            if (!Applies(name))
                return false;
            values[name] = value;
            sent.push_back(name + "=" + value);
            return true;
        };
        return o;
    }
};

class TwainSourceWindow : public AcquireTest
{
protected:
    void SetUp() override
    {
        AcquireTest::SetUp();
        win::test::InitGui();
        TakeFrameJournal();
    }
    std::string Shown(int control)
    {
        WCHAR text[128] = {};
        ::GetWindowTextW(::GetDlgItem(window.m_hWnd, control), text, 128);
        return N(text);
    }
    bool Enabled(int control) { return ::IsWindowEnabled(::GetDlgItem(window.m_hWnd, control)); }
    // A user picking by the first letter, as the keyboard does.
    void Type(int control, char letter)
    {
        HWND box = ::GetDlgItem(window.m_hWnd, control);
        ::SetFocus(box);
        ::SendMessageW(box, WM_CHAR, static_cast<WPARAM>(letter), 0);
        win::test::PumpUntilIdle();
    }
    void Press(int control)
    {
        ::SendMessageW(::GetDlgItem(window.m_hWnd, control), BM_CLICK, 0, 0);
        win::test::PumpUntilIdle();
    }

    DependentScanner scanner;
    CTwainSourceWindow window{scanner.Options()};
    TW_IDENTITY identity{};
    int scans = 0;
};
} // namespace

TEST_F(TwainSourceWindow, aSettingGreyedOutByAnotherComesBackAndIsSent)
{
    std::snprintf(identity.ProductName, sizeof identity.ProductName, "%s", "Dependent Scanner");
    window.Show(identity, nullptr, [this] { ++scans; }, [] {});
    ASSERT_TRUE(window.IsShown());
    EXPECT_EQ(Shown(CTwainSourceWindow::kMode), "Lineart");
    EXPECT_FALSE(Enabled(CTwainSourceWindow::kDepth)) << "no depth in line-art";

    // Leaving line-art offers the depths at once, before any scan.
    Type(CTwainSourceWindow::kMode, 'C');
    EXPECT_EQ(Shown(CTwainSourceWindow::kMode), "Color");
    EXPECT_EQ(scanner.values["mode"], "Color");
    ASSERT_TRUE(Enabled(CTwainSourceWindow::kDepth));
    EXPECT_EQ(Shown(CTwainSourceWindow::kDepth), "8");

    Type(CTwainSourceWindow::kDepth, '1');
    EXPECT_EQ(Shown(CTwainSourceWindow::kDepth), "16");
    SaveRender(window.m_hWnd, "scanner-window-colour.png");
    Press(CTwainSourceWindow::kScan);
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(scanner.values["depth"], "16") << "the depth chosen after leaving line-art reaches the scanner";
    EXPECT_EQ(Shown(CTwainSourceWindow::kDepth), "16");

    // Back to line-art greys the depth out again; the other settings stay.
    Type(CTwainSourceWindow::kMode, 'L');
    EXPECT_FALSE(Enabled(CTwainSourceWindow::kDepth));
    EXPECT_TRUE(Enabled(CTwainSourceWindow::kResolution));
    EXPECT_EQ(Shown(CTwainSourceWindow::kResolution), "150");
    Press(CTwainSourceWindow::kScan);
    EXPECT_EQ(scans, 2);
    const std::vector<std::string> expected = {"mode=Color", "depth=16", "mode=Lineart"};
    EXPECT_EQ(scanner.sent, expected) << "nothing is sent for a setting that does not apply";
    window.Hide();
}
} // namespace acquiretest
