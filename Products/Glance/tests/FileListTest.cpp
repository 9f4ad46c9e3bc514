// The folder list: which files enter it, its natural order, the first
// listing and the refresh that keeps what did not change, on real pictures
// (libjxl-testdata, checkit-tiff) and the test decoders.
#include "ViewSupport.h"

#include "Common/imaging/Image.h"
#include "Common/foundation/LocaleFormat.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Glance/FileSysEntry.h"

#include <algorithm>
#include <regex>
#include <thread>

namespace file_list_test {

using namespace glancetest;

namespace
{
const std::string kRealTiff = "/usr/share/checkit_tiff/tiffs_should_pass/minimal_valid.tiff";

class FolderList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpProcess();
        LoadPlugIns();
    }
    Scratch scratch;
};

bool Decoded(CFileSysEntry* entry)
{
    Image* picture = entry->PeekImage();
    return picture && picture->IsPageDecoded(-1) && !picture->GetPageDIB(-1).IsNull();
}
} // namespace

TEST_F(FolderList, listsThePicturesTheDecodersShowAndNothingElse)
{
    scratch.Copy(Flower("flower.png.im_q85_420.jpg"), "photo.jpg");
    scratch.Copy(Flower("flower.png.im_q85_420.jpg"), "PHOTO.JPEG");
    scratch.Copy(PngSuite("ccwn2c08.png"), "suite.png");
    scratch.Copy(Flower("flower.png.im_q85_420.jpg"), "photo.pdf");
    scratch.Copy(kRealTiff, "real.tif");
    scratch.Put("camera.tif", RawTiff(8, 6));
    scratch.Put("camera.nef", RawTiff(8, 6));
    scratch.Put("camera.NEF", "anything");
    scratch.Put("hidden.hd4", TestPicture(4, 4));
    scratch.Put("hidden.hd8", TestPicture(4, 4));
    scratch.Put("plain.tst", TestPicture(4, 4));
    scratch.Put("garbage.jpg", "not a picture at all");
    scratch.Put("noextension", TestPicture(4, 4));
    scratch.Put("broken.tif", "II*");
    struct Case
    {
        const char* name;
        bool listed;
        bool raw;
    } cases[] = {
        {"photo.jpg", true, false},   {"PHOTO.JPEG", true, false},  {"suite.png", true, false},
        {"photo.pdf", false, false},  {"real.tif", true, false},    {"camera.tif", false, true},
        {"camera.nef", false, true},  {"camera.NEF", false, true},  {"hidden.hd4", false, false},
        {"hidden.hd8", false, false}, {"plain.tst", true, false},   {"garbage.jpg", true, false},
        {"noextension", false, false}, {"broken.tif", false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(IsListedPicture(scratch.WPath(c.name).c_str()), c.listed) << c.name;
        EXPECT_EQ(IsRawPicture(scratch.WPath(c.name).c_str()), c.raw) << c.name;
    }
    CFileSysEntry raw(scratch.WPath("camera.NEF").c_str());
    EXPECT_TRUE(raw.HasRawExtension());
    EXPECT_EQ(raw.IsRawFile(), 1);
    for (const char* name : {"a.cr2", "b.DNG", "c.Nef"})
        EXPECT_TRUE(CFileSysEntry(scratch.WPath(name).c_str()).HasRawExtension()) << name;
    for (const char* name : {"a.cr3", "nef", "a.nef.jpg", "a.DNGX"})
        EXPECT_FALSE(CFileSysEntry(scratch.WPath(name).c_str()).HasRawExtension()) << name;
}

TEST_F(FolderList, sortsInNaturalOrderAndKeepsNamesThatDifferInCase)
{
    struct Case
    {
        const char16_t* a;
        const char16_t* b;
        int sign;
    } cases[] = {
        {u"/f/img2.jpg", u"/f/img10.jpg", -1},
        {u"/f/A.jpg", u"/f/a.jpg", -1}, // equal without case: the code units decide
        {u"/f/a.jpg", u"/f/A.jpg", 1},
        {u"/f/a.jpg", u"/f/a.jpg", 0},
        {u"/z/b.jpg", u"/a/c.jpg", -1}, // only the names count
        {u"/f/Img 9.jpg", u"/f/img 10.jpg", -1},
    };
    for (const auto& c : cases)
    {
        CFileSysEntry a(c.a), b(c.b);
        const int order = CFEntryTable::Compare(&a, &b);
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << N(c.a) << " " << N(c.b);
    }
}

TEST_F(FolderList, theFirstListingFindsTheFolderAndTheShownFileAgain)
{
    for (const char* name : {"img10.jpg", "img2.jpg", "a.jpg", "A.jpg", "img1.png"})
        scratch.Copy(Flower("flower_small.q85_420_non_interleaved.jpg"), name);
    scratch.Put("notes.pdf", "x");
    scratch.Put("hidden.hd4", TestPicture(2, 2));
    scratch.Put("sub/deeper.jpg", "x");
    ViewWithFrame v(scratch.WPath("img2.jpg"));
    ASSERT_EQ(v.List(true), 1);
    EXPECT_EQ(v.Names(), (std::vector<std::string>{"A.jpg", "a.jpg", "img1.png", "img2.jpg", "img10.jpg"}));
    EXPECT_EQ(v.view->GetCurrentIndex(), 3);
    EXPECT_EQ(N(v.view->GetCurrentPath()), scratch.Path("img2.jpg"));
}

TEST_F(FolderList, aFolderWithOnlyTheOpenedFileKeepsOneEntry)
{
    scratch.Copy(Flower("flower_small.q85_420_non_interleaved.jpg"), "only.jpg");
    ViewWithFrame v(scratch.WPath("only.jpg"));
    ASSERT_EQ(v.List(true), 1);
    EXPECT_EQ(v.Names(), (std::vector<std::string>{"only.jpg"}));
    EXPECT_EQ(v.view->GetCurrentIndex(), 0);
}

TEST_F(FolderList, theOpenedFileStaysListedEvenWhenTheRuleWouldNotTakeIt)
{
    scratch.Put("camera.nef", RawTiff(4, 4));
    scratch.Copy(Flower("flower_small.q85_420_non_interleaved.jpg"), "b.jpg");
    ViewWithFrame v(scratch.WPath("camera.nef"));
    ASSERT_EQ(v.List(true), 1);
    EXPECT_EQ(v.Names(), (std::vector<std::string>{"b.jpg", "camera.nef"}));
    EXPECT_EQ(v.view->GetCurrentIndex(), 1);
}

TEST_F(FolderList, aRefreshKeepsTheOtherEntriesWithTheirPicturesAndTheShownOne)
{
    const char* names[] = {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg", "p6.jpg"};
    for (const char* name : names)
        scratch.Copy(Flower("flower_small.q85_420_non_interleaved.jpg"), name);
    ViewWithFrame v(scratch.WPath("p3.jpg"));
    ASSERT_EQ(v.List(true), 1);
    ASSERT_EQ(v.view->GetCurrentIndex(), 2);
    std::vector<CFileSysEntry*> before;
    for (int i = 0; i < v.view->GetListCount(); ++i)
    {
        CFileSysEntry* e = v.view->GetList().GetAt(i);
        ASSERT_TRUE(e->GetImage()->Load(ImageLoadOptions{}));
        before.push_back(e);
    }
    // Two in, two out; the shown file (p3) goes too but stays listed.
    fs::remove(scratch.Path("p2.jpg"));
    fs::remove(scratch.Path("p5.jpg"));
    fs::remove(scratch.Path("p3.jpg"));
    scratch.Copy(Flower("flower_small.q85_420_non_interleaved.jpg"), "p0.jpg");
    scratch.Copy(Flower("flower_small.q85_420_non_interleaved.jpg"), "p45.jpg");
    ASSERT_EQ(v.List(false), 1);
    EXPECT_EQ(v.Names(), (std::vector<std::string>{"p0.jpg", "p1.jpg", "p3.jpg", "p4.jpg", "p6.jpg", "p45.jpg"}));
    EXPECT_EQ(N(v.view->GetCurrentPath()), scratch.Path("p3.jpg"));
    for (int kept : {0, 2, 3, 5}) // p1, p3, p4, p6
    {
        CFileSysEntry* e = before[static_cast<std::size_t>(kept)];
        const int at = v.view->GetList().IndexOf(e);
        EXPECT_GE(at, 0) << N(e->GetPath());
        EXPECT_TRUE(Decoded(e)) << N(e->GetPath()) << " kept its pixels";
    }
    EXPECT_FALSE(Decoded(v.view->GetList().GetAt(0))) << "a new entry has no picture yet";
}

TEST_F(FolderList, aRefreshOfAnEmptiedFolderAsksTheWindowThreadToSayItAndClose)
{
    scratch.Copy(Flower("flower_small.q85_420_non_interleaved.jpg"), "x.jpg");
    ViewWithFrame v(scratch.WPath("x.jpg"));
    fs::remove(scratch.Path("x.jpg"));
    std::vector<win::MessageBoxRequest> boxes;
    auto previous = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& r) {
        boxes.push_back(r);
        return IDOK;
    });
    EXPECT_EQ(v.List(false), 0);
    EXPECT_TRUE(boxes.empty()) << "no box on the listing's thread";
    win::test::PumpUntil([&] { return v.frame.Count(WM_COMMAND, ID_GLANCE_CLOSE) == 1; });
    win::SetMessageBoxAnswerer(previous);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(N(boxes[0].text), "There are no pictures left to show in this folder.");
    EXPECT_EQ(v.frame.Count(WM_COMMAND, ID_GLANCE_CLOSE), 1);
}

TEST_F(FolderList, aStoppedListingLeavesTheListAndItsLockAlone)
{
    for (int i = 0; i < 300; ++i)
        scratch.Put("t" + std::to_string(i) + ".tst", TestPicture(2, 2));
    ViewWithFrame v(scratch.WPath("t0.tst"));
    v.view->SetFirstListing(true);
    v.view->StartDiscovery();
    v.view->StopDiscovery(new DeferredCommand(DeferredCommand::CloseViewer, nullptr, 0));
    ASSERT_TRUE(win::test::PumpUntil([&] { return v.frame.Count(WM_DESTROY, 0) == 1; }, 60000));
    EXPECT_FALSE(v.view->IsDiscovering());
    // Another thread takes the lock at once: the listing left it free.
    bool taken = false;
    std::thread([&] {
        taken = TryEnterCriticalSection(&v.view->GetListLock());
        if (taken)
            LeaveCriticalSection(&v.view->GetListLock());
    }).join();
    EXPECT_TRUE(taken);
    EXPECT_LE(v.view->GetListCount(), 300);
}

TEST_F(FolderList, aFinishedListingReportsToItsOwnViewOnly)
{
    for (int i = 0; i < 5; ++i)
        scratch.Put("t" + std::to_string(i) + ".tst", TestPicture(2, 2));
    ViewWithFrame v(scratch.WPath("t0.tst"), 7);
    v.view->SetFirstListing(true);
    v.view->StartDiscovery();
    ASSERT_TRUE(win::test::PumpUntil([&] { return v.frame.Count(GLM_STARTREADAHEAD, 1) == 1; }));
    EXPECT_EQ(v.view->GetListCount(), 5);
    EXPECT_FALSE(v.view->IsFirstListing());
    EXPECT_GE(v.frame.refreshes, 1);
    // A completion of another generation is ignored.
    const int refreshes = v.frame.refreshes;
    SendMessageW(v.view->GetHwnd(), GLM_DISCOVERYDONE, 6, 0);
    EXPECT_EQ(v.frame.refreshes, refreshes);
}

TEST_F(FolderList, aChangeAfterTheShownFileWentShowsTheNextOne)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        scratch.Copy(Flower("flower_small.q85_420_non_interleaved.jpg"), name);
    ViewWithFrame v(scratch.WPath("b.jpg"));
    ASSERT_EQ(v.List(true), 1);
    fs::remove(scratch.Path("b.jpg"));
    std::vector<win::MessageBoxRequest> boxes;
    auto previous = win::SetMessageBoxAnswerer([&](const win::MessageBoxRequest& r) {
        boxes.push_back(r);
        return IDOK;
    });
    v.view->RefreshAfterChange();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(N(boxes[0].text), "The file " + scratch.Path("b.jpg") + " no longer exists.");
    EXPECT_EQ(N(boxes[0].caption), "File not found");
    EXPECT_EQ(N(v.view->GetCurrentPath()), scratch.Path("c.jpg"));
    ASSERT_TRUE(win::test::PumpUntil([&] { return !v.view->IsDiscovering(); }));
    // Every file gone: the frame shows no picture and asks for another.
    for (const char* name : {"a.jpg", "c.jpg"})
        fs::remove(scratch.Path(name));
    boxes.clear();
    v.view->RefreshAfterChange();
    EXPECT_EQ(v.frame.noPicture, 1);
    EXPECT_EQ(v.frame.Count(WM_COMMAND, ID_GLANCE_REOPEN), 1);
    // The folder itself gone.
    ViewWithFrame w(scratch.WPath("gone/x.jpg"));
    w.view->RefreshAfterChange();
    win::test::PumpUntilIdle();
    win::SetMessageBoxAnswerer(previous);
    EXPECT_EQ(w.frame.watchStops, 1);
    EXPECT_EQ(w.frame.Count(WM_COMMAND, ID_GLANCE_REOPEN), 1);
}

TEST_F(FolderList, describesAFileByItsSizeDateAndName)
{
    scratch.Put("one kb.jpg", std::string(1024, 'x'));
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8"})
    {
        ::setenv("LC_ALL", locale, 1);
        ReloadUserRegionalSettings();
        CFileSysEntry entry(scratch.WPath("one kb.jpg").c_str());
        EXPECT_EQ(N(entry.GetSizeText()), "1.0 KB") << locale; // "%.1f": the C formatting, in every locale
        const std::string date = N(entry.GetDateText());
        EXPECT_LE(date.size(), 127u);
        const std::regex shape(std::string(locale)[0] == 'd'
                                   ? "Modified: \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d"
                                   : "Modified: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d [AP]M");
        EXPECT_TRUE(std::regex_match(date, shape)) << date;
        EXPECT_EQ(N(entry.GetDisplayName()), "one kb.jpg");
    }
    if (old)
        ::setenv("LC_ALL", saved.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
    ReloadUserRegionalSettings();
}

} // namespace file_list_test
