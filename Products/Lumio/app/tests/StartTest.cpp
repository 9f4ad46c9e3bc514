// The built Lumio12 started as a child with a registry, data, runtime and
// temporary folder of its own: its language library, the crash mark and the
// clean-up after a crash, single instance and "/kill".
#include "ShellTestSupport.h"

#include "Platform/win32/ShellExecute.h"
#include "Platform/win32/UserFolders.h"
#include "Products/Lumio/app/AppServices.h"
#include "Platform/windows/RemoteWindows.h"

#include <gtest/gtest-spi.h>
#include <sys/prctl.h>

#include <set>

namespace start_test {

using namespace shelltest;

namespace
{
class Start : public ShellTest
{
protected:
    std::string CatalogFolder() const { return root + "/data/Vor Systems/Catalogs/120/Default"; }
    std::string TempFolder() const { return root + "/tmp/lumio-" + std::to_string(::getuid()); }
    bool CatalogOpened() const
    {
        for (const auto& line : FileJournal())
            if (line.rfind("catalog open", 0) == 0)
                return true;
        return false;
    }
    int CatalogOpenings() const
    {
        int n = 0;
        for (const auto& line : FileJournal())
            n += line.rfind("catalog open", 0) == 0;
        return n;
    }
    // A first instance with only its tray window, up and serving.
    pid_t StartInTray(const std::string& program)
    {
        const int before = CatalogOpenings();
        const pid_t first = Launch(program, {"/tray"});
        EXPECT_TRUE(WaitFor([&] { return CatalogOpenings() > before || !Running(first); }, kProcessHangGuardMs))
            << JournalText();
        return first;
    }
    // Ends a running first instance by a second start with "/kill": the
    // second start ends once it handed its request over, the first once it
    // ran it.
    int Kill(const std::string& program, pid_t first)
    {
        const pid_t killer = Launch(program, {"/kill"});
        EXPECT_EQ(Wait(killer), 0) << JournalText();
        const int status = Wait(first);
        EXPECT_NE(status, -1) << "the first copy did not end\n" << JournalText();
        return status;
    }
    std::string JournalText() const
    {
        std::string text;
        for (const auto& line : FileJournal())
            text += line + "\n";
        return text;
    }
};
} // namespace

TEST_F(Start, withoutItsLanguageLibraryTheProgramEndsAtOnce)
{
    const std::string program = ProgramFolder("nolanguage", /*withLanguage=*/false);
    const pid_t pid = Launch(program, {Path("")});
    EXPECT_NE(Wait(pid), -1);
    EXPECT_TRUE(FileJournal().empty());
    EXPECT_FALSE(fs::exists(CatalogFolder()));
    EXPECT_EQ(CrashDetected(), 0xFFFFFFFFu) << "no crash mark without a start";
}

TEST_F(Start, theLanguageComesFromResourceLangIdBesideTheProgram)
{
    const std::string program = ProgramFolder("program");
    // No value for this program: 1033.
    pid_t first = StartInTray(program);
    EXPECT_TRUE(Running(first));
    EXPECT_EQ(CrashDetected(), 1u);
    EXPECT_EQ(Kill(program, first), 0);
    EXPECT_EQ(CrashDetected(), 0u);

    // A language whose library is missing: nothing starts.
    SetText(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Vor Systems\\ResourceLangID", W(program), u"1031");
    std::remove((root + "/journal.txt").c_str());
    const pid_t german = Launch(program, {});
    EXPECT_NE(Wait(german), -1);
    EXPECT_TRUE(FileJournal().empty());
}

TEST_F(Start, killAsAFirstInstanceEndsAtOnce)
{
    const std::string program = ProgramFolder("program");
    const pid_t pid = Launch(program, {"/KILL"});
    EXPECT_NE(Wait(pid), -1);
    EXPECT_TRUE(FileJournal().empty());
    EXPECT_FALSE(fs::exists(CatalogFolder()));
    EXPECT_EQ(CrashDetected(), 0xFFFFFFFFu);

    // It leaves the mark of an earlier crash for the next start to clean up after.
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, LUMIO_CRASH_DETECTED, 1);
    EXPECT_NE(Wait(Launch(program, {"/kill"})), -1);
    EXPECT_EQ(CrashDetected(), 1u);
}

TEST_F(Start, afterACrashTheTemporaryTablesAndTheCatalogsIndexesGo)
{
    const std::string program = ProgramFolder("program");
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, LUMIO_CRASH_DETECTED, 1);
    fs::create_directories(TempFolder());
    fs::create_directories(CatalogFolder());
    const std::vector<std::string> gone = {TempFolder() + "/t1.dbf", TempFolder() + "/t1.fpt", TempFolder() + "/t1.CDX",
                                           TempFolder() + "/t2.cdx", CatalogFolder() + "/Asset.cdx"};
    const std::vector<std::string> kept = {TempFolder() + "/notes.txt", CatalogFolder() + "/Asset.dbf",
                                           CatalogFolder() + "/Asset.fpt"};
    for (const auto& file : gone)
        std::ofstream(file) << "x";
    for (const auto& file : kept)
        std::ofstream(file) << "x";
    const pid_t first = StartInTray(program);
    ASSERT_TRUE(Running(first));
    for (const auto& file : gone)
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const auto& file : kept)
        EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(CrashDetected(), 1u);
    EXPECT_EQ(Kill(program, first), 0);
    EXPECT_EQ(CrashDetected(), 0u);

    // A clean start after a clean end deletes nothing.
    std::ofstream(CatalogFolder() + "/Asset.cdx") << "x";
    const pid_t again = StartInTray(program);
    EXPECT_TRUE(fs::exists(CatalogFolder() + "/Asset.cdx"));
    EXPECT_EQ(Kill(program, again), 0);
}

TEST_F(Start, whatAnEarlierRunLeftInTheTemporaryFolderGoes)
{
    const std::string program = ProgramFolder("program");
    // An extraction folder of archive members, and sounds played.
    const std::string extracted = TempFolder() + "/VorTempFolder/3";
    fs::create_directories(extracted);
    std::ofstream(extracted + "/member.jpg") << "x";
    std::ofstream(TempFolder() + "/Vor0001.wav") << "x";
    std::ofstream(TempFolder() + "/kept.wav") << "x";
    const pid_t first = StartInTray(program);
    ASSERT_TRUE(Running(first));
    EXPECT_FALSE(fs::exists(extracted));
    EXPECT_EQ(Kill(program, first), 0);
    EXPECT_FALSE(fs::exists(TempFolder() + "/Vor0001.wav"));
    EXPECT_TRUE(fs::exists(TempFolder() + "/kept.wav"));
    EXPECT_EQ(CrashDetected(), 0u);
}

TEST_F(Start, aSecondStartHandsItsCommandLineToTheFirst)
{
    const std::string program = ProgramFolder("program");
    fs::create_directories(Path("holiday"));
    const pid_t first = StartInTray(program);
    ASSERT_TRUE(Running(first));
    const pid_t second = Launch(program, {Path("holiday")});
    EXPECT_EQ(Wait(second), 0);
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser folder " + Path("holiday")); }));
    EXPECT_TRUE(Running(first));
    EXPECT_EQ(CatalogOpenings(), 1) << "the second start opened a catalog";
    EXPECT_EQ(Kill(program, first), 0);
}

TEST_F(Start, theLastFrameClosingEndsTheProgram)
{
    const std::string program = ProgramFolder("program");
    fs::create_directories(Path("holiday"));
    const pid_t first = Launch(program, {Path("holiday")});
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser folder " + Path("holiday")); }));
    ASSERT_TRUE(Running(first));
    // A later start's "/kill" closes the browser; the program then ends.
    const pid_t killer = Launch(program, {"/kill"});
    EXPECT_EQ(Wait(killer), 0);
    EXPECT_EQ(Wait(first), 0);
    EXPECT_EQ(CrashDetected(), 0u);
}

// The first viewer loads the codecs and offers the quick viewer to the
// desktop for the association file's types: its desktop entry in the
// user's data folder, listed by the desktop database, the user's defaults
// untouched. A browser loading every kind later registers again; the
// unchanged entry is not rewritten.
TEST_F(Start, theFirstFrameOffersTheQuickViewerToTheDesktop)
{
    const std::string program = ProgramFolder("program");
    const std::string folder = program.substr(0, program.find_last_of('/'));
    fs::copy_file(std::string(LUMIO_BINARY_DIR) + "/bin/Lumio12.sip", folder + "/Lumio12.sip");
    fs::create_directories(Path("holiday"));
    const std::string entry = root + "/data/applications/LumioGL12.desktop";

    const pid_t first = Launch(program, {"/v"});
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("viewer new") || !Running(first); })) << JournalText();
    ASSERT_TRUE(Running(first));
    std::string text;
    {
        std::ifstream in(entry);
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    EXPECT_NE(text.find("Exec=\"" + folder + "/LumioGL12\" %f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MimeType=image/jpeg;"), std::string::npos) << text;
    const auto written = fs::last_write_time(entry);
    std::string cache;
    {
        std::ifstream in(root + "/data/applications/mimeinfo.cache");
        std::stringstream s;
        s << in.rdbuf();
        cache = s.str();
    }
    EXPECT_NE(cache.find("image/jpeg=LumioGL12.desktop;"), std::string::npos) << cache;
    EXPECT_FALSE(fs::exists(root + "/config/mimeapps.list")) << "no default was taken";

    // A browser now loads every kind and registers again: same entry.
    const pid_t second = Launch(program, {Path("holiday")});
    EXPECT_EQ(Wait(second), 0);
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("browser folder " + Path("holiday")); })) << JournalText();
    EXPECT_EQ(fs::last_write_time(entry), written);
    EXPECT_EQ(Kill(program, first), 0);
}

// Pictures on the command line open in the viewer: the first one shown above
// the film strip of both, whose thumbnails arrive from the program's own
// plug-ins. Rendered to test-artifacts/viewer-program.png.
TEST_F(Start, picturesOnTheCommandLineOpenInTheViewerAboveItsFilmStrip)
{
    const std::string program = ProgramFolder("program");
    Set("LUMIO_TEST_HOOKS", "1"); // windows rendered on request
    const std::string folder = program.substr(0, program.find_last_of('/'));
    // The program's plug-ins beside it, as an installation holds them.
    fs::create_directories(folder + "/PlugIns");
    for (const auto& file : fs::directory_iterator(std::string(LUMIO_BINARY_DIR) + "/bin/PlugIns"))
        if (file.is_regular_file())
            fs::create_hard_link(file.path(), folder + "/PlugIns/" + file.path().filename().string());
    fs::create_directories(Path("pics"));
    for (const auto& [name, colour] : {std::pair<const char*, const char*>{"red.jpg", "rgb(210,30,30)"},
                                       std::pair<const char*, const char*>{"blue.jpg", "rgb(30,40,220)"}})
        ASSERT_EQ(std::system(("/usr/bin/convert -size 320x240 xc:'" + std::string(colour) + "' -quality 95 '" +
                               Path(std::string("pics/") + name) + "'")
                                  .c_str()),
                  0);
    const pid_t first = Launch(program, {Path("pics/red.jpg"), Path("pics/blue.jpg")});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            return (window = FindWindowW(LUMIO_VIEWER_CLASS, W("Lumio - " + Path("pics/red.jpg")).c_str())) !=
                       nullptr ||
                   !Running(first);
        },
        kProcessHangGuardMs))
        << JournalText();
    ASSERT_NE(window, nullptr) << JournalText();
    const std::string png = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/viewer-program.png";
    fs::create_directories(fs::path(png).parent_path());
    // The red picture in the middle, the blue thumbnail in the strip along the bottom.
    auto near = [](DWORD pixel, int r, int g, int b) {
        return std::abs(int(GetRValue(pixel)) - r) < 30 && std::abs(int(GetGValue(pixel)) - g) < 30 &&
               std::abs(int(GetBValue(pixel)) - b) < 30;
    };
    bool pictureShown = false, thumbnailShown = false;
    EXPECT_TRUE(WaitFor(
        [&] {
            if (!win::RenderRemoteWindow(window, png))
                return false;
            const auto picture = win::test::LoadPng(png);
            if (picture.width < 200 || picture.height < 300)
                return false;
            pictureShown = near(picture.At(picture.width / 2, (picture.height - 150) / 2), 210, 30, 30);
            thumbnailShown = false;
            for (int y = picture.height - 110; y < picture.height && !thumbnailShown; y += 2)
                for (int x = 0; x < std::min(picture.width, 400) && !thumbnailShown; x += 2)
                    thumbnailShown = near(picture.At(x, y), 30, 40, 220);
            return pictureShown && thumbnailShown;
        },
        kProcessHangGuardMs))
        << "picture " << pictureShown << " thumbnail " << thumbnailShown;
    EXPECT_EQ(Kill(program, first), 0);
    EXPECT_EQ(CrashDetected(), 0u);
}

// The program as a user first starts it: an empty home, no registry. It
// opens its data manager on the user's catalog folder and its browser
// window on the pictures folder;
// a later start with a folder hands it over and the same program's window
// then names that folder; "/kill" ends it cleanly. The window is found and
// read from this process as another program's window, and rendered to
// test-artifacts/first-window-program.png.
TEST_F(Start, theFirstWindowOpensOnAnEmptyHomeAndFollowsALaterStart)
{
    const std::string program = ProgramFolder("program");
    Set("LUMIO_TEST_HOOKS", "1");
    fs::create_directories(Path("holiday"));
    // The title names the folder by its whole path.
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ShowFullPathInTitle", 1);
    const pid_t first = Launch(program, {});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, nullptr)) != nullptr || !Running(first); },
                        kProcessHangGuardMs))
        << JournalText();
    ASSERT_NE(window, nullptr) << JournalText();
    ASSERT_TRUE(win::IsRemoteWindow(window));
    auto title = [&] {
        WCHAR text[1024] = {};
        GetWindowTextW(window, text, 1024);
        return N(text);
    };
    // With no XDG user folders, the pictures folder is the home folder.
    EXPECT_TRUE(WaitFor([&] { return title() == root + "/home - Lumio"; })) << title();
    // The data manager opens on the catalog folder of the user's data folder.
    EXPECT_TRUE(WaitFor([&] { return FileJournalHas("catalog open " + CatalogFolder()) || !Running(first); },
                        kProcessHangGuardMs))
        << JournalText();
    // ... and makes the catalog's tables there.
    for (const char* table : {"Asset.dbf", "Category.dbf", "FieldSetField.dbf"})
        EXPECT_TRUE(WaitFor([&] { return fs::exists(CatalogFolder() + "/" + table) || !Running(first); },
                            kProcessHangGuardMs))
            << table;

    const std::string png = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/first-window-program.png";
    fs::create_directories(fs::path(png).parent_path());
    ASSERT_TRUE(win::RenderRemoteWindow(window, png));
    const auto picture = win::test::LoadPng(png);
    ASSERT_GT(picture.width, 100);
    ASSERT_GT(picture.height, 100);
    std::set<DWORD> colours;
    for (int y = 0; y < picture.height; y += 3)
        for (int x = 0; x < picture.width; x += 3)
            colours.insert(picture.At(x, y));
    EXPECT_GT(colours.size(), 3u) << "bars, text and the client area";

    const pid_t second = Launch(program, {Path("holiday")});
    EXPECT_EQ(Wait(second), 0);
    EXPECT_TRUE(WaitFor([&] {
        return FindWindowW(LUMIO_BROWSER_CLASS, W(Path("holiday") + " - Lumio").c_str()) != nullptr;
    })) << JournalText();
    EXPECT_EQ(CatalogOpenings(), 1) << "the later start opened no catalog";
    EXPECT_EQ(Kill(program, first), 0);
    EXPECT_EQ(CrashDetected(), 0u);
    // The browsers left their tool bar in the window kit's workspace, per
    // version and language.
    HKEY bar = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\en\\Workspace\\Browser\\BCGToolBar-59392",
                            0, KEY_READ, &bar),
              ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExW(bar, u"Buttons", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_GT(size, 4u);
    RegCloseKey(bar);
}

// A user's first start with the start-up wizard on: the new browser shows the
// wizard (found from this process as another program's window) with its
// shipped pages, and a later start's "/kill" still ends the program cleanly
// while the wizard runs.
TEST_F(Start, aFirstStartShowsTheStartupWizardAndKillEndsTheProgramFromIt)
{
    const std::string program = ProgramFolder("program");
    fs::copy(std::string(LUMIO_BINARY_DIR) + "/bin/startup", root + "/program/startup", fs::copy_options::recursive);
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"ShowStartupWizard", 1);
    Set("LUMIO_TEST_HOOKS", "1");
    const pid_t first = Launch(program, {});
    HWND wizard = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (wizard = FindWindowW(nullptr, u"Getting Started with Lumio")) != nullptr || !Running(first); },
        kProcessHangGuardMs))
        << JournalText();
    ASSERT_NE(wizard, nullptr) << JournalText();
    EXPECT_TRUE(win::IsRemoteWindow(wizard));
    EXPECT_NE(FindWindowW(LUMIO_BROWSER_CLASS, nullptr), nullptr) << "the wizard stands over the new browser";
    const std::string png = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/startup-wizard-program.png";
    fs::create_directories(fs::path(png).parent_path());
    EXPECT_TRUE(win::RenderRemoteWindow(wizard, png));
    EXPECT_EQ(Kill(program, first), 0);
    EXPECT_EQ(CrashDetected(), 0u);
}

// The number of running processes started from a program path (other tests'
// copies are hard links of the same file under other paths).
static int ProcessesOf(const std::string& program)
{
    std::error_code e;
    const fs::path wanted = fs::weakly_canonical(program, e);
    int n = 0;
    for (const auto& item : fs::directory_iterator("/proc", e))
    {
        const std::string name = item.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code gone;
        const fs::path exe = fs::read_symlink(item.path() / "exe", gone);
        if (gone)
            continue;
        std::ifstream stat(item.path() / "stat");
        std::string pid, comm, state;
        stat >> pid >> comm >> state;
        if (state != "Z" && exe == wanted)
            ++n;
    }
    return n;
}

// The catalog's optimisation asks for a restart: the program tells the user,
// closes, writes its clean-exit mark and then starts itself once again (which
// therefore finds no crash and keeps the catalog's indexes).
TEST_F(Start, anOptimisedCatalogRestartsTheProgramOnceAfterItsCleanExitMark)
{
    const std::string program = ProgramFolder("program");
    fs::create_directories(Path("holiday"));
    // The restarted copy, whose parent ends before it, is reaped here.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const pid_t first = Launch(program, {Path("holiday")});
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = FindWindowW(LUMIO_BROWSER_CLASS, nullptr)) != nullptr || !Running(first); },
                        kProcessHangGuardMs))
        << JournalText();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return CatalogOpenings() == 1 || !Running(first); }, kProcessHangGuardMs)) << JournalText();
    // A temporary index the crash clean-up would delete.
    fs::create_directories(TempFolder());
    std::ofstream(TempFolder() + "/Marker.cdx") << "x";
    EXPECT_EQ(CrashDetected(), 1u);

    ASSERT_TRUE(PostMessageW(window, WM_COMMAND, CBrowser::kCatalogOptimizeCommand, 0));
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser optimise ok") || FileJournalHas("browser optimise failed"); },
                        kProcessHangGuardMs));
    ASSERT_TRUE(FileJournalHas("browser optimise ok")) << JournalText();
    EXPECT_EQ(Wait(first), 0) << JournalText();
    EXPECT_TRUE(FileJournalHas("message " + N(LoadAppString(65).GetString()))) << JournalText();
    EXPECT_TRUE(FileJournalHas("browser restart")) << JournalText();

    // The new copy opens the catalog and a browser of its own.
    ASSERT_TRUE(WaitFor([&] { return CatalogOpenings() == 2; }, kProcessHangGuardMs)) << JournalText();
    HWND again = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (again = FindWindowW(LUMIO_BROWSER_CLASS, nullptr)) != nullptr; },
                        kProcessHangGuardMs));
    DWORD restartedPid = 0;
    GetWindowThreadProcessId(again, &restartedPid);
    ASSERT_NE(restartedPid, 0u);
    EXPECT_NE(static_cast<pid_t>(restartedPid), first);
    started.push_back(static_cast<pid_t>(restartedPid));
    EXPECT_EQ(ProcessesOf(program), 1) << "exactly one copy started again";
    EXPECT_TRUE(fs::exists(TempFolder() + "/Marker.cdx")) << "the new copy saw a crash mark";
    EXPECT_EQ(CrashDetected(), 1u) << "the new copy runs";

    const pid_t killer = Launch(program, {"/kill"});
    EXPECT_EQ(Wait(killer), 0);
    EXPECT_EQ(Wait(static_cast<pid_t>(restartedPid)), 0);
    EXPECT_EQ(CrashDetected(), 0u);
    EXPECT_EQ(ProcessesOf(program), 0);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// The order of the end's last steps, seen from inside: when the program
// starts itself again, the clean-exit mark is already written (a new copy
// that found the crash mark would delete the catalog's indexes). The starter
// stands in for the new process and reads the mark at that moment.
TEST_F(Start, theCleanExitMarkIsWrittenBeforeTheProgramStartsItselfAgain)
{
    std::vector<std::pair<std::vector<std::string>, DWORD>> starts;
    win32::ProgramStarter previous = win32::SetProgramStarter(
        [&](const std::vector<std::string>& argv, const std::string&) {
            starts.emplace_back(argv, CrashDetected());
            return 0;
        });
    for (BOOL restart : {FALSE, TRUE})
    {
        starts.clear();
        {
            CLumioApp program;
            program.m_lpCmdLine = u"/tray";
            ASSERT_TRUE(program.InitInstance());
            EXPECT_EQ(CrashDetected(), 1u);
            program.RequestRestart(restart);
            program.ExitInstance();
        }
        EXPECT_EQ(CrashDetected(), 0u);
        if (!restart)
        {
            EXPECT_TRUE(starts.empty()) << "no restart asked for";
            continue;
        }
        ASSERT_EQ(starts.size(), 1u) << "one new copy";
        EXPECT_EQ(W(starts[0].first.at(0)), CLumioApp::ProgramPath());
        EXPECT_EQ(starts[0].first.size(), 1u) << "no command line";
        EXPECT_EQ(starts[0].second, 0u) << "the mark was still set when the new copy started";
    }
    win32::SetProgramStarter(std::move(previous));
}

namespace
{
class AStartedProgram : public ShellTest
{
};
} // namespace

// What a started program writes is kept: a failed test shows it with how
// the program ended, and a sanitizer's report in it fails the test even when
// the program ends normally (a sanitizer build's program that reported a
// race and ended early used to leave only "no window" behind).
TEST_F(AStartedProgram, keepsWhatItWroteAndFailsTheTestOnASanitizerReport)
{
    const std::string report = "SUMMARY: ThreadSanitizer: data race Image.h:147 in Image::IsDecoding() const";
    const pid_t reporting = Launch("/bin/sh", {"-c", "echo started; echo '" + report + "' >&2; exit 66"});
    const pid_t quiet = Launch("/bin/sh", {"-c", "echo 'SUMMARY: 3 tests passed'"});
    EXPECT_EQ(Wait(quiet), 0);
    ASSERT_TRUE(WaitFor([&] { return !Running(reporting); }, kProcessHangGuardMs));
    EXPECT_EQ(Wait(reporting), 66) << "the status of a program seen ending";
    EXPECT_EQ(HowItStands(reporting), "ended with 66, wrote:\nstarted\n" + report + "\n");
    EXPECT_EQ(HowItStands(quiet), "ended with 0, wrote:\nSUMMARY: 3 tests passed\n");
    EXPECT_NONFATAL_FAILURE(ExpectNoSanitizerReports(), report);
    // Only the reporting one fails the test.
    started = {quiet};
}

} // namespace start_test
