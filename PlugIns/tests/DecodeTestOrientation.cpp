// Pictures delivered upright by their EXIF orientation (the plug-in's
// "ExifRotate" switch, on unless it is stored as 0): JPEGs and TIFFs made by
// ImageMagick and tagged by exiftool, WebPs carrying their EXIF, and a
// camera's JPEG, against ImageMagick's -auto-orient; the boxed decode, the EXIF thumbnail and the
// stepwise decode turned alike; with the switch off, the stored pixels.
#include "DecodeTestSupport.h"

#include <filesystem>

namespace decode_test_orientation {

using namespace decodetest;

namespace
{
const char* const kCameraJpeg = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/has-lens-info.jpg";

// ImageMagick's turn that each orientation asks for.
const char* const kTurn[9] = {"", "", "-flop", "-rotate 180", "-flip", "-transpose", "-rotate 90", "-transverse",
                              "-rotate 270"};

class AnUprightDecode : public AStandardDecoder
{
protected:
    // A copy of `file` named `name` whose orientation tag exiftool sets to n.
    struct Tag
    {
        std::string file;
        int n;
        std::string name;
    };

    // The copies of each, tagged in one exiftool run (its start costs more
    // than a tag): their paths in the same order.
    std::vector<std::string> TaggedAll(const std::vector<Tag>& tags)
    {
        std::vector<std::string> out;
        std::string arguments;
        for (const Tag& t : tags)
        {
            out.push_back(pics + "/" + t.name);
            std::filesystem::copy_file(t.file, out.back(), std::filesystem::copy_options::overwrite_existing);
            arguments += (arguments.empty() ? "" : "-execute\n") + std::string("-Orientation=") +
                         std::to_string(t.n) + "\n" + out.back() + "\n";
        }
        const std::string list = pics + "/tags.args";
        WriteAll(list, std::vector<uint8_t>(arguments.begin(), arguments.end()));
        EXPECT_EQ(Shell("exiftool -@ '" + list + "' -common_args -q -n -overwrite_original"), 0) << arguments;
        return out;
    }
    std::string Tagged(const std::string& file, int n, const std::string& name)
    {
        return TaggedAll({{file, n, name}}).front();
    }

    // ImageMagick's decode of a file, or of a PNM, as RGB (after `options`).
    Pixels Reference(const std::string& file, const std::string& options)
    {
        const std::string ppm = pics + "/reference.ppm";
        std::remove(ppm.c_str());
        if (Shell("/usr/bin/convert '" + file + "' " + options + " -depth 8 'ppm:" + ppm + "'") != 0)
            return Pixels{};
        return ReadPnm(ppm);
    }

    std::string SavePpm(const Pixels& p, const std::string& name)
    {
        const std::string file = pics + "/" + name;
        const std::string header = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
        std::vector<uint8_t> bytes(header.begin(), header.end());
        bytes.insert(bytes.end(), p.bytes.begin(), p.bytes.end());
        WriteAll(file, bytes);
        return file;
    }

    struct Page
    {
        int32_t width = 0, height = 0, autoRotated = -1;
        Pixels whole, boxed, steps;
    };

    // The page information, the whole decode, the decode into a box (in the
    // delivered page's sides) and the stepwise decode of one file.
    Page Read(const std::string& file, int32_t boxWidth = 160, int32_t boxHeight = 120, int32_t mode = kModeFull)
    {
        Page p;
        int32_t opened = -1;
        LPX_HANDLE h = OpenFile(file, &opened);
        EXPECT_EQ(opened, 0) << file;
        if (!h)
            return p;
        IDP_PageInfo info{};
        info.flags = IDP_PAGEINFO_ASK;
        EXPECT_EQ(decoder.GetPageInfo(h, 0, &info), 0);
        p.width = info.width;
        p.height = info.height;
        p.autoRotated = decoder.IsAutoRotated(h);
        DecodeRequest request{};
        request.mode = mode;
        DecodeResult result{};
        EXPECT_EQ(decoder.PageDecode(h, &request, &result), 0) << file;
        if (result.picture)
            p.whole = FromDib(static_cast<const uint8_t*>(result.picture));
        std::free(result.picture);
        request.mode = kModeThumbnail;
        request.width = boxWidth;
        request.height = boxHeight;
        result = DecodeResult{};
        EXPECT_EQ(decoder.PageDecode(h, &request, &result), 0) << file;
        if (result.picture)
            p.boxed = FromDib(static_cast<const uint8_t*>(result.picture));
        std::free(result.picture);
        request.mode = mode;
        request.width = request.height = 0;
        EXPECT_EQ(DecodeInSteps(decoder, h, request, p.steps), 0) << file;
        EXPECT_EQ(decoder.CloseImage(h), 0);
        return p;
    }

    static constexpr int32_t kModeFull = 1;
    static constexpr int32_t kModeThumbnail = 3;
    static constexpr int32_t kModePreview = 4;
};
} // namespace

TEST_F(AnUprightDecode, turnsJpegsAndTiffsOfEachOrientationAsImageMagickDoes)
{
    const std::string jpg = Make("plain.jpg", "/usr/bin/convert %in -quality 92 %out", Source(640, 480));
    const std::string tif = Make("plain.tif", "/usr/bin/convert %in -depth 8 -compress None %out", Source(640, 480));
    ASSERT_TRUE(std::filesystem::exists(kCameraJpeg)) << "golang-github-rwcarlsen-goexif-dev";
    struct Case
    {
        std::string file;
        int orientation;
        std::string upright; // ImageMagick's options giving the upright picture
    };
    std::vector<Tag> tags;
    for (int n = 1; n <= 8; ++n)
    {
        tags.push_back({jpg, n, "o" + std::to_string(n) + ".jpg"});
        tags.push_back({tif, n, "o" + std::to_string(n) + ".tif"});
    }
    const std::vector<std::string> taggedFiles = TaggedAll(tags);
    std::vector<Case> cases;
    for (int n = 1; n <= 8; ++n)
    {
        const std::string tagged = taggedFiles[size_t(2 * (n - 1))];
        cases.push_back({tagged, n, "-auto-orient"});
        cases.push_back({taggedFiles[size_t(2 * (n - 1) + 1)], n, "-auto-orient"});
        // A lossless WebP carrying the JPEG's EXIF (ImageMagick reads no
        // orientation from a WebP: its stored pixels are turned here).
        const std::string webp = pics + "/o" + std::to_string(n) + ".webp";
        ASSERT_EQ(Shell("cwebp -quiet -lossless -metadata exif '" + tagged + "' -o '" + webp + "'"), 0);
        cases.push_back({webp, n, kTurn[n]});
    }
    cases.push_back({kCameraJpeg, 6, "-auto-orient"}); // a camera's picture taken upright
    // The boxed decodes of the untagged pictures, turned by ImageMagick, are
    // the references of the boxed decodes of the tagged ones.
    // (The WebP decoder reads no smaller picture: its box is the whole one,
    // which the host fits.)
    const Pixels unturned[3] = {Read(cases[0].file).boxed, Read(cases[1].file).boxed, Read(cases[2].file).boxed};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(unturned[i].width, i < 2 ? 160 : 640) << cases[size_t(i)].file;
        EXPECT_EQ(unturned[i].height, i < 2 ? 120 : 480) << cases[size_t(i)].file;
    }
    const std::string boxes[3] = {SavePpm(unturned[0], "box-jpg.ppm"), SavePpm(unturned[1], "box-tif.ppm"),
                                  SavePpm(unturned[2], "box-webp.ppm")};
    for (const Case& c : cases)
    {
        const std::string what = c.file + " (orientation " + std::to_string(c.orientation) + ")";
        const bool sideways = c.orientation >= 5;
        // A box of the delivered page's shape: 160 x 120 as stored.
        const Page p = sideways ? Read(c.file, 120, 160) : Read(c.file, 160, 120);
        EXPECT_EQ(p.autoRotated, 1) << what;
        const Pixels upright = Reference(c.file, c.upright);
        EXPECT_EQ(p.width, upright.width) << what;
        EXPECT_EQ(p.height, upright.height) << what;
        ExpectSame(p.whole, upright, what + ", whole");
        ExpectSame(p.steps, p.whole, what + ", in steps");
        if (c.file == kCameraJpeg)
            continue;
        const int kind = c.file.ends_with(".jpg") ? 0 : c.file.ends_with(".tif") ? 1 : 2;
        EXPECT_EQ(p.boxed.width, sideways ? unturned[kind].height : unturned[kind].width) << what;
        EXPECT_EQ(p.boxed.height, sideways ? unturned[kind].width : unturned[kind].height) << what;
        const std::string& box = boxes[kind];
        ExpectSame(p.boxed, Reference(box, kTurn[c.orientation]), what + ", boxed");
    }
}

TEST_F(AnUprightDecode, turnsTheExifThumbnailOfAJpegLikeItsPicture)
{
    const std::string thumb = Make("thumb.jpg", "/usr/bin/convert %in -resize 160x120 -quality 90 %out",
                                   Source(640, 480));
    const std::string plain = Make("big.jpg", "/usr/bin/convert %in -quality 90 %out", Source(640, 480));
    ASSERT_EQ(Shell("exiftool -q -overwrite_original '-ThumbnailImage<=" + thumb + "' '" + plain + "'"), 0);
    // The thumbnail as djpeg decodes it, as stored.
    ASSERT_EQ(Shell("djpeg -pnm -outfile '" + pics + "/thumb.ppm' '" + thumb + "'"), 0);
    std::vector<Tag> tags;
    for (int n = 1; n <= 8; ++n)
        tags.push_back({plain, n, "t" + std::to_string(n) + ".jpg"});
    const std::vector<std::string> taggedFiles = TaggedAll(tags);
    for (int n = 1; n <= 8; ++n)
    {
        const std::string what = "orientation " + std::to_string(n);
        const std::string& file = taggedFiles[size_t(n - 1)];
        int32_t opened = -1;
        LPX_HANDLE h = OpenFile(file, &opened);
        ASSERT_EQ(opened, 0) << what;
        DecodeRequest request{};
        request.mode = kModePreview;
        DecodeResult result{};
        ASSERT_EQ(decoder.PageDecode(h, &request, &result), 0) << what;
        ASSERT_NE(result.picture, nullptr) << what;
        EXPECT_NE(result.flags & IDP_RESULT_DECODER_FLAG2, 0u) << what << ": the thumbnail stands in";
        const Pixels got = FromDib(static_cast<const uint8_t*>(result.picture));
        std::free(result.picture);
        ExpectSame(got, Reference(pics + "/thumb.ppm", kTurn[n]), what);
        // A box the thumbnail covers takes it too, turned.
        request.mode = kModeThumbnail;
        request.width = n >= 5 ? 120 : 160;
        request.height = n >= 5 ? 160 : 120;
        result = DecodeResult{};
        ASSERT_EQ(decoder.PageDecode(h, &request, &result), 0) << what;
        EXPECT_NE(result.flags & IDP_RESULT_DECODER_FLAG2, 0u) << what;
        Pixels boxed;
        if (result.picture)
            boxed = FromDib(static_cast<const uint8_t*>(result.picture));
        std::free(result.picture);
        ExpectSame(boxed, got, what + ", boxed");
        EXPECT_EQ(decoder.CloseImage(h), 0);
    }
}

TEST_F(AnUprightDecode, deliversTheStoredPixelsWhileTheSwitchIsOffAndFollowsAReload)
{
    const std::string jpg = Make("plain.jpg", "/usr/bin/convert %in -quality 92 %out", Source(640, 480));
    const std::string tif = Make("plain.tif", "/usr/bin/convert %in -depth 8 -compress None %out", Source(640, 480));
    const std::vector<std::string> tagged = TaggedAll({{jpg, 6, "six.jpg"}, {tif, 7, "seven.tif"}});
    const std::string files[] = {tagged[0], tagged[1], kCameraJpeg};
    StoreExifRotate(0);
    Reload();
    for (const std::string& file : files)
    {
        const Page p = Read(file);
        EXPECT_EQ(p.autoRotated, 0) << file;
        const Pixels stored = Reference(file, "");
        EXPECT_EQ(p.width, stored.width) << file;
        EXPECT_EQ(p.height, stored.height) << file;
        ExpectSame(p.whole, stored, file + ", as stored");
        ExpectSame(p.steps, stored, file + ", as stored in steps");
    }
    // Switched on again: images opened afterwards come upright.
    StoreExifRotate(1);
    Reload();
    for (const std::string& file : files)
    {
        const Page p = Read(file);
        EXPECT_EQ(p.autoRotated, 1) << file;
        ExpectSame(p.whole, Reference(file, "-auto-orient"), file + ", upright");
    }
}

TEST_F(AnUprightDecode, readsTheSwitchWhenThePlugInStarts)
{
    const std::string jpg = Make("plain.jpg", "/usr/bin/convert %in -quality 92 %out", Source(64, 48));
    const std::string six = Tagged(jpg, 6, "six.jpg");
    EXPECT_EQ(Read(six).autoRotated, 1) << "on while the value is missing";
    StoreExifRotate(0);
    // A plug-in loaded afresh reads the stored value.
    decoder.Unload();
    ASSERT_EQ(decoder.Load(), PLUGIN_LOADED);
    const Page p = Read(six);
    EXPECT_EQ(p.autoRotated, 0);
    EXPECT_EQ(p.width, 64);
    EXPECT_EQ(p.height, 48);
}

} // namespace decode_test_orientation
