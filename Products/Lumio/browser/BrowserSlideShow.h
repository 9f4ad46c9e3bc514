// The browser's slide show (CREATE_SLIDESHOW, 2042): the selection, the
// listed entries and the image basket's become slides for the file source
// the settings choose for that kind of selection, and the presenter plays
// them full screen over the browser's monitor. The browser keeps the
// presenter until its next show or its own end. The settings command
// (CREATE_SLIDESHOW_CONFIGURE, 2201) always opens the settings dialog
// first; 2042 opens it on its file-source page when the settings ask for
// the kind of selection at hand.
//
// The steps every slide-show command shares (the viewer's too) are here:
// the presenter probed, the fallback presenter's warning, the monitor, the
// gamma and the captions' formats.
//
// User-interface thread only.
#pragma once

#include "Common/items/MetadataUtility.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <string>

class CBrowserFrame;
class COptions;
class CSlideShow;
class CSlideShowOptions;

namespace browser_slideshow
{
constexpr unsigned kSlideShowCommand = 2042;         // "CREATE_SLIDESHOW"
constexpr unsigned kSlideShowSettingsCommand = 2201; // "CREATE_SLIDESHOW_CONFIGURE"
constexpr unsigned kScreenSaverCommand = 2049;       // "CREATE_NIMBO"
// The feature switch of the screen-saver creator.
constexpr int kScreenSaverFeature = 12;
// The browsers' notice before a show (update type 47).
constexpr int kUpdateBeforeSlideShow = 47;
// The settings' section of the browser's and viewer's shows.
inline constexpr const char16_t* kSettingsSection = u"SlideShow";
// Texts: no presenter at all (728), presenter libraries missing (1478 with
// caption 32).
constexpr unsigned kTextNoPresenter = 728;
constexpr unsigned kTextNotSupported = 1478;
constexpr unsigned kCaptionSlideShow = 32;
// The warning before a show on the fallback presenter (with its "do not show
// again" box), its caption and the system's warning icon.
constexpr unsigned kTextFallbackWarning = 21682;
constexpr unsigned kCaptionFallbackWarning = 651;
constexpr unsigned kWarningIcon = 32515;
// The same warning before the screen-saver creator.
constexpr unsigned kTextScreenSaverFallbackWarning = 21684;

// Starts a show from what the browser holds; with `settingsFirst` (2201)
// the settings dialog always opens first and the show starts on its OK.
// False when none started.
bool StartSlideShow(CBrowserFrame& browser, bool settingsFirst = false);
// The screen-saver creator (2049) over the browser, after the fallback
// presenter's warning where no Direct3D device can be made.
void CreateScreenSaver(CBrowserFrame& browser);

// ---- shared by the slide-show commands ----

// The program's settings key the shows' settings live under.
std::u16string ProgramKey();
// A Direct3D presenter, or the fallback one where its device cannot be made.
std::unique_ptr<CSlideShow> MakePresenter(bool& direct3D);
// A message box of the program's texts (caption 0: none).
void Tell(HWND owner, unsigned text, unsigned caption, unsigned icon);
// Before a show on the fallback presenter: its warning, unless the settings
// turned it off, whose "do not show again" box turns it off.
void WarnOfFallback(HWND owner, CSlideShowOptions& settings, unsigned text = kTextFallbackWarning);

// The monitor, gamma and caption formats of a show started from `frame`.
struct ShowSurroundings
{
    ShowSurroundings() = default;
    ShowSurroundings(const ShowSurroundings&) = delete;
    ShowSurroundings& operator=(const ShowSurroundings&) = delete;
    // Points at the two formats below.
    MetadataExpansion expansion;
    CString dateFormat, timeFormat;
};
// The presenter on the monitor holding most of `frame` (the primary one
// when none), with the display options' gamma (1.0 unless gamma is on);
// the browser options' output date and time formats into `into`.
void PlaceShow(CSlideShow& presenter, HWND frame, COptions* options, ShowSurroundings& into);
// Only the caption formats.
void TakeFormats(COptions* options, ShowSurroundings& into);
} // namespace browser_slideshow
