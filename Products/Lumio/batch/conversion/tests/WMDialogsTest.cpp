// The Windows Media settings dialogs offscreen over the program's profile
// resources: the record's resource profile selected when earlier ones are
// missing, what the chosen profile shows, and what OK writes.
#include "Products/Lumio/batch/conversion/WMProfileWrapper.h"

#include "Products/Lumio/batch/conversion/ConversionSettings.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "BrowseTestSupport.h"
#include "DialogTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace wmdialogstest
{
using namespace conversion;
using conversiontest::ControlText;
using conversiontest::Selection;

std::string ProfileName(int resource)
{
    WMProfileData profile;
    return ParseWMProfileXML(LoadProfileResource(resource), profile) ? win32::Utf16ToUtf8(profile.name) : "";
}

class TheWindowsMediaDialogs : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { win::test::InitGui(); }
    void SetUp() override { ASSERT_NE(browsetest::ProgramTexts::Module(), nullptr); }
    void TearDown() override { SetProfileResourceLoader(nullptr); }
    browsetest::ProgramTexts texts;
};

TEST_F(TheWindowsMediaDialogs, selectTheRecordsResourceProfileAlsoWhenEarlierOnesAreMissing)
{
    // The program's own profiles are there and read.
    for (int resource : {13826, 13827, 13828, 13829, 13830, 13831, 13832, 13837, 13838, 13839})
        EXPECT_FALSE(ProfileName(resource).empty()) << resource;
    const std::string chosen = ProfileName(13828);
    // 13826 and 13827 missing from the library.
    SetProfileResourceLoader([](int number) {
        return number == 13826 || number == 13827 ? std::u16string() : LoadLibraryProfileResource(number);
    });
    WMVSettings record;
    record.profileResource = 13828;
    record.width = 100, record.height = 100;
    CWMVDialog dialog(record, nullptr);
    ASSERT_TRUE(dialog.Create(kWmvTemplate, nullptr));
    HWND h = dialog.m_hWnd;
    SetProfileResourceLoader(nullptr);
    EXPECT_EQ(Selection(h, kProfileList), chosen);
    ASSERT_FALSE(dialog.GetListed().empty());
    EXPECT_EQ(dialog.GetListed().front().resource, 13828);
    EXPECT_EQ(dialog.GetListed().size(), 3u + 10u); // three resources, ten system profiles
    EXPECT_EQ(ControlText(h, kWidthText), "320");
    EXPECT_EQ(ControlText(h, kHeightText), "240");
    EXPECT_EQ(ControlText(h, kFrameRateText), "29.97");
    EXPECT_EQ(ControlText(h, kVideoCodecText), "Windows Media Video 8");
    EXPECT_EQ(ControlText(h, kAudioSummaryText), "Stereo, 128 kbit/s, 44.100 kHz");
    // OK: the resource stays, the picture becomes the profile's, two passes as ticked.
    ::CheckDlgButton(h, kTwoPassBox, BST_CHECKED);
    ::SendMessageW(h, WM_COMMAND, IDOK, 0);
    if (dialog.m_hWnd)
        dialog.DestroyWindow();
    EXPECT_EQ(record.profileResource, 13828);
    EXPECT_EQ(record.width, 320);
    EXPECT_EQ(record.height, 240);
    EXPECT_NEAR(record.frameRate, 29.97, 0.01);
    EXPECT_EQ(record.twoPass, 1);
}

TEST_F(TheWindowsMediaDialogs, makeAChosenSystemProfileTheRecordsOwn)
{
    WMASettings record;
    record.profileResource = 13831; // not one the sound dialog lists
    CWMADialog dialog(record, nullptr);
    ASSERT_TRUE(dialog.Create(kWmaTemplate, nullptr));
    HWND h = dialog.m_hWnd;
    ASSERT_EQ(dialog.GetListed().size(), 7u);
    EXPECT_EQ(::SendDlgItemMessageW(h, kProfileList, CB_GETCURSEL, 0, 0), 0); // none matches: the first
    // The 20 kbit/s mono profile, the last.
    ::SendDlgItemMessageW(h, kProfileList, CB_SETCURSEL, 6, 0);
    ::SendMessageW(h, WM_COMMAND, MAKEWPARAM(kProfileList, CBN_SELCHANGE), LPARAM(::GetDlgItem(h, kProfileList)));
    EXPECT_EQ(ControlText(h, kChannelsText), "Mono");
    EXPECT_EQ(ControlText(h, kBitRateText), "20 kbit/s");
    EXPECT_EQ(ControlText(h, kSampleRateText), "22.050 kHz");
    ::SendMessageW(h, WM_COMMAND, IDOK, 0);
    if (dialog.m_hWnd)
        dialog.DestroyWindow();
    EXPECT_EQ(record.profileResource, 0);
    EXPECT_TRUE(record.profile == dialog.GetListed().back().id);
    // The conversion takes the chosen profile's sound.
    WMProfileData profile;
    ASSERT_TRUE(GetSystemWMProfile(record.profile, profile));
    EXPECT_EQ(profile.First(kWMStreamAudio)->channels, 1);
}

TEST_F(TheWindowsMediaDialogs, openThroughTheSettingsCall)
{
    // A record made by the call is dropped on Cancel: checked by the MPEG
    // tests; here the call accepts both Windows Media formats.
    CWMProfileWrapper wrapper;
    EXPECT_EQ(wrapper.Init(true), 0);
    EXPECT_EQ(wrapper.BuildCodecList(), 1);
    EXPECT_EQ(wrapper.GetCodecCount(kWMStreamVideo), 2);
    EXPECT_EQ(wrapper.GetCodecCount(7), -1);
    WMProfileData profile;
    EXPECT_EQ(wrapper.LoadProfile(WMProfileInfo{GUID{1, 2, 3, {}}, 0}, profile), -2);
    SetProfileResourceLoader([](int) { return std::u16string(u"<not xml"); });
    EXPECT_EQ(wrapper.LoadProfile(WMProfileInfo{{}, 13826}, profile), -1);
    SetProfileResourceLoader(nullptr);
    ASSERT_EQ(wrapper.LoadProfile(WMProfileInfo{kWMProfile768Video, 0}, profile), 0);
    std::u16string name;
    EXPECT_EQ(wrapper.GetProfileName(profile, kAudioOnly, name), -1);
    EXPECT_EQ(wrapper.GetProfileName(profile, 0, name), -2);
    EXPECT_EQ(wrapper.GetProfileName(profile, kVideoAndAudio, name), 0);
    EXPECT_FALSE(name.empty());
}
} // namespace wmdialogstest
