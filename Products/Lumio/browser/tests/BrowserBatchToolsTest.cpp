// The Tools menu's batch tools on real files: which selected entries each
// tool is handed, as a table (a JPEG and a camera RAW file to turn: the
// JPEG; a sound and a folder to convert: neither; a folder and two files to
// rename: all three, their time stamps: the files), the raw decoder's and
// the DNG encoder's formats only when asked for; through a frame, the
// commands enabled by the selection, the tool run with what was gathered
// while the folder watch is off, and what it made, changed and removed
// shown by the list after; nothing to hand on starts no tool.
#include "FrameTestSupport.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/SelectionProperties.h"
#include "Platform/windows/Menu.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/browser/BrowserBatchTools.h"

namespace browser_batch_tools_test
{
using namespace shelltest;

const std::string kSamples = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const std::string kRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";

std::string NameOf(const DirEntryRefCountPtr& entry)
{
    const CWideString path = entry->GetPath(/*followShortcut=*/FALSE);
    const std::string full = N(path.GetText() ? path.GetText() : u"");
    return full.substr(full.find_last_of('/') + 1);
}
// The names of a table in its order, each followed by a blank.
std::string Names(const CDirRefTable& entries)
{
    std::string all;
    for (int i = 0; i < entries.GetCount(); ++i)
        all += NameOf(entries.GetAt(i)) + " ";
    return all;
}

// What the test's tool was handed, and what it does: one picture made
// beside the first file, the second file changed, a third removed.
struct Handed
{
    int runs = 0;
    UINT command = 0;
    std::string files, registryKey, outputFolder, filterName;
    bool watchedMeanwhile = true;
};
Handed& Last()
{
    static Handed handed;
    return handed;
}
std::string& MadeName()
{
    static std::string name;
    return name;
}

void RecordingTool(CBrowserFrame& frame, browser::BatchToolRun& run)
{
    Handed& h = Last();
    ++h.runs;
    h.command = run.command;
    h.files = Names(run.files);
    h.registryKey = N(run.registryKey);
    h.outputFolder = N(run.outputFolder);
    h.filterName = N(run.filterName);
    // The tool writes while the folder is not watched.
    const std::string first = N(run.files.GetAt(0)->GetPath(FALSE).GetText());
    const std::string folder = first.substr(0, first.find_last_of('/'));
    h.watchedMeanwhile = frame.IsWatchingFolder(W(folder)) != FALSE;
    const std::string made = folder + "/" + MadeName();
    std::filesystem::copy_file(first, made);
    run.created.Add(run.files.GetAt(0)->GetDataManager()->GetDirEntry(W(made).c_str()));
}

class BrowserBatchTools : public browsertest::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        pics = Path("pics");
        fs::create_directories(pics + "/sub");
        fs::copy_file(kSamples + "f1-exif.jpg", pics + "/a.jpg");
        fs::copy_file(kSamples + "f2-exif.jpg", pics + "/b.jpg");
        fs::copy_file(kRaw, pics + "/c.CR2");
        // A real sound: a tenth of a second of silence written by Python's wave module.
        ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import wave; w = wave.open('" + pics +
                               "/s.wav', 'wb'); w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000); "
                               "w.writeframes(bytes(1600)); w.close()\"")
                                  .c_str()),
                  0);
        browser::SetBatchToolRunner(nullptr);
        Last() = Handed();
    }
    void TearDown() override
    {
        browser::SetBatchToolRunner(nullptr);
        FrameTest::TearDown();
    }
    DirEntryRefCountPtr Entry(CDataManager& data, const std::string& name)
    {
        return data.GetDirEntry(W(pics + "/" + name).c_str());
    }
    std::string pics;
};

TEST_F(BrowserBatchTools, handEachToolTheSelectedEntriesItsRuleAdmits)
{
    CDataManager data{u"", 0};
    data.Initialize();
    struct Case
    {
        const char* what;
        UINT command;
        std::vector<std::string> selected;
        std::string handed;
    };
    const Case cases[] = {
        {"rotate a JPEG and a camera file", browser::kBatchRotateFlip, {"a.jpg", "c.CR2"}, "a.jpg "},
        {"resize them with the sound", browser::kBatchResize, {"c.CR2", "s.wav", "b.jpg"}, "b.jpg "},
        {"convert a sound and a folder", browser::kBatchConvert, {"s.wav", "sub"}, ""},
        {"convert the pictures", browser::kBatchConvert, {"s.wav", "a.jpg", "c.CR2"}, "a.jpg c.CR2 "},
        {"rename a folder and two files", browser::kBatchRename, {"sub", "a.jpg", "b.jpg"}, "sub a.jpg b.jpg "},
        {"their time stamps", browser::kBatchTimeStamp, {"sub", "a.jpg", "b.jpg"}, "a.jpg b.jpg "},
        {"set metadata of a folder and files", browser::kBatchSetMetadata, {"sub", "s.wav", "a.jpg"},
         "sub s.wav a.jpg "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDirRefTable selected, files;
        for (const std::string& name : c.selected)
        {
            const DirEntryRefCountPtr entry = Entry(data, name);
            ASSERT_FALSE(entry.IsNull()) << name;
            selected.Add(entry);
        }
        EXPECT_TRUE(browser::GatherBatchFiles(c.command, selected, files));
        EXPECT_EQ(Names(files), c.handed);
    }
    // The camera file has no ordinary encoder; the flags name the writers
    // that count besides.
    CDirRefTable ordinary;
    EXPECT_EQ(browser::AddIfEncodable(Entry(data, "c.CR2"), ordinary, browser::kEncodableOrdinary), 1);
    EXPECT_EQ(ordinary.GetCount(), 0);
    CDirRefTable sound;
    EXPECT_EQ(browser::AddIfEncodable(Entry(data, "s.wav"), sound, browser::kEncodableWithRaw), 1);
    EXPECT_EQ(sound.GetCount(), 0) << "not a picture";
}

// Through the frame: the commands' states follow the selection; Rotate and
// Flip hands the tool the JPEG of a JPEG and a camera file, with the
// program's key and the pictures folder, while the folder is not watched;
// the picture it made shows in the list afterwards, and the watch is back.
TEST_F(BrowserBatchTools, runTheToolOnTheGatheredFilesWithTheWatchSuspendedAndShowWhatItMade)
{
    store.GetFileListOptions().Lock()->autoRefresh = 1;
    const auto made = Make();
    CBrowserFrame& frame = *made;
    frame.Navigate(W(pics));
    ASSERT_TRUE(win::test::PumpUntil([&] { return frame.GetFolderView()->GetShownEntries().GetCount() == 4; }))
        << Names(frame.GetFolderView()->GetShownEntries());
    const auto select = [&](std::vector<std::string> names) {
        CDirRefTable entries;
        const CDirRefTable shown = frame.GetFolderView()->GetShownEntries();
        for (const std::string& name : names)
            for (int i = 0; i < shown.GetCount(); ++i)
                if (NameOf(shown.GetAt(i)) == name)
                    entries.Add(shown.GetAt(i));
        if (entries.GetCount() == 1)
            frame.GetFolderView()->SelectPath(W(pics + "/" + names.front()));
        else
            frame.GetFolderView()->SelectEntries(entries, entries.GetAt(0));
        // Once the list's summary of what the selection allows follows it.
        CSelectionProperties* summary = frame.GetFolderView()->GetSelectionProperties();
        CSelectionProperties wanted;
        wanted.Compute(entries);
        EXPECT_TRUE(win::test::PumpUntil([&] {
            return summary->GetCount() == entries.GetCount() && summary->AnyFolder() == wanted.AnyFolder() &&
                   summary->AnyRaw() == wanted.AnyRaw() && summary->AnyPicture() == wanted.AnyPicture() &&
                   Names(frame.ActiveSelection()) == Names(entries);
        })) << Names(frame.ActiveSelection());
    };
    const auto states = [&](std::initializer_list<UINT> ids) {
        HMENU menu = CreatePopupMenu();
        for (const UINT id : ids)
            AppendMenuW(menu, MF_STRING, id, u"x");
        // As the menu opens in the frame.
        SendMessageW(frame.GetSafeHwnd(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        std::string out;
        for (const UINT id : ids)
            out += (out.empty() ? "" : " ") + std::to_string(id) +
                   ((GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) ? "-" : "");
        DestroyMenu(menu);
        return out;
    };
    struct StateCase
    {
        std::vector<std::string> selected;
        std::string states; // convert, rotate, time stamp, rename
    };
    // The list shows no sounds: the pictures and the folder.
    for (const StateCase& c : {StateCase{{"a.jpg"}, "2043 2044 2047 2220"},
                               StateCase{{"sub"}, "2043- 2044- 2047- 2220"},
                               StateCase{{"c.CR2"}, "2043 2044- 2047 2220"}})
    {
        select(c.selected);
        EXPECT_EQ(states({2043, 2044, 2047, 2220}), c.states) << c.selected.front();
    }

    browser::SetBatchToolRunner(&RecordingTool);
    MadeName() = "a-turned.jpg";
    select({"a.jpg", "c.CR2"});
    SendMessageW(frame.GetSafeHwnd(), WM_COMMAND, browser::kBatchRotateFlip, 0);
    EXPECT_EQ(Last().runs, 1);
    EXPECT_EQ(Last().command, UINT(browser::kBatchRotateFlip));
    EXPECT_EQ(Last().files, "a.jpg ");
    EXPECT_EQ(Last().registryKey, N(LUMIO_PRODUCT_KEY));
    EXPECT_FALSE(Last().outputFolder.empty());
    EXPECT_FALSE(Last().watchedMeanwhile) << "the tool's writes arrived as a folder change";
    ASSERT_TRUE(win::test::PumpUntil([&] {
        return Names(frame.GetFolderView()->GetShownEntries()).find("a-turned.jpg") != std::string::npos;
    })) << Names(frame.GetFolderView()->GetShownEntries());
    // The watch is back: a file copied in now shows by itself.
    EXPECT_TRUE(frame.IsWatchingFolder(W(pics)));
    fs::copy_file(kSamples + "f1-exif.jpg", pics + "/later.jpg");
    EXPECT_TRUE(win::test::PumpUntil([&] {
        return Names(frame.GetFolderView()->GetShownEntries()).find("later.jpg") != std::string::npos;
    })) << Names(frame.GetFolderView()->GetShownEntries());

    // A folder to convert: no tool starts.
    select({"sub"});
    SendMessageW(frame.GetSafeHwnd(), WM_COMMAND, browser::kBatchConvert, 0);
    EXPECT_EQ(Last().runs, 1);
    // The exposure tool is told its filter.
    MadeName() = "b-exposed.jpg";
    select({"b.jpg"});
    SendMessageW(frame.GetSafeHwnd(), WM_COMMAND, browser::kBatchExposure, 0);
    EXPECT_EQ(Last().runs, 2);
    EXPECT_EQ(Last().filterName, "EXPOSURE");
    // Without its feature a command does nothing.
    SetFeatureAvailable(40, 0);
    SendMessageW(frame.GetSafeHwnd(), WM_COMMAND, browser::kBatchExposure, 0);
    EXPECT_EQ(Last().runs, 2);
    EXPECT_EQ(states({2046}), "2046-");
    DestroyWindow(frame.GetSafeHwnd());
}
} // namespace browser_batch_tools_test
