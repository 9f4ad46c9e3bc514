// The filter page base: the keys every page shares (a table: Z, E and its
// repeats, keypad and main-keyboard zoom outside and inside an edit box,
// F11, keypad 5; Ctrl+Z and Ctrl+Y with nothing to do; Space inside and
// outside the edit view), the host-less page, GetParameters' variants, a
// malformed parameter text, the render key and the tool hand-over.
#include "PanelsTestSupport.h"

#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/tests/EditEngineSupport.h"
#include "Products/Lumio/edit/tests/EditFakes.h"
#include "Products/Lumio/edit/view/EditDIBView.h"

namespace filter_page_test {
namespace
{
using namespace panelstest;

// One page on a host that writes down the calls it gets. Keys go straight to PreTranslateMessage,
// so a test sees both the answer and what the page asked of its host.
class TheFilterPage : public PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        FilterInfo info;
        page.GetFilterInfo(&info, &host);
        ASSERT_TRUE(page.CreatePage(&this->host_()));
        page.ShowWindow(SW_SHOW);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        page.DestroyWindow();
        PanelsTest::TearDown();
    }
    // The recording host below hides the base's host window of the same name; this reaches the
    // window, which page creation needs as parent.
    CWnd& host_() { return PanelsTest::host; }
    // Nothing is posted to the queue. The return value is the page's answer: TRUE means handled,
    // and FALSE lets the key go on to the control with the focus.
    BOOL Send(UINT message, UINT key, bool repeat = false)
    {
        MSG m = KeyMessage(message, key, repeat);
        return page.PreTranslateMessage(&m);
    }

    CRecordingFilterHost host;
    CTestPage page;
};

// The rows run on one page, so its state carries over from row to row. F11 and keypad 5 are
// released here without being pressed first, so a release has to work on its own.
TEST_F(TheFilterPage, answersTheSharedKeysAsTheTableSays)
{
    struct Case
    {
        const char* what;
        UINT message, key;
        bool repeat, focusInEdit;
        BOOL handled;
        // The full list in order: a missing call, an additional one or two calls swapped all fail
        // the row.
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"Z held shows the unfiltered picture", WM_KEYDOWN, 'Z', false, false, TRUE, {"viewtab 0"}},
        {"Z released shows the filtered one", WM_KEYUP, 'Z', false, false, TRUE, {"viewtab 1"}},
        {"F11 released too", WM_KEYUP, VK_F11, false, false, TRUE, {"viewtab 1"}},
        {"E pressed switches the overlay on and renders", WM_KEYDOWN, 'E', false, false, TRUE, {"overlay 1", "refresh 1"}},
        {"a repeated E is swallowed", WM_KEYDOWN, 'E', true, false, TRUE, {}},
        {"E released renders once more", WM_KEYUP, 'E', false, false, TRUE, {"overlay 0", "refresh 1"}},
        {"keypad 5 released as E", WM_KEYUP, VK_NUMPAD5, false, false, TRUE, {"overlay 0", "refresh 1"}},
        {"keypad * fits", WM_KEYDOWN, VK_MULTIPLY, false, false, TRUE, {"fit"}},
        {"keypad + zooms in", WM_KEYDOWN, VK_ADD, false, false, TRUE, {"zoomin"}},
        {"the main keyboard's + too", WM_KEYDOWN, VK_OEM_PLUS, false, false, TRUE, {"zoomin"}},
        {"keypad - zooms out", WM_KEYDOWN, VK_SUBTRACT, false, false, TRUE, {"zoomout"}},
        {"the main keyboard's - too", WM_KEYDOWN, VK_OEM_MINUS, false, false, TRUE, {"zoomout"}},
        {"keypad / shows the actual size", WM_KEYDOWN, VK_DIVIDE, false, false, TRUE, {"actual"}},
        {"+ in an edit box types", WM_KEYDOWN, VK_ADD, false, true, FALSE, {}},
        {"- in an edit box types", WM_KEYDOWN, VK_OEM_MINUS, false, true, FALSE, {}},
        {"/ in an edit box types", WM_KEYDOWN, VK_DIVIDE, false, true, FALSE, {}},
        {"another letter goes on", WM_KEYDOWN, 'Q', false, false, FALSE, {}},
    };
    for (const Case& c : cases)
    {
        // The host is shared by the rows, so calls from the previous one are dropped first.
        host.calls.clear();
        ::SetFocus(::GetDlgItem(page.m_hWnd, int(c.focusInEdit ? kTestEditId : kTestButtonId)));
        EXPECT_EQ(Send(c.message, c.key, c.repeat), c.handled) << c.what;
        EXPECT_EQ(host.calls, c.calls) << c.what;
    }
}

TEST_F(TheFilterPage, swallowsEOnlyOnAPageThatHasTheOverlayAndWithoutAHostOnlyE)
{
    // This page differs from the fixture's in having no overlay, so E means nothing to it and must
    // go on as an ordinary letter.
    CTestPage plain(u"Plain", 71, /*overlay=*/FALSE);
    FilterInfo info;
    plain.GetFilterInfo(&info, &host);
    MSG e = KeyMessage(WM_KEYDOWN, 'E');
    EXPECT_FALSE(plain.PreTranslateMessage(&e));
    EXPECT_TRUE(host.calls.empty());

    CTestPage alone; // no host: E is still swallowed, nothing else is handled
    for (UINT key : {UINT('Z'), UINT(VK_ADD), UINT(VK_MULTIPLY)})
    {
        MSG m = KeyMessage(WM_KEYDOWN, key);
        EXPECT_FALSE(alone.PreTranslateMessage(&m)) << key;
    }
    // The same message the plain page passed on is swallowed here: having the overlay decides it,
    // even with no host to render for.
    EXPECT_TRUE(alone.PreTranslateMessage(&e));
}

TEST_F(TheFilterPage, givesTheSameTextForEveryVariantAndKeepsDefaultsForAbsentIds)
{
    // A value set by hand, so the three texts are compared with something specific in them.
    page.amount = 33;
    CPreset zero, one, two;
    EXPECT_TRUE(page.GetParameters(&zero, 0));
    EXPECT_TRUE(page.GetParameters(&one, 1));
    EXPECT_TRUE(page.GetParameters(&two, 2));
    EXPECT_EQ(std::u16string(zero.GetParameters().GetText()), std::u16string(one.GetParameters().GetText()));
    EXPECT_EQ(std::u16string(zero.GetParameters().GetText()), std::u16string(two.GetParameters().GetText()));

    // An id the text does not carry keeps the control's default.
    const CPreset without(CWideString(u"x"),
                          CWideString(u"<?xml version=\"1.0\"?><command><name>TestPage</name><parameters>"
                                      u"<int id=\"Other\">5</int></parameters></command>"));
    page.SetParameters(&without, 0);
    // The page held 33, so a missing id brings back the default and does not keep the current
    // value. Broken text, tested next, does keep it.
    EXPECT_EQ(page.amount, kDefaultAmount);
    // Malformed text changes nothing and asks for no render.
    page.amount = 33;
    // Cleared so that the check after the loop counts just what the broken texts caused.
    host.calls.clear();
    // (The reader forgives unmatched closing tags and open elements at the end;
    // these it refuses, and a text without "parameters" is no parameter text.)
    for (const char16_t* bad : {u"not xml at all", u"<command><name>TestPage</name><parameters><int id=\"Amount\"9",
                                u"<command><name>TestPage</name><><parameters/></command>",
                                u"</parameters><int id=\"Amount\">9</int>",
                                u"<command><name>TestPage</name></command>", u""})
    {
        // Set again for each text, so one that wrongly got through cannot affect the rows after
        // it.
        page.amount = 33;
        const CPreset broken(CWideString(u"x"), CWideString(bad));
        page.SetParameters(&broken, 0);
        // The message gives the text's length, which is enough to find the row, since a char16_t
        // string cannot be streamed as it stands.
        EXPECT_EQ(page.amount, 33) << std::char_traits<char16_t>::length(bad);
    }
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(TheFilterPage, comparesAllSevenValuesOfTheRenderKey)
{
    const RECT region{1, 2, 30, 40};
    // Before anything has been remembered, no key may match, or the first render would be skipped.
    EXPECT_FALSE(page.IsSameRenderKey(1, 4, region, 40));
    page.RememberRenderKey(1, 4, region, 40);
    EXPECT_TRUE(page.IsSameRenderKey(1, 4, region, 40));
    struct Case
    {
        int num, den;
        RECT r;
        int format;
    };
    // Each case changes one value and keeps the other six: the two scale numbers, the four edges
    // of the region and the format. A comparison that forgot one of them would fail on exactly
    // that case.
    for (const Case& c : {Case{2, 4, region, 40}, Case{1, 3, region, 40}, Case{1, 4, RECT{0, 2, 30, 40}, 40},
                          Case{1, 4, RECT{1, 3, 30, 40}, 40}, Case{1, 4, RECT{1, 2, 31, 40}, 40},
                          Case{1, 4, RECT{1, 2, 30, 41}, 40}, Case{1, 4, region, 48}})
        EXPECT_FALSE(page.IsSameRenderKey(c.num, c.den, c.r, c.format));
}

// A tool that counts its observers, as the host's tool.
class CCountingTool : public CEditViewTool
{
};

TEST_F(TheFilterPage, detachesFromTheToolBeforeTheHostRemovesIt)
{
    CCountingTool tool;
    // Attached twice on purpose: removing a single entry would leave the count at 1.
    tool.Attach(&page);
    tool.Attach(&page);
    host.tool = &tool;
    // The qualified name calls the base's own version, whatever the test page may override.
    page.CTabFilterPage::DeactivateTool();
    EXPECT_EQ(tool.GetObserverCount(), 0u) << "every entry of the page is gone";
    EXPECT_EQ(host.calls, (std::vector<std::string>{"destroytool", "hidegrid"}));
    host.calls.clear();
    // After the first call the host has no tool left, so the same call must not ask for its
    // removal again.
    page.CTabFilterPage::DeactivateTool(); // no tool: only the grid
    EXPECT_EQ(host.calls, (std::vector<std::string>{"hidegrid"}));
}

// The page ends with the inner block, without DeactivateTool and with its window still open. The
// tool lives longer, so an entry left in it would point at a destroyed page.
TEST_F(TheFilterPage, destroyedWhileItsToolIsActiveLeavesTheToolWithoutIt)
{
    CCountingTool tool;
    {
        CTestPage other;
        FilterInfo info;
        other.GetFilterInfo(&info, &host);
        ASSERT_TRUE(other.CreatePage(&host_()));
        tool.Attach(&other);
        host.tool = &tool;
    }
    EXPECT_EQ(tool.GetObserverCount(), 0u);
    tool.Notify(1, nullptr); // tells nobody
}

// ---- the keys that need the engine: undo, redo and Space ----

class APageOnTheEngine : public PanelsTest
{
protected:
    // Keeps the last state in spacePan and the history in calls, so a test can see both whether
    // panning is on and how often it was started.
    class CPanHost : public edittest::FakeHost
    {
    public:
        void SetSpacePanMode(BOOL on) override
        {
            spacePan = on;
            calls.push_back(on ? "pan on" : "pan off");
        }
    };
    void SetUp() override
    {
        PanelsTest::SetUp();
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 200}, &host, 100));
        photo = edittest::LoadWithConvert(edittest::kLensInfo, folder, "-resize 160x120!");
        ASSERT_FALSE(photo.IsNull());
        viewer.original = photo;
        ASSERT_TRUE(engine.Init({.host = &viewer, .viewHost = &panHost, .view = &view}));
        engine.SetSource(photo, CDIBPtr());
        FilterInfo info;
        // Here the engine itself is the page's host, not a recorder, so undo, redo and Space run
        // through the real code.
        page.GetFilterInfo(&info, &engine);
        ASSERT_TRUE(page.CreatePage(&host));
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        // The reverse of the way they were set up: first the page that uses the engine, then the
        // engine that uses the view.
        page.DestroyWindow();
        engine.Close(false);
        view.DestroyWindow();
        PanelsTest::TearDown();
    }
    CEditDIBView view;
    edittest::CRecordingHost viewer;
    CPanHost panHost;
    CEditMgr engine;
    CDIBPtr photo;
    CTestPage page;
};

TEST_F(APageOnTheEngine, swallowsCtrlZAndCtrlYWithNothingToDoEvenInAnEditBox)
{
    ::SetFocus(::GetDlgItem(page.m_hWnd, int(kTestEditId)));
    // GetKeyState changes when the thread takes the key message from its queue, so the press has
    // to be followed by pumping before the next check.
    win::test::KeyDown(VK_CONTROL);
    win::test::PumpUntilIdle();
    // A held key sets the top bit of the 16-bit result, which makes it negative. Without Ctrl
    // down, the loop would test plain Z and Y.
    ASSERT_LT(GetKeyState(VK_CONTROL), 0);
    for (UINT key : {UINT('Z'), UINT('Y')})
    {
        MSG m = KeyMessage(WM_KEYDOWN, key);
        EXPECT_TRUE(page.PreTranslateMessage(&m)) << char(key);
    }
    // Released again and pumped, so that Ctrl does not count as held in the tests that run
    // afterwards.
    win::test::KeyUp(VK_CONTROL);
    win::test::PumpUntilIdle();
    EXPECT_EQ(viewer.depth, 0);
    // Compared as the same picture object, not by its pixels.
    EXPECT_TRUE(viewer.Current() == photo) << "nothing was undone or redone";
}

TEST_F(APageOnTheEngine, pansWithSpaceOnlyWhenTheCursorIsOverTheEditView)
{
    RECT screen{};
    ::GetWindowRect(view.m_hWnd, &screen);
    // The cursor's place travels in the message, so the real mouse is not moved. Outside means 40
    // pixels beyond the view's lower right corner.
    const POINT outside{screen.right + 40, screen.bottom + 40}, inside{screen.left + 20, screen.top + 20};
    MSG down = KeyMessage(WM_KEYDOWN, VK_SPACE, false, outside);
    EXPECT_TRUE(page.PreTranslateMessage(&down)) << "swallowed outside the view";
    EXPECT_EQ(panHost.Count("pan on"), 0);
    // The same key press with nothing but the point changed, so the place alone explains the
    // different result.
    down.pt = inside;
    EXPECT_TRUE(page.PreTranslateMessage(&down));
    EXPECT_EQ(panHost.Count("pan on"), 1);
    // The message is not marked as a repeat, so it is the page or the engine that must know
    // panning is already on.
    EXPECT_TRUE(page.PreTranslateMessage(&down)) << "already panning: handled, not started again";
    EXPECT_EQ(panHost.Count("pan on"), 1);
    MSG up = KeyMessage(WM_KEYUP, VK_SPACE, false, inside);
    EXPECT_TRUE(page.PreTranslateMessage(&up));
    EXPECT_FALSE(panHost.spacePan);
}
} // namespace
} // namespace filter_page_test
