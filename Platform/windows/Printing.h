// Printing on a printer's device context, as a raster printer does: each
// page is painted at the printer's resolution like any other DC, and
// EndPage hands the page to the print system (Qt Print Support: a CUPS
// printer, or a PDF file when the document names an output file).
//
//     HDC printer = CreateDCW(u"WINSPOOL", printerName, nullptr, devMode); // devMode may be null
//     DOCINFOW doc{sizeof(DOCINFOW), u"Contact sheet", u"/tmp/sheet.pdf"};
//     StartDocW(printer, &doc);
//     StartPage(printer);  ... draw ...  EndPage(printer);
//     EndDoc(printer);
//     DeleteDC(printer);
//
// GetDeviceCaps answers DT_RASPRINTER for TECHNOLOGY and the page in
// printer pixels (LOGPIXELSX, HORZRES, PHYSICALWIDTH ...). A printer is
// known by its name in the printer list (Printers.h); tests install their
// own printers and print to files. The file printer (kFilePrinterName) is
// always known and prints only into the file its document names.
//
// A DC is used by one thread at a time; a print job may run on a thread of
// its own (the page is a picture in memory, the document Qt's PDF writer or
// printer, which paint off the GUI thread).
#pragma once

#include "Platform/windows/Gdi.h"

struct DOCINFOW
{
    int cbSize;
    LPCWSTR lpszDocName;
    LPCWSTR lpszOutput;   // a file to print to (PDF); null: the printer
    LPCWSTR lpszDatatype; // not looked at
    DWORD fwType;         // not looked at
};

// A printer's device settings as programs keep them (the stored form has
// this layout and size; the driver's own bytes, dmDriverExtra of them,
// follow it). CreateDCW takes the paper (dmPaperSize, or dmPaperWidth and
// dmPaperLength with DMPAPER_USER), the orientation and the copies from the
// members dmFields marks: a document of n copies gets each page n times in
// a file, and the print system is asked for n copies of a printer's.
#define CCHDEVICENAME 32
#define CCHFORMNAME 32
#define DM_SPECVERSION 0x0401
#define DM_ORIENTATION 0x00000001
#define DM_PAPERSIZE 0x00000002
#define DM_PAPERLENGTH 0x00000004
#define DM_PAPERWIDTH 0x00000008
#define DM_COPIES 0x00000100
#define DM_COLLATE 0x00008000
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
// Paper codes (the print system's sizes carry the same numbers).
#define DMPAPER_LETTER 1
#define DMPAPER_TABLOID 3
#define DMPAPER_LEGAL 5
#define DMPAPER_EXECUTIVE 7
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A5 11
#define DMPAPER_B5 13
#define DMPAPER_USER 256
struct DEVMODEW
{
    WCHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra; // bytes of the driver's own data after the structure
    DWORD dmFields;     // DM_... flags of the members that are set
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength; // tenths of a millimetre
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    WCHAR dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmNup;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
static_assert(sizeof(DEVMODEW) == 220);
using LPDEVMODEW = DEVMODEW*;

#define SP_ERROR (-1)

// Asked at every StartPage and EndPage of the DC's document (code 0): FALSE
// cancels that call, which then fails with SP_ERROR.
using ABORTPROC = BOOL (*)(HDC hdc, int code);
// Sets (or, with null, clears) the DC's abort procedure: > 0, or SP_ERROR
// when the DC is no printer.
int SetAbortProc(HDC hdc, ABORTPROC proc);

// The job's id (> 0), or SP_ERROR when the DC is no printer, a document is
// already open or the output cannot be opened.
int StartDocW(HDC hdc, const DOCINFOW* info);
// A fresh white page; > 0, or SP_ERROR outside a document.
int StartPage(HDC hdc);
// The page drawn so far goes to the document; > 0, or SP_ERROR.
int EndPage(HDC hdc);
// Finishes the document (a page drawn but not ended is ended first); > 0,
// or SP_ERROR when it cannot be written.
int EndDoc(HDC hdc);
// Drops the document; a file being written is removed. > 0, or SP_ERROR.
int AbortDoc(HDC hdc);

// Escapes of printer DCs: QUERYESCSUPPORT (in: the escape asked about, a
// DWORD) answers 1 when the printer knows that escape, else 0;
// CHECKJPEGFORMAT (in: the bytes of a JPEG file; out: a DWORD) answers 1
// and sets the DWORD to 1 when the printer takes those bytes as they are.
// Only a printer that takes JPEG files knows CHECKJPEGFORMAT: the print
// system's printers here take every page as pixels (a test printer may take
// JPEG). Such a printer draws the bytes StretchDIBits hands it with a
// header of BI_JPEG compression (bit count 0, biSizeImage bytes, a negative
// height for top-down); other DCs answer GDI_ERROR to BI_JPEG. Any other
// escape answers 0.
#define QUERYESCSUPPORT 8
#define CHECKJPEGFORMAT 4119
int ExtEscape(HDC hdc, int escape, int inSize, LPCSTR in, int outSize, LPSTR out);

namespace win
{
// The resolution of printer DCs, in pixels per inch.
constexpr int kPrinterDpi = 300;
// The printer that writes PDF files: always in the printer list after the
// print system's, its documents need an output file.
inline constexpr const WCHAR* kFilePrinterName = u"PDF File";
} // namespace win
