// The built Lumio12 started offscreen: a picture rated by the list's own
// rating command shows its rating mark; a click on the mark of the
// selected picture opens the rating picker beside it; a click on its fifth
// icon rates the picture 5, redraws the mark and hides the picker; the
// catalog the program leaves holds the 5 (read by a connection of the
// test's own), and the next start shows the picture's mark for 5 at once.
#include "ProgramFixture.h"

#include "Common/plugins/OwnXmpProperties.h"

#include "Common/catalog/AssetRec.h"
#include "Common/catalog/AssetTable.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/FolderTable.h"
#include "Common/catalog/TableManager.h"

namespace rating_program_test
{
using namespace fileopstest;

namespace
{
class TheProgramsRatingPicker : public ProgramFixture
{
protected:
    static constexpr UINT kRatingZero = 2114; // 2114 + rating
    // The rating mark (the yellow badge) in a render of the list: the
    // middle of its pixels and its crop; nullopt while none shows.
    struct Mark
    {
        POINT middle;
        std::vector<uint32_t> pixels;
    };
    std::optional<Mark> RatingMark(HWND list, const std::string& png)
    {
        if (!win::RenderRemoteWindow(list, png))
            return std::nullopt;
        const win::test::Image shot = win::test::LoadPng(png);
        long sx = 0, sy = 0, n = 0;
        int left = shot.width, top = shot.height, right = -1, bottom = -1;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
            {
                const uint32_t p = shot.argb[size_t(y) * shot.width + x];
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (r > 200 && g > 150 && b < 90)
                {
                    sx += x, sy += y, ++n;
                    left = std::min(left, x), top = std::min(top, y);
                    right = std::max(right, x), bottom = std::max(bottom, y);
                }
            }
        if (n < 20)
            return std::nullopt;
        Mark mark{POINT{int(sx / n), int(sy / n)}, {}};
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                mark.pixels.push_back(shot.argb[size_t(y) * shot.width + x]);
        return mark;
    }
    // The catalog's rating of the picture of that name, by a connection of
    // the test's own; -1 when it has no record of it.
    int CatalogRating(const std::string& folder, const std::string& name)
    {
        CDBConnectionCore core;
        EXPECT_EQ(core.Connect(W(root + "/data/Vor Systems/Catalogs/120/Default").c_str(),
                               CDBConnectionCore::ACCESS_READ_ONLY),
                  DB_OK);
        CDBTableManager* tables = core.GetTableManager();
        if (!tables)
            return -1;
        CDBIDVector ids;
        EXPECT_EQ(tables->GetAssetTable()->GetAssetIDsByName(CString(W(name).c_str()), ids), DB_OK);
        for (INT64 id : ids.Ids())
        {
            if (id <= 0)
                break;
            CDBAssetRec asset;
            const DWORD mask[2] = {ASSET_NAME | ASSET_FOLDER_ID | ASSET_RATING, 0};
            CString path;
            if (tables->GetAssetTable()->GetRecordByID(id, mask, CDBIDVector(), asset, /*seek=*/1) == DB_OK &&
                tables->GetFolderTable()->GetFolderPath(asset.FOLDER_ID, path) == DB_OK &&
                (folder + "/").ends_with("/" + N(path.GetString())))
                return asset.RATING;
        }
        return -1;
    }
    bool PickerShown(HWND window, win::test::input::RemoteWindowInfo* out = nullptr)
    {
        const auto shown = win::test::input::ShownRemoteWindows(
            window, [](const win::test::input::RemoteWindowInfo& w) { return w.text == u"Rating" && w.id == 100; });
        if (out && !shown.empty())
            *out = shown.front();
        return !shown.empty();
    }
};

TEST_F(TheProgramsRatingPicker, showsTheMarkWhoseClickOpensThePickerWhoseFifthIconRatesThePictureFive)
{
    // A camera's JPEG (an iPhone's, with its EXIF).
    const std::string photos = root + "/photos", picture = photos + "/a.jpg";
    fs::create_directories(photos);
    fs::copy_file("/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg", picture);
    ASSERT_EQ(Output("exiftool -s3 -Model '" + picture + "'"), "iPhone 4S\n");
    HWND list = nullptr;
    HWND window = StartShowing(photos, list);
    ASSERT_NE(list, nullptr);
    Command(window, 2009); // thumbnails: the marks show on them
    const std::string png = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-rating-two.png";
    // The picture selected and rated 2 by the list's rating command.
    Command(window, kSelectAllImages);
    Command(window, kRatingZero + 2);
    std::optional<Mark> mark;
    ASSERT_TRUE(WaitFor([&] { return (mark = RatingMark(list, png)).has_value(); })) << png;
    // Its mark clicked: the picker opens 5 pixels right of the point, on the
    // picture's rating.
    ASSERT_TRUE(win::test::input::MouseClick(list, mark->middle));
    win::test::input::RemoteWindowInfo picker;
    ASSERT_TRUE(WaitFor([&] { return PickerShown(window, &picker); })) << Bytes(root + "/journal.txt");
    EXPECT_EQ(picker.client.right - picker.client.left, 98);
    EXPECT_EQ(picker.client.bottom - picker.client.top, 18);
    RECT listArea{};
    ASSERT_TRUE(win::GetRemoteWindowRect(list, &listArea));
    EXPECT_EQ(picker.rect.left, listArea.left + mark->middle.x + 5);
    const std::string pickerPng = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-rating-picker.png";
    EXPECT_TRUE(win::RenderRemoteWindow(picker.hwnd, pickerPng));
    // The fifth icon (x 64 to 79).
    ASSERT_TRUE(win::test::input::MouseClick(picker.hwnd, POINT{70, 9}));
    EXPECT_TRUE(WaitFor([&] { return !PickerShown(window); })) << "the picker hides";
    // The mark redrawn for the new rating.
    const std::string after = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-rated-five.png";
    EXPECT_TRUE(WaitFor([&] {
        const std::optional<Mark> now = RatingMark(list, after);
        return now && now->pixels != mark->pixels;
    })) << after;
    std::optional<Mark> five = RatingMark(list, after);
    ASSERT_TRUE(five.has_value());
    // The program ends; its catalog holds the pick.
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return ::waitpid(started.back(), nullptr, WNOHANG) == started.back(); }))
        << Bytes(root + "/output.txt");
    started.pop_back();
    EXPECT_EQ(CatalogRating(photos, "a.jpg"), 5) << Bytes(root + "/output.txt");
    // Started again on the folder: the list shows the mark for 5 before any
    // rating command (the picture selected as before), read from the catalog.
    fs::remove(root + "/journal.txt");
    window = StartShowing(photos, list);
    ASSERT_NE(window, nullptr);
    Command(window, 2009);
    Command(window, kSelectAllImages);
    const std::string again = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-rated-five-again.png";
    std::optional<Mark> shown;
    EXPECT_TRUE(WaitFor([&] { return (shown = RatingMark(list, again)).has_value() && shown->pixels == five->pixels; }))
        << again;
    EXPECT_NE(five->pixels, mark->pixels);
}

// A camera JPEG that exiftool rated 4 in its XMP (the program's own rating
// property): once the program lists its folder, the list shows the mark for
// 4 without any command of its own (the mark the list's own rating command
// draws for 4, and not the one for 3).
TEST_F(TheProgramsRatingPicker, showsTheRatingExiftoolWroteIntoAPicturesXmp)
{
    const std::string photos = root + "/photos", picture = photos + "/a.jpg";
    fs::create_directories(photos);
    fs::copy_file("/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg", picture);
    // exiftool told of the program's own XMP namespace.
    const std::string config = root + "/lumio.cfg";
    std::ofstream(config) << "%Image::ExifTool::UserDefined = ('Image::ExifTool::XMP::Main' => { lumio => {\n"
                             "  SubDirectory => { TagTable => 'Image::ExifTool::UserDefined::lumio' } } });\n"
                             "%Image::ExifTool::UserDefined::lumio = (\n"
                             "  GROUPS => { 0 => 'XMP', 1 => 'XMP-lumio', 2 => 'Image' },\n"
                             "  NAMESPACE => { 'lumio' => '" LUMIO_XMP_NAMESPACE "' },\n"
                             "  WRITABLE => 'string', rating => { });\n"
                             "1;\n";
    const std::string exiftool = "exiftool -config '" + config + "' ";
    ASSERT_EQ(Output(exiftool + "-q -overwrite_original -XMP-lumio:rating=4 '" + picture + "'"), "");
    ASSERT_EQ(Output(exiftool + "-s3 -XMP-lumio:rating '" + picture + "'"), "4\n");
    HWND list = nullptr;
    HWND window = StartShowing(photos, list);
    ASSERT_NE(window, nullptr);
    Command(window, 2009);
    Command(window, kSelectAllImages);
    const std::string png = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-rated-by-exiftool.png";
    std::optional<Mark> read;
    ASSERT_TRUE(WaitFor([&] { return (read = RatingMark(list, png)).has_value(); })) << png;
    // The list's own commands: 3 draws another mark, 4 the one read.
    const std::string three = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-rated-three.png";
    Command(window, kRatingZero + 3);
    EXPECT_TRUE(WaitFor([&] {
        const std::optional<Mark> now = RatingMark(list, three);
        return now && now->pixels != read->pixels;
    })) << three;
    const std::string four = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-rated-four.png";
    Command(window, kRatingZero + 4);
    EXPECT_TRUE(WaitFor([&] {
        const std::optional<Mark> now = RatingMark(list, four);
        return now && now->pixels == read->pixels;
    })) << four;
}

} // namespace
} // namespace rating_program_test
