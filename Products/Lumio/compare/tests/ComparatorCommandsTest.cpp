// The comparison's picture commands over a real catalog of a folder of
// camera JPEGs: keeping the ticked pictures sets their tags and clears the
// others'; ratings from the active pane and the strip's query; Save As over
// the picture's own file with and without "SaveAsPreserveDBInfo" (the
// catalog information cleared or kept), to a name differing only in case (a
// new file, the original untouched), with the orientation written upright
// (274 = 1, the pixels as ImageMagick's -auto-orient turns them) and an
// embedded colour profile read back by exiftool, the pane's colour manager told
// of the saved file and its profile; Delete into the desktop's
// trash or for good as the options and Shift say; the text settings dialog:
// Cancel after tab changes keeps all three settings, a cleared template
// stays empty, the properties pane's page gives its labels back ticked, and
// showMetaData comes back as it went in; the category menu of the current
// picture (ids from 8000, 9502 and 9501 after them) assigning a category,
// checking it, taking it away and taking every category.
#include "ComparatorTestSupport.h"

#include "Products/Lumio/app/DisplayOptions.h"
#include "TestCatalog.h"

#include "Common/items/MetadataUtility.h"
#include "Platform/win32/Threads.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/InputHarness.h"
#include "Common/catalog/Records.h"
#include "Products/Lumio/app/CategoryAccelUpdater.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/LumioColorManager.h"
#include "Products/Lumio/compare/CompareTextDialog.h"

#include <fstream>
#include <functional>

namespace comparator_commands_test
{
using namespace comparetest;

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs `act` on the first dialog of the thread that shows with control
// `marker`, once it is there, while `start` runs its modal loop.
std::function<void(HWND)>* g_act = nullptr;
UINT g_marker = 0;
void RunWithDialog(UINT marker, std::function<void(HWND)> act, const std::function<void()>& start)
{
    g_act = &act;
    g_marker = marker;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
        if (!g_act || !*g_act)
            return;
        HWND found = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND hwnd, LPARAM out) {
                if (IsWindowVisible(hwnd) && GetDlgItem(hwnd, int(g_marker)))
                {
                    *reinterpret_cast<HWND*>(out) = hwnd;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        if (!found)
            return;
        const std::function<void(HWND)> once = std::move(*g_act);
        *g_act = nullptr;
        once(found);
    });
    start();
    KillTimer(nullptr, timer);
    g_act = nullptr;
}

class ComparatorCommands : public ComparatorTest
{
protected:
    void SetUp() override
    {
        ComparatorTest::SetUp();
        fs::create_directories(Path("pics"));
        for (const auto& [from, name] : {std::pair{"f1-exif.jpg", "cam1"}, std::pair{"f6-exif.jpg", "cam6"},
                                         std::pair{"has-lens-info.jpg", "lens"}})
            Copy(kSamples + from, "pics/" + std::string(name) + ".jpg");
        std::string error;
        catalog = browsetest::MakeTestCatalog(Path("pics"), {"cam1", "cam6", "lens"}, error);
        ASSERT_TRUE(catalog) << error;
        catalogData = browsetest::GetTestCatalogManager(*catalog);
        paths = {Path("pics/cam1.jpg"), Path("pics/cam6.jpg"), Path("pics/lens.jpg")};
        previousAnswerer = win::SetCommonDialogAnswerer([this](const win::CommonDialogRequest& r,
                                                               win::CommonDialogAnswer& a) {
            asked.push_back(r);
            if (answer.empty())
                return false;
            a.paths = {W(answer)};
            return true;
        });
    }
    void TearDown() override
    {
        win::SetCommonDialogAnswerer(previousAnswerer);
        if (window && ::IsWindow(window->m_hWnd))
            window->DestroyWindow();
        window = nullptr;
        win::test::PumpUntilIdle();
        catalogData = nullptr;
        catalog.reset();
        ComparatorTest::TearDown();
    }
    // Save As through the file dialog: the name typed into its name field
    // and Save pressed (an empty name: Cancel); the command's answer.
    int SaveAs(CImageComparator& w, const std::string& name)
    {
        int saved = -1;
        RunWithDialog(edt1, [&](HWND d) {
            offeredName = GetText(GetDlgItem(d, edt1));
            if (name.empty())
                SendMessageW(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0);
            else
            {
                SetWindowTextW(GetDlgItem(d, edt1), W(name).c_str());
                SendMessageW(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
            }
        }, [&] { saved = w.SaveActivePictureAs(); });
        return saved;
    }
    static std::u16string GetText(HWND window)
    {
        WCHAR text[1024] = {};
        GetWindowTextW(window, text, 1024);
        return text;
    }
    DirEntryRefCountPtr EntryOf(const std::string& path) { return catalogData->GetDirEntry(W(path).c_str()); }
    bool Tagged(const std::string& path)
    {
        BOOL tagged = FALSE;
        EntryOf(path)->GetFlagField24(&tagged, AccessDefault);
        return tagged != FALSE;
    }
    std::u16string Caption(const std::string& path)
    {
        CatalogInfo info;
        if (!CMetadataUtility::GetCatalogInfo(EntryOf(path), info))
            return u"(none)";
        return info.caption.GetText() ? info.caption.GetText() : u"";
    }
    void SetCaption(const std::string& path, const std::u16string& caption)
    {
        CatalogInfo info;
        ASSERT_TRUE(CMetadataUtility::GetCatalogInfo(EntryOf(path), info));
        info.caption = caption.c_str();
        ASSERT_TRUE(CMetadataUtility::SetCatalogInfo(EntryOf(path), info));
    }

    browsetest::TestCatalogPtr catalog;
    std::vector<std::string> paths;
    std::string answer;
    std::u16string offeredName;
    std::vector<win::CommonDialogRequest> asked;
    win::CommonDialogAnswerer previousAnswerer;
};

TEST_F(ComparatorCommands, keepsTheTickedPicturesTaggedAndClearsTheOthersTags)
{
    EntryOf(paths[1])->SetFlagField24(TRUE, AccessDefault);
    CImageComparator& w = Open(paths);
    CAddFileView* strip = w.GetStripPane()->GetView();
    for (int i = 0; i < 3; ++i)
        strip->SetTicked(i, TRUE, TRUE);
    // The middle one's tick cleared from its pane (VIEWER_TAGGED).
    w.GetImageBar().SetActivePane(1, FALSE);
    ASSERT_TRUE(w.RunCommand(C::kTagged));
    EXPECT_FALSE(strip->IsTicked(1));
    EXPECT_EQ(w.GetCurrentStripPicture(), 1);
    // The strip focused: the command toggles its selected picture instead.
    w.GetImageBar().SetActivePane(0, FALSE);
    strip->Select(2);
    strip->SetFocus();
    w.RunCommand(C::kTagged);
    EXPECT_FALSE(strip->IsTicked(2));
    EXPECT_TRUE(strip->IsTicked(0));
    w.RunCommand(C::kTagged);
    EXPECT_TRUE(strip->IsTicked(2));
    w.SendMessage(C::kKeepTagged);
    win::test::PumpUntilIdle();
    window = nullptr;
    ASSERT_EQ(kept.GetCount(), 2);
    EXPECT_TRUE(Tagged(paths[0]));
    EXPECT_FALSE(Tagged(paths[1]));
    EXPECT_TRUE(Tagged(paths[2]));
}

TEST_F(ComparatorCommands, ratesTheActivePanesPictureAndAnswersTheStripsQuery)
{
    CImageComparator& w = Open(paths);
    w.GetImageBar().SetActivePane(2, FALSE);
    ASSERT_TRUE(w.RunCommand(C::kRatingZero + 4));
    int rating = 0;
    EntryOf(paths[2])->GetRating(&rating, AccessDefault);
    EXPECT_EQ(rating, 4);
    int checked = 0;
    w.QueryCommand(C::kRatingZero + 4, nullptr, &checked);
    EXPECT_EQ(checked, 1);
    w.QueryCommand(C::kRatingZero + 3, nullptr, &checked);
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(w.SendMessage(C::kRatingQuery, 2), 4);
    EXPECT_EQ(w.SendMessage(C::kRatingQuery, 0), 0);
    // The strip's rating item acts on its current picture.
    w.SendMessage(C::kRatingCommand, C::kRatingZero + 2);
    EntryOf(paths[2])->GetRating(&rating, AccessDefault);
    EXPECT_EQ(rating, 2);
}

TEST_F(ComparatorCommands, savesAsOverItselfKeepingOrClearingTheCatalogInformation)
{
    for (const int keep : {1, 0})
    {
        SetCaption(paths[0], u"Beach");
        store.GetFileOperationOptions().Lock()->saveAsPreserveDBInfo = keep;
        CImageComparator& w = Open(paths);
        w.GetImageBar().SetActivePane(0, FALSE);
        ASSERT_EQ(SaveAs(w, paths[0]), 1);
        EXPECT_EQ(Caption(paths[0]), keep ? u"Beach" : u"") << keep;
        // The dialog offered the picture's own name in its folder.
        EXPECT_NE(offeredName.find(u"cam1.jpg"), std::u16string::npos) << win32::Utf16ToUtf8(offeredName);
        w.DestroyWindow();
        window = nullptr;
        win::test::PumpUntilIdle();
    }
}

TEST_F(ComparatorCommands, savesToANameDifferingInCaseAsANewFileWrittenUpright)
{
    const std::string original = Bytes(paths[1]);
    CImageComparator& w = Open(paths);
    w.GetImageBar().SetActivePane(1, FALSE);
    answer = Path("pics/CAM6.jpg");
    ASSERT_EQ(SaveAs(w, answer), 1);
    ASSERT_TRUE(fs::exists(answer));
    EXPECT_EQ(Bytes(paths[1]), original); // the other file is left alone
    EXPECT_EQ(lumiotest::PeerOutput("exiftool -n -s -s -s -Orientation " + Quote(answer)), "1\n");
    EXPECT_EQ(lumiotest::PeerOutput("/usr/bin/identify -format '%wx%h' " + Quote(answer)),
              UprightSize(paths[1]));
    // Cancelled: nothing written.
    EXPECT_EQ(SaveAs(w, ""), 0);
}

std::vector<INT64> CategoriesOf(const DirEntryRefCountPtr& entry)
{
    CatalogInfo info;
    CMetadataUtility::GetCatalogInfo(entry, info);
    return info.categories;
}

// The command of the menu item named `name`, in the menu or its sub-menus; 0 when none.
UINT CommandNamed(HMENU menu, const std::u16string& name, UINT* state = nullptr)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        if (HMENU sub = GetSubMenu(menu, i))
        {
            if (const UINT id = CommandNamed(sub, name, state))
                return id;
            continue;
        }
        WCHAR text[128] = {};
        GetMenuStringW(menu, UINT(i), text, 128, MF_BYPOSITION);
        if (name == text)
        {
            if (state)
                *state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
            return GetMenuItemID(menu, i);
        }
    }
    return 0;
}

TEST_F(ComparatorCommands, assignsAndTakesCategoriesFromTheCurrentPicturesMenu)
{
    const INT64 beach = browsetest::MakeTestCategory(*catalog, u"Beach");
    ASSERT_GT(beach, 0);
    CDBCategoryRec record;
    record.CAT_ID = beach;
    record.NAME = u"Beach";
    CCategoryTreeCtrl pane([record] { return std::vector<CDBCategoryRec>{record}; });
    pane.ReloadCategories();
    CDirRefTable entries;
    for (const std::string& path : paths)
        entries.Add(EntryOf(path));
    int newCategoryAsked = 0;
    window = new CImageComparator(ImageComparatorOptions{.entries = entries,
                                                         .data = catalogData,
                                                         .options = &store,
                                                         .categoryPane = &pane,
                                                         .onNewCategory = [&newCategoryAsked] { ++newCategoryAsked; }});
    ASSERT_TRUE(window->Create());
    window->StartComparison();
    win::test::PumpUntilIdle();
    window->GetImageBar().SetActivePane(1, FALSE); // the current strip picture: 1
    ASSERT_EQ(window->GetCurrentStripPicture(), 1);

    HMENU menu = window->BuildCategoryMenu();
    ASSERT_NE(menu, nullptr);
    UINT state = 0;
    const UINT assign = CommandNamed(menu, u"Beach", &state);
    EXPECT_GE(assign, C::kFirstCategoryCommand);
    EXPECT_LE(assign, C::kLastCategoryCommand);
    EXPECT_FALSE(state & MF_CHECKED);
    EXPECT_EQ(CommandNamed(menu, win32::Utf8ToUtf16("&New Category...")), C::kNewCategory);
    EXPECT_EQ(CommandNamed(menu, win32::Utf8ToUtf16("&Remove All Categories")), C::kRemoveAllCategories);
    DestroyMenu(menu);
    // New Category, from the menu's command and from the strip's message,
    // asks the browser's category pane for its dialog.
    ASSERT_TRUE(window->RunCommand(C::kNewCategory));
    EXPECT_EQ(newCategoryAsked, 1);
    window->SendMessage(C::kCategoryCommand, C::kNewCategory);
    EXPECT_EQ(newCategoryAsked, 2);

    // Assigned, then checked in the next menu.
    ASSERT_TRUE(window->RunCommand(assign));
    EXPECT_EQ(CategoriesOf(EntryOf(paths[1])), std::vector<INT64>{beach});
    EXPECT_TRUE(CategoriesOf(EntryOf(paths[0])).empty());
    menu = window->BuildCategoryMenu();
    CommandNamed(menu, u"Beach", &state);
    EXPECT_TRUE(state & MF_CHECKED);
    DestroyMenu(menu);
    // Chosen again: taken away; assigned again and 9501 takes every category.
    window->RunCommand(assign);
    EXPECT_TRUE(CategoriesOf(EntryOf(paths[1])).empty());
    window->RunCommand(assign);
    window->SendMessage(C::kCategoryCommand, C::kRemoveAllCategories);
    EXPECT_TRUE(CategoriesOf(EntryOf(paths[1])).empty());
    // The strip's menu request (0x598) makes its selected picture the current one.
    window->GetStripPane()->GetView()->Select(2);
    HMENU fromStrip = reinterpret_cast<HMENU>(window->SendMessage(C::kCategoryMenu));
    ASSERT_NE(fromStrip, nullptr);
    EXPECT_EQ(window->GetCurrentStripPicture(), 2);
    DestroyMenu(fromStrip);
    // Without a category pane there is no menu.
    window->DestroyWindow();
    window = nullptr;
    win::test::PumpUntilIdle();
    CImageComparator& plain = Open(paths);
    EXPECT_EQ(plain.BuildCategoryMenu(), nullptr);
}

TEST_F(ComparatorCommands, keepsThePicturesColourProfileInTheSavedFile)
{
    const std::string icc = "/usr/libexec/installed-tests/gdk-pixbuf/icc-profile.jpeg";
    ASSERT_TRUE(fs::exists(icc));
    const std::string source = Copy(icc, "icc.jpg");
    CImageComparator& w = Open({source, paths[0]});
    w.GetImageBar().SetActivePane(0, FALSE);
    answer = Path("icc-saved.jpg");
    ASSERT_EQ(SaveAs(w, answer), 1);
    const std::string peer = lumiotest::PeerOutput("exiftool -icc_profile -b " + Quote(source));
    ASSERT_FALSE(peer.empty());
    EXPECT_EQ(lumiotest::PeerOutput("exiftool -icc_profile -b " + Quote(answer)), peer);
}

TEST_F(ComparatorCommands, writesTheProfileThePaneManagesThePictureInWhenItsColourManagementIsOn)
{
    const std::string profile = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
    ASSERT_TRUE(fs::exists(profile));
    const auto carried = [](const std::string& file) {
        return lumiotest::PeerOutput("exiftool -icc_profile -b " + Quote(file) + " | md5sum");
    };
    const std::string profileSum = lumiotest::PeerOutput("md5sum < " + Quote(profile));
    const std::string noneSum = lumiotest::PeerOutput("printf '' | md5sum");
    ASSERT_EQ(carried(paths[0]), noneSum) << "the camera picture has no profile of its own";
    {
        auto c = store.GetCompareColorMgtOptions(0).Lock();
        c->enabled = 1;
        c->useEmbedded = 1;
        c->inputProfile = CString(W(profile).c_str());
    }
    CImageComparator& w = Open({paths[0], paths[1]});
    w.GetImageBar().SetActivePane(0, FALSE);
    // Managed, with no profile of the picture's own: its input profile.
    answer = Path("managed.jpg");
    ASSERT_EQ(SaveAs(w, answer), 1);
    EXPECT_EQ(carried(answer), profileSum);
    // Not managed: the picture's own, here none.
    store.GetCompareColorMgtOptions(0).Lock()->enabled = 0;
    answer = Path("plain.jpg");
    ASSERT_EQ(SaveAs(w, answer), 1);
    EXPECT_EQ(carried(answer), noneSum);
}

// Saved over itself, a picture without a profile now carries the pane's input
// profile: the pane's colour manager is told, so its cache no longer counts the
// file among those without one and holds the profile written into it.
TEST_F(ComparatorCommands, tellsThePanesColourManagerTheSavedFileAndTheProfileItCarries)
{
    const std::string profile = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
    ASSERT_TRUE(fs::exists(profile));
    {
        auto c = store.GetCompareColorMgtOptions(0).Lock();
        c->enabled = 1;
        c->useEmbedded = 1;
        c->inputProfile = CString(W(profile).c_str());
    }
    CImageComparator& w = Open({paths[0], paths[1]});
    w.GetImageBar().SetActivePane(0, FALSE);
    CLumioCompareColorManager* manager = w.GetImageBar().GetPaneWindow(0).GetView()->GetColourManager();
    ASSERT_NE(manager, nullptr);
    Image* shown = w.GetImageBar().GetPanePicture(0);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(manager->GetImageProfile(shown), nullptr) << "the camera picture has no profile of its own";
    answer = paths[0];
    ASSERT_EQ(SaveAs(w, answer), 1);
    ASSERT_EQ(lumiotest::PeerOutput("exiftool -icc_profile -b " + Quote(paths[0]) + " | md5sum"),
              lumiotest::PeerOutput("md5sum < " + Quote(profile)));
    shown = w.GetImageBar().GetPanePicture(0);
    ASSERT_NE(shown, nullptr);
    std::unique_ptr<WCHAR[]> cached = manager->GetImageProfile(shown);
    ASSERT_NE(cached, nullptr);
    const std::string cachedPath = win32::Utf16ToUtf8(cached.get());
    EXPECT_EQ(cachedPath.rfind(win32::Utf16ToUtf8(manager->GetCacheFolder().GetString()), 0), 0u) << cachedPath;
    EXPECT_EQ(Bytes(cachedPath), Bytes(profile));
    // The pane takes its colours from the cached profile.
    EXPECT_EQ(std::u16string(manager->GetImageColorSpaceDescription().lcsFilename), W(cachedPath));
}

TEST_F(ComparatorCommands, deletesIntoTheTrashOrForGoodAsTheOptionsAndShiftSay)
{
    struct Case
    {
        const char* what;
        int useRecycleBin;
        bool shift;
        bool trashed;
    } cases[] = {
        {"the trash", 1, false, true},
        {"for good: no recycle bin", 0, false, false},
        {"for good: Shift held", 1, true, false},
    };
    const std::string trash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files/";
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string file = Copy(kSamples + "f1-exif.jpg", "gone" + std::to_string(n++) + ".jpg");
        {
            auto o = store.GetFileOperationOptions().Lock();
            o->useRecycleBin = c.useRecycleBin;
            o->confirmDelete = 0;
        }
        CImageComparator& w = Open({file, paths[0]});
        w.GetImageBar().SetActivePane(0, FALSE);
        if (c.shift)
        {
            win::test::input::KeyPress(w.m_hWnd, VK_SHIFT);
            win::test::PumpUntilIdle();
        }
        ASSERT_TRUE(w.RunCommand(C::kDelete));
        if (c.shift)
            win::test::input::KeyRelease(w.m_hWnd, VK_SHIFT);
        win::test::PumpUntilIdle();
        EXPECT_FALSE(fs::exists(file)) << c.what;
        EXPECT_EQ(fs::exists(trash + fs::path(file).filename().string()), c.trashed) << c.what;
        // The picture left the comparison.
        EXPECT_EQ(w.GetPictureCount(), 1) << c.what;
        EXPECT_EQ(w.GetImageBar().GetPaneWindow(0).GetPictureIndex(), -1) << c.what;
        w.DestroyWindow();
        window = nullptr;
        win::test::PumpUntilIdle();
    }
}

TEST_F(ComparatorCommands, textSettingsKeepEverythingOnCancelAndGiveTheirPagesBackOnOk)
{
    const std::array<CComparePropDisplay, 3> before{
        CComparePropDisplay{.metaDataFields = u"<File Properties:Name>", .fieldNames = 1, .showMetaData = 0},
        CComparePropDisplay{.showFileSize = 0, .showDims = 0, .showType = 0, .showDate = 0},
        CComparePropDisplay{.metaDataFields = u"x", .fieldNames = 0, .showMetaData = 1}};
    using P = CDlgComparePropSetup;
    // Cancel after visiting every tab and changing each page.
    {
        CDlgComparePropsMain dialog(Data(), nullptr);
        dialog.displays = before;
        RunWithDialog(CDlgComparePropsMain::kTabs, [&](HWND d) {
            for (int tab = 0; tab < 3; ++tab)
            {
                // A press on the tab, as the user chooses it.
                HWND tabs = GetDlgItem(d, CDlgComparePropsMain::kTabs);
                RECT r{};
                SendMessageW(tabs, TCM_GETITEMRECT, WPARAM(tab), LPARAM(&r));
                // (Inside the dialog's modal loop the harness's queued input
                // would come after this step: the press goes to the control.)
                const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
                SendMessageW(tabs, WM_LBUTTONUP, 0, at);
                HWND page = dialog.GetPage(tab).m_hWnd;
                EXPECT_TRUE(IsWindowVisible(page)) << tab;
                SendMessageW(GetDlgItem(page, P::kShowDate), BM_CLICK, 0, 0);
                SendMessageW(GetDlgItem(page, P::kClearTemplate), BM_CLICK, 0, 0);
            }
            win::test::SavePng(win::test::RenderWindow(d), Artifact("compare-text-settings.png"));
            SendMessageW(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0);
        }, [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); });
        EXPECT_EQ(dialog.displays, before);
    }
    // OK: a cleared template stays empty with its label flag as it was; the
    // properties pane's page gives its labels back ticked; showMetaData as it went in.
    CDlgComparePropsMain dialog(Data(), nullptr);
    dialog.displays = before;
    bool thirdLabelHidden = false, thirdLabelTicked = false;
    RunWithDialog(CDlgComparePropsMain::kTabs, [&](HWND d) {
        HWND first = dialog.GetPage(0).m_hWnd;
        EXPECT_EQ(SendMessageW(GetDlgItem(first, P::kFieldNames), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(first, P::kClearTemplate)));
        SendMessageW(GetDlgItem(first, P::kClearTemplate), BM_CLICK, 0, 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(first, P::kClearTemplate)));
        SendMessageW(GetDlgItem(first, P::kShowFileSize), BM_CLICK, 0, 0);
        HWND third = dialog.GetPage(2).m_hWnd;
        thirdLabelHidden = !IsWindowVisible(GetDlgItem(third, P::kFieldNames));
        thirdLabelTicked = SendMessageW(GetDlgItem(third, P::kFieldNames), BM_GETCHECK, 0, 0) == BST_CHECKED;
        SendMessageW(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
    }, [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
    EXPECT_EQ(dialog.displays[0].metaDataFields, u"");
    EXPECT_EQ(dialog.displays[0].fieldNames, 1);
    EXPECT_EQ(dialog.displays[0].showFileSize, 0);
    EXPECT_EQ(dialog.displays[0].showMetaData, 0);
    EXPECT_EQ(dialog.displays[1], before[1]);
    EXPECT_TRUE(thirdLabelHidden);
    EXPECT_TRUE(thirdLabelTicked);
    EXPECT_EQ(dialog.displays[2].fieldNames, 1);
    EXPECT_EQ(dialog.displays[2].metaDataFields, u"x");
    EXPECT_EQ(dialog.displays[2].showMetaData, 1);
}
} // namespace comparator_commands_test
