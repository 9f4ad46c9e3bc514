// Path completion in edit boxes: the edit window is subclassed, and after a
// typed character at the end of the text the folder is listed for a name
// that goes on from what was typed.

#include "Platform/windows/AutoComplete.h"

#include "Platform/win32/Utf.h"
#include "Platform/windows/Controls.h"

#include <algorithm>
#include <cwctype>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// Finishes file names while the user types in an edit control. SHAutoComplete checks the window
// class, stores the flags in one window property and puts CompletingProc in front of the former
// window procedure, which it keeps in a second property. A typed character goes to the former
// procedure first, so Complete then sees the text with that character in it. Complete splits the
// text at the last slash, asks FirstCompletion for a name and writes the rest back as a selection,
// which the next typed character replaces.
const char16_t* kOldProc = u"LumioAutoCompleteProc";
const char16_t* kFlags = u"LumioAutoCompleteFlags";

// Folds one UTF-16 unit at a time, so the length stays the same and a position in the lowered
// string is also that position in the original.
std::u16string Lower(std::u16string s)
{
    for (auto& c : s)
        c = static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

// The first name (ignoring case) in the folder that begins with `prefix` and
// is longer than it; empty when none.
std::u16string FirstCompletion(const std::u16string& folder, const std::u16string& prefix, bool foldersOnly)
{
    std::string narrow = win32::Utf16ToUtf8(folder);
    DIR* dir = opendir(narrow.c_str());
    if (!dir)
        return {};
    std::u16string lowered = Lower(prefix), best, bestLower;
    while (dirent* e = readdir(dir))
    {
        std::u16string name = win32::Utf8ToUtf16(e->d_name);
        if (name == u"." || name == u".." || name.size() <= prefix.size())
            continue;
        if (name[0] == u'.' && prefix[0] != u'.')
            continue; // hidden names only when asked for
        std::u16string nameLower = Lower(name);
        if (nameLower.compare(0, lowered.size(), lowered) != 0)
            continue;
        if (foldersOnly)
        {
            struct stat st{};
            // The path uses the raw bytes of the entry, not the converted name, and stat follows
            // links, so a link to a folder counts as a folder.
            if (stat((narrow + "/" + e->d_name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                continue;
        }
        // readdir promises no order, so the smallest lowered name is kept; the exact spelling
        // settles a tie, and README wins over Readme whichever is listed first.
        if (best.empty() || nameLower < bestLower || (nameLower == bestLower && name < best))
        {
            best = name;
            bestLower = nameLower;
        }
    }
    closedir(dir);
    return best;
}

void Complete(HWND edit, DWORD flags)
{
    if (flags & SHACF_AUTOAPPEND_FORCE_OFF)
        return;
    if ((flags & SHACF_URLALL) && !(flags & (SHACF_FILESYSTEM | SHACF_FILESYS_ONLY | SHACF_FILESYS_DIRS)))
        return;
    int length = GetWindowTextLengthW(edit);
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Completes only with the caret at the very end and nothing selected; text added in any other
    // state would land away from where the user types.
    if (length <= 0 || start != end || static_cast<int>(end) != length)
        return;
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), length + 1)));
    size_t slash = text.find_last_of(u'/');
    if (slash == std::u16string::npos || slash + 1 >= text.size())
        return;
    // A slash at position 0 is the root itself; the substring would be empty there.
    std::u16string folder = slash == 0 ? u"/" : text.substr(0, slash);
    std::u16string prefix = text.substr(slash + 1);
    std::u16string name = FirstCompletion(folder, prefix, (flags & SHACF_FILESYS_DIRS) != 0);
    if (name.empty())
        return;
    // What was typed keeps its case: "/home/do" with the name "Documents" becomes
    // "/home/documents", and units 8 to 15 are selected.
    std::u16string completed = text + name.substr(prefix.size());
    SetWindowTextW(edit, completed.c_str());
    SendMessageW(edit, EM_SETSEL, text.size(), static_cast<LPARAM>(completed.size()));
}

LRESULT CompletingProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto old = reinterpret_cast<WNDPROC>(GetPropW(edit, kOldProc));
    if (!old)
        return DefWindowProcW(edit, msg, wParam, lParam);
    // The properties go and the former procedure comes back before the window's last message is
    // passed on; the local copy of the pointer still reaches it.
    if (msg == WM_NCDESTROY)
    {
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        RemovePropW(edit, kOldProc);
        RemovePropW(edit, kFlags);
        return CallWindowProcW(old, edit, msg, wParam, lParam);
    }
    LRESULT result = CallWindowProcW(old, edit, msg, wParam, lParam);
    // Control characters such as backspace are left out; otherwise deleting a suggestion would
    // bring it straight back.
    if (msg == WM_CHAR && wParam >= 0x20 && wParam != 0x7F)
        Complete(edit, static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(GetPropW(edit, kFlags))));
    return result;
}
} // namespace

HRESULT SHAutoComplete(HWND edit, DWORD flags)
{
    WCHAR cls[16] = {};
    if (!IsWindow(edit) || GetClassNameW(edit, cls, 16) <= 0 || std::u16string(cls) != u"Edit")
        return E_INVALIDARG;
    SetPropW(edit, kFlags, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(flags)));
    // A second call only replaces the flags. Subclassing again would store CompletingProc as its
    // own former procedure, and it would call itself without end.
    if (!GetPropW(edit, kOldProc))
    {
        LONG_PTR old = SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CompletingProc));
        if (!old)
            return E_FAIL;
        SetPropW(edit, kOldProc, reinterpret_cast<HANDLE>(old));
    }
    return S_OK;
}
