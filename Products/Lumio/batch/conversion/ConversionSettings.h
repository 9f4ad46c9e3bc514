// The media conversion's settings for callers that let the user choose: the
// target formats offered for video or for sound, each target's settings
// dialog (the MPEG video and MPEG audio dialogs, templates 13801 and 13825,
// here; the Windows Media ones, 13842 and 13824, in WMProfileWrapper.h; all
// over the records of Platform/media/Transcode.h) and the way numbers are
// shown with their units ("44.100 kHz").
//
//     std::unique_ptr<TranscodeSettings> settings; // none yet: a record of zeros is made
//     if (ShowTranscodeSettingsDialog(kTargetMpeg, settings) == 0 && settings) ... // OK or Cancel
//
// User-interface thread only.
#pragma once

#include "Platform/media/Transcode.h"
#include "Platform/mfc/Dialog.h"

#include <memory>
#include <string>
#include <vector>

namespace conversion
{
inline constexpr UINT kMpegTemplate = 13801, kMpaTemplate = 13825;
enum ConversionControl : int
{
    kFrameRateList = 13803,
    kBitRateList = 13804,
    kSampleRateList = 13805,
    kChannelsList = 13806,
    kChannelModeList = 13808,
    kPictureSizeList = 13809,
};
enum ConversionText : UINT
{
    kTextWmvName = 13800,
    kTextWmvExtension = 13803,
    kTextWmaExtension = 13804,
    kTextMpegExtension = 13805,
    kTextMpaName = 13824,
    kTextMpaExtension = 13827,
    kTextWmaName = 13840,
    kTextMpegName = 13841,
    kTextHertz = 13825,
    kTextBitsPerSecond = 13826,
    kTextOneChannel = 13822,
    kTextTwoChannels = 13823,
};
} // namespace conversion

// One target format for a picker.
struct TargetFormatInfo
{
    static constexpr int kExtensionLength = 5, kNameLength = 1024;
    uint32_t format = 0;
    WCHAR extension[kExtensionLength + 1] = {};
    WCHAR name[kNameLength] = {};
};

// The value with its unit: below 1000 "%d %s", a multiple of 1000
// "%d k%s" of the thousands, else "%.3f k%s" ("44.100 kHz").
std::u16string FormatWithUnit(int value, const WCHAR* unit);
// The two targets for video ("mpeg", "wmv") or for sound ("mpa", "wma").
std::vector<TargetFormatInfo> GetTargetFormatList(bool video);
// The entry of one format: 0, or -1 for an unknown code.
int FillTargetFormatInfo(uint32_t format, TargetFormatInfo& entry);
// The format's settings dialog, modal, on `settings` (a record of the
// format's kind of zeros made when it holds none): OK keeps the edited
// record there, Cancel leaves it as it was. 0 once the dialog closed; -1
// for an unknown format.
int ShowTranscodeSettingsDialog(uint32_t format, std::unique_ptr<TranscodeSettings>& settings, CWnd* parent = nullptr);

// The MPEG audio dialog (template 13825): channels, bit rate, channel mode
// and sample rate of an MPASettings.
class CMPADialog : public CDialog
{
public:
    CMPADialog(MPASettings& settings, CWnd* parent, UINT templateId = conversion::kMpaTemplate);
    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    MPASettings& record;
};

// The MPEG video dialog (template 13801): the audio of CMPADialog and the
// frame rate and picture size of an MPEGSettings.
class CMPGDialog : public CMPADialog
{
public:
    CMPGDialog(MPEGSettings& settings, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    MPEGSettings& video;
};
