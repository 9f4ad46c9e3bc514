// Printing on a printer's device context, as a raster printer does: each
// page is painted at the printer's resolution like any other DC, and
// EndPage hands the page to the print system (Qt Print Support: a CUPS
// printer, or a PDF file when the document names an output file).
//
//     HDC printer = CreateDCW(u"WINSPOOL", printerName, nullptr, nullptr);
//     DOCINFOW doc{sizeof(DOCINFOW), u"Contact sheet", u"/tmp/sheet.pdf"};
//     StartDocW(printer, &doc);
//     StartPage(printer);  ... draw ...  EndPage(printer);
//     EndDoc(printer);
//     DeleteDC(printer);
//
// GetDeviceCaps answers DT_RASPRINTER for TECHNOLOGY and the page in
// printer pixels (LOGPIXELSX, HORZRES, PHYSICALWIDTH ...). A printer is
// known by its name in the printer list (Printers.h); tests install their
// own printers and print to files. User-interface thread only.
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

#define SP_ERROR (-1)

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

namespace win
{
// The resolution of printer DCs, in pixels per inch.
constexpr int kPrinterDpi = 300;
} // namespace win
