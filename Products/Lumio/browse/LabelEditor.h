// CLabelEditor: the in-place label editor of the file lists. It opens an
// "Edit" over an item's label with the whole text selected and its length
// limited so that folder and name stay within the name limit; Enter and
// Escape post the owner's end message (wParam 1: commit, 0: cancel), so the
// editor is never destroyed inside its own procedure. Rename turns the
// typed text into the item's new file name (a hidden extension is kept) and
// renames the file through the controller.
//
// Everything runs on the user-interface thread.
#pragma once

#include "Platform/win32/Types.h"
#include "Platform/windows/Window.h"

#include <string>

class CFileListControllerBase;

class CLabelEditor
{
public:
    // Folder and name stay within 259 characters.
    static constexpr int kNameLimit = 258;
    // The most a typed name is read back with.
    static constexpr int kTypedTextLimit = 1024;

    CLabelEditor() = default;
    ~CLabelEditor();
    CLabelEditor(const CLabelEditor&) = delete;
    CLabelEditor& operator=(const CLabelEditor&) = delete;

    // Opens the editor over `box` of `owner` showing `label`; `path` is the
    // item's path (for the length limit). False when one is open already or
    // the window could not be made.
    bool Open(HWND owner, const RECT& box, const std::u16string& label, const std::u16string& path,
              UINT endMessage);
    HWND Handle() const { return editor; }
    bool IsOpen() const { return editor != nullptr; }
    // Closes the editor and answers the typed text (empty when none was open).
    // The owner gets the keyboard focus back when nothing else has it.
    std::u16string Close();

    // Renames the item at `index` to the typed text. False (nothing renamed)
    // when the text is empty, unchanged, not a valid name or the rename is
    // refused; the last two say why in a box over the owner (text 22170 when
    // the folder holds the name already, else 22171 with the system's reason).
    static bool Rename(CFileListControllerBase& controller, int index, const std::u16string& typed, HWND owner);
    static constexpr UINT kTextNameTaken = 22170;  // "%s" old name, "%s" the name taken
    static constexpr UINT kTextNotRenamed = 22171; // "%s" old name, "%s" the reason
    static constexpr UINT kCaptionRename = 22172;
    // The new file name for a typed text: the path's extension is kept when
    // the label hides it.
    static std::u16string RenamedFileName(const std::u16string& label, const std::u16string& text,
                                          const std::u16string& pathFileName);
    // 258 minus the position of the last "/" in the path.
    static int LabelLimit(const std::u16string& path);

private:
    static void SayWhyNotRenamed(HWND owner, const std::u16string& fileName, const std::u16string& newName,
                                 int error);
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND owner = nullptr;
    HWND editor = nullptr;
    WNDPROC original = nullptr;
    UINT endMessage = 0;
};
