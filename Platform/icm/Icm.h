// Image colour management: ICC profiles, transforms between them and the
// translation of pixel rows, in the shape the picture code calls it, over
// LittleCMS 2.
//
// A profile handle (OpenColorProfileW) holds its own copy of the profile's
// bytes; a transform (CreateColorTransformW, CreateMultiProfileTransform)
// holds its own copies of the profiles it was made from, so the profile
// handles may be closed as soon as the transform exists. A transform serves
// any pair of bitmap formats: TranslateBitmapBits builds the engine's
// transform for a pair on first use and keeps it with the transform.
//
// Profile names without a '/' are looked up in the colour directories, in
// this order: $XDG_DATA_HOME/icc (default ~/.local/share/icc), ~/.color/icc,
// and the system's colour directory (GetColorDirectoryW, /usr/share/color/icc)
// with its sub-folders.
//
// Errors: FALSE or a null handle, with the reason in GetLastError:
// ERROR_INVALID_PARAMETER, ERROR_INVALID_HANDLE, ERROR_FILE_NOT_FOUND,
// ERROR_INVALID_PROFILE (bytes that are no usable profile),
// ERROR_INVALID_TRANSFORM (the formats do not fit the profiles' colour
// spaces), ERROR_NOT_SUPPORTED, ERROR_INSUFFICIENT_BUFFER, ERROR_CANCELLED.
//
// Threads: every call may be made on any thread. One transform may translate
// on several threads at once; closing or deleting a handle while another
// thread still uses it is the caller's error, as on the platform it mimics.
#pragma once

#include "Platform/win32/Files.h" // share and creation modes of OpenColorProfileW
#include "Platform/win32/Types.h"

#include <string>

using HPROFILE = HANDLE;
using HTRANSFORM = HANDLE;
using PHPROFILE = HPROFILE*;

#define ERROR_INVALID_PROFILE 2011L
#define ERROR_INVALID_TRANSFORM 2020L

// ---- profiles ------------------------------------------------------------------------

// Where a PROFILE's data is: a file name (UTF-16, NUL-terminated; a bare name
// is looked up in the colour directories) or the profile's bytes.
#define PROFILE_FILENAME 1
#define PROFILE_MEMBUFFER 2

// Access to a profile.
#define PROFILE_READ 1
#define PROFILE_READWRITE 2

struct PROFILE
{
    DWORD dwType;       // PROFILE_FILENAME or PROFILE_MEMBUFFER
    PVOID pProfileData; // the file name or the bytes
    DWORD cbDataSize;   // bytes of the name (with its NUL) or of the data
};
using PPROFILE = PROFILE*;

// Profile files larger than this are refused (ERROR_INVALID_PROFILE).
constexpr DWORD kMaxProfileBytes = 64u << 20;

// Opens a profile for reading. With PROFILE_FILENAME the file is opened with
// `shareMode` and `creationMode` (only OPEN_EXISTING) through the file layer.
// Bytes the engine cannot parse as a profile give no handle.
// PROFILE_READWRITE is not supported.
HPROFILE OpenColorProfileW(const PROFILE* profile, DWORD desiredAccess, DWORD shareMode, DWORD creationMode);
BOOL CloseColorProfile(HPROFILE profile);
// *valid: the profile can serve as the source or destination of a transform
// with at least one rendering intent.
BOOL IsColorProfileValid(HPROFILE profile, BOOL* valid);
// Copies the profile's bytes; *size is the buffer's size and receives the
// profile's. Without a buffer, or with one too small, the call fails with
// ERROR_INSUFFICIENT_BUFFER.
BOOL GetColorProfileFromHandle(HPROFILE profile, PBYTE buffer, PDWORD size);

// ---- profile header and tags ---------------------------------------------------------

typedef DWORD TAGTYPE;
using PTAGTYPE = TAGTYPE*;

// Profile classes (phClass).
#define CLASS_MONITOR 0x6D6E7472    // 'mntr'
#define CLASS_PRINTER 0x70727472    // 'prtr'
#define CLASS_SCANNER 0x73636E72    // 'scnr'
#define CLASS_LINK 0x6C696E6B       // 'link'
#define CLASS_ABSTRACT 0x61627374   // 'abst'
#define CLASS_COLORSPACE 0x73706163 // 'spac'
#define CLASS_NAMED 0x6E6D636C      // 'nmcl'

// Colour spaces of the data (phDataColorSpace) and connection spaces.
#define SPACE_XYZ 0x58595A20  // 'XYZ '
#define SPACE_Lab 0x4C616220  // 'Lab '
#define SPACE_RGB 0x52474220  // 'RGB '
#define SPACE_GRAY 0x47524159 // 'GRAY'
#define SPACE_CMYK 0x434D594B // 'CMYK'

// Tags.
#define TAG_PROFILEDESCRIPTION 0x64657363 // 'desc'
#define TAG_COPYRIGHT 0x63707274          // 'cprt'

// ---- colour spaces ---------------------------------------------------------------

typedef LONG FXPT2DOT30;
struct CIEXYZ
{
    FXPT2DOT30 ciexyzX, ciexyzY, ciexyzZ;
};
struct CIEXYZTRIPLE
{
    CIEXYZ ciexyzRed, ciexyzGreen, ciexyzBlue;
};

// A logical colour space: the source side of CreateColorTransformW.
struct LOGCOLORSPACEW
{
    DWORD lcsSignature; // LCS_SIGNATURE
    DWORD lcsVersion;   // 0x400
    DWORD lcsSize;      // sizeof(LOGCOLORSPACEW), 588
    LONG lcsCSType;     // LCS_CALIBRATED_RGB with a file name, or LCS_sRGB
    LONG lcsIntent;     // one of the LCS_GM_ values
    CIEXYZTRIPLE lcsEndpoints;
    DWORD lcsGammaRed;
    DWORD lcsGammaGreen;
    DWORD lcsGammaBlue;
    WCHAR lcsFilename[MAX_PATH]; // the profile file; empty for LCS_sRGB
};
using LPLOGCOLORSPACEW = LOGCOLORSPACEW*;
static_assert(sizeof(LOGCOLORSPACEW) == 588, "LOGCOLORSPACEW");

#define LCS_SIGNATURE 0x50534F43L         // 'PSOC'
#define LCS_CALIBRATED_RGB 0x00000000L
#define LCS_sRGB 0x73524742L              // 'sRGB'
#define LCS_WINDOWS_COLOR_SPACE 0x57696E20L // 'Win ': the system's space, sRGB here

// Rendering intents of a logical colour space.
#define LCS_GM_BUSINESS 0x00000001L         // saturation
#define LCS_GM_GRAPHICS 0x00000002L         // relative colorimetric
#define LCS_GM_IMAGES 0x00000004L           // perceptual
#define LCS_GM_ABS_COLORIMETRIC 0x00000008L // absolute colorimetric

// Rendering intents of CreateMultiProfileTransform (the ICC numbering).
#define INTENT_PERCEPTUAL 0
#define INTENT_RELATIVE_COLORIMETRIC 1
#define INTENT_SATURATION 2
#define INTENT_ABSOLUTE_COLORIMETRIC 3

// The 128-byte header of a profile, each four-byte field in the machine's
// byte order (the file holds them big-endian); the profile identifier and
// the reserved bytes stay as stored.
struct PROFILEHEADER
{
    DWORD phSize;
    DWORD phCMMType;
    DWORD phVersion;
    DWORD phClass;
    DWORD phDataColorSpace;
    DWORD phConnectionSpace;
    DWORD phDateTime[3];
    DWORD phSignature; // 'acsp'
    DWORD phPlatform;
    DWORD phProfileFlags;
    DWORD phManufacturer;
    DWORD phModel;
    DWORD phAttributes[2];
    DWORD phRenderingIntent;
    CIEXYZ phIlluminant;
    DWORD phCreator;
    BYTE phReserved[44];
};
using PPROFILEHEADER = PROFILEHEADER*;
static_assert(sizeof(PROFILEHEADER) == 128, "PROFILEHEADER");

BOOL GetColorProfileHeader(HPROFILE profile, PPROFILEHEADER header);
// *present: the profile has the tag.
BOOL IsColorProfileTagPresent(HPROFILE profile, TAGTYPE tag, BOOL* present);
// The tag's stored bytes from `offset` on. *size is the buffer's size and
// receives the bytes copied; without a buffer it receives the element's whole
// size. *reference: the tag shares its data with another tag. A missing tag
// fails with ERROR_TAG_NOT_FOUND.
BOOL GetColorProfileElement(HPROFILE profile, TAGTYPE tag, DWORD offset, PDWORD size, PVOID buffer, BOOL* reference);

#define ERROR_TAG_NOT_FOUND 2302L

// ---- logical colour spaces as objects -----------------------------------------------

// A colour space object holds a copy of its description. A description with
// a profile file must name a profile that exists and parses; one without a
// file must be sRGB (LCS_sRGB or LCS_WINDOWS_COLOR_SPACE): spaces given by
// end points and gammas alone are not supported. Device contexts select colour
// spaces (SetColorSpace in Platform/windows/Gdi.h).
HCOLORSPACE CreateColorSpaceW(const LOGCOLORSPACEW* colorSpace);
// TRUE for the stock sRGB space too, which stays.
BOOL DeleteColorSpace(HCOLORSPACE colorSpace);
BOOL GetLogColorSpaceW(HCOLORSPACE colorSpace, LOGCOLORSPACEW* buffer, DWORD size);

// ---- transforms --------------------------------------------------------------------

// Quality of a transform.
#define PROOF_MODE 0x00000001      // fast, lower precision tables
#define NORMAL_MODE 0x00000002     // the engine's default precision
#define BEST_MODE 0x00000003       // high-precision tables
#define TRANSFORM_MODE_MASK 0x0000000F

// From `colorSpace` (its file, or sRGB) to the destination profile with the
// space's intent. With a target profile the colours are proofed: taken to the
// target with the space's intent, then from there to the destination
// relative colorimetric.
HTRANSFORM CreateColorTransformW(const LOGCOLORSPACEW* colorSpace, HPROFILE destProfile, HPROFILE targetProfile,
                                 DWORD flags);
// Through `profileCount` profiles (at least 2); `intents` holds one intent
// per step (profileCount - 1 values) or one for all.
HTRANSFORM CreateMultiProfileTransform(const HPROFILE* profiles, DWORD profileCount, const DWORD* intents,
                                       DWORD intentCount, DWORD flags, DWORD preferredCMM);
BOOL DeleteColorTransform(HTRANSFORM transform);

// ---- bitmap formats ------------------------------------------------------------------

// Memory layouts of a pixel, named by the record each pixel is: an
// "RGBTRIPLE" is stored blue, green, red; an "xRGBQUAD" blue, green, red, x.
enum BMFORMAT : DWORD
{
    BM_RGBTRIPLETS = 0x0002,   // 3 bytes: blue, green, red (a 24-bit DIB's pixel)
    BM_BGRTRIPLETS = 0x0004,   // 3 bytes: red, green, blue
    BM_xRGBQUADS = 0x0008,     // 4 bytes: blue, green, red, x (a colour table's RGBQUAD); x is carried
    BM_xBGRQUADS = 0x0010,     // 4 bytes: red, green, blue, x; x is carried
    BM_16b_RGB = 0x000A,       // 3 words: blue, green, red
    BM_16b_xBGRQUADS = 0x0030, // 4 words: red, green, blue, x (a 64-bit DIB's pixel); x is carried
};

// Called after each band of rows; FALSE stops the translation (ERROR_CANCELLED).
typedef BOOL (*PBMCALLBACKFN)(ULONG rowsDone, ULONG rowsTotal, LPARAM callbackData);

// Translates `height` rows of `width` pixels. A stride of 0 means rows padded
// to 4 bytes; otherwise a stride must hold a row. Source and destination may
// be the same memory when both formats have the same pixel size and stride.
// Large pictures are translated in bands on several threads (see
// icm::SetTranslationThreads); the callback is called on the calling thread
// only, with rising counts, the last one `height`.
BOOL TranslateBitmapBits(HTRANSFORM transform, PVOID srcBits, BMFORMAT srcFormat, DWORD width, DWORD height,
                         DWORD inputStride, PVOID destBits, BMFORMAT destFormat, DWORD outputStride,
                         PBMCALLBACKFN callback, LPARAM callbackData);

// ---- the colour directory -------------------------------------------------------

// The system's colour directory in `buffer`; `*size` is the buffer's size in
// bytes and receives the bytes needed (with the NUL). `machine` must be null.
BOOL GetColorDirectoryW(LPCWSTR machine, LPWSTR buffer, PDWORD size);

namespace icm
{
// Tests point GetColorDirectoryW at a folder of their own (empty: the
// system's again). Any thread; set before the answer is asked for.
void SetColorDirectoryForTests(const std::u16string& folder);

// Threads that translate one large picture: 0 (the default) one per
// processor. The colours are the same whatever the count.
void SetTranslationThreads(int threads);
int GetTranslationThreads();

// The stock colour space a device context holds until another is selected:
// sRGB; DeleteColorSpace leaves it alone.
HCOLORSPACE StockColorSpace();

// The text of a text tag (TAG_PROFILEDESCRIPTION, TAG_COPYRIGHT ...) in any
// of its stored forms: a version-2 text description, a plain text, or a
// version-4 multi-localised text (the US English entry, else the first).
// False when the profile has no such tag.
bool GetProfileText(HPROFILE profile, TAGTYPE tag, std::u16string& text);

// The folders searched for a bare profile name, in order (UTF-16, no trailing '/').
std::u16string UserColorDirectory();  // $XDG_DATA_HOME/icc
std::u16string HomeColorDirectory();  // ~/.color/icc
// The full path of a profile: a name with a '/' as it is when the file
// exists, a bare name from the colour directories (sub-folders of the system
// directory included, in name order); empty when no such file exists.
std::u16string LocateColorProfile(LPCWSTR name);
} // namespace icm
