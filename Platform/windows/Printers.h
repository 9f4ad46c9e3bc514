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

#ifndef ERROR_INVALID_PRINTER_NAME
#define ERROR_INVALID_PRINTER_NAME 1801L
#endif
#ifndef ERROR_INVALID_LEVEL
#define ERROR_INVALID_LEVEL 124L
#endif

#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040

// A printer's state (PRINTER_INFO_2W::Status), as the print system tells it:
// a printer that is stopped is offline, one whose queue takes no jobs is not
// available, one processing a job is busy.
#define PRINTER_STATUS_PAUSED 0x00000001
#define PRINTER_STATUS_ERROR 0x00000002
#define PRINTER_STATUS_OFFLINE 0x00000080
#define PRINTER_STATUS_BUSY 0x00000200
#define PRINTER_STATUS_NOT_AVAILABLE 0x00001000
#define PRINTER_STATUS_PROCESSING 0x00004000
#define PRINTER_STATUS_POWER_SAVE 0x01000000

// DocumentPropertiesW's modes: 0 asks the size of the printer's DEVMODEW.
#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
#define DM_OUT_BUFFER DM_COPY
#define DM_IN_PROMPT DM_PROMPT
#define DM_IN_BUFFER DM_MODIFY

// DeviceCapabilitiesW's questions.
#define DC_PAPERS 2      // the paper codes, a WORD each
#define DC_PAPERSIZE 3   // the papers' sizes, a POINT each in tenths of a millimetre
#define DC_COPIES 18     // the most copies
#define DC_PAPERNAMES 16 // the papers' names, 64 characters each
#define DC_ORIENTATION 17
#define kPaperNameLength 64

struct DEVMODEW;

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

// A printer's handle by its name (exactly as listed); FALSE with
// ERROR_INVALID_PRINTER_NAME for a name not in the list. `defaults` is not
// looked at.
BOOL OpenPrinterW(LPCWSTR name, HANDLE* printer, void* defaults);
BOOL ClosePrinter(HANDLE printer);
// The printer's record at level 2 (its status and its default DEVMODEW in
// the buffer after it), sized like EnumPrintersW.
BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
// A printer's device settings. Mode 0: the bytes its DEVMODEW takes.
// Otherwise the printer's defaults, with DM_IN_BUFFER the members `in`
// marks in dmFields merged over them (a paper the printer has not, an
// orientation but 1 or 2 and copies outside 1..9999 are put right), with
// DM_IN_PROMPT shown in the print system's page-setup dialog owned by
// `owner`, and with DM_OUT_BUFFER written into `out`. IDOK, IDCANCEL when the
// dialog was cancelled, or a negative value for a handle that is no printer.
LONG DocumentPropertiesW(HWND owner, HANDLE printer, LPCWSTR device, DEVMODEW* out, const DEVMODEW* in, DWORD mode);
// What a printer can do: with a null `output` the count of answers, else
// the answers written there (DC_PAPERS, DC_PAPERNAMES, DC_PAPERSIZE), or the
// answer itself (DC_COPIES, DC_ORIENTATION); -1 for an unknown printer or
// question. `port` and `devMode` are not looked at.
int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output, const DEVMODEW* devMode);

namespace win
{
// Starts the desktop's printer set-up program (where the user adds a
// printer) and waits for its end, handling the thread's window messages
// meanwhile; false when it could not be started. Tests put a stand-in in
// its place (win::test::SetPrinterSetup).
bool RunPrinterSetup();
} // namespace win
