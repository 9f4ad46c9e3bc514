// The program tests' fixture: the built Lumio12 started offscreen on a
// folder of everyday files, with a registry, desktop folders and a frame
// journal of its own; programs it started are ended with it.
#pragma once

#include "EngineFixture.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/TableManager.h"

#include "Platform/win32/Registry.h"
#include "Platform/win32/tests/StartProgram.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/UpdateCheck.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

// The folder the programs' homes are made in: the test program's build folder.
#ifndef LUMIO_PROGRAM_TEST_TREE
#define LUMIO_PROGRAM_TEST_TREE LUMIO_FILEOPS_BUILD_TREE
#endif

namespace fileopstest
{
// How long a step of the program may take on a loaded machine before the
// test gives up on it (it waits for the step's effect, not for a time).
inline constexpr auto kHangGuard = std::chrono::seconds(180);
// A camera's raw file of the peers' test data.
inline const char* const kCameraRaw = "/usr/local/share/lumio-testdata/exiftool/Image-ExifTool-12.57/t/images/CanonRaw.crw";

inline bool WaitFor(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + kHangGuard;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        win::test::PumpUntilIdle();
        std::this_thread::yield();
    }
    return true;
}

class ProgramFixture : public ::testing::Test
{
protected:
    // A click in the middle of a control of the program's.
    static void Click(HWND control)
    {
        RECT r{};
        ASSERT_TRUE(win::GetRemoteWindowRect(control, &r));
        ASSERT_TRUE(win::test::input::MouseClick(control, POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}));
    }
    void SetUp() override
    {
        root = std::string(LUMIO_PROGRAM_TEST_TREE) + "/program-XXXXXX";
        ASSERT_NE(::mkdtemp(root.data()), nullptr);
        for (const char* folder : {"reg", "data", "config", "runtime", "tmp", "home"})
            fs::create_directories(root + "/" + folder);
        fs::permissions(root + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
        for (const auto& [name, value] :
             std::map<std::string, std::string>{{"LUMIO_REGISTRY_DIR", root + "/reg"},
                                                {"XDG_DATA_HOME", root + "/data"},
                                                {"XDG_CONFIG_HOME", root + "/config"},
                                                {"XDG_RUNTIME_DIR", root + "/runtime"},
                                                {"TMPDIR", root + "/tmp"},
                                                {"HOME", root + "/home"},
                                                {"LUMIO_FRAME_JOURNAL", root + "/journal.txt"},
                                                {"LUMIO_TEST_HOOKS", "1"},
                                                {"QT_QPA_PLATFORM", "offscreen"}})
        {
            const char* before = std::getenv(name.c_str());
            saved[name] = before ? std::optional<std::string>(before) : std::nullopt;
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        win32::CloseRegistryHives();
        // No start-up wizard, no update check reaching out.
        SetValue(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ShowStartupWizard", 0);
        SetValue(HKEY_CURRENT_USER, LUMIO_UPDATE_SETTINGS_KEY, LUMIO_UPDATE_AUTO_VALUE, 0);
        win::test::InitGui();
    }
    void TearDown() override
    {
        for (pid_t pid : started)
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        for (const auto& [name, value] : saved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        win32::CloseRegistryHives();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    void SetValue(HKEY rootKey, const WCHAR* path, const WCHAR* name, DWORD value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(rootKey, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
        win32::CloseRegistryHives();
    }
    // The program on a folder; its browser window once it shows the folder.
    HWND Start(const std::string& folder)
    {
        // Both streams added to one file; the program ends with the test process.
        const pid_t pid = lumiotest::StartProgram(
            {.program = LUMIO_PROGRAM, .args = {folder}, .output = root + "/output.txt", .keepOutput = true});
        EXPECT_GT(pid, 0);
        started.push_back(pid);
        HWND window = nullptr;
        WaitFor([&] {
            // The browser's title names the folder by its last name.
            window = FindWindowW(LUMIO_BROWSER_CLASS, W(folder.substr(folder.find_last_of('/') + 1) + " - Lumio").c_str());
            return window != nullptr || ::waitpid(pid, nullptr, WNOHANG) == pid;
        });
        return window;
    }
    void Command(HWND window, UINT id) { SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    std::string TrashList() { return Output("XDG_DATA_HOME='" + root + "/data' trash-list"); }
    std::string Picture(const std::string& path)
    {
        EXPECT_EQ(std::system(("/usr/bin/convert -size 64x48 gradient:red-blue '" + path + "'").c_str()), 0);
        return path;
    }

    // The program on `folder` once its list shows every picture it holds.
    HWND StartShowing(const std::string& folder, HWND& list)
    {
        HWND window = Start(folder);
        EXPECT_NE(window, nullptr) << Bytes(root + "/output.txt");
        if (!window)
            return nullptr;
        EXPECT_TRUE(WaitFor([&] {
            const std::string text = Bytes(root + "/journal.txt");
            return text.find("browser list size") != std::string::npos &&
                   text.find("browser list shown") != std::string::npos;
        })) << Bytes(root + "/journal.txt");
        list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
        EXPECT_NE(list, nullptr);
        return window;
    }
    // The rows of the list in its plain list style, top to bottom: the
    // middle of each band of rows the list drew ink in (its labels and icons).
    std::vector<POINT> Rows(HWND list, const std::string& png)
    {
        std::vector<POINT> rows;
        if (!win::RenderRemoteWindow(list, png))
            return rows;
        const win::test::Image shot = win::test::LoadPng(png);
        if (shot.width <= 0)
            return rows;
        const uint32_t background = shot.argb[size_t(shot.height - 1) * shot.width + shot.width - 1];
        int start = -1;
        for (int y = 0; y <= shot.height; ++y)
        {
            bool ink = false;
            for (int x = 0; y < shot.height && x < shot.width / 2 && !ink; ++x)
                ink = shot.argb[size_t(y) * shot.width + x] != background;
            if (ink && start < 0)
                start = y;
            else if (!ink && start >= 0)
            {
                if (y - start >= 8)
                    rows.push_back(POINT{24, (start + y) / 2});
                start = -1;
            }
        }
        return rows;
    }
    std::vector<HWND> Menus(HWND window)
    {
        std::vector<HWND> menus;
        for (const auto& w : win::test::input::ShownRemoteWindows(
                 window, [](const win::test::input::RemoteWindowInfo& w) { return w.className == u"#32768"; }))
            menus.push_back(w.hwnd);
        return menus;
    }
    // A right click at the point opens the list's menu (saved as `png` when
    // given); the key of one of its commands runs it.
    void RunFromMenu(HWND window, HWND list, POINT at, const std::u16string& key, const std::string& png = {})
    {
        ASSERT_TRUE(win::test::input::MouseClick(list, at, win::test::Button::Right));
        ASSERT_TRUE(WaitFor([&] { return !Menus(window).empty(); })) << Bytes(root + "/journal.txt");
        if (!png.empty())
            EXPECT_TRUE(win::RenderRemoteWindow(Menus(window).back(), png));
        ASSERT_TRUE(win::test::input::TypeKeys(Menus(window).back(), key));
        ASSERT_TRUE(WaitFor([&] { return Menus(window).empty(); }));
    }

    // A point of the list below its rows (with `rows` of the list shown).
    POINT BelowRows(HWND list, const std::vector<POINT>& rows)
    {
        RECT area{};
        EXPECT_TRUE(win::GetRemoteWindowRect(list, &area));
        const int bottom = rows.empty() ? 0 : rows.back().y;
        return POINT{(area.right - area.left) / 2, (bottom + (area.bottom - area.top)) / 2};
    }

    // The browser's commands (menu ids).
    static constexpr UINT kDelete = 2031;
    static constexpr UINT kRename = 2032;
    // The catalog's rating of the picture of that name, by a connection of
    // the test's own; -1 when it has no record of it.
    int CatalogRating(const std::string& folder, const std::string& name)
    {
        CDBConnectionCore core;
        EXPECT_EQ(core.Connect(W(root + "/data/Vor Systems/Catalogs/120/Default").c_str(),
                               CDBConnectionCore::ACCESS_READ_ONLY),
                  DB_OK);
        CDBTableManager* tables = core.GetTableManager();
        if (!tables)
            return -1;
        CDBIDVector ids;
        EXPECT_EQ(tables->GetAssetTable()->GetAssetIDsByName(CString(W(name).c_str()), ids), DB_OK);
        for (INT64 id : ids.Ids())
        {
            if (id <= 0)
                break;
            CDBAssetRec asset;
            const DWORD mask[2] = {ASSET_NAME | ASSET_FOLDER_ID | ASSET_RATING, 0};
            CString path;
            if (tables->GetAssetTable()->GetRecordByID(id, mask, CDBIDVector(), asset, /*seek=*/1) == DB_OK &&
                tables->GetFolderTable()->GetFolderPath(asset.FOLDER_ID, path) == DB_OK &&
                (folder + "/").ends_with("/" + N(path.GetString())))
                return asset.RATING;
        }
        return -1;
    }
    // The program closed as its user closes it; the test waits for its end.
    void Close(HWND window)
    {
        PostMessageW(window, WM_CLOSE, 0, 0);
        ASSERT_TRUE(WaitFor([&] { return ::waitpid(started.back(), nullptr, WNOHANG) == started.back(); }))
            << Bytes(root + "/output.txt");
        started.pop_back();
    }
    static constexpr UINT kSelectAllImages = 2039;

    std::string root;
    std::map<std::string, std::optional<std::string>> saved;
    std::vector<pid_t> started;
};
} // namespace fileopstest
