// The field-line picker over the metadata handler's real field table and an
// options store of the test's own: where stored lines start, adding and
// returning fields between the tree and the lines, defaults, moving, the
// line-count editor, OK and Cancel, and the picker the Options pages reach.
#include "BrowseTestSupport.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/metadata/ColumnInfo.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/browse/TilesPickerDialog.h"
#include "Products/Lumio/browse/TilesPickers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace tiles_picker_test {

using namespace browsetest;

namespace
{
using Picker = CTilesPickerDialog;
using Tree = CMultiplePropertyPickerDialogTree;

// Fields the picker never offers.
const std::set<int> kNeverOffered = {16, 23, 25, 29, 30, 32, 33, 34, 35, 36, 37, 38};
constexpr int kPictureGroup = 4;
constexpr int kCaptionGroup = 21;
constexpr int kFileSizeTag = 8;
constexpr int kNameTag = 4;

std::u16string TextOf(HWND window)
{
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

// Runs a script once the dialog is open; the script ends it.
class ScriptedPicker : public Picker
{
public:
    static constexpr UINT kRunScript = WM_APP + 52;
    ScriptedPicker(CDataManager* dm, LockedRefCountPtr<CFileListOptions> options, int list,
                   std::function<void(ScriptedPicker&)> script)
        : Picker(dm, std::move(options), nullptr, list), script(std::move(script))
    {
    }
    BOOL OnInitDialog() override
    {
        Picker::OnInitDialog();
        PostMessage(kRunScript);
        return TRUE;
    }
    std::vector<int> RowTags()
    {
        std::vector<int> out;
        for (int i = 0; i < GetLines().GetItemCount(); ++i)
            out.push_back(GetLines().GetLine(i)->field->GetTag());
        return out;
    }
    std::vector<int> RowCounts()
    {
        std::vector<int> out;
        for (int i = 0; i < GetLines().GetItemCount(); ++i)
            out.push_back(GetLines().GetLine(i)->lineCount);
        return out;
    }
    std::vector<int> SelectedRows()
    {
        std::vector<int> out;
        for (int i = 0; i < GetLines().GetItemCount(); ++i)
            if (GetLines().GetItemState(i, LVIS_SELECTED))
                out.push_back(i);
        return out;
    }
    void SelectRows(const std::vector<int>& rows)
    {
        for (int i = 0; i < GetLines().GetItemCount(); ++i)
            GetLines().SetItemState(i, 0, LVIS_SELECTED);
        for (int row : rows)
            GetLines().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    // A click where the item's state icon stands, just left of its label.
    void ClickStateIcon(HTREEITEM item)
    {
        GetTree().EnsureVisible(item);
        CRect label;
        ASSERT_TRUE(GetTree().GetItemRect(item, &label, TRUE));
        const LPARAM at = MAKELPARAM(label.left - Tree::kStateImageWidth / 2, (label.top + label.bottom) / 2);
        GetTree().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        GetTree().SendMessage(WM_LBUTTONUP, 0, at);
    }
    void Pick(HTREEITEM item)
    {
        ClickStateIcon(item);
        ASSERT_TRUE(GetTree().IsChecked(item));
    }
    void Click(int id)
    {
        SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, id)));
    }
    bool Enabled(int id) { return ::IsWindowEnabled(::GetDlgItem(m_hWnd, id)) != FALSE; }
    // A click on a cell of the lines.
    void ClickCell(int row, int column)
    {
        CRect cell;
        ASSERT_TRUE(GetLines().GetSubItemRect(row, column, LVIR_BOUNDS, cell));
        const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        GetLines().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        GetLines().SendMessage(WM_LBUTTONUP, 0, at);
    }
    void TypeInEditor(const std::u16string& text, int endKey)
    {
        HWND editor = GetLines().GetCountEditor();
        ASSERT_NE(editor, nullptr);
        SendMessageW(editor, EM_SETSEL, 0, -1);
        for (char16_t c : text)
            SendMessageW(editor, WM_CHAR, WPARAM(c), 0);
        SendMessageW(editor, WM_KEYDOWN, WPARAM(endKey), 0);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kRunScript)
        {
            script(*this);
            return 0;
        }
        return Picker::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void(ScriptedPicker&)> script;
};

class AFieldLinePicker : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
    }
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        dm.Initialize();
        handler = dm.GetMetadataHandler();
        ASSERT_NE(handler, nullptr);
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        ResetFeatures();
    }
    void TearDown() override { ResetFeatures(); }

    INT_PTR Run(int list, std::function<void(ScriptedPicker&)> script)
    {
        ScriptedPicker dialog(&dm, store->GetFileListOptions(), list, std::move(script));
        return dialog.DoModal();
    }
    // The option values' accessors of each list.
    struct LineAccess
    {
        void (CFileListOptions::*get)(CTilesInfoTable&) const;
        void (CFileListOptions::*set)(CTilesInfoTable&);
    };
    static LineAccess AccessOf(int list)
    {
        switch (list)
        {
        case Picker::kThumbnails: return {&CFileListOptions::GetThumbsLines, &CFileListOptions::SetThumbsLines};
        case Picker::kTiles: return {&CFileListOptions::GetTilesLines, &CFileListOptions::SetTilesLines};
        default: return {&CFileListOptions::GetInfoTipsLines, &CFileListOptions::SetInfoTipsLines};
        }
    }
    // Stores a list's lines: {tag, count} each, in the tag's own group.
    void Store(int list, const std::vector<std::pair<int, int>>& lines)
    {
        CTilesInfoTable table;
        for (const auto& [tag, count] : lines)
            table.Add(new CTilesInfo(handler->GetTagGroup(tag), tag, count));
        auto held = store->GetFileListOptions().Lock();
        (held.operator->()->*AccessOf(list).set)(table);
    }
    std::vector<std::pair<int, int>> Stored(int list)
    {
        CTilesInfoTable table;
        {
            auto held = store->GetFileListOptions().Lock();
            (held.operator->()->*AccessOf(list).get)(table);
        }
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < table.GetCount(); ++i)
        {
            int32_t tag = 0;
            table.GetAt(i)->GetTag(tag);
            out.emplace_back(tag, table.GetAt(i)->GetCount());
        }
        return out;
    }
    // The fields the picker offers from one group's own tag list.
    std::vector<int> OfferedTags(int group)
    {
        const CMetadataHandler::TagGroup* groups = nullptr;
        int count = 0;
        EXPECT_TRUE(handler->GetGroups(&groups, &count));
        std::vector<int> out;
        for (int tag : groups[group].tags)
            if (!kNeverOffered.count(tag) && handler->GetTagField(tag))
                out.push_back(tag);
        return out;
    }
    bool HasNoTags(int group)
    {
        const CMetadataHandler::TagGroup* groups = nullptr;
        int count = 0;
        EXPECT_TRUE(handler->GetGroups(&groups, &count));
        return groups[group].tags.empty();
    }
    std::vector<int> ChildGroups(int group)
    {
        const CMetadataHandler::TagGroup* groups = nullptr;
        int count = 0;
        EXPECT_TRUE(handler->GetGroups(&groups, &count));
        return groups[group].children;
    }
    std::u16string GroupName(int group)
    {
        CWideString name;
        handler->GetGroupName(group, name);
        return name.GetText() ? std::u16string(name.GetText()) : std::u16string();
    }
    std::u16string FieldName(int tag) { return handler->GetTagField(tag)->GetDisplayName().GetText(); }

    PrivateRegistry registry;
    ProgramTexts programTexts;
    CDataManager dm{u"", 0};
    CMetadataHandler* handler = nullptr;
    std::unique_ptr<COptions> store;
};
} // namespace

TEST_F(AFieldLinePicker, startsWithTheStoredLinesInTheirOrderAndKeepsThemOutOfTheTree)
{
    ASSERT_GE(handler->GetTagGroup(kFileSizeTag), 1);
    ASSERT_GE(handler->GetTagGroup(kNameTag), 1);
    Store(Picker::kThumbnails, {{kFileSizeTag, 2}, {kNameTag, 1}});
    Run(Picker::kThumbnails, [&](ScriptedPicker& d) {
        EXPECT_EQ(d.RowTags(), (std::vector<int>{kFileSizeTag, kNameTag}));
        EXPECT_EQ(d.RowCounts(), (std::vector<int>{2, 1}));
        EXPECT_EQ(std::u16string(d.GetLines().GetItemText(0, 0).GetString()),
                  GroupName(handler->GetTagGroup(kFileSizeTag)) + u": " + FieldName(kFileSizeTag));
        EXPECT_EQ(std::u16string(d.GetLines().GetItemText(0, 1).GetString()), u"2");
        EXPECT_EQ(d.FindFieldItem(kFileSizeTag), nullptr);
        EXPECT_EQ(d.FindFieldItem(kNameTag), nullptr);
        // Every offered field of the name's group is in the tree but these.
        for (int tag : OfferedTags(handler->GetTagGroup(kNameTag)))
            EXPECT_EQ(d.FindFieldItem(tag) == nullptr, tag == kFileSizeTag || tag == kNameTag) << tag;
        // Never-offered fields stand nowhere.
        for (int tag : kNeverOffered)
            EXPECT_EQ(d.FindFieldItem(tag), nullptr) << tag;
        EXPECT_NE(d.FindFieldItem(28), nullptr);
        EXPECT_FALSE(d.Enabled(Picker::kAddButton));
        EXPECT_FALSE(d.Enabled(Picker::kRemoveButton));
        EXPECT_EQ(TextOf(d.GetSafeHwnd()), u"Thumbnail Text Lines");
        d.Click(IDCANCEL);
    });
}

TEST_F(AFieldLinePicker, withoutEditingDoesNotOfferFieldTwentyEight)
{
    SetFeatureAvailable(3, 0);
    Run(Picker::kTiles, [&](ScriptedPicker& d) {
        EXPECT_EQ(d.FindFieldItem(28), nullptr);
        d.Click(IDCANCEL);
    });
}

TEST_F(AFieldLinePicker, removingALinePutsItsFieldBackUnderItsGroupAndSelectsTheNextRow)
{
    const int group = handler->GetTagGroup(kFileSizeTag);
    Store(Picker::kThumbnails, {{kNameTag, 1}, {kFileSizeTag, 3}, {20, 1}});
    const INT_PTR result = Run(Picker::kThumbnails, [&](ScriptedPicker& d) {
        d.SelectRows({1});
        EXPECT_TRUE(d.Enabled(Picker::kRemoveButton));
        d.Click(Picker::kRemoveButton);
        EXPECT_EQ(d.RowTags(), (std::vector<int>{kNameTag, 20}));
        EXPECT_EQ(d.SelectedRows(), std::vector<int>{1});
        HTREEITEM back = d.FindFieldItem(kFileSizeTag);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(d.GetTree().GetParentItem(back), d.FindGroupItem(group));
        // The check tree keeps its selection where it was.
        EXPECT_EQ(d.GetTree().GetSelectedItem(), nullptr);
        EXPECT_EQ(d.GetTree().GetStateImage(back), Tree::kUnticked);
        // The Delete key in the lines removes too; the last row removed
        // selects the one before it.
        d.SelectRows({1});
        NMLVKEYDOWN key{};
        key.hdr.hwndFrom = d.GetLines().GetSafeHwnd();
        key.hdr.idFrom = Picker::kLines;
        key.hdr.code = LVN_KEYDOWN;
        key.wVKey = VK_DELETE;
        d.SendMessage(WM_NOTIFY, Picker::kLines, reinterpret_cast<LPARAM>(&key));
        EXPECT_EQ(d.RowTags(), std::vector<int>{kNameTag});
        EXPECT_EQ(d.SelectedRows(), std::vector<int>{0});
        d.Click(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Stored(Picker::kThumbnails), (std::vector<std::pair<int, int>>{{kNameTag, 1}}));
}

TEST_F(AFieldLinePicker, addsPickedFieldsAfterTheSelectedRowAndTakesEmptiedGroupsOut)
{
    // A sub-group of the picture group: its fields all go in one Add.
    int subgroup = -1;
    for (int child : ChildGroups(kPictureGroup))
        if (OfferedTags(child).size() >= 2 && ChildGroups(child).empty())
        {
            subgroup = child;
            break;
        }
    ASSERT_GE(subgroup, 0);
    const std::vector<int> fields = OfferedTags(subgroup);
    Store(Picker::kTiles, {{kNameTag, 1}, {kFileSizeTag, 1}});
    Run(Picker::kTiles, [&](ScriptedPicker& d) {
        HTREEITEM groupItem = d.FindGroupItem(subgroup);
        ASSERT_NE(groupItem, nullptr);
        EXPECT_EQ(d.GetTree().GetParentItem(groupItem), d.FindGroupItem(kPictureGroup));
        // A group with fields under it is not picked; its fields are.
        d.ClickStateIcon(groupItem);
        EXPECT_FALSE(d.GetTree().IsChecked(groupItem));
        EXPECT_EQ(d.GetTree().GetStateImage(groupItem), Tree::kNoStateImage);
        std::vector<HTREEITEM> inTreeOrder;
        for (HTREEITEM item = d.GetTree().GetChildItem(groupItem); item; item = d.GetTree().GetNextSiblingItem(item))
            inTreeOrder.push_back(item);
        ASSERT_EQ(inTreeOrder.size(), fields.size());
        std::vector<int> expected{kNameTag};
        for (HTREEITEM item : inTreeOrder)
        {
            expected.push_back(reinterpret_cast<TilesData*>(d.GetTree().GetItemData(item))->field->GetTag());
            d.Pick(item);
        }
        expected.push_back(kFileSizeTag);
        EXPECT_TRUE(d.Enabled(Picker::kAddButton));
        d.SelectRows({0});
        d.Click(Picker::kAddButton);
        // In tree order after the selected row, each selected; the group's
        // item is gone, its parent stays for its other sub-groups.
        EXPECT_EQ(d.RowTags(), expected);
        std::vector<int> added(fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i)
            added[i] = int(i) + 1;
        EXPECT_EQ(d.SelectedRows(), added);
        EXPECT_EQ(d.FindGroupItem(subgroup), nullptr);
        EXPECT_NE(d.FindGroupItem(kPictureGroup), nullptr);
        EXPECT_FALSE(d.Enabled(Picker::kAddButton));
        EXPECT_EQ(std::u16string(d.GetLines().GetItemText(1, 0).GetString()),
                  GroupName(kPictureGroup) + u": " + GroupName(subgroup) + u": " + FieldName(expected[1]));

        // Removing one brings the sub-group back under the picture group.
        d.SelectRows({1});
        d.Click(Picker::kRemoveButton);
        ASSERT_NE(d.FindGroupItem(subgroup), nullptr);
        EXPECT_EQ(d.GetTree().GetParentItem(d.FindGroupItem(subgroup)), d.FindGroupItem(kPictureGroup));
        d.Click(IDCANCEL);
    });
    // Cancel writes nothing.
    EXPECT_EQ(Stored(Picker::kTiles), (std::vector<std::pair<int, int>>{{kNameTag, 1}, {kFileSizeTag, 1}}));
}

TEST_F(AFieldLinePicker, addingTheLastFieldsOfAGroupAndOfItsSubgroupsTakesTheParentOutToo)
{
    // The picture group's own and its sub-groups' offered fields; every
    // sub-group with tags has some to offer, so none stays behind empty.
    std::size_t offered = OfferedTags(kPictureGroup).size();
    for (int child : ChildGroups(kPictureGroup))
    {
        offered += OfferedTags(child).size();
        ASSERT_TRUE(!OfferedTags(child).empty() || (HasNoTags(child) && ChildGroups(child).empty())) << child;
    }
    Run(Picker::kInfoTips, [&](ScriptedPicker& d) {
        std::vector<HTREEITEM> fields;
        for (HTREEITEM item = d.GetTree().GetRootItem(); item; item = GetNextTreeItemPreorder(d.GetTree(), item))
        {
            TilesData* data = reinterpret_cast<TilesData*>(d.GetTree().GetItemData(item));
            if (data->field && CMetadataHandler::IsExifGroup(data->group))
                fields.push_back(item);
        }
        EXPECT_EQ(fields.size(), offered);
        for (HTREEITEM item : fields)
            d.Pick(item);
        d.Click(Picker::kAddButton);
        EXPECT_EQ(d.GetLines().GetItemCount(), int(offered));
        for (int child : ChildGroups(kPictureGroup))
            EXPECT_EQ(d.FindGroupItem(child), nullptr) << child;
        EXPECT_EQ(d.FindGroupItem(kPictureGroup), nullptr);
        d.Click(IDCANCEL);
    });
}

TEST_F(AFieldLinePicker, aGroupWhoseFieldsAreAllChosenStandsEmptyAndAddingItChangesNothing)
{
    std::vector<std::pair<int, int>> all;
    for (int tag : OfferedTags(kCaptionGroup))
        all.emplace_back(tag, 1);
    ASSERT_FALSE(all.empty());
    Store(Picker::kThumbnails, all);
    Run(Picker::kThumbnails, [&](ScriptedPicker& d) {
        HTREEITEM group = d.FindGroupItem(kCaptionGroup);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(d.GetTree().GetChildItem(group), nullptr);
        const std::vector<int> before = d.RowTags();
        EXPECT_EQ(before.size(), all.size());
        // Ticked by code (it has no state icon to click): adding it adds nothing.
        d.GetTree().SetCheck(group, TRUE);
        d.Click(Picker::kAddButton);
        EXPECT_EQ(d.RowTags(), before);
        EXPECT_NE(d.FindGroupItem(kCaptionGroup), nullptr);
        d.Click(IDCANCEL);
    });
}

TEST_F(AFieldLinePicker, defaultsAreTheFieldsOfTheListsUsageBitWithOneLineInRunningOrder)
{
    struct Case
    {
        int list;
        DWORD bit;
    };
    const Case cases[] = {{Picker::kThumbnails, 0x10}, {Picker::kTiles, 0x08}, {Picker::kInfoTips, 0x20}};
    std::size_t defaultsSeen = 0;
    for (const Case& c : cases)
    {
        // The expected lines, from the handler's own table.
        std::vector<int> expected;
        for (int tag = 0; tag < MetadataTagCount; ++tag)
        {
            MetadataField* field = handler->GetTagField(tag);
            if (field && handler->GetTagGroup(tag) > 0 && !kNeverOffered.count(tag) && (field->GetUsageFlags() & c.bit))
                expected.push_back(tag);
        }
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            return handler->GetTagField(a)->GetOrder() < handler->GetTagField(b)->GetOrder();
        });
        defaultsSeen += expected.size();
        // A chosen field without the bit (the file size has none of the
        // three), and one with it holding three lines.
        ASSERT_EQ(handler->GetTagField(kFileSizeTag)->GetUsageFlags() & c.bit, 0u);
        std::vector<std::pair<int, int>> stored{{kFileSizeTag, 1}};
        if (!expected.empty())
            stored.emplace_back(expected.back(), 3);
        Store(c.list, stored);
        Run(c.list, [&](ScriptedPicker& d) {
            d.Click(Picker::kDefaultsButton);
            EXPECT_EQ(d.RowTags(), expected) << c.list;
            EXPECT_EQ(d.RowCounts(), std::vector<int>(expected.size(), 1)) << c.list;
            EXPECT_NE(d.FindFieldItem(kFileSizeTag), nullptr) << c.list;
            for (int tag : expected)
                EXPECT_EQ(d.FindFieldItem(tag), nullptr) << c.list << " " << tag;
            d.Click(IDOK);
        });
        std::vector<std::pair<int, int>> written;
        for (int tag : expected)
            written.emplace_back(tag, 1);
        EXPECT_EQ(Stored(c.list), written) << c.list;
    }
    // The information tips have default fields in this table.
    EXPECT_GE(defaultsSeen, 2u);
}

TEST_F(AFieldLinePicker, upAndDownMoveOneSelectedRowAndAreOffAtTheEndsAndForSeveralRows)
{
    Store(Picker::kThumbnails, {{kNameTag, 1}, {kFileSizeTag, 2}, {20, 3}});
    Run(Picker::kThumbnails, [&](ScriptedPicker& d) {
        struct Case
        {
            std::vector<int> selected;
            bool up, down;
        };
        const Case cases[] = {{{0}, false, true}, {{1}, true, true}, {{2}, true, false}, {{0, 1}, false, false},
                              {{}, false, false}};
        for (const Case& c : cases)
        {
            d.SelectRows(c.selected);
            EXPECT_EQ(d.Enabled(Picker::kUpButton), c.up) << ::testing::PrintToString(c.selected);
            EXPECT_EQ(d.Enabled(Picker::kDownButton), c.down) << ::testing::PrintToString(c.selected);
        }
        d.SelectRows({0});
        d.Click(Picker::kDownButton);
        EXPECT_EQ(d.RowTags(), (std::vector<int>{kFileSizeTag, kNameTag, 20}));
        EXPECT_EQ(d.RowCounts(), (std::vector<int>{2, 1, 3}));
        EXPECT_EQ(d.SelectedRows(), std::vector<int>{1});
        d.Click(Picker::kDownButton);
        EXPECT_EQ(d.RowTags(), (std::vector<int>{kFileSizeTag, 20, kNameTag}));
        EXPECT_FALSE(d.Enabled(Picker::kDownButton));
        d.Click(Picker::kUpButton);
        EXPECT_EQ(d.RowTags(), (std::vector<int>{kFileSizeTag, kNameTag, 20}));
        EXPECT_EQ(std::u16string(d.GetLines().GetItemText(1, 1).GetString()), u"1");
        d.Click(IDOK);
    });
    EXPECT_EQ(Stored(Picker::kThumbnails),
              (std::vector<std::pair<int, int>>{{kFileSizeTag, 2}, {kNameTag, 1}, {20, 3}}));
}

TEST_F(AFieldLinePicker, aClickOnACountOpensAOneDigitEditorThatTakesOneToNine)
{
    Store(Picker::kThumbnails, {{kNameTag, 1}, {kFileSizeTag, 2}});
    Run(Picker::kThumbnails, [&](ScriptedPicker& d) {
        d.ClickCell(1, CTilesPropertyListCtrl::kCountColumn);
        ASSERT_NE(d.GetLines().GetCountEditor(), nullptr);
        EXPECT_EQ(d.GetLines().GetEditedRow(), 1);
        EXPECT_EQ(d.GetLines().GetEditedColumn(), CTilesPropertyListCtrl::kCountColumn);
        // Over the cell, one pixel in from its top and left.
        CRect cell, editor;
        d.GetLines().GetSubItemRect(1, CTilesPropertyListCtrl::kCountColumn, LVIR_BOUNDS, cell);
        ::GetWindowRect(d.GetLines().GetCountEditor(), &editor);
        d.GetLines().ScreenToClient(&editor);
        EXPECT_EQ(editor.left, cell.left + 1);
        EXPECT_EQ(editor.top, cell.top + 1);
        EXPECT_EQ(std::u16string(TextOf(d.GetLines().GetCountEditor())), u"2");

        struct Case
        {
            const char* what;
            std::u16string typed;
            int endKey;
            int count;
        };
        const Case cases[] = {
            {"a digit and Enter", u"7", VK_RETURN, 7},
            {"zero is refused", u"0", VK_RETURN, 7},
            {"letters are refused by the box", u"x", VK_RETURN, 7},
            {"Escape drops the digit", u"5", VK_ESCAPE, 7},
            {"only one character fits", u"93", VK_RETURN, 9},
        };
        for (const Case& c : cases)
        {
            d.ClickCell(1, CTilesPropertyListCtrl::kCountColumn);
            d.TypeInEditor(c.typed, c.endKey);
            EXPECT_EQ(d.GetLines().GetCountEditor(), nullptr) << c.what;
            EXPECT_EQ(d.RowCounts()[1], c.count) << c.what;
            EXPECT_EQ(d.GetLines().GetItemText(1, 1), CString(std::to_string(c.count).c_str())) << c.what;
        }
        // A click on the field column edits nothing.
        d.ClickCell(0, CTilesPropertyListCtrl::kFieldColumn);
        EXPECT_EQ(d.GetLines().GetCountEditor(), nullptr);
        // The focus leaving the editor ends it with what it holds.
        d.ClickCell(0, CTilesPropertyListCtrl::kCountColumn);
        HWND editor0 = d.GetLines().GetCountEditor();
        ASSERT_NE(editor0, nullptr);
        SendMessageW(editor0, EM_SETSEL, 0, -1);
        SendMessageW(editor0, WM_CHAR, u'4', 0);
        ::SetFocus(::GetDlgItem(d.GetSafeHwnd(), Picker::kTree));
        EXPECT_EQ(d.GetLines().GetCountEditor(), nullptr);
        EXPECT_EQ(d.RowCounts()[0], 4);
        d.Click(IDOK);
    });
    EXPECT_EQ(Stored(Picker::kThumbnails), (std::vector<std::pair<int, int>>{{kNameTag, 4}, {kFileSizeTag, 9}}));
    EXPECT_EQ(store->GetFileListOptions().Lock()->GetThumbsTotal(), 13);
}

TEST_F(AFieldLinePicker, theInformationTipsListHasNoCountColumnAndNoCountEditing)
{
    Store(Picker::kInfoTips, {{kNameTag, 1}, {kFileSizeTag, 1}});
    Run(Picker::kInfoTips, [&](ScriptedPicker& d) {
        EXPECT_EQ(TextOf(d.GetSafeHwnd()), u"Information Tip Lines");
        CHeaderCtrl* header = d.GetLines().GetHeaderCtrl();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->GetItemCount(), 1);
        EXPECT_FALSE(d.GetLines().EditCount(0));
        CRect row;
        d.GetLines().GetItemRect(0, &row, LVIR_BOUNDS);
        const LPARAM atRight = MAKELPARAM(row.right - 5, (row.top + row.bottom) / 2);
        d.GetLines().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, atRight);
        d.GetLines().SendMessage(WM_LBUTTONUP, 0, atRight);
        EXPECT_EQ(d.GetLines().GetCountEditor(), nullptr);
        d.Click(IDOK);
    });
    EXPECT_EQ(Stored(Picker::kInfoTips), (std::vector<std::pair<int, int>>{{kNameTag, 1}, {kFileSizeTag, 1}}));
}

TEST_F(AFieldLinePicker, aPickShowsATickedBoxBesideTheField)
{
    Run(Picker::kTiles, [&](ScriptedPicker& d) {
        HTREEITEM item = d.FindFieldItem(kFileSizeTag);
        ASSERT_NE(item, nullptr);
        d.GetTree().EnsureVisible(item);
        d.GetTree().SelectItem(d.FindGroupItem(kPictureGroup)); // the caret elsewhere
        CRect label;
        ASSERT_TRUE(d.GetTree().GetItemRect(item, &label, TRUE));
        // The box's centre, left of the label.
        const int x = label.left - Tree::kStateImageWidth / 2 - 1, y = (label.top + label.bottom) / 2;
        auto darkPixels = [&] {
            const win::test::Image image = win::test::RenderWindow(d.GetTree().GetSafeHwnd());
            int dark = 0;
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                {
                    const COLORREF c = image.At(x + dx, y + dy);
                    dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 200;
                }
            return dark;
        };
        const int before = darkPixels();
        d.Pick(item);
        EXPECT_EQ(d.GetTree().GetStateImage(item), Tree::kTicked);
        EXPECT_GT(darkPixels(), before + 3);
        // A second click on the box unticks it; Space without a caret item
        // (the tree never takes one) leaves it.
        d.ClickStateIcon(item);
        EXPECT_EQ(d.GetTree().GetStateImage(item), Tree::kUnticked);
        EXPECT_FALSE(d.GetTree().SelectItem(item));
        d.GetTree().SendMessage(WM_KEYDOWN, VK_SPACE, 0);
        EXPECT_EQ(d.GetTree().GetStateImage(item), Tree::kUnticked);
        EXPECT_EQ(darkPixels(), before);
        d.Click(IDCANCEL);
    });
}

namespace
{
// The pickers of the properties pane, as a test stands them in.
class PanePickers : public IPropertyPickers
{
public:
    int calls = 0;
    INT_PTR PickPreviewFields(IDataManager*, CWnd*, const std::vector<int32_t>&, const std::vector<int32_t>&,
                              std::vector<int32_t>&) override
    {
        ++calls;
        return IDOK;
    }
    INT_PTR PickCustomProperties(IDataManager*, LockedRefCountPtr<CGenericOptions>) override
    {
        ++calls;
        return IDOK;
    }
    INT_PTR PickColumns(IDataManager*, LockedRefCountPtr<CFileListOptions>) override
    {
        ++calls;
        return IDOK;
    }
    INT_PTR PickTileFields(IDataManager*, LockedRefCountPtr<CFileListOptions>, int) override
    {
        ++calls;
        return IDOK;
    }
};

// Ends the first dialog that becomes active with OK, noting its title.
std::u16string activatedTitle;
HHOOK okHook = nullptr;
LRESULT PressOkWhenActive(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && activatedTitle.empty())
    {
        HWND dialog = reinterpret_cast<HWND>(wParam);
        activatedTitle = TextOf(dialog);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    return CallNextHookEx(okHook, code, wParam, lParam);
}
} // namespace

TEST_F(AFieldLinePicker, theOptionsPagesReachThePickerForTileFieldsAndThePanesPickersForTheRest)
{
    PanePickers pane;
    CTilesPickers pickers(TilesPickersOptions{.dataManager = &dm, .others = &pane});
    std::vector<int32_t> chosen;
    EXPECT_EQ(pickers.PickColumns(nullptr, store->GetFileListOptions()), IDOK);
    EXPECT_EQ(pickers.PickPreviewFields(nullptr, nullptr, {}, {}, chosen), IDOK);
    EXPECT_EQ(pickers.PickCustomProperties(nullptr, store->GetGenericOptions()), IDOK);
    EXPECT_EQ(pane.calls, 3);
    CTilesPickers alone(TilesPickersOptions{.dataManager = &dm});
    EXPECT_EQ(alone.PickColumns(nullptr, store->GetFileListOptions()), IDCANCEL);

    Store(Picker::kTiles, {{kNameTag, 2}});
    activatedTitle.clear();
    okHook = SetWindowsHookExW(WH_CBT, PressOkWhenActive, nullptr, GetCurrentThreadId());
    ASSERT_NE(okHook, nullptr);
    const INT_PTR result = pickers.PickTileFields(nullptr, store->GetFileListOptions(), Picker::kTiles);
    UnhookWindowsHookEx(okHook);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(activatedTitle, u"Tile Text Lines");
    EXPECT_EQ(pane.calls, 3);
    EXPECT_EQ(Stored(Picker::kTiles), (std::vector<std::pair<int, int>>{{kNameTag, 2}}));
}

} // namespace tiles_picker_test
