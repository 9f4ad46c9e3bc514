// The process's error mode. Nothing here shows a critical-error box, so the
// mode is only kept: SetErrorMode answers the mode set before.
#pragma once

#include "Platform/win32/Types.h"

#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOGPFAULTERRORBOX 0x0002
#define SEM_NOALIGNMENTFAULTEXCEPT 0x0004
#define SEM_NOOPENFILEERRORBOX 0x8000

UINT SetErrorMode(UINT mode);
UINT GetErrorMode();
