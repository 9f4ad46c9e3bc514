// The real Lumio12, offscreen with a registry and XDG folders of its own:
// the browser's view filter keeps the folder it shows when the program ends
// (read back with the sqlite3 tool from registry.db, as another program sees
// the hive) and the next start without a folder shows it again; the
// rendered frame is saved and looked at. A start whose stored folder is gone
// says so (text 29) and shows the Pictures folder. A category marked in the
// category pane lists the catalog's pictures of it (from every folder);
// Back shows the folder again and Forward the category; a rating marked
// there lists the catalog's pictures of that rating, and Back the category.
#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/Records.h"
#include "Common/catalog/tests/VolumeCatalog.h"
#include "Common/items/ItemIDList.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Products/Lumio/browse/search/ExcludedDrives.h"
#include "Products/Lumio/browse/search/SavedSearch.h"
#include "Products/Lumio/browse/search/SavedSearchWnd.h"
#include "Products/Lumio/browse/search/SearchPane.h"
#include "Products/Lumio/browse/search/SearchAdvancedDlg.h"
#include "Products/Lumio/properties/MultiplePropertyPickerDialog.h"
#include "Common/foundation/TextConvert.h"
#include "Common/foundation/FeatureFlags.h"
#include "Common/items/DataManager.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Platform/mfc/TreeCtrl.h"
#include "Platform/dock/TabWnd.h"

#include <algorithm>
#include <functional>
#include <cstdio>

namespace viewfilterprogramtest
{
using namespace shelltest;
namespace input = win::test::input;

std::string Hex(const BYTE* bytes, size_t size)
{
    std::string hex;
    char buffer[3];
    for (size_t i = 0; i < size; ++i)
    {
        std::snprintf(buffer, sizeof buffer, "%02X", bytes[i]);
        hex += buffer;
    }
    return hex;
}

// A picture of one colour made by ImageMagick (below).
void MakePicture(const std::string& path, const char* colour);

class ViewFilterProgram : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Set("LUMIO_TEST_HOOKS", "1");
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
    }
    // Starts the program; waits until its browser serves the request (the
    // folder asked for; "" for a start without one).
    pid_t Start(std::vector<std::string> arguments, const std::string& shown)
    {
        const std::size_t before = FileJournal().size();
        const pid_t pid = Launch(program, std::move(arguments));
        EXPECT_TRUE(WaitFor(
            [&] {
                const auto lines = FileJournal();
                for (std::size_t i = before; i < lines.size(); ++i)
                    if (lines[i] == "browser folder " + shown)
                        return true;
                return !Running(pid);
            },
            kProcessHangGuardMs))
            << Text();
        return pid;
    }
    HWND Browser()
    {
        HWND found = nullptr;
        EXPECT_TRUE(WaitFor([&] { return (found = FindWindowW(LUMIO_BROWSER_CLASS, nullptr)) != nullptr; },
                            kProcessHangGuardMs));
        return found;
    }
    // File > Exit by the keys: Alt+F, then X.
    void Exit(HWND browser, pid_t pid)
    {
        ASSERT_TRUE(input::KeyClick(browser, 'F', input::kAlt));
        const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
            browser, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
        ASSERT_NE(menu.hwnd, nullptr) << "the File menu opens";
        // The program may end before it answers the key: its exit status tells.
        (void)input::TypeKeys(menu.hwnd, u"x");
        EXPECT_EQ(Wait(pid), 0) << Text();
    }
    // The category pane's tree (pane 2002), once the pane made it.
    void FindCategoryTree(HWND browser, pid_t pid, HWND& tree)
    {
        ASSERT_TRUE(WaitFor(
            [&] {
                HWND pane = win::GetRemoteDlgItem(browser, 2002);
                tree = pane ? win::GetRemoteChildOfClass(pane, u"SysTreeView32") : nullptr;
                return tree != nullptr || !Running(pid);
            },
            kProcessHangGuardMs))
            << "no category tree in the pane";
        ASSERT_NE(tree, nullptr);
    }
    // A pane that is a tab of a tabbed bar (pane -> tab window -> bar),
    // brought to the front by a click on its tab in the strip along the tab
    // window's bottom; only the first tab is asked for here.
    void BringTabForward(HWND browser, pid_t pid, HWND pane)
    {
        HWND tabs = nullptr;
        RECT client{};
        for (const input::RemoteWindowInfo& w : input::ListRemoteWindows(browser))
            if (w.hwnd == pane)
                tabs = w.parent;
        for (const input::RemoteWindowInfo& w : input::ListRemoteWindows(browser))
            if (w.hwnd == tabs)
                client = w.client;
        ASSERT_NE(tabs, nullptr) << "the pane is a tab";
        ASSERT_TRUE(input::MouseClick(
            tabs, POINT{CBCGPTabWnd::kTabPadding + 2, client.bottom - client.top - CBCGPTabWnd::kTabAreaHeight / 2}));
        ASSERT_NE(input::WaitForRemoteWindow(
                      browser, [&](const input::RemoteWindowInfo& w) { return w.hwnd == pane; }, kProcessHangGuardMs)
                      .hwnd,
                  nullptr)
            << "the pane's tab comes to the front\n"
            << Text();
        (void)pid;
    }
    // The one saved search of the category tree marked by the keys, once a
    // rating clicked (3 stars: the boat) gave the tree the keys: End is the
    // last special item (tagged), five up from there the saved search,
    // below its heading and above the special items' heading and their four
    // items. The list then shows `listed`; the tree is rendered to `png`.
    void MarkTheSavedSearch(HWND tree, pid_t pid, const std::string& png, const std::string& listed);
    std::string Title(HWND window)
    {
        WCHAR text[512] = {};
        GetWindowTextW(window, text, 512);
        return N(text);
    }
    // A value of the product key as the sqlite3 tool reads registry.db:
    // "type|hex", empty when it is missing.
    std::string Stored(const std::string& name)
    {
        win32::CloseRegistryHives();
        const std::string sql = root + "/dump.sql";
        {
            std::ofstream out(sql);
            out << "SELECT v.type, hex(v.data) FROM vals v JOIN key_paths p ON p.id = v.key WHERE p.path = '"
                << N(LUMIO_PRODUCT_KEY) << "' AND v.name = '" << name << "';\n";
        }
        std::string result;
        if (FILE* pipe = ::popen(("sqlite3 -separator '|' '" + root + "/reg/registry.db' < '" + sql + "'").c_str(), "r"))
        {
            char buffer[8192];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
                result.append(buffer, n);
            ::pclose(pipe);
        }
        while (!result.empty() && (result.back() == '\n' || result.back() == '\r'))
            result.pop_back();
        return result;
    }
    // Whether a journal line after the first `from` ones begins with `prefix`.
    bool JournalHasPrefix(const std::string& prefix, std::size_t from = 0) const
    {
        const auto lines = FileJournal();
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    std::string Text() const
    {
        std::string text;
        for (const auto& line : FileJournal())
            text += line + "\n";
        return text;
    }
    // trip/day1 (boat.jpg, sea.jpg, shell.jpg) and trip/day2 (wave.jpg), and
    // the catalog the program opens knowing both folders, with an asset for
    // each picture in that order, rated and captioned as given (no caption
    // when none is given); their catalog ids.
    void MakeTrip(CDBConnectionCore& core, const std::vector<int>& ratings, const std::vector<std::u16string>& captions,
                  std::vector<INT64>& ids)
    {
        fs::create_directories(Path("trip/day1"));
        fs::create_directories(Path("trip/day2"));
        MakePicture(Path("trip/day1/boat.jpg"), "rgb(200,40,40)");
        MakePicture(Path("trip/day1/sea.jpg"), "rgb(30,90,200)");
        MakePicture(Path("trip/day1/shell.jpg"), "rgb(230,220,180)");
        MakePicture(Path("trip/day2/wave.jpg"), "rgb(20,60,160)");
        const std::string catalog = root + "/data/Vor Systems/Catalogs/120/Default";
        fs::create_directories(catalog);
        std::vector<INT64> folderIds;
        ASSERT_GT(cattest::MakeVolumeCatalog(W(catalog), {{W(Path("trip/day1"))}, {W(Path("trip/day2"))}}, core,
                                             nullptr, &folderIds),
                  0);
        ASSERT_EQ(folderIds.size(), 2u);
        const struct
        {
            int folder;
            const char16_t* name;
        } assets[] = {{0, u"boat.jpg"}, {0, u"sea.jpg"}, {0, u"shell.jpg"}, {1, u"wave.jpg"}};
        for (size_t i = 0; i < std::size(assets); ++i)
        {
            CDBAssetRec record;
            record.FOLDER_ID = folderIds[assets[i].folder];
            record.FILE_TP_ID = 2;
            record.NAME = CString(assets[i].name);
            record.RATING = i < ratings.size() ? ratings[i] : 0;
            record.writeMask[0] = ASSET_FILE_TP_ID | ASSET_FOLDER_ID | ASSET_NAME | ASSET_RATING;
            if (i < captions.size())
            {
                record.CAPTION = CString(captions[i].c_str());
                record.writeMask[0] |= ASSET_CAPTION;
            }
            ASSERT_EQ(core.GetTableManager()->GetAssetTable()->AddRecord(record), DB_OK);
            ids.push_back(record.ASSET_ID);
        }
    }
    // The trip's pictures with captions (the sea's holds no harbour), the
    // program on day1 once its list shows.
    void StartOnCaptionedTrip(pid_t& pid, HWND& browser)
    {
        {
            CDBConnectionCore core;
            std::vector<INT64> ids;
            ASSERT_NO_FATAL_FAILURE(MakeTrip(core, {0, 0, 0, 0},
                                             {u"Fishing boats in the harbour at dawn", u"Open sea",
                                              u"A shell on the beach", u"Waves breaking on the harbour wall"},
                                             ids));
        }
        pid = Start({Path("trip/day1")}, Path("trip/day1"));
        browser = Browser();
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser list shown 0 2 of 3 ") || !Running(pid); },
                            kProcessHangGuardMs))
            << Text();
    }
    // View > Panes > Search, by the keys: the words box (the edit part of
    // its combo box: typed into) and the Search button.
    void OpenSearchPane(HWND browser, pid_t pid, HWND& words, HWND& search)
    {
        // View > Panes > Search, by the keys.
        ASSERT_TRUE(input::KeyClick(browser, 'V', input::kAlt));
        const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
            browser, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
        ASSERT_NE(menu.hwnd, nullptr) << "the View menu opens";
        ASSERT_TRUE(input::TypeKeys(menu.hwnd, u"p"));
        const input::RemoteWindowInfo panes = input::WaitForRemoteWindow(
            browser,
            [&](const input::RemoteWindowInfo& w) { return w.className == u"#32768" && w.hwnd != menu.hwnd; },
            kHangGuardMs);
        ASSERT_NE(panes.hwnd, nullptr) << "the Panes menu opens";
        ASSERT_TRUE(input::TypeKeys(panes.hwnd, u"s"));
        // The words box is a combo box (its history below): typed into its edit part.
        ASSERT_TRUE(WaitFor(
            [&] {
                HWND box = win::GetRemoteDlgItem(browser, CSearchQuickDlg::kText);
                words = box ? win::GetRemoteChildOfClass(box, u"Edit") : nullptr;
                search = win::GetRemoteDlgItem(browser, CSearchControlButtonsDlg::kSearch);
                return (words && search) || !Running(pid);
            },
            kProcessHangGuardMs))
            << "the search pane shows its words box and its Search button";
        ASSERT_NE(words, nullptr);
        ASSERT_NE(search, nullptr);
    }
    // Clicks into the words box until it has the focus (a list the last
    // search refilled may take the focus back after a first click), then
    // types the words over what it held.
    void TypeWords(HWND browser, pid_t pid, HWND words, const std::u16string& typed)
    {
        ASSERT_TRUE(WaitFor(
            [&] {
                HWND focus = nullptr, active = nullptr;
                if (input::RemoteFocus(browser, &focus, &active) && focus == words)
                    return true;
                input::MouseClick(words, POINT{8, 6});
                return !Running(pid);
            },
            kProcessHangGuardMs))
            << "the words box takes the focus";
        ASSERT_TRUE(input::KeyClick(words, 'A', input::kControl));
        ASSERT_TRUE(input::TypeKeys(words, typed));
    }
    std::string program;
};

TEST_F(ViewFilterProgram, theFolderShownComesBackAtTheNextStartFromTheStoredScope)
{
    fs::create_directories(Path("trip/day1"));
    ASSERT_EQ(std::system(("/usr/bin/convert -size 64x48 xc:'rgb(30,90,200)' '" + Path("trip/day1/sea.jpg") + "'")
                              .c_str()),
              0);
    SetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"StartInLastDir", 1);
    pid_t pid = Start({Path("trip/day1")}, Path("trip/day1"));
    HWND browser = Browser();
    ASSERT_NE(browser, nullptr);
    Exit(browser, pid);

    // What the filter stored as it went, byte for byte: one ordinary folder
    // as its item-ID list with a 32-bit length before it.
    LPITEMIDLIST list = PathToPidl(W(Path("trip/day1")).c_str(), nullptr);
    ASSERT_NE(list, nullptr);
    const uint32_t length = GetPIDLSize(list);
    const std::string expected = Hex(reinterpret_cast<const BYTE*>(&length), 4) +
                                 Hex(reinterpret_cast<const BYTE*>(list), length);
    ShellFree(list);
    EXPECT_EQ(Stored("ViewFilterSavedFolderCount"), "4|01000000");
    const uint32_t arraySize = length + 4;
    EXPECT_EQ(Stored("ViewFilterSavedFolderPIDLArraySize"), "4|" + Hex(reinterpret_cast<const BYTE*>(&arraySize), 4));
    EXPECT_EQ(Stored("ViewFilterSavedFolder"), "3|" + expected);
    EXPECT_EQ(Stored("ViewFilterMode"), "4|01000000");
    EXPECT_EQ(Stored("ViewFilterSavedArchiveFolderCount"), "4|00000000");
    EXPECT_EQ(Stored("ViewFilterSavedCatCount"), "4|00000000");

    // Started again without a folder: the one kept, its name in the title.
    pid = Start({}, "");
    browser = Browser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(Title(browser), "day1 - Lumio");
    const std::string png = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/view-filter-restored.png";
    fs::create_directories(fs::path(png).parent_path());
    EXPECT_TRUE(win::RenderRemoteWindow(browser, png));
    Exit(browser, pid);

    // The kept folder gone: the next start says so and shows Pictures.
    fs::remove_all(Path("trip"));
    CWideString name, pictures;
    GetPicturesFolderInfo(name, pictures);
    ASSERT_TRUE(pictures.GetText() && *pictures.GetText());
    fs::create_directories(N(pictures.GetText()));
    pid = Start({}, "");
    browser = Browser();
    ASSERT_NE(browser, nullptr);
    const std::string picturesPath = N(pictures.GetText());
    EXPECT_EQ(Title(browser), picturesPath.substr(picturesPath.find_last_of('/') + 1) + " - Lumio");
    WCHAR nothingRestored[512] = {};
    ASSERT_GT(LoadStringW(AfxGetResourceHandle(), 29, nothingRestored, 512), 0);
    EXPECT_TRUE(FileJournalHas("message " + N(nothingRestored))) << Text();
    Exit(browser, pid);
}

// A picture of one colour, made by ImageMagick.
void MakePicture(const std::string& path, const char* colour)
{
    ASSERT_EQ(std::system(("/usr/bin/convert -size 64x48 xc:'" + std::string(colour) + "' '" + path + "'").c_str()), 0);
}

// The middles of the labels of the tree's rating items (1 to 5 stars), top
// to bottom: right of each circle (its top and bottom rows 12 apart in
// 0x8A7A30) as the tree draws it.
std::vector<POINT> RatingLabels(const std::string& png)
{
    const win::test::Image shot = win::test::LoadPng(png);
    const COLORREF outline = RGB(138, 122, 48);
    int column = -1;
    for (int y = 0; y < shot.height && column < 0; ++y)
        for (int x = 0; x < shot.width / 2; ++x)
            if (shot.At(x, y) == outline && y + 12 < shot.height && shot.At(x, y + 12) == outline)
            {
                column = x;
                break;
            }
    std::vector<POINT> labels;
    for (int y = 0; column >= 0 && y + 12 < shot.height; ++y)
        if (shot.At(column, y) == outline && shot.At(column, y + 12) == outline &&
            (labels.empty() || y > labels.back().y + 6))
            labels.push_back(POINT{column + 30, y + 6});
    return labels;
}

// The middles of the labels of the tree's category items, top to bottom:
// right of each state-image box (a 0x707070 frame) as the tree draws it.
std::vector<POINT> CategoryLabels(const std::string& png)
{
    const win::test::Image shot = win::test::LoadPng(png);
    const COLORREF frame = RGB(0x70, 0x70, 0x70);
    std::vector<POINT> labels;
    int column = -1;
    for (int y = 0; y < shot.height && column < 0; ++y)
        for (int x = 0; x + 6 < shot.width / 3; ++x)
            if (shot.At(x, y) == frame && shot.At(x + 6, y) == frame)
            {
                column = x + 6;
                break;
            }
    for (int y = 1; column >= 0 && y + 3 < shot.height; ++y)
        if (shot.At(column, y) == frame && shot.At(column, y - 1) != frame && shot.At(column, y + 3) != frame)
            labels.push_back(POINT{column + 30, y + 6});
    return labels;
}

// The labels the finder sees in the tree's render once two renders one
// after the other agree: a tree still laying itself out (headings opened as
// the options keep them, a scroll bar coming) moves its items after the
// first. Empty when they never settle.
std::vector<POINT> StableLabels(HWND tree, const std::string& png, std::vector<POINT> (*find)(const std::string&))
{
    std::vector<POINT> labels, before;
    const bool settled = WaitFor(
        [&] {
            before = labels;
            if (!win::RenderRemoteWindow(tree, png))
                return false;
            labels = find(png);
            return !labels.empty() && labels.size() == before.size() &&
                   std::equal(labels.begin(), labels.end(), before.begin(),
                              [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; });
        },
        kProcessHangGuardMs);
    return settled ? labels : std::vector<POINT>();
}

void ViewFilterProgram::MarkTheSavedSearch(HWND tree, pid_t pid, const std::string& png, const std::string& listed)
{
    const std::vector<POINT> ratings = StableLabels(tree, png, &RatingLabels);
    ASSERT_GE(ratings.size(), 3u) << "no rating items in " << png;
    std::size_t from = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(tree, ratings[2]));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser catalog list boat.jpg", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    from = FileJournal().size();
    ASSERT_TRUE(input::KeyClick(tree, VK_END));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(input::KeyClick(tree, VK_UP));
    EXPECT_TRUE(WaitFor([&] { return JournalHasPrefix(listed, from) || !Running(pid); }, kProcessHangGuardMs))
        << Text();
    EXPECT_TRUE(win::RenderRemoteWindow(tree, png));
}

TEST_F(ViewFilterProgram, aCategoryAndARatingMarkedInThePaneListTheirCataloguedPicturesAndBackAndForwardStepThrough)
{
    // day1 holds three pictures, day2 one; the catalog the program opens
    // knows both folders and puts sea.jpg (day1) and wave.jpg (day2) in
    // the top-level category "Sea".
    {
        CDBConnectionCore core;
        std::vector<INT64> ids;
        ASSERT_NO_FATAL_FAILURE(MakeTrip(core, {3, 0, 0, 0}, {}, ids));
        CDBCategoryRootRec sea;
        sea.NAME = u"Sea";
        INT64 top = 0;
        ASSERT_EQ(core.GetCategoryInterface()->AddCategoryRoot(&sea, &top, /*createTop=*/1), DB_OK);
        ASSERT_EQ(core.GetCategoryInterface()->GetCategoryIDByRootID(sea.CAT_ROOTID, top), DB_OK);
        const INT64 inSea[] = {ids[1], ids[3]};
        ASSERT_EQ(core.GetCategoryInterface()->AddAssetsToCategory(top, inSea, 2), DB_OK);
    }
    const pid_t pid = Start({Path("trip/day1")}, Path("trip/day1"));
    HWND browser = Browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser list shown 0 2 of 3 ") || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    HWND tree = nullptr;
    ASSERT_NO_FATAL_FAILURE(FindCategoryTree(browser, pid, tree));
    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    fs::create_directories(artifacts);
    const std::string treePng = artifacts + "view-filter-category-tree.png";
    const std::vector<POINT> labels = StableLabels(tree, treePng, &CategoryLabels);
    ASSERT_FALSE(labels.empty()) << "no category item in " << treePng;
    // The viewer made ahead of use is there (its window comes hidden a
    // moment after the frame): nothing is made between the click and its answer.
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser viewer ready") || !Running(pid); }, kProcessHangGuardMs))
        << Text();
    HWND list = win::GetRemoteChildOfClass(browser, u"VorGroupingList");
    ASSERT_NE(list, nullptr);

    // A click on Sea's label marks it: the catalog's two pictures of it.
    std::size_t from = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(tree, labels.front()));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser catalog list", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    EXPECT_TRUE(JournalHasPrefix("browser catalog list sea.jpg wave.jpg", from)) << Text();
    EXPECT_TRUE(WaitFor([&] { return JournalHasPrefix("browser list shown 0 1 of 2 ", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "view-filter-category-listed.png"));

    // Back (Alt+Left): the folder with its three pictures.
    from = FileJournal().size();
    ASSERT_TRUE(input::KeyClick(list, VK_LEFT, input::kAlt));
    EXPECT_TRUE(WaitFor(
        [&] {
            return (JournalHasPrefix("browser folder " + Path("trip/day1"), from) &&
                    JournalHasPrefix("browser list shown 0 2 of 3 ", from)) ||
                   !Running(pid);
        },
        kProcessHangGuardMs))
        << Text();
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "view-filter-category-back.png"));

    // Forward (Alt+Right): the category's pictures again.
    from = FileJournal().size();
    ASSERT_TRUE(input::KeyClick(list, VK_RIGHT, input::kAlt));
    EXPECT_TRUE(WaitFor([&] { return JournalHasPrefix("browser catalog list", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    EXPECT_TRUE(JournalHasPrefix("browser catalog step", from)) << Text();
    EXPECT_TRUE(JournalHasPrefix("browser catalog list sea.jpg wave.jpg", from)) << Text();
    EXPECT_TRUE(WaitFor([&] { return JournalHasPrefix("browser list shown 0 1 of 2 ", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();

    // A click on "3 stars": the catalog's picture rated 3, whatever folder.
    std::vector<POINT> ratings;
    ASSERT_TRUE(win::RenderRemoteWindow(tree, treePng));
    ratings = RatingLabels(treePng);
    ASSERT_GE(ratings.size(), 3u) << "no rating items in " << treePng;
    from = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(tree, ratings[2]));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser catalog list", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    EXPECT_TRUE(JournalHasPrefix("browser catalog list boat.jpg", from)) << Text();
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "view-filter-rating-listed.png"));
    // Back: the category again.
    from = FileJournal().size();
    ASSERT_TRUE(input::KeyClick(list, VK_LEFT, input::kAlt));
    EXPECT_TRUE(WaitFor([&] { return JournalHasPrefix("browser catalog list", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    EXPECT_TRUE(JournalHasPrefix("browser catalog list sea.jpg wave.jpg", from)) << Text();
    Exit(browser, pid);
}

// A saved search of the pictures rated 3 and up (an advanced rating
// criterion, saved by an earlier run) is listed under the category tree's
// saved-searches heading; marked there (the keyboard's caret resting on
// it), it lists the catalog's pictures of those ratings from both folders.
TEST_F(ViewFilterProgram, aSavedRatingSearchMarkedInTheCategoryTreeListsItsPictures)
{
    {
        CDBConnectionCore core;
        std::vector<INT64> ids;
        ASSERT_NO_FATAL_FAILURE(MakeTrip(core, {3, 4, 0, 5}, {}, ids)); // boat 3, sea 4, shell unrated, wave 5
    }
    SavedSearch rated;
    auto atLeast = std::make_unique<SavedUnsignedCriterion>(/*rating=*/21, QPO_AT_LEAST, kSavedUnsigned);
    atLeast->values = {3};
    rated.criteria.push_back(std::move(atLeast));
    const std::string searches = root + "/data/Vor Systems/SavedSearches";
    fs::create_directories(searches);
    ASSERT_TRUE(WriteSavedSearchFile(W(searches + "/Rated 3 and up.search"), rated));

    const pid_t pid = Start({Path("trip/day1")}, Path("trip/day1"));
    HWND browser = Browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser list shown 0 2 of 3 ") || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    HWND tree = nullptr;
    ASSERT_NO_FATAL_FAILURE(FindCategoryTree(browser, pid, tree));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser viewer ready") || !Running(pid); }, kProcessHangGuardMs))
        << Text();
    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    fs::create_directories(artifacts);
    const std::string treePng = artifacts + "view-filter-saved-search-tree.png";
    ASSERT_NO_FATAL_FAILURE(MarkTheSavedSearch(tree, pid, treePng, "browser catalog list boat.jpg sea.jpg wave.jpg"));
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "view-filter-saved-search-listed.png"));
    Exit(browser, pid);
}

// The clicks that tick a field in the multiple property picker of the
// advanced search (usage 4): a double click on each closed group on the way
// (it opens), then a click on the field's box. Worked out on the same picker
// in this process, over the same field names and fonts.
struct PickerClick
{
    POINT at;
    bool twice;
};
std::vector<PickerClick> ClicksToTick(int tag)
{
    // The program offers the fields of the features it keeps on.
    std::vector<std::pair<int, BYTE>> kept;
    for (int feature : kProgramOffFeatures)
    {
        kept.emplace_back(feature, IsFeatureAvailable(feature));
        SetFeatureAvailable(feature, 0);
    }
    SetStringResourceLoader(&LoadStringW);
    CDataManager fields{u"", 0};
    fields.Initialize();
    std::vector<PickerClick> clicks;
    CMultiplePropertyPickerDialog picker(&fields, nullptr,
                                         {.usageMask = CSearchAdvancedDlg::kAdvancedSearchFields,
                                          .titleId = CSearchAdvancedDlg::kTextPickerTitle});
    const std::u16string name =
        fields.GetMetadataHandler()->GetTagField(static_cast<METADATA_TAG>(tag))->GetDisplayName().GetText();
    // The picker's tree as it opens, walked once its dialog shows (posted).
    struct Walker : CWnd
    {
        std::function<void()> walk;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_APP + 21 && walk)
            {
                walk();
                return 0;
            }
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } walker;
    EXPECT_TRUE(walker.CreateEx(0, nullptr, u"walker", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    walker.walk = [&] {
        CTreeCtrl& tree = picker.GetTree();
        HTREEITEM leaf = nullptr;
        for (HTREEITEM item = tree.GetRootItem(); item && !leaf; item = GetNextTreeItemPreorder(tree, item))
            if (!tree.GetChildItem(item) && std::u16string(tree.GetItemText(item).GetString()) == name)
                leaf = item;
        std::vector<HTREEITEM> path;
        for (HTREEITEM up = leaf ? tree.GetParentItem(leaf) : nullptr; up; up = tree.GetParentItem(up))
            path.insert(path.begin(), up);
        for (HTREEITEM group : path)
            if (!(tree.GetItemState(group, TVIS_EXPANDED) & TVIS_EXPANDED))
            {
                CRect label;
                tree.GetItemRect(group, &label, TRUE);
                clicks.push_back({POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2}, true});
                tree.Expand(group, TVE_EXPAND);
            }
        CRect label;
        if (leaf && tree.GetItemRect(leaf, &label, TRUE))
            clicks.push_back(
                {POINT{label.left - CMultiplePropertyPickerDialogTree::kStateImageWidth / 2, (label.top + label.bottom) / 2},
                 false});
        picker.EndDialog(IDCANCEL);
    };
    walker.PostMessage(WM_APP + 21, 0, 0);
    picker.DoModal();
    walker.DestroyWindow();
    SetStringResourceLoader(nullptr);
    for (const auto& [feature, on] : kept)
        SetFeatureAvailable(feature, on);
    return clicks;
}

// In the real program: the search pane's advanced search gets the rating
// from the property picker (ticked by the mouse): "Rating is 0"; the
// pane's search lists the pictures not rated (not the catalog's folders);
// saved under a name through the bar's Save As, its file holds the rating
// criterion. The saved search then stands in the category tree (its tab
// brought in front of the search pane's, which shares its place) and,
// marked there, lists the same pictures.
TEST_F(ViewFilterProgram, anAdvancedRatingSearchFromThePickerIsSavedUnderANameAndMarkedInTheCategoryTreeListsTheSamePictures)
{
    const std::vector<PickerClick> clicks = ClicksToTick(/*rating=*/21);
    ASSERT_FALSE(clicks.empty());
    ASSERT_FALSE(clicks.back().twice) << "the rating is offered in the picker";
    {
        CDBConnectionCore core;
        std::vector<INT64> ids;
        ASSERT_NO_FATAL_FAILURE(MakeTrip(core, {3, 4, 0, 0}, {}, ids)); // boat 3, sea 4, shell and wave unrated
    }
    const pid_t pid = Start({Path("trip/day1")}, Path("trip/day1"));
    HWND browser = Browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser list shown 0 2 of 3 ") || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    HWND words = nullptr, search = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenSearchPane(browser, pid, words, search));
    HWND add = nullptr, list = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            add = win::GetRemoteDlgItem(browser, CSearchAdvancedDlg::kAdd);
            list = win::GetRemoteDlgItem(browser, CSearchAdvancedDlg::kList);
            return (add && list) || !Running(pid);
        },
        kProcessHangGuardMs))
        << "the advanced search shows its list and its Add button";
    ASSERT_NE(add, nullptr);

    // Add: the picker, the rating ticked, OK.
    ASSERT_TRUE(input::MouseClick(add, POINT{10, 8}));
    WCHAR pickerTitle[128] = {};
    ASSERT_GT(LoadStringW(AfxGetResourceHandle(), CSearchAdvancedDlg::kTextPickerTitle, pickerTitle, 128), 0);
    const input::RemoteWindowInfo picker = input::WaitForRemoteWindow(
        browser, [&](const input::RemoteWindowInfo& w) { return w.text == pickerTitle; }, kProcessHangGuardMs);
    ASSERT_NE(picker.hwnd, nullptr) << "the property picker opens\n" << Text();
    HWND pickerTree = win::GetRemoteDlgItem(picker.hwnd, CMultiplePropertyPickerDialog::kTree);
    HWND ok = win::GetRemoteDlgItem(picker.hwnd, IDOK);
    ASSERT_NE(pickerTree, nullptr);
    ASSERT_NE(ok, nullptr);
    // Its groups opened by double clicks, then the rating's box ticked by a click.
    for (const PickerClick& click : clicks)
        ASSERT_TRUE(click.twice ? input::MouseDoubleClick(pickerTree, click.at) : input::MouseClick(pickerTree, click.at));
    win::RenderRemoteWindow(picker.hwnd, std::string(LUMIO_BINARY_DIR) + "/test-artifacts/search-pane-picker-ticked.png");
    ASSERT_NE(input::WaitForRemoteWindow(
                  browser, [&](const input::RemoteWindowInfo& w) { return w.hwnd == ok && w.enabled; },
                  kHangGuardMs)
                  .hwnd,
              nullptr)
        << "OK is usable once the rating is ticked";
    std::size_t from = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(ok, POINT{10, 6}));

    // The row as the list laid it out: its operator and value areas.
    std::string row;
    const auto rowLaidOut = [&](std::size_t since, const std::string& holding = "") {
        return WaitFor(
            [&] {
                const auto lines = FileJournal();
                for (std::size_t i = since; i < lines.size(); ++i)
                    if (lines[i].rfind("search criterion 0 ", 0) == 0 && lines[i].find(holding) != std::string::npos)
                        row = lines[i];
                return !row.empty() || !Running(pid);
            },
            kHangGuardMs);
    };
    ASSERT_TRUE(rowLaidOut(from)) << Text();
    ASSERT_FALSE(row.empty()) << Text();
    WCHAR equals[64] = {};
    ASSERT_GT(LoadStringW(AfxGetResourceHandle(), CSearchProperty::kTextOperatorBase + QPO_EQUALS, equals, 64), 0);
    EXPECT_NE(row.find(" " + N(equals) + " 0 |"), std::string::npos) << row;
    // The pane's search: the pictures not rated, from both folders.
    from = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(search, POINT{10, 8}));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser catalog list", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    EXPECT_TRUE(JournalHasPrefix("browser catalog list shell.jpg wave.jpg", from)) << Text();
    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    fs::create_directories(artifacts);
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "search-pane-advanced-rating.png"));

    // Save As: the bar's menu, then the name dialog.
    HWND menuButton = win::GetRemoteDlgItem(browser, CSavedSearchWnd::kMenuButton);
    ASSERT_NE(menuButton, nullptr);
    ASSERT_TRUE(input::MouseClick(menuButton, POINT{6, 6}));
    const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
        browser, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(menu.hwnd, nullptr) << "the saved-search menu opens";
    ASSERT_TRUE(input::TypeKeys(menu.hwnd, u"a"));
    const input::RemoteWindowInfo nameEdit = input::WaitForRemoteWindow(
        browser, [](const input::RemoteWindowInfo& w) { return w.id == CSavedSearchNameDlg::kNameEdit && w.visible; },
        kProcessHangGuardMs);
    ASSERT_NE(nameEdit.hwnd, nullptr) << "the name dialog asks";
    ASSERT_TRUE(input::TypeKeys(nameEdit.hwnd, u"Not rated"));
    ASSERT_TRUE(input::KeyClick(nameEdit.hwnd, VK_RETURN));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(root + "/data/Vor Systems/SavedSearches/Not rated.search") || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    SavedSearch written;
    ASSERT_TRUE(ReadSavedSearchFile(W(root + "/data/Vor Systems/SavedSearches/Not rated.search"), written));
    ASSERT_EQ(written.criteria.size(), 1u);
    EXPECT_EQ(written.criteria[0]->fieldId, 21);

    // The category tree: its tab, the first of the bar the search pane
    // shares with it, brought to the front by a click.
    HWND tree = nullptr;
    ASSERT_NO_FATAL_FAILURE(FindCategoryTree(browser, pid, tree));
    ASSERT_NO_FATAL_FAILURE(BringTabForward(browser, pid, win::GetRemoteDlgItem(browser, 2002)));
    ASSERT_NO_FATAL_FAILURE(MarkTheSavedSearch(tree, pid, artifacts + "search-pane-saved-in-tree.png",
                                               "browser catalog list shell.jpg wave.jpg"));
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "search-pane-saved-run-from-tree.png"));

    Exit(browser, pid);
}

// The folder the browser shows is watched: a picture copied in joins the
// list, one deleted leaves it.
TEST_F(ViewFilterProgram, filesAddedToAndDeletedFromTheShownFolderReachTheList)
{
    {
        CDBConnectionCore core;
        std::vector<INT64> ids;
        ASSERT_NO_FATAL_FAILURE(MakeTrip(core, {}, {}, ids));
    }
    const pid_t pid = Start({Path("trip/day1")}, Path("trip/day1"));
    HWND browser = Browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser list shown 0 2 of 3 ") || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    struct Step
    {
        const char* what;
        std::function<void()> change;
        const char* shown; // the journal's line once the list follows
    };
    const Step steps[] = {
        {"a picture copied in", [&] { fs::copy_file(Path("trip/day2/wave.jpg"), Path("trip/day1/wave.jpg")); },
         "browser list shown 0 3 of 4 "},
        {"a picture deleted", [&] { fs::remove(Path("trip/day1/boat.jpg")); }, "browser list shown 0 2 of 3 "},
        // A dot name hides it: the list keeps the other two.
        {"a picture turned hidden",
         [&] { fs::rename(Path("trip/day1/shell.jpg"), Path("trip/day1/.shell.jpg")); },
         "browser list shown 0 1 of 2 "},
    };
    std::size_t settled = 0; // the journal's lines from the last change on
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // Each change once the browser has scanned the listing of the one
        // before ("browser changed" follows the scan): a change made while
        // the folder is listed again is not taken up yet.
        ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser changed ", settled) || !Running(pid); },
                            kProcessHangGuardMs))
            << Text();
        const std::size_t from = FileJournal().size();
        step.change();
        EXPECT_TRUE(WaitFor([&] { return JournalHasPrefix(step.shown, from) || !Running(pid); }, kProcessHangGuardMs))
            << Text();
        settled = from;
    }
    Exit(browser, pid);
}

// View > Panes > Search shows the search pane; words typed in its quick
// search and Search (or Enter in the box) list exactly the catalogued
// pictures whose caption holds them, wherever they are.
TEST_F(ViewFilterProgram, theSearchPaneFindsThePicturesWhoseCaptionHoldsTheWords)
{
    pid_t pid = 0;
    HWND browser = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartOnCaptionedTrip(pid, browser));

    HWND words = nullptr, search = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenSearchPane(browser, pid, words, search));
    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    fs::create_directories(artifacts);
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "search-pane-shown.png"));

    // Kept to the folder the browser shows (day1): "harbour" finds the boat
    // but not the wave of day2. Then everywhere again.
    HWND restricted = win::GetRemoteDlgItem(browser, CSearchQuickDlg::kScopeRestricted);
    HWND take = win::GetRemoteDlgItem(browser, CSearchQuickDlg::kTakeBrowserSelection);
    ASSERT_NE(restricted, nullptr);
    ASSERT_NE(take, nullptr);
    ASSERT_TRUE(input::MouseClick(restricted, POINT{5, 5}));
    // The basic search shows and the button that fills it becomes usable.
    ASSERT_NE(input::WaitForRemoteWindow(
                  browser, [](const input::RemoteWindowInfo& w) { return w.id == CSearchBasicDlg::kFolderList; },
                  kProcessHangGuardMs)
                  .hwnd,
              nullptr)
        << Text();
    ASSERT_NE(input::WaitForRemoteWindow(
                  browser, [&](const input::RemoteWindowInfo& w) { return w.hwnd == take && w.enabled; },
                  kProcessHangGuardMs)
                  .hwnd,
              nullptr)
        << Text();
    ASSERT_TRUE(input::MouseClick(take, POINT{20, 6}));
    const input::RemoteWindowInfo taken = input::WaitForRemoteWindow(
        browser,
        [](const input::RemoteWindowInfo& w) { return w.id == CSearchBasicDlg::kFolderLabel && w.text == u"Folders (1):"; },
        kProcessHangGuardMs);
    ASSERT_NE(taken.hwnd, nullptr) << "the browser's folder is taken\n" << Text();
    ASSERT_TRUE(WaitFor(
        [&] {
            HWND focus = nullptr, active = nullptr;
            if (input::RemoteFocus(browser, &focus, &active) && focus == words)
                return true;
            input::MouseClick(words, POINT{8, 6});
            return !Running(pid);
        },
        kProcessHangGuardMs))
        << "the words box takes the focus";
    ASSERT_TRUE(input::KeyClick(words, 'A', input::kControl));
    ASSERT_TRUE(input::TypeKeys(words, u"harbour"));
    const std::size_t from = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(search, POINT{10, 8}));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser catalog list", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    EXPECT_TRUE(JournalHasPrefix("browser catalog list boat.jpg", from)) << Text();
    EXPECT_FALSE(JournalHasPrefix("browser catalog list boat.jpg wave.jpg", from)) << Text();
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "search-pane-kept-to-a-folder.png"));
    HWND anywhere = win::GetRemoteDlgItem(browser, CSearchQuickDlg::kScopeAnywhere);
    ASSERT_NE(anywhere, nullptr);
    ASSERT_TRUE(input::MouseClick(anywhere, POINT{5, 5}));
    ASSERT_TRUE(WaitFor(
        [&] {
            return input::ShownRemoteWindows(browser, [](const input::RemoteWindowInfo& w) {
                       return w.id == CSearchBasicDlg::kFolderList;
                   }).empty() ||
                   !Running(pid);
        },
        kProcessHangGuardMs))
        << "the basic search hides again";
    // The list's viewer is made once the list shows; nothing is made between
    // the next click and its answer.
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser viewer ready") || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();

    struct Case
    {
        const char16_t* typed;
        bool enter; // Enter in the box instead of the Search button
        const char* listed; // the journal's list of the result, in name order
    };
    const Case cases[] = {
        {u"harbour", false, "browser catalog list boat.jpg wave.jpg"},
        {u"shell", true, "browser catalog list shell.jpg"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(N(std::u16string(c.typed)));
        // The words box has the focus before anything is typed: a list the
        // last search refilled may take the focus back after a first click.
        ASSERT_TRUE(WaitFor(
            [&] {
                HWND focus = nullptr, active = nullptr;
                if (input::RemoteFocus(browser, &focus, &active) && focus == words)
                    return true;
                input::MouseClick(words, POINT{8, 6});
                return !Running(pid);
            },
            kProcessHangGuardMs))
            << "the words box takes the focus";
        ASSERT_TRUE(input::KeyClick(words, 'A', input::kControl));
        ASSERT_TRUE(input::TypeKeys(words, c.typed));
        const std::size_t from = FileJournal().size();
        ASSERT_TRUE(c.enter ? input::KeyClick(words, VK_RETURN) : input::MouseClick(search, POINT{10, 8}));
        ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser catalog list", from) || !Running(pid); },
                            kProcessHangGuardMs))
            << Text();
        EXPECT_TRUE(JournalHasPrefix("search pane search " + N(std::u16string(c.typed)), from)) << Text();
        EXPECT_TRUE(JournalHasPrefix(c.listed, from)) << Text();
        // The viewer the browser makes ahead of use once a list is shown
        // (hidden) is there: nothing is made between the next click and its answer.
        ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser viewer ready") || !Running(pid); },
                            kProcessHangGuardMs))
            << Text();
    }
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "search-pane-listed.png"));

    Exit(browser, pid);
}

// The saved-search bar in the program: words typed, the menu button's
// Save As and a name in the name dialog write a ".search" file in the user's
// data folder; another search later, choosing the name in the bar's list
// brings the words back and Search lists the same pictures again.
TEST_F(ViewFilterProgram, aSearchSavedUnderANameComesBackWhenTheNameIsChosen)
{
    pid_t pid = 0;
    HWND browser = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartOnCaptionedTrip(pid, browser));
    HWND words = nullptr, search = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenSearchPane(browser, pid, words, search));
    HWND menuButton = win::GetRemoteDlgItem(browser, CSavedSearchWnd::kMenuButton);
    HWND names = win::GetRemoteDlgItem(browser, CSavedSearchWnd::kNames);
    ASSERT_NE(menuButton, nullptr);
    ASSERT_NE(names, nullptr);
    ASSERT_NO_FATAL_FAILURE(TypeWords(browser, pid, words, u"harbour"));

    // The menu button, Save As, the name.
    ASSERT_TRUE(input::MouseClick(menuButton, POINT{8, 6}));
    const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
        browser, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(menu.hwnd, nullptr) << "the bar's menu opens";
    ASSERT_TRUE(input::TypeKeys(menu.hwnd, u"a"));
    const input::RemoteWindowInfo dialog = input::WaitForRemoteWindow(
        browser, [](const input::RemoteWindowInfo& w) { return w.text == u"Save Search As"; }, kProcessHangGuardMs);
    ASSERT_NE(dialog.hwnd, nullptr) << Text();
    HWND nameEdit = win::GetRemoteDlgItem(dialog.hwnd, CSavedSearchNameDlg::kNameEdit);
    ASSERT_NE(nameEdit, nullptr);
    ASSERT_TRUE(input::TypeKeys(nameEdit, u"Harbour walls"));
    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    fs::create_directories(artifacts);
    EXPECT_TRUE(win::RenderRemoteWindow(dialog.hwnd, artifacts + "saved-search-name-dialog.png"));
    ASSERT_TRUE(input::KeyClick(nameEdit, VK_RETURN));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("saved search saved Harbour walls") || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    SavedSearch written;
    ASSERT_TRUE(ReadSavedSearchFile(W(root + "/data/Vor Systems/SavedSearches/Harbour walls.search"), written));
    EXPECT_EQ(written.words, std::vector<std::u16string>{u"harbour"});

    // Reset (its question answered with its default, Yes: the program's
    // message boxes are so under a test journal) chooses no saved search;
    // another search, then the saved one chosen in the bar's list.
    HWND reset = win::GetRemoteDlgItem(browser, CSearchControlButtonsDlg::kReset);
    ASSERT_NE(reset, nullptr);
    std::size_t from = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(reset, POINT{10, 8}));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("message Clear the search", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    ASSERT_NO_FATAL_FAILURE(TypeWords(browser, pid, words, u"shell"));
    from = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(search, POINT{10, 8}));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser catalog list shell.jpg", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    ASSERT_TRUE(input::MouseClick(names, POINT{10, 8}));
    const input::RemoteWindowInfo list = input::WaitForRemoteWindow(
        browser, [](const input::RemoteWindowInfo& w) { return w.className == u"ComboLBox"; }, kHangGuardMs);
    ASSERT_NE(list.hwnd, nullptr) << "the list of names opens";
    from = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(list.hwnd, POINT{10, 6}));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("saved search loaded Harbour walls", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    const auto textOf = [&](HWND window) {
        for (const input::RemoteWindowInfo& w : input::ListRemoteWindows(browser))
            if (w.hwnd == window)
                return w.text;
        return std::u16string();
    };
    ASSERT_TRUE(WaitFor([&] { return textOf(words) == u"harbour" || !Running(pid); }, kProcessHangGuardMs))
        << "the words come back";
    from = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(search, POINT{10, 8}));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser catalog list", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    EXPECT_TRUE(JournalHasPrefix("browser catalog list boat.jpg wave.jpg", from)) << Text();
    EXPECT_FALSE(JournalHasPrefix("message", from)) << "a saved search as loaded has nothing to save";
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "saved-search-chosen.png"));
    Exit(browser, pid);
}

// The program started on a folder of a DVD drive (the mount table says so):
// the CD/DVD warning comes up over the browser before the folder shows;
// "Include CD and DVD drives from now on" and OK let the folder show, and
// the choice is kept: "AlwaysExcludeCDDrives" is 0 in the registry after
// the program ends.
TEST_F(ViewFilterProgram, aDvdBrowsedAsksOnceAndKeepsTheChoiceToIncludeSuchDrives)
{
    fs::create_directories(Path("optical/disc"));
    MakePicture(Path("optical/disc/scan.jpg"), "rgb(90,90,90)");
    const std::string table = Path("mountinfo");
    std::ofstream(table) << "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                         << "40 21 11:0 / " << Path("optical/disc") << " ro - iso9660 /dev/sr0 ro\n";
    Set("LUMIO_MOUNTINFO", table);
    const std::size_t before = FileJournal().size();
    const pid_t pid = Launch(program, {Path("optical/disc")});
    HWND browser = Browser();
    ASSERT_NE(browser, nullptr);
    const input::RemoteWindowInfo warning = input::WaitForRemoteWindow(
        browser, [](const input::RemoteWindowInfo& w) { return w.text == u"CD or DVD Drive"; }, kProcessHangGuardMs);
    ASSERT_NE(warning.hwnd, nullptr) << Text();
    EXPECT_FALSE(JournalHasPrefix("browser folder " + Path("optical/disc"), before))
        << "the folder waits for the answer";
    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    fs::create_directories(artifacts);
    EXPECT_TRUE(win::RenderRemoteWindow(warning.hwnd, artifacts + "view-filter-dvd-warning.png"));
    HWND include = win::GetRemoteDlgItem(warning.hwnd, CExcludedCDDriveWarningDlg::kIncludeAlways);
    HWND ok = win::GetRemoteDlgItem(warning.hwnd, IDOK);
    ASSERT_NE(include, nullptr);
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(input::MouseClick(include, POINT{6, 5}));
    ASSERT_TRUE(input::MouseClick(ok, POINT{10, 7}));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser folder " + Path("optical/disc"), before) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    Exit(browser, pid);
    EXPECT_EQ(Stored("AlwaysExcludeCDDrives"), "4|00000000");
}

// View > Filter: "3 Stars" lists the catalog's pictures rated 3 of the
// folder shown, "Category" > Sea those of the category, "All Files" the
// folder again; the caption bar over the list names the filter.
TEST_F(ViewFilterProgram, theViewMenusFilterListsThePicturesOfARatingOrOfACategory)
{
    {
        CDBConnectionCore core;
        std::vector<INT64> ids;
        ASSERT_NO_FATAL_FAILURE(MakeTrip(core, {3, 0, 3, 5}, {}, ids));
        CDBCategoryRootRec sea;
        sea.NAME = u"Sea";
        INT64 top = 0;
        ASSERT_EQ(core.GetCategoryInterface()->AddCategoryRoot(&sea, &top, /*createTop=*/1), DB_OK);
        ASSERT_EQ(core.GetCategoryInterface()->GetCategoryIDByRootID(sea.CAT_ROOTID, top), DB_OK);
        const INT64 inSea[] = {ids[1]};
        ASSERT_EQ(core.GetCategoryInterface()->AddAssetsToCategory(top, inSea, 1), DB_OK);
    }
    const pid_t pid = Start({Path("trip/day1")}, Path("trip/day1"));
    HWND browser = Browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser list shown 0 2 of 3 ") || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser viewer ready") || !Running(pid); }, kProcessHangGuardMs))
        << Text();
    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    fs::create_directories(artifacts);
    // View > Filter, then the keys given, each typed into the menu that opened last.
    auto filterMenu = [&](const std::vector<std::u16string>& keys) {
        ASSERT_TRUE(input::KeyClick(browser, 'V', input::kAlt));
        std::vector<HWND> open;
        auto next = [&] {
            const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
                browser,
                [&](const input::RemoteWindowInfo& w) {
                    return w.className == u"#32768" && std::find(open.begin(), open.end(), w.hwnd) == open.end();
                },
                kHangGuardMs);
            if (menu.hwnd)
                open.push_back(menu.hwnd);
            return menu.hwnd;
        };
        HWND menu = next();
        ASSERT_NE(menu, nullptr) << "the View menu opens";
        ASSERT_TRUE(input::TypeKeys(menu, u"i"));
        menu = next();
        ASSERT_NE(menu, nullptr) << "the Filter menu opens";
        for (size_t k = 0; k < keys.size(); ++k)
        {
            if (k + 1 == keys.size() && keys[k] == u"\r")
            {
                ASSERT_TRUE(input::KeyClick(menu, VK_RETURN));
                break;
            }
            // Escape: every menu opened closes again, the last first.
            if (k + 1 == keys.size() && keys[k] == u"\x1b")
            {
                for (auto m = open.rbegin(); m != open.rend(); ++m)
                {
                    const HWND closing = *m;
                    ASSERT_TRUE(input::KeyClick(closing, VK_ESCAPE));
                    EXPECT_TRUE(WaitFor(
                        [&] {
                            return input::ShownRemoteWindows(browser, [&](const input::RemoteWindowInfo& w) {
                                       return w.hwnd == closing;
                                   }).empty();
                        },
                        kHangGuardMs));
                }
                break;
            }
            ASSERT_TRUE(input::TypeKeys(menu, keys[k]));
            if (k + 1 < keys.size())
            {
                menu = next();
                ASSERT_NE(menu, nullptr) << "a sub-menu opens";
                EXPECT_TRUE(win::RenderRemoteWindow(menu, artifacts + "view-filter-menu-categories.png"));
            }
        }
    };

    std::size_t from = FileJournal().size();
    ASSERT_NO_FATAL_FAILURE(filterMenu({u"3"}));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser catalog list", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    EXPECT_TRUE(JournalHasPrefix("browser list filter 3 -1", from)) << Text();
    EXPECT_TRUE(JournalHasPrefix("browser catalog list boat.jpg shell.jpg", from)) << Text();
    EXPECT_TRUE(WaitFor([&] { return JournalHasPrefix("browser list shown 0 1 of 2 ", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "view-filter-three-stars.png"));

    from = FileJournal().size();
    ASSERT_NO_FATAL_FAILURE(filterMenu({u"c", u"\r"}));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser catalog list", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    EXPECT_TRUE(JournalHasPrefix("browser list filter 10 0", from)) << Text();
    EXPECT_TRUE(JournalHasPrefix("browser catalog list sea.jpg", from)) << Text();
    EXPECT_FALSE(JournalHasPrefix("browser catalog list sea.jpg ", from)) << "sea.jpg alone\n" << Text();
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "view-filter-category-sea.png"));

    // Opened again, the Category menu has its radio mark on Sea, whose
    // pictures the list shows.
    from = FileJournal().size();
    ASSERT_NO_FATAL_FAILURE(filterMenu({u"c", u"\x1b"}));
    EXPECT_TRUE(JournalHasPrefix("browser menu 8000* 9502", from)) << Text();

    from = FileJournal().size();
    ASSERT_NO_FATAL_FAILURE(filterMenu({u"a"}));
    EXPECT_TRUE(WaitFor([&] { return JournalHasPrefix("browser list shown 0 2 of 3 ", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << "the folder again\n" << Text();
    EXPECT_TRUE(JournalHasPrefix("browser list filter -1 -1", from)) << Text();
    Exit(browser, pid);
}
// Edit > Search with the category tree holding the focus (a click on the
// category "Sea", which holds the sea and the wave): the search pane opens
// kept to that category, "Look in" open; "harbour" then lists the wave
// alone, not the boat, whose caption holds the word too but which is in no
// category.
TEST_F(ViewFilterProgram, theEditMenusSearchFromTheCategoryTreeKeepsTheSearchToTheTreesCategory)
{
    {
        CDBConnectionCore core;
        std::vector<INT64> ids;
        ASSERT_NO_FATAL_FAILURE(MakeTrip(core, {0, 0, 0, 0},
                                         {u"Fishing boats in the harbour at dawn", u"Open sea", u"A shell on the beach",
                                          u"Waves breaking on the harbour wall"},
                                         ids));
        CDBCategoryRootRec sea;
        sea.NAME = u"Sea";
        INT64 top = 0;
        ASSERT_EQ(core.GetCategoryInterface()->AddCategoryRoot(&sea, &top, /*createTop=*/1), DB_OK);
        ASSERT_EQ(core.GetCategoryInterface()->GetCategoryIDByRootID(sea.CAT_ROOTID, top), DB_OK);
        const INT64 inSea[] = {ids[1], ids[3]};
        ASSERT_EQ(core.GetCategoryInterface()->AddAssetsToCategory(top, inSea, 2), DB_OK);
    }
    const pid_t pid = Start({Path("trip/day1")}, Path("trip/day1"));
    HWND browser = Browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser list shown 0 2 of 3 ") || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    HWND tree = nullptr;
    ASSERT_NO_FATAL_FAILURE(FindCategoryTree(browser, pid, tree));
    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    fs::create_directories(artifacts);
    const std::vector<POINT> labels = StableLabels(tree, artifacts + "search-command-category-tree.png", &CategoryLabels);
    ASSERT_FALSE(labels.empty()) << "no category item in the tree";
    std::size_t from = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(tree, labels.front()));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser catalog list", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    ASSERT_TRUE(WaitFor(
        [&] {
            HWND focus = nullptr, active = nullptr;
            return (input::RemoteFocus(browser, &focus, &active) && focus == tree) || !Running(pid);
        },
        kProcessHangGuardMs))
        << "the category tree holds the focus";

    // Edit > Search, by the keys.
    from = FileJournal().size();
    ASSERT_TRUE(input::KeyClick(browser, 'E', input::kAlt));
    const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
        browser, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(menu.hwnd, nullptr) << "the Edit menu opens";
    ASSERT_TRUE(input::TypeKeys(menu.hwnd, u"h"));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("search pane in category ", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    EXPECT_TRUE(JournalHasPrefix("search pane in category Sea", from)) << Text();
    // Shown: the scope is the basic search's lists.
    const input::RemoteWindowInfo listed = input::WaitForRemoteWindow(
        browser,
        [](const input::RemoteWindowInfo& w) {
            return w.id == CSearchBasicDlg::kCategoryLabel && w.text == u"Categories (1):";
        },
        kProcessHangGuardMs);
    ASSERT_NE(listed.hwnd, nullptr) << "the basic search holds the tree's category\n" << Text();
    HWND box = win::GetRemoteDlgItem(browser, CSearchQuickDlg::kText);
    HWND words = box ? win::GetRemoteChildOfClass(box, u"Edit") : nullptr;
    HWND search = win::GetRemoteDlgItem(browser, CSearchControlButtonsDlg::kSearch);
    ASSERT_NE(words, nullptr);
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "search-command-from-category-tree.png"));

    ASSERT_NO_FATAL_FAILURE(TypeWords(browser, pid, words, u"harbour"));
    from = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(search, POINT{10, 8}));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser catalog list", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    const auto lines = FileJournal();
    EXPECT_NE(std::find(lines.begin() + std::ptrdiff_t(from), lines.end(), "browser catalog list wave.jpg"), lines.end())
        << Text();
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "search-command-listed.png"));
    Exit(browser, pid);
}

// A search kept to a folder the catalog does not hold yet, with the fast
// choice off, scans that folder's pictures into the catalog first, then
// finds them: a saved search of the file name "sun" kept to the trip's new
// folder "later" (saved so by an earlier run) is chosen in the pane's bar
// and run.
TEST_F(ViewFilterProgram, aSearchKeptToANewFolderWithTheFastChoiceOffScansItFirstAndFindsItsPictures)
{
    {
        CDBConnectionCore core;
        std::vector<INT64> ids;
        ASSERT_NO_FATAL_FAILURE(MakeTrip(core, {}, {}, ids));
    }
    fs::create_directories(Path("trip/later"));
    MakePicture(Path("trip/later/sun.jpg"), "rgb(240,200,40)");
    MakePicture(Path("trip/later/moon.jpg"), "rgb(90,90,120)");
    SavedSearch later;
    later.fileName = u"sun";
    later.scope = 1;
    later.folders = {W(Path("trip/later"))};
    later.basicOptions = SavedSearch::kBasicSubFolders; // the fast choice (bit 31) off
    const std::string searches = root + "/data/Vor Systems/SavedSearches";
    fs::create_directories(searches);
    ASSERT_TRUE(WriteSavedSearchFile(W(searches + "/Later sun.search"), later));

    const pid_t pid = Start({Path("trip/day1")}, Path("trip/day1"));
    HWND browser = Browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser list shown 0 2 of 3 ") || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    HWND words = nullptr, search = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenSearchPane(browser, pid, words, search));
    HWND names = win::GetRemoteDlgItem(browser, CSavedSearchWnd::kNames);
    ASSERT_NE(names, nullptr);
    ASSERT_TRUE(input::MouseClick(names, POINT{10, 8}));
    const input::RemoteWindowInfo list = input::WaitForRemoteWindow(
        browser, [](const input::RemoteWindowInfo& w) { return w.className == u"ComboLBox"; }, kHangGuardMs);
    ASSERT_NE(list.hwnd, nullptr) << "the list of names opens";
    std::size_t from = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(list.hwnd, POINT{10, 6}));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("saved search loaded Later sun", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    const input::RemoteWindowInfo listed = input::WaitForRemoteWindow(
        browser,
        [](const input::RemoteWindowInfo& w) {
            return w.id == CSearchBasicDlg::kFolderLabel && w.text == u"Folders (1):";
        },
        kProcessHangGuardMs);
    ASSERT_NE(listed.hwnd, nullptr) << "the basic search holds the saved folder\n" << Text();
    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    fs::create_directories(artifacts);
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "search-prescan-kept-to-folder.png"));

    // Search: the pre-scan takes the new folder's two pictures into the
    // catalog, then the search lists the one named so.
    from = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(search, POINT{10, 8}));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("search pre-scan done", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    EXPECT_TRUE(JournalHasPrefix("search pre-scan 1 folders", from)) << Text();
    EXPECT_TRUE(JournalHasPrefix("search pre-scan shows " + Path("trip/later"), from))
        << "the folder's pictures were not in the catalog\n"
        << Text();
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser catalog list", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    const auto lines = FileJournal();
    EXPECT_NE(std::find(lines.begin() + std::ptrdiff_t(from), lines.end(), "browser catalog list sun.jpg"), lines.end())
        << Text();
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "search-prescan-listed.png"));
    Exit(browser, pid);
}

// Edit > Search with the file list holding the focus keeps the search to
// the folders chosen in the list: the trip shown, day2 chosen (a click on
// day1, then End), a file name searched lists day2's picture of that name.
TEST_F(ViewFilterProgram, theEditMenusSearchFromTheFileListKeepsTheSearchToTheFoldersChosenThere)
{
    {
        CDBConnectionCore core;
        std::vector<INT64> ids;
        ASSERT_NO_FATAL_FAILURE(MakeTrip(core, {}, {}, ids));
    }
    const pid_t pid = Start({Path("trip")}, Path("trip"));
    HWND browser = Browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser list shown ") || !Running(pid); }, kProcessHangGuardMs))
        << Text();
    HWND list = win::GetRemoteChildOfClass(browser, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    // day1 sits at the list's top left.
    ASSERT_TRUE(input::MouseClick(list, POINT{40, 40}));
    ASSERT_TRUE(input::KeyClick(list, VK_END));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser list shown 0 1 of 2 focus 1") || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();

    std::size_t from = FileJournal().size();
    ASSERT_TRUE(input::KeyClick(browser, 'E', input::kAlt));
    const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
        browser, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(menu.hwnd, nullptr) << "the Edit menu opens";
    ASSERT_TRUE(input::TypeKeys(menu.hwnd, u"h"));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("search pane prepared 4", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    const input::RemoteWindowInfo listed = input::WaitForRemoteWindow(
        browser,
        [](const input::RemoteWindowInfo& w) {
            return w.id == CSearchBasicDlg::kFolderLabel && w.text == u"Folders (1):";
        },
        kProcessHangGuardMs);
    ASSERT_NE(listed.hwnd, nullptr) << "the basic search holds the list's folder\n" << Text();
    HWND nameBox = win::GetRemoteDlgItem(browser, CSearchQuickDlg::kFileName);
    HWND name = nameBox ? win::GetRemoteChildOfClass(nameBox, u"Edit") : nullptr;
    HWND search = win::GetRemoteDlgItem(browser, CSearchControlButtonsDlg::kSearch);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(search, nullptr);
    ASSERT_NO_FATAL_FAILURE(TypeWords(browser, pid, name, u"wave"));
    from = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(search, POINT{10, 8}));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser catalog list", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    const auto lines = FileJournal();
    EXPECT_NE(std::find(lines.begin() + std::ptrdiff_t(from), lines.end(), "browser catalog list wave.jpg"), lines.end())
        << Text();
    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    fs::create_directories(artifacts);
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "search-command-from-file-list.png"));
    Exit(browser, pid);
}

// A saved search kept to a folder the catalog does not hold yet, its fast
// choice off, marked in the category tree: the folder pre-scan takes the
// folder's pictures into the catalog first, and the search then lists the
// one it names.
TEST_F(ViewFilterProgram, aSavedSearchMarkedInTheCategoryTreeScansItsNewFolderFirstAndFindsItsPicture)
{
    {
        CDBConnectionCore core;
        std::vector<INT64> ids;
        ASSERT_NO_FATAL_FAILURE(MakeTrip(core, {3, 4, 0, 5}, {}, ids)); // the boat at 3 stars
    }
    fs::create_directories(Path("trip/later"));
    MakePicture(Path("trip/later/sun.jpg"), "rgb(240,200,40)");
    MakePicture(Path("trip/later/moon.jpg"), "rgb(90,90,120)");
    SavedSearch later;
    later.fileName = u"sun";
    later.scope = 1;
    later.folders = {W(Path("trip/later"))};
    later.basicOptions = SavedSearch::kBasicSubFolders; // the fast choice (bit 31) off
    const std::string searches = root + "/data/Vor Systems/SavedSearches";
    fs::create_directories(searches);
    ASSERT_TRUE(WriteSavedSearchFile(W(searches + "/Later sun.search"), later));

    const pid_t pid = Start({Path("trip/day1")}, Path("trip/day1"));
    HWND browser = Browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser list shown 0 2 of 3 ") || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    HWND tree = nullptr;
    ASSERT_NO_FATAL_FAILURE(FindCategoryTree(browser, pid, tree));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser viewer ready") || !Running(pid); }, kProcessHangGuardMs))
        << Text();
    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    fs::create_directories(artifacts);
    const std::size_t from = FileJournal().size();
    ASSERT_NO_FATAL_FAILURE(MarkTheSavedSearch(tree, pid, artifacts + "view-filter-saved-search-prescan-tree.png",
                                               "browser catalog list sun.jpg"));
    EXPECT_TRUE(JournalHasPrefix("search pre-scan 1 folders", from)) << Text();
    EXPECT_TRUE(JournalHasPrefix("search pre-scan shows " + Path("trip/later"), from))
        << "the folder's pictures were not scanned\n"
        << Text();
    EXPECT_TRUE(JournalHasPrefix("search pre-scan done", from)) << Text();
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "view-filter-saved-search-prescan-listed.png"));
    Exit(browser, pid);
}

// The basic search's folder options (the button beside "Folders"): a
// search kept to a folder the catalog does not hold finds nothing while
// the fast choice is ticked; unticked in the button's list, the next search
// scans the folder first and lists its picture of that name.
TEST_F(ViewFilterProgram, theFastChoiceUntickedInTheFolderOptionsScansANewFolderBeforeTheSearch)
{
    {
        CDBConnectionCore core;
        std::vector<INT64> ids;
        ASSERT_NO_FATAL_FAILURE(MakeTrip(core, {}, {}, ids));
    }
    fs::create_directories(Path("trip/later"));
    MakePicture(Path("trip/later/sun.jpg"), "rgb(240,200,40)");
    MakePicture(Path("trip/later/moon.jpg"), "rgb(90,90,120)");
    const pid_t pid = Start({Path("trip")}, Path("trip"));
    HWND browser = Browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser list shown ") || !Running(pid); }, kProcessHangGuardMs))
        << Text();
    HWND list = win::GetRemoteChildOfClass(browser, u"VorGroupingList");
    ASSERT_NE(list, nullptr);
    // day1 sits at the list's top left; End goes to later, the last folder.
    std::size_t from = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(list, POINT{40, 40}));
    ASSERT_TRUE(input::KeyClick(list, VK_END));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser list shown 0 2 of 3 focus 2", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();

    // Edit > Search from the list: the search kept to later.
    from = FileJournal().size();
    ASSERT_TRUE(input::KeyClick(browser, 'E', input::kAlt));
    const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
        browser, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; }, kHangGuardMs);
    ASSERT_NE(menu.hwnd, nullptr) << "the Edit menu opens";
    ASSERT_TRUE(input::TypeKeys(menu.hwnd, u"h"));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("search pane prepared 4", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    ASSERT_NE(input::WaitForRemoteWindow(
                  browser,
                  [](const input::RemoteWindowInfo& w) {
                      return w.id == CSearchBasicDlg::kFolderLabel && w.text == u"Folders (1):";
                  },
                  kProcessHangGuardMs)
                  .hwnd,
              nullptr)
        << "the basic search holds the list's folder\n"
        << Text();
    HWND nameBox = win::GetRemoteDlgItem(browser, CSearchQuickDlg::kFileName);
    HWND name = nameBox ? win::GetRemoteChildOfClass(nameBox, u"Edit") : nullptr;
    HWND search = win::GetRemoteDlgItem(browser, CSearchControlButtonsDlg::kSearch);
    HWND folderOptions = win::GetRemoteDlgItem(browser, CSearchBasicDlg::kFolderOptions);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(search, nullptr);
    ASSERT_NE(folderOptions, nullptr);
    ASSERT_NO_FATAL_FAILURE(TypeWords(browser, pid, name, u"sun"));

    // The fast choice ticked: only what the catalog holds, which is nothing of later's.
    from = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(search, POINT{10, 8}));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser catalog list", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    {
        const auto lines = FileJournal();
        EXPECT_NE(std::find(lines.begin() + std::ptrdiff_t(from), lines.end(), "browser catalog list"), lines.end())
            << "nothing found while the catalog does not hold the folder\n"
            << Text();
        EXPECT_FALSE(JournalHasPrefix("search pre-scan", from)) << Text();
    }

    // The folder options open beside their button: the second tick (fast
    // search) clicked off, Escape closes the list keeping it.
    ASSERT_NE(input::WaitForRemoteWindow(
                  browser,
                  [](const input::RemoteWindowInfo& w) { return w.id == CSearchControlButtonsDlg::kSearch && w.enabled; },
                  kProcessHangGuardMs)
                  .hwnd,
              nullptr)
        << "Search is usable again";
    ASSERT_TRUE(input::MouseClick(folderOptions, POINT{6, 6}));
    const input::RemoteWindowInfo choices = input::WaitForRemoteWindow(
        browser,
        [](const input::RemoteWindowInfo& w) {
            return w.className == u"SysListView32" && w.id == int(CChoiceWindow::kListId);
        },
        kHangGuardMs);
    ASSERT_NE(choices.hwnd, nullptr) << "the folder options open\n" << Text();
    const std::string artifacts = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/";
    fs::create_directories(artifacts);
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "search-folder-options-open.png"));
    const int rowHeight = (choices.client.bottom - choices.client.top) / 2;
    ASSERT_GT(rowHeight, 0);
    ASSERT_TRUE(input::MouseClick(choices.hwnd, POINT{10, rowHeight + rowHeight / 2}));
    ASSERT_TRUE(input::KeyClick(choices.hwnd, VK_ESCAPE));
    ASSERT_TRUE(WaitFor(
        [&] {
            return input::ShownRemoteWindows(browser, [](const input::RemoteWindowInfo& w) {
                       return w.className == u"SysListView32" && w.id == int(CChoiceWindow::kListId);
                   }).empty() ||
                   !Running(pid);
        },
        kProcessHangGuardMs))
        << "Escape closes the list";

    // Search again: the pre-scan takes later's pictures in, the search lists the sun.
    from = FileJournal().size();
    ASSERT_TRUE(input::MouseClick(search, POINT{10, 8}));
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("search pre-scan done", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    EXPECT_TRUE(JournalHasPrefix("search pre-scan 1 folders", from)) << Text();
    ASSERT_TRUE(WaitFor([&] { return JournalHasPrefix("browser catalog list sun.jpg", from) || !Running(pid); },
                        kProcessHangGuardMs))
        << Text();
    EXPECT_TRUE(win::RenderRemoteWindow(browser, artifacts + "search-folder-options-listed.png"));
    Exit(browser, pid);
    // The choice is kept for the next start.
    EXPECT_EQ(Stored("SearchFastDBSearch"), "4|00000000") << "stored off";
}

} // namespace viewfilterprogramtest
