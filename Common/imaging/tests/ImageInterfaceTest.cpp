// The picture interface of components: its operations sit in the slots the
// components are built against; a wrapper over a real file (a camera JPEG
// turned by its EXIF orientation, a PNG with transparency, 16-bit TIFFs)
// answers as an Image over the same file; a missing file, the page handles
// taken once, the scale of an undecoded page, the stained-glass page and the
// JPEG copy read back by djpeg.
#include "Common/imaging/ImageWrapper.h"
#include "Common/imaging/StainedGlass.h"
#include "ImageTestSupport.h"
#include "ImageViewSupport.h"
#include "WriterTestSupport.h"
#include "Platform/win32/Registry.h"
#include "PlugIns/tests/ExifRotateSwitch.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>

namespace image_interface_test {

using namespace imagetest;

namespace
{
const char* const kCameraJpeg = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/samples/f6-exif.jpg";
const char* const kTransparentPng = "/usr/share/icons/Adwaita/48x48/places/folder.png";
const char* const kGreyTiff16 = "/usr/share/checkit_tiff/tiffs_should_pass/minimal_valid_16bit.tiff";

// The slot of a virtual operation: the Itanium ABI's member pointer holds
// one more than the operation's byte offset in the table.
template <class F> size_t SlotOf(F member)
{
    struct
    {
        uintptr_t pointer;
        ptrdiff_t adjustment;
    } raw;
    static_assert(sizeof raw == sizeof member);
    std::memcpy(&raw, &member, sizeof raw);
    return (raw.pointer - 1) / sizeof(void*);
}

// Releases a wrapper at the end of a scope.
struct Held
{
    explicit Held(IImage* p) : picture(p) {}
    ~Held()
    {
        if (picture)
            picture->Release();
    }
    IImage* operator->() const { return picture; }
    IImage* picture;
};

std::u16string Text(void (IImage::*get)(LPWSTR, int), IImage& picture)
{
    WCHAR buffer[128] = {};
    (picture.*get)(buffer, 128);
    return buffer;
}

class APictureForComponents : public PagesTest
{
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        if (const char* before = std::getenv("LUMIO_REGISTRY_DIR"))
            registryBefore = before;
        ::setenv("LUMIO_REGISTRY_DIR", folder.path.c_str(), 1);
        win32::CloseRegistryHives();
        PointAt(vorstd, LUMIO_VORSTD_FILE);
        lookup = std::make_unique<DecoderListLookup>(std::vector<ID_PlugIn*>{&decoder, &vorstd});
        SetImageDecoderLookup(lookup.get());
        for (const char* file : {kCameraJpeg, kTransparentPng, kGreyTiff16})
            ASSERT_TRUE(std::filesystem::exists(file)) << file;
    }
    void TearDown() override
    {
        PagesTest::TearDown();
        win32::CloseRegistryHives();
        if (registryBefore.empty())
            ::unsetenv("LUMIO_REGISTRY_DIR");
        else
            ::setenv("LUMIO_REGISTRY_DIR", registryBefore.c_str(), 1);
    }

    // The same questions to both, before and after a load with `options`;
    // every difference as a message.
    std::vector<std::string> Differences(IImage& a, IImage& b, const ImageLoadOptions& options)
    {
        std::vector<std::string> out;
        auto same = [&out](const char* what, auto x, auto y) {
            if (!(x == y))
                out.push_back(what);
        };
        auto info = [&](const char* stage) {
            const std::string s = stage;
            same((s + " page count").c_str(), a.GetPageCount(), b.GetPageCount());
            same((s + " type").c_str(), a.GetImageType(), b.GetImageType());
            same((s + " multi-page").c_str(), a.IsMultiPage(), b.IsMultiPage());
            same((s + " image flags").c_str(), a.GetImageFlags(), b.GetImageFlags());
            same((s + " info flag").c_str(), a.HasImageInfoFlag(), b.HasImageInfoFlag());
            same((s + " width").c_str(), a.GetWidth(-1), b.GetWidth(-1));
            same((s + " height").c_str(), a.GetHeight(-1), b.GetHeight(-1));
            same((s + " full width").c_str(), a.GetOriginalWidth(0), b.GetOriginalWidth(0));
            same((s + " full height").c_str(), a.GetOriginalHeight(0), b.GetOriginalHeight(0));
            same((s + " bit depth").c_str(), a.GetBitDepth(0), b.GetBitDepth(0));
            same((s + " high bit depth").c_str(), a.IsHighBitDepth(0), b.IsHighBitDepth(0));
            same((s + " grey").c_str(), a.GetPageInfoFlag(0), b.GetPageInfoFlag(0));
            same((s + " page flags").c_str(), a.GetPageFlags(0), b.GetPageFlags(0));
            same((s + " page value").c_str(), a.GetPageValue(0), b.GetPageValue(0));
            same((s + " rotation needed").c_str(), a.NeedsRotation(0), b.NeedsRotation(0));
            same((s + " rotation").c_str(), a.GetPageRotation(), b.GetPageRotation());
            same((s + " decoded").c_str(), a.IsPageDecoded(0), b.IsPageDecoded(0));
            same((s + " full size").c_str(), a.IsFullSizeDecoded(0), b.IsFullSizeDecoded(0));
            same((s + " scale").c_str(), a.GetPageScale(0), b.GetPageScale(0));
            same((s + " scale x").c_str(), a.GetPageScaleX(0), b.GetPageScaleX(0));
            same((s + " scale y").c_str(), a.GetPageScaleY(0), b.GetPageScaleY(0));
            same((s + " exif").c_str(), a.HasExif(), b.HasExif());
            same((s + " iptc").c_str(), a.HasIptc(), b.HasIptc());
            same((s + " comment").c_str(), a.HasTextMetadata(), b.HasTextMetadata());
            same((s + " media").c_str(), a.HasMediaMetadata(), b.HasMediaMetadata());
            same((s + " audio").c_str(), a.HasAudio(), b.HasAudio());
            same((s + " profile").c_str(), a.HasColorProfile(), b.HasColorProfile());
            same((s + " stepwise").c_str(), a.SupportsStepwiseDecode(), b.SupportsStepwiseDecode());
            same((s + " all pages read").c_str(), a.AllPageInfoRead(), b.AllPageInfoRead());
            same((s + " format name").c_str(), Text(&IImage::GetFormatName, a), Text(&IImage::GetFormatName, b));
            same((s + " decode progress").c_str(), a.GetDecodeProgress(), b.GetDecodeProgress());
            same((s + " complete").c_str(), a.IsDecodeComplete(), b.IsDecodeComplete());
            RECT ra{}, rb{};
            a.GetDecodeRect(&ra);
            b.GetDecodeRect(&rb);
            same((s + " decode rectangle").c_str(), ra, rb);
            a.GetCropRect(&ra);
            b.GetCropRect(&rb);
            same((s + " crop rectangle").c_str(), ra, rb);
        };
        info("before the load:");
        const bool loadedA = a.Load(options), loadedB = b.Load(options);
        same("load", loadedA, loadedB);
        if (!loadedA)
            out.push_back("not loaded");
        info("after the load:");
        same("developed", a.IsDeveloped(), b.IsDeveloped());
        const CDIBPtr pa = a.GetPageDIB(-1), pb = b.GetPageDIB(-1);
        same("picture kept", pa.IsNull(), pb.IsNull());
        if (!pa.IsNull() && !pb.IsNull() && !FirstDifference(*pa, *pb).empty())
            out.push_back("pictures differ");
        const CDIBPtr da = a.GetPageDeepDIB(-1), db = b.GetPageDeepDIB(-1);
        same("deep picture kept", da.IsNull(), db.IsNull());
        if (!da.IsNull() && !db.IsNull() &&
            (da->GetImageSize() != db->GetImageSize() ||
             std::memcmp(da->GetBits(), db->GetBits(), da->GetImageSize()) != 0))
            out.push_back("deep pictures differ");
        return out;
    }

    std::string registryBefore;
    ID_PlugIn vorstd;
};
} // namespace

TEST(TheComponentPictureInterface, keepsEveryOperationInItsSlot)
{
    struct Case
    {
        size_t slot;
        size_t got;
    };
    const Case cases[] = {
        {0, SlotOf(&IImage::DeleteThis)},         {1, SlotOf(&IImage::IsHighBitDepth)},
        {2, SlotOf(&IImage::IsMultiPage)},        {3, SlotOf(&IImage::GetPageDecodeFlag)},
        {4, SlotOf(&IImage::GetPageDecodeFlag2)}, {5, SlotOf(&IImage::GetPageDecodeFlag3)},
        {6, SlotOf(&IImage::NeedsRotation)},      {7, SlotOf(&IImage::MakeDisplayDIB)},
        {8, SlotOf(&IImage::HasTextMetadata)},    {9, SlotOf(&IImage::HasExif)},
        {10, SlotOf(&IImage::HasIptc)},           {11, SlotOf(&IImage::HasMediaMetadata)},
        {12, SlotOf(&IImage::HasAudio)},          {13, SlotOf(&IImage::HasColorProfile)},
        {14, SlotOf(&IImage::HasImageMetadataKind)}, {15, SlotOf(&IImage::HasPageMetadataKind)},
        {16, SlotOf(&IImage::IsDeveloped)},       {17, SlotOf(&IImage::HasSource)},
        {18, SlotOf(&IImage::AllPageInfoRead)},   {19, SlotOf(&IImage::HasImageInfoFlag)},
        {20, SlotOf(&IImage::GetGivenName)},      {21, SlotOf(&IImage::SupportsStepwiseDecode)},
        {22, SlotOf(&IImage::IsPageDecoded)},     {23, SlotOf(&IImage::IsFullSizeDecoded)},
        {24, SlotOf(&IImage::GetFilePath)},       {25, SlotOf(&IImage::GetFormatName)},
        {26, SlotOf(&IImage::GetImageType)},      {27, SlotOf(&IImage::GetPageDescription)},
        {28, SlotOf(&IImage::GetBitDepth)},       {29, SlotOf(&IImage::GetOriginalWidth)},
        {30, SlotOf(&IImage::GetOriginalHeight)}, {31, SlotOf(&IImage::GetPageInfoFlag)},
        {32, SlotOf(&IImage::GetWidth)},          {33, SlotOf(&IImage::GetHeight)},
        {34, SlotOf(&IImage::GetPageValue)},      {35, SlotOf(&IImage::GetPageMetafile)},
        {36, SlotOf(&IImage::GetPageBitmap)},     {37, SlotOf(&IImage::GetPageScale)},
        {38, SlotOf(&IImage::GetPageScaleX)},     {39, SlotOf(&IImage::GetPageScaleY)},
        {40, SlotOf(&IImage::GetImageFlags)},     {41, SlotOf(&IImage::GetPageFlags)},
        {42, SlotOf(&IImage::GetPageDeepDIB)},    {43, SlotOf(&IImage::SaveAudio)},
        {44, SlotOf(&IImage::Reopen)},            {45, SlotOf(&IImage::GetDevelopSettings)},
        {46, SlotOf(&IImage::GetDisplayName)},    {47, SlotOf(&IImage::GetCropRect)},
        {48, SlotOf(&IImage::GetPageRotation)},   {49, SlotOf(&IImage::GetCurrentPage)},
        {50, SlotOf(&IImage::GetPageCount)},      {51, SlotOf(&IImage::AttachDIB)},
        {52, SlotOf(&IImage::SetFilePath)},       {53, SlotOf(&IImage::TakePageMetafile)},
        {54, SlotOf(&IImage::TakePageBitmap)},    {55, SlotOf(&IImage::StartDecode)},
        {56, SlotOf(&IImage::DecodeStep)},        {57, SlotOf(&IImage::UpdateProgressiveState)},
        {58, SlotOf(&IImage::GetDecodeProgress)}, {59, SlotOf(&IImage::IsDecoding)},
        {60, SlotOf(&IImage::IsDecodeComplete)},  {61, SlotOf(&IImage::GetDecodeTime)},
        {62, SlotOf(&IImage::GetDecodeRect)},     {63, SlotOf(&IImage::RotatePage)},
        {64, SlotOf(&IImage::ReadAllPageInfo)},   {65, SlotOf(&IImage::SetCurrentPage)},
        {66, SlotOf(&IImage::ReadInfo)},          {67, SlotOf(&IImage::Load)},
        {68, SlotOf(&IImage::Unload)},            {69, SlotOf(&IImage::FreePageBitmaps)},
        {70, SlotOf(&IImage::SetDevelopSettings)}, {71, SlotOf(&IImage::ApplyStainedGlass)},
        {72, SlotOf(&IImage::GetImage)},          {73, SlotOf(&IImage::GetPageDIB)},
        {74, SlotOf(&IImage::SaveAs)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.slot) << "operation of slot " << c.slot;
    // The destructor comes last: the wrapper's table has 75 operations before
    // its two destructor entries, and no more after them.
    EXPECT_EQ(sizeof cases / sizeof cases[0], 75u);
}

TEST_F(APictureForComponents, answersAsAnImageOverTheSameRealFile)
{
    lumiotest::StoreExifRotate(0, vorstd.module);
    struct Case
    {
        const char* file;
        int bitsPerPixel; // of the load; 64 keeps 16 bits a sample
        bool keepDeep;
        int depth;        // the file's bits a pixel
        bool exif;
        bool highBitDepth;
    };
    const Case cases[] = {
        {kCameraJpeg, 24, false, 24, true, false},
        {kTransparentPng, 24, false, 32, false, false},
        {kGreyTiff16, 64, true, 16, true, true}, // its tags read as EXIF
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::u16string path = Wide(c.file);
        Held wrapped(new CImageWrapper(path.c_str()));
        Image direct(path.c_str(), nullptr);
        EXPECT_EQ(std::u16string(wrapped->GetFilePath()), path);
        EXPECT_TRUE(wrapped->HasSource());
        EXPECT_EQ(wrapped->GetGivenName(), nullptr);
        ImageLoadOptions options;
        options.bitsPerPixel = c.bitsPerPixel;
        options.keepDeep = c.keepDeep;
        EXPECT_EQ(Differences(*wrapped.picture, direct, options), std::vector<std::string>{});
        EXPECT_EQ(wrapped->GetBitDepth(0), c.depth);
        EXPECT_EQ(wrapped->HasExif(), c.exif);
        EXPECT_EQ(wrapped->IsHighBitDepth(0), c.highBitDepth);
        EXPECT_EQ(wrapped->GetPageDeepDIB(-1).IsNull(), !c.highBitDepth);
        EXPECT_TRUE(wrapped->IsFullSizeDecoded(0));
        ASSERT_NE(wrapped->GetImage(), nullptr);
        EXPECT_EQ(wrapped->GetImage()->GetLastResult(), 0);
    }
    // The camera picture is stored on its side and the host is to turn it;
    // the wrapper turns it as the Image turns.
    Held camera(new CImageWrapper(Wide(kCameraJpeg).c_str()));
    Image direct(Wide(kCameraJpeg).c_str(), nullptr);
    ASSERT_TRUE(camera->Load(ImageLoadOptions{}));
    ASSERT_TRUE(direct.Load(ImageLoadOptions{}));
    EXPECT_TRUE(camera->NeedsRotation(0));
    const int width = camera->GetWidth(-1), height = camera->GetHeight(-1);
    ASSERT_TRUE(camera->RotatePage(90));
    ASSERT_TRUE(direct.RotatePage(90));
    EXPECT_EQ(camera->GetPageRotation(), 90);
    EXPECT_EQ(camera->GetWidth(-1), height);
    EXPECT_EQ(camera->GetHeight(-1), width);
    EXPECT_EQ(FirstDifference(*camera->GetPageDIB(-1), *direct.GetPageDIB(-1)), "");
}

TEST_F(APictureForComponents, overAMissingFileHasNoPagesAndKeepsItsPath)
{
    const std::u16string path = Wide(folder.File("gone.jpg"));
    Held picture(new CImageWrapper(path.c_str()));
    EXPECT_EQ(picture->GetPageCount(), 0);
    EXPECT_EQ(std::u16string(picture->GetFilePath()), path);
    EXPECT_FALSE(picture->ReadInfo());
    EXPECT_FALSE(picture->Load(ImageLoadOptions{}));
    EXPECT_TRUE(picture->GetPageDIB(-1).IsNull());
    EXPECT_EQ(Text(&IImage::GetFormatName, *picture.picture), u"Unknown");
    // A new name for the source is the name it answers with.
    const std::u16string moved = Wide(folder.File("moved.jpg"));
    picture->SetFilePath(moved.c_str());
    EXPECT_EQ(std::u16string(picture->GetFilePath()), moved);
}

TEST_F(APictureForComponents, givesAPageHandleAwayOnceAndScalesAnUndecodedPageByOne)
{
    controls.Set(PAGES_METAFILE, 1);
    Held picture(new CImageWrapper(PagesFile(100, 80, 1).c_str()));
    EXPECT_DOUBLE_EQ(picture->GetPageScale(0), 1.0);
    EXPECT_DOUBLE_EQ(picture->GetPageScaleX(0), 1.0);
    ImageLoadOptions options;
    options.renderMetafile = false;
    ASSERT_TRUE(picture->Load(options));
    EXPECT_NE(picture->GetPageMetafile(0), nullptr);
    EXPECT_NE(picture->TakePageMetafile(0), nullptr);
    EXPECT_EQ(picture->TakePageMetafile(0), nullptr);
    // Pictures here carry their colours in their own tables: no page keeps a
    // separate handle to give.
    EXPECT_EQ(picture->TakePageBitmap(0), nullptr);
}

TEST_F(APictureForComponents, leavesAnUndecodedPictureAloneAndGlassesADecodedOne)
{
    Held picture(new CImageWrapper(Wide(kCameraJpeg).c_str()));
    EXPECT_FALSE(picture->ApplyStainedGlass());
    EXPECT_EQ(picture->GetPageCount(), 1);
    EXPECT_FALSE(picture->IsPageDecoded(0));
    EXPECT_TRUE(picture->HasSource());

    ASSERT_TRUE(picture->Load(ImageLoadOptions{}));
    const CDIBPtr before = picture->GetPageDIB(-1);
    ASSERT_TRUE(picture->ApplyStainedGlass());
    const CDIBPtr after = picture->GetPageDIB(-1);
    ASSERT_FALSE(after.IsNull());
    EXPECT_EQ(after->GetWidth(), before->GetWidth());
    EXPECT_EQ(after->GetHeight(), before->GetHeight());
    EXPECT_NE(FirstDifference(*before, *after), "");
    // The filtered picture is the only page, held in memory, fully read.
    EXPECT_EQ(picture->GetPageCount(), 1);
    EXPECT_TRUE(picture->AllPageInfoRead());
    EXPECT_EQ(picture->GetImageType(), 2);
    const CDIBPtr expected = CStainedGlass::RunWithDefaults(before);
    EXPECT_EQ(FirstDifference(*after, *expected), "");
    writertest::LoadPlugIns();
    EXPECT_TRUE(picture->SaveAs(Wide(viewtest::ArtifactFolder() + "/stained-glass.jpg").c_str()));
}

TEST_F(APictureForComponents, savesItsPageAsAJpegThatDjpegReads)
{
    writertest::LoadPlugIns(); // the standard encoder, as the program finds it
    Held picture(new CImageWrapper(Wide(kTransparentPng).c_str()));
    ASSERT_TRUE(picture->Load(ImageLoadOptions{}));
    const std::string out = folder.File("copy.jpg");
    ASSERT_TRUE(picture->SaveAs(Wide(out).c_str()));
    const std::string ppm = folder.File("copy.ppm");
    ASSERT_EQ(std::system(("djpeg -pnm -outfile '" + ppm + "' '" + out + "'").c_str()), 0);
    std::ifstream in(ppm, std::ios::binary);
    std::string magic;
    int width = 0, height = 0;
    in >> magic >> width >> height;
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(width, 48);
    EXPECT_EQ(height, 48);
    // Without a picture there is nothing to write.
    Held empty(new CImageWrapper(Wide(folder.File("gone.png")).c_str()));
    EXPECT_FALSE(empty->SaveAs(Wide(folder.File("none.jpg")).c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder.File("none.jpg")));
}

TEST(AStainedGlassFilter, paintsCellsInOneColourWithBlackLeadBetweenThem)
{
    constexpr int kW = 200, kH = 150;
    // Two colour halves: every cell takes its pixels' mean, so a cell's
    // pixels share one colour, and lead lines are black.
    CDIBFactoryLock factory;
    CDIBPtr input = factory->GetDIB(kW, kH, 24, 0, nullptr, nullptr, FALSE);
    ASSERT_FALSE(input.IsNull());
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            BYTE* p = input->GetBits() + size_t(y) * input->GetStride() + size_t(x) * 3;
            p[0] = x < kW / 2 ? 200 : 20;
            p[1] = BYTE(y);
            p[2] = 90;
        }
    CStainedGlass filter;
    CStainedGlassParams params;
    const CDIBPtr once = filter.Run(input, params);
    const CDIBPtr again = filter.Run(input, params);
    ASSERT_FALSE(once.IsNull());
    EXPECT_EQ(FirstDifference(*once, *again), ""); // the same seed, the same cells
    params.seed = 7;
    const CDIBPtr other = filter.Run(input, params);
    EXPECT_NE(FirstDifference(*once, *other), "");
    int black = 0;
    std::set<uint32_t> colours;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            uint8_t bgr[3];
            PixelAt(*once, x, y, bgr);
            if (bgr[0] == 0 && bgr[1] == 0 && bgr[2] == 0)
                ++black;
            else
            {
                EXPECT_EQ(bgr[2], 90); // every cell's red mean of all-90 pixels
                colours.insert(uint32_t(bgr[0]) | uint32_t(bgr[1]) << 8);
            }
        }
    // Cells of 7 x 5 pixels (35 thousandths of each side) about as many
    // seeds; lead lines between them.
    EXPECT_GT(black, kW * kH / 10);
    EXPECT_LT(black, kW * kH / 2);
    EXPECT_GT(colours.size(), 100u);
    EXPECT_LT(colours.size(), size_t(kW * kH / 10));
    EXPECT_EQ(filter.GetNameID(), 8189);
}

TEST(AStainedGlassFilter, leavesAPictureNarrowerThanACellAsItWas)
{
    // 2 pixels wide: a cell is at least 3, so no seed is placed.
    CDIBFactoryLock factory;
    CDIBPtr input = factory->GetDIB(2, 50, 24, 0, nullptr, nullptr, FALSE);
    ASSERT_FALSE(input.IsNull());
    std::memset(input->GetBits(), 0x80, input->GetImageSize());
    CStainedGlass filter;
    CStainedGlassParams params;
    const CDIBPtr out = filter.Run(input, params);
    ASSERT_FALSE(out.IsNull());
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 2; ++x)
        {
            uint8_t bgr[3];
            PixelAt(*out, x, y, bgr);
            // No cell owns these pixels: they keep the input's colour.
            EXPECT_TRUE(bgr[0] == 0x80 && bgr[1] == 0x80 && bgr[2] == 0x80) << x << "," << y;
        }
}
} // namespace image_interface_test
