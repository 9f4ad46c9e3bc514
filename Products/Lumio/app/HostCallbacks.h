// The host callback tables: plain functions through which the lower layers
// reach the application's windows. The application hands them over once at
// start-up (`InstallHostCallbacks`); each layer copies its table.
#pragma once

#include "Platform/win32/Types.h"

// Common/items/BrowseAndScanManager.h and Common/items/DataManagerHost.h.
struct FolderHostCallbacks;
struct DataManagerHostCallbacks;

// The texts the services show.
enum : UINT
{
    kTextHtmlMessageCaption = 21482,
    kTextHtmlMessage2 = 21483,
    kTextHtmlMessageExtra = 21484,
    kTextHtmlMessage1 = 21491,
    kTextWarnWithPath = 21512, // one path
};

// The folder layer's posting table: each entry posts its message to a window
// that still exists and returns the post's result; to a window that is gone
// it posts nothing and returns FALSE (a heap object meant for the receiver
// stays the caller's). Entries never send, so the folder layer's threads
// never wait for the user-interface thread.
FolderHostCallbacks MakeFolderHostCallbacks();

// The data manager's services (Common/items/DataManagerHost.h) over the
// application object and its first options store. Options read without a
// store give the neutral values; the services whose dialogs and
// controllers do not exist yet (the Unicode
// error, restoring originals, the worker behind a progress dialog) stay empty.
DataManagerHostCallbacks MakeDataManagerHostCallbacks();

// The catalog data manager's messages: a catalog that cannot be opened (an
// error box) and a file operation its target refused (an information box
// over the operation's window while it exists).
void ShowCatalogFailure(const WCHAR* message);
void ShowFileOperationNotice(HWND owner, const WCHAR* message);

// How a saved preview generation finds its file again: the entry's asset id
// looked up in its data manager's catalog (0 without one, or for an id a
// DWORD cannot hold), and the entry of an asset of the catalog data manager.
struct RIPAssetLookup;
RIPAssetLookup MakeRIPAssetLookup();

// Hands the tables to the layers that take them, makes the holder's data
// manager the catalog's, and installs the preview generations' asset lookup.
void InstallHostCallbacks();
