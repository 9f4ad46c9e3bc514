// Between the wait engine and the thread functions of this folder.
#pragma once

#include "Platform/win32/Waitable.h"

namespace win32
{
// GetCurrentThread()'s value: it stands for the calling thread.
inline HANDLE CurrentThreadPseudoHandle()
{
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));
}
// The calling thread's thread object (made on first use for threads this
// layer did not start).
std::shared_ptr<Waitable> CurrentThreadWaitable();
} // namespace win32
