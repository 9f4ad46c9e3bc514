// The browser's slide show (CREATE_SLIDESHOW, 2042): the selection, the
// listed entries and the image basket's become slides for the file source
// the settings choose for that kind of selection, and the presenter plays
// them full screen over the browser's monitor. The browser keeps the
// presenter until its next show or its own end.
//
// User-interface thread only.
#pragma once

class CBrowserFrame;

namespace browser_slideshow
{
constexpr unsigned kSlideShowCommand = 2042;         // "CREATE_SLIDESHOW"
constexpr unsigned kSlideShowSettingsCommand = 2201; // "CREATE_SLIDESHOW_CONFIGURE"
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

// Starts a show from what the browser holds; false when none started.
bool StartSlideShow(CBrowserFrame& browser);
} // namespace browser_slideshow
