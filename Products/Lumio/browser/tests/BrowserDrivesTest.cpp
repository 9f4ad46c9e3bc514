// Drives and media coming and going, as the browse frame hears of them
// (0x800B with the drive's root), in this process, offscreen: a change on
// the drive of the folder shown sets the view up afresh (kind 40, the
// folder listed again), one on another drive is only noted, and a change
// told twice, by any browser of the process, counts once; the program
// hears of it and every other browser follows; the folder tree lists its
// drives again when the view stays.
#include "FrameTestSupport.h"

#include "Products/Lumio/browse/FolderTree.h"
#include "Products/Lumio/browse/FolderTreeBar.h"

#include <fstream>

#include "Platform/windows/Message.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/UpdateTypes.h"

namespace browser_drives_test
{
using namespace shelltest;
using F = CBrowserFrame;

const char* const kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";

// Whether the frame told its observers the view is set up afresh.
class Reinitialised : public Observer
{
public:
    int Update(Observable*, UpdateType* what) override
    {
        if (what && what->kind == kUpdateCatalogContentChanged)
            ++count;
        return 0;
    }
    int Take() { return std::exchange(count, 0); }

private:
    int count = 0;
};

class BrowserDrives : public browsertest::FrameTest
{
protected:
    std::vector<std::string> Lines()
    {
        std::vector<std::string> kept;
        for (const std::string& line : Journal())
            if (line.rfind("browser drive ", 0) == 0 || line.rfind("browser media ", 0) == 0 ||
                line.rfind("browser reinitialise ", 0) == 0 || line.rfind("browser rescan ", 0) == 0)
                kept.push_back(line);
        return kept;
    }
    static void Tell(HWND window, WPARAM event, const std::string& root)
    {
        win::PostMessageWithPayload(window, WM_LUMIO_SHELLCHANGE, event, std::make_unique<std::u16string>(W(root)));
    }
};

TEST_F(BrowserDrives, setsTheViewUpAfreshWhenTheDriveOfTheFolderShownChanges)
{
    const std::string card = Path("card"), cardFolder = Path("card/DCIM");
    fs::create_directories(cardFolder);
    fs::copy_file(std::string(kSamples) + "f1-exif.jpg", cardFolder + "/f1-exif.jpg");
    fs::create_directories(Path("cards"));
    auto frame = Make();
    Reinitialised notices;
    frame->Attach(&notices);
    frame->Navigate(W(cardFolder));
    win::test::PumpUntilIdle();
    Journal();
    struct Case
    {
        const char* what;
        WPARAM event;
        std::string root;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> afresh = {"browser reinitialise view", "browser rescan " + cardFolder};
    const auto with = [](std::vector<std::string> first, const std::vector<std::string>& then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    };
    const Case cases[] = {
        {"another drive added", F::kDriveAdded, Path("cards"), {"browser drive added " + Path("cards")}},
        {"the same told again", F::kDriveAdded, Path("cards") + "/", {}},
        {"a drive whose name begins alike removed", F::kDriveRemoved, Path("cards"),
         {"browser drive removed " + Path("cards")}},
        {"the shown folder's drive: a medium in", F::kMediaInserted, card + "/",
         with({"browser media in " + card}, afresh)},
        {"told again", F::kMediaInserted, card, {}},
        {"its medium out", F::kMediaRemoved, card, with({"browser media out " + card}, afresh)},
        {"a drive without a root", F::kDriveRemoved, "", {}},
        {"an event of no drive", 0x2, Path("cards"), {}},
        {"the drive removed", F::kDriveRemoved, card, with({"browser drive removed " + card}, afresh)},
    };
    for (const Case& c : cases)
    {
        Tell(frame->GetSafeHwnd(), c.event, c.root);
        win::test::PumpUntilIdle();
        EXPECT_EQ(Lines(), c.lines) << c.what;
        EXPECT_EQ(notices.Take(), c.lines.size() > 1 ? 1 : 0) << c.what;
    }
    // The list shows the folder's picture again.
    EXPECT_EQ(frame->GetFolderView()->GetShownEntries().GetCount(), 1);
    // A second browser of the process: the last change is the same change.
    auto second = Make();
    second->Navigate(W(cardFolder));
    win::test::PumpUntilIdle();
    Journal();
    Tell(second->GetSafeHwnd(), F::kDriveRemoved, card);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(Lines().empty());
    // A change posted as the window goes is freed by the window layer.
    Tell(second->GetSafeHwnd(), F::kDriveAdded, card);
    DestroyWindow(second->GetSafeHwnd());
    win::test::PumpUntilIdle();
    frame->Detach(&notices);
    DestroyWindow(frame->GetSafeHwnd());
}
// Two browsers of two groups, one on the card and one on a folder of the
// disk: the first hears the card go. The program is told once and the
// other browser follows: the one on the card sets its view up afresh,
// whichever heard it; the other lists its folder tree's drives again.
TEST_F(BrowserDrives, tellsTheProgramWhichHasTheOtherBrowsersFollow)
{
    InstallBrowserFrame();
    InstallFolderTreePane();
    // The folder layer the frames ask of the drives' entries.
    ASSERT_NE(App().OpenDataManager(W(Path("catalog")), 0), nullptr);
    const std::string card = Path("card2"), cardFolder = Path("card2/DCIM"), disk = Path("disk");
    fs::create_directories(cardFolder);
    fs::create_directories(disk);
    fs::copy_file(std::string(kSamples) + "f1-exif.jpg", cardFolder + "/f1-exif.jpg");
    // The card is a drive of the mount table the folder layer reads.
    const std::string table = Path("mountinfo");
    std::ofstream(table) << "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                         << "40 21 8:17 / " << card << " rw - vfat /dev/sdb1 rw\n";
    Set("LUMIO_MOUNTINFO", table);
    const auto open = [&](const std::string& folder) {
        auto* frame = dynamic_cast<CBrowserFrame*>(App().CreateBrowser(W(folder), TRUE));
        EXPECT_NE(frame, nullptr);
        if (frame)
            EXPECT_TRUE(win::test::PumpUntil([&] { return frame->IsPaneVisible(F::kFolders) != FALSE; }));
        return frame;
    };
    CBrowserFrame* onDisk = open(disk);
    CBrowserFrame* onCard = open(cardFolder);
    ASSERT_TRUE(onDisk && onCard);
    ASSERT_TRUE(win::test::PumpUntil([&] { return onCard->GetFolderView()->GetShownEntries().GetCount() == 1; }));
    const auto lines = [&] {
        std::vector<std::string> kept;
        for (const std::string& line : Journal())
            if (line.rfind("browser follows ", 0) == 0 || line.rfind("browser folder tree drives", 0) == 0 ||
                line.rfind("browser reinitialise ", 0) == 0 || line.rfind("browser drive ", 0) == 0 ||
                line.rfind("browser media ", 0) == 0)
                kept.push_back(line);
        return kept;
    };
    Journal();
    struct Case
    {
        const char* what;
        CBrowserFrame* told;
        WPARAM event;
        std::vector<std::string> lines; // in the order the program ran them
    };
    const Case cases[] = {
        {"the card's medium out, heard by the browser on the disk", onDisk, F::kMediaRemoved,
         {"browser media out " + card, "browser follows drive change 64 " + card, "browser reinitialise view",
          "browser folder tree drives refreshed"}},
        {"its medium in, heard by the browser on the card", onCard, F::kMediaInserted,
         {"browser media in " + card, "browser follows drive change 32 " + card,
          "browser folder tree drives refreshed", "browser reinitialise view"}},
        {"the card removed, heard by the browser on the disk", onDisk, F::kDriveRemoved,
         {"browser drive removed " + card, "browser follows drive change 128 " + card, "browser reinitialise view",
          "browser folder tree drives refreshed"}},
    };
    for (const Case& c : cases)
    {
        Tell(c.told->GetSafeHwnd(), c.event, card);
        win::test::PumpUntilIdle();
        EXPECT_EQ(lines(), c.lines) << c.what;
    }
    for (CBrowserFrame* frame : {onDisk, onCard})
        SendMessageW(frame->GetSafeHwnd(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(win::test::PumpUntil([&] { return App().GetFrameRegistry().GetGroupCount() == 0; }));
    SetBrowserMaker(nullptr);
    SetBrowserPaneMaker(F::kFolders, nullptr);
}
} // namespace browser_drives_test
