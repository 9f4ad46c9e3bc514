// The dialog file list offscreen over real JPEG folders: navigation,
// type-ahead, renaming on disk, thumbnails arriving from the fetch thread,
// and renders of the six view modes.
#include "DialogListFixture.h"

#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "Products/Lumio/browse/FileListCtrl.h"
#include "Products/Lumio/browse/LabelEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace file_list_ctrl_test {

using namespace browsetest;

TEST(FileListNavigation, keysMoveByTheTableClampingAtBothEnds)
{
    struct Case
    {
        const char* what;
        int key, from, count;
        bool filmstrip;
        int target;
    };
    // 5 items per row, 4 rows per page.
    const Case cases[] = {
        {"Home", VK_HOME, 37, 100, false, 0},
        {"End", VK_END, 3, 100, false, 99},
        {"Left at the start", VK_LEFT, 0, 100, false, 0},
        {"Left", VK_LEFT, 7, 100, false, 6},
        {"Right at the end", VK_RIGHT, 99, 100, false, 99},
        {"Up from the first row stays", VK_UP, 3, 100, false, 3},
        {"Up", VK_UP, 13, 100, false, 8},
        {"Down past the end stays", VK_DOWN, 97, 100, false, 97},
        {"Down", VK_DOWN, 13, 100, false, 18},
        {"Page Down", VK_NEXT, 13, 100, false, 33},
        {"Page Down on the last page goes to the last item", VK_NEXT, 85, 100, false, 99},
        {"Page Up near the start goes to the first", VK_PRIOR, 12, 100, false, 0},
        {"Page Up", VK_PRIOR, 45, 100, false, 25},
        {"film strip: Up stays", VK_UP, 13, 100, true, 13},
        {"film strip: Down stays", VK_DOWN, 13, 100, true, 13},
        {"film strip: Page Down goes to the last", VK_NEXT, 13, 100, true, 99},
        {"film strip: Page Up goes to the first", VK_PRIOR, 45, 100, true, 0},
        {"film strip: Right still moves", VK_RIGHT, 13, 100, true, 14},
        {"empty list", VK_HOME, 0, 0, false, -1},
        {"another key", VK_F2, 4, 100, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFileListCtrl::NavigationTarget(c.key, c.from, c.count, 5, 4, c.filmstrip), c.target) << c.what;
}

TEST(FileListNavigation, typeAheadMatchesBeginningsWithoutCaseAndWraps)
{
    const std::vector<std::u16string> labels = {u"apple", u"Banana", u"blue", u"cherry"};
    auto label = [&](int i) { return labels[size_t(i)]; };
    EXPECT_EQ(CFileListCtrl::FindLabel(label, 4, 3, u"b"), 1); // wraps past the end
    EXPECT_EQ(CFileListCtrl::FindLabel(label, 4, 2, u"b"), 2);
    EXPECT_EQ(CFileListCtrl::FindLabel(label, 4, 0, u"BL"), 2);
    EXPECT_EQ(CFileListCtrl::FindLabel(label, 4, 0, u"x"), -1);
    EXPECT_EQ(CFileListCtrl::FindLabel(label, 0, 0, u"a"), -1);
}

TEST(FileListNavigation, renamingKeepsAHiddenExtensionAndLimitsTheNameByItsFolder)
{
    EXPECT_EQ(CLabelEditor::RenamedFileName(u"a", u"b", u"a.jpg"), u"b.jpg");
    EXPECT_EQ(CLabelEditor::RenamedFileName(u"a.jpg", u"b", u"a.jpg"), u"b");
    EXPECT_EQ(CLabelEditor::RenamedFileName(u"A.JPG", u"b.png", u"a.jpg"), u"b.png");
    EXPECT_EQ(CLabelEditor::RenamedFileName(u"notes", u"memo", u"notes"), u"memo");
    EXPECT_EQ(CLabelEditor::RenamedFileName(u"a", u"b", u""), u"b");
    EXPECT_EQ(CLabelEditor::LabelLimit(u"/home/u/Pictures/a.jpg"), 258 - 16);
    EXPECT_EQ(CLabelEditor::LabelLimit(u"a.jpg"), 258);
}


TEST_F(DialogFileList, laysOutCellsAndPagesThroughTheListWithTheKeys)
{
    ASSERT_TRUE(MakePictures(folder, "p", 30));
    Open(folder.path, CFileListControllerBase::kStyleThumbnails);
    ASSERT_EQ(list->GetItemCount(), 30);
    // 114 x 109 cells (a label allowance of 20) plus the label, 2 apart.
    EXPECT_EQ(list->GetCellSize().cx, 114);
    EXPECT_EQ(list->GetStepSize().cx, 116);
    EXPECT_EQ(list->GetItemsPerRow(), 600 / 116);
    const int perRow = list->GetItemsPerRow(), perPage = list->GetRowsPerPage();
    ASSERT_GE(perPage, 1);
    list->SetFocusItem(0, true);
    Key(VK_NEXT);
    EXPECT_EQ(list->GetFocusedIndex(), perRow * perPage);
    EXPECT_EQ(list->GetSelectedIndices(), std::vector<int>{perRow * perPage});
    Key(VK_END);
    EXPECT_EQ(list->GetFocusedIndex(), 29);
    EXPECT_TRUE(list->IsItemVisible(29));
    EXPECT_FALSE(list->IsItemVisible(0));
    Key(VK_LEFT);
    Key(VK_NEXT); // Page Down on the last page: the last item
    EXPECT_EQ(list->GetFocusedIndex(), 29);
    Key(VK_HOME);
    EXPECT_EQ(list->GetFocusedIndex(), 0);
    EXPECT_EQ(list->GetTopRow(), 0);
    // The film strip keeps Down in its row.
    store->GetFileListOptions().Lock()->filmstripMode = 1;
    Key(VK_DOWN);
    EXPECT_EQ(list->GetFocusedIndex(), 0);
    Key(VK_RIGHT);
    EXPECT_EQ(list->GetFocusedIndex(), 1);
}

TEST_F(DialogFileList, typedTextFindsTheNextLabelWrappingAndIsForgottenAfterAPause)
{
    for (const char* name : {"apple", "banana", "blue", "cherry"})
        ASSERT_TRUE(MakePicture("-size 40x30 xc:green", folder.Path(std::string(name) + ".jpg")));
    Open(folder.path, CFileListControllerBase::kStyleThumbnails);
    ASSERT_EQ(list->GetItemCount(), 4);
    win::test::UseTestClock();
    list->SetFocusItem(2, true); // blue
    Char(u'b');                  // from the next one: cherry, then wraps to banana
    EXPECT_EQ(list->GetFocusedIndex(), 1);
    EXPECT_EQ(list->GetSelectedIndices(), std::vector<int>{1});
    Char(u'L'); // "bL" from the focused one on: blue
    EXPECT_EQ(list->GetFocusedIndex(), 2);
    EXPECT_EQ(list->GetTypedText(), u"bL");
    win::test::AdvanceClock(CFileListCtrl::kTypeAheadMs);
    win::test::PumpUntilIdle();
    EXPECT_EQ(list->GetTypedText(), u"");
    Char(u'a');
    EXPECT_EQ(list->GetFocusedIndex(), 0);
}

TEST_F(DialogFileList, renamingTheLabelRenamesTheFileAndAnUnchangedNameReopensTheEditor)
{
    ASSERT_TRUE(MakePicture("-size 40x30 xc:green", folder.Path("a.jpg")));
    Open(folder.path, CFileListControllerBase::kStyleThumbnails);
    ASSERT_EQ(list->GetItemCount(), 1);
    win::test::UseTestClock();
    list->SetFocusItem(0, true);

    // Enter without a change: refused, the editor opens again 1 ms later.
    ASSERT_TRUE(list->EditLabel(0));
    HWND editor = list->GetEditor();
    ASSERT_NE(editor, nullptr);
    SendMessageW(editor, WM_KEYDOWN, VK_RETURN, 0);
    win::test::PumpUntilIdle();
    EXPECT_EQ(list->GetEditor(), nullptr);
    // 1 ms, raised to the timers' least interval as on the desktop.
    win::test::AdvanceClock(std::max<UINT>(CFileListCtrl::kReopenEditorMs, USER_TIMER_MINIMUM));
    win::test::PumpUntilIdle();
    ASSERT_NE(list->GetEditor(), nullptr);

    // The label may hide the extension; the file keeps it either way.
    const CWideString label = controller->GetItemLabel(0);
    const bool hidesExtension = N(label) == "a";
    SetWindowTextW(list->GetEditor(), hidesExtension ? u"b" : u"b.jpg");
    SendMessageW(list->GetEditor(), WM_KEYDOWN, VK_RETURN, 0);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(folder.Path("b.jpg")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("a.jpg")));
    EXPECT_EQ(N(controller->GetItemPath(0)), folder.Path("b.jpg"));
    win::test::AdvanceClock(USER_TIMER_MINIMUM);
    win::test::PumpUntilIdle();
    EXPECT_EQ(list->GetEditor(), nullptr); // renamed: not reopened
}

TEST_F(DialogFileList, thumbnailsArriveFromTheFetchThreadAndAllSixModesRender)
{
    ASSERT_TRUE(MakePictures(folder, "p", 12, "-size 64x48 xc:'rgb(200,40,30)' -quality 95"));
    Open(folder.path, CFileListControllerBase::kStyleThumbnails);
    list->SetFocusItem(0, true);
    // The 64 x 48 picture of cell 0 sits 1:1 at (24, 19) - (88, 67).
    win::test::Image image;
    const bool arrived = win::test::PumpUntil(
        [&] {
            image = win::test::RenderWindow(list->GetSafeHwnd());
            return GetRValue(image.At(56, 43)) > 170 && GetGValue(image.At(56, 43)) < 80;
        },
        60000);
    EXPECT_TRUE(arrived);
    SaveRender(image, "filelist-mode0");

    struct Mode
    {
        int style;
        const char* name;
        POINT redPoint; // where cell 0's picture shows, or {-1, -1}
    };
    const Mode modes[] = {
        {CFileListControllerBase::kStyleDetails, "filelist-mode1", {-1, -1}},
        {CFileListControllerBase::kStyleList, "filelist-mode2", {-1, -1}},
        {CFileListControllerBase::kStyleIcons, "filelist-mode3", {-1, -1}},
        {CFileListControllerBase::kStyleTiles, "filelist-mode4", {56, 43}},
        {CFileListControllerBase::kStyleDetailsWithThumbnails, "filelist-mode5", {56, 43}},
    };
    for (const Mode& m : modes)
    {
        store->GetFileListOptions().Lock()->flStyle = m.style;
        list->RebuildView();
        image = win::test::RenderWindow(list->GetSafeHwnd());
        SaveRender(image, m.name);
        if (m.redPoint.x >= 0)
        {
            const COLORREF c = image.At(m.redPoint.x, m.redPoint.y);
            EXPECT_GT(GetRValue(c), 170) << m.name;
            EXPECT_LT(GetGValue(c), 80) << m.name;
        }
        else
        {
            // Rows of labels: the focused and selected first row in the
            // selection colour, the second on the background.
            const COLORREF selection =
                GetFocus() == list->GetSafeHwnd() ? GetSchemeColor<10>() : GetSchemeColor<11>();
            EXPECT_EQ(image.At(300, 5), selection) << m.name;
            EXPECT_EQ(image.At(300, list->GetStepSize().cy + 5), GetSchemeColor<6>()) << m.name;
        }
    }
}

TEST_F(DialogFileList, answersTheFocusedAndTheSelectedEntriesRequestsOnly)
{
    ASSERT_TRUE(MakePictures(folder, "p", 5));
    Open(folder.path, CFileListControllerBase::kStyleThumbnails);
    EXPECT_EQ(list->HandleRequest(kRequestSelectedEntries), nullptr); // nothing selected
    list->SetFocusItem(3, true);
    list->SelectItem(1, true);
    RequestObjectBase* focused = list->HandleRequest(kRequestFocusedEntry);
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(static_cast<RequestObjectIDirEntry*>(focused)->entry.GetSafe(),
              static_cast<IDirEntry*>(controller->GetEntry(3).Get()));
    focused->Release();
    RequestObjectBase* chosen = list->HandleRequest(kRequestSelectedEntries);
    ASSERT_NE(chosen, nullptr);
    IDirRefTable* table = static_cast<RequestObjectIDirRefTable*>(chosen)->GetTable();
    ASSERT_EQ(table->GetCount(), 2);
    EXPECT_EQ(table->At(0)->GetSafe(), static_cast<IDirEntry*>(controller->GetEntry(1).Get()));
    EXPECT_EQ(table->At(1)->GetSafe(), static_cast<IDirEntry*>(controller->GetEntry(3).Get()));
    chosen->Release();
    EXPECT_EQ(list->HandleRequest(kRequestComponentTable), nullptr);
    EXPECT_EQ(list->HandleRequest(kRequestPreviewMetadataTags), nullptr);
}

} // namespace file_list_ctrl_test
