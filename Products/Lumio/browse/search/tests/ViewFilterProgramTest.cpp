// The real Lumio12, offscreen with a registry and XDG folders of its own:
// the browser's view filter keeps the folder it shows when the program ends
// (read back with the sqlite3 tool from registry.db, as another program sees
// the hive) and the next start without a folder shows it again; the
// rendered frame is saved and looked at. A start whose stored folder is gone
// says so (text 29) and shows the Pictures folder.
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Common/items/ItemIDList.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"

#include <cstdio>

namespace viewfilterprogramtest
{
using namespace shelltest;
namespace input = win::test::input;

std::string Hex(const BYTE* bytes, size_t size)
{
    std::string hex;
    char buffer[3];
    for (size_t i = 0; i < size; ++i)
    {
        std::snprintf(buffer, sizeof buffer, "%02X", bytes[i]);
        hex += buffer;
    }
    return hex;
}

class ViewFilterProgram : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Set("LUMIO_TEST_HOOKS", "1");
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
    }
    // Starts the program; waits until its browser serves the request (the
    // folder asked for; "" for a start without one).
    pid_t Start(std::vector<std::string> arguments, const std::string& shown)
    {
        const std::size_t before = FileJournal().size();
        const pid_t pid = Launch(program, std::move(arguments));
        EXPECT_TRUE(WaitFor(
            [&] {
                const auto lines = FileJournal();
                for (std::size_t i = before; i < lines.size(); ++i)
                    if (lines[i] == "browser folder " + shown)
                        return true;
                return !Running(pid);
            },
            kProcessHangGuardMs))
            << Text();
        return pid;
    }
    HWND Browser()
    {
        HWND found = nullptr;
        EXPECT_TRUE(WaitFor([&] { return (found = FindWindowW(LUMIO_BROWSER_CLASS, nullptr)) != nullptr; },
                            kProcessHangGuardMs));
        return found;
    }
    // File > Exit by the keys: Alt+F, then X.
    void Exit(HWND browser, pid_t pid)
    {
        ASSERT_TRUE(input::KeyClick(browser, 'F', input::kAlt));
        const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
            browser, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
        ASSERT_NE(menu.hwnd, nullptr) << "the File menu opens";
        ASSERT_TRUE(input::TypeKeys(menu.hwnd, u"x"));
        EXPECT_EQ(Wait(pid), 0) << Text();
    }
    std::string Title(HWND window)
    {
        WCHAR text[512] = {};
        GetWindowTextW(window, text, 512);
        return N(text);
    }
    // A value of the product key as the sqlite3 tool reads registry.db:
    // "type|hex", empty when it is missing.
    std::string Stored(const std::string& name)
    {
        win32::CloseRegistryHives();
        const std::string sql = root + "/dump.sql";
        {
            std::ofstream out(sql);
            out << "SELECT v.type, hex(v.data) FROM vals v JOIN key_paths p ON p.id = v.key WHERE p.path = '"
                << N(LUMIO_PRODUCT_KEY) << "' AND v.name = '" << name << "';\n";
        }
        std::string result;
        if (FILE* pipe = ::popen(("sqlite3 -separator '|' '" + root + "/reg/registry.db' < '" + sql + "'").c_str(), "r"))
        {
            char buffer[8192];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
                result.append(buffer, n);
            ::pclose(pipe);
        }
        while (!result.empty() && (result.back() == '\n' || result.back() == '\r'))
            result.pop_back();
        return result;
    }
    std::string Text() const
    {
        std::string text;
        for (const auto& line : FileJournal())
            text += line + "\n";
        return text;
    }
    std::string program;
};

TEST_F(ViewFilterProgram, theFolderShownComesBackAtTheNextStartFromTheStoredScope)
{
    fs::create_directories(Path("trip/day1"));
    ASSERT_EQ(std::system(("/usr/bin/convert -size 64x48 xc:'rgb(30,90,200)' '" + Path("trip/day1/sea.jpg") + "'")
                              .c_str()),
              0);
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"StartInLastDir", 1);
    pid_t pid = Start({Path("trip/day1")}, Path("trip/day1"));
    HWND browser = Browser();
    ASSERT_NE(browser, nullptr);
    Exit(browser, pid);

    // What the filter stored as it went, byte for byte: one ordinary folder
    // as its item-ID list with a 32-bit length before it.
    LPITEMIDLIST list = PathToPidl(W(Path("trip/day1")).c_str(), nullptr);
    ASSERT_NE(list, nullptr);
    const uint32_t length = GetPIDLSize(list);
    const std::string expected = Hex(reinterpret_cast<const BYTE*>(&length), 4) +
                                 Hex(reinterpret_cast<const BYTE*>(list), length);
    ShellFree(list);
    EXPECT_EQ(Stored("ViewFilterSavedFolderCount"), "4|01000000");
    const uint32_t arraySize = length + 4;
    EXPECT_EQ(Stored("ViewFilterSavedFolderPIDLArraySize"), "4|" + Hex(reinterpret_cast<const BYTE*>(&arraySize), 4));
    EXPECT_EQ(Stored("ViewFilterSavedFolder"), "3|" + expected);
    EXPECT_EQ(Stored("ViewFilterMode"), "4|01000000");
    EXPECT_EQ(Stored("ViewFilterSavedArchiveFolderCount"), "4|00000000");
    EXPECT_EQ(Stored("ViewFilterSavedCatCount"), "4|00000000");

    // Started again without a folder: the one kept, its name in the title.
    pid = Start({}, "");
    browser = Browser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(Title(browser), "day1 - Lumio");
    const std::string png = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/view-filter-restored.png";
    fs::create_directories(fs::path(png).parent_path());
    EXPECT_TRUE(win::RenderRemoteWindow(browser, png));
    Exit(browser, pid);

    // The kept folder gone: the next start says so and shows Pictures.
    fs::remove_all(Path("trip"));
    CWideString name, pictures;
    GetPicturesFolderInfo(name, pictures);
    ASSERT_TRUE(pictures.GetText() && *pictures.GetText());
    fs::create_directories(N(pictures.GetText()));
    pid = Start({}, "");
    browser = Browser();
    ASSERT_NE(browser, nullptr);
    const std::string picturesPath = N(pictures.GetText());
    EXPECT_EQ(Title(browser), picturesPath.substr(picturesPath.find_last_of('/') + 1) + " - Lumio");
    WCHAR nothingRestored[512] = {};
    ASSERT_GT(LoadStringW(AfxGetResourceHandle(), 29, nothingRestored, 512), 0);
    EXPECT_TRUE(FileJournalHas("message " + N(nothingRestored))) << Text();
    Exit(browser, pid);
}
} // namespace viewfilterprogramtest
