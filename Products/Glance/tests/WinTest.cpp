// The thin window framework: binding before the first message, the map,
// the class defaults and the failures that leave things as they were.
#include "Products/Glance/Win.h"

#include "Platform/win32/Threads.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace win_test {

namespace
{
// Records the messages its object receives, and what the hooks answered.
class Recorder : public CWin
{
public:
    std::vector<UINT> seen;
    int commands = 0;
    LRESULT notifyAnswer = 77;
    int paints = 0;
    LRESULT OnCommand(WPARAM, LPARAM) override
    {
        ++commands;
        return 55; // not what the window procedure answers
    }
    LRESULT OnNotify(WPARAM, LPARAM) override { return notifyAnswer; }
    LRESULT OnPaint(HDC dc) override
    {
        ++paints;
        RECT r{0, 0, 10, 10};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &r, red);
        DeleteObject(red);
        return 0;
    }
    LRESULT WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        seen.push_back(msg);
        return CWin::WndProc(window, msg, wParam, lParam);
    }
};

class Framework : public ::testing::Test
{
protected:
    void SetUp() override { win::test::InitGui(); }
};
} // namespace

TEST_F(Framework, bindsTheWindowBeforeItsFirstMessageAndDispatchesThroughTheObject)
{
    CApp app(nullptr);
    ASSERT_TRUE(app.IsStarted());
    Recorder w;
    HWND h = w.CreateEx(0, u"RecorderClass", u"title", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(w.GetHwnd(), h);
    ASSERT_FALSE(w.seen.empty());
    EXPECT_EQ(w.seen.front(), static_cast<UINT>(WM_NCCREATE)) << "the very first message reached the object";
    EXPECT_NE(std::find(w.seen.begin(), w.seen.end(), static_cast<UINT>(WM_CREATE)), w.seen.end());
    EXPECT_EQ(w.FromHandle(h), &w);
    EXPECT_EQ(w.FromHandle(nullptr), &w);
    EXPECT_EQ(w.FromHandle(reinterpret_cast<HWND>(0x1234)), nullptr);
    EXPECT_EQ(SendMessageW(h, WM_COMMAND, 7, 0), 0);
    EXPECT_EQ(w.commands, 1);
    NMHDR header{h, 1, 0};
    EXPECT_EQ(SendMessageW(h, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header)), 77);
    // Painting goes to OnPaint with the paint DC.
    win::test::Image pixels = win::test::RenderWindow(h);
    EXPECT_GE(w.paints, 1);
    EXPECT_EQ(pixels.At(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(app.GetWindowMap().size(), 1u);
}

TEST_F(Framework, createExOnAnExistingWindowGivesItBackAndMakesNoOther)
{
    CApp app(nullptr);
    Recorder w;
    HWND first = w.CreateEx(0, u"RecorderClass", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(w.CreateEx(0, u"RecorderClass", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr), first);
    EXPECT_EQ(app.GetWindowMap().size(), 1u);
}

TEST_F(Framework, aNullClassNameRegistersTheDefaultClassAndCreateUsesItsOwn)
{
    CApp app(nullptr);
    Recorder a, b;
    HWND h = a.CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    WCHAR name[64] = {};
    GetClassNameW(h, name, 64);
    EXPECT_EQ(std::u16string(name), u"Default Class Name .. .");
    HWND top = b.Create(nullptr);
    ASSERT_NE(top, nullptr);
    GetClassNameW(top, name, 64);
    EXPECT_EQ(std::u16string(name), u"Default CWin");
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(top, GWL_STYLE)) & WS_OVERLAPPEDWINDOW, static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
    Recorder child;
    HWND c = child.Create(top);
    EXPECT_EQ(GetParent(c), top);
    EXPECT_TRUE(GetWindowLongW(c, GWL_STYLE) & WS_CHILD);
    CView view;
    HWND v = view.Create(top);
    GetClassNameW(v, name, 64);
    EXPECT_EQ(std::u16string(name), u"View");
    EXPECT_TRUE(GetWindowLongW(v, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_EQ(view.GetTopLevelAncestor(v), top);
}

TEST_F(Framework, aSecondApplicationStaysUnstartedAndTheFirstStaysRegistered)
{
    CApp first(nullptr);
    {
        CApp second(nullptr);
        EXPECT_FALSE(second.IsStarted());
        EXPECT_EQ(CApp::GetApp(), &first);
    }
    EXPECT_EQ(CApp::GetApp(), &first);
    // The thread's slot is taken: a second setting is refused with the framework's box.
    std::vector<win::MessageBoxRequest> boxes;
    auto previous = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& r) {
        boxes.push_back(r);
        return IDOK;
    });
    TLSData other;
    first.SetTlsIndex(&other);
    win::SetMessageBoxAnswerer(previous);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              u"CApp::SetTlsIndex   Error  TLS index already set\n\n You should only use CApp::SetTlsIndex once per thread!");
    EXPECT_EQ(boxes[0].caption, u"Error");
    EXPECT_NE(first.GetTlsData(), &other);
}

TEST_F(Framework, withoutAnApplicationNothingIsMade)
{
    ASSERT_EQ(CApp::GetApp(), nullptr);
    Recorder w;
    EXPECT_EQ(w.CreateEx(0, u"RecorderClass", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr), nullptr);
    CWinClass cls(u"Never");
    EXPECT_EQ(cls.Register(), 0);
}

TEST_F(Framework, destroyingTheApplicationDestroysTheWindowsStillMapped)
{
    HWND a, b;
    Recorder x, y;
    {
        CApp app(nullptr);
        a = x.CreateEx(0, u"RecorderClass", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr);
        b = y.CreateEx(0, u"RecorderClass", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr);
        ASSERT_TRUE(IsWindow(a) && IsWindow(b));
    }
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(b));
    EXPECT_EQ(CApp::GetApp(), nullptr);
    EXPECT_EQ(CApp::GetTlsIndex(), TLS_OUT_OF_INDEXES);
}

TEST_F(Framework, theMessageLoopEndsWithTheQuitCode)
{
    CApp app(nullptr);
    PostQuitMessage(42);
    EXPECT_EQ(app.Run(), 42);
}

} // namespace win_test
