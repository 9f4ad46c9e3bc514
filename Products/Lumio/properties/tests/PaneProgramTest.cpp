// The built Lumio12 started offscreen on two camera JPEGs: View >
// Properties docks the properties pane beside the categories with its tab
// strip ("LumioTabCtrl") and the catalog page; a caption typed for the first
// picture makes the two pictures' captions differ, shown as the mixed-values
// text; the question is answered (the program's journal answers Yes), a
// caption typed and a rating picked reach both pictures' catalog rows, read
// back through a connection of the test's own after the program ended; Page
// Down in the page moves the list to the next picture.
#include "Common/catalog/AssetRec.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/TableManager.h"
#include "Platform/win32/Registry.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/tests/StartProgram.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/UpdateCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace pane_program_test
{
namespace fs = std::filesystem;
namespace input = win::test::input;

std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A step of the program may take this long on a loaded machine before the
// test gives up on it (it waits for the step's effect, not for a time).
constexpr auto kHangGuard = std::chrono::seconds(180);

bool WaitFor(const std::function<bool()>& done)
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

const char* const kCameraJpeg = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg";

class ThePropertiesPane : public ::testing::Test
{
protected:
    static constexpr UINT kPropertiesToggle = 2003;
    static constexpr UINT kSelectAllImages = 2039;
    static constexpr int kCaption = 3315;
    static constexpr int kAuthor = 3318;
    static constexpr int kRatingPicker = 3350;

    void SetUp() override
    {
        root = std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/program-XXXXXX";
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
        SetValue(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ShowStartupWizard", 0);
        SetValue(HKEY_CURRENT_USER, LUMIO_UPDATE_SETTINGS_KEY, LUMIO_UPDATE_AUTO_VALUE, 0);
        win::test::InitGui();
    }
    void TearDown() override
    {
        if (pid > 0)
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
    // The program on the folder, once its list shows every picture.
    HWND Start(const std::string& folder)
    {
        pid = lumiotest::StartProgram({.program = LUMIO_PROGRAM, .args = {folder}, .output = root + "/output.txt"});
        EXPECT_GT(pid, 0);
        HWND window = nullptr;
        WaitFor([&] {
            window = FindWindowW(LUMIO_BROWSER_CLASS,
                                 W(folder.substr(folder.find_last_of('/') + 1) + " - Lumio").c_str());
            return window != nullptr || ::waitpid(pid, nullptr, WNOHANG) == pid;
        });
        if (!window)
            return nullptr;
        EXPECT_TRUE(WaitFor([&] {
            const std::string text = Bytes(root + "/journal.txt");
            // The list shows its pictures and the panes their saved or default layout.
            return text.find("browser list shown") != std::string::npos &&
                   text.find("browser panes") != std::string::npos;
        })) << Bytes(root + "/journal.txt");
        return window;
    }
    void Command(HWND window, UINT id) { SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    // Runs `step`, then waits until the catalog page has shown the values of
    // a selection of `count` gathered after it.
    bool AndShown(const std::function<void()>& step, int count)
    {
        const size_t before = Bytes(root + "/journal.txt").size();
        step();
        const std::string line = "properties catalog shown " + std::to_string(count) + "\n";
        return WaitFor([&] { return Bytes(root + "/journal.txt").substr(before).find(line) != std::string::npos; });
    }
    std::optional<input::RemoteWindowInfo> Shown(HWND window, const std::function<bool(const input::RemoteWindowInfo&)>& pick)
    {
        const auto shown = input::ShownRemoteWindows(window, pick);
        if (shown.empty())
            return std::nullopt;
        return shown.front();
    }
    std::u16string TextOf(HWND control)
    {
        WCHAR text[512] = {};
        GetWindowTextW(control, text, 512);
        return text;
    }
    // The catalog row of the picture of that name, by a connection of the
    // test's own (the program has ended).
    struct RowValues
    {
        std::string caption;
        int rating = 0;
    };
    std::optional<RowValues> Row(const std::string& name)
    {
        CDBConnectionCore core;
        if (core.Connect(W(root + "/data/Vor Systems/Catalogs/120/Default").c_str(), CDBConnectionCore::ACCESS_READ_ONLY) !=
            DB_OK)
            return std::nullopt;
        CDBTableManager* tables = core.GetTableManager();
        CDBIDVector ids;
        if (!tables || tables->GetAssetTable()->GetAssetIDsByName(CString(W(name).c_str()), ids) != DB_OK)
            return std::nullopt;
        for (INT64 id : ids.Ids())
        {
            if (id <= 0)
                break;
            CDBAssetRec asset;
            const DWORD mask[2] = {ASSET_NAME | ASSET_CAPTION | ASSET_RATING, 0};
            if (tables->GetAssetTable()->GetRecordByID(id, mask, CDBIDVector(), asset, /*seek=*/1) == DB_OK)
                return RowValues{N(asset.CAPTION.GetString()), asset.RATING};
        }
        return std::nullopt;
    }

    std::string root;
    std::map<std::string, std::optional<std::string>> saved;
    pid_t pid = -1;
};

TEST_F(ThePropertiesPane, showsTwoPicturesMixedCaptionAndWritesTheTypedCaptionAndThePickedRatingToBoth)
{
    const std::string photos = root + "/photos";
    fs::create_directories(photos);
    fs::copy_file(kCameraJpeg, photos + "/a.jpg");
    fs::copy_file(kCameraJpeg, photos + "/b.jpg");
    HWND window = Start(photos);
    ASSERT_NE(window, nullptr) << Bytes(root + "/output.txt");
    HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);

    // View > Properties: the pane with its strip and the catalog page.
    Command(window, kPropertiesToggle);
    std::optional<input::RemoteWindowInfo> strip;
    ASSERT_TRUE(WaitFor([&] {
        return (strip = Shown(window, [](const auto& w) { return w.className == u"LumioTabCtrl" && w.id == 3913; }))
            .has_value();
    })) << Bytes(root + "/journal.txt");
    // Nothing selected yet: the no-selection page's counts (no folders, two files).
    EXPECT_TRUE(WaitFor([&] {
        auto files = Shown(window, [](const auto& w) { return w.id == 3378 && w.className == u"Static"; });
        return files && files->text == u"2";
    }));

    // Both pictures selected, a caption typed for both.
    ASSERT_TRUE(AndShown([&] { Command(window, kSelectAllImages); }, 2)) << Bytes(root + "/journal.txt");
    std::optional<input::RemoteWindowInfo> caption;
    ASSERT_TRUE(WaitFor([&] {
        return (caption = Shown(window, [](const auto& w) { return w.id == kCaption && w.className == u"Edit"; }))
            .has_value();
    })) << Bytes(root + "/journal.txt") << Bytes(root + "/output.txt");
    ASSERT_TRUE(input::MouseClick(caption->hwnd, POINT{10, 8}));
    ASSERT_TRUE(input::TypeKeys(caption->hwnd, u"Sea"));
    ASSERT_TRUE(WaitFor([&] { return TextOf(caption->hwnd) == u"Sea"; }))
        << N(TextOf(caption->hwnd)) << Bytes(root + "/journal.txt");
    // Page Down in the caption writes it and moves the list to the next
    // picture, the second alone, whose caption the page shows.
    std::string before = Bytes(root + "/journal.txt");
    ASSERT_TRUE(AndShown([&] { ASSERT_TRUE(input::KeyClick(caption->hwnd, VK_NEXT)); }, 1));
    ASSERT_TRUE(WaitFor([&] {
        const std::string now = Bytes(root + "/journal.txt");
        return now.size() > before.size() && now.substr(before.size()).find("focus 1") != std::string::npos;
    })) << Bytes(root + "/journal.txt");
    ASSERT_TRUE(WaitFor([&] { return TextOf(caption->hwnd) == u"Sea"; })) << N(TextOf(caption->hwnd));
    // Its caption changed alone.
    ASSERT_TRUE(input::MouseClick(caption->hwnd, POINT{10, 8}));
    ASSERT_TRUE(input::KeyClick(caption->hwnd, VK_END));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(input::KeyClick(caption->hwnd, VK_BACK));
    ASSERT_TRUE(input::TypeKeys(caption->hwnd, u"Wave"));
    ASSERT_TRUE(WaitFor([&] { return TextOf(caption->hwnd) == u"Wave"; })) << N(TextOf(caption->hwnd));
    // Both selected again: the captions differ.
    ASSERT_TRUE(AndShown([&] { Command(window, kSelectAllImages); }, 2));
    ASSERT_TRUE(WaitFor([&] { return TextOf(caption->hwnd) == u"(different values)"; }))
        << N(TextOf(caption->hwnd)) << Bytes(root + "/output.txt");
    const std::string mixedPng = std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/lumio12-properties-mixed.png";
    EXPECT_TRUE(win::RenderRemoteWindow(window, mixedPng));

    // Entering the mixed field (from the author's, whose value both share)
    // asks; Yes empties it; the typed caption goes to both.
    std::optional<input::RemoteWindowInfo> author =
        Shown(window, [](const auto& w) { return w.id == kAuthor && w.className == u"Edit"; });
    ASSERT_TRUE(author.has_value());
    ASSERT_TRUE(input::MouseClick(author->hwnd, POINT{10, 8}));
    before = Bytes(root + "/journal.txt");
    ASSERT_TRUE(input::MouseClick(caption->hwnd, POINT{10, 8}));
    ASSERT_TRUE(WaitFor([&] {
        return Bytes(root + "/journal.txt").substr(before.size()).find(
                   "message The selected files have different captions") != std::string::npos;
    })) << Bytes(root + "/journal.txt");
    ASSERT_TRUE(WaitFor([&] { return TextOf(caption->hwnd).empty(); })) << N(TextOf(caption->hwnd));
    ASSERT_TRUE(input::TypeKeys(caption->hwnd, u"Beach"));
    ASSERT_TRUE(WaitFor([&] { return TextOf(caption->hwnd) == u"Beach"; }));

    // The fourth rating icon picked (x 49 to 64): the caption is written as
    // the focus leaves it, and the rating.
    std::optional<input::RemoteWindowInfo> picker;
    ASSERT_TRUE(WaitFor([&] {
        return (picker = Shown(window, [](const auto& w) { return w.id == kRatingPicker && w.text == u"Rating"; }))
            .has_value();
    }));
    ASSERT_TRUE(input::MouseMoveTo(picker->hwnd, POINT{56, 9}));
    ASSERT_TRUE(input::MouseClick(picker->hwnd, POINT{56, 9}));
    // Shown again from the catalog: one caption, no longer mixed.
    ASSERT_TRUE(AndShown([&] { Command(window, kSelectAllImages); }, 2));
    ASSERT_TRUE(WaitFor([&] { return TextOf(caption->hwnd) == u"Beach"; })) << N(TextOf(caption->hwnd));
    const std::string ratedPng = std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/lumio12-properties-rated.png";
    EXPECT_TRUE(win::RenderRemoteWindow(window, ratedPng));

    // The program ends; both rows hold the caption and the rating.
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; })) << Bytes(root + "/output.txt");
    pid = -1;
    for (const char* name : {"a.jpg", "b.jpg"})
    {
        const std::optional<RowValues> row = Row(name);
        ASSERT_TRUE(row.has_value()) << name;
        EXPECT_EQ(row->caption, "Beach") << name;
        EXPECT_EQ(row->rating, 4) << name;
    }
}
} // namespace pane_program_test
