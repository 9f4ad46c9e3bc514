// Files dragged between this program and other programs.
//
// In: a window that accepts files (DragAcceptFiles, WS_EX_ACCEPTFILES) gets
// WM_DROPFILES with a CF_HDROP block of the local files another program
// dropped on it or on a child that does not accept files itself (the files
// arrive from the desktop as "text/uri-list"); the handler reads them with
// DragQueryFileW and DragQueryPoint (Clipboard.h), asks DroppedFilesEffect
// whether they were to be copied or moved, and frees the block with
// DragFinish. While the files are over it, before any drop, the window
// gets FileDragMessage() with the client point of each move and once more
// when the drag leaves it, is given up or ends in a drop.
//
// Out: DragFilesOut offers files to other programs as "text/uri-list" and
// runs the desktop's drag until the user drops or gives up.
//
// Data: a drag may also carry blocks of data under registered format names
// (RegisterClipboardFormatW's names), each travelling as the MIME type
// application/x-qt-windows-mime;value="<name>", the shape other programs
// give registered formats. DoDragDrop drags such data (and files) out of a
// window; a window registered with RegisterDragTarget answers every drag
// over it and over its children without a target of their own, this
// program's drags and other programs' alike, before files go to the
// windows that accept them.
//
// GUI thread only.
#pragma once

#include "Platform/windows/Clipboard.h"
#include "Platform/windows/Input.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a drop does with the files.
#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4

// The key state a drag target hears besides MK_LBUTTON, MK_RBUTTON, MK_SHIFT
// and MK_CONTROL (Input.h): the Alt key.
#ifndef MK_ALT
#define MK_ALT 0x0020
#endif

// The record a drag source's window fills when asked, by the registered
// message "ShellGetDragImage" (lParam the record), for the picture dragged
// under the pointer: its size, where the pointer lies in it, the bitmap and
// the colour that stands for transparent.
struct SHDRAGIMAGE
{
    SIZE sizeDragImage;
    POINT ptOffset;
    HBITMAP hbmpDragImage;
    COLORREF crColorKey;
};
inline constexpr WCHAR kShellGetDragImageMessage[] = u"ShellGetDragImage";

// Sets or clears the window's WS_EX_ACCEPTFILES.
void DragAcceptFiles(HWND hwnd, BOOL accept);

namespace win
{
// DROPEFFECT_COPY or DROPEFFECT_MOVE for the block of the WM_DROPFILES
// being handled (COPY for any other block).
DWORD DroppedFilesEffect(HDROP drop);

// What FileDragMessage's wParam says: the files are over the client point
// of lParam (MAKELPARAM; GET_X_LPARAM, GET_Y_LPARAM), or the drag left the
// window, was given up or dropped (sent after WM_DROPFILES; lParam 0).
enum FileDragPhase : WPARAM
{
    kFileDragOver = 0,
    kFileDragLeave = 1,
};
// The message sent to the window that accepts files while another
// program's files are dragged over it (registered once).
UINT FileDragMessage();

// Drags the files out of `source` with the allowed effects (DROPEFFECT_*
// bits); the effect the drop took, DROPEFFECT_NONE when it was refused or
// given up.
DWORD DragFilesOut(HWND source, const std::vector<std::u16string>& paths, DWORD allowedEffects);

// What a drag carries: local files and blocks under registered format names.
struct DragData
{
    std::vector<std::u16string> files;
    std::vector<std::pair<std::u16string, std::string>> blocks;
    // The bytes under the format name (case ignored); null when absent.
    const std::string* Find(std::u16string_view name) const;
    // Puts bytes under the format name, replacing earlier ones.
    void Set(std::u16string_view name, std::string bytes);
    // Blocks of one format by item (a FORMATETC's index: the contents of
    // each of a drag's virtual files), kept under "<name>;index=<item>".
    const std::string* FindIndexed(std::u16string_view name, int index) const;
    void SetIndexed(std::u16string_view name, int index, std::string bytes);
};
// The MIME type a registered format's block travels as.
std::string MimeTypeOfFormat(std::u16string_view name);

// A window's answers to the drags over it. Key states are MK_* bits.
class DragTarget
{
public:
    virtual ~DragTarget() = default;
    // The effect a drop at the client point would take (one bit of
    // `allowed`); DROPEFFECT_NONE refuses it.
    virtual DWORD DragOver(const DragData& data, DWORD keyState, POINT client, DWORD allowed) = 0;
    // The drag left the window or was given up (not after a drop).
    virtual void DragLeave() = 0;
    // Dropped at the client point, where DragOver last chose `effect`; the
    // effect it took, DROPEFFECT_NONE when refused. `keyState` is the one of
    // the drag's last move (the button that dragged is still in it).
    virtual DWORD Drop(const DragData& data, DWORD keyState, POINT client, DWORD effect, DWORD allowed) = 0;
};
// The target answers the window's drags until it is revoked (the window
// revokes it as it is destroyed); FALSE for no window or no target.
BOOL RegisterDragTarget(HWND hwnd, DragTarget* target);
void RevokeDragTarget(HWND hwnd);

// Drags the data out of `source` with the allowed effects: the program's own
// targets and other programs see it alike. The effect the drop took,
// DROPEFFECT_NONE when it was refused or given up.
DWORD DoDragDrop(HWND source, const DragData& data, DWORD allowedEffects);

// A test's answer to a drag out instead of the desktop's drag: it is given
// the offer (its MIME types, the "text/uri-list" text and the data) and
// returns the effect.
struct DragOffer
{
    HWND source = nullptr;
    std::vector<std::string> formats;
    std::string uriList;
    DWORD allowedEffects = DROPEFFECT_NONE;
    DragData data;
};
using DragAnswerer = std::function<DWORD(const DragOffer&)>;
// Installs an answerer (empty: the desktop's drag); the previous one.
DragAnswerer SetDragAnswerer(DragAnswerer answerer);
} // namespace win

namespace win::test
{
// Another program's drag over the window's widget, as the desktop delivers
// it: a drag enter, a move and (when the widget accepts) the drop, at the
// client point, of the files as "text/uri-list" (no files: plain text),
// with the proposed and the possible effects. The proposal comes as the
// keys that make it (copy Ctrl, move Shift, link both; DROPEFFECT_NONE no
// key, the target's choice). The effect the drop took, DROPEFFECT_NONE when
// it was refused. A window of another process (with test hooks) takes the
// drop there.
DWORD DropFromDesktop(HWND hwnd, POINT client, const std::vector<std::u16string>& paths,
                      DWORD proposedEffect = DROPEFFECT_COPY,
                      DWORD possibleEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE);
// The drag enter and move of DropFromDesktop without the drop: the effect
// the drop would take, DROPEFFECT_NONE when it would be refused. The drag
// goes on until DragLeaveFromDesktop or a drop.
DWORD DragOverFromDesktop(HWND hwnd, POINT client, const std::vector<std::u16string>& paths,
                          DWORD proposedEffect = DROPEFFECT_COPY,
                          DWORD possibleEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE);
// The drag leaves the window's widget without a drop.
void DragLeaveFromDesktop(HWND hwnd);
// A drag of the data over the window's widget as Qt delivers one (a drag
// enter and a move at the client point, with the key state's buttons and
// keys and the possible effects): the effect the widget answered,
// DROPEFFECT_NONE when it refused. The drag goes on until
// DragLeaveFromDesktop or DropDataFromDesktop.
DWORD DragDataOverFromDesktop(HWND hwnd, POINT client, const DragData& data, DWORD keyState = MK_LBUTTON,
                              DWORD possibleEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE);
// The same, then the drop: the effect the drop took, DROPEFFECT_NONE when
// it was refused.
DWORD DropDataFromDesktop(HWND hwnd, POINT client, const DragData& data, DWORD keyState = MK_LBUTTON,
                          DWORD possibleEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE);
} // namespace win::test
