// Waiting for kernel objects and the thread's messages at once.
#pragma once

#include "Platform/win32/Types.h"

// Waits until one of the handles is signalled (WAIT_OBJECT_0 + its index; all
// of them with `waitAll`), a message of the wake mask (QS_* of Message.h)
// waits in the calling thread's queue (WAIT_OBJECT_0 + count) or the time is
// up (WAIT_TIMEOUT); the thread's windows keep their input meanwhile.
// WAIT_FAILED for a bad handle.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);
