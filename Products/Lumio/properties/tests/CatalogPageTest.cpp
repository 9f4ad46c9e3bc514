// The properties pane and its catalog page in this process, over a catalog
// the test makes and a frame of the test's own that hands the pane its
// selection: mixed captions in italics with the mixed-values text (letter
// case alone is no difference), question 750 on entering, a note typed for
// 500 files written behind the progress dialog and for 300 directly (15,000
// and 9,000 characters), every row read back through a second connection,
// a rating picked over mixed ratings asking first (No keeps them), a
// press on an icon picking it though a refresh showed the rating again, and
// the tagged mark's question over camera pictures the page leaves untouched.
#include "ScratchFolder.h"
#include "TestCatalog.h"
#include "Platform/win32/tests/ExiftoolSession.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/TableManager.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/DateTimePick.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/UpdateTypes.h"
#include "Products/Lumio/fileops/RatingPopup.h"
#include "Products/Lumio/properties/PropertyBar2.h"
#include "Products/Lumio/properties/PropertyTabCtrl.h"
#include "Products/Lumio/properties/MultiValueEdit.h"
#include "Products/Lumio/properties/MultiValueOwner.h"
#include "Products/Lumio/properties/PropsDatabaseDlg.h"
#include "Products/Lumio/properties/TaggingWnd.h"
#include "Products/Lumio/browse/CategoryTreeCtrl.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/windows/RichEdit.h"
#include <algorithm>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

namespace catalog_page_test
{
std::u16string W(const std::string& s) { return win32::Utf8ToUtf16(s); }
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

HINSTANCE ProgramTexts()
{
    static const HINSTANCE module = win::LoadResourceModule(LUMIO_PROPERTIES_RESOURCES);
    return module;
}

// The frame the pane belongs to: its selection is the test's.
class HostFrame : public CLumioFrame
{
public:
    HostFrame() : CLumioFrame(FrameKind::Browser, nullptr) {}
    CDirRefTable selection;
    int modified = 0; // EntriesModified calls
    void GetEntries(int source, CDirRefTable* out, int) override
    {
        *out = source == CPropertyBar2::kItemsSelection ? selection : CDirRefTable();
    }
    void EntriesModified(CDirRefTable) override { ++modified; }
};

class TheCatalogPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        win::test::InitGui();
        // The progress dialog's worker is made through the thread library, as in the program.
        static const bool threads = ThreadLib::Init(0) != 0;
        ASSERT_TRUE(threads);
        SelectColorScheme(kColorSchemeLight);
        ASSERT_NE(ProgramTexts(), nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(ProgramTexts());
        previousBox = win::SetMessageBoxAnswerer([this](const win::MessageBoxRequest& box) {
            boxes.push_back(N(box.text));
            return boxAnswer;
        });
    }
    void TearDown() override
    {
        pane.reset();
        host.reset();
        entries.clear();
        catalog.reset();
        win::SetMessageBoxAnswerer(previousBox);
        AfxSetResourceHandle(previous);
    }
    // The files are copies of `picture`, or a byte each without one.
    void MakeFiles(int count, std::vector<std::u16string> keywords = {}, std::vector<std::u16string> categoryNames = {},
                   const char* picture = nullptr)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i)
        {
            names.push_back("p" + std::to_string(i));
            if (picture)
                std::filesystem::copy_file(picture, folder.Path(names.back() + ".jpg"));
            else
                std::ofstream(folder.Path(names.back() + ".jpg")) << "x";
        }
        std::string error;
        catalog = browsetest::MakeTestCatalog(folder.path, names, error);
        ASSERT_TRUE(catalog) << error;
        manager = browsetest::GetTestCatalogManager(*catalog);
        for (const std::string& name : names)
            entries.push_back(manager->GetDirEntry(W(folder.Path(name + ".jpg")).c_str()));
        CMultiValueOwner values(22);
        for (const std::u16string& word : keywords)
            ASSERT_NE(values.AddValue(word, manager), 0) << N(word);
        // Categories the page's tree shows from the start.
        for (const std::u16string& name : categoryNames)
        {
            categories.push_back(browsetest::MakeTestCategory(*catalog, name.c_str()));
            ASSERT_GT(categories.back(), 0) << N(name);
        }
        host = std::make_unique<HostFrame>();
        ASSERT_TRUE(host->Create());
        pane = std::make_unique<CPropertyBar2>(manager, host.get());
        ASSERT_TRUE(pane->Create(u"Properties", CWnd::FromHandle(host->GetSafeHwnd()), RECT{0, 0, 300, 560}, 2003,
                                 WS_CHILD | WS_CLIPCHILDREN));
        ::ShowWindow(host->GetSafeHwnd(), SW_SHOW);
        pane->ShowWindow(SW_SHOW);
        pane->CreateContents();
        win::test::PumpUntilIdle();
        ASSERT_NE(pane->GetCatalogPage(), nullptr);
    }
    // The frame selects the first `count` files: the pane hears kind 11.
    void Select(int count)
    {
        host->selection = CDirRefTable();
        for (int i = 0; i < count; ++i)
            host->selection.Add(entries[size_t(i)]);
        const int before = pane->GetCatalogPage()->GetShownCount();
        UpdateType changed;
        changed.kind = 11;
        host->Notify(&changed);
        // Until every field of the new selection arrived.
        ASSERT_TRUE(win::test::PumpUntil([&] {
            return pane->GetCatalogPage()->GetShownCount() > before && pane->GetCurrentTab() == 2;
        }, 60000));
    }
    HWND Control(int id) { return ::GetDlgItem(pane->GetCatalogPage()->GetSafeHwnd(), id); }
    CDirRefTable Table(std::initializer_list<int> which)
    {
        CDirRefTable table;
        for (int i : which)
            table.Add(entries[size_t(i)]);
        return table;
    }
    // A file's keywords as the catalog gives them again, sorted.
    std::vector<std::u16string> KeywordsOf(int which)
    {
        MetadataValue value;
        MetadataItemList list;
        std::vector<std::u16string> words;
        entries[size_t(which)]->GetMetadataValue(22, value, AccessReload, 1);
        value.GetList(list);
        for (const CMetaLookupItemRec& item : list.items)
        {
            const CWideString text = MetadataItemList::TextOf(item);
            words.push_back(text.GetText() ? text.GetText() : u"");
        }
        std::sort(words.begin(), words.end());
        return words;
    }
    std::u16string TextOf(int id)
    {
        WCHAR text[512] = {};
        GetWindowTextW(Control(id), text, 512);
        return text;
    }
    bool Italic(int id)
    {
        LOGFONTW font{};
        GetObjectW(HFONT(::SendMessageW(Control(id), WM_GETFONT, 0, 0)), sizeof font, &font);
        return font.lfItalic != 0;
    }
    // One file's catalog row, by a connection of the test's own; false
    // when it has none.
    bool RowOf(int which, CDBAssetRec& asset)
    {
        CDBConnectionCore core;
        EXPECT_EQ(core.Connect(W(folder.path + "/catalog").c_str(), CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
        CDBIDVector ids;
        const std::string name = "p" + std::to_string(which) + ".jpg";
        if (core.GetTableManager()->GetAssetTable()->GetAssetIDsByName(CString(W(name).c_str()), ids) != DB_OK)
            return false;
        const DWORD mask[2] = {ASSET_NAME | ASSET_CAPTION | ASSET_AUTHOR | ASSET_VORDATE | ASSET_RATING, ASSET2_TAGGED};
        for (INT64 id : ids.Ids())
            if (id > 0 &&
                core.GetTableManager()->GetAssetTable()->GetRecordByID(id, mask, CDBIDVector(), asset, 1) == DB_OK)
                return true;
        return false;
    }
    // The notes of every catalog row, by a connection of the test's own.
    std::map<std::string, std::string> RowNotes()
    {
        std::map<std::string, std::string> notes;
        CDBConnectionCore core;
        EXPECT_EQ(core.Connect(W(folder.path + "/catalog").c_str(), CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
        for (size_t i = 0; i < entries.size(); ++i)
        {
            CDBIDVector ids;
            const std::string name = "p" + std::to_string(i) + ".jpg";
            if (core.GetTableManager()->GetAssetTable()->GetAssetIDsByName(CString(W(name).c_str()), ids) != DB_OK)
                continue;
            for (INT64 id : ids.Ids())
            {
                CDBAssetRec asset;
                const DWORD mask[2] = {ASSET_NAME | ASSET_NOTES, 0};
                if (id > 0 &&
                    core.GetTableManager()->GetAssetTable()->GetRecordByID(id, mask, CDBIDVector(), asset, 1) == DB_OK)
                    notes[name] = N(asset.NOTES.GetString());
            }
        }
        return notes;
    }

    browsetest::ScratchFolder folder;
    std::vector<INT64> categories;
    browsetest::TestCatalogPtr catalog;
    CDataManager* manager = nullptr;
    std::vector<DirEntryRefCountPtr> entries;
    std::unique_ptr<HostFrame> host;
    std::unique_ptr<CPropertyBar2> pane;
    HINSTANCE previous = nullptr;
    win::MessageBoxAnswerer previousBox;
    std::vector<std::string> boxes;
    int boxAnswer = IDYES;
};

TEST_F(TheCatalogPage, showsMixedCaptionsInItalicsAndAsksBeforeReplacingThem)
{
    MakeFiles(3);
    struct Case
    {
        const char* what;
        std::vector<std::u16string> captions;
        std::u16string shown;
        bool italic;
    } cases[] = {
        {"letter case alone", {u"Sea", u"sea"}, u"Sea", false},
        {"two captions", {u"Sea", u"Sand"}, u"(different values)", true},
        {"one file", {u"Sand"}, u"Sand", false},
    };
    for (const Case& c : cases)
    {
        for (size_t i = 0; i < c.captions.size(); ++i)
            ASSERT_TRUE(entries[i]->SetCaption(c.captions[i].c_str(), 0, 0));
        Select(int(c.captions.size()));
        ASSERT_TRUE(win::test::PumpUntil([&] { return TextOf(CPropsDatabaseDlg::kCaption) == c.shown; }))
            << c.what << ": " << N(TextOf(CPropsDatabaseDlg::kCaption));
        EXPECT_EQ(Italic(CPropsDatabaseDlg::kCaption), c.italic) << c.what;
        EXPECT_EQ(pane->GetCatalogPage()->IsMixed(CPropsDatabaseDlg::kCaption), c.italic) << c.what;
    }
    ASSERT_TRUE(entries[1]->SetCaption(u"Sea", 0, 0));
    Select(2);
    ASSERT_TRUE(win::test::PumpUntil([&] { return TextOf(CPropsDatabaseDlg::kCaption) == u"(different values)"; }));
    const win::test::Image shot = win::test::RenderWindow(pane->GetSafeHwnd());
    win::test::SavePng(shot, std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/catalog-page-mixed.png");
    // Entering the field asks 750; No leaves the field and the files alone.
    boxAnswer = IDNO;
    ::SetFocus(Control(CPropsDatabaseDlg::kCaption));
    win::test::PumpUntilIdle();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The selected files have different captions. Do you want to replace them all?");
    EXPECT_EQ(TextOf(CPropsDatabaseDlg::kCaption), u"(different values)");
    // Yes empties it; leaving it writes the empty caption to both.
    boxAnswer = IDYES;
    ::SetFocus(Control(CPropsDatabaseDlg::kAuthor));
    ::SetFocus(Control(CPropsDatabaseDlg::kCaption));
    win::test::PumpUntilIdle();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(TextOf(CPropsDatabaseDlg::kCaption), u"");
    EXPECT_FALSE(Italic(CPropsDatabaseDlg::kCaption));
    ::SetFocus(pane->GetSafeHwnd());
    win::test::PumpUntilIdle();
    for (int i = 0; i < 2; ++i)
    {
        CWideString caption;
        ASSERT_TRUE(entries[size_t(i)]->GetCaption(caption, AccessReload));
        EXPECT_EQ(caption.GetText() ? std::u16string(caption.GetText()) : u"", u"") << i;
    }
}

TEST_F(TheCatalogPage, writesLongTextsToManyFilesBehindTheProgressDialogAndShortOnesDirectly)
{
    MakeFiles(500);
    const std::u16string note = u"A note of exactly thirty chars";
    ASSERT_EQ(note.size(), 30u);
    struct Case
    {
        int files;
        int progressWrites;
    } cases[] = {{300, 0}, {500, 1}};
    for (const Case& c : cases)
    {
        Select(c.files);
        ASSERT_TRUE(win::test::PumpUntil([&] { return TextOf(CPropsDatabaseDlg::kNotes).empty(); }));
        const int before = pane->GetCatalogPage()->GetProgressWrites();
        ::SetFocus(Control(CPropsDatabaseDlg::kNotes));
        ASSERT_TRUE(win::test::input::TypeKeys(Control(CPropsDatabaseDlg::kNotes), note));
        win::test::PumpUntilIdle();
        ASSERT_EQ(TextOf(CPropsDatabaseDlg::kNotes), note);
        ::SetFocus(pane->GetSafeHwnd()); // leaving the field writes it
        win::test::PumpUntilIdle();
        EXPECT_EQ(pane->GetCatalogPage()->GetProgressWrites() - before, c.progressWrites) << c.files;
        const std::map<std::string, std::string> rows = RowNotes();
        int carrying = 0;
        for (const auto& [name, text] : rows)
            carrying += text == N(note);
        EXPECT_EQ(carrying, c.files) << c.files;
        // The next round starts from files without notes.
        for (int i = 0; i < c.files; ++i)
            ASSERT_TRUE(entries[size_t(i)]->SetNotes(u"", 0, 0));
    }
}

TEST_F(TheCatalogPage, asksBeforeRatingFilesWhoseRatingsDiffer)
{
    MakeFiles(2);
    ASSERT_TRUE(entries[0]->SetRating(2, 0, 0));
    ASSERT_TRUE(entries[1]->SetRating(5, 0, 0));
    Select(2);
    CRatingPopup* picker = pane->GetCatalogPage()->GetRatingPopup();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(win::test::PumpUntil([&] { return pane->GetCatalogPage()->IsMixed(CPropsDatabaseDlg::kRatingPlace); }));
    EXPECT_EQ(picker->GetShownRating(), 0);
    struct Case
    {
        int answer;
        std::vector<int> ratings;
    } cases[] = {{IDNO, {2, 5}}, {IDYES, {4, 4}}};
    for (const Case& c : cases)
    {
        boxAnswer = c.answer;
        const size_t asked = boxes.size();
        // The fourth icon, by real pointer input.
        win::test::Click(win::test::ScreenPoint(picker->GetSafeHwnd(), 56, 9));
        win::test::PumpUntilIdle();
        ASSERT_EQ(boxes.size(), asked + 1);
        EXPECT_EQ(boxes.back(), "The selected files have different ratings. Do you want to replace them all?");
        for (size_t i = 0; i < c.ratings.size(); ++i)
        {
            int rating = -1;
            ASSERT_TRUE(entries[i]->GetAsset()->GetRating(rating, AccessReload));
            EXPECT_EQ(rating, c.ratings[i]) << c.answer << " " << i;
        }
    }
}

// The pointer rests on the fourth icon when the browser announces that the
// files changed: the page shows the gathered rating again (none), and the
// press that follows, without a move, still picks the icon under it.
TEST_F(TheCatalogPage, ratesByTheIconUnderThePressAfterARefreshShowedTheRatingAgain)
{
    MakeFiles(2);
    Select(2);
    CRatingPopup* picker = pane->GetCatalogPage()->GetRatingPopup();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(win::test::PumpUntil([&] { return picker->IsPainted() != FALSE; }));
    const POINT fourth = win::test::ScreenPoint(picker->GetSafeHwnd(), 56, 9);
    win::test::MouseMove(fourth);
    ASSERT_TRUE(win::test::PumpUntil([&] { return picker->GetShownRating() == 4; }));
    // The refresh: the page gathers the selection again and shows its rating.
    const int before = pane->GetCatalogPage()->GetShownCount();
    DirEntriesChangedUT changed;
    changed.kind = kUpdateEntriesChanged;
    host->Notify(&changed);
    ASSERT_TRUE(win::test::PumpUntil([&] { return pane->GetCatalogPage()->GetShownCount() > before; }, 60000));
    ASSERT_EQ(picker->GetShownRating(), 0);
    win::test::MouseDown(fourth);
    win::test::MouseUp(fourth);
    win::test::PumpUntilIdle();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    for (size_t i = 0; i < 2; ++i)
    {
        int rating = -1;
        ASSERT_TRUE(entries[i]->GetAsset()->GetRating(rating, AccessReload));
        EXPECT_EQ(rating, 4) << i;
    }
}

// A caption that shows the mixed text asks before it is edited also while
// the selection is gathered again (a changed file announced, its gathering
// held at its first step): the mark stays until the new result replaces it.
TEST_F(TheCatalogPage, asksAboutAMixedCaptionWhileTheSelectionIsGatheredAgain)
{
    MakeFiles(2);
    ASSERT_TRUE(entries[0]->SetCaption(u"Sea", 0, 0));
    ASSERT_TRUE(entries[1]->SetCaption(u"Sand", 0, 0));
    Select(2);
    ASSERT_TRUE(win::test::PumpUntil([&] { return TextOf(CPropsDatabaseDlg::kCaption) == u"(different values)"; }));
    std::mutex lock;
    std::condition_variable released;
    bool holding = false, go = false;
    CPropsDatabaseRequestManager* worker = pane->GetCatalogPage()->GetRequestManager();
    worker->SetEntryHook([&] {
        std::unique_lock<std::mutex> held(lock);
        holding = true;
        released.notify_all();
        released.wait(held, [&] { return go; });
    });
    const int before = pane->GetCatalogPage()->GetShownCount();
    DirEntriesChangedUT changed;
    changed.kind = kUpdateEntriesChanged;
    host->Notify(&changed);
    // The refresh reaches the page through its messages.
    ASSERT_TRUE(win::test::PumpUntil([&] {
        std::lock_guard<std::mutex> held(lock);
        return holding;
    }, 60000));
    win::test::PumpUntilIdle();
    boxAnswer = IDNO;
    ::SetFocus(Control(CPropsDatabaseDlg::kCaption));
    win::test::PumpUntilIdle();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The selected files have different captions. Do you want to replace them all?");
    EXPECT_EQ(TextOf(CPropsDatabaseDlg::kCaption), u"(different values)");
    {
        std::lock_guard<std::mutex> held(lock);
        go = true;
    }
    released.notify_all();
    ASSERT_TRUE(win::test::PumpUntil([&] { return pane->GetCatalogPage()->GetShownCount() > before; }, 60000));
    worker->SetEntryHook({});
    EXPECT_TRUE(pane->GetCatalogPage()->IsMixed(CPropsDatabaseDlg::kCaption));
}

// Camera pictures: the tagged mark over differing marks asks 12024 first
// (No writes nothing and shows the marks mixed again, Yes tags both), an
// author typed goes to both rows, and one picture's date cleared by its box
// is stored as the zero date. Each row is read through a second
// connection; the page writes the catalog alone, so the files stay byte for
// byte as they were and exiftool reads none of the values from them.
TEST_F(TheCatalogPage, asksBeforeTaggingMixedMarksAndWritesTheCatalogButNotTheFiles)
{
    const char* const camera = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg";
    MakeFiles(2, {}, {}, camera);
    const auto sha = [&](int which) {
        return lumiotest::PeerOutput("sha256sum '" + folder.Path("p" + std::to_string(which) + ".jpg") + "'")
            .substr(0, 64);
    };
    const std::string before[2] = {sha(0), sha(1)};
    ASSERT_EQ(before[0].size(), 64u);
    ASSERT_TRUE(entries[0]->GetAsset()->SetTagged(true, AccessDefault, /*noMark=*/false));
    Select(2);
    CTaggingWnd* mark = pane->GetCatalogPage()->GetTaggingWnd();
    ASSERT_NE(mark, nullptr);
    ASSERT_TRUE(win::test::PumpUntil([&] { return mark->GetState() == CTaggingWnd::kMixed && mark->IsWindowVisible(); }));
    const auto tagged = [&](int which) {
        CDBAssetRec row;
        EXPECT_TRUE(RowOf(which, row)) << which;
        return int(row.TAGGED);
    };
    struct Case
    {
        int answer;
        int shown;
        int rows[2];
    } cases[] = {{IDNO, CTaggingWnd::kMixed, {1, 255}}, {IDYES, CTaggingWnd::kTagged, {1, 1}}};
    for (const Case& c : cases)
    {
        boxAnswer = c.answer;
        const size_t asked = boxes.size();
        win::test::Click(win::test::ScreenPoint(mark->GetSafeHwnd(), CTaggingWnd::kSize / 2, CTaggingWnd::kSize / 2));
        win::test::PumpUntilIdle();
        ASSERT_EQ(boxes.size(), asked + 1) << c.answer;
        EXPECT_EQ(boxes.back(), "Some of the selected files are tagged and some are not. Do you want to change them all?");
        EXPECT_EQ(mark->GetState(), c.shown) << c.answer;
        EXPECT_EQ(tagged(0), c.rows[0]) << c.answer;
        EXPECT_EQ(tagged(1), c.rows[1]) << c.answer;
    }
    // Marks that agree ask nothing.
    Select(2);
    ASSERT_TRUE(win::test::PumpUntil([&] { return mark->GetState() == CTaggingWnd::kTagged; }));
    const size_t asked = boxes.size();
    win::test::Click(win::test::ScreenPoint(mark->GetSafeHwnd(), CTaggingWnd::kSize / 2, CTaggingWnd::kSize / 2));
    win::test::PumpUntilIdle();
    EXPECT_EQ(boxes.size(), asked);
    EXPECT_EQ(tagged(0), 255);
    EXPECT_EQ(tagged(1), 255);

    ::SetFocus(Control(CPropsDatabaseDlg::kAuthor));
    ASSERT_TRUE(win::test::input::TypeKeys(Control(CPropsDatabaseDlg::kAuthor), u"Ann Lee"));
    win::test::PumpUntilIdle();
    ASSERT_EQ(TextOf(CPropsDatabaseDlg::kAuthor), u"Ann Lee");
    ::SetFocus(pane->GetSafeHwnd());
    win::test::PumpUntilIdle();
    for (int i = 0; i < 2; ++i)
    {
        CDBAssetRec row;
        ASSERT_TRUE(RowOf(i, row));
        EXPECT_EQ(N(row.AUTHOR.GetString()), "Ann Lee") << i;
    }

    // One picture with a catalog date: Space on its box clears it.
    FILETIME day{};
    const SYSTEMTIME noon{2004, 5, 0, 6, 12, 0, 0, 0};
    ASSERT_TRUE(SystemTimeToFileTime(&noon, &day));
    ASSERT_TRUE(entries[0]->SetDatabaseDate(&day, /*mode=*/0));
    {
        CDBAssetRec row;
        ASSERT_TRUE(RowOf(0, row));
        ASSERT_FALSE(row.VORDATE.IsNull());
    }
    Select(1);
    SYSTEMTIME shown{};
    ASSERT_TRUE(win::test::PumpUntil([&] {
        return ::SendMessageW(Control(CPropsDatabaseDlg::kDate), DTM_GETSYSTEMTIME, 0, LPARAM(&shown)) == GDT_VALID &&
               shown.wYear == 2004;
    }));
    ::SetFocus(Control(CPropsDatabaseDlg::kDate));
    win::test::PumpUntilIdle();
    ASSERT_TRUE(win::test::input::KeyClick(Control(CPropsDatabaseDlg::kDate), VK_SPACE));
    win::test::PumpUntilIdle();
    EXPECT_EQ(::SendMessageW(Control(CPropsDatabaseDlg::kDate), DTM_GETSYSTEMTIME, 0, LPARAM(&shown)), GDT_NONE);
    {
        CDBAssetRec row;
        ASSERT_TRUE(RowOf(0, row));
        EXPECT_TRUE(row.VORDATE.IsNull()) << row.VORDATE.ToText();
    }
    ::SetFocus(pane->GetSafeHwnd());
    win::test::PumpUntilIdle();

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(sha(i), before[i]) << i;
        const std::string facts =
            lumiotest::PeerOutput("exiftool -j -XMP:all -IPTC:all -EXIF:Artist '" + folder.Path("p" + std::to_string(i) + ".jpg") + "'");
        EXPECT_EQ(facts.find("Ann Lee"), std::string::npos) << facts;
        EXPECT_EQ(facts.find("Rating"), std::string::npos) << facts;
        EXPECT_NE(facts.find("\"SourceFile\""), std::string::npos) << facts;
    }
}

// No shown control of the page lies over another: a label over the keyword
// button hid all of the button but its top edge.
TEST_F(TheCatalogPage, laysItsControlsOutWithoutOneCoveringAnother)
{
    MakeFiles(1);
    Select(1);
    std::vector<std::pair<int, RECT>> shown;
    for (HWND child = ::GetWindow(pane->GetCatalogPage()->GetSafeHwnd(), GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT))
    {
        RECT r{};
        if (::IsWindowVisible(child) && ::GetWindowRect(child, &r) && r.right > r.left && r.bottom > r.top)
            shown.emplace_back(::GetDlgCtrlID(child), r);
    }
    ASSERT_GT(shown.size(), 10u);
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
        {
            RECT both{};
            EXPECT_FALSE(::IntersectRect(&both, &shown[i].second, &shown[j].second))
                << shown[i].first << " and " << shown[j].first;
        }
}

TEST_F(TheCatalogPage, showsTheTabsOfTheSelectionAndTakesOnlyItsNotices)
{
    MakeFiles(2);
    auto title = [&] {
        WCHAR text[128] = {};
        GetWindowTextW(pane->GetSafeHwnd(), text, 128);
        return std::u16string(text);
    };
    auto notify = [&](int kind, DWORD flags = 0) {
        if (kind == 37)
        {
            OptionsUpdatedUT options;
            options.kind = 37;
            options.changeFlags = flags;
            host->Notify(&options);
        }
        else
        {
            UpdateType update;
            update.kind = kind;
            host->Notify(&update);
        }
        win::test::PumpUntilIdle();
    };
    // Nothing selected: the no-selection tab alone, the caption alone.
    host->selection = CDirRefTable();
    notify(11);
    EXPECT_EQ(pane->GetCurrentTab(), CPropertyBar2::kTabNoSelection);
    ASSERT_EQ(pane->GetTabStrip()->GetTabCount(), 1);
    EXPECT_EQ(std::u16string(pane->GetTabStrip()->GetTabLabel(0).GetString()), u"No selection");
    EXPECT_EQ(title(), u"Properties");
    // One picture: the catalog tab, named in the caption.
    host->selection = Table({0});
    notify(11);
    EXPECT_EQ(pane->GetCurrentTab(), CPropertyBar2::kTabCatalog);
    EXPECT_EQ(title(), u"Properties - Catalog");
    const int taken = pane->GetCatalogPage()->GetRequestManager()->GetTakenCount();
    // Options changed without the pane's flag: nothing at all.
    host->selection = Table({0, 1});
    notify(37, 0x4000);
    EXPECT_EQ(pane->GetSelectionCount(), 1);
    // With it: the selection read again.
    notify(37, CPropertyBar2::kPropertiesOptionsChanged);
    EXPECT_EQ(pane->GetSelectionCount(), 2);
    ASSERT_TRUE(win::test::PumpUntil([&] { return pane->GetCatalogPage()->GetRequestManager()->GetTakenCount() > taken; }));
    // The list listed again with nothing selected: the copy emptied.
    host->selection = CDirRefTable();
    notify(21);
    EXPECT_EQ(pane->GetSelectionCount(), 0);
    EXPECT_EQ(pane->GetCurrentTab(), CPropertyBar2::kTabNoSelection);
    // Hidden: entries changed do no page work, a selection change reads nothing.
    host->selection = Table({1});
    pane->ShowWindow(SW_HIDE);
    win::test::PumpUntilIdle();
    notify(15);
    notify(11);
    EXPECT_EQ(pane->GetSelectionCount(), 0);
    // Shown again: it catches up.
    pane->ShowWindow(SW_SHOW);
    win::test::PumpUntilIdle();
    EXPECT_EQ(pane->GetSelectionCount(), 1);
    EXPECT_EQ(pane->GetCurrentTab(), CPropertyBar2::kTabCatalog);
}

TEST_F(TheCatalogPage, completesTheWordTypedFromTheCatalogsKeywordsButNotWhileErasing)
{
    MakeFiles(1, {u"Sea", u"Seal", u"green"});
    Select(1);
    CMultiValueRichEditCtrl& box = pane->GetCatalogPage()->GetKeywordsBox();
    ASSERT_TRUE(win::test::PumpUntil([&] { return box.GetTextEx() == CString(u""); }));
    ::SetFocus(box.GetSafeHwnd());
    struct Step
    {
        const char* what;
        std::u16string typed; // empty: one Backspace
        std::u16string text;
        long selStart, selEnd;
    } steps[] = {
        {"S: the first value with S", u"S", u"Sea", 1, 3},
        {"e replaces the completed part", u"e", u"Sea", 2, 3},
        {"Backspace erases and completes nothing", u"", u"Se", 2, 2},
        {"lower case completes nothing", u"", u"S", 1, 1},
    };
    for (const Step& s : steps)
    {
        if (s.typed.empty())
            ASSERT_TRUE(win::test::input::KeyClick(box.GetSafeHwnd(), VK_BACK));
        else
            ASSERT_TRUE(win::test::input::TypeKeys(box.GetSafeHwnd(), s.typed));
        win::test::PumpUntilIdle();
        long a = 0, b = 0;
        box.CRichEditCtrl::GetSel(a, b);
        EXPECT_EQ(std::u16string(box.GetTextEx().GetString()), s.text) << s.what;
        EXPECT_EQ(a, s.selStart) << s.what;
        EXPECT_EQ(b, s.selEnd) << s.what;
    }
    // A word in the middle: "red, gr|een" completes to green, the rest selected.
    std::u16string completed;
    int from = 0, to = 0;
    EXPECT_TRUE(CMultiValueEditCtrl::Complete(u"red, gr", 7, *pane->GetCatalogPage(), completed, from, to));
    EXPECT_EQ(completed, u"red, green");
    EXPECT_EQ(from, 7);
    EXPECT_EQ(to, 10);
    EXPECT_TRUE(CMultiValueEditCtrl::Complete(u"red, green", 7, *pane->GetCatalogPage(), completed, from, to));
    EXPECT_EQ(completed, u"red, green");
    EXPECT_FALSE(CMultiValueEditCtrl::Complete(u"se", 2, *pane->GetCatalogPage(), completed, from, to));
    EXPECT_FALSE(CMultiValueEditCtrl::Complete(u"red, ", 5, *pane->GetCatalogPage(), completed, from, to));
    // A separator typed in front of a word leaves the word alone.
    EXPECT_FALSE(CMultiValueEditCtrl::Complete(u"sky,Sea", 4, *pane->GetCatalogPage(), completed, from, to));
}

TEST_F(TheCatalogPage, writesTypedKeywordsKeepingAPartialOneWhereItWas)
{
    MakeFiles(2, {u"sea"});
    {
        CMultiValueOwner owner(22);
        owner.Reload(manager);
        std::vector<AssignedMultiValue> sea;
        owner.ParseText(u"sea", nullptr, sea, manager, u",;");
        ASSERT_EQ(owner.ApplyToEntries(FALSE, Table({0}), sea, nullptr, manager), 1);
    }
    Select(2);
    CMultiValueRichEditCtrl& box = pane->GetCatalogPage()->GetKeywordsBox();
    ASSERT_TRUE(win::test::PumpUntil([&] { return box.GetTextEx() == CString(u"sea"); }));
    EXPECT_TRUE(win::RichEditIsItalic(box.GetSafeHwnd(), 0));
    EXPECT_EQ(pane->GetCatalogPage()->GetPartialKeywords(), std::vector<std::u16string>{u"sea"});
    // "sky, " typed before it; leaving the box writes it.
    ::SetFocus(box.GetSafeHwnd());
    ASSERT_TRUE(win::test::input::KeyClick(box.GetSafeHwnd(), VK_HOME));
    ASSERT_TRUE(win::test::input::TypeKeys(box.GetSafeHwnd(), u"sky, "));
    win::test::PumpUntilIdle();
    ASSERT_EQ(std::u16string(box.GetTextEx().GetString()), u"sky, sea");
    ::SetFocus(pane->GetSafeHwnd());
    win::test::PumpUntilIdle();
    EXPECT_EQ(KeywordsOf(0), (std::vector<std::u16string>{u"sea", u"sky"}));
    EXPECT_EQ(KeywordsOf(1), (std::vector<std::u16string>{u"sky"}));
}

TEST_F(TheCatalogPage, showsTheCategoriesOfTheSelectionThoseOfSomeFilesInItalics)
{
    MakeFiles(2);
    const INT64 harbour = browsetest::MakeTestCategory(*catalog, u"Harbour");
    ASSERT_GT(harbour, 0);
    ASSERT_TRUE(manager->SetEntryCategory(entries[0], harbour, TRUE));
    CRichEditCtrl& view = pane->GetCatalogPage()->GetCategoriesView();
    Select(1);
    ASSERT_TRUE(win::test::PumpUntil([&] { return view.GetTextEx() == CString(u"Harbour"); }));
    EXPECT_FALSE(win::RichEditIsItalic(view.GetSafeHwnd(), 0));
    Select(2);
    ASSERT_TRUE(win::test::PumpUntil([&] { return win::RichEditIsItalic(view.GetSafeHwnd(), 0); }));
    EXPECT_EQ(view.GetTextEx(), CString(u"Harbour"));
    // Given to the second file as well: plain again.
    ASSERT_TRUE(manager->SetEntryCategory(entries[1], harbour, TRUE));
    Select(2);
    ASSERT_TRUE(win::test::PumpUntil([&] { return !win::RichEditIsItalic(view.GetSafeHwnd(), 0); }));
    EXPECT_EQ(view.GetTextEx(), CString(u"Harbour"));
}

TEST_F(TheCatalogPage, givesTheSelectionACategoryByItsTreeAndShowsIt)
{
    MakeFiles(2, {}, {u"Harbour"});
    const INT64 harbour = categories[0];
    browse::CCategoryTreeCtrl* tree = pane->GetCatalogPage()->GetCategoryTree();
    ASSERT_NE(tree, nullptr);
    Select(2);
    // The item by its text, anywhere in the tree.
    std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM from) -> HTREEITEM {
        for (HTREEITEM item = from; item; item = tree->GetNextSiblingItem(item))
        {
            if (tree->GetItemText(item) == CString(u"Harbour"))
                return item;
            tree->Expand(item, TVE_EXPAND);
            if (HTREEITEM inside = find(tree->GetChildItem(item)))
                return inside;
        }
        return nullptr;
    };
    HTREEITEM item = find(tree->GetRootItem());
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(tree->IsWindowVisible());
    // Space on the caret item, as the user presses it: both files get it.
    ::SetFocus(tree->GetSafeHwnd());
    tree->SelectItem(item);
    win::test::PumpUntilIdle();
    ASSERT_TRUE(win::test::input::KeyClick(tree->GetSafeHwnd(), VK_SPACE));
    ASSERT_TRUE(win::test::PumpUntil([&] { return browsetest::AssetsInTestCategory(*catalog, harbour).size() == 2; }));
    CRichEditCtrl& view = pane->GetCatalogPage()->GetCategoriesView();
    Select(2);
    ASSERT_TRUE(win::test::PumpUntil([&] { return view.GetTextEx() == CString(u"Harbour"); }));
    EXPECT_FALSE(win::RichEditIsItalic(view.GetSafeHwnd(), 0));
    const win::test::Image shot = win::test::RenderWindow(pane->GetSafeHwnd());
    win::test::SavePng(shot, std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/catalog-page-categories.png");
}

TEST(AKeywordText, isPutIntoTheRichTextEscaped)
{
    struct Case
    {
        std::u16string plain;
        std::string rtf;
    } cases[] = {
        {u"caf\u00e9", "caf\\u233?"},
        {u"{a\\b}", "\\{a\\\\b\\}"},
        {u"sky, sea", "sky, sea"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CMultiValueRichEditCtrl::ToRtfText(c.plain), c.rtf);
        // Read back by the control as the text typed.
        EXPECT_EQ(win::ParseRtf(win32::Utf8ToUtf16("{\\rtf1 " + c.rtf + "}")).text, c.plain);
    }
}
} // namespace catalog_page_test
