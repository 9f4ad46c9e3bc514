// The built Lumio12 started offscreen with the maker's editor registered
// under App Paths (a test program in a "Lumio Studio 4" folder) and an editor
// of the user's stored: Tools > External Editors (2184) lists both, the
// found one first; the user's row made the default (Down, Set Default, OK)
// is what the program's registry holds then, as sqlite3 reads it.
#include "ProgramFixture.h"

#include "Platform/windows/ListView.h"

namespace editors_program_test
{
namespace fs = std::filesystem;
namespace input = win::test::input;
using fileopstest::Bytes;
using fileopstest::N;
using fileopstest::W;
using fileopstest::WaitFor;

constexpr const WCHAR* kEditorsKey = u"Software\\Vor Systems\\Lumio\\120\\Editors";

class TheEditorsInTheProgram : public fileopstest::ProgramFixture
{
protected:
    static constexpr UINT kConfigureEditors = 2184;
    static constexpr int kList = 3863, kSetDefault = 3889;

    std::string Program(const std::string& folder, const std::string& name)
    {
        fs::create_directories(root + "/" + folder);
        const std::string to = root + "/" + folder + "/" + name;
        fs::copy_file("/usr/bin/true", to);
        fs::permissions(to, fs::perms::owner_all);
        return to;
    }
    void SetText(HKEY rootKey, const std::u16string& path, const WCHAR* name, const std::string& data)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(rootKey, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
        const std::u16string text = W(data);
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       DWORD((text.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
        win32::CloseRegistryHives();
    }
    std::string Registry(const std::string& query)
    {
        return fileopstest::Output("sqlite3 '" + root + "/reg/registry.db' \"" + query + "\"");
    }
    static LRESULT Rows(HWND list)
    {
        DWORD_PTR count = 0;
        return SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 60000, &count) ? LRESULT(count) : -1;
    }
};

TEST_F(TheEditorsInTheProgram, listsTheFoundAndTheUsersEditorsInExternalEditorsAndStoresTheChosenDefault)
{
    const std::string studio = Program("Lumio Studio 4", "LumioStudio");
    const std::string draw = Program("tools", "draw");
    SetText(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\LumioStudio4.exe", nullptr,
            studio);
    SetText(HKEY_CURRENT_USER, kEditorsKey, u"Draw", draw);
    const std::string photos = root + "/photos";
    fs::create_directories(photos);
    Picture(photos + "/a.png");
    HWND list = nullptr;
    HWND window = StartShowing(photos, list);
    ASSERT_NE(window, nullptr) << Bytes(root + "/output.txt");

    // Tools > External Editors (posted: a send would wait for the dialog to end).
    ASSERT_TRUE(PostMessageW(window, WM_COMMAND, MAKEWPARAM(kConfigureEditors, 0), 0));
    const auto dialog =
        input::WaitForRemoteWindow(window, [](const input::RemoteWindowInfo& w) { return w.text == u"External Editors"; });
    ASSERT_NE(dialog.hwnd, nullptr) << Bytes(root + "/journal.txt");
    const HWND editors = win::GetRemoteDlgItem(dialog.hwnd, kList);
    ASSERT_NE(editors, nullptr);
    EXPECT_EQ(Rows(editors), 2) << "the found editor and the user's";
    const std::string png = std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/test-artifacts";
    fs::create_directories(png);
    EXPECT_TRUE(win::RenderRemoteWindow(dialog.hwnd, png + "/lumio12-external-editors.png"));
    // The found editor was made the default at the program's start.
    EXPECT_EQ(Registry("select data from registry where key = '" + N(kEditorsKey) + "' and value = ''"),
              "LumioStudio\n");

    // The second row (the user's) focused by Down, made the default, OK.
    ASSERT_TRUE(input::KeyClick(editors, VK_DOWN));
    const HWND setDefault = win::GetRemoteDlgItem(dialog.hwnd, kSetDefault);
    ASSERT_NO_FATAL_FAILURE(Click(setDefault));
    EXPECT_TRUE(win::RenderRemoteWindow(dialog.hwnd, png + "/lumio12-external-editors-default.png"));
    ASSERT_NO_FATAL_FAILURE(Click(win::GetRemoteDlgItem(dialog.hwnd, IDOK)));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog.hwnd); }));
    EXPECT_EQ(Registry("select value || '=' || data from registry where key = '" + N(kEditorsKey) + "' order by value"),
              "=Draw\nDraw=" + draw + "\n")
        << "the found editor is found again, never stored";
    Close(window);
}
} // namespace editors_program_test
