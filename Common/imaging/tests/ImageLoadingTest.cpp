// Opening images, their pages, and synchronous loads through the page-test
// decoder, including every failure result a load reports.
#include "Common/imaging/Image.h"
#include "ImageTestSupport.h"
#include "Platform/windows/Gdi.h"

namespace image_loading_test {

using namespace imagetest;

namespace
{
// A source that counts its opens and can refuse them.
class CountingSource : public MemoryImageSource
{
public:
    CountingSource(const std::vector<uint8_t>& bytes, bool refuse)
        : MemoryImageSource(u"counted.tpg", bytes.data(), DWORD(bytes.size())), bytes(bytes), refuse(refuse)
    {
        data = this->bytes.data();
    }
    bool Open() override
    {
        ++opens;
        return !refuse;
    }
    std::vector<uint8_t> bytes;
    bool refuse;
    int opens = 0;
};

class AnImage : public PagesTest
{
};
} // namespace

TEST_F(AnImage, overAMissingFileReportsMinus200AndDoesNotTryAgain)
{
    Image image(Wide(folder.File("missing.tpg")).c_str(), u"caller");
    EXPECT_FALSE(image.ReadInfo());
    EXPECT_EQ(image.GetLastResult(), -200);
    EXPECT_EQ(image.GetPageCount(), 0);
    EXPECT_EQ(image.GetWidth(0), 0);
    EXPECT_EQ(std::u16string(image.GetCallerName()), u"caller");

    auto* source = new CountingSource(PagesBytes(8, 8, 1), true);
    Image counted(source, true);
    EXPECT_EQ(counted.GetWidth(0), 0);
    EXPECT_EQ(counted.GetWidth(0), 0);
    EXPECT_EQ(counted.GetPageCount(), 0);
    EXPECT_EQ(source->opens, 1);
    EXPECT_EQ(counted.GetLastResult(), -200);
}

TEST_F(AnImage, thatNoDecoderAcceptsReportsMinus6UntilALoadTriesAgain)
{
    const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e', '!', '!',
                                       '!', '!', '!', '!', '!', '!'};
    Image image(u"junk.tpg", junk.data(), DWORD(junk.size()));
    EXPECT_EQ(image.GetPageCount(), 0);
    EXPECT_EQ(image.GetLastResult(), -6);
    EXPECT_EQ(image.GetPageRecordCount(), 0);
    EXPECT_EQ(image.GetImageType(), 0);
    EXPECT_EQ(image.GetWidth(0), 0);
    EXPECT_EQ(controls.Counter(PAGES_COUNT_OPEN_TRIED), 1); // the lazy readers do not retry

    EXPECT_FALSE(image.Load(ImageLoadOptions{}));
    EXPECT_EQ(image.GetLastResult(), -6);
    EXPECT_FALSE(image.IsDecoding());
    EXPECT_FALSE(image.IsDecoderOpen());
    EXPECT_EQ(controls.Counter(PAGES_COUNT_OPEN_TRIED), 2);
}

TEST_F(AnImage, reportsMinus2WithoutSourceWhenAlreadyOpenAndWithoutSession)
{
    Image empty;
    EXPECT_EQ(empty.OpenDecoder(), -2);
    EXPECT_FALSE(empty.ReadInfo());
    EXPECT_EQ(empty.GetLastResult(), -2);

    Image image(PagesFile(8, 8, 1).c_str(), nullptr);
    ASSERT_EQ(image.OpenDecoder(), 0);
    EXPECT_TRUE(image.IsDecoderOpen());
    EXPECT_EQ(image.OpenDecoder(), -2);
    EXPECT_FALSE(image.Load(ImageLoadOptions{})); // the loads refuse an open decoder
    EXPECT_EQ(image.GetLastResult(), -2);
    image.CloseDecoder();
    EXPECT_TRUE(DecoderClosed());

    RECT rects[1];
    int count = 0;
    EXPECT_FALSE(image.DecodeStep(1, &count, rects));
    EXPECT_EQ(image.GetLastResult(), -2);
    EXPECT_EQ(image.EndDecode(true), -2);
}

TEST_F(AnImage, readsInformationAndClosesTheDecoderAfterwards)
{
    Image image(PagesFile(12, 7, 3).c_str(), nullptr);
    EXPECT_EQ(image.GetPageCount(), 3);
    EXPECT_TRUE(image.IsMultiPage());
    EXPECT_EQ(image.GetImageType(), 0x475054);
    EXPECT_EQ(image.GetWidth(0), 12);
    EXPECT_EQ(image.GetHeight(0), 7);
    EXPECT_EQ(image.GetBitDepth(0), 24);
    EXPECT_EQ(image.GetPageRecordCount(), 1);
    EXPECT_TRUE(DecoderClosed());
    EXPECT_EQ(image.ReadAllPageInfo(), 0);
    EXPECT_EQ(image.GetPageRecordCount(), 3);
    EXPECT_TRUE(DecoderClosed());
    EXPECT_TRUE(image.CanDecodeProgressively());
}

TEST_F(AnImage, refusesACurrentPageBeyondTheLastWithMinus9)
{
    Image image(PagesFile(8, 8, 3).c_str(), nullptr);
    ASSERT_EQ(image.SetCurrentPage(2), 0);
    EXPECT_EQ(image.GetCurrentPage(), 2);
    EXPECT_EQ(image.SetCurrentPage(3), -9);
    EXPECT_EQ(image.GetLastResult(), -9);
    EXPECT_EQ(image.GetCurrentPage(), 2);
    EXPECT_FALSE(image.IsDecoderOpen());
    EXPECT_TRUE(DecoderClosed());
}

TEST_F(AnImage, loadsEveryPageAndTakesTheMissingFourthAsTheEnd)
{
    Image image(PagesFile(9, 6, 3).c_str(), nullptr);
    ImageLoadOptions options;
    options.allPages = true;
    ASSERT_TRUE(image.Load(options));
    EXPECT_EQ(image.GetLastResult(), 0);
    EXPECT_EQ(image.GetPageRecordCount(), 3);
    EXPECT_EQ(controls.Counter(PAGES_COUNT_DECODE), 3);
    for (int page = 0; page < 3; ++page)
    {
        CDIBPtr dib = image.GetPageDIB(page);
        ASSERT_FALSE(dib.IsNull()) << page;
        EXPECT_EQ(FirstWrongTestPixel(*dib, page, 24), "");
        EXPECT_TRUE(image.IsPageDecoded(page));
        EXPECT_EQ(image.GetDecodedBitCount(page), 24);
    }
    EXPECT_FALSE(image.IsDecoderOpen());
    EXPECT_TRUE(DecoderClosed());
    EXPECT_FALSE(image.NeedsRotation(0)); // the test decoder applies the orientation itself
}

TEST_F(AnImage, loadsOnlyTheCurrentPageWithoutAllPages)
{
    Image image(PagesFile(5, 4, 3).c_str(), nullptr);
    ASSERT_EQ(image.SetCurrentPage(1), 0);
    ASSERT_TRUE(image.Load(ImageLoadOptions{}));
    EXPECT_EQ(controls.Counter(PAGES_COUNT_DECODE), 1);
    ASSERT_FALSE(image.GetPageDIB(1).IsNull());
    EXPECT_TRUE(image.GetPageDIB(0).IsNull());
    EXPECT_EQ(FirstWrongTestPixel(*image.GetPageDIB(1), 1, 24), "");
}

TEST_F(AnImage, reportsEveryFailingStepOfALoadAndClosesTheDecoder)
{
    struct Case
    {
        const char* what;
        int key, value;
        int result;
    } cases[] = {
        {"no decoder accepts the bytes", PAGES_OPEN_RESULT, -1000, -6},
        {"the image information fails", PAGES_IMAGEINFO_RESULT, -1234, -1234},
        {"the decoder refuses the page", PAGES_FAIL_PAGE, 0, -11},
    };
    for (const Case& c : cases)
    {
        controls.Reset();
        controls.Set(c.key, c.value);
        Image image(PagesFile(8, 8, 3).c_str(), nullptr);
        ImageLoadOptions options;
        options.allPages = true;
        EXPECT_FALSE(image.Load(options)) << c.what;
        EXPECT_EQ(image.GetLastResult(), c.result) << c.what;
        EXPECT_FALSE(image.IsDecoding()) << c.what;
        EXPECT_FALSE(image.IsDecoderOpen()) << c.what;
        EXPECT_TRUE(DecoderClosed()) << c.what;
        EXPECT_FALSE(image.IsComplete()) << c.what;
    }
}

TEST_F(AnImage, keepsThePagesDecodedBeforeAFailingOne)
{
    controls.Set(PAGES_FAIL_PAGE, 1);
    Image image(PagesFile(8, 8, 3).c_str(), nullptr);
    ImageLoadOptions options;
    options.allPages = true;
    EXPECT_FALSE(image.Load(options));
    EXPECT_EQ(image.GetLastResult(), -11);
    ASSERT_FALSE(image.GetPageDIB(0).IsNull());
    EXPECT_TRUE(image.GetPageDIB(1).IsNull());
    EXPECT_EQ(FirstWrongTestPixel(*image.GetPageDIB(0), 0, 24), "");
    EXPECT_EQ(controls.Counter(PAGES_COUNT_DECODE), 1); // the failing page is not retried, nor the third asked for
}

TEST_F(AnImage, refusesALoadWhileAProgressiveSessionRuns)
{
    Image image(PagesFile(8, 8, 1).c_str(), nullptr);
    ASSERT_TRUE(image.StartDecode(ImageLoadOptions{}));
    EXPECT_FALSE(image.Load(ImageLoadOptions{}));
    EXPECT_TRUE(image.IsDecoding());
    EXPECT_FALSE(image.StartDecode(ImageLoadOptions{}));
    EXPECT_EQ(image.EndDecode(false), 1);
    EXPECT_TRUE(DecoderClosed());
}

TEST_F(AnImage, takesTheRawInformationOfAnUndevelopedDecode)
{
    controls.Set(PAGES_RAW_ORIENTATION, 270);
    Image image(PagesFile(6, 4, 1).c_str(), nullptr);
    ImageLoadOptions options;
    options.undevelopedDecode = true;
    ASSERT_TRUE(image.Load(options));
    EXPECT_TRUE(image.GetPageDecodeFlag3(0)); // turned by 270 degrees
    EXPECT_EQ(image.GetPage(0)->flags & IPF_TURNED, IPF_TURNED);
    ASSERT_NE(image.GetDisplayName(), nullptr);
    EXPECT_EQ(std::u16string(image.GetDisplayName()), u"Test camera");
    float values[4];
    ASSERT_TRUE(image.GetCameraValues(values));
    EXPECT_FLOAT_EQ(values[0], 1.5f);
    EXPECT_FLOAT_EQ(values[3], 4.5f);
    EXPECT_EQ(image.GetDecoderInfo()->orientation, 270);
    EXPECT_EQ(image.GetDecoderInfo()->m[0], 7);

    controls.Set(PAGES_RAW_ORIENTATION, 180);
    Image upright(PagesFile(6, 4, 1, 24, "u.tpg").c_str(), nullptr);
    ASSERT_TRUE(upright.Load(ImageLoadOptions{}));
    EXPECT_FALSE(upright.GetPageDecodeFlag3(0));
    EXPECT_FALSE(upright.GetCameraValues(values)); // only an undeveloped decode takes them
}

TEST_F(AnImage, cannotDrawAMetafilePageAndSaysSo)
{
    controls.Set(PAGES_METAFILE, 1);
    Image image(PagesFile(100, 100, 1).c_str(), nullptr);
    ImageLoadOptions options;
    EXPECT_FALSE(image.Load(options)); // drawing asked for: no pixels can be made
    EXPECT_EQ(image.GetLastResult(), -1);
    EXPECT_NE(image.GetPageMetafile(0), nullptr);
    EXPECT_TRUE(image.GetPageDIB(0).IsNull());
    EXPECT_FALSE(image.IsPageDecoded(0));

    options.renderMetafile = false;
    ASSERT_TRUE(image.Load(options));
    EXPECT_NE(image.DetachPageMetafile(0), nullptr);
    EXPECT_EQ(image.DetachPageMetafile(0), nullptr); // the second call: no longer owned
}

TEST_F(AnImage, scalesAVectorPageToThePixelBudgetButNotARasterPage)
{
    ImageLoadOptions options;
    options.maxWidth = 50;
    options.maxHeight = 50;
    options.maxPixels = 1000000;
    options.renderMetafile = false;
    controls.Set(PAGES_METAFILE, 1);
    Image vector(PagesFile(100, 100, 1).c_str(), nullptr);
    ASSERT_TRUE(vector.Load(options));
    EXPECT_EQ(vector.GetWidth(0), 1000);
    EXPECT_EQ(vector.GetHeight(0), 1000);

    controls.Set(PAGES_METAFILE, 0);
    Image raster(PagesFile(100, 100, 1, 24, "r.tpg").c_str(), nullptr);
    ASSERT_TRUE(raster.Load(options));
    EXPECT_EQ(raster.GetWidth(0), 50); // the bounding box
    EXPECT_EQ(raster.GetHeight(0), 50);
}

TEST_F(AnImage, freesPagePixelsOnlyForMinusOneOrAPage)
{
    Image image(PagesFile(4, 4, 1).c_str(), nullptr);
    ASSERT_TRUE(image.Load(ImageLoadOptions{}));
    image.FreePagePixels(-2);
    EXPECT_FALSE(image.GetPageDIB(0).IsNull());
    image.FreePagePixels(-1);
    EXPECT_TRUE(image.GetPageDIB(0).IsNull());
    EXPECT_FALSE(image.IsComplete());
}

TEST(FitSizeInto, fitsWithoutEnlargingAndKeepsEverySideAtLeastOne)
{
    struct Case
    {
        int boxW, boxH, w, h, wantW, wantH;
    } cases[] = {
        {100, 100, 400, 200, 100, 50}, {0, 100, 400, 200, 200, 100}, {100, 100, 50, 20, 50, 20},
        {100, 100, 400, 1, 100, 1},    {100, 0, 400, 200, 100, 50},  {0, 0, 400, 200, 400, 200},
        {100, 100, 200, 200, 100, 100}, {100, 50, 300, 150, 100, 50}, {100, 100, 0, 30, 0, 30},
        {100, 100, 1, 1000, 1, 100},   {160, 120, 400, 400, 120, 120},
    };
    for (const Case& c : cases)
    {
        int w = c.w, h = c.h;
        FitSizeInto(c.boxW, c.boxH, w, h);
        EXPECT_EQ(w, c.wantW) << c.boxW << "x" << c.boxH << " " << c.w << "x" << c.h;
        EXPECT_EQ(h, c.wantH) << c.boxW << "x" << c.boxH << " " << c.w << "x" << c.h;
    }
}

TEST(ScaleImageToFit, scalesDownIntoTheBoxAndCopiesWhatAlreadyFits)
{
    struct Case
    {
        int w, h, boxW, boxH, square, squareOn;
        int wantW, wantH;
    } cases[] = {
        {400, 300, 100, 100, 0, 0, 100, 75},
        {50, 40, 100, 100, 0, 0, 50, 40},
        {400, 300, 10, 10, 200, 1, 200, 150},
    };
    CDIBFactoryLock factory;
    for (const Case& c : cases)
    {
        CDIBPtr source = factory->GetDIB(c.w, c.h, 24, 0, nullptr, nullptr, FALSE);
        ASSERT_FALSE(source.IsNull());
        std::memset(source->GetBits(), 0x40, source->GetImageSize());
        CDIBPtr result;
        ASSERT_TRUE(ScaleImageToFit(source, c.boxW, c.boxH, c.square, c.squareOn != 0, result));
        ASSERT_FALSE(result.IsNull());
        EXPECT_EQ(result->GetWidth(), c.wantW);
        EXPECT_EQ(result->GetHeight(), c.wantH);
        EXPECT_NE(result, source); // always a picture of its own
    }
    CDIBPtr untouched;
    EXPECT_FALSE(ScaleImageToFit(CDIBPtr(), 10, 10, 0, false, untouched));
    EXPECT_TRUE(untouched.IsNull());
}

TEST_F(AnImage, findsItsDecoderThroughAPlugInManager)
{
    CPlugInManager manager;
    auto* pages = new ID_PlugIn; // the manager's from now on
    PointAt(*pages, PagesPlugInFile());
    const IDP_PlugInInfo* info = nullptr;
    ASSERT_EQ(pages->GetPlugInInfo(&info, false), 0);
    manager.AddDecoderPlugIn(pages);
    PlugInManagerLookup managed(manager);
    SetImageDecoderLookup(&managed);

    Image image(PagesFile(6, 5, 2).c_str(), nullptr);
    ImageLoadOptions options;
    options.allPages = true;
    ASSERT_TRUE(image.Load(options)) << image.GetLastResult();
    EXPECT_EQ(image.GetDecoderPlugIn(), pages);
    EXPECT_EQ(FirstWrongTestPixel(*image.GetPageDIB(1), 1, 24), "");

    const std::vector<uint8_t> junk(32, 'x');
    Image refused(u"junk.tpg", junk.data(), DWORD(junk.size()));
    EXPECT_FALSE(refused.ReadInfo());
    EXPECT_EQ(refused.GetLastResult(), -6);
    SetImageDecoderLookup(nullptr);
}

TEST_F(AnImage, turnsItsPageAndAddsUpTheTurns)
{
    Image image(PagesFile(7, 3, 1).c_str(), nullptr);
    ASSERT_TRUE(image.Load(ImageLoadOptions{}));
    CDIBPtr original = image.GetPageDIB(0);
    ASSERT_TRUE(image.RotatePage(180));
    EXPECT_EQ(image.GetWidth(0), 7);
    EXPECT_EQ(image.GetPageRotation(), 180);
    ASSERT_TRUE(image.RotatePage(90));
    EXPECT_EQ(image.GetWidth(0), 3);
    EXPECT_EQ(image.GetHeight(0), 7);
    ASSERT_TRUE(image.RotatePage(90));
    EXPECT_EQ(image.GetPageRotation(), 0);
    EXPECT_EQ(image.GetWidth(0), 7);
    EXPECT_EQ(FirstDifference(*image.GetPageDIB(0), *original), ""); // four quarter turns
    ASSERT_TRUE(image.RotatePage(270));
    ASSERT_TRUE(image.RotatePage(90));
    EXPECT_EQ(FirstDifference(*image.GetPageDIB(0), *original), "");
    EXPECT_FALSE(image.RotatePage(45));
    image.FreePagePixels(-1);
    EXPECT_FALSE(image.RotatePage(90));
    EXPECT_EQ(image.GetPageRotation(), 0);
}

TEST_F(AnImage, tellsHowFarItsPageWasDecodedBelowFullSize)
{
    Image image(PagesFile(80, 40, 1).c_str(), nullptr);
    EXPECT_DOUBLE_EQ(image.GetDecodedScale(0), 1.0); // nothing decoded yet
    ImageLoadOptions options;
    options.maxWidth = 20;
    options.maxHeight = 20;
    ASSERT_TRUE(image.Load(options));
    EXPECT_EQ(image.GetWidth(0), 20);
    EXPECT_EQ(image.GetHeight(0), 10);
    EXPECT_DOUBLE_EQ(image.GetDecodedScaleX(0), 0.25);
    EXPECT_DOUBLE_EQ(image.GetDecodedScaleY(0), 0.25);
    EXPECT_FALSE(image.IsFullSizeDecoded(0));
    ASSERT_TRUE(image.RotatePage(90)); // 10x20 now, measured against 80x40 turned
    EXPECT_DOUBLE_EQ(image.GetDecodedScale(0), 0.25);
    ASSERT_TRUE(image.Load(ImageLoadOptions{}));
    EXPECT_TRUE(image.IsFullSizeDecoded(0));
    EXPECT_DOUBLE_EQ(image.GetDecodedScale(0), 1.0);
    EXPECT_DOUBLE_EQ(image.GetDecodedScale(5), 1.0); // a page without record
}

TEST(AnImageInMemory, takesAnAttachedPictureAsItsOnlyPage)
{
    CDIBFactoryLock factory;
    CDIBPtr grey16 = factory->GetDIB(6, 4, 16, 0, nullptr, nullptr, TRUE);
    ASSERT_FALSE(grey16.IsNull());
    ASSERT_EQ(grey16->GetPixelFormat(), PF_GREY16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const uint16_t v = uint16_t((x * 40 + y) << 8 | 0x7F);
            std::memcpy(grey16->GetScanLine(y) + 2 * x, &v, 2);
        }
    Image image;
    EXPECT_FALSE(image.AttachDIB(CDIBPtr()));
    ASSERT_TRUE(image.AttachDIB(grey16));
    EXPECT_EQ(image.GetImageType(), 2);
    EXPECT_EQ(image.GetPageCount(), 1);
    EXPECT_EQ(image.GetPageDeepDIB(0), grey16);
    CDIBPtr shown = image.GetPageDIB(0);
    ASSERT_FALSE(shown.IsNull());
    EXPECT_EQ(shown->GetBitCount(), 24);
    EXPECT_EQ(image.GetPage(0)->info.bitsPerSample, 8);
    EXPECT_EQ(image.GetPage(0)->info.samplesPerPixel, 3);
    EXPECT_TRUE(image.IsComplete());
    uint8_t bgr[3];
    PixelAt(*shown, 3, 0, bgr); // bottom-up storage: row 0 from the top is stored row 3
    EXPECT_EQ(bgr[0], uint8_t(3 * 40 + 3));
    EXPECT_EQ(image.GetBestPageDIB(0), grey16);
}

TEST_F(AnImage, handsItsDevelopSettingsToTheDecoderUnlessAskedForAnUndevelopedDecode)
{
    struct Case
    {
        const char* what;
        const char16_t* text; // null: none attached
        bool undeveloped;
        bool progressive;
        const char* expected;
    };
    const Case cases[] = {
        {"no settings", nullptr, false, false, ""},
        {"settings", u"<dev exposure=\"1\"/>", false, false, "<dev exposure=\"1\"/>"},
        {"settings, progressive", u"<dev exposure=\"1\"/>", false, true, "<dev exposure=\"1\"/>"},
        {"settings, undeveloped decode", u"<dev exposure=\"1\"/>", true, false, ""},
        {"settings cleared again", u"", false, false, ""},
    };
    for (const Case& c : cases)
    {
        controls.Reset();
        Image image(PagesFile(10, 6, 1).c_str(), nullptr);
        if (c.text && c.text[0] == 0)
        {
            image.SetDevelopSettings(u"<dev/>");
            image.SetDevelopSettings(nullptr);
        }
        else if (c.text)
            image.SetDevelopSettings(c.text);
        EXPECT_EQ(image.GetDevelopSettingsLength(), c.text ? int(std::char_traits<char16_t>::length(c.text)) : 0)
            << c.what;
        ImageLoadOptions options;
        options.undevelopedDecode = c.undeveloped;
        if (c.progressive)
        {
            // Developing needs the whole page: the decoder is asked once for it.
            ASSERT_TRUE(image.StartDecode(options)) << c.what;
            int updated = 0;
            RECT rects[8];
            while (image.IsDecoding() && !image.IsComplete() && image.DecodeStep(8, &updated, rects))
            {
            }
            image.EndDecode(false);
        }
        else
            ASSERT_TRUE(image.Load(options)) << c.what;
        EXPECT_TRUE(image.IsPageDecoded(0)) << c.what;
        EXPECT_EQ(controls.LastDevelop(), c.expected) << c.what;
    }
}

TEST_F(AnImage, holdsItsDecodersPictureToTheLastRowPaddingByteWhereSectionsOfItsSizeWereWrittenAndLetGo)
{
    // Decoded pictures are copied into sections that may reuse the memory of
    // sections let go; the copy writes every byte, so nothing of the old
    // contents shows, not even in a row's padding.
    struct Case
    {
        int width, height, bits;
    };
    for (const Case& c : {Case{5, 4, 24}, Case{7, 3, 8}, Case{1, 9, 24}, Case{120, 90, 24}})
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits));
        const DWORD stride = DibRowBytes(c.width, WORD(c.bits));
        for (LONG height : {LONG(c.height), -LONG(c.height)})
        {
            std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
            *reinterpret_cast<BITMAPINFOHEADER*>(info.data()) =
                BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), c.width, height, 1, WORD(c.bits), BI_RGB, 0, 0, 0, 0, 0};
            std::vector<HBITMAP> written;
            for (int i = 0; i < 4; ++i)
            {
                void* bits = nullptr;
                HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()),
                                                   DIB_RGB_COLORS, &bits, nullptr, 0);
                ASSERT_NE(section, nullptr);
                std::memset(bits, 0xA5, size_t(stride) * size_t(c.height));
                written.push_back(section);
            }
            for (HBITMAP section : written)
                DeleteObject(section);
        }
        Image image(PagesFile(c.width, c.height, 1, c.bits).c_str(), nullptr);
        ASSERT_TRUE(image.Load(ImageLoadOptions{}));
        CDIBPtr dib = image.GetPageDIB(0);
        ASSERT_FALSE(dib.IsNull());
        ASSERT_EQ(dib->GetStride(), stride);
        EXPECT_EQ(FirstWrongTestPixel(*dib, 0, c.bits), "");
        const DWORD used = DWORD(c.width) * DWORD(c.bits) / 8;
        for (int row = 0; row < c.height; ++row)
            for (DWORD b = used; b < stride; ++b)
                ASSERT_EQ(dib->GetBits()[size_t(row) * stride + b], 0) << "row " << row << ", byte " << b;
    }
}

} // namespace image_loading_test
