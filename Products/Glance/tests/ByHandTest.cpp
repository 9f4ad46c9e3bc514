// The built LumioGL12 used by hand: started as a child on a picture with a
// registry of its own, driven only by real key and mouse events (the input
// harness, through the child's test hooks): Ctrl+S opens Save As with the
// focus in "File name", the typed name with shifted characters is the saved
// file's; the Save As type drop-down opens and takes a click on its last
// entry; Alt+O opens the Options dialog; each dialog lies on the screen with
// its title bar.
#include "GlanceTestSupport.h"

#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestChildProcess.h"
#include "Products/Glance/GlanceApp.h"

using namespace glancetest;
namespace input = win::test::input;

namespace
{
constexpr DWORD kHangGuardMs = 60000;

using Info = input::RemoteWindowInfo;

class ByHand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpProcess();
        root = MakeFolder("by-hand");
        ASSERT_FALSE(root.empty());
        for (const char* folder : {"program/1033", "program/PlugIns", "reg", "pictures"})
            fs::create_directories(root + "/" + folder);
        const std::string bin = std::string(LUMIO_BINARY_DIR) + "/bin/";
        fs::copy_file(bin + "LumioGL12", root + "/program/LumioGL12");
        fs::permissions(root + "/program/LumioGL12", fs::perms::owner_all, fs::perm_options::add);
        fs::copy_file(bin + "1033/LumioGL12.lrs", root + "/program/1033/LumioGL12.lrs");
        fs::create_symlink(bin + "PlugIns/IDE_VorStd.lpx", root + "/program/PlugIns/IDE_VorStd.lpx");
        fs::copy_file(Flower("flower_small.q85_420_non_interleaved.jpg"), root + "/pictures/photo.jpg");
        saved = std::getenv("LUMIO_REGISTRY_DIR");
        ::setenv("LUMIO_REGISTRY_DIR", (root + "/reg").c_str(), 1);
        ::setenv("LUMIO_TEST_HOOKS", "1", 1);
        win32::CloseRegistryHives();
    }
    void TearDown() override
    {
        win::test::EndProgram(pid);
        ::unsetenv("LUMIO_TEST_HOOKS");
        ::setenv("LUMIO_REGISTRY_DIR", saved.c_str(), 1);
        win32::CloseRegistryHives();
        std::error_code e;
        fs::remove_all(root, e);
    }
    std::vector<Info> Windows(const std::function<bool(const Info&)>& pick)
    {
        return input::ShownRemoteWindows(frame, pick);
    }
    Info WaitForWindow(const std::function<bool(const Info&)>& pick)
    {
        return input::WaitForRemoteWindow(frame, pick, kHangGuardMs);
    }
    static void ExpectOnScreen(const Info& w)
    {
        EXPECT_TRUE(input::LiesOnWorkArea(w)) << N(w.text);
        EXPECT_TRUE(w.style & WS_CAPTION) << N(w.text);
    }
    static POINT Middle(const RECT& r) { return POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2}; }
    // Its Cancel button clicked, the dialog goes.
    void Cancel(const Info& dialog)
    {
        const Info cancel = WaitForWindow([&](const Info& w) { return w.parent == dialog.hwnd && w.id == IDCANCEL; });
        ASSERT_NE(cancel.hwnd, nullptr);
        input::MouseClick(cancel.hwnd, Middle(cancel.rect));
        EXPECT_TRUE(win::test::PumpUntil(
            [&] { return Windows([&](const Info& w) { return w.hwnd == dialog.hwnd; }).empty(); }, kHangGuardMs));
    }
    std::string root, saved;
    pid_t pid = -1;
    HWND frame = nullptr;
};
} // namespace

TEST_F(ByHand, savesAsTheTypedNameItsTypeListTakesItsLastEntryAndAltOOpensTheOptions)
{
    pid = win::test::SpawnProgram(root + "/program/LumioGL12", {root + "/pictures/photo.jpg"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(win::test::PumpUntil([&] { return (frame = FindWindowW(GLANCE_FRAME_CLASS, nullptr)) != nullptr; },
                                     kHangGuardMs));
    ASSERT_NE(WaitForWindow([&](const Info& w) { return w.hwnd == frame; }).hwnd, nullptr) << "the viewer shows";

    // Ctrl+S: Save As, on the screen, the focus in "File name".
    input::KeyClick(frame, 'S', input::kControl);
    const Info saveAs = WaitForWindow([](const Info& w) { return !w.parent && w.className == u"#32770"; });
    ASSERT_NE(saveAs.hwnd, nullptr);
    ExpectOnScreen(saveAs);
    HWND focus = nullptr;
    ASSERT_TRUE(win::test::PumpUntil([&] {
        const Info name = WaitForWindow([&](const Info& w) { return w.parent == saveAs.hwnd && w.id == edt1; });
        return input::RemoteFocus(frame, &focus, nullptr) && focus && focus == name.hwnd;
    }, kHangGuardMs)) << "the focus starts in File name";
    // The file goes into the folder "Save in" names.
    const Info folderField = WaitForWindow([&](const Info& w) { return w.parent == saveAs.hwnd && w.id == cmb2; });
    ASSERT_NE(folderField.hwnd, nullptr);
    WCHAR folder[512] = {};
    GetWindowTextW(folderField.hwnd, folder, 512);
    const std::string saved = N(folder) + "/Renamed_one (2)!.JPG";
    input::TypeKeys(focus, u"Renamed_one (2)!.JPG");
    input::KeyClick(focus, VK_RETURN);
    EXPECT_TRUE(win::test::PumpUntil([&] { return fs::exists(saved); }, kHangGuardMs)) << "saved as typed: " << saved;
    EXPECT_TRUE(win::test::PumpUntil([&] { return Windows([&](const Info& w) { return w.hwnd == saveAs.hwnd; }).empty(); },
                                     kHangGuardMs));

    // Ctrl+S again: the "Save as type" drop-down opened by its arrow, its
    // last entry clicked; Cancel.
    input::KeyClick(frame, 'S', input::kControl);
    const Info again = WaitForWindow([](const Info& w) { return !w.parent && w.className == u"#32770"; });
    ASSERT_NE(again.hwnd, nullptr);
    const Info combo = WaitForWindow([&](const Info& w) { return w.parent == again.hwnd && w.id == cmb1; });
    ASSERT_NE(combo.hwnd, nullptr);
    const int count = static_cast<int>(SendMessageW(combo.hwnd, CB_GETCOUNT, 0, 0));
    ASSERT_GT(count, 1) << "the encoders' formats";
    input::MouseClick(combo.hwnd, POINT{combo.client.right - combo.client.left - 6, 8});
    const Info dropped = WaitForWindow([](const Info& w) { return w.className == u"ComboLBox"; });
    ASSERT_NE(dropped.hwnd, nullptr) << "the list opens";
    const int rowHeight = static_cast<int>(SendMessageW(combo.hwnd, CB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(rowHeight, 0);
    ASSERT_GE(dropped.client.bottom - dropped.client.top, count * rowHeight) << "every entry shows";
    input::MouseClick(dropped.hwnd, POINT{10, (count - 1) * rowHeight + rowHeight / 2});
    EXPECT_TRUE(win::test::PumpUntil([&] { return SendMessageW(combo.hwnd, CB_GETCURSEL, 0, 0) == count - 1; },
                                     kHangGuardMs));
    Cancel(again);

    // Alt+O: the Options dialog, on the screen; Cancel.
    input::KeyClick(frame, 'O', input::kAlt);
    const Info options = WaitForWindow([](const Info& w) { return !w.parent && w.className == u"#32770"; });
    ASSERT_NE(options.hwnd, nullptr) << "Alt+O opens the options";
    ExpectOnScreen(options);
    Cancel(options);

    // Escape ends the viewer.
    input::KeyClick(frame, VK_ESCAPE);
    EXPECT_NE(win::test::WaitForProgram(pid, kHangGuardMs), -1);
    pid = -1;
}
