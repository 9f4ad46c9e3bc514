// The main program's frames as far as the shell needs them today: the
// browser, the viewer and the online frame stand in for the full windows
// that come later. Each is a top-level window of its own class with the
// frame marker in its user-data word; it answers the messages the shell
// sends and posts (open files, device and shelf-disc requests, catalog
// changes, entry tables) and shows in its title what it was last asked to
// show.
//
// Every request a frame serves is also written to the frame journal, one line
// each, so that tests can see what the frames were asked to do: in-process
// through TakeFrameJournal, across processes through the file named by the
// environment variable LUMIO_FRAME_JOURNAL (lines appended as they happen).
//
// All frames live on the user-interface thread.
#pragma once

#include "Platform/windows/Window.h"

#include <atomic>
#include <string>
#include <vector>

class COptions;

// The marker every browser and viewer frame carries in GWLP_USERDATA; the
// folder layer finds the program's windows by it.
constexpr LONG_PTR kLumioFrameMarker = 0xDEADBEEF;

#define LUMIO_BROWSER_CLASS u"LumioBrowserFrame12"
#define LUMIO_VIEWER_CLASS u"LumioViewerFrame12"
#define LUMIO_ONLINE_CLASS u"LumioOnlineFrame12"

enum class FrameKind
{
    Browser,
    Viewer,
    Online,
};

class CLumioFrame
{
public:
    CLumioFrame(FrameKind kind, COptions* options);
    virtual ~CLumioFrame();
    CLumioFrame(const CLumioFrame&) = delete;
    CLumioFrame& operator=(const CLumioFrame&) = delete;

    // Creates the window (hidden); false when it cannot.
    bool Create();
    HWND GetSafeHwnd() const { return hwnd; }
    FrameKind GetKind() const { return kind; }
    COptions* GetOptions() const { return options; }
    // Shows the window with the placement saved in "ModeWndPos" under the
    // product key, maximised when none is saved.
    void ShowWithSavedPlacement();
    // Foreground and top of the Z order, restored when minimised.
    void BringForward(bool restore);
    // The frame as its window's object; null for other windows.
    static CLumioFrame* FromHandle(HWND hwnd);

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    void Note(const std::u16string& line);
    HWND hwnd = nullptr;

private:
    static LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    FrameKind kind;
    COptions* options;
};

class CBrowser : public CLumioFrame
{
public:
    explicit CBrowser(COptions* options) : CLumioFrame(FrameKind::Browser, options) {}
    // Goes to a folder (empty: its start folder).
    void Navigate(const std::u16string& folder);
    // Shows the file selected in its folder.
    void ShowSelected(const std::u16string& file);
    const std::u16string& GetCurrentFolder() const { return currentFolder; }

    // Set while a browser serves a device request: later device requests are
    // dropped meanwhile.
    static std::atomic<bool> deviceRequestBusy;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    std::u16string currentFolder;
};

class Viewer : public CLumioFrame
{
public:
    // The two edit states in which a viewer may not be handed other work.
    enum EditState
    {
        NotEditing = 0,
        Editing = 1,
        Developing = 2,
    };
    explicit Viewer(COptions* options) : CLumioFrame(FrameKind::Viewer, options) {}
    // Watches a folder and shows what arrives in it; false when the folder
    // cannot be watched.
    bool WatchFolder(const std::u16string& folder);
    void StartSlideShow();
    int GetEditState() const { return editState; }
    void SetEditState(int state) { editState = state; }
    const std::vector<std::u16string>& GetShownFiles() const { return files; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int editState = NotEditing;
    std::vector<std::u16string> files;
};

class COnlineFrameWnd : public CLumioFrame
{
public:
    explicit COnlineFrameWnd(COptions* options) : CLumioFrame(FrameKind::Online, options) {}
};

// The journal's lines since the last call, oldest first.
std::vector<std::u16string> TakeFrameJournal();
// Adds a line (the frames, the print stand-in and the program's message
// boxes write here).
void NoteFrameJournal(const std::u16string& line);
