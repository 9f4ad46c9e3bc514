// The real Lumio12, started offscreen on a folder of pictures with a
// registry and XDG folders of its own; the Catalog menu opened by the
// keyboard as a user opens it. Tag (Alt+C, T) as a table: two untagged
// pictures end tagged, two tagged untagged, one picture alone tagged, then
// the two (one tagged, one not) both tagged; a folder in the selection is
// passed over. Catalog the Selected Folders (Alt+C, R) takes every file
// below the folder chosen in the list into the catalog, its sub-folder
// included, and nothing beside it. After the program ended, the
// catalog it left holds the tags and the files.
#include "Products/Lumio/app/tests/ProgramCatalog.h"
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Common/items/AssetRecord.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"

namespace catalog_menu_program_test
{
using namespace shelltest;
namespace input = win::test::input;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
// The middle of the list's first cell (client coordinates of the list).
constexpr POINT kFirstCell{56, 48};

class CatalogMenuProgram : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
        Picture("pics/camera.jpg", "f1-exif.jpg");
        Picture("pics/second.jpg", "f2-exif.jpg");
        Picture("pics/trip/harbour.jpg", "f1-exif.jpg");
        Picture("pics/trip/day 2/boat.jpg", "f2-exif.jpg");
        Picture("other/beside.jpg", "f1-exif.jpg");
        Set("LUMIO_TEST_HOOKS", "1");
    }
    void TearDown() override
    {
        Stop();
        ShellTest::TearDown();
    }
    void Picture(const std::string& name, const char* sample)
    {
        fs::create_directories(fs::path(Path(name)).parent_path());
        fs::copy_file(kSamples + sample, Path(name));
    }
    void Stop()
    {
        if (pid <= 0)
            return;
        const pid_t killer = Launch(program, {"/kill"});
        EXPECT_EQ(Wait(killer), 0);
        EXPECT_EQ(Wait(pid), 0);
        EXPECT_EQ(CrashDetected(), 0u);
        pid = 0;
    }
    std::string JournalText() const
    {
        std::string all;
        for (const std::string& line : FileJournal())
            all += line + "\n";
        return all;
    }
    int Lines(const std::string& line) const
    {
        int n = 0;
        for (const std::string& l : FileJournal())
            n += l == line ? 1 : 0;
        return n;
    }
    bool JournalStarts(const std::string& start) const
    {
        for (const std::string& l : FileJournal())
            if (l.rfind(start, 0) == 0)
                return true;
        return false;
    }
    // Starts the program on the pictures; the list, once the panes show.
    HWND Start()
    {
        pid = Launch(program, {Path("pics")});
        EXPECT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr ||
                                         !Running(pid); },
                            kProcessHangGuardMs));
        EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser panes 1997 2001 2002 2006") || !Running(pid); },
                            kProcessHangGuardMs));
        return window ? win::GetRemoteChildOfClass(window, u"VorGroupingList") : nullptr;
    }
    // The Catalog menu by the keyboard, then its item by its letter.
    void CatalogMenuItem(char16_t letter)
    {
        ASSERT_TRUE(input::KeyClick(window, 'C', input::kAlt));
        const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
            window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
        ASSERT_NE(menu.hwnd, nullptr) << "the Catalog menu opens";
        ASSERT_TRUE(input::TypeKeys(menu.hwnd, std::u16string(1, letter)));
    }
    std::string program;
    pid_t pid = 0;
    HWND window = nullptr;
};

TEST_F(CatalogMenuProgram, tagsTheSelectionAndCataloguesTheFolderTreeFromTheCatalogMenu)
{
    const HWND list = Start();
    ASSERT_NE(list, nullptr) << JournalText();
    // The list shows the two pictures and the folder.
    ASSERT_TRUE(input::MouseClick(list, kFirstCell));

    struct Step
    {
        const char* name;
        bool all;          // Ctrl+A, else the first picture alone
        const char* line;  // the program's account: the new tag, the files
        int times;         // how often that line is in the journal then
    };
    const Step steps[] = {
        {"two untagged pictures and a folder", true, "browser tag 1 2", 1},
        {"the two, tagged", true, "browser tag 0 2", 1},
        {"one picture alone", false, "browser tag 1 1", 1},
        {"one tagged, one not", true, "browser tag 1 2", 2},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        if (step.all)
            ASSERT_TRUE(input::KeyClick(list, 'A', input::kControl));
        else
        {
            // A picture alone: the second item is one, whether the folder
            // sorts first or after the pictures.
            ASSERT_TRUE(input::KeyClick(list, VK_HOME));
            ASSERT_TRUE(input::KeyClick(list, VK_RIGHT));
        }
        CatalogMenuItem(u't');
        ASSERT_TRUE(WaitFor([&] { return Lines(step.line) == step.times; }, kProcessHangGuardMs)) << JournalText();
    }

    // The folder alone (it sorts first): its tree goes into the catalog.
    ASSERT_TRUE(input::KeyClick(list, VK_HOME));
    CatalogMenuItem(u'r');
    ASSERT_TRUE(WaitFor([&] { return JournalStarts("browser catalogued "); }, kProcessHangGuardMs)) << JournalText();
    Stop();

    struct Expected
    {
        const char* name;
        bool catalogued;
        int tagged; // -1: not asked
    };
    const Expected expected[] = {
        {"pics/camera.jpg", true, 1},
        {"pics/second.jpg", true, 1},
        {"pics/trip/harbour.jpg", true, 0},
        {"pics/trip/day 2/boat.jpg", true, 0},
        {"other/beside.jpg", false, -1},
    };
    std::vector<std::string> paths;
    for (const Expected& e : expected)
        paths.push_back(Path(e.name));
    VisitProgramCatalog(App().GetCatalogFolder().c_str(), paths,
                        [&](const std::string& path, const DirEntryRefCountPtr& entry)
                        {
                            for (const Expected& x : expected)
                            {
                                if (Path(x.name) != path)
                                    continue;
                                SCOPED_TRACE(x.name);
                                const INT64 id = entry.IsNull() ? 0 : entry->GetAssetID(/*mode=*/1);
                                EXPECT_EQ(id != 0, x.catalogued);
                                if (x.tagged < 0 || entry.IsNull())
                                    continue;
                                BOOL tagged = FALSE;
                                EXPECT_TRUE(entry->GetFlagField24(&tagged, AccessReload));
                                EXPECT_EQ(tagged ? 1 : 0, x.tagged);
                            }
                        });
}
} // namespace catalog_menu_program_test
