// The built Lumio12 started offscreen: a picture rated by the list's own
// rating command shows its rating mark; a click on the mark of the
// selected picture opens the rating picker beside it; a click on its fifth
// icon rates the picture 5, redraws the mark and hides the picker; the
// catalog the program leaves holds the 5 (read by a connection of the
// test's own), and the next start shows the picture's mark for 5 at once.
#include "ProgramFixture.h"

#include "Common/plugins/OwnXmpProperties.h"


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
    // How many rating marks a render of the list shows (yellow blobs of
    // 20 pixels or more, 8-connected).
    int MarkCount(HWND list, const std::string& png)
    {
        if (!win::RenderRemoteWindow(list, png))
            return -1;
        const win::test::Image shot = win::test::LoadPng(png);
        const auto yellow = [&](int x, int y) {
            const uint32_t p = shot.argb[size_t(y) * shot.width + x];
            return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 150 && (p & 0xFF) < 90;
        };
        std::vector<char> seen(size_t(shot.width) * shot.height, 0);
        int marks = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
            {
                if (seen[size_t(y) * shot.width + x] || !yellow(x, y))
                    continue;
                int pixels = 0;
                std::vector<POINT> todo{{x, y}};
                seen[size_t(y) * shot.width + x] = 1;
                while (!todo.empty())
                {
                    const POINT at = todo.back();
                    todo.pop_back();
                    ++pixels;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                        {
                            const int nx = at.x + dx, ny = at.y + dy;
                            if (nx < 0 || ny < 0 || nx >= shot.width || ny >= shot.height ||
                                seen[size_t(ny) * shot.width + nx] || !yellow(nx, ny))
                                continue;
                            seen[size_t(ny) * shot.width + nx] = 1;
                            todo.push_back(POINT{nx, ny});
                        }
                }
                if (pixels >= 20)
                    ++marks;
            }
        return marks;
    }
    // exiftool told of the program's own XMP namespace (lumio:rating).
    std::string Exiftool()
    {
        const std::string config = root + "/lumio.cfg";
        if (!fs::exists(config))
            std::ofstream(config) << "%Image::ExifTool::UserDefined = ('Image::ExifTool::XMP::Main' => { lumio => {\n"
                                     "  SubDirectory => { TagTable => 'Image::ExifTool::UserDefined::lumio' } } });\n"
                                     "%Image::ExifTool::UserDefined::lumio = (\n"
                                     "  GROUPS => { 0 => 'XMP', 1 => 'XMP-lumio', 2 => 'Image' },\n"
                                     "  NAMESPACE => { 'lumio' => '" LUMIO_XMP_NAMESPACE "' },\n"
                                     "  WRITABLE => 'string', rating => { });\n"
                                     "1;\n";
        return "exiftool -config '" + config + "' ";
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
    const std::string exiftool = Exiftool();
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

// Camera JPEGs other programs rated (exiftool: xmp:Rating in the XMP packet,
// EXIF's Rating, the program's own property beside another program's, and
// 0 for unrated), listed by Lumio12: the three rated ones show marks and the
// catalog the program leaves holds each one's rating, read by a connection
// of the test's own. Rated 3 by the list's command, the pictures keep the
// catalog's 3 through the next start, though their files still hold the
// other programs' ratings; a picture rated 1 by another program meanwhile,
// listed after them, gets its 1.
TEST_F(TheProgramsRatingPicker, takesTheRatingsOtherProgramsWroteIntoTheCatalog)
{
    const std::string photos = root + "/photos";
    fs::create_directories(photos);
    struct Case
    {
        const char* name;
        const char* exiftool;
        int catalog; // the catalog's rating after the listing; 0: none (no row, or 0)
    } cases[] = {
        {"a.jpg", "-XMP-xmp:Rating=4", 4},
        {"b.jpg", "-IFD0:Rating=2", 2},
        {"c.jpg", "-XMP-lumio:rating=5 -XMP-xmp:Rating=1", 5},
        {"d.jpg", "-IFD0:Rating=0", 0},
    };
    const std::string exiftool = Exiftool();
    for (const Case& c : cases)
    {
        const std::string picture = photos + "/" + c.name;
        fs::copy_file("/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg", picture);
        ASSERT_EQ(Output(exiftool + "-q -overwrite_original " + c.exiftool + " '" + picture + "'"), "") << c.name;
    }
    ASSERT_EQ(Output("exiftool -s3 -XMP-xmp:Rating '" + photos + "/a.jpg'"), "4\n");
    ASSERT_EQ(Output("exiftool -s3 -IFD0:Rating '" + photos + "/b.jpg'"), "2\n");
    HWND list = nullptr;
    HWND window = StartShowing(photos, list);
    ASSERT_NE(window, nullptr);
    Command(window, 2009);
    const std::string png = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-rated-by-others.png";
    EXPECT_TRUE(WaitFor([&] { return MarkCount(list, png) == 3; })) << png << " " << MarkCount(list, png);
    Close(window);
    for (const Case& c : cases)
        if (c.catalog)
            EXPECT_EQ(CatalogRating(photos, c.name), c.catalog) << c.name << "\n" << Bytes(root + "/output.txt");
        else
            EXPECT_LE(CatalogRating(photos, c.name), 0) << c.name;
    // Rated 3 by the list's command: the catalog's rating stands at the next
    // start (no file rating replaces it), and every picture shows a mark.
    window = StartShowing(photos, list);
    ASSERT_NE(window, nullptr);
    Command(window, 2009);
    Command(window, kSelectAllImages);
    Command(window, kRatingZero + 3);
    const std::string rated = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-rated-three-each.png";
    EXPECT_TRUE(WaitFor([&] { return MarkCount(list, rated) == 4; })) << rated;
    Close(window);
    // The last picture's mark shows once the listing's files were read in
    // their order.
    const std::string last = photos + "/e.jpg";
    fs::copy_file("/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg", last);
    ASSERT_EQ(Output("exiftool -q -overwrite_original -XMP-xmp:Rating=1 '" + last + "'"), "");
    window = StartShowing(photos, list);
    ASSERT_NE(window, nullptr);
    Command(window, 2009);
    const std::string again = std::string(LUMIO_FILEOPS_BUILD_TREE) + "/lumio12-list-rated-three-again.png";
    EXPECT_TRUE(WaitFor([&] { return MarkCount(list, again) == 5; })) << again;
    Close(window);
    for (const Case& c : cases)
        EXPECT_EQ(CatalogRating(photos, c.name), 3) << c.name;
    EXPECT_EQ(CatalogRating(photos, "e.jpg"), 1);
}

} // namespace
} // namespace rating_program_test
