/*
 * Lets the user edit a conversion's settings in a modal dialog, and supplies the format entries
 * and unit texts around it. ShowTranscodeSettingsDialog picks the dialog by format code and gives
 * it a reference to the caller's record or to a temporary one of zeros. On opening, the MPEG
 * dialogs turn record values into list positions through the constant tables; on OK they turn
 * positions back into values. Only the position passes through a control, so list order and table
 * order must agree.
 */
#include "Products/Lumio/batch/conversion/ConversionSettings.h"

#include "Products/Lumio/batch/conversion/WMProfileWrapper.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/Window.h"

#include <cmath>

using namespace conversion;

namespace
{
// A string that does not load gives an empty text, so a list still gets its entry and the later
// positions keep matching their table rows.
std::u16string Text(UINT id)
{
    WCHAR buffer[1024] = {};
    return LoadStringW(AfxGetResourceHandle(), id, buffer, 1024) > 0 ? std::u16string(buffer) : std::u16string();
}

// The frame-rate entries: text, video type, frames a second.
struct FrameRateEntry
{
    UINT text;
    int type;
    double fps;
};
constexpr FrameRateEntry kFrameRates[] = {
    {13806, 1, 23.976}, {13844, 2, 24.0}, {13808, 3, 25.0}, {13809, 4, 29.97}, {13810, 5, 30.0}};
// The kDefault values are row numbers, not settings: 4 here is the fifth row, 30.0 frames a
// second, while the row whose type is 4 is 29.97.
constexpr int kDefaultFrameRate = 4;
// The picture sizes: text, width, height.
struct PictureSizeEntry
{
    UINT text;
    int width, height;
};
constexpr PictureSizeEntry kPictureSizes[] = {{13816, 320, 240}, {13817, 352, 240}, {13818, 352, 288},
                                              {13819, 640, 480}, {13820, 720, 480}, {13821, 720, 576}};
constexpr int kDefaultPictureSize = 0;
// The channel modes: text, mode.
struct ChannelModeEntry
{
    UINT text;
    int mode;
};
constexpr ChannelModeEntry kChannelModes[] = {{13811, MPASettings::kStereo},
                                              {13814, MPASettings::kJointStereo},
                                              {13812, MPASettings::kDualChannel},
                                              {13813, MPASettings::kMono}};
// The record holds these same kbit/s numbers; only the shown text is scaled up. Row 3, the
// default, is 256.
constexpr int kBitRates[] = {96, 128, 192, 256, 320}; // kbit/s
constexpr int kDefaultBitRate = 3;
constexpr int kSampleRates[] = {22050, 32000, 44100, 48000};
constexpr int kDefaultSampleRate = 2;
constexpr int kThousand = 1000;

// Adds the texts in table order and selects by position. The combo box must not sort its entries,
// or Selected would return positions that point at other table rows.
void Fill(HWND dialog, int id, const std::vector<std::u16string>& texts, int selected)
{
    HWND list = ::GetDlgItem(dialog, id);
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const std::u16string& text : texts)
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageW(list, CB_SETCURSEL, WPARAM(selected), 0);
}

int Selected(HWND dialog, int id, int count, int fallback)
{
    // CB_GETCURSEL gives -1 when nothing is selected. The range check turns that, or a position
    // past the table, into the fallback, so callers can index their table with the result
    // directly.
    const int at = int(::SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0));
    return at >= 0 && at < count ? at : fallback;
}

// The first matching row wins. The fallback is returned unchecked, so it has to be a valid row of
// the same table.
template <typename T, size_t N, typename Match> int IndexOf(const T (&table)[N], Match match, int fallback)
{
    for (size_t i = 0; i < N; ++i)
        if (match(table[i]))
            return int(i);
    return fallback;
}

// The settings record of a format with every field zero.
std::unique_ptr<TranscodeSettings> ZeroRecord(uint32_t format)
{
    switch (format)
    {
    case kTargetMpeg:
    {
        // Zeros match no rate or size row, so a new record opens on the table defaults: 256
        // kbit/s, 44100 Hz, 30 frames a second and 320 x 240. Channels of 0 are not 1, so two
        // channels are selected.
        auto r = std::make_unique<MPEGSettings>();
        r->channels = r->mode = r->sampleRate = r->bitRate = 0;
        r->videoType = r->width = r->height = 0;
        r->frameRate = 0;
        return r;
    }
    case kTargetMpa:
    {
        auto r = std::make_unique<MPASettings>();
        r->channels = r->mode = r->sampleRate = r->bitRate = 0;
        return r;
    }
    case kTargetWmv:
    {
        auto r = std::make_unique<WMVSettings>();
        r->width = r->height = 0;
        r->frameRate = 0;
        return r;
    }
    case kTargetWma: return std::make_unique<WMASettings>();
    default: return nullptr;
    }
}
} // namespace

std::u16string FormatWithUnit(int value, const WCHAR* unit)
{
    const WCHAR* u = unit ? unit : u"";
    // Zero and negative values end here too, so -5000 is shown in full and not in thousands.
    if (value < kThousand)
        return win32::Format(u"%d %s", value, u);
    // Whole thousands lose the decimals: 48000 with "Hz" gives "48 kHz", while 22050 falls through
    // to "22.050 kHz".
    if (value % kThousand == 0)
        return win32::Format(u"%d k%s", value / kThousand, u);
    return win32::Format(u"%.3f k%s", value / double(kThousand), u);
}

int FillTargetFormatInfo(uint32_t format, TargetFormatInfo& entry)
{
    UINT name = 0, extension = 0;
    switch (format)
    {
    case kTargetMpeg: name = kTextMpegName, extension = kTextMpegExtension; break;
    case kTargetWmv: name = kTextWmvName, extension = kTextWmvExtension; break;
    case kTargetMpa: name = kTextMpaName, extension = kTextMpaExtension; break;
    case kTargetWma: name = kTextWmaName, extension = kTextWmaExtension; break;
    // An unknown code leaves before anything is written, so the caller's entry keeps its old
    // contents.
    default: return -1;
    }
    entry.format = format;
    // The count is one less than the buffer size, which makes wcsncpy_s cut a longer text and
    // terminate it instead of treating it as an error. An extension keeps at most five characters.
    wcsncpy_s(entry.name, TargetFormatInfo::kNameLength, Text(name).c_str(), TargetFormatInfo::kNameLength - 1);
    wcsncpy_s(entry.extension, TargetFormatInfo::kExtensionLength + 1, Text(extension).c_str(),
              TargetFormatInfo::kExtensionLength);
    return 0;
}

std::vector<TargetFormatInfo> GetTargetFormatList(bool video)
{
    std::vector<TargetFormatInfo> list(2);
    const uint32_t formats[2] = {video ? kTargetMpeg : kTargetMpa, video ? kTargetWmv : kTargetWma};
    // The results need no check, because all four codes that can stand in the array are known to
    // FillTargetFormatInfo.
    for (int i = 0; i < 2; ++i)
        FillTargetFormatInfo(formats[i], list[size_t(i)]);
    return list;
}

int ShowTranscodeSettingsDialog(uint32_t format, std::unique_ptr<TranscodeSettings>& settings, CWnd* parent)
{
    // Owns the record of zeros until the user confirms it; the caller's pointer stays empty while
    // the dialog is open.
    std::unique_ptr<TranscodeSettings> made;
    TranscodeSettings* record = settings.get();
    if (!record)
    {
        made = ZeroRecord(format);
        if (!made)
            return -1;
        record = made.get();
    }
    INT_PTR answer = IDCANCEL;
    if (format == kTargetMpeg)
    {
        // A caller's record of another kind than the format gives -1 before any dialog opens.
        auto* mpeg = dynamic_cast<MPEGSettings*>(record);
        if (!mpeg)
            return -1;
        CMPGDialog dialog(*mpeg, parent);
        answer = dialog.DoModal();
    }
    else if (format == kTargetMpa)
    {
        // MPEGSettings is also an MPASettings, so a video record passes this cast and has just its
        // audio fields edited.
        auto* mpa = dynamic_cast<MPASettings*>(record);
        if (!mpa)
            return -1;
        CMPADialog dialog(*mpa, parent);
        answer = dialog.DoModal();
    }
    else if (format == kTargetWmv)
    {
        auto* wmv = dynamic_cast<WMVSettings*>(record);
        if (!wmv)
            return -1;
        CWMVDialog dialog(*wmv, parent);
        answer = dialog.DoModal();
    }
    else if (format == kTargetWma)
    {
        auto* wma = dynamic_cast<WMASettings*>(record);
        if (!wma)
            return -1;
        CWMADialog dialog(*wma, parent);
        answer = dialog.DoModal();
    }
    else
        return -1;
    // A record the caller already had was edited in place by OnOK, so only a new one has to be
    // handed over. On Cancel the new one is destroyed here and the caller still holds none.
    if (answer == IDOK && made)
        settings = std::move(made);
    return 0;
}

// ---- the dialogs -----------------------------------------------------------------------------------

CMPADialog::CMPADialog(MPASettings& settings, CWnd* parent, UINT templateId)
    : CDialog(templateId, parent), record(settings)
{
}

BOOL CMPADialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    Fill(m_hWnd, kChannelsList, {Text(kTextOneChannel), Text(kTextTwoChannels)}, record.channels == 1 ? 0 : 1);
    const std::u16string kbits = Text(kTextBitsPerSecond);
    std::vector<std::u16string> rates;
    // FormatWithUnit expects single units, so the table's 128 goes in as 128000 and comes out as
    // "128 k" plus the unit.
    for (int rate : kBitRates)
        rates.push_back(FormatWithUnit(rate * kThousand, kbits.c_str()));
    Fill(m_hWnd, kBitRateList, rates, IndexOf(kBitRates, [&](int r) { return r == record.bitRate; }, kDefaultBitRate));
    std::vector<std::u16string> modes;
    for (const ChannelModeEntry& m : kChannelModes)
        modes.push_back(Text(m.text));
    Fill(m_hWnd, kChannelModeList, modes,
         IndexOf(kChannelModes, [&](const ChannelModeEntry& m) { return m.mode == record.mode; }, 0));
    const std::u16string hertz = Text(kTextHertz);
    std::vector<std::u16string> samples;
    for (int rate : kSampleRates)
        samples.push_back(FormatWithUnit(rate, hertz.c_str()));
    Fill(m_hWnd, kSampleRateList, samples,
         IndexOf(kSampleRates, [&](int r) { return r == record.sampleRate; }, kDefaultSampleRate));
    return TRUE;
}

// Reads the lists back into the record. This is the only place the audio fields change, which is
// why Cancel leaves them as they were.
void CMPADialog::OnOK()
{
    // Position 0 is one channel and position 1 is two, hence the added 1.
    record.channels = Selected(m_hWnd, kChannelsList, 2, 1) + 1;
    record.bitRate = kBitRates[Selected(m_hWnd, kBitRateList, int(std::size(kBitRates)), kDefaultBitRate)];
    record.mode = kChannelModes[Selected(m_hWnd, kChannelModeList, int(std::size(kChannelModes)), 0)].mode;
    record.sampleRate = kSampleRates[Selected(m_hWnd, kSampleRateList, int(std::size(kSampleRates)), kDefaultSampleRate)];
    // Comes last because it ends the dialog, and the controls have to be read before that.
    CDialog::OnOK();
}

// The base class's `record` and `video` refer to the same object, one for its audio fields and one
// for the picture fields.
CMPGDialog::CMPGDialog(MPEGSettings& settings, CWnd* parent)
    : CMPADialog(settings, parent, kMpegTemplate), video(settings)
{
}

BOOL CMPGDialog::OnInitDialog()
{
    // The base call fills the audio lists, so this template has to carry them under the same
    // control numbers as the audio dialog.
    CMPADialog::OnInitDialog();
    std::vector<std::u16string> rates;
    for (const FrameRateEntry& f : kFrameRates)
        rates.push_back(Text(f.text));
    // Only videoType decides the row; a stored frameRate is not looked at. Type 3 selects row 2,
    // 25.0, and a type outside 1 to 5 selects 30.0.
    Fill(m_hWnd, kFrameRateList, rates,
         IndexOf(kFrameRates, [&](const FrameRateEntry& f) { return f.type == video.videoType; }, kDefaultFrameRate));
    std::vector<std::u16string> sizes;
    for (const PictureSizeEntry& p : kPictureSizes)
        sizes.push_back(Text(p.text));
    // Width and height must both match, since 352 occurs with 240 and with 288. A size not in the
    // table, such as 640 x 360, opens as 320 x 240, and OK then stores that.
    Fill(m_hWnd, kPictureSizeList, sizes,
         IndexOf(kPictureSizes, [&](const PictureSizeEntry& p) { return p.width == video.width && p.height == video.height; },
                 kDefaultPictureSize));
    return TRUE;
}

void CMPGDialog::OnOK()
{
    // Type and frame rate are taken from one row so that they stay in step: the second entry
    // stores type 2 with 24.0.
    const FrameRateEntry& rate = kFrameRates[Selected(m_hWnd, kFrameRateList, int(std::size(kFrameRates)), kDefaultFrameRate)];
    video.videoType = rate.type;
    video.frameRate = rate.fps;
    const PictureSizeEntry& size =
        kPictureSizes[Selected(m_hWnd, kPictureSizeList, int(std::size(kPictureSizes)), kDefaultPictureSize)];
    video.width = size.width;
    video.height = size.height;
    // The base version stores the audio fields and closes the dialog, so the video fields are
    // written ahead of it.
    CMPADialog::OnOK();
}
