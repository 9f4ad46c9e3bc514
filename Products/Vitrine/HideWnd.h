// CHideWnd: the slide show's hidden controller, a window of class and title
// "LumioVT12" that is never shown. It owns the frames (at most 16, in
// creation order), keeps the tray icon with its menu, and answers the
// slide-show message 0x40B: a hand-over from the main program (9), the end
// (16), a frame that closed (17), a new frame (18), and a dialog opening
// (19) or closing (20) over a frame. The program ends when its last frame
// closes, on the tray's Exit, on code 16 and when the session ends.
#pragma once

#include "Products/Vitrine/FrameWnd.h"

#include <memory>
#include <string>
#include <vector>

class CPanoplyApp;
class CDialog;

constexpr int kMostFrames = 16;
constexpr UINT WM_TRAYNOTIFY = 0x40C;
constexpr UINT kTrayIconId = 128;

// Commands of the tray menu.
enum HideWndTrayCommand : UINT
{
    ID_TRAY_ABOUT = 32772,
    ID_TRAY_NEW_FRAME = 32773,
    ID_TRAY_BRING_TO_FRONT = 32774,
    ID_TRAY_EXIT = 32776,
};

// Which dialog a frame shows over the others (a tray click brings it forward).
enum OpenDialogKind : int
{
    DIALOG_NONE = 0,
    DIALOG_OPTIONS = 1,
    DIALOG_ABOUT = 2,
};

class CHideWnd : public IFrameHost
{
public:
    explicit CHideWnd(CPanoplyApp& app);
    ~CHideWnd() override;
    CHideWnd(const CHideWnd&) = delete;
    CHideWnd& operator=(const CHideWnd&) = delete;

    // Creates the hidden window, the tray icon and the first frames
    // ("FrameWndCount" of "Settings", at least one), each restored from its
    // section as the last run left it.
    bool Create();
    HWND GetSafeHwnd() const { return hwnd; }

    int GetFrameCount() const { return static_cast<int>(frames.size()); }
    CTFrameWnd* GetFrame(int index) const;
    CTFrameWnd* FindFrame(HWND window, int* index = nullptr) const;
    // Makes a frame (placed, styled and set up from the settings) and
    // appends it, also when its window could not be made; its window or null.
    // `restore`: the frame takes its place, folder, slide and look from its
    // own section ("Frame1" ...) where the last run stored them; otherwise
    // (a new frame) it takes a place apart from the open frames.
    HWND CreateFrame(const std::u16string& name, const std::u16string& folder, bool restore = false);
    void OnSlideShowMessage(WPARAM code, LPARAM argument);
    void OnTrayNotify(LPARAM mouseMessage);
    void OnCommand(UINT id);
    // Every frame goes, each storing its place, folder, slide and look in the
    // section of its number ("Frame1" ...), the number of frames in
    // "FrameWndCount"; then the quit. (A frame that closes itself stores
    // itself only when it is "Frame1", with "FrameWndCount" 1.)
    void Destroy();
    void RemoveTrayIcon();
    int GetOpenDialogKind() const { return openDialogKind; }
    void SetOpenDialogKind(int kind) { openDialogKind = kind; }
    bool IsDialogOpen() const { return dialogOpen; }

    // IFrameHost
    void OnFrameHandOver(CTFrameWnd& frame) override;
    void FrameGoing(CTFrameWnd& frame, POINT topLeft) override;
    std::vector<RECT> GetWorkAreas() override;
    std::u16string GetGlancePath() override;
    int CountFrames() override { return GetFrameCount(); }
    void ShowOptions(CTFrameWnd& frame) override;
    void ShowAbout(CTFrameWnd& frame) override;

private:
    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void AddTrayIcon();
    // A frame for code 9 (the handed-over folder) or 18 (none).
    void NewFrame(bool handOver);
    // Brings the open dialog forward and flashes it; false when none is found.
    bool BringDialogForward();
    // The end that came while a dialog ran; true when it happened now.
    bool DestroyIfPending();

    CPanoplyApp& app;
    HWND hwnd = nullptr;
    HICON trayIcon = nullptr;
    int openDialogKind = DIALOG_NONE;
    bool dialogOpen = false;
    CDialog* runningDialog = nullptr; // the options dialog while it runs
    bool aboutOpen = false;           // an about box runs (modal) over a frame or this window
    bool destroyPending = false;             // the end came while it ran
    bool ending = false;                     // Destroy runs: every frame stores itself
    std::vector<std::unique_ptr<CTFrameWnd>> frames;
};
