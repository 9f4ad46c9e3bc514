// The printers of the print system: the default printer's name and the list
// of printers with their drivers, over Qt's printer list (the CUPS
// destinations). A printer's driver is its make and model as the print
// system describes it; a printer without one has no driver name.
//
//     WCHAR name[MAX_PATH];
//     DWORD size = MAX_PATH;
//     if (GetDefaultPrinterW(name, &size)) ...
//
//     DWORD needed = 0, count = 0;
//     EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &count);
//     std::vector<BYTE> buffer(needed);
//     EnumPrintersW(..., 2, buffer.data(), needed, &needed, &count);
//     auto* printers = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
//
// After the print system's printers the list holds one more, the file
// printer (win::kFilePrinterName, Printing.h), whose documents are PDF files
// named by StartDocW. Tests install printers of their own with
// win::test::SetPrinters (a test lists the file printer when it wants it).
#pragma once

#include "Platform/win32/Types.h"

#define PRINTER_ENUM_DEFAULT 0x00000001
#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004

#ifndef ERROR_INVALID_LEVEL
#define ERROR_INVALID_LEVEL 124L
#endif

#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040

// One printer (level 2). The texts live in the caller's buffer after the
// records; those the print system does not tell are null.
struct PRINTER_INFO_2W
{
    LPWSTR pServerName;
    LPWSTR pPrinterName;
    LPWSTR pShareName;
    LPWSTR pPortName;
    LPWSTR pDriverName;
    LPWSTR pComment;
    LPWSTR pLocation;
    void* pDevMode;
    LPWSTR pSepFile;
    LPWSTR pPrintProcessor;
    LPWSTR pDatatype;
    LPWSTR pParameters;
    void* pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};

// The default printer's name into `buffer` of *size characters (the
// terminator included). When it does not fit, FALSE with
// ERROR_INSUFFICIENT_BUFFER and the size needed in *size; without a default
// printer, FALSE with ERROR_FILE_NOT_FOUND.
BOOL GetDefaultPrinterW(LPWSTR buffer, LPDWORD size);

// The printers, at level 2 only (else ERROR_INVALID_LEVEL): with
// PRINTER_ENUM_LOCAL or PRINTER_ENUM_CONNECTIONS all of them, with
// PRINTER_ENUM_DEFAULT alone the default one. `name` must be null (no print
// servers by name). *needed receives the bytes the records and their texts
// take; when `size` is smaller, FALSE with ERROR_INSUFFICIENT_BUFFER and
// *returned 0.
BOOL EnumPrintersW(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                   LPDWORD returned);
