// Global memory blocks: heap blocks reached through an HGLOBAL, as the
// clipboard and packed bitmaps hand them around.
//
// A handle names a live block and nothing else: every function checks it
// against the table of live blocks, so a stale or made-up handle is refused
// (ERROR_INVALID_HANDLE) instead of being followed. GlobalLock counts locks
// and gives the block's memory; the memory stays at one address for the
// block's lifetime, moveable or not.
#pragma once

#include "Platform/win32/Types.h"

#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
#define GMEM_LOCKCOUNT 0x00FFu
#define GMEM_INVALID_HANDLE 0x8000u

#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif

// A new block of `bytes` bytes (cleared with GMEM_ZEROINIT); null with
// ERROR_NOT_ENOUGH_MEMORY when it cannot be had, ERROR_INVALID_PARAMETER for
// unknown flags.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's memory, its lock count raised by one; null for a bad handle.
LPVOID GlobalLock(HGLOBAL block);
// Lowers the lock count: TRUE while the block stays locked; FALSE with
// NO_ERROR when this was the last lock, with ERROR_NOT_LOCKED when it was not
// locked, with ERROR_INVALID_HANDLE for a bad handle.
BOOL GlobalUnlock(HGLOBAL block);
// Null when the block is freed; the handle itself for a bad handle.
HGLOBAL GlobalFree(HGLOBAL block);
// The block's size in bytes, 0 for a bad handle.
SIZE_T GlobalSize(HGLOBAL block);
// The lock count in the low byte; GMEM_INVALID_HANDLE for a bad handle.
UINT GlobalFlags(HGLOBAL block);
// The handle of the block whose memory starts at `memory`, or null.
HGLOBAL GlobalHandle(LPCVOID memory);
