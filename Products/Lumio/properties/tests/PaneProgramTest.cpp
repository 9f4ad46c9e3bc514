// The built Lumio12 started offscreen on two camera JPEGs: View >
// Properties docks the properties pane beside the categories with its tab
// strip ("LumioTabCtrl") and the catalog page; a caption typed for the first
// picture makes the two pictures' captions differ, shown as the mixed-values
// text; the question is answered (the program's journal answers Yes), a
// caption typed and a rating picked reach both pictures' catalog rows, read
// back through a connection of the test's own after the program ended; Page
// Down in the page moves the list to the next picture; the keyword picker,
// opened by the page's button, takes a typed keyword from one picture. On a camera JPEG
// and a folder of files, the file tab names the picture, its folder and
// size, and a click on its hidden box hides the file; the walked size of the
// folder equals `find`'s sum.
#include "ProgramFixture.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/TextConvert.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Resource.h"
#include "Platform/win32/tests/ExiftoolSession.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/properties/PropertyBar2.h"
#include "Products/Lumio/properties/PropertyTabCtrl.h"

#include <sstream>

namespace pane_program_test
{
namespace fs = std::filesystem;
namespace input = win::test::input;
using fileopstest::Bytes;
using fileopstest::N;
using fileopstest::W;
using fileopstest::WaitFor;

const char* const kCameraJpeg = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg";

class ThePropertiesPane : public fileopstest::ProgramFixture
{
protected:
    static constexpr UINT kPropertiesToggle = 2003;
    static constexpr int kCaption = 3315;
    static constexpr int kAuthor = 3318;
    static constexpr int kRatingPicker = 3350;
    static constexpr int kKeywordsBox = 3426;
    static constexpr int kPickerButton = 3344;

    // The program on the folder, once its list shows every picture and the
    // panes their saved or default layout.
    HWND Start(const std::string& folder)
    {
        HWND list = nullptr;
        HWND window = StartShowing(folder, list);
        if (!window)
            return nullptr;
        EXPECT_TRUE(WaitFor([&] { return Bytes(root + "/journal.txt").find("browser panes") != std::string::npos; }))
            << Bytes(root + "/journal.txt");
        return window;
    }
    // Runs `step`, then waits until the catalog page has shown the values of
    // a selection of `count` gathered after it, with no newer gathering asked
    // for (a write the step made gathers again).
    bool AndShown(const std::function<void()>& step, int count)
    {
        const size_t before = Bytes(root + "/journal.txt").size();
        step();
        const std::string shown = "properties catalog shown " + std::to_string(count);
        return WaitFor([&] {
            const std::string text = Bytes(root + "/journal.txt").substr(before);
            const size_t last = text.rfind("properties catalog ");
            return last != std::string::npos && text.compare(last, shown.size() + 1, shown + "\n") == 0;
        });
    }
    std::optional<input::RemoteWindowInfo> Shown(HWND window, const std::function<bool(const input::RemoteWindowInfo&)>& pick)
    {
        const auto shown = input::ShownRemoteWindows(window, pick);
        if (shown.empty())
            return std::nullopt;
        return shown.front();
    }
    std::u16string TextOf(HWND control)
    {
        WCHAR text[512] = {};
        GetWindowTextW(control, text, 512);
        return text;
    }
    // The catalog row of the picture of that name, by a connection of the
    // test's own (the program has ended).
    struct RowValues
    {
        std::string caption;
        int rating = 0;
    };
    std::optional<RowValues> Row(const std::string& name)
    {
        CDBConnectionCore core;
        if (core.Connect(W(root + "/data/Vor Systems/Catalogs/120/Default").c_str(), CDBConnectionCore::ACCESS_READ_ONLY) !=
            DB_OK)
            return std::nullopt;
        CDBTableManager* tables = core.GetTableManager();
        CDBIDVector ids;
        if (!tables || tables->GetAssetTable()->GetAssetIDsByName(CString(W(name).c_str()), ids) != DB_OK)
            return std::nullopt;
        for (INT64 id : ids.Ids())
        {
            if (id <= 0)
                break;
            CDBAssetRec asset;
            const DWORD mask[2] = {ASSET_NAME | ASSET_CAPTION | ASSET_RATING, 0};
            if (tables->GetAssetTable()->GetRecordByID(id, mask, CDBIDVector(), asset, /*seek=*/1) == DB_OK)
                return RowValues{N(asset.CAPTION.GetString()), asset.RATING};
        }
        return std::nullopt;
    }
};

TEST_F(ThePropertiesPane, showsTwoPicturesMixedCaptionAndWritesTheTypedCaptionAndThePickedRatingToBoth)
{
    const std::string photos = root + "/photos";
    fs::create_directories(photos);
    fs::copy_file(kCameraJpeg, photos + "/a.jpg");
    fs::copy_file(kCameraJpeg, photos + "/b.jpg");
    HWND window = Start(photos);
    ASSERT_NE(window, nullptr) << Bytes(root + "/output.txt");
    HWND list = win::GetRemoteChildOfClass(window, u"VorGroupingList");
    ASSERT_NE(list, nullptr);

    // View > Properties: the pane with its strip and the catalog page.
    Command(window, kPropertiesToggle);
    std::optional<input::RemoteWindowInfo> strip;
    ASSERT_TRUE(WaitFor([&] {
        return (strip = Shown(window, [](const auto& w) { return w.className == u"LumioTabCtrl" && w.id == 3913; }))
            .has_value();
    })) << Bytes(root + "/journal.txt");
    // Nothing selected yet: the no-selection page's counts (no folders, two files).
    EXPECT_TRUE(WaitFor([&] {
        auto files = Shown(window, [](const auto& w) { return w.id == 3378 && w.className == u"Static"; });
        return files && files->text == u"2";
    }));

    // Both pictures selected, a caption typed for both.
    ASSERT_TRUE(AndShown([&] { Command(window, kSelectAllImages); }, 2)) << Bytes(root + "/journal.txt");
    std::optional<input::RemoteWindowInfo> caption;
    ASSERT_TRUE(WaitFor([&] {
        return (caption = Shown(window, [](const auto& w) { return w.id == kCaption && w.className == u"Edit"; }))
            .has_value();
    })) << Bytes(root + "/journal.txt") << Bytes(root + "/output.txt");
    ASSERT_TRUE(input::MouseClick(caption->hwnd, POINT{10, 8}));
    ASSERT_TRUE(input::TypeKeys(caption->hwnd, u"Sea"));
    ASSERT_TRUE(WaitFor([&] { return TextOf(caption->hwnd) == u"Sea"; }))
        << N(TextOf(caption->hwnd)) << Bytes(root + "/journal.txt");
    // Page Down in the caption writes it and moves the list to the next
    // picture, the second alone, whose caption the page shows.
    std::string before = Bytes(root + "/journal.txt");
    ASSERT_TRUE(AndShown([&] { ASSERT_TRUE(input::KeyClick(caption->hwnd, VK_NEXT)); }, 1));
    ASSERT_TRUE(WaitFor([&] {
        const std::string now = Bytes(root + "/journal.txt");
        return now.size() > before.size() && now.substr(before.size()).find("focus 1") != std::string::npos;
    })) << Bytes(root + "/journal.txt");
    ASSERT_TRUE(WaitFor([&] { return TextOf(caption->hwnd) == u"Sea"; })) << N(TextOf(caption->hwnd));
    // Its caption changed alone.
    ASSERT_TRUE(input::MouseClick(caption->hwnd, POINT{10, 8}));
    ASSERT_TRUE(input::KeyClick(caption->hwnd, VK_END));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(input::KeyClick(caption->hwnd, VK_BACK));
    ASSERT_TRUE(input::TypeKeys(caption->hwnd, u"Wave"));
    ASSERT_TRUE(WaitFor([&] { return TextOf(caption->hwnd) == u"Wave"; })) << N(TextOf(caption->hwnd));
    // Both selected again: the captions differ.
    ASSERT_TRUE(AndShown([&] { Command(window, kSelectAllImages); }, 2));
    ASSERT_TRUE(WaitFor([&] { return TextOf(caption->hwnd) == u"(different values)"; }))
        << N(TextOf(caption->hwnd)) << Bytes(root + "/output.txt");
    const std::string mixedPng = std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/lumio12-properties-mixed.png";
    EXPECT_TRUE(win::RenderRemoteWindow(window, mixedPng));

    // Entering the mixed field (from the author's, whose value both share)
    // asks; Yes empties it; the typed caption goes to both.
    std::optional<input::RemoteWindowInfo> author =
        Shown(window, [](const auto& w) { return w.id == kAuthor && w.className == u"Edit"; });
    ASSERT_TRUE(author.has_value());
    // The pane reads both pictures again once the browser sees the file the
    // last caption went into change; a click that lands while it reads finds
    // no mixed field yet and asks nothing, so the pair of clicks is made
    // again when no question came within a bound.
    before = Bytes(root + "/journal.txt");
    const auto asked = [&] {
        return Bytes(root + "/journal.txt").substr(before.size()).find(
                   "message The selected files have different captions") != std::string::npos;
    };
    bool questioned = false;
    for (int attempt = 0; attempt < 3 && !questioned; ++attempt)
    {
        ASSERT_TRUE(input::MouseClick(author->hwnd, POINT{10, 8}));
        ASSERT_TRUE(input::MouseClick(caption->hwnd, POINT{10, 8}));
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(questioned = asked()) && std::chrono::steady_clock::now() < bound)
        {
            win::test::PumpUntilIdle();
            std::this_thread::yield();
        }
    }
    ASSERT_TRUE(questioned) << Bytes(root + "/journal.txt");
    ASSERT_TRUE(WaitFor([&] { return TextOf(caption->hwnd).empty(); })) << N(TextOf(caption->hwnd));
    ASSERT_TRUE(input::TypeKeys(caption->hwnd, u"Beach"));
    ASSERT_TRUE(WaitFor([&] { return TextOf(caption->hwnd) == u"Beach"; }));

    // The fourth rating icon picked (x 49 to 64): the caption is written as
    // the focus leaves it, and the rating.
    std::optional<input::RemoteWindowInfo> picker;
    ASSERT_TRUE(WaitFor([&] {
        return (picker = Shown(window, [](const auto& w) { return w.id == kRatingPicker && w.text == u"Rating"; }))
            .has_value();
    }));
    before = Bytes(root + "/journal.txt");
    ASSERT_TRUE(input::MouseMoveTo(picker->hwnd, POINT{56, 9}));
    ASSERT_TRUE(input::MouseClick(picker->hwnd, POINT{56, 9}));
    // The pick rates both pictures at once; the page tells which rating it
    // gave them (the icon under the click, whatever a gathering showed).
    ASSERT_TRUE(WaitFor([&] {
        return Bytes(root + "/journal.txt").substr(before.size()).find("properties catalog rated ") != std::string::npos;
    })) << Bytes(root + "/journal.txt");
    EXPECT_NE(Bytes(root + "/journal.txt").substr(before.size()).find("properties catalog rated 4\n"), std::string::npos)
        << Bytes(root + "/journal.txt");
    // Shown again from the catalog: one caption, no longer mixed.
    ASSERT_TRUE(AndShown([&] { Command(window, kSelectAllImages); }, 2));
    ASSERT_TRUE(WaitFor([&] { return TextOf(caption->hwnd) == u"Beach"; })) << N(TextOf(caption->hwnd));
    const std::string ratedPng = std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/lumio12-properties-rated.png";
    EXPECT_TRUE(win::RenderRemoteWindow(window, ratedPng));

    // The program ends; both rows hold the caption and the rating.
    Close(window);
    for (const char* name : {"a.jpg", "b.jpg"})
    {
        const std::optional<RowValues> row = Row(name);
        ASSERT_TRUE(row.has_value()) << name;
        EXPECT_EQ(row->caption, "Beach") << name;
        EXPECT_EQ(row->rating, 4) << name;
    }
}

// The middle of a tab's text, where the strip lays its tabs out: each one
// starts half a tab height, its text and 4 pixels after the one before. The
// strip is rendered first, so that it has painted its tabs.
std::optional<POINT> TabPoint(HWND strip, const std::string& png, const std::vector<UINT>& labels, size_t index)
{
    if (!win::RenderRemoteWindow(strip, png) || index >= labels.size())
        return std::nullopt;
    const HINSTANCE texts = win::LoadResourceModule(LUMIO_PROPERTIES_RESOURCES);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    std::vector<int> widths;
    for (UINT id : labels)
    {
        WCHAR text[128] = {};
        LoadStringW(texts, id, text, 128);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text, int(std::u16string(text).size()), &extent);
        widths.push_back(extent.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const int h = CPropertyTabCtrl::TabHeightFor(metrics.tmHeight);
    int x = 0;
    for (size_t i = 0; i < index; ++i)
        x += h / 2 + widths[i] + 4;
    return POINT{x + h / 2 + widths[index] / 2 + 2, h / 2};
}

TEST_F(ThePropertiesPane, showsThePicturesFileFactsOnTheFileTabAndHidesItByItsBox)
{
    const std::string photos = root + "/photos";
    fs::create_directories(photos + "/trip");
    fs::copy_file(kCameraJpeg, photos + "/a.jpg");
    std::ofstream(photos + "/trip/notes.txt") << std::string(5000, 'n');
    std::ofstream(photos + "/trip/more.txt") << std::string(123, 'm');
    HWND window = Start(photos);
    ASSERT_NE(window, nullptr) << Bytes(root + "/output.txt");
    Command(window, kPropertiesToggle);
    std::optional<input::RemoteWindowInfo> strip;
    ASSERT_TRUE(WaitFor([&] {
        return (strip = Shown(window, [](const auto& w) { return w.className == u"LumioTabCtrl" && w.id == 3913; }))
            .has_value();
    })) << Bytes(root + "/journal.txt");
    ASSERT_TRUE(AndShown([&] { Command(window, kSelectAllImages); }, 1)) << Bytes(root + "/journal.txt");

    // The file tab, the strip's second (after the catalog's), clicked as the user clicks it.
    const std::string stripPng = std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/lumio12-properties-strip.png";
    std::optional<POINT> fileTab;
    ASSERT_TRUE(WaitFor([&] {
        return (fileTab = TabPoint(strip->hwnd, stripPng, {CPropertyBar2::kTextCatalog, CPropertyBar2::kTextFile}, 1))
            .has_value();
    }));
    ASSERT_TRUE(input::MouseClick(strip->hwnd, *fileTab));
    std::optional<input::RemoteWindowInfo> name;
    ASSERT_TRUE(WaitFor([&] {
        return (name = Shown(window, [](const auto& w) { return w.id == 3337 && w.className == u"Static"; }))
                   .has_value() &&
               name->text == u"a.jpg";
    })) << Bytes(root + "/journal.txt");
    // The size: the walk's report is the file's size as the layer formats it.
    ASSERT_TRUE(WaitFor([&] { return Bytes(root + "/journal.txt").find("properties file size ") != std::string::npos; }));
    // The file page's size (the picture page's size in memory has the same id).
    WCHAR expected[64] = {};
    SetStringResourceLoader(&LoadStringW);
    FormatByteSize(win::LoadResourceModule(LUMIO_PROPERTIES_RESOURCES), LONGLONG(fs::file_size(photos + "/a.jpg")),
                   expected, 64);
    const std::u16string sizeText = expected;
    EXPECT_TRUE(Shown(window, [&](const auto& w) { return w.id == 3334 && w.text == sizeText; }).has_value())
        << N(sizeText);
    std::optional<input::RemoteWindowInfo> folderLink = Shown(window, [](const auto& w) { return w.id == 3376; });
    ASSERT_TRUE(folderLink.has_value());
    EXPECT_NE(N(folderLink->text).find("photos"), std::string::npos) << N(folderLink->text);
    EXPECT_TRUE(win::RenderRemoteWindow(window, std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/lumio12-properties-file.png"));

    // The hidden box clicked: the folder's list of hidden names holds the picture.
    std::optional<input::RemoteWindowInfo> hidden = Shown(window, [](const auto& w) { return w.id == 3330; });
    ASSERT_TRUE(hidden.has_value());
    ASSERT_TRUE(input::MouseClick(hidden->hwnd, POINT{6, 6}));
    ASSERT_TRUE(WaitFor([&] { return Bytes(photos + "/.hidden").find("a.jpg") != std::string::npos; }))
        << Bytes(root + "/journal.txt");
    Close(window);
}


// The rows of a property list as it painted them, top to bottom: a render
// of the list read down its left edge, left of the labels' text, where each
// row is one colour (the current row's that of the selection) and a line of
// one pixel separates rows. In the list's client coordinates.
struct RowBand
{
    int top = 0;
    int bottom = 0; // exclusive
    COLORREF colour = 0;
};
std::vector<RowBand> RowBands(const input::RemoteWindowInfo& list, const std::string& png)
{
    std::vector<RowBand> bands;
    if (!win::RenderRemoteWindow(list.hwnd, png))
        return bands;
    const win::test::Image shot = win::test::LoadPng(png);
    const int x = 2 + (list.client.left - list.rect.left), offset = list.client.top - list.rect.top;
    if (shot.width <= x)
        return bands;
    for (int y = offset; y < shot.height;)
    {
        const COLORREF colour = shot.At(x, y);
        int end = y + 1;
        while (end < shot.height && shot.At(x, end) == colour)
            ++end;
        if (end - y > 1)
            bands.push_back(RowBand{y - offset, end - offset, colour});
        y = end;
    }
    return bands;
}

// The value of the row of that label in the newest rows the journal
// recorded for that list ("properties list iptc: Label=value; ...").
std::string LastListedValue(const std::string& journal, const std::string& list, const std::string& label)
{
    const size_t line = journal.rfind("properties list " + list + ":");
    if (line == std::string::npos)
        return {};
    const std::string rows = journal.substr(line, journal.find('\n', line) - line);
    const size_t at = rows.find(" " + label + "=");
    if (at == std::string::npos)
        return {};
    const size_t value = at + label.size() + 2;
    return rows.substr(value, rows.find(';', value) - value);
}

// Rebuilds of a page's rows the edit below takes in its stride.
constexpr int kMostRebuilds = 4;

// A camera JPEG that exiftool gave a headline: its EXIF tab lists the
// camera's rows, its custom tab the default arrangement's titles and rows,
// and a headline typed on its IPTC tab (the row reached by the arrow keys,
// Enter to edit and to end) is in the file, as exiftool reads it.
TEST_F(ThePropertiesPane, showsTheExifRowsOfACameraPictureAndWritesAHeadlineTypedOnItsIptcTabIntoTheFile)
{
    const std::string photos = root + "/photos";
    fs::create_directories(photos);
    const std::string picture = photos + "/a.jpg";
    fs::copy_file(kCameraJpeg, picture);
    ASSERT_EQ(lumiotest::PeerSystem("exiftool -q -overwrite_original -IPTC:Headline='Old harbour' '" + picture + "'",
                                    /*quiet=*/false),
              0);
    HWND window = Start(photos);
    ASSERT_NE(window, nullptr) << Bytes(root + "/output.txt");
    Command(window, kPropertiesToggle);
    std::optional<input::RemoteWindowInfo> strip;
    ASSERT_TRUE(WaitFor([&] {
        return (strip = Shown(window, [](const auto& w) { return w.className == u"LumioTabCtrl" && w.id == 3913; }))
            .has_value();
    })) << Bytes(root + "/journal.txt");
    const size_t selected = Bytes(root + "/journal.txt").size();
    ASSERT_TRUE(AndShown([&] { Command(window, kSelectAllImages); }, 1)) << Bytes(root + "/journal.txt");
    const std::vector<UINT> labels = {CPropertyBar2::kTextCatalog, CPropertyBar2::kTextFile, CPropertyBar2::kTextExif,
                                      CPropertyBar2::kTextIptc, CGenericOptions::kPaneTitleString};
    const std::string stripPng = std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/lumio12-properties-strip.png";
    // A tab clicked as the user clicks it; its page's list once it shows
    // (another list than the page before had) and the list's rows as the
    // journal recorded them when the picture was selected.
    const auto isList = [](const input::RemoteWindowInfo& w) { return w.id == 1 && w.text == u"Control"; };
    std::optional<input::RemoteWindowInfo> shownList;
    const auto showTab = [&](size_t index, const std::string& list) {
        std::optional<POINT> tab;
        EXPECT_TRUE(WaitFor([&] { return (tab = TabPoint(strip->hwnd, stripPng, labels, index)).has_value(); }));
        const HWND before = shownList ? shownList->hwnd : nullptr;
        EXPECT_TRUE(input::MouseClick(strip->hwnd, *tab));
        EXPECT_TRUE(WaitFor([&] { return (shownList = Shown(window, isList)).has_value() && shownList->hwnd != before; }))
            << list << "\n" << Bytes(root + "/journal.txt");
        std::string rows;
        EXPECT_TRUE(WaitFor([&] {
            const std::string text = Bytes(root + "/journal.txt").substr(selected);
            const size_t at = text.rfind("properties list " + list + ":");
            if (at == std::string::npos)
                return false;
            rows = text.substr(at, text.find('\n', at) - at);
            return rows.find('=') != std::string::npos;
        })) << list << "\n" << Bytes(root + "/journal.txt");
        return rows;
    };
    const std::string exif = showTab(2, "exif");
    for (const char* row : {" Make=Apple;", " Model=iPhone 4S;", " EXIF Camera Info=;"})
        EXPECT_NE(exif.find(row), std::string::npos) << row << "\n" << exif;
    EXPECT_TRUE(win::RenderRemoteWindow(window, std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/lumio12-properties-exif.png"));
    const std::string custom = showTab(4, "custom");
    for (const char* row : {" Catalog=;", " File=;", " EXIF=;", " IPTC=;", " Model=iPhone 4S;", " Headline=Old harbour;"})
        EXPECT_NE(custom.find(row), std::string::npos) << row << "\n" << custom;
    const std::string iptc = showTab(3, "iptc");
    EXPECT_NE(iptc.find(" Headline=Old harbour;"), std::string::npos) << iptc;

    // The caption's row takes a click; two rows down is the headline, Enter
    // opens its editor on the value the page shows, and the typed text
    // replaces it. Each step waits for its effect: the row painted in the
    // selection's colour, the editor, the text. The page builds its rows
    // again whenever the browser announces the picture changed (its start-up
    // work does so at moments of its own), which drops the row reached and
    // an open edit: then the steps are taken again on the new rows.
    ASSERT_TRUE(shownList.has_value());
    const input::RemoteWindowInfo list = *shownList;
    const std::string journal = root + "/journal.txt";
    const auto rowsBuiltSince = [&](size_t at) {
        return Bytes(journal).find("properties list iptc:", at) != std::string::npos;
    };
    const auto editor = [&] { return Shown(window, [](const auto& w) { return w.id == 100 && w.className == u"Edit"; }); };
    // Renders read back go to the test's own folder (copies of the test may run side by side).
    const std::string listPng = root + "/iptc-list.png";
    // The list's first rows: the first group's header, the caption (three rows high), the writer,
    // the headline, the special instructions.
    enum Row : size_t
    {
        kCaptionRow = 1,
        kWriterRow = 2,
        kHeadlineRow = 3,
        kInstructionsRow = 4,
    };
    const std::u16string typedHeadline = u"Harbour at dawn";
    bool typed = false;
    for (int attempt = 0; attempt < kMostRebuilds && !typed; ++attempt)
    {
        const size_t at = Bytes(journal).size();
        const std::string shownHeadline = LastListedValue(Bytes(journal), "iptc", "Headline");
        // Rendered first, the list has painted its rows: they know where they
        // are. A row is the current one when it alone has the selection's colour.
        std::vector<RowBand> rows = RowBands(list, listPng);
        const auto isCurrent = [&](size_t row) {
            const size_t other = row == kWriterRow ? kInstructionsRow : kWriterRow;
            return rows.size() > kInstructionsRow && rows[row].colour != rows[other].colour &&
                   rows[other].colour == rows[row == kCaptionRow ? kInstructionsRow : kCaptionRow].colour;
        };
        ASSERT_GT(rows.size(), size_t(kInstructionsRow)) << "the rows painted";
        ASSERT_GT(rows[kCaptionRow].bottom - rows[kCaptionRow].top, 2 * (rows[kWriterRow].bottom - rows[kWriterRow].top))
            << "the caption";
        // A click on the current row would edit it: the writer's then, when an
        // earlier attempt left the caption current.
        const size_t clicked = isCurrent(kCaptionRow) ? kWriterRow : kCaptionRow;
        ASSERT_TRUE(input::MouseClick(list.hwnd, POINT{10, (rows[clicked].top + rows[clicked].bottom) / 2}));
        for (size_t row = clicked; row < kHeadlineRow; ++row)
            ASSERT_TRUE(input::KeyClick(list.hwnd, VK_DOWN));
        // The keys reach the program on their own way: the headline becomes
        // current once they are taken, unless the rows are built again.
        WaitFor([&] {
            rows = RowBands(list, listPng);
            return isCurrent(kHeadlineRow) || rowsBuiltSince(at);
        });
        if (!isCurrent(kHeadlineRow))
        {
            ASSERT_TRUE(rowsBuiltSince(at)) << "the headline is not the current row\n" << Bytes(journal);
            continue;
        }
        ASSERT_TRUE(input::KeyClick(list.hwnd, VK_RETURN));
        std::optional<input::RemoteWindowInfo> edit;
        ASSERT_TRUE(WaitFor([&] { return (edit = editor()).has_value() || rowsBuiltSince(at); }))
            << "no editor\n" << Bytes(journal);
        if (!edit || edit->text != W(shownHeadline))
        {
            ASSERT_TRUE(rowsBuiltSince(at)) << "the editor " << (edit ? "shows " + N(edit->text) : std::string("is not open"))
                                            << ", not the headline " << shownHeadline << "\n" << Bytes(journal);
            continue;
        }
        ASSERT_TRUE(input::KeyClick(list.hwnd, 'A', input::kControl));
        ASSERT_TRUE(input::TypeKeys(list.hwnd, typedHeadline));
        ASSERT_TRUE(WaitFor([&] { return TextOf(edit->hwnd) == typedHeadline || rowsBuiltSince(at); }))
            << N(TextOf(edit->hwnd)) << "\n" << Bytes(journal);
        if (!editor() || TextOf(edit->hwnd) != typedHeadline)
        {
            ASSERT_TRUE(rowsBuiltSince(at)) << "the editor closed\n" << Bytes(journal);
            continue;
        }
        ASSERT_TRUE(input::KeyClick(list.hwnd, VK_RETURN));
        typed = true;
    }
    ASSERT_TRUE(typed) << "the rows were built again at every attempt\n" << Bytes(journal);
    ASSERT_TRUE(WaitFor([&] {
        return lumiotest::PeerOutput("exiftool -s3 -IPTC:Headline '" + picture + "'") == "Harbour at dawn\n";
    })) << lumiotest::PeerOutput("exiftool -s3 -IPTC:Headline '" + picture + "'") << Bytes(root + "/journal.txt");
    EXPECT_TRUE(win::RenderRemoteWindow(window, std::string(LUMIO_PROPERTIES_BUILD_TREE) + "/lumio12-properties-iptc.png"));
    Close(window);
}

// Keywords through the picker: "sea" typed for both pictures, then, with
// the second alone, the picker opened by the page's button takes it away
// (clicked as the user clicks); both selected again, sea shows for one of
// them, in italics. Then the picker's Edit List adds gull to the master
// list, and the picker gives it to both.
TEST_F(ThePropertiesPane, takesAKeywordFromAPictureThroughTheKeywordPicker)
{
    const std::string photos = root + "/photos";
    fs::create_directories(photos);
    fs::copy_file(kCameraJpeg, photos + "/a.jpg");
    fs::copy_file(kCameraJpeg, photos + "/b.jpg");
    HWND window = Start(photos);
    ASSERT_NE(window, nullptr) << Bytes(root + "/output.txt");
    Command(window, kPropertiesToggle);
    ASSERT_TRUE(WaitFor([&] {
        return Shown(window, [](const auto& w) { return w.className == u"LumioTabCtrl" && w.id == 3913; }).has_value();
    })) << Bytes(root + "/journal.txt");
    ASSERT_TRUE(AndShown([&] { Command(window, kSelectAllImages); }, 2)) << Bytes(root + "/journal.txt");
    const auto control = [&](int id) { return Shown(window, [id](const auto& w) { return w.id == id; }); };
    std::optional<input::RemoteWindowInfo> keywords = control(kKeywordsBox);
    std::optional<input::RemoteWindowInfo> caption = control(kCaption);
    ASSERT_TRUE(keywords && caption);
    ASSERT_TRUE(input::MouseClick(keywords->hwnd, POINT{10, 8}));
    ASSERT_TRUE(input::TypeKeys(keywords->hwnd, u"sea"));
    // Leaving the box writes the keyword to both; Page Down shows the second alone.
    ASSERT_TRUE(AndShown([&] { ASSERT_TRUE(input::MouseClick(caption->hwnd, POINT{10, 8})); }, 2))
        << Bytes(root + "/journal.txt");
    ASSERT_TRUE(AndShown([&] { ASSERT_TRUE(input::KeyClick(caption->hwnd, VK_NEXT)); }, 1));
    ASSERT_TRUE(WaitFor([&] { return control(kKeywordsBox)->text == u"sea"; })) << N(control(kKeywordsBox)->text);

    // The picker, opened by the page's button: sea assigned; the list clicked.
    std::optional<input::RemoteWindowInfo> button = control(kPickerButton);
    ASSERT_TRUE(button.has_value());
    ASSERT_TRUE(input::MouseClick(button->hwnd, POINT{6, 6}));
    std::optional<input::RemoteWindowInfo> assigned;
    ASSERT_TRUE(WaitFor([&] { return (assigned = control(3021)).has_value(); })) << Bytes(root + "/journal.txt");
    // Home selects the first assigned value, Delete moves it to the available ones.
    ASSERT_TRUE(input::MouseClick(assigned->hwnd, POINT{20, 8}));
    ASSERT_TRUE(input::KeyClick(assigned->hwnd, VK_HOME));
    ASSERT_TRUE(input::KeyClick(assigned->hwnd, VK_DELETE));
    std::optional<input::RemoteWindowInfo> ok =
        Shown(window, [&](const auto& w) { return w.id == IDOK && w.className == u"Button" && w.text == u"OK"; });
    ASSERT_TRUE(ok.has_value());
    ASSERT_TRUE(AndShown([&] { ASSERT_TRUE(input::MouseClick(ok->hwnd, POINT{6, 6})); }, 1)) << Bytes(root + "/journal.txt");
    ASSERT_TRUE(WaitFor([&] { return control(kKeywordsBox)->text.empty(); })) << N(control(kKeywordsBox)->text);
    // Both again: sea on one of them.
    ASSERT_TRUE(AndShown([&] { Command(window, kSelectAllImages); }, 2));
    ASSERT_TRUE(WaitFor([&] { return control(kKeywordsBox)->text == u"sea"; })) << N(control(kKeywordsBox)->text);

    // The picker's Edit List: gull added to the master list is offered at
    // once among the available values (the only one: sea is assigned to
    // one of the two), and Add > then OK give it to both pictures.
    button = control(kPickerButton);
    ASSERT_TRUE(button.has_value());
    ASSERT_TRUE(input::MouseClick(button->hwnd, POINT{6, 6}));
    std::optional<input::RemoteWindowInfo> editList;
    ASSERT_TRUE(WaitFor([&] { return (editList = control(3026)).has_value(); })) << Bytes(root + "/journal.txt");
    const HWND picker = editList->parent;
    ASSERT_TRUE(input::MouseClick(editList->hwnd, POINT{6, 6}));
    std::optional<input::RemoteWindowInfo> masterValues;
    ASSERT_TRUE(WaitFor([&] { return (masterValues = control(3024)).has_value(); })) << Bytes(root + "/journal.txt");
    const HWND master = masterValues->parent;
    const auto inDialog = [&](HWND dialog, int id) {
        return Shown(window, [&](const auto& w) { return w.id == id && w.parent == dialog; });
    };
    std::optional<input::RemoteWindowInfo> newValue = inDialog(master, 3019);
    ASSERT_TRUE(newValue.has_value());
    ASSERT_TRUE(input::MouseClick(newValue->hwnd, POINT{6, 6}));
    ASSERT_TRUE(input::TypeKeys(newValue->hwnd, u"gull"));
    std::optional<input::RemoteWindowInfo> add;
    ASSERT_TRUE(WaitFor([&] { return (add = inDialog(master, 3023)).has_value() && add->enabled; }));
    ASSERT_TRUE(input::MouseClick(add->hwnd, POINT{6, 6}));
    ok = inDialog(master, IDOK);
    ASSERT_TRUE(ok.has_value());
    ASSERT_TRUE(input::MouseClick(ok->hwnd, POINT{6, 6}));
    ASSERT_TRUE(WaitFor([&] { return !control(3024).has_value(); }));
    std::optional<input::RemoteWindowInfo> available = inDialog(picker, 3020);
    ASSERT_TRUE(available.has_value());
    ASSERT_TRUE(input::MouseClick(available->hwnd, POINT{20, 8}));
    ASSERT_TRUE(input::KeyClick(available->hwnd, VK_HOME));
    std::optional<input::RemoteWindowInfo> assign;
    ASSERT_TRUE(WaitFor([&] { return (assign = inDialog(picker, 3025)).has_value() && assign->enabled; }));
    ASSERT_TRUE(input::MouseClick(assign->hwnd, POINT{6, 6}));
    ok = inDialog(picker, IDOK);
    ASSERT_TRUE(ok.has_value());
    ASSERT_TRUE(AndShown([&] { ASSERT_TRUE(input::MouseClick(ok->hwnd, POINT{6, 6})); }, 2)) << Bytes(root + "/journal.txt");
    // Both carry gull now, one of them sea as before.
    ASSERT_TRUE(WaitFor([&] { return control(kKeywordsBox)->text == u"gull, sea"; })) << N(control(kKeywordsBox)->text);
    Close(window);
}

} // namespace pane_program_test
