// Profile headers, tags and texts against exiftool, over every profile of
// the colour directory (icc-profiles-free, colord-data, libgs-common), and
// colour spaces as objects.
#include "Platform/icm/Icm.h"

#include "Platform/win32/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace profile_header_test {

namespace
{
namespace fs = std::filesystem;

const char kColorDirectory[] = "/usr/share/color/icc";

std::string Run(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

struct PeerFacts
{
    std::string description; // the first ProfileDescription exiftool lists
    std::string profileClass;
    std::string colorSpace;
};

// exiftool's facts of every profile under the folder, by path. With -a it
// lists every language of a multi-localised description, the profile's own
// (US English) text first; without -a it would print the last language it
// read, a trap of its output rather than of the profile.
std::map<std::string, PeerFacts> ExiftoolFacts()
{
    const std::string out = Run(std::string("exiftool -a -n -S -ext icc -ext icm -r -ProfileDescription "
                                            "-ProfileClass -ColorSpaceData ") +
                                kColorDirectory + " 2>/dev/null");
    std::map<std::string, PeerFacts> facts;
    std::string file;
    std::istringstream lines(out);
    std::string line;
    const std::string kFileMark = "======== ";
    while (std::getline(lines, line))
    {
        if (line.rfind(kFileMark, 0) == 0)
        {
            file = line.substr(kFileMark.size());
            continue;
        }
        const size_t colon = line.find(": ");
        if (colon == std::string::npos || file.empty())
            continue;
        const std::string key = line.substr(0, colon), value = line.substr(colon + 2);
        PeerFacts& f = facts[file];
        if (key == "ProfileDescription" && f.description.empty())
            f.description = value;
        else if (key == "ProfileClass")
            f.profileClass = value;
        else if (key == "ColorSpaceData")
            f.colorSpace = value;
    }
    return facts;
}

std::string FourCC(DWORD v)
{
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8)
        s += char((v >> shift) & 0xFF);
    return s;
}

HPROFILE OpenPath(const std::string& path)
{
    std::u16string name = win32::Utf8ToUtf16(path);
    PROFILE p{PROFILE_FILENAME, name.data(), DWORD((name.size() + 1) * sizeof(WCHAR))};
    return OpenColorProfileW(&p, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
}

TEST(AProfileOfTheColourDirectory, hasTheDescriptionClassAndSpaceExiftoolReads)
{
    const auto facts = ExiftoolFacts();
    ASSERT_GT(facts.size(), 40u) << "exiftool, icc-profiles-free, colord-data, libgs-common";
    ASSERT_TRUE(facts.count(std::string(kColorDirectory) + "/ghostscript/ps_rgb.icc")) << "libgs-common";
    int version4 = 0, compared = 0;
    for (const auto& [path, peer] : facts)
    {
        HPROFILE h = OpenPath(path);
        if (!h)
            continue; // the engine refuses a few (named colour lists of another layout)
        ++compared;
        PROFILEHEADER header{};
        ASSERT_TRUE(GetColorProfileHeader(h, &header)) << path;
        EXPECT_EQ(header.phSignature, 0x61637370u) << path; // 'acsp'
        EXPECT_EQ(header.phSize, fs::file_size(path)) << path;
        EXPECT_EQ(FourCC(header.phClass), peer.profileClass) << path;
        std::string space = FourCC(header.phDataColorSpace);
        while (!space.empty() && space.back() == ' ')
            space.pop_back(); // exiftool's -S output drops the trailing blank
        EXPECT_EQ(space, peer.colorSpace) << path;
        if (header.phVersion >> 24 == 4)
            ++version4;
        std::u16string text;
        BOOL present = FALSE;
        ASSERT_TRUE(IsColorProfileTagPresent(h, TAG_PROFILEDESCRIPTION, &present)) << path;
        EXPECT_EQ(icm::GetProfileText(h, TAG_PROFILEDESCRIPTION, text), bool(present)) << path;
        std::string described = win32::Utf16ToUtf8(text);
        while (!described.empty() && described.back() == ' ')
            described.pop_back(); // exiftool drops the blanks a few texts end with
        EXPECT_EQ(described, peer.description) << path;
        CloseColorProfile(h);
    }
    EXPECT_GT(compared, 40);
    EXPECT_GT(version4, 5);
}

TEST(AVersionFourProfile, givesItsMultiLocalisedDescriptionAndItsRawTag)
{
    HPROFILE h = OpenPath(std::string(kColorDirectory) + "/ghostscript/ps_rgb.icc");
    ASSERT_NE(h, nullptr) << "libgs-common";
    std::u16string text;
    ASSERT_TRUE(icm::GetProfileText(h, TAG_PROFILEDESCRIPTION, text));
    EXPECT_EQ(text, u"Artifex PS RGB Profile");
    PROFILEHEADER header{};
    ASSERT_TRUE(GetColorProfileHeader(h, &header));
    EXPECT_EQ(header.phVersion >> 24, 4u);
    EXPECT_EQ(header.phClass, DWORD(CLASS_MONITOR));
    EXPECT_EQ(header.phDataColorSpace, DWORD(SPACE_RGB));

    // The raw element: its size first, then its bytes from an offset.
    DWORD size = 0;
    BOOL reference = TRUE;
    ASSERT_TRUE(GetColorProfileElement(h, TAG_PROFILEDESCRIPTION, 0, &size, nullptr, &reference));
    ASSERT_GT(size, 16u);
    std::vector<char> whole(size);
    DWORD got = size;
    ASSERT_TRUE(GetColorProfileElement(h, TAG_PROFILEDESCRIPTION, 0, &got, whole.data(), &reference));
    EXPECT_EQ(got, size);
    EXPECT_EQ(std::string(whole.data(), 4), "mluc");
    char part[4];
    got = sizeof part;
    ASSERT_TRUE(GetColorProfileElement(h, TAG_PROFILEDESCRIPTION, 8, &got, part, &reference));
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::string(part, 4), std::string(whole.data() + 8, 4));
    got = 4;
    EXPECT_FALSE(GetColorProfileElement(h, TAG_PROFILEDESCRIPTION, size + 1, &got, part, &reference));

    BOOL present = TRUE;
    constexpr TAGTYPE kNoSuchTag = 0x7A7A7A7A; // 'zzzz'
    ASSERT_TRUE(IsColorProfileTagPresent(h, kNoSuchTag, &present));
    EXPECT_FALSE(present);
    EXPECT_FALSE(GetColorProfileElement(h, kNoSuchTag, 0, &size, nullptr, &reference));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TAG_NOT_FOUND));
    EXPECT_FALSE(icm::GetProfileText(h, kNoSuchTag, text));
    EXPECT_TRUE(text.empty());
    CloseColorProfile(h);
    EXPECT_FALSE(GetColorProfileHeader(h, &header));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

LOGCOLORSPACEW SpaceOf(const std::u16string& file, LONG type = LCS_CALIBRATED_RGB)
{
    LOGCOLORSPACEW space{};
    space.lcsSignature = LCS_SIGNATURE;
    space.lcsVersion = 0x400;
    space.lcsSize = sizeof space;
    space.lcsCSType = type;
    space.lcsIntent = LCS_GM_IMAGES;
    std::copy(file.begin(), file.end(), space.lcsFilename);
    return space;
}

TEST(AColourSpace, holdsItsDescriptionAndIsMadeOnlyOverAUsableProfile)
{
    const LOGCOLORSPACEW adobe = SpaceOf(u"compatibleWithAdobeRGB1998.icc");
    HCOLORSPACE space = CreateColorSpaceW(&adobe);
    ASSERT_NE(space, nullptr) << "icc-profiles-free";
    LOGCOLORSPACEW back{};
    ASSERT_TRUE(GetLogColorSpaceW(space, &back, sizeof back));
    EXPECT_EQ(std::u16string(back.lcsFilename), u"compatibleWithAdobeRGB1998.icc");
    EXPECT_EQ(back.lcsIntent, LCS_GM_IMAGES);
    EXPECT_FALSE(GetLogColorSpaceW(space, &back, sizeof back - 1));
    EXPECT_TRUE(DeleteColorSpace(space));
    EXPECT_FALSE(DeleteColorSpace(space));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    struct Case
    {
        const char* what;
        LOGCOLORSPACEW space;
        DWORD error;
    };
    LOGCOLORSPACEW badSignature = adobe;
    badSignature.lcsSignature = 0;
    const Case refused[] = {
        {"a missing file", SpaceOf(u"/nowhere/none.icc"), ERROR_FILE_NOT_FOUND},
        {"a file that is no profile", SpaceOf(u"/etc/hostname"), ERROR_INVALID_PROFILE},
        {"end points alone", SpaceOf(u""), ERROR_NOT_SUPPORTED},
        {"no signature", badSignature, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : refused)
    {
        EXPECT_EQ(CreateColorSpaceW(&c.space), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    const LOGCOLORSPACEW srgb = SpaceOf(u"", LCS_sRGB);
    HCOLORSPACE builtin = CreateColorSpaceW(&srgb);
    EXPECT_NE(builtin, nullptr);
    EXPECT_TRUE(DeleteColorSpace(builtin));

    // The stock space outlives every delete.
    HCOLORSPACE stock = icm::StockColorSpace();
    EXPECT_TRUE(DeleteColorSpace(stock));
    EXPECT_TRUE(GetLogColorSpaceW(stock, &back, sizeof back));
    EXPECT_EQ(back.lcsCSType, LCS_sRGB);
}

TEST(ATransformWithATarget, proofsThroughTheTargetsGamut)
{
    // Pure sRGB green cannot be printed on SWOP: through that target it comes
    // back duller than directly.
    HPROFILE monitor = OpenPath(std::string(kColorDirectory) + "/sRGB.icc");
    HPROFILE press = OpenPath(std::string(kColorDirectory) + "/ghostscript/default_cmyk.icc");
    ASSERT_TRUE(monitor && press);
    const LOGCOLORSPACEW srgb = SpaceOf(u"sRGB.icc");
    HTRANSFORM direct = CreateColorTransformW(&srgb, monitor, nullptr, NORMAL_MODE);
    HTRANSFORM proofed = CreateColorTransformW(&srgb, monitor, press, NORMAL_MODE);
    ASSERT_TRUE(direct && proofed);
    BYTE green[3] = {0, 255, 0}, viaDirect[3], viaProof[3]; // blue, green, red
    ASSERT_TRUE(TranslateBitmapBits(direct, green, BM_RGBTRIPLETS, 1, 1, 0, viaDirect, BM_RGBTRIPLETS, 0, nullptr, 0));
    ASSERT_TRUE(TranslateBitmapBits(proofed, green, BM_RGBTRIPLETS, 1, 1, 0, viaProof, BM_RGBTRIPLETS, 0, nullptr, 0));
    EXPECT_GE(viaDirect[1], 250);
    EXPECT_LT(viaProof[1], viaDirect[1] - 10);
    EXPECT_GT(int(viaProof[0]) + viaProof[2], int(viaDirect[0]) + viaDirect[2]);
    HPROFILE closed = OpenPath(std::string(kColorDirectory) + "/sRGB.icc");
    CloseColorProfile(closed);
    EXPECT_EQ(CreateColorTransformW(&srgb, monitor, closed, NORMAL_MODE), nullptr);
    DeleteColorTransform(direct);
    DeleteColorTransform(proofed);
    CloseColorProfile(monitor);
    CloseColorProfile(press);
}
} // namespace

} // namespace profile_header_test
