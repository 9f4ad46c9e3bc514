// The property list in this process with a frame of the test's own and its
// own options store (a private registry): the splitter pulled back to the
// width less 20 and the width stored per list kind, collapsed rows out of
// the counts and the keys, saved states that only collapse, Copy All's
// bytes, tips only for cut texts, and the wheel ending an open edit.
#include "ScratchFolder.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/PropertiesOptions.h"
#include "Products/Lumio/properties/PropertyList.h"

#include <gtest/gtest.h>

namespace property_list_test
{
std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }
namespace input = win::test::input;

HINSTANCE ProgramTexts()
{
    static const HINSTANCE module = win::LoadResourceModule(LUMIO_PROPERTIES_RESOURCES);
    return module;
}

// The list with its tip test in reach.
class TestList : public lumio::CPropertyList
{
public:
    using CPropertyList::CPropertyList;
    using CPropertyList::OnToolHitTest;
};

class ThePropertyList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        SelectColorScheme(kColorSchemeLight);
        ASSERT_NE(ProgramTexts(), nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(ProgramTexts());
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        // Each test starts from the defaults.
        {
            auto handle = store->GetPropertiesOptions();
            auto options = handle.Lock();
            options->SetDefaults();
            options->Save();
        }
        frame = std::make_unique<CLumioFrame>(FrameKind::Browser, store.get());
        ASSERT_TRUE(frame->Create());
        ::ShowWindow(frame->GetSafeHwnd(), SW_SHOW);
    }
    void TearDown() override
    {
        list.reset();
        frame.reset();
        store.reset();
        AfxSetResourceHandle(previous);
    }
    // A list of the IPTC kind, `width` wide, with a frame of its own.
    void Make(int width, int height, int group = lumio::CPropertyList::kIptcGroup)
    {
        list = std::make_unique<TestList>(lumio::CPropertyList::Options{.host = frame.get(), .pageGroup = group});
        ASSERT_TRUE(list->Create(nullptr, u"Control", WS_CHILD | WS_VISIBLE, RECT{0, 0, width, height},
                                 CWnd::FromHandle(frame->GetSafeHwnd()), 1));
    }
    // Two groups: a header with two one-line rows, a header with a three-line row.
    void FillTwoGroups()
    {
        auto* first = new CPropertyListItemHeader(u"Caption", 0);
        list->GetRows().Add(first);
        list->GetRows().Add(new CPropertyListItem(first, 372, u"Headline of the picture", u"Harbour at dawn",
                                                  /*editable=*/1, /*numericOnly=*/0, 21, /*maxLength=*/0));
        list->GetRows().Add(new CPropertyListItem(first, 377, u"Writer", u"Ann", /*editable=*/0, /*numericOnly=*/0, 21,
                                                  /*maxLength=*/0));
        auto* second = new CPropertyListItemHeader(u"Keywords", 1);
        list->GetRows().Add(second);
        list->GetRows().Add(new CPropertyListItemMultiline(second, 21, 358, u"Keywords", u"sea, sky", /*editable=*/0,
                                                           /*multiValue=*/1, /*maxLength=*/0));
    }
    int StoredWidth(int kind)
    {
        // A store of its own reads the registry again.
        COptions fresh{CString(kProductKeyPath)};
        auto handle = fresh.GetPropertiesOptions();
        return handle.Lock()->GetLabelWidth(kind);
    }
    std::vector<CPropertiesOptions::GroupState> StoredStates(int kind)
    {
        COptions fresh{CString(kProductKeyPath)};
        auto handle = fresh.GetPropertiesOptions();
        std::vector<CPropertiesOptions::GroupState> states;
        handle.Lock()->GetGroupStates(states, kind);
        return states;
    }

    std::unique_ptr<COptions> store;
    std::unique_ptr<CLumioFrame> frame;
    std::unique_ptr<TestList> list;
    HINSTANCE previous = nullptr;
};

TEST_F(ThePropertyList, pullsItsSplitterBackToTheWidthLessTwentyAndStoresTheWidthTheUserSetPerListKind)
{
    Make(120, 200);
    FillTwoGroups();
    list->GetRows().GetAt(1)->SetValueText(u"a long headline that is cut at the edge of the list");
    list->Refresh();
    win::test::PumpUntilIdle();
    // The labels alone are wider than the list allows: the paint pulls the splitter back.
    RECT client{};
    list->GetClientRect(&client);
    EXPECT_EQ(list->GetLabelWidth(), client.right - 20);
    EXPECT_FALSE(list->IsLabelWidthFixed());
    // Dragged 30 pixels to the left by the user, from its band.
    const int from = list->GetLabelWidth() + 3;
    ASSERT_TRUE(input::MouseDrag(list->GetSafeHwnd(), POINT{from, 8}, POINT{from - 30, 8}));
    win::test::PumpUntilIdle();
    EXPECT_TRUE(list->IsLabelWidthFixed());
    const int dragged = list->GetLabelWidth();
    EXPECT_EQ(dragged, client.right - 20 - 30);
    // Stored when the list goes, under its kind only; the next list of the kind starts with it.
    list.reset();
    EXPECT_EQ(StoredWidth(lumio::CPropertyList::kIptcGroup), dragged);
    EXPECT_EQ(StoredWidth(lumio::CPropertyList::kExifGroup), 0);
    Make(300, 200);
    EXPECT_EQ(list->GetLabelWidth(), dragged);
    EXPECT_TRUE(list->IsLabelWidthFixed());
    // A list the user never sized stores nothing.
    list.reset();
    Make(300, 200, lumio::CPropertyList::kExifGroup);
    list.reset();
    EXPECT_EQ(StoredWidth(lumio::CPropertyList::kExifGroup), 0);
}

TEST_F(ThePropertyList, leavesCollapsedRowsOutOfItsCountAndItsKeysAndStoresTheGroupsState)
{
    Make(300, 200);
    FillTwoGroups();
    list->Refresh();
    win::test::PumpUntilIdle();
    EXPECT_EQ(list->GetTotalRows(), 1 + 1 + 1 + 1 + 3);
    // A click on the first header collapses it.
    ASSERT_TRUE(input::MouseClick(list->GetSafeHwnd(), POINT{40, list->GetRowHeight() / 2}));
    win::test::PumpUntilIdle();
    ASSERT_TRUE(list->GetRows().GetAt(0)->IsCollapsed());
    EXPECT_EQ(list->GetTotalRows(), 1 + 1 + 3);
    const auto states = StoredStates(lumio::CPropertyList::kIptcGroup);
    ASSERT_EQ(states.size(), 6u);
    EXPECT_EQ(states[0].groupId, 0);
    EXPECT_EQ(states[0].state, 1);
    EXPECT_EQ(states[1].state, 0);
    // Keys step over the hidden rows; Home still takes row 0; End the last row shown.
    list->SetFocus();
    struct Step
    {
        int key;
        int current;
    } steps[] = {{VK_HOME, 0}, {VK_DOWN, 3}, {VK_DOWN, 4}, {VK_UP, 3}, {VK_UP, 0}, {VK_END, 4}, {VK_HOME, 0},
                 {VK_RIGHT, 0}, {VK_DOWN, 1}};
    for (const Step& s : steps)
    {
        ASSERT_TRUE(input::KeyClick(list->GetSafeHwnd(), s.key));
        win::test::PumpUntilIdle();
        EXPECT_EQ(list->GetCurrentRow(), s.current) << "key " << s.key;
    }
    // Right on the collapsed header expanded it; the rows count again.
    EXPECT_FALSE(list->GetRows().GetAt(0)->IsCollapsed());
    EXPECT_EQ(list->GetTotalRows(), 7);
    EXPECT_EQ(StoredStates(lumio::CPropertyList::kIptcGroup)[0].state, 0);
}

TEST_F(ThePropertyList, takesSavedStatesOnlyToCollapse)
{
    {
        auto handle = store->GetPropertiesOptions();
        auto options = handle.Lock();
        std::vector<CPropertiesOptions::GroupState> states;
        options->GetGroupStates(states, lumio::CPropertyList::kIptcGroup);
        states[0].state = 1; // group 0 saved collapsed
        states[1].state = 0; // group 1 saved expanded
        options->SetGroupStates(states, lumio::CPropertyList::kIptcGroup);
        options->Save();
    }
    Make(300, 200);
    FillTwoGroups();
    // Group 1's header is collapsed already: a saved expanded state leaves it so.
    list->GetRows().GetAt(3)->ToggleCollapsed();
    list->ReloadGroupStates();
    list->Refresh();
    EXPECT_TRUE(list->GetRows().GetAt(0)->IsCollapsed());
    EXPECT_TRUE(list->GetRows().GetAt(3)->IsCollapsed());
    EXPECT_EQ(list->GetTotalRows(), 2);
}

TEST_F(ThePropertyList, copiesEveryRowAsAlignedLinesAndShowsTipsOnlyForCutTexts)
{
    Make(300, 200);
    FillTwoGroups();
    list->GetRows().GetAt(0)->ToggleCollapsed(); // rows of collapsed groups are copied too
    list->Refresh();
    // The longest label has 23 characters: each value starts 3 spaces after it.
    const std::string expected = "Caption\r\n"
                                 "   Headline of the picture   Harbour at dawn\r\n"
                                 "   Writer" + std::string(23 - 6 + 3, ' ') + "Ann\r\n"
                                 "Keywords\r\n"
                                 "   Keywords" + std::string(23 - 8 + 3, ' ') + "sea, sky\r\n";
    EXPECT_EQ(N(list->BuildCopyAllText().GetString()), expected);

    list->GetRows().GetAt(0)->ToggleCollapsed();
    list->GetRows().GetAt(1)->SetValueText(u"a headline long enough to be cut at the list's right edge, surely");
    list->Refresh();
    win::test::PumpUntilIdle();
    ASSERT_TRUE(win::test::SavePng(win::test::RenderWindow(list->GetSafeHwnd()),
                                   std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/property-list.png"));
    const int pitch = list->GetRowPitch();
    struct Case
    {
        const char* what;
        POINT at;
        const char* tip; // null: none
    } cases[] = {
        {"a cut value", {list->GetLabelWidth() + 40, pitch + 4}, "a headline long enough to be cut at the list's right edge, surely"},
        {"a value that fits", {list->GetLabelWidth() + 40, 2 * pitch + 4}, nullptr},
        {"a label that fits", {10, 2 * pitch + 4}, nullptr},
        {"a header", {10, 4}, nullptr},
    };
    for (const Case& c : cases)
    {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        const INT_PTR hit = list->OnToolHitTest(CPoint(c.at.x, c.at.y), &tool);
        if (!c.tip)
            EXPECT_EQ(hit, -1) << c.what;
        else
        {
            ASSERT_NE(hit, -1) << c.what;
            EXPECT_EQ(N(tool.lpszText), c.tip) << c.what;
            EXPECT_EQ(tool.hwnd, list->GetSafeHwnd());
        }
    }
    // A label cut by a narrow column tips its whole text.
    list.reset();
    Make(110, 200);
    FillTwoGroups();
    list->Refresh();
    win::test::PumpUntilIdle();
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    ASSERT_NE(list->OnToolHitTest(CPoint(10, list->GetRowPitch() + 4), &tool), -1);
    EXPECT_EQ(N(tool.lpszText), "Headline of the picture");
}

TEST_F(ThePropertyList, scrollsTwoRowsAWheelNotchAndEndsAnOpenEditFirst)
{
    Make(300, 5 * 17);
    for (int i = 0; i < 40; ++i)
        list->GetRows().Add(new CPropertyListItem(nullptr, 372, CString(W("row " + std::to_string(i)).c_str()), u"v",
                                                  /*editable=*/1, /*numericOnly=*/0, 21, /*maxLength=*/0));
    list->Refresh();
    win::test::PumpUntilIdle();
    list->SetFocus();
    // Enter opens the text editor on the current row.
    ASSERT_TRUE(input::KeyClick(list->GetSafeHwnd(), VK_RETURN));
    win::test::PumpUntilIdle();
    ASSERT_EQ(list->GetOpenEditor(), list->GetTextEditor());
    ASSERT_TRUE(input::TypeKeys(list->GetTextEditor()->GetSafeHwnd(), u"typed"));
    win::test::PumpUntilIdle();
    for (int notch = 1; notch <= 3; ++notch)
    {
        ASSERT_TRUE(input::WheelAt(list->GetSafeHwnd(), POINT{50, 20}, -120));
        win::test::PumpUntilIdle();
        EXPECT_EQ(list->GetScrollPosition(), 2 * notch);
        // The edit ended at the first notch and kept its text.
        EXPECT_EQ(list->GetOpenEditor(), nullptr);
    }
    EXPECT_EQ(N(list->GetRows().GetAt(0)->GetValueText().GetString()), "typed");
    ASSERT_TRUE(input::WheelAt(list->GetSafeHwnd(), POINT{50, 20}, 120));
    win::test::PumpUntilIdle();
    EXPECT_EQ(list->GetScrollPosition(), 4);
}
} // namespace property_list_test
