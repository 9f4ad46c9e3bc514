#include "Platform/mfc/Dc.h"
#include "Platform/mfc/Wnd.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wnd_test {

namespace
{
const UINT ID_FILE_OPEN = 101, ID_VIEW_FIRST = 200, ID_VIEW_LAST = 209, IDC_LIST = 300, IDC_BUTTON = 301;
const UINT NM_TEST = 0xFFFFFF00u;
const UINT BN_TEST = 7;
UINT RegisteredPing() { static UINT m = RegisterWindowMessageW(u"LumioTestPing"); return m; }

std::vector<std::string>& Events()
{
    static std::vector<std::string> e;
    return e;
}

class CBaseView : public CWnd
{
public:
    int created = 0;
    bool attachedInCreate = false;
    CPoint lastClick;
    UINT lastFlags = 0;

protected:
    int OnCreate(LPCREATESTRUCTW cs)
    {
        ++created;
        attachedInCreate = CWnd::FromHandlePermanent(m_hWnd) == this && cs->lpCreateParams == this;
        return CWnd::OnCreate(cs);
    }
    void OnLButtonDown(UINT flags, CPoint point)
    {
        lastClick = point;
        lastFlags = flags;
        Events().push_back("base click");
    }
    LRESULT OnApp(WPARAM w, LPARAM) { return static_cast<LRESULT>(w + 1); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseView, CWnd)
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_APP, OnApp)
END_MESSAGE_MAP()

// A derived view: its own entries first, the base's for the rest.
class CPictureView : public CBaseView
{
public:
    int paints = 0;
    int opened = 0;
    UINT viewCommand = 0;
    bool destroyed = false;
    bool ncDestroyed = false;
    LRESULT notifyResult = 0;
    UINT notifiedCode = 0;
    int buttonClicks = 0;
    bool pretranslated = false;

    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
        {
            pretranslated = true;
            return TRUE;
        }
        return FALSE;
    }

protected:
    void OnPaint()
    {
        ++paints;
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        dc.FillSolidRect(&r, RGB(0, 128, 255));
        CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(0, 5);
        dc.LineTo(r.right, 5);
        dc.SelectObject(old);
        dc.Draw3dRect(CRect(10, 10, 20, 20), RGB(255, 255, 255), RGB(0, 0, 0));
    }
    void OnFileOpen() { ++opened; }
    void OnView(UINT id) { viewCommand = id; }
    void OnUpdateFileOpen(CCmdUI* ui) { ui->Enable(FALSE); }
    void OnListNotify(NMHDR* hdr, LRESULT* result)
    {
        notifiedCode = hdr->code;
        *result = 42;
    }
    void OnButton() { ++buttonClicks; }
    void OnDestroy()
    {
        destroyed = true;
        CBaseView::OnDestroy();
    }
    void PostNcDestroy() override { ncDestroyed = true; }
    LRESULT OnPing(WPARAM, LPARAM) { return 77; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPictureView, CBaseView)
ON_WM_PAINT()
ON_WM_DESTROY()
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND_RANGE(ID_VIEW_FIRST, ID_VIEW_LAST, OnView)
ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, OnUpdateFileOpen)
ON_NOTIFY(NM_TEST, IDC_LIST, OnListNotify)
ON_CONTROL(BN_TEST, IDC_BUTTON, OnButton)
ON_REGISTERED_MESSAGE(RegisteredPing(), OnPing)
END_MESSAGE_MAP()

// A control that handles its own notifications when its parent passes them back.
class CSelfHandlingList : public CWnd
{
public:
    int reflected = 0;
    int commands = 0;

protected:
    void OnReflectedNotify(NMHDR*, LRESULT* result)
    {
        ++reflected;
        *result = 5;
    }
    void OnReflectedCommand() { ++commands; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfHandlingList, CWnd)
ON_NOTIFY_REFLECT(NM_TEST, OnReflectedNotify)
ON_CONTROL_REFLECT(BN_TEST, OnReflectedCommand)
END_MESSAGE_MAP()

class CSelfDeleting : public CWnd
{
public:
    static inline int alive = 0;
    CSelfDeleting() { ++alive; }
    ~CSelfDeleting() override { --alive; }

protected:
    void PostNcDestroy() override { delete this; }
};

class Mfc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        Events().clear();
        objects = win::LiveGdiObjectCount();
    }
    void TearDown() override
    {
        win::test::PumpUntilIdle();
        CDC::DeleteTempMap();
        CGdiObject::DeleteTempMap();
        CWnd::DeleteTempMap();
        EXPECT_EQ(win::LiveGdiObjectCount(), objects);
    }
    std::size_t objects = 0;
};
} // namespace

TEST_F(Mfc, windowIsAttachedBeforeItsFirstMessage)
{
    CPictureView view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, u"View", WS_POPUP, 0, 0, 100, 60, nullptr, nullptr, &view));
    EXPECT_EQ(view.created, 1);
    EXPECT_TRUE(view.attachedInCreate);
    EXPECT_EQ(CWnd::FromHandlePermanent(view.m_hWnd), &view);
    CString title;
    view.GetWindowText(title);
    EXPECT_EQ(std::u16string(title.GetString()), u"View");
    HWND hwnd = view.m_hWnd;
    EXPECT_TRUE(view.DestroyWindow());
    EXPECT_TRUE(view.destroyed);
    EXPECT_TRUE(view.ncDestroyed);
    EXPECT_EQ(view.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST_F(Mfc, messageMapFallsBackToTheBaseClassMap)
{
    CPictureView view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, u"", WS_POPUP | WS_VISIBLE, 300, 300, 100, 60, nullptr, nullptr));
    EXPECT_EQ(view.SendMessage(WM_APP, 41), 42);             // the base class's ON_MESSAGE
    EXPECT_EQ(view.SendMessage(RegisteredPing()), 77);      // the derived class's registered message
    win::test::Click(win::test::ScreenPoint(view, 12, 34)); // the base class's ON_WM_LBUTTONDOWN
    win::test::PumpUntilIdle();
    EXPECT_EQ(view.lastClick, CPoint(12, 34));
    EXPECT_TRUE(view.lastFlags & MK_LBUTTON);
    EXPECT_EQ(Events(), std::vector<std::string>{"base click"});
    view.DestroyWindow();
}

TEST_F(Mfc, commandsRouteByIdAndRange)
{
    CPictureView view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    view.SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_OPEN, 0), 0);
    EXPECT_EQ(view.opened, 1);
    view.SendMessage(WM_COMMAND, MAKEWPARAM(ID_VIEW_FIRST + 3, 0), 0);
    EXPECT_EQ(view.viewCommand, ID_VIEW_FIRST + 3);
    EXPECT_FALSE(view.OnCmdMsg(999, CN_COMMAND, nullptr, nullptr));
    CCmdUI ui;
    ui.m_nID = ID_FILE_OPEN;
    EXPECT_TRUE(view.OnCmdMsg(ID_FILE_OPEN, static_cast<int>(CN_UPDATE_COMMAND_UI), &ui, nullptr));
    EXPECT_FALSE(ui.m_bEnabled);
    view.DestroyWindow();
}

TEST_F(Mfc, notificationsGoToTheParentUnlessTheControlTakesThemBack)
{
    CPictureView view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    CWnd plain;
    ASSERT_TRUE(plain.Create(nullptr, u"", WS_VISIBLE, CRect(0, 0, 10, 10), &view, IDC_LIST));
    NMHDR hdr{plain.m_hWnd, IDC_LIST, NM_TEST};
    EXPECT_EQ(view.SendMessage(WM_NOTIFY, IDC_LIST, reinterpret_cast<LPARAM>(&hdr)), 42);
    EXPECT_EQ(view.notifiedCode, NM_TEST);
    view.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BUTTON, BN_TEST), reinterpret_cast<LPARAM>(plain.m_hWnd));
    EXPECT_EQ(view.buttonClicks, 1);

    CSelfHandlingList list;
    ASSERT_TRUE(list.Create(nullptr, u"", WS_VISIBLE, CRect(0, 20, 10, 30), &view, IDC_LIST + 1));
    NMHDR own{list.m_hWnd, IDC_LIST + 1, NM_TEST};
    view.notifiedCode = 0;
    EXPECT_EQ(view.SendMessage(WM_NOTIFY, IDC_LIST + 1, reinterpret_cast<LPARAM>(&own)), 5);
    EXPECT_EQ(list.reflected, 1);
    EXPECT_EQ(view.notifiedCode, 0u);
    view.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LIST + 1, BN_TEST), reinterpret_cast<LPARAM>(list.m_hWnd));
    EXPECT_EQ(list.commands, 1);
    view.DestroyWindow();
    EXPECT_EQ(list.m_hWnd, nullptr); // children went with their parent
}

TEST_F(Mfc, paintDcDrawsWhatTheViewPaints)
{
    CPictureView view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, u"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr));
    win::test::PumpUntilIdle();
    EXPECT_EQ(view.paints, 1);
    win::test::Image image = win::test::RenderWindow(view);
    EXPECT_EQ(image.At(30, 25), RGB(0, 128, 255));
    EXPECT_EQ(image.At(30, 5), RGB(255, 0, 0));
    EXPECT_EQ(image.At(10, 10), RGB(255, 255, 255)); // Draw3dRect: top-left
    EXPECT_EQ(image.At(19, 19), RGB(0, 0, 0));       // bottom-right
    EXPECT_EQ(image.At(19, 10), RGB(0, 0, 0));       // the top-right corner is the bottom-right colour
    EXPECT_EQ(image.At(15, 15), RGB(0, 128, 255));
    {
        CClientDC dc(&view);
        dc.SetPixel(1, 1, RGB(9, 9, 9));
    }
    EXPECT_EQ(win::test::RenderWindow(view).At(1, 1), RGB(9, 9, 9));
    view.DestroyWindow();
}

TEST_F(Mfc, subclassedWindowSeesMessagesBeforeItsOwnProcedure)
{
    HWND plain = CreateWindowExW(0, AfxRegisterWndClass(0), u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    CBaseView view;
    ASSERT_TRUE(view.SubclassWindow(plain));
    EXPECT_EQ(::SendMessageW(plain, WM_APP, 1, 0), 2);
    EXPECT_EQ(CWnd::FromHandle(plain), &view);
    EXPECT_EQ(view.UnsubclassWindow(), plain);
    EXPECT_EQ(::SendMessageW(plain, WM_APP, 1, 0), 0);
    CWnd* temp = CWnd::FromHandle(plain);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, plain);
    ::DestroyWindow(plain);
}

TEST_F(Mfc, objectThatOwnsItselfIsDeletedAfterItsWindow)
{
    auto* w = new CSelfDeleting;
    ASSERT_TRUE(w->CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(CSelfDeleting::alive, 1);
    ::DestroyWindow(w->m_hWnd);
    EXPECT_EQ(CSelfDeleting::alive, 0);
}

TEST_F(Mfc, preTranslateWalksFromTheTargetToItsParents)
{
    CPictureView view;
    ASSERT_TRUE(view.CreateEx(0, nullptr, u"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, u"", WS_VISIBLE, CRect(0, 0, 10, 10), &view, 1));
    MSG esc{child.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(view.m_hWnd, &esc));
    EXPECT_TRUE(view.pretranslated);
    MSG other{child.m_hWnd, WM_KEYDOWN, 'A', 0, 0, {}};
    EXPECT_FALSE(CWnd::WalkPreTranslateTree(view.m_hWnd, &other));
    view.DestroyWindow();
}

TEST_F(Mfc, gdiWrappersOwnTheirHandles)
{
    {
        CBrush brush(RGB(1, 2, 3));
        CFont font;
        EXPECT_TRUE(font.CreatePointFont(90, u"Tahoma"));
        LOGFONTW lf{};
        font.GetLogFont(&lf);
        EXPECT_EQ(lf.lfHeight, -12); // 9 points at 96 dots per inch
        CRgn a, b, both;
        a.CreateRectRgn(0, 0, 10, 10);
        b.CreateRectRgn(5, 5, 15, 15);
        both.CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(both.CombineRgn(&a, &b, RGN_AND), SIMPLEREGION);
        EXPECT_TRUE(both.PtInRegion(7, 7));
        CDC mem;
        ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
        CBitmap bmp;
        CClientDC screen(nullptr);
        ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, 8, 8));
        CBitmap* oldBmp = mem.SelectObject(&bmp);
        CBrush* oldBrush = mem.SelectObject(&brush);
        mem.PatBlt(0, 0, 8, 8, PATCOPY);
        EXPECT_EQ(mem.GetPixel(3, 3), RGB(1, 2, 3));
        CSize extent = mem.GetTextExtent(CString(u"Lumio"));
        EXPECT_GT(extent.cx, 0);
        mem.SelectObject(oldBrush);
        mem.SelectObject(oldBmp);
        EXPECT_GT(win::LiveGdiObjectCount(), objects);
    }
    CGdiObject::DeleteTempMap();
    EXPECT_EQ(win::LiveGdiObjectCount(), objects);
}

// A window the code centres: a child in its parent; a top-level window on its
// owner while the owner shows, else on the work area, and never off the work
// area however its owner lies.
TEST_F(Mfc, centerWindowCentresOnAShownOwnerElseTheWorkAreaAndKeepsToTheWorkArea)
{
    const RECT work{0, 40, 800, 600};
    win::test::SetMonitorWorkArea(0, &work);
    struct Case
    {
        const char* what;
        RECT owner;
        bool ownerShown;
        POINT expected; // the window's top left; 200 x 100
    };
    const Case cases[] = {
        {"on its shown owner", {100, 100, 500, 400}, true, {200, 200}},
        {"on the work area when its owner is hidden", {100, 100, 500, 400}, false, {300, 270}},
        {"kept on the work area by an owner above the screen's top", {-300, -200, 100, 0}, true, {0, 40}},
        {"kept on the work area by an owner past the bottom right", {700, 500, 1100, 800}, true, {600, 500}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CWnd owner;
        ASSERT_TRUE(owner.CreateEx(0, nullptr, u"Owner", WS_POPUP | (c.ownerShown ? WS_VISIBLE : 0), c.owner.left,
                                   c.owner.top, c.owner.right - c.owner.left, c.owner.bottom - c.owner.top, nullptr,
                                   nullptr));
        CWnd window;
        ASSERT_TRUE(window.CreateEx(0, nullptr, u"Question", WS_POPUP, 0, 0, 200, 100, owner.GetSafeHwnd(), nullptr));
        window.CenterWindow();
        RECT r{};
        ::GetWindowRect(window.GetSafeHwnd(), &r);
        EXPECT_EQ(r.left, c.expected.x);
        EXPECT_EQ(r.top, c.expected.y);
        window.DestroyWindow();
        owner.DestroyWindow();
    }
    // A child is centred in its parent's client area.
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr));
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, parent.GetSafeHwnd(), nullptr));
    child.CenterWindow();
    RECT r{};
    ::GetWindowRect(child.GetSafeHwnd(), &r);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 125);
    child.DestroyWindow();
    parent.DestroyWindow();
    win::test::SetMonitorWorkArea(0, nullptr);
}

} // namespace wnd_test
