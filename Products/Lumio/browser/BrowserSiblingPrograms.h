// The programs of the family the browser starts beside itself: the desktop
// slide show (21079, "LumioVT12" beside this program), the device watcher
// (Tools > Device Watcher, 2413, "Portwatch"), the video-disc wizard library
// (10463, "ReelwrightU" beside this program, when it is there) and the
// folder synchronisation tool ("sync" beside this program) that runs one
// sync set.
//
// The desktop slide show takes the browser's folder through the registry:
// HKCU "Software\Vor Systems\Lumio\120\VitrineExchange" value "Folder",
// then message 0x40B with wParam 9: to its first frame ("Frame1", "Lumio
// Vitrine 1") when it was started now (with "/nodefaultfolder", so that it
// waits for the folder), else to its hidden window ("LumioVT12"), which
// opens a frame for the folder and writes the frame's window as "HWND" for
// this program to bring forward (the value is then deleted). Every program
// is started with an argument vector, never through a command text, so a
// folder or a set name travels as it is.
//
// The frame owns one and asks it among its frame commands; `next` gets every
// other command. User-interface thread only; the start of the desktop slide
// show waits (at most kProgramWaitMs) for its windows to appear.
#pragma once

#include "Platform/mfc/CmdTarget.h"

#include <string>

class CBrowserFrame;

namespace siblings
{
// The desktop slide show's hand-over.
inline constexpr const char16_t* kExchangeKey = u"Software\\Vor Systems\\Lumio\\120\\VitrineExchange";
inline constexpr const char16_t* kExchangeFolder = u"Folder";
inline constexpr const char16_t* kExchangeWindow = u"HWND";
inline constexpr UINT kSlideShowMessage = 0x40B; // 1035
inline constexpr WPARAM kSlideShowHandOver = 9;
// Its hidden window's class and title; its first frame's class.
inline constexpr const char16_t* kSlideShowWindow = u"LumioVT12";
inline constexpr const char16_t* kFirstFrameClass = u"Frame1";
inline constexpr const char16_t* kSlideShowProgram = u"LumioVT12";
inline constexpr const char16_t* kNoDefaultFolder = u"/nodefaultfolder";
inline constexpr const char16_t* kDeviceWatcherProgram = u"Portwatch.exe";
inline constexpr const char16_t* kVideoCdLibrary = u"ReelwrightU";
inline constexpr const char* kVideoCdEntry = "RunVCDWizard";
inline constexpr const char16_t* kSyncProgram = u"sync";
// The token the sync tool takes before a set's file name.
inline constexpr const char* kSyncGuardToken = "vorsyn";
// How long the desktop slide show may take to show its windows.
inline constexpr DWORD kProgramWaitMs = 15000;
// Texts: the first frame's title ("<5225> 1"), a second video-disc wizard.
inline constexpr UINT kTextSlideShowTitle = 5225;
inline constexpr UINT kTextWizardRunning = 108;
// The features of the device watcher and the video-disc wizard.
inline constexpr int kDeviceWatcherFeature = 65;
inline constexpr int kVideoCdFeature = 51;

// The path of a program or library `name` in this program's own folder.
std::u16string BesideThisProgram(const std::u16string& name);
// Starts the sync tool for the set (the base name of its ".ini" file): the
// tool beside this program, handed the guard token and "<set>.ini" as two
// arguments. The starter's answer: 0 when it started, else its errno.
int StartSyncTool(const std::u16string& setName);
} // namespace siblings

struct BrowserSiblingProgramsOptions
{
    CBrowserFrame* frame = nullptr;
    CCmdTarget* next = nullptr;
};

class CBrowserSiblingPrograms : public CCmdTarget
{
public:
    static constexpr UINT kDesktopSlideShow = 21079;
    static constexpr UINT kDeviceWatcher = 2413;  // TOOLS_PORTWATCH
    static constexpr UINT kVideoCdWizard = 10463; // CREATE_CREATEVCD

    explicit CBrowserSiblingPrograms(const BrowserSiblingProgramsOptions& options);
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // 21079 is offered while the browser shows exactly one folder that is a
    // folder of files: no special root, archive, offline disc, private
    // folder or library.
    bool CanShowDesktopSlideShow();
    // Hands the browser's folder to the desktop slide show, started when it
    // does not run: 1 when it was handed over, 0 when the program could not
    // be found or started.
    int StartDesktopSlideShow();
    // Starts the device watcher (feature 65): the starter's result.
    int StartDeviceWatcher();
    // Runs the video-disc wizard on the selection when its library is there;
    // 0 when it is not (nothing shown), -1 while one runs (message 108).
    int RunVideoCdWizard();

private:
    // The one folder the browser shows, empty when it shows none or several.
    std::u16string ShownFolder();

    CBrowserFrame& frame;
    CCmdTarget* next;
};
