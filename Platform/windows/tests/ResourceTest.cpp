#include "GdiSupport.h"

#include "Platform/windows/Resource.h"
#include "Platform/windows/ResourceSource.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace resource_test {

using namespace support;
namespace fs = std::filesystem;

namespace
{
class Resources : public GdiTest
{
protected:
    void SetUp() override
    {
        GdiTest::SetUp();
        dir = fs::temp_directory_path() / ("lumio-rc-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // A 2x2 picture: red, green / blue, transparent.
        win::test::Image img;
        img.width = img.height = 2;
        img.argb = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x00000000u};
        win::test::SavePng(img, (dir / "tiny.png").string());
        // SavePng writes opaque pixels; the icon's transparency comes from its own file.
        std::ofstream((dir / "table.bin").string(), std::ios::binary) << std::string("\x01\x02\x03\x04\x05", 5);
    }
    void TearDown() override
    {
        if (module)
            win::FreeResourceModule(module);
        fs::remove_all(dir);
        GdiTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream((dir / name).string()) << text; }
    HINSTANCE CompileAndLoad(const std::string& text)
    {
        Write("test.lrc", text);
        std::string error;
        auto data = win::CompileResourceFile((dir / "test.lrc").string(), error);
        EXPECT_EQ(error, "");
        std::ofstream out((dir / "test.lrs").string(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        out.close();
        module = win::LoadResourceModule((dir / "test.lrs").string());
        return module;
    }
    fs::path dir;
    HINSTANCE module = nullptr;
};

const char* const Sample = R"(# sample resources
string 101 "Picture %s could not be read."
string 102 "Tab\there, quote \" and \u00e9t\u00e9"
menu 200
  popup "&File"
    item 301 "&Open...\tCtrl+O"
    separator
    item 302 "E&xit" grayed
  end
  item 303 "&Help"
end
dialog 400 10 20 200 90 caption "Rename" font 8 "MS Shell Dlg" style DS_MODALFRAME|WS_CAPTION|WS_SYSMENU
  control 1 "Button" "OK" 140 70 50 14 style WS_TABSTOP|BS_DEFPUSHBUTTON
  control 1001 "Edit" "" 7 7 186 14 style ES_AUTOHSCROLL|WS_BORDER exstyle WS_EX_CLIENTEDGE
end
accelerators 500
  key 301 "O" ctrl
  key 302 0x74 virtkey
end
bitmap 600 "tiny.png"
icon 601 "tiny.png"
cursor 602 "tiny.png" hotspot 1 0
rcdata 603 "table.bin"
)";
} // namespace

TEST_F(Resources, stringsLoadByNumber)
{
    ASSERT_NE(CompileAndLoad(Sample), nullptr);
    WCHAR buffer[64];
    EXPECT_EQ(LoadStringW(module, 101, buffer, 64), 29);
    EXPECT_EQ(std::u16string(buffer), u"Picture %s could not be read.");
    EXPECT_GT(LoadStringW(module, 102, buffer, 64), 0);
    EXPECT_EQ(std::u16string(buffer), u"Tab\there, quote \" and \u00e9t\u00e9");
    EXPECT_EQ(LoadStringW(module, 101, buffer, 8), 7); // truncated, with its NUL
    EXPECT_EQ(std::u16string(buffer), u"Picture");
    const WCHAR* direct = nullptr;
    EXPECT_EQ(LoadStringW(module, 101, reinterpret_cast<LPWSTR>(&direct), 0), 29);
    EXPECT_EQ(std::u16string(direct, 7), u"Picture");
    EXPECT_EQ(LoadStringW(module, 999, buffer, 64), 0);
    EXPECT_EQ(buffer[0], 0);
    // A NULL instance means the default module.
    EXPECT_EQ(LoadStringW(nullptr, 101, buffer, 64), 0);
    win::SetDefaultResourceModule(module);
    EXPECT_EQ(LoadStringW(nullptr, 101, buffer, 64), 29);
    win::SetDefaultResourceModule(nullptr);
}

TEST_F(Resources, menusAndDialogsLoadAsTemplates)
{
    ASSERT_NE(CompileAndLoad(Sample), nullptr);
    std::vector<win::MenuItemTemplate> menu;
    ASSERT_TRUE(win::LoadMenuTemplate(module, MAKEINTRESOURCEW(200), menu));
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].text, u"&File");
    EXPECT_EQ(menu[0].flags, static_cast<UINT>(MF_POPUP));
    ASSERT_EQ(menu[0].items.size(), 3u);
    EXPECT_EQ(menu[0].items[0].id, 301u);
    EXPECT_EQ(menu[0].items[0].text, u"&Open...\tCtrl+O");
    EXPECT_EQ(menu[0].items[1].flags, static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(menu[0].items[2].flags, static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(menu[1].id, 303u);

    win::DialogTemplate d;
    ASSERT_TRUE(win::LoadDialogTemplate(module, MAKEINTRESOURCEW(400), d));
    EXPECT_EQ(d.caption, u"Rename");
    EXPECT_EQ(d.fontFace, u"MS Shell Dlg");
    EXPECT_EQ(d.fontPoints, 8);
    EXPECT_EQ(d.style, static_cast<DWORD>(0x80 | WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(d.x, 10);
    EXPECT_EQ(d.cy, 90);
    ASSERT_EQ(d.items.size(), 2u);
    EXPECT_EQ(d.items[0].className, u"Button");
    EXPECT_EQ(d.items[0].style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_TABSTOP | 1));
    EXPECT_EQ(d.items[1].id, 1001u);
    EXPECT_EQ(d.items[1].exStyle, static_cast<DWORD>(WS_EX_CLIENTEDGE));
    EXPECT_FALSE(win::LoadDialogTemplate(module, MAKEINTRESOURCEW(401), d));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(Resources, acceleratorsTurnKeysIntoCommands)
{
    ASSERT_NE(CompileAndLoad(Sample), nullptr);
    HACCEL accel = LoadAcceleratorsW(module, MAKEINTRESOURCEW(500));
    ASSERT_NE(accel, nullptr);
    ACCEL entries[4];
    ASSERT_EQ(CopyAcceleratorTableW(accel, entries, 4), 2);
    EXPECT_EQ(entries[0].key, 'O');
    EXPECT_EQ(entries[0].fVirt, FVIRTKEY | FCONTROL);
    HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    SetFocus(w);
    win::test::PumpUntilIdle();
    Log().clear();
    struct Case
    {
        std::vector<int> held;
        int key;
        int command; // 0: none
    };
    for (const Case& c : {Case{{VK_CONTROL}, 'O', 301}, Case{{}, 'O', 0}, Case{{}, VK_F5, 302},
                          Case{{VK_SHIFT}, VK_F5, 0}})
    {
        Log().clear();
        for (int k : c.held)
            win::test::KeyDown(k);
        win::test::KeyDown(c.key);
        MSG msg;
        int translated = 0;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message == WM_KEYDOWN && msg.wParam == static_cast<WPARAM>(c.key))
                translated = TranslateAcceleratorW(w, accel, &msg);
        win::test::KeyUp(c.key);
        for (int k : c.held)
            win::test::KeyUp(k);
        win::test::PumpUntilIdle();
        EXPECT_EQ(translated != 0, c.command != 0) << c.key;
        int commands = 0;
        for (auto& l : Log())
            if (l.msg == WM_COMMAND)
            {
                ++commands;
                EXPECT_EQ(LOWORD(l.wParam), c.command);
                EXPECT_EQ(HIWORD(l.wParam), 1);
            }
        EXPECT_EQ(commands, c.command ? 1 : 0) << c.key;
    }
    EXPECT_TRUE(DestroyAcceleratorTable(accel));
}

TEST_F(Resources, picturesAndRawDataLoadFromTheModule)
{
    ASSERT_NE(CompileAndLoad(Sample), nullptr);
    HBITMAP bmp = LoadBitmapW(module, MAKEINTRESOURCEW(600));
    ASSERT_NE(bmp, nullptr);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(bmp, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidth, 2);
    EXPECT_GT(ds.dsBmih.biHeight, 0); // bottom-up
    Canvas cv(2, 2);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(cv.dc, 0, 0, 2, 2, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
    EXPECT_EQ(cv.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(cv.At(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(cv.At(0, 1), RGB(0, 0, 255));

    HICON icon = LoadIconW(module, MAKEINTRESOURCEW(601));
    ASSERT_NE(icon, nullptr);
    Canvas target(2, 2, RGB(9, 9, 9));
    EXPECT_TRUE(DrawIconEx(target.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(target.At(1, 0), RGB(0, 255, 0));
    DestroyIcon(icon);
    HCURSOR cursor = LoadCursorW(module, MAKEINTRESOURCEW(602));
    ASSERT_NE(cursor, nullptr);
    ICONINFO ii{};
    ASSERT_TRUE(GetIconInfo(cursor, &ii));
    EXPECT_FALSE(ii.fIcon);
    EXPECT_EQ(ii.xHotspot, 1u);
    DeleteObject(ii.hbmMask);
    DeleteObject(ii.hbmColor);
    DestroyIcon(cursor);

    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(603), RT_RCDATA);
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(SizeofResource(module, res), 5u);
    auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, res)));
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[4], 5);
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(603), RT_BITMAP), nullptr);
}

TEST_F(Resources, malformedSourcesNameTheFileAndLine)
{
    struct Case
    {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"string 1 \"a\"\nlabel 2 \"b\"\n", "bad.lrc:2: unknown statement 'label'"},
        {"string 1 \"a\"\nstring 2 \"b\n", "bad.lrc:2: unterminated string"},
        {"string 7 \"a\"\n\nstring 7 \"b\"\n", "bad.lrc:3: duplicate string 7"},
        {"menu 5\n  item 1 \"x\"\n", "bad.lrc:1: block is not closed with 'end'"},
        {"dialog 5 0 0 10 10 style WS_NOSUCH\nend\n", "bad.lrc:1: unknown style 'WS_NOSUCH'"},
        {"icon 5 \"missing.png\"\n", "bad.lrc:1: cannot read 'missing.png'"},
        {"string 0x1G \"a\"\n", "bad.lrc:1: bad number '0x1G'"},
        {"string 70000 \"a\"\n", "bad.lrc:1: resource number 70000 is outside 1..65535"},
        {"string 1\n", "bad.lrc:1: expected a quoted string before the end"},
        {"string 1 \"bad \\q\"\n", "bad.lrc:1: unknown escape \\q"},
    };
    for (const auto& c : cases)
    {
        Write("bad.lrc", c.source);
        std::string error;
        auto data = win::CompileResourceFile((dir / "bad.lrc").string(), error);
        EXPECT_TRUE(data.empty()) << c.source;
        EXPECT_EQ(error, c.error) << c.source;
    }
}

TEST_F(Resources, compilerProgramFailsTheBuildOnErrors)
{
    const std::string rc = std::string(LUMIO_BINARY_DIR) + "/bin/lumio_rc";
    Write("good.lrc", "string 1 \"fine\"\n");
    Write("bad.lrc", "string 1 \"fine\"\nstring 1 \"again\"\n");
    std::string out = (dir / "good.lrs").string();
    EXPECT_EQ(std::system((rc + " " + (dir / "good.lrc").string() + " " + out).c_str()), 0);
    HINSTANCE m = win::LoadResourceModule(out);
    ASSERT_NE(m, nullptr);
    WCHAR buffer[8];
    EXPECT_EQ(LoadStringW(m, 1, buffer, 8), 4);
    win::FreeResourceModule(m);
    std::string log = (dir / "rc.log").string();
    int status = std::system((rc + " " + (dir / "bad.lrc").string() + " " + (dir / "bad.lrs").string() + " 2>" + log).c_str());
    EXPECT_NE(status, 0);
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "bad.lrc:2: duplicate string 1");
}

// A program's texts may be split into area files compiled with it into one
// data file: each area's paths are its own, and a number two files both give
// fails with the later file's line and the first one's place.
TEST_F(Resources, severalSourcesMakeOneDataFile)
{
    const std::string rc = std::string(LUMIO_BINARY_DIR) + "/bin/lumio_rc";
    fs::create_directories(dir / "Main.d");
    Write("Main.lrc", "string 1 \"first\"\n");
    Write("Main.d/area.lrc", "# an area of its own\nstring 2 \"second\"\nrcdata 3 \"../table.bin\"\n");
    const std::string out = (dir / "Main.lrs").string();
    ASSERT_EQ(std::system((rc + " " + (dir / "Main.lrc").string() + " " + (dir / "Main.d/area.lrc").string() + " " + out).c_str()), 0);
    HINSTANCE m = win::LoadResourceModule(out);
    ASSERT_NE(m, nullptr);
    WCHAR buffer[16];
    EXPECT_EQ(LoadStringW(m, 1, buffer, 16), 5);
    EXPECT_EQ(std::u16string(buffer), u"first");
    EXPECT_EQ(LoadStringW(m, 2, buffer, 16), 6);
    EXPECT_EQ(std::u16string(buffer), u"second");
    HRSRC res = FindResourceW(m, MAKEINTRESOURCEW(3), RT_RCDATA);
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(SizeofResource(m, res), 5u);
    win::FreeResourceModule(m);

    Write("Main.d/again.lrc", "string 4 \"fine\"\n\nstring 1 \"again\"\n");
    std::string error;
    auto data = win::CompileResourceFiles({(dir / "Main.lrc").string(), (dir / "Main.d/area.lrc").string(),
                                           (dir / "Main.d/again.lrc").string()},
                                          error);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(error, "again.lrc:3: duplicate string 1 (also in Main.lrc:1)");
    data = win::CompileResourceFiles({(dir / "Main.lrc").string(), (dir / "Main.d/none.lrc").string()}, error);
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(error, (dir / "Main.d/none.lrc").string() + ": cannot be read");
}

TEST_F(Resources, missingOrDamagedFileIsRefused)
{
    EXPECT_EQ(win::LoadResourceModule((dir / "none.lrs").string()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    std::string data = "LRS1";
    data += std::string("\x02\x00\x00\x00", 4);                            // two entries
    data += std::string("\x06\x00\x00\x00\x01\x00\x00\x00\xff\x00\x00\x00", 12); // size past the end
    Write("damaged.lrs", data);
    EXPECT_EQ(win::LoadResourceModule((dir / "damaged.lrs").string()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
    Write("other.lrs", "not a resource file");
    EXPECT_EQ(win::LoadResourceModule((dir / "other.lrs").string()), nullptr);
}

} // namespace resource_test
