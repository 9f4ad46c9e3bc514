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
// GUI thread only.
#pragma once

#include "Platform/windows/Clipboard.h"

#include <functional>
#include <string>
#include <vector>

// What a drop does with the files.
#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2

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

// A test's answer to a drag out instead of the desktop's drag: it is given
// the offer (its formats and the "text/uri-list" text) and returns the effect.
struct DragOffer
{
    HWND source = nullptr;
    std::vector<std::string> formats;
    std::string uriList;
    DWORD allowedEffects = DROPEFFECT_NONE;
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
// with the proposed and the possible effects. The effect the drop took,
// DROPEFFECT_NONE when it was refused.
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
} // namespace win::test
