// The external editor list and its dialogs in this process, on a registry
// of the test's own, with test programs (copies of /usr/bin/true, which
// carry no version record, so each takes its file title as its name):
// a program registered under the maker's App Paths is found at the first
// load, made the default and written at once; what Save writes is read back
// by sqlite3 from the registry's file; two editors of one name are one
// value; the menu's items from 33000 with the default one in the default
// state; the dialogs driven by their messages (Add with the browse
// cancelled adds nothing, the tick's 16-pixel zone, Remove to an empty list,
// Set Default, Cancel writing nothing), rendered.
#include "ScratchFolder.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/ExiftoolSession.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/ListView.h"
#include "Platform/windows/Menu.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/ConfigPhotoEditors.h"
#include "Products/Lumio/app/PhotoEditorList.h"
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace editor_list_test
{
namespace fs = std::filesystem;
std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

constexpr const WCHAR* kAppPaths = u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

HINSTANCE ProgramTexts()
{
    static const HINSTANCE module = win::LoadResourceModule(LUMIO_PROPERTIES_RESOURCES);
    return module;
}

class EditorList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        ASSERT_NE(ProgramTexts(), nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(ProgramTexts());
        previousBox = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            boxes.push_back(N(box.text));
            return IDOK;
        });
    }
    void TearDown() override
    {
        win::SetCommonDialogAnswerer(nullptr);
        win::SetMessageBoxAnswerer(previousBox);
        AfxSetResourceHandle(previous);
    }
    // A test program at <scratch>/<folder>/<name>.
    std::string Program(const std::string& folder, const std::string& name)
    {
        fs::create_directories(scratch.Path(folder));
        const std::string to = scratch.Path(folder) + "/" + name;
        fs::copy_file("/usr/bin/true", to, fs::copy_options::overwrite_existing);
        fs::permissions(to, fs::perms::owner_all);
        return to;
    }
    static void Register(HKEY root, const std::u16string& key, const WCHAR* name, const std::string& data)
    {
        HKEY opened = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr), ERROR_SUCCESS);
        const std::u16string text = W(data);
        RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       DWORD((text.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(opened);
    }
    // The values under the editors' key (or one of its sub-keys) as sqlite3
    // reads them from the registry's file: "name=data" lines by name.
    static std::string Stored(const std::string& under = "")
    {
        win32::CloseRegistryHives();
        const char* dir = std::getenv("LUMIO_REGISTRY_DIR");
        std::string out = lumiotest::PeerOutput("sqlite3 '" + std::string(dir ? dir : "") +
                                                "/registry.db' \"select value || '=' || data from registry where key = '" +
                                                N(kPhotoEditorsKey) + under + "' order by value\"");
        return out;
    }
    static std::unique_ptr<PhotoEditor> Editor(const std::string& name, const std::string& path)
    {
        auto editor = std::make_unique<PhotoEditor>();
        editor->SetName(W(name));
        editor->SetPath(W(path));
        return editor;
    }

    browsetest::PrivateRegistry registry;
    browsetest::ScratchFolder scratch;
    HINSTANCE previous = nullptr;
    win::MessageBoxAnswerer previousBox;
    std::vector<std::string> boxes;
};

// First start with the maker's editor registered: it is found, named by its
// file title, made the default and the key written at once.
TEST_F(EditorList, makesARegisteredEditorTheDefaultAtTheFirstLoadAndStoresItsName)
{
    const std::string studio = Program("Lumio Studio 4", "LumioStudio");
    Register(HKEY_LOCAL_MACHINE, std::u16string(kAppPaths) + u"LumioStudio4.exe", nullptr, studio);
    // A registration whose program is gone adds nothing.
    Register(HKEY_LOCAL_MACHINE, std::u16string(kAppPaths) + u"LumioPhotoEditor.exe", nullptr,
             scratch.Path("gone/LumioPhotoEditor"));
    ASSERT_EQ(Stored(), "") << "nothing stored before";

    CPhotoEditorList editors;
    editors.Load(kPhotoEditorsKey);
    ASSERT_EQ(editors.GetCount(), 1);
    const PhotoEditor* found = editors.GetAt(0);
    EXPECT_TRUE(found->IsDetected());
    EXPECT_EQ(N(found->GetPath()), studio);
    EXPECT_EQ(N(found->GetName()), "LumioStudio") << "no version record: the file title";
    EXPECT_TRUE(found->TakesSeveralFiles()) << "the maker's current editors take file lists";
    EXPECT_EQ(editors.GetDefaultIndex(), 0);
    // Written at once: the default's name, no user editor (a found one is found again).
    EXPECT_EQ(Stored(), "=LumioStudio\n");
    EXPECT_EQ(Stored("\\MultipleSupport"), "LumioStudio=" + studio + "\n");

    // A stored default naming nobody keeps the first found one.
    Register(HKEY_CURRENT_USER, kPhotoEditorsKey, nullptr, "Nobody");
    CPhotoEditorList again;
    again.Load(kPhotoEditorsKey);
    EXPECT_EQ(again.GetDefaultIndex(), 0);
    EXPECT_EQ(Stored(), "=LumioStudio\n");
}

// Save's values as sqlite3 reads them; two editors of one name are one
// value (the later path), and one editor after a reload; a user entry with
// an empty name or whose program is gone is never loaded.
TEST_F(EditorList, storesTheUserEditorsByNameAndReadsThemBack)
{
    const std::string first = Program("one", "paint"), second = Program("two", "paint"), other = Program("three", "draw");
    CPhotoEditorList editors;
    editors.Load(kPhotoEditorsKey);
    ASSERT_EQ(editors.GetCount(), 0);
    ASSERT_TRUE(editors.AddUnique(Editor("Paint", first)));
    EXPECT_EQ(editors.GetDefaultIndex(), 0) << "the first editor of a list";
    ASSERT_TRUE(editors.AddUnique(Editor("Paint", second)));
    auto several = Editor("Draw", other);
    several->SetTakesSeveralFiles(TRUE);
    ASSERT_TRUE(editors.AddUnique(std::move(several)));
    EXPECT_FALSE(editors.AddUnique(Editor("Again", scratch.Path("THREE/DRAW")))) << "paths compared without case";
    editors.SetDefaultIndex(2);
    ASSERT_TRUE(editors.Save());
    EXPECT_EQ(Stored(), "=Draw\nDraw=" + other + "\nPaint=" + second + "\n");
    EXPECT_EQ(Stored("\\MultipleSupport"), "Draw=" + other + "\n");

    Register(HKEY_CURRENT_USER, kPhotoEditorsKey, u"Gone", scratch.Path("none/gone"));
    CPhotoEditorList loaded;
    loaded.Load(kPhotoEditorsKey);
    ASSERT_EQ(loaded.GetCount(), 2) << "one Paint, no Gone";
    EXPECT_EQ(N(loaded.GetAt(0)->GetName()), "Paint");
    EXPECT_EQ(N(loaded.GetAt(0)->GetPath()), second);
    EXPECT_FALSE(loaded.GetAt(0)->TakesSeveralFiles());
    EXPECT_EQ(N(loaded.GetAt(1)->GetName()), "Draw");
    EXPECT_TRUE(loaded.GetAt(1)->TakesSeveralFiles());
    EXPECT_EQ(loaded.GetDefaultIndex(), 1);
    // Removing the editor before the default keeps the same default.
    ASSERT_TRUE(loaded.Remove(loaded.GetAt(0)));
    EXPECT_EQ(loaded.GetDefaultIndex(), 0);
    EXPECT_EQ(N(loaded.GetAt(0)->GetName()), "Draw");
}

// One item per editor from 33000, the default one in the default state.
TEST_F(EditorList, fillsAMenuFrom33000WithTheDefaultInTheDefaultState)
{
    CPhotoEditorList editors;
    editors.Load(kPhotoEditorsKey);
    HMENU menu = CreatePopupMenu();
    EXPECT_EQ(editors.FillMenu(menu), 0) << "an empty list adds nothing";
    EXPECT_EQ(GetMenuItemCount(menu), 0);
    for (const char* name : {"alpha", "beta", "gamma"})
        ASSERT_TRUE(editors.AddUnique(Editor(name, Program(name, name))));
    editors.SetDefaultIndex(1);
    AppendMenuW(menu, MF_STRING, 100, u"after");
    ASSERT_EQ(editors.FillMenu(menu), 3);
    ASSERT_EQ(GetMenuItemCount(menu), 4);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(GetMenuItemID(menu, i), UINT(33000 + i));
        WCHAR text[64] = {};
        GetMenuStringW(menu, UINT(i), text, 64, MF_BYPOSITION);
        const char* const names[] = {"alpha", "beta", "gamma"};
        EXPECT_EQ(N(text), names[i]);
        EXPECT_EQ((GetMenuState(menu, UINT(i), MF_BYPOSITION) & MFS_DEFAULT) != 0, i == 1);
        EXPECT_EQ(editors.GetByCommandId(UINT(33000 + i)), editors.GetAt(i));
    }
    EXPECT_EQ(GetMenuItemID(menu, 3), 100u) << "the menu's own items after the editors";
    EXPECT_EQ(editors.GetByCommandId(33003), nullptr);
    DestroyMenu(menu);
}

// The dialogs driven by their messages.
TEST_F(EditorList, runsItsDialogsByTheirMessages)
{
    using E = CConfigPhotoEditors;
    const std::string program = Program("tools", "retouch");
    CPhotoEditorList editors;
    editors.Load(kPhotoEditorsKey);
    std::vector<win::CommonDialogRequest> asked;
    bool cancelBrowse = true;
    win::SetCommonDialogAnswerer([&](const win::CommonDialogRequest& request, win::CommonDialogAnswer& answer) {
        asked.push_back(request);
        answer.paths = {W(program)};
        return !cancelBrowse;
    });
    shelltest::LaterStep later;
    const auto press = [](HWND dialog, int id) {
        ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(::GetDlgItem(dialog, id)));
    };
    struct Seen
    {
        int rows = -1;
        BOOL severalAfterFar = -1, severalAfterTick = -1;
        int nameWidth = -1, severalWidth = -1;
        bool removeEnabled = true;
    } seen;
    std::string png = std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/test-artifacts";
    fs::create_directories(png);
    later.Post([&] {
        const HWND dialog = ::GetActiveWindow();
        const HWND list = ::GetDlgItem(dialog, E::kList);
        ASSERT_NE(list, nullptr);
        // Add with the browse cancelled: the details dialog ends at once (the
        // press returns), nothing is added.
        press(dialog, E::kAdd);
        seen.rows = int(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        // Add, the program chosen, OK.
        cancelBrowse = false;
        later.Post([&] { press(::GetActiveWindow(), IDOK); });
        press(dialog, E::kAdd);
        ASSERT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
        // Column 1's cell: a click 20 pixels in leaves the tick, one 8 pixels in toggles it.
        RECT cell{};
        cell.top = 1;
        cell.left = LVIR_BOUNDS;
        ASSERT_TRUE(::SendMessageW(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell)));
        const int y = (cell.top + cell.bottom) / 2;
        win::test::Click(win::test::ScreenPoint(list, cell.left + E::kTickWidth + 4, y));
        win::test::PumpUntilIdle();
        seen.severalAfterFar = editors.GetAt(0)->TakesSeveralFiles();
        win::test::Click(win::test::ScreenPoint(list, cell.left + 8, y));
        win::test::PumpUntilIdle();
        seen.severalAfterTick = editors.GetAt(0)->TakesSeveralFiles();
        press(dialog, E::kSetDefault);
        win::test::PumpUntilIdle();
        win::test::SavePng(win::test::RenderWindow(dialog), png + "/editor-list-dialog.png");
        // Remove: the empty list's columns.
        press(dialog, E::kRemove);
        seen.nameWidth = int(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
        seen.severalWidth = int(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));
        seen.removeEnabled = ::IsWindowEnabled(::GetDlgItem(dialog, E::kRemove));
        press(dialog, IDCANCEL);
    });
    CConfigPhotoEditors dialog(nullptr);
    dialog.SetEditorList(&editors);
    dialog.DoModal();
    ASSERT_EQ(asked.size(), 2u) << "one open dialog per Add";
    EXPECT_EQ(N(asked[0].initialFolder), "/usr/bin") << "a new editor's program looked for among the programs";
    EXPECT_EQ(N(asked[0].title), N(LoadAppString(CEditorDetailsDlg::kTextBrowseTitle).GetString()));
    EXPECT_EQ(seen.rows, 0);
    EXPECT_EQ(seen.severalAfterFar, FALSE) << "past the tick's 16 pixels";
    EXPECT_EQ(seen.severalAfterTick, TRUE) << "on the tick";
    EXPECT_EQ(seen.nameWidth, E::kEmptyNameWidth);
    EXPECT_EQ(seen.severalWidth, E::kEmptySeveralWidth);
    EXPECT_FALSE(seen.removeEnabled);
    EXPECT_EQ(editors.GetCount(), 0);
    EXPECT_EQ(Stored(), "") << "Cancel wrote nothing";
    EXPECT_TRUE(boxes.empty());

    // Edit a user editor's name in its details dialog, then OK: stored.
    ASSERT_TRUE(editors.AddUnique(Editor("retouch", program)));
    later.Post([&] {
        const HWND dialog = ::GetActiveWindow();
        later.Post([&] {
            const HWND details = ::GetActiveWindow();
            ::SetDlgItemTextW(details, CEditorDetailsDlg::kName, u"Retouch Pro");
            press(details, IDOK);
        });
        press(dialog, E::kEdit);
        WCHAR text[64] = {};
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = 64;
        ::SendMessageW(::GetDlgItem(dialog, E::kList), LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
        seen.rows = N(text) == "Retouch Pro" ? 1 : 0;
        press(dialog, IDOK);
    });
    CConfigPhotoEditors second(nullptr);
    second.SetEditorList(&editors);
    second.DoModal();
    EXPECT_EQ(seen.rows, 1) << "the row shows the new name";
    EXPECT_EQ(Stored(), "=Retouch Pro\nRetouch Pro=" + program + "\n");
}
} // namespace editor_list_test
