// The browse mode's calendar and sound commands.
//
// Calendar: the calendar pane's views (12216 the events list, 2146 the
// year, 2147 the month, 2148 the day, 1112 the expanded month) and the step
// of the shown view to the previous or next date with pictures (2378, 2379:
// from its selected unit, else from what it shows; nothing in the events
// list). Each does nothing while the frame has no calendar view (the pane
// never shown).
//
// Sound (feature 20): the focused picture's audio annotation (the sound in
// its file, else the sound file beside it) copied into the frame's own
// temporary ".wav" file and played from there (2491), stopped (2189), or
// played and stopped in turn (2171: stopped when it is the one playing);
// deleted after the question (2191: a companion sound file that went is told
// to every frame as deleted). The entry playing is drawn again in the list as
// it starts and ends. The focused entry is the active list's: the image
// basket's while it has the focus, else the file list's.
//
// The frame asks these before its view commands; what they do not handle
// goes to `next`. User-interface thread only.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/mfc/CmdTarget.h"

#include <memory>
#include <string>

class CBrowserFrame;
class CCalendarView;
namespace media
{
class AudioPlayer;
}

struct BrowserCalendarAudioCommandsOptions
{
    CBrowserFrame* frame = nullptr;
    CCmdTarget* next = nullptr;
};

class CBrowserCalendarAudioCommands : public CCmdTarget
{
public:
    enum : UINT
    {
        ID_CALENDAR_EVENTS_VIEW = 12216,
        ID_CALENDAR_YEAR_VIEW = 2146,
        ID_CALENDAR_MONTH_VIEW = 2147,
        ID_CALENDAR_DAY_VIEW = 2148,
        ID_CALENDAR_MONTHEXPANDED_VIEW = 1112,
        ID_CAL_MOVETO_PREV_DATE = 2378,
        ID_CAL_MOVETO_NEXT_DATE = 2379,
        ID_IMAGEAUDIO_TOGGLE = 2171,
        ID_IMAGEAUDIO_PLAY = 2491,
        ID_IMAGEAUDIO_STOP = 2189,
        ID_IMAGEAUDIO_DELETE = 2191,
    };
    static constexpr int kAudioFeature = 20;
    // PlayAudio's modes.
    enum : int
    {
        kAudioStop = 0,
        kAudioPlay = 1,
        kAudioToggle = -1,
    };
    // The delete question and its caption.
    static constexpr UINT kTextDeleteAudio = 1299;
    static constexpr UINT kCaptionAudio = 596;

    explicit CBrowserCalendarAudioCommands(const BrowserCalendarAudioCommandsOptions& options);
    ~CBrowserCalendarAudioCommands() override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // The focused entry's annotation played, stopped or toggled; without one
    // whatever plays stops. TRUE when it plays (or stopped as asked).
    BOOL PlayAudio(int mode);
    // 2191: the focused entry's annotation deleted after Yes.
    void DeleteAudio();
    bool IsPlaying() const;
    // The entry whose annotation plays (0: none) and its path.
    LONG GetPlayingEntryId() const { return playingId; }
    const std::u16string& GetPlayingPath() const { return playingPath; }
    // The frame's own sound file every annotation is played from.
    const std::u16string& GetSoundFile() const { return soundFile; }

private:
    CCalendarView* Calendar() const;
    void RunCalendarCommand(UINT id);
    DirEntryRefCountPtr FocusedEntry() const;
    void Redraw(LONG entryId) const;
    void OnFinished();

    CBrowserFrame& frame;
    CCmdTarget* next;
    std::unique_ptr<media::AudioPlayer> player;
    std::u16string soundFile;
    std::u16string playingPath;
    LONG playingId = 0;
};
