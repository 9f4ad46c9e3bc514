// Menus: editing and queries, popup menus driven by an answerer, keys and
// clicks, owner-drawn items and the owner's notifications.

#include "Platform/windows/Menu.h"
#include "Platform/windows/ResourceSource.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Theme.h"

#include "Support.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using support::Count;
using support::Log;
using support::Reactions;

namespace
{
// Reads one item's text, found by command or position as the flags say. The buffer starts zeroed,
// so a lookup that writes nothing gives an empty string, and text beyond 63 units plus the
// terminator would be cut.
std::u16string Text(HMENU menu, UINT item, UINT flags)
{
    WCHAR buffer[64] = {};
    GetMenuStringW(menu, item, buffer, 64, flags);
    return buffer;
}

// File | Edit(Copy, -, Paste grayed, View(Zoom checked)) | Exit
struct Sample
{
    // Only this handle is destroyed directly. Once the constructor has attached them, edit belongs
    // to top and view to edit, so a test that detaches one must attach it again or destroy it
    // itself.
    HMENU top = CreateMenu();
    HMENU edit = CreatePopupMenu();
    HMENU view = CreatePopupMenu();
    // Fills the menus from the innermost outwards. For MF_POPUP the id argument carries the
    // sub-menu's handle, which is why Edit and View have no small command number of their own
    // while the plain items use 10, 11, 20, 21 and 30.
    Sample()
    {
        AppendMenuW(view, MF_STRING | MF_CHECKED, 30, u"&Zoom");
        AppendMenuW(edit, MF_STRING, 20, u"&Copy\tCtrl+C");
        AppendMenuW(edit, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(edit, MF_STRING | MF_GRAYED, 21, u"&Paste");
        AppendMenuW(edit, MF_POPUP, reinterpret_cast<UINT_PTR>(view), u"&View");
        AppendMenuW(top, MF_STRING, 10, u"&File");
        AppendMenuW(top, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
        AppendMenuW(top, MF_STRING, 11, u"E&xit");
    }
    // Destroying a menu destroys its sub-menus too, so edit and view need no call here, and a
    // second one would act on handles already gone.
    ~Sample() { DestroyMenu(top); }
};
} // namespace

// A lookup by command searches the given menu and its sub-menus, while one by position counts only
// the items of the menu given. The queries are made mostly on the top menu to show that
// difference.
TEST(AMenu, answersQueriesByCommandAndByPosition)
{
    Sample s;
    EXPECT_EQ(GetMenuItemCount(s.top), 3);
    EXPECT_EQ(GetMenuItemCount(s.edit), 4);
    EXPECT_EQ(GetMenuItemID(s.top, 0), 10u);
    EXPECT_EQ(GetMenuItemID(s.top, 1), MENU_ITEM_NONE); // a sub-menu
    EXPECT_EQ(GetMenuItemID(s.top, 3), MENU_ITEM_NONE); // past the end
    EXPECT_EQ(GetSubMenu(s.top, 1), s.edit);
    EXPECT_EQ(GetSubMenu(s.top, 0), nullptr);
    EXPECT_EQ(GetSubMenu(s.edit, 3), s.view);

    struct Case
    {
        UINT item;
        UINT flags;
        UINT state;
        std::u16string text;
    };
    // Positions count from zero in one menu: position 1 is meant for Edit, where the separator
    // lies, and position 2 for the top menu, where it is Exit. The rows by command all start at
    // the top menu and have to be found further down.
    const Case cases[] = {
        {20, MF_BYCOMMAND, MF_STRING, u"&Copy\tCtrl+C"}, // found inside a sub-menu
        {21, MF_BYCOMMAND, MF_GRAYED, u"&Paste"},
        {30, MF_BYCOMMAND, MF_CHECKED, u"&Zoom"}, // two levels down
        {1, MF_BYPOSITION, MF_SEPARATOR, u""},
        {2, MF_BYPOSITION, MF_STRING, u"E&xit"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        // Only the separator row is asked of Edit. At position 1 of the top menu the same query
        // would meet the Edit sub-menu and report MF_POPUP with an item count instead.
        EXPECT_EQ(GetMenuState(c.flags == MF_BYPOSITION && c.item == 1 ? s.edit : s.top, c.item, c.flags), c.state);
        EXPECT_EQ(Text(c.flags == MF_BYPOSITION && c.item == 1 ? s.edit : s.top, c.item, c.flags), c.text);
    }
    // A sub-menu item reports MF_POPUP and its item count in the high byte.
    EXPECT_EQ(GetMenuState(s.top, 1, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | (4 << 8)));
    EXPECT_EQ(GetMenuState(s.top, 99, MF_BYCOMMAND), MENU_ITEM_NONE);
    EXPECT_EQ(GetMenuStringW(s.top, 99, nullptr, 0, MF_BYCOMMAND), 0);
    // The length counts the ampersand, the tab and the shortcut text but no terminator: "&Copy" is
    // 5, the tab 1 and "Ctrl+C" 6, which makes 12.
    EXPECT_EQ(GetMenuStringW(s.top, 20, nullptr, 0, MF_BYCOMMAND), 12); // length without a buffer
    WCHAR small[4];
    // The count passed includes the terminator, so four units hold three characters of text and
    // the result is the number copied, not the full length of 12.
    EXPECT_EQ(GetMenuStringW(s.top, 20, small, 4, MF_BYCOMMAND), 3);
    EXPECT_EQ(std::u16string(small), u"&Co");
}

TEST(AMenu, isEditedByInsertModifyDeleteAndRemove)
{
    Sample s;
    ASSERT_TRUE(InsertMenuW(s.edit, 21, MF_BYCOMMAND | MF_STRING, 22, u"Cu&t")); // before Paste
    // The position 0xFFFFFFFF means the end, so the top menu becomes File, Edit, Exit, Last and
    // the new item has position 3.
    ASSERT_TRUE(InsertMenuW(s.top, 0xFFFFFFFF, MF_BYPOSITION | MF_STRING, 12, u"Last"));
    // Edit now reads Copy, separator, Cut, Paste, View. View has moved from position 3 to 4, which
    // is the position removed further down.
    EXPECT_EQ(GetMenuItemID(s.edit, 2), 22u);
    EXPECT_EQ(GetMenuItemID(s.top, 3), 12u);
    // Modifying replaces id, text and state together: command 10 no longer exists afterwards, and
    // the item has to be looked up as 13.
    ASSERT_TRUE(ModifyMenuW(s.top, 10, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 13, u"Open"));
    EXPECT_EQ(GetMenuItemID(s.top, 0), 13u);
    EXPECT_EQ(Text(s.top, 13, MF_BYCOMMAND), u"Open");
    EXPECT_EQ(GetMenuState(s.top, 13, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));

    // RemoveMenu leaves the sub-menu to the caller; DeleteMenu destroys it.
    ASSERT_TRUE(RemoveMenu(s.edit, 4, MF_BYPOSITION));
    // The detached menu is still alive, but a search from the top no longer reaches it, so its
    // command 30 is unknown there.
    EXPECT_TRUE(IsMenu(s.view));
    EXPECT_EQ(GetMenuState(s.top, 30, MF_BYCOMMAND), MENU_ITEM_NONE);
    // Attaching View again puts it back under Edit, so deleting Edit has to destroy both. It also
    // leaves no menu without an owner when the test ends.
    ASSERT_TRUE(AppendMenuW(s.edit, MF_POPUP, reinterpret_cast<UINT_PTR>(s.view), u"&View"));
    ASSERT_TRUE(DeleteMenu(s.top, 1, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(s.edit));
    EXPECT_FALSE(IsMenu(s.view));
    // Four items after the insertion at the end, less the deleted Edit, leave File (now Open),
    // Exit and Last.
    EXPECT_EQ(GetMenuItemCount(s.top), 3);

    // Refused: unknown items, menus and sub-menus, a menu inside itself.
    EXPECT_FALSE(DeleteMenu(s.top, 99, MF_BYCOMMAND));
    EXPECT_FALSE(RemoveMenu(s.top, 7, MF_BYPOSITION));
    EXPECT_FALSE(ModifyMenuW(s.top, 99, MF_BYCOMMAND, 1, u"x"));
    EXPECT_FALSE(AppendMenuW(s.top, MF_POPUP, reinterpret_cast<UINT_PTR>(s.edit), u"gone"));
    // A menu that held itself would give the search through sub-menus and the recursive
    // destruction a cycle to follow, so the call must fail and leave the menu as it was.
    EXPECT_FALSE(AppendMenuW(s.top, MF_POPUP, reinterpret_cast<UINT_PTR>(s.top), u"self"));
    EXPECT_FALSE(AppendMenuW(s.edit, MF_STRING, 1, u"x"));
    // A destroyed menu reports -1, which tells it apart from a live menu without items, whose
    // count is 0.
    EXPECT_EQ(GetMenuItemCount(s.edit), -1);
    EXPECT_FALSE(DestroyMenu(s.edit));
}

TEST(AMenu, checksEnablesAndRadioChecksItems)
{
    Sample s;
    // The result is the state before the call, not the new one. Copy starts unchecked, so the
    // first call returns MF_UNCHECKED and the second, which clears the mark again, returns
    // MF_CHECKED.
    EXPECT_EQ(CheckMenuItem(s.top, 20, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    EXPECT_EQ(CheckMenuItem(s.top, 20, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(s.top, 99, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFFu);
    // Here too the earlier state comes back: Paste was grayed by the fixture data. For an unknown
    // item the result is -1, since 0 already means that the item was enabled.
    EXPECT_EQ(EnableMenuItem(s.top, 21, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(s.top, 21, MF_BYCOMMAND), static_cast<UINT>(MF_STRING));
    EXPECT_EQ(EnableMenuItem(s.top, 99, MF_BYCOMMAND | MF_GRAYED), -1);

    HMENU radio = CreatePopupMenu();
    // Item 40 starts checked, so the first radio call has a mark to clear and not just one to set.
    for (UINT id = 40; id <= 43; ++id)
        AppendMenuW(radio, MF_STRING | (id == 40 ? MF_CHECKED : 0), id, u"r");
    ASSERT_TRUE(CheckMenuRadioItem(radio, 40, 42, 41, MF_BYCOMMAND));
    // An ordinary check mark on 43, placed between the two radio calls. The second call covers 40
    // to 42 only and must leave this mark alone while it moves its own from 41 to 42.
    CheckMenuItem(radio, 43, MF_BYCOMMAND | MF_CHECKED);
    ASSERT_TRUE(CheckMenuRadioItem(radio, 40, 42, 42, MF_BYCOMMAND));
    // Size and mask must be set before the first query. The same structure then serves every item
    // in the loop, because both stay valid from call to call.
    MENUITEMINFOW info{sizeof info, MIIM_FTYPE | MIIM_STATE};
    const UINT expected[] = {0, 0, MF_CHECKED, MF_CHECKED}; // 43 is outside the range
    for (UINT id = 40; id <= 43; ++id)
    {
        ASSERT_TRUE(GetMenuItemInfoW(radio, id, FALSE, &info));
        EXPECT_EQ(info.fState & MF_CHECKED, expected[id - 40]) << id;
    }
    ASSERT_TRUE(GetMenuItemInfoW(radio, 42, FALSE, &info));
    // The radio call sets the item's type along with its check state, so the chosen item is marked
    // as a radio item and not merely as a checked one.
    EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
    EXPECT_FALSE(CheckMenuRadioItem(radio, 40, 42, 43, MF_BYCOMMAND)); // outside first..last
    EXPECT_FALSE(CheckMenuRadioItem(radio, 0, 9, 1, MF_BYPOSITION));  // past the end
    DestroyMenu(radio);
}

TEST(AMenu, getsAndSetsItemInfo)
{
    Sample s;
    // Only the fields named in the mask are written. Changing the id from 20 to 25 here means that
    // all later lookups in this test must use 25.
    MENUITEMINFOW set{sizeof set, MIIM_DATA | MIIM_STRING | MIIM_ID};
    set.dwItemData = 0xBEEF;
    set.wID = 25;
    WCHAR newText[] = u"Dup&licate";
    set.dwTypeData = newText;
    ASSERT_TRUE(SetMenuItemInfoW(s.edit, 0, TRUE, &set));

    WCHAR buffer[5];
    MENUITEMINFOW get{sizeof get, MIIM_DATA | MIIM_STRING | MIIM_ID | MIIM_SUBMENU};
    get.dwTypeData = buffer;
    // The count goes in as the buffer's size and comes back as a text length. Five units hold four
    // characters and the terminator, so "Dup&licate" arrives as "Dup&".
    get.cch = 5;
    ASSERT_TRUE(GetMenuItemInfoW(s.top, 25, FALSE, &get));
    EXPECT_EQ(get.wID, 25u);
    EXPECT_EQ(get.dwItemData, 0xBEEFu);
    EXPECT_EQ(get.hSubMenu, nullptr);
    EXPECT_EQ(std::u16string(buffer), u"Dup&");
    // With no buffer the call only reports the length, 10 for "Dup&licate" with its ampersand. A
    // caller can ask this way first and then allocate one unit more for the terminator.
    get.dwTypeData = nullptr;
    ASSERT_TRUE(GetMenuItemInfoW(s.top, 25, FALSE, &get));
    EXPECT_EQ(get.cch, 10u);

    // Check-mark pictures: kept per item, set either way, read back by handle.
    const auto checkedPicture = reinterpret_cast<HBITMAP>(std::uintptr_t{0x51});
    // No popup is shown in this test, so the handles are only stored and compared and no bitmap
    // has to exist behind them. Two different values reveal a mix-up of checked and unchecked.
    const auto uncheckedPicture = reinterpret_cast<HBITMAP>(std::uintptr_t{0x52});
    MENUITEMINFOW marks{sizeof marks, MIIM_CHECKMARKS};
    ASSERT_TRUE(GetMenuItemInfoW(s.top, 25, FALSE, &marks));
    EXPECT_EQ(marks.hbmpChecked, nullptr);
    // The unchecked picture comes before the checked one in this call, the reverse of the order in
    // which the handles are declared above.
    ASSERT_TRUE(SetMenuItemBitmaps(s.top, 25, MF_BYCOMMAND, uncheckedPicture, checkedPicture));
    ASSERT_TRUE(GetMenuItemInfoW(s.top, 25, FALSE, &marks));
    EXPECT_EQ(marks.hbmpChecked, checkedPicture);
    EXPECT_EQ(marks.hbmpUnchecked, uncheckedPicture);
    // One mask bit covers both pictures, so setting writes both fields. The structure still holds
    // the unchecked handle from the last query, which is why clearing the checked one alone keeps
    // the other.
    marks.hbmpChecked = nullptr;
    ASSERT_TRUE(SetMenuItemInfoW(s.top, 25, FALSE, &marks));
    MENUITEMINFOW again{sizeof again, MIIM_CHECKMARKS | MIIM_DATA};
    ASSERT_TRUE(GetMenuItemInfoW(s.top, 25, FALSE, &again));
    EXPECT_EQ(again.hbmpChecked, nullptr);
    EXPECT_EQ(again.hbmpUnchecked, uncheckedPicture);
    EXPECT_EQ(again.dwItemData, 0xBEEFu) << "the other fields stay";
    EXPECT_FALSE(SetMenuItemBitmaps(s.top, 999, MF_BYCOMMAND, nullptr, nullptr));

    // The members not listed start at zero, so the type is a plain string item and the id is 0.
    // The sub-menu, once inserted, belongs to the top menu and is destroyed with it.
    MENUITEMINFOW ins{sizeof ins, MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING};
    HMENU more = CreatePopupMenu();
    ins.hSubMenu = more;
    WCHAR moreText[] = u"More";
    ins.dwTypeData = moreText;
    ASSERT_TRUE(InsertMenuItemW(s.top, 0, TRUE, &ins));
    EXPECT_EQ(GetSubMenu(s.top, 0), more);
    EXPECT_FALSE(GetMenuItemInfoW(s.top, 999, FALSE, &get));
    EXPECT_FALSE(SetMenuItemInfoW(s.top, 99, TRUE, &set));
    // A handle that names no menu must make the whole insertion fail, although id, type and text
    // are still the valid ones from the call before.
    ins.hSubMenu = reinterpret_cast<HMENU>(0x7);
    EXPECT_FALSE(InsertMenuItemW(s.top, 0, TRUE, &ins));
}

// ---- loading ----------------------------------------------------------------------------------

TEST(AMenu, loadsFromTheResourceModule)
{
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    fs::path dir = fs::temp_directory_path() / ("menu_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // compiler below reads a complete file.
    std::ofstream(dir / "m.lrc") << "menu 200\n  popup \"&File\"\n    item 301 \"&Open\"\n    separator\n"
                                    "    item 302 \"E&xit\" grayed\n  end\n  item 303 \"&Help\"\nend\n";
    std::string error;
    auto data = win::CompileResourceFile((dir / "m.lrc").string(), error);
    ASSERT_EQ(error, "");
    {
        // The inner block ends the stream's life before the module is loaded. Without it the last
        // bytes could still sit in the stream's buffer when the file is read.
        std::ofstream out((dir / "m.lrs").string(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    HINSTANCE module = win::LoadResourceModule((dir / "m.lrs").string());
    ASSERT_NE(module, nullptr);
    HMENU menu = LoadMenuW(module, MAKEINTRESOURCEW(200));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
    // Item 302 lies inside the File popup, so finding it from the loaded root shows that the
    // nesting came through as well as the grayed state.
    EXPECT_EQ(GetMenuState(menu, 302, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(Text(menu, 303, MF_BYCOMMAND), u"&Help");
    EXPECT_EQ(LoadMenuW(module, MAKEINTRESOURCEW(201)), nullptr);
    DestroyMenu(menu);
    win::FreeResourceModule(module);
    fs::remove_all(dir);
}

// ---- popup menus ------------------------------------------------------------------------------

namespace
{
// Base for the tests that show a popup. TrackPopupMenu does not return until the menu has ended,
// so each test installs an answerer that is called while the popup is up. It returns a command id
// to choose, 0 for none, or win::kPopupMenuRunLoop to let the menu's own loop work through input
// queued beforehand.
class PopupMenus : public support::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200);
    }
    void TearDown() override
    {
        // Answerers often capture a test's local variables by reference. Those are gone by now, so
        // the answerer is removed before the windows are torn down.
        win::SetPopupMenuAnswerer(nullptr);
        WindowTest::TearDown();
    }
    HWND owner = nullptr;
    // A member, so it outlives TearDown: the menus are still valid while the windows go away and
    // are destroyed only with the fixture.
    Sample s;
};
} // namespace

TEST_F(PopupMenus, returnTheAnsweredCommandAfterTellingTheOwner)
{
    HMENU seen = nullptr;
    bool popupShown = false;
    // Runs inside TrackPopupMenu, before it returns, so visibility and the messages logged so far
    // can be checked here while the popup exists.
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        seen = r.menu;
        popupShown = IsWindowVisible(r.popup) != FALSE;
        // The owner heard of the popup before it showed.
        EXPECT_EQ(Count(owner, WM_INITMENUPOPUP), 1);
        return 20;
    });
    EXPECT_EQ(TrackPopupMenu(s.edit, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 20);
    EXPECT_EQ(seen, s.edit);
    EXPECT_TRUE(popupShown);
    EXPECT_EQ(Count(owner, WM_ENTERMENULOOP), 1);
    EXPECT_EQ(Count(owner, WM_EXITMENULOOP), 1);
    EXPECT_EQ(Count(owner, WM_COMMAND), 0); // returned, not sent

    // A grayed, unknown or sub-menu item is not chosen.
    for (int answer : {21, 99, 0})
    {
        win::SetPopupMenuAnswerer([answer](const win::PopupMenuRequest&) { return answer; });
        // An answer is checked like a user's choice: 21 exists but is grayed and 99 names no item,
        // so both end as 0, the result of a cancelled menu.
        EXPECT_EQ(TrackPopupMenu(s.edit, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 0) << answer;
    }
    // Refused without a menu or an owner.
    EXPECT_FALSE(TrackPopupMenu(reinterpret_cast<HMENU>(0x3), TPM_RETURNCMD, 0, 0, 0, owner, nullptr));
    EXPECT_FALSE(TrackPopupMenu(s.edit, TPM_RETURNCMD, 0, 0, 0, nullptr, nullptr));
}

TEST_F(PopupMenus, postTheChosenCommandToTheOwnerWithoutReturnCmd)
{
    // The answer names Zoom, an item of the View sub-menu, so a command from a deeper level has to
    // be accepted and sent on too.
    win::SetPopupMenuAnswerer([](const win::PopupMenuRequest&) { return 30; });
    EXPECT_TRUE(TrackPopupMenu(s.edit, TPM_RIGHTBUTTON, 100, 100, 0, owner, nullptr));
    // The command is posted, not sent, and reaches the owner's log only once the queue has been
    // worked off. Counting before this would find none.
    win::test::PumpUntilIdle();
    ASSERT_EQ(Count(owner, WM_COMMAND), 1);
    for (auto& l : Log())
        if (l.hwnd == owner && l.msg == WM_COMMAND)
        {
            // The low word is the command id, and the zero high word marks a menu as the source.
            EXPECT_EQ(l.wParam, MAKEWPARAM(30, 0));
        }
    // TPM_NONOTIFY: neither the notifications nor the command.
    Log().clear();
    // The answerer from above is still installed and again picks 30, so a choice is made and only
    // the flag keeps the command from being posted.
    EXPECT_TRUE(TrackPopupMenu(s.edit, TPM_NONOTIFY, 100, 100, 0, owner, nullptr));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Count(owner, WM_COMMAND), 0);
    EXPECT_EQ(Count(owner, WM_INITMENUPOPUP), 0);
}

TEST_F(PopupMenus, followTheKeys)
{
    struct Case
    {
        std::vector<int> keys;
        std::u16string typed;
        int expected;
    };
    // No item is highlighted at first. Down goes to Copy, and a second Down skips the separator
    // and lands on Paste; Up from the start goes to the last item, View. Right opens View with
    // Zoom highlighted, and Left returns to View, from where Up reaches Paste.
    const Case cases[] = {
        {{VK_DOWN, VK_RETURN}, u"", 20},
        {{VK_DOWN, VK_DOWN, VK_RETURN}, u"", 0},           // Paste is grayed
        {{VK_UP, VK_RIGHT, VK_RETURN}, u"", 30},           // into View, then Zoom
        {{VK_UP, VK_RIGHT, VK_LEFT, VK_UP, VK_RETURN}, u"", 0}, // back out, up to Paste
        {{VK_DOWN, VK_ESCAPE, VK_RETURN}, u"", 0},
        {{}, u"c", 20},                                    // mnemonic
        {{}, u"vz", 30},                                   // through the sub-menu
        {{}, u"p", 0},                                     // grayed: no choice
        {{}, u"", 0},                                      // input runs out
    };
    for (const auto& c : cases)
    {
        win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest&) {
            for (int k : c.keys)
            {
                win::test::KeyDown(k);
                win::test::KeyUp(k);
            }
            if (!c.typed.empty())
                win::test::Type(c.typed);
            // Hands over to the real menu loop, which finds the keys already queued. When the
            // queue is empty and nothing was chosen the menu is cancelled, so a row that picks
            // nothing ends with 0 and does not wait for ever.
            return win::kPopupMenuRunLoop;
        });
        EXPECT_EQ(TrackPopupMenu(s.edit, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), c.expected)
            << c.keys.size() << " keys, typed " << c.typed.size();
    }
}

TEST_F(PopupMenus, chooseTheClickedItemAndCancelOnAClickOutside)
{
    // Index 0 is Copy, 2 is the grayed Paste, and -1 stands for a click outside the popup.
    for (int index : {0, 2, -1})
    {
        win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
            RECT item{};
            if (index >= 0)
            {
                // The rectangle is relative to the popup's client area, while the click needs a
                // screen point, hence the conversion of the item's centre.
                EXPECT_TRUE(win::GetPopupItemRect(r.popup, index, &item));
                win::test::Click(win::test::ScreenPoint(r.popup, (item.left + item.right) / 2,
                                                        (item.top + item.bottom) / 2));
            }
            else
                win::test::Click(win::test::ScreenPoint(owner, 250, 20)); // beside the popup
            return win::kPopupMenuRunLoop;
        });
        // Position 2 is grayed: clicking it chooses nothing.
        EXPECT_EQ(TrackPopupMenu(s.edit, TPM_RETURNCMD, 60, 60, 0, owner, nullptr), index == 0 ? 20 : 0) << index;
    }
}

TEST_F(PopupMenus, measureAndDrawOwnerDrawnItemsThroughTheOwner)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, u"plain");
    // For an owner-drawn item the last argument is not text but a value handed back to the owner
    // as itemData in the measure and draw messages.
    AppendMenuW(menu, MF_OWNERDRAW, 2, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(0x77)));
    // An owner-drawn separator is measured by the owner too; an owner-drawn
    // item opening a sub-menu gets the menu's arrow over its drawing.
    AppendMenuW(menu, MF_OWNERDRAW | MF_SEPARATOR, 0, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(0x79)));
    HMENU sub = CreatePopupMenu();
    AppendMenuW(sub, MF_STRING, 5, u"inner");
    AppendMenuW(menu, MF_OWNERDRAW | MF_POPUP, reinterpret_cast<UINT_PTR>(sub),
                reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(0x78)));
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DRAWITEMSTRUCT> drawn;
    // Plays the owner. Returning true marks the message as handled with r as its result;
    // everything else is left to the normal handling.
    Reactions().push_back([&](HWND h, UINT msg, WPARAM, LPARAM l, LRESULT& r) {
        if (h != owner)
            return false;
        if (msg == WM_MEASUREITEM)
        {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
            // The copy is taken before the sizes are filled in, so the recorded entries show what
            // the menu passed to the owner and not what the owner answered.
            measured.push_back(*mis);
            mis->itemWidth = 120;
            mis->itemHeight = 30;
            r = TRUE;
            return true;
        }
        if (msg == WM_DRAWITEM)
        {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
            // The copy outlives the message but its device context does not, so only ids, data and
            // handles may be read from the recorded entries later.
            drawn.push_back(*dis);
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            // The whole item is painted in one colour, so any other pixel found inside it must
            // have been drawn by the menu on top.
            FillRect(dis->hDC, &dis->rcItem, red);
            DeleteObject(red);
            r = TRUE;
            return true;
        }
        return false;
    });
    RECT item{}, separator{}, opener{};
    COLORREF inside = 0, above = 0;
    int arrowPixels = 0, arrowlessPixels = 0;
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        EXPECT_TRUE(win::GetPopupItemRect(r.popup, 1, &item));
        EXPECT_TRUE(win::GetPopupItemRect(r.popup, 2, &separator));
        EXPECT_TRUE(win::GetPopupItemRect(r.popup, 3, &opener));
        auto image = win::test::RenderWindow(r.popup);
        inside = image.At((item.left + item.right) / 2, (item.top + item.bottom) / 2);
        // The picture includes the frame, so with a frame of 3 this point lies 6 pixels above the
        // item in client coordinates, inside the plain item that the owner never paints.
        above = image.At((item.left + item.right) / 2, item.top - 3);
        // The picture holds the frame around the client area.
        RECT client{};
        GetClientRect(r.popup, &client);
        // Half the difference between the picture's width and the client width is the frame on one
        // side. Item rectangles are in client coordinates and need this offset to address the
        // picture.
        const int frame = (image.width - client.right) / 2;
        for (int y = opener.top; y < opener.bottom; ++y)
            for (int x = opener.right - 16; x < opener.right; ++x)
                arrowPixels += image.At(x + frame, y + frame) != RGB(255, 0, 0);
        // The same strip of an item without a sub-menu serves as the control. It must be wholly
        // red, or the other count could come from a wrong offset and not from the arrow.
        for (int y = item.top; y < item.bottom; ++y)
            for (int x = item.right - 16; x < item.right; ++x)
                arrowlessPixels += image.At(x + frame, y + frame) != RGB(255, 0, 0);
        return 2;
    });
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 2);
    // Three of the four items are owner-drawn. The plain one is measured by the menu itself, so
    // entry 0 is position 1, entry 1 the separator and entry 2 the item with the sub-menu.
    ASSERT_EQ(measured.size(), 3u);
    EXPECT_EQ(measured[1].itemData, 0x79u);
    EXPECT_EQ(separator.bottom - separator.top, 30);
    EXPECT_GT(arrowPixels, 0);
    EXPECT_EQ(arrowlessPixels, 0);
    EXPECT_EQ(measured[0].CtlType, static_cast<UINT>(ODT_MENU));
    EXPECT_EQ(measured[0].itemID, 2u);
    EXPECT_EQ(measured[0].itemData, 0x77u);
    EXPECT_EQ(item.bottom - item.top, 30);
    // At least, not exactly: the width is shared by all items, and the menu may add room of its
    // own to what the owner asked for.
    EXPECT_GE(item.right - item.left, 120);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].CtlType, static_cast<UINT>(ODT_MENU));
    EXPECT_EQ(drawn[0].itemID, 2u);
    EXPECT_EQ(drawn[0].itemData, 0x77u);
    // For menus this field carries the menu's handle and not a window, which is how an owner tells
    // which menu an item belongs to.
    EXPECT_EQ(drawn[0].hwndItem, reinterpret_cast<HWND>(menu));
    EXPECT_EQ(inside, RGB(255, 0, 0));
    EXPECT_NE(above, RGB(255, 0, 0)); // the plain item above is the layer's own
    DestroyMenu(menu);
}

// An item's own picture (MIIM_BITMAP) shows in the check column: a 32-bit
// one by its alpha (its transparent border the menu's colour, its opaque
// middle its own), a 24-bit one as it is; a checked item shows its check mark
// instead, an item without a picture nothing there.
TEST_F(PopupMenus, drawTheItemsOwnPicturesInTheCheckColumn)
{
    // Makes a 16 by 16 bitmap in one colour, given as 0xRRGGBB with red in the high byte, the
    // reverse of a COLORREF. With a border only x and y from 4 to 11 are filled, which is 8 by 8
    // or 64 pixels.
    const auto picture = [](int bits, DWORD colour, bool border) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = 16;
        // A negative height puts the top row first in memory, so row y starts at y times the
        // stride.
        info.bmiHeader.biHeight = -16;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<WORD>(bits);
        info.bmiHeader.biCompression = BI_RGB;
        void* data = nullptr;
        HBITMAP made = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &data, nullptr, 0);
        // Rows of a DIB are padded to whole 32-bit units: 16 pixels take 64 bytes at 32 bits, and
        // (384 + 31) / 32 = 12 units or 48 bytes at 24 bits.
        const int stride = ((16 * bits + 31) / 32) * 4;
        auto* bytes = static_cast<BYTE*>(data);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const bool inside = !border || (x >= 4 && x < 12 && y >= 4 && y < 12);
                BYTE* px = bytes + y * stride + x * (bits / 8);
                // Premultiplied BGRA; the border fully transparent.
                px[0] = inside ? BYTE(colour) : 0;
                px[1] = inside ? BYTE(colour >> 8) : 0;
                px[2] = inside ? BYTE(colour >> 16) : 0;
                // A 24-bit pixel has no fourth byte. Writing one would spoil the next pixel, and
                // for the very last pixel it would land beyond the bitmap.
                if (bits == 32)
                    px[3] = inside ? 255 : 0;
            }
        return made;
    };
    HBITMAP red = picture(32, 0xFF0000, /*border=*/true), green = picture(24, 0x00FF00, /*border=*/false);
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, u"red");
    AppendMenuW(menu, MF_STRING, 2, u"green");
    AppendMenuW(menu, MF_STRING, 3, u"none");
    AppendMenuW(menu, MF_STRING | MF_CHECKED, 4, u"checked");
    // Position 2 is left out as the item without a picture. Position 3 is the checked item and
    // gets the red picture too, so that picture and check mark compete for the same place.
    for (const auto& [position, bitmap] : {std::pair{0u, red}, std::pair{1u, green}, std::pair{3u, red}})
    {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_BITMAP;
        info.hbmpItem = bitmap;
        ASSERT_TRUE(SetMenuItemInfoW(menu, position, TRUE, &info));
    }
    std::vector<RECT> items(4);
    win::test::Image image;
    int frame = 0;
    // The popup exists only during this call, so rectangles, picture and frame width are copied
    // out and examined afterwards. Returning 0 cancels the menu, as no choice is needed.
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(win::GetPopupItemRect(r.popup, static_cast<UINT>(i), &items[static_cast<size_t>(i)]));
        image = win::test::RenderWindow(r.popup);
        RECT client{};
        GetClientRect(r.popup, &client);
        frame = (image.width - client.right) / 2;
        return 0;
    });
    TrackPopupMenu(menu, TPM_RETURNCMD, 100, 100, 0, owner, nullptr);
    // Stops the test if the answerer never ran, because the image would then be empty and the
    // pixel reads below would have nothing to read.
    ASSERT_GT(image.width, 0);
    std::filesystem::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    EXPECT_TRUE(win::test::SavePng(image, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/menu-item-pictures.png"));
    // The check column is 20 pixels: a 16-pixel picture from 2 in, centred upright.
    const auto at = [&](int item, int x, int y) {
        const RECT& r = items[static_cast<size_t>(item)];
        // Centres the 16 rows in the item: one 20 pixels high would have its picture start 2 below
        // the top.
        const int top = r.top + (r.bottom - r.top - 16) / 2;
        return image.At(frame + r.left + 2 + x, frame + top + y);
    };
    const auto count = [&](int item, COLORREF colour) {
        int n = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                n += at(item, x, y) == colour;
        return n;
    };
    const COLORREF background = GetSysColor(COLOR_MENU);
    EXPECT_EQ(at(0, 8, 8), RGB(255, 0, 0));
    // Only exact matches are counted, so 64 means that the filled 8 by 8 middle was neither scaled
    // nor blended at its edges.
    EXPECT_EQ(count(0, RGB(255, 0, 0)), 64) << "the opaque middle, whole";
    EXPECT_EQ(at(0, 1, 1), background) << "the transparent border";
    EXPECT_EQ(count(1, RGB(0, 255, 0)), 256);
    EXPECT_EQ(count(2, background), 256);
    EXPECT_EQ(count(3, RGB(255, 0, 0)), 0) << "the check mark instead";
    // Some pixels must differ from the background, which shows that the check mark was drawn and
    // the column not just left empty.
    EXPECT_LT(count(3, background), 256);
    DestroyMenu(menu);
    // The test made the bitmaps and has to delete them, which it does only after the menu that
    // refers to them is gone.
    DeleteObject(red);
    DeleteObject(green);
}

TEST_F(PopupMenus, letTheOwnerUpdateItemsBeforeTheyShow)
{
    // The owner's WM_INITMENUPOPUP handler enables Paste; it can then be chosen.
    Reactions().push_back([&](HWND h, UINT msg, WPARAM w, LPARAM, LRESULT&) {
        // The first parameter of the message is the menu about to open. The reaction returns
        // false, so the message still gets its usual handling after the item is enabled.
        if (h == owner && msg == WM_INITMENUPOPUP)
            EnableMenuItem(reinterpret_cast<HMENU>(w), 21, MF_BYCOMMAND | MF_ENABLED);
        return false;
    });
    // Down, Down, Return leads past the separator to Paste. With Paste grayed the same keys choose
    // nothing, so the result 21 depends on the owner's change taking effect in time.
    win::SetPopupMenuAnswerer([](const win::PopupMenuRequest&) {
        win::test::KeyDown(VK_DOWN);
        win::test::KeyDown(VK_DOWN);
        win::test::KeyDown(VK_RETURN);
        return win::kPopupMenuRunLoop;
    });
    EXPECT_EQ(TrackPopupMenu(s.edit, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 21);
}

TEST_F(PopupMenus, belongToTopLevelWindowsOnly)
{
    HWND child = Make(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, owner, 5);
    EXPECT_EQ(GetMenu(owner), nullptr);
    EXPECT_TRUE(SetMenu(owner, s.top));
    EXPECT_EQ(GetMenu(owner), s.top);
    EXPECT_TRUE(DrawMenuBar(owner));
    // For a child window the menu slot of its creation holds its control id, here 5, so it cannot
    // take a menu bar.
    EXPECT_FALSE(SetMenu(child, s.top));
    EXPECT_FALSE(SetMenu(owner, reinterpret_cast<HMENU>(0x5)));
    // Detaching gives the menu back to the fixture. A window destroys the menu still attached to
    // it, and the fixture would then destroy the same one again.
    EXPECT_TRUE(SetMenu(owner, nullptr));
    EXPECT_EQ(GetMenu(owner), nullptr);
    EXPECT_FALSE(DrawMenuBar(owner));
}

TEST_F(PopupMenus, askTheOwnerForACharacterNoItemTextHas)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, u"&Plain");
    AppendMenuW(menu, MF_OWNERDRAW, 2, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(0x77)));
    AppendMenuW(menu, MF_OWNERDRAW, 3, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(0x78)));
    // The owner's answer has an item position in its low word and the action in its high word.
    // Position 2 is the third item, so the result is its command, 3, while position 9 lies past
    // the end of this three-item menu.
    struct Case
    {
        char16_t typed;
        LRESULT answer;
        UINT expected;
    } cases[] = {
        {u'p', 0, 1},                            // the item's own mnemonic, no question
        {u'x', MAKELRESULT(2, MNC_EXECUTE), 3},  // the owner names the third item
        {u'y', MAKELRESULT(1, MNC_CLOSE), 0},    // the owner closes the menu
        {u'z', MAKELRESULT(0, MNC_IGNORE), 0},   // ignored: the loop runs out and cancels
        {u'w', MAKELRESULT(9, MNC_EXECUTE), 0},  // no such item: ignored
    };
    for (const auto& c : cases)
    {
        std::vector<WPARAM> asked;
        // The reaction of the previous round refers to that round's list and case by reference, so
        // it must go before the next menu can send a message.
        Reactions().clear();
        Reactions().push_back([&](HWND h, UINT msg, WPARAM w, LPARAM l, LRESULT& r) {
            if (h != owner || msg != WM_MENUCHAR)
                return false;
            EXPECT_EQ(reinterpret_cast<HMENU>(l), menu);
            asked.push_back(w);
            r = c.answer;
            return true;
        });
        win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest&) {
            win::test::Type(std::u16string(1, c.typed));
            return win::kPopupMenuRunLoop;
        });
        EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 60, 60, 0, owner, nullptr), c.expected)
            << static_cast<char>(c.typed);
        if (c.typed == u'p')
            EXPECT_TRUE(asked.empty());
        else
        {
            // One character leads to one question, even when the answer is to ignore it or names
            // an item that does not exist.
            ASSERT_EQ(asked.size(), 1u);
            // The high word tells the owner which kind of menu asks, here a popup, and the low
            // word holds the character typed.
            EXPECT_EQ(HIWORD(asked[0]), static_cast<WORD>(MF_POPUP));
            EXPECT_EQ(LOWORD(asked[0]), static_cast<WORD>(c.typed));
        }
    }
    DestroyMenu(menu);
}

// ---- the menu loop's notifications, hooks, ending and placement -------------------------------

namespace
{
// One WM_MENUSELECT as the owner received it, copied so that the order of the messages can be
// checked after the menu is gone.
struct Selection
{
    // The command id, or the position if the item opens a sub-menu.
    UINT item;
    UINT flags;
    HMENU menu;
    bool hilited; // the item carried MF_HILITE in its menu when told
};

// A hook procedure is a plain function and cannot capture a test's variables, so what it records
// lives in this shared list. A test has to clear it before use.
std::vector<MSG>& Filtered()
{
    static std::vector<MSG> messages;
    return messages;
}
// These two switches steer the hook from outside. They outlast a single test, so whoever sets them
// has to put them back.
UINT swallowedKey = 0;
bool swallowSelections = false;

// Records each message of a menu loop and then decides whether to swallow it: a nonzero result
// keeps it from the menu. Recording comes first, so swallowed messages are in the list as well.
LRESULT RecordingFilter(int code, WPARAM, LPARAM lParam)
{
    const MSG& m = *reinterpret_cast<const MSG*>(lParam);
    if (code != MSGF_MENU)
        return 0;
    Filtered().push_back(m);
    if (m.message == WM_MENUSELECT)
        return swallowSelections ? 1 : 0;
    return m.message == WM_KEYDOWN && m.wParam == swallowedKey ? 1 : 0;
}

// The answerer queues keys for the loop to run on.
win::PopupMenuAnswerer Keys(std::vector<int> keys)
{
    // The keys are captured by value, because the parameter is gone by the time the menu calls the
    // answerer.
    return [keys](const win::PopupMenuRequest&) {
        for (int k : keys)
        {
            win::test::KeyDown(k);
            win::test::KeyUp(k);
        }
        return win::kPopupMenuRunLoop;
    };
}
} // namespace

TEST_F(PopupMenus, tellTheOwnerOfTheHighlightedItemWhichCarriesTheHiliteState)
{
    std::vector<Selection> told;
    HMENU edit = s.edit;
    Reactions().push_back([&](HWND h, UINT msg, WPARAM w, LPARAM l, LRESULT&) {
        if (h == owner && msg == WM_MENUSELECT)
        {
            const UINT item = LOWORD(w);
            // An item that opens a sub-menu is reported by position and others by command, so the
            // query has to switch with MF_POPUP. The closing message has no menu and must not be
            // queried.
            const bool hilited = l && HIWORD(w) != MF_MENUCLOSED &&
                                 (GetMenuState(reinterpret_cast<HMENU>(l), item,
                                               (HIWORD(w) & MF_POPUP) ? MF_BYPOSITION : MF_BYCOMMAND) &
                                  MF_HILITE);
            told.push_back({item, HIWORD(w), reinterpret_cast<HMENU>(l), hilited});
        }
        return false;
    });
    win::SetPopupMenuAnswerer(Keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_ESCAPE}));
    EXPECT_EQ(TrackPopupMenu(s.edit, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 0);
    // Three Down keys give three selections, and Escape ends the menu with the fourth message.
    ASSERT_EQ(told.size(), 4u);
    // Copy, Paste (grayed), View (a sub-menu, by position), then the end.
    EXPECT_EQ(told[0].item, 20u);
    EXPECT_EQ(told[0].flags, static_cast<UINT>(MF_HILITE));
    EXPECT_EQ(told[0].menu, edit);
    EXPECT_TRUE(told[0].hilited);
    EXPECT_EQ(told[1].item, 21u);
    EXPECT_EQ(told[1].flags, static_cast<UINT>(MF_HILITE | MF_GRAYED));
    // Position 3 in Edit, after Copy, the separator and Paste, and not a command id.
    EXPECT_EQ(told[2].item, 3u);
    EXPECT_EQ(told[2].flags, static_cast<UINT>(MF_HILITE | MF_POPUP));
    EXPECT_TRUE(told[2].hilited);
    EXPECT_EQ(told[3].flags, static_cast<UINT>(MF_MENUCLOSED));
    EXPECT_EQ(told[3].menu, nullptr);
    // Nothing keeps the highlight once the menu is gone.
    EXPECT_EQ(GetMenuState(s.edit, 20, MF_BYCOMMAND) & MF_HILITE, 0u);
    EXPECT_EQ(GetMenuState(s.edit, 3, MF_BYPOSITION) & MF_HILITE, 0u);
}

TEST_F(PopupMenus, handTheirMessagesToTheThreadsFilterHooksFirst)
{
    HHOOK hook = SetWindowsHookExW(WH_MSGFILTER, RecordingFilter, nullptr, 0);
    ASSERT_NE(hook, nullptr);
    Filtered().clear();
    swallowedKey = VK_RETURN;
    POINT pointer{};
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        RECT item{};
        win::GetPopupItemRect(r.popup, 3, &item);
        // Kept outside the answerer because the recorded mouse message is compared with this point
        // once the popup no longer exists.
        pointer = win::test::ScreenPoint(r.popup, item.left + 5, item.top + 3);
        win::test::MouseMove(pointer);
        for (int k : {VK_UP, VK_UP, VK_UP, VK_RETURN})
        {
            win::test::KeyDown(k);
            win::test::KeyUp(k);
        }
        return win::kPopupMenuRunLoop;
    });
    // Enter swallowed: nothing is chosen before the input runs out.
    EXPECT_EQ(TrackPopupMenu(s.edit, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 0);
    bool sawMove = false, sawReturn = false, sawSelection = false;
    for (const MSG& m : Filtered())
    {
        if (m.message == WM_MOUSEMOVE)
        {
            // The point in screen coordinates.
            EXPECT_EQ(GET_X_LPARAM(m.lParam), pointer.x);
            EXPECT_EQ(GET_Y_LPARAM(m.lParam), pointer.y);
            sawMove = true;
        }
        // The key was swallowed, yet it has to show up here, which proves that the hook saw it
        // before the menu could act on it.
        sawReturn |= m.message == WM_KEYDOWN && m.wParam == VK_RETURN;
        sawSelection |= m.message == WM_MENUSELECT && reinterpret_cast<HMENU>(m.lParam) == s.edit;
    }
    EXPECT_TRUE(sawMove);
    EXPECT_TRUE(sawReturn);
    EXPECT_TRUE(sawSelection);
    // In this run the hook lets selections pass, so the owner hears of them too. This is the
    // counterpart to the run below.
    EXPECT_GT(Count(owner, WM_MENUSELECT), 1);
    // Without the hook, Enter chooses Copy (Up three times from View).
    swallowSelections = true;
    Log().clear();
    // No key is held back from here on. The hook itself stays installed and now swallows the
    // selections instead, while Return gets through and chooses Copy.
    swallowedKey = 0;
    win::SetPopupMenuAnswerer(Keys({VK_DOWN, VK_RETURN}));
    EXPECT_EQ(TrackPopupMenu(s.edit, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 20);
    // Swallowed selections never reach the owner; the end still does.
    EXPECT_EQ(Count(owner, WM_MENUSELECT), 1);
    // The switch is shared by the whole program, so it is reset before a later test can install
    // the hook again.
    swallowSelections = false;
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
}

TEST_F(PopupMenus, endWhenAWindowOfTheThreadCancelsItsMode)
{
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest&) {
        // Posted ahead of the keys, so the loop meets it first and has ended before Return could
        // choose Copy.
        PostMessageW(owner, WM_CANCELMODE, 0, 0);
        win::test::KeyDown(VK_DOWN);
        win::test::KeyDown(VK_RETURN);
        return win::kPopupMenuRunLoop;
    });
    EXPECT_EQ(TrackPopupMenu(s.edit, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 0);
    // The same keys without it choose Copy.
    win::SetPopupMenuAnswerer(Keys({VK_DOWN, VK_RETURN}));
    EXPECT_EQ(TrackPopupMenu(s.edit, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 20);
}

TEST_F(PopupMenus, keepOutOfTheExclusionRectangleAndHaveAThreePixelFrame)
{
    struct Case
    {
        UINT flags;
        RECT exclude;
        bool below;   // placed below the rectangle (else to its right)
    };
    // The asked point (100, 100) lies inside the rectangle, so the popup has to move. With
    // TPM_VERTICAL it keeps left 100 and goes down to top 130; without it, it keeps top 100 and
    // goes right to left 220.
    const Case cases[] = {{TPM_VERTICAL, {90, 90, 220, 130}, true}, {0, {90, 90, 220, 130}, false}};
    for (const Case& c : cases)
    {
        RECT placed{}, client{};
        win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
            GetWindowRect(r.popup, &placed);
            GetClientRect(r.popup, &client);
            return 0;
        });
        TPMPARAMS params{sizeof(TPMPARAMS), c.exclude};
        TrackPopupMenuEx(s.edit, TPM_RETURNCMD | c.flags, 100, 100, owner, &params);
        if (c.below)
        {
            EXPECT_EQ(placed.top, c.exclude.bottom);
            EXPECT_EQ(placed.left, 100);
        }
        else
        {
            EXPECT_EQ(placed.left, c.exclude.right);
            EXPECT_EQ(placed.top, 100);
        }
        // Three pixels of frame on either side make the window 6 wider, and in the next check 6
        // higher, than its client area.
        EXPECT_EQ(placed.right - placed.left, client.right + 6);
        EXPECT_EQ(placed.bottom - placed.top, client.bottom + 6);
    }
    // Away from the rectangle the point stays.
    RECT placed{};
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        GetWindowRect(r.popup, &placed);
        return 0;
    });
    TPMPARAMS far{sizeof(TPMPARAMS), {0, 0, 10, 10}};
    TrackPopupMenuEx(s.edit, TPM_RETURNCMD | TPM_VERTICAL, 100, 100, owner, &far);
    EXPECT_EQ(placed.top, 100);
}

TEST_F(PopupMenus, printThroughWmPrintAsTheyShow)
{
    win::test::Image shown, printed;
    win::SetPopupMenuAnswerer([&](const win::PopupMenuRequest& r) {
        shown = win::test::RenderWindow(r.popup);
        RECT w{};
        GetWindowRect(r.popup, &w);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // Made from the screen's context, since a fresh memory context holds a one-pixel
        // monochrome bitmap and would give a black and white one. The size is that of the whole
        // window, because the frame is printed too.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, w.right - w.left, w.bottom - w.top);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        SendMessageW(r.popup, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CLIENT);
        // The bitmap has to leave the context before it is read and deleted, as one that is still
        // selected cannot be deleted.
        SelectObject(dc, old);
        printed = win::test::ReadBitmap(bitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
        return 0;
    });
    TrackPopupMenu(s.edit, TPM_RETURNCMD, 100, 100, 0, owner, nullptr);
    // Equal sizes are required first, so the loop over the shown picture never reads outside the
    // printed one.
    ASSERT_EQ(printed.width, shown.width);
    ASSERT_EQ(printed.height, shown.height);
    int differing = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            differing += printed.At(x, y) != shown.At(x, y);
    EXPECT_EQ(differing, 0);
    // The frame is the raised edge of three pixels around the items.
    EXPECT_NE(shown.At(1, shown.height / 2), GetSysColor(COLOR_MENU));
}

// ---- the keyboard's way to the menu -----------------------------------------------------------

TEST_F(PopupMenus, altF10AndAltWithALetterAskTheTopLevelWindowForItsMenu)
{
    HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, owner, 5);
    SetActiveWindow(owner);
    // The focus is in the child, so the keys arrive there and the request has to find its way up
    // to the top-level window.
    SetFocus(child);
    std::vector<LPARAM> asked;
    Reactions().push_back([&](HWND h, UINT msg, WPARAM w, LPARAM l, LRESULT&) {
        // The low four bits of the system command are used by the system itself and must be masked
        // off before comparing. The other parameter is the letter typed, or 0 when no letter came
        // with it.
        if (h == owner && msg == WM_SYSCOMMAND && (w & 0xFFF0) == SC_KEYMENU)
            asked.push_back(l);
        return false;
    });
    // Presses the keys in order and releases them in reverse, as a hand would: for Alt with V the
    // letter goes up first and Alt last, so the release of Alt is seen after the letter was used.
    auto press = [](std::vector<int> downs) {
        for (int k : downs)
            win::test::KeyDown(k);
        for (auto k = downs.rbegin(); k != downs.rend(); ++k)
            win::test::KeyUp(*k);
        win::test::PumpUntilIdle();
    };
    press({VK_MENU});
    EXPECT_EQ(asked, std::vector<LPARAM>{0});
    press({VK_F10});
    EXPECT_EQ(asked, (std::vector<LPARAM>{0, 0}));
    // Alt with a letter asks with the letter, and its release asks nothing more.
    press({VK_MENU, 'V'});
    EXPECT_EQ(asked, (std::vector<LPARAM>{0, 0, u'v'}));
    // Alt with a key a shortcut takes (its messages never reach the window's
    // default handling): the release asks for no menu either.
    Reactions().push_back([&](HWND h, UINT msg, WPARAM w, LPARAM, LRESULT& result) {
        // The key message carries the key code 'D' and the character message the lower-case 'd',
        // so both forms are tested.
        const bool shortcut = h == child && (msg == WM_SYSKEYDOWN || msg == WM_SYSCHAR) && (w == 'D' || w == 'd');
        if (shortcut)
            result = 0;
        return shortcut;
    });
    press({VK_MENU, 'D'});
    EXPECT_EQ(asked, (std::vector<LPARAM>{0, 0, u'v'}));
    // A plain Alt must work again, which shows that the combination taken by the shortcut leaves
    // nothing behind.
    press({VK_MENU});
    EXPECT_EQ(asked, (std::vector<LPARAM>{0, 0, u'v', 0})) << "Alt alone again";
}

TEST(AMenu, findsSeparatorsAndSubMenuItemsByTheirIdsWhenNothingElseHasThem)
{
    Sample s;
    // Command 0: the separator of Edit.
    EXPECT_EQ(GetMenuState(s.top, 0, MF_BYCOMMAND), static_cast<UINT>(MF_SEPARATOR));
    // The View item by its id, the sub-menu's handle.
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_SUBMENU;
    // The id of an item with a sub-menu is the handle it was added with, cut to 32 bits, so the
    // lookup has to cut it in the same way.
    ASSERT_TRUE(GetMenuItemInfoW(s.top, static_cast<UINT>(reinterpret_cast<UINT_PTR>(s.view)), FALSE, &info));
    EXPECT_EQ(info.hSubMenu, s.view);
    // A command inside the sub-menu is still found there first.
    EXPECT_EQ(GetMenuState(s.top, 30, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
}
