// The image overlay: the fresh element against its golden text, its words
// in any case, the path through a profile file, and the picture it loads:
// the built-in one, an RGBA PNG written by ImageMagick (its mask against
// `convert -alpha extract`), a PngSuite palette picture, a missing file.
#include "ProfileFiles.h"
#include "Products/Lumio/batch/settings/BatchImageOverlayImpl.h"

#include "Common/imaging/DIBFactory.h"

#include <cstdio>
#include <string>
#include <vector>

namespace batch_image_overlay_test
{
using namespace batch_settings_files;
using M = CBatchImageOverlayMisc;

// An absolute path to a sample that must be installed on the machine. If it is absent, SetFilePath
// still answers true and keeps the 40-wide picture loaded before, so the width check for 32 is
// what shows it.
constexpr const char* kPaletteSample = "/usr/share/libjxl-testdata/external/pngsuite/ccwn3p08.png";

// Runs the command through the shell and returns its standard output. The exit status is dropped
// and a pipe that does not open gives an empty string, so a failed command shows up as a mismatch
// in the caller's comparison.
std::string Peer(const std::string& command)
{
    std::string bytes;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        char buffer[65536];
        size_t n;
        // The count is passed to append because the output is raw pixels, where a zero byte is
        // data and no end of text.
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            bytes.append(buffer, n);
        ::pclose(pipe);
    }
    return bytes;
}

// A 24-bit picture's first channel, rows top first.
std::string FirstChannel(const CDIBPtr& dib)
{
    std::string bytes;
    const int width = dib->GetWidth(), height = dib->GetHeight();
    // DIB rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16,
    // while a width of 40 needs 120 and has no padding.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    // A negative height in the header marks rows stored top first; with a positive one the last
    // row in memory is the top one.
    const bool topDown = dib->GetInfoHeader()->biHeight < 0;
    for (int row = 0; row < height; ++row)
    {
        const BYTE* line = dib->GetBits() + stride * (topDown ? row : height - 1 - row);
        // Takes the first of the three bytes of a pixel and skips the padding, so the result has
        // width times height bytes and pixel (x, row) sits at row * width + x.
        for (int x = 0; x < width; ++x)
            bytes += static_cast<char>(line[3 * x]);
    }
    return bytes;
}

class AnImageOverlay : public ProfileWithTextsTest
{
protected:
    // GoogleTest calls this once before the first test of the suite. The plug-ins go into the
    // program's shared manager, so they are loaded only if it cannot decode PNG yet.
    static void SetUpTestSuite()
    {
        CreateDIBFactory(); // as the program does at start; a second call keeps the first
        if (!GetPlugInManager().CanDecodeExtensionOf(u"x.png"))
            LoadPlugIns(GetPlugInManager());
    }
    // Reads the elements into a new overlay, so whatever they leave out keeps the value a fresh
    // overlay has. The caller owns the result.
    std::unique_ptr<CBatchImageOverlay> ReadBack(const CString& elements)
    {
        auto read = std::make_unique<CBatchImageOverlay>();
        CBatchImageOverlayImpl().Read(read.get(), Written(elements, u"ImageOverlay"));
        return read;
    }
};

TEST_F(AnImageOverlay, isItsGoldenTextFreshWithTheBuiltInPictureAndItsMask)
{
    CBatchImageOverlay overlay;
    EXPECT_EQ(Utf8(overlay.GetXMLString(12)), DataFile("fresh-imageoverlay.txt"));
    EXPECT_TRUE(XmllintAccepts(WriteProfile("Fresh.xml", overlay.GetXMLString(12))));
    const CDIBPtr picture = overlay.GetImage().GetPicture();
    const CDIBPtr mask = overlay.GetImage().GetMask();
    ASSERT_FALSE(picture.IsNull());
    ASSERT_FALSE(mask.IsNull());
    EXPECT_EQ(picture->GetWidth(), 128);
    EXPECT_EQ(picture->GetHeight(), 128);
    EXPECT_EQ(picture->GetPixelFormat(), PF_RGB24);
    EXPECT_EQ(mask->GetWidth(), 128);
    // The built-in picture is a disc: its corners clear, its middle not.
    const std::string alpha = FirstChannel(mask);
    EXPECT_EQ(alpha[0], 0);
    // Row 64, column 64 of the 128-wide mask, index 8256, which is the middle of the disc.
    EXPECT_NE(alpha[64 * 128 + 64], 0);
    // A fresh overlay has its reset flag at 0 although it already holds the defaults; an explicit
    // SetDefaults raises it to 1.
    EXPECT_EQ(overlay.GetReset(), 0);
    overlay.SetDefaults();
    EXPECT_EQ(overlay.GetReset(), 1);
    EXPECT_EQ(overlay.GetMisc().GetWidth(), 128);
}

TEST_F(AnImageOverlay, loadsAnRgbaPictureWithItsMaskAndAPaletteOneWithout)
{
    // The name holds a space, an ampersand, an equals sign and two accented letters, so it tests
    // both the shell quoting here and the escaping in the profile further down.
    const fs::path png = folder / "logo & \u00e9t\u00e9=1.png";
    // The second gradient becomes the alpha channel, opaque at the top and clear at the bottom,
    // and PNG32 forces an RGBA file. A mask read upside down would therefore differ from
    // ImageMagick's. The single quotes keep the space and ampersand of the name from the shell.
    ASSERT_EQ(std::system(("/usr/bin/convert -size 40x30 gradient:red-blue \\( -size 40x30 gradient:white-black \\) "
                           "-alpha off -compose CopyOpacity -composite PNG32:'" +
                           png.string() + "'")
                              .c_str()),
              0);
    CBatchImageOverlay overlay;
    ASSERT_TRUE(overlay.GetImage().SetFilePath(CString(png.string().c_str())));
    CDIBPtr picture = overlay.GetImage().GetPicture();
    CDIBPtr mask = overlay.GetImage().GetMask();
    ASSERT_FALSE(picture.IsNull());
    ASSERT_FALSE(mask.IsNull());
    EXPECT_EQ(picture->GetPixelFormat(), PF_RGB24);
    EXPECT_EQ(picture->GetWidth(), 40);
    EXPECT_EQ(picture->GetHeight(), 30);
    // ImageMagick writes the alpha as one byte per pixel, top row first and unpadded, 40 * 30 =
    // 1200 bytes, which is the layout FirstChannel returns.
    EXPECT_EQ(FirstChannel(mask), Peer("/usr/bin/convert '" + png.string() + "' -alpha extract -depth 8 gray:-"));

    // A palette picture: 24 bits, no mask.
    ASSERT_TRUE(overlay.GetImage().SetFilePath(kPaletteSample));
    picture = overlay.GetImage().GetPicture();
    ASSERT_FALSE(picture.IsNull());
    EXPECT_EQ(picture->GetPixelFormat(), PF_RGB24);
    EXPECT_EQ(picture->GetWidth(), 32);
    EXPECT_TRUE(overlay.GetImage().GetMask().IsNull());

    // A missing file: the picture held, without a mask, the path kept.
    const CDIBPtr before = overlay.GetImage().GetPicture();
    // The call answers true even though nothing can be loaded, so its result says nothing about
    // whether the file exists.
    ASSERT_TRUE(overlay.GetImage().SetFilePath(CString((folder / "gone.png").string().c_str())));
    // Compares the DIB pointers, so the very same object must still be held, not an equal picture
    // loaded anew.
    EXPECT_EQ(overlay.GetImage().GetPicture().GetSafeDIB(), before.GetSafeDIB());
    EXPECT_TRUE(overlay.GetImage().GetMask().IsNull());
    EXPECT_EQ(Utf8(overlay.GetImage().GetFilePath()), (folder / "gone.png").string());

    // The path through a profile file: escaped, read back, loaded again.
    overlay.GetImage().SetFilePath(CString(png.string().c_str()));
    const std::string element = Utf8(overlay.GetXMLString(12));
    // Two escapes work together: the ampersand becomes an XML entity, while the equals sign and
    // the UTF-8 bytes of the accented letters are written as = and two hexadecimal digits, so
    // U+00E9 gives =C3=A9.
    EXPECT_NE(element.find("logo &amp; =C3=A9t=C3=A9=3D1.png"), std::string::npos) << element;
    auto read = ReadBack(overlay.GetXMLString(12));
    EXPECT_EQ(read->GetImage().GetFilePath().str(), CString(png.string().c_str()).str());
    ASSERT_FALSE(read->GetImage().GetMask().IsNull());
    EXPECT_EQ(read->GetImage().GetPicture()->GetWidth(), 40);
    EXPECT_EQ(Utf8(read->GetImage().GetDebugInfo()), "");
}

TEST_F(AnImageOverlay, keepsItsOwnCopyOfAPictureHandedIn)
{
    CDIBPtr mine;
    {
        // The braces release the factory lock before the image makes its own copy of the picture.
        CDIBFactoryLock factory;
        mine = factory->GetDIB(4, 4, 24, 0, nullptr, nullptr, FALSE);
    }
    ASSERT_FALSE(mine.IsNull());
    // Four rows of 4 * 3 = 12 bytes, already a multiple of four, so 48 bytes cover the whole
    // picture.
    std::memset(mine->GetBits(), 7, 4 * 12);
    CBatchImageOverlayImage image;
    image.SetPicture(mine);
    // Changing the caller's picture after the hand-over must not reach the held one, whose first
    // byte stays 7.
    std::memset(mine->GetBits(), 9, 4 * 12);
    EXPECT_NE(image.GetPicture().GetSafeDIB(), mine.GetSafeDIB());
    EXPECT_EQ(image.GetPicture()->GetBits()[0], 7);
    const CDIBPtr held = image.GetPicture();
    image.SetPicture(CDIBPtr());
    EXPECT_EQ(image.GetPicture().GetSafeDIB(), held.GetSafeDIB()) << "an empty handle changes nothing";
}

TEST_F(AnImageOverlay, readsItsWordsInAnyCaseWithTheirFallbacks)
{
    const std::string misc = "VorSystems.Lumio.BatchProcess.ImageOverlay.Misc";
    struct Case
    {
        const char* element;
        int blend, horizontal, vertical, tab;
        std::string miscInfo, overlayInfo;
    };
    // A missing word and an unknown one end differently: without Location both options are 1, but
    // the unknown "middle" gives 2 and the unknown "up" gives 6. "percent from top" is accepted
    // for the horizontal option too and gives 8.
    const Case cases[] = {
        {"<ImageOverlay><Misc BlendingMode=\"normal\"/></ImageOverlay>", 0, 1, 1, 2, "", ""},
        {"<ImageOverlay tab=\"Misc\"><Misc BlendingMode=\"Multiply\"><Location><Horizontal option=\"percent from "
         "top\"/></Location></Misc></ImageOverlay>",
         2, 8, 1, 1, "", ""},
        {"<ImageOverlay tab=\"layers\"><Misc BlendingMode=\"centered\"><Location><Horizontal option=\"middle\"/>"
         "<Vertical option=\"up\" value=\"x\"/></Location></Misc></ImageOverlay>",
         0, 2, 6, 2,
         "invalid value : " + misc + ".Location.Vertical@Value = x\nunknown name : " + misc +
             "@BlendingMode = centered\nunknown name : " + misc + ".Location.Vertical@Option = up\nunknown name : " +
             misc + ".Location.Horizontal@Option = middle\n",
         "unknown name : VorSystems.Lumio.BatchProcess.ImageOverlay@tab = layers\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        auto read = ReadBack(CString(c.element) + u"\n");
        EXPECT_EQ(read->GetMisc().GetBlendMode(), c.blend);
        EXPECT_EQ(read->GetMisc().GetHorizontalOption(), c.horizontal);
        EXPECT_EQ(read->GetMisc().GetVerticalOption(), c.vertical);
        EXPECT_EQ(read->GetTab(), c.tab);
        // The report is compared as one string, so the order of its lines counts as well. Misc
        // keeps its own report; the unknown tab word lands in the overlay's.
        EXPECT_EQ(Utf8(read->GetMisc().GetDebugInfo()), c.miscInfo);
        EXPECT_EQ(Utf8(read->GetDebugInfo()), c.overlayInfo);
        EXPECT_EQ(Utf8(read->GetImage().GetFilePath()), "[Lumio]") << "no File: the path and picture kept";
        EXPECT_FALSE(read->GetImage().GetPicture().IsNull());
    }
    // Every field through a profile file.
    CBatchImageOverlay overlay;
    overlay.SetActivated(1);
    overlay.SetModified(1);
    overlay.SetTab(CBatchImageOverlay::kTabMisc);
    M& m = overlay.GetMisc();
    m.SetBlendMode(14);
    m.SetOpacity(35);
    m.SetHorizontalOption(M::kPercentFromRight);
    m.SetHorizontalValue(12);
    m.SetVerticalOption(M::kPixelsFromBottom);
    m.SetVerticalValue(-40);
    m.SetWidth(300);
    m.SetHeight(0);
    CBatchImageOverlayImage& i = overlay.GetImage();
    i.SetApplyAlphaChannel(0);
    i.SetApplyTransparency(1);
    // Three different values, so that colours swapped on the way through the file would show.
    i.SetRed(1);
    i.SetGreen(2);
    i.SetBlue(3);
    i.SetMaintainAspectRatio(1);
    auto read = ReadBack(overlay.GetXMLString(12));
    // Comparing both texts covers the fields in one step, but a field the writer leaves out would
    // be missing from both; the getters below check some fields directly.
    EXPECT_EQ(Utf8(read->GetXMLString(12)), Utf8(overlay.GetXMLString(12)));
    EXPECT_EQ(read->GetModified(), 1);
    EXPECT_EQ(read->GetMisc().GetVerticalValue(), -40);
    EXPECT_EQ(read->GetImage().GetBlue(), 3);
}
} // namespace batch_image_overlay_test
