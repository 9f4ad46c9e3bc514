// The built Lumio12 on a folder: the browser docks the category pane, whose
// tree shows the catalog's headings as coloured bands (rendered to
// test-artifacts/category-pane-program.png).
#include "ShellTestSupport.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/CategoryInterface.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/TableManager.h"
#include "Platform/windows/InputHarness.h"
#include "Platform/windows/RemoteWindows.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/TestHarness.h"
#include "Products/Lumio/app/Frames.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace category_pane_program_test {

using namespace shelltest;

namespace
{
constexpr int kCategoriesPane = 2002;
// The pane's easy-select strip: its id and width.
constexpr int kStripId = 1;
constexpr int kStripWidth = 20;
constexpr int kNameEdit = 3536;
constexpr int kNewRootRadio = 3578;
// Cameras' JPEGs of everyday size.
const char* const kHarbourJpeg = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg";
const char* const kStreetJpeg =
    "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/geodegrees_as_string.jpg";

class ACategoryPaneInTheProgram : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Set("LUMIO_TEST_HOOKS", "1");
        program = ProgramFolder("program");
        Put("pics/note.txt", "a file");
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
    }
    // The browser on pics, and the tree of its category pane.
    void Start(pid_t& first, HWND& window, HWND& tree)
    {
        first = Launch(program, {Path("pics")});
        ASSERT_TRUE(WaitFor(
            [&] {
                return (window = FindWindowW(LUMIO_BROWSER_CLASS, u"pics - Lumio")) != nullptr || !Running(first);
            },
            kProcessHangGuardMs));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(WaitFor(
            [&] {
                HWND pane = win::GetRemoteDlgItem(window, kCategoriesPane);
                tree = pane ? win::GetRemoteChildOfClass(pane, u"SysTreeView32") : nullptr;
                return tree != nullptr || !Running(first);
            },
            kProcessHangGuardMs))
            << "no category tree in the pane";
        ASSERT_NE(tree, nullptr);
    }
    // The right end of the first heading's band (the categories'), at its
    // middle, once the tree has painted it.
    void HeadingBandEnd(HWND tree, POINT& end)
    {
        const std::string png = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/category-heading-program.png";
        win::test::Image shot;
        int top = -1, bottom = -1;
        // The same band in two renders one after the other: a tree still
        // filling in (a restored expansion, fetched fields, a scroll bar
        // coming) moves its buttons after the first.
        int seen[3] = {-1, -1, -1};
        ASSERT_TRUE(WaitFor(
            [&] {
                if (!win::RenderRemoteWindow(tree, png))
                    return false;
                shot = win::test::LoadPng(png);
                top = bottom = -1;
                for (int y = 0; y < shot.height && bottom < 0; ++y)
                {
                    const bool band = shot.At(shot.width / 3, y) != RGB(255, 255, 255);
                    if (band && top < 0)
                        top = y;
                    else if (!band && top >= 0)
                        bottom = y;
                }
                const bool same = seen[0] == shot.width && seen[1] == top && seen[2] == bottom;
                seen[0] = shot.width, seen[1] = top, seen[2] = bottom;
                return bottom > top && same;
            },
            kProcessHangGuardMs))
            << "no heading band in " << png;
        end = POINT{shot.width, (top + bottom) / 2};
    }
    // The window `pick` chooses once the pointer clicks, or rests on, the
    // first heading's button whose left edge is `fromEnd` pixels from the
    // row's end, `width` wide. A pointer the tree's late layout left beside
    // the button gets nothing: the band is found again and the button tried
    // once more, three times at most.
    win::test::input::RemoteWindowInfo AtHeadingButton(
        HWND window, HWND tree, int fromEnd, int width, bool click,
        const std::function<bool(const win::test::input::RemoteWindowInfo&)>& pick)
    {
        namespace input = win::test::input;
        input::RemoteWindowInfo found{};
        for (int attempt = 0; attempt < 3 && !found.hwnd; ++attempt)
        {
            POINT end{};
            HeadingBandEnd(tree, end);
            if (HasFatalFailure())
                return found;
            const POINT button{end.x - fromEnd + width / 2, end.y};
            if (click)
                EXPECT_TRUE(input::MouseClick(tree, button));
            else
            {
                EXPECT_TRUE(input::MouseMoveTo(tree, POINT{20, end.y + 60}));
                EXPECT_TRUE(input::MouseMoveTo(tree, button));
            }
            found = input::WaitForRemoteWindow(window, pick, 20000);
        }
        return found;
    }
    // The categories heading's new-category button (its left edge 24 pixels
    // from the row's end, 22 wide, centred on the first heading's band)
    // opens the create dialog; the name typed there and Enter make the category.
    void MakeCategory(HWND window, const std::u16string& typed, const std::string& dialogPng)
    {
        HWND pane = win::GetRemoteDlgItem(window, kCategoriesPane);
        ASSERT_NE(pane, nullptr);
        HWND tree = win::GetRemoteChildOfClass(pane, u"SysTreeView32");
        ASSERT_NE(tree, nullptr);
        namespace input = win::test::input;
        const input::RemoteWindowInfo dialog = AtHeadingButton(
            window, tree, 24, 22, /*click=*/true, [](const input::RemoteWindowInfo& w) { return w.text == u"New Category"; });
        if (HasFatalFailure())
            return;
        ASSERT_NE(dialog.hwnd, nullptr) << "no create dialog";
        HWND name = win::GetRemoteDlgItem(dialog.hwnd, kNameEdit);
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(WaitFor([&] { return TextOf(name) == u"New Category"; }, kProcessHangGuardMs))
            << "the default name";
        ASSERT_TRUE(input::TypeKeys(name, typed));
        ASSERT_TRUE(WaitFor([&] { return TextOf(name) == typed; }, kProcessHangGuardMs))
            << "the typed name replaces the selected default";
        // A new top-level category, whatever item the tree's caret is on.
        HWND topLevel = win::GetRemoteDlgItem(dialog.hwnd, kNewRootRadio);
        ASSERT_NE(topLevel, nullptr);
        ASSERT_TRUE(input::MouseClick(topLevel, POINT{4, 4}));
        if (!dialogPng.empty())
            EXPECT_TRUE(win::RenderRemoteWindow(dialog.hwnd, dialogPng));
        ASSERT_TRUE(input::KeyClick(name, VK_RETURN));
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog.hwnd); }, kProcessHangGuardMs)) << "the dialog stays open";
    }
    static std::u16string TextOf(HWND hwnd)
    {
        WCHAR typed[64] = {};
        GetWindowTextW(hwnd, typed, 64);
        return typed;
    }
    void Kill(pid_t first)
    {
        EXPECT_NE(ExitFromTray(first), -1);
        EXPECT_EQ(CrashDetected(), 0u);
    }
    std::string CatalogFolder() const { return root + "/data/Vor Systems/Catalogs/120/Default"; }
    std::string program;
};

// The box of the pixels in `within` that differ from `background`, as
// rendered (none: right below left).
RECT InkBox(const win::test::Image& shot, const RECT& within, COLORREF background)
{
    RECT box{within.right, within.bottom, within.left - 1, within.top - 1};
    for (int y = within.top; y < within.bottom && y < shot.height; ++y)
        for (int x = within.left; x < within.right && x < shot.width; ++x)
            if (shot.At(x, y) != background)
            {
                box.left = std::min(box.left, LONG(x));
                box.top = std::min(box.top, LONG(y));
                box.right = std::max(box.right, LONG(x));
                box.bottom = std::max(box.bottom, LONG(y));
            }
    return box;
}

// The middle of the pixels in `within` that differ from `background`, as
// rendered (no such pixel: {-1, -1}).
POINT MiddleOfInk(const win::test::Image& shot, const RECT& within, COLORREF background)
{
    const RECT box = InkBox(shot, within, background);
    if (box.right < box.left)
        return POINT{-1, -1};
    return POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
}
// The tops of the rows whose stretch from the middle to `rightMargin` pixels
// before the right edge is one colour other than the tree's white: the
// headings' bands.
std::vector<int> BandTops(const win::test::Image& shot, int rightMargin)
{
    std::vector<int> tops;
    bool inBand = false;
    for (int y = 0; y < shot.height; ++y)
    {
        const COLORREF c = shot.At(shot.width / 2, y);
        bool uniform = c != RGB(255, 255, 255);
        for (int x = shot.width / 2; uniform && x < shot.width - rightMargin; x += 4)
            uniform = shot.At(x, y) == c;
        if (uniform && !inBand)
            tops.push_back(y);
        inBand = uniform;
    }
    return tops;
}
} // namespace

TEST_F(ACategoryPaneInTheProgram, isDockedInTheBrowserWithItsHeadings)
{
    pid_t first = 0;
    HWND window = nullptr, tree = nullptr;
    Start(first, window, tree);
    if (HasFatalFailure())
        return;
    WCHAR text[64] = {};
    GetWindowTextW(tree, text, 64);
    EXPECT_EQ(std::u16string(text), u"Categories");
    // Four headings (categories, ratings, metadata, special items): rows
    // whose middle stretch is one colour that is not the tree's white.
    const std::string png = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/category-pane-program.png";
    int bands = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            if (!win::RenderRemoteWindow(tree, png))
                return false;
            const win::test::Image shot = win::test::LoadPng(png);
            if (shot.width < 120 || shot.height < 60)
                return false;
            bands = int(BandTops(shot, /*rightMargin=*/8).size());
            return bands >= 4;
        },
        kProcessHangGuardMs))
        << bands << " bands in " << png;

    // Command 2083 opens the create dialog; the name typed there becomes a
    // new category root in the catalog.
    MakeCategory(window, u"Harbour walks",
                 std::string(LUMIO_BINARY_DIR) + "/test-artifacts/category-create-program.png");
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(win::RenderRemoteWindow(tree, png));

    Kill(first);
    // The catalog the program kept holds the new root.
    CDBConnectionCore core;
    ASSERT_EQ(core.Connect(W(root + "/data/Vor Systems/Catalogs/120/Default").c_str(), CDBConnectionCore::ACCESS_READ_ONLY),
              DB_OK);
    CollectionClass<CDBCategoryRootRec> roots;
    ASSERT_EQ(core.GetCategoryInterface()->GetCategoryRootList(&roots), DB_OK);
    std::vector<std::u16string> names;
    for (const CDBCategoryRootRec* r : roots.Items())
        names.emplace_back(r->NAME.GetString());
    EXPECT_NE(std::find(names.begin(), names.end(), u"Harbour walks"), names.end());
}

// The top of the second heading's band (the ratings') in a render of the
// tree; -1 when there is none. Left of the headings' buttons: an item's
// highlight is narrower.
int SecondBandTop(const win::test::Image& shot)
{
    const std::vector<int> tops = BandTops(shot, /*rightMargin=*/60);
    return tops.size() >= 2 ? tops[1] : -1;
}

// The pointer resting on the categories heading's new-category button
// shows its tip, and on the drop-down button beside it that one's.
TEST_F(ACategoryPaneInTheProgram, theHeadingButtonsShowTheirTips)
{
    pid_t first = 0;
    HWND window = nullptr, tree = nullptr;
    Start(first, window, tree);
    if (HasFatalFailure())
        return;
    namespace input = win::test::input;
    struct Case
    {
        int fromEnd; // the button's left edge from the row's end, and its width
        int width;
        std::u16string tip;
    };
    const Case cases[] = {{24, 22, u"New Category..."}, {55, 29, u"Options"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(win32::Utf16ToUtf8(c.tip));
        const input::RemoteWindowInfo tip =
            AtHeadingButton(window, tree, c.fromEnd, c.width, /*click=*/false, [&](const input::RemoteWindowInfo& w) {
                return w.className == u"tooltips_class32" && w.text == c.tip;
            });
        if (HasFatalFailure())
            return;
        EXPECT_NE(tip.hwnd, nullptr) << "no tip";
    }
    Kill(first);
}

// A second browser of the program (File > New Window), in front of the
// first, shows the same categories; a category made in its pane reaches the
// first browser's pane through the catalog's change notice: there too the
// ratings heading stands one item row lower.
TEST_F(ACategoryPaneInTheProgram, aCategoryMadeInOneBrowserShowsInTheOthersPane)
{
    pid_t first = 0;
    HWND window = nullptr, tree = nullptr;
    Start(first, window, tree);
    if (HasFatalFailure())
        return;
    namespace input = win::test::input;
    ASSERT_TRUE(input::KeyClick(tree, 'F', input::kAlt));
    ASSERT_TRUE(input::KeyClick(tree, 'N'));
    const input::RemoteWindowInfo second = input::WaitForRemoteWindow(window, [&](const input::RemoteWindowInfo& w) {
        return w.className == LUMIO_BROWSER_CLASS && w.hwnd != window && !w.parent;
    });
    ASSERT_NE(second.hwnd, nullptr) << "no second browser";
    HWND secondTree = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            HWND pane = win::GetRemoteDlgItem(second.hwnd, kCategoriesPane);
            secondTree = pane ? win::GetRemoteChildOfClass(pane, u"SysTreeView32") : nullptr;
            return secondTree != nullptr;
        },
        kProcessHangGuardMs))
        << "no category tree in the second browser";
    const std::string firstPng = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/category-first-browser.png";
    const std::string secondPng = std::string(LUMIO_BINARY_DIR) + "/test-artifacts/category-second-browser.png";
    const auto ratingsTop = [](HWND of, const std::string& png) {
        return win::RenderRemoteWindow(of, png) ? SecondBandTop(win::test::LoadPng(png)) : -1;
    };
    int before = -1;
    ASSERT_TRUE(WaitFor([&] { return (before = ratingsTop(secondTree, secondPng)) > 0; }, kProcessHangGuardMs))
        << "no ratings heading in " << secondPng;
    ASSERT_EQ(ratingsTop(tree, firstPng), before) << "the two panes alike";

    MakeCategory(second.hwnd, u"Harbour walks", "");
    if (HasFatalFailure())
        return;
    // One item row lower in the pane that made it...
    int row = -1;
    ASSERT_TRUE(WaitFor([&] { return (row = ratingsTop(secondTree, secondPng) - before) > 0; }, kProcessHangGuardMs))
        << secondPng;
    EXPECT_GT(row, 8);
    // ...and in the other.
    int moved = 0;
    EXPECT_TRUE(WaitFor([&] { return (moved = ratingsTop(tree, firstPng) - before) == row; }, kProcessHangGuardMs))
        << "the first browser's ratings heading moved by " << moved << " (one row: " << row << ") in " << firstPng;
    Kill(first);
}

// A category made in the pane and dragged from it onto a JPEG of the list
// (a file the catalog does not hold yet) is that file's in the catalog the
// program kept, as a second connection reads it after the program ended.
// The browser on pics holding a camera's JPEG (the decoders beside the
// program, as an installation holds them: the list shows pictures it can
// read), with a category "Harbour walks" made through the create dialog;
// then where that category's label stands in the tree (selected, as made)
// and the middle of the JPEG's cell in the list.
struct ListedJpeg
{
    pid_t first = 0;
    HWND window = nullptr, tree = nullptr, list = nullptr;
    POINT label{-1, -1}; // in the tree
    POINT cell{-1, -1};  // in the list: harbour.jpg's
    RECT ink{};          // what the list drew of its pictures
};

class ACategoryPaneOverAJpeg : public ACategoryPaneInTheProgram
{
protected:
    // With `street`, a second JPEG stands beside harbour.jpg (after it by name).
    void Open(ListedJpeg& at, const std::string& name, bool street = false)
    {
        LinkInstalledPlugIns(program);
        fs::copy_file(kHarbourJpeg, Path("pics/harbour.jpg"));
        if (street)
            fs::copy_file(kStreetJpeg, Path("pics/street.jpg"));
        Start(at.first, at.window, at.tree);
        if (HasFatalFailure())
            return;
        idleUpdatesBeforeCategory = IdleUpdates();
        MakeCategory(at.window, u"Harbour walks", "");
        if (HasFatalFailure())
            return;
        treePng = Artifact(name + "-tree.png");
        listPng = Artifact(name + "-list.png");
        // The new category shows selected: its label in the selection colour.
        at.label = SelectedLabel(at.tree);
        if (HasFatalFailure())
            return;
        // The JPEG's cell: the middle of what the list draws on its background.
        ASSERT_TRUE(WaitFor(
            [&] {
                at.list = win::GetRemoteChildOfClass(at.window, u"VorGroupingList");
                if (!at.list || !win::RenderRemoteWindow(at.list, listPng))
                    return false;
                const win::test::Image shot = win::test::LoadPng(listPng);
                if (shot.width < 100 || shot.height < 100)
                    return false;
                at.ink = InkBox(shot, RECT{0, 0, shot.width - 20, shot.height - 20},
                                shot.At(shot.width - 3, shot.height - 3));
                if (at.ink.right < at.ink.left)
                    return false;
                // Two cells side by side: the first one's middle is a quarter in.
                const LONG width = at.ink.right - at.ink.left;
                at.cell = POINT{at.ink.left + (street ? width / 4 : width / 2), (at.ink.top + at.ink.bottom) / 2};
                return !street || width > 2 * (at.ink.bottom - at.ink.top) * 3 / 4;
            },
            kProcessHangGuardMs))
            << "nothing drawn in " << listPng;
    }
    // Where the label of the tree's selected item starts (its left end, a
    // little below its top), once the tree draws one.
    POINT SelectedLabel(HWND tree)
    {
        POINT label{-1, -1};
        EXPECT_TRUE(WaitFor(
            [&] {
                if (!win::RenderRemoteWindow(tree, treePng))
                    return false;
                const win::test::Image shot = win::test::LoadPng(treePng);
                // A block of 8 x 4 pixels in that colour (a text's edge may take it too).
                auto selected = [&](int x, int y) {
                    const COLORREF c = shot.At(x, y);
                    if (c != GetSysColor(COLOR_HIGHLIGHT) && c != GetSysColor(COLOR_3DFACE))
                        return false;
                    for (int dy = 0; dy < 4; ++dy)
                        for (int dx = 0; dx < 8; ++dx)
                            if (shot.At(x + dx, y + dy) != c)
                                return false;
                    return true;
                };
                for (int y = 0; y + 4 < shot.height && label.x < 0; ++y)
                    for (int x = 0; x + 8 < shot.width / 2; ++x)
                        if (selected(x, y))
                        {
                            label = POINT{x, y + 6};
                            break;
                        }
                return label.x >= 0;
            },
            kProcessHangGuardMs))
            << "no selected category in " << treePng;
        return label;
    }
    // The category dragged from its label onto harbour.jpg's cell.
    static void DragOntoHarbour(const ListedJpeg& at)
    {
        RECT inTree{}, inList{};
        ASSERT_TRUE(win::GetRemoteWindowRect(at.tree, &inTree));
        ASSERT_TRUE(win::GetRemoteWindowRect(at.list, &inList));
        const POINT from{at.label.x + 4, at.label.y};
        const POINT to{inList.left + at.cell.x - inTree.left, inList.top + at.cell.y - inTree.top};
        ASSERT_TRUE(win::test::input::MouseDrag(at.tree, from, to, win::test::Button::Left, 8));
    }
    // "Quay" made below "Harbour walks" from the pane's menu (New Category,
    // c); then where its label stands (selected, as made).
    void MakeQuay(ListedJpeg& at)
    {
        namespace input = win::test::input;
        const POINT harbour = at.label;
        ASSERT_TRUE(input::MouseClick(at.tree, POINT{harbour.x + 24, harbour.y}, win::test::Button::Right));
        const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
            at.window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
        ASSERT_NE(menu.hwnd, nullptr) << "no context menu";
        ASSERT_TRUE(input::TypeKeys(menu.hwnd, u"c"));
        const input::RemoteWindowInfo dialog = input::WaitForRemoteWindow(
            at.window, [](const input::RemoteWindowInfo& w) { return w.text == u"New Category"; });
        ASSERT_NE(dialog.hwnd, nullptr) << "no create dialog";
        HWND name = win::GetRemoteDlgItem(dialog.hwnd, kNameEdit);
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(WaitFor([&] { return TextOf(name) == u"New Category"; }, kProcessHangGuardMs));
        ASSERT_TRUE(input::TypeKeys(name, u"Quay"));
        ASSERT_TRUE(WaitFor([&] { return TextOf(name) == u"Quay"; }, kProcessHangGuardMs));
        ASSERT_TRUE(input::KeyClick(name, VK_RETURN));
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog.hwnd); }, kProcessHangGuardMs)) << "the dialog stays open";
        at.label = SelectedLabel(at.tree);
        if (HasFatalFailure())
            return;
        EXPECT_GT(at.label.x, harbour.x) << "Quay stands below Harbour walks";
    }
    static std::string Artifact(const std::string& name)
    {
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/category-" + name;
    }
    // The files the catalog the program kept joins to the category (a root,
    // "Harbour walks" unless named), read by a connection of the test's own
    // after the program ended.
    std::vector<std::u16string> FilesOfTheCategory(const std::u16string& category = u"Harbour walks")
    {
        std::vector<std::u16string> files;
        CDBConnectionCore core;
        EXPECT_EQ(core.Connect(W(CatalogFolder()).c_str(), CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
        CollectionClass<CDBCategoryRootRec> roots;
        EXPECT_EQ(core.GetCategoryInterface()->GetCategoryRootList(&roots), DB_OK);
        INT64 harbour = 0;
        for (const CDBCategoryRootRec* r : roots.Items())
            if (std::u16string(r->NAME.GetString()) == category)
                EXPECT_EQ(core.GetCategoryInterface()->GetCategoryIDByRootID(r->CAT_ROOTID, harbour), DB_OK);
        EXPECT_GT(harbour, 0) << "no category made";
        CollectionClass<CDBJoinCategoryAssetRec> joins;
        if (harbour > 0)
            EXPECT_EQ(core.GetCategoryInterface()->GetCategoryAssetJoinList(harbour, 0, 0, &joins), DB_OK);
        for (const CDBJoinCategoryAssetRec* join : joins.Items())
        {
            CDBAssetRec asset;
            const DWORD mask[2] = {ASSET_NAME, 0};
            EXPECT_EQ(core.GetTableManager()->GetAssetTable()->GetRecordByID(join->ASSET_ID, mask, CDBIDVector(), asset, 1),
                      DB_OK);
            files.emplace_back(asset.NAME.GetString());
        }
        return files;
    }
    POINT SecondBox(const ListedJpeg& at) { return Box(at, 1); }
    // The middle of the state-image box `index` (from 0) in the tree: the
    // categories' boxes stand one below the other in name order (Events,
    // Harbour walks, Other, People, Places).
    POINT Box(const ListedJpeg& at, size_t index)
    {
        EXPECT_TRUE(win::RenderRemoteWindow(at.tree, treePng));
        const win::test::Image shot = win::test::LoadPng(treePng);
        const COLORREF frame = RGB(0x70, 0x70, 0x70);
        int column = -1, firstTop = -1;
        for (int y = 0; y < shot.height && column < 0; ++y)
            for (int x = 0; x < shot.width / 3; ++x)
                if (shot.At(x, y) == frame && shot.At(x + 6, y) == frame)
                {
                    column = x + 6; // along the first box's top edge
                    firstTop = y;
                    break;
                }
        EXPECT_GE(column, 0) << "no box in " << treePng;
        std::vector<int> tops;
        for (int y = firstTop; column >= 0 && y < shot.height && tops.size() < 3; ++y)
            if (shot.At(column, y) == frame && shot.At(column, y - 1) != frame && shot.At(column, y + 3) != frame)
                tops.push_back(y);
        if (tops.size() < 2)
        {
            ADD_FAILURE() << "no second box in " << treePng;
            return POINT{-1, -1};
        }
        // The rows are one item high: the boxes as far apart as the first two.
        return POINT{column, tops[0] + static_cast<int>(index) * (tops[1] - tops[0]) + 6};
    }
    // Whether the box shows the green tick (white inside a grey frame without).
    static bool Ticked(const win::test::Image& shot, POINT box)
    {
        int green = 0;
        for (int y = box.y - 8; y <= box.y + 8; ++y)
            for (int x = box.x - 8; x <= box.x + 8; ++x)
                if (const COLORREF c = shot.At(x, y); GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 40)
                    ++green;
        return green > 6;
    }
    bool TreeTicked(const ListedJpeg& at, POINT box)
    {
        return win::RenderRemoteWindow(at.tree, treePng) && Ticked(win::test::LoadPng(treePng), box);
    }
    // Open, then harbour.jpg selected in the list, and the box of its category.
    void OpenWithTheJpegSelected(ListedJpeg& at, const std::string& name, POINT& box)
    {
        Open(at, name);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(win::test::input::MouseClick(at.list, at.cell));
        box = SecondBox(at);
    }
    // Edit (Alt+E), its categories (g: opened from the keyboard, its first
    // item lit), then `steps` presses of Up (Down when negative) and Enter.
    void ChooseFromTheEditMenusCategories(const ListedJpeg& at, int steps)
    {
        namespace input = win::test::input;
        ASSERT_TRUE(input::KeyClick(at.list, 'E', input::kAlt));
        const input::RemoteWindowInfo edit = input::WaitForRemoteWindow(
            at.window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768" && w.visible; });
        ASSERT_NE(edit.hwnd, nullptr) << "no Edit menu";
        ASSERT_TRUE(input::TypeKeys(edit.hwnd, u"g"));
        const input::RemoteWindowInfo categories =
            input::WaitForRemoteWindow(at.window, [&](const input::RemoteWindowInfo& w) {
                return w.className == u"#32768" && w.visible && w.hwnd != edit.hwnd;
            });
        ASSERT_NE(categories.hwnd, nullptr) << "no categories menu";
        for (int i = 0; i < std::abs(steps); ++i)
            ASSERT_TRUE(input::KeyClick(categories.hwnd, steps > 0 ? VK_UP : VK_DOWN));
        ASSERT_TRUE(input::KeyClick(categories.hwnd, VK_RETURN));
    }
    // The browser's idle updates so far (each follows the categories'
    // changes: the shortcuts are bound again there).
    size_t IdleUpdates() const
    {
        const std::vector<std::string> lines = FileJournal();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), std::string("browser idle update")));
    }
    std::string treePng, listPng;
    size_t idleUpdatesBeforeCategory = 0;
};

// A category made in the pane and dragged from it onto a JPEG of the list
// (a file the catalog does not hold yet) is that file's in the catalog the
// program kept.
TEST_F(ACategoryPaneOverAJpeg, aCategoryDraggedOntoTheJpegIsStoredForIt)
{
    ListedJpeg at;
    Open(at, "drag");
    if (HasFatalFailure())
        return;
    RECT inTree{}, inList{};
    ASSERT_TRUE(win::GetRemoteWindowRect(at.tree, &inTree));
    ASSERT_TRUE(win::GetRemoteWindowRect(at.list, &inList));
    const POINT from{at.label.x + 4, at.label.y};
    const POINT to{inList.left + at.cell.x - inTree.left, inList.top + at.cell.y - inTree.top};
    namespace input = win::test::input;
    ASSERT_TRUE(input::MouseDrag(at.tree, from, to, win::test::Button::Left, 8));
    EXPECT_TRUE(win::RenderRemoteWindow(at.list, listPng));
    Kill(at.first);
    EXPECT_EQ(FilesOfTheCategory(), std::vector<std::u16string>{u"harbour.jpg"})
        << "dragged from " << from.x << "," << from.y << " to " << to.x << "," << to.y;
}

// The JPEG selected in the list, a click on the category's state image (the
// box left of its label) gives it the category: the box shows ticked, and
// the catalog the program kept holds the assignment.
TEST_F(ACategoryPaneOverAJpeg, aCategoryTickedForTheSelectedJpegIsStoredForIt)
{
    ListedJpeg at;
    POINT box{};
    OpenWithTheJpegSelected(at, "tick", box);
    if (HasFatalFailure())
        return;
    namespace input = win::test::input;
    const auto ticked = [&](const win::test::Image& shot) { return Ticked(shot, box); };
    ASSERT_FALSE(ticked(win::test::LoadPng(treePng))) << treePng;
    ASSERT_TRUE(input::MouseClick(at.tree, box));
    EXPECT_TRUE(WaitFor(
        [&] { return win::RenderRemoteWindow(at.tree, treePng) && ticked(win::test::LoadPng(treePng)); },
        kProcessHangGuardMs))
        << "no tick in " << treePng;
    Kill(at.first);
    EXPECT_EQ(FilesOfTheCategory(), std::vector<std::u16string>{u"harbour.jpg"});
}
// The JPEG selected in the list, the Edit menu's categories (g) list the
// catalog's categories, then New Category and Remove All Categories: New
// Category (the next to last) opens the create dialog; "Harbour walks" (the
// second category in name order: Events, Harbour walks, Other, People,
// Places) gives the JPEG that category: its box ticks in the pane, and the
// catalog the program kept holds the assignment.
TEST_F(ACategoryPaneOverAJpeg, theEditMenusCategoriesMakeACategoryOrGiveOneToTheSelectedJpeg)
{
    ListedJpeg at;
    POINT box{};
    OpenWithTheJpegSelected(at, "menu", box);
    if (HasFatalFailure())
        return;
    namespace input = win::test::input;
    ChooseFromTheEditMenusCategories(at, 2);
    if (HasFatalFailure())
        return;
    const input::RemoteWindowInfo dialog = input::WaitForRemoteWindow(
        at.window, [](const input::RemoteWindowInfo& w) { return w.text == u"New Category" && w.visible; });
    ASSERT_NE(dialog.hwnd, nullptr) << "no create dialog from the menu";
    EXPECT_TRUE(win::RenderRemoteWindow(dialog.hwnd, Artifact("menu-create.png")));
    ASSERT_TRUE(input::KeyClick(dialog.hwnd, VK_ESCAPE));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog.hwnd); }, kProcessHangGuardMs)) << "the dialog stays open";
    ASSERT_FALSE(TreeTicked(at, box)) << treePng;

    ChooseFromTheEditMenusCategories(at, -1);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(WaitFor([&] { return TreeTicked(at, box); }, kProcessHangGuardMs)) << "no tick in " << treePng;
    Kill(at.first);
    EXPECT_EQ(FilesOfTheCategory(), std::vector<std::u16string>{u"harbour.jpg"});
}

// A category shortcut the user kept from the last run (Ctrl+Shift+1 for the
// assign menu's second category: "Other" of Events, Other, People, Places)
// follows its category when "Harbour walks" takes that place in the menu:
// pressed over the selected JPEG it gives the JPEG Other (its box, the
// third, ticks; Harbour walks' stays empty), as the catalog keeps.
TEST_F(ACategoryPaneOverAJpeg, aCategoryShortcutFollowsItsCategoryWhenANewOneTakesItsPlace)
{
    {
        constexpr BYTE kCtrlShift = FVIRTKEY | FCONTROL | FSHIFT;
        constexpr WORD kSecondCategory = 8001;
        const BYTE entry[] = {kCtrlShift, '1', 0, BYTE(kSecondCategory & 0xFF), BYTE(kSecondCategory >> 8)};
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, LUMIO_USER_KEY u"\\120\\en\\Workspace\\Browser\\Keyboard-2", 0,
                                  nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, u"Accelerators", 0, REG_BINARY, entry, sizeof entry), ERROR_SUCCESS);
        RegCloseKey(key);
        win32::CloseRegistryHives();
    }
    ListedJpeg at;
    POINT harbourBox{};
    OpenWithTheJpegSelected(at, "shortcut", harbourBox);
    if (HasFatalFailure())
        return;
    const POINT otherBox = Box(at, 2);
    ASSERT_FALSE(TreeTicked(at, otherBox)) << treePng;
    // The browser took the new category in.
    ASSERT_TRUE(WaitFor([&] { return IdleUpdates() > idleUpdatesBeforeCategory; }, kProcessHangGuardMs));
    namespace input = win::test::input;
    ASSERT_TRUE(input::KeyClick(at.list, '1', input::kControl | input::kShift));
    EXPECT_TRUE(WaitFor([&] { return TreeTicked(at, otherBox); }, kProcessHangGuardMs)) << "no tick in " << treePng;
    EXPECT_FALSE(TreeTicked(at, harbourBox)) << treePng;
    Kill(at.first);
    EXPECT_EQ(FilesOfTheCategory(u"Other"), std::vector<std::u16string>{u"harbour.jpg"});
    EXPECT_EQ(FilesOfTheCategory(), std::vector<std::u16string>{});
}

// Edit > Categories > Remove All Categories takes the category the menu gave
// harbour.jpg from it again: the pane's tick goes, and the catalog the
// program kept joins no file to the category.
TEST_F(ACategoryPaneOverAJpeg, theEditMenusRemoveAllCategoriesTakesTheJpegsCategoriesFromIt)
{
    ListedJpeg at;
    POINT box{};
    OpenWithTheJpegSelected(at, "menu-remove", box);
    if (HasFatalFailure())
        return;
    ChooseFromTheEditMenusCategories(at, -1);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitFor([&] { return TreeTicked(at, box); }, kProcessHangGuardMs)) << "no tick in " << treePng;
    // The last item: Up from the first.
    ChooseFromTheEditMenusCategories(at, 1);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(WaitFor([&] { return !TreeTicked(at, box); }, kProcessHangGuardMs)) << "still ticked in " << treePng;
    Kill(at.first);
    EXPECT_EQ(FilesOfTheCategory(), std::vector<std::u16string>{});
}

// The browser gives way to the viewer on street.jpg; the viewer steps back
// to harbour.jpg and hands back: harbour.jpg is then the list's selection,
// as the viewer showed it last, and the pane ticks harbour.jpg's category.
TEST_F(ACategoryPaneOverAJpeg, theViewersLastPictureIsTheListsSelectionWhenTheBrowserComesBack)
{
    ListedJpeg at;
    Open(at, "mode", /*street=*/true);
    if (HasFatalFailure())
        return;
    namespace input = win::test::input;
    ASSERT_TRUE(input::MouseClick(at.list, at.cell));
    const POINT box = SecondBox(at);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(input::MouseClick(at.tree, box));
    ASSERT_TRUE(WaitFor([&] { return TreeTicked(at, box); }, kProcessHangGuardMs)) << "harbour.jpg not given it";
    const POINT street{at.ink.left + (at.ink.right - at.ink.left) * 3 / 4, at.cell.y};
    ASSERT_TRUE(input::MouseClick(at.list, street));
    ASSERT_TRUE(WaitFor([&] { return !TreeTicked(at, box); }, kProcessHangGuardMs)) << "street.jpg has no category";

    ASSERT_TRUE(input::KeyClick(at.list, VK_RETURN));
    const auto viewerOn = [&](const char* name) {
        return FindWindowW(LUMIO_VIEWER_CLASS, W("Lumio - " + Path("pics/") + name).c_str());
    };
    HWND viewer = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (viewer = viewerOn("street.jpg")) != nullptr; }, kProcessHangGuardMs))
        << "no viewer on street.jpg";
    constexpr UINT kPreviousImage = 1993;
    PostMessageW(viewer, WM_COMMAND, kPreviousImage, 0);
    ASSERT_TRUE(WaitFor([&] { return viewerOn("harbour.jpg") != nullptr; }, kProcessHangGuardMs))
        << "the viewer did not step to harbour.jpg";
    constexpr UINT kOrganiseMessage = 0x6BC; // what the mode bar's Organise sends its frame
    PostMessageW(viewer, kOrganiseMessage, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return FileJournalHas("browser back from viewer"); }, kProcessHangGuardMs));
    EXPECT_TRUE(WaitFor([&] { return TreeTicked(at, box); }, kProcessHangGuardMs))
        << "the list's selection is not harbour.jpg: no tick in " << treePng;
    EXPECT_TRUE(win::RenderRemoteWindow(at.list, listPng));
    Kill(at.first);
}

// Two JPEGs listed, the category dragged onto harbour.jpg; a click on the
// category in the pane marks it, and the list then shows harbour.jpg alone
// (what it draws is one cell wide).
TEST_F(ACategoryPaneOverAJpeg, markingTheCategoryLeavesItsJpegAloneInTheList)
{
    ListedJpeg at;
    Open(at, "mark", /*street=*/true);
    if (HasFatalFailure())
        return;
    DragOntoHarbour(at);
    if (HasFatalFailure())
        return;
    namespace input = win::test::input;
    const LONG both = at.ink.right - at.ink.left;
    EXPECT_TRUE(win::RenderRemoteWindow(at.list, listPng));
    EXPECT_EQ(at.ink.right - at.ink.left, both) << "the drag filters nothing";

    // A click on the label, away from where the drag began (no double click).
    ASSERT_TRUE(input::MouseClick(at.tree, POINT{at.label.x + 24, at.label.y}));
    LONG shown = both;
    EXPECT_TRUE(WaitFor(
        [&] {
            if (!win::RenderRemoteWindow(at.list, listPng))
                return false;
            const win::test::Image shot = win::test::LoadPng(listPng);
            const RECT ink = InkBox(shot, RECT{0, 0, shot.width - 20, shot.height - 20},
                                    shot.At(shot.width - 3, shot.height - 3));
            shown = ink.right - ink.left;
            return ink.right >= ink.left && shown * 10 < both * 6;
        },
        kProcessHangGuardMs))
        << "the list still " << shown << " wide (both pictures " << both << ") in " << listPng;
    EXPECT_TRUE(win::RenderRemoteWindow(at.tree, treePng));
    Kill(at.first);
    EXPECT_EQ(FilesOfTheCategory(), std::vector<std::u16string>{u"harbour.jpg"});
}

// The pixels of a label's text in a render of the tree, within the
// rectangle: those nearer the text's colour than the background's. The
// background is the rectangle's most common colour (white, or the
// selection's); the text the most common colour far from it (a focus
// frame's dots are fewer). Bold text inks more.
constexpr int kFarColours = 250; // summed channel differences
int TextInk(const win::test::Image& shot, const RECT& within)
{
    const auto distance = [](COLORREF a, COLORREF b) {
        return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
               std::abs(GetBValue(a) - GetBValue(b));
    };
    std::map<COLORREF, int> counts;
    for (int y = std::max<int>(0, within.top); y < within.bottom && y < shot.height; ++y)
        for (int x = std::max<int>(0, within.left); x < within.right && x < shot.width; ++x)
            ++counts[shot.At(x, y)];
    COLORREF background = 0, text = 0;
    int most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most)
            most = count, background = colour;
    int textCount = 0;
    for (const auto& [colour, count] : counts)
        if (distance(colour, background) > kFarColours && count > textCount)
            textCount = count, text = colour;
    int ink = 0;
    for (const auto& [colour, count] : counts)
        if (distance(colour, text) < distance(colour, background))
            ink += count;
    return ink;
}

// The width of what the list draws of its pictures (-1: nothing yet).
LONG ShownWidth(const ListedJpeg& at, const std::string& png)
{
    if (!win::RenderRemoteWindow(at.list, png))
        return -1;
    const win::test::Image shot = win::test::LoadPng(png);
    const RECT ink =
        InkBox(shot, RECT{0, 0, shot.width - 20, shot.height - 20}, shot.At(shot.width - 3, shot.height - 3));
    return ink.right >= ink.left ? ink.right - ink.left : -1;
}

// Two JPEGs listed, the category dragged onto harbour.jpg: the pane's
// easy-select strip stands left of its tree, 20 pixels wide, with a mark
// beside each category; a click on the mark in the category's row marks it,
// and the list shows harbour.jpg alone (rendered to
// test-artifacts/category-strip-pane.png).
TEST_F(ACategoryPaneOverAJpeg, aClickInTheEasySelectStripMarksTheCategoryOfItsRow)
{
    ListedJpeg at;
    Open(at, "strip", /*street=*/true);
    if (HasFatalFailure())
        return;
    DragOntoHarbour(at);
    if (HasFatalFailure())
        return;
    HWND pane = win::GetRemoteDlgItem(at.window, kCategoriesPane);
    ASSERT_NE(pane, nullptr);
    HWND strip = win::GetRemoteDlgItem(pane, kStripId);
    ASSERT_NE(strip, nullptr) << "no easy-select strip in the pane";
    RECT stripRect{}, treeRect{};
    ASSERT_TRUE(win::GetRemoteWindowRect(strip, &stripRect));
    ASSERT_TRUE(win::GetRemoteWindowRect(at.tree, &treeRect));
    EXPECT_EQ(stripRect.right - stripRect.left, kStripWidth);
    EXPECT_EQ(treeRect.left, stripRect.right);
    EXPECT_EQ(stripRect.top, treeRect.top);
    EXPECT_TRUE(win::RenderRemoteWindow(pane, Artifact("strip-pane.png")));
    // The strip's marks: ink beside the category's row, unlike the
    // background below the last item.
    const std::string stripPng = Artifact("strip.png");
    ASSERT_TRUE(win::RenderRemoteWindow(strip, stripPng));
    const win::test::Image marks = win::test::LoadPng(stripPng);
    const RECT row{0, at.label.y - 8, kStripWidth, at.label.y + 6};
    EXPECT_GT(InkBox(marks, row, marks.At(kStripWidth / 2, marks.height - 2)).right, row.left) << stripPng;

    const LONG both = ShownWidth(at, listPng);
    ASSERT_GT(both, 0);
    namespace input = win::test::input;
    ASSERT_TRUE(input::MouseClick(strip, POINT{kStripWidth / 2, at.label.y}));
    LONG shown = both;
    EXPECT_TRUE(WaitFor(
        [&] {
            shown = ShownWidth(at, listPng);
            return shown > 0 && shown * 10 < both * 6;
        },
        kProcessHangGuardMs))
        << "the list still " << shown << " wide (both pictures " << both << ") in " << listPng;
    Kill(at.first);
}

// The states of the last popup the browser opened that holds `command`, as
// its journal keeps them ("2990 2991* 2099- ...": '-' greyed, '*' checked).
std::string LastMenuWith(const std::vector<std::string>& journal, const std::string& command)
{
    std::string found;
    for (const std::string& line : journal)
        if (line.rfind("browser menu", 0) == 0 && (line + " ").find(" " + command) != std::string::npos)
            found = line.substr(std::string("browser menu ").size());
    return found;
}

// Two JPEGs listed, the category dragged onto harbour.jpg and marked (the
// list shows harbour.jpg alone). The categories heading's drop-down button
// opens the match menu: match any checked, include subcategories and clear
// offered; Clear the Marks (c) shows both pictures again and leaves nothing
// to clear; Match All (a) becomes the checked one and is kept in the options
// the program leaves.
TEST_F(ACategoryPaneOverAJpeg, theCategoriesHeadingsMenuClearsTheMarksAndMatchesAll)
{
    ListedJpeg at;
    Open(at, "heading-menu", /*street=*/true);
    if (HasFatalFailure())
        return;
    DragOntoHarbour(at);
    if (HasFatalFailure())
        return;
    namespace input = win::test::input;
    const LONG both = at.ink.right - at.ink.left;
    ASSERT_TRUE(input::MouseClick(at.tree, POINT{at.label.x + 24, at.label.y}));
    LONG shown = both;
    ASSERT_TRUE(WaitFor([&] { return (shown = ShownWidth(at, listPng)) > 0 && shown * 10 < both * 6; },
                        kProcessHangGuardMs))
        << "marked, the list still " << shown << " wide (both " << both << ") in " << listPng;

    // The drop-down button: 29 wide, its left edge 55 pixels from the band's end.
    POINT end{};
    HeadingBandEnd(at.tree, end);
    if (HasFatalFailure())
        return;
    const auto openMenu = [&](const std::string& png) {
        std::filesystem::remove(root + "/journal.txt");
        EXPECT_TRUE(input::MouseClick(at.tree, POINT{end.x - 55 + 11, end.y}));
        const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
            at.window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
        EXPECT_NE(menu.hwnd, nullptr) << "no menu below the heading's button";
        std::string states;
        EXPECT_TRUE(WaitFor([&] { return !(states = LastMenuWith(FileJournal(), "2442")).empty(); },
                            kProcessHangGuardMs));
        if (menu.hwnd && !png.empty())
            EXPECT_TRUE(win::RenderRemoteWindow(menu.hwnd, Artifact(png)));
        return std::make_pair(menu.hwnd, states);
    };
    auto [menu, states] = openMenu("heading-menu.png");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(states, "2990 2991* 2099 2442");
    ASSERT_TRUE(input::TypeKeys(menu, u"c"));
    EXPECT_TRUE(WaitFor([&] { return (shown = ShownWidth(at, listPng)) * 10 > both * 9; }, kProcessHangGuardMs))
        << "cleared, the list " << shown << " wide (both " << both << ") in " << listPng;

    std::tie(menu, states) = openMenu("");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(states, "2990 2991* 2099- 2442-") << "no marks: nothing to include or clear";
    ASSERT_TRUE(input::TypeKeys(menu, u"a"));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(menu); }, kProcessHangGuardMs));
    std::tie(menu, states) = openMenu("heading-menu-all.png");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(states, "2990* 2991 2099- 2442-");
    ASSERT_TRUE(input::KeyClick(menu, VK_ESCAPE));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(menu); }, kProcessHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(at.tree, treePng));
    Kill(at.first);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, LUMIO_PRODUCT_KEY, u"CategoryTreeMatchAll"), 1u);
}

// "Quay" made below "Harbour walks" from the pane's menu (New Category,
// c) and dragged onto harbour.jpg; a click on harbour.jpg in the list
// selects it, and the pane shows Quay ticked for it (the list's selection
// reaches the pane); Harbour walks closed over it is drawn bold.
TEST_F(ACategoryPaneOverAJpeg, aSubcategoryOfTheSelectedJpegIsTickedInThePane)
{
    ListedJpeg at;
    Open(at, "bold");
    if (HasFatalFailure())
        return;
    namespace input = win::test::input;
    const POINT harbour = at.label;
    MakeQuay(at);
    if (HasFatalFailure())
        return;
    DragOntoHarbour(at);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(input::MouseClick(at.list, at.cell));
    // Quay's box, left of its label, ticked for the selected picture.
    const auto ticked = [&](const win::test::Image& shot) {
        int green = 0;
        for (int y = at.label.y - 10; y <= at.label.y + 8; ++y)
            for (int x = at.label.x - 24; x < at.label.x; ++x)
                if (const COLORREF c = shot.At(x, y); GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 40)
                    ++green;
        return green > 6;
    };
    ASSERT_TRUE(WaitFor(
        [&] { return win::RenderRemoteWindow(at.tree, treePng) && ticked(win::test::LoadPng(treePng)); },
        kProcessHangGuardMs))
        << "Quay not ticked for the selected picture in " << treePng;
    // Harbour walks closed by a click on its button (left of its state
    // box's grey frame): collapsed over a subcategory the picture has, it is
    // drawn bold, its text inking a fifth more than before.
    int box = -1;
    {
        const win::test::Image shot = win::test::LoadPng(treePng);
        for (int x = 0; x < harbour.x && box < 0; ++x)
            for (int y = harbour.y - 7; y < harbour.y + 7; ++y)
                if (shot.At(x, y) == RGB(0x70, 0x70, 0x70))
                {
                    box = x;
                    break;
                }
    }
    ASSERT_GT(box, 12) << "no state box left of Harbour walks in " << treePng;
    const RECT text{box + 19, harbour.y - 3, box + 19 + 62, harbour.y + 7};
    const int regular = TextInk(win::test::LoadPng(treePng), text);
    ASSERT_GT(regular, 40) << treePng;
    const std::string closedPng = Artifact("bold-closed.png");
    ASSERT_TRUE(input::MouseClick(at.tree, POINT{box - 9, harbour.y - 2}));
    int bold = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            if (!win::RenderRemoteWindow(at.tree, closedPng))
                return false;
            const win::test::Image shot = win::test::LoadPng(closedPng);
            bold = TextInk(shot, text);
            return !ticked(shot) && bold * 5 >= regular * 6;
        },
        kProcessHangGuardMs))
        << "Harbour walks inks " << regular << " open, " << bold << " closed, in " << closedPng;
    Kill(at.first);
}

// A right click on the category's label opens the pane's menu; Rename (n)
// opens the edit dialog, and the name typed there is the category's in the
// catalog the program kept.
TEST_F(ACategoryPaneOverAJpeg, aCategoryRenamedFromThePanesMenuIsRenamedInTheCatalog)
{
    ListedJpeg at;
    Open(at, "rename");
    if (HasFatalFailure())
        return;
    namespace input = win::test::input;
    ASSERT_TRUE(input::MouseClick(at.tree, POINT{at.label.x + 24, at.label.y}, win::test::Button::Right));
    const input::RemoteWindowInfo menu = input::WaitForRemoteWindow(
        at.window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768"; });
    ASSERT_NE(menu.hwnd, nullptr) << "no context menu";
    EXPECT_TRUE(win::RenderRemoteWindow(menu.hwnd, Artifact("pane-menu.png")));
    ASSERT_TRUE(input::TypeKeys(menu.hwnd, u"n"));
    const input::RemoteWindowInfo dialog = input::WaitForRemoteWindow(
        at.window, [](const input::RemoteWindowInfo& w) { return w.text == u"Edit Category"; });
    ASSERT_NE(dialog.hwnd, nullptr) << "no edit dialog";
    HWND name = win::GetRemoteDlgItem(dialog.hwnd, 3592);
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(WaitFor([&] { return TextOf(name) == u"Harbour walks"; }, kProcessHangGuardMs)) << "the name";
    ASSERT_TRUE(input::TypeKeys(name, u"Harbour strolls"));
    ASSERT_TRUE(WaitFor([&] { return TextOf(name) == u"Harbour strolls"; }, kProcessHangGuardMs));
    EXPECT_TRUE(win::RenderRemoteWindow(dialog.hwnd, Artifact("edit-dialog.png")));
    ASSERT_TRUE(input::KeyClick(name, VK_RETURN));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog.hwnd); }, kProcessHangGuardMs)) << "the dialog stays open";
    EXPECT_TRUE(win::RenderRemoteWindow(at.tree, treePng));
    Kill(at.first);
    CDBConnectionCore core;
    ASSERT_EQ(core.Connect(W(CatalogFolder()).c_str(), CDBConnectionCore::ACCESS_READ_ONLY), DB_OK);
    CollectionClass<CDBCategoryRootRec> roots;
    ASSERT_EQ(core.GetCategoryInterface()->GetCategoryRootList(&roots), DB_OK);
    std::vector<std::u16string> names;
    for (const CDBCategoryRootRec* r : roots.Items())
        names.emplace_back(r->NAME.GetString());
    EXPECT_NE(std::find(names.begin(), names.end(), u"Harbour strolls"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), u"Harbour walks"), names.end());
}

// The names of the catalog's category roots and of Harbour walks'
// subcategories, read by a connection of the test's own (empty when the
// catalog cannot be read yet).
struct CategoryNames
{
    std::vector<std::u16string> roots, belowHarbour;
};
CategoryNames ReadCategoryNames(const std::string& catalog)
{
    CategoryNames names;
    CDBConnectionCore core;
    if (core.Connect(W(catalog).c_str(), CDBConnectionCore::ACCESS_READ_ONLY) != DB_OK)
        return names;
    CollectionClass<CDBCategoryRootRec> roots;
    if (core.GetCategoryInterface()->GetCategoryRootList(&roots) != DB_OK)
        return names;
    for (const CDBCategoryRootRec* r : roots.Items())
    {
        names.roots.emplace_back(r->NAME.GetString());
        INT64 top = 0;
        CDBCategoryTree tree;
        if (std::u16string(r->NAME.GetString()) != u"Harbour walks" ||
            core.GetCategoryInterface()->GetCategoryIDByRootID(r->CAT_ROOTID, top) != DB_OK ||
            core.GetCategoryInterface()->GetCategoryTree(0, top, 0, &tree) != DB_OK)
            continue;
        for (const CDBCategoryRec* c : tree.Items())
            if (c->CAT_ID != top)
                names.belowHarbour.emplace_back(c->NAME.GetString());
    }
    return names;
}

// "Quay", made below "Harbour walks" from the pane's menu, dragged by its
// label onto the categories heading's band, becomes a category of its own
// at the top level: the catalog the program keeps holds it as a root and
// no longer below Harbour walks (read while the program runs, and again
// after it ended).
TEST_F(ACategoryPaneOverAJpeg, aSubcategoryDraggedOntoTheHeadingBecomesATopLevelCategory)
{
    ListedJpeg at;
    Open(at, "move");
    if (HasFatalFailure())
        return;
    MakeQuay(at);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(WaitFor(
        [&] {
            const CategoryNames names = ReadCategoryNames(CatalogFolder());
            return std::find(names.belowHarbour.begin(), names.belowHarbour.end(), u"Quay") != names.belowHarbour.end();
        },
        kProcessHangGuardMs))
        << "Quay not made below Harbour walks";
    POINT band{};
    HeadingBandEnd(at.tree, band);
    if (HasFatalFailure())
        return;
    namespace input = win::test::input;
    ASSERT_TRUE(input::MouseDrag(at.tree, POINT{at.label.x + 4, at.label.y}, POINT{band.x / 2, band.y},
                                 win::test::Button::Left, 8));
    const auto moved = [](const CategoryNames& names) {
        return std::find(names.roots.begin(), names.roots.end(), u"Quay") != names.roots.end() &&
               std::find(names.belowHarbour.begin(), names.belowHarbour.end(), u"Quay") == names.belowHarbour.end();
    };
    EXPECT_TRUE(WaitFor([&] { return moved(ReadCategoryNames(CatalogFolder())); }, kProcessHangGuardMs))
        << "Quay is not a top-level category";
    EXPECT_TRUE(win::RenderRemoteWindow(at.tree, treePng));
    Kill(at.first);
    EXPECT_TRUE(moved(ReadCategoryNames(CatalogFolder())));
}

// The Edit menu's categories show what the selected JPEG has of each: before
// it has one, no category row shows a picture beside its name; once its box
// in the pane is ticked, the row of "Harbour walks" (the second) shows the
// green disc of a category all the selected files have, the other rows none.
TEST_F(ACategoryPaneOverAJpeg, theEditMenusCategoriesShowTheImageOfACategoryTheJpegHas)
{
    ListedJpeg at;
    POINT box{};
    OpenWithTheJpegSelected(at, "menu-images", box);
    if (HasFatalFailure())
        return;
    namespace input = win::test::input;
    // The categories' menu opened from Edit (g), rendered, closed again.
    const auto categoriesMenu = [&](const std::string& png) {
        win::test::Image shot;
        EXPECT_TRUE(input::KeyClick(at.list, 'E', input::kAlt));
        const input::RemoteWindowInfo edit = input::WaitForRemoteWindow(
            at.window, [](const input::RemoteWindowInfo& w) { return w.className == u"#32768" && w.visible; });
        EXPECT_NE(edit.hwnd, nullptr) << "no Edit menu";
        if (!edit.hwnd)
            return shot;
        EXPECT_TRUE(input::TypeKeys(edit.hwnd, u"g"));
        const input::RemoteWindowInfo categories =
            input::WaitForRemoteWindow(at.window, [&](const input::RemoteWindowInfo& w) {
                return w.className == u"#32768" && w.visible && w.hwnd != edit.hwnd;
            });
        EXPECT_NE(categories.hwnd, nullptr) << "no categories menu";
        if (categories.hwnd && win::RenderRemoteWindow(categories.hwnd, png))
            shot = win::test::LoadPng(png);
        EXPECT_TRUE(input::KeyClick(categories.hwnd ? categories.hwnd : edit.hwnd, VK_ESCAPE));
        EXPECT_TRUE(input::KeyClick(edit.hwnd, VK_ESCAPE));
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(edit.hwnd); }, kProcessHangGuardMs)) << "the Edit menu stays open";
        return shot;
    };
    // The rows of the menu's item texts (their first and last pixel rows),
    // and the green pixels of the check column left of them in each row.
    struct Row
    {
        int top, bottom, green;
    };
    const auto rows = [](const win::test::Image& shot) {
        const COLORREF background = GetSysColor(COLOR_MENU);
        const auto ink = [&](int y) {
            for (int x = 24; x < std::min(shot.width - 4, 90); ++x)
                if (shot.At(x, y) != background)
                    return true;
            return false;
        };
        std::vector<Row> found;
        for (int y = 3; y < shot.height - 3; ++y)
            if (ink(y) && (found.empty() || found.back().bottom < y - 1))
                found.push_back(Row{y, y, 0});
            else if (ink(y))
                found.back().bottom = y;
        for (Row& row : found)
            for (int y = row.top; y <= row.bottom; ++y)
                for (int x = 3; x < 23; ++x)
                    if (const COLORREF c = shot.At(x, y);
                        GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 40)
                        ++row.green;
        return found;
    };
    const std::string beforePng = Artifact("menu-images-before.png"), afterPng = Artifact("menu-images-after.png");
    const std::vector<Row> before = rows(categoriesMenu(beforePng));
    ASSERT_GE(before.size(), 5u) << beforePng;
    for (const Row& row : before)
        EXPECT_EQ(row.green, 0) << beforePng << " row at " << row.top;

    ASSERT_TRUE(input::MouseClick(at.tree, box));
    ASSERT_TRUE(WaitFor([&] { return TreeTicked(at, box); }, kProcessHangGuardMs)) << "no tick in " << treePng;
    const std::vector<Row> after = rows(categoriesMenu(afterPng));
    ASSERT_GE(after.size(), 5u) << afterPng;
    for (size_t i = 0; i < after.size(); ++i)
        if (i == 1)
            EXPECT_GT(after[i].green, 40) << afterPng << ": no disc beside Harbour walks";
        else
            EXPECT_EQ(after[i].green, 0) << afterPng << " row " << i;
    Kill(at.first);
}

} // namespace category_pane_program_test
