// Cut, copy and paste of files and folders between the folder trees, the
// browser's list and other programs, through the clipboard: the file list
// (CF_HDROP, handed to the desktop as "text/uri-list"), its text, the list
// of the entries' own paths ("Lumio FilesToCategory Format") and the
// shell's "Preferred DropEffect" (2 for a cut, 1 for a copy).
//
// A paste copies or moves what the clipboard holds into a folder; a folder
// is never pasted into itself or into one of its sub-folders (compared by
// path components: "Photos" may go into "Photos 2007"), which text 625
// says. After a move the clipboard's "Paste Succeeded" and "Logical
// Performed DropEffect" tell the cutting side the outcome, and the
// clipboard is emptied so that a cut is pasted once.
//
// User-interface thread only.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/win32/Types.h"

#include <string>
#include <vector>

class CDataManager;
class IBrowser;

class CCopyPaste
{
public:
    // Bits of PasteFiles' outFlags.
    enum : int
    {
        kPastedFile = 1,
        kPastedFolder = 2,
    };
    static constexpr DWORD kEffectCopy = 1;
    static constexpr DWORD kEffectMove = 2;
    static constexpr UINT kTextIntoItself = 625;
    static constexpr const WCHAR* kPreferredDropEffect = u"Preferred DropEffect";
    static constexpr const WCHAR* kPerformedDropEffect = u"Logical Performed DropEffect";
    static constexpr const WCHAR* kPasteSucceeded = u"Paste Succeeded";
    static constexpr const WCHAR* kFilesToCategory = u"Lumio FilesToCategory Format";

    ~CCopyPaste() = default;

    // Puts the entry on the clipboard for a cut (kEffectMove) or a copy.
    static BOOL CutOrCopy(HWND owner, const DirEntryRefCountPtr& entry, DWORD effect);
    // Pastes the clipboard's files into the folder; false when nothing could
    // be read, a folder would go into itself (text 625 shown over
    // messageParent), or the copy or move failed.
    static bool PasteFiles(CDataManager* dataManager, IBrowser* hostBrowser, HWND messageParent,
                           const DirEntryRefCountPtr& targetFolder, int* outFlags, bool refreshView);
    // Whether `target` is `source` or lies below it, by path components.
    static bool IsSameOrBelow(const std::u16string& source, const std::u16string& target);
};
