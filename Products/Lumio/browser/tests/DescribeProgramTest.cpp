// The real Lumio12, started offscreen on a folder of three camera JPEGs
// with a registry and XDG folders of its own: the three selected (Ctrl+A),
// Edit > Describe (Alt+E, B) opens the caption dialog on the first; a
// caption typed and Enter, then Escape in the second dialog: after the
// program ended, its catalog holds the caption for the first picture alone.
// At the next start the box that gives the text to all, ticked in the first
// dialog: the three hold the new caption and no second dialog came.
#include "Products/Lumio/app/tests/ProgramCatalog.h"
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/LumioApp.h"

#include <map>

namespace describe_program_test
{
using namespace shelltest;
namespace input = win::test::input;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";

class DescribeProgram : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
        fs::create_directories(Path("pics"));
        const char* samples[] = {"f1-exif.jpg", "f2-exif.jpg", "2004-01-11-22-45-15-sep-2004-01-11-22-45-15a.jpg"};
        const char* names[] = {"a.jpg", "b.jpg", "c.jpg"};
        for (int i = 0; i < 3; ++i)
            fs::copy_file(kSamples + samples[i], Path(std::string("pics/") + names[i]));
        Set("LUMIO_TEST_HOOKS", "1");
    }
    void TearDown() override
    {
        Stop();
        ShellTest::TearDown();
    }
    void Stop()
    {
        if (pid <= 0)
            return;
        EXPECT_EQ(ExitFromTray(pid), 0);
        EXPECT_EQ(CrashDetected(), 0u);
        pid = 0;
    }
    std::string Artifact(const std::string& name) const
    {
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name;
    }
    std::string JournalText() const
    {
        std::string all;
        for (const std::string& line : FileJournal())
            all += line + "\n";
        return all;
    }
    HWND Start()
    {
        std::filesystem::remove(root + "/journal.txt");
        pid = Launch(program, {Path("pics")});
        EXPECT_TRUE(WaitFor(
            [&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr || !Running(pid); },
            kProcessHangGuardMs));
        HWND list = nullptr;
        EXPECT_TRUE(WaitFor([&] { return (list = window ? win::GetRemoteChildOfClass(window, u"VorGroupingList")
                                                        : nullptr) != nullptr; },
                            kProcessHangGuardMs));
        // The panes made and the folder listed.
        EXPECT_TRUE(WaitFor(
            [&] {
                bool panes = false, listed = false;
                for (const std::string& line : FileJournal())
                {
                    panes = panes || line.rfind("browser panes", 0) == 0;
                    listed = listed || line.rfind("browser listing finished", 0) == 0;
                }
                return (panes && listed) || !Running(pid);
            },
            kProcessHangGuardMs))
            << JournalText();
        return list;
    }
    // The caption dialog as it shows (its edit holding the caption), or none.
    input::RemoteWindowInfo Dialog()
    {
        return input::WaitForRemoteWindow(
            window, [](const input::RemoteWindowInfo& w) { return w.text == u"Describe" && !w.parent; },
            kHangGuardMs);
    }
    void OpenDescribe(HWND list)
    {
        ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
        ASSERT_TRUE(input::KeyClick(window, 'E', input::kAlt));
        const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
            window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
        ASSERT_NE(menu.hwnd, nullptr) << "the Edit menu opens";
        ASSERT_TRUE(input::TypeKeys(menu.hwnd, u"b"));
    }
    std::map<std::string, std::string> Captions()
    {
        std::map<std::string, std::string> out;
        VisitProgramCatalog(App().GetCatalogFolder().c_str(), {Path("pics/a.jpg"), Path("pics/b.jpg"), Path("pics/c.jpg")},
                            [&](const std::string& path, const DirEntryRefCountPtr& entry) {
                                CWideString caption;
                                if (!entry.IsNull() && entry->GetAssetID(/*mode=*/1) > 0)
                                    entry->GetCaption(caption, AccessReload);
                                out[path.substr(path.find_last_of('/') + 1)] =
                                    caption.GetText() ? win32::Utf16ToUtf8(caption.GetText()) : "";
                            });
        return out;
    }
    std::string program;
    pid_t pid = 0;
    HWND window = nullptr;
};

TEST_F(DescribeProgram, describesTheFirstPictureThenCancelsAndNextTimeGivesOneTextToAll)
{
    HWND list = Start();
    ASSERT_NE(list, nullptr) << JournalText();
    ASSERT_NO_FATAL_FAILURE(OpenDescribe(list));
    input::RemoteWindowInfo dialog = Dialog();
    ASSERT_NE(dialog.hwnd, nullptr) << JournalText();
    EXPECT_TRUE(win::RenderRemoteWindow(dialog.hwnd, Artifact("describe-dialog.png")));
    ASSERT_TRUE(input::TypeKeys(dialog.hwnd, u"Tulips at dawn"));
    ASSERT_TRUE(input::KeyClick(dialog.hwnd, VK_RETURN));
    // The second picture's dialog: Escape ends the command.
    ASSERT_TRUE(WaitFor([&] { return !input::ShownRemoteWindows(window, [&](const input::RemoteWindowInfo& w) {
                                          return w.hwnd == dialog.hwnd;
                                      }).size(); },
                        kProcessHangGuardMs));
    const input::RemoteWindowInfo second = Dialog();
    ASSERT_NE(second.hwnd, nullptr) << JournalText();
    ASSERT_TRUE(input::KeyClick(second.hwnd, VK_ESCAPE));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser described 1 of 3"); }, kProcessHangGuardMs))
        << JournalText();
    Stop();
    EXPECT_EQ(Captions(), (std::map<std::string, std::string>{{"a.jpg", "Tulips at dawn"}, {"b.jpg", ""}, {"c.jpg", ""}}));

    // Next start: the box for all ticked (Tab from the caption, Space).
    list = Start();
    ASSERT_NE(list, nullptr) << JournalText();
    ASSERT_NO_FATAL_FAILURE(OpenDescribe(list));
    dialog = Dialog();
    ASSERT_NE(dialog.hwnd, nullptr) << JournalText();
    ASSERT_TRUE(input::TypeKeys(dialog.hwnd, u"Harbour"));
    ASSERT_TRUE(input::KeyClick(dialog.hwnd, VK_TAB));
    ASSERT_TRUE(input::KeyClick(dialog.hwnd, VK_SPACE));
    EXPECT_TRUE(win::RenderRemoteWindow(dialog.hwnd, Artifact("describe-dialog-for-all.png")));
    ASSERT_TRUE(input::KeyClick(dialog.hwnd, VK_RETURN));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser described 3 of 3"); }, kProcessHangGuardMs))
        << JournalText();
    Stop();
    EXPECT_EQ(Captions(),
              (std::map<std::string, std::string>{{"a.jpg", "Harbour"}, {"b.jpg", "Harbour"}, {"c.jpg", "Harbour"}}));
}
} // namespace describe_program_test
