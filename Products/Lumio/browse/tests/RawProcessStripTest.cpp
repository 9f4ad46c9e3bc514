// The viewer's film strip over real JPEG pictures: the filter modes, the
// selection styles, the keys, picking with the viewer's say, the context
// menu's presets and enabling, the develop commands on the selection, and
// the pane's caption and height.
#include "BrowseTestSupport.h"

#include "Common/items/DirEntry.h"
#include "Common/ui/AlphaBitmap.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Common/imaging/develop/DevelopSettings.h"
#include "Products/Lumio/browse/RawProcessFileList.h"
#include "Products/Lumio/browse/ViewerThumbnailListWrapper.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace raw_process_strip_test {

using namespace browsetest;

namespace
{
std::string Name(const DirEntryRefCountPtr& e) { return e.IsNull() ? std::string() : N(e->GetFileName()); }

// A preset: exposure and saturation.
constexpr const char16_t* kVivid = u"<command><name>Develop</name><parameters><int id=\"Exposure.Active\">1</int>"
                                   u"<float id=\"Exposure.Exposure\">0.300000</float>"
                                   u"<int id=\"Exposure.Saturation\">20</int></parameters></command>";

// The viewer: its answers are set by the test, its calls recorded.
class FakeViewer : public IStripViewer
{
public:
    HWND window = nullptr;
    DirEntryRefCountPtr current;
    BOOL confirm = TRUE;
    int movedTo = -1; // ConfirmLeaveCurrent moves the target here when set
    BOOL changes = TRUE;
    int confirmations = 0;
    std::vector<int> shownIndices;
    std::vector<std::pair<int, BOOL>> filteredIndices;
    std::vector<BOOL> expandRequests;
    std::vector<std::string> copied, applied, noted;
    int resets = 0;
    int busyDuringApply = 0;

    HWND GetViewerWindow() override { return window; }
    DirEntryRefCountPtr GetCurrentEntry() override { return current; }
    int IndexOfEntry(const DirEntryRefCountPtr& entry) override { return Name(entry).empty() ? -1 : 0; }
    BOOL ConfirmLeaveCurrent(int& index) override
    {
        ++confirmations;
        if (confirm && movedTo >= 0)
            index = movedTo;
        return confirm;
    }
    BOOL ShowListIndex(int index, BOOL) override { return shownIndices.push_back(index), changes; }
    BOOL ShowFilteredIndex(int index, BOOL notAtEnd) override
    {
        return filteredIndices.emplace_back(index, notAtEnd), changes;
    }
    void SetStripExpanded(BOOL expanded) override { expandRequests.push_back(expanded); }
    void CopyDevelopSettings(const DirEntryRefCountPtr& entry) override { copied.push_back(Name(entry)); }
    BOOL ApplyDevelopParams(const CDevelopParams&, const CDevelopSettingsFlags&, const CWideString& name) override
    {
        busyDuringApply = CLumioApp::GetBusyFlag();
        applied.push_back(N(name));
        return TRUE;
    }
    void NoteEntryChanged(const DirEntryRefCountPtr& entry) override { noted.push_back(Name(entry)); }
    void ResetDevelopPage() override { ++resets; }
    int GetDevelopStoreValue() override { return 7; }
};

// The develop settings: per file name, what the item model answers.
class FakeDevelop : public IStripDevelop
{
public:
    std::vector<CPreset> presets;
    BOOL clipboard = FALSE;
    // The settings on the clipboard: a crop alone.
    std::u16string clipboardText = u"<command><name>Develop</name><parameters><int id=\"Crop.Active\">1</int>"
                                   u"<float id=\"Crop.Left\">0.250000</float></parameters></command>";
    std::set<std::string> movies, unsupported, withState, withOriginal, failing;
    std::map<std::string, int> kinds; // default 1
    BOOL confirm = TRUE;
    std::vector<std::string> merged, restored, cleared, previews;
    std::vector<unsigned> mergedGroups; // as the stored mask
    std::vector<double> mergedCropLefts;
    std::vector<int> storeValues;
    // Called after each stored merge.
    std::function<void()> afterMerge;

    void GetGlobalPresets(std::vector<CPreset>& out) override { out = presets; }
    BOOL CanPasteDevelopSettings() override { return clipboard; }
    // The viewer's readers: the settings documents read for real.
    BOOL PasteDevelopSettings(CDevelopParams& params, CDevelopSettingsFlags& flags) override
    {
        return clipboard && ::DevelopParamsFromXMLSelective(clipboardText.c_str(), params, flags);
    }
    BOOL DevelopParamsFromXMLSelective(const CWideString& text, CDevelopParams& params,
                                       CDevelopSettingsFlags& flags) override
    {
        return ::DevelopParamsFromXMLSelective(text.GetText(), params, flags);
    }
    BOOL IsMovieOrAudio(const DirEntryRefCountPtr& e) override { return movies.count(Name(e)) != 0; }
    int GetCatalogKind(const DirEntryRefCountPtr& e) override
    {
        auto it = kinds.find(Name(e));
        return it == kinds.end() ? 1 : it->second;
    }
    int GetDevelopSupport(const DirEntryRefCountPtr& e) override { return unsupported.count(Name(e)) ? 0 : 1; }
    BOOL HasDevelopState(const DirEntryRefCountPtr& e) override { return withState.count(Name(e)) != 0; }
    BOOL HasStoredOriginal(const DirEntryRefCountPtr& e) override { return withOriginal.count(Name(e)) != 0; }
    BOOL ConfirmRevert(HWND) override { return confirm; }
    BOOL RestoreOriginal(const DirEntryRefCountPtr& e, int value) override
    {
        storeValues.push_back(value);
        return restored.push_back(Name(e)), TRUE;
    }
    BOOL ClearDevelopSettings(const DirEntryRefCountPtr& e, int value) override
    {
        storeValues.push_back(value);
        return cleared.push_back(Name(e)), TRUE;
    }
    BOOL MergeDevelopSettings(const DirEntryRefCountPtr& e, const CDevelopParams& params,
                              const CDevelopSettingsFlags& flags, int value) override
    {
        if (failing.count(Name(e)))
            return FALSE;
        storeValues.push_back(value);
        mergedGroups.push_back(flags.ToBits());
        mergedCropLefts.push_back(params.cropLeft);
        merged.push_back(Name(e));
        if (afterMerge)
            afterMerge();
        return TRUE;
    }
    void RenderPreview(const DirEntryRefCountPtr& e) override { previews.push_back(Name(e)); }
};

// The viewer's window: the commands posted to it.
class ViewerWindow : public CWnd
{
public:
    std::vector<UINT> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
        {
            commands.push_back(UINT(LOWORD(wParam)));
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class TheFilmStrip : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitProcess();
        win::test::InitGui();
        EnsureColorSchemeTable();
    }
    void SetUp() override
    {
        ASSERT_NE(ProgramTexts::Module(), nullptr);
        dm.Initialize();
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        TurnOverlaysOff(*store);
        ASSERT_TRUE(host.CreateEx(0, nullptr, u"viewer", WS_POPUP | WS_VISIBLE, 0, 0, 700, 300, nullptr, nullptr));
        viewer.window = host.GetSafeHwnd();
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
            ASSERT_TRUE(MakePicture("-size 40x30 xc:'rgb(30,120,200)'", folder.Path(name)));
        entries = ListPictures(dm, folder.path);
        ASSERT_EQ(entries.GetCount(), 5);
    }
    void TearDown() override
    {
        pane.reset();
        strip.reset();
        host.DestroyWindow();
        win::test::UseRealClock();
    }
    void MakeStrip()
    {
        strip = std::make_unique<CRawProcessFileList>(RawProcessFileListOptions{.viewer = &viewer,
                                                                                 .develop = &develop,
                                                                                 .pane = &host,
                                                                                 .rect = RECT{0, 0, 680, 100},
                                                                                 .options = store.get(),
                                                                                 .thumbnailCache = &cache,
                                                                                 .dataManager = &dm});
        ASSERT_NE(strip->GetListCtrl(), nullptr);
        ASSERT_NE(strip->GetListCtrl()->GetSafeHwnd(), nullptr);
    }
    CRawProcessFileListCtrl& List() { return *strip->GetListCtrl(); }
    std::vector<std::string> Shown()
    {
        std::vector<std::string> out;
        for (int i = 0; i < strip->GetItemCount(1); ++i)
            out.push_back(Name(strip->GetEntry(i)));
        return out;
    }
    // A click on an item's cell, then the pick's timer.
    void ClickItem(int index)
    {
        // Never a double click with the one before.
        win::test::AdvanceClock(GetDoubleClickTime() + 1);
        win::test::PumpUntilIdle();
        const RECT r = List().GetItemRect(index);
        const POINT at = win::test::ScreenPoint(List().GetSafeHwnd(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        win::test::Click(at);
        win::test::PumpUntilIdle();
    }
    void PassPickDelay()
    {
        win::test::AdvanceClock(CRawProcessFileListCtrl::kPickDelayMs + 1);
        win::test::PumpUntilIdle();
    }
    LRESULT Key(int vk) { return List().SendMessage(WM_KEYDOWN, WPARAM(vk), 0); }

    ProgramTexts programTexts;
    PrivateRegistry registry;
    ScratchFolder folder;
    CDataManager dm{u"", 0};
    std::unique_ptr<COptions> store;
    CFileThumbnailCache cache;
    CDirRefTable entries;
    ViewerWindow host;
    FakeViewer viewer;
    FakeDevelop develop;
    std::unique_ptr<CRawProcessFileList> strip;
    std::unique_ptr<CViewerThumbnailListWrapper> pane;
};
} // namespace

TEST_F(TheFilmStrip, showsTheImagesTheFilterModePasses)
{
    MakeStrip();
    develop.movies = {"b.jpg"};
    develop.kinds = {{"c.jpg", 2}};
    develop.unsupported = {"d.jpg"};
    struct Case
    {
        int mode;
        std::vector<std::string> shown;
        BOOL multiSelect;
    };
    const Case cases[] = {
        {CRawProcessFileList::kModeAll, {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}, FALSE},
        // Develop mode: no movie, kind 1 only, develop support wanted.
        {CRawProcessFileList::kModeDevelop, {"a.jpg", "e.jpg"}, TRUE},
        // As develop mode without the kind test.
        {CRawProcessFileList::kModeDevelopFiles, {"a.jpg", "c.jpg", "e.jpg"}, FALSE},
    };
    for (const Case& c : cases)
    {
        strip->ClearEntries();
        strip->SetEntries(entries, c.mode);
        EXPECT_EQ(Shown(), c.shown) << c.mode;
        EXPECT_EQ(strip->GetSourceCount(), 5) << c.mode;
        EXPECT_EQ(strip->IsMultiSelect(), c.multiSelect) << c.mode;
        EXPECT_EQ(List().IsSingleSelect(), !c.multiSelect) << c.mode;
        EXPECT_EQ(List().GetItemCount(), int(c.shown.size())) << c.mode;
    }
}

TEST_F(TheFilmStrip, takesOnlyImagesAndKeepsTheCurrentEntryAcrossAModeChange)
{
    MakeStrip();
    CDirRefTable mixed = entries;
    DirEntryRefCountPtr folderEntry = dm.GetDirEntry(W(folder.path).c_str());
    ASSERT_FALSE(folderEntry.IsNull());
    mixed.Add(folderEntry);
    strip->SetEntries(mixed, CRawProcessFileList::kModeAll);
    EXPECT_EQ(strip->GetSourceCount(), 5); // the folder is no image
    strip->SelectIndex(4, FALSE);
    develop.unsupported = {"b.jpg"};
    strip->RebuildShownEntries(CRawProcessFileList::kModeDevelopFiles);
    ASSERT_EQ(Shown(), (std::vector<std::string>{"a.jpg", "c.jpg", "d.jpg", "e.jpg"}));
    EXPECT_EQ(strip->GetCurrentIndex(), 3);
    EXPECT_EQ(Name(strip->GetFocusedEntry()), "e.jpg");
    EXPECT_EQ(List().GetSelectedIndices(), std::vector<int>{3});
}

TEST_F(TheFilmStrip, singleSelectKeysJumpToTheEndsAndStepWithoutLeavingTheList)
{
    struct Case
    {
        int key;
        int from;
        int to;
    };
    const Case cases[] = {
        {VK_PRIOR, 3, 0},   {VK_HOME, 3, 0},    {VK_NEXT, 1, 4},    {VK_END, 1, 4},     {VK_LEFT, 2, 1},
        {VK_UP, 2, 1},      {VK_NUMPAD4, 2, 1}, {VK_NUMPAD8, 2, 1}, {VK_LEFT, 0, 0},    {VK_RIGHT, 2, 3},
        {VK_DOWN, 2, 3},    {VK_NUMPAD2, 2, 3}, {VK_NUMPAD6, 2, 3}, {VK_RIGHT, 4, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRawProcessFileListCtrl::StripKeyTarget(c.key, c.from, 5), c.to) << c.key << " from " << c.from;
    EXPECT_EQ(CRawProcessFileListCtrl::StripKeyTarget(VK_NEXT, 0, 0), -1);
    EXPECT_EQ(CRawProcessFileListCtrl::StripKeyTarget(u'A', 0, 5), -1);

    MakeStrip();
    win::test::UseTestClock();
    // An empty strip answers the keys with -1.
    EXPECT_EQ(Key(VK_NEXT), LRESULT(-1));
    strip->SetEntries(entries, CRawProcessFileList::kModeAll);
    strip->SelectIndex(1, FALSE);
    // Page Down goes to the last item, not a page on; the old item loses
    // selection and focus.
    EXPECT_EQ(Key(VK_NEXT), 0);
    EXPECT_EQ(strip->GetCurrentIndex(), 4);
    EXPECT_EQ(List().GetSelectedIndices(), std::vector<int>{4});
    PassPickDelay();
    EXPECT_EQ(viewer.shownIndices, std::vector<int>{4});
    Key(VK_PRIOR);
    EXPECT_EQ(strip->GetCurrentIndex(), 0);
    EXPECT_EQ(List().GetSelectedIndices(), std::vector<int>{0});
    PassPickDelay();
    EXPECT_EQ(viewer.shownIndices, (std::vector<int>{4, 0}));
}

TEST_F(TheFilmStrip, modeZeroNeverAsksTheViewerAndShowsTheListIndex)
{
    MakeStrip();
    win::test::UseTestClock();
    strip->SetEntries(entries, CRawProcessFileList::kModeAll);
    ClickItem(2);
    EXPECT_EQ(viewer.shownIndices, std::vector<int>{}); // only after the delay
    PassPickDelay();
    EXPECT_EQ(viewer.shownIndices, std::vector<int>{2});
    EXPECT_EQ(viewer.confirmations, 0);
    EXPECT_TRUE(viewer.filteredIndices.empty());
}

TEST_F(TheFilmStrip, developModeAsksBeforeMovingAndSwallowsARefusedClick)
{
    MakeStrip();
    win::test::UseTestClock();
    strip->SetEntries(entries, CRawProcessFileList::kModeDevelop);
    ASSERT_EQ(strip->GetItemCount(1), 5);
    strip->SelectIndex(1, FALSE);
    viewer.confirm = FALSE;
    ClickItem(3);
    PassPickDelay();
    EXPECT_EQ(viewer.confirmations, 1);
    EXPECT_EQ(strip->GetCurrentIndex(), 1);
    EXPECT_EQ(List().GetSelectedIndices(), std::vector<int>{1});
    EXPECT_TRUE(viewer.filteredIndices.empty());
    // Agreed: the viewer shows the index-th filtered file, told it is no end.
    viewer.confirm = TRUE;
    ClickItem(3);
    PassPickDelay();
    EXPECT_EQ(viewer.confirmations, 2);
    EXPECT_EQ(viewer.filteredIndices, (std::vector<std::pair<int, BOOL>>{{3, TRUE}}));
    // The viewer moves the target: the strip makes that item current at once.
    viewer.movedTo = 4;
    ClickItem(2);
    EXPECT_EQ(strip->GetCurrentIndex(), 4);
    EXPECT_EQ(viewer.filteredIndices.back(), (std::pair<int, BOOL>{4, FALSE}));
}

TEST_F(TheFilmStrip, aRefusedPickInSingleSelectStylePutsTheOldSelectionBack)
{
    MakeStrip();
    win::test::UseTestClock();
    strip->SetEntries(entries, CRawProcessFileList::kModeDevelopFiles);
    strip->SelectIndex(1, FALSE);
    viewer.changes = FALSE;
    ClickItem(3);
    EXPECT_EQ(List().GetSelectedIndices(), std::vector<int>{3});
    PassPickDelay();
    EXPECT_EQ(viewer.filteredIndices, (std::vector<std::pair<int, BOOL>>{{3, TRUE}}));
    EXPECT_EQ(List().GetSelectedIndices(), std::vector<int>{1});
    EXPECT_EQ(strip->GetCurrentIndex(), 1);
}

TEST_F(TheFilmStrip, whileTheViewerSelectsThePickDoesNotShowAnything)
{
    MakeStrip();
    win::test::UseTestClock();
    strip->SetEntries(entries, CRawProcessFileList::kModeAll);
    strip->SetFollow(FALSE);
    ClickItem(2);
    PassPickDelay();
    EXPECT_TRUE(viewer.shownIndices.empty());
    EXPECT_EQ(strip->GetCurrentIndex(), 2);
    strip->SetFollow(TRUE);
    EXPECT_TRUE(strip->ShowFocusedInViewer(TRUE));
    EXPECT_FALSE(strip->ShowFocusedInViewer(FALSE));
    EXPECT_EQ(viewer.shownIndices, std::vector<int>{2});
}

TEST_F(TheFilmStrip, anEmptyStripShowsNothingAndOpensNoMenu)
{
    MakeStrip();
    strip->SetEntries(CDirRefTable(), CRawProcessFileList::kModeDevelop);
    EXPECT_FALSE(strip->ShowFocusedInViewer(TRUE));
    HMENU resource = nullptr;
    EXPECT_EQ(strip->BuildContextMenu(POINT{10, 10}, resource), nullptr);
    EXPECT_EQ(resource, nullptr);
    EXPECT_TRUE(viewer.shownIndices.empty());
}

TEST_F(TheFilmStrip, laysItsItemsOutInOneRowScrolledSideways)
{
    MakeStrip();
    strip->SetEntries(entries, CRawProcessFileList::kModeAll);
    const SIZE step = List().GetStepSize();
    ASSERT_GT(step.cx, 0);
    // Room for two whole cells and a part of the third.
    List().MoveWindow(0, 0, step.cx * 2 + step.cx / 2, 100);
    ASSERT_EQ(List().GetVisibleColumns(), 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(List().GetItemRect(i).top, 0) << i;
    EXPECT_EQ(List().GetItemsPerRow(), 2);
    EXPECT_EQ(List().GetVisibleRows(), 1);
    strip->SelectIndex(4, FALSE);
    EXPECT_EQ(List().GetLeftColumn(), 3);
    EXPECT_EQ(List().GetTopIndex(), 3);
    EXPECT_EQ(List().GetItemRect(4).left, step.cx);
    EXPECT_EQ(List().HitTestItem(POINT{step.cx / 2, 10}), 3);
    EXPECT_TRUE(List().IsItemVisible(4));
    EXPECT_FALSE(List().IsItemVisible(1));
    // The wheel and the scroll bar move it back.
    List().SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(List().GetLeftColumn(), 2);
    List().SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
    EXPECT_EQ(List().GetLeftColumn(), 1);
    List().SendMessage(WM_HSCROLL, SB_PAGERIGHT, 0);
    EXPECT_EQ(List().GetLeftColumn(), 3); // no further than the last cell shows
    strip->SelectIndex(0, FALSE);
    EXPECT_EQ(List().GetLeftColumn(), 0);
}

TEST_F(TheFilmStrip, insertingAfterAnEntryKeepsTheFocusedPicture)
{
    MakeStrip();
    CDirRefTable firstFour;
    for (int i = 0; i < 4; ++i)
        firstFour.Add(entries.GetAt(i));
    strip->SetEntries(firstFour, CRawProcessFileList::kModeAll);
    strip->SelectIndex(2, FALSE);
    strip->InsertAfterEntry(entries.GetAt(0), entries.GetAt(4));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"a.jpg", "e.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    EXPECT_EQ(strip->GetSourceCount(), 5);
    EXPECT_EQ(Name(strip->GetEntry(strip->GetCurrentIndex())), "c.jpg");
    // After the focused one: the focus stays on its index.
    strip->InsertAfterEntry(entries.GetAt(3), entries.GetAt(1));
    EXPECT_EQ(strip->GetCurrentIndex(), 3);
    strip->ClearEntries();
    EXPECT_EQ(strip->GetItemCount(1), 0);
    EXPECT_EQ(strip->GetSourceCount(), 0);
}

TEST_F(TheFilmStrip, contextMenuListsThePresetsLiterallyAndEnablesBySelection)
{
    MakeStrip();
    strip->SetEntries(entries, CRawProcessFileList::kModeDevelop);
    const RECT cell = List().GetItemRect(1);
    const POINT onItem{cell.left + 5, cell.top + 5};
    struct Case
    {
        std::vector<int> selected;
        std::vector<std::string> presets;
        BOOL clipboard;
        std::set<std::string> withState;
        bool copy, paste, revert;
    };
    const Case cases[] = {
        {{1}, {}, FALSE, {}, true, false, false},
        {{1, 2}, {"Warm & Bright", "Mono"}, TRUE, {"c.jpg"}, false, true, true},
        // The viewer's current picture (a.jpg) is not asked.
        {{0, 1}, {"One"}, FALSE, {"a.jpg"}, false, false, false},
    };
    viewer.current = entries.GetAt(0);
    for (const Case& c : cases)
    {
        List().DeselectAll();
        for (int i : c.selected)
            List().SelectItem(i, true);
        develop.presets.clear();
        for (const std::string& name : c.presets)
            develop.presets.emplace_back(CWideString(W(name).c_str()), CWideString(u"<Settings/>"));
        develop.clipboard = c.clipboard;
        develop.withState = c.withState;
        HMENU resource = nullptr;
        HMENU menu = strip->BuildContextMenu(onItem, resource);
        ASSERT_NE(menu, nullptr);
        auto enabled = [menu](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) == 0; };
        EXPECT_EQ(enabled(CRawProcessFileList::kCopySettings), c.copy) << c.selected.size();
        EXPECT_EQ(enabled(CRawProcessFileList::kPasteSettings), c.paste) << c.selected.size();
        EXPECT_EQ(enabled(CRawProcessFileList::kRevert), c.revert) << c.selected.size();
        HMENU presets = GetSubMenu(menu, CRawProcessFileList::kPresetsPosition);
        if (c.presets.empty())
        {
            // The presets sub-menu is gone.
            EXPECT_EQ(presets, nullptr);
        }
        else
        {
            ASSERT_NE(presets, nullptr);
            ASSERT_EQ(GetMenuItemCount(presets), int(c.presets.size()));
            for (int i = 0; i < int(c.presets.size()); ++i)
            {
                WCHAR text[128] = {};
                GetMenuStringW(presets, UINT(i), text, 128, MF_BYPOSITION);
                std::string expected;
                for (char ch : c.presets[size_t(i)])
                    expected += ch == '&' ? std::string("&&") : std::string(1, ch);
                EXPECT_EQ(N(CWideString(text)), expected);
                EXPECT_EQ(GetMenuItemID(presets, i), UINT(i + 1));
            }
        }
        DestroyMenu(resource);
    }
    // Off an item, or in single-select style, no menu.
    HMENU resource = nullptr;
    EXPECT_EQ(strip->BuildContextMenu(POINT{List().GetItemRect(4).right + 200, 5}, resource), nullptr);
    strip->SetSelectionMode(CRawProcessFileList::kModeAll);
    EXPECT_EQ(strip->BuildContextMenu(onItem, resource), nullptr);
}

TEST_F(TheFilmStrip, presetAndPasteApplyToTheSelectionEntryByEntry)
{
    MakeStrip();
    strip->SetEntries(entries, CRawProcessFileList::kModeDevelop);
    for (int i : {0, 1, 2, 3})
        List().SelectItem(i, true);
    viewer.current = entries.GetAt(1);
    develop.withOriginal = {"c.jpg"};
    develop.failing = {"d.jpg"};
    develop.presets.emplace_back(CWideString(u"Vivid"), CWideString(kVivid));
    HMENU resource = nullptr;
    ASSERT_NE(strip->BuildContextMenu(POINT{5, 5}, resource), nullptr);
    DestroyMenu(resource);
    strip->OnMenuCommand(1);
    // The viewer's own picture through the viewer, the others stored.
    EXPECT_EQ(viewer.applied, std::vector<std::string>{"Vivid"});
    EXPECT_EQ(viewer.busyDuringApply, 1);
    EXPECT_EQ(CLumioApp::GetBusyFlag(), 0);
    EXPECT_EQ(develop.merged, (std::vector<std::string>{"a.jpg", "c.jpg"}));
    // The groups the preset carries: exposure amount (bit 0), saturation and vibrance (bit 6).
    EXPECT_EQ(develop.mergedGroups, (std::vector<unsigned>{0x41, 0x41}));
    EXPECT_EQ(develop.storeValues, (std::vector<int>{7, 7}));
    // With an original a new preview; without one the viewer is told; a
    // failed merge leaves the entry alone.
    EXPECT_EQ(develop.previews, std::vector<std::string>{"c.jpg"});
    EXPECT_EQ(viewer.noted, std::vector<std::string>{"a.jpg"});
    // A preset that does not parse applies nothing.
    strip->ApplyPresetToSelected(CWideString(u"broken"), CWideString(u"Broken"));
    EXPECT_EQ(develop.merged.size(), 2u);
    // Pasting: only with settings on the clipboard, named by text 21331.
    strip->PasteSettingsToSelected();
    EXPECT_EQ(develop.merged.size(), 2u);
    develop.clipboard = TRUE;
    strip->PasteSettingsToSelected();
    EXPECT_EQ(develop.merged.size(), 4u);
    // A document carrying the crop alone pastes the crop group alone (bit 19).
    EXPECT_EQ(develop.mergedGroups.back(), 1u << 19);
    EXPECT_EQ(develop.mergedCropLefts.back(), 0.25);
    EXPECT_EQ(viewer.applied.back(), "Pasted Settings");
    strip->OnMenuCommand(CRawProcessFileList::kCopySettings);
    EXPECT_EQ(viewer.copied.size(), 1u);
}

TEST_F(TheFilmStrip, cancellingTheProgressWindowStopsBeforeTheNextPicture)
{
    MakeStrip();
    strip->SetEntries(entries, CRawProcessFileList::kModeDevelop);
    for (int i : {0, 1, 2, 3})
        List().SelectItem(i, true);
    std::vector<std::u16string> lines;
    HWND shown = nullptr;
    develop.afterMerge = [&] {
        // This process's own window is found first (other test processes
        // may show theirs meanwhile).
        HWND progress = FindWindowW(nullptr, u"Applying Develop Settings");
        ASSERT_NE(progress, nullptr);
        shown = progress;
        WCHAR line[128] = {};
        GetDlgItemTextW(progress, 3004, line, 128);
        lines.emplace_back(line);
        if (lines.size() == 2)
            SendMessageW(progress, WM_COMMAND, IDCANCEL, 0);
    };
    strip->ApplyPresetToSelected(CWideString(kVivid), CWideString(u"Vivid"));
    // The first two went; the cancel stopped the third; what went stays.
    EXPECT_EQ(develop.merged, (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"Picture 1 of 4", u"Picture 2 of 4"}));
    // The window is gone and its owner works again.
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(IsWindow(shown));
    EXPECT_TRUE(IsWindowEnabled(host.GetSafeHwnd()));
    EXPECT_EQ(CLumioApp::GetBusyFlag(), 0);
}

TEST_F(TheFilmStrip, revertResetsTheShownPictureRestoresOriginalsAndClearsSettings)
{
    MakeStrip();
    strip->SetEntries(entries, CRawProcessFileList::kModeDevelop);
    for (int i : {0, 1, 2, 3})
        List().SelectItem(i, true);
    viewer.current = entries.GetAt(0);
    develop.withOriginal = {"b.jpg"};
    develop.withState = {"b.jpg", "c.jpg"};
    develop.confirm = FALSE;
    strip->RevertSelected();
    // The originals controller said no.
    EXPECT_EQ(viewer.resets, 0);
    EXPECT_TRUE(develop.restored.empty());
    develop.confirm = TRUE;
    strip->RevertSelected();
    EXPECT_EQ(viewer.resets, 1);
    EXPECT_EQ(develop.restored, std::vector<std::string>{"b.jpg"});
    EXPECT_EQ(develop.cleared, std::vector<std::string>{"c.jpg"});
    EXPECT_EQ(develop.storeValues, (std::vector<int>{7, 7}));
    EXPECT_EQ(CLumioApp::GetBusyFlag(), 0);
}

// ---- the pane ----------------------------------------------------------------------------------

namespace
{
class TheFilmStripPane : public TheFilmStrip
{
protected:
    void MakePane(int width)
    {
        pane = std::make_unique<CViewerThumbnailListWrapper>(&viewer, &develop, store.get());
        ASSERT_TRUE(pane->Create(u"Film Strip", &host, RECT{0, 0, width, 150}, 11007));
        pane->SetWindowPos(nullptr, 0, 0, width, 150, SWP_NOZORDER);
        win::test::PumpUntilIdle();
        ASSERT_NE(pane->GetStrip(), nullptr);
    }
    POINT PartCentre(UINT part)
    {
        const RECT r = pane->GetPartRect(part);
        RECT window{};
        pane->GetWindowRect(&window);
        return POINT{window.left + (r.left + r.right) / 2, window.top + (r.top + r.bottom) / 2};
    }
    void Hover(UINT part)
    {
        const POINT at = PartCentre(part);
        pane->SendMessage(WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(at.x, at.y));
    }
    COLORREF CaptionPixel(int x, int y)
    {
        RECT window{};
        pane->GetWindowRect(&window);
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, window.right - window.left, 40);
        HGDIOBJ old = SelectObject(memory, bitmap);
        pane->PaintCaption(memory);
        const COLORREF pixel = GetPixel(memory, x, y);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return pixel;
    }
};
} // namespace

TEST_F(TheFilmStripPane, asksForTheTallerHeightWhenTheItemsNeedAScrollBar)
{
    MakePane(300);
    EXPECT_EQ(pane->GetPreferredSize().cy, CViewerThumbnailListWrapper::kCollapsedHeight);
    CDirRefTable three;
    for (int i = 0; i < 3; ++i)
        three.Add(entries.GetAt(i));
    pane->SetEntries(three, CRawProcessFileList::kModeAll);
    // 3 x 81 fits 298 pixels.
    EXPECT_EQ(pane->GetPreferredSize().cy, CViewerThumbnailListWrapper::kCollapsedHeight);
    pane->ClearEntries();
    pane->SetEntries(entries, CRawProcessFileList::kModeAll);
    // 5 x 81 does not.
    EXPECT_EQ(pane->GetPreferredSize().cy, CViewerThumbnailListWrapper::kScrollingHeight);
    pane->SetWindowPos(nullptr, 0, 0, 600, 150, SWP_NOZORDER);
    EXPECT_EQ(pane->GetPreferredSize().cy, CViewerThumbnailListWrapper::kCollapsedHeight);
}

TEST_F(TheFilmStripPane, laysOutItsCaptionPartsAroundTheMiddle)
{
    MakePane(600);
    RECT client{}, window{};
    pane->GetClientRect(&client);
    pane->GetWindowRect(&window);
    // One pixel off each side and the caption off the top.
    EXPECT_EQ(client.right, 600 - 2);
    EXPECT_EQ(client.bottom, 150 - CViewerThumbnailListWrapper::kCaptionHeight);
    const RECT previous = pane->GetPartRect(CViewerThumbnailListWrapper::kPreviousPart);
    const RECT next = pane->GetPartRect(CViewerThumbnailListWrapper::kNextPart);
    const RECT toggle = pane->GetPartRect(CViewerThumbnailListWrapper::kTogglePart);
    EXPECT_EQ(previous.right, 300 - 5);
    EXPECT_EQ(next.left, 300 + 5);
    EXPECT_GT(next.right, next.left + 20); // room for the text
    EXPECT_LT(previous.left, previous.right - 19);
    EXPECT_EQ(previous.bottom - previous.top, 16);
    EXPECT_EQ(toggle.left, 600 - 32);
    EXPECT_EQ(toggle.right, 600 - 16);
    EXPECT_EQ(pane->GetPartRect(CViewerThumbnailListWrapper::kSparePart1).right, 0);
    // The strip fills the client area.
    RECT list{};
    pane->GetStrip()->GetListCtrl()->GetWindowRect(&list);
    EXPECT_EQ(list.right - list.left, client.right);
    const POINT centre = PartCentre(CViewerThumbnailListWrapper::kNextPart);
    EXPECT_TRUE(pane->HitCaptionPart(CViewerThumbnailListWrapper::kNextPart, &centre));
    EXPECT_FALSE(pane->HitCaptionPart(CViewerThumbnailListWrapper::kPreviousPart, &centre));
}

TEST_F(TheFilmStripPane, theLastItemDrawsTheNextIconAtItsEndAndNoHoverFrame)
{
    MakePane(600);
    pane->SetEntries(entries, CRawProcessFileList::kModeAll);
    Hover(CViewerThumbnailListWrapper::kNextPart);
    EXPECT_TRUE(pane->IsHovered(CViewerThumbnailListWrapper::kNextPart));
    const RECT next = pane->GetPartRect(CViewerThumbnailListWrapper::kNextPart);
    struct Case
    {
        int scheme;
        int index;
        int nextState;
        int previousState;
        bool frame;
    };
    // Light scheme: 1 at the end, 2 elsewhere; dark: 2 at the end, 0 elsewhere.
    const Case cases[] = {
        {kColorSchemeLight, 2, kAlphaLookDark, kAlphaLookDark, true},
        {kColorSchemeLight, 4, kAlphaLookAsIs, kAlphaLookDark, false},
        {kColorSchemeLight, 0, kAlphaLookDark, kAlphaLookAsIs, true},
        {kColorSchemeDark, 2, kAlphaLookGrey, kAlphaLookGrey, true},
        {kColorSchemeDark, 4, kAlphaLookDark, kAlphaLookGrey, false},
        {kColorSchemeDark, 0, kAlphaLookGrey, kAlphaLookDark, true},
    };
    const int scheme = GetCurrentColorScheme();
    for (const Case& c : cases)
    {
        SelectColorScheme(c.scheme);
        const COLORREF line = GetSchemeColor<89>();
        pane->GetStrip()->SelectIndex(c.index, FALSE);
        EXPECT_EQ(pane->GetNextIconState(), c.nextState) << c.scheme << " " << c.index;
        EXPECT_EQ(pane->GetPreviousIconState(), c.previousState) << c.scheme << " " << c.index;
        // The frame's top line, half-way along (clear of the icon and text).
        const COLORREF top = CaptionPixel((next.left + next.right) / 2, next.top);
        EXPECT_EQ(top == line, c.frame) << c.scheme << " " << c.index;
    }
    SelectColorScheme(scheme);
    // Leaving for the list clears the hover.
    pane->GetStrip()->GetListCtrl()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(pane->IsHovered(CViewerThumbnailListWrapper::kNextPart));
}

TEST_F(TheFilmStripPane, captionClicksPostTheViewersCommandsAndToggleTheStrip)
{
    MakePane(600);
    pane->SetEntries(entries, CRawProcessFileList::kModeAll);
    struct Case
    {
        UINT part;
        std::vector<UINT> commands;
        std::vector<BOOL> expands;
    };
    const Case cases[] = {
        {CViewerThumbnailListWrapper::kNextPart, {1992}, {}},
        {CViewerThumbnailListWrapper::kPreviousPart, {1993}, {}},
        {CViewerThumbnailListWrapper::kTogglePart, {}, {FALSE}},
    };
    for (const Case& c : cases)
    {
        host.commands.clear();
        viewer.expandRequests.clear();
        const POINT at = PartCentre(c.part);
        pane->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
        win::test::PumpUntilIdle();
        EXPECT_EQ(host.commands, c.commands) << c.part;
        EXPECT_EQ(viewer.expandRequests, c.expands) << c.part;
    }
    pane->SetExpanded(FALSE);
    EXPECT_EQ(pane->GetToggleIcon(), 21930u);
    Hover(CViewerThumbnailListWrapper::kTogglePart);
    EXPECT_EQ(pane->GetToggleIcon(), 21932u);
    pane->SetExpanded(TRUE);
    EXPECT_EQ(pane->GetToggleIcon(), 21933u);
}

TEST_F(TheFilmStripPane, stepsThroughTheStripAndRefusesToStepPastItsEnds)
{
    MakePane(600);
    pane->SetEntries(entries, CRawProcessFileList::kModeAll);
    pane->SelectFirst();
    EXPECT_EQ(pane->GetStrip()->GetCurrentIndex(), 0);
    pane->StepPrevious();
    EXPECT_EQ(pane->GetStrip()->GetCurrentIndex(), 0);
    pane->StepNext(FALSE);
    EXPECT_EQ(pane->GetStrip()->GetCurrentIndex(), 1);
    pane->StepNext(TRUE);
    EXPECT_EQ(pane->GetStrip()->GetCurrentIndex(), 3);
    pane->StepNext(TRUE); // 5 is beyond the last
    EXPECT_EQ(pane->GetStrip()->GetCurrentIndex(), 3);
    pane->SelectLast();
    EXPECT_EQ(pane->GetStrip()->GetCurrentIndex(), 4);
    pane->StepNext(FALSE);
    EXPECT_EQ(pane->GetStrip()->GetCurrentIndex(), 4);
    pane->SelectSecond();
    EXPECT_EQ(pane->GetStrip()->GetCurrentIndex(), 1);
    // The viewer's own selection, quietly and hidden: the list comes back to its place.
    pane->SelectEntryQuietly(entries.GetAt(3), TRUE, TRUE);
    EXPECT_EQ(pane->GetStrip()->GetCurrentIndex(), 3);
    EXPECT_EQ(pane->GetStrip()->GetListCtrl()->GetSelectedIndices(), std::vector<int>{3});
    RECT list{};
    pane->GetStrip()->GetListCtrl()->GetWindowRect(&list);
    POINT origin{0, 0};
    ::ClientToScreen(pane->GetSafeHwnd(), &origin);
    EXPECT_EQ(list.left, origin.x);
    // Keys pressed in the pane go to the list.
    pane->SendMessage(WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(pane->GetStrip()->GetCurrentIndex(), 0);
}

TEST_F(TheFilmStripPane, paintsTheDecodedPicturesInItsRow)
{
    MakePane(600);
    pane->SetEntries(entries, CRawProcessFileList::kModeAll);
    pane->SelectEntryQuietly(entries.GetAt(2), TRUE, FALSE);
    CRawProcessFileListCtrl& list = *pane->GetStrip()->GetListCtrl();
    const RECT cell = list.GetItemRect(4);
    const int cx = (cell.left + cell.right) / 2;
    int w = 0, h = 0;
    pane->GetStrip()->GetThumbSize(w, h);
    ASSERT_EQ(w, 60);
    // The pictures' colour at the centre of the last cell's picture, once decoded.
    const auto centre = [&] {
        const win::test::Image image = win::test::RenderWindow(list.GetSafeHwnd());
        return image.At(cx, cell.top + (cell.bottom - cell.top) / 2 - 8);
    };
    const bool painted = win::test::PumpUntil([&] {
        const COLORREF c = centre();
        return std::abs(GetRValue(c) - 30) < 12 && std::abs(GetGValue(c) - 120) < 12 && std::abs(GetBValue(c) - 200) < 12;
    });
    EXPECT_TRUE(painted);
    if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
        win::test::SavePng(win::test::RenderWindow(pane->GetSafeHwnd()), std::string(keep) + "/film-strip-pane.png");
}

} // namespace raw_process_strip_test
