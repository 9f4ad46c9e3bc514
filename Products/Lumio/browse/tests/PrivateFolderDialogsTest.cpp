// The private folders' password dialogs driven by messages: the length
// limit, empty and mismatching passwords, start over, masks only on screen,
// the typed text gone from the edits once read and from the registry's
// files, and the prompts the item model is handed.
#include "BrowseTestSupport.h"
#include "ScriptedDialog.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FolderFactory.h"
#include "Common/items/PrivateFolders.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/browse/PrivateFolderDialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace PrivateFolderDialogsTest_test
{
using namespace browsetest;

using browsetest::Scripted;

class PrivateFolderDialogs : public ::testing::Test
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
        texts = std::make_unique<ProgramTexts>();
        previous = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& request) {
            warnings.push_back(request.text);
            return IDOK;
        });
    }
    void TearDown() override { win::SetMessageBoxAnswerer(previous); }
    static std::u16string Program(UINT id) { return std::u16string(browse_text_LoadForTest(id)); }
    static std::u16string browse_text_LoadForTest(UINT id)
    {
        WCHAR buffer[256] = {};
        LoadStringW(ProgramTexts::Module(), id, buffer, 256);
        return buffer;
    }

    PrivateRegistry registry;
    std::unique_ptr<ProgramTexts> texts;
    std::vector<std::u16string> warnings;
    win::MessageBoxAnswerer previous;
};

TEST_F(PrivateFolderDialogs, aNewPasswordTakes38CharactersNot39AndMustBeTypedTheSameTwice)
{
    const std::u16string longest(38, u'k');
    Scripted<CCreatePrivateFolderDlg> dialog([&](auto& d) {
        ::SetFocus(d.Item(CPrivateFolderPasswordDlg::kPasswordEdit));
        win::test::Type(longest + u"x");
        win::test::PumpUntilIdle();
        EXPECT_EQ(d.Text(CPrivateFolderPasswordDlg::kPasswordEdit), longest);
        // Passwords differing in case are not the same.
        ::SetWindowTextW(d.Item(CPrivateFolderPasswordDlg::kConfirmEdit), u"KKK");
        ::SetWindowTextW(d.Item(CPrivateFolderPasswordDlg::kPasswordEdit), u"kkk");
        d.Press(IDOK);
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(d.Text(CPrivateFolderPasswordDlg::kPasswordEdit).empty()) << "the typed text left the edit";
        // Empty: the other warning.
        d.Press(IDOK);
        EXPECT_EQ(warnings.size(), 2u);
        ::SetWindowTextW(d.Item(CPrivateFolderPasswordDlg::kPasswordEdit), longest.c_str());
        ::SetWindowTextW(d.Item(CPrivateFolderPasswordDlg::kConfirmEdit), longest.c_str());
        d.Press(IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], Program(CCreatePrivateFolderDlg::kTextMismatch));
    EXPECT_EQ(warnings[1], Program(CPrivateFolderPasswordDlg::kTextNoPassword));
    EXPECT_FALSE(warnings[0].empty());
    EXPECT_EQ(std::u16string(dialog.GetPassword().GetText()), longest);
}

TEST_F(PrivateFolderDialogs, startOverReturnsOkWithNoPasswordWhateverWasTyped)
{
    Scripted<CIncorrectPrivateFolderPasswordDlg> dialog([&](auto& d) {
        ::SetWindowTextW(d.Item(CPrivateFolderPasswordDlg::kPasswordEdit), u"typed");
        d.Press(CIncorrectPrivateFolderPasswordDlg::kStartOverButton);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetStartOver(), 1);
    EXPECT_TRUE(dialog.GetPassword().IsEmpty());
    EXPECT_TRUE(warnings.empty());
}

TEST_F(PrivateFolderDialogs, theEditsShowMasksOnlyAndThePasswordStaysOutOfTheRegistry)
{
    std::vector<win::test::Image> renders;
    for (const char16_t* typed : {u"WWWWWW", u"iiiiii"})
    {
        Scripted<CGetPrivateFolderPasswordDlg> dialog([&](auto& d) {
            HWND edit = d.Item(CPrivateFolderPasswordDlg::kPasswordEdit);
            EXPECT_TRUE(::GetWindowLongW(edit, GWL_STYLE) & ES_PASSWORD);
            ::SetWindowTextW(edit, typed);
            renders.push_back(win::test::RenderWindow(edit));
            d.Press(IDOK);
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(std::u16string(dialog.GetPassword().GetText()), typed);
    }
    ASSERT_EQ(renders.size(), 2u);
    if (const char* keep = std::getenv("LUMIO_KEEP_RENDERS"))
        win::test::SavePng(renders[0], std::string(keep) + "/password-edit.png");
    // Six masks look alike whatever the letters.
    EXPECT_EQ(renders[0].argb, renders[1].argb);
    // Nothing of the passwords in the registry's files.
    const std::string dir = std::getenv("LUMIO_REGISTRY_DIR");
    for (const auto& file : std::filesystem::recursive_directory_iterator(dir))
    {
        if (!file.is_regular_file())
            continue;
        std::ifstream in(file.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("WWWWWW"), std::string::npos) << file.path();
        const std::u16string wide = u"WWWWWW";
        EXPECT_EQ(bytes.find(std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2)),
                  std::string::npos)
            << file.path();
    }
}
// The restore dialog: the proposed folder in its edit, the browse button
// (its icon) opening the folder browser at the folder typed, a folder
// picked replacing the text, a cancelled browser keeping it, and OK handing
// back what the edit holds.
TEST_F(PrivateFolderDialogs, theRestoreDialogProposesAFolderAndTakesTheOnePickedOrTyped)
{
    struct Case
    {
        const char* what;
        bool pick;              // the folder browser answers OK
        const char16_t* picked; // its answer
        const char16_t* typed;  // typed after browsing (null: nothing)
        const char16_t* result;
    };
    const Case cases[] = {
        {"kept", false, u"", nullptr, u"/home/me/Trip"},
        {"picked", true, u"/home/me/Pictures", nullptr, u"/home/me/Pictures"},
        {"typed", false, u"", u"/srv/photos", u"/srv/photos"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::u16string> startedAt, titles;
        const win::CommonDialogAnswerer before =
            win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest& request, win::CommonDialogAnswer& answer) {
                startedAt.push_back(request.initialFolder);
                titles.push_back(request.title);
                if (c.pick)
                    answer.paths = {c.picked};
                return c.pick;
            });
        Scripted<CRestorePrivateFolderFilesDlg> dialog(
            [&](auto& d) {
                EXPECT_EQ(d.Text(CRestorePrivateFolderFilesDlg::kPathEdit), u"/home/me/Trip") << c.what;
                HWND browse = d.Item(CRestorePrivateFolderFilesDlg::kBrowseButton);
                BUTTON_IMAGELIST themed{};
                ::SendMessageW(browse, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&themed));
                EXPECT_TRUE(::SendMessageW(browse, BM_GETIMAGE, IMAGE_ICON, 0) != 0 || themed.himl != nullptr)
                    << "the browse button shows its icon";
                d.Press(CRestorePrivateFolderFilesDlg::kBrowseButton);
                if (c.typed)
                    ::SetWindowTextW(d.Item(CRestorePrivateFolderFilesDlg::kPathEdit), c.typed);
                d.Press(IDOK);
            },
            std::u16string(u"/home/me/Trip"), static_cast<CDataManager*>(nullptr));
        ASSERT_EQ(dialog.DoModal(), IDOK) << c.what;
        win::SetCommonDialogAnswerer(before);
        EXPECT_EQ(dialog.GetDestination(), c.result) << c.what;
        ASSERT_EQ(startedAt.size(), 1u) << c.what;
        EXPECT_EQ(startedAt[0], u"/home/me/Trip") << c.what;
        EXPECT_EQ(titles[0], Program(CRestorePrivateFolderFilesDlg::kTextBrowseTitle)) << c.what;
        EXPECT_FALSE(titles[0].empty());
    }
    EXPECT_TRUE(warnings.empty());
}
// The folder browser answering the computer or the network, which hold no
// files of their own: warning 2017 names it and the edit keeps the folder
// it had; a real folder picked afterwards replaces the text.
TEST_F(PrivateFolderDialogs, theRestoreDialogRefusesTheComputerAndTheNetworkAsDestinations)
{
    CDataManager dm{u"", 0};
    dm.Initialize();
    const std::string pictures = std::filesystem::temp_directory_path().string();
    for (const int root : {int(CFolderFactory::Computer), int(CFolderFactory::Network)})
    {
        const DirEntryRefCountPtr refused = dm.GetFixedRoot(root);
        ASSERT_FALSE(refused.IsNull()) << root;
        const std::u16string refusedPath = refused->GetPath(FALSE).GetText() ? refused->GetPath(FALSE).GetText() : u"";
        ASSERT_FALSE(refusedPath.empty()) << root;
        std::vector<std::u16string> answers = {refusedPath, win32::Utf8ToUtf16(pictures)};
        std::vector<std::u16string> editAfterRefusal;
        const win::CommonDialogAnswerer before =
            win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest&, win::CommonDialogAnswer& answer) {
                answer.paths = {answers.front()};
                answers.erase(answers.begin());
                return true;
            });
        warnings.clear();
        Scripted<CRestorePrivateFolderFilesDlg> dialog(
            [&](auto& d) {
                d.Press(CRestorePrivateFolderFilesDlg::kBrowseButton);
                editAfterRefusal.push_back(d.Text(CRestorePrivateFolderFilesDlg::kPathEdit));
                d.Press(CRestorePrivateFolderFilesDlg::kBrowseButton);
                d.Press(IDOK);
            },
            std::u16string(u"/home/me/Trip"), &dm);
        ASSERT_EQ(dialog.DoModal(), IDOK) << root;
        win::SetCommonDialogAnswerer(before);
        ASSERT_EQ(warnings.size(), 1u) << root << " " << win32::Utf16ToUtf8(refusedPath.c_str());
        const CWideString name = refused->GetDisplayName();
        EXPECT_EQ(warnings[0], win32::Format(Program(CRestorePrivateFolderFilesDlg::kTextNotAFolder).c_str(),
                                             name.GetText() ? name.GetText() : u""))
            << root;
        EXPECT_NE(warnings[0].find(name.GetText() ? name.GetText() : u"?"), std::u16string::npos) << root;
        EXPECT_EQ(editAfterRefusal, std::vector<std::u16string>{u"/home/me/Trip"}) << root;
        EXPECT_EQ(win32::Utf16ToUtf8(dialog.GetDestination().c_str()),
                  win32::Utf16ToUtf8(dm.GetDirEntry(win32::Utf8ToUtf16(pictures).c_str())->GetPath(FALSE).GetText()))
            << root;
    }
}
} // namespace PrivateFolderDialogsTest_test
