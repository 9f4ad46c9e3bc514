// The built Lumio12 started offscreen on two camera JPEGs: Tools > Options (2050),
// the Details page's Columns button opens the column picker (a property
// ticked by a click on its box, Add, OK); Options' OK writes the columns,
// as sqlite3 reads them from the program's registry, and the list in
// details view shows one more heading (its header's item count).
#include "ProgramFixture.h"

#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Gdi.h"

#include <cstdio>

namespace picker_program_test
{
namespace fs = std::filesystem;
namespace input = win::test::input;
using fileopstest::Bytes;
using fileopstest::N;
using fileopstest::W;
using fileopstest::WaitFor;

const char* const kCameraJpeg = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg";

class ThePickersInTheProgram : public fileopstest::ProgramFixture
{
protected:
    static constexpr int kPageTitle = 3275, kColumnsButton = 3137;
    static constexpr UINT kDetailsMode = 2012, kToolsOptions = 2050;
    static constexpr int kAddButton = 3005;
    static constexpr UINT kDetailsPage = 138;

    std::string Artifact(const std::string& name) const
    {
        const std::string folder = std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/test-artifacts";
        fs::create_directories(folder);
        return folder + "/" + name;
    }
    static std::u16string TextOf(HWND control)
    {
        WCHAR text[256] = {};
        GetWindowTextW(control, text, 256);
        return text;
    }
    // A control's state as its program lists it (the window calls refuse
    // another process's windows).
    static std::optional<input::RemoteWindowInfo> Info(HWND anyWindow, HWND control)
    {
        for (const input::RemoteWindowInfo& w : input::ListRemoteWindows(anyWindow))
            if (w.hwnd == control)
                return w;
        return std::nullopt;
    }
    // Tools > Options, opened at a page (the page it keeps as the last one
    // shown, set by the test).
    HWND OptionsAt(HWND window, HWND list, UINT page, const std::u16string& title)
    {
        SetValue(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"LastOptionPage", page);
        // Tools > Options (posted: a send would wait for the dialog to end).
        EXPECT_TRUE(PostMessageW(window, WM_COMMAND, MAKEWPARAM(kToolsOptions, 0), 0));
        const auto options =
            input::WaitForRemoteWindow(window, [](const input::RemoteWindowInfo& w) { return w.text == u"Options"; });
        if (!options.hwnd)
            return nullptr;
        const HWND caption = win::GetRemoteDlgItem(options.hwnd, kPageTitle);
        EXPECT_TRUE(WaitFor([&] { return TextOf(caption) == title; })) << N(TextOf(caption).c_str());
        return options.hwnd;
    }
    // The near-black ink of a rendered window.
    static int Ink(const std::string& png, int rows)
    {
        const win::test::Image image = win::test::LoadPng(png);
        int count = 0;
        for (int y = 0; y < std::min(rows, image.height); ++y)
            for (int x = 0; x < image.width; ++x)
            {
                const COLORREF c = image.At(x, y);
                count += GetRValue(c) < 0x60 && GetGValue(c) < 0x60 && GetBValue(c) < 0x60 ? 1 : 0;
            }
        return count;
    }
    // The number of headings of the details view's header.
    static LRESULT Headings(HWND header)
    {
        DWORD_PTR count = 0;
        return SendMessageTimeoutW(header, HDM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 60000, &count) ? LRESULT(count) : -1;
    }
    std::string Registry(const std::string& query)
    {
        std::string out = fileopstest::Output("sqlite3 '" + root + "/reg/registry.db' \"" + query + "\"");
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
};

TEST_F(ThePickersInTheProgram, choosesTheDetailsColumnsInTheColumnPickerOfTheOptionsDetailsPage)
{
    const std::string photos = root + "/photos";
    fs::create_directories(photos);
    fs::copy_file(kCameraJpeg, photos + "/a.jpg");
    fs::copy_file(kCameraJpeg, photos + "/b.jpg");
    HWND list = nullptr;
    HWND window = StartShowing(photos, list);
    ASSERT_NE(window, nullptr);
    Command(window, kDetailsMode);
    const std::string before = Artifact("picker-program-details-before.png");
    ASSERT_TRUE(WaitFor([&] { return win::RenderRemoteWindow(list, before) && Ink(before, 24) > 0; }));
    const HWND header = win::GetRemoteChildOfClass(list, u"SysHeader32");
    ASSERT_NE(header, nullptr);
    const LRESULT headingsBefore = Headings(header);
    ASSERT_GE(headingsBefore, 2);

    HWND options = OptionsAt(window, list, kDetailsPage, u"Details");
    ASSERT_NE(options, nullptr) << Bytes(root + "/journal.txt");
    ASSERT_NO_FATAL_FAILURE(Click(win::GetRemoteDlgItem(options, kColumnsButton)));
    const auto picker = input::WaitForRemoteWindow(
        window, [](const input::RemoteWindowInfo& w) { return w.text == u"Choose Properties"; });
    ASSERT_NE(picker.hwnd, nullptr) << Bytes(root + "/journal.txt");
    const HWND tree = win::GetRemoteDlgItem(picker.hwnd, 3010);
    ASSERT_NE(tree, nullptr);
    // The third group (File Properties; rows of 16 pixels) opened by its
    // button, its first property (Accessed, no column yet) ticked by its box.
    ASSERT_TRUE(input::MouseClick(tree, POINT{9, 2 * 16 + 8}));
    ASSERT_TRUE(input::MouseClick(tree, POINT{2 * 19 + 8, 3 * 16 + 8}));
    const HWND add = win::GetRemoteDlgItem(picker.hwnd, kAddButton);
    ASSERT_TRUE(WaitFor([&] {
        const auto info = Info(window, add);
        return info && info->enabled;
    })) << "the tick reached the picker";
    ASSERT_NO_FATAL_FAILURE(Click(add));
    ASSERT_TRUE(win::RenderRemoteWindow(picker.hwnd, Artifact("picker-program-columns.png")));
    ASSERT_NO_FATAL_FAILURE(Click(win::GetRemoteDlgItem(picker.hwnd, IDOK)));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(picker.hwnd); }));
    ASSERT_NO_FATAL_FAILURE(Click(win::GetRemoteDlgItem(options, IDOK)));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(options); }));

    // The list shows one more heading (the new one past the list's right edge).
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(WaitFor([&] { return Headings(header) == headingsBefore + 1; }))
        << headingsBefore << " -> " << Headings(header);
    ASSERT_TRUE(win::RenderRemoteWindow(list, Artifact("picker-program-details-after.png")));

    Close(window);
    // The columns in the registry: one more than the list showed before.
    const std::string count =
        Registry("select hex(v.data) from vals v join key_paths k on v.key = k.id where k.path like '%Columns' and "
                 "v.name = 'ColCount'");
    char expected[16];
    std::snprintf(expected, sizeof expected, "%02X000000", unsigned(headingsBefore + 1));
    EXPECT_EQ(count, expected);
}

} // namespace picker_program_test
