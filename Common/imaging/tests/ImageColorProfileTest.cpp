// An image's colour profile: the path a caller sets, the embedded profile the
// decoder reports and writes out, and the answers when the decoder has no
// profile entry (the page-test decoder) or the file none.
#include "ImageTestSupport.h"

#include <fstream>
#include <iterator>

namespace image_color_profile_test {

namespace
{
using namespace imagetest;

const char* const kProfiled = "/usr/libexec/installed-tests/gdk-pixbuf/icc-profile.jpeg";

std::vector<uint8_t> Bytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

using AnImagesColourProfile = PagesTest;

TEST_F(AnImagesColourProfile, isWhatTheCallerNamesWhileThatFileExists)
{
    Image image(PagesFile(8, 8, 1).c_str(), nullptr);
    EXPECT_FALSE(image.HasColorProfile());
    EXPECT_EQ(image.GetColorProfilePath(), nullptr);
    const std::string profile = folder.File("named.icc");
    WriteFile(profile, {1, 2, 3});
    image.SetColorProfilePath(Wide(profile).c_str());
    EXPECT_TRUE(image.HasColorProfile());
    ASSERT_NE(image.GetColorProfilePath(), nullptr);
    EXPECT_EQ(std::u16string(image.GetColorProfilePath()), Wide(profile));
    std::remove(profile.c_str());
    EXPECT_EQ(image.GetColorProfilePath(), nullptr);
    EXPECT_FALSE(image.HasColorProfile()); // the dropped path no longer counts
    image.SetColorProfilePath(u"");
    EXPECT_EQ(image.GetColorProfilePath(), nullptr);
}

TEST_F(AnImagesColourProfile, cannotBeExtractedByADecoderWithoutTheEntry)
{
    Image image(PagesFile(8, 8, 1).c_str(), nullptr);
    EXPECT_FALSE(image.ExtractColorProfile(Wide(folder.File("out.icc")).c_str()));
    EXPECT_EQ(image.GetLastResult(), IMAGE_NO_PROFILE_ENTRY);
    EXPECT_TRUE(DecoderClosed());
    EXPECT_FALSE(std::filesystem::exists(folder.File("out.icc")));
}

TEST(AnEmbeddedColourProfile, isWrittenOutByTheStandardDecoderAsExiftoolReadsIt)
{
    GetPlugInHostBlock().handleExceptions = 0;
    ID_PlugIn vorstd;
    PointAt(vorstd, LUMIO_VORSTD_FILE);
    DecoderListLookup lookup({&vorstd});
    SetImageDecoderLookup(&lookup);
    TempFolder folder;
    const std::string reference = folder.File("exiftool.icc"), out = folder.File("ours.icc");
    ASSERT_EQ(std::system(("exiftool -icc_profile -b '" + std::string(kProfiled) + "' > '" + reference + "'").c_str()), 0);
    Image image(Wide(kProfiled).c_str(), nullptr);
    EXPECT_TRUE(image.HasColorProfile());
    ASSERT_TRUE(image.ExtractColorProfile(Wide(out).c_str()));
    EXPECT_FALSE(image.IsDecoderOpen());
    EXPECT_EQ(Bytes(out), Bytes(reference));
    EXPECT_GT(Bytes(out).size(), 128u);

    // A picture without one: nothing written, the decoder's refusal kept.
    const std::string plain = folder.File("plain.bmp");
    ASSERT_EQ(std::system(("/usr/bin/convert -size 4x4 xc:red '" + plain + "'").c_str()), 0);
    Image none(Wide(plain).c_str(), nullptr);
    EXPECT_FALSE(none.HasColorProfile());
    EXPECT_FALSE(none.ExtractColorProfile(Wide(folder.File("none.icc")).c_str()));
    EXPECT_LT(none.GetLastResult(), 0);
    SetImageDecoderLookup(nullptr);
}
} // namespace

} // namespace image_color_profile_test
