// CViewerFrame: the viewer frame's own work, which the program grows on the
// shell's Viewer through its view maker (InstallViewerFrame): the picture
// (an ImageView fitted to the area above the strip, never enlarged, the
// file developed with its catalog entry's settings where its own decoder
// does not open it) over the film strip pane (CViewerThumbnailListWrapper,
// every picture of the viewer's list, filter mode 0). A camera file shows
// its embedded preview while the display options say so; a picture that
// cannot be decoded is named so in the area, with the decoder's reason.
//
// Moving through the list goes through ShowItem: the keys of accelerator
// table 552 (Page Down and Space the next picture, Page Up and Backspace the
// previous one, Home the first, End the last, Escape back to the browser),
// the arrows while the picture fits (they scroll a larger one), the wheel
// (with Ctrl it zooms), the pane's previous and next parts
// (commands 1993 and 1992 to the viewer's window) and picks in the strip;
// the strip follows the picture shown. The pane's toggle collapses the
// strip to its caption.
//
// It is the strip's viewer (IStripViewer) and its develop settings
// (IStripDevelop) over the catalog's develop-settings store: the entries'
// settings texts are read, cleared and merged item by item (a preset's or
// the clipboard's items over the stored ones). The viewer has no develop
// mode yet, so it never refuses to leave its file and has no develop page
// (settings applied to the shown picture go to its store); stored
// originals, the groups a copy takes and the full parameter record come
// with the develop subsystem.
//
// It lives on the user-interface thread, as long as its viewer window.
#pragma once

#include "Products/Lumio/batch/raw/DevelopPresetMenu.h"
#include "Products/Lumio/edit/engine/DevelopSettingsExchange.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/browse/PlugInView.h"
#include "Products/Lumio/browse/ViewerThumbnailListWrapper.h"
#include "Products/Lumio/browser/Rotate.h"
#include "Products/Lumio/viewer/BackgroundDecoder.h"
#include "Products/Lumio/viewer/CaptionSettings.h"
#include "Products/Lumio/viewer/ImageCache.h"
#include "Products/Lumio/viewer/PictureLoader.h"
#include "Products/Lumio/viewer/ViewerEditHistory.h"
#include "Products/Lumio/viewer/ViewerFolderSync.h"
#include "Products/Lumio/viewer/ViewerNavigation.h"
#include "Products/Lumio/viewer/ViewerZoom.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDataManager;
class CSlideShow;
namespace media
{
class AudioPlayer;
}
namespace win32
{
class MountWatch;
}
namespace viewer
{
class CViewerHost;
}
class CEditMgr;
class CDevelopPage;
class CEditPanel;
class CViewTabManager;
class CHistogramBar;
class CLumioDockingControlBar;
class CPreviewWnd;
class CMagnifyBar;
class CPageView;
class CViewModeToolbar;
class CSurveyBar;
class CLumioMenuAndModeBar;
class CLumioStatusBar;
class Image;
class ImageView;

class CViewerFrame : public IViewerView, public IStripViewer, public IStripDevelop
{
public:
    static constexpr UINT kPictureId = 1100;
    static constexpr UINT kPaneId = 1101;
    static constexpr UINT kPlugInViewId = 1102;
    // The pane's height when its strip is collapsed: its caption only.
    static constexpr int kCollapsedPaneHeight = CViewerThumbnailListWrapper::kCaptionHeight;
    // The clipboard format of a copied develop-settings text (UTF-16, ending in 0).
    static constexpr const WCHAR* kClipboardFormat = kDevelopSettingsFormatName;
    // The viewer's keyboard shortcuts.
    static constexpr UINT kAccelerators = 552;
    // Its commands.
    static constexpr UINT kNextImage = 1992;       // NEXTIMAGE
    static constexpr UINT kPreviousImage = 1993;   // PREVIMAGE
    static constexpr UINT kViewFirst = 2234;       // VIEWER_VIEW_FIRST
    static constexpr UINT kViewLast = 2236;        // VIEWER_VIEW_LAST
    static constexpr UINT kFileBrowser = 2240;     // VIEWER_FILE_BROWSER
    static constexpr UINT kFileClose = 2255;       // VIEWER_FILE_CLOSE
    static constexpr UINT kZoomIn = 2238;          // VIEWER_ZOOM_IN
    static constexpr UINT kZoomOut = 2239;         // VIEWER_ZOOM_OUT
    static constexpr UINT kZoomFit = 2253;         // VIEWER_ZOOM_AUTO
    static constexpr UINT kZoomActualSize = 2254;  // VIEWER_ZOOM_100
    static constexpr UINT kZoomLock = 2277;        // VIEWER_ZOOM_LOCK
    static constexpr UINT kZoomWidth = 2300;       // VIEWER_ZOOM_WIDTH
    static constexpr UINT kZoomHeight = 2301;      // VIEWER_ZOOM_HEIGHT
    static constexpr UINT kFullScreen = 2242;      // VIEWER_VIEW_FULLSCREEN
    // A scroll step, in pixels.
    static constexpr int kLeastScrollStep = 1, kMostScrollStep = 1000;
    // A held arrow scrolls a tenth of the window per this many ms, whatever
    // the rate of the idle time that moves it.
    static constexpr int kScrollStepPeriod = 50;
    // The interval the first step after a pause counts with, in ms.
    static constexpr int kFirstScrollInterval = 2;
    static constexpr UINT kQuitViewing = 2326;     // VIEWER_QUITVIEWING
    static constexpr UINT kFileOpen = 2258;        // VIEWER_FILE_OPEN
    static constexpr UINT kZoomToSelection = 2338; // VIEWER_ZOOM_TO_SELECTION
    static constexpr UINT kZoomTo = 2302;          // VIEWER_ZOOM_TO
    static constexpr UINT kPageFirst = 2248;       // VIEWER_VIEW_PAGEFIRST
    static constexpr UINT kPageNext = 2249;        // VIEWER_VIEW_PAGENEXT
    static constexpr UINT kPagePrevious = 2250;    // VIEWER_VIEW_PAGEPREV
    static constexpr UINT kPageLast = 2251;        // VIEWER_VIEW_PAGELAST
    // "You are viewing in full screen. Press F11 or the middle mouse button to leave it.",
    // shown over the picture the first time a viewer of the process goes full screen.
    static constexpr UINT kTextFullScreenHint = 22069;
    static constexpr UINT kFullScreenHintMs = 2000;
    static constexpr UINT kReload = 2237;          // VIEWER_VIEW_RELOAD
    static constexpr UINT kScrollTool = 2371;      // VIEWER_SCROLL_MODE
    static constexpr UINT kSelectTool = 2372;      // VIEWER_SELECT_MODE
    static constexpr UINT kZoomTool = 2373;        // VIEWER_ZOOM_MODE
    // "ViewTool": the mouse tool.
    static constexpr int kToolScroll = 0, kToolSelect = 1, kToolZoom = 2;
    // The largest zoom a selection is shown at.
    static constexpr double kMostSelectionZoom = 100.0;
    static constexpr UINT kEditPaste = 2273;       // VIEWER_EDIT_PASTE
    // "No file could be shown." after a drop.
    static constexpr UINT kTextDropShowsNothing = 656;
    // "ViewerDropTargetMode": 1 a drop replaces the list, else it goes after the entry on show.
    static constexpr int kDropReplaces = 1;
    // A full-resolution decode's progress, sent to the frame's window
    // (wParam, lParam of the step); the answer is the navigation flag: non-zero stops the decode.
    static constexpr UINT kDecodeProgress = 0x4BD;
    // A left button pressed during that decode, sent with its wParam and
    // point; non-zero stops the decode.
    static constexpr UINT kButtonDuringDecode = 0x80C1;
    // The background decoder's start for a camera raw shown from its
    // preview: its develop settings, 24 bits, developed quickly (0x142).
    static constexpr UINT kRawDevelopStart =
        viewer::kBackgroundDevelopSettings | viewer::kBackground24Bits | viewer::kBackgroundMode2;

    CViewerFrame(Viewer& viewer, HWND parent);
    ~CViewerFrame() override;
    CViewerFrame(const CViewerFrame&) = delete;
    CViewerFrame& operator=(const CViewerFrame&) = delete;

    // ---- IViewerView ----
    void ShowFiles(const std::vector<std::u16string>& files, int current) override;
    void MoveTo(const RECT& area) override;
    bool OnCommand(UINT id) override;
    bool TranslateKeys(MSG* msg) override;
    bool OnMouseWheel(WPARAM wParam) override;
    // A held arrow scrolls the picture while the queue is empty: one step
    // (ScrollStep with the tick count) each time; true while an arrow is held.
    bool OnIdle() override;
    // The strip's thumbnails of changed entries made again from their files
    // (the picture shown is read again by whoever changed it).
    void EntriesChanged(const CDirRefTable& entries) override;
    // One step of that scrolling at tick `now` (ms): each axis moves by its
    // window step (a tenth of the client, Shift /16, Ctrl x4) times the
    // running average of the intervals between steps over kScrollStepPeriod,
    // 1 to 1000 pixels; nothing held, the average starts again.
    void ScrollStep(DWORD now);
    // The arrows held while the picture scrolls (VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN).
    bool IsScrollKeyHeld(int vk) const;
    int GetScrollTickAverage() const { return scrollTickAverage; }
    // The request's entries (each file's picture folder with kOpenViewAll,
    // sorted by name, the file appended when the folder's pictures leave
    // it out) replace the list, join its end, or go before or after the
    // entry on show; the wanted one is shown.
    bool OpenFiles(const std::vector<std::u16string>& paths, int wanted, int mode, int flags,
                   std::vector<std::u16string>& shown, int& at) override;
    // Files dropped on the viewer (WM_DROPFILES).
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    int GetCurrentIndex() const { return current; }
    const CDirRefTable& GetEntries() const { return entries; }
    ImageView* GetPictureView() const { return picture; }
    // Scrolls the picture to a position of its zoomed view (clamped to its range).
    void ScrollPictureTo(int x, int y);
    // The picture's window (centred in the area) and the area above the strip.
    HWND GetPictureWindow() const;
    HWND GetPictureArea() const { return pictureHost ? pictureHost->GetSafeHwnd() : nullptr; }
    CViewerThumbnailListWrapper* GetPane() const { return pane.get(); }
    // The picture's zoom (1.0: its own size).
    double GetZoom() const;
    viewer::ZoomMode GetZoomMode() const { return zoomMode; }
    bool IsUserZoomed() const { return userZoomed; }
    void SetUserZoomed(bool on) { userZoomed = on; }
    // The zoom everywhere it shows; the picture centred.
    void SetZoom(double factor);
    // The fit of the zoom mode in force.
    void ApplyZoomMode();
    // The zoom; the picture point in the middle of its window stays there.
    void SetZoomKeepingCentre(double zoom);
    // Full screen: no caption or frame, the strip hidden, the whole monitor;
    // back: the placement from before and the strip.
    void SetFullScreen(bool on);
    bool IsFullScreen() const;
    // The mouse tool of the picture ("ViewTool": kToolScroll, kToolSelect, kToolZoom).
    void SetMouseTool(int tool);
    int GetMouseTool() const { return mouseTool; }
    // The picture's selection fills the area (at most kMostSelectionZoom,
    // two decimals), its centre in the middle.
    void ZoomToSelection();
    // The zoom-to dialog: a fit, or the zoom typed (1 to 10000 %), with or
    // without the zoom lock.
    void ZoomTo();
    // A page of the picture on show (a file of several pages): its pixels
    // of the page left go, the page is decoded and shown at the top left.
    // False without such a picture, for a page outside it or the page on show.
    bool ShowPage(int page);
    int GetShownPage() const;
    // A picture of several pages that are pages (a TIFF), not the frames of
    // an animation; read under the lock the view's decode thread opens and
    // steps its picture under.
    bool HasDocumentPages(Image* image) const;
    // The hint over the picture in full screen (kTextFullScreenHint); null when none shows.
    HWND GetFullScreenHint() const { return fullScreenHint; }
    // Whether a dialog of the frame runs modally.
    bool IsModalDialogUp() const { return modalDialogUp; }
    // The zoom tool's click at a client point of the picture's window: one
    // step in, the picture point under it in the middle.
    void ZoomInAtPoint(int x, int y);
    // What the area says of a picture that cannot be shown; empty while one is.
    std::u16string GetFailureText() const;

    // The picture on show decoded again at its full size, synchronously,
    // into a new picture of its file that takes its place (the reduced one
    // stays on show when the decode fails or is broken off by a page key).
    struct FullResolutionRequest
    {
        bool highBitDepth = false;       // 16 bits a sample kept
        bool applyDevelopSettings = false; // the entry's stored settings go along
        int decoderOption = 0;           // 0 stops a background decode started with kBackgroundDecoderFlag8
    };
    // True when the picture is (now) decoded at full size, or a background
    // decode of it at full size has ended and its picture is on show.
    bool LoadFullResolution(const FullResolutionRequest& request);
    // The progress callback of that decode: 1 goes on, 0 stops (the frame
    // answered kDecodeProgress non-zero; a key-down of Page Up, Page Down,
    // Left, Right or numeric pad 4 or 6 waits in the window's queue; a
    // left button pressed meanwhile was answered non-zero).
    static int AbortTest(HWND window, WPARAM wParam, LPARAM lParam);
    // Whether the picture on show stands in for the full one: a camera
    // raw's preview or a quick develop.
    bool ShowsReducedRaw();
    const viewer::BackgroundDecoder& GetBackgroundDecoder() const { return background; }

    // ---- the slide show (src/ViewerSlideShow.cpp) ----
    // The frame pages through its list by itself: after "ViewerSSFlipDelay"
    // ms (timer kFlipTimer on the viewer's window) the next entry of the
    // sequence ("ViewerSSSequenceMode": forward, reverse, random) shows, the
    // pages of a document first; "ViewerSSWrap" off, it ends at the end of
    // the sequence. With "ViewerAutoFlipReady" a flip that comes due while
    // the picture read ahead still decodes waits for the loader's report,
    // and the delay counts from the moment a picture is complete. Any other
    // way of moving through the list ends it, as an emptied list does.
    static constexpr UINT_PTR kFlipTimer = 100;
    static constexpr UINT kStopResume = 2243;        // VIEWER_TOOLS_STOPRESUME
    static constexpr UINT kSlideShowNext = 2269;     // VIEWER_VIEW_SSNEXT
    static constexpr UINT kSlideShowPrevious = 2271; // VIEWER_VIEW_SSPREV
    static constexpr UINT kSlideShowPause = 2353;    // VIEWER_SS_PAUSE
    static constexpr UINT kSlideShowPlay = 2354;     // VIEWER_SS_PLAY
    // The image flipper's settings (CImageFlipperDlg); confirmed, the frame flips with them.
    static constexpr UINT kImageFlipper = 2357;      // VIEWER_IMAGEFLIPPER
    // Screen capture (CScreenCaptureDlg), feature 13.
    static constexpr UINT kScreenCapture = 2396;     // TOOLS_SCREENCAPTURE
    static constexpr int kScreenCaptureFeature = 13;
    // "ViewerSSSequenceMode" and the frame's sequence kinds (the navigation directions 0-3).
    static constexpr int kSequenceForward = 0, kSequenceReverse = 1, kSequenceRandom = 2,
                         kSequenceRandomBackward = 3;
    // "ViewerSSAuto": an open request of more than one entry starts the slide show.
    static constexpr int kSlideShowOnOpen = 2;
    // The full-screen slide-show player on the list (src/ViewerSlideShowPlayer.cpp):
    // 2276 starts it at once, 21858 after its settings dialog (on OK). The
    // frame keeps the presenter until its next show or its own end.
    static constexpr UINT kSlideShowPlayer = 2276;         // VIEWER_TOOLS_SLIDESHOW
    static constexpr UINT kSlideShowPlayerSettings = 21858;
    bool StartSlideShowPlayer(bool withSettings);
    // Nothing happens on an empty list.
    void StartSlideShow() override;
    void StopSlideShow();
    bool IsSlideShowRunning() const { return slideShowRunning; }
    bool IsFlipWaiting() const { return flipWaiting; }
    bool IsSlideShowPaused() const { return slideShowPaused; }
    int GetSequenceKind() const { return sequenceKind; }
    // The picture on show is complete and the frame has done what follows
    // (the read ahead started, the flip timer armed).
    bool IsShownPictureComplete() const { return shownComplete; }
    // The loader's hook after each decode step of the pictures read ahead next (tests hold them there).
    void SetLoaderStepHook(std::function<void(HANDLE cancel)> hook) { loader.SetAfterStep(std::move(hook)); }

    // ---- the status bar and the menu bar (src/ViewerStatusText.cpp) ----
    // Twelve panes: the position and page, the title (the full path with
    // "ViewerShowFullPath" or while P is held), the file's size, the
    // picture's size and kind, the date ("StatusbarDateType"), the camera
    // summary, the zoom ("*" locked), the load time, the name, two task
    // panes and a stretching one. The date, the camera summary and the name
    // are read 300 ms after a picture completed (timer 104), not on every
    // update. A pane's width is its text's and the name pane gives way first
    // when the bar is too narrow, then the panes left of it in turn.
    static constexpr UINT kStatusBarId = 0xE801;   // AFX_IDW_STATUS_BAR
    static constexpr UINT kMenuBarId = 405;
    // The least size of the viewer's window.
    static constexpr int kLeastWidth = 700, kLeastHeight = 500;
    static constexpr UINT kViewerMenu = 552;       // the menu bar's menu
    static constexpr UINT kViewStatusBar = 2247;   // VIEWER_VIEW_STATUSBAR
    // The bottom bar (CViewModeToolbar) above the status bar: its buttons
    // run the viewer's commands, its slider zooms (and follows the zoom);
    // 2252 shows and hides it ("ViewerShowToolbar"; in full screen it only
    // shows for now).
    static constexpr UINT kViewToolbar = 2252;     // VIEWER_VIEW_TOOLBAR
    CViewModeToolbar* GetToolbar() const { return toolbar.get(); }
    bool ToolbarShown() const;
    static constexpr UINT kTagShown = 12210;       // the tagged mark of the entry on show
    enum StatusPane : int
    {
        kPanePosition = 0, // 2341
        kPaneTitle,        // 2342
        kPaneSize,         // 2343
        kPaneInfo,         // 2344
        kPaneDate,         // 2345
        kPaneCamera,       // 2346
        kPaneZoom,         // 2347
        kPaneLoadTime,     // 2348
        kPaneName,         // a separator, 1010 while it shows the engine's icon
        kPaneImport,       // 1028 when used
        kPaneTasks,        // 1010 when used
        kPaneStretch,      // 1000
        kStatusPaneCount
    };
    static constexpr UINT_PTR kInfoTimer = 104;
    static constexpr UINT kInfoDelay = 300;
    // Every pane again (after each show, page, zoom, option change).
    void UpdateStatusText();
    // Timer 104: the date, camera and name texts of the entry on show.
    void RebuildInformation();
    CLumioStatusBar* GetStatusBar() const { return statusBar.get(); }
    HWND GetMenuBar() const;
    // What the pane shows and its width (0: shrunk away).
    std::u16string GetStatusText(int pane) const;
    int GetStatusPaneWidth(int pane) const;
    // The status-bar and pane toggles' states for the menu (checked, enabled).
    bool IsCommandChecked(UINT command) const;
    // The camera summary of pane 5 from its four field texts.
    static std::u16string CameraSummary(const std::u16string& iso, const std::u16string& focalLength,
                                        const std::u16string& fNumber, const std::u16string& exposureTime);
    // The widths of the panes 0-10 taken down until they fit `room`: the name
    // pane first (the load time's when there is no name), then each to its left.
    static void ShrinkStatusPanes(std::array<int, kStatusPaneCount>& widths, int room, bool nameEmpty);
    static constexpr int kStatusPaneGap = 6; // the bar's own room per pane

    // The viewer's own temporary sound file ("LumioAudioXXXXXX.wav" in the
    // user's temporary folder, mode 0600), made with the viewer and deleted
    // with it; empty when none could be made.
    const std::u16string& GetAudioTempFile() const { return audioTempPath; }

    // ---- the sound of a picture (src/ViewerAudio.cpp) ----
    // A picture's audio annotation (its embedded sound, else the ".wav" file
    // beside it) copied into the viewer's sound file and played there; the
    // status bar is repainted when it ends.
    static constexpr UINT kAudioPlay = 2291;   // VIEWER_AUDIO_PLAY
    static constexpr UINT kAudioStop = 2292;   // VIEWER_AUDIO_STOP
    static constexpr UINT kAudioToggle = 2293; // VIEWER_AUDIO_TOGGLE
    static constexpr UINT kAudio = 2333;       // VIEWER_AUDIO
    static constexpr UINT kAudioDelete = 2309; // VIEWER_AUDIO_DELETE
    // "Delete the sound of this picture?", caption "Sound".
    static constexpr UINT kTextDeleteAudio = 1299, kCaptionAudio = 596;
    // PlayAudio's modes.
    static constexpr int kAudioModePlay = 1, kAudioModeStop = 0, kAudioModeToggle = -1;
    // 1 plays the annotation of the entry on show, 0 stops, -1 stops when it
    // is the one playing, else plays it. 1 when served (0: a play that could
    // not start, nothing to play).
    int PlayAudio(int mode);
    static bool HasAudioAnnotation(const DirEntryRefCountPtr& entry);
    bool IsAudioPlaying() const;
    // The unique id of the entry whose annotation plays; 0 when none.
    LONG GetPlayingAudioEntryId() const;
    const media::AudioPlayer* GetAudioPlayer() const { return audio.get(); }

    // ---- pan lock (src/ViewerPanLock.cpp) ----
    // 2160 and L: the zoom and the place scrolled to (fractions of the zoomed
    // picture, "ViewerPanLockPositionX/Y") kept for the next pictures.
    static constexpr UINT kPanLock = 2160; // VIEWER_PANLOCK
    static constexpr LPARAM kRepeatedKey = 1 << 30; // a key message's "was down before" bit
    bool IsPanLocked() const;
    // The place scrolled to, noted (always with `force`, else only while locked).
    void RecordPanPosition(bool force);

    // ---- commands on the entry on show and their states (src/ViewerCommands.cpp) ----
    static constexpr UINT kEditCopy = 2260;        // VIEWER_EDIT_COPY: the picture to the clipboard
    static constexpr UINT kEditDelete = 2261;      // VIEWER_EDIT_DELETE
    static constexpr UINT kEditRename = 2262;      // VIEWER_EDIT_RENAME
    static constexpr UINT kEditDescribe = 2263;    // VIEWER_EDIT_DESCRIBE
    static constexpr UINT kEditCopyTo = 2274;      // VIEWER_EDIT_COPYTO
    static constexpr UINT kEditMoveTo = 2275;      // VIEWER_EDIT_MOVETO
    static constexpr UINT kEditCut = 2281;         // VIEWER_EDIT_CUT: the file to the clipboard
    static constexpr UINT kEditSelectNone = 2279;  // VIEWER_EDIT_SELECTNONE
    static constexpr UINT kShellOpen = 2233;       // VIEWER_FILE_SHELLOPEN
    static constexpr UINT kShellEdit = 2334;       // VIEWER_FILE_SHELLEDIT
    static constexpr UINT kFileCloseAll = 2256;    // VIEWER_FILE_CLOSEALL
    static constexpr UINT kRatingZero = 2114;      // RATING_ZERO .. RATING_FIVE (2119)
    static constexpr UINT kRatingFive = 2119;
    // The picture's context menu (sub-menu 0) and the one over its selection (sub-menu 0).
    static constexpr UINT kContextMenu = 406;
    static constexpr UINT kSelectionMenu = 407;
    // "The clipboard cannot be opened." (a cut), "The picture could not be copied."
    static constexpr UINT kTextClipboardBusy = 655;
    static constexpr UINT kTextCopyFailed = 605;
    // "Save the changes of this picture before it is deleted?" and its caption.
    static constexpr UINT kTextDeleteChanged = 723, kCaptionDeleteChanged = 724;

    // What the menus, the context menu and the bars show of a command: that
    // the frame runs it at all, that it may run now, that it is checked.
    // Commands the frame does not run are disabled.
    struct CommandState
    {
        bool handled = false;
        bool enabled = false;
        bool checked = false;
    };
    CommandState GetCommandState(UINT id);
    // The context menu for a screen point: sub-menu 0 of template 407 over
    // the picture's selection, else of 406 without the items of features that
    // are off (and, with no picture on show, the wallpaper and print items);
    // 2338 the default; the items their states disable deleted, not greyed,
    // then every separator that begins or ends a menu or follows another.
    // Null in edit mode. The caller destroys `*root`, which holds the menu.
    HMENU BuildContextMenu(POINT screen, HMENU* root);
    // WM_CONTEXTMENU at a screen point ((-1, -1) from the keyboard: the
    // cursor's): with Shift (not F10) or Ctrl the desktop's menu of the file
    // (a beep when it cannot show), else BuildContextMenu's, with the viewer
    // as the owner of its commands.
    void OnContextMenu(POINT screen);
    // 2261: the entry on show to the trash through its own folder (for good
    // with "UseRecycleBin" off or Shift held; without the question with
    // "ConfirmDelete" off or Ctrl held; read-only files asked about unless
    // "ConfirmReadOnly" is off), its side files with it; every frame told,
    // its neighbour shown (the viewer goes with "ViewerExitAfterDelete").
    // Unsaved changes of the picture are asked about first (723). A delete
    // that fails or is refused shows the picture again. True when it went.
    bool DeleteCurrentEntry();
    // 2281: the file on the clipboard to be moved (CF_HDROP, its path as
    // text, "Preferred DropEffect" 2) and the entry out of the list.
    bool CutCurrentEntry();
    // 2260: the picture on show (or its selection, edges included) on the clipboard.
    bool CopyCurrentPicture();
    // RATING_ZERO .. RATING_FIVE: the entry's rating in the catalog.
    bool RateCurrentEntry(int rating);
    // 2262 (F2): the rename dialog on the file's name (without its extension
    // while the desktop hides extensions, "HideFileExt": then a name typed
    // without that very extension gets it back, so "holiday.png" for
    // "photo.jpg" gives "holiday.png.jpg"); the engine renames the file and
    // its side files, never over another file. True when renamed.
    bool RenameCurrentEntry();
    // Whether known extensions are hidden ("HideFileExt" of the desktop's
    // settings in the registry; missing: shown).
    static bool IsHideFileExtensionOn();
    // The name the rename dialog offers and the name a typed one becomes.
    static std::u16string NameToOffer(const std::u16string& fileName, bool hideExtension);
    static std::u16string NameToUse(const std::u16string& fileName, const std::u16string& typed, bool hideExtension);
    // 2274, 2275: the file copied or moved (with its side files) into the
    // folder chosen in the file operations' dialog, behind their progress
    // window; every frame told; a moved file leaves the list. True when run.
    bool CopyOrMoveCurrentEntry(bool move);
    // After a move: the entry read ahead and the one on show leave the list
    // when their files went.
    void DropVanishedEntries();

    // ---- the categories pop-up (src/ViewerCategories.cpp) ----
    static constexpr UINT kCategoriesPlaceholder = 2529; // CATEGORY_DUMMY1
    static constexpr UINT kFirstCategory = 8000, kLastCategory = 9500;
    static constexpr UINT kRemoveCategories = 9501;
    // "Remove All Categories".
    static constexpr UINT kTextRemoveCategories = 64;
    // A pop-up that holds the placeholder: its items replaced by the
    // catalog's categories, numbered from 8000 afresh each time (the map of
    // the last filling is the one the commands look up), then 9501; the
    // categories the entry on show has are checked. Nothing without a
    // catalog's categories.
    void FillCategoriesMenu(HMENU popup);
    // 8000-9500: the category given to the entry on show, or taken from it
    // when it has it; 9501: every category taken from it.
    bool ApplyCategoryCommand(UINT id);
    // The entry on show's categories and their status (1 some, 2 all).
    std::map<INT64, int> CurrentCategoryStatus();
    // The quick changes of the picture on show (a turn, a one-step filter).
    const ViewerEditHistory& GetEditHistory() const { return editHistory; }
    // The picture on show differs from its file.
    bool IsPictureModified() const { return pictureModified; }
    // The changes forgotten (the picture on show stays as it is).
    void DiscardChanges();

    // ---- quick changes, undo and saving (src/ViewerChanges.cpp) ----
    static constexpr UINT kRotateLeft = 2328;   // VIEWER_ROTATE_CCW
    static constexpr UINT kRotateRight = 2329;  // VIEWER_ROTATE_CW
    static constexpr UINT kEditUndo = 2311;     // VIEWER_EDIT_UNDO
    static constexpr UINT kEditRedo = 2312;     // VIEWER_EDIT_REDO
    static constexpr UINT kUndoAll = 21948;     // every change undone
    static constexpr UINT kFileSaveAs = 2280;   // VIEWER_FILE_SAVEAS
    static constexpr UINT kFileSave = 10420;    // silent once saved
    static constexpr UINT kAutoRotate = 11176;  // VIEWER_AUTOROTATE
    // The one-step filters.
    static constexpr UINT kNegative = 2497;     // VIEWER_COLOR_NEGATIVE
    static constexpr UINT kSepia = 2499;        // VIEWER_COLOR_SEPIA
    static constexpr UINT kEdgeDetect = 2501;   // VIEWER_EDGE_DETECT
    static constexpr UINT kSobel = 2884;
    static constexpr UINT kCrosshatch = 2516;   // VIEWER_ARTISTIC_CROSSHATCH
    static constexpr UINT kPencil = 2521;       // VIEWER_ARTISTIC_PENCIL_DRAWING
    static constexpr UINT kCrayon = 2891;
    static const UINT* OneStepCommands(int* count);
    // The single way a changed picture enters: pushed on the history with
    // its description and shown, the picture marked changed.
    void PushModified(CDIBPtr changed, const WCHAR* description);
    // What a change starts from: the top of the history, else the page on
    // show decoded anew from its file at full size (16 bits a sample where
    // it has them). With `keepAlpha` a picture with transparency comes as
    // 32 bits (edit mode and turns keep it); without, it is laid over black.
    CDIBPtr GetEditSource(bool keepAlpha = false);
    // A one-step filter on the source, one step of the history.
    bool RunOneStep(UINT command);
    // In edit mode the picture the history now holds is the engine's source and the pane's picture.
    void ShowEditSourceInPane();
    // Edit mode moved to another entry: the engine, its views and the
    // navigator take that entry's picture.
    void PresentInEditEngine();
    // 2328, 2329: with developing offered, a JPEG or a picture of several
    // pages is turned in its file (its original kept); otherwise the
    // picture turns in memory and the save dialog comes at once: what is
    // not saved is dropped and the file shows again.
    bool RotateCurrent(int angle);
    // One step back (at the first change: the file's picture again), or
    // every step with `all`; redo steps forward again.
    void Undo(bool all);
    void Redo();
    // Writes the picture on show (its change, or the file's own picture
    // cut to the selection) over its file or under the name chosen in the
    // save dialog: `silent` over the file without asking, every keep choice
    // on; its EXIF orientation 1 where the pixels are upright, the change's
    // resolution in XResolution and YResolution; the original kept through
    // the originals controller. A new name (letter case counts) joins the
    // list; the change is forgotten and the file shows again. 1 when written.
    // In develop mode `developed` (when given) is written instead of the
    // file's picture, with `settings` as its develop settings; develop mode
    // goes on afterwards.
    int SavePicture(bool silent, const std::u16string& settings = {}, CDIBPtr developed = CDIBPtr());
    bool IsSaving() const { return saving; }
    bool HasSavedOnce() const { return savedOnce; }
    // Before a changed picture is left: the save-changes dialog (save over
    // the file, a read-only one refused with 141; save as; discard; stay).
    // True when the frame may go on.
    bool CanLeaveCurrentItem(bool* cancelled);
    bool AskSaveChanges(bool* cancelled);
    // 11176: the file turned upright by its EXIF orientation and tagged 1
    // (after the question while "AutoRotateViewerWarning" is on).
    bool AutoRotate(bool ask);
    // What AutoRotate does with an orientation: with "ExifRotate" on every
    // orientation but 1 and 5 is written upright; without it 3, 6 and 8
    // turn and a mirror (2, 4, 5, 7) stays, since a turn cannot mend it.
    static JpegTransform AutoRotateTransform(int orientation, bool exifRotate);
    // The EXIF orientation of the picture on show (0: none).
    int GetShownOrientation();

    // ---- following a folder (src/ViewerSyncToFolder.cpp) ----
    // 2283 asks for a folder (ViewerFolderSync's dialog) and follows it: its
    // pictures' list arrives at once and after each change there
    // (ViewerFolderSync::kSyncMessage); the command again, leaving for the
    // browser or the window going ends it. Feature 5.
    static constexpr UINT kSyncToFolder = 2283; // VIEWER_TOOLS_SYNCTOFOLDER
    static constexpr int kSyncFeature = 5;
    void SyncToFolder();
    // Without the dialog (a folder named on the command line): the options
    // as they are set; false when the folder cannot be listed.
    bool StartSyncToFolder(const std::u16string& folder);
    bool WatchFolder(const std::u16string& folder) override { return StartSyncToFolder(folder); }
    bool IsSyncingToFolder() const { return folderSync.IsRunning(); }
    ViewerFolderSync& GetFolderSync() { return folderSync; }
    // A listing of the followed folder: entries whose files went leave the
    // list, new pictures join its end (not those another program still
    // writes, with "ViewerSyncIgnoreOpen"; sorted with "ViewerSyncSort"),
    // the first of them shown with "ViewerSyncShowNewImmed" or into an
    // empty viewer.
    LRESULT OnFolderSyncUpdate(const CDirRefTable* listed);
    // How many listings the frame has merged.
    int GetSyncListingsMerged() const { return syncListingsMerged; }

    // ---- the file tools on the entry on show (src/ViewerFileTools.cpp, ViewerFileTools.h) ----
    // Whether a file tool may run now (none in edit mode; a command whose
    // feature is off never): 2268 an entry whose picture is of a known type,
    // shown without a plug-in's view, in a folder that may change; 2285,
    // 21851, 21852 and 21861 the same and no camera raw; 10576 and 11060 the
    // same with a folder of the entry's, 11060 a picture without its
    // decoder's first information flag; 2284 and 21860 an entry that may be
    // renamed, outside the private folders, in a folder that may change;
    // 21853 an entry (in a folder that may change when it has a catalog
    // record); 21857 an entry outside the private folders. A link counts as
    // its target.
    bool IsFileToolEnabled(UINT command);
    // A batch tool (ViewerFileTools.h) run modally on a list of the entry on
    // show (a link's target), with the program's key and the user's pictures
    // folder; the batch process wizard only for a file that is a picture.
    // What it removed, made and changed is told to every frame; a changed
    // file on show is read again and fitted by the zoom mode, a file that went
    // leaves the list. True when the tool ran.
    bool RunFileTool(UINT command);
    // 21857: the entry on show into the private folders (copied from a
    // removable or optical drive), after the question 12240 while
    // "ShowMoveToPrivateFolderWarning" is on and the password while they are
    // locked; every frame told, the entry out of the list. 973 names the
    // private folders when the move failed for another reason than a refusal.
    // True when it moved.
    bool MoveCurrentToPrivateFolder();

    // ---- the captions ----
    // The header and footer over the picture ("ViewerCaption..." of the
    // product key), their placeholders expanded for the entry on show once
    // its information is read; 2375 shows or hides both and keeps that.
    static constexpr UINT kShowCaptions = 2375; // VIEWER_SHOWCAPTIONS
    // The captions dialog (CTextOverlaysDlg); after OK they are read again and drawn.
    static constexpr UINT kCaptionSettings = 2303; // VIEWER_VIEW_CAPTIONS
    const CaptionSettings& GetCaptions() const { return captions; }
    const CaptionSettings& GetShownCaptions() const { return shownCaptions; }
    // The captions read again from the product key and shown.
    void ReloadCaptions();
    // Where the last paint put the two lines (empty when not drawn).
    RECT GetHeaderBox() const { return headerBox; }
    RECT GetFooterBox() const { return footerBox; }

    // ---- the side panes (src/ViewerPanes.cpp) ----
    // The histogram (2088), the magnifier (2313) and the survey (2314): docking
    // panes in a column at the frame's right, each shown and hidden by its
    // command, its visibility kept in "ViewerShowHistogram", "ViewerShowMagnify"
    // and "ViewerShowSurvey" and restored in the next viewer; each follows the
    // picture on show once it is complete. Full screen hides them, and leaving it
    // shows them again.
    static constexpr UINT kViewHistogram = 2088; // VIEWER_VIEW_HISTOGRAM
    static constexpr UINT kViewMagnifier = 2313; // VIEWER_VIEW_MAGNIFYINGGLASS
    static constexpr UINT kViewSurvey = 2314;    // VIEWER_VIEW_SURVEYWINDOW
    static constexpr int kPaneColumnWidth = 260;
    // The page strip (2310, CPageView) of a picture of several pages at the
    // left: it follows the picture on show ("ViewerShowPageView"), and is
    // hidden for a picture of one page, in a slide show and in full screen.
    static constexpr UINT kViewPageView = 2310; // VIEWER_VIEW_PAGEVIEW
    bool IsPaneShown(UINT command) const;
    // A file whose decoder makes a view of its own (CPlugInView: a movie, a
    // sound) shows in it where the picture goes; the panes that show the
    // picture (magnifier, histogram, survey) are hidden meanwhile and come
    // back after, and the commands on the picture are off.
    bool IsPlugInViewShown() const { return plugInShown; }
    CPlugInView* GetPlugInView() const { return plugInView.get(); }
    CPageView* GetPageView() const { return pageView.get(); }
    CHistogramBar* GetHistogramBar() const { return histogramBar.get(); }
    CMagnifyBar* GetMagnifyBar() const { return magnifyBar.get(); }
    CSurveyBar* GetSurveyBar() const { return surveyBar.get(); }
    // The survey slider's zoom (1.0: actual size).
    void SetZoomFromSurvey(double zoom);

    // ---- develop services (src/ViewerDevelop.cpp) ----
    // The groups a copy of develop settings takes ("DevelopSettingsFlags" of
    // the product key, a bit mask: read when the frame is made, 0 when
    // missing; written when it goes).
    static constexpr const WCHAR* kDevelopFlagsValue = u"DevelopSettingsFlags";
    static constexpr UINT kCopyDevelopSettingsCommand = 21953;
    const CDevelopSettingsFlags& GetDevelopFlags() const { return developFlags; }
    // The develop-settings text of an entry: its companion's for a file the
    // encoders cannot write (a camera raw), else the one kept with the file.
    CWideString GetEntryDevelopSettingsText(const DirEntryRefCountPtr& entry);
    // The entry on show's settings define a crop.
    bool HasDevelopCrop();
    // The output colour profile the entry on show's settings name: the file
    // found in the colour folders ($XDG_DATA_HOME/icc, ~/.color/icc, then the
    // system's), else the system folder joined with its name. False (and an
    // empty path) when the settings name none or do not parse.
    bool GetDevelopOutputProfile(std::u16string& path);
    // 21953 without develop mode: the copy dialog (CDevelopCopySettingsDlg)
    // on the frame's groups; on OK they become the frame's and the chosen
    // groups of the entry's settings go to the clipboard ("Lumio Develop
    // Settings"). False when the settings do not parse, on Cancel, or when
    // the clipboard refuses.
    bool CopyEntryDevelopSettings(const DirEntryRefCountPtr& entry);
    // 21949 and the edit engine's call (feature 37): the RAW-processing
    // options for the entry on show with a develop-settings text (develop
    // mode: the engine's), starting from the size the text develops the
    // picture to; on OK its export. False without the feature, an entry or
    // an installed runner, and on Cancel.
    bool OpenRawProcessingOptions(const std::u16string& settings);
    // Before editing the entry at a list index: its picture of more than 8
    // bits a sample asks 22143 (caption 41, OK and Cancel) unless feature 79
    // is on; false only for Cancel.
    static constexpr UINT kTextHighBitDepth = 22143, kCaptionHighBitDepth = 41;
    static constexpr int kHighBitDepthFeature = 79;
    bool ConfirmHighBitDepthEdit(int index);

    // ---- the develop-settings commands (src/ViewerDevelopCommands.cpp) ----
    // Feature 3, an entry on show whose file is there; each stores the
    // settings with the file (a camera raw's in its XMP companion), makes
    // its developed preview at once (or queues it when the entry cannot be
    // developed here) and shows the picture again with them.
    // 21981: the clipboard's groups over the stored settings; 21080-21149: the
    // global preset n = id - 21080 (its own groups); 21854: the stored
    // settings applied again (a camera raw in edit mode: every change
    // undone); 21486 and 21687: the original back (the settings removed, or
    // a kept original restored), after the originals' question.
    static constexpr UINT kPasteDevelopSettings = 21981;
    static constexpr UINT kResetDevelopSettings = 21854;
    static constexpr UINT kRestoreOriginal = 21486, kRestoreOriginalAgain = 21687;
    // The presets' pop-up in the Edit menu: its placeholder is replaced by
    // the global presets (21080 + index) each time it opens.
    static constexpr UINT kPresetsPlaceholder = 21079;
    static constexpr UINT kTextNoPresets = 21078; // "(No presets)"
    // "The selected file cannot be edited or developed." (22145 without
    // developing), caption 2; a store that failed: 22124, caption 22002.
    static constexpr UINT kTextCannotDevelop = 285, kTextCannotEdit = 22145, kCaptionCannotDevelop = 2;
    static constexpr UINT kTextStoreFailed = 22124, kCaptionApplying = 22002;
    // The entry may be developed: a picture (a shortcut's target) of the
    // catalog's, not an archive's member.
    bool IsItemDevelopable(const DirEntryRefCountPtr& entry);
    // IsItemDevelopable, else the warning 285 (22145).
    bool ConfirmDevelopAllowed(const DirEntryRefCountPtr& entry);
    // Stores `xml` (empty removes the settings) for the entry, its queued
    // preview dropped first; with generateNow its developed preview is made
    // (CImageProxyUtil) or queued on the background engine; the picture is
    // shown again when it is the one on show. False (after 22124) when
    // nothing could be stored.
    bool ApplyDevelopSettings(const DirEntryRefCountPtr& entry, const std::u16string& xml, bool generateNow);
    // The flagged groups of params over the entry on show's stored settings
    // (defaults where it has none), applied; no params removes them.
    bool MergeDevelopSettingsOnShown(const CDevelopParams* params, const CDevelopSettingsFlags& flags);
    bool RunDevelopSettingsCommand(UINT id);
    // A camera raw turned by a quarter turn (90, -90/270 or 180) in its
    // develop settings, its crop turned with it.
    bool RecordDevelopRotation(int angle);
    // The previews made at once and those queued since the frame was made.
    int GetPreviewsMade() const { return previewsMade; }
    int GetPreviewsQueued() const { return previewsQueued; }
    // The preset pop-up's items again: one per global preset, 21080 + index.
    void FillPresetsMenu(HMENU popup);

    // ---- edit and develop modes (src/ViewerEditMode.cpp) ----
    // The same window turns into the edit workspace (the mode bar's Edit
    // 0x6BE, 2356, 22017) and the develop workspace (with feature 3: 10556,
    // or Edit on a picture of one page without pixel edits): the edit panel
    // pane (CEditPanel) at the left, the central pane (CViewTabManager, id
    // 0xE900: its views, zoom bar and navigator, the engine's picture in its
    // main view) in the picture's place, the preview pane (CPreviewWnd) at
    // the right and the strip in its develop (1) or edit (2) mode. The zoom
    // commands act on the pane there. The mode bar's View (0x6BD, 2195) and
    // Organise (0x6BC) leave it; leaving develop mode stores the settings
    // changed meanwhile and writes the developed output.
    static constexpr UINT kEditModeCommand = 2356;  // VIEWER_EDITMODE
    static constexpr UINT kExitEditMode = 2195;     // VIEWER_EXITEDITMODE
    static constexpr UINT kEditOrDevelop = 22017;
    static constexpr UINT kDevelopCommand = 10556;
    // "There is nothing in the list that can be edited."
    static constexpr UINT kTextNothingToEdit = 293;
    // Where leaving edit mode goes (also the mode bar's mode then).
    static constexpr int kLeaveToBrowser = 0, kLeaveToView = 1, kLeaveToOnline = 3, kLeaveToOnlineSpecial = 4;
    bool IsEditMode() const { return editMode; }
    bool IsDevelopMode() const { return developMode; }
    bool EnterEditMode();
    bool EnterDevelopMode();
    bool LeaveEditMode();
    // Writes the entry's developed output (reduced to 8 bits a sample in
    // place) and its thumbnails from it; false when nothing was written.
    bool WriteDevelopedPreview(const DirEntryRefCountPtr& entry, CDIBPtr& developed);
    // After a developed output was written: the catalog's thumbnails of the entry from it, the lists told.
    void StoreDevelopedThumbnails(const DirEntryRefCountPtr& entry, const CDIBPtr& developed);
    bool SwitchToEditFromTab();
    // The pane's main view takes rectangle selections (edit mode) or pans.
    void SetEditViewSelecting(bool on);
    // The selection drawn on the pane's main view in edit mode (Edit > Select None drops it).
    bool HasEditViewSelection() const;
    void DropEditViewSelection();
    bool SwitchToDevelopFromTab();
    bool SwitchToEditOrDevelop();
    // 17.218's switch: develop mode's settings stored, the developed picture
    // the edit source.
    void SwitchDevelopToEdit();
    // The engine finished develop mode.
    void OnDoneDevelopMode(CDIBPtr result, int leave, int cancelled);
    // Develop mode's Store: changed settings stored with the picture now
    // (develop mode goes on), the lists' thumbnails made from the developed
    // picture.
    void StoreDevelopSettings();
    // The settings with the entry: a picture developed in place keeps its
    // original first, its settings going with it; a failure is told (false).
    bool StoreSettingsWithEntry(const DirEntryRefCountPtr& entry, const std::u16string& text);
    CEditMgr& GetEditEngine();
    // Edit mode's painting group holds strokes to undo (redo: to redo) in its own history.
    bool PaintingStrokes(bool redo) const;
    viewer::CViewerHost& GetHost();
    CViewTabManager* GetTabBar() const { return tabBar.get(); }
    CEditPanel* GetEditPanel() const { return editPanel.get(); }
    CPreviewWnd* GetPreviewPane() const { return previewPane.get(); }
    // The strip's filter mode of the mode in force (0 view, 1 develop, 2 edit).
    int StripMode() const;
    void ShowFileStrip(int mode);
    int GetDevelopedOutputs() const { return developedOutputs; }
    int GetLeaveTarget() const { return leaveTarget; }
    CLumioMenuAndModeBar* GetMenuAndModeBar() const { return menuBar.get(); }
    // For the host.
    void SetPanelOpen(bool open) { panelOpen = open; }
    void ClearDevelopSession() { developSession = false; }
    void LayOutForHost() { LayOut(); }
    void HideFileStripForTool()
    {
        if (pane && pane->m_hWnd)
            pane->ShowWindow(SW_HIDE);
    }
    std::u16string PickMetadataFields();
    std::u16string ExpandMetadataFields(const std::u16string& form);
    // In develop mode a change of the stored settings reaches the engine.
    void OnDevelopSettingsStored(const DirEntryRefCountPtr& entry);

    // ---- IStripViewer ----
    HWND GetViewerWindow() override;
    DirEntryRefCountPtr GetCurrentEntry() override;
    int IndexOfEntry(const DirEntryRefCountPtr& entry) override;
    BOOL ConfirmLeaveCurrent(int& index) override { return (void)index, TRUE; }
    BOOL ShowListIndex(int index, BOOL flag) override;
    BOOL ShowFilteredIndex(int index, BOOL notAtEnd) override;
    void SetStripExpanded(BOOL expanded) override;
    // The copy dialog and the chosen groups to the clipboard (CopyEntryDevelopSettings).
    void CopyDevelopSettings(const DirEntryRefCountPtr& entry) override { CopyEntryDevelopSettings(entry); }
    // Without a develop page the shown picture's stored settings take the
    // items of the text last parsed or pasted, and the picture is shown
    // again with them; FALSE when nothing could be stored.
    BOOL ApplyDevelopParams(const CDevelopParams& params, const CDevelopSettingsFlags& flags,
                            const CWideString& name) override;
    // The entry's thumbnail again, and the picture when it is the one shown.
    void NoteEntryChanged(const DirEntryRefCountPtr& entry) override;
    // The shown picture decoded again with its stored settings.
    void ResetDevelopPage() override;
    int GetDevelopStoreValue() override { return 0; }

    // ---- IStripDevelop ----
    // The global develop presets read again (CDevelopPresetMenu): the
    // default settings first, then the registry's order.
    static constexpr const WCHAR* kGlobalPresetsKey = kGlobalDevelopPresetsKey;
    void GetGlobalPresets(std::vector<CPreset>& out) override;
    BOOL CanPasteDevelopSettings() override;
    BOOL PasteDevelopSettings(CDevelopParams& params, CDevelopSettingsFlags& flags) override;
    // A develop-settings text read into params, with the groups it carries
    // in flags; FALSE when it does not parse.
    BOOL DevelopParamsFromXMLSelective(const CWideString& text, CDevelopParams& params,
                                       CDevelopSettingsFlags& flags) override;
    BOOL IsMovieOrAudio(const DirEntryRefCountPtr& entry) override;
    // 1 for a picture file, else 0.
    int GetCatalogKind(const DirEntryRefCountPtr& entry) override;
    // Non-zero when a decoder plug-in opens the file.
    int GetDevelopSupport(const DirEntryRefCountPtr& entry) override;
    BOOL HasDevelopState(const DirEntryRefCountPtr& entry) override;
    BOOL HasStoredOriginal(const DirEntryRefCountPtr& entry) override { return (void)entry, FALSE; }
    BOOL ConfirmRevert(HWND owner) override { return (void)owner, TRUE; }
    BOOL RestoreOriginal(const DirEntryRefCountPtr& entry, int storeValue) override
    {
        return (void)entry, (void)storeValue, FALSE;
    }
    BOOL ClearDevelopSettings(const DirEntryRefCountPtr& entry, int storeValue) override;
    // The entry's stored settings read (defaults where it has none), the
    // flagged groups of params copied over them, and the whole set stored
    // as a "Develop" document.
    BOOL MergeDevelopSettings(const DirEntryRefCountPtr& entry, const CDevelopParams& params,
                              const CDevelopSettingsFlags& flags, int storeValue) override;
    void RenderPreview(const DirEntryRefCountPtr& entry) override { (void)entry; }

    // Shows the entry at the index (within the list): the picture just left
    // or the one read ahead as it is, else the entry opened; with `reload`
    // opened anew even when it is on show. False when it is already shown
    // (without reload) or outside the list.
    bool ShowItem(int index, bool reload = false);
    // The picture on show read from its file again; `keepZoom` keeps its
    // zoom and scroll position, `refit` fits it again in a fit mode.
    void ReloadImage(bool refit, bool keepZoom);
    // Takes the entry on show out of the list (its file stays) and shows
    // its neighbour; the last one gone, the viewer is empty.
    void RemoveCurrentItem();
    // Nothing shown, the list empty.
    void ClearViewer();
    // A drive unmounted (a card, a stick taken out): every entry on it
    // leaves the list, the one on show for its neighbour, each cached
    // picture staying with its entry. The frame's drive watch posts
    // kDriveRemoved with the drive's root (a heap std::u16string) for each.
    static constexpr UINT kDriveRemoved = 0x80C2;
    void DropEntriesOnDrive(const std::u16string& root);
    const viewer::ImageCache& GetCache() const { return cache; }
    const viewer::PictureLoader& GetLoader() const { return loader; }
    // Whether the picture expected next is read ahead ("ViewerSSReadAhead").
    void SetReadAhead(bool on) { readAhead = on; }
    // The index a navigation direction leads to (viewer::Direction), without wrapping.
    int NavigateIndex(viewer::Direction direction, bool wrap = false);

private:
    // The files of a drop or a paste, as the open request's mode says.
    bool OpenDropped(const std::vector<std::u16string>& paths, int mode);
    void OnDropFiles(HDROP drop);
    // The open dialog's pictures after the entry on show.
    void OpenFromDialog();
    // The clipboard's files before the entry on show, or its picture saved
    // as a new file there first.
    void Paste();
    // Back to the group's browser, as the mode bar's Organise does.
    void LeaveToBrowser();
    // The entry on show opened anew. `fromPreview`: a camera file's
    // embedded preview, as the display options ask; a preview that does not
    // decode is followed by the file.
    void OpenPicture(bool fromPreview = true);
    bool EntryPresent(int index);
    // The entry leaves the list and the cache (the file stays).
    void RemoveEntryAt(int index);
    // A new Image of the entry, its information read; null when it does not open.
    Image* OpenEntry(int index, bool fromPreview, bool* preview);
    // The cache's current picture into the view: shown as it is when
    // decoded, else decoded there.
    void PresentCurrent();
    // The loader stopped; a picture it took over leaves the cache.
    void StopLoader();
    // The picture on show is complete: the next one is read ahead.
    void OnImageComplete();
    void StartReadAhead();
    // A page's decode state of a picture the view may be decoding, read
    // under the lock its decode thread steps the picture under.
    bool PageDecoded(Image* image, int page = -1) const;
    bool FullSizeDecoded(Image* image) const;
    bool DecodedFromPreview(Image* image) const;
    // The view's decode ended (ImageView notification); one that left no
    // picture tells so in the picture's area.
    void OnDecodeEnded(bool complete);
    // The loader thread ended (kLoadFinished).
    void OnLoadFinished(bool complete);
    void ShowFullScreenHint();
    void HideFullScreenHint();
    // A camera raw shown from its preview is developed by the background decoder.
    void StartBackgroundDevelop();
    // The background decoder's picture (viewer::kBackgroundReady) takes the
    // place of the one on show when it is of the entry on show.
    void OnBackgroundReady();
    // A new picture of the entry on show takes the place of the one on
    // show, at the same zoom and scroll position.
    void ReplaceShownPicture(Image* replacement);
    // Before a zoom of 100 % or more: a camera raw shown reduced gets its
    // full picture.
    void NeedFullResolution(double zoom);
    // Timer kFlipTimer: the next page or entry of the sequence.
    void Flip();
    // SSNEXT and SSPREV: one step of the sequence by hand.
    void StepSlideShow(bool forward);
    void ToggleSlideShow();
    void ArmFlipTimer();
    // The "ViewerSS*" values the slide show reads at each use.
    struct SlideShowSettings
    {
        UINT delay = 2000;
        bool wrap = true;
        int mode = kSequenceForward;
        bool autoFlipReady = true;
        int autoStart = 1;
    };
    SlideShowSettings ReadSlideShowSettings() const;
    void CreateBars();
    void CreatePanes();
    void ToggleCaptions();
    void TogglePanLock();
    // A picture shown while locked goes to the place noted.
    void ApplyPanPosition();
    void ExpandCaptions();
    void PrepareAudioTempFile();
    void DeleteAudioTempFile();
    // 2309: after the question the annotation goes (from the file, or its sound file).
    void DeleteAudio();
    // The annotation ended or stopped.
    void OnAudioFinished();
    // A slide show with "ViewerSSPlayAudio": the sound of the picture on show, the last one's stopped.
    void PlaySlideShowAudio();
    // The column of the panes shown, at the right of `room`; what is left.
    RECT LayOutPanes(RECT room);
    CLumioDockingControlBar* PaneOf(UINT command) const;
    // The entry on show in the plug-in view when its format offers one
    // (true), else the picture's place back (false).
    bool ShowPlugInView(const DirEntryRefCountPtr& entry);
    void TogglePane(UINT command);
    void TogglePageView();
    // After a picture or a page shows: the strip on the entry, its page selected.
    void RefreshPageView();
    bool PaneToggleChecked(UINT command) const { return IsPaneShown(command); }
    // The panes shown follow the picture on show.
    void UpdatePanes();
    // The room the bars leave in the viewer's client area.
    RECT LayOutBars();
    bool StatusBarShown() const;
    void ToggleStatusBar();
    void ToggleToolbar();
    // The slider on the zoom, the buttons' check marks.
    void UpdateToolbar();
    // Before the menu shows: the check marks of the commands.
    void UpdateMenu(HMENU menu);
    bool DoCommand(UINT id);
    // File > Print (2259, the shown picture, full pages) and Print All (2282,
    // every picture of the list): the print dialog; false for other commands.
    bool PrintCommand(UINT id);
    void FitPicture();
    void StepZoom(bool in);
    void SetZoomMode(viewer::ZoomMode mode);
    // An arrow's press or release while the picture scrolls; a press while
    // it fits pages instead (true: the key was taken).
    bool OnArrowKey(WPARAM key, bool down);
    void ClearScrollKeys();
    // The wheel turned by `delta` with the keys of its message (MK_CONTROL, MK_SHIFT).
    bool OnWheel(int delta, UINT keys);
    void LayOut();
    void FollowInStrip();
    CWideString StoredSettings(const DirEntryRefCountPtr& entry);
    void LoadDevelopFlags();
    void SaveDevelopFlags();

    Viewer& viewer;
    HWND parent = nullptr;
    std::unique_ptr<CDataManager> ownData; // when the viewer has no data manager
    CDataManager* data = nullptr;
    std::unique_ptr<CWnd> pictureHost;
    ImageView* picture = nullptr; // deleted through DeleteThis
    std::unique_ptr<CViewerThumbnailListWrapper> pane;
    CDirRefTable entries;
    int current = -1;
    RECT area{};
    BOOL expanded = TRUE;
    bool decodingPreview = false;  // the shown decode is of an embedded preview
    viewer::RandomOrder randomOrder;
    // The direction the next picture is expected in (a sequence kind).
    static constexpr int kForward = kSequenceForward, kBackward = kSequenceReverse;
    int sequenceKind = kForward;
    bool shownComplete = false; // the picture on show was complete and its completion handled
    bool slideShowRunning = false;
    bool flipWaiting = false; // a flip waits for the picture read ahead
    bool slideShowPaused = false;
    POINT lastCursorPos{};
    bool readAhead = true;
    viewer::ZoomMode zoomMode = viewer::ZoomMode::FitWhole; // "ViewerZoomMode"
    bool userZoomed = false; // the user chose the zoom: resizes and new pictures do not refit
    double lastZoom = 1.0;
    bool autoShrink = true, autoZoom = false; // "ViewerAutoShrink", "ViewerAutoZoom"
    bool fullScreenSwitching = false;
    WINDOWPLACEMENT placement{};
    bool havePlacement = false;
    viewer::ImageCache cache;
    viewer::PictureLoader loader;
    // Develops a camera raw shown from its preview; stopped whenever the
    // picture on show goes.
    viewer::BackgroundDecoder background;
    HACCEL accelerators = nullptr; // the language library's, not freed
    int mouseTool = kToolScroll;
    bool fullScreenPending = false; // "ViewerFullScreenMode": full screen at the first picture shown
    bool modalDialogUp = false;
    std::unique_ptr<CSlideShow> slideShowPlayer;
    HWND fullScreenHint = nullptr; // a child of the picture area while it shows
    std::unique_ptr<CLumioStatusBar> statusBar;
    std::unique_ptr<CViewModeToolbar> toolbar;
    bool toolbarInFullScreen = false; // 2252 showed the bar in full screen
    std::unique_ptr<CHistogramBar> histogramBar;
    std::unique_ptr<CMagnifyBar> magnifyBar;
    std::unique_ptr<CSurveyBar> surveyBar;
    std::unique_ptr<CPageView> pageView;
    CPlugInViewPtr plugInView;
    bool plugInShown = false;
    std::vector<UINT> panesHiddenForPlugIn;
    std::vector<UINT> panesHiddenForFullScreen;
    std::u16string audioTempPath;
    std::unique_ptr<media::AudioPlayer> audio;
    std::unique_ptr<win32::MountWatch> drives; // tells of drives that go
    LONG audioEntryId = 0; // the entry whose annotation plays
    std::u16string playingAudioPath; // and its path
    bool panAtRight = false, panAtBottom = false; // the place noted was at that edge
    CaptionSettings captions;      // the templates
    CaptionSettings shownCaptions; // expanded for the entry on show
    RECT headerBox{}, footerBox{};
    std::unique_ptr<CLumioMenuAndModeBar> menuBar;
    std::u16string infoDateText, infoNameText, infoCameraText;
    bool infoTimerArmed = false;
    // The arrows held while the picture scrolls, cleared when the window
    // loses the focus (no release reaches it then).
    bool keyScrollLeft = false, keyScrollUp = false, keyScrollRight = false, keyScrollDown = false;
    std::map<UINT, INT64> categoryCommands; // command -> category of the last filling
    ViewerEditHistory editHistory;
    CDevelopSettingsFlags developFlags;
    // Edit and develop modes.
    bool CreateEditWorkspace();
    void LayOutEditMode(const RECT& room);
    LRESULT LeaveFromTab(int target);
    bool OnModeMessage(UINT message, WPARAM wParam, LRESULT& result);
    // In edit mode the zoom commands (in, out, fit, actual size) step the
    // pane's zoom; false for every other command.
    bool EditPaneCommand(UINT id);
    bool ConfirmModeAllowed(bool develop);
    CDIBPtr DevelopSource();
    // Develop mode's page when the engine's DEVELOP group exists, else null.
    CDevelopPage* GetDevelopPage();
    std::unique_ptr<CEditMgr> engine;
    std::unique_ptr<CViewTabManager> tabBar;
    std::unique_ptr<CEditPanel> editPanel;
    std::unique_ptr<CPreviewWnd> previewPane;
    std::unique_ptr<viewer::CViewerHost> host;
    bool editMode = false, developMode = false, developSession = false, closeWithPanel = false;
    bool developPrepared = false, developPrepareDone = false, leavingFromTab = false, panelOpen = false;
    bool imageReplaced = false;
    int leaveTarget = kLeaveToView;
    int savedViewCtrlId = 0;
    int developedOutputs = 0;
    CDirRefTable thumbnailRefreshList, previewRegenerationList;
    CDevelopPresetMenu presetMenu;
    int previewsMade = 0, previewsQueued = 0;
    int pendingTaskId = -1;
    bool pictureModified = false;
    // The changed picture the view shows (an in-memory picture of the history's top).
    std::unique_ptr<Image> changedImage;
    bool saving = false;    // the save dialog runs
    bool savedOnce = false; // the entry on show was saved: 10420 saves silently
    void ShowChangedPicture(const CDIBPtr& dib);
    // The view lets the changed picture go.
    void DropChangedPicture();
    ViewerFolderSync folderSync;
    int syncListingsMerged = 0;
    DWORD scrollLastTick = 0;  // the previous step's tick; 0 while nothing is held
    int scrollTickAverage = 0; // ms between steps, a running average
};

// Has every viewer do its work through a CViewerFrame.
void InstallViewerFrame();
