/*
 * Turns a command line into one action: a browser, a viewer, a print run, a folder watch or a
 * request posted to a browser. Run clears the fields and hands the line to Route, which settles
 * the simple cases at once and otherwise gathers switches into fields and other tokens into a
 * list. Classify then sorts that list into files and folders, and Serve picks the one action by a
 * fixed priority. The fields are shared by all these steps, so Serve depends on the token loop and
 * Classify having run before it.
 */
#include "Products/Lumio/app/CommandLineRouter.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/PathUtil.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ShellMessages.h"
#include "Products/Lumio/app/ViewerOptions.h"

#include <memory>

namespace
{
constexpr int kFeatureEditMode = 2;     // "/ee"
constexpr int kFeatureFolderSync = 5;   // "/sync"
constexpr DWORD kKillWaitMs = 500;      // frames close before the main window does
constexpr int kSlideShowOnStart = 2;    // "ViewerSSAuto": the viewer starts its slide show
constexpr int kPrintAnyFormat = 0;      // "/p": the print dialog with the format last used
constexpr int kPrintFullPageOnly = 1;   // "/p!": full pages only

// Handed out through KnownSwitches. Route compares against its own literals, so a new switch has
// to be added both here and there.
const char16_t* const kSwitches[] = {
    u"/v", u"/tray", u"/dde", u"/kill", u"/p", u"/p!", u"/detect:", u"/StiDevice:", u"/StiEvent:",
    u"/createshelfdisc:", u"/fullscreen", u"/ss", u"/seq:forward", u"/seq:reverse", u"/seq:random", u"/sync",
    u"/ee", u"/si",
};

// Compares the whole token without regard to case, so "/P" matches "/p" but "/p!" does not.
bool Is(const std::u16string& token, const char16_t* name) { return _wcsicmp(token.c_str(), name) == 0; }

// Whether the token begins with the switch (compared over the switch's length).
bool Begins(const std::u16string& token, const char16_t* name)
{
    const std::size_t n = std::char_traits<char16_t>::length(name);
    return token.size() >= n && _wcsnicmp(token.c_str(), name, n) == 0;
}

bool HasWildcard(const std::u16string& path) { return path.find_first_of(u"*?") != std::u16string::npos; }

bool IsFolder(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The size test comes first, as the pointer arithmetic would start before the text for a path
// shorter than the ending.
bool EndsWithNoCase(const std::u16string& path, const char16_t* ending)
{
    const std::size_t n = std::char_traits<char16_t>::length(ending);
    return path.size() >= n && _wcsicmp(path.c_str() + path.size() - n, ending) == 0;
}

// The tray window owns the messages; without an application they have no owner.
HWND MessageOwner()
{
    CLumioApp* app = GetLumioApp();
    return app ? app->GetTrayWindow() : nullptr;
}

void Tell(UINT textId, UINT icon)
{
    MessageBoxW(MessageOwner(), LoadAppString(textId).GetString(), LUMIO_PRODUCT_NAME, MB_OK | icon);
}

// A volume on the command line: its mount point, an absolute path.
bool IsMountPointText(const std::u16string& text) { return !text.empty() && text[0] == u'/'; }
} // namespace

std::span<const char16_t* const> CCommandLineRouter::KnownSwitches() { return kSwitches; }

// Reads the token at the cursor and moves the cursor past it; FALSE means only blanks were left.
// For /sync "/mnt/a b" the first call gives /sync and leaves the cursor at 5, the second skips the
// blank and gives /mnt/a b without its quotes. An empty pair of quotes is a token too: the result
// is true with empty text.
bool CCommandLineRouter::NextToken(const std::u16string& line, std::size_t& cursor, std::u16string& token)
{
    token.clear();
    while (cursor < line.size() && line[cursor] == u' ')
        ++cursor;
    if (cursor >= line.size())
        return false;
    if (line[cursor] == u'"')
    {
        // A quote that is never closed takes the rest of the line.
        const std::size_t close = line.find(u'"', cursor + 1);
        const std::size_t end = close == std::u16string::npos ? line.size() : close;
        token = line.substr(cursor + 1, end - cursor - 1);
        cursor = close == std::u16string::npos ? line.size() : close + 1;
        return true;
    }
    // A quote ends an unquoted token as a blank does, so a"b c" is read as two tokens, a and b c.
    // The quote stays under the cursor and opens the next token.
    const std::size_t end = line.find_first_of(u" \"", cursor);
    const std::size_t stop = end == std::u16string::npos ? line.size() : end;
    token = line.substr(cursor, stop - cursor);
    cursor = stop;
    return true;
}

BOOL CCommandLineRouter::Run(const std::u16string& commandLine)
{
    // One run, one fresh set of fields.
    Clear();
    return Route(commandLine);
}

// Steps 1 to 4 look at the line before any field is set. The token loop may also end the run
// itself, for a device or disc request or a failed check; the tokens behind that point are then
// never read.
BOOL CCommandLineRouter::Route(const std::u16string& commandLine)
{
    CLumioApp* app = GetLumioApp();
    if (!app)
        return FALSE;

    // 1. Nothing given: a browser at its start folder.
    if (commandLine.empty())
    {
        CBrowser* browser = app->CreateBrowser(u"", TRUE);
        if (!browser)
            return FALSE;
        browser->BringForward(false);
        return TRUE;
    }

    // 2. "/v" as a whole argument: the viewer. (Every absolute path begins
    // with '/', so "/v" inside a path must not count.)
    {
        // A cursor of its own, so that the token loop further down still starts at the beginning
        // of the line.
        std::size_t cursor = 0;
        std::u16string token;
        while (NextToken(commandLine, cursor, token))
        {
            if (token == u"/v" || token == u"/V")
            {
                Viewer* viewer = app->OpenViewer(FALSE);
                if (viewer)
                {
                    viewer->ShowWithSavedPlacement();
                    // Comes after the saved placement, so the window ends up maximized whatever
                    // state was saved.
                    ShowWindow(viewer->GetSafeHwnd(), SW_SHOWMAXIMIZED);
                    SetFocus(viewer->GetSafeHwnd());
                    viewer->BringForward(false);
                }
                return TRUE;
            }
        }
    }

    // 3. Only the tray window.
    if (Is(commandLine, u"/tray") || Is(commandLine, u"/dde"))
        return TRUE;

    // 4. Everything closes.
    if (Is(commandLine, u"/kill"))
    {
        // The order counts: the frames are told to close, get half a second, and then the tray
        // window is asked to close. That last message is posted, so this call does not wait for it
        // to be handled. The result is FALSE although the request was carried out.
        app->CloseAllFrames();
        Sleep(kKillWaitMs);
        if (HWND tray = app->GetTrayWindow())
            PostMessageW(tray, WM_CLOSE, 0, 0);
        return FALSE;
    }

    // 5. The tokens.
    std::size_t cursor = 0;
    std::u16string token;
    while (NextToken(commandLine, cursor, token))
    {
        // Is compares whole tokens, so "/p" does not swallow "/p!" and the order of the two tests
        // is free. The prefix switches are cut by their length instead: 8 characters for
        // "/detect:", 11 for "/StiDevice:".
        if (Is(token, u"/p"))
            print = true;
        else if (Is(token, u"/p!"))
            print = fullPageOnly = true;
        else if (Begins(token, u"/detect:"))
        {
            // A busy device request refuses the new one, and the run ends here either way.
            if (app->IsDeviceRequestBusy())
                return FALSE;
            return PostDeviceRequest(token.substr(8), false);
        }
        else if (Begins(token, u"/StiDevice:"))
            stiDevice = token.substr(11);
        else if (Begins(token, u"/StiEvent:"))
        {
            // The device must stand before the event on the line, because the post is tried only
            // when an event token is read. Empty text in either one leaves the loop running.
            stiEvent = token.substr(10);
            if (!stiDevice.empty() && !stiEvent.empty())
            {
                if (app->IsDeviceRequestBusy())
                    return FALSE;
                return PostDeviceRequest(stiDevice, true);
            }
        }
        else if (Begins(token, u"/createshelfdisc:"))
            return PostShelfDiscRequest(token.substr(17));
        else if (Is(token, u"/fullscreen"))
            fullScreen = 1;
        else if (Is(token, u"/ss"))
            slideShow = 1;
        else if (Is(token, u"/seq:forward") || Is(token, u"/seq:reverse") || Is(token, u"/seq:random"))
        {
            // Given more than once, the last sequence wins.
            sequenceGiven = 1;
            sequenceKind = Is(token, u"/seq:forward")   ? kSequenceForward
                           : Is(token, u"/seq:reverse") ? kSequenceReverse
                                                        : kSequenceRandom;
        }
        else if (Is(token, u"/sync"))
        {
            // Without the feature the switch is passed over, and the token behind it is read as an
            // ordinary argument.
            if (!IsFeatureAvailable(kFeatureFolderSync))
                continue;
            // Takes the next token straight into the field and moves the shared cursor, so the
            // folder does not land in the plain list as well.
            if (!NextToken(commandLine, cursor, syncFolder))
            {
                Tell(kTextSyncNeedsFolder, 0);
                return FALSE;
            }
            syncGiven = true;
        }
        else if (Is(token, u"/ee"))
        {
            if (!IsFeatureAvailable(kFeatureEditMode))
                continue;
            // A viewer in an edit state: the user is warned there.
            if (!app->CheckViewersForEdit(nullptr))
                return FALSE;
            edit = true;
        }
        else if (Is(token, u"/si"))
            showInBrowser = true;
        else
            plain.push_back(token);
    }

    // 6. Files and folders.
    Classify();

    // 7. Who serves it.
    return Serve(commandLine);
}

// The gathered request goes to the printer, a browser or a viewer; a
// message says when nothing could take it.
BOOL CCommandLineRouter::Serve(const std::u16string& commandLine)
{
    // The first request that applies wins: print, show in browser, folder watch, files, folders.
    // When both files and folders were given, the last two branches serve the files and leave the
    // folders aside. Route has already made sure that there is an application.
    CLumioApp* app = GetLumioApp();
    if (print)
        return Print(fullPageOnly ? kPrintFullPageOnly : kPrintAnyFormat);
    if (showInBrowser)
    {
        CBrowser* browser = app->GetActiveBrowser();
        if (!browser)
            browser = app->CreateBrowser(u"", FALSE);
        if (!browser)
            return FALSE;
        // One item is shown, the first file or else the first folder.
        if (!files.empty())
            browser->ShowSelected(files.front());
        else if (!folders.empty())
            browser->Navigate(folders.front());
        browser->BringForward(true);
        return TRUE;
    }
    if (syncGiven && IsFeatureAvailable(kFeatureFolderSync))
        return WatchFolder();
    if (!files.empty())
    {
        Viewer* viewer = OpenViewerWithFields();
        if (viewer)
        {
            // The table and the request live on this stack frame and the table holds the
            // duplicated paths, so both must outlast the message.
            StringTable paths;
            paths.SetOwnsItems(1);
            for (const std::u16string& file : files)
                paths.Add(DupStringW(file.c_str()));
            OpenFilesRequest request;
            request.paths = &paths;
            int32_t viewAll = 0;
            if (COptions* options = viewer->GetOptions())
                viewAll = options->GetViewerOptions().Lock()->viewAll;
            // The view-all option counts for a single file; with two or more files the flag stays
            // off.
            if (files.size() == 1 && viewAll)
                request.flags |= kOpenViewAll;
            if (edit)
                request.flags |= kOpenEditMode;
            viewer->BringForward(false);
            // Sent, not posted: the request points at local data that is gone once this block
            // ends. A zero answer, like a missing viewer, falls through to the message at the end.
            if (SendMessageW(viewer->GetSafeHwnd(), WM_LUMIO_OPENFILES, 0, reinterpret_cast<LPARAM>(&request)))
                return TRUE;
        }
    }
    else if (!folders.empty())
    {
        CBrowser* browser = app->GetActiveBrowser();
        if (!browser)
            browser = app->CreateBrowser(u"", FALSE);
        if (!browser)
            return FALSE;
        browser->Navigate(folders.front());
        browser->BringForward(true);
        return TRUE;
    }

    // Nothing usable.
    std::u16string text = LoadAppString(kTextCannotOpenCommandLine).GetString();
    // The placeholder is replaced as plain text, not by a formatting call, so percent signs in the
    // command line are shown as they were typed.
    const std::size_t at = text.find(u"%s");
    if (at != std::u16string::npos)
        text.replace(at, 2, commandLine);
    MessageBoxW(MessageOwner(), text.c_str(), LUMIO_PRODUCT_NAME, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

void CCommandLineRouter::Classify()
{
    for (std::u16string argument : plain)
    {
        // A trailing separator goes (not the root's).
        if (argument.size() > 1 && argument.back() == u'/')
            argument.pop_back();
        // Absolute by text alone: links are kept as the user named them.
        std::u16string full(argument.size() + 4096, u'\0');
        // The result is the length without the terminator. Zero means failure and a value of at
        // least the buffer size means it did not fit; such an argument is dropped without a
        // message.
        const DWORD n = GetFullPathNameW(argument.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0 || n >= full.size())
            continue;
        full.resize(n);
        // These two endings count as folders even when the path is not a directory. One that does
        // not exist is dropped, not passed on as a file.
        const bool catalogFolder = EndsWithNoCase(full, u".vad") || EndsWithNoCase(full, u".ddf");
        if (catalogFolder || (!HasWildcard(full) && IsFolder(full)))
        {
            if (GetFileAttributesW(full.c_str()) != INVALID_FILE_ATTRIBUTES)
                folders.push_back(full);
            continue;
        }
        files.push_back(full);
    }
}

// The active browser, else a new one, takes the request; TRUE once posted.
static BOOL PostToBrowser(UINT message, std::unique_ptr<DeviceRequest> request)
{
    CLumioApp* app = GetLumioApp();
    CBrowser* browser = app->GetActiveBrowser();
    if (!browser)
        browser = app->CreateBrowser(u"", TRUE);
    // The message carries a raw pointer while the unique_ptr still owns the request. If there is
    // no browser or the post fails, the request is freed on return.
    if (!browser || !PostMessageW(browser->GetSafeHwnd(), message, 0, reinterpret_cast<LPARAM>(request.get())))
        return FALSE;
    request.release(); // the browser's now
    return TRUE;
}

// Builds the request from the text behind the switch. "/detect:wia:cam1" arrives as "wia:cam1" and
// becomes a WiaDevice request for "cam1"; "/detect:/mnt/card" becomes a Drive request for
// "/mnt/card". Other text that does not begin with a slash is refused with FALSE.
BOOL CCommandLineRouter::PostDeviceRequest(const std::u16string& text, bool fromStillImage)
{
    auto request = std::make_unique<DeviceRequest>();
    if (fromStillImage)
    {
        // The event's GUID does not change the request.
        request->kind = DeviceRequestKind::WiaDevice;
        request->device = text;
    }
    else if (Begins(text, u"wia:"))
    {
        request->kind = DeviceRequestKind::WiaDevice;
        request->device = text.substr(4);
    }
    else
    {
        if (!IsMountPointText(text))
            return FALSE;
        request->kind = DeviceRequestKind::Drive;
        request->device = text;
    }
    return PostToBrowser(WM_LUMIO_DEVICEREQUEST, std::move(request));
}

BOOL CCommandLineRouter::PostShelfDiscRequest(const std::u16string& text)
{
    if (!IsMountPointText(text))
        return FALSE;
    auto request = std::make_unique<DeviceRequest>();
    request->kind = DeviceRequestKind::Drive;
    request->device = text;
    return PostToBrowser(WM_LUMIO_SHELFDISCREQUEST, std::move(request));
}

namespace
{
// Null until SetCommandLinePrinter is called; Print then returns FALSE after noting its entries.
CommandLinePrinter commandLinePrinter = nullptr;
} // namespace

void SetCommandLinePrinter(CommandLinePrinter printer) { commandLinePrinter = printer; }

BOOL CCommandLineRouter::Print(int launchKind)
{
    // Every file as an entry: patterns are listed, other paths taken when they exist.
    std::vector<std::u16string> entries;
    for (const std::u16string& file : files)
    {
        if (!HasWildcard(file))
        {
            const DWORD attributes = GetFileAttributesW(file.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                entries.push_back(file);
            continue;
        }
        const std::size_t slash = file.find_last_of(u'/');
        const std::u16string folder = file.substr(0, slash + 1);
        WIN32_FIND_DATAW found{};
        HANDLE find = FindFirstFileW(file.c_str(), &found);
        // A pattern without a match adds nothing; the message comes only if all the files together
        // gave no entry.
        if (find == INVALID_HANDLE_VALUE)
            continue;
        do
        {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                entries.push_back(folder + found.cFileName);
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    if (entries.empty())
    {
        Tell(kTextNothingToPrint, 0);
        return FALSE;
    }
    std::u16string line = launchKind == kPrintFullPageOnly ? u"print kind 1" : u"print kind 0";
    for (const std::u16string& entry : entries)
        line += u" " + entry;
    NoteFrameJournal(line);
    return commandLinePrinter ? commandLinePrinter(launchKind, entries) : FALSE;
}

// Opens a viewer and writes the switches into its options before any file or folder reaches it.
// Only options named on the command line are changed; the others keep their values. Null when no
// viewer could be opened.
Viewer* CCommandLineRouter::OpenViewerWithFields()
{
    Viewer* viewer = GetLumioApp()->OpenViewer(FALSE);
    if (!viewer)
        return nullptr;
    if (COptions* options = viewer->GetOptions())
    {
        auto viewerOptions = options->GetViewerOptions();
        auto locked = viewerOptions.Lock();
        if (slideShow)
            locked->ssAuto = kSlideShowOnStart;
        if (fullScreen)
            locked->fullScreenMode = 1;
        if (sequenceGiven)
            locked->ssSequenceMode = sequenceKind;
    }
    return viewer;
}

BOOL CCommandLineRouter::WatchFolder()
{
    Viewer* viewer = OpenViewerWithFields();
    if (!viewer || !viewer->WatchFolder(syncFolder))
    {
        Tell(kTextCannotWatch, 0);
        return FALSE;
    }
    if (!IsWindowVisible(viewer->GetSafeHwnd()))
        ShowWindow(viewer->GetSafeHwnd(), SW_SHOW);
    // Read back from the options instead of the slideShow field, so the show also starts when the
    // options already asked for it and "/ss" was not given.
    int32_t ssAuto = 0;
    if (COptions* options = viewer->GetOptions())
        ssAuto = options->GetViewerOptions().Lock()->ssAuto;
    if (ssAuto == kSlideShowOnStart)
        viewer->StartSlideShow();
    viewer->BringForward(false);
    return TRUE;
}
