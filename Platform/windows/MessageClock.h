// The clock the message queues run by.
#pragma once

#include "Platform/win32/Types.h"

namespace win
{
// The clock timers and message times run by, in ms: steady time, or the
// test's clock while one runs (win::test::UseTestClock).
DWORD GetMessageClock();
} // namespace win
