// The scrolling a drag resting near a window's edges asks for: a line
// towards the edge the pointer is near after the first wait, then again
// sooner the deeper it is in the band (150 - 3 x the distance, in ms);
// nothing while it is 16 pixels or more inside every edge, and no more once
// the drag leaves. Each step is waited for as the scroll message it sends.
#include "BrowseTestSupport.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/browse/DropTargetHandler.h"
#include "ScratchFolder.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace drop_target_handler_test {

namespace
{
// The scroll messages a window was sent, as "H0" (WM_HSCROLL, SB_LINEUP) ...
std::vector<std::string> scrolls;

LRESULT RecordScrolls(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_HSCROLL || msg == WM_VSCROLL)
    {
        scrolls.push_back((msg == WM_HSCROLL ? "H" : "V") + std::to_string(LOWORD(wParam)));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class ADragNearTheEdges : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        static const ATOM registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = RecordScrolls;
            wc.lpszClassName = u"ScrollRecorder";
            return RegisterClassW(&wc);
        }();
        ASSERT_NE(registered, 0);
        window = CreateWindowExW(0, u"ScrollRecorder", u"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        RECT client{};
        GetClientRect(window, &client);
        ASSERT_EQ(client.right, kWidth);
        ASSERT_EQ(client.bottom, kHeight);
        scrolls.clear();
    }
    void TearDown() override { DestroyWindow(window); }

    static constexpr int kWidth = 200, kHeight = 150;
    HWND window = nullptr;
};
} // namespace

TEST_F(ADragNearTheEdges, scrollsALineTowardsTheEdgeAndAgainSoonerTheDeeperItIs)
{
    using H = CMyDropTargetHandler;
    struct Case
    {
        POINT at;
        std::vector<std::string> scrolled; // one step's messages, empty: none
        UINT nextDelay;
    };
    const std::string hUp = "H" + std::to_string(SB_LINEUP), hDown = "H" + std::to_string(SB_LINEDOWN),
                      vUp = "V" + std::to_string(SB_LINEUP), vDown = "V" + std::to_string(SB_LINEDOWN);
    const Case cases[] = {
        {{10, 75}, {hUp}, 81},                // 23 pixels into the left band
        {{kWidth - 5, 75}, {hDown}, 66},      // 28 into the right one
        {{100, 5}, {vUp}, 66},                // 28 into the top one
        {{100, kHeight - 10}, {vDown}, 81},   // 23 into the bottom one
        {{5, 5}, {hUp, vUp}, 66},             // a corner: both, timed by the horizontal distance
        {{15, 75}, {hUp}, 96},                // just inside the border band
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        scrolls.clear();
        H handler(H::Options{});
        EXPECT_EQ(handler.OnDragScroll(window, MK_LBUTTON, c.at), static_cast<DWORD>(H::kEffectNone));
        EXPECT_EQ(handler.GetScrollDelay(), H::kFirstScrollDelay) << "the first wait";
        ASSERT_TRUE(win::test::PumpUntil([&] { return scrolls.size() >= c.scrolled.size(); }));
        EXPECT_EQ(scrolls, c.scrolled);
        EXPECT_EQ(handler.GetScrollDelay(), c.nextDelay);
        // Still resting there: the next step comes.
        ASSERT_TRUE(win::test::PumpUntil([&] { return scrolls.size() >= 2 * c.scrolled.size(); }));
        EXPECT_EQ(handler.GetScrollDelay(), c.nextDelay);
        // The drag leaves: no more steps.
        handler.OnDragLeave();
        EXPECT_EQ(handler.GetScrollDelay(), 0u);
    }
}

TEST_F(ADragNearTheEdges, startsNothingSixteenPixelsInsideEveryEdge)
{
    using H = CMyDropTargetHandler;
    for (const POINT at : {POINT{100, 75}, POINT{16, 75}, POINT{kWidth - 17, 16}, POINT{30, kHeight - 17}})
    {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        H handler(H::Options{});
        handler.OnDragScroll(window, MK_LBUTTON, at);
        EXPECT_EQ(handler.GetScrollDelay(), 0u);
    }
    // One handler scrolls at a time: a second drag's scrolling stops the first's.
    H first(H::Options{}), second(H::Options{});
    first.OnDragScroll(window, MK_LBUTTON, POINT{10, 75});
    second.OnDragScroll(window, MK_LBUTTON, POINT{100, 5});
    EXPECT_EQ(first.GetScrollDelay(), 0u);
    ASSERT_TRUE(win::test::PumpUntil([&] { return !scrolls.empty(); }));
    EXPECT_EQ(scrolls, std::vector<std::string>{"V" + std::to_string(SB_LINEUP)});
    second.OnDragLeave();
}

// What a drop of files onto a folder does, as a table over real folders
// and the entries the data manager makes of them: a file from the target's
// own volume moves, from another one (the shared-memory file system)
// copies; Ctrl copies, Ctrl+Shift links, Shift moves even across volumes;
// a folder dropped into its own sub-folder can only be linked there; a file
// dropped on the folder that holds it, or a folder on itself, is refused.
TEST(DropEffects, followTheVolumeTheKeysAndWhereTheFilesAlreadyAre)
{
    win::test::InitGui();
    using H = CMyDropTargetHandler;
    browsetest::ScratchFolder here;
    std::string pattern = "/dev/shm/lumio-drop-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string there = pattern;
    // Removed however the test ends.
    struct Removed
    {
        std::string path;
        ~Removed() { std::filesystem::remove_all(path); }
    } removed{there};
    std::filesystem::create_directories(here.Path("dest"));
    std::filesystem::create_directories(here.Path("tree/sub"));
    for (const std::string& file : {here.Path("a.jpg"), here.Path("dest/c.jpg"), there + "/b.jpg"})
        std::ofstream(file) << "x";
    CDataManager data{u"", 0};
    data.Initialize();
    struct Case
    {
        const char* what;
        std::string target;
        std::vector<std::string> dragged;
        DWORD keys;
        DWORD effect;
    };
    const std::string dest = here.Path("dest");
    const Case cases[] = {
        {"same volume", dest, {here.Path("a.jpg")}, 0, H::kEffectMove},
        {"other volume", dest, {there + "/b.jpg"}, 0, H::kEffectCopy},
        {"both volumes: a copy", dest, {here.Path("a.jpg"), there + "/b.jpg"}, 0, H::kEffectCopy},
        {"Ctrl, same volume", dest, {here.Path("a.jpg")}, H::kKeyControl, H::kEffectCopy},
        {"Ctrl+Shift", dest, {there + "/b.jpg"}, H::kKeyControl | H::kKeyShift, H::kEffectLink},
        {"Shift, other volume", dest, {there + "/b.jpg"}, H::kKeyShift, H::kEffectMove},
        {"into its own sub-folder", here.Path("tree/sub"), {here.Path("tree")}, 0, H::kEffectLink},
        {"its own sub-folder, Ctrl", here.Path("tree/sub"), {here.Path("tree")}, H::kKeyControl, H::kEffectLink},
        {"onto the folder holding it", dest, {here.Path("dest/c.jpg")}, 0, H::kEffectNone},
        {"a folder onto itself", dest, {dest}, H::kKeyControl, H::kEffectNone},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        H handler(H::Options{.data = &data});
        std::vector<std::u16string> files;
        for (const std::string& f : c.dragged)
            files.push_back(win32::Utf8ToUtf16(f));
        handler.SetDraggedFiles(files);
        const DirEntryRefCountPtr target = data.GetDirEntry(win32::Utf8ToUtf16(c.target).c_str());
        ASSERT_FALSE(target.IsNull());
        const DWORD allowed = handler.GetAllowedEffects(target, H::kEveryEffect);
        EXPECT_EQ(allowed == H::kEffectNone ? DWORD(H::kEffectNone) : handler.ChooseEffect(target, allowed, c.keys),
                  c.effect);
    }
}

} // namespace drop_target_handler_test
