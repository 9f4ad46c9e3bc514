// New folders and new shortcuts (see NewItems.h).
#include "Products/Lumio/fileops/NewItems.h"

#include "Products/Lumio/fileops/FileOperationEngine.h"

#include "Common/foundation/PathUtil.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ShellFolder.h"
#include "Common/items/VirtualFolder.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"

#include <string>

namespace
{
constexpr int kReasonLength = MAX_PATH;  // the folder's reason for refusing
constexpr int kMostNumberedNames = 9999; // "New Folder (9999)" is the last tried
constexpr UINT kTextAppTitle = 0xE000;

std::u16string ProgramText(UINT id, const char16_t* fallback)
{
    WCHAR text[1024] = {};
    return LoadStringW(AfxGetResourceHandle(), id, text, 1024) > 0 ? std::u16string(text) : std::u16string(fallback);
}

std::u16string PathText(const CWideString& path) { return path.GetText() ? std::u16string(path.GetText()) : u""; }

void Tell(HWND owner, const std::u16string& text)
{
    const std::u16string caption = ProgramText(kTextAppTitle, u"Lumio");
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}

// The folder a command makes its item in: a shortcut's target, with its path and folder object.
struct Place
{
    DirEntryRefCountPtr entry;
    std::u16string path;
    CVirtualFolderPtr folder;
};
bool PlaceOf(const DirEntryRefCountPtr& given, Place& place)
{
    place.entry = given;
    if (!given.IsNull() && given->IsShortcut())
    {
        DirEntryRefCountPtr linked;
        given->GetShortcutTarget(linked, FALSE, FALSE);
        place.entry = linked;
    }
    if (place.entry.IsNull())
        return false;
    place.path = PathText(place.entry->GetPath(/*followShortcut=*/FALSE));
    place.folder = place.entry->GetFolder();
    return !place.path.empty() && !place.folder.IsNull();
}

// A file-open hook that leaves the dialog as it is: with it the layer's own
// dialog asks (its controls are this program's windows).
UINT_PTR QuietHook(HWND, UINT, WPARAM, LPARAM) { return 0; }

// The user's target for a new shortcut in `folder`; empty when cancelled.
std::u16string AskShortcutTarget(HWND owner, const std::u16string& folder)
{
    WCHAR file[MAX_PATH + 1] = {};
    const std::u16string title = ProgramText(fileops::kTextNewShortcutTitle, u"Create Shortcut");
    // One kind of files: every file ("<text>\0*\0\0").
    std::u16string filter = ProgramText(fileops::kTextAllFiles, u"All files");
    filter.append(1, u'\0').append(u"*").append(2, u'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH + 1;
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
    ofn.lpfnHook = reinterpret_cast<void*>(&QuietHook);
    return GetOpenFileNameW(&ofn) ? std::u16string(file) : std::u16string();
}
} // namespace

namespace fileops
{
BOOL CreateNewFolder(const DirEntryRefCountPtr& given, std::u16string* made, HWND owner)
{
    Place place;
    if (!PlaceOf(given, place))
        return FALSE;
    WCHAR reason[kReasonLength] = {};
    if (!place.folder->CanCreateFolders(place.path.c_str(), reason, kReasonLength))
    {
        if (reason[0])
            Tell(owner, reason);
        return FALSE;
    }
    const std::u16string base = ProgramText(kTextNewFolderName, u"New Folder");
    for (int n = 1; n <= kMostNumberedNames; ++n)
    {
        const std::u16string name = n == 1 ? base : base + u" (" + win32::Utf8ToUtf16(std::to_string(n)) + u")";
        const std::u16string candidate = pathutil::JoinPath<char16_t>(place.path, name);
        if (candidate.size() > MAX_PATH)
            return FALSE;
        if (place.folder->FileExists(candidate.c_str()))
            continue;
        int taken = 0;
        if (place.folder->CreateFolder(candidate.c_str(), nullptr, &taken))
        {
            if (made)
                *made = candidate;
            return TRUE;
        }
        if (!taken)
            return FALSE; // not a name the folder refuses: it makes no folder at all
    }
    return FALSE;
}

BOOL CreateNewShortcutHere(HWND owner, const DirEntryRefCountPtr& given, std::u16string* made)
{
    if (made)
        made->clear();
    Place place;
    if (!PlaceOf(given, place))
        return FALSE;
    WCHAR reason[kReasonLength] = {};
    if (!place.folder->CanCreateFiles(place.path.c_str(), reason, kReasonLength))
    {
        if (reason[0])
            Tell(owner, reason);
        return FALSE;
    }
    const std::u16string notMade = ProgramText(kTextShortcutNotMade, u"The shortcut could not be created.");
    // The empty file the wizard fills: under a free name, never over a file there.
    const std::u16string placeholder =
        NumberedName(place.path, ProgramText(kTextNewShortcutName, u"New Shortcut.desktop"));
    const std::u16string placeholderPath = pathutil::JoinPath<char16_t>(place.path, placeholder);
    HANDLE file = CreateFileW(placeholderPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        Tell(owner, notMade);
        return FALSE;
    }
    CloseHandle(file);
    // The wizard: modal over the owner, which keeps painting and takes no input meanwhile.
    const std::u16string target = AskShortcutTarget(owner, place.path);
    if (target.empty())
    {
        DeleteFileW(placeholderPath.c_str());
        return TRUE;
    }
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (target.size() > MAX_PATH || FAILED(CreateShellLinkToPath(target.c_str(), placeholderPath.c_str(), nullptr)))
    {
        DeleteFileW(placeholderPath.c_str());
        Tell(owner, notMade);
        return TRUE;
    }
    // The shortcut takes the name of what it leads to, numbered when that is taken.
    const std::u16string finalPath =
        pathutil::JoinPath<char16_t>(place.path, NumberedName(place.path, ShortcutName(target, folder)));
    const bool renamed = MoveFileExW(placeholderPath.c_str(), finalPath.c_str(), 0) != FALSE;
    if (made)
        *made = renamed ? finalPath : placeholderPath;
    return TRUE;
}
} // namespace fileops
