// The path box: typed paths that navigate (a backslash is part of a name),
// refused paths, its history of folders (one item per folder, at the top,
// kept in "HistPaths"), a damaged stored history, the state it exchanges
// with the view history, pruning and the icons of its folders.
#include "BrowseTestSupport.h"
#include "HostBrowserFake.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/browse/PathBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace path_box_test {

using namespace browsetest;

namespace
{
class APathBox : public ::testing::Test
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
        store = std::make_unique<COptions>(CString(kProductKeyPath));
        host = std::make_unique<HostBrowserFake>(store.get());
        host->dataManager = &dm;
        ASSERT_TRUE(parent.CreateEx(0, nullptr, u"bar", WS_POPUP | WS_VISIBLE, 0, 0, 400, 60, nullptr, nullptr));
        for (const char* name : {"alpha", "beta", "odd\\name"})
            std::filesystem::create_directory(folder.Path(name));
        previousAnswerer = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& request) {
            messages.push_back(request.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        box.reset();
        parent.DestroyWindow();
        host.reset();
        win::SetMessageBoxAnswerer(previousAnswerer);
    }
    void Open()
    {
        PathBoxOptions options;
        options.host = host.get();
        options.shownFolderCount = [this] { return shownFolders; };
        box = std::make_unique<CPathBox>(options);
        ASSERT_TRUE(box->Create(&parent, 200));
        win::test::PumpUntilIdle();
    }
    CString P(const char* name) { return CString(W(folder.Path(name)).c_str()); }
    std::vector<CString> Items()
    {
        std::vector<CString> out;
        CComboBox* combo = box->GetComboBox();
        for (int i = 0; i < combo->GetCount(); ++i)
        {
            CString text;
            combo->GetLBText(i, text);
            out.push_back(text);
        }
        return out;
    }
    CString EditText()
    {
        CString text;
        box->GetComboBox()->GetWindowText(text);
        return text;
    }
    std::string BrowsedPath(std::size_t i)
    {
        if (i >= host->browsed.size() || host->browsed[i].GetCount() != 1)
            return "<none>";
        return N(host->browsed[i].GetAt(0)->GetPath(FALSE));
    }
    void StoreHistoryBytes(const std::vector<BYTE>& bytes)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kProductKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, CPathBox::kHistoryValue, 0, REG_BINARY, bytes.data(),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    ProgramTexts programTexts;
    PrivateRegistry registry;
    ScratchFolder folder;
    CDataManager dm{u"", 0};
    std::unique_ptr<COptions> store;
    std::unique_ptr<HostBrowserFake> host;
    CWnd parent;
    std::unique_ptr<CPathBox> box;
    int shownFolders = 1;
    std::vector<std::u16string> messages;
    win::MessageBoxAnswerer previousAnswerer;
};
} // namespace

TEST_F(APathBox, navigatesToATypedPathWhoseNameHoldsABackslash)
{
    Open();
    // Spaces around the path go; the backslash is part of the folder's name.
    const CString typed = CString(u"  ") + P("odd\\name") + CString(u" ");
    EXPECT_TRUE(box->Navigate(typed, nullptr));
    ASSERT_EQ(host->browsed.size(), 1u);
    EXPECT_EQ(BrowsedPath(0), folder.Path("odd\\name"));
    EXPECT_TRUE(messages.empty());
    // Enter in the field does the same.
    box->GetComboBox()->SetFocus();
    box->GetComboBox()->SetWindowText(P("alpha").GetString());
    MSG msg{};
    msg.hwnd = ::GetFocus();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_RETURN;
    EXPECT_TRUE(box->PreTranslateMessage(&msg));
    ASSERT_EQ(host->browsed.size(), 2u);
    EXPECT_EQ(BrowsedPath(1), folder.Path("alpha"));
}

TEST_F(APathBox, refusesAPathThatLeadsNowhereAndGoesBackToTheCurrentFolder)
{
    Open();
    box->SetPath(P("alpha"), CBasePathBox::kPathKind, -1, nullptr);
    const CString missing = P("no such folder");
    EXPECT_FALSE(box->Navigate(missing, nullptr));
    EXPECT_TRUE(host->browsed.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(missing.GetString()), std::u16string::npos);
    EXPECT_EQ(EditText(), P("alpha"));
    EXPECT_EQ(Items(), (std::vector<CString>{P("alpha")}));
    // With a backslash made into a slash the name would be another one: refused too.
    EXPECT_FALSE(box->Navigate(P("odd/name"), nullptr));
    EXPECT_TRUE(host->browsed.empty());
}

TEST_F(APathBox, keepsOneHistoryItemPerFolderAtTheTop)
{
    Open();
    box->SetPath(P("alpha"), CBasePathBox::kPathKind, -1, nullptr);
    box->SetPath(P("beta"), CBasePathBox::kPathKind, -1, nullptr);
    box->SetPath(P("alpha"), CBasePathBox::kPathKind, -1, nullptr);
    EXPECT_EQ(Items(), (std::vector<CString>{P("alpha"), P("beta")}));
    EXPECT_EQ(box->GetComboBox()->GetCurSel(), 0);
    // A view of two folders shows the path without remembering it.
    shownFolders = 2;
    box->SetPath(P("odd\\name"), CBasePathBox::kPathKind, -1, nullptr);
    EXPECT_EQ(Items().size(), 2u);
    EXPECT_EQ(EditText(), P("odd\\name"));
}

TEST_F(APathBox, storesItsHistoryInHistPathsAndReadsItBackAtTheNextStart)
{
    Open();
    box->SetPath(P("alpha"), CBasePathBox::kPathKind, -1, nullptr);
    box->SetPath(P("odd\\name"), CBasePathBox::kPathKind, -1, nullptr);
    box.reset();
    Open();
    EXPECT_EQ(Items(), (std::vector<CString>{P("odd\\name"), P("alpha")}));
    // A folder gone meanwhile is skipped.
    box.reset();
    std::filesystem::remove(folder.Path("alpha"));
    Open();
    EXPECT_EQ(Items(), (std::vector<CString>{P("odd\\name")}));
}

TEST_F(APathBox, emptiesItsHistoryOnExitWhenTheOptionSaysSo)
{
    store->GetBrowserOptions().Lock()->clearHistoryOnExit = 1;
    Open();
    box->SetPath(P("alpha"), CBasePathBox::kPathKind, -1, nullptr);
    box.reset();
    Open();
    EXPECT_TRUE(Items().empty());
}

TEST_F(APathBox, leavesTheHistoryEmptyForADamagedHistPaths)
{
    const std::vector<std::vector<BYTE>> damaged = {
        {0x07, 0x01, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00}, // a record of an unknown kind
        {0x01, 0xFF, 0xFF, 0x00, 0x00, 0x2F, 0x00},             // a length that runs past the value
        {0x01},                                                  // cut after the kind
    };
    for (const auto& bytes : damaged)
    {
        StoreHistoryBytes(bytes);
        Open();
        EXPECT_TRUE(Items().empty()) << bytes.size();
        box.reset();
    }
}

TEST_F(APathBox, givesAndAppliesOnlyAFolderState)
{
    Open();
    box->SetPath(P("alpha"), CBasePathBox::kPathKind, -1, nullptr);
    PathBoxState state;
    box->GetState(state);
    EXPECT_EQ(state.text, P("alpha"));
    EXPECT_EQ(state.index, -1);
    EXPECT_EQ(state.type, CBasePathBox::kFolderStateType);
    // A view of a category or a search: the empty state, and applying it does nothing.
    shownFolders = 0;
    box->GetState(state);
    EXPECT_TRUE(state.IsEmpty());
    box->ApplyState(state);
    EXPECT_EQ(box->GetPathText(), P("alpha"));
    box->ApplyState(PathBoxState{P("beta"), -1, 3});
    EXPECT_EQ(box->GetPathText(), P("alpha"));
    shownFolders = 1;
    box->ApplyState(PathBoxState{P("beta"), -1, CBasePathBox::kFolderStateType});
    EXPECT_EQ(box->GetPathText(), P("beta"));
    EXPECT_EQ(Items().front(), P("beta"));
}

TEST_F(APathBox, prunesEveryItemThatBeginsWithThePrefixIgnoringCase)
{
    Open();
    CComboBox* combo = box->GetComboBox();
    for (const WCHAR* text : {u"/media/offline", u"/media/Offline/sub", u"/media/OFFLINEX", u"/media/other"})
        combo->AddString(text);
    EXPECT_EQ(CBasePathBox::RemoveItemsStartingWith(combo->GetSafeHwnd(), u"/media/Offline"), 3);
    EXPECT_EQ(Items(), (std::vector<CString>{CString(u"/media/other")}));
    EXPECT_EQ(CBasePathBox::RemoveItemsStartingWith(combo->GetSafeHwnd(), u""), 0);
}

TEST_F(APathBox, findsTheIconOfAFolderOnlyWhileTheViewShowsFolders)
{
    EXPECT_GE(CBasePathBox::GetPathIconIndex(&dm, true, P("alpha"), FALSE), 0);
    EXPECT_EQ(CBasePathBox::GetPathIconIndex(&dm, false, P("alpha"), FALSE), -1);
    EXPECT_EQ(CBasePathBox::GetPathIconIndex(&dm, true, CString(), FALSE), -1);
    EXPECT_EQ(CBasePathBox::GetPathIconIndex(nullptr, true, P("alpha"), FALSE), -1);
}

namespace
{
// The browser's loop for the box: its keys first, then translation.
void PumpThroughBox(CPathBox& box)
{
    for (int quiet = 0; quiet < 2;)
    {
        MSG msg;
        int handled = 0;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ++handled;
            if (box.PreTranslateMessage(&msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        quiet = handled ? 0 : quiet + 1;
    }
}
} // namespace

// Typed by hand (real key events): Ctrl+A takes the whole field, so typing
// replaces it; Delete removes the part a completion appended, and Enter then
// goes to the path exactly as typed.
TEST_F(APathBox, takesCtrlAAndDeleteAfterACompletionAndEnterKeepsTheTypedPath)
{
    std::filesystem::create_directory(folder.Path("alp"));
    Open();
    box->SetPath(P("beta"), CBasePathBox::kPathKind, -1, nullptr);
    HWND edit = ::GetDlgItem(box->GetComboBox()->GetSafeHwnd(), IDC_COMBOEDIT);
    ASSERT_NE(edit, nullptr);
    ::SetFocus(edit);
    PumpThroughBox(*box);
    // The caret at the end, nothing selected: only Ctrl+A selects the field.
    win::test::input::KeyClick(edit, VK_END);
    win::test::input::KeyClick(edit, 'A', win::test::input::kControl);
    win::test::input::TypeKeys(edit, W(folder.Path("alp")));
    PumpThroughBox(*box);
    EXPECT_EQ(EditText(), P("alpha")) << "the completion is appended";
    win::test::input::KeyClick(edit, VK_DELETE);
    PumpThroughBox(*box);
    EXPECT_EQ(EditText(), P("alp")) << "Delete takes the completion away";
    win::test::input::KeyClick(edit, VK_RETURN);
    PumpThroughBox(*box);
    ASSERT_EQ(host->browsed.size(), 1u);
    EXPECT_EQ(BrowsedPath(0), folder.Path("alp"));
    EXPECT_TRUE(messages.empty());
}

} // namespace path_box_test
