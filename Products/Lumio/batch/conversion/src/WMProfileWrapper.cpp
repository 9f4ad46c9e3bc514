/*
 * Fills the profile lists of the Windows Media dialogs and shows what the selected profile holds.
 * Each dialog's constructor builds a table of candidates; CWMADialog::OnInitDialog loads each one,
 * drops those that fail or hold other stream kinds, and keeps the rest in `listed`, in step with
 * the combo box. From then on a list position leads through `listed` back to an entry, and
 * SelectedProfile loads its profile afresh. The settings are bound by reference and written only
 * on OK.
 */
#include "Products/Lumio/batch/conversion/WMProfileWrapper.h"

#include "Products/Lumio/batch/conversion/ConversionSettings.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"

using namespace conversion;

namespace
{
std::u16string WmText(UINT id)
{
    WCHAR buffer[1024] = {};
    return LoadStringW(AfxGetResourceHandle(), id, buffer, 1024) > 0 ? std::u16string(buffer) : std::u16string();
}

// The video dialog's resource profiles, before the system ones with video.
constexpr int kVideoResources[] = {13826, 13827, 13828, 13829, 13830};

// A dialog's table: its resource profiles, then every system profile (the
// list keeps those of the kinds it asks for).
std::vector<WMProfileInfo> ProfileTable(bool resources)
{
    // An entry is either a number with an empty identifier or an identifier with number 0, and 0
    // is what marks a system profile. Resource profiles go first, so the first that loads is the
    // video dialog's choice when the record matches nothing.
    std::vector<WMProfileInfo> table;
    if (resources)
        for (int number : kVideoResources)
            table.push_back(WMProfileInfo{{}, number});
    for (const GUID& id : ListSystemWMProfiles())
        table.push_back(WMProfileInfo{id, 0});
    return table;
}
} // namespace

// ---- the wrapper -----------------------------------------------------------------------------------

int CWMProfileWrapper::Init(bool codecList)
{
    // Without the codec list GetStreamCodecName still succeeds but finds only empty names.
    if (codecList)
        BuildCodecList();
    return 0;
}

int CWMProfileWrapper::BuildCodecList()
{
    // A second run would append every subtype again.
    if (built)
        return 1;
    for (int kind : {kWMStreamVideo, kWMStreamAudio})
        for (const GUID& subtype : ListWMCodecSubtypes(kind))
            codecs.push_back(subtype);
    built = true;
    return 0;
}

int CWMProfileWrapper::GetCodecCount(int kind) const
{
    if (kind != kWMStreamVideo && kind != kWMStreamAudio)
        return -1;
    // Asks for the list afresh instead of counting `codecs`, so it works before BuildCodecList and
    // keeps video and audio apart.
    return int(ListWMCodecSubtypes(kind).size());
}

int CWMProfileWrapper::LoadProfile(const WMProfileInfo& entry, WMProfileData& out) const
{
    // A resource number takes precedence; the identifier is then not looked at.
    if (entry.resource != 0)
        return ParseWMProfileXML(LoadProfileResource(entry.resource), out) ? 0 : -1;
    return GetSystemWMProfile(entry.id, out) ? 0 : -2;
}

// The match is exact: a profile with both streams is refused for kVideoOnly and for kAudioOnly.
// `name` is written only on success.
int CWMProfileWrapper::GetProfileName(const WMProfileData& profile, int wanted, std::u16string& name) const
{
    if (wanted == 0)
        return -2;
    const bool video = profile.First(kWMStreamVideo) != nullptr, audio = profile.First(kWMStreamAudio) != nullptr;
    const bool matches = (wanted == kVideoOnly && video && !audio) || (wanted == kAudioOnly && audio && !video) ||
                         (wanted == kVideoAndAudio && video && audio);
    if (!matches)
        return -1;
    name = profile.name;
    return 0;
}

int CWMProfileWrapper::GetStreamCodecName(const WMProfileData& profile, int kind, std::u16string& name) const
{
    const WMStreamProfile* stream = profile.First(kind);
    if (!stream)
        return -1;
    // From here on the result is 0 even if the codec is not in the list; the name is then empty.
    // Without a stream the function has already left, with the caller's string untouched.
    name.clear();
    for (const GUID& subtype : codecs)
        if (subtype == stream->subtype)
            name = WMCodecName(subtype);
    return 0;
}

// Fills only the fields of the kind asked and leaves the others as they were, so callers start
// from a fresh WMStreamInfo.
int CWMProfileWrapper::GetStreamInfo(const WMProfileData& profile, int kind, WMStreamInfo& info) const
{
    const WMStreamProfile* stream = profile.First(kind);
    if (!stream)
        return -1;
    info.kind = kind;
    if (kind == kWMStreamVideo)
    {
        info.videoBitRate = stream->bitRate;
        info.frameRate = stream->frameRate;
        info.width = stream->width;
        info.height = stream->height;
    }
    else
    {
        info.audioBitRate = stream->bitRate;
        info.channels = stream->channels;
        info.sampleRate = stream->sampleRate;
        info.bitsPerSample = stream->bitsPerSample;
    }
    return 0;
}

// ---- the dialogs -----------------------------------------------------------------------------------

CWMADialog::CWMADialog(WMASettings& settings, CWnd* parent)
    : CWMADialog(kWmaTemplate, parent, settings.profile, settings.profileResource, kAudioOnly)
{
    table = ProfileTable(/*resources=*/false);
}

// Binds straight to the identifier and number inside the caller's settings, which must therefore
// outlive the dialog. The table stays empty here; the public constructors fill it before the
// dialog opens.
CWMADialog::CWMADialog(UINT templateId, CWnd* parent, GUID& id, int32_t& resource, int wanted)
    : CDialog(templateId, parent), profileId(id), profileResource(resource), kinds(wanted)
{
}

BOOL CWMADialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    wrapper.Init(/*codecList=*/true);
    HWND list = ::GetDlgItem(m_hWnd, kProfileList);
    listed.clear();
    for (const WMProfileInfo& entry : table)
    {
        WMProfileData profile;
        std::u16string name;
        if (wrapper.LoadProfile(entry, profile) != 0 || wrapper.GetProfileName(profile, kinds, name) != 0)
            continue; // absent, unreadable or of other kinds
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // Added only together with a combo box entry, so position i in the box is listed[i]. A
        // skipped profile or a sorting box would otherwise shift the choice.
        listed.push_back(entry);
    }
    // The record's entry (by resource number, else by identifier; the last
    // of several), else the first.
    int selected = 0;
    // With all five resource profiles listed, a record holding 13828 selects position 2. A record
    // that matches nothing keeps position 0.
    for (int i = 0; i < int(listed.size()); ++i)
        if (profileResource != 0 ? listed[size_t(i)].resource == profileResource
                                 : listed[size_t(i)].resource == 0 && listed[size_t(i)].id == profileId)
            selected = i;
    ::SendMessageW(list, CB_SETCURSEL, WPARAM(listed.empty() ? -1 : selected), 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the texts for the first selection have to be set by
    // hand. The call is virtual and reaches the video dialog's version there.
    ShowProfile();
    return TRUE;
}

bool CWMADialog::SelectedProfile(WMProfileData& out) const
{
    const int at = int(::SendDlgItemMessageW(m_hWnd, kProfileList, CB_GETCURSEL, 0, 0));
    // With no selection the position is -1 and the test stops before indexing. A profile that no
    // longer loads also gives false.
    return at >= 0 && at < int(listed.size()) && wrapper.LoadProfile(listed[size_t(at)], out) == 0;
}

// Gives the three texts singly for the audio dialog and joined for the video dialog's one line. A
// rate of 128000 reads "128 k" plus its unit and 44100 reads "44.100 k" plus its own; every
// channel count but 1 reads as stereo.
std::u16string CWMADialog::AudioTexts(const WMStreamInfo& audio, std::u16string parts[3]) const
{
    parts[0] = WmText(audio.channels == 1 ? kTextMono : kTextStereo);
    parts[1] = FormatWithUnit(audio.audioBitRate, WmText(kTextBitsPerSecond).c_str());
    parts[2] = FormatWithUnit(audio.sampleRate, WmText(kTextHertz).c_str());
    return win32::Format(u"%s, %s, %s", parts[0].c_str(), parts[1].c_str(), parts[2].c_str());
}

void CWMADialog::ShowProfile()
{
    WMProfileData profile;
    // Without a loadable selection the texts already on show stay.
    if (!SelectedProfile(profile))
        return;
    ::SetDlgItemTextW(m_hWnd, kDescriptionText, profile.description.c_str());
    std::u16string codec;
    wrapper.GetStreamCodecName(profile, kWMStreamAudio, codec);
    ::SetDlgItemTextW(m_hWnd, kAudioCodecText, codec.c_str());
    WMStreamInfo audio;
    if (wrapper.GetStreamInfo(profile, kWMStreamAudio, audio) == 0)
    {
        std::u16string parts[3];
        AudioTexts(audio, parts);
        ::SetDlgItemTextW(m_hWnd, kChannelsText, parts[0].c_str());
        ::SetDlgItemTextW(m_hWnd, kBitRateText, parts[1].c_str());
        ::SetDlgItemTextW(m_hWnd, kSampleRateText, parts[2].c_str());
    }
}

BOOL CWMADialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only a changed selection is handled here; every other command goes on to the base class.
    if (LOWORD(wParam) == kProfileList && HIWORD(wParam) == CBN_SELCHANGE)
    {
        ShowProfile();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CWMADialog::OnOK()
{
    const int at = int(::SendDlgItemMessageW(m_hWnd, kProfileList, CB_GETCURSEL, 0, 0));
    if (at >= 0 && at < int(listed.size()))
    {
        const WMProfileInfo& entry = listed[size_t(at)];
        // LoadProfile looks at the number first, so the kept identifier has no effect while the
        // number is set. Choosing a system profile has to reset the number to 0, or the old
        // resource profile would still win.
        if (entry.resource != 0)
            profileResource = entry.resource; // the identifier stays as it was
        else
            profileId = entry.id, profileResource = 0;
    }
    CDialog::OnOK();
}

CWMVDialog::CWMVDialog(WMVSettings& settings, CWnd* parent)
    : CWMADialog(kWmvTemplate, parent, settings.profile, settings.profileResource, kVideoAndAudio), video(settings)
{
    // The protected base constructor leaves the table empty, so it is filled here, with the
    // resource profiles included.
    table = ProfileTable(/*resources=*/true);
}

BOOL CWMVDialog::OnInitDialog()
{
    // Fills the list and, through the virtual ShowProfile, this dialog's own texts. The two-pass
    // box belongs to the settings and not to a profile, so it is set separately.
    CWMADialog::OnInitDialog();
    ::CheckDlgButton(m_hWnd, kTwoPassBox, video.twoPass ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

// Does not call the base version: kBitRateText and kTwoPassBox are both 13819, so the base's bit
// rate text would land on this dialog's check box.
void CWMVDialog::ShowProfile()
{
    WMProfileData profile;
    if (!SelectedProfile(profile))
        return;
    ::SetDlgItemTextW(m_hWnd, kDescriptionText, profile.description.c_str());
    std::u16string codec;
    wrapper.GetStreamCodecName(profile, kWMStreamVideo, codec);
    ::SetDlgItemTextW(m_hWnd, kVideoCodecText, codec.c_str());
    // GetStreamCodecName leaves the string alone when there is no such stream; without the
    // clearing, the video codec's name could appear as the audio codec.
    codec.clear();
    wrapper.GetStreamCodecName(profile, kWMStreamAudio, codec);
    ::SetDlgItemTextW(m_hWnd, kAudioCodecText, codec.c_str());
    WMStreamInfo picture;
    // The rate is rounded for display only, 23.976 to "23.98"; OnOK takes the exact value from the
    // profile.
    if (wrapper.GetStreamInfo(profile, kWMStreamVideo, picture) == 0)
    {
        ::SetDlgItemTextW(m_hWnd, kFrameRateText, win32::Format(u"%.2f", picture.frameRate).c_str());
        ::SetDlgItemTextW(m_hWnd, kWidthText, win32::Format(u"%d", picture.width).c_str());
        ::SetDlgItemTextW(m_hWnd, kHeightText, win32::Format(u"%d", picture.height).c_str());
    }
    WMStreamInfo audio;
    if (wrapper.GetStreamInfo(profile, kWMStreamAudio, audio) == 0)
    {
        std::u16string parts[3];
        ::SetDlgItemTextW(m_hWnd, kAudioSummaryText, AudioTexts(audio, parts).c_str());
    }
}

void CWMVDialog::OnOK()
{
    WMProfileData profile;
    // Copies the picture format along with the choice, so the record's size and rate agree with
    // the chosen profile. If nothing loads, the old values stay.
    if (SelectedProfile(profile))
        if (const WMStreamProfile* picture = profile.First(kWMStreamVideo))
        {
            video.frameRate = picture->frameRate;
            video.width = picture->width;
            video.height = picture->height;
        }
    video.twoPass = ::IsDlgButtonChecked(m_hWnd, kTwoPassBox) == BST_CHECKED ? 1 : 0;
    // Stores the chosen entry and closes the dialog, so the list and the check box are read before
    // it.
    CWMADialog::OnOK();
}
