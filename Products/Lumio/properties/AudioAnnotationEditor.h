// The audio annotation editor (dialog 241, `CDlgAudioEditor`): records,
// plays and trims a picture's spoken note. It records from an input of
// Platform/media (a device, or the test source), plays through the media
// player, crops or deletes the range the two lower sliders mark, appends,
// inserts, mixes or overwrites a new recording, opens other WAV files and
// saves copies; on OK it writes the sound beside the picture as the
// picture's name with ".wav" (no picture format here takes a sound inside
// it, so the file stays beside the picture).
//
//     EditAudioAnnotation(entry, media::MakeTemporarySoundFile(), frame);
//
// The sound being edited is the working file (the picture's annotation
// copied there at the start, a recording, or a copy of an opened file); it is
// deleted when the dialog ends. A file the user saves with Save As is his:
// never the working file, never deleted. While the dialog runs, its work
// loop (inside the one WM_TIMER 6) waits for the recorder's chunks and the
// messages together (MsgWaitForMultipleObjects).
//
// User-interface thread.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/mfc/Dialog.h"
#include "Products/Lumio/properties/AudioAnnotationEdits.h"

#include <memory>
#include <string>

namespace media
{
class AudioPlayer;
class AudioRecorder;
struct PcmFormat;
} // namespace media
class CMyMacSliderCtrl;

class CDlgAudioEditor : public CDialog
{
public:
    enum
    {
        IDD = 241
    };
    // Controls.
    static constexpr int kDevices = 3874, kFormats = 3877, kStatus = 3876, kTime = 3873, kPlay = 3879, kStop = 3880,
                         kOpen = 3867, kSaveAs = 3875, kRecord = 4085, kCrop = 4087, kDelete = 4088, kProgress = 3887,
                         kEndSlider = 3869, kStartSlider = 3868, kPositionSlider = 3878, kUseRange = 3870,
                         kAppend = 3872, kMix = 3871, kInsert = 4086, kOverwrite = 3885, kReplace = 3886;
    // Texts.
    static constexpr UINT kTextNoFormat = 1265, kTextFilter = 1266, kTextNoAudio = 1267, kTextCaption = 1268,
                          kTextPause = 1269, kTextSaveTitle = 1270, kTextNoCaptureFile = 1271, kTextOpenTitle = 1272,
                          kTextNotLoaded = 1274, kTextCaptureFailed = 1275, kTextSaveQuestion = 1276,
                          kTextPlay = 1277, kTextWideSamples = 1278, kTextNeed16 = 1279, kTextNeed8 = 1280,
                          kTextOtherFormat = 1281, kTextOtherFormatChoice = 1282, kTextNoDevice = 1283,
                          kTextUnsupported = 1284, kTextCompressAgain = 1285, kTextCannotWrite = 1296,
                          kTextAppendFailed = 1297, kTextInsertFailed = 1298;
    // The work loop's timer and its first wait.
    static constexpr UINT_PTR kWorkTimer = 6;
    static constexpr UINT kWorkTimerMs = 50, kWaitMs = 500;
    // The sixteen capture formats: rates by index / 4, bits and channels by index % 4.
    static constexpr int kFormatCount = 16;
    static media::PcmFormat CaptureFormat(int index);
    static std::u16string FormatText(int rate, int bits, int channels);

    CDlgAudioEditor(CWnd* parent, std::u16string workFile, std::u16string pictureName, std::u16string pictureFolder);
    ~CDlgAudioEditor() override;

    const std::u16string& GetWorkFile() const { return workFile; }
    const AnnotationSound& GetSound() const { return sound; }
    bool HasSound() const { return loaded; }
    bool IsRecording() const { return recording; }
    bool IsModified() const { return modified; }
    int GetCaptureFormatIndex() const { return captureFormat; }
    // The bytes of the recording in progress written so far.
    DWORD GetRecordedBytes() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool StartAudio();
    void ReleaseAudio();
    void FillDevices();
    void FillFormats();
    void SelectFormatOf(const WaveFormat& format);
    void ApplyChosenFormat();
    bool LoadWorkFile();
    std::u16string MakeWorkFileName() const;
    void WorkLoop();
    void TakeCaptured(bool all);
    bool ShowTime(DWORD position);
    void ButtonsIdle();
    void ButtonsPlaying();
    void OnPlay();
    void OnStopPlaying();
    void OnOpen();
    int OpenSoundFile(const std::u16string& chosen);
    int SaveSound(const std::u16string& path, long start, long end, bool deleteRange);
    void OnSaveAs();
    void OnCropOrDelete(bool crop);
    void OnRecord();
    void StartRecording();
    void StopRecording();
    bool CheckRecordFormat();
    void OnRecordMode(int id);
    void OnPositionMoved();
    void EndWork(int result);
    void Enable(int id, bool on);
    DWORD Step() const;
    DWORD PlayedBytes() const;
    void Status(const std::u16string& text);

    std::unique_ptr<CMyMacSliderCtrl> sliderEnd, sliderStart, sliderPos;
    std::unique_ptr<media::AudioPlayer> player;
    std::unique_ptr<media::AudioRecorder> recorder;
    std::unique_ptr<CWaveFileStream> captureFile;
    std::u16string workFile, pictureName, pictureFolder, deviceId;
    AnnotationSound sound;
    bool loaded = false;
    bool useRange = false, modified = false, recording = false, paused = false, sourceCompressed = false;
    bool loopRunning = false, endLoop = false;
    int captureFormat = 0;
    DWORD playStart = 0; // byte offset the player started from
    HANDLE notifyEvent = nullptr;
    bool formatSupported[kFormatCount] = {};
    std::size_t captureChunk = 0;
    int recordMode = kReplace;
};

// Opens the editor on the entry's picture (its sound copied into `tempPath`
// first, when it has one); the working file is deleted afterwards. TRUE when
// the user confirmed.
BOOL EditAudioAnnotation(const DirEntryRefCountPtr& entry, const std::u16string& tempPath, CWnd* parent);
