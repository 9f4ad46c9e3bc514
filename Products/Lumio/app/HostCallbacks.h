// The host callback tables: plain functions through which the lower layers
// reach the application's windows. The application hands them over once at
// start-up (`InstallHostCallbacks`); each layer copies its table.
#pragma once

#include "Common/items/BrowseAndScanManager.h"

// The folder layer's posting table: each entry posts its message to a window
// that still exists and returns the post's result; to a window that is gone
// it posts nothing and returns FALSE (a heap object meant for the receiver
// stays the caller's). Entries never send, so the folder layer's threads
// never wait for the user-interface thread.
FolderHostCallbacks MakeFolderHostCallbacks();

// Hands the tables to the layers that take them.
void InstallHostCallbacks();
