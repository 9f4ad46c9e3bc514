// The conversion's settings offscreen: the MPEG dialogs' defaults for a new
// record and for values they do not list, what OK stores, the target list
// and the numbers with their units.
#include "Products/Lumio/batch/conversion/ConversionSettings.h"

#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/TestHarness.h"
#include "Platform/windows/Window.h"
#include "BrowseTestSupport.h"
#include "DialogTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace conversiontest
{
using namespace conversion;

// Converts to UTF-8 so that results compare with plain literals and print readably when a check
// fails.
std::string N(const std::u16string& s) { return win32::Utf16ToUtf8(s); }
class TheConversionSettings : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { win::test::InitGui(); }
    // Text gives an empty string for an id it cannot load, and Selection does so when nothing is
    // chosen, so without the program's texts two empty strings could compare equal. A fatal
    // failure here keeps the test body from running.
    void SetUp() override { ASSERT_NE(browsetest::ProgramTexts::Module(), nullptr); }
    browsetest::ProgramTexts texts;
};

TEST_F(TheConversionSettings, writeNumbersWithTheirUnits)
{
    EXPECT_EQ(N(FormatWithUnit(999, u"Hz")), "999 Hz");
    // From a thousand up the unit takes a k. A whole multiple has no decimals, while 44100 leaves
    // a remainder of 100 and shows three digits, 44.100.
    EXPECT_EQ(N(FormatWithUnit(44000, u"Hz")), "44 kHz");
    EXPECT_EQ(N(FormatWithUnit(44100, u"Hz")), "44.100 kHz");
    // A negative number keeps its sign and the plain unit.
    EXPECT_EQ(N(FormatWithUnit(-5, u"bit/s")), "-5 bit/s");
    EXPECT_EQ(N(FormatWithUnit(256000, u"bit/s")), "256 kbit/s");
}

TEST_F(TheConversionSettings, listTheTargetsForVideoAndForSound)
{
    const std::vector<TargetFormatInfo> video = GetTargetFormatList(true), sound = GetTargetFormatList(false);
    // The sizes are asserted, not just expected, because the indexing below would run past a
    // shorter list.
    ASSERT_EQ(video.size(), 2u);
    ASSERT_EQ(sound.size(), 2u);
    EXPECT_EQ(video[0].format, kTargetMpeg);
    EXPECT_EQ(video[1].format, kTargetWmv);
    EXPECT_EQ(sound[0].format, kTargetMpa);
    EXPECT_EQ(sound[1].format, kTargetWma);
    EXPECT_EQ(win32::Utf16ToUtf8(video[1].extension), "wmv");
    EXPECT_EQ(win32::Utf16ToUtf8(video[0].name), Text(kTextMpegName));
    EXPECT_EQ(win32::Utf16ToUtf8(sound[0].extension), "mp2");
    TargetFormatInfo entry;
    // An unknown format is reported by -1; the same entry is then filled for a known one.
    EXPECT_EQ(FillTargetFormatInfo(0x12345678, entry), -1);
    EXPECT_EQ(FillTargetFormatInfo(kTargetWma, entry), 0);
    EXPECT_EQ(win32::Utf16ToUtf8(entry.name), Text(kTextWmaName));
}

TEST_F(TheConversionSettings, openANewMpegRecordAtTheDefaultsAndStoreExactlyThem)
{
    // A record of zeros, as ShowTranscodeSettingsDialog makes one.
    MPEGSettings record;
    record.channels = record.mode = record.sampleRate = record.bitRate = 0;
    record.videoType = record.width = record.height = 0;
    record.frameRate = 0;
    {
        CMPGDialog dialog(record, nullptr);
        ASSERT_TRUE(dialog.Create(kMpegTemplate, nullptr));
        HWND h = dialog.m_hWnd;
        EXPECT_EQ(Selection(h, kFrameRateList), Text(13810));
        EXPECT_EQ(Selection(h, kChannelsList), Text(kTextTwoChannels));
        // The record counts in kbit/s: this entry is stored as 256 below, whereas FormatWithUnit
        // needs 256000 to write the same text.
        EXPECT_EQ(Selection(h, kBitRateList), "256 kbit/s");
        EXPECT_EQ(Selection(h, kChannelModeList), Text(13811));
        EXPECT_EQ(Selection(h, kSampleRateList), "44.100 kHz");
        EXPECT_EQ(Selection(h, kPictureSizeList), Text(13816));
        ::SendMessageW(h, WM_COMMAND, IDOK, 0);
        // Handling IDOK may already have ended the window, so it is destroyed only while the
        // handle is still set.
        if (dialog.m_hWnd)
            dialog.DestroyWindow();
    }
    EXPECT_EQ(record.videoType, 5);
    EXPECT_DOUBLE_EQ(record.frameRate, 30.0);
    EXPECT_EQ(record.channels, 2);
    EXPECT_EQ(record.bitRate, 256);
    EXPECT_EQ(record.mode, MPASettings::kStereo);
    EXPECT_EQ(record.sampleRate, 44100);
    // The single picture size entry yields both width and height.
    EXPECT_EQ(record.width, 320);
    EXPECT_EQ(record.height, 240);
}

TEST_F(TheConversionSettings, showAListedValueAsItIsAndAnUnlistedBitRateAs256)
{
    MPASettings record;
    // Of these values only 224 is missing from its list, so it alone shows as something else.
    record.channels = 1, record.bitRate = 224, record.mode = MPASettings::kDualChannel, record.sampleRate = 22050;
    CMPADialog dialog(record, nullptr);
    ASSERT_TRUE(dialog.Create(kMpaTemplate, nullptr));
    HWND h = dialog.m_hWnd;
    EXPECT_EQ(Selection(h, kChannelsList), Text(kTextOneChannel));
    EXPECT_EQ(Selection(h, kBitRateList), "256 kbit/s");
    EXPECT_EQ(Selection(h, kChannelModeList), Text(13812));
    EXPECT_EQ(Selection(h, kSampleRateList), "22.050 kHz");
    // The user takes 128 kbit/s and joint stereo.
    ::SendDlgItemMessageW(h, kBitRateList, CB_SETCURSEL, 1, 0);
    ::SendDlgItemMessageW(h, kChannelModeList, CB_SETCURSEL, 1, 0);
    ::SendMessageW(h, WM_COMMAND, IDOK, 0);
    if (dialog.m_hWnd)
        dialog.DestroyWindow();
    EXPECT_EQ(record.channels, 1);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so this holds only if OK reads the lists themselves.
    // Entry 1 gives 128, and nothing of the 224 remains.
    EXPECT_EQ(record.bitRate, 128);
    // Joint stereo is stored although the record has one channel: the two lists are taken
    // independently.
    EXPECT_EQ(record.mode, MPASettings::kJointStereo);
    EXPECT_EQ(record.sampleRate, 22050);
    // No dialog for a format without one.
    std::unique_ptr<TranscodeSettings> none;
    // The refusal also leaves the caller's pointer null, so no record is made for an unknown
    // format.
    EXPECT_EQ(ShowTranscodeSettingsDialog(0x12345678, none), -1);
    EXPECT_EQ(none, nullptr);
}
} // namespace conversiontest
