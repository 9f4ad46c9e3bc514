// Windows-shaped base types, constants and macros.
//
// The system's code is written against these names as it would be against the
// Windows headers. Sizes follow the 64-bit Windows model (LLP64): LONG and
// DWORD are 32 bits, pointers and the *_PTR types are 64 bits. Text is UTF-16:
// WCHAR is char16_t, literals are u"...".
#pragma once

#include <cstddef>
#include <cstdint>

// ---- integers -------------------------------------------------------------
using BOOL = int;
using BOOLEAN = unsigned char;
using BYTE = std::uint8_t;
using CHAR = char;
using UCHAR = unsigned char;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using WORD = std::uint16_t;
using INT = int;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using DWORDLONG = std::uint64_t;
using DWORD64 = std::uint64_t;
using INT32 = std::int32_t;
using UINT32 = std::uint32_t;
using INT64 = std::int64_t;
using UINT64 = std::uint64_t;
using __int64 = std::int64_t;
using FLOAT = float;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using SSIZE_T = std::ptrdiff_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using HRESULT = std::int32_t;
using ATOM = WORD;
using LCID = DWORD;
using LANGID = WORD;
using COLORREF = DWORD;

using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using PBYTE = BYTE*;
using LPDWORD = DWORD*;
using PDWORD = DWORD*;
using LPLONG = LONG*;
using LPWORD = WORD*;
using LPBOOL = BOOL*;
using PULONG_PTR = ULONG_PTR*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// ---- text -----------------------------------------------------------------
using WCHAR = char16_t;
using TCHAR = WCHAR; // the system is Unicode throughout
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using PWSTR = WCHAR*;
using PCWSTR = const WCHAR*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPTSTR = TCHAR*;
using LPCTSTR = const TCHAR*;
using BSTR = WCHAR*;

// Pastes the u prefix onto the argument exactly as written, so a macro name passed here directly
// would become a new identifier instead of its text. LUMIO_WIDEN adds a level that expands the
// argument first.
#define LUMIO_WIDEN2(x) u##x
#define LUMIO_WIDEN(x) LUMIO_WIDEN2(x)
#ifndef _T
// The argument is expanded before it reaches LUMIO_WIDEN2, so a macro that stands for a string
// literal works here too: with NAME defined as "abc", _T(NAME) gives u"abc".
#define _T(x) LUMIO_WIDEN2(x)
#endif
#ifndef TEXT
#define TEXT(x) LUMIO_WIDEN2(x)
#endif
#ifndef L
// No L"" literals: WCHAR is char16_t, so write u"..." or _T("...").
#endif

// ---- handles --------------------------------------------------------------
using HANDLE = void*;
using LPHANDLE = HANDLE*;
// All bits set, so it is distinct from a null handle. A test for one does not catch the other.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

// Gives each handle name its own struct, so passing an HWND where an HDC is expected fails to
// compile. Any of them still converts to the void* HANDLE without a cast, but not back. The use
// supplies the final semicolon.
#define LUMIO_DECLARE_HANDLE(name)                                                                         \
    struct name##__                                                                                        \
    {                                                                                                      \
        int unused;                                                                                        \
    };                                                                                                     \
    using name = name##__*
LUMIO_DECLARE_HANDLE(HWND);
LUMIO_DECLARE_HANDLE(HINSTANCE);
LUMIO_DECLARE_HANDLE(HKEY);
LUMIO_DECLARE_HANDLE(HDC);
// Converts implicitly to HGDIOBJ, which is void*; getting the bitmap type back from an HGDIOBJ
// takes a cast.
LUMIO_DECLARE_HANDLE(HBITMAP);
LUMIO_DECLARE_HANDLE(HBRUSH);
LUMIO_DECLARE_HANDLE(HPEN);
LUMIO_DECLARE_HANDLE(HFONT);
LUMIO_DECLARE_HANDLE(HRGN);
LUMIO_DECLARE_HANDLE(HPALETTE);
LUMIO_DECLARE_HANDLE(HCOLORSPACE);
LUMIO_DECLARE_HANDLE(HICON);
LUMIO_DECLARE_HANDLE(HMENU);
LUMIO_DECLARE_HANDLE(HACCEL);
LUMIO_DECLARE_HANDLE(HRSRC);
LUMIO_DECLARE_HANDLE(HMONITOR);
LUMIO_DECLARE_HANDLE(HIMAGELIST);
LUMIO_DECLARE_HANDLE(HTREEITEM);
LUMIO_DECLARE_HANDLE(HDROP);
LUMIO_DECLARE_HANDLE(HEVENTLOG_);
using HMODULE = HINSTANCE;
using HCURSOR = HICON;
using HGDIOBJ = void*;
using HGLOBAL = void*;
using HLOCAL = void*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

// ---- geometry -------------------------------------------------------------
struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using PRECT = RECT*;

struct POINT
{
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;
using PPOINT = POINT*;

struct SIZE
{
    LONG cx;
    LONG cy;
};
using LPSIZE = SIZE*;

struct POINTS
{
    SHORT x;
    SHORT y;
};

// ---- 64-bit values in two halves -------------------------------------------
union LARGE_INTEGER
{
    // LowPart comes first because the halves must overlay QuadPart on a little-endian machine. A
    // QuadPart of -1 reads as LowPart 0xFFFFFFFF and HighPart -1, the sign living in the signed
    // upper half.
    struct
    {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
union ULARGE_INTEGER
{
    struct
    {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};

// ---- time -----------------------------------------------------------------
// 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME
{
    // Two DWORDs need only 4-byte alignment, so a FILETIME must not be accessed through a pointer
    // to a 64-bit integer. Join the halves as (high << 32) | low, or copy them through
    // ULARGE_INTEGER.
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
using LPFILETIME = FILETIME*;
using PFILETIME = FILETIME*;

struct SYSTEMTIME
{
    WORD wYear;
    WORD wMonth;
    // Sits between month and day, so an initialiser by position must leave a place for it.
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using LPSYSTEMTIME = SYSTEMTIME*;

// ---- colours and bitmaps ----------------------------------------------------
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    // Red ends up in the lowest byte: RGB(0x12, 0x34, 0x56) is 0x00563412. The top byte stays
    // zero, which keeps every colour made here different from the CLR_ markers below.
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
// Same value as CLR_NONE, so the context decides which is meant. Test for the markers before
// splitting a colour: GetRValue and its companions would read this one as white and CLR_DEFAULT as
// black.
#define CLR_INVALID 0xFFFFFFFFu
#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

// Blue comes first in memory, the reverse of a COLORREF. Copying the raw 32 bits from one to the
// other swaps red and blue, so convert channel by channel.
struct RGBQUAD
{
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
using LPRGBQUAD = RGBQUAD*;

struct RGBTRIPLE
{
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
};

// The fields add up to 40 bytes with no padding, so the struct matches the header stored in bitmap
// files.
struct BITMAPINFOHEADER
{
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // positive: bottom-up rows; negative: top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;
using PBITMAPINFOHEADER = BITMAPINFOHEADER*;

struct BITMAPINFO
{
    BITMAPINFOHEADER bmiHeader;
    // Stands for a table of any length that follows the header. Allocate by the real count: 256
    // colours take 40 + 256 * 4 = 1064 bytes, whereas sizeof(BITMAPINFO) covers one entry.
    RGBQUAD bmiColors[1];
};
using LPBITMAPINFO = BITMAPINFO*;

#pragma pack(push, 2)
// The 2-byte packing keeps this at the 14 bytes of the file format. With natural alignment bfSize
// would move from offset 2 to 4 and the struct would grow to 16 bytes.
struct BITMAPFILEHEADER
{
    WORD bfType; // "BM"
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)

#define BI_RGB 0u
#define BI_RLE8 1u
#define BI_RLE4 2u
#define BI_BITFIELDS 3u
#define BI_JPEG 4u
#define BI_PNG 5u
#define DIB_RGB_COLORS 0u
#define DIB_PAL_COLORS 1u

// Bytes of one DIB row: padded to a multiple of 4.
constexpr DWORD DibRowBytes(LONG width, WORD bitCount)
{
    // Rounds the bits up to whole 32-bit units, then turns units into bytes: 5 pixels of 24 bits
    // are 120 bits, (120 + 31) / 32 = 4 units, 16 bytes. The product is formed in 64 bits so that
    // wide rows do not overflow it. The width must not be negative, because the cast to unsigned
    // would make it huge.
    return static_cast<DWORD>(((static_cast<std::uint64_t>(width) * bitCount + 31) / 32) * 4);
}

// ---- limits ---------------------------------------------------------------
#define MAX_PATH 260
// A marker, not a duration: test for it before adding a timeout to a clock value, or the sum is a
// finite deadline.
#define INFINITE 0xFFFFFFFFu

// ---- word and byte packing -------------------------------------------------
constexpr WORD LOWORD(DWORD_PTR l) { return static_cast<WORD>(l & 0xFFFF); }
// Takes bits 16 to 31 and ignores the upper half of a 64-bit value, so a sign-extended argument
// gives the same answer as a plain 32-bit one.
constexpr WORD HIWORD(DWORD_PTR l) { return static_cast<WORD>((l >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR w) { return static_cast<BYTE>(w & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR w) { return static_cast<BYTE>((w >> 8) & 0xFF); }
constexpr WORD MAKEWORD(DWORD_PTR lo, DWORD_PTR hi)
{
    return static_cast<WORD>((lo & 0xFF) | ((hi & 0xFF) << 8));
}
constexpr LONG MAKELONG(DWORD_PTR lo, DWORD_PTR hi)
{
    // Masking keeps a negative low half from spilling into the high one: (5, -3) gives 0xFFFD0005.
    // The result is negative whenever bit 15 of hi is set.
    return static_cast<LONG>(static_cast<DWORD>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
// The step through DWORD fills the upper 32 bits with zeros. Widening the LONG directly would
// sign-extend it, so (5, -3) would become 0xFFFFFFFFFFFD0005 instead of 0x00000000FFFD0005.
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELRESULT(l, h) (static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(l, h))))
// a x b / c with a 64-bit product, rounded to nearest (halves away from
// zero); -1 when c is 0 or the result does not fit.
constexpr int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t p = std::int64_t(a) * std::int64_t(b);
    // Division truncates toward zero, and the remainder takes the sign of the product; the
    // rounding step relies on both.
    std::int64_t q = p / c;
    const std::int64_t r = p % c;
    // Rounds away from zero once the remainder reaches half the divisor: 5 * 1 / 2 gives q = 2, r
    // = 1, and 2 >= 2 makes it 3. The direction comes from the signs of p and c because q may be
    // 0, as in -1 * 1 / 2, which gives -1. Widening c before negating it keeps INT32_MIN from
    // overflowing.
    if (2 * (r < 0 ? -r : r) >= (c < 0 ? -std::int64_t(c) : std::int64_t(c)))
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    // Checked after rounding, which can itself push q out of range. Since -1 is also an ordinary
    // result, a caller cannot tell failure from the value alone.
    if (q > INT32_MAX || q < INT32_MIN)
        return -1;
    return int(q);
}
// The cast to short restores the sign that LOWORD drops: a coordinate of -3 is stored as 0xFFFD
// and would otherwise read as 65533.
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))

// ---- results --------------------------------------------------------------
#define S_OK (static_cast<HRESULT>(0))
// Counts as success for SUCCEEDED, so code that must tell it from S_OK, such as a reader of
// IStream looking for the end, has to compare the value itself.
#define S_FALSE (static_cast<HRESULT>(1))
#define E_NOTIMPL (static_cast<HRESULT>(0x80004001u))
#define E_NOINTERFACE (static_cast<HRESULT>(0x80004002u))
#define E_POINTER (static_cast<HRESULT>(0x80004003u))
#define E_ABORT (static_cast<HRESULT>(0x80004004u))
#define E_FAIL (static_cast<HRESULT>(0x80004005u))
#define E_UNEXPECTED (static_cast<HRESULT>(0x8000FFFFu))
// Equals HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), so a converted system error compares equal to
// it. The same holds for E_HANDLE, E_OUTOFMEMORY and E_INVALIDARG with codes 6, 14 and 87.
#define E_ACCESSDENIED (static_cast<HRESULT>(0x80070005u))
#define E_HANDLE (static_cast<HRESULT>(0x80070006u))
#define E_OUTOFMEMORY (static_cast<HRESULT>(0x8007000Eu))
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057u))
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
// Zero stays S_OK and a value that is already a failing HRESULT passes through unchanged; 2
// becomes 0x80070002. The argument is evaluated twice, so store the result of a call in a variable
// first.
#define HRESULT_FROM_WIN32(x)                                                                              \
    (static_cast<HRESULT>(x) <= 0 ? static_cast<HRESULT>(x)                                                \
                                  : static_cast<HRESULT>(((x)&0x0000FFFFu) | (7u << 16) | 0x80000000u))

// System error codes (GetLastError and the registry's results).
#define ERROR_SUCCESS 0L
// The L suffix makes these codes long, which is not the type of DWORD. Comparisons work, but a
// template that deduces one type from both needs a cast.
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_BAD_FORMAT 11L
#define ERROR_INVALID_DATA 13L
// Distinct from ERROR_NOT_ENOUGH_MEMORY (8). Of the two, this is the one HRESULT_FROM_WIN32 turns
// into E_OUTOFMEMORY.
#define ERROR_OUTOFMEMORY 14L
#define ERROR_INVALID_DRIVE 15L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_PROTECT 19L
#define ERROR_NOT_READY 21L
#define ERROR_CRC 23L
#define ERROR_SEEK 25L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_GEN_FAILURE 31L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_HANDLE_EOF 38L
#define ERROR_HANDLE_DISK_FULL 39L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_BAD_NETPATH 53L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BROKEN_PIPE 109L
#define ERROR_DISK_FULL 112L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_BUSY 170L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_MORE_DATA 234L
// Numbered among the errors, yet WaitForWaitables returns it as a wait result, so compare it with
// the returned value.
#define WAIT_TIMEOUT 258L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_DIRECTORY 267L
#define ERROR_NOT_OWNER 288L
#define ERROR_TOO_MANY_POSTS 298L
#define ERROR_PARTIAL_COPY 299L
#define ERROR_INVALID_ADDRESS 487L
#define ERROR_ARITHMETIC_OVERFLOW 534L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_OPERATION_ABORTED 995L
#define ERROR_IO_PENDING 997L
#define ERROR_NOACCESS 998L
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_REGISTRY_CORRUPT 1015L
#define ERROR_KEY_DELETED 1018L
#define ERROR_CHILD_MUST_BE_VOLATILE 1021L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_TIMEOUT 1460L
#define ERROR_CANCELLED 1223L
#define ERROR_NOT_FOUND 1168L
#define ERROR_INVALID_STATE 5023L
#define ERROR_UNRECOGNIZED_VOLUME 1005L
#define ERROR_DISK_CORRUPT 1393L
#define ERROR_FILE_CORRUPT 1392L

// Wait results.
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
// The base for waits on several objects: subtract it to get the index, so 0x82 means object 2 was
// abandoned. WAIT_ABANDONED is the same value.
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_IO_COMPLETION 0x000000C0u
// Has the same bits as INFINITE, but this is a result and that is a timeout. The reason for the
// failure is in GetLastError.
#define WAIT_FAILED 0xFFFFFFFFu
// WaitForWaitables accepts one more than this, which leaves room for a source such as a message
// queue beside a full set of handles.
#define MAXIMUM_WAIT_OBJECTS 64

// Thread-local last error, as GetLastError/SetLastError.
DWORD GetLastError();
void SetLastError(DWORD error);

// Converts a POSIX errno to the nearest system error code.
DWORD Win32ErrorFromErrno(int err);
