// The Windows Media profiles as the settings dialogs list them
// (CWMProfileWrapper over Platform/media's profile model), and the Windows
// Media video and audio settings dialogs (templates 13842 and 13824): a
// profile chosen from the language library's profiles (by resource number)
// and the Windows Media 8 system profiles (by identifier), with what the
// chosen one holds.
//
// User-interface thread only.
#pragma once

#include "Platform/media/Transcode.h"
#include "Platform/media/WMProfile.h"
#include "Platform/mfc/Dialog.h"

#include <string>
#include <vector>

namespace conversion
{
inline constexpr UINT kWmvTemplate = 13842, kWmaTemplate = 13824;
enum WindowsMediaControl : int
{
    kProfileList = 13811,
    kTwoPassBox = 13819,
    kDescriptionText = 13804,
    kVideoCodecText = 13815,
    kAudioCodecText = 13817,
    kFrameRateText = 13814,
    kWidthText = 13812,
    kHeightText = 13813,
    kAudioSummaryText = 13816, // the video dialog's "channels, bit rate, sample rate"
    kChannelsText = 13818,     // the audio dialog's three
    kBitRateText = 13819,
    kSampleRateText = 13820,
};
enum WindowsMediaText : UINT
{
    kTextStereo = 13811,
    kTextMono = 13813,
};
// The kinds a list asks of its profiles.
enum WMProfileKinds : int
{
    kVideoOnly = 1,
    kAudioOnly = 2,
    kVideoAndAudio = 3,
};
} // namespace conversion

// One entry of a profile table: a system profile (identifier) or a resource
// profile (number).
struct WMProfileInfo
{
    GUID id{};
    int resource = 0;
};

// What the first stream of a kind holds.
struct WMStreamInfo
{
    int kind = 0;
    int videoBitRate = 0, audioBitRate = 0;
    double frameRate = 0;
    int width = 0, height = 0;
    int channels = 0, sampleRate = 0, bitsPerSample = 0;
};

class CWMProfileWrapper
{
public:
    // 0; the codec list built with the flag.
    int Init(bool codecList);
    // 1 when the codec list was already built, else 0.
    int BuildCodecList();
    int GetCodecCount(int kind) const;
    // The profile of an entry: 0, -1 when its resource is absent or does not read, -2 for an unknown identifier.
    int LoadProfile(const WMProfileInfo& entry, WMProfileData& out) const;
    // The name when the profile's streams are the kinds asked: -2 for kinds 0, -1 when they do not match.
    int GetProfileName(const WMProfileData& profile, int kinds, std::u16string& name) const;
    // The name of the codec of the profile's first stream of a kind: -1 without such a stream.
    int GetStreamCodecName(const WMProfileData& profile, int kind, std::u16string& name) const;
    // -1 without a stream of that kind.
    int GetStreamInfo(const WMProfileData& profile, int kind, WMStreamInfo& info) const;

private:
    std::vector<GUID> codecs; // video, then audio
    bool built = false;
};

// The Windows Media audio dialog (template 13824) on a WMASettings; the
// video dialog derives from it.
class CWMADialog : public CDialog
{
public:
    CWMADialog(WMASettings& settings, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;
    // The listed entries, in the list's order.
    const std::vector<WMProfileInfo>& GetListed() const { return listed; }

protected:
    CWMADialog(UINT templateId, CWnd* parent, GUID& id, int32_t& resource, int kinds);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    virtual void ShowProfile();
    bool SelectedProfile(WMProfileData& out) const;
    std::u16string AudioTexts(const WMStreamInfo& audio, std::u16string parts[3]) const;

    CWMProfileWrapper wrapper;
    std::vector<WMProfileInfo> table, listed;
    GUID& profileId;
    int32_t& profileResource;
    int kinds;
};

// The Windows Media video dialog (template 13842) on a WMVSettings.
class CWMVDialog : public CWMADialog
{
public:
    CWMVDialog(WMVSettings& settings, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void ShowProfile() override;

private:
    WMVSettings& video;
};
