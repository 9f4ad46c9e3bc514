/*
 * Edits the sound note that belongs to a picture. EditAudioAnnotation exports the note to a
 * working file, runs CDlgAudioEditor on it and deletes the temporary files afterwards. Inside the
 * dialog the sound exists twice: in memory as `sound`, where edits are made, and in the working
 * file, which the player plays and the recorder overwrites, so an edit is saved and then reloaded.
 * A one-shot timer starts WorkLoop, which moves the sliders, drains the recorder and pumps
 * messages until EndWork ends it. The picture's own sound file is written when OnOK saves.
 */
#include "Products/Lumio/properties/AudioAnnotationEditor.h"

#include "Common/items/Asset.h"
#include "Common/items/DirEntry.h"
#include "Platform/media/AudioPlayer.h"
#include "Platform/media/AudioRecorder.h"
#include "Platform/media/SoundFile.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Sync.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/MessageWait.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/properties/Adpcm.h"
#include "Products/Lumio/properties/RangeSlider.h"

#include <algorithm>
#include <cstdio>

namespace
{
constexpr int kRates[4] = {8000, 11025, 22050, 44100};
// The slider's tick every this many steps; the progress bar's wrap.
constexpr int kTickEvery = 5, kProgressWrap = 48;
// A capture chunk: an eighth of a second from this byte rate on, else this many bytes.
constexpr int kEighthFrom = 8191, kSmallChunk = 1024;
// The folder the dialogs start in when none was used yet.
constexpr const WCHAR* kSoundsFolder = u"/usr/share/sounds";

// The folders last used by the open and the save dialog (user-interface thread).
std::u16string& LastOpenFolder()
{
    static std::u16string folder;
    return folder;
}
std::u16string& LastSaveFolder()
{
    static std::u16string folder;
    return folder;
}

std::u16string FolderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}
std::u16string NameOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}
// Swaps the extension for .wav, or adds one. "photo.jpg" gives "photo.wav"; in "dir.x/photo" the
// dot lies before the last slash, so it is no extension and the result is "dir.x/photo.wav".
std::u16string WithWavExtension(const std::u16string& name)
{
    const size_t dot = name.find_last_of(u'.');
    const size_t slash = name.find_last_of(u'/');
    return (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash) ? name : name.substr(0, dot)) +
           u".wav";
}
std::u16string Text(UINT id) { return LoadAppString(id).GetString(); }

// The filter text's '|' pairs as the file dialogs take them.
std::u16string Filter()
{
    std::u16string filter = Text(CDlgAudioEditor::kTextFilter);
    for (char16_t& c : filter)
        if (c == u'|')
            c = 0;
    // The dialogs read the filter up to two nulls in a row. This null ends the last entry and the
    // one c_str() supplies ends the list, so "a|b" becomes a, null, b, null, null.
    filter.push_back(0);
    return filter;
}

// An open or save dialog over `file` (MAX_PATH + 1); false when cancelled.
bool AskForFile(HWND owner, bool save, UINT title, const std::u16string& folder, WCHAR* file)
{
    // The structure below keeps bare pointers into these two strings, so both must be locals that
    // live until the dialog has returned.
    const std::u16string filter = Filter();
    const std::u16string caption = Text(title);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    // One less than the array holds, so its last element, zeroed by the caller, stays a
    // terminator.
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = caption.c_str();
    ofn.lpstrDefExt = u"wav";
    ofn.lpstrInitialDir = folder.c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_DONTADDTORECENT | OFN_EXPLORER |
                (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    return (save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn)) != FALSE;
}

std::u16string ChannelText(int channels) { return channels == 1 ? u"Mono" : u"Stereo"; }
} // namespace

// Unpacks a list index into a format: index / 4 picks the rate, index % 4 the kind, in the order
// 8-bit mono, 16-bit mono, 8-bit stereo, 16-bit stereo. Index 6 gives rate 1 and kind 2, which is
// 11025 Hz, 8-bit, stereo.
media::PcmFormat CDlgAudioEditor::CaptureFormat(int index)
{
    const int kind = index % 4;
    return media::PcmFormat{kRates[(index / 4) % 4], kind % 2 == 0 ? 8 : 16, kind < 2 ? 1 : 2};
}

// Gives for example "22050 Hz, 16-bit Mono". The text is both the label in the format list and the
// key SelectFormatOf searches by, so the two stay in step as long as both come from here.
std::u16string CDlgAudioEditor::FormatText(int rate, int bits, int channels)
{
    char text[64];
    std::snprintf(text, sizeof text, "%u Hz, %u-bit ", unsigned(rate), unsigned(bits));
    return win32::Utf8ToUtf16(text) + ChannelText(channels);
}

CDlgAudioEditor::CDlgAudioEditor(CWnd* parent, std::u16string work, std::u16string picture, std::u16string folder)
    : CDialog(IDD, parent), workFile(std::move(work)), pictureName(std::move(picture)), pictureFolder(std::move(folder))
{
}

CDlgAudioEditor::~CDlgAudioEditor()
{
    // The recorder goes before the event handle is closed, because its callback sets that event.
    ReleaseAudio();
    if (notifyEvent)
        CloseHandle(notifyEvent);
}

void CDlgAudioEditor::Enable(int id, bool on)
{
    if (HWND control = ::GetDlgItem(m_hWnd, id))
        ::EnableWindow(control, on);
}

void CDlgAudioEditor::Status(const std::u16string& text) { ::SetDlgItemTextW(m_hWnd, kStatus, text.c_str()); }

DWORD CDlgAudioEditor::GetRecordedBytes() const { return captureFile ? captureFile->GetDataSize() : 0; }

// The bytes of sound that one slider step stands for. It can be 0, so callers test it or raise it
// to 1 before dividing.
DWORD CDlgAudioEditor::Step() const { return StepSize(sound); }

bool CDlgAudioEditor::StartAudio()
{
    // No input at all: nothing to record from (nor, here, a sound system).
    if (media::ListCaptureDevices().empty())
    {
        AfxMessageBox(kTextNoDevice, MB_OK);
        return false;
    }
    // The device list is filled before OnInitDialog asks for the formats.
    FillDevices();
    player = std::make_unique<media::AudioPlayer>();
    return true;
}

// Runs from EndWork and again from the destructor; the tests and resets make the second run do
// nothing. The recorder is stopped and dropped before the file its data is written to.
void CDlgAudioEditor::ReleaseAudio()
{
    if (recorder)
        recorder->Stop();
    recorder.reset();
    captureFile.reset();
    if (player)
        player->Stop();
    player.reset();
}

void CDlgAudioEditor::FillDevices()
{
    const HWND list = ::GetDlgItem(m_hWnd, kDevices);
    // With no selection the control answers -1, which becomes 0. The chosen index is restored
    // after the refill, and if the list has become too short the first device is taken instead.
    const LRESULT chosen = std::max<LRESULT>(0, ::SendMessageW(list, CB_GETCURSEL, 0, 0));
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const media::CaptureDevice& device : media::ListCaptureDevices())
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(device.description.c_str()));
    if (::SendMessageW(list, CB_SETCURSEL, WPARAM(chosen), 0) == CB_ERR)
        ::SendMessageW(list, CB_SETCURSEL, 0, 0);
}

// Lists the formats the current device can record. Unsupported ones are skipped, so a row's place
// in the list is not its format index; the index travels as item data and ApplyChosenFormat reads
// it back from there.
void CDlgAudioEditor::FillFormats()
{
    const HWND list = ::GetDlgItem(m_hWnd, kFormats);
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < kFormatCount; ++i)
    {
        const media::PcmFormat f = CaptureFormat(i);
        formatSupported[i] = media::AudioRecorder::IsFormatSupported(deviceId, f);
        if (!formatSupported[i])
            continue;
        const std::u16string text = FormatText(f.sampleRate, f.bits, f.channels);
        const LRESULT at = ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        ::SendMessageW(list, CB_SETITEMDATA, WPARAM(at), LPARAM(i));
    }
    ::SendMessageW(list, CB_SETCURSEL, 0, 0);
}

// Turns the selected row into captureFormat and builds a new recorder for it. It must run after a
// change of device or format, since a recorder is tied to the device, format and chunk size it was
// made with.
void CDlgAudioEditor::ApplyChosenFormat()
{
    const HWND list = ::GetDlgItem(m_hWnd, kFormats);
    const LRESULT at = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
    // With no row selected the former captureFormat stays in force.
    if (at != CB_ERR)
        captureFormat = int(::SendMessageW(list, CB_GETITEMDATA, WPARAM(at), 0));
    const media::PcmFormat f = CaptureFormat(captureFormat);
    const int bytesPerSecond = f.BytesPerSecond();
    // 8000 bytes a second is under the limit and gives 1024. 44100 Hz, 16-bit stereo makes 176400
    // bytes a second, so 22050, which the next line lowers to 22048 so that a chunk holds whole
    // 4-byte sample frames.
    int chunk = bytesPerSecond > kEighthFrom ? bytesPerSecond / 8 : kSmallChunk;
    chunk -= chunk % std::max(1, f.BlockAlign());
    captureChunk = std::size_t(chunk);
    // The old recorder is destroyed first; a plain assignment would build the new one while the
    // old one still existed.
    recorder.reset();
    // The callback does no more than set the event. Taking the data and writing it is left to
    // WorkLoop, which wakes on that event, so the file and the controls are handled by the
    // dialog's own code.
    recorder = std::make_unique<media::AudioRecorder>(media::AudioRecorderOptions{
        .deviceId = deviceId, .format = f, .chunkBytes = captureChunk, .arrived = [this] { SetEvent(notifyEvent); }});
}

// Selects the list row whose text matches the sound's format, then rebuilds the recorder. When the
// device does not offer that format the first row is taken, and CheckRecordFormat meets the
// difference once a recording is to be combined with the sound.
void CDlgAudioEditor::SelectFormatOf(const WaveFormat& format)
{
    const std::u16string wanted = FormatText(int(format.samplesPerSec), format.bitsPerSample, format.channels);
    const HWND list = ::GetDlgItem(m_hWnd, kFormats);
    LRESULT at = ::SendMessageW(list, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(wanted.c_str()));
    ::SendMessageW(list, CB_SETCURSEL, at == CB_ERR ? 0 : WPARAM(at), 0);
    ApplyChosenFormat();
}

// Reads the working file into `sound`. On failure `sound` is emptied, so times and lengths do not
// come from an earlier sound, and `loaded` holds back the commands that need one.
bool CDlgAudioEditor::LoadWorkFile()
{
    loaded = !workFile.empty() && LoadSound(workFile, sound);
    if (!loaded)
        sound = AnnotationSound();
    return loaded;
}

std::u16string CDlgAudioEditor::MakeWorkFileName() const
{
    // A name of its own in the temporary folder: a file of the picture's
    // name there (another picture's, another program's) is never written over.
    return media::MakeTemporarySoundFile();
}

BOOL CDlgAudioEditor::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Created before ApplyChosenFormat makes the recorder that signals it. It resets itself after
    // a wait; several arrivals may merge into one wake, which loses nothing because TakeCaptured
    // takes as many whole chunks as are there.
    notifyEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!StartAudio())
    {
        AfxMessageBox(kTextNoAudio, MB_OK | MB_ICONERROR);
        // Leaving here skips the timer at the end of this method, so WorkLoop is not started for a
        // dialog that is closing.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    {
        // Asking the input about every format can take a moment.
        const HCURSOR before = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        FillFormats();
        ::SetCursor(before);
    }
    if (::SendMessageW(::GetDlgItem(m_hWnd, kFormats), CB_GETCOUNT, 0, 0) <= 0)
    {
        AfxMessageBox(kTextNoFormat, MB_OK | MB_ICONERROR);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    ApplyChosenFormat();
    sliderEnd = std::make_unique<CMyMacSliderCtrl>();
    sliderStart = std::make_unique<CMyMacSliderCtrl>();
    sliderPos = std::make_unique<CMyMacSliderCtrl>();
    sliderEnd->SubclassDlgItem(kEndSlider, this);
    sliderStart->SubclassDlgItem(kStartSlider, this);
    sliderPos->SubclassDlgItem(kPositionSlider, this);
    sliderPos->SetRange(0, kSliderLast, TRUE);
    sliderPos->SetPos(0);
    sliderPos->SetSelection(0, kSliderLast);
    sliderPos->SetTicFreq(kTickEvery);
    sliderStart->SetRange(0, kSliderLast, TRUE);
    sliderStart->SetPos(0);
    sliderEnd->SetRange(0, kSliderLast, TRUE);
    // With the start at 0 and the end at the last step, the range covers the whole sound until a
    // slider is moved.
    sliderEnd->SetPos(kSliderLast);
    ::SendDlgItemMessageW(m_hWnd, kProgress, PBM_SETRANGE, 0, MAKELPARAM(0, kSliderLast));
    ::SendDlgItemMessageW(m_hWnd, kProgress, PBM_SETSTEP, 1, 0);
    ::SendDlgItemMessageW(m_hWnd, kProgress, PBM_SETPOS, 0, 0);
    ::CheckDlgButton(m_hWnd, kReplace, BST_CHECKED);
    Enable(kCrop, false);
    Enable(kDelete, false);
    const std::u16string caption = Text(kTextCaption) + u" " + pictureName;
    ::SetWindowTextW(m_hWnd, caption.c_str());

    if (workFile.empty() || ::GetFileAttributesW(workFile.c_str()) == INVALID_FILE_ATTRIBUTES)
    {
        // Without a file there is nothing to play or extend, but recording stays possible:
        // StartRecording makes a file name when this one is empty.
        workFile.clear();
        for (int id : {kPlay, kStop, kAppend, kInsert, kPositionSlider, kSaveAs})
            Enable(id, false);
    }
    else
    {
        BYTE header[16] = {};
        WaveFormat format;
        if (ReadWaveFormat(workFile, header) == 0)
        {
            // The header fields are little-endian words: the format tag at byte 0, the bits per
            // sample at byte 14. Bytes 0x10 0x00 there make 16.
            format.formatTag = WORD(header[0] | header[1] << 8);
            format.bitsPerSample = WORD(header[14] | header[15] << 8);
        }
        const bool pcm = format.formatTag == WaveFormat::kPcm;
        // Plain PCM must have 8 or 16 bits, any other format 4 bits. A 24-bit PCM note is
        // therefore refused here, before anything tries to load it.
        if ((pcm && format.bitsPerSample != 8 && format.bitsPerSample != 16) || (!pcm && format.bitsPerSample != 4))
        {
            AfxMessageBox(kTextUnsupported, MB_OK);
            ReleaseAudio();
            EndDialog(IDCANCEL);
            return TRUE;
        }
        if (!pcm)
        {
            // The compressed note decoded into a working file of its own.
            const std::u16string decoded = MakeWorkingCopy(workFile);
            // When decoding yields no file, the compressed one stays the working file and
            // LoadWorkFile decides whether it can be read.
            if (!decoded.empty())
            {
                ::DeleteFileW(workFile.c_str());
                workFile = decoded;
                // Remembered so that OnOK can offer to compress the sound again.
                sourceCompressed = true;
            }
        }
        if (LoadWorkFile())
        {
            SelectFormatOf(sound.format);
            ShowTime(0);
            Status(pictureName);
            ButtonsIdle();
        }
        else
            Status(Text(kTextNotLoaded));
        Enable(kAppend, loaded);
    }
    ::SetTimer(m_hWnd, kWorkTimer, kWorkTimerMs, nullptr);
    return TRUE;
}

// Shows "position / length" and returns whether both read the same. WorkLoop takes that as the end
// of the sound and moves the position slider to its last step.
bool CDlgAudioEditor::ShowTime(DWORD position)
{
    // At least 1, because an emptied sound may have a rate of 0 and would divide by zero.
    const int rate = std::max<int>(1, int(sound.format.avgBytesPerSec));
    double at = double(position) / rate, length = double(sound.Length()) / rate;
    // Less than a tenth of a second from the end counts as the end: 4.93 of 5.00 seconds shows 5.0
    // on both sides.
    if (length - at < 0.1)
        at = length;
    const auto text = [](double seconds) {
        const int whole = int(seconds);
        // Rounds to tenths but never carries into the seconds: 65.32 seconds gives "01:05.3",
        // while 7.96 would reach 10 tenths and is held at 9, giving "00:07.9".
        const int tenths = std::min(9, int((seconds - whole + 0.05) * 10));
        char out[32];
        std::snprintf(out, sizeof out, "%02d:%02d.%d", whole / 60, whole % 60, tenths);
        return std::string(out);
    };
    const std::string a = text(at), b = text(length);
    ::SetDlgItemTextW(m_hWnd, kTime, win32::Utf8ToUtf16(a + " / " + b).c_str());
    return a == b;
}

// Sets the buttons for a sound at rest. Play follows `loaded`, so this has to come after
// LoadWorkFile, not before it.
void CDlgAudioEditor::ButtonsIdle()
{
    Enable(kStop, false);
    Enable(kRecord, true);
    Enable(kPlay, loaded);
    Enable(kOpen, true);
    ::SetDlgItemTextW(m_hWnd, kPlay, Text(kTextPlay).c_str());
}

void CDlgAudioEditor::ButtonsPlaying()
{
    Enable(kStop, true);
    Enable(kPlay, true);
    ::SetDlgItemTextW(m_hWnd, kPlay, Text(kTextPause).c_str());
    Enable(kRecord, false);
    Enable(kOpen, false);
}

// The place in the sound, in bytes. While nothing plays it is playStart; while playing, the
// player's elapsed milliseconds are converted to bytes and added to playStart, which must
// therefore hold the place the last Play began at.
DWORD CDlgAudioEditor::PlayedBytes() const
{
    if (!player || !player->IsPlaying())
        return playStart;
    // The product needs 64 bits: at 176400 bytes a second it passes the 32-bit range after about
    // 24 seconds.
    const std::uint64_t bytes = std::uint64_t(player->GetPosition()) * sound.format.avgBytesPerSec / 1000;
    const DWORD align = std::max<DWORD>(1, sound.format.blockAlign);
    // Cut down to a whole sample frame, then limited to the sound's length. With 44100 bytes a
    // second and 2-byte frames, 15 ms gives 661 bytes and so 660.
    return std::min<DWORD>(sound.Length(), playStart + DWORD(bytes / align * align));
}

// One button for play, pause and resume. A fresh start takes its place from a slider; a resume
// uses playStart, which PlayedBytes filled at the pause or OnPositionMoved changed since.
void CDlgAudioEditor::OnPlay()
{
    if (!loaded || !player)
        return;
    if (player->IsPlaying())
    {
        // Pause: the place kept.
        playStart = PlayedBytes();
        // The place is read before this call, as PlayedBytes returns the old playStart once the
        // player has stopped.
        player->Stop();
        // Tells WorkLoop that the silence is a pause; otherwise it would take the sound as
        // finished and disable Stop.
        paused = true;
        ::SetDlgItemTextW(m_hWnd, kPlay, Text(kTextPlay).c_str());
        return;
    }
    if (!paused)
    {
        int value = useRange ? sliderStart->GetPos() : sliderPos->GetPos();
        if (useRange)
            sliderPos->SetPos(value);
        // A slider left at the very end starts over from the beginning instead of playing nothing.
        if (value == kSliderLast)
            value = 0;
        playStart = SliderOffset(sound, value);
    }
    // The player takes milliseconds: byte 88200 at 44100 bytes a second is 2000.
    const DWORD startMs = DWORD(std::uint64_t(playStart) * 1000 / std::max<DWORD>(1, sound.format.avgBytesPerSec));
    if (player->Play(workFile, startMs))
    {
        paused = false;
        ButtonsPlaying();
    }
}

void CDlgAudioEditor::OnStopPlaying()
{
    if (player)
        player->Stop();
    // With the pause cleared, the next Play reads its place from a slider again.
    paused = false;
    playStart = 0;
    sliderPos->SetPos(0);
    ShowTime(0);
    ButtonsIdle();
}

// Makes a copy of the chosen file the working file, so the edits do not touch the chosen file.
// Returns 0 when it is loaded, -1 otherwise.
int CDlgAudioEditor::OpenSoundFile(const std::u16string& chosen)
{
    const std::u16string copy = MakeWorkingCopy(chosen);
    if (player)
        player->Stop();
    paused = false;
    playStart = 0;
    Enable(kPlay, false);
    Enable(kStop, false);
    Status(u"");
    if (copy.empty())
    {
        Status(Text(kTextNotLoaded));
        return -1;
    }
    // The former working file is deleted once the new copy exists and the player has stopped; a
    // failed copy returns above and leaves that file in place.
    if (!workFile.empty())
        ::DeleteFileW(workFile.c_str());
    workFile = copy;
    if (!LoadWorkFile())
    {
        Status(Text(kTextNotLoaded));
        return -1;
    }
    ShowTime(0);
    Status(pictureName.empty() ? NameOf(chosen) : pictureName + u" (" + NameOf(chosen) + u")");
    ButtonsIdle();
    LastOpenFolder() = FolderOf(chosen);
    return 0;
}

void CDlgAudioEditor::OnOpen()
{
    sliderPos->SetPos(0);
    // The start folder is the last one used, else the picture's, else the sounds folder. A picture
    // folder with "Temp" in its path is passed over as well.
    std::u16string folder = LastOpenFolder();
    if (folder.empty())
        folder = pictureFolder.empty() || pictureFolder.find(u"Temp") != std::u16string::npos ? kSoundsFolder
                                                                                               : pictureFolder;
    WCHAR file[MAX_PATH + 1] = {};
    if (AskForFile(m_hWnd, /*save=*/false, kTextOpenTitle, folder, file) && OpenSoundFile(file) == 0)
    {
        for (int id : {kPlay, kAppend, kInsert, kPositionSlider, kSaveAs})
            Enable(id, true);
        SelectFormatOf(sound.format);
    }
    modified = true;
}

// Writes `sound` to a path, asking for one when it is empty. Returns 0 on success, -2 when the
// dialog was cancelled, -3 when no sound is loaded, else the code of the writing function.
// OnSaveAs relies on -2 to tell a cancel from the rest.
int CDlgAudioEditor::SaveSound(const std::u16string& path, long start, long end, bool deleteRange)
{
    std::u16string target = path;
    if (target.empty())
    {
        WCHAR file[MAX_PATH + 1] = {};
        const std::u16string folder = LastSaveFolder().empty() ? kSoundsFolder : LastSaveFolder();
        if (!AskForFile(m_hWnd, /*save=*/true, kTextSaveTitle, folder, file))
            return -2;
        target = file;
        LastSaveFolder() = FolderOf(target);
    }
    if (!loaded)
        return -3;
    // The leading :: is needed: without it the name would find this member instead of the free
    // function that writes the file.
    const int result = ::SaveSound(target, sound, start, end, deleteRange);
    if (result != 0)
    {
        Status(Text(kTextNotLoaded));
        return result;
    }
    Status(NameOf(target));
    Enable(kRecord, true);
    return 0;
}

void CDlgAudioEditor::OnSaveAs()
{
    if (!loaded)
        return;
    if (SaveSound(u"", 0, 0, false) != -2 && !recording)
    {
        modified = true;
        sliderPos->SetPos(0);
    }
}

void CDlgAudioEditor::OnCropOrDelete(bool crop)
{
    if (!loaded)
        return;
    const int a = useRange ? sliderStart->GetPos() : 0, b = useRange ? sliderEnd->GetPos() : 0;
    // The edit runs on a copy, so a refused one leaves `sound` as it was. Without a range both
    // places are 0 and it is left to the edit function to answer.
    AnnotationSound edited = sound;
    const int result = crop ? CropRange(edited, a, b) : DeleteRange(edited, a, b);
    if (result != kEdited)
    {
        // A refusal code doubles as the string id of its message.
        AfxMessageBox(UINT(result), MB_OK);
        return;
    }
    sound = edited;
    // The player reads the working file, not `sound`, so the edit has to be written there to be
    // heard.
    if (::SaveSound(workFile, sound, 0, 0, false) != 0)
    {
        Status(Text(kTextNotLoaded));
        return;
    }
    if (recording)
        return;
    modified = true;
    LoadWorkFile();
    sliderPos->SetPos(0);
    // After a crop the kept part is the whole sound, so the range is opened to both ends. After a
    // delete the start slider joins the end slider.
    if (crop)
    {
        sliderStart->SetPos(0);
        sliderEnd->SetPos(kSliderLast);
    }
    else
        sliderStart->SetPos(sliderEnd->GetPos());
    ShowTime(0);
}

// Decides whether a recording in the chosen format may be combined with the loaded sound. The
// sample width must agree, and 24 and 32 bits are refused since capture offers 8 and 16. A
// different rate or channel count is put to the user: No goes on with it, Yes selects the sound's
// format and returns false, so Record has to be pressed again.
bool CDlgAudioEditor::CheckRecordFormat()
{
    const media::PcmFormat capture = CaptureFormat(captureFormat);
    const int bits = sound.format.bitsPerSample;
    if (bits == 24 || bits == 32)
    {
        AfxMessageBox(kTextWideSamples, MB_OK);
        return false;
    }
    if (bits == 16 && capture.bits == 8)
    {
        AfxMessageBox(kTextNeed16, MB_OK);
        return false;
    }
    if (bits == 8 && capture.bits == 16)
    {
        AfxMessageBox(kTextNeed8, MB_OK);
        return false;
    }
    if (int(sound.format.samplesPerSec) != capture.sampleRate || sound.format.channels != capture.channels)
    {
        const auto format = [](UINT id, std::initializer_list<std::u16string> parts) {
            // %u and %s in their order.
            std::u16string text = Text(id), out;
            auto part = parts.begin();
            // "%u Hz, %s" with the parts 22050 and Mono gives "22050 Hz, Mono". Placeholders
            // beyond the last part are copied as they stand.
            for (size_t i = 0; i < text.size(); ++i)
                if (text[i] == u'%' && i + 1 < text.size() && (text[i + 1] == u'u' || text[i + 1] == u's') &&
                    part != parts.end())
                {
                    out += *part++;
                    ++i;
                }
                else
                    out += text[i];
            return out;
        };
        const std::u16string rate = win32::Utf8ToUtf16(std::to_string(sound.format.samplesPerSec));
        const std::u16string captureRate = win32::Utf8ToUtf16(std::to_string(capture.sampleRate));
        const std::u16string question =
            format(kTextOtherFormat, {rate, ChannelText(sound.format.channels), captureRate, ChannelText(capture.channels)}) +
            format(kTextOtherFormatChoice, {rate, ChannelText(sound.format.channels)});
        if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES)
        {
            SelectFormatOf(sound.format);
            ::SetFocus(::GetDlgItem(m_hWnd, kFormats));
            return false;
        }
    }
    return true;
}

// Checks the format, opens the working file for writing, then starts the recorder. The old sound
// survives in `sound` while its file is overwritten, and StopRecording combines the two from
// there. Replace skips the format check because nothing is combined.
void CDlgAudioEditor::StartRecording()
{
    if (recordMode != kReplace && loaded && !CheckRecordFormat())
    {
        ::CheckDlgButton(m_hWnd, kRecord, BST_UNCHECKED);
        return;
    }
    Enable(kRecord, false);
    if (workFile.empty())
        workFile = MakeWorkFileName();
    // The player must let go of the working file before it is opened for writing.
    if (player)
        player->Stop();
    const media::PcmFormat f = CaptureFormat(captureFormat);
    WaveFormat format;
    format.channels = WORD(f.channels);
    format.samplesPerSec = DWORD(f.sampleRate);
    format.bitsPerSample = WORD(f.bits);
    format.blockAlign = WORD(f.BlockAlign());
    format.avgBytesPerSec = DWORD(f.BytesPerSecond());
    captureFile = std::make_unique<CWaveFileStream>();
    if (FAILED(captureFile->Open(workFile, &format, CWaveFileStream::kWrite)))
    {
        captureFile.reset();
        Status(Text(kTextNoCaptureFile));
        AfxMessageBox(kTextCannotWrite, MB_OK);
        EndWork(IDCANCEL);
        return;
    }
    Status(NameOf(workFile));
    // Started after the file is open, so the first captured bytes have somewhere to go.
    if (!recorder || !recorder->Start())
    {
        AfxMessageBox(kTextCaptureFailed, MB_OK | MB_ICONERROR);
        captureFile.reset();
        // The result is not IDOK, so EditAudioAnnotation returns FALSE.
        EndWork(3);
        return;
    }
    recording = true;
    // The device and format lists are locked because a choice there would replace the running
    // recorder. Record is enabled again below, as it now stops the recording.
    for (int id : {kDevices, kFormats, kOpen, kPlay})
        Enable(id, false);
    Enable(kRecord, true);
    ::SetFocus(m_hWnd);
}

// Moves captured bytes from the recorder to the file. During recording whole chunks are taken: of
// 5000 bytes with a chunk of 1378, 4134 go out and 866 wait. With `all`, whatever makes whole
// sample frames is taken, so 866 bytes of 4-byte frames give 864.
void CDlgAudioEditor::TakeCaptured(bool all)
{
    if (!recorder || !captureFile)
        return;
    std::size_t count = recorder->Available();
    if (!all)
        count -= count % std::max<std::size_t>(1, captureChunk);
    else
        count -= count % std::size_t(std::max(1, CaptureFormat(captureFormat).BlockAlign()));
    if (!count)
        return;
    std::vector<std::uint8_t> bytes;
    recorder->Take(bytes, count);
    DWORD written = 0;
    captureFile->Write(DWORD(bytes.size()), bytes.data(), &written);
    NoteFrameJournal(u"audio editor recording " + win32::Utf8ToUtf16(std::to_string(captureFile->GetDataSize())));
}

// Ends the capture, reads the working file back as a clip and combines it with the old sound in
// memory as recordMode says. The result is saved over the clip and loaded again. With Replace, or
// with no earlier sound, the clip itself becomes the sound.
void CDlgAudioEditor::StopRecording()
{
    for (int id : {kDevices, kFormats, kOpen, kPlay})
        Enable(id, true);
    // Stopped first and drained second, so no bytes can arrive after the last take.
    recorder->Stop();
    TakeCaptured(/*all=*/true);
    const DWORD recordedBytes = captureFile ? captureFile->GetDataSize() : 0;
    if (captureFile)
        captureFile->Close();
    // The file must be closed before LoadSound below opens the same path.
    captureFile.reset();
    recording = false;
    NoteFrameJournal(u"audio editor recorded " + win32::Utf8ToUtf16(std::to_string(recordedBytes)));
    AnnotationSound clip;
    const bool haveClip = LoadSound(workFile, clip);
    DWORD insertAt = 0;
    if (loaded && haveClip && recordMode != kReplace)
    {
        AnnotationSound out;
        int result = kEdited;
        switch (recordMode)
        {
        case kAppend:
            result = AppendRecording(sound, clip, out);
            if (result != kEdited)
                AfxMessageBox(kTextAppendFailed, MB_OK);
            break;
        case kInsert:
            insertAt = useRange ? SliderOffset(sound, sliderStart->GetPos()) : 0;
            result = InsertRecording(sound, clip, insertAt, out);
            if (result == kInsertAtEnd)
                AfxMessageBox(UINT(kInsertAtEnd), MB_OK);
            else if (result != kEdited)
                AfxMessageBox(kTextInsertFailed, MB_OK);
            break;
        default:
            // Mix and overwrite share this branch and differ in the last argument. `result` stays
            // kEdited, so the outcome is saved.
            out = sound;
            MixRecording(out, clip, useRange, SliderOffset(sound, sliderStart->GetPos()),
                         SliderOffset(sound, sliderEnd->GetPos()), /*overwrite=*/recordMode == kOverwrite);
            break;
        }
        // A refused edit leaves the recording alone in the working file.
        if (result == kEdited)
        {
            sound = out;
            ::SaveSound(workFile, sound, 0, 0, false);
        }
    }
    ::SendDlgItemMessageW(m_hWnd, kProgress, PBM_SETPOS, 0, 0);
    sliderPos->SetPos(0);
    modified = true;
    LoadWorkFile();
    // The sound is longer now, so the same byte lies at a smaller slider value: if a step grew
    // from 1000 to 2000 bytes, byte 50000 moves from 50 to 25.
    if (recordMode == kInsert && loaded)
        sliderStart->SetPos(int(insertAt / std::max<DWORD>(1, Step())));
    ShowTime(0);
    ButtonsIdle();
    for (int id : {kPositionSlider, kAppend, kInsert, kSaveAs})
        Enable(id, loaded);
}

void CDlgAudioEditor::OnRecord()
{
    if (recording)
    {
        StopRecording();
        ::CheckDlgButton(m_hWnd, kRecord, BST_UNCHECKED);
    }
    else
        StartRecording();
}

// Makes five check buttons act as one choice. Clearing the current one returns early and leaves
// recordMode unchanged, so a mode stays in force even with no button checked.
void CDlgAudioEditor::OnRecordMode(int id)
{
    if (::IsDlgButtonChecked(m_hWnd, id) != BST_CHECKED)
        return;
    for (int other : {kAppend, kMix, kInsert, kOverwrite, kReplace})
        if (other != id)
            ::CheckDlgButton(m_hWnd, other, BST_UNCHECKED);
    recordMode = id;
}

// Follows the position slider. While playing, the sound restarts at the new place; when paused or
// stopped, playStart is changed, and a resume after a pause continues from there.
void CDlgAudioEditor::OnPositionMoved()
{
    if (!loaded)
        return;
    const DWORD at = SliderOffset(sound, sliderPos->GetPos());
    if (player && player->IsPlaying())
    {
        // Set before Play, because PlayedBytes adds the player's elapsed time to it.
        playStart = at;
        player->Play(workFile, DWORD(std::uint64_t(at) * 1000 / std::max<DWORD>(1, sound.format.avgBytesPerSec)));
    }
    else
        playStart = at;
    ShowTime(at);
}

// The dialog's working loop, run from within the timer message. A pass waits for captured data,
// input or a timeout, then stores data, moves the slider, empties the message queue and restores
// the buttons when playback has ended. It runs until EndWork sets endLoop, the window is gone or
// the program quits.
void CDlgAudioEditor::WorkLoop()
{
    loopRunning = true;
    endLoop = false;
    bool quit = false;
    int quitCode = 0;
    while (!endLoop && !quit)
    {
        const bool playing = player && player->IsPlaying();
        // While playing the slider moves by steps: the wait is one step's time.
        DWORD wait = kWaitMs;
        // A step of 1000 bytes at 8000 bytes a second waits 125 ms, if kWaitMs allows that much.
        // The floor of 20 ms keeps short sounds from spinning the loop; kWaitMs must not be below
        // it.
        if (playing && sound.format.avgBytesPerSec)
            wait = std::clamp<DWORD>(DWORD(std::uint64_t(Step()) * 1000 / sound.format.avgBytesPerSec), 20, kWaitMs);
        const DWORD woke = MsgWaitForMultipleObjects(1, &notifyEvent, FALSE, wait, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0 && recording)
        {
            // The message returns the place before the step. The bar shows that data is arriving,
            // not how much, and goes back to 0 once it has passed the wrap.
            const int progress = int(::SendDlgItemMessageW(m_hWnd, kProgress, PBM_STEPIT, 0, 0));
            if (progress > kProgressWrap)
                ::SendDlgItemMessageW(m_hWnd, kProgress, PBM_SETPOS, 0, 0);
            TakeCaptured(/*all=*/false);
        }
        if (playing && Step())
        {
            const DWORD at = PlayedBytes();
            // The slider runs one step ahead: byte 2500 with steps of 1000 gives 2 + 1 = 3. The
            // limit keeps it on the scale.
            sliderPos->SetPos(std::min<int>(kSliderLast, int(at / Step()) + 1));
            if (ShowTime(at))
                sliderPos->SetPos(kSliderLast);
            // Playback of a range ends where the position meets the end slider. A range whose end
            // lies before its start is ignored and the sound plays on.
            if (useRange && sliderPos->GetPos() >= sliderEnd->GetPos() && sliderEnd->GetPos() >= sliderStart->GetPos())
            {
                player->Stop();
                ::SetDlgItemTextW(m_hWnd, kPlay, Text(kTextPlay).c_str());
            }
        }
        MSG msg;
        // The queue is emptied completely, because the wait above wakes for new input and not for
        // messages that were already seen.
        while (!quit && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
            {
                quit = true;
                quitCode = int(msg.wParam);
                break;
            }
            if (!::IsDialogMessageW(m_hWnd, &msg))
            {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        // Stop still enabled with nothing playing and no pause means that playback ran out or
        // reached the range's end.
        if (m_hWnd && ::IsWindowEnabled(::GetDlgItem(m_hWnd, kStop)) && player && !player->IsPlaying() && !paused)
            ButtonsIdle();
        // A message handled above may have destroyed the window.
        if (!m_hWnd)
            break;
    }
    // Peeking removed the quit message from the queue, so it is posted again below with its code.
    loopRunning = false;
    // The program is ending: its own loop hears of it too.
    if (quit)
        PostQuitMessage(quitCode);
}

// The common way out of the dialog. Setting endLoop matters as much as EndDialog: WorkLoop runs
// inside a message handler of the modal loop, so DoModal cannot return before WorkLoop does.
void CDlgAudioEditor::EndWork(int result)
{
    ReleaseAudio();
    if (m_hWnd)
        ::KillTimer(m_hWnd, kWorkTimer);
    endLoop = true;
    EndDialog(result);
}

// Finishes a running recording, asks whether to save, then deletes the working file and closes.
// Cancel at the question keeps the dialog open, though a recording has been stopped by then.
// Without a picture name the user is asked for a file.
void CDlgAudioEditor::OnOK()
{
    if (recording)
    {
        StopRecording();
        ::CheckDlgButton(m_hWnd, kRecord, BST_UNCHECKED);
    }
    if (modified)
    {
        const int answer = AfxMessageBox(kTextSaveQuestion, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES && loaded)
        {
            if (pictureName.empty())
                SaveSound(u"", 0, 0, false);
            else
            {
                // Folder "/pics" and picture "photo.jpg" give "/pics/photo.wav".
                const std::u16string target =
                    (pictureFolder.empty() ? std::u16string() : pictureFolder + u"/") + WithWavExtension(pictureName);
                if (sourceCompressed && AfxMessageBox(kTextCompressAgain, MB_YESNO | MB_ICONQUESTION) == IDYES)
                {
                    // Our own 4-bit encoder in place of the conversion library: the
                    // working file encoded into the picture's sound file.
                    if (::SaveSound(workFile, sound, 0, 0, false) != 0 || wavConvert16bitTo4bit(workFile, target) != 0)
                        Status(Text(kTextNotLoaded));
                }
                else
                    SaveSound(target, 0, 0, false);
                // No format of ours holds a sound inside the picture: the file stays beside it.
            }
        }
    }
    // Deleted after the saving above, since the compressing branch reads from it.
    if (!workFile.empty())
        ::DeleteFileW(workFile.c_str());
    EndWork(IDOK);
}

// Leaves without a question. A running recording is stopped without its last bytes being taken,
// and EditAudioAnnotation deletes the working file.
void CDlgAudioEditor::OnCancel()
{
    if (recording && recorder)
    {
        recorder->Stop();
        recording = false;
    }
    EndWork(IDCANCEL);
}

LRESULT CDlgAudioEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_TIMER:
        // Fires once: the timer is killed and WorkLoop starts, now that the dialog is up. This
        // handler does not return until the loop ends, and loopRunning keeps a second loop from
        // starting inside it.
        if (wParam == kWorkTimer)
        {
            ::KillTimer(m_hWnd, kWorkTimer);
            if (!::IsWindowVisible(m_hWnd))
                ::ShowWindow(m_hWnd, SW_SHOW);
            if (!loopRunning)
                WorkLoop();
            return 0;
        }
        break;
    case WM_HSCROLL:
        // The start and end sliders need no action here; their places are read when a command uses
        // them. The null test covers messages that come before OnInitDialog has made the slider.
        if (sliderPos && reinterpret_cast<HWND>(lParam) == sliderPos->GetSafeHwnd())
            OnPositionMoved();
        return 0;
    case WM_SETCURSOR:
        if (recording)
        {
            ::SetCursor(::LoadCursorW(nullptr, IDC_CROSS));
            return TRUE;
        }
        break;
    case WM_COMMAND:
    {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (code == CBN_SELENDOK && id == kFormats)
        {
            ApplyChosenFormat();
            return 0;
        }
        if (code == CBN_SELENDOK && id == kDevices)
        {
            const LRESULT at = ::SendDlgItemMessageW(m_hWnd, kDevices, CB_GETCURSEL, 0, 0);
            // The row number is applied to a freshly read device list, which may have changed
            // since the box was filled, hence the bounds test.
            const std::vector<media::CaptureDevice> devices = media::ListCaptureDevices();
            if (at >= 0 && size_t(at) < devices.size() && !devices[size_t(at)].id.empty())
            {
                // Set before the calls below, as FillFormats and the new recorder both use it. The
                // loaded sound's format is preferred if the new device offers it.
                deviceId = devices[size_t(at)].id;
                FillFormats();
                if (loaded)
                    SelectFormatOf(sound.format);
                else
                    ApplyChosenFormat();
            }
            return 0;
        }
        if (code != BN_CLICKED)
            break;
        switch (id)
        {
        case kSaveAs: OnSaveAs(); return 0;
        case kRecord: OnRecord(); return 0;
        case kPlay: OnPlay(); return 0;
        case kStop: OnStopPlaying(); return 0;
        case kOpen: OnOpen(); return 0;
        case kUseRange:
            // Crop and delete work on the range between the sliders, so they are enabled together
            // with it.
            useRange = ::IsDlgButtonChecked(m_hWnd, kUseRange) == BST_CHECKED;
            Enable(kCrop, useRange);
            Enable(kDelete, useRange);
            return 0;
        case kCrop: OnCropOrDelete(/*crop=*/true); return 0;
        case kDelete: OnCropOrDelete(/*crop=*/false); return 0;
        case kAppend:
        case kMix:
        case kInsert:
        case kOverwrite:
        case kReplace: OnRecordMode(id); return 0;
        // Other buttons, OK and Cancel among them, go on to the base class, which calls OnOK and
        // OnCancel.
        default: break;
        }
        break;
    }
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// Runs the editor for a picture's note, or with a null entry for a sound without a picture. TRUE
// means the dialog was closed with OK, not that a sound was saved: answering No to the save
// question gives TRUE as well.
BOOL EditAudioAnnotation(const DirEntryRefCountPtr& entry, const std::u16string& tempPath, CWnd* parent)
{
    std::u16string work, picture, folder;
    if (!entry.IsNull())
    {
        const CWideString path = entry->GetPath(/*followShortcut=*/FALSE);
        const std::u16string full = path.GetText() ? std::u16string(path.GetText()) : std::u16string();
        picture = NameOf(full);
        folder = FolderOf(full);
        CAsset* asset = entry->GetAsset();
        // The dialog gets a working file when the asset has sound and exporting it succeeds;
        // otherwise it starts empty.
        if (asset && (asset->HasAudio(/*skip=*/false, /*force=*/false) || asset->HasAudioFile(nullptr)) &&
            !tempPath.empty() && asset->SaveAudioAnnotation(tempPath.c_str()))
            work = tempPath;
    }
    INT_PTR result = IDCANCEL;
    std::u16string left;
    {
        CDlgAudioEditor dialog(parent, work, picture, folder);
        result = dialog.DoModal();
        // Read back because the working file may no longer be tempPath: decoding, opening a file
        // or a first recording each give it another name.
        left = dialog.GetWorkFile();
    }
    // The dialog is destroyed by now and has released its audio. The two names may be equal or
    // already deleted; a failed delete is ignored.
    for (const std::u16string& file : {left, tempPath})
        if (!file.empty())
            ::DeleteFileW(file.c_str());
    return result == IDOK;
}
