// PView: the picture view, as far as its folder list, the discovery of the
// folder and the read-ahead go. The view owns the list (CFEntryTable) and its
// lock; adding, inserting, removing, sorting, re-finding the current index
// and reading the entry at the current index all hold the lock, by every
// thread, for single operations only (never across enumeration or probing).
//
// The view talks to its frame through IViewFrame: the frame's window takes
// the posted commands and timers, and the frame draws the title and bars.
//
// The picture itself is drawn by a PVImageView, a child of the view window
// laid out in its middle at the zoomed size. Keys, wheel turns and mouse
// buttons become commands posted to the frame (PictureView.cpp).
#pragma once

#include "Common/imaging/ImageView.h"
#include "Products/Glance/FileSysEntry.h"
#include "Products/Glance/ImageCache.h"
#include "Products/Glance/ThreadControl.h"
#include "Products/Glance/Win.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Messages and commands of the frame that the view uses.
#define GLM_STARTREADAHEAD 0x402
#define GLM_SHOWFRAME 0x403
#define GLM_OPENREQUEST 0x468
#define GLM_OPENPATH 0x469
#define GLM_FOLDERCHANGED 0x8004
#define GLM_LISTGROWN 0x8010      // the view's own: another hundred entries were listed
#define GLM_FOLDEREMPTY 0x8011    // the view's own: a refresh found no picture left
#define ID_GLANCE_CLOSE 4412      // close the viewer
// The frame's commands the view posts or answers.
enum GlanceCommand : UINT
{
    ID_GLANCE_ABOUT = 104,
    ID_GLANCE_PRINT = 4400,
    ID_GLANCE_WALLPAPER_TILED = 4403,
    ID_GLANCE_WALLPAPER_CENTRED = 4404,
    ID_GLANCE_WALLPAPER_RESTORE = 4405,
    ID_GLANCE_ZOOM_OUT = 4406,
    ID_GLANCE_ZOOM_IN = 4407,
    ID_GLANCE_ACTUAL_SIZE = 4408,
    ID_GLANCE_RELOAD = 4410,
    ID_GLANCE_COPY = 4414,
    ID_GLANCE_FULL_SCREEN = 4415,
    ID_GLANCE_SAVE_AS = 4416,
    ID_GLANCE_PREVIOUS = 4417,
    ID_GLANCE_NEXT = 4418,
    ID_GLANCE_FIRST = 4420,
    ID_GLANCE_LAST = 4421,
    ID_GLANCE_PREVIOUS_PAGE = 4422,
    ID_GLANCE_NEXT_PAGE = 4423,
    ID_GLANCE_FIRST_PAGE = 4424,
    ID_GLANCE_LAST_PAGE = 4425,
    ID_GLANCE_HELP = 4426,
    ID_GLANCE_OPEN = 4427,
    ID_GLANCE_WALLPAPER_STRETCHED = 32772,
    ID_GLANCE_DELETE = 32778,
    ID_GLANCE_STATUS_BAR = 32788,
    ID_GLANCE_TOOL_BARS = 32795,
    ID_GLANCE_ROTATE_RIGHT = 32796,
    ID_GLANCE_ROTATE_LEFT = 32797,
    ID_GLANCE_OPTIONS = 32802,
    ID_GLANCE_FIT = 32803,
    ID_GLANCE_HAND_OVER = 32822,
    ID_GLANCE_OPEN_IN_MAIN = 32823,
};
// The styles of PView::SetWallpaper.
enum GlanceWallpaperStyle : int
{
    kWallpaperStyleRestore = -1,
    kWallpaperStyleCentred = 0,
    kWallpaperStyleTiled = 1,
    kWallpaperStyleFitted = 16,
};
// The frame's zoom modes.
enum GlanceZoomMode : int
{
    kZoomActualSize = 2,
    kZoomFit = 3,
};
#define ID_GLANCE_REOPEN 32781    // drop the view and ask for another file
#define ID_TIMER_WATCH_FOLDER 104 // the frame starts watching the folder
#define ID_TIMER_DISCOVERY_RETRY 109 // the view's: the discovery's end waits for the read-ahead

// What the view asks of its frame.
class IViewFrame
{
public:
    virtual ~IViewFrame() = default;
    virtual HWND GetFrameWindow() = 0;
    virtual void StopFolderWatch() = 0;
    // Watches the shown picture's folder again after a save.
    virtual void WatchFolderAgain() {}
    // The title and status bar show the list's count and the current entry.
    virtual void RefreshTitleAndStatus() = 0;
    // No file of the list exists any more: the empty title and status bar,
    // the picture commands greyed.
    virtual void ShowNoPicture() = 0;
    // The frame's zoom mode (GlanceZoomMode), busy flag, menu and full-screen state.
    virtual int GetZoomMode() { return kZoomFit; }
    virtual void SetBusy(bool) {}
    virtual bool IsBusy() { return false; }
    virtual HMENU GetFrameMenu() { return nullptr; }
    virtual bool IsFullScreen() { return false; }
    virtual void SwitchFullScreen(bool) {}
    // The options changed: the frame shows its bars as they say, lays itself
    // out and repaints in the background colour.
    virtual void ReapplyOptions() {}
    // The title and the status panes the view computed (UpdateTitle).
    virtual void ShowTexts(const std::u16string& title, const std::u16string panes[6]) { (void)title, (void)panes; }
    virtual void SetPictureCommandsDisabled(bool) {}
};

class PView;
class Image;
struct CSaveImageOptions;

// The image view of the picture view: zooms to a selection released inside it.
class PVImageView : public ImageView
{
public:
    PVImageView(HINSTANCE module, HWND parent, PView* owner);
    void OnSelectionClicked() override;

private:
    PView* owner;
};

class PView : public CView
{
public:
    // A view of one file; its list holds that file at index 0.
    PView(IViewFrame* frame, WORD generation, LPCWSTR path);
    ~PView() override;

    // ---- the list ----
    CFEntryTable& GetList() { return list; }
    CRITICAL_SECTION& GetListLock() { return listLock; }
    int GetListCount();
    int GetCurrentIndex() const { return currentIndex.load(); }
    void SetCurrentIndex(int index) { currentIndex = index; }
    std::u16string GetCurrentPath();
    std::u16string GetPathAt(int index);
    bool IsFirstListing() const { return firstListing.load(); }
    void SetFirstListing(bool on) { firstListing = on; }
    WORD GetGeneration() const { return generation; }

    // ---- discovery ----
    void StartDiscovery();
    bool IsDiscovering();
    // Asks the running discovery to stop; the action is carried out when it has.
    void StopDiscovery(DeferredCommand* action);
    // On the discovery thread: fills (first listing) or refreshes the list; 1
    // when done, 0 when stopped early or nothing was listed.
    int ListFolder(CDiscoverThreadControl* control);
    // On the window thread, after the folder changed.
    void RefreshAfterChange();

    // ---- read-ahead ----
    CRACBImageCachingManager* GetCache() { return cache.get(); }
    // The frame got GLM_STARTREADAHEAD: decode the neighbour in the last direction moved.
    void StartReadAheadNow();
    void SetDirection(int direction) { lastDirection = direction; }
    // Offers a picture decoded ahead for an entry; 1 when the entry took it.
    int AcceptDecoded(Image* picture, int index, const std::u16string& path);
    // Frees the decoded pixels of the entry at index.
    void UnloadAt(int index);

    // The picture at an index becomes the shown one.
    virtual void ShowAt(int index);
    // No picture is shown.
    virtual void ClearPicture();

    LRESULT WndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override;
    HWND Create(HWND parent) override;
    LRESULT OnCreate() override;

    // ---- showing pictures (PictureView.cpp) ----
    int ShowPictureAt(int index);
    int OpenAt(int index);
    void ReopenCurrent();
    void Reload();
    // Paging. Until the first listing of the folder has ended the list
    // holds the start picture alone: a step asked for meanwhile waits for the
    // listing's end and is taken then, in the order asked.
    enum class Paging
    {
        Next,
        Previous,
        First,
        Last,
        NextOrFirst,    // Space: wraps at the last picture
        PreviousOrLast, // Backspace: wraps at the first
    };
    void Page(Paging step);
    void GoNext() { Page(Paging::Next); }
    void GoPrevious() { Page(Paging::Previous); }
    void GoFirst() { Page(Paging::First); }
    void GoLast() { Page(Paging::Last); }
    // Whether the first listing has ended (paging is no longer held back).
    bool IsListed() const { return listed; }
    void GoToPage(UINT command);
    Image* GetCurrentPicture() const { return currentPicture; }
    PVImageView* GetImageView() const { return imageView; }
    // Whether the current picture's information can be read; read under the
    // lock of the view that may be decoding it (none for null).
    static bool CanReadInfo(Image* picture, const ImageView* decoding);

    // ---- zoom and screen ----
    static constexpr int kZoomSteps[20] = {5,   10,  15,   20,   30,   50,   70,   100,  150,  200,
                                           300, 500, 700, 1000, 1500, 2000, 3000, 5000, 7000, 10000};
    void ZoomIn();
    void ZoomOut();
    void ActualSize();
    void FitMode();
    void SetZoom(double factor);
    double GetZoom() const { return zoom; }
    void FitToWindow(bool shrink, bool enlarge);
    void ZoomToSelection();
    void Layout();
    void OnSize(UINT kind);
    void OnFrameLayout();
    void SetFullScreen(bool on);
    void ToggleFullScreen();
    SIZE GetViewSize();
    int GetPictureWidth();
    int GetPictureHeight();
    bool IsManualZoom() const { return manualZoom != 0; }

    // ---- texts, menus, options ----
    void UpdateTitle(bool error);
    void ShowContextMenu(POINT screen);
    void ApplyBackgroundColour();
    // The options dialog's OK (message 1127, posted to the frame): the
    // frame's bars and colours, full screen, the window on top, and the shown
    // picture decoded anew with the dither, gamma, animation and zoom options.
    void ApplyOptions();
    // A key the frame forwarded (WM_KEYDOWN); true when it meant something.
    bool OnKey(HWND window, UINT key);
    void OnWheel(int delta, bool ctrl, bool shift);
    // Copies the shown picture to the clipboard (command 4414).
    void CopyToClipboard();
    // Hands the shown picture to the main program with the command-line
    // format ("/si \"%s\"" to its viewer, "\"%s\"" to open it) and closes the
    // viewer once the main program runs; a failed start says why and stays.
    void HandOver(const WCHAR* format);

    // ---- commands on the shown file (PictureCommands.cpp) ----
    // Moves the shown file to the trash after asking, its side files with it
    // without asking, and shows the picture that took its place (after the
    // last, the one before it); 1 when it went. With no picture left it says
    // so and sends the frame ID_GLANCE_REOPEN, which deletes this view. While
    // the folder is being listed the delete waits for the listing's end.
    int DeleteCurrent();
    // The existing side files of a picture that go with it: "<stem>.thm" of
    // a CRW, AVI or MOV file; the XMP sidecar ("<stem>.xmp" of a RAW file,
    // else "<name>.xmp"); the companions in the sub-folders named by texts
    // 40123 ("<name>", "<name>.xmp") and 40124 ("<name>.jpg"). None for an
    // XMP file or a path over 519 characters.
    static std::vector<std::u16string> GetSideFiles(const std::u16string& path);
    // Forgets a rotation not saved.
    void DropRotation()
    {
        rotated = CDIBPtr();
        rotatedAngle = 0;
    }
    bool HasPendingRotation() const { return !rotated.IsNull(); }
    // Turns the shown picture by a multiple of 90 degrees (clockwise
    // positive) in memory; turns add up until saved or dropped. 1 when turned.
    int Rotate(int angle);
    // Before the view leaves a turned picture: dialog 125 saves it (in place
    // or as a copy) or drops the turn. 1 when the view may leave.
    int ConfirmLeave();
    // Saves the turned picture (in place, or as a copy) or, without a turn,
    // a copy of the shown picture, through the save dialog; 1 when saved.
    int Save(bool asCopy);
    const std::u16string& GetLastSaveFolder() const { return lastSaveFolder; }
    // Makes the shown picture (its selection, when there is one) the
    // desktop's wallpaper: style 1 tiled, 0 centred, 16 fitted to the screen;
    // -1 puts back the wallpaper from before. 1 when done.
    int SetWallpaper(int style);

private:
    void GiveImageViewNothing(bool error);
    // The current page decoded at its full size (16 bits per sample where
    // the file has them); false when the decode failed.
    bool DecodeFullSize();
    // Drops the turn and shows the picture as the file holds it.
    void ShowUnrotated();
    int SaveWithDialog(CSaveImageOptions& request);
    // The pending turn written over the JPEG file without decoding it, by an
    // encoder's lossless transform; false (nothing written) when the file is
    // not a one-page JPEG shown as stored (orientation 1) whose sides are
    // whole multiples of 16, or no encoder offers the transform.
    bool SaveTurnLosslessly(const std::u16string& path);
    // The turn is in the file now: dropped, the file read anew when it is
    // next shown, the status bar with the file's new size.
    void TurnSaved();
    void ApplyDisplayOptions();
    void PostCommand(UINT command);
    void StopReadAheadIfRunning();

    void OnDiscoveryDone(WPARAM generationWord, LPARAM control);
    void RunDeferred(DeferredCommand* command);
    // A step that waits for the running listing's end (at most kMostWaitingSteps).
    void HoldUntilListed(std::function<void()> step);
    // A listing has ended: the steps asked for meanwhile are taken (or dropped).
    void TakeWaitingSteps(bool take);
    int RefreshList(CDiscoverThreadControl* control, const std::u16string& rememberedPath, const std::u16string& folder);

    IViewFrame* frame;
    WORD generation;
    bool listed = false;                           // the first listing has ended
    std::vector<std::function<void()>> waitingSteps; // asked for before a listing's end
    CFEntryTable list;
    CRITICAL_SECTION listLock;
    std::atomic<int> currentIndex{0};
    std::atomic<bool> firstListing{false};
    int lastDirection = 0;
    std::shared_ptr<CDiscoverThreadControl> discovery;
    std::unique_ptr<CRACBImageCachingManager> cache;
    Image* currentPicture = nullptr; // owned by its list entry
    PVImageView* imageView = nullptr; // deleted through DeleteThis
    double zoom = 1.0;
    int manualZoom = 0;
    CDIBPtr rotated;      // the shown picture turned and not yet saved; empty when none
    int rotatedAngle = 0; // its turn, clockwise: 0, 90, 180 or 270
    std::u16string lastSaveFolder;
    int firstPaint = 0;
    UINT wheelMessage = 0;
};
