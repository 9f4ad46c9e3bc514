// The colour-profile cache and its transforms, checked against exiftool (the
// extracted profiles) and LittleCMS's tificc (the converted pixels), with the
// profiles of colord-data and icc-profiles-free and gdk-pixbuf-tests'
// pictures with embedded profiles. The decoder is the standard plug-in seen
// through a counting plug-in (tests/plugins/decoder_counting.cpp), so a test
// can tell when the cache did not touch the picture.
#include "Common/metadata/ICCProfileCache.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageDecoders.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/PlugInHost.h"
#include "MetadataFiles.h"
#include "Platform/win32/Utf.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <latch>
#include <sys/stat.h>
#include <thread>

namespace icc_profile_cache_test {

namespace
{
namespace fs = std::filesystem;

const std::string kColord = "/usr/share/color/icc/colord/";
const std::string kSRGB = kColord + "sRGB.icc";
const std::string kAdobe = kColord + "AdobeRGB1998.icc";
const std::string kCompatibleAdobe = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
const std::string kPixbufTests = "/usr/libexec/installed-tests/gdk-pixbuf/";

enum CountingCounter
{
    kOpens = 0,
    kMetadataLists = 1,
    kProfiles = 2
};

enum KindsMode
{
    kNoKindsList = 0,
    kKindsWithProfile = 1,
    kKindsWithoutProfile = 2
};

std::string CountingPlugIn()
{
    return std::string(LUMIO_METADATA_PLUGIN_DIR) + "/decoder_counting.lpx";
}

// The test's handle on the counting plug-in: the same instance the host loads.
class CountingControls
{
public:
    CountingControls() : handle(::dlopen(CountingPlugIn().c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (handle)
            Get<void (*)(const char*)>("TestCountingTarget")(LUMIO_INSTALLED_PLUGIN_DIR "/IDE_VorStd.lpx");
    }
    ~CountingControls()
    {
        if (handle)
            ::dlclose(handle);
    }
    bool Loaded() const { return handle != nullptr; }
    int Count(CountingCounter which) const { return Get<int (*)(int)>("TestCountingCounter")(which); }
    void Reset(KindsMode kinds = kNoKindsList) const { Get<void (*)(int)>("TestCountingReset")(kinds); }

private:
    template <class F> F Get(const char* name) const { return reinterpret_cast<F>(::dlsym(handle, name)); }
    void* handle;
};

// Every test: its own data folder ($XDG_DATA_HOME, where the cache folder
// goes), the counting plug-in as the only decoder, the counters at 0.
class ProfileCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateDIBFactory();
        GetPlugInHostBlock().handleExceptions = 0;
        const char* old = std::getenv("XDG_DATA_HOME");
        hadDataHome = old != nullptr;
        oldDataHome = old ? old : "";
        ::setenv("XDG_DATA_HOME", folder.Path("data").c_str(), 1);
        ASSERT_TRUE(controls.Loaded()) << CountingPlugIn();
        controls.Reset();
        const std::u16string path = W(CountingPlugIn());
        std::copy(path.begin(), path.end(), decoder.path);
        decoder.path[path.size()] = 0;
        lookup = std::make_unique<DecoderListLookup>(std::vector<ID_PlugIn*>{&decoder});
        SetImageDecoderLookup(lookup.get());
    }
    void TearDown() override
    {
        SetImageDecoderLookup(nullptr);
        if (hadDataHome)
            ::setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    // The profile file of a picture as a fresh image asks for it; "" for none.
    static std::string ProfileOf(CICCProfileCache& cache, const std::string& file)
    {
        Image image(W(file).c_str(), u"test");
        std::unique_ptr<WCHAR[]> found = cache.GetProfileFile(&image);
        return found ? win32::Utf16ToUtf8(found.get()) : std::string();
    }

    // exiftool's copy of a picture's embedded profile.
    std::vector<uint8_t> ExiftoolProfile(const std::string& file)
    {
        int status = -1;
        const std::string bytes = lumiotest::PeerOutput("exiftool -icc_profile -b " + Quote(file), &status,
                                                        /*dropMessages=*/false);
        EXPECT_EQ(status, 0);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // A small picture of ImageMagick's with `profile` put in by exiftool
    // (no profile: ""); extension chooses the format.
    std::string PictureWith(const std::string& name, const std::string& profile)
    {
        const std::string file = folder.Path(name);
        fs::create_directories(fs::path(file).parent_path());
        EXPECT_EQ(Shell("/usr/bin/convert -size 24x16 gradient:red-blue -strip " + Quote(file)), 0);
        if (!profile.empty())
        {
            EXPECT_EQ(Shell("exiftool -q -overwrite_original " + Quote("-icc_profile<=" + profile) + " " +
                            Quote(file)),
                      0);
        }
        return file;
    }

    static void SetWriteTime(const std::string& file, time_t seconds, long nanoseconds = 0)
    {
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }

    ScratchFolder folder;
    CountingControls controls;
    ID_PlugIn decoder;
    std::unique_ptr<DecoderListLookup> lookup;
    bool hadDataHome = false;
    std::string oldDataHome;
};

TEST_F(ProfileCacheTest, extractsProfilesByteForByteAsExiftoolReadsThem)
{
    struct Case
    {
        std::string file;
    };
    const std::vector<Case> cases = {
        {kPixbufTests + "icc-profile.jpeg"},
        {kPixbufTests + "icc-profile.png"},
        {PictureWith("adobe.tif", kCompatibleAdobe)},
        {PictureWith("adobe.jpg", kCompatibleAdobe)},
        {PictureWith("adobe.png", kCompatibleAdobe)},
    };
    CICCProfileCache cache;
    std::u16string cacheFolder;
    cache.GetCacheFolder(cacheFolder);
    EXPECT_EQ(cacheFolder, W(folder.Path("data") + "/Vor Systems/ICMCache/"));
    EXPECT_TRUE(fs::is_directory(folder.Path("data") + "/Vor Systems/ICMCache"));
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> want = ExiftoolProfile(c.file);
        ASSERT_GT(want.size(), 128u) << c.file;
        const std::string got = ProfileOf(cache, c.file);
        ASSERT_FALSE(got.empty()) << c.file;
        EXPECT_EQ(ReadAll(got), want) << c.file;
        // "<hash>[<UTC time to 100 ns>].icm" in the cache folder.
        EXPECT_EQ(W(got).substr(0, cacheFolder.size()), cacheFolder);
        EXPECT_TRUE(std::regex_match(fs::path(got).filename().string(),
                                     std::regex(R"([0-9a-f]{1,8}\[[0-9]{14}\.[0-9]{7}\]\.icm)")))
            << got;
    }
    // Nothing half-written is left behind.
    for (const auto& entry : fs::directory_iterator(folder.Path("data") + "/Vor Systems/ICMCache"))
        EXPECT_EQ(entry.path().extension(), ".icm") << entry.path();
}

TEST_F(ProfileCacheTest, findsTheCachedProfileTheSecondTimeWithoutTheDecoder)
{
    const std::string file = kPixbufTests + "icc-profile.jpeg";
    CICCProfileCache cache;
    const std::string first = ProfileOf(cache, file);
    ASSERT_FALSE(first.empty());
    EXPECT_GT(controls.Count(kOpens), 0);
    EXPECT_EQ(controls.Count(kProfiles), 1);

    controls.Reset();
    CICCProfileCache another; // a second owner shares the cache folder
    EXPECT_EQ(ProfileOf(another, file), first);
    EXPECT_EQ(controls.Count(kOpens), 0);
    EXPECT_EQ(controls.Count(kProfiles), 0);
}

TEST_F(ProfileCacheTest, extractsAgainUnderANewNameWhenTheFileChanged)
{
    const std::string file = PictureWith("changing.jpg", kCompatibleAdobe);
    // The 5th of March and the 5th of April at the same time of day: names
    // built from day, hour, minute and second alone would collide.
    const time_t march = 1709629387, april = march + 31 * 86400;
    CICCProfileCache cache;
    SetWriteTime(file, march);
    const std::string before = ProfileOf(cache, file);
    SetWriteTime(file, april);
    const std::string after = ProfileOf(cache, file);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    EXPECT_NE(before, after);
    EXPECT_EQ(controls.Count(kProfiles), 2);
    // So does a change within the same second.
    SetWriteTime(file, april, 500000000);
    const std::string sameSecond = ProfileOf(cache, file);
    EXPECT_NE(sameSecond, after);
    EXPECT_EQ(controls.Count(kProfiles), 3);
    EXPECT_EQ(ReadAll(sameSecond), ExiftoolProfile(file));
}

TEST_F(ProfileCacheTest, keepsTheProfilesOfSameNamedFilesInTwoFoldersApart)
{
    const std::string a = folder.Path("card-a/IMG_0001.JPG"), b = folder.Path("card-b/IMG_0001.JPG");
    fs::create_directories(folder.Path("card-a"));
    fs::copy_file(kPixbufTests + "icc-profile.jpeg", a);
    ASSERT_EQ(PictureWith("card-b/IMG_0001.JPG", kCompatibleAdobe), b);
    SetWriteTime(a, 1709629387);
    SetWriteTime(b, 1709629387);
    CICCProfileCache cache;
    const std::string fromA = ProfileOf(cache, a), fromB = ProfileOf(cache, b);
    ASSERT_FALSE(fromA.empty());
    ASSERT_FALSE(fromB.empty());
    EXPECT_NE(fromA, fromB);
    EXPECT_EQ(ReadAll(fromA), ExiftoolProfile(a));
    EXPECT_EQ(ReadAll(fromB), ExiftoolProfile(b));
    // Asked again, each still gets its own.
    EXPECT_EQ(ReadAll(ProfileOf(cache, a)), ExiftoolProfile(a));
}

TEST_F(ProfileCacheTest, answersAFileWithoutProfileFromItsListTheSecondTime)
{
    const std::string file = PictureWith("plain.jpg", "");
    CICCProfileCache cache;
    EXPECT_EQ(ProfileOf(cache, file), "");
    EXPECT_GT(controls.Count(kOpens), 0);
    controls.Reset();
    EXPECT_EQ(ProfileOf(cache, file), "");
    EXPECT_EQ(controls.Count(kOpens), 0);
    // Forgotten, the file is read again.
    EXPECT_TRUE(cache.ForgetProfile(W(file).c_str(), FALSE));
    EXPECT_FALSE(cache.ForgetProfile(W(file).c_str(), FALSE));
    EXPECT_EQ(ProfileOf(cache, file), "");
    EXPECT_GT(controls.Count(kOpens), 0);
}

TEST_F(ProfileCacheTest, deletesACachedProfileWhenAskedToForgetIt)
{
    const std::string file = PictureWith("forget.png", kCompatibleAdobe);
    CICCProfileCache cache;
    const std::string cached = ProfileOf(cache, file);
    ASSERT_TRUE(fs::exists(cached));
    EXPECT_TRUE(cache.ForgetProfile(W(file).c_str(), TRUE));
    EXPECT_FALSE(fs::exists(cached));
    EXPECT_FALSE(cache.ForgetProfile(W(file).c_str(), TRUE));
}

TEST_F(ProfileCacheTest, emptiesTheListBeforeItsNextNameWhenItIsFull)
{
    // Files that do not exist have no profile and cost no decoder.
    CICCProfileCache cache;
    int n = 0;
    std::string first;
    while (CICCProfileCache::GetNoProfileCount() < CICCProfileCache::kNoProfileLimit)
    {
        const std::string name = folder.Path("none-" + std::to_string(n++) + ".jpg");
        if (first.empty())
            first = name;
        ASSERT_EQ(ProfileOf(cache, name), "");
    }
    const std::string last = folder.Path("none-" + std::to_string(n - 1) + ".jpg");
    EXPECT_EQ(CICCProfileCache::GetNoProfileCount(), CICCProfileCache::kNoProfileLimit);
    // A full list still answers for its names.
    EXPECT_TRUE(cache.ForgetProfile(W(last).c_str(), FALSE));
    EXPECT_EQ(ProfileOf(cache, last), "");

    const std::string next = folder.Path("one-more.jpg");
    EXPECT_EQ(ProfileOf(cache, next), "");
    EXPECT_EQ(CICCProfileCache::GetNoProfileCount(), 1);
    EXPECT_FALSE(cache.ForgetProfile(W(first).c_str(), FALSE));
    EXPECT_TRUE(cache.ForgetProfile(W(next).c_str(), FALSE));
}

TEST_F(ProfileCacheTest, usesAProfileFileTheImageNamesAsItIs)
{
    const std::string file = PictureWith("named.jpg", "");
    CICCProfileCache cache;
    Image image(W(file).c_str(), u"test");
    image.SetColorProfilePath(W(kAdobe).c_str());
    std::unique_ptr<WCHAR[]> found = cache.GetProfileFile(&image);
    ASSERT_TRUE(found);
    EXPECT_EQ(win32::Utf16ToUtf8(found.get()), kAdobe);
    EXPECT_EQ(controls.Count(kProfiles), 0);
}

TEST_F(ProfileCacheTest, asksTheDecodersListOfKindsBeforeThePagesMetadata)
{
    struct Case
    {
        const char* what;
        KindsMode kinds;
        std::string file;
        bool hasProfile;
        int metadataLists;
    };
    const std::vector<Case> cases = {
        {"a list naming a profile", kKindsWithProfile, PictureWith("k1.jpg", ""), true, 0},
        {"a list without one", kKindsWithoutProfile, PictureWith("k2.jpg", kCompatibleAdobe), false, 0},
        {"no list, a profile", kNoKindsList, PictureWith("k3.jpg", kCompatibleAdobe), true, 1},
        {"no list, no profile", kNoKindsList, PictureWith("k4.jpg", ""), false, 1},
    };
    for (const Case& c : cases)
    {
        controls.Reset(c.kinds);
        Image image(W(c.file).c_str(), u"test");
        EXPECT_EQ(image.HasColorProfile(), c.hasProfile) << c.what;
        EXPECT_EQ(controls.Count(kMetadataLists), c.metadataLists) << c.what;
    }
    controls.Reset();
}

// ---- transforms ----------------------------------------------------------------------------

// Samples of a picture, top row first: red, green, blue per pixel.
struct Samples
{
    int width = 0, height = 0, depth = 8;
    std::vector<uint16_t> rgb;
};

// A picture that covers the cube: its corners, greys and a spread of colours.
Samples TestSamples(int width, int height, int depth)
{
    Samples s{width, height, depth, std::vector<uint16_t>(size_t(width) * height * 3)};
    const uint32_t top = depth == 8 ? 255 : 65535;
    uint32_t seed = 12345;
    for (size_t i = 0; i < s.rgb.size(); ++i)
    {
        seed = seed * 1103515245u + 12345u;
        const size_t pixel = i / 3;
        if (pixel < 8) // the eight corners of the cube
            s.rgb[i] = uint16_t((pixel >> (i % 3)) & 1 ? top : 0);
        else if (pixel < 16) // greys
            s.rgb[i] = uint16_t(top * (pixel - 8) / 7);
        else
            s.rgb[i] = uint16_t((seed >> 8) % (top + 1));
    }
    return s;
}

CDIBPtr PictureOf(const Samples& s)
{
    CDIBFactoryLock factory;
    CDIBPtr dib = factory->GetDIB(s.width, s.height, s.depth == 8 ? 24 : 64, 0, nullptr, nullptr, FALSE);
    if (dib.IsNull())
        return dib;
    for (int y = 0; y < s.height; ++y)
    {
        BYTE* row = dib->GetScanLine(s.height - 1 - y);
        for (int x = 0; x < s.width; ++x)
        {
            const uint16_t* p = &s.rgb[(size_t(y) * s.width + x) * 3];
            if (s.depth == 8)
            {
                row[3 * x] = BYTE(p[2]);
                row[3 * x + 1] = BYTE(p[1]);
                row[3 * x + 2] = BYTE(p[0]);
            }
            else
            {
                const uint16_t words[4] = {p[0], p[1], p[2], uint16_t(x * 7 + y)};
                std::memcpy(row + 8 * x, words, 8);
            }
        }
    }
    return dib;
}

Samples SamplesOf(const CDIBPtr& dib, int depth)
{
    Samples s{dib->GetWidth(), dib->GetHeight(), depth, {}};
    for (int y = 0; y < s.height; ++y)
    {
        const BYTE* row = dib->GetScanLine(s.height - 1 - y);
        for (int x = 0; x < s.width; ++x)
            if (depth == 8)
                s.rgb.insert(s.rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
            else
            {
                uint16_t words[4];
                std::memcpy(words, row + 8 * x, 8);
                s.rgb.insert(s.rgb.end(), {words[0], words[1], words[2]});
            }
    }
    return s;
}

class TransformTest : public ProfileCacheTest
{
protected:
    // tificc's answer for the samples: written by raw2tiff (no colorimetry
    // tags of its own), converted, read back raw by ImageMagick. `exact`
    // takes the profiles' exact chain (-c0) in place of the engine's
    // optimised transform. Deep pictures always take it: ours evaluates it
    // exactly, where the engine's default grid for 16 bits is off by up to
    // 1200 near black.
    Samples Tificc(const Samples& in, const std::string& from, const std::string& to, int intent, bool exact = false)
    {
        const std::string raw = folder.Path("in.raw"), tif = folder.Path("in.tif"), out = folder.Path("out.tif"),
                          back = folder.Path("out.raw");
        std::vector<uint8_t> bytes;
        for (uint16_t v : in.rgb)
        {
            bytes.push_back(uint8_t(v));
            if (in.depth == 16)
                bytes.push_back(uint8_t(v >> 8));
        }
        WriteAll(raw, bytes);
        std::remove(tif.c_str());
        const std::string type = in.depth == 8 ? "byte" : "short";
        EXPECT_EQ(Shell("raw2tiff -w " + std::to_string(in.width) + " -l " + std::to_string(in.height) +
                        " -b 3 -p rgb -d " + type + " " + Quote(raw) + " " + Quote(tif) + " 2>/dev/null"),
                  0);
        EXPECT_EQ(Shell("tificc -t" + std::to_string(intent) + " -w" + std::to_string(in.depth) +
                        (in.depth == 16 || exact ? " -c0 " : " ") +
                        Quote("-i" + from) + " " + Quote("-o" + to) + " " + Quote(tif) + " " + Quote(out) +
                        " >/dev/null 2>&1"),
                  0)
            << "tificc (liblcms2-utils)";
        EXPECT_EQ(Shell("/usr/bin/convert " + Quote(out) + " -depth " + std::to_string(in.depth) +
                        " -endian LSB rgb:" + Quote(back)),
                  0);
        const std::vector<uint8_t> read = ReadAll(back);
        Samples s{in.width, in.height, in.depth, {}};
        const size_t step = in.depth == 8 ? 1 : 2;
        for (size_t i = 0; i + step <= read.size(); i += step)
            s.rgb.push_back(step == 1 ? read[i] : uint16_t(read[i] | read[i + 1] << 8));
        return s;
    }

    // The largest difference of two sets of samples; -1 when they do not match in size.
    static int Largest(const Samples& a, const Samples& b)
    {
        if (a.rgb.size() != b.rgb.size())
            return -1;
        int largest = 0;
        for (size_t i = 0; i < a.rgb.size(); ++i)
            largest = std::max(largest, std::abs(int(a.rgb[i]) - int(b.rgb[i])));
        return largest;
    }

    // 8-bit samples against both of tificc's answers: ours evaluates the
    // exact chain, so it is within a level of -c0 everywhere, and of the
    // optimised transform wherever that is within a level of the exact chain.
    // The engine's optimised 8-bit path holds linear values in 14 bits and
    // turns the smallest to 0, up to 3 levels off near black in Adobe RGB;
    // such samples are few (checked).
    void ExpectWithinALevelOfTificc(const Samples& in, const Samples& ours, const std::string& from,
                                    const std::string& to, int intent, const std::string& what)
    {
        const Samples optimised = Tificc(in, from, to, intent), exact = Tificc(in, from, to, intent, /*exact=*/true);
        const int fromExact = Largest(ours, exact);
        EXPECT_GE(fromExact, 0) << what << ", sizes differ";
        EXPECT_LE(fromExact, 1) << what << ", exact chain";
        ASSERT_EQ(ours.rgb.size(), optimised.rgb.size()) << what;
        ASSERT_EQ(exact.rgb.size(), optimised.rgb.size()) << what;
        size_t apart = 0;
        int largest = 0;
        for (size_t i = 0; i < ours.rgb.size(); ++i)
            if (std::abs(int(optimised.rgb[i]) - int(exact.rgb[i])) > 1)
                ++apart;
            else
                largest = std::max(largest, std::abs(int(ours.rgb[i]) - int(optimised.rgb[i])));
        EXPECT_LE(largest, 1) << what << ", optimised";
        EXPECT_LE(apart, ours.rgb.size() / 200) << what << ": tificc's two answers differ by more than a level";
    }
};

TEST_F(TransformTest, agreesWithTificcAtBothDepthsInEveryIntent)
{
    const std::string prophoto = win32::Utf16ToUtf8(icm::LocateColorProfile(u"ProPhotoRGB.icc"));
    ASSERT_EQ(prophoto, kColord + "ProPhotoRGB.icc") << "colord-data";
    CICCProfileCache cache;
    for (const std::string& to : {kAdobe, prophoto})
        for (int depth : {8, 16})
            for (int width : {37, 40})
                for (int intent = 0; intent <= 3; ++intent)
                {
                    const Samples in = TestSamples(width, 11, depth);
                    cache.SetSettings(W(kSRGB).c_str(), W(to).c_str(), intent, TRUE, TRUE);
                    CDIBPtr out;
                    ASSERT_EQ(cache.TransformDIB(PictureOf(in), W(kSRGB).c_str(), W(to).c_str(), out), TDR_OK);
                    ASSERT_FALSE(out.IsNull());
                    EXPECT_EQ(out->GetPixelFormat(), depth == 8 ? PF_RGB24 : PF_RGB48);
                    const std::string what =
                        to + ", " + std::to_string(depth) + " bits, width " + std::to_string(width) + ", intent " +
                        std::to_string(intent);
                    if (depth == 8)
                    {
                        ExpectWithinALevelOfTificc(in, SamplesOf(out, depth), kSRGB, to, intent, what);
                        continue;
                    }
                    const int largest = Largest(SamplesOf(out, depth), Tificc(in, kSRGB, to, intent));
                    EXPECT_GE(largest, 0) << "sizes differ";
                    EXPECT_LE(largest, 257) << what;
                    // Both evaluate the matrix-shaper chain exactly, rounding aside.
                    EXPECT_LE(largest, 2) << what;
                }
}

// Every 8-bit level near black, where output curves are steepest, and a
// grid over the rest of the cube, in the one-matrix chain (relative) and the
// two-matrix one (absolute): within one level of tificc's optimised transform
// and of its exact chain.
TEST_F(TransformTest, keepsEveryColourOfADenseCubeWithinALevelOfTificc)
{
    std::vector<uint16_t> levels;
    for (uint16_t v = 0; v < 255; v = uint16_t(v < 24 ? v + 1 : v + 5))
        levels.push_back(v);
    levels.push_back(255);
    const int side = int(levels.size());
    Samples in{side * side, side, 8, {}};
    for (int b = 0; b < side; ++b)
        for (int g = 0; g < side; ++g)
            for (int r = 0; r < side; ++r)
                in.rgb.insert(in.rgb.end(), {levels[size_t(r)], levels[size_t(g)], levels[size_t(b)]});
    const CDIBPtr source = PictureOf(in);
    const std::string prophoto = kColord + "ProPhotoRGB.icc";
    CICCProfileCache cache;
    for (const std::string& to : {kAdobe, prophoto})
        for (int intent : {1, 3})
        {
            cache.SetSettings(W(kSRGB).c_str(), W(to).c_str(), intent, TRUE, TRUE);
            CDIBPtr out;
            ASSERT_EQ(cache.TransformDIB(source, W(kSRGB).c_str(), W(to).c_str(), out), TDR_OK);
            ExpectWithinALevelOfTificc(in, SamplesOf(out, 8), kSRGB, to, intent,
                                       to + ", intent " + std::to_string(intent));
        }
}

TEST_F(TransformTest, carriesTheFourthWordOfDeepPicturesAndKeepsTheirRows)
{
    const Samples in = TestSamples(37, 9, 16);
    const CDIBPtr source = PictureOf(in);
    CICCProfileCache cache;
    cache.SetSettings(W(kSRGB).c_str(), W(kAdobe).c_str(), 1, TRUE, TRUE);
    CDIBPtr out;
    ASSERT_EQ(cache.TransformDIB(source, W(kSRGB).c_str(), W(kAdobe).c_str(), out), TDR_OK);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 37; ++x)
        {
            uint16_t word;
            std::memcpy(&word, out->GetScanLine(8 - y) + 8 * x + 6, 2);
            ASSERT_EQ(word, uint16_t(x * 7 + y)) << x << "," << y;
        }
}

TEST_F(TransformTest, translatesTheColourTableOfAPalettePicture)
{
    RGBQUAD table[256];
    Samples colours{256, 1, 8, {}};
    const Samples spread = TestSamples(256, 1, 8);
    for (int i = 0; i < 256; ++i)
    {
        table[i] = RGBQUAD{BYTE(spread.rgb[3 * i + 2]), BYTE(spread.rgb[3 * i + 1]), BYTE(spread.rgb[3 * i]), 0};
        colours.rgb.insert(colours.rgb.end(), {spread.rgb[3 * i], spread.rgb[3 * i + 1], spread.rgb[3 * i + 2]});
    }
    CDIBPtr source;
    {
        CDIBFactoryLock factory;
        source = factory->GetDIB(16, 16, 8, 256, table, nullptr, FALSE);
    }
    ASSERT_FALSE(source.IsNull());
    ASSERT_EQ(source->GetPixelFormat(), PF_PAL8);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            source->GetScanLine(y)[x] = BYTE(y * 16 + x);
    CICCProfileCache cache;
    cache.SetSettings(W(kSRGB).c_str(), W(kAdobe).c_str(), 0, TRUE, TRUE);
    CDIBPtr out;
    ASSERT_EQ(cache.TransformDIB(source, W(kSRGB).c_str(), W(kAdobe).c_str(), out), TDR_OK);
    ASSERT_EQ(out->GetPixelFormat(), PF_PAL8);
    Samples got{256, 1, 8, {}};
    for (int i = 0; i < 256; ++i)
    {
        const RGBQUAD q = out->GetPalette()[i];
        got.rgb.insert(got.rgb.end(), {q.rgbRed, q.rgbGreen, q.rgbBlue});
    }
    ExpectWithinALevelOfTificc(colours, got, kSRGB, kAdobe, 0, "colour table");
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(std::memcmp(out->GetScanLine(y), source->GetScanLine(y), 16), 0) << "row " << y;
}

TEST_F(TransformTest, refusesWhatItCannotConvert)
{
    CICCProfileCache cache;
    cache.SetSettings(W(kSRGB).c_str(), W(kAdobe).c_str(), 0, TRUE, TRUE);
    const CDIBPtr rgb = PictureOf(TestSamples(5, 5, 8));
    CDIBPtr withAlpha;
    {
        CDIBFactoryLock factory;
        withAlpha = factory->GetDIB(5, 5, 32, 0, nullptr, nullptr, FALSE);
    }
    ASSERT_EQ(withAlpha->GetPixelFormat(), PF_RGBA32);
    const std::string notAProfile = folder.Path("text.icc");
    WriteAll(notAProfile, {'n', 'o'});
    struct Case
    {
        const char* what;
        CDIBPtr source;
        std::string from, to;
        int intent;
        TransformDIBResult want;
    };
    const Case cases[] = {
        {"a 32-bit picture", withAlpha, kSRGB, kAdobe, 0, TDR_UNSUPPORTED_FORMAT},
        {"no picture", CDIBPtr(), kSRGB, kAdobe, 0, TDR_FAILED},
        {"a missing source profile", rgb, folder.Path("missing.icc"), kAdobe, 0, TDR_FAILED},
        {"a missing destination profile", rgb, kSRGB, folder.Path("missing.icc"), 0, TDR_FAILED},
        {"no source profile", rgb, "", kAdobe, 0, TDR_FAILED},
        {"a destination that is no profile", rgb, kSRGB, notAProfile, 0, TDR_FAILED},
        {"a source that is no profile", rgb, notAProfile, kAdobe, 0, TDR_FAILED},
        {"an intent of 4", rgb, kSRGB, kAdobe, 4, TDR_FAILED},
        {"an intent of -1", rgb, kSRGB, kAdobe, -1, TDR_FAILED},
    };
    for (const Case& c : cases)
    {
        cache.SetSettings(W(kSRGB).c_str(), W(kAdobe).c_str(), c.intent, TRUE, TRUE);
        CDIBPtr out = PictureOf(TestSamples(2, 2, 8)); // an output to be emptied or left
        EXPECT_EQ(cache.TransformDIB(c.source, W(c.from).c_str(), W(c.to).c_str(), out), c.want) << c.what;
        if (c.want == TDR_UNSUPPORTED_FORMAT)
        {
            EXPECT_TRUE(out.IsNull()) << c.what;
        }
    }
}

TEST_F(TransformTest, takesAProfileWhosePathIsLongerThanAColourSpaceHolds)
{
    std::string deep = folder.Path("");
    while (deep.size() < 400)
        deep += "a-rather-long-folder-name/";
    fs::create_directories(deep);
    const std::string longPath = deep + "sRGB.icc";
    fs::copy_file(kSRGB, longPath);
    CICCProfileCache cache;
    cache.SetSettings(W(kSRGB).c_str(), W(kAdobe).c_str(), 1, TRUE, TRUE);
    const CDIBPtr source = PictureOf(TestSamples(13, 7, 8));
    CDIBPtr viaShort, viaLong;
    ASSERT_EQ(cache.TransformDIB(source, W(kSRGB).c_str(), W(kAdobe).c_str(), viaShort), TDR_OK);
    ASSERT_EQ(cache.TransformDIB(source, W(longPath).c_str(), W(kAdobe).c_str(), viaLong), TDR_OK);
    EXPECT_EQ(Largest(SamplesOf(viaShort, 8), SamplesOf(viaLong, 8)), 0);
}

TEST_F(TransformTest, convertsForTheDisplayAsToTheMonitorProfile)
{
    const Samples in = TestSamples(31, 17, 8);
    const CDIBPtr source = PictureOf(in);
    for (int intent = 0; intent <= 3; ++intent)
    {
        CICCProfileCache cache;
        cache.SetSettings(W(kSRGB).c_str(), W(kAdobe).c_str(), intent, TRUE, TRUE);
        CDIBPtr byFile;
        ASSERT_EQ(cache.TransformDIB(source, W(kSRGB).c_str(), W(kAdobe).c_str(), byFile), TDR_OK);
        for (const bool namedSource : {true, false})
        {
            CDIBPtr shown = PictureOf(TestSamples(31, 17, 8));
            ASSERT_TRUE(cache.TransformForDisplay(source, shown, namedSource ? W(kSRGB).c_str() : nullptr));
            EXPECT_EQ(Largest(SamplesOf(shown, 8), SamplesOf(byFile, 8)), 0) << "intent " << intent;
        }
    }
    CICCProfileCache cache;
    cache.SetSettings(W(kSRGB).c_str(), W(folder.Path("no-monitor.icc")).c_str(), 0, TRUE, TRUE);
    CDIBPtr shown = PictureOf(in);
    EXPECT_FALSE(cache.TransformForDisplay(source, shown, nullptr));
    cache.SetSettings(W(kSRGB).c_str(), W(kAdobe).c_str(), 0, TRUE, TRUE);
    CDIBPtr smaller = PictureOf(TestSamples(30, 17, 8));
    EXPECT_FALSE(cache.TransformForDisplay(source, smaller, nullptr));
}

TEST(ASettingsStamp, isZeroUnlessBothProfilesAreInUseAndChangesWithEachSetting)
{
    CreateDIBFactory();
    CICCProfileCache cache;
    struct Case
    {
        const char16_t *input, *monitor;
        int intent;
        BOOL enabled, embedded;
        bool zero;
    };
    const Case cases[] = {
        {u"/a/in.icc", u"/a/mon.icc", 0, FALSE, TRUE, true},
        {u"/a/in.icc", u"/a/mon.icc", 0, TRUE, FALSE, true},
        {u"", u"/a/mon.icc", 0, TRUE, TRUE, true},
        {u"/a/in.icc", u"", 0, TRUE, TRUE, true},
        {u"/a/in.icc", u"/a/mon.icc", 0, TRUE, TRUE, false},
    };
    for (const Case& c : cases)
    {
        cache.SetSettings(c.input, c.monitor, c.intent, c.enabled, c.embedded);
        EXPECT_EQ(cache.GetSettingsStamp() == 0, c.zero) << win32::Utf16ToUtf8(c.input);
        EXPECT_EQ(cache.IsEnabled(), c.enabled);
        EXPECT_EQ(cache.UsesEmbeddedProfiles(), c.embedded);
    }
    cache.SetSettings(u"/a/in.icc", u"/a/mon.icc", 0, TRUE, TRUE);
    const DWORD base = cache.GetSettingsStamp();
    cache.SetSettings(u"/a/in.icc", u"/a/mon.icc", 1, TRUE, TRUE);
    EXPECT_EQ(cache.GetSettingsStamp(), base + 1);
    cache.SetSettings(u"/b/in.icc", u"/a/mon.icc", 0, TRUE, TRUE);
    EXPECT_NE(cache.GetSettingsStamp(), base);
}

TEST_F(ProfileCacheTest, givesEveryOneOfEightThreadsAWholeProfileOfOneNewFile)
{
    const std::string file = PictureWith("shared.jpg", kCompatibleAdobe);
    const std::vector<uint8_t> want = ExiftoolProfile(file);
    ASSERT_FALSE(want.empty());
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<std::vector<uint8_t>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            start.arrive_and_wait(); // all at once
            CICCProfileCache cache;
            const std::string path = ProfileOf(cache, file);
            if (!path.empty())
                got[size_t(t)] = ReadAll(path);
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(got[size_t(t)], want) << "thread " << t;
    for (const auto& entry : fs::directory_iterator(folder.Path("data") + "/Vor Systems/ICMCache"))
        EXPECT_EQ(entry.path().extension(), ".icm") << entry.path();
}
} // namespace

} // namespace icc_profile_cache_test
