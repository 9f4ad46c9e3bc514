// The print commands of the browse mode's frame in this process, over a
// stand-in of the print dialog that keeps what it is handed: a folder and a
// sound are not printed, a shortcut prints the picture it points to, the
// request carries the profiles only while colour management is on, the
// print-layout plug-in is "CX_Tessellon31.lpx" before "CX_Tessellon3.lpx".
#include "Products/Lumio/app/tests/ShellTestSupport.h"
#include "InstalledPlugIns.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/LumioColorManager.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/browser/BrowserPrintCommands.h"

#include <cstdlib>
#include <algorithm>
#include <set>

namespace browser_print_commands_test
{
using namespace shelltest;

// Held as a std::string so that SetUp can append a file name with a plain +. The JPEGs must be
// installed at this path, or fs::copy_file throws and no test body runs.
const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";

// Each test starts with a fresh folder "pics" holding a sub-folder, a picture, a shortcut and a
// sound, and with the print dialog replaced by a recorder. Commands sent to a frame end in modes,
// requests and printed instead of a window.
class BrowserPrintCommands : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        UseLanguageLibraryStrings();
        browsertest::LoadInstalledPlugIns();
        InstallFolderListView();
        App();
        fs::create_directories(Path("pics/sub"));
        fs::copy_file(kSamples + "f1-exif.jpg", Path("pics/a.jpg"));
        fs::copy_file(kSamples + "has-lens-info.jpg", Path("elsewhere.jpg"));
        // The target lies outside "pics", so a printed "elsewhere.jpg" can only have come through
        // the shortcut, not from the folder's own listing.
        fs::create_symlink(Path("elsewhere.jpg"), Path("pics/link.jpg"));
        // No input file is needed: sox makes 0.1 s of silence, 800 mono samples at 8000 Hz. A
        // missing or failing sox ends SetUp here and the test body is skipped.
        ASSERT_EQ(std::system(("sox -n -r 8000 -c 1 '" + Path("pics/note.wav") + "' trim 0 0.1 >/dev/null 2>&1").c_str()),
                  0)
            << "sox";
        // The lambda captures this, so it must not stay installed longer than the fixture lives;
        // the runner it replaces is kept for TearDown.
        previous = SetPrintDialogRunner([this](int mode, const CPrintJobSettings& request, const CDirRefTable& entries,
                                               CDataManager*) {
            modes.push_back(mode);
            requests.push_back(request);
            std::vector<std::string> names;
            // The paths are copied out as text during the call, so the checks don't depend on the
            // table afterwards.
            for (int i = 0; i < entries.GetCount(); ++i)
                names.push_back(N(std::u16string(entries.GetAt(i)->GetPath(FALSE).GetText())));
            printed.push_back(names);
            return 1;
        });
    }
    void TearDown() override
    {
        // Comes before the fixture's members are destroyed, since the recorder writes into them.
        SetPrintDialogRunner(std::move(previous));
        SetBrowserFolderViewMaker(nullptr);
        ShellTest::TearDown();
    }
    DirEntryRefCountPtr Entry(CDataManager& data, const std::string& name)
    {
        return data.GetDirEntry(W(Path(name)).c_str());
    }
    COptions store{CString(LUMIO_PRODUCT_KEY)};
    PrintDialogRunner previous;
    // One element is added here and in the two vectors below at each dialog call, so printed[1]
    // belongs to modes[1].
    std::vector<int> modes;
    std::vector<CPrintJobSettings> requests;
    std::vector<std::vector<std::string>> printed;
};

// Each row: the selection; what is printed of it.
TEST_F(BrowserPrintCommands, aPrintTakesThePicturesOfTheSelectionAndAShortcutsTarget)
{
    auto frame = std::make_unique<CBrowserFrame>(&store);
    ASSERT_TRUE(frame->Create());
    frame->Navigate(W(Path("pics")));
    // The view and its folder may still be missing right after Navigate; the next statement
    // dereferences both, so the test stops here if they never come.
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView() && !frame->GetFolderView()->GetShownFolder().IsNull(); }));
    CDataManager& data = *frame->GetFolderView()->GetShownFolder()->GetDataManager();
    struct Case
    {
        const char* what;
        std::vector<std::string> selected;
        std::vector<std::string> printed;
    };
    // The order of the selection counts. In the last row the folder and the sound drop out, the
    // shortcut becomes "elsewhere.jpg" and stays ahead of "a.jpg".
    const Case cases[] = {
        {"a folder and a sound: nothing", {"pics/sub", "pics/note.wav"}, {}},
        {"a picture", {"pics/a.jpg"}, {Path("pics/a.jpg")}},
        {"a shortcut: its target", {"pics/link.jpg"}, {Path("elsewhere.jpg")}},
        {"all of them, in order", {"pics/sub", "pics/link.jpg", "pics/note.wav", "pics/a.jpg"},
         {Path("elsewhere.jpg"), Path("pics/a.jpg")}},
    };
    for (const Case& c : cases)
    {
        CDirRefTable selection;
        for (const std::string& name : c.selected)
            selection.Add(Entry(data, name));
        const CDirRefTable kept = CollectPrintEntries(selection);
        std::vector<std::string> names;
        for (int i = 0; i < kept.GetCount(); ++i)
            names.push_back(N(std::u16string(kept.GetAt(i)->GetPath(FALSE).GetText())));
        EXPECT_EQ(names, c.printed) << c.what;
    }

    // File > Print on the list's selection of all it shows (the folder, the
    // picture and the shortcut): the dialog in mode 0 with the two pictures;
    // the contact sheet takes the selection as it is.
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame->GetFolderView()->GetShownEntries().GetCount() >= 3; }));
    // Later checks compare with this count rather than a fixed 3, because the list may show more
    // entries than the wait asked for.
    const int shown = frame->GetFolderView()->GetShownEntries().GetCount();
    frame->GetFolderView()->SelectEntries(frame->GetFolderView()->GetShownEntries(), DirEntryRefCountPtr());
    ASSERT_EQ(frame->ActiveListSelection().GetCount(), shown);
    // SendMessageW returns only after the frame has handled the command, so the recorder can be
    // read without pumping messages.
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, CBrowserPrintCommands::kPrint, 0);
    SetFeatureAvailable(CBrowserPrintCommands::kContactSheetFeature, 1);
    SendMessageW(frame->GetSafeHwnd(), WM_COMMAND, CBrowserPrintCommands::kContactSheet, 0);
    // Has to be fatal: the lines below index printed[0] and printed[1].
    ASSERT_EQ(modes, (std::vector<int>{0, 3}));
    std::vector<std::string> first = printed[0];
    // The list's own order isn't under test here, so the paths are sorted before they are
    // compared.
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<std::string>{Path("elsewhere.jpg"), Path("pics/a.jpg")}));
    EXPECT_EQ(printed[1].size(), size_t(shown)) << "the contact sheet's selection unfiltered";

    // The request: the print options beside the program's key; no colour
    // management, no profile names.
    const CPrintJobSettings plain = frame->GetPrintCommands()->MakeRequest(0);
    EXPECT_EQ(N(plain.settingsKey), N(std::u16string(LUMIO_PRODUCT_KEY)) + "\\PrintOptions");
    EXPECT_EQ(plain.owner, frame->GetSafeHwnd());
    EXPECT_FALSE(plain.color.enabled);
    EXPECT_TRUE(plain.color.inputProfile.empty() && plain.color.monitorProfile.empty() &&
                plain.color.proofProfile.empty() && plain.color.printerProfile.empty());
    EXPECT_EQ(plain.color.useEmbeddedProfile, 1) << "the block's default without colour management";
    EXPECT_EQ(plain.scale, 1.0);
    EXPECT_EQ(plain.showDialog, 1);

    // Colour management on: the profiles and the proof's intent.
    SetFeatureAvailable(CLumioColorManager::kColorManagementFeature, 1);
    {
        auto group = store.GetColorMgtOptions();
        group.Get()->enabled = 1;
        group.Get()->proof = 1;
        // Differs from basicIntent on purpose: with proofing on the request must carry 3, and a 1
        // would show that the wrong intent was taken.
        group.Get()->proofIntent = 3;
        group.Get()->basicIntent = 1;
        group.Get()->inputProfile = u"/profiles/in.icc";
        group.Get()->printerProfile = u"/profiles/printer.icc";
    }
    CLumioColorManager colour;
    colour.CreateDisplayColorSpace(&store, nullptr);
    frame->SetColorManager(&colour);
    const CPrintJobSettings managed = frame->GetPrintCommands()->MakeRequest(0);
    EXPECT_TRUE(managed.color.enabled);
    EXPECT_EQ(N(managed.color.inputProfile), "/profiles/in.icc");
    EXPECT_EQ(N(managed.color.printerProfile), "/profiles/printer.icc");
    EXPECT_TRUE(managed.color.proof);
    EXPECT_EQ(managed.color.renderingIntent, 3);
    EXPECT_EQ(managed.colorFeature, 1);
    // The manager is a local declared after the frame and so is destroyed before it; detaching it
    // keeps the frame from holding a dangling pointer.
    frame->SetColorManager(nullptr);
    DestroyWindow(frame->GetSafeHwnd());
}

// Each row: the print-layout plug-ins loaded; the one used.
TEST_F(BrowserPrintCommands, thePrintLayoutPlugInIsTheNewerOneWhenBothAreThere)
{
    struct Case
    {
        std::set<std::u16string> loaded;
        std::u16string chosen;
    };
    // With both names loaded the longer "31" name wins, each alone is taken as it is, and with
    // none the answer is an empty name.
    const Case cases[] = {
        {{u"CX_Tessellon3.lpx"}, u"CX_Tessellon3.lpx"},
        {{u"CX_Tessellon3.lpx", u"CX_Tessellon31.lpx"}, u"CX_Tessellon31.lpx"},
        {{u"CX_Tessellon31.lpx"}, u"CX_Tessellon31.lpx"},
        {{}, u""},
    };
    // The set answers the question whether a name is loaded, so no plug-in file has to exist for
    // any row.
    for (const Case& c : cases)
        EXPECT_EQ(N(ChoosePrintLayoutPlugIn([&](const std::u16string& name) { return c.loaded.count(name) != 0; })),
                  N(c.chosen));
}
} // namespace browser_print_commands_test
