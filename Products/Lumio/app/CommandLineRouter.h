// CCommandLineRouter: reads one command line of the main program and decides
// which window serves it: a viewer for files, a browser for folders, the
// print dialog, a device import or shelf-disc request posted to a browser,
// the viewer's folder watching, or nothing at all. It runs once on the
// program's own command line at the end of start-up and again on every
// command line a later start hands over, so every switch works both ways.
//
//     "/v"                       the viewer (only as a whole argument)
//     "/tray", "/dde"            nothing (the whole line)
//     "/kill"                    every frame closes, then the program (the whole line)
//     "/p", "/p!"                print the files (the dialog with the format last
//                                used; full pages only)
//     "/detect:<mount point>"    device import from a volume; "/detect:wia:<id>" from a device
//     "/StiDevice:<id>" "/StiEvent:<guid>"  device import from a device
//     "/createshelfdisc:<mount point>"      catalog a disc
//     "/fullscreen" "/ss" "/seq:forward|reverse|random"  how the viewer shows the files
//     "/sync" <folder>           the viewer watches the folder
//     "/ee"                      open the files in edit mode
//     "/si"                      show the first file selected in a browser
//     anything else              a file or a folder
//
// User-interface thread only; one object per run.
#pragma once

#include "Platform/win32/Types.h"

#include <span>
#include <string>
#include <vector>

// The print dialog for the command line's files: launch kind 0 ("/p") or 1
// ("/p!"), installed by the print part of the program; TRUE when it ran.
// Without one the request is only noted in the frame journal.
using CommandLinePrinter = BOOL (*)(int launchKind, const std::vector<std::u16string>& files);
void SetCommandLinePrinter(CommandLinePrinter printer);

class CCommandLineRouter
{
public:
    // Sequence kinds of "/seq:".
    enum SequenceKind
    {
        kSequenceForward = 0,
        kSequenceReverse = 1,
        kSequenceRandom = 2,
    };

    // TRUE when a window was opened or nothing needed one, FALSE otherwise.
    BOOL Run(const std::u16string& commandLine);
    void Clear() { *this = CCommandLineRouter(); }

    // The switches the program knows (for joining its arguments into one
    // command line: anything else is a path).
    static std::span<const char16_t* const> KnownSwitches();

    // Reads the next token from `cursor`; false at the end of the text.
    static bool NextToken(const std::u16string& line, std::size_t& cursor, std::u16string& token);

    int fullScreen = 0;
    int slideShow = 0;
    int sequenceGiven = 0;
    int sequenceKind = kSequenceForward;

private:
    BOOL Route(const std::u16string& commandLine);
    BOOL PostDeviceRequest(const std::u16string& text, bool fromStillImage);
    BOOL PostShelfDiscRequest(const std::u16string& text);
    BOOL Print(int launchKind);
    BOOL WatchFolder();
    class Viewer* OpenViewerWithFields();
    void Classify();
    BOOL Serve(const std::u16string& commandLine);

    std::u16string syncFolder;
    bool syncGiven = false;
    std::u16string stiDevice;
    std::u16string stiEvent;
    bool print = false;
    bool fullPageOnly = false;
    bool edit = false;
    bool showInBrowser = false;
    std::vector<std::u16string> plain;
    std::vector<std::u16string> files;
    std::vector<std::u16string> folders;
};
