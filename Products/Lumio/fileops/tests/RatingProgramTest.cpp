// The built Lumio12 started offscreen: a picture rated by the list's own
// rating command shows its rating mark; a click on the mark of the
// selected picture opens the rating picker beside it; a click on its fifth
// icon rates the picture 5: the picker hides and the mark is drawn again
// for the new rating.
#include "ProgramFixture.h"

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
    const std::string photos = root + "/photos", picture = photos + "/a.jpg";
    fs::create_directories(photos);
    ASSERT_EQ(std::system(("/usr/bin/convert -size 200x150 xc:'#3050a0' '" + picture + "'").c_str()), 0);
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
}

} // namespace
} // namespace rating_program_test
