// The main program's window messages between its own windows and from the
// folder layer, and the records some of them carry.
//
// A heap record carried by a posted message belongs to the receiver, which
// frees it after handling; when the post fails (the window is gone) the
// poster keeps and frees it. Records passed with a sent message stay the
// sender's.
#pragma once

#include "Common/foundation/Table.h"
#include "Platform/windows/Message.h"

#include <cstdint>
#include <string>

// Sent to a viewer: lParam = OpenFilesRequest*; non-zero result = handled.
constexpr UINT WM_LUMIO_OPENFILES = 0x40A;
// Posted to the tray window: wParam = a heap copy (new WCHAR[]) of a request
// text, which the receiver runs and frees.
constexpr UINT WM_LUMIO_INSTANCEREQUEST = 0x464; // WM_USER + 100
// Posted to browsers and viewers: wParam = the catalog's change mask.
constexpr UINT WM_LUMIO_CATALOGCHANGED = 0x4EB3;
// Posted to browsers and viewers: wParam = a heap CDirRefTable the receiver
// frees; the entries changed (0x4EB4) or one entry to show again (0x4EB5).
constexpr UINT WM_LUMIO_ENTRIESCHANGED = 0x4EB4;
constexpr UINT WM_LUMIO_ENTRY = 0x4EB5;
// The tray icon's callback message.
constexpr UINT WM_LUMIO_TRAYICON = 0x5F9;
// Posted to a browser: lParam = DeviceRequest* (the receiver frees it).
constexpr UINT WM_LUMIO_DEVICEREQUEST = 0x8007;
constexpr UINT WM_LUMIO_SHELFDISCREQUEST = 0x800D;
// Posted to a browser by a search: lParam = a heap CDirRefTable of results
// (the receiver frees it); a piece of them (0x8008) or the last (0x8009).
constexpr UINT WM_LUMIO_SEARCHRESULTS = 0x8008;
constexpr UINT WM_LUMIO_SEARCHRESULTSFINAL = 0x8009;
// A browser posts this to itself once it is made; it starts the automatic
// update check.
constexpr UINT WM_LUMIO_BROWSERCREATED = 0x800C;
// A drive or its medium came or went: wParam the event (0x20 medium in,
// 0x40 medium out, 0x80 drive removed, 0x100 drive added), lParam the
// drive's root, a heap std::u16string posted with win::PostMessageWithPayload
// (the receiver's once handed out, freed by the window layer otherwise).
constexpr UINT WM_LUMIO_SHELLCHANGE = 0x800B;

// Flags of OpenFilesRequest::flags.
constexpr int32_t kOpenViewAll = 0x1;        // the viewer browses the whole folder of the pictures
constexpr int32_t kOpenFromRequest = 0x2;    // set by every open request of a second start
constexpr int32_t kOpenEditMode = 0x4;       // open in edit mode
constexpr int32_t kOpenDevelopMode = 0x8;    // open in develop mode

// Modes of OpenFilesRequest::mode: where the files go in the viewer's list.
constexpr int32_t kOpenReplace = 0;     // they replace it
constexpr int32_t kOpenAppend = 1;      // they join its end
constexpr int32_t kOpenBeforeShown = 2; // before the entry on show
constexpr int32_t kOpenAfterShown = 3;  // after it

// Handed by address with WM_LUMIO_OPENFILES.
struct OpenFilesRequest
{
    StringTable* paths = nullptr; // full paths, in request order
    int32_t wanted = 0;           // the index in paths of the file to show
    int32_t mode = kOpenReplace;
    int32_t flags = 0;
};

// Kinds of DeviceRequest.
enum class DeviceRequestKind : int32_t
{
    Drive = 0,     // a mounted volume ("E:" on the command line: its mount point)
    WiaDevice = 1, // a camera or scanner by its device identifier
};

// Posted with WM_LUMIO_DEVICEREQUEST or WM_LUMIO_SHELFDISCREQUEST.
struct DeviceRequest
{
    DeviceRequestKind kind = DeviceRequestKind::Drive;
    std::u16string device;
};
