// The colour-profile tool on real profiles (icc-profiles-free's sRGB and
// Adobe-compatible ones) and pictures: a TIFF converted at intents 0 and 3
// against tificc, within one level, with the destination profile embedded
// (exiftool -icc_profile -b gives the file back); gdk-pixbuf's JPEG with a
// profile of its own converted from that profile (as jpgicc converts it);
// a picture whose pixel format does not convert; the profile the command
// hands in winning over the stored one. Its wizard with a colour folder of
// the test's own: the "sRGB" .icm profile chosen in both lists, a stored
// profile gone leaving no choice and Next staying, a name typed in another
// case not found, the profile page rendered, and a run through the pages.
#include "JpegOptionsEncoder.h"
#include "ToolTestSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Platform/icm/Icm.h"
#include "Products/Lumio/batch/tools/BatchIccProfile.h"

namespace batch_icc_profile_test
{
using namespace tooltest;

const std::string kColour = "/usr/share/color/icc/";
const std::string kSrgb = kColour + "sRGB.icc", kAdobe = kColour + "compatibleWithAdobeRGB1998.icc";
const std::string kIccJpeg = "/usr/libexec/installed-tests/gdk-pixbuf/icc-profile.jpeg";
const std::u16string kCaption = u"Convert Colour Profiles";
constexpr int kDestination = 4658, kSource = 4660, kOwnProfile = 4662, kIntent = 4667, kFinishEdit = 4310;

class BatchIccProfile : public ToolTest
{
protected:
    void TearDown() override
    {
        icm::SetColorDirectoryForTests(u"");
        ToolTest::TearDown();
    }
    void Set(LPCWSTR name, DWORD value) { CSettingsKey(HKEY_CURRENT_USER, productKey.c_str()).SetDWORD(name, value); }
    void SetText(LPCWSTR name, const std::string& value)
    {
        CSettingsKey(HKEY_CURRENT_USER, productKey.c_str()).SetString(name, W(value).c_str());
    }
    // The tool on the files without its wizard; the error lines joined by "|".
    std::string Convert(const std::vector<std::string>& paths, const std::string& handed = "")
    {
        CDirRefTable files = Entries(paths);
        CBatchIccProfile tool(&host, &changed, &added, &removed, u"Lumio.chm");
        tool.SetHandedProfile(W(handed));
        tool.LoadSettings(productKey, W(Path("out")), &files);
        for (int i = 0; i < files.GetCount(); ++i)
            tool.ProcessFile(i, nullptr);
        std::string lines;
        for (const std::u16string& line : tool.GetErrorList())
            lines += N(line) + "|";
        return lines;
    }
    // The largest difference of one 8-bit sample between two pictures of
    // one size (with `mean`, the mean difference in hundredths of a level).
    int LargestDifference(const std::string& a, const std::string& b, bool mean = false)
    {
        const std::string ra = Path("a.rgb"), rb = Path("b.rgb");
        EXPECT_EQ(Shell("/usr/bin/convert " + Quote(a) + " -depth 8 rgb:" + Quote(ra)), 0);
        EXPECT_EQ(Shell("/usr/bin/convert " + Quote(b) + " -depth 8 rgb:" + Quote(rb)), 0);
        const std::string x = Bytes(ra), y = Bytes(rb);
        if (x.size() != y.size() || x.empty())
            return 256;
        int largest = 0;
        long long sum = 0;
        for (size_t i = 0; i < x.size(); ++i)
        {
            const int d = std::abs(int(uint8_t(x[i])) - int(uint8_t(y[i])));
            largest = std::max(largest, d);
            sum += d;
        }
        return mean ? static_cast<int>(sum * 100 / static_cast<long long>(x.size())) : largest;
    }
    static HWND Sheet() { return WizardScript::Dialog(kCaption); }
    static HWND ProfilePage()
    {
        HWND page = WizardScript::Page(Sheet());
        return page && GetDlgItem(page, kDestination) && IsWindowVisible(page) ? page : nullptr;
    }
    static std::u16string Chosen(HWND page, int list)
    {
        HWND combo = GetDlgItem(page, list);
        const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        if (at < 0)
            return u"(none)";
        WCHAR text[260] = {};
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        return text;
    }
    CDirRefTable changed, added, removed;
};

// A TIFF from sRGB to the Adobe-compatible profile at intents 0 and 3, as
// tificc converts it, the destination profile embedded.
TEST_F(BatchIccProfile, convertsATiffAsTificcDoesAndEmbedsTheDestinationProfile)
{
    const std::string source = Path("pics/rose.tif");
    // Written by raw2tiff: no colorimetry tags that would stand for a profile.
    const std::string raw = Path("rose.rgb");
    ASSERT_EQ(Shell("/usr/bin/convert rose: -depth 8 rgb:" + Quote(raw)), 0);
    ASSERT_EQ(Shell("raw2tiff -w 70 -l 46 -b 3 -p rgb -d byte " + Quote(raw) + " " + Quote(source) + " 2>/dev/null"), 0);
    SetText(u"BatchIccProfileFrom", kSrgb);
    SetText(u"BatchIccProfileTo", kAdobe);
    Set(u"BatchIccReadProfile", 1); // it has none of its own
    Set(u"BatchIccProfileOverwrite", 2);
    for (int intent : {kIccPerceptual, kIccAbsoluteColorimetric})
    {
        SCOPED_TRACE(intent);
        Set(u"BatchIccIntent", static_cast<DWORD>(intent));
        EXPECT_EQ(Convert({source}), "");
        const std::string output = Path("pics/rose_converted.tif"), peer = Path("peer.tif");
        // The profiles' exact chain (-c0), which the conversion evaluates.
        ASSERT_EQ(Shell("tificc -c0 -t" + std::to_string(intent) + " -i " + Quote(kSrgb) + " -o " + Quote(kAdobe) + " " +
                        Quote(source) + " " + Quote(peer)),
                  0);
        EXPECT_LE(LargestDifference(output, peer), 1);

        EXPECT_GT(LargestDifference(output, source), 1) << "the colours changed";
        const std::string embedded = Path("embedded.icc");
        ASSERT_EQ(Shell("exiftool -icc_profile -b " + Quote(output) + " > " + Quote(embedded)), 0);
        EXPECT_EQ(Bytes(embedded), Bytes(kAdobe));
    }
}

// A JPEG with a profile of its own is converted from that profile, not from
// the stored source; jpgicc, given that profile, converts it alike.
TEST_F(BatchIccProfile, convertsAPictureFromItsOwnProfileWhenAskedTo)
{
    const std::string source = Path("pics/own.jpg");
    fs::copy_file(kIccJpeg, source);
    const std::string own = Path("own.icc");
    ASSERT_EQ(Shell("exiftool -icc_profile -b " + Quote(source) + " > " + Quote(own)), 0);
    ASSERT_GT(Bytes(own).size(), 128u);
    SetText(u"BatchIccProfileFrom", kAdobe);
    SetText(u"BatchIccProfileTo", kSrgb);
    Set(u"BatchIccProfileOverwrite", 2);
    const std::string output = Path("pics/own_converted.jpg"), fromOwn = Path("own-run.jpg"),
                      fromItsProfile = Path("named-run.jpg"), peer = Path("peer.jpg");
    Set(u"BatchIccReadProfile", 1);
    EXPECT_EQ(Convert({source}), "");
    fs::copy_file(output, fromOwn);
    // Its profile named as the source instead: the same pixels.
    Set(u"BatchIccReadProfile", 0);
    SetText(u"BatchIccProfileFrom", own);
    EXPECT_EQ(Convert({source}), "");
    fs::copy_file(output, fromItsProfile);
    EXPECT_EQ(LargestDifference(fromOwn, fromItsProfile), 0);
    // The stored source profile, its own ignored: other pixels.
    SetText(u"BatchIccProfileFrom", kAdobe);
    EXPECT_EQ(Convert({source}), "");
    EXPECT_GT(LargestDifference(output, fromOwn), 16);
    // jpgicc converts it alike (JPEG's own losses apart).
    ASSERT_EQ(Shell("jpgicc -q100 -i " + Quote(own) + " -o " + Quote(kSrgb) + " " + Quote(source) + " " + Quote(peer)),
              0);
    const int besidePeer = LargestDifference(fromOwn, peer, /*mean=*/true),
              storedBesidePeer = LargestDifference(output, peer, /*mean=*/true);
    EXPECT_LE(besidePeer, 400) << "hundredths of a level";
    EXPECT_GT(storedBesidePeer, besidePeer);
}

// A pixel format the conversion does not take is the file's 4298 line and
// no output; the profile the command hands in is the destination even when
// another one is stored.
TEST_F(BatchIccProfile, refusesAnUnconvertibleFormatAndTakesTheHandedProfile)
{
    const std::string alpha = Path("pics/alpha.png"), plain = Path("pics/plain.jpg");
    ASSERT_EQ(Shell("/usr/bin/convert -size 16x16 xc:'rgba(255,0,0,0.5)' png32:" + Quote(alpha)), 0);
    ASSERT_EQ(Shell("/usr/bin/convert -size 16x16 gradient:red-blue " + Quote(plain)), 0);
    SetText(u"BatchIccProfileFrom", kSrgb);
    SetText(u"BatchIccProfileTo", kSrgb);
    EXPECT_EQ(Convert({alpha, plain}, kAdobe), "alpha.png : " + N(batchtools::ToolText(4298)) + "|");
    EXPECT_FALSE(fs::exists(Path("pics/alpha_converted.png")));
    const std::string embedded = Path("embedded.icc");
    ASSERT_EQ(Shell("exiftool -icc_profile -b " + Quote(Path("pics/plain_converted.jpg")) + " > " + Quote(embedded)), 0);
    EXPECT_EQ(Bytes(embedded), Bytes(kAdobe));
}

// The wizard over a colour folder of the test's own.
class BatchIccProfileWizard : public BatchIccProfile
{
protected:
    void SetUp() override
    {
        BatchIccProfile::SetUp();
        folder = Path("colour");
        fs::create_directories(folder);
        fs::copy_file(kAdobe, folder + "/Adobe.ICC");
        fs::copy_file(kSrgb, folder + "/sRGB Profile.icm");
        fs::copy_file(kColour + "Gray.icc", folder + "/Gray.icc");
        std::ofstream(folder + "/notes.txt") << "not a profile";
        icm::SetColorDirectoryForTests(W(folder));
        picture = Path("pics/a.jpg");
        EXPECT_EQ(Shell("/usr/bin/convert -size 40x30 gradient:red-blue " + Quote(picture)), 0);
    }
    std::string folder, picture;
};

// Nothing stored: the "sRGB" profile, an .icm one, is chosen in both lists;
// the lists hold the .icc profiles first (extensions in any case).
TEST_F(BatchIccProfileWizard, choosesTheSrgbProfileInBothListsAndConvertsThroughThePages)
{
    CDirRefTable files = Entries({picture});
    CBatchIccProfile tool(&host, &changed, &added, &removed, u"Lumio.chm");
    std::vector<std::u16string> listed;
    std::u16string errors = u"(not shown)";
    WizardScript script({[&] {
                             HWND page = ProfilePage();
                             if (!page)
                                 return false;
                             EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(Sheet()),
                                                            Artifact("batch-icc-profile-page.png")));
                             HWND list = GetDlgItem(page, kDestination);
                             for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i)
                             {
                                 WCHAR text[260] = {};
                                 SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                                 listed.push_back(text);
                             }
                             EXPECT_EQ(N(Chosen(page, kDestination)), "sRGB Profile.icm");
                             EXPECT_EQ(N(Chosen(page, kSource)), "sRGB Profile.icm");
                             EXPECT_EQ(SendDlgItemMessageW(page, kIntent, CB_GETCOUNT, 0, 0), 4);
                             EXPECT_EQ(IsDlgButtonChecked(page, kOwnProfile), BST_CHECKED);
                             // The Adobe profile as destination, relative colorimetric.
                             SendDlgItemMessageW(page, kDestination, CB_SETCURSEL, 0, 0);
                             SendDlgItemMessageW(page, kIntent, CB_SETCURSEL, kIccRelativeColorimetric, 0);
                             WizardScript::Click(Sheet(), ID_WIZNEXT);
                             return true;
                         },
                         [&] {
                             HWND sheet = Sheet();
                             HWND finish = sheet ? GetDlgItem(sheet, ID_WIZFINISH) : nullptr;
                             if (!finish || !IsWindowVisible(finish) || !IsWindowEnabled(finish))
                                 return false;
                             EXPECT_EQ(TextOf(finish), batchtools::ToolText(4045));
                             HWND page = WizardScript::Page(sheet);
                             errors = page && GetDlgItem(page, kFinishEdit) ? TextOf(GetDlgItem(page, kFinishEdit)) : u"";
                             WizardScript::Click(sheet, ID_WIZFINISH);
                             return true;
                         }});
    EXPECT_EQ(tool.Run(productKey, W(Path("out")), &files), ID_WIZFINISH);
    EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
    EXPECT_EQ(listed, (std::vector<std::u16string>{u"Adobe.ICC", u"Gray.icc", u"sRGB Profile.icm"}));
    EXPECT_EQ(errors, u"");
    const std::string embedded = Path("embedded.icc");
    ASSERT_EQ(Shell("exiftool -icc_profile -b " + Quote(Path("pics/a_converted.jpg")) + " > " + Quote(embedded)), 0);
    EXPECT_EQ(Bytes(embedded), Bytes(kAdobe));
    // Finish kept the choices.
    CSettingsKey key(HKEY_CURRENT_USER, productKey.c_str());
    EXPECT_EQ(key.GetDWORD(u"BatchIccIntent", 9), static_cast<DWORD>(kIccRelativeColorimetric));
    BYTE* stored = key.GetStringValue(u"BatchIccProfileTo");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(N(reinterpret_cast<const WCHAR*>(stored)), folder + "/Adobe.ICC");
    delete[] stored;
}

// A stored destination whose file is gone leaves the list without a choice
// and Next on the page; a name typed in another case is not found either;
// the right name goes on.
TEST_F(BatchIccProfileWizard, staysOnTheProfilePageUntilAnExistingProfileIsChosen)
{
    SetText(u"BatchIccProfileTo", folder + "/Gone.icc");
    CDirRefTable files = Entries({picture});
    CBatchIccProfile tool(&host, &changed, &added, &removed, u"Lumio.chm");
    int stays = 0;
    bool movedOn = false;
    const auto nextStays = [&](const char16_t* typed) {
        return [&, typed] {
            HWND page = ProfilePage();
            if (!page)
                return false;
            if (typed)
                SetDlgItemTextW(page, kDestination, typed);
            else
                EXPECT_EQ(N(Chosen(page, kDestination)), "(none)");
            // Next, answered within the call.
            SendMessageW(Sheet(), WM_COMMAND, MAKEWPARAM(ID_WIZNEXT, BN_CLICKED), 0);
            stays += ProfilePage() == page;
            return true;
        };
    };
    WizardScript script({nextStays(nullptr), nextStays(u"ADOBE.ICC"), [&] {
                             HWND page = ProfilePage();
                             if (!page)
                                 return false;
                             SetDlgItemTextW(page, kDestination, u"Adobe.ICC");
                             SendMessageW(Sheet(), WM_COMMAND, MAKEWPARAM(ID_WIZNEXT, BN_CLICKED), 0);
                             movedOn = ProfilePage() != page;
                             return true;
                         },
                         [&] {
                             HWND sheet = Sheet();
                             HWND finish = sheet ? GetDlgItem(sheet, ID_WIZFINISH) : nullptr;
                             if (!finish || !IsWindowVisible(finish) || !IsWindowEnabled(finish))
                                 return false;
                             WizardScript::Click(sheet, ID_WIZFINISH);
                             return true;
                         }});
    EXPECT_EQ(tool.Run(productKey, W(Path("out")), &files), ID_WIZFINISH);
    EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
    EXPECT_EQ(stays, 2);
    EXPECT_TRUE(movedOn);
}

// The options dialog's JPEG button with the encoder's dialog confirmed: the
// block "BatchIccEncoderParams-0047504a" is stored at once and stays after
// Cancel of the options dialog and of the wizard.
TEST_F(BatchIccProfileWizard, keepsAConfirmedJpegBlockAfterCancel)
{
    JpegOptionsEncoder encoder;
    ASSERT_TRUE(encoder.Ready());
    encoder.Answer(0);
    const std::u16string options = u"Colour Profile Options";
    CDirRefTable files = Entries({picture});
    CBatchIccProfile tool(&host, &changed, &added, &removed, u"Lumio.chm");
    WizardScript script({[&] {
                             HWND page = ProfilePage();
                             if (!page)
                                 return false;
                             encoder.TakeOver();
                             WizardScript::Click(page, 4665);
                             return true;
                         },
                         [&] {
                             HWND dialog = WizardScript::Dialog(options);
                             if (!dialog)
                                 return false;
                             SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(4491, BN_CLICKED),
                                          reinterpret_cast<LPARAM>(GetDlgItem(dialog, 4491)));
                             WizardScript::Click(dialog, IDCANCEL);
                             return true;
                         },
                         [&] {
                             if (WizardScript::Dialog(options))
                                 return false;
                             encoder.GiveBack();
                             WizardScript::Click(Sheet(), IDCANCEL);
                             return true;
                         }});
    EXPECT_EQ(tool.Run(productKey, W(Path("out")), &files), IDCANCEL);
    EXPECT_TRUE(script.Finished() && !script.GaveUp()) << script.StepsDone();
    EXPECT_EQ(encoder.Dialogs(), 1);
    EXPECT_TRUE(ValueStored(productKey, u"BatchIccEncoderParams-0047504a"));
}
} // namespace batch_icc_profile_test
