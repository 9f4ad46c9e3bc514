// CTFrameWnd: a picture frame on the desktop, a frameless layered top-level
// window (no taskbar entry) that draws itself with ComposeFrame and shows
// the pixels through one UpdateLayeredWindow per drawing, at its opacity
// while the cursor is outside and fully opaque under it. Its skinned buttons
// show while the cursor is over it or once it gets the keyboard focus, and
// fade out in six steps when the cursor leaves (at once below opacity 95);
// losing the focus leaves them as they are. The buttons are child windows ("TButton",
// see Button.h) with the frame's tooltips (texts 117 to 121); the frame
// draws them into its own pixels.
//
// Hover and leave: a mouse move inside sends WM_MOUSEHOVER to the window
// itself; a 200 ms timer (7766) sends WM_MOUSELEAVE once the cursor is
// neither over the window nor over one of its children.
//
// The slide show: the frame lists its folder's pictures (a quick walk of ten
// on the user-interface thread; when there are more, a worker lists them all
// and posts the sorted list back, which then becomes current), shows one
// after another on the slide timer (8811) and runs the transition's 80 steps
// on the transition timer (8812).
#pragma once

#include "Products/Vitrine/Button.h"
#include "Products/Vitrine/FrameDrawing.h"
#include "Platform/windows/Window.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#define FRAME_WINDOW_CLASS u"TFrameWnd"

enum FrameTimer : UINT_PTR
{
    TIMER_HOVER = 7766,       // hover tracking, every 200 ms
    TIMER_BUTTON_FADE = 1121, // the buttons' fade, every 50 ms
    TIMER_SLIDE = 8811,       // the next picture, every slide duration
    TIMER_TRANSITION = 8812,  // a transition's step, every 100 ms
};
constexpr UINT kTransitionPeriodMs = 100;
constexpr int kMinimumSlideSeconds = 1;
constexpr int kMinimumPictureSide = 3; // smaller decoded pictures are refused

// The order of a frame's pictures.
enum FrameSequence : int
{
    SEQUENCE_FOLDER = 0,
    SEQUENCE_RANDOM = 1,
};

// The slide show's message between the program's windows: wParam a code,
// lParam its argument.
constexpr UINT WM_SLIDESHOW = 0x40B;
enum SlideShowCode : WPARAM
{
    SLIDESHOW_HANDOVER = 9,       // show the folder the main program wrote
    SLIDESHOW_EXIT = 16,          // end the program
    SLIDESHOW_FRAME_CLOSED = 17,  // lParam: the frame's window
    SLIDESHOW_NEW_FRAME = 18,
    SLIDESHOW_DIALOG_OPENS = 19,  // lParam: the window that opens it
    SLIDESHOW_DIALOG_CLOSED = 20, // lParam: the same window
};
constexpr UINT kHoverPeriodMs = 200;
constexpr UINT kButtonFadePeriodMs = 50;
constexpr int kButtonFadeStep = 50;
constexpr int kFadeOpacity = 95; // from this opacity the buttons fade on leave
constexpr int kOpaquePercent = 100;
constexpr int kAutomaticOpacity = -1;

// Commands of a frame's context menu.
enum FrameCommand : UINT
{
    ID_FRAME_NEXT = 32778,
    ID_FRAME_PAUSE_PLAY = 32779,
    ID_FRAME_PREVIOUS = 32780,
    ID_FRAME_VIEW = 32781,       // also 32789, 32791 and 32793 (the one offered)
    ID_FRAME_BROWSE = 32782,     // also 32790, 32792 and 32794 (the one offered)
    ID_FRAME_WALLPAPER = 32783,
    ID_FRAME_NEW = 32784,
    ID_FRAME_OPTIONS = 32785,
    ID_FRAME_CLOSE = 32786,
    ID_FRAME_EXIT = 32787,
    ID_FRAME_ABOUT = 32788,
    ID_FRAME_VIEW_2 = 32789,
    ID_FRAME_BROWSE_2 = 32790,
    ID_FRAME_VIEW_3 = 32791,
    ID_FRAME_BROWSE_3 = 32792,
    ID_FRAME_VIEW_OFFERED = 32793,
    ID_FRAME_BROWSE_OFFERED = 32794,
};
constexpr int kBrowseShowCommand = 13; // passed on with Browse as it stands

// The buttons' tips in the language library, Previous to Close.
enum ButtonTipText : UINT
{
    IDS_TIP_PREVIOUS = 117,
    IDS_TIP_PAUSE = 118,
    IDS_TIP_PLAY = 119,
    IDS_TIP_NEXT = 120,
    IDS_TIP_CLOSE = 121,
};

class CTFrameWnd;

// What a frame asks of the program that shows it (the hidden controller).
class IFrameHost
{
public:
    virtual ~IFrameHost() = default;
    // Code 9 of the slide-show message at the frame: show the handed-over folder.
    virtual void OnFrameHandOver(CTFrameWnd& frame) = 0;
    // The frame is going, standing at `topLeft`: the host keeps what it
    // shows for the next start.
    virtual void FrameGoing(CTFrameWnd& frame, POINT topLeft) = 0;
    // The monitors' work areas now, for the snap after a move.
    virtual std::vector<RECT> GetWorkAreas() = 0;
    // The quick viewer that View and Browse start.
    virtual std::u16string GetGlancePath() = 0;
    // How many frames are open (New frame is greyed from 16).
    virtual int CountFrames() = 0;
    // The options dialog over the frame, modal.
    virtual void ShowOptions(CTFrameWnd& frame) = 0;
    // The about box over the frame, modal.
    virtual void ShowAbout(CTFrameWnd& frame) = 0;
};

struct FrameWndOptions
{
    RECT rect{};                    // screen rectangle
    const STYLERES* style = nullptr; // with its buttons (a style without takes `buttonStyle`'s)
    const STYLERES* buttonStyle = nullptr;
    int opacity = kOpaquePercent;   // percent, while the cursor is outside
    bool paused = false;            // Play shows in place of Pause
    std::u16string title;
    std::u16string className = FRAME_WINDOW_CLASS; // each frame of the program has a class of its name
    bool topmost = false;
    int sizeClass = 1; // the frame size class, 0..2
    // The slide show.
    int slideSeconds = 10;
    int sequence = SEQUENCE_FOLDER;
    int transition = TRANSITION_NONE;
    std::u16string folder;
    bool includeSubFolders = true;
    bool skipHidden = true;
    bool loadFolder = true; // false: the frame stays empty until it is given a folder
    // The program's controller (codes 16, 17 and 18 go there) and its services.
    HWND controller = nullptr;
    IFrameHost* host = nullptr;
};

class CTFrameWnd
{
public:
    CTFrameWnd() = default;
    ~CTFrameWnd();
    CTFrameWnd(const CTFrameWnd&) = delete;
    CTFrameWnd& operator=(const CTFrameWnd&) = delete;

    // Creates the window (hidden buttons, first drawing at its opacity).
    bool Create(FrameWndOptions options);
    void Destroy();
    HWND GetSafeHwnd() const { return hwnd; }
    // The frame's name ("Frame1" ...), also its window class.
    const std::u16string& GetName() const { return name; }
    // Tells the controller (code 17) and destroys the window.
    void Close();
    // The context menu's and the buttons' commands.
    void OnCommand(UINT id);
    // The shown picture in the quick viewer ("path"), or through it in the
    // main program (/si "path").
    void ViewInGlance();
    void BrowseInMainProgram();
    // The shown picture as the desktop's wallpaper, fitted to the screen; the
    // wallpaper routine tells the user of its progress and failures.
    void SetAsWallpaper();
    // The about box over the frame (the controller knows a dialog is open).
    void ShowAboutBox();
    // The context menu (none while another frame shows a dialog).
    void ShowContextMenu();
    void EnableMenu(bool enable) { menuEnabled = enable; }
    bool IsMenuEnabled() const { return menuEnabled; }

    // ---- the look ----
    // Opacity, size class, theme (null keeps it) and keeping on top, then a
    // redraw with the buttons hidden.
    void SetAppearance(int opacity, int sizeClass, const STYLERES* style, bool topmost);
    // The size of the class, kept on the work areas.
    void SetSize(int sizeClass);
    int GetSizeClass() const { return sizeClass; }
    bool IsTopmost() const { return topmost; }
    const STYLERES* GetStyle() const { return style; }

    void SetPicture(CDIBPtr picture);
    void SetOpacity(int percent) { opacity = percent; }
    int GetOpacity() const { return opacity; }
    // Draws the whole frame; -1: the opacity by where the cursor is.
    void Render(int opacityPercent, bool force = false);
    void ShowButtons(bool hide, bool fade);
    bool ButtonsShown() const { return buttonsShown; }
    int GetButtonAlpha() const { return buttonAlpha; }
    bool IsHovered() const { return hovered; }
    // Where a button stands (frame coordinates) and its picture's size.
    RECT GetButtonRect(int button) const;
    // A button's window ("TButton"), and the tooltip control that holds the buttons.
    HWND GetButtonWindow(int button) const;
    HWND GetToolTip() const { return toolTip; }

    // ---- the slide show ----
    // Lists the folder again (stopping a worker that lists it) and shows its
    // first picture.
    void StartScan();
    // Makes the file the current picture, decoded for the picture area; the
    // slide timer then restarts with its full period. False (nothing
    // changed) when it cannot be read or is below 3 x 3 pixels.
    bool LoadPicture(const std::u16string& path);
    // The path at an index of the current list, which becomes the current
    // index; empty (index unchanged) for an index outside the list.
    std::u16string GetFilePath(int index);
    int NextIndex() const;
    void ShowPrevious();
    void ShowNext();
    // Stops or restarts the slide timer; Play or Pause shows in the other's
    // place (also while the other buttons are hidden). Nothing without buttons.
    void SetPaused(bool pause, bool redraw);
    bool IsPaused() const { return paused; }
    void SetSlideOptions(int seconds, int sequence, int transition);
    // False when the folder and both flags are as they were (no rescan).
    bool SetFolderOptions(const std::u16string& folder, bool includeSubFolders, bool skipHidden);
    const std::u16string& GetFolder() const { return folder; }
    bool IncludesSubFolders() const { return includeSubFolders; }
    bool SkipsHidden() const { return skipHidden; }
    int GetSlideSeconds() const { return slideSeconds; }
    int GetSequence() const { return sequence; }
    int GetTransition() const { return transition; }
    // What the frame shows: the current list (quick or full), the index in it.
    const std::vector<std::u16string>& CurrentList() const { return usingFullList ? fullList : quickList; }
    bool UsingFullList() const { return usingFullList; }
    bool ScanRunning() const { return scanRunning.load(); }
    int GetCurrentIndex() const { return currentIndex; }
    const CDIBPtr& GetCurrentPicture() const { return current; }
    const CDIBPtr& GetPreviousPicture() const { return previous; }
    bool InTransition() const { return inTransition; }
    int GetTransitionStep() const { return step; }
    bool SlideTimerRunning() const { return slideTimer; }

private:
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnMouseLeave();
    void OnTimer(UINT_PTR id);
    bool CursorInside() const;
    void LayOutButtons();
    void TakeStyle(const STYLERES* newStyle);
    void OnDisplayChange();
    void CreateButtons();
    void OnButtonUp(HWND button);
    void StartSlideTimer();
    void StopSlideTimer();
    void StopTransitionTimer();
    void OnSlideTimer();
    void OnTransitionTick();
    void EndTransition();
    void StopScan();
    void OnFullScan(WPARAM scanNumber, LPARAM list);

    HWND hwnd = nullptr;
    std::u16string name;
    HWND controller = nullptr;
    IFrameHost* host = nullptr;
    bool menuEnabled = true;
    const STYLERES* style = nullptr;
    const STYLERES* buttonStyle = nullptr;
    int sizeClass = 1;
    bool topmost = false;
    BUTTONRES buttonPictures[BUTTON_NAMED];
    POINT buttonAt[BUTTON_NAMED]{};
    CTButton buttons[BUTTON_NAMED];
    HWND toolTip = nullptr;
    CDIBPtr current;
    int opacity = kOpaquePercent;
    bool paused = false;
    bool hovered = false;
    bool buttonsShown = false;
    bool fadeRunning = false;
    // From the start of Create until its first drawing: focus and size
    // changes neither show the buttons nor draw.
    bool initialising = true;
    int buttonAlpha = -1; // -1, or 255 down to 5 while fading

    // The slide show; all on the user-interface thread but the worker's walk.
    CDIBPtr previous;
    std::u16string folder;
    bool includeSubFolders = true;
    bool skipHidden = true;
    int slideSeconds = 10;
    int sequence = SEQUENCE_FOLDER;
    int transition = TRANSITION_NONE;
    std::vector<std::u16string> quickList;
    std::vector<std::u16string> fullList;
    bool usingFullList = false;
    int currentIndex = -1;
    bool slideTimer = false;
    bool transitionTimer = false;
    bool inTransition = false;
    int step = 0;
    std::thread worker;
    std::atomic<bool> stopScan{false};
    std::atomic<bool> scanRunning{false};
    WPARAM scanNumber = 0; // the worker's list is taken only from the latest scan
};
