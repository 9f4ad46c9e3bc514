// The calendar pane's views and date steps, and the focused picture's sound.
#include "Products/Lumio/browser/BrowserCalendarAudioCommands.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Platform/media/AudioPlayer.h"
#include "Platform/media/SoundFile.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/browse/FolderListView.h"
#include "Products/Lumio/browse/calendar/CalendarBaseCtrl.h"
#include "Products/Lumio/browse/calendar/CalendarView.h"
#include "Products/Lumio/browser/BrowserFrame.h"

#include <unistd.h>

namespace browsercalendaraudio
{
using C = CBrowserCalendarAudioCommands;

// The calendar's view of each view command.
int ModeOf(UINT id)
{
    // The answer -1 marks an id that is no view command. OnCmdMsg and RunCalendarCommand both test
    // for zero or more, so a view's mode number must not be negative.
    switch (id)
    {
    case C::ID_CALENDAR_EVENTS_VIEW: return CCalendarView::kModeEvents;
    case C::ID_CALENDAR_YEAR_VIEW: return CCalendarView::kModeYear;
    case C::ID_CALENDAR_MONTH_VIEW: return CCalendarView::kModeMonth;
    case C::ID_CALENDAR_DAY_VIEW: return CCalendarView::kModeDay;
    case C::ID_CALENDAR_MONTHEXPANDED_VIEW: return CCalendarView::kModeExpandedMonth;
    default: return -1;
    }
}

bool IsAudioCommand(UINT id)
{
    return id == C::ID_IMAGEAUDIO_TOGGLE || id == C::ID_IMAGEAUDIO_PLAY || id == C::ID_IMAGEAUDIO_STOP ||
           id == C::ID_IMAGEAUDIO_DELETE;
}

// The sound in the file, else a sound file beside it.
bool HasAnnotation(const DirEntryRefCountPtr& entry)
{
    CAsset* asset = entry.IsNull() ? nullptr : entry->GetAsset();
    return asset && (asset->HasAudio(/*skip=*/false, /*force=*/false) || asset->HasAudioFile(nullptr));
}
} // namespace browsercalendaraudio

namespace bca = browsercalendaraudio;

CBrowserCalendarAudioCommands::CBrowserCalendarAudioCommands(const BrowserCalendarAudioCommandsOptions& options)
    : frame(*options.frame), next(options.next)
{
}

CBrowserCalendarAudioCommands::~CBrowserCalendarAudioCommands()
{
    // The player goes before its file is unlinked, and while the other members still exist, since
    // its finished callback points back to this object.
    player.reset();
    if (!soundFile.empty())
        ::unlink(win32::Utf16ToUtf8(soundFile).c_str());
}

CCalendarView* CBrowserCalendarAudioCommands::Calendar() const
{
    // Gives null when the pane is missing, is of another class or has no window yet, so callers
    // need only one test.
    auto* bar = dynamic_cast<CCalendarBar*>(frame.GetPane(CBrowserFrame::kCalendar));
    CCalendarView* view = bar ? bar->GetView() : nullptr;
    return view && view->GetSafeHwnd() ? view : nullptr;
}

BOOL CBrowserCalendarAudioCommands::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo)
{
    const bool calendar = bca::ModeOf(id) >= 0 || id == ID_CAL_MOVETO_PREV_DATE || id == ID_CAL_MOVETO_NEXT_DATE;
    const bool mine = calendar || bca::IsAudioCommand(id);
    // A call with handlerInfo set, or with a code other than these two, goes to next even for the
    // ids handled here.
    if (!mine || handlerInfo || (code != CN_COMMAND && code != int(CN_UPDATE_COMMAND_UI)))
        return next && next->OnCmdMsg(id, code, extra, handlerInfo);
    if (code == int(CN_UPDATE_COMMAND_UI))
    {
        auto* ui = static_cast<CCmdUI*>(extra);
        // The calendar's commands have no state of their own here.
        if (!ui || calendar)
            return calendar ? (next && next->OnCmdMsg(id, code, extra, handlerInfo)) : TRUE;
        const bool feature = IsFeatureAvailable(kAudioFeature) != 0;
        switch (id)
        {
        // While something plays, the toggle stays enabled even when the focus has moved to a
        // picture without a sound; PlayAudio then simply stops the player.
        case ID_IMAGEAUDIO_TOGGLE: ui->Enable(feature && (IsPlaying() || bca::HasAnnotation(FocusedEntry()))); break;
        case ID_IMAGEAUDIO_PLAY: ui->Enable(feature && bca::HasAnnotation(FocusedEntry())); break;
        case ID_IMAGEAUDIO_STOP: ui->Enable(feature && IsPlaying()); break;
        default: ui->Enable(feature && bca::HasAnnotation(FocusedEntry())); break;
        }
        return TRUE;
    }
    // From here on the answer is TRUE, even when the calendar pane is missing or the audio feature
    // is off and nothing is done.
    if (calendar)
        RunCalendarCommand(id);
    else if (IsFeatureAvailable(kAudioFeature))
        switch (id)
        {
        case ID_IMAGEAUDIO_TOGGLE: PlayAudio(kAudioToggle); break;
        case ID_IMAGEAUDIO_PLAY: PlayAudio(kAudioPlay); break;
        case ID_IMAGEAUDIO_STOP: PlayAudio(kAudioStop); break;
        // Only the delete command can arrive here, as IsAudioCommand let in just four ids and
        // three are named above.
        default: DeleteAudio(); break;
        }
    return TRUE;
}

void CBrowserCalendarAudioCommands::RunCalendarCommand(UINT id)
{
    CCalendarView* view = Calendar();
    if (!view)
        return;
    if (const int mode = bca::ModeOf(id); mode >= 0)
    {
        view->SetMode(mode);
        return;
    }
    // The steps belong to the date views; the events list has none.
    if (CCalendarBaseCtrl* shown = view->GetDateView(view->GetMode()); shown && shown->GetSafeHwnd())
        shown->RunCommand(id);
}

// ---- the sound ------------------------------------------------------------------------------

DirEntryRefCountPtr CBrowserCalendarAudioCommands::FocusedEntry() const
{
    return frame.ActiveListFocus();
}

bool CBrowserCalendarAudioCommands::IsPlaying() const { return player && player->IsPlaying(); }

void CBrowserCalendarAudioCommands::Redraw(LONG entryId) const
{
    // Zero is the value playingId has while nothing plays, so there is no item to draw.
    if (entryId == 0)
        return;
    if (auto* view = dynamic_cast<CFolderListView*>(frame.GetFolderView()))
        view->GetController().RefreshItemById(entryId);
}

// Stops what is playing and, unless that was all that was asked, plays the focused picture's
// sound. FALSE means that a sound was wanted and could not be started.
BOOL CBrowserCalendarAudioCommands::PlayAudio(int mode)
{
    const DirEntryRefCountPtr entry = FocusedEntry();
    if (!bca::HasAnnotation(entry))
    {
        // Without a sound in focus any mode only stops the player. Only kAudioPlay counts that as
        // a failure.
        if (player)
            player->Stop();
        return mode != kAudioPlay;
    }
    const std::u16string path = EntryPathText(entry);
    // Worked out before Stop, because the end of the sound clears playingPath. A toggle on the
    // picture that is playing stops it; with A playing and B focused, the toggle stops A and goes
    // on to play B. Paths are compared without regard to letter case.
    const bool stopOnly =
        mode == kAudioStop || (mode == kAudioToggle && IsPlaying() && _wcsicmp(playingPath.c_str(), path.c_str()) == 0);
    if (player)
        player->Stop(); // the one playing is drawn again as it ends
    if (stopOnly)
        return TRUE;
    // One temporary file serves every sound this object plays. It is made at the first need,
    // written again for the next sound once the player has been stopped, and removed by the
    // destructor.
    if (soundFile.empty())
        soundFile = media::MakeTemporarySoundFile();
    CAsset* asset = entry->GetAsset();
    if (soundFile.empty() || !asset || !asset->SaveAudioAnnotation(soundFile.c_str()))
        return FALSE;
    // Made at the first play and kept. The callback holds this, so the object must stay at its
    // address as long as the player exists.
    if (!player)
        player = std::make_unique<media::AudioPlayer>(media::AudioPlayerOptions{.finished = [this](int) {
            OnFinished();
        }});
    if (!player->Play(soundFile))
        return FALSE;
    // Noted only once Play has succeeded, so a sound that fails to start is not taken for the one
    // playing by a later toggle.
    playingPath = path;
    playingId = entry->GetUniqueID();
    Redraw(playingId);
    NoteFrameJournal(u"browser audio plays " + path);
    return TRUE;
}

void CBrowserCalendarAudioCommands::OnFinished()
{
    // The id is put aside because the fields are cleared before the redraw; the item is then drawn
    // with nothing noted as playing.
    const LONG ended = playingId;
    NoteFrameJournal(u"browser audio ends " + playingPath);
    playingId = 0;
    playingPath.clear();
    Redraw(ended);
}

void CBrowserCalendarAudioCommands::DeleteAudio()
{
    const DirEntryRefCountPtr entry = FocusedEntry();
    CAsset* asset = entry.IsNull() ? nullptr : entry->GetAsset();
    if (!bca::HasAnnotation(entry) || !asset)
        return;
    if (MessageBoxW(frame.GetSafeHwnd(), LoadAppString(kTextDeleteAudio).GetString(),
                    LoadAppString(kCaptionAudio).GetString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Stops the player whichever picture's sound it is playing, and only after the user has said
    // Yes.
    if (player)
        player->Stop();
    // A sound file beside the picture: its entry, told as gone once it went.
    CWideString companion;
    // The entry is looked up before the deletion, while the file still exists to be found by its
    // path.
    DirEntryRefCountPtr companionEntry;
    if (asset->HasAudioFile(&companion) && companion.GetText())
        if (CDataManager* data = entry->GetDataManager())
            companionEntry = data->GetDirEntry(companion.GetText());
    asset->DeleteAudioAnnotation();
    // If the attributes can still be read, the file is still there and no deletion is broadcast.
    if (!companionEntry.IsNull() && GetFileAttributesW(companion.GetText()) == INVALID_FILE_ATTRIBUTES)
        if (CLumioApp* app = GetLumioApp())
        {
            CDirRefTable gone;
            gone.Add(companionEntry);
            app->BroadcastEntriesDeleted(gone);
        }
    // The entry's audio state is refreshed before the redraw, so that the item is not drawn from
    // the old one.
    entry->RefreshHasAudio();
    Redraw(entry->GetUniqueID());
}
