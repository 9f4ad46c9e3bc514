// File mappings and views.
//
// A mapping object holds its own reference to the file, so the file handle
// may be closed while the mapping is in use; a view holds its mapping, so the
// mapping handle may be closed while views are mapped. Sizes and offsets are
// 64-bit: a mapping of a file larger than 4 GiB covers all of it.
//
// Named mappings are known inside this process only: a second
// CreateFileMappingW with the same name returns the same mapping with
// ERROR_ALREADY_EXISTS, and OpenFileMappingW finds it.
#pragma once

#include "Platform/win32/Files.h"
#include "Platform/win32/Types.h"

#define PAGE_NOACCESS 0x01u
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define PAGE_WRITECOPY 0x08u
#define PAGE_EXECUTE 0x10u
#define PAGE_EXECUTE_READ 0x20u
#define PAGE_EXECUTE_READWRITE 0x40u
#define PAGE_EXECUTE_WRITECOPY 0x80u
#define SEC_COMMIT 0x08000000u
#define SEC_RESERVE 0x04000000u

#define FILE_MAP_COPY 0x0001u
#define FILE_MAP_WRITE 0x0002u
#define FILE_MAP_READ 0x0004u
#define FILE_MAP_EXECUTE 0x0020u
#define FILE_MAP_ALL_ACCESS 0x000F001Fu

#ifndef ERROR_MAPPED_ALIGNMENT
#define ERROR_MAPPED_ALIGNMENT 1132L
#endif
#ifndef ERROR_COMMITMENT_LIMIT
#define ERROR_COMMITMENT_LIMIT 1455L
#endif

#ifndef LUMIO_SYSTEM_INFO_DECLARED
#define LUMIO_SYSTEM_INFO_DECLARED
struct SYSTEM_INFO
{
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity; // 65536: view offsets must be multiples of it
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;
#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_ARM 5
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_ARM64 12
void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);
#endif

// hFile INVALID_HANDLE_VALUE gives memory not backed by a file (its size must
// be given). A size of 0 means the file's size (an empty file is refused with
// ERROR_FILE_INVALID); a larger size grows a file mapped PAGE_READWRITE, and
// is refused (ERROR_NOT_ENOUGH_MEMORY) for a read-only mapping.
HANDLE CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES lpFileMappingAttributes, DWORD flProtect,
                          DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCWSTR lpName);
HANDLE OpenFileMappingW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);

// The offset must be a multiple of the allocation granularity
// (ERROR_MAPPED_ALIGNMENT otherwise); 0 bytes maps to the end of the mapping;
// a view beyond the mapping's size is refused with ERROR_ACCESS_DENIED.
LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap);
LPVOID MapViewOfFileEx(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                       DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap, LPVOID lpBaseAddress);
// lpBaseAddress is the address MapViewOfFile returned.
BOOL UnmapViewOfFile(LPCVOID lpBaseAddress);
BOOL FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush);
