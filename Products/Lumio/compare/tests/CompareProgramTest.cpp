// The real Lumio12, started offscreen on a folder of two camera JPEGs (EXIF
// orientations 1 and 6) and a PNG with transparency, with a registry and
// XDG folders of its own: the three selected in the list, Tools > Compare
// Pictures by the keyboard opens the comparison window with three panes and
// hides the browser; each camera picture stands upright (the F of the
// samples taller than wide, the two alike), the PNG's circle red on the
// view's black; the captions name each picture. A pane's Categories > New
// Category opens the browser's create dialog. Two pictures ticked from
// their panes (Ctrl+T) and the bar's keep button show the browser again
// with exactly those two selected. One up, the tool bar's Properties button
// shows the properties pane with its histogram; the choice is kept. Rendered
// for a look.
#include "Products/Lumio/app/tests/ProgramTestSupport.h"

#include "Platform/win32/tests/ExiftoolSession.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"

#include <algorithm>

namespace compare_program_test
{
using namespace shelltest;
namespace input = win::test::input;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
constexpr POINT kFirstCell{56, 48};
constexpr UINT kPaneWindowId = 59648;
constexpr UINT kCaptionEditId = 602;
constexpr UINT kKeepButton = 23082;
constexpr UINT kToolBarId = 59410;
constexpr UINT kPropertiesPaneId = 59649;
constexpr UINT kHistogramDisplayId = 123;
constexpr UINT kQuitViewingKey = VK_ESCAPE;
// The comparison's tool bar as it lays out: buttons 23 pixels apart, the
// first centred at 14, a separator 8 wide. The properties button (10422)
// comes after 17 buttons and 2 separators.
constexpr int kButtonPitch = 23, kFirstButtonCentre = 14, kSeparatorWidth = 8;
constexpr int kPropertiesButtonAt = kFirstButtonCentre + 17 * kButtonPitch + 2 * kSeparatorWidth;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

class CompareProgram : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        fs::create_directories(Path("pics"));
        fs::copy_file(kSamples + "f1-exif.jpg", Path("pics/cam1.jpg"));
        fs::copy_file(kSamples + "f6-exif.jpg", Path("pics/cam6.jpg"));
        ASSERT_EQ(std::system(("/usr/bin/convert -size 120x90 xc:none -fill 'rgba(255,0,0,0.6)' -draw "
                               "'circle 60,45 60,10' " +
                               Quote(Path("pics/alpha.png")))
                                  .c_str()),
                  0);
        // The captions under the pictures shown.
        SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"CompareText", 1);
    }
    // The comparison's windows of one kind (by control id), left to right
    // and top to bottom as they stand on the screen.
    // (The pane area and its picture windows share one id: the pane area,
    // a child of the frame itself, is left out.)
    std::vector<input::RemoteWindowInfo> Children(HWND frame, int id)
    {
        std::vector<input::RemoteWindowInfo> out = input::ShownRemoteWindows(
            frame, [id, frame](const input::RemoteWindowInfo& w) { return w.id == id && w.parent && w.parent != frame; });
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
            return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
        });
        return out;
    }
    // The box of the pixels darker than mid-grey in a PNG, as "w h".
    static std::string DarkBox(const std::string& png)
    {
        return lumiotest::PeerOutput("/usr/bin/convert " + Quote(png) +
                                     " -colorspace gray -threshold 50% -negate -trim -format '%w %h' info:");
    }
    // "srgb(153,0,0)" or "srgba(153,0,0,1)" as its red, green and blue.
    static std::string Channels(const std::string& pixel)
    {
        const size_t open = pixel.find('(');
        std::string inside = pixel.substr(open + 1, pixel.find(')') - open - 1);
        if (std::count(inside.begin(), inside.end(), ',') == 3)
            inside = inside.substr(0, inside.rfind(','));
        return inside;
    }
    static std::string PixelAt(const std::string& png, int x, int y)
    {
        return lumiotest::PeerOutput("/usr/bin/convert " + Quote(png) + " -format '%[pixel:p{" + std::to_string(x) +
                                     "," + std::to_string(y) + "}]' info:");
    }
};

TEST_F(CompareProgram, comparesTheSelectedPicturesAndKeepsTheTickedOnesSelected)
{
    const pid_t pid = Launch(program, {Path("pics")});
    const HWND browser = Browser(Path("pics"), pid);
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser panes") || !Running(pid); }, kProcessHangGuardMs));
    const HWND list = win::GetRemoteChildOfClass(browser, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser list shown") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));

    // Tools > Compare Pictures.
    ASSERT_TRUE(input::KeyClick(browser, 'T', input::kAlt));
    const auto tools = input::WaitForRemoteWindow(
        browser, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(tools.hwnd, nullptr);
    ASSERT_TRUE(input::KeyClick(tools.hwnd, 'A'));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser compare 3") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    const auto comparison = input::WaitForRemoteWindow(
        browser,
        [](const input::RemoteWindowInfo& w) { return !w.parent && w.text.rfind(u"Compare Pictures", 0) == 0; },
        kProcessHangGuardMs);
    ASSERT_NE(comparison.hwnd, nullptr);
    // The browser hid itself.
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const auto& w : input::ListRemoteWindows(comparison.hwnd))
                if (w.hwnd == browser)
                    return !w.visible;
            return false;
        },
        kHangGuardMs));

    // Three panes, their pictures painted.
    std::vector<input::RemoteWindowInfo> panes;
    ASSERT_TRUE(WaitFor([&] { return (panes = Children(comparison.hwnd, kPaneWindowId)).size() == 3; }, kHangGuardMs))
        << [&] {
               std::string all;
               for (const auto& w : input::ListRemoteWindows(comparison.hwnd))
                   all += win32::Utf16ToUtf8(w.className) + " id " + std::to_string(w.id) + " visible " +
                          std::to_string(w.visible) + " " + std::to_string(w.rect.left) + "," +
                          std::to_string(w.rect.top) + " " + std::to_string(w.rect.right - w.rect.left) + "x" +
                          std::to_string(w.rect.bottom - w.rect.top) + "\n";
               return all;
           }();
    const std::string whole = Artifact("compare-program-three-up.png");
    ASSERT_TRUE(win::RenderRemoteWindow(comparison.hwnd, whole));
    std::vector<std::string> shots;
    for (size_t i = 0; i < panes.size(); ++i)
    {
        shots.push_back(Artifact("compare-program-pane" + std::to_string(i) + ".png"));
        ASSERT_TRUE(win::RenderRemoteWindow(panes[i].hwnd, shots.back()));
    }
    // The list's order is by name: alpha.png, cam1.jpg, cam6.jpg. Both F's
    // upright and alike: taller than wide, as ImageMagick's -auto-orient
    // turns orientation 6.
    EXPECT_EQ(lumiotest::PeerOutput("/usr/bin/convert " + Quote(Path("pics/cam6.jpg")) +
                                    " -auto-orient -format '%w %h' info:"),
              "40 80");
    const std::string f1 = DarkBox(shots[1]), f6 = DarkBox(shots[2]);
    EXPECT_EQ(f1, f6);
    const int w1 = std::stoi(f1.substr(0, f1.find(' '))), h1 = std::stoi(f1.substr(f1.find(' ') + 1));
    EXPECT_GT(h1, w1) << f1;
    // The PNG's circle at the middle of its pane: its 60 % red over the
    // view's black, as ImageMagick flattens it there.
    RECT pane0{};
    ASSERT_TRUE(win::GetRemoteWindowRect(panes[0].hwnd, &pane0));
    const std::string middle = PixelAt(shots[0], (pane0.right - pane0.left) / 2, (pane0.bottom - pane0.top) / 2);
    const std::string flattened = lumiotest::PeerOutput("/usr/bin/convert " + Quote(Path("pics/alpha.png")) +
                                                        " -background black -flatten -format '%[pixel:p{60,45}]' info:");
    EXPECT_EQ(Channels(middle), Channels(flattened)) << middle << " against " << flattened;

    // Each caption names its picture.
    const std::vector<input::RemoteWindowInfo> captions = Children(comparison.hwnd, kCaptionEditId);
    ASSERT_EQ(captions.size(), 3u);
    const char16_t* names[] = {u"alpha.png", u"cam1.jpg", u"cam6.jpg"};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NE(captions[i].text.find(names[i]), std::u16string::npos) << win32::Utf16ToUtf8(captions[i].text);
        // The default metadata list expands: its fields are named, and no
        // placeholder is left in view.
        EXPECT_NE(captions[i].text.find(u"Exposure Time:"), std::u16string::npos)
            << win32::Utf16ToUtf8(captions[i].text);
        EXPECT_EQ(captions[i].text.find(u'<'), std::u16string::npos) << win32::Utf16ToUtf8(captions[i].text);
    }

    // A pane's menu > Categories > New Category... opens the browser's
    // create dialog over the comparison; Cancel leaves the comparison as it was.
    const auto menus = [&] {
        return input::ShownRemoteWindows(comparison.hwnd,
                                         [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
    };
    ASSERT_TRUE(input::MouseClick(panes[1].hwnd, POINT{20, 20}, win::test::Button::Right));
    ASSERT_TRUE(WaitFor([&] { return menus().size() == 1; }, kHangGuardMs)) << "the pane's menu";
    const HWND paneMenu = menus().back().hwnd;
    EXPECT_TRUE(win::RenderRemoteWindow(paneMenu, Artifact("compare-program-pane-menu.png")));
    ASSERT_TRUE(input::TypeKeys(paneMenu, u"c"));
    ASSERT_TRUE(WaitFor([&] { return menus().size() == 2; }, kHangGuardMs)) << "the categories sub-menu";
    HWND categoriesMenu = nullptr;
    for (const auto& m : menus())
        if (m.hwnd != paneMenu)
            categoriesMenu = m.hwnd;
    EXPECT_TRUE(win::RenderRemoteWindow(categoriesMenu, Artifact("compare-program-categories-menu.png")));
    ASSERT_TRUE(input::TypeKeys(categoriesMenu, u"n"));
    const auto create = input::WaitForRemoteWindow(
        comparison.hwnd, [](const input::RemoteWindowInfo& w) { return w.visible && w.text == u"New Category"; },
        kProcessHangGuardMs);
    ASSERT_NE(create.hwnd, nullptr) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(create.hwnd, Artifact("compare-program-new-category.png")));
    ASSERT_TRUE(input::KeyClick(create.hwnd, VK_ESCAPE));
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const auto& w : input::ListRemoteWindows(comparison.hwnd))
                if (w.hwnd == create.hwnd)
                    return !w.visible;
            return true;
        },
        kHangGuardMs));

    // Pictures 1 and 3 ticked from their panes, then the bar's keep button.
    ASSERT_TRUE(input::MouseClick(panes[0].hwnd, POINT{10, 10}));
    ASSERT_TRUE(input::KeyClick(panes[0].hwnd, 'T', input::kControl));
    ASSERT_TRUE(input::MouseClick(panes[2].hwnd, POINT{10, 10}));
    ASSERT_TRUE(input::KeyClick(panes[2].hwnd, 'T', input::kControl));
    const auto keep = input::WaitForRemoteWindow(
        comparison.hwnd, [](const input::RemoteWindowInfo& w) { return w.id == int(kKeepButton); }, kHangGuardMs);
    ASSERT_NE(keep.hwnd, nullptr);
    EXPECT_TRUE(win::RenderRemoteWindow(comparison.hwnd, Artifact("compare-program-ticked.png")));
    ASSERT_TRUE(input::MouseClick(keep.hwnd, POINT{10, 10}));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser compare ended") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(LastLineStarting("browser compare ended"), "browser compare ended 2 alpha.png cam6.jpg");
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const auto& w : input::ListRemoteWindows(browser))
                if (w.hwnd == browser)
                    return w.visible;
            return false;
        },
        kHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(list, Artifact("compare-program-browser-after.png")));
    Kill(pid);
}

// One up (Ctrl+1), the tool bar's Properties button shows the properties
// pane at the right with its histogram of the shown camera picture; the
// setting is kept when the window closes (Escape).
TEST_F(CompareProgram, theToolBarsPropertiesButtonShowsThePaneOneUp)
{
    const pid_t pid = Launch(program, {Path("pics")});
    const HWND browser = Browser(Path("pics"), pid);
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser list shown") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    const HWND list = win::GetRemoteChildOfClass(browser, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));
    ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
    ASSERT_TRUE(input::KeyClick(browser, 'T', input::kAlt));
    const auto tools = input::WaitForRemoteWindow(
        browser, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(tools.hwnd, nullptr);
    ASSERT_TRUE(input::KeyClick(tools.hwnd, 'A'));
    const auto comparison = input::WaitForRemoteWindow(
        browser,
        [](const input::RemoteWindowInfo& w) { return !w.parent && w.text.rfind(u"Compare Pictures", 0) == 0; },
        kProcessHangGuardMs);
    ASSERT_NE(comparison.hwnd, nullptr) << JournalText();
    std::vector<input::RemoteWindowInfo> panes;
    ASSERT_TRUE(WaitFor([&] { return (panes = Children(comparison.hwnd, kPaneWindowId)).size() == 3; }, kHangGuardMs));
    const auto paneShown = [&] {
        // The docking pane is the frame's own child (the pane area's windows reuse the id).
        return input::ShownRemoteWindows(comparison.hwnd, [&](const input::RemoteWindowInfo& w) {
            return w.id == int(kPropertiesPaneId) && w.parent == comparison.hwnd;
        });
    };
    EXPECT_TRUE(paneShown().empty()) << "hidden at the start";

    ASSERT_TRUE(input::MouseClick(panes[1].hwnd, POINT{10, 10}));
    ASSERT_TRUE(input::KeyClick(panes[1].hwnd, '1', input::kControl));
    ASSERT_TRUE(WaitFor([&] { return Children(comparison.hwnd, kPaneWindowId).size() == 1; }, kHangGuardMs));
    const HWND bar = win::GetRemoteDlgItem(comparison.hwnd, kToolBarId);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(win::RenderRemoteWindow(bar, Artifact("compare-program-toolbar.png")));
    ASSERT_TRUE(input::MouseClick(bar, POINT{kPropertiesButtonAt, 12}));
    std::vector<input::RemoteWindowInfo> shown;
    ASSERT_TRUE(WaitFor([&] { return !(shown = paneShown()).empty(); }, kHangGuardMs)) << JournalText();
    // Docked at the right of the frame, beside the picture.
    RECT frame{}, pane{}, picture{};
    ASSERT_TRUE(win::GetRemoteWindowRect(comparison.hwnd, &frame));
    ASSERT_TRUE(win::GetRemoteWindowRect(shown.front().hwnd, &pane));
    // The picture window; the pane's own list (a view of its splitter) takes the same id.
    const std::vector<input::RemoteWindowInfo> onePane = Children(comparison.hwnd, kPaneWindowId);
    ASSERT_EQ(onePane.size(), 2u);
    const auto leftmost = std::min_element(onePane.begin(), onePane.end(), [](const auto& a, const auto& b) {
        return a.rect.left < b.rect.left;
    });
    ASSERT_TRUE(win::GetRemoteWindowRect(leftmost->hwnd, &picture));
    EXPECT_GT(pane.left, picture.left);
    EXPECT_GE(pane.left, picture.right - 1);
    EXPECT_GT(pane.right, (frame.left + frame.right) / 2);
    // Its histogram tab's display shows, with room to draw in.
    const std::vector<input::RemoteWindowInfo> histogram =
        input::ShownRemoteWindows(shown.front().hwnd, [](const input::RemoteWindowInfo& w) {
            return w.id == int(kHistogramDisplayId) && w.rect.right - w.rect.left > 50 && w.rect.bottom - w.rect.top > 20;
        });
    EXPECT_EQ(histogram.size(), 1u);
    const std::string png = Artifact("compare-program-properties-pane.png");
    ASSERT_TRUE(win::RenderRemoteWindow(comparison.hwnd, png));

    // Escape ends the comparison; the setting stays on for the next one.
    ASSERT_TRUE(input::KeyClick(leftmost->hwnd, kQuitViewingKey));
    ASSERT_TRUE(WaitFor([&] { return HasLineStarting("browser compare ended") || !Running(pid); }, kProcessHangGuardMs))
        << JournalText();
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"PropertiesPanel"), 1u);
    Kill(pid);
    EXPECT_EQ(CrashDetected(), 0u);
}
} // namespace compare_program_test
