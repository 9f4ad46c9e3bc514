// The reaction to new media: which main program starts, with what, and when
// nothing happens; drives, discs and cameras found by the device manager on
// a machine of mount fixtures and recorded udev events.

#include "PortwatchTestSupport.h"

#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Window.h"
#include "Products/Portwatch/DeviceManager.h"
#include "Products/Portwatch/Prompts.h"

#include <condition_variable>
#include <mutex>

namespace reaction_test {

using namespace portwatchtest;

namespace
{
class RecordingHost : public DeviceManagerHost
{
public:
    int updates = 0;
    std::vector<DeviceInstance*> closed;
    std::vector<DeviceInstance*> arrived;
    void UpdateIcon() override { ++updates; }
    void ClosePrompts(DeviceInstance* thing) override
    {
        closed.push_back(thing);
        ClosePromptsOf(thing);
    }
    void OnNewMedia(DeviceInstance* thing, bool debounce, bool disc) override
    {
        arrived.push_back(thing);
        ::OnNewMedia(thing, debounce, disc, nullptr);
    }
};

devices::DeviceRecord CameraRecord(const char* action)
{
    devices::DeviceRecord record;
    record.action = action;
    record.properties = {{"SUBSYSTEM", "usb"},      {"DEVTYPE", "usb_device"}, {"ID_GPHOTO2", "1"},
                         {"BUSNUM", "001"},         {"DEVNUM", "007"},         {"ID_VENDOR_ENC", "Canon\\x20Inc."},
                         {"DEVPATH", "/devices/pci0000:00/0000:00:14.0/usb1/1-2"}};
    return record;
}

devices::DeviceRecord OpticalRecord()
{
    devices::DeviceRecord record;
    record.properties = {{"SUBSYSTEM", "block"}, {"DEVTYPE", "disk"}, {"DEVNAME", "/dev/sr0"}, {"ID_CDROM", "1"},
                         {"ID_MODEL", "DVDRAM_GH24NSD1"}, {"DEVPATH", "/devices/pci0000:00/block/sr0"}};
    return record;
}

class Reactions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpProcess();
        ClearAppPaths();
        RegisterAppPath(u"Lumio12.exe", FakeMain());
        ResetReactionStamp();
        SetReactionClock([this] { return clock; });
        settings = GetWatcherSettings();
        camera = machine.root + "/camera";
        fs::create_directories(camera + "/DCIM/100CANON");
        std::ofstream(camera + "/DCIM/100CANON/IMG_0001.JPG") << "jpeg";
        boxes = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& request) {
            shownBoxes.push_back(request.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        manager.Shutdown();
        CloseAllPrompts();
        SetReactionClock(nullptr);
        GetWatcherSettings() = settings;
        win::SetMessageBoxAnswerer(boxes);
        ClearAppPaths();
    }
    void Start(std::vector<devices::DeviceRecord> present = {OpticalRecord()}, DeviceManagerOptions options = {})
    {
        auto replay = std::make_unique<devices::ReplaySource>(std::move(present), std::vector<devices::DeviceRecord>{});
        source = replay.get();
        options.source = std::move(replay);
        options.cameraModel = [](const std::string&) { return std::string("Directory Browse"); };
        options.cameraPort = [this](const std::string& usb) { return usb == "usb:001,007" ? "disk:" + camera : usb; };
        options.pollPauseMs = 20;
        ASSERT_TRUE(manager.Init(&host, std::move(options)));
    }
    // The main program's starts so far, each as its arguments.
    std::vector<std::vector<std::string>> Starts() const
    {
        std::vector<std::vector<std::string>> out;
        for (const auto& argv : programs.started)
        {
            EXPECT_EQ(argv.front(), FakeMain());
            out.emplace_back(argv.begin() + 1, argv.end());
        }
        return out;
    }
    bool WaitForStarts(size_t count)
    {
        return win::test::PumpUntil([&] { return programs.started.size() >= count; }, 5000);
    }

    Machine machine;
    StartedPrograms programs;
    RecordingHost host;
    DeviceManager manager;
    devices::ReplaySource* source = nullptr;
    WatcherSettings settings;
    std::string camera;
    int64_t clock = 100000;
    std::vector<std::u16string> shownBoxes;
    win::MessageBoxAnswerer boxes;
};
} // namespace

TEST(AppPaths, theChosenEntryTable)
{
    SetUpProcess();
    const std::string versioned = FakeMain();                                      // 12.0.0.0
    const std::string plain = std::string(LUMIO_SOURCE_DIR) + "/README.md";        // no version: 1.0.0.0
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::u16string, std::string>> entries;
        std::u16string chosen;
    } cases[] = {
        {"none", {}, u""},
        {"others only", {{u"Other.exe", versioned}, {u"XLumio12.exe", versioned}}, u""},
        {"the higher file version", {{u"Lumio11.exe", plain}, {u"Lumio12.exe", versioned}}, u"lumio12.exe"},
        {"the higher file version, the other way", {{u"Lumio11.exe", versioned}, {u"Lumio12.exe", plain}},
         u"lumio11.exe"},
        {"equal versions keep the first", {{u"Lumio11.exe", versioned}, {u"Lumio12.exe", versioned}}, u"lumio11.exe"},
        {"lumioplus first whatever its version", {{u"Lumio12.exe", versioned}, {u"LumioPlus10.exe", plain}},
         u"lumioplus10.exe"},
        {"plus. before plain", {{u"Lumio12.exe", versioned}, {u"LumioXPlus.exe", plain}}, u"lumioxplus.exe"},
        {"never pe.", {{u"LumioPE.exe", versioned}}, u""},
        {"pe. skipped, the rest chosen", {{u"LumioPE.exe", versioned}, {u"lumio9.exe", plain}}, u"lumio9.exe"},
        {"a path that is no file counts as 1.0.0.0", {{u"LUMIO7.EXE", "/nowhere/x"}}, u"lumio7.exe"},
    };
    for (const Case& c : cases)
    {
        ClearAppPaths();
        for (const auto& [name, path] : c.entries)
            RegisterAppPath(name, path);
        EXPECT_EQ(ChooseMainProgramEntry(), c.chosen) << c.what;
    }
    ClearAppPaths();
}

TEST(AppPaths, noEntrySaysSoAndStartsNothing)
{
    SetUpProcess();
    ClearAppPaths();
    StartedPrograms programs;
    std::vector<std::u16string> texts;
    auto previous = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& request) {
        texts.push_back(request.text);
        EXPECT_EQ(request.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
        EXPECT_EQ(request.caption, u"Lumio Portwatch");
        return IDOK;
    });
    EXPECT_FALSE(LaunchMainProgram(nullptr));
    win::SetMessageBoxAnswerer(previous);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], LoadWatcherString(118));
    EXPECT_NE(texts[0].find(u"无法启动"), std::u16string::npos);
    EXPECT_TRUE(programs.started.empty());
}

TEST(AppPaths, theStartGoesThroughTheLowerCasedEntryWithItsArgumentWhole)
{
    SetUpProcess();
    ClearAppPaths();
    RegisterAppPath(u"Lumio12.exe", FakeMain());
    StartedPrograms programs;
    ASSERT_TRUE(LaunchMainProgram(ArgumentForAction(ActionImport, u"/media/u/CARD 1/").c_str()));
    ASSERT_EQ(programs.started.size(), 1u);
    EXPECT_EQ(programs.started[0], (std::vector<std::string>{FakeMain(), "/detect:/media/u/CARD 1/"}));
    ClearAppPaths();
}

TEST(Arguments, byActionTable)
{
    struct Case
    {
        DWORD action;
        std::u16string launchId, argument;
    } cases[] = {
        {ActionShelfDisc, u"/media/u/DISC/", u"/createshelfdisc:\"/media/u/DISC/\""},
        {ActionImport, u"/media/u/CARD 1/", u"/detect:\"/media/u/CARD 1/\""},
        {ActionImport, u"wia:usb:001,007", u"/detect:wia:usb:001,007"},
        {ActionViewFiles, u"/media/u/DISC/", u"\"/media/u/DISC/\""},
        {ActionAsk, u"/media/u/DISC/", u""},
        {ActionNothing, u"/media/u/DISC/", u""},
        {ActionStartMainProgram, u"/media/u/DISC/", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArgumentForAction(c.action, c.launchId), c.argument) << c.action;
}

TEST_F(Reactions, aCameraWithImportGivesDetectAndItsPort)
{
    GetWatcherSettings().SetAutoAcquire(ActionImport);
    Start();
    source->Push(CameraRecord("add"));
    source->Drain();
    win::test::PumpUntilIdle();
    win::test::PumpUntilIdle();
    ASSERT_EQ(Starts(), (std::vector<std::vector<std::string>>{{"/detect:wia:disk:" + camera}}));
    ASSERT_NE(manager.FindCamera(W("disk:" + camera)), nullptr);
    EXPECT_EQ(manager.FindCamera(W("disk:" + camera))->GetName(), u"Directory Browse");
    EXPECT_TRUE(manager.AnyActive());
    // Gone again: its id matched through the same port.
    source->Push(CameraRecord("remove"));
    source->Drain();
    win::test::PumpUntilIdle();
    EXPECT_EQ(manager.FindCamera(W("disk:" + camera)), nullptr);
    EXPECT_FALSE(manager.AnyActive());
}

TEST_F(Reactions, aCameraWithoutPicturesLeadsToNothing)
{
    GetWatcherSettings().SetAutoAcquire(ActionImport);
    fs::remove_all(camera + "/DCIM");
    std::ofstream(camera + "/notes.txt") << "x";
    Start();
    source->Push(CameraRecord("add"));
    source->Drain();
    win::test::PumpUntilIdle();
    win::test::PumpUntilIdle();
    EXPECT_TRUE(programs.started.empty());
    EXPECT_TRUE(GetOpenPrompts().empty());
}

TEST_F(Reactions, aCardIsSeenWhenItsFileSystemIsMountedAndImported)
{
    GetWatcherSettings().SetAutoAcquire(ActionImport);
    Start();
    machine.Put("media/CARD 1/DCIM/100CANON/IMG_0001.JPG");
    const std::u16string root = machine.Mount("CARD 1", "/dev/sdb1", "vfat");
    // The mount table's change alone wakes the watcher (no udev event).
    ASSERT_TRUE(WaitForStarts(1)) << "not seen within the wait";
    EXPECT_EQ(Starts(), (std::vector<std::vector<std::string>>{{"/detect:" + N(root)}}));
    MSDInstance* drive = manager.FindDrive(root);
    ASSERT_NE(drive, nullptr);
    EXPECT_TRUE(drive->IsPolled());
    EXPECT_TRUE(drive->HasMedia());
    EXPECT_EQ(drive->GetLaunchId(), root);
}

TEST_F(Reactions, twoCardsWithinFiveSecondsGiveOneReactionAndADiscIsNotHeldBack)
{
    GetWatcherSettings().SetAutoAcquire(ActionImport);
    GetWatcherSettings().SetCDROMAction(ActionViewFiles);
    Start();
    machine.Put("media/A/DCIM/a.jpg");
    machine.Put("media/B/DCIM/b.jpg");
    machine.Put("media/DISC/PHOTOS/c.jpg");
    const std::u16string a = machine.Mount("A", "/dev/sdb1", "vfat");
    ASSERT_TRUE(WaitForStarts(1));
    clock += 4000;
    const std::u16string b = machine.Mount("B", "/dev/sdc1", "vfat");
    ASSERT_TRUE(win::test::PumpUntil([&] { return manager.FindDrive(b) != nullptr; }, 5000));
    const std::u16string disc = machine.Mount("DISC", "/dev/sr0", "iso9660");
    ASSERT_TRUE(WaitForStarts(2));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Starts(), (std::vector<std::vector<std::string>>{{"/detect:" + N(a)}, {N(disc)}}));
    // Past the five seconds, the next card reacts again.
    clock += 5000;
    machine.Unmount("B");
    ASSERT_TRUE(win::test::PumpUntil([&] { return manager.FindDrive(b) == nullptr; }, 5000));
    machine.Mount("B", "/dev/sdc1", "vfat");
    ASSERT_TRUE(WaitForStarts(3));
    EXPECT_EQ(Starts().back(), std::vector<std::string>{"/detect:" + N(b)});
}

TEST_F(Reactions, discsByTheirActionAndWhenNothingHappens)
{
    struct Case
    {
        const char* what;
        DWORD action;
        bool detect;
        const char* extraFile;
        const char* picture;
        std::vector<std::string> (*expected)(const std::string& root);
    } cases[] = {
        {"view its files", ActionViewFiles, true, nullptr, "c.jpg", [](const std::string& r) { return std::vector<std::string>{r}; }},
        {"shelf disc", ActionShelfDisc, true, nullptr, "c.jpg",
         [](const std::string& r) { return std::vector<std::string>{"/createshelfdisc:" + r}; }},
        {"import", ActionImport, true, nullptr, "c.jpg",
         [](const std::string& r) { return std::vector<std::string>{"/detect:" + r}; }},
        {"a disc with autorun.inf", ActionViewFiles, true, "AUTORUN.INF", "c.jpg", nullptr},
        {"disc watching off", ActionViewFiles, false, nullptr, "c.jpg", nullptr},
        {"only files no decoder reads", ActionViewFiles, true, nullptr, "c.qqq", nullptr},
        {"only formats flagged 8", ActionViewFiles, true, nullptr, "c.hd8", nullptr},
        {"a format not flagged", ActionViewFiles, true, nullptr, "c.tst", [](const std::string& r) { return std::vector<std::string>{r}; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        programs.started.clear();
        GetWatcherSettings().SetCDROMAction(c.action);
        GetWatcherSettings().SetDetectCDs(c.detect);
        Start();
        fs::remove_all(machine.Folder("DISC"));
        machine.Put(std::string("media/DISC/PHOTOS/") + c.picture);
        if (c.extraFile)
            machine.Put(std::string("media/DISC/") + c.extraFile);
        const std::u16string root = machine.Mount("DISC", "/dev/sr0", "iso9660");
        MSDInstance* drive = nullptr;
        ASSERT_TRUE(win::test::PumpUntil([&] { return (drive = manager.FindDrive(root)) != nullptr; }, 5000));
        win::test::PumpUntilIdle();
        EXPECT_TRUE(drive->HasMedia());
        EXPECT_EQ(manager.AnyActive(), c.detect) << "a disc counts for the icon only while discs are watched";
        if (c.expected)
            EXPECT_EQ(Starts(), std::vector<std::vector<std::string>>{c.expected(N(root))});
        else
            EXPECT_TRUE(programs.started.empty());
        machine.Unmount("DISC");
        ASSERT_TRUE(win::test::PumpUntil([&] { return manager.FindDrive(root) == nullptr; }, 5000));
        EXPECT_FALSE(drive->HasMedia()) << "the drive stays listed, empty";
        manager.Shutdown();
    }
}

TEST_F(Reactions, nothingWhileTheAcquireWizardIsOpenInAnotherProcess)
{
    GetWatcherSettings().SetAutoAcquire(ActionImport);
    EXPECT_EQ(LoadWatcherString(115), u"获取向导");
    // Another process shows a window with the wizard's title.
    const std::string command = std::string(LUMIO_BINARY_DIR) + "/bin/windows_peer WizardStandIn '" +
                                N(LoadWatcherString(115)) + "'";
    FILE* peer = ::popen(command.c_str(), "r");
    ASSERT_NE(peer, nullptr);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, peer), nullptr);
    ASSERT_EQ(std::string(line), "ready\n");
    Start();
    source->Push(CameraRecord("add"));
    source->Drain();
    win::test::PumpUntilIdle();
    EXPECT_TRUE(programs.started.empty());
    HWND wizard = FindWindowW(u"WizardStandIn", nullptr);
    ASSERT_NE(wizard, nullptr);
    PostMessageW(wizard, WM_CLOSE, 0, 0);
    ::pclose(peer);
    // The stamp was taken before the wizard was seen: the next device waits 5 s.
    source->Push(CameraRecord("remove"));
    source->Push(CameraRecord("add"));
    source->Drain();
    win::test::PumpUntilIdle();
    EXPECT_TRUE(programs.started.empty());
    clock += 5000;
    source->Push(CameraRecord("remove"));
    source->Push(CameraRecord("add"));
    source->Drain();
    win::test::PumpUntilIdle();
    EXPECT_EQ(programs.started.size(), 1u);
}

TEST_F(Reactions, askingOpensAPromptThatClosesWhenTheMediumNoLongerReads)
{
    Start();
    machine.Put("media/CARD/DCIM/a.jpg");
    const std::u16string root = machine.Mount("CARD", "/dev/sdb1", "vfat");
    ASSERT_TRUE(win::test::PumpUntil([&] { return !GetOpenPrompts().empty(); }, 5000));
    const PromptRecord* record = GetPromptRecord(GetOpenPrompts()[0]);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->disc);
    EXPECT_EQ(record->choice, static_cast<DWORD>(ActionNothing));
    EXPECT_EQ(record->thing, manager.FindDrive(root));
    // The card is pulled while the drive stays mounted: polling notices.
    fs::remove_all(machine.Folder("CARD"));
    ASSERT_TRUE(win::test::PumpUntil([&] { return GetOpenPrompts().empty(); }, 5000));
    EXPECT_FALSE(manager.FindDrive(root)->HasMedia());
    EXPECT_TRUE(programs.started.empty());
}

TEST_F(Reactions, floppiesAndFixedDisksAreNotWatched)
{
    Start();
    const std::u16string floppy = machine.Mount("FLOPPY", "/dev/fd0", "vfat");
    const std::u16string fixed = machine.Mount("DATA", "/dev/sda3", "ext4");
    const std::u16string card = machine.Mount("CARD", "/dev/sdb1", "vfat");
    ASSERT_TRUE(win::test::PumpUntil([&] { return manager.FindDrive(card) != nullptr; }, 5000));
    EXPECT_EQ(manager.FindDrive(floppy), nullptr);
    EXPECT_EQ(manager.FindDrive(fixed), nullptr);
}

TEST(MediaFiles, aLinkBackUpTheTreeIsEnteredOnce)
{
    SetUpProcess();
    const std::string root = MakeFolder("links");
    fs::create_directories(root + "/a/b");
    fs::create_directory_symlink(root, root + "/a/b/up");
    fs::create_directory_symlink(root + "/a", root + "/a/b/again");
    std::ofstream(root + "/a/notes.txt") << "x";
    EXPECT_FALSE(FolderHasMediaFiles(W(root)));
    std::ofstream(root + "/a/b/z.jpg") << "x";
    EXPECT_TRUE(FolderHasMediaFiles(W(root)));
    std::error_code e;
    fs::remove_all(root, e);
}

namespace
{
// A presence check that holds one root's answer until the test lets it go.
struct HeldCheck
{
    std::mutex lock;
    std::condition_variable changed;
    std::u16string heldRoot;
    bool entered = false; // the held root's check has begun
    bool released = false;
    int otherChecks = 0;

    bool Check(const std::u16string& root)
    {
        std::unique_lock guard(lock);
        if (root != heldRoot)
        {
            ++otherChecks;
            return false;
        }
        entered = true;
        changed.wait(guard, [&] { return released; });
        return true;
    }
    void Release()
    {
        std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    }
    bool Entered()
    {
        std::lock_guard guard(lock);
        return entered;
    }
    int OtherChecks()
    {
        std::lock_guard guard(lock);
        return otherChecks;
    }
};
} // namespace

TEST_F(Reactions, removingTheDriveWhoseCheckIsInFlightGivesItsAnswerToNoOther)
{
    machine.Put("media/FIRST/DCIM/a.jpg");
    const std::u16string first = machine.Mount("FIRST", "/dev/sdb1", "vfat");
    const std::u16string second = machine.Mount("SECOND", "/dev/sdc1", "vfat");
    fs::remove_all(machine.Folder("SECOND")); // no medium: it does not read
    auto held = std::make_shared<HeldCheck>();
    held->heldRoot = first;
    struct Releaser
    {
        std::shared_ptr<HeldCheck> check;
        ~Releaser() { check->Release(); }
    } releaser{held};
    DeviceManagerOptions options;
    options.presenceCheck = [held](const std::u16string& root) { return held->Check(root); };
    Start({}, std::move(options));
    ASSERT_NE(manager.FindDrive(first), nullptr);
    ASSERT_NE(manager.FindDrive(second), nullptr);
    EXPECT_TRUE(manager.FindDrive(first)->HasMedia());
    EXPECT_FALSE(manager.FindDrive(second)->HasMedia());

    // The first drive's check is out when its volume goes away.
    ASSERT_TRUE(win::test::PumpUntil([&] { return held->Entered(); }, 5000));
    machine.Unmount("FIRST");
    ASSERT_TRUE(win::test::PumpUntil([&] { return manager.FindDrive(first) == nullptr; }, 5000));
    EXPECT_EQ(manager.CheckAnswers(), 0);

    // Its answer ("present") arrives after the list moved up: the second
    // drive, now where the first stood, must not take it.
    held->Release();
    ASSERT_TRUE(win::test::PumpUntil([&] { return manager.CheckAnswers() >= 3 && held->OtherChecks() >= 2; }, 5000));
    EXPECT_FALSE(manager.FindDrive(second)->HasMedia());
    EXPECT_TRUE(host.arrived.empty()) << "a medium was seen where there is none";
    EXPECT_TRUE(GetOpenPrompts().empty());
    EXPECT_TRUE(programs.started.empty());
    EXPECT_EQ(manager.GetThings().size(), 1u);
}

TEST_F(Reactions, sleepStopsWatchingAndWakingTakesWhatChangedMeanwhile)
{
    constexpr char kLogin1[] = "org.freedesktop.login1";
    constexpr char kPath[] = "/org/freedesktop/login1";
    constexpr char kManager[] = "org.freedesktop.login1.Manager";
    win::test::PrivateBus bus;
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    ASSERT_TRUE(bus.Own(kLogin1));
    GetWatcherSettings().SetAutoAcquire(ActionImport);
    machine.Put("media/CARD/DCIM/a.jpg");
    const std::u16string card = machine.Mount("CARD", "/dev/sdb1", "vfat");
    DeviceManagerOptions options;
    options.sleepBusAddress = bus.Address();
    Start({}, std::move(options));
    ASSERT_TRUE(manager.FollowsSleep());
    ASSERT_NE(manager.FindDrive(card), nullptr);
    EXPECT_TRUE(manager.IsPolling());

    ASSERT_TRUE(bus.EmitBool(kLogin1, kPath, kManager, "PrepareForSleep", true));
    ASSERT_TRUE(win::test::PumpUntil([&] { return manager.IsSuspended(); }, 5000));
    EXPECT_FALSE(manager.IsPolling());
    const int answersAsleep = manager.CheckAnswers();

    // While asleep the card was swapped for another one.
    machine.Unmount("CARD");
    machine.Put("media/OTHER/DCIM/b.jpg");
    const std::u16string other = machine.Mount("OTHER", "/dev/sdc1", "vfat");
    ASSERT_TRUE(bus.EmitBool(kLogin1, kPath, kManager, "PrepareForSleep", false));
    ASSERT_TRUE(win::test::PumpUntil([&] { return !manager.IsSuspended(); }, 5000));
    EXPECT_EQ(manager.FindDrive(card), nullptr);
    ASSERT_NE(manager.FindDrive(other), nullptr);
    ASSERT_TRUE(WaitForStarts(1));
    EXPECT_EQ(Starts(), (std::vector<std::vector<std::string>>{{"/detect:" + N(other)}}));
    // Polling goes on after waking (one check asked before the sleep may
    // still have been out).
    ASSERT_TRUE(win::test::PumpUntil([&] { return manager.CheckAnswers() >= answersAsleep + 2; }, 5000));
}

} // namespace reaction_test
