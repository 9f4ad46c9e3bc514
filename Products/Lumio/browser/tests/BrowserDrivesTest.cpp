// Drives and media coming and going, as the browse frame hears of them
// (0x800B with the drive's root), in this process, offscreen: a change on
// the drive of the folder shown sets the view up afresh (kind 40, the
// folder listed again), one on another drive is only noted, and a change
// told twice, by any browser of the process, counts once.
#include "FrameTestSupport.h"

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
} // namespace browser_drives_test
