// Real JPEG and PNG files through the standard decoder plug-in: the
// synchronous load agrees with djpeg byte for byte, a boxed load has the
// fitted size, and the progressive decode gives the same picture.
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/PageDecoder.h"
#include "ImageTestSupport.h"
#include "ImagingSupport.h"
#include "Platform/win32/Registry.h"
#include "PlugIns/tests/ExifRotateSwitch.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace standard_decoder_images_test {

using namespace imagetest;

namespace
{
const char* const kCameraJpegs = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/";
const char* const kPngSuite = "/usr/share/libjxl-testdata/external/pngsuite/";

struct Pnm
{
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> bytes;
};

Pnm ReadPnm(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Pnm p;
    size_t at = 2;
    int values[3] = {};
    for (int& v : values)
    {
        while (at < b.size() && std::isspace(b[at]))
            ++at;
        while (at < b.size() && b[at] >= '0' && b[at] <= '9')
            v = v * 10 + (b[at++] - '0');
    }
    ++at;
    if (b.size() < 2 || b[0] != 'P' || (b[1] != '5' && b[1] != '6') || (values[2] != 255 && values[2] != 65535) ||
        at > b.size())
        return p;
    p.width = values[0];
    p.height = values[1];
    p.channels = b[1] == '6' ? 3 : 1;
    if (values[2] == 255)
        p.bytes.assign(b.begin() + long(at), b.end());
    else // 16-bit samples, high byte first, rounded to 8 bits as the decoders round them
        for (size_t i = at; i + 1 < b.size(); i += 2)
            p.bytes.push_back(uint8_t(((uint32_t(b[i]) << 8 | b[i + 1]) * 255u + 32895u) >> 16));
    return p;
}

// The first pixel of a picture that differs from a PNM file's.
std::string DifferenceFromPnm(const CDIB& dib, const Pnm& pnm)
{
    if (dib.GetWidth() != pnm.width || dib.GetHeight() != pnm.height)
        return "size " + std::to_string(dib.GetWidth()) + "x" + std::to_string(dib.GetHeight()) + " against " +
               std::to_string(pnm.width) + "x" + std::to_string(pnm.height);
    if (pnm.bytes.size() < size_t(pnm.width) * size_t(pnm.height) * size_t(pnm.channels))
        return "short reference";
    for (int y = 0; y < pnm.height; ++y)
        for (int x = 0; x < pnm.width; ++x)
        {
            uint8_t bgr[3];
            PixelAt(dib, x, y, bgr);
            const uint8_t* rgb = pnm.bytes.data() + (size_t(y) * size_t(pnm.width) + size_t(x)) * size_t(pnm.channels);
            const uint8_t want[3] = {rgb[pnm.channels == 3 ? 2 : 0], rgb[pnm.channels == 3 ? 1 : 0], rgb[0]};
            if (std::memcmp(bgr, want, 3) != 0)
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
        }
    return {};
}

// Memory the test hands the decoder as a page's section: a view over the
// same pixels each time, so the decode after one that wrote there lands in
// the very memory it wrote, whatever the allocator does with freed blocks.
CDIBPtr sharedPixels;
CDIBPtr SectionOverSharedPixels(int width, int height, int bitsPerPixel, bool topDown)
{
    CDIBFactoryLock factory;
    CDIBPtr view = factory->CreateBandView(width, height, bitsPerPixel, 0, nullptr, FALSE, sharedPixels, 0);
    if (!view.IsNull() && topDown)
        view->GetInfoHeader()->biHeight = -height;
    return view;
}
struct SharedPixelsAsSections
{
    explicit SharedPixelsAsSections(CDIBPtr pixels)
    {
        sharedPixels = std::move(pixels);
        PageDecoder::SetSectionMakerForTests(&SectionOverSharedPixels);
    }
    ~SharedPixelsAsSections()
    {
        PageDecoder::SetSectionMakerForTests(nullptr);
        sharedPixels.Release();
    }
};

std::vector<std::string> Files(const std::string& folder, const std::string& suffix, size_t most)
{
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == suffix)
            files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    if (files.size() > most)
        files.resize(most);
    return files;
}

class TheStandardDecoder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The plug-in reads its settings from a registry of the test's own.
        if (const char* before = std::getenv("LUMIO_REGISTRY_DIR"))
            registryBefore = before;
        ::setenv("LUMIO_REGISTRY_DIR", folder.path.c_str(), 1);
        win32::CloseRegistryHives();
        GetPlugInHostBlock().handleExceptions = 0;
        PointAt(vorstd, LUMIO_VORSTD_FILE);
        lookup = std::make_unique<DecoderListLookup>(std::vector<ID_PlugIn*>{&vorstd});
        SetImageDecoderLookup(lookup.get());
        ASSERT_TRUE(std::filesystem::is_directory(kCameraJpegs)) << "golang-github-rwcarlsen-goexif-dev";
        ASSERT_TRUE(std::filesystem::is_directory(kPngSuite)) << "libjxl-testdata";
    }
    void TearDown() override
    {
        SetImageDecoderLookup(nullptr);
        win32::CloseRegistryHives();
        if (registryBefore.empty())
            ::unsetenv("LUMIO_REGISTRY_DIR");
        else
            ::setenv("LUMIO_REGISTRY_DIR", registryBefore.c_str(), 1);
    }

    // The plug-in's "ExifRotate", stored and read again as the general page
    // has it read ("ReloadOptions"), or at the plug-in's first use.
    void StoreExifRotate(DWORD value) { ASSERT_TRUE(lumiotest::StoreExifRotate(value, vorstd.module)); }

    CDIBPtr Progressive(const std::string& file, const ImageLoadOptions& options)
    {
        Image image(Wide(file).c_str(), nullptr);
        if (!image.StartDecode(options))
            return CDIBPtr();
        RECT rects[16];
        int count = 0;
        for (int i = 0; i < 100000 && image.IsDecoding() && !image.IsComplete(); ++i)
            if (!image.DecodeStep(16, &count, rects))
                break;
        if (!image.IsComplete())
            return CDIBPtr();
        image.EndDecode(true);
        return image.GetPageDIB(0);
    }

    TempFolder folder;
    std::string registryBefore;
    ID_PlugIn vorstd;
    std::unique_ptr<DecoderListLookup> lookup;
};
} // namespace

TEST_F(TheStandardDecoder, loadsCameraJpegsAsDjpegDecodesThem)
{
    // The stored pixels: the host turns them by their orientation.
    StoreExifRotate(0);
    // The first samples hold EXIF but no picture: both decoders refuse them.
    std::vector<std::string> files = Files(kCameraJpegs, ".jpg", 3);
    for (const char* name : {"f1-exif.jpg", "f6-exif.jpg", "geodegrees_as_string.jpg", "has-lens-info.jpg"})
        files.push_back(std::string(kCameraJpegs) + name);
    int decoded = 0;
    for (const std::string& file : files)
    {
        const std::string ref = folder.File("ref.pnm");
        const bool reference = std::system(("djpeg -pnm -outfile '" + ref + "' '" + file + "' 2>/dev/null").c_str()) == 0;
        Image image(Wide(file).c_str(), nullptr);
        const bool loaded = image.Load(ImageLoadOptions{});
        EXPECT_EQ(loaded, reference) << file << " result " << image.GetLastResult();
        EXPECT_FALSE(image.IsDecoderOpen());
        if (!loaded || !reference)
            continue;
        ++decoded;
        CDIBPtr dib = image.GetPageDIB(0);
        ASSERT_FALSE(dib.IsNull()) << file;
        EXPECT_EQ(DifferenceFromPnm(*dib, ReadPnm(ref)), "") << file;
        EXPECT_EQ(image.GetWidth(0), dib->GetWidth());
        EXPECT_TRUE(image.NeedsRotation(0)); // the standard decoder leaves the orientation to the host
    }
    EXPECT_EQ(decoded, 4);
}

// The standard decoder writes a page shown as it comes into host memory
// (the kept lines copied into the picture's section, or the section itself):
// the same section, byte for byte, as the copy of the packed DIB its plain
// whole-page decode hands over.
TEST_F(TheStandardDecoder, decodesAPageIntoHostMemoryGivingTheSectionTheCopyOfItsPackedDibWouldBe)
{
    std::vector<std::string> files;
    // Lines with padding and without, pictures small and one larger than the
    // decoding thread's kept lines (written into its section itself), and a
    // camera's.
    for (const char* size : {"89x120", "120x89", "61x37", "701x600", "89x120"})
    {
        const std::string file = folder.File(std::string(size) + ".jpg");
        ASSERT_EQ(std::system(("/usr/bin/convert -seed 3 -size " + std::string(size) + " plasma:fractal -quality 90 '" +
                               file + "'")
                                  .c_str()),
                  0);
        files.push_back(file);
    }
    files.push_back(std::string(kCameraJpegs) + "has-lens-info.jpg");
    for (const std::string& file : files)
        for (bool topDown : {false, true})
        {
            const std::string what = file + (topDown ? ", top line first" : ", bottom line first");
            ImageLoadOptions options;
            options.topDown = topDown;
            Image image(Wide(file).c_str(), nullptr);
            ASSERT_TRUE(image.Load(options)) << what;
            CDIBPtr loaded = image.GetPageDIB(0);
            ASSERT_FALSE(loaded.IsNull()) << what;
            ASSERT_TRUE(vorstd.CanDecodeInto()); // bound once loaded

            const std::u16string name = Wide(file);
            IDP_OpenRecord source{};
            source.name = name.c_str();
            LPX_HANDLE h = nullptr;
            ASSERT_EQ(vorstd.OpenImage(&source, &h), 0) << what;
            DecodeRequest request{};
            request.mode = 1;
            DecodeResult result{};
            ASSERT_EQ(vorstd.PageDecode(h, &request, &result), 0) << what;
            CDIBPtr copied = imagingsupport::SectionFromPacked(result.picture, topDown);
            std::free(result.picture);
            EXPECT_EQ(vorstd.CloseImage(h), 0);
            ASSERT_FALSE(copied.IsNull()) << what;

            EXPECT_EQ(loaded->GetWidth(), copied->GetWidth()) << what;
            EXPECT_EQ(loaded->GetInfoHeader()->biHeight, copied->GetInfoHeader()->biHeight) << what;
            EXPECT_EQ(loaded->GetBitCount(), copied->GetBitCount()) << what;
            ASSERT_EQ(loaded->GetImageSize(), copied->GetImageSize()) << what;
            EXPECT_EQ(std::memcmp(loaded->GetBits(), copied->GetBits(), loaded->GetImageSize()), 0) << what;
        }
}

// A small page goes into its section through the decoding thread's kept
// lines, or straight in when the section is the very memory this thread's
// last decode wrote: both give djpeg's pixels. Two pictures of one size, so
// that lines left from the one cannot pass for the other.
TEST_F(TheStandardDecoder, decodesASmallPageAsDjpegWhetherItsSectionIsNewMemoryOrTheLastDecodesAgain)
{
    StoreExifRotate(0);
    std::string files[2], refs[2];
    for (int i = 0; i < 2; ++i)
    {
        files[i] = folder.File("small" + std::to_string(i) + ".jpg");
        refs[i] = folder.File("small" + std::to_string(i) + ".pnm");
        ASSERT_EQ(std::system(("/usr/bin/convert -seed " + std::to_string(7 + i) +
                               " -size 89x120 plasma:fractal -quality 90 '" + files[i] + "' && djpeg -pnm -outfile '" +
                               refs[i] + "' '" + files[i] + "'")
                                  .c_str()),
                  0);
    }
    for (bool topDown : {false, true})
    {
        const auto load = [&](int i) {
            ImageLoadOptions options;
            options.topDown = topDown;
            Image image(Wide(files[i]).c_str(), nullptr);
            return image.Load(options) ? image.GetPageDIB(0) : CDIBPtr();
        };
        const std::string order = topDown ? ", top line first" : ", bottom line first";
        // The first is kept, so the second lands in new memory.
        CDIBPtr first = load(0);
        ASSERT_FALSE(first.IsNull()) << order;
        EXPECT_EQ(DifferenceFromPnm(*first, ReadPnm(refs[0])), "") << "first" << order;
        CDIBPtr pixels = CDIBFactoryLock()->GetDIB(89, 120, 32, 0, nullptr, nullptr, FALSE);
        ASSERT_FALSE(pixels.IsNull());
        const BYTE* const shared = pixels->GetBits();
        SharedPixelsAsSections sections(std::move(pixels));
        CDIBPtr second = load(1);
        ASSERT_FALSE(second.IsNull()) << order;
        ASSERT_EQ(second->GetBits(), shared) << order;
        EXPECT_EQ(DifferenceFromPnm(*second, ReadPnm(refs[1])), "") << "second" << order;
        // Let go, its memory is the next picture's section.
        second.Release();
        CDIBPtr third = load(0);
        ASSERT_FALSE(third.IsNull()) << order;
        ASSERT_EQ(third->GetBits(), shared) << "the third is not in the second's memory" << order;
        EXPECT_EQ(DifferenceFromPnm(*third, ReadPnm(refs[0])), "") << "third" << order;
        EXPECT_EQ(DifferenceFromPnm(*first, ReadPnm(refs[0])), "") << "first, after the others" << order;
    }
}

TEST_F(TheStandardDecoder, fitsABoxedLoadAndDecodesTheSamePictureProgressively)
{
    std::vector<std::string> files;
    for (const char* name : {"f1-exif.jpg", "f5-exif.jpg", "has-lens-info.jpg"})
        files.push_back(std::string(kCameraJpegs) + name);
    for (const std::string& png : Files(kPngSuite, ".png", 8))
        files.push_back(png);
    for (const std::string& file : files)
    {
        for (int box : {0, 64})
        {
            ImageLoadOptions options;
            options.maxWidth = options.maxHeight = box;
            Image image(Wide(file).c_str(), nullptr);
            ASSERT_TRUE(image.Load(options)) << file << " result " << image.GetLastResult();
            CDIBPtr whole = image.GetPageDIB(0);
            ASSERT_FALSE(whole.IsNull()) << file;
            int w = image.GetOriginalWidth(0), h = image.GetOriginalHeight(0);
            FitSizeInto(box, box, w, h);
            EXPECT_EQ(whole->GetWidth(), w) << file << " box " << box;
            EXPECT_EQ(whole->GetHeight(), h) << file << " box " << box;
            CDIBPtr stepped = Progressive(file, options);
            ASSERT_FALSE(stepped.IsNull()) << file << " box " << box;
            // A JPEG fitted into a box comes band by band through the progressive
            // box reducer, whole through the resampler: the same scene, not the same
            // bytes (about a pixel apart on these 64-pixel pictures).
            if (box && file.ends_with(".jpg"))
            {
                double mean = MeanDifference(*stepped, *whole);
                EXPECT_GE(mean, 0) << file << " box " << box;
                EXPECT_LT(mean, 16.0) << file << " box " << box;
            }
            else
                EXPECT_EQ(FirstDifference(*stepped, *whole), "") << file << " box " << box;
        }
    }
}

TEST_F(TheStandardDecoder, opensAPictureInMemoryByTheExtensionOfItsName)
{
    const std::string file = Files(kPngSuite, ".png", 1).front();
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Image image(u"clip.png", bytes.data(), DWORD(bytes.size()));
    ASSERT_TRUE(image.Load(ImageLoadOptions{}));
    Image fromFile(Wide(file).c_str(), nullptr);
    ASSERT_TRUE(fromFile.Load(ImageLoadOptions{}));
    EXPECT_EQ(FirstDifference(*image.GetPageDIB(0), *fromFile.GetPageDIB(0)), "");
    EXPECT_EQ(image.GetOpenRequest()->flags & IDP_OPEN_NOT_A_FILE, IDP_OPEN_NOT_A_FILE);

    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
    Image damaged(u"cut.png", cut.data(), DWORD(cut.size()));
    EXPECT_FALSE(damaged.Load(ImageLoadOptions{}));
    EXPECT_LT(damaged.GetLastResult(), -999); // the decoder's own code
    EXPECT_FALSE(damaged.IsDecoderOpen());
    WCHAR text[200] = {};
    ASSERT_EQ(damaged.GetErrorText(nullptr, text, 200), 0);
    char own[200] = {};
    ASSERT_EQ(vorstd.GetError(damaged.GetLastResult(), own, 200), 0);
    EXPECT_EQ(std::u16string(text), Wide(own)); // the decoder's text, not the host's
    EXPECT_NE(std::u16string(text), u"");
}

TEST_F(TheStandardDecoder, loadsEveryPageOfMultiPageTiffAndGifFiles)
{
    struct Case
    {
        const char* file;
        int sizes[3][2];
    } cases[] = {
        {"three.tif", {{30, 20}, {25, 15}, {10, 40}}},
        {"three.gif", {{30, 20}, {30, 20}, {30, 20}}},
    };
    const uint8_t colours[3][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}}; // blue, green, red bytes
    for (const Case& c : cases)
    {
        const std::string file = folder.File(c.file);
        std::string command = "/usr/bin/convert";
        const char* names[3] = {"red", "lime", "blue"};
        for (int p = 0; p < 3; ++p)
            command += " -size " + std::to_string(c.sizes[p][0]) + "x" + std::to_string(c.sizes[p][1]) + " xc:" +
                       names[p];
        ASSERT_EQ(std::system((command + " -depth 8 '" + file + "'").c_str()), 0) << c.file;
        Image image(Wide(file).c_str(), nullptr);
        ImageLoadOptions options;
        options.allPages = true;
        ASSERT_TRUE(image.Load(options)) << c.file << " result " << image.GetLastResult();
        EXPECT_EQ(image.GetPageCount(), 3) << c.file;
        EXPECT_TRUE(image.IsMultiPage()) << c.file;
        for (int p = 0; p < 3; ++p)
        {
            CDIBPtr dib = image.GetPageDIB(p);
            ASSERT_FALSE(dib.IsNull()) << c.file << " page " << p;
            EXPECT_EQ(dib->GetWidth(), c.sizes[p][0]) << c.file << " page " << p;
            EXPECT_EQ(dib->GetHeight(), c.sizes[p][1]) << c.file << " page " << p;
            uint8_t bgr[3];
            PixelAt(*dib, dib->GetWidth() / 2, dib->GetHeight() / 2, bgr);
            EXPECT_EQ(std::memcmp(bgr, colours[p], 3), 0) << c.file << " page " << p;
        }
        EXPECT_FALSE(image.IsDecoderOpen());

        // Every page again, progressively, in one session that ends by itself.
        Image stepped(Wide(file).c_str(), nullptr);
        ASSERT_TRUE(stepped.StartDecode(options)) << c.file;
        RECT rects[8];
        int count = 0;
        for (int i = 0; i < 10000 && stepped.IsDecoding(); ++i)
            ASSERT_TRUE(stepped.DecodeStep(8, &count, rects)) << c.file << " result " << stepped.GetLastResult();
        EXPECT_FALSE(stepped.IsDecoding()) << c.file;
        EXPECT_EQ(stepped.GetPageCount(), 3) << c.file;
        for (int p = 0; p < 3; ++p)
        {
            ASSERT_FALSE(stepped.GetPageDIB(p).IsNull()) << c.file << " page " << p;
            EXPECT_EQ(FirstDifference(*stepped.GetPageDIB(p), *image.GetPageDIB(p)), "") << c.file << " page " << p;
        }
    }
}

namespace
{
// A TIFF of three pages in strips of four rows, decoded progressively with
// every page in one session: the image is complete only once the last page's
// last strip is in, however the decoder counts its passes.
TEST_F(TheStandardDecoder, isNotCompleteBeforeTheLastStripOfTheLastPageOfAnAllPagesDecode)
{
    TempFolder folder;
    std::string pages;
    const char* names[3] = {"red", "lime", "blue"};
    for (int p = 0; p < 3; ++p)
    {
        const std::string page = folder.File("page" + std::to_string(p) + ".tif");
        ASSERT_EQ(std::system(("/usr/bin/convert -size 24x40 xc:" + std::string(names[p]) + " -depth 8 '" + page + "'")
                                  .c_str()),
                  0);
        pages += " '" + page + "'";
    }
    const std::string file = folder.File("strips.tif");
    ASSERT_EQ(std::system(("tiffcp -r 4" + pages + " '" + file + "'").c_str()), 0);

    Image image(Wide(file).c_str(), nullptr);
    ImageLoadOptions options;
    options.allPages = true;
    ASSERT_TRUE(image.StartDecode(options));
    RECT rects[1];
    int count = 0, steps = 0;
    while (image.IsDecoding() && steps < 1000)
    {
        EXPECT_FALSE(image.IsComplete()) << "step " << steps << " page " << image.GetCurrentPage();
        ASSERT_TRUE(image.DecodeStep(1, &count, rects)) << "result " << image.GetLastResult();
        ++steps;
    }
    EXPECT_TRUE(image.IsComplete());
    // More than one step a page: the pages were decoded in parts.
    EXPECT_GT(steps, 3);
    const uint8_t colours[3][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}}; // blue, green, red bytes
    for (int p = 0; p < 3; ++p)
    {
        CDIBPtr dib = image.GetPageDIB(p);
        ASSERT_FALSE(dib.IsNull()) << "page " << p;
        uint8_t bgr[3];
        PixelAt(*dib, 12, 39, bgr);
        EXPECT_EQ(std::memcmp(bgr, colours[p], 3), 0) << "page " << p;
    }
}
} // namespace

namespace
{
// The alpha byte at column x, row y from the top of a 32-bit picture.
uint8_t AlphaAt(const CDIB& dib, int x, int y)
{
    const int row = dib.GetInfoHeader()->biHeight < 0 ? y : dib.GetHeight() - 1 - y;
    return dib.GetBits()[size_t(row) * dib.GetStride() + size_t(x) * 4 + 3];
}

// Hands each sample of a picture with the same sample of an RGB PNM file of
// its size to `take` (the picture's first).
template <typename Take>
void ForEachSampleAgainst(const CDIB& dib, const Pnm& pnm, Take take)
{
    for (int y = 0; y < pnm.height; ++y)
        for (int x = 0; x < pnm.width; ++x)
        {
            uint8_t bgr[3];
            PixelAt(dib, x, y, bgr);
            const uint8_t* rgb = pnm.bytes.data() + (size_t(y) * size_t(pnm.width) + size_t(x)) * 3;
            for (int c = 0; c < 3; ++c)
                take(int(bgr[c]), int(rgb[2 - c]));
        }
}

// The largest difference of a sample between a picture and a PNM file of
// its size (256 when the sizes differ).
int MostDifferentFromPnm(const CDIB& dib, const Pnm& pnm)
{
    if (dib.GetWidth() != pnm.width || dib.GetHeight() != pnm.height || pnm.channels != 3)
        return 256;
    int most = 0;
    ForEachSampleAgainst(dib, pnm, [&](int ours, int theirs) { most = std::max(most, std::abs(ours - theirs)); });
    return most;
}
} // namespace

// A camera's picture taken upright (orientation 6) comes upright from every
// load: whole as ImageMagick turns it, fitted into a box with its sides
// swapped, and progressively the same picture; the host has nothing to turn.
TEST_F(TheStandardDecoder, loadsACameraJpegUprightWholeBoxedAndProgressively)
{
    const std::string file = std::string(kCameraJpegs) + "has-lens-info.jpg";
    const std::string ref = folder.File("upright.ppm");
    ASSERT_EQ(std::system(("/usr/bin/convert '" + file + "' -auto-orient -depth 8 'ppm:" + ref + "'").c_str()), 0);
    const Pnm upright = ReadPnm(ref);
    ASSERT_GT(upright.height, upright.width);
    Image image(Wide(file).c_str(), nullptr);
    ASSERT_TRUE(image.Load(ImageLoadOptions{})) << image.GetLastResult();
    EXPECT_FALSE(image.NeedsRotation(0));
    EXPECT_EQ(image.GetWidth(0), upright.width);
    EXPECT_EQ(image.GetHeight(0), upright.height);
    CDIBPtr whole = image.GetPageDIB(0);
    ASSERT_FALSE(whole.IsNull());
    EXPECT_EQ(DifferenceFromPnm(*whole, upright), "");
    CDIBPtr stepped = Progressive(file, ImageLoadOptions{});
    ASSERT_FALSE(stepped.IsNull());
    EXPECT_EQ(FirstDifference(*stepped, *whole), "");

    ImageLoadOptions boxed;
    boxed.maxWidth = boxed.maxHeight = 160;
    Image small(Wide(file).c_str(), nullptr);
    ASSERT_TRUE(small.Load(boxed));
    int w = upright.width, h = upright.height;
    FitSizeInto(160, 160, w, h);
    ASSERT_FALSE(small.GetPageDIB(0).IsNull());
    EXPECT_EQ(small.GetPageDIB(0)->GetWidth(), w);
    EXPECT_EQ(small.GetPageDIB(0)->GetHeight(), h);
    EXPECT_LT(w, h);
}

namespace
{
// Pictures with an alpha channel, as ImageMagick and cwebp write them.
struct AlphaCase
{
    const char* name;
    const char* command; // %in the base picture, %out the file
};
const AlphaCase kAlphaCases[] = {
    {"rgba8.png", "/usr/bin/convert %in -depth 8 PNG32:%out"},
    {"rgba16.png", "/usr/bin/convert %in -depth 16 PNG64:%out"},
    {"greya8.png", "/usr/bin/convert %in -colorspace Gray -depth 8 -define png:color-type=4 %out"},
    {"greya16.png", "/usr/bin/convert %in -colorspace Gray -depth 16 -define png:color-type=4 %out"},
    {"palette.png", "/usr/bin/convert %in -depth 8 PNG8:%out"},
    {"alpha.webp", "/usr/bin/convert %in -depth 8 PNG32:%out.png && cwebp -quiet -lossless -exact %out.png -o %out"},
    {"alpha.tif", "/usr/bin/convert %in -depth 8 -compress None %out"},
};

// Smooth colours (two levels a row at most: the host's area average and
// ImageMagick's box place their blocks half a row apart) under an alpha
// ramp that reaches both ends, written as the case's file; its path.
std::string MakeAlphaPicture(TempFolder& folder, const AlphaCase& c)
{
    const std::string base = folder.File("base.png");
    if (std::system(("/usr/bin/convert -size 96x64 gradient:'#c03020'-'#4050a0' \\( -size 64x96 "
                     "gradient:white-black -rotate 90 \\) -alpha off -compose CopyOpacity -composite "
                     "-depth 16 'PNG64:" + base + "'")
                        .c_str()) != 0)
        return {};
    const std::string file = folder.File(c.name);
    std::string command = c.command;
    for (size_t at; (at = command.find("%in")) != std::string::npos;)
        command.replace(at, 3, "'" + base + "'");
    for (size_t at; (at = command.find("%out")) != std::string::npos;)
        command.replace(at, 4, "'" + file + "'");
    return std::system((command + " 2>/dev/null").c_str()) == 0 ? file : std::string();
}
} // namespace

// Loaded at 24 bits (the default of every list) pictures with an alpha
// channel keep their colour samples as stored and lose the alpha, whole,
// fitted into a box and progressively; loaded at 32 bits they keep the
// alpha byte.
TEST_F(TheStandardDecoder, dropsTheAlphaOfPicturesLoadedAt24BitsAndKeepsItAt32)
{
    // A box average (the palette picture is dithered: other filters spread
    // its noise differently).
    const char* const kThumbnail = "-alpha off -filter Box -thumbnail 48x48";
    for (const AlphaCase& c : kAlphaCases)
    {
        const std::string file = MakeAlphaPicture(folder, c);
        ASSERT_FALSE(file.empty()) << c.name;
        const std::string samples = folder.File("samples.ppm"), thumb = folder.File("thumb.ppm"),
                          alpha = folder.File("alpha.pgm");
        // The samples as stored (16-bit ones at 16 bits, rounded here: the
        // decoders round, ImageMagick's own narrowing truncates).
        const std::string depth = std::string(c.name).find("16") != std::string::npos ? "16" : "8";
        ASSERT_EQ(std::system(("/usr/bin/convert '" + file + "' -alpha off -depth " + depth + " 'ppm:" + samples + "'")
                                  .c_str()),
                  0);
        ASSERT_EQ(std::system(("/usr/bin/convert '" + file + "' " + kThumbnail + " -depth 8 'ppm:" + thumb + "'").c_str()),
                  0);
        ASSERT_EQ(std::system(("/usr/bin/convert '" + file + "' -alpha extract -depth " + depth + " 'pgm:" + alpha + "'")
                                  .c_str()),
                  0);

        Image image(Wide(file).c_str(), nullptr);
        ASSERT_TRUE(image.Load(ImageLoadOptions{})) << c.name << " result " << image.GetLastResult();
        CDIBPtr whole = image.GetPageDIB(0);
        ASSERT_FALSE(whole.IsNull()) << c.name;
        EXPECT_EQ(whole->GetBitCount(), 24) << c.name;
        EXPECT_EQ(DifferenceFromPnm(*whole, ReadPnm(samples)), "") << c.name;
        CDIBPtr stepped = Progressive(file, ImageLoadOptions{});
        ASSERT_FALSE(stepped.IsNull()) << c.name;
        EXPECT_EQ(stepped->GetBitCount(), 24) << c.name;
        EXPECT_EQ(FirstDifference(*stepped, *whole), "") << c.name;

        ImageLoadOptions boxed;
        boxed.maxWidth = boxed.maxHeight = 48;
        Image small(Wide(file).c_str(), nullptr);
        ASSERT_TRUE(small.Load(boxed)) << c.name;
        ASSERT_FALSE(small.GetPageDIB(0).IsNull()) << c.name;
        EXPECT_EQ(small.GetPageDIB(0)->GetBitCount(), 24) << c.name;
        EXPECT_LE(MostDifferentFromPnm(*small.GetPageDIB(0), ReadPnm(thumb)), 3) << c.name << ", boxed";
        CDIBPtr smallSteps = Progressive(file, boxed);
        ASSERT_FALSE(smallSteps.IsNull()) << c.name;
        EXPECT_LE(MostDifferentFromPnm(*smallSteps, ReadPnm(thumb)), 3) << c.name << ", boxed in steps";

        ImageLoadOptions deep;
        deep.bitsPerPixel = 32;
        Image withAlpha(Wide(file).c_str(), nullptr);
        ASSERT_TRUE(withAlpha.Load(deep)) << c.name;
        CDIBPtr kept = withAlpha.GetPageDIB(0);
        ASSERT_FALSE(kept.IsNull()) << c.name;
        ASSERT_EQ(kept->GetBitCount(), 32) << c.name;
        EXPECT_EQ(DifferenceFromPnm(*kept, ReadPnm(samples)), "") << c.name << ", at 32 bits";
        const Pnm a = ReadPnm(alpha);
        ASSERT_EQ(a.width, kept->GetWidth()) << c.name;
        int wrongAlpha = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                wrongAlpha += AlphaAt(*kept, x, y) != a.bytes[size_t(y) * size_t(a.width) + size_t(x)];
        EXPECT_EQ(wrongAlpha, 0) << c.name;
    }
}

// Loaded at 24 bits over a matte (as the viewer shows them over its
// background), the same pictures are ImageMagick's flattening over that
// colour, whole, fitted into a box and progressively; at 32 bits the matte
// changes nothing.
TEST_F(TheStandardDecoder, laysPicturesWithAlphaOverTheMatteAskedFor)
{
    const COLORREF kMatte = RGB(40, 90, 200);
    // In colour (ImageMagick keeps a grey picture grey, the matte too).
    const std::string background = "-colorspace sRGB -type TrueColorAlpha -background 'rgb(40,90,200)' -flatten";
    for (const AlphaCase& c : kAlphaCases)
    {
        const std::string file = MakeAlphaPicture(folder, c);
        ASSERT_FALSE(file.empty()) << c.name;
        const std::string flat = folder.File("flat.ppm"), thumb = folder.File("thumb.ppm"),
                          samples = folder.File("samples.ppm");
        ASSERT_EQ(std::system(("/usr/bin/convert '" + file + "' " + background + " -depth 8 'ppm:" + flat + "'").c_str()),
                  0);
        ASSERT_EQ(std::system(("/usr/bin/convert '" + file + "' " + background +
                               " -filter Box -thumbnail 48x48 -depth 8 'ppm:" + thumb + "'")
                                  .c_str()),
                  0);
        const std::string depth = std::string(c.name).find("16") != std::string::npos ? "16" : "8";
        ASSERT_EQ(std::system(("/usr/bin/convert '" + file + "' -alpha off -depth " + depth + " 'ppm:" + samples + "'")
                                  .c_str()),
                  0);
        const Pnm flattened = ReadPnm(flat);
        // The flattening is far from the samples where the picture is
        // transparent: a load that dropped the alpha could not pass.
        Image plain(Wide(file).c_str(), nullptr);
        ASSERT_TRUE(plain.Load(ImageLoadOptions{})) << c.name;
        ASSERT_FALSE(plain.GetPageDIB(0).IsNull()) << c.name;
        ASSERT_GT(MostDifferentFromPnm(*plain.GetPageDIB(0), flattened), 100) << c.name;

        ImageLoadOptions over;
        over.alphaMatte = kMatte;
        Image image(Wide(file).c_str(), nullptr);
        ASSERT_TRUE(image.Load(over)) << c.name << " result " << image.GetLastResult();
        CDIBPtr whole = image.GetPageDIB(0);
        ASSERT_FALSE(whole.IsNull()) << c.name;
        EXPECT_EQ(whole->GetBitCount(), 24) << c.name;
        // Two levels for rounding: 16-bit samples and alpha are rounded to
        // 8 bits before the blend, ImageMagick blends them as they are.
        EXPECT_LE(MostDifferentFromPnm(*whole, flattened), 2) << c.name;
        CDIBPtr stepped = Progressive(file, over);
        ASSERT_FALSE(stepped.IsNull()) << c.name;
        EXPECT_EQ(FirstDifference(*stepped, *whole), "") << c.name;

        // ImageMagick averages after it flattens; a decoder that shrinks
        // the picture itself averages the colours and the alpha apart
        // (libwebp: 5 levels at most here).
        constexpr int kBoxedLevels = 5;
        ImageLoadOptions boxed = over;
        boxed.maxWidth = boxed.maxHeight = 48;
        Image small(Wide(file).c_str(), nullptr);
        ASSERT_TRUE(small.Load(boxed)) << c.name;
        ASSERT_FALSE(small.GetPageDIB(0).IsNull()) << c.name;
        EXPECT_LE(MostDifferentFromPnm(*small.GetPageDIB(0), ReadPnm(thumb)), kBoxedLevels) << c.name << ", boxed";
        CDIBPtr smallSteps = Progressive(file, boxed);
        ASSERT_FALSE(smallSteps.IsNull()) << c.name;
        EXPECT_LE(MostDifferentFromPnm(*smallSteps, ReadPnm(thumb)), kBoxedLevels) << c.name << ", boxed in steps";

        ImageLoadOptions deep = over;
        deep.bitsPerPixel = 32;
        Image withAlpha(Wide(file).c_str(), nullptr);
        ASSERT_TRUE(withAlpha.Load(deep)) << c.name;
        ASSERT_FALSE(withAlpha.GetPageDIB(0).IsNull()) << c.name;
        ASSERT_EQ(withAlpha.GetPageDIB(0)->GetBitCount(), 32) << c.name;
        EXPECT_EQ(DifferenceFromPnm(*withAlpha.GetPageDIB(0), ReadPnm(samples)), "") << c.name << ", at 32 bits";
    }
}


namespace
{
// The peak signal-to-noise ratio of a picture against a PNM file of its size (0 for another size).
double PsnrAgainst(const CDIB& dib, const Pnm& pnm)
{
    if (dib.GetWidth() != pnm.width || dib.GetHeight() != pnm.height || pnm.channels != 3 ||
        pnm.bytes.size() < size_t(pnm.width) * size_t(pnm.height) * 3)
        return 0;
    double squares = 0;
    ForEachSampleAgainst(dib, pnm, [&](int ours, int theirs) {
        const double d = double(ours) - double(theirs);
        squares += d * d;
    });
    const double mean = squares / (3.0 * pnm.width * pnm.height);
    return mean > 0 ? 10.0 * std::log10(255.0 * 255.0 / mean) : 99.0;
}

// Large everyday pictures and the box they are fitted into, as the browser's
// preview pane fits them: the decoder reduces them first (a TIFF by a whole
// factor, leaving part pixels at its edges; a JPEG by its DCT scaling), the
// page decoder takes them the rest of the way line by line.
constexpr double kFitPsnr = 35.0;
struct FitCase
{
    const char* name;
    const char* command; // %in the flower, %out the file
    int box;
};
const FitCase kFitCases[] = {
    {"flower.tif (4536 x 3024 to 224 x 149)", "/usr/bin/convert %in -resize 200% -compress lzw %out.tif", 224},
    {"flower.jpg (2268 x 1512 to 224 x 149)", "cp %in %out.jpg", 224},
    {"flower.jpg (2268 x 1512 to 300 x 200)", "cp %in %out.jpg", 300},
    {"flower.png (2268 x 1512 to 224 x 149)", "/usr/bin/convert %in %out.png", 224},
    {"flower.tif (4536 x 3024 to 454 x 303)", "/usr/bin/convert %in -resize 200% -compress none %out.tif", 454},
};
} // namespace

// A large picture decoded line by line into a small box looks as ImageMagick
// scales the whole picture to that size.
TEST_F(TheStandardDecoder, fitsALargePictureLineByLineAsImageMagickScalesItWhole)
{
    const std::string flower = "/usr/share/libjxl-testdata/jxl/flower/flower.png.im_q85_420.jpg";
    for (size_t i = 0; i < std::size(kFitCases); ++i)
    {
        const FitCase& c = kFitCases[i];
        SCOPED_TRACE(c.name);
        std::string command = c.command;
        const std::string base = folder.File("fit" + std::to_string(i));
        for (size_t at; (at = command.find("%in")) != std::string::npos;)
            command.replace(at, 3, "'" + flower + "'");
        for (size_t at; (at = command.find("%out")) != std::string::npos;)
            command.replace(at, 4, base);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string file = base + command.substr(command.rfind('.'));
        ImageLoadOptions options;
        options.maxWidth = options.maxHeight = c.box;
        options.ditherMode = 0;
        CDIBPtr fitted = Progressive(file, options);
        ASSERT_FALSE(fitted.IsNull());
        const std::string ref = base + ".ppm";
        ASSERT_EQ(std::system(("/usr/bin/convert '" + file + "' -resize " + std::to_string(fitted->GetWidth()) + "x" +
                               std::to_string(fitted->GetHeight()) + "! -depth 8 'ppm:" + ref + "'")
                                  .c_str()),
                  0);
        const double psnr = PsnrAgainst(*fitted, ReadPnm(ref));
        std::printf("%s: %.1f dB at %d x %d\n", c.name, psnr, fitted->GetWidth(), fitted->GetHeight());
        EXPECT_GE(psnr, kFitPsnr) << fitted->GetWidth() << " x " << fitted->GetHeight();
    }
}

} // namespace standard_decoder_images_test
