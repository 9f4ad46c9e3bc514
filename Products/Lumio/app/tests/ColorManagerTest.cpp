// The frame's colour manager: its settings queries, the image colour space
// of a picture, the device contexts it prepares (checked against LittleCMS's
// tificc), profile descriptions (against exiftool), and the profile cache
// folder's purge and deletes.
#include "OptionsTestSupport.h"

#include "Common/imaging/DevelopParams.h"
#include "Common/imaging/Image.h"
#include "Platform/icm/Icm.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Gdi.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/LumioColorManager.h"
#include "Products/Lumio/app/Options.h"

#include <filesystem>

namespace color_manager_test {

namespace
{
using namespace optionstest;
namespace fs = std::filesystem;

// These tests read profiles installed on the machine, so a missing file shows up as a failing
// test. Adobe and sRGB serve as the two sides of a choice because their paths differ, which lets a
// test tell which profile was picked.
const std::u16string kAdobe = u"/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
const std::u16string kSRGB = u"/usr/share/color/icc/sRGB.icc";
const std::u16string kPsRgb = u"/usr/share/color/icc/ghostscript/ps_rgb.icc";

// Wraps a path for the shell, so that blanks in it do not split the argument. Nothing is escaped,
// so the text must not contain a single quote itself.
std::string Quote(const std::string& s)
{
    return "'" + s + "'";
}

class ColorManagerTest : public OptionsTest
{
protected:
    void SetUp() override
    {
        OptionsTest::SetUp();
        // The tests start with the feature on, because the manager answers false to several
        // settings without it. A test that needs it off turns it off itself.
        SetFeatureAvailable(CLumioColorManager::kColorManagementFeature, 1);
    }
    void TearDown() override
    {
        // The lookup is installed through a free function, not on one manager, so it is cleared
        // here to keep one test's fake catalog from answering in the next.
        SetDevelopSettingsLookup(nullptr);
        OptionsTest::TearDown();
    }
    // Settings stored as a frame's store would find them.
    void Store(const std::function<void(CColorMgtOptions&)>& change)
    {
        // The group is read before the change and written back whole, so a later call alters just
        // the fields it names and keeps what earlier calls stored. Tests open their own COptions
        // afterwards to read the saved values.
        COptions writer(kProductKeyPath);
        auto group = writer.GetColorMgtOptions();
        change(*group.Get());
        group.Get()->Save();
    }
    // The trailing slash lets callers append a file name directly.
    std::string CacheFolder() const { return dir + "/data/Vor Systems/ICMCache/"; }
};

TEST_F(ColorManagerTest, answersItsSettingsOnlyWhileTheFeatureIsOn)
{
    // The two intents differ (2 and 3), so a getter that returned the wrong one would be noticed.
    Store([](CColorMgtOptions& o) {
        o.enabled = 1;
        o.enabledPreview = 1;
        o.useEmbedded = 1;
        o.proof = 1;
        o.basicIntent = 2;
        o.proofIntent = 3;
        o.inputProfile = kAdobe.c_str();
        o.monitorProfile = kSRGB.c_str();
    });
    COptions store(kProductKeyPath);
    CLumioColorManager manager;
    EXPECT_FALSE(manager.IsEnabled()); // nothing bound yet
    EXPECT_EQ(manager.GetInputProfile(), CString());
    // This call binds the store to the manager. Until then the switches read false and the profile
    // names are empty.
    manager.CreateDisplayColorSpace(&store, nullptr);
    EXPECT_TRUE(manager.IsEnabled());
    EXPECT_TRUE(manager.IsPreviewEnabled());
    EXPECT_TRUE(manager.UsesEmbeddedProfiles());
    EXPECT_TRUE(manager.IsProofEnabled());
    EXPECT_EQ(manager.GetBasicIntent(), 2);
    EXPECT_EQ(manager.GetProofIntent(), 3);
    EXPECT_EQ(manager.GetInputProfile(), CString(kAdobe.c_str()));
    EXPECT_EQ(manager.GetMonitorProfile(), CString(kSRGB.c_str()));

    // The same manager stays bound to the same settings, so the changed answers below show that
    // the feature is asked about at each query, not once at binding.
    SetFeatureAvailable(CLumioColorManager::kColorManagementFeature, 0);
    EXPECT_FALSE(manager.IsEnabled());
    EXPECT_FALSE(manager.IsPreviewEnabled());
    EXPECT_FALSE(manager.UsesEmbeddedProfiles());
    EXPECT_TRUE(manager.IsProofEnabled()); // not gated by the feature
}

TEST_F(ColorManagerTest, describesSrgbOnceAndEachPicturesSpaceWithTheIntentOfItsSettings)
{
    // Basic and proof intent are set apart so that the image space shows which one it took: basic
    // intent 1 must give LCS_GM_GRAPHICS, while the proof intent 3 would give
    // LCS_GM_ABS_COLORIMETRIC.
    Store([](CColorMgtOptions& o) {
        o.inputProfile = kAdobe.c_str();
        o.basicIntent = 1;
        o.proofIntent = 3;
    });
    COptions store(kProductKeyPath);
    CLumioColorManager manager;
    manager.CreateDisplayColorSpace(&store, nullptr);
    ASSERT_NE(manager.GetSRGBColorSpace(), nullptr);
    LOGCOLORSPACEW srgb{};
    ASSERT_TRUE(GetLogColorSpaceW(manager.GetSRGBColorSpace(), &srgb, sizeof srgb));
    EXPECT_EQ(srgb.lcsSignature, DWORD(LCS_SIGNATURE));
    EXPECT_EQ(srgb.lcsVersion, 0x400u);
    // 588 is the size of the wide structure: 20 bytes up to and including the intent, 36 for the
    // endpoints, 12 for the three gammas and 260 two-byte characters of file name. It holds only
    // while WCHAR is two bytes wide.
    EXPECT_EQ(srgb.lcsSize, 588u);
    EXPECT_EQ(srgb.lcsCSType, LCS_sRGB);
    EXPECT_EQ(srgb.lcsIntent, LCS_GM_IMAGES);
    // Endpoints are fixed-point numbers with 30 fraction bits, and the cast cuts off the rest:
    // 0.64 * 2^30 = 687194767.36 becomes 687194767.
    EXPECT_EQ(srgb.lcsEndpoints.ciexyzRed.ciexyzX, LONG(0.64 * (1 << 30)));
    EXPECT_EQ(srgb.lcsEndpoints.ciexyzBlue.ciexyzZ, LONG(0.79 * (1 << 30)));
    // Gamma has 16 fraction bits, so 0.45 * 65536 = 29491.2 becomes 29491.
    EXPECT_EQ(srgb.lcsGammaGreen, DWORD(0.45 * (1 << 16)));
    // sRGB is described by its numbers alone, whereas the image space below names a profile file.
    EXPECT_EQ(srgb.lcsFilename[0], 0);

    const LOGCOLORSPACEW& image = manager.GetImageColorSpaceDescription();
    EXPECT_EQ(image.lcsCSType, LCS_CALIBRATED_RGB);
    EXPECT_EQ(image.lcsIntent, LCS_GM_GRAPHICS);
    EXPECT_EQ(std::u16string(image.lcsFilename), kAdobe);
    EXPECT_NE(manager.GetImageColorSpace(), nullptr);

    struct Case
    {
        int32_t code;
        LONG gamutMatch;
    };
    // Codes 0 to 3 each have a gamut match. A code on either side of that range gives 0, which is
    // none of the LCS_GM values.
    for (const Case& c : {Case{0, LCS_GM_IMAGES}, Case{1, LCS_GM_GRAPHICS}, Case{2, LCS_GM_BUSINESS},
                          Case{3, LCS_GM_ABS_COLORIMETRIC}, Case{4, 0}, Case{-1, 0}})
        EXPECT_EQ(CLumioColorManager::GamutMatchOf(c.code), c.gamutMatch) << c.code;

    // A profile that is no usable file leaves no image colour space.
    Store([](CColorMgtOptions& o) { o.inputProfile = u"/nowhere/none.icc"; });
    // A store opened after the change is used, so the test does not depend on whether the first
    // one would notice it.
    COptions later(kProductKeyPath);
    CLumioColorManager broken;
    broken.CreateDisplayColorSpace(&later, nullptr);
    EXPECT_EQ(broken.GetImageColorSpace(), nullptr);
}

// The develop settings the fake catalog holds for one path.
CString developedPath;
// Null stands for develop settings whose colour profile is not active. The tests point this at
// string literals, which outlive every lookup.
const WCHAR* developedProfile = nullptr;
BOOL FakeDevelopLookup(CDataManager*, LPCWSTR path, CDevelopParams& params)
{
    // FALSE means the catalog has no develop settings for this path. The data manager argument is
    // never touched, which is why a test may pass a pointer that is no real CDataManager.
    if (developedPath != CString(path))
        return FALSE;
    params.colorProfileActive = developedProfile != nullptr;
    params.colorProfileUseColorProfile = 1;
    if (developedProfile)
        wcscpy_s(params.colorProfileProfileName, developedProfile);
    return TRUE;
}

TEST_F(ColorManagerTest, choosesTheDevelopProfileTheEmbeddedOneOrTheInputProfile)
{
    // The file has to exist but holds plain text, so no embedded profile can be found in it and
    // the choice falls back to the input profile.
    const std::string picture = dir + "/picture.jpg";
    { std::ofstream(picture) << "not decoded here"; }
    Store([](CColorMgtOptions& o) {
        o.inputProfile = kAdobe.c_str();
        o.useEmbedded = 1;
    });
    COptions store(kProductKeyPath);
    CLumioColorManager manager;
    manager.CreateDisplayColorSpace(&store, nullptr);
    auto fakeManager = reinterpret_cast<CDataManager*>(&store); // only passed through to the lookup
    SetDevelopSettingsLookup(FakeDevelopLookup);
    Image image(win32::Utf8ToUtf16(picture).c_str(), u"test");
    // The choice is read back from the file name in the image space's description, so it is seen
    // only after CreateLogColorSpace has run.
    auto chosen = [&] { return std::u16string(manager.GetImageColorSpaceDescription().lcsFilename); };

    struct Case
    {
        const char* what;
        CDataManager* dataManager;
        bool developed;
        const WCHAR* profile;
        std::u16string expected;
    };
    // The first row keeps a matching catalog entry but has no data manager, so the entry must go
    // unused. The last row gives a bare file name and expects the full path, so the manager also
    // has to resolve the name to the installed profile.
    const Case cases[] = {
        {"no data manager: the embedded profile, here none", nullptr, true, u"sRGB.icc", kAdobe},
        {"a catalog entry without develop settings", fakeManager, false, nullptr, kAdobe},
        {"develop settings without a colour profile", fakeManager, true, nullptr, kAdobe},
        {"develop settings with a colour profile", fakeManager, true, u"sRGB.icc", kSRGB},
    };
    for (const Case& c : cases)
    {
        // Data manager, path and profile must all be in place before CreateLogColorSpace, which
        // does the lookup. All three are set on each pass because the same manager and the same
        // globals serve every row. An empty developedPath matches no picture.
        manager.SetDataManager(c.dataManager);
        developedPath = c.developed ? CString(win32::Utf8ToUtf16(picture).c_str()) : CString();
        developedProfile = c.profile;
        manager.CreateLogColorSpace(&image);
        EXPECT_EQ(chosen(), c.expected) << c.what;
    }
    manager.CreateLogColorSpace(nullptr); // no picture: always the input profile
    // The last row left sRGB chosen, so finding Adobe here proves that the space was made anew.
    EXPECT_EQ(chosen(), kAdobe);

    Store([](CColorMgtOptions& o) { o.useEmbedded = 0; });
    COptions noEmbedded(kProductKeyPath);
    CLumioColorManager plain;
    plain.CreateDisplayColorSpace(&noEmbedded, nullptr);
    plain.SetDataManager(fakeManager);
    plain.CreateLogColorSpace(&image); // develop settings say sRGB, but embedded profiles are off
    EXPECT_EQ(std::u16string(plain.GetImageColorSpaceDescription().lcsFilename), kAdobe);
    // is_empty throws when the folder does not exist, so this line also relies on the manager
    // having created the cache folder.
    EXPECT_TRUE(fs::is_empty(CacheFolder())) << "nothing extracted";
}

// A 24-bit DIB of every 51st step of red, green and blue.
struct Picture
{
    // 36 * 6 = 216 = 6 * 6 * 6 pixels, one for each combination of the six levels 0, 51, 102, 153,
    // 204 and 255.
    static constexpr int kWidth = 36, kHeight = 6;
    BITMAPINFO info{};
    std::vector<BYTE> bits;
    Picture()
    {
        // The negative height stores the rows top down, so the first byte belongs to the top left
        // pixel. Canvas is built from the same header, and Rgb can therefore read both buffers
        // alike.
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        // DIB rows are padded to a multiple of four bytes. Here 36 * 3 = 108 needs no padding, but
        // the formula keeps other widths right; Rgb must use the same one.
        const int stride = (kWidth * 3 + 3) & ~3;
        bits.resize(size_t(stride) * kHeight);
        int i = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x, ++i)
            {
                BYTE* p = &bits[size_t(y) * stride + 3 * x];
                // The pixel number is read as a three-digit number in base 6, with red as the
                // lowest digit. Pixel 119 = 3 * 36 + 1 * 6 + 5 gets red 255, green 51 and blue
                // 153.
                p[2] = BYTE(51 * (i % 6));       // red
                p[1] = BYTE(51 * (i / 6 % 6));   // green
                p[0] = BYTE(51 * (i / 36 % 6));  // blue
            }
    }
    // Red, green, blue of every pixel, rows top down.
    std::vector<BYTE> Rgb(const BYTE* from) const
    {
        // Skips any row padding and turns the DIB's blue, green, red order round, giving the
        // packed bytes that the command line tools read and write.
        const int stride = (kWidth * 3 + 3) & ~3;
        std::vector<BYTE> rgb;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                const BYTE* p = from + size_t(y) * stride + 3 * x;
                rgb.insert(rgb.end(), {p[2], p[1], p[0]});
            }
        return rgb;
    }
};

// A 24-bit DIB section in a memory DC, the view's canvas.
struct Canvas
{
    // Points into the section's own memory, so it is valid only until the section is deleted and
    // must not be freed separately.
    void* bits = nullptr;
    HBITMAP section;
    HDC dc;
    HGDIOBJ old;
    explicit Canvas(const BITMAPINFO& info)
    {
        section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        // The bitmap selected before is kept because the section cannot be deleted while it is
        // still selected into a DC.
        old = SelectObject(dc, section);
    }
    ~Canvas()
    {
        // The order matters: first put the old bitmap back, then delete the DC, and delete the
        // section last, when nothing has it selected any more.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(section);
    }
};

TEST_F(ColorManagerTest, drawsAPictureThroughItsDeviceContextAsTificcConvertsIt)
{
    Store([](CColorMgtOptions& o) {
        o.enabled = 1;
        o.inputProfile = kAdobe.c_str();
        o.monitorProfile = kSRGB.c_str();
        // The intent has to match the one given to tificc below, where -t0 asks for perceptual. A
        // different intent on either side could make the two results differ.
        o.basicIntent = CLumioColorManager::kPerceptual;
    });
    COptions store(kProductKeyPath);
    CLumioColorManager manager;
    manager.CreateDisplayColorSpace(&store, nullptr);
    ASSERT_TRUE(manager.IsEnabled());
    const Picture picture;
    Canvas canvas(picture.info);
    HDC proof = nullptr;
    manager.ApplyToDC(canvas.dc, manager.IsEnabled(), FALSE, &proof);
    EXPECT_EQ(proof, nullptr); // proofing is off
    // ICM_QUERY only reports the mode and does not change it.
    EXPECT_EQ(SetICMMode(canvas.dc, ICM_QUERY), ICM_ON);
    EXPECT_EQ(GetColorSpace(canvas.dc), manager.GetImageColorSpace());
    // Source and target have the same size, so no scaling mixes neighbouring pixels and each byte
    // can be compared with its counterpart. The return value is the number of rows copied.
    ASSERT_EQ(StretchDIBits(canvas.dc, 0, 0, Picture::kWidth, Picture::kHeight, 0, 0, Picture::kWidth,
                            Picture::kHeight, picture.bits.data(), &picture.info, DIB_RGB_COLORS, SRCCOPY),
              Picture::kHeight);
    const std::vector<BYTE> ours = picture.Rgb(static_cast<const BYTE*>(canvas.bits));

    // The same pixels through tificc: written by raw2tiff, read back by ImageMagick.
    const std::vector<BYTE> rgb = picture.Rgb(picture.bits.data());
    const std::string raw = dir + "/in.rgb", tif = dir + "/in.tif", out = dir + "/out.tif", back = dir + "/out.rgb";
    { std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size())); }
    // The raw file has no header, so width, height, three bands, RGB order and byte samples must
    // all be spelled out.
    ASSERT_EQ(std::system(("raw2tiff -w " + std::to_string(Picture::kWidth) + " -l " + std::to_string(Picture::kHeight) +
                           " -b 3 -p rgb -d byte " + Quote(raw) + " " + Quote(tif) + " 2>/dev/null").c_str()),
              0);
    // Converts from the input profile to the monitor profile, the same pair the manager was given,
    // and writes 8-bit samples.
    ASSERT_EQ(std::system(("tificc -t0 -w8 " + Quote("-i" + Narrow(kAdobe)) + " " + Quote("-o" + Narrow(kSRGB)) + " " +
                           Quote(tif) + " " + Quote(out) + " >/dev/null 2>&1").c_str()),
              0)
        << "tificc (liblcms2-utils)";
    ASSERT_EQ(std::system(("/usr/bin/convert " + Quote(out) + " -depth 8 rgb:" + Quote(back)).c_str()), 0);
    std::ifstream in(back, std::ios::binary);
    const std::vector<BYTE> theirs((std::istreambuf_iterator<char>(in)), {});
    // Both sides must hold 216 * 3 = 648 bytes. This has to stop the test on failure, since the
    // loop below indexes both by the size of one.
    ASSERT_EQ(theirs.size(), ours.size());
    int largest = 0, changed = 0;
    for (size_t i = 0; i < ours.size(); ++i)
    {
        largest = std::max(largest, std::abs(int(ours[i]) - int(theirs[i])));
        changed += ours[i] != rgb[i];
    }
    // One level of difference is allowed for rounding between the two converters.
    EXPECT_LE(largest, 1);
    // This counts channel bytes that differ from the source, out of 648. Without it, two sides
    // that both left the colours alone would agree and pass.
    EXPECT_GT(changed, 100) << "the colours were converted";

    // Managing off: ICM off and sRGB selected; the image space is given up.
    manager.ApplyToDC(canvas.dc, FALSE, FALSE, &proof);
    EXPECT_EQ(SetICMMode(canvas.dc, ICM_QUERY), ICM_OFF);
    EXPECT_EQ(GetColorSpace(canvas.dc), manager.GetSRGBColorSpace());
    EXPECT_EQ(manager.GetImageColorSpace(), nullptr);
    manager.ApplyToDC(canvas.dc, TRUE, FALSE, &proof); // stays off until the space is made again
    EXPECT_EQ(SetICMMode(canvas.dc, ICM_QUERY), ICM_OFF);
    // Makes the image space again from the input profile, after which asking for colour management
    // takes effect once more.
    manager.CreateLogColorSpace(nullptr);
    manager.ApplyToDC(canvas.dc, TRUE, FALSE, &proof);
    EXPECT_EQ(SetICMMode(canvas.dc, ICM_QUERY), ICM_ON);
}

TEST_F(ColorManagerTest, makesAProofContextOnlyWhenProofingIsOnAndTheCallerAsks)
{
    // Input and monitor are the same profile, so a clear change of colour on the canvas has to
    // come from the proof profile.
    Store([](CColorMgtOptions& o) {
        o.enabled = 1;
        o.inputProfile = kSRGB.c_str();
        o.monitorProfile = kSRGB.c_str();
        o.proofProfile = u"/usr/share/color/icc/ghostscript/default_cmyk.icc";
        o.proof = 1;
    });
    const Picture picture;
    struct Case
    {
        const char* what;
        int32_t proofSetting;
        BOOL noProof;
        bool givesPointer;
        bool made;
    };
    // The first row meets all the conditions, and each further row drops exactly one, so a proof
    // context made without checking that condition is caught.
    const Case cases[] = {
        {"all three conditions", 1, FALSE, true, true},
        {"proofing off", 0, FALSE, true, false},
        {"the caller says no proof", 1, TRUE, true, false},
        {"no pointer", 1, FALSE, false, false},
    };
    for (const Case& c : cases)
    {
        // Only the proof switch is rewritten; the profiles stored above stay as they are.
        Store([&](CColorMgtOptions& o) { o.proof = c.proofSetting; });
        COptions store(kProductKeyPath);
        CLumioColorManager manager;
        manager.CreateDisplayColorSpace(&store, nullptr);
        Canvas canvas(picture.info);
        // A marker that is neither null nor a real DC. It tells an output left alone from one set
        // to null, and it must never be passed to GDI.
        const HDC untouched = reinterpret_cast<HDC>(uintptr_t(0x5A5A));
        HDC proof = untouched;
        manager.ApplyToDC(canvas.dc, TRUE, c.noProof, c.givesPointer ? &proof : nullptr);
        if (!c.made)
        {
            EXPECT_EQ(proof, untouched) << c.what;
            continue;
        }
        ASSERT_NE(proof, untouched) << c.what;
        ASSERT_NE(proof, nullptr) << c.what;
        EXPECT_EQ(SetICMMode(proof, ICM_QUERY), ICM_ON);
        EXPECT_EQ(GetColorSpace(proof), manager.GetImageColorSpace());
        // Pure green drawn on the proofed DC comes out as the press would print it.
        BITMAPINFO one = picture.info;
        one.bmiHeader.biWidth = 1;
        one.bmiHeader.biHeight = -1;
        // One pixel in blue, green, red order, plus the byte that pads a 24-bit row to four.
        BYTE green[4] = {0, 255, 0, 0};
        StretchDIBits(canvas.dc, 0, 0, 1, 1, 0, 0, 1, 1, green, &one, DIB_RGB_COLORS, SRCCOPY);
        // Byte 1 is the green of the top left pixel. It went in as 255, so a value below 240 shows
        // that the CMYK profile's narrower range was applied.
        EXPECT_LT(static_cast<const BYTE*>(canvas.bits)[1], 240) << c.what;
        // The caller owns the proof DC. The preview set up between the two contexts is ended
        // first, while both still exist, and only then is the DC deleted.
        ColorMatchToTarget(canvas.dc, proof, CS_DELETE_TRANSFORM);
        DeleteDC(proof);
    }
}

TEST_F(ColorManagerTest, describesProfilesOfBothVersionsAsExiftoolDoes)
{
    // One character more than the longest description, for the terminating zero.
    WCHAR text[CLumioColorManager::kMaxDescription + 1];
    for (const std::u16string& path : {kPsRgb, kAdobe, kSRGB, std::u16string(u"/usr/share/color/icc/colord/ProPhotoRGB.icc")})
    {
        // The three -s options leave the bare value without its tag name, and head keeps the first
        // line should the file yield several.
        std::string peer = RunCommand("exiftool -a -s -s -s -ProfileDescription " + Quote(Narrow(path)) + " | head -1");
        while (!peer.empty() && (peer.back() == '\n' || peer.back() == ' '))
            peer.pop_back();
        // Stops when exiftool is missing or finds no description, since there would be nothing to
        // compare with.
        ASSERT_FALSE(peer.empty()) << "exiftool " << Narrow(path);
        ASSERT_TRUE(CLumioColorManager::GetProfileDescription(path.c_str(), text)) << Narrow(path);
        EXPECT_EQ(Narrow(text), peer) << Narrow(path);
    }
    // The buffer still holds the last path of the loop, so ProPhoto has to stay at the end of that
    // list.
    EXPECT_EQ(Narrow(text), "ProPhoto RGB");
    ASSERT_TRUE(CLumioColorManager::GetProfileDescription(kPsRgb.c_str(), text));
    EXPECT_EQ(std::u16string(text), u"Artifex PS RGB Profile"); // a version-4 profile

    // The file is longer than a 128-byte profile header but has no 'acsp' signature. The letters
    // "desc" at its end must not be taken for a description tag.
    const std::string notAProfile = dir + "/plain.icc";
    { std::ofstream(notAProfile) << std::string(400, 'd') + "desc"; }
    for (const std::string& path : {notAProfile, dir + "/missing.icc"})
    {
        // The marker shows that a failed call empties the buffer and does not leave earlier text
        // in it.
        text[0] = u'x';
        EXPECT_FALSE(CLumioColorManager::GetProfileDescription(win32::Utf8ToUtf16(path).c_str(), text)) << path;
        EXPECT_EQ(text[0], 0) << path;
    }
}

// A profile another program has open for reading (the system's own, a test beside this one)
// still reads; one held open for writing by someone who shares nothing does not.
TEST_F(ColorManagerTest, readsAProfileOthersHaveOpenForReading)
{
    WCHAR text[CLumioColorManager::kMaxDescription + 1];
    // FILE_SHARE_READ lets others open the file for reading alongside this handle, provided they
    // in turn share reading.
    HANDLE reader = CreateFileW(kSRGB.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CLumioColorManager::GetProfileDescription(kSRGB.c_str(), text));
    CloseHandle(reader);

    const std::string copy = dir + "/held.icc";
    // The exclusive open below asks for write access, so it is made on a copy in the test's folder
    // and not on the installed profile.
    std::filesystem::copy_file(Narrow(kSRGB), copy, std::filesystem::copy_options::overwrite_existing);
    const std::u16string wide = win32::Utf8ToUtf16(copy);
    // Share mode 0 refuses every other open until this handle is closed.
    HANDLE writer = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(CLumioColorManager::GetProfileDescription(wide.c_str(), text));
    CloseHandle(writer);
    // The same file reads once the handle is closed, so the failure above came from the sharing
    // and not from the copy.
    EXPECT_TRUE(CLumioColorManager::GetProfileDescription(wide.c_str(), text));
}

// A version-2 profile with nothing but a text description of `length` letters.
std::vector<BYTE> ProfileWithDescription(size_t length)
{
    // Starts with the 128-byte profile header, all zero; only the fields set below are filled in.
    std::vector<BYTE> bytes(128, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        // Writes a number with its high byte first, as profiles store them: 0x02100000 becomes 02
        // 10 00 00. The buffer grows as needed, with zeros in any gap, and the pushes further down
        // rely on where it ends.
        if (bytes.size() < at + 4)
            bytes.resize(at + 4);
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = BYTE(v >> (24 - 8 * i));
    };
    put32(8, 0x02100000);  // version 2.1
    put32(12, 0x6D6E7472); // 'mntr'
    put32(16, 0x52474220); // 'RGB '
    put32(20, 0x58595A20); // 'XYZ '
    put32(36, 0x61637370); // 'acsp'
    put32(128, 1);         // one tag
    // The tag data starts after the 128-byte header, the 4-byte tag count and one 12-byte table
    // entry: 128 + 4 + 12 = 144.
    const size_t tag = 144;
    put32(132, 0x64657363); // 'desc'
    put32(136, uint32_t(tag));
    put32(tag, 0x64657363); // textDescriptionType
    // The stored count includes the terminating zero. This write also ends the buffer at tag + 12,
    // exactly where the letters have to begin.
    put32(tag + 8, uint32_t(length + 1));
    for (size_t i = 0; i < length; ++i)
        bytes.push_back(BYTE('a' + i % 26));
    bytes.push_back(0);
    bytes.resize(bytes.size() + 4 + 4 + 2 + 1 + 67, 0); // no Unicode or ScriptCode text
    // The sizes are known only now. For length 5 the file is 144 + 12 + 6 + 78 = 240 bytes, of
    // which the tag takes 96.
    put32(140, uint32_t(bytes.size() - tag));
    put32(0, uint32_t(bytes.size()));
    return bytes;
}

TEST_F(ColorManagerTest, cutsALongDescriptionAtItsLimit)
{
    // One length well below the limit, one exactly at it and one above. 300 letters must come back
    // as the first 260, and 260 must lose none.
    for (size_t length : {size_t(5), size_t(260), size_t(300)})
    {
        const std::string path = dir + "/long.icc";
        const std::vector<BYTE> bytes = ProfileWithDescription(length);
        { std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())); }
        WCHAR text[CLumioColorManager::kMaxDescription + 1];
        ASSERT_TRUE(CLumioColorManager::GetProfileDescription(win32::Utf8ToUtf16(path).c_str(), text)) << length;
        EXPECT_EQ(std::u16string(text).size(), std::min<size_t>(length, 260)) << length;
        EXPECT_EQ(text[0], u'a');
    }
}

TEST_F(ColorManagerTest, emptiesTheCacheFolderAtAThousandFilesAndOnlyWithAStore)
{
    COptions store(kProductKeyPath);
    auto fill = [&](int files) {
        fs::create_directories(CacheFolder());
        // Existing files are overwritten, so fill(1000) after fill(999) adds just p999.icm and the
        // folder holds 1000 files, not 1999.
        for (int i = 0; i < files; ++i)
            std::ofstream(CacheFolder() + "p" + std::to_string(i) + ".icm") << "x";
        std::ofstream(CacheFolder() + ".keep") << "x"; // names beginning with a dot stay
    };
    auto files = [&] {
        int n = 0;
        // Names that begin with a dot are left out of the count, so .keep does not disturb the
        // numbers checked below.
        for (auto& e : fs::directory_iterator(CacheFolder()))
            n += e.path().filename().string()[0] != '.';
        return n;
    };
    fill(999);
    {
        CLumioColorManager manager;
        manager.CreateDisplayColorSpace(&store, nullptr);
        EXPECT_EQ(manager.GetCacheFolder(), CString(win32::Utf8ToUtf16(CacheFolder()).c_str()));
    }
    // One file below the threshold, so binding the manager must leave everything in place.
    EXPECT_EQ(files(), 999);
    fill(1000);
    {
        CLumioColorManager withoutStore;
        withoutStore.CreateDisplayColorSpace(nullptr, nullptr);
    }
    EXPECT_EQ(files(), 1000);
    {
        CLumioCompareColorManager outsidePanes;
        // There is a store here, but the pane index is out of range, and this must not empty the
        // folder either.
        outsidePanes.InitForPane(&store, 4, nullptr);
    }
    EXPECT_EQ(files(), 1000);
    {
        CLumioColorManager manager;
        // The folder is unchanged since the two attempts above, so a manager bound to a store is
        // what makes the difference.
        manager.CreateDisplayColorSpace(&store, nullptr);
    }
    EXPECT_EQ(files(), 0);
    EXPECT_TRUE(fs::exists(CacheFolder() + ".keep"));
}

TEST_F(ColorManagerTest, deletesOnlyFilesOfTheCacheFolder)
{
    COptions store(kProductKeyPath);
    CLumioColorManager manager;
    manager.CreateDisplayColorSpace(&store, nullptr);
    const std::string outside = dir + "/outside";
    fs::create_directories(outside);
    // The same name exists outside and inside the cache folder. Deleting by the outside path must
    // remove the cached file, which shows that only the last part of the path is used.
    std::ofstream(outside + "/same.icm") << "x";
    // An ofstream creates no folders, so this depends on CreateDisplayColorSpace above having made
    // the cache folder.
    std::ofstream(CacheFolder() + "same.icm") << "x";
    std::ofstream(dir + "/data/Vor Systems/parent.icm") << "x";
    EXPECT_TRUE(manager.DeleteCachedProfile(win32::Utf8ToUtf16(outside + "/same.icm").c_str()));
    EXPECT_TRUE(fs::exists(outside + "/same.icm"));
    EXPECT_FALSE(fs::exists(CacheFolder() + "same.icm"));
    // These names are empty, mean a folder or climb out of the cache folder. The return values are
    // not checked; what counts is that the folders and the file one level up are still there
    // afterwards.
    for (const char16_t* bad : {u"", u"..", u"/a/..", u".", u"../parent.icm"})
        manager.DeleteCachedProfile(bad);
    EXPECT_TRUE(fs::exists(CacheFolder()));
    EXPECT_TRUE(fs::exists(dir + "/data/Vor Systems/parent.icm"));
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(ColorManagerTest, bindsAComparisonPaneToItsOwnSettings)
{
    // The frame gets Adobe and the pane gets sRGB, so the input profile reveals whose settings a
    // manager is bound to.
    Store([](CColorMgtOptions& o) { o.inputProfile = kAdobe.c_str(); });
    COptions store(kProductKeyPath);
    {
        // The pane's group object of this store, changed but not saved.
        auto paneGroup = store.GetCompareColorMgtOptions(2);
        // Nothing is saved here, so the pane manager can see these values only through the group
        // held by this same store object. InitForPane must therefore be given this store and not a
        // newly opened one.
        paneGroup.Get()->inputProfile = kSRGB.c_str();
        paneGroup.Get()->basicIntent = 3;
    }
    CLumioCompareColorManager pane;
    pane.InitForPane(&store, 2, nullptr);
    EXPECT_EQ(pane.GetPaneIndex(), 2);
    EXPECT_EQ(pane.GetInputProfile(), CString(kSRGB.c_str()));
    // The pane's basic intent 3 maps to absolute colorimetric, so its own intent reached the image
    // space along with its profile.
    EXPECT_EQ(pane.GetImageColorSpaceDescription().lcsIntent, LCS_GM_ABS_COLORIMETRIC);
    CLumioCompareColorManager outside;
    outside.InitForPane(&store, 7, nullptr);
    EXPECT_EQ(outside.GetInputProfile(), CString(kAdobe.c_str())); // the frame's settings stay bound
}
} // namespace

} // namespace color_manager_test
