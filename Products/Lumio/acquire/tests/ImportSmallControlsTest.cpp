// The import dialog's small controls: the group list child dialog passes its
// events to its parent, and the thumbnail size slider tells the dialog the
// new size without touching the browser's thumbnail options.

#include "AcquireFixture.h"

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/acquire/ListComboCtrl.h"
#include "Products/Lumio/acquire/OfflineThumbSizeCtrl.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/ThumbnailOptions.h"

namespace acquiretest
{
namespace
{
// What the parent heard.
struct Heard
{
    UINT message;
    WPARAM wParam;
    // Taken from the high word of wParam for WM_COMMAND and from the NMHDR for WM_NOTIFY, so tests
    // compare both kinds the same way.
    UINT code; // the notification's code
};
// The window procedure is a plain function with no fixture pointer, so what it hears goes into
// these namespace variables, which outlive a single test.
std::vector<Heard> heard;
// Returned for every WM_NOTIFY, so a test can tell the parent's own answer from one the control
// gave itself.
LRESULT parentAnswer = 0;

std::vector<std::pair<WPARAM, LPARAM>> sizes; // the size-change messages the parent got

// Records and then lets the default procedure run, except for WM_NOTIFY, whose result has to be
// parentAnswer.
LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == COfflineThumbSizeCtrl::SizeChangedMessage())
        sizes.emplace_back(wParam, lParam);
    if (message == WM_COMMAND)
        heard.push_back({message, wParam, HIWORD(wParam)});
    if (message == WM_NOTIFY)
    {
        // The code is copied out now because lParam points at the sender's structure, which need
        // not outlive the call.
        heard.push_back({message, wParam, reinterpret_cast<const NMHDR*>(lParam)->code});
        return parentAnswer;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ImportSmallControls : public AcquireTest
{
protected:
    void SetUp() override
    {
        AcquireTest::SetUp();
        win::test::InitGui();
        InitCommonControls();
        WNDCLASSEXW c{};
        c.cbSize = sizeof(c);
        c.lpfnWndProc = ParentProc;
        c.lpszClassName = u"ImportSmallControlsParent";
        RegisterClassExW(&c);
        parent = CreateWindowExW(0, u"ImportSmallControlsParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        parentWnd.Attach(parent);
        heard.clear();
    }
    void TearDown() override
    {
        // The wrapper lets go of the handle first, so parentWnd never refers to a destroyed
        // window.
        parentWnd.Detach();
        DestroyWindow(parent);
        AcquireTest::TearDown();
    }
    HWND parent = nullptr;
    CWnd parentWnd;
};

TEST_F(ImportSmallControls, groupListPassesItsChoiceAndItsListsEventsToItsParent)
{
    CListComboCtrl groups(&parentWnd);
    ASSERT_TRUE(groups.CreateChild(&parentWnd));
    groups.ShowWindow(SW_SHOW);
    const HWND self = groups.GetSafeHwnd();
    EXPECT_TRUE(::GetWindowLongPtrW(self, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    HWND combo = groups.GetGroupingCombo();
    ASSERT_EQ(::SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
    WCHAR text[64] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, 1, LPARAM(text));
    EXPECT_EQ(N(text), N(LoadAppString(CListComboCtrl::IDS_GROUP_BY_TYPE).GetString()));
    EXPECT_EQ(groups.GetGroupingMode(), CListComboCtrl::kByDate);
    // The user picks "by file type": the parent hears 21625's change.
    ::SendMessageW(combo, CB_SETCURSEL, 1, 0);
    ::SendMessageW(self, WM_COMMAND, MAKEWPARAM(CListComboCtrl::kGrouping, CBN_SELCHANGE), LPARAM(combo));
    EXPECT_EQ(groups.GetGroupingMode(), CListComboCtrl::kByFileType);
    // CB_SETCURSEL sends no CBN_SELCHANGE of its own, so the WM_COMMAND sent by hand is the single
    // message expected here.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].message, UINT(WM_COMMAND));
    EXPECT_EQ(LOWORD(heard[0].wParam), CListComboCtrl::kGrouping);
    EXPECT_EQ(heard[0].code, UINT(CBN_SELCHANGE));
    // A row's change in 21626 reaches the parent as WM_NOTIFY 21626, its answer the result.
    HWND list = groups.GetGroupList();
    LVITEMW row{LVIF_TEXT, 0, 0, 0, 0, const_cast<LPWSTR>(u"All dates")};
    ::SendMessageW(list, LVM_INSERTITEMW, 0, LPARAM(&row));
    // Drops whatever inserting the row reported, so that heard[0] below belongs to the state
    // change.
    heard.clear();
    // A non-zero value that the default procedure's usual 0 cannot be mistaken for.
    parentAnswer = 7;
    LVITEMW state{};
    state.state = state.stateMask = LVIS_SELECTED;
    ::SendMessageW(list, LVM_SETITEMSTATE, 0, LPARAM(&state));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard[0].message, UINT(WM_NOTIFY));
    EXPECT_EQ(heard[0].wParam, WPARAM(CListComboCtrl::kGroups));
    EXPECT_EQ(heard[0].code, UINT(LVN_ITEMCHANGED));
    // The result of LVM_SETITEMSTATE does not carry the parent's answer, so the same notification
    // is sent directly and its return value read.
    NMHDR change{list, UINT_PTR(CListComboCtrl::kGroups), UINT(LVN_ITEMCHANGED)};
    EXPECT_EQ(::SendMessageW(self, WM_NOTIFY, CListComboCtrl::kGroups, LPARAM(&change)), 7);
    // Custom draw: items and sub-items asked for; the sub-item stage goes to the parent.
    NMCUSTOMDRAW draw{};
    draw.hdr = NMHDR{list, UINT_PTR(CListComboCtrl::kGroups), UINT(NM_CUSTOMDRAW)};
    draw.dwDrawStage = CDDS_PREPAINT;
    // The parent would have answered 7, so this value shows that the control answers the prepaint
    // stage itself.
    EXPECT_EQ(::SendMessageW(self, WM_NOTIFY, CListComboCtrl::kGroups, LPARAM(&draw)), CDRF_NOTIFYSUBITEMDRAW);
    heard.clear();
    draw.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
    EXPECT_EQ(::SendMessageW(self, WM_NOTIFY, CListComboCtrl::kGroups, LPARAM(&draw)), 7);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].code, UINT(NM_CUSTOMDRAW));
    // Enter inside it ends nothing; the list fills it when it is resized.
    ::SetFocus(list);
    win::test::KeyDown(VK_RETURN);
    win::test::KeyUp(VK_RETURN);
    win::test::KeyDown(VK_ESCAPE);
    win::test::KeyUp(VK_ESCAPE);
    // A close that was only posted would be handled here, before the window is checked.
    win::test::PumpUntilIdle();
    EXPECT_TRUE(::IsWindow(self));
    ::MoveWindow(self, 0, 0, 240, 200, TRUE);
    RECT client{}, box{};
    ::GetClientRect(self, &client);
    ::GetWindowRect(list, &box);
    // GetWindowRect gives screen coordinates, so the list's bottom right corner is converted
    // before it is compared with the client size.
    POINT corner{box.right, box.bottom};
    ::ScreenToClient(self, &corner);
    EXPECT_EQ(corner.x, client.right);
    EXPECT_EQ(corner.y, client.bottom);
    SaveRender(self, "import-group-list.png");
    groups.DestroyWindow();
}

TEST_F(ImportSmallControls, thumbnailSliderTellsTheDialogAndLeavesTheBrowsersSizeAlone)
{
    int32_t browserWidth = 0;
    {
        auto thumbnails = options->GetThumbnailOptions();
        browserWidth = thumbnails.Lock()->width;
    }
    COfflineThumbSizeCtrl slider({.options = options.get(), .notify = parent});
    ASSERT_TRUE(slider.Create(&parentWnd, RECT{0, 0, 180, 22}));
    slider.ShowWindow(SW_SHOW);
    // Pumps so that queued messages arrive, then returns the recorded sizes and empties the list:
    // each call sees only what came since the last one.
    const auto posted = [&] {
        win::test::PumpUntilIdle();
        std::vector<std::pair<WPARAM, LPARAM>> out = sizes;
        sizes.clear();
        return out;
    };
    // Discards anything that creating and showing the slider sent.
    posted();
    // The height is three quarters of the width, rounded down: 25 gives 18.75 and so 18, 161 gives
    // 120.75 and so 120.
    const struct
    {
        int width;
        WPARAM w;
        LPARAM h;
    } moves[] = {{100, 100, 75}, {25, 25, 18}, {161, 161, 120}};
    for (const auto& m : moves)
    {
        slider.GetSlider().SetPos(m.width, /*notify=*/TRUE);
        const auto got = posted();
        ASSERT_EQ(got.size(), 1u) << m.width;
        EXPECT_EQ(got[0].first, m.w);
        EXPECT_EQ(got[0].second, m.h);
        EXPECT_EQ(slider.GetSize().cx, m.width);
    }
    const int largest = options->GetThumbnailOptions().Lock()->maxDisplayThumbSize;
    // This local array hides the namespace's sizes from here on, but posted was defined earlier
    // and still reads and clears the recorded messages.
    const struct
    {
        // Here at is the expected slider position: a width of 10 stops at 25 and 9999 at the
        // largest size, while the text keeps the numbers as given.
        int width, height, at;
        const char* text;
    } sizes[] = {{10, 7, 25, "10x7"}, {9999, 50, largest, "9999x50"}, {120, 90, 120, "120x90"}};
    for (const auto& s : sizes)
    {
        slider.SetSizeText(s.width, s.height);
        EXPECT_EQ(slider.GetSlider().GetPos(), s.at) << s.text;
        EXPECT_EQ(N(slider.GetSizeText().GetString()), s.text);
        EXPECT_TRUE(posted().empty()) << "setting the size posts nothing";
    }
    SaveRender(slider.GetSafeHwnd(), "import-thumbnail-slider.png");
    slider.DestroyWindow();
    // Compared with the width read before the slider existed, after every move and text change
    // above.
    EXPECT_EQ(options->GetThumbnailOptions().Lock()->width, browserWidth) << "the browser's ThumbWidth is untouched";
}
} // namespace
} // namespace acquiretest
