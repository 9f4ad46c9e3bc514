// The colour-management layer against the profiles of colord-data and
// icc-profiles-free, with LittleCMS's own transicc (liblcms2-utils) as the
// reference for single colours.
#include "Platform/icm/Icm.h"

#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace icm_test {

namespace
{
namespace fs = std::filesystem;

const std::string kColord = "/usr/share/color/icc/colord/";
const std::string kSRGB = kColord + "sRGB.icc";
const std::string kAdobe = kColord + "AdobeRGB1998.icc";
const std::string kSwapped = kColord + "SwappedRedAndGreen.icc";

std::u16string W(const std::string& s)
{
    return win32::Utf8ToUtf16(s);
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A folder of the test's own, set as $XDG_DATA_HOME while the test runs.
class IcmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "lumio-icm-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        const char* old = std::getenv("XDG_DATA_HOME");
        oldDataHome = old ? old : "";
        hadDataHome = old != nullptr;
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    void TearDown() override
    {
        if (hadDataHome)
            ::setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    static HPROFILE Open(const std::u16string& name, DWORD share = FILE_SHARE_READ)
    {
        PROFILE p{PROFILE_FILENAME, const_cast<WCHAR*>(name.c_str()), DWORD((name.size() + 1) * sizeof(WCHAR))};
        return OpenColorProfileW(&p, PROFILE_READ, share, OPEN_EXISTING);
    }

    static std::vector<uint8_t> BytesOf(HPROFILE h)
    {
        DWORD size = 0;
        EXPECT_FALSE(GetColorProfileFromHandle(h, nullptr, &size));
        std::vector<uint8_t> bytes(size);
        EXPECT_TRUE(GetColorProfileFromHandle(h, bytes.data(), &size));
        return bytes;
    }

    // A transform from a profile file to another with a gamut-match intent.
    static HTRANSFORM Transform(const std::string& from, const std::string& to, LONG intent = LCS_GM_IMAGES)
    {
        HPROFILE dest = Open(W(to));
        if (!dest)
            return nullptr;
        LOGCOLORSPACEW space = ColorSpace(from, intent);
        HTRANSFORM t = CreateColorTransformW(&space, dest, nullptr, NORMAL_MODE);
        CloseColorProfile(dest); // the transform keeps what it needs
        return t;
    }

    static LOGCOLORSPACEW ColorSpace(const std::string& file, LONG intent)
    {
        LOGCOLORSPACEW space{};
        space.lcsSignature = LCS_SIGNATURE;
        space.lcsVersion = 0x400;
        space.lcsSize = sizeof space;
        space.lcsCSType = LCS_CALIBRATED_RGB;
        space.lcsIntent = intent;
        const std::u16string name = W(file);
        std::copy(name.begin(), name.end(), space.lcsFilename);
        return space;
    }

    std::string folder;
    std::string oldDataHome;
    bool hadDataHome = false;
};

TEST_F(IcmTest, opensAProfileByPathByBareNameAndFromMemory)
{
    const std::vector<uint8_t> prophoto = ReadAll(kColord + "ProPhotoRGB.icc");
    ASSERT_FALSE(prophoto.empty()) << "colord-data";

    HPROFILE byPath = Open(W(kColord + "ProPhotoRGB.icc"));
    ASSERT_NE(byPath, nullptr);
    EXPECT_EQ(BytesOf(byPath), prophoto);

    // A bare name is found in a sub-folder of the system directory.
    HPROFILE byName = Open(u"ProPhotoRGB.icc");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(BytesOf(byName), prophoto);
    EXPECT_EQ(icm::LocateColorProfile(u"ProPhotoRGB.icc"), W(kColord + "ProPhotoRGB.icc"));

    std::vector<uint8_t> copy = prophoto;
    PROFILE memory{PROFILE_MEMBUFFER, copy.data(), DWORD(copy.size())};
    HPROFILE fromMemory = OpenColorProfileW(&memory, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(fromMemory, nullptr);
    copy.assign(copy.size(), 0); // the handle keeps its own copy
    EXPECT_EQ(BytesOf(fromMemory), prophoto);

    for (HPROFILE h : {byPath, byName, fromMemory})
    {
        BOOL valid = FALSE;
        EXPECT_TRUE(IsColorProfileValid(h, &valid));
        EXPECT_TRUE(valid);
        EXPECT_TRUE(CloseColorProfile(h));
    }
    EXPECT_FALSE(CloseColorProfile(byPath));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(IcmTest, findsABareNameInTheUsersColourDirectoryFirst)
{
    // The user's folder holds a file named like the system's sRGB profile.
    fs::create_directories(folder + "/icc");
    fs::copy_file(kAdobe, folder + "/icc/sRGB.icc");
    EXPECT_EQ(icm::UserColorDirectory(), W(folder + "/icc"));
    EXPECT_EQ(icm::LocateColorProfile(u"sRGB.icc"), W(folder + "/icc/sRGB.icc"));
    HPROFILE h = Open(u"sRGB.icc");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(BytesOf(h), ReadAll(kAdobe));
    CloseColorProfile(h);
    EXPECT_EQ(icm::LocateColorProfile(u"NoSuchProfile.icc"), u"");
}

TEST_F(IcmTest, refusesWhatIsNoProfile)
{
    const std::vector<uint8_t> srgb = ReadAll(kSRGB);
    ASSERT_GT(srgb.size(), 200u);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        DWORD error;
    };
    std::vector<uint8_t> damagedTags = srgb;
    // The tag count of the header claims far more tags than the file holds.
    damagedTags[128] = damagedTags[129] = 0x7F;
    const Case cases[] = {
        {"text", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'I', 'C', 'C'}, DWORD(ERROR_INVALID_PROFILE)},
        {"the header alone", std::vector<uint8_t>(srgb.begin(), srgb.begin() + 128), DWORD(ERROR_INVALID_PROFILE)},
        {"a damaged tag count", damagedTags, DWORD(ERROR_INVALID_PROFILE)},
        {"an empty file", {}, DWORD(ERROR_INVALID_PROFILE)},
    };
    for (const Case& c : cases)
    {
        const std::string file = folder + "/bad.icc";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                    std::streamsize(c.bytes.size()));
        SetLastError(0);
        EXPECT_EQ(Open(W(file)), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    EXPECT_EQ(Open(W(folder + "/missing.icc")), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Open(u"missing-everywhere.icc"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(IcmTest, opensAProfileOnlyWithTheSharingItsHolderAllows)
{
    const std::string file = folder + "/held.icc";
    fs::copy_file(kSRGB, file);
    // Held for writing without sharing: no reader gets in.
    HANDLE holder = CreateFileW(W(file).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open(W(file)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    CloseHandle(holder);
    HPROFILE h = Open(W(file));
    EXPECT_NE(h, nullptr);
    CloseColorProfile(h);
}

TEST_F(IcmTest, agreesWithTransiccOnSingleColoursInEveryIntent)
{
    const unsigned char colours[][3] = {{200, 50, 10}, {0, 0, 0}, {255, 255, 255}, {12, 240, 99}, {128, 128, 128},
                                        {255, 0, 0},   {0, 255, 0}, {0, 0, 255},     {3, 7, 250}};
    struct Intent
    {
        LONG gamutMatch;
        int engine;
    };
    const Intent intents[] = {{LCS_GM_IMAGES, 0}, {LCS_GM_GRAPHICS, 1}, {LCS_GM_BUSINESS, 2}, {LCS_GM_ABS_COLORIMETRIC, 3}};
    for (const std::string& to : {kAdobe, kColord + "ProPhotoRGB.icc"})
        for (const Intent& intent : intents)
        {
            std::string input;
            for (auto& c : colours)
                input += std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + "\n";
            const std::string inputFile = folder + "/colours.txt";
            std::ofstream(inputFile) << input;
            const std::string command = "transicc -n -q -t" + std::to_string(intent.engine) + " -i'" + kSRGB +
                                        "' -o'" + to + "' < '" + inputFile + "' 2>/dev/null";
            FILE* pipe = popen(command.c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            std::string output;
            char buffer[256];
            while (fgets(buffer, sizeof buffer, pipe))
                output += buffer;
            pclose(pipe);
            std::istringstream lines(output);

            HTRANSFORM t = Transform(kSRGB, to, intent.gamutMatch);
            ASSERT_NE(t, nullptr);
            for (auto& c : colours)
            {
                double r, g, b;
                ASSERT_TRUE(lines >> r >> g >> b) << "transicc (liblcms2-utils) gave: " << output;
                unsigned char pixel[4] = {c[2], c[1], c[0], 0}; // blue, green, red
                ASSERT_TRUE(TranslateBitmapBits(t, pixel, BM_RGBTRIPLETS, 1, 1, 0, pixel, BM_RGBTRIPLETS, 0, nullptr, 0));
                // transicc computes in floating point; 8-bit pixels go through
                // the engine's tables, which round up to 2 apart near black.
                EXPECT_NEAR(pixel[2], r, 2.0) << to << " intent " << intent.engine;
                EXPECT_NEAR(pixel[1], g, 2.0) << to << " intent " << intent.engine;
                EXPECT_NEAR(pixel[0], b, 2.0) << to << " intent " << intent.engine;
            }
            EXPECT_TRUE(DeleteColorTransform(t));
        }
}

TEST_F(IcmTest, readsAndWritesEachBitmapFormatInItsOwnChannelOrder)
{
    // sRGB to the profile that exchanges red and green: (R, G, B) = (200, 50,
    // 10) becomes (50, 200, 10), so every format shows where its red is.
    HTRANSFORM t = Transform(kSRGB, kSwapped, LCS_GM_GRAPHICS);
    ASSERT_NE(t, nullptr);
    struct Case
    {
        BMFORMAT format;
        std::vector<uint16_t> in, want; // the pixel's samples in memory order
        int sampleBytes;
    };
    const Case cases[] = {
        {BM_RGBTRIPLETS, {10, 50, 200}, {10, 200, 50}, 1},
        {BM_BGRTRIPLETS, {200, 50, 10}, {50, 200, 10}, 1},
        {BM_xRGBQUADS, {10, 50, 200, 77}, {10, 200, 50, 77}, 1},
        {BM_xBGRQUADS, {200, 50, 10, 77}, {50, 200, 10, 77}, 1},
        {BM_16b_RGB, {2570, 12850, 51400}, {2570, 51400, 12850}, 2},
        {BM_16b_xBGRQUADS, {51400, 12850, 2570, 4321}, {12850, 51400, 2570, 4321}, 2},
    };
    for (const Case& c : cases)
    {
        // Three pixels in a row padded to 4 bytes, the padding marked.
        const size_t pixelBytes = c.in.size() * size_t(c.sampleBytes);
        const size_t stride = (3 * pixelBytes + 3) & ~size_t(3);
        std::vector<uint8_t> src(stride * 2, 0xEE), dst(stride * 2, 0xEE);
        for (size_t row = 0; row < 2; ++row)
            for (size_t x = 0; x < 3; ++x)
                for (size_t s = 0; s < c.in.size(); ++s)
                    std::memcpy(&src[row * stride + x * pixelBytes + s * size_t(c.sampleBytes)], &c.in[s],
                                size_t(c.sampleBytes));
        ASSERT_TRUE(TranslateBitmapBits(t, src.data(), c.format, 3, 2, 0, dst.data(), c.format, 0, nullptr, 0))
            << c.format;
        for (size_t row = 0; row < 2; ++row)
        {
            for (size_t x = 0; x < 3; ++x)
                for (size_t s = 0; s < c.want.size(); ++s)
                {
                    uint16_t got = 0;
                    std::memcpy(&got, &dst[row * stride + x * pixelBytes + s * size_t(c.sampleBytes)],
                                size_t(c.sampleBytes));
                    EXPECT_NEAR(got, c.want[s], c.sampleBytes == 1 ? 1 : 257) << "format " << c.format << " sample " << s;
                }
            for (size_t pad = 3 * pixelBytes; pad < stride; ++pad)
                EXPECT_EQ(dst[row * stride + pad], 0xEE) << "format " << c.format << ": padding written";
        }
        // In place, the same answer.
        ASSERT_TRUE(TranslateBitmapBits(t, src.data(), c.format, 3, 2, 0, src.data(), c.format, 0, nullptr, 0));
        EXPECT_EQ(src, dst) << "format " << c.format;
    }
    // Across formats: 24-bit in, 64-bit out keeps the colour at 16 bits.
    uint8_t bgr[4] = {10, 50, 200, 0};
    uint16_t rgbx[4] = {0, 0, 0, 999};
    ASSERT_TRUE(TranslateBitmapBits(t, bgr, BM_RGBTRIPLETS, 1, 1, 0, rgbx, BM_16b_xBGRQUADS, 0, nullptr, 0));
    EXPECT_NEAR(rgbx[0], 50 * 257, 257);
    EXPECT_NEAR(rgbx[1], 200 * 257, 257);
    EXPECT_NEAR(rgbx[2], 10 * 257, 257);
    DeleteColorTransform(t);
}

TEST_F(IcmTest, reportsEachBandToItsCallbackAndStopsWhenTold)
{
    HTRANSFORM t = Transform(kSRGB, kAdobe);
    ASSERT_NE(t, nullptr);
    const DWORD width = 5, height = 150;
    std::vector<uint8_t> bits(((width * 3 + 3) & ~3u) * height, 100);
    struct Seen
    {
        std::vector<ULONG> rows;
        ULONG stopAt;
    } seen{{}, 0};
    auto callback = [](ULONG done, ULONG total, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Seen*>(data);
        EXPECT_EQ(total, 150u);
        s->rows.push_back(done);
        return s->stopAt == 0 || done < s->stopAt;
    };
    ASSERT_TRUE(TranslateBitmapBits(t, bits.data(), BM_RGBTRIPLETS, width, height, 0, bits.data(), BM_RGBTRIPLETS, 0,
                                    callback, reinterpret_cast<LPARAM>(&seen)));
    ASSERT_FALSE(seen.rows.empty());
    EXPECT_EQ(seen.rows.back(), height);
    for (size_t i = 1; i < seen.rows.size(); ++i)
        EXPECT_GT(seen.rows[i], seen.rows[i - 1]);

    seen.rows.clear();
    seen.stopAt = 1;
    EXPECT_FALSE(TranslateBitmapBits(t, bits.data(), BM_RGBTRIPLETS, width, height, 0, bits.data(), BM_RGBTRIPLETS, 0,
                                     callback, reinterpret_cast<LPARAM>(&seen)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANCELLED));
    EXPECT_EQ(seen.rows.size(), 1u);
    DeleteColorTransform(t);
}

TEST_F(IcmTest, refusesRequestsItCannotServe)
{
    HTRANSFORM t = Transform(kSRGB, kAdobe);
    ASSERT_NE(t, nullptr);
    std::vector<uint8_t> a(64), b(64);
    struct Case
    {
        const char* what;
        void* src;
        BMFORMAT srcFormat;
        DWORD width, height, inStride;
        void* dst;
        BMFORMAT dstFormat;
        DWORD outStride;
        DWORD error;
    };
    const Case cases[] = {
        {"no source", nullptr, BM_RGBTRIPLETS, 2, 2, 0, b.data(), BM_RGBTRIPLETS, 0, ERROR_INVALID_PARAMETER},
        {"no width", a.data(), BM_RGBTRIPLETS, 0, 2, 0, b.data(), BM_RGBTRIPLETS, 0, ERROR_INVALID_PARAMETER},
        {"a stride shorter than a row", a.data(), BM_RGBTRIPLETS, 4, 2, 11, b.data(), BM_RGBTRIPLETS, 0,
         ERROR_INVALID_PARAMETER},
        {"an unknown format", a.data(), BMFORMAT(0x7777), 2, 2, 0, b.data(), BM_RGBTRIPLETS, 0, ERROR_INVALID_PARAMETER},
        {"in place across pixel sizes", a.data(), BM_RGBTRIPLETS, 2, 2, 0, a.data(), BM_xRGBQUADS, 0,
         ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases)
    {
        SetLastError(0);
        EXPECT_FALSE(TranslateBitmapBits(t, c.src, c.srcFormat, c.width, c.height, c.inStride, c.dst, c.dstFormat,
                                         c.outStride, nullptr, 0))
            << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    DeleteColorTransform(t);
    EXPECT_FALSE(TranslateBitmapBits(t, a.data(), BM_RGBTRIPLETS, 2, 2, 0, b.data(), BM_RGBTRIPLETS, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    // RGB pixels cannot go to a grey profile.
    HTRANSFORM toGrey = Transform(kSRGB, "/usr/share/color/icc/Gray.icc");
    ASSERT_NE(toGrey, nullptr) << "icc-profiles-free";
    EXPECT_FALSE(TranslateBitmapBits(toGrey, a.data(), BM_RGBTRIPLETS, 2, 2, 0, b.data(), BM_RGBTRIPLETS, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_TRANSFORM));
    DeleteColorTransform(toGrey);

    // Colour spaces the layer does not take.
    HPROFILE dest = Open(W(kAdobe));
    ASSERT_NE(dest, nullptr);
    LOGCOLORSPACEW space = ColorSpace(kSRGB, LCS_GM_IMAGES);
    struct SpaceCase
    {
        const char* what;
        LOGCOLORSPACEW space;
        DWORD error;
    };
    std::vector<SpaceCase> spaces(5, SpaceCase{"", space, 0});
    spaces[0] = {"a wrong signature", space, ERROR_INVALID_PARAMETER};
    spaces[0].space.lcsSignature = 0x1234;
    spaces[1] = {"an intent of no gamut match", space, ERROR_INVALID_PARAMETER};
    spaces[1].space.lcsIntent = 3;
    spaces[2] = {"a missing file", space, ERROR_FILE_NOT_FOUND};
    spaces[2].space.lcsFilename[0] = u'x';
    spaces[2].space.lcsFilename[1] = 0;
    spaces[3] = {"end points without a file", space, ERROR_NOT_SUPPORTED};
    spaces[3].space.lcsFilename[0] = 0;
    spaces[4] = {"a name without its end", space, ERROR_INVALID_PARAMETER};
    std::fill(std::begin(spaces[4].space.lcsFilename), std::end(spaces[4].space.lcsFilename), u'a');
    for (const SpaceCase& c : spaces)
    {
        SetLastError(0);
        EXPECT_EQ(CreateColorTransformW(&c.space, dest, nullptr, NORMAL_MODE), nullptr) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    HPROFILE closed = Open(W(kSRGB));
    CloseColorProfile(closed);
    EXPECT_EQ(CreateColorTransformW(&space, dest, closed, NORMAL_MODE), nullptr); // a target that is gone
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseColorProfile(dest);
}

TEST_F(IcmTest, givesTheSameColoursThroughAColourSpaceAndThroughTwoProfiles)
{
    HPROFILE pair[2] = {Open(W(kSRGB)), Open(W(kAdobe))};
    ASSERT_TRUE(pair[0] && pair[1]);
    // sRGB by its built-in definition and sRGB by its file agree too.
    LOGCOLORSPACEW builtin = ColorSpace("", LCS_GM_GRAPHICS);
    builtin.lcsCSType = LCS_sRGB;
    HTRANSFORM viaSpace = Transform(kSRGB, kAdobe, LCS_GM_GRAPHICS);
    HTRANSFORM viaBuiltin = CreateColorTransformW(&builtin, pair[1], nullptr, NORMAL_MODE);
    const DWORD relative = INTENT_RELATIVE_COLORIMETRIC;
    HTRANSFORM viaProfiles = CreateMultiProfileTransform(pair, 2, &relative, 1, NORMAL_MODE, 0);
    ASSERT_TRUE(viaSpace && viaBuiltin && viaProfiles);
    std::vector<uint8_t> in(3 * 64 * 4);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = uint8_t(i * 37 + i / 5);
    std::vector<uint8_t> a(in.size()), b(in.size()), c(in.size());
    ASSERT_TRUE(TranslateBitmapBits(viaSpace, in.data(), BM_RGBTRIPLETS, 64, 4, 0, a.data(), BM_RGBTRIPLETS, 0, nullptr, 0));
    ASSERT_TRUE(TranslateBitmapBits(viaProfiles, in.data(), BM_RGBTRIPLETS, 64, 4, 0, b.data(), BM_RGBTRIPLETS, 0, nullptr, 0));
    ASSERT_TRUE(TranslateBitmapBits(viaBuiltin, in.data(), BM_RGBTRIPLETS, 64, 4, 0, c.data(), BM_RGBTRIPLETS, 0, nullptr, 0));
    EXPECT_EQ(a, b);
    // colord's sRGB file and the engine's own sRGB differ slightly near black.
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], c[i], 3) << i;
    for (HTRANSFORM t : {viaSpace, viaBuiltin, viaProfiles})
        DeleteColorTransform(t);
    CloseColorProfile(pair[0]);
    CloseColorProfile(pair[1]);
}

TEST(AColourDirectory, isTheSystemsFolderAndSaysHowMuchRoomItNeeds)
{
    DWORD size = 0;
    EXPECT_FALSE(GetColorDirectoryW(nullptr, nullptr, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    const std::u16string want = u"/usr/share/color/icc";
    EXPECT_EQ(size, (want.size() + 1) * sizeof(WCHAR));
    std::vector<WCHAR> buffer(size / sizeof(WCHAR));
    DWORD small = size - 2;
    EXPECT_FALSE(GetColorDirectoryW(nullptr, buffer.data(), &small));
    EXPECT_TRUE(GetColorDirectoryW(nullptr, buffer.data(), &size));
    EXPECT_EQ(std::u16string(buffer.data()), want);
    EXPECT_FALSE(GetColorDirectoryW(u"\\\\server", buffer.data(), &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
}
} // namespace

} // namespace icm_test
