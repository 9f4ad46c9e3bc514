// File versions: the version record of a program or plug-in file.
//
// A file's version resource is an ELF note of owner "Lumio" (VersionNote.h):
// type 2, which the build stamps into every program, holds the fixed record,
// one translation and the string table; type 1, which plug-ins carry, holds
// only the four numbers of the file version (its block then has a fixed
// record and an empty translation list). Nothing is loaded or run to read it.
//
// GetFileVersionInfoW copies the record into a caller's block, which
// VerQueryValueW reads with the usual names:
//   "\"                                   VS_FIXEDFILEINFO
//   "\VarFileInfo\Translation"            DWORDs: language (low word), code page (high word)
//   "\StringFileInfo\040904b0\CompanyName" the value (UTF-16, terminated;
//                                          the length counts characters with the terminator)
// Names compare without regard to case, as on Windows.
//
//     DWORD ignored = 0;
//     DWORD size = GetFileVersionInfoSizeW(path, &ignored);
//     std::vector<BYTE> block(size);
//     GetFileVersionInfoW(path, 0, size, block.data());
//     VS_FIXEDFILEINFO* fixed = nullptr; UINT length = 0;
//     VerQueryValueW(block.data(), u"\\", reinterpret_cast<LPVOID*>(&fixed), &length);
#pragma once

#include "Platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

struct VS_FIXEDFILEINFO
{
    DWORD dwSignature; // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "the fixed record is 52 bytes");

using PUINT = UINT*;

#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

// The size of the block GetFileVersionInfoW needs; 0 when the file cannot be
// read (ERROR_FILE_NOT_FOUND) or has no version record
// (ERROR_RESOURCE_TYPE_NOT_FOUND). *handle, when given, is set to 0.
DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
// Fills the block (at most `length` bytes; a short block fails with
// ERROR_INSUFFICIENT_BUFFER). The handle is not used.
BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD length, LPVOID data);
// Points *buffer into the block at the named value; FALSE (ERROR_RESOURCE_
// NAME_NOT_FOUND) when the block has no such value or is not a version block.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length);

namespace win32
{
struct ElfNote
{
    std::uint32_t type = 0;
    std::vector<std::uint8_t> descriptor;
};
// The notes of the given owner in an ELF file's note sections, in file
// order. False when the file cannot be read or is no little-endian ELF file;
// every offset and size read from the file is checked before it is used.
bool ReadElfNotes(const std::string& path, const char* owner, std::vector<ElfNote>& notes);
} // namespace win32
