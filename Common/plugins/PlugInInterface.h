/* The plug-in interface of Lumio: the records and entry points that cross
 * the boundary between the host and a decoder or encoder plug-in (".lpx",
 * a shared library loaded with dlopen and bound by the entry names below).
 *
 * Plain C, usable from a plug-in written in C or C++. Rules of the boundary:
 *  - Records keep their field order. Fields that hold pointers or handles are
 *    pointer-sized, so a record that carries one grows on 64-bit; records of
 *    plain data keep their byte layout. The static_asserts at the end state
 *    every size and the offsets callers rely on.
 *  - Every entry returns a signed 32-bit result; 0 is success.
 *  - Text in records is UTF-8 ("ANSI") unless the entry's name ends in W,
 *    whose records carry UTF-16 (char16_t) text.
 *  - Memory handed across (the packed DIB of a decode result, the global
 *    block of the image information) is allocated with malloc by the side
 *    that makes it and released with free by the side that takes it over.
 *  - A plug-in's own records (information, formats) stay owned by the
 *    plug-in; the host copies them while it loads the plug-in.
 *
 * Adding an entry to a kind: declare its pointer type here, add its name to
 * the kind's name table in Common/plugins/src, and a wrapper method to the
 * kind's class.
 */
#ifndef LUMIO_PLUGIN_INTERFACE_H
#define LUMIO_PLUGIN_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define LPX_EXPORT __attribute__((visibility("default")))
#else
#define LPX_EXPORT
#endif

/* UTF-16 code unit of the W entries. */
#ifdef __cplusplus
typedef char16_t LPX_WCHAR;
#else
typedef uint_least16_t LPX_WCHAR;
#endif

typedef void* LPX_HWND;    /* a window handle of the host */
typedef void* LPX_HGLOBAL; /* a malloc'd block handed over */
typedef void* LPX_HANDLE;  /* an opaque handle of the plug-in (open image, encode session) */

/* ---- host information block ------------------------------------------- */

typedef struct PlugInHostBlock
{
    int32_t hostFlag;             /* 0 in this program */
    char makerName[40];           /* "Vor Systems", NUL-terminated */
    char productName[28];         /* the program's display name */
    uint8_t reserved[12];
    uint8_t handleExceptions;     /* 1: calls into plug-ins are guarded */
    uint8_t ignoreFileExtension;
    uint8_t silent;               /* 1: no loading window, no fault dialogs */
    uint8_t padding;
    int32_t autoQuarantine;       /* nonzero: quarantine a crashing file without asking */
    LPX_HWND loadingWindow;
    LPX_HWND loadingWindowParent;
} PlugInHostBlock;

/* ---- fault flags returned by the ErrorHandler entries ---------------- */

#define FAULT_NOTIFY 1
#define FAULT_DISABLE_PERSIST 2
#define FAULT_DISABLE 4

/* ---- the information header every kind begins with ------------------ */

typedef struct PlugInInfoHeader
{
    uint32_t value1;
    uint32_t value2;
    char name[40];
    int32_t iconIndex;
    int32_t itemCount;
    void* items;
} PlugInInfoHeader;

/* ---- decoders --------------------------------------------------------- */

/* One decoded format as the plug-in delivers it. */
typedef struct IDP_FormatInfoS
{
    uint32_t formatFlags;  /* bit 1: the decoder offers a view window for the format */
    uint32_t formatId;     /* up to four letters packed little-endian: 'J','P','G' = 0x47504A */
    char description[40];
    char shortName[8];
    const char* extensions; /* "jpg\0jpeg\0\0": extensions, each NUL-terminated, ended by an empty one */
    char secondName[8];
    uint32_t color;
    uint32_t value;
    const char* label;      /* may be null */
} IDP_FormatInfoS;

#define IDP_FORMAT_HAS_VIEW 0x02u

typedef struct IDP_PlugInInfo
{
    uint32_t value1;
    uint32_t value2;
    char name[40];
    int32_t iconIndex;
    int32_t formatCount;
    const IDP_FormatInfoS* formats;
} IDP_PlugInInfo;

/* Reports whether `count` bytes of a memory source are present; stores the
 * number present through `present` when it is not null. */
typedef int32_t (*IDP_AvailableProc)(void* context, uint32_t count, uint32_t* present);

/* Open record: the source of an image. */
typedef struct IDP_OpenRecord
{
    uint32_t flags;             /* bit 0: not a plain file (memory, resource or archive data) */
    const void* name;           /* const LPX_WCHAR* for IDP_OpenImageW, const char* for IDP_OpenImage; may be null */
    const void* data;           /* the source's bytes, or null for a file */
    uint32_t size;              /* byte count of data */
    IDP_AvailableProc available;
    void* context;              /* passed back to available */
} IDP_OpenRecord;

#define IDP_OPEN_NOT_A_FILE 0x01u

/* Image information. */
typedef struct IDP_ImageInfo
{
    uint32_t flags;             /* host sets 0x40 before the call; bit 0, bit 1 (several pages) afterwards */
    uint32_t values[5];
    int32_t pageCount;
    uint32_t value28;
    LPX_HGLOBAL memory;         /* taken over by the host, which frees it */
} IDP_ImageInfo;

#define IDP_IMAGEINFO_ASK 0x40u
#define IDP_IMAGEINFO_MULTIPAGE 0x02u

/* Page information (plain data). */
typedef struct IDP_PageInfo
{
    uint32_t flags;             /* host sets 0x800 before the call; reads bits 4 and 1 afterwards */
    int32_t width;
    int32_t height;
    int32_t bitsPerSample;
    int32_t samplesPerPixel;
    uint32_t values[13];
} IDP_PageInfo;

#define IDP_PAGEINFO_ASK 0x800u
#define IDP_PAGEINFO_GREY 0x02u
#define IDP_PAGEINFO_SCALABLE 0x10u

typedef int32_t (*IDP_ProgressProc)(void* context, int32_t done, int32_t total);

/* What the host asks of a page decode (IDP_PageDecode, IDP_PageDecodeStart). */
typedef struct DecodeRequest
{
    uint32_t flags;             /* 0x02 keep 16 bits per sample; 0x04, 0x08 decoder flags */
    int32_t pageNumber;
    uint32_t reserved[4];
    int32_t width;
    int32_t height;
    int32_t mode;
    IDP_ProgressProc progress;
    void* progressContext;
    const char* developSettings; /* may be null */
} DecodeRequest;

/* DecodeRequest.flags */
#define IDP_REQUEST_KEEP_DEEP 0x02u     /* keep 16 bits per sample */
#define IDP_REQUEST_DECODER_FLAG4 0x04u /* decoder flag 4 */
#define IDP_REQUEST_DECODER_FLAG8 0x08u /* decoder flag 8 (whole-page decode only) */
#define IDP_REQUEST_UNDEVELOPED 0x10u   /* a RAW decoder delivers its sensor picture, as with develop settings */

    /* The whole-page answer of IDP_PageDecode. */
    typedef struct DecodeResult
    {
        uint32_t flags;      /* 0x01 RAW information attached; 0x08 turned by 90 or 270 degrees */
        LPX_HGLOBAL picture; /* packed DIB (header, colour table, pixels), taken over by the host */
        LPX_HANDLE metafile;
        uint32_t reserved[4];
        void* rawInfo; /* valid with flag 0x01 */
    } DecodeResult;

/* DecodeResult.flags */
#define IDP_RESULT_RAW_INFO 0x01u      /* rawInfo points to a DecoderRawInfo record */
#define IDP_RESULT_DECODER_FLAG2 0x02u /* decoder flag 2, passed to the page */
#define IDP_RESULT_DECODER_FLAG4 0x04u /* decoder flag 4, passed to the page */
#define IDP_RESULT_TURNED 0x08u        /* the picture is turned by 90 or 270 degrees */
#define IDP_RESULT_PIXELS_IN_TARGET 0x10u /* IDP_PageDecodeInto: the pixels are in the target's memory */

    /* Host memory a whole-page decode may write its pixels into
     * (IDP_PageDecodeInto), so the host need not copy them out of a packed DIB.
     * `take` is asked at most once per decode, for a picture without a colour
     * table (24 or 32 bits per pixel), when its size is known and before any
     * line is written. It answers the first byte of the top line and sets
     * *lineStep to the distance from one line to the next one down (negative
     * for memory kept bottom line first); each line holds
     * (width x bitsPerPixel + 31) / 32 x 4 bytes. Null declines: the decode
     * then hands over a whole packed DIB, as IDP_PageDecode does. */
    typedef struct IDP_PixelTarget
    {
        uint32_t size; /* sizeof(IDP_PixelTarget) */
        void* context;
        uint8_t* (*take)(void* context, int32_t width, int32_t height, int32_t bitsPerPixel, intptr_t* lineStep);
    } IDP_PixelTarget;

    /* What a decoder says when a stepwise decode starts (plain data). */
    typedef struct DecodeStartInfo
    {
        uint32_t flags; /* 0x01 top line first, 0x02 bottom line first, 0x04/0x08 columns, 0x10 any order */
        uint32_t reserved[4];
        int32_t width;
        int32_t height;
        int32_t bitsPerPixel;
        int32_t paletteEntries;  /* 0 to 256 */
        uint8_t palette[256][4]; /* blue, green, red, reserved */
    } DecodeStartInfo;

/* DecodeStartInfo.flags: how the lines of a stepwise decode arrive (one of
 * the first five), and the decoder flags for the page. */
#define IDP_START_TOP_FIRST 0x01u    /* rows, top line first */
#define IDP_START_BOTTOM_FIRST 0x02u /* rows, bottom line first */
#define IDP_START_LEFT_FIRST 0x04u   /* columns, left first */
#define IDP_START_RIGHT_FIRST 0x08u  /* columns, right first */
#define IDP_START_ANY_ORDER 0x10u    /* rows in any order, each band naming its line */
#define IDP_START_ROWS (IDP_START_TOP_FIRST | IDP_START_BOTTOM_FIRST)
#define IDP_START_COLUMNS (IDP_START_LEFT_FIRST | IDP_START_RIGHT_FIRST)
#define IDP_START_ORDER_MASK (IDP_START_ROWS | IDP_START_COLUMNS | IDP_START_ANY_ORDER)
#define IDP_START_DECODER_FLAG2 0x200u
#define IDP_START_DECODER_FLAG4 0x400u
#define IDP_START_DECODER_FLAG8 0x800u

    /* One band of a stepwise decode. */
    typedef struct DecodeBand
    {
        uint32_t word;
        int32_t left;
        int32_t top;
        int32_t right;
        int32_t bottom;
        const void* data; /* the band's first line */
        int32_t linesDone;
        int32_t linesTotal;
        int32_t passesDone;
        int32_t passesTotal;
    } DecodeBand;

    /* Colour-profile request. */
    typedef struct IDP_ColorProfileRecord
    {
        uint32_t value1;  /* 0 */
        const void* path; /* const LPX_WCHAR* for the W entry, const char* otherwise */
        uint32_t value2;  /* 0 */
    } IDP_ColorProfileRecord;

    /* ---- encoders --------------------------------------------------------- */

    /* One written format (plain data). */
    typedef struct IEP_FormatInfoS
    {
        uint32_t value;
        uint32_t formatId;
        char description[40];
        char shortName[8];
        char extension[12];
    } IEP_FormatInfoS;

    typedef struct IEP_PlugInInfo
    {
        uint32_t value1;
        uint32_t value2;
        char name[40];
        int32_t iconIndex;
        int32_t formatCount;
        const IEP_FormatInfoS* formats;
    } IEP_PlugInInfo;

    /* The file to write. */
    typedef struct IEP_FileRecord
    {
        uint32_t value;
        uint32_t formatId;
        const void* path; /* const LPX_WCHAR* for the W entries, const char* otherwise */
    } IEP_FileRecord;

    /* The picture to write. */
    typedef struct IEP_ImageRecord
    {
        uint32_t flags;     /* bit 3: a metadata list goes with the picture */
        const void* header; /* the BITMAPINFOHEADER */
        const void* bits;   /* the pixel data */
        int32_t pixelFormat;
        uint32_t values[5];
        const void* text1; /* const LPX_WCHAR* for the W entries, const char* otherwise */
        uint32_t value2;
        const void* text2;
        struct MD_MetadataList*
            metadata; /* with IEP_IMAGE_HAS_METADATA: the items to write with the picture */
    } IEP_ImageRecord;

#define IEP_IMAGE_HAS_METADATA 0x08u

typedef int32_t (*IEP_ProgressProc)(void* context, int32_t done, int32_t total);

typedef struct IEP_ProgressRecord
{
    IEP_ProgressProc progress;
    void* context;
} IEP_ProgressRecord;

typedef struct IEP_TwoValues
{
    uint32_t first;
    uint32_t second;
} IEP_TwoValues;

/* ---- metadata lists ----------------------------------------------------- */

/* A kind identifier, in the usual GUID layout. */
typedef struct MD_GUID
{
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
} MD_GUID;

typedef struct MD_MetadataItem MD_MetadataItem;
typedef struct MD_MetadataList MD_MetadataList;

/* An item is an object whose first field points to this table; every
 * operation takes the object as its first argument. The two destructor slots
 * are the complete and the deleting destructor of a C++ implementation;
 * callers only ever use Release. */
typedef struct MD_MetadataItemVtbl
{
    MD_GUID* (*GetKind)(MD_MetadataItem* self, MD_GUID* out);
    void* (*GetData)(MD_MetadataItem* self);
    int32_t (*Release)(MD_MetadataItem* self);
    int32_t (*AddRef)(MD_MetadataItem* self);
    void (*Destroy)(MD_MetadataItem* self);
    void (*DestroyAndFree)(MD_MetadataItem* self);
} MD_MetadataItemVtbl;

struct MD_MetadataItem
{
    const MD_MetadataItemVtbl* vtbl;
};

typedef struct MD_MetadataListVtbl
{
    int32_t (*GetCount)(MD_MetadataList* self);
    MD_MetadataItem* (*GetItem)(MD_MetadataList* self, int32_t index);
    int32_t (*Add)(MD_MetadataList* self, MD_MetadataItem* item);
    void (*RemoveKind)(MD_MetadataList* self, MD_GUID kind);
    void (*RemoveAt)(MD_MetadataList* self, int32_t index);
    int32_t (*Release)(MD_MetadataList* self);
    int32_t (*AddRef)(MD_MetadataList* self);
    void (*Destroy)(MD_MetadataList* self);
    void (*DestroyAndFree)(MD_MetadataList* self);
} MD_MetadataListVtbl;

struct MD_MetadataList
{
    const MD_MetadataListVtbl* vtbl;
};

/* Payload records of the entry-list kinds. An EXIF entry (also the media
 * kind): tag (GPS tags as 0xB000 + their number), TIFF type 1-12, count of
 * values; the values inline when count x type size is at most 4 bytes, else
 * `value.block` points to them. The payload of such an item is the address
 * of the first entry (null for an empty list). */
typedef struct MD_ExifEntry
{
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    union
    {
        uint8_t bytes[4];
        void* block;
    } value;
    struct MD_ExifEntry* next;
} MD_ExifEntry;

/* An IPTC entry (also the own kind): key (IPTC: data-set number in the high
 * 16 bits, record number in the low 16), count of values, and for count 1 a
 * NUL-terminated narrow text, otherwise an array of `count` text pointers. */
typedef struct MD_TextEntry
{
    uint32_t key;
    int32_t count;
    void* value;
    struct MD_TextEntry* next;
} MD_TextEntry;

/* ---- entry points --------------------------------------------------------- */

typedef int32_t (*PI_InitProc)(PlugInHostBlock* host);
typedef int32_t (*PI_FreeProc)(void);
typedef int32_t (*PI_ShowPlugInDialogProc)(LPX_HWND owner);
typedef int32_t (*PI_HelpProc)(intptr_t a, intptr_t b, intptr_t c);
typedef int32_t (*PI_ErrorHandlerProc)(int32_t* silent);
typedef int32_t (*PI_GetErrorProc)(int32_t code, char* buffer, int32_t bufferSize);
typedef int32_t (*PI_GetSupportedMetadataProc)(uint32_t formatId, int32_t* count, const MD_GUID** kinds);

typedef int32_t (*IDP_GetPlugInInfoProc)(const IDP_PlugInInfo** info);
typedef int32_t (*IDP_OpenImageProc)(const IDP_OpenRecord* source, LPX_HANDLE* image);
typedef int32_t (*IDP_CloseImageProc)(LPX_HANDLE image);
typedef int32_t (*IDP_GetImageInfoProc)(LPX_HANDLE image, IDP_ImageInfo* info);
typedef int32_t (*IDP_GetPageInfoProc)(LPX_HANDLE image, int32_t page, IDP_PageInfo* info);
typedef int32_t (*IDP_IsAutoRotatedProc)(LPX_HANDLE image);
typedef int32_t (*IDP_GetRAWRotateInfoProc)(LPX_HANDLE image, int32_t* a, int32_t* b);
typedef int32_t (*IDP_PageDecodeProc)(LPX_HANDLE image, const DecodeRequest* request, DecodeResult* result);
/* Optional: IDP_PageDecode writing the pixels into the host's memory. With
 * IDP_RESULT_PIXELS_IN_TARGET set in the result, `picture` holds only the
 * packed DIB's header, and the decoder has written every byte of every line
 * of the memory it took (padding included; lines a damaged page lacks are
 * zero), so the host holds the same pixels as IDP_PageDecode's packed DIB
 * would. Without the flag the result is IDP_PageDecode's. */
typedef int32_t (*IDP_PageDecodeIntoProc)(LPX_HANDLE image, const DecodeRequest* request,
                                          const IDP_PixelTarget* target, DecodeResult* result);
typedef int32_t (*IDP_PageDecodeStartProc)(LPX_HANDLE image, const DecodeRequest* request, DecodeStartInfo* start);
typedef int32_t (*IDP_PageDecodeStepProc)(LPX_HANDLE image, DecodeBand* band);
typedef int32_t (*IDP_PageDecodeStopProc)(LPX_HANDLE image);
typedef int32_t (*IDP_GetColorProfileProc)(LPX_HANDLE image, const IDP_ColorProfileRecord* record);
typedef int32_t (*IDP_GetMetadataListProc)(LPX_HANDLE image, int32_t page, int32_t zero1, int32_t zero2,
                                          MD_MetadataList* list);
/* IDP_CreateView's record: 1, the picture's type code, the host window the
 * view is to be a child of, and the view window the plug-in made (out). */
typedef struct IDP_ViewCreation
{
    uint32_t one;
    uint32_t typeCode;
    LPX_HWND host;
    LPX_HWND view;
} IDP_ViewCreation;
typedef int32_t (*IDP_CreateViewProc)(IDP_ViewCreation* creation);
typedef int32_t (*IDP_PreTranslateMessageProc)(LPX_HWND view, void* message);

typedef int32_t (*IEP_GetPlugInInfoProc)(const IEP_PlugInInfo** info);
typedef int32_t (*IEP_GetDefaultEncodeParamsProc)(uint32_t formatId, uint32_t* size, void* buffer);
typedef int32_t (*IEP_ShowEncodeParamsDialogProc)(uint32_t formatId, LPX_HWND owner, void* params);
typedef int32_t (*IEP_GetValidPixelFormatsProc)(uint32_t formatId, const void* params, int32_t* count,
                                               int32_t* formats);
typedef int32_t (*IEP_ImageEncodeProc)(const IEP_FileRecord* file, const void* params, const IEP_TwoValues* values,
                                      const IEP_ImageRecord* image, const IEP_ProgressRecord* progress);
typedef int32_t (*IEP_ImageEncodeStartProc)(uint32_t value, const IEP_FileRecord* file, const IEP_TwoValues* values,
                                           LPX_HANDLE* session);
typedef int32_t (*IEP_ImageEncodePageProc)(LPX_HANDLE session, int32_t page, const void* params,
                                          const IEP_ImageRecord* image, const IEP_ProgressRecord* progress);
typedef int32_t (*IEP_ImageEncodeFinishProc)(LPX_HANDLE session, intptr_t value);
typedef int32_t (*IEP_SetMetadataListProc)(const void* path, intptr_t value, MD_MetadataList* list,
                                          const IEP_ProgressRecord* progress);
typedef int32_t (*IEP_SetEncodingInfoProc)(void* info);
/* Optional lossless JPEG transforms ("JPEGTransW" with UTF-16 paths, "JPEGTrans"
 * with paths in the narrow code page): the source file turned or mirrored into
 * the target without decoding, by the transformation code (0 none, 1 mirror
 * left-right, 2 mirror top-bottom, 3 transpose, 4 transverse, 5 a quarter turn
 * clockwise, 6 a half turn, 7 three quarters); the progress callback gets the
 * context, the steps done and their total and stops the work by answering 0.
 * Nonzero on success; on failure a text in the error buffer of 1000 bytes. */
typedef int32_t (*IEP_JPEGTransProc)(const void* source, const void* target, int32_t code, IEP_ProgressProc progress,
                                     void* context, char* error);

/* Optional entries of this platform: a version record and icons as PNG. */
typedef struct LPX_VersionInfo
{
    uint32_t size;              /* sizeof(LPX_VersionInfo) */
    uint16_t major, minor, build, revision;
} LPX_VersionInfo;
typedef int32_t (*LPX_GetVersionProc)(LPX_VersionInfo* version);
/* The PNG bytes of icon `index` (large when `large` is nonzero); the bytes stay the plug-in's. */
typedef int32_t (*LPX_GetIconPngProc)(int32_t index, int32_t large, const uint8_t** png, uint32_t* size);

/* ---- archives ---------------------------------------------------------- */

/* One archive format: the decoder format's fields ('Z','I','P' = 0x50495A). */
typedef struct AMP_FormatInfo
{
    uint32_t formatFlags;
    uint32_t formatId;
    char description[40];
    char shortName[8];
    const char* extensions;     /* "zip\0\0" as for decoders */
    char secondName[8];
    uint32_t color;
    uint32_t value;
    const char* label;          /* may be null */
} AMP_FormatInfo;

typedef struct AMP_PlugInInfo
{
    uint32_t value1;
    uint32_t value2;
    char name[40];
    int32_t iconIndex;
    int32_t formatCount;
    const AMP_FormatInfo* formats;
} AMP_PlugInInfo;

/* Results the archive entries share with the host (their own codes lie below
 * -999 and have texts through AMP_GetError). */
#define AMP_OK 0
#define AMP_WRONG_PASSWORD (-6)
#define AMP_NO_PASSWORD (-9)
#define AMP_UNKNOWN_REQUEST (-13)
#define AMP_BUFFER_SIZE (-5)

/* Password requests (the host's callback answers 0 with the password in the
 * buffer, -9 without one, -13 for a request of none of these flags). */
#define AMP_PW_ARCHIVE 0x01u      /* the archive's password */
#define AMP_PW_MEMBER 0x04u       /* a member's password; the name is given */
#define AMP_PW_ARCHIVE_KEEP 0x08u /* the archive's password, the cached one kept */
#define AMP_PW_WRONG 0x10u        /* the password given last time was wrong */
typedef int32_t (*AMP_PasswordProc)(void* cookie, uint32_t flags, const char* member, int32_t size, char* buffer);
/* Progress of a change or a decode: 0 stops the work, anything else goes on. */
typedef int32_t (*AMP_ProgressProc)(void* cookie, int32_t value, const char* name, uint32_t done, uint32_t total);

/* AMP_OpenArchive's request. Names and paths here are UTF-8 with '/'. */
typedef struct AMP_OpenRecord
{
    uint32_t flags;             /* bit 0 set */
    const char* path;           /* the archive file */
    AMP_PasswordProc password;
    void* cookie;
    uint64_t memberLimit;       /* the largest member extracted; 0: the plug-in's default */
} AMP_OpenRecord;

#define AMP_OPEN_ARCHIVE 0x01u

typedef struct AMP_FileTime
{
    uint32_t dwLowDateTime;
    uint32_t dwHighDateTime;
} AMP_FileTime;

/* One member (368 bytes, plain data). */
typedef struct AMP_FileInfo
{
    uint32_t flags;             /* AMP_FILE_DIRECTORY, AMP_FILE_ENCRYPTED; other bits the plug-in's */
    uint8_t plugInData[48];     /* not read by the host */
    uint32_t size;
    AMP_FileTime modified;      /* UTC, 100 ns since 1601 */
    char name[264];             /* path inside the archive, '/' separated; a folder may end with '/' */
    char password[40];          /* filled by the host before a decode */
} AMP_FileInfo;

#define AMP_FILE_DIRECTORY 0x001u
#define AMP_FILE_ENCRYPTED 0x100u

/* AMP_GetArchiveInfo's answer: the plug-in's member array, valid until the
 * next call on the archive. */
typedef struct AMP_ArchiveInfo
{
    uint32_t value;
    int32_t count;
    AMP_FileInfo* files;
} AMP_ArchiveInfo;

/* Extraction: a whole decode writes `path`; a stepwise decode fills
 * `buffer` (the member's size). */
typedef struct AMP_DecodeRequest
{
    uint32_t flags;
    const char* path;
    void* buffer;
    int32_t progressValue;
    const struct AMP_ProgressRecord* progress; /* may be null */
} AMP_DecodeRequest;

typedef struct AMP_ProgressRecord
{
    AMP_ProgressProc callback;
    void* cookie;
} AMP_ProgressRecord;

/* AMP_FileDecodeStep's block: the second word receives the bytes now in the buffer. */
typedef struct AMP_StepState
{
    uint32_t value;
    uint32_t available;
} AMP_StepState;

/* AMP_CreateArchive's request; the result is an archive handle. */
typedef struct AMP_CreateRecord
{
    uint32_t flags;
    const char* path;
    uint32_t formatId;
} AMP_CreateRecord;

/* Changes. Each call is one commit: it completes whole or leaves the archive
 * as it was. */
typedef struct AMP_AddRequest
{
    uint32_t flags;
    const char* const* sources; /* null-terminated; a folder is added with what it holds */
    const char* const* names;   /* the names in the archive, same order */
    AMP_ProgressProc progress;
    void* cookie;
} AMP_AddRequest;

#define AMP_COMPRESS_STORE 0u
#define AMP_COMPRESS_DEFLATE 8u
#define AMP_ENCRYPT_NONE 0u
#define AMP_ENCRYPT_ZIPCRYPTO 1u
#define AMP_ENCRYPT_AES256 2u

/* AMP_GetDefaultAddParams's block. */
typedef struct AMP_AddParams
{
    uint32_t size;              /* sizeof(AMP_AddParams) */
    uint32_t formatId;
    uint32_t compression;       /* AMP_COMPRESS_... */
    uint32_t level;             /* 1-9, 0 the default */
    uint32_t encryption;        /* AMP_ENCRYPT_... */
    char password[40];
} AMP_AddParams;

typedef struct AMP_DeleteRequest
{
    uint32_t flags;
    int32_t count;
    AMP_FileInfo* const* members;
    AMP_ProgressProc progress;
    void* cookie;
} AMP_DeleteRequest;

typedef struct AMP_RenameRequest
{
    uint32_t flags;
    int32_t count;
    AMP_FileInfo* const* members;
    const char* newNames;       /* one NUL-terminated name per member, in order */
    AMP_ProgressProc progress;
    void* cookie;
} AMP_RenameRequest;

typedef int32_t (*AMP_GetPlugInInfoProc)(const AMP_PlugInInfo** info);
typedef int32_t (*AMP_OpenArchiveProc)(const AMP_OpenRecord* source, LPX_HANDLE* archive);
typedef int32_t (*AMP_CloseArchiveProc)(LPX_HANDLE archive, void* record);
typedef int32_t (*AMP_GetArchiveInfoProc)(void* archive, void** info);
typedef int32_t (*AMP_FileDecodeProc)(LPX_HANDLE archive, void* entry, void* output);
typedef int32_t (*AMP_FileDecodeStartProc)(LPX_HANDLE archive, void* state, void* entry, void* progress);
typedef int32_t (*AMP_FileDecodeStepProc)(LPX_HANDLE archive, void* state);
typedef int32_t (*AMP_FileDecodeStopProc)(LPX_HANDLE archive);
typedef int32_t (*AMP_CreateArchiveProc)(void* creation, void** result);
typedef int32_t (*AMP_DeleteFilesProc)(void* archive, void* entries);
typedef int32_t (*AMP_AddFilesProc)(void* archive, void* files, void* result1, void* result2);
typedef int32_t (*AMP_RenameFilesProc)(void* archive, void* renames);
typedef int32_t (*AMP_GetDefaultAddParamsProc)(uint32_t formatId, uint32_t* size, void* buffer);

/* ---- camera devices ------------------------------------------------------ */

typedef struct DCP_DeviceInfo
{
    uint32_t value1;
    char name[40];
    uint32_t value2;
    uint32_t value3;
} DCP_DeviceInfo;

typedef struct DCP_PlugInInfo
{
    uint32_t value1;
    uint32_t value2;
    char name[40];
    int32_t iconIndex;
    int32_t deviceCount;
    const DCP_DeviceInfo* devices;
} DCP_PlugInInfo;

/* The directory, file and transfer records belong to the acquire feature and
 * the device plug-ins; the host passes them through. */
typedef int32_t (*DCP_GetPlugInInfoProc)(const DCP_PlugInInfo** info);
typedef int32_t (*DCP_ShowPlugInDialogProc)(LPX_HWND owner, int32_t value);
typedef int32_t (*DCP_ConnectProc)(const int32_t* parameters, LPX_HANDLE* connection);
typedef int32_t (*DCP_DisconnectProc)(LPX_HANDLE connection);
typedef int32_t (*DCP_GetDirInfoProc)(LPX_HANDLE connection, const int32_t* request, void** dirInfo);
typedef int32_t (*DCP_FreeDirInfoProc)(void* dirInfo);
typedef int32_t (*DCP_FreeFileInfoProc)(void* fileInfo);
typedef int32_t (*DCP_GetFileInfoProc)(LPX_HANDLE connection, int32_t file, int32_t value, void** fileInfo);
typedef int32_t (*DCP_GetFileProc)(LPX_HANDLE connection, int32_t file, void* transfer);
typedef int32_t (*DCP_DeleteFileProc)(LPX_HANDLE connection, int32_t file);

/* ---- commands ------------------------------------------------------------- */

/* One command. Bit 0 of flags set: the plug-in's record has all 276 bytes;
 * clear: only the first 236 (an older record). The other fields belong to
 * the command host. */
typedef struct CXP_CommandInfo
{
    uint32_t flags;
    union
    {
        uint8_t data[272];
        struct
        {
            uint32_t requirements;  /* CXP_REQUIRE_...: what the selection must be for the command */
            uint32_t imageTypes[16]; /* with CXP_REQUIRE_IMAGE_TYPES: the picture types it takes, 0 ends */
            char name[40];          /* the command's own name; the host does not read it */
            char menuText[40];      /* the menu item's text */
            char description[80];
            int32_t iconIndex;      /* the command's icon in the plug-in file */
            char buttonText[36];    /* from here on only with CXP_COMMAND_FULL */
            uint32_t placementFlags;
        };
    };
} CXP_CommandInfo;

/* The command's requirements of the selection (requirements): without
 * CXP_REQUIRE_ALLOW_EMPTY it needs an entry; each other bit disables it
 * when the selection is as named. */
#define CXP_REQUIRE_NOT_ONE 0x001u          /* exactly one entry */
#define CXP_REQUIRE_NOT_SEVERAL 0x002u      /* more than one entry */
#define CXP_REQUIRE_NO_FILES 0x004u         /* a file among them */
#define CXP_REQUIRE_PICTURES 0x008u         /* not every one a picture */
#define CXP_REQUIRE_NO_FOLDERS 0x010u       /* a folder among them */
#define CXP_REQUIRE_NO_ROOTS 0x020u         /* a drive or share root among them */
#define CXP_REQUIRE_WRITABLE 0x040u         /* a read-only one among them */
#define CXP_REQUIRE_ACCEPTS_FILES 0x080u    /* none takes files */
#define CXP_REQUIRE_IMAGE_TYPES 0x100u      /* a picture type not in imageTypes */
#define CXP_REQUIRE_ENCODABLE 0x200u        /* one that cannot be written back in its format */
#define CXP_REQUIRE_ALLOW_EMPTY 0x400u      /* (the other way round) no entry is fine */

#define CXP_COMMAND_FULL 0x01u
/* In the plug-in's first record: a shortcut is handed over as the shortcut
 * file itself, not its target. */
#define CXP_COMMAND_KEEP_SHORTCUTS 0x02u
#define CXP_COMMAND_SHORT_SIZE 236

/* Where a command is offered (placementFlags). */
#define CXP_PLACE_LIST 0x03u
#define CXP_PLACE_SECOND 0x04u
#define CXP_PLACE_FOURTH 0x08u
#define CXP_PLACE_FIRST 0x10u
#define CXP_PLACE_FIRST_TOO 0x20u
#define CXP_PLACE_SIXTH 0x40u

typedef struct CXP_PlugInInfo
{
    uint32_t value1;
    uint32_t value2;
    char name[40];
    int32_t iconIndex;
    int32_t commandCount;
    const CXP_CommandInfo* commands;
} CXP_PlugInInfo;

/* One entry handed to a command (an array of them, made by the host). */
typedef struct CXP_ItemInfo
{
    uint32_t flags;   /* CXP_ITEM_... */
    char* path;       /* the local file, UTF-8; the host's */
    int32_t assetType;
    uint32_t reserved1;
    uint32_t reserved2;
} CXP_ItemInfo;

#define CXP_ITEM_FILE 0x04u
#define CXP_ITEM_IMAGE 0x08u
#define CXP_ITEM_CONTAINER 0x10u
#define CXP_ITEM_ROOT 0x20u
#define CXP_ITEM_READ_ONLY 0x40u

/* ---- host services of command and pane plug-ins ------------------------- */

/* What the host says of a file's first page. */
typedef struct HostImageInfo
{
    uint32_t zero;
    int32_t width;
    int32_t height;
    int32_t imageType;
    int32_t bitsPerPixel;
    int32_t bitsPerSample;
    int32_t pageCount;
} HostImageInfo;

typedef struct HostPageInfo
{
    uint32_t zero;
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
    int32_t bitsPerSample;
} HostPageInfo;

typedef int32_t (*HOST_ProgressProc)(void* context, int32_t done, int32_t total);

/* A picture asked of the host: filled by the plug-in but for `picture`, a
 * packed DIB (BITMAPINFOHEADER, colour table, rows padded to 32 bits) made
 * with malloc that the plug-in releases with free. */
typedef struct HostPictureRequest
{
    uint32_t flags;          /* HOST_PICTURE_... */
    int32_t page;
    int32_t boxWidth;
    int32_t boxHeight;
    void* picture;
    HOST_ProgressProc progress;
    void* progressData;
} HostPictureRequest;

#define HOST_PICTURE_FIT 0x01u
#define HOST_PICTURE_FOR_SCREEN 0x02u
#define HOST_PICTURE_FIXED_PALETTE 0x04u

/* A catalog field read or written by name ("RPP", "Description", "Date",
 * "Author", "Notes", "Rating", "Keywords"). A read hands `data` over, made
 * with malloc (the plug-in frees it); a write only reads it. */
typedef struct HostFieldRequest
{
    uint32_t reserved;
    const char* name;
    void* data;
    uint32_t size;
    uint32_t type;           /* HOST_FIELD_... */
} HostFieldRequest;

#define HOST_FIELD_TEXT 1u
#define HOST_FIELD_TEXT_LIST 2u /* texts each NUL-terminated, ended by an empty one */
#define HOST_FIELD_DATE 3u      /* 8 bytes: 100-ns intervals since 1601, low word first */

/* The item selection dialog's request (SelectItems). */
typedef struct CXP_SelectFilter
{
    uint32_t size;           /* 12 */
    uint32_t flags;          /* CXP_SELECT_... */
    uint32_t useExtensionList;
} CXP_SelectFilter;

#define CXP_SELECT_NO_ROOTS 0x002u
#define CXP_SELECT_NO_CONTAINERS 0x004u
#define CXP_SELECT_NO_FILES 0x008u
#define CXP_SELECT_IMAGES 0x010u
#define CXP_SELECT_WRITABLE_FORMATS 0x020u
#define CXP_SELECT_NO_READ_ONLY 0x040u
#define CXP_SELECT_BMP_JPG 0x100u

typedef struct CXP_SelectRequest
{
    uint32_t size;           /* CXP_SELECT_REQUEST_SIZE; 0 switches the filter off */
    uint32_t reserved4;
    LPX_HWND parent;
    const CXP_SelectFilter* filter;
    void* initialSelection;  /* UTF-8 paths, each NUL-terminated, ended by an empty one; may be null */
    const char* title;       /* may be null */
    uint32_t value24;        /* 0 (the component adapter sets 1) */
    int32_t value28;         /* -1 */
    uint8_t reserved32[260];
    void* result;            /* out: the chosen paths as initialSelection, made with malloc */
} CXP_SelectRequest;

#define CXP_SELECT_REQUEST_SIZE 296u

typedef int32_t (*HOST_GetItemImageInfoProc)(const CXP_ItemInfo* item, HostImageInfo* info);
typedef int32_t (*HOST_GetItemPageInfoProc)(const CXP_ItemInfo* item, int32_t page, HostPageInfo* info);
typedef int32_t (*HOST_ItemPictureProc)(const CXP_ItemInfo* item, HostPictureRequest* request);
typedef int32_t (*HOST_ItemFieldProc)(const CXP_ItemInfo* item, intptr_t reserved, HostFieldRequest* request);
typedef int32_t (*HOST_GetFileImageInfoProc)(const char* path, HostImageInfo* info);
typedef int32_t (*HOST_GetFilePageInfoProc)(const char* path, int32_t page, HostPageInfo* info);
typedef int32_t (*HOST_FilePictureProc)(const char* path, HostPictureRequest* request);
typedef int32_t (*HOST_SaveImageFileProc)(const void* header, const void* bits, uint32_t formatId, const void* params,
                                          const char* path, HOST_ProgressProc progress, void* progressData);
typedef int32_t (*HOST_GetDefaultEncodeParamsProc)(uint32_t formatId, uint32_t* size, void* buffer);
typedef int32_t (*HOST_ShowEncodeParamsDialogProc)(LPX_HWND owner, uint32_t formatId, void* params);
typedef int32_t (*HOST_GetEncoderFormatsProc)(int32_t* count, const IEP_FormatInfoS** formats);
typedef int32_t (*HOST_FileFieldProc)(const char* path, intptr_t reserved, HostFieldRequest* request);
typedef int32_t (*HOST_SelectItemsProc)(CXP_SelectRequest* request);
typedef int32_t (*HOST_GetPointerProc)(void** out);
typedef int32_t (*HOST_GetFolderNameProc)(char* buffer, int32_t size);

/* The block a command is invoked with; the host's, valid during the call. */
typedef struct CXP_InvokeInfo
{
    uint32_t version;        /* CXP_INVOKE_VERSION */
    int32_t commandIndex;
    int32_t itemCount;
    CXP_ItemInfo* items;
    LPX_HWND parent;
    HOST_GetItemImageInfoProc GetItemImageInfo;
    HOST_GetItemPageInfoProc GetItemPageInfo;
    HOST_ItemPictureProc GetItemPicture;
    HOST_ItemPictureProc DecodeItemPicture;
    HOST_ItemFieldProc GetItemField;
    HOST_GetFileImageInfoProc GetFileImageInfo;
    HOST_GetFilePageInfoProc GetFilePageInfo;
    HOST_FilePictureProc GetFilePicture;
    HOST_FilePictureProc DecodeFilePicture;
    HOST_SaveImageFileProc SaveImageFile;
    HOST_GetDefaultEncodeParamsProc GetDefaultEncodeParams;
    HOST_ShowEncodeParamsDialogProc ShowEncodeParamsDialog;
    HOST_GetEncoderFormatsProc GetEncoderFormats;
    HOST_FileFieldProc GetFileField;
    HOST_SelectItemsProc SelectItems;
    HOST_FileFieldProc SetFileField;
    HOST_GetPointerProc GetComponentManager;
    HOST_GetPointerProc GetHostContext;
    HOST_GetFolderNameProc GetOriginalsFolderNameA;
    HOST_GetFolderNameProc GetDevelopedFolderNameA;
    uint8_t reserved[20];
} CXP_InvokeInfo;

#define CXP_INVOKE_VERSION 0x1FFFu
/* The result word's bits: the plug-in changed files, the catalog. */
#define CXP_RESULT_FILES_CHANGED 0x01u
#define CXP_RESULT_CATALOG_CHANGED 0x02u

typedef int32_t (*CXP_GetPlugInInfoProc)(const CXP_PlugInInfo** info);
typedef int32_t (*CXP_InvokeCommandProc)(CXP_InvokeInfo* invocation, int32_t* result);

/* ---- panes ---------------------------------------------------------------- */

/* A pane's record: its first field is its own size in bytes (the host
 * copies that many; fields beyond a shorter record read as zero). */
typedef struct PXP_PaneInfo
{
    uint32_t size;
    uint32_t value4;
    char name[40];            /* the menu text and the pane's caption */
    char description[80];
    int32_t iconIndex;        /* the pane's icon in the plug-in file */
    uint32_t placementFlags;  /* where the pane is offered */
} PXP_PaneInfo;

typedef struct PXP_PlugInInfo
{
    uint32_t size;              /* 64 */
    uint32_t value1;
    uint32_t value2;
    char name[40];
    int32_t iconIndex;
    int32_t paneCount;
    const PXP_PaneInfo* const* panes;
} PXP_PlugInInfo;

/* The pane host's services; `host` is the start block's. */
typedef int32_t (*HOST_PaneUnsupportedProc)(intptr_t a, intptr_t b, intptr_t c);
typedef int32_t (*HOST_PaneNamesProc)(void* host, char** out);
typedef int32_t (*HOST_PaneFileFieldProc)(void* host, const char* path, intptr_t reserved, HostFieldRequest* request);
typedef int32_t (*HOST_PaneFilePictureProc)(void* host, const char* path, HostPictureRequest* request);
typedef int32_t (*HOST_PaneSelectFilesProc)(void* host, const char* names);

/* The block a pane is started with; the host's, valid during the call. */
typedef struct PXP_StartInfo
{
    uint32_t zero;
    uint32_t version;         /* PXP_START_VERSION */
    int32_t paneIndex;
    LPX_HWND parent;
    uint32_t message;         /* the registered notification message */
    LPX_HWND window;          /* out: the pane's window, a child of parent */
    HOST_GetFileImageInfoProc GetFileImageInfo;
    HOST_GetFilePageInfoProc GetFilePageInfo;
    HOST_PaneUnsupportedProc Unsupported;
    HOST_FilePictureProc DecodeFilePicturePlain;
    HOST_FilePictureProc DecodeFilePicture;
    HOST_SaveImageFileProc SaveImageFile;
    HOST_GetDefaultEncodeParamsProc GetDefaultEncodeParams;
    HOST_ShowEncodeParamsDialogProc ShowEncodeParamsDialog;
    HOST_GetEncoderFormatsProc GetEncoderFormats;
    HOST_PaneNamesProc GetSelectedFileNames;  /* UTF-8 paths, each NUL-terminated, then an empty one */
    HOST_PaneNamesProc GetCurrentFolderName;
    HOST_PaneFileFieldProc GetFileField;
    HOST_PaneFilePictureProc GetFilePicture;
    HOST_PaneSelectFilesProc SelectFiles;    /* paths as GetSelectedFileNames gives them */
    uint8_t reserved[24];
    void* host;
} PXP_StartInfo;

#define PXP_START_VERSION 0x1FFFu
/* The notification message's name (RegisterWindowMessageW), sent with
 * wParam 0 and lParam a PXP_Notification. */
#define PXP_NOTIFICATION_NAME "Vor Pane Extension Plug-in Notification Message"
typedef struct PXP_Notification
{
    uint32_t size;            /* 8 */
    uint32_t code;            /* PXP_NOTIFY_... */
} PXP_Notification;
#define PXP_NOTIFY_MAY_CLOSE 1u      /* 0: close it; non-zero: ask with 2 */
#define PXP_NOTIFY_ASK_CLOSE 2u      /* non-zero: close it; 0: it stays */
#define PXP_NOTIFY_FOLDER_CHANGED 3u /* to visible panes; the answer is not read */

typedef int32_t (*PXP_GetPlugInInfoProc)(const PXP_PlugInInfo** info);
typedef int32_t (*PXP_StartPaneProc)(PXP_StartInfo* start);
typedef int32_t (*PXP_PreTranslateMessageProc)(intptr_t a, intptr_t b);

/* ---- the file version --------------------------------------------------- */

/* A plug-in file's version, readable without loading the library: an ELF
 * note of owner "Lumio" and type 1 whose descriptor is four 16-bit numbers
 * (major, minor, build, revision). A plug-in states it once in its sources:
 *     LPX_FILE_VERSION(1, 2, 0, 45)
 */
typedef struct LPX_VersionNote
{
    uint32_t nameSize;          /* 6 */
    uint32_t descSize;          /* 8 */
    uint32_t type;              /* 1 */
    char name[8];               /* "Lumio", padded to 4 bytes */
    uint16_t version[4];
} LPX_VersionNote;

#define LPX_VERSION_NOTE_TYPE 1u
#if defined(__GNUC__)
#define LPX_FILE_VERSION(major, minor, build, revision)                                                            \
    __attribute__((section(".note.lumio.version"), used, aligned(4))) static const LPX_VersionNote                \
        lpx_file_version = {6, 8, LPX_VERSION_NOTE_TYPE, "Lumio", {major, minor, build, revision}};
#endif

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ---- sizes and offsets ------------------------------------------------------ */

#ifdef __cplusplus
#define LPX_STATIC_ASSERT static_assert
#else
#define LPX_STATIC_ASSERT _Static_assert
#endif
#define LPX_PTR_GROWTH (sizeof(void*) - 4)

LPX_STATIC_ASSERT(offsetof(PlugInHostBlock, makerName) == 4, "makerName");
LPX_STATIC_ASSERT(offsetof(PlugInHostBlock, productName) == 44, "productName");
LPX_STATIC_ASSERT(offsetof(PlugInHostBlock, handleExceptions) == 84, "handleExceptions");
LPX_STATIC_ASSERT(offsetof(PlugInHostBlock, ignoreFileExtension) == 85, "ignoreFileExtension");
LPX_STATIC_ASSERT(offsetof(PlugInHostBlock, silent) == 86, "silent");
LPX_STATIC_ASSERT(offsetof(PlugInHostBlock, autoQuarantine) == 88, "autoQuarantine");
LPX_STATIC_ASSERT(sizeof(void*) == 4 ? sizeof(PlugInHostBlock) == 100 : sizeof(PlugInHostBlock) == 112,
                  "PlugInHostBlock");

LPX_STATIC_ASSERT(offsetof(PlugInInfoHeader, name) == 8, "name");
LPX_STATIC_ASSERT(offsetof(PlugInInfoHeader, iconIndex) == 48, "iconIndex");
LPX_STATIC_ASSERT(offsetof(PlugInInfoHeader, itemCount) == 52, "itemCount");
LPX_STATIC_ASSERT(offsetof(PlugInInfoHeader, items) == 56, "items");
LPX_STATIC_ASSERT(sizeof(PlugInInfoHeader) == 56 + sizeof(void*), "PlugInInfoHeader");
LPX_STATIC_ASSERT(sizeof(IDP_PlugInInfo) == sizeof(PlugInInfoHeader), "IDP_PlugInInfo");
LPX_STATIC_ASSERT(offsetof(IDP_PlugInInfo, formats) == 56, "formats");
LPX_STATIC_ASSERT(sizeof(IEP_PlugInInfo) == sizeof(PlugInInfoHeader), "IEP_PlugInInfo");

LPX_STATIC_ASSERT(offsetof(IDP_FormatInfoS, formatId) == 4, "formatId");
LPX_STATIC_ASSERT(offsetof(IDP_FormatInfoS, description) == 8, "description");
LPX_STATIC_ASSERT(offsetof(IDP_FormatInfoS, shortName) == 48, "shortName");
LPX_STATIC_ASSERT(offsetof(IDP_FormatInfoS, extensions) == 56, "extensions");
LPX_STATIC_ASSERT(offsetof(IDP_FormatInfoS, secondName) == 56 + sizeof(void*), "secondName");
LPX_STATIC_ASSERT(offsetof(IDP_FormatInfoS, color) == 64 + sizeof(void*), "color");
LPX_STATIC_ASSERT(offsetof(IDP_FormatInfoS, label) == 72 + sizeof(void*), "label");
LPX_STATIC_ASSERT(sizeof(IDP_FormatInfoS) == 72 + 2 * sizeof(void*), "IDP_FormatInfoS: 80 on 32-bit, 88 on 64-bit");

LPX_STATIC_ASSERT(offsetof(IDP_OpenRecord, name) == sizeof(void*), "OpenRecord.name");
LPX_STATIC_ASSERT(sizeof(IDP_OpenRecord) == 6 * sizeof(void*), "IDP_OpenRecord: 24 on 32-bit, 48 on 64-bit");
LPX_STATIC_ASSERT(offsetof(IDP_ImageInfo, pageCount) == 24, "pageCount");
LPX_STATIC_ASSERT(offsetof(IDP_ImageInfo, memory) == 32, "memory");
LPX_STATIC_ASSERT(sizeof(IDP_ImageInfo) == 32 + sizeof(void*), "IDP_ImageInfo: 36 on 32-bit, 40 on 64-bit");
LPX_STATIC_ASSERT(offsetof(IDP_PageInfo, width) == 4, "width");
LPX_STATIC_ASSERT(offsetof(IDP_PageInfo, samplesPerPixel) == 16, "samplesPerPixel");
LPX_STATIC_ASSERT(sizeof(IDP_PageInfo) == 72, "IDP_PageInfo");

LPX_STATIC_ASSERT(offsetof(DecodeRequest, width) == 24, "DecodeRequest.width");
LPX_STATIC_ASSERT(offsetof(DecodeRequest, mode) == 32, "DecodeRequest.mode");
LPX_STATIC_ASSERT(offsetof(DecodeRequest, progress) == (sizeof(void*) == 4 ? 36 : 40), "DecodeRequest.progress");
LPX_STATIC_ASSERT(sizeof(DecodeRequest) == (sizeof(void*) == 4 ? 48 : 64), "DecodeRequest: 48 / 64");
LPX_STATIC_ASSERT(offsetof(DecodeResult, picture) == sizeof(void*), "DecodeResult.picture");
LPX_STATIC_ASSERT(sizeof(DecodeResult) == (sizeof(void*) == 4 ? 32 : 48), "DecodeResult: 32 / 48");
LPX_STATIC_ASSERT(offsetof(IDP_PixelTarget, context) == sizeof(void*), "IDP_PixelTarget.context");
LPX_STATIC_ASSERT(sizeof(IDP_PixelTarget) == 3 * sizeof(void*), "IDP_PixelTarget: 12 / 24");
LPX_STATIC_ASSERT(offsetof(DecodeStartInfo, width) == 20, "DecodeStartInfo.width");
LPX_STATIC_ASSERT(offsetof(DecodeStartInfo, bitsPerPixel) == 28, "DecodeStartInfo.bitsPerPixel");
LPX_STATIC_ASSERT(offsetof(DecodeStartInfo, palette) == 36, "DecodeStartInfo.palette");
LPX_STATIC_ASSERT(sizeof(DecodeStartInfo) == 1060, "DecodeStartInfo");
LPX_STATIC_ASSERT(offsetof(DecodeBand, data) == (sizeof(void*) == 4 ? 20 : 24), "DecodeBand.data");
LPX_STATIC_ASSERT(sizeof(DecodeBand) == (sizeof(void*) == 4 ? 40 : 48), "DecodeBand: 40 / 48");
LPX_STATIC_ASSERT(sizeof(IDP_ColorProfileRecord) == 3 * sizeof(void*), "IDP_ColorProfileRecord: 12 / 24");

LPX_STATIC_ASSERT(offsetof(IEP_FormatInfoS, extension) == 56, "IEP_FormatInfoS.extension");
LPX_STATIC_ASSERT(sizeof(IEP_FormatInfoS) == 68, "IEP_FormatInfoS");
LPX_STATIC_ASSERT(offsetof(IEP_FileRecord, path) == 8, "IEP_FileRecord.path");
LPX_STATIC_ASSERT(sizeof(IEP_FileRecord) == 8 + sizeof(void*), "IEP_FileRecord: 12 / 16");
LPX_STATIC_ASSERT(offsetof(IEP_ImageRecord, text1) == (sizeof(void*) == 4 ? 36 : 48), "IEP_ImageRecord.text1");
LPX_STATIC_ASSERT(offsetof(IEP_ImageRecord, text2) == (sizeof(void*) == 4 ? 44 : 64), "IEP_ImageRecord.text2");
LPX_STATIC_ASSERT(sizeof(IEP_ImageRecord) == (sizeof(void*) == 4 ? 52 : 80), "IEP_ImageRecord: 52 / 80");

LPX_STATIC_ASSERT(sizeof(MD_GUID) == 16, "MD_GUID");
LPX_STATIC_ASSERT(offsetof(IEP_ImageRecord, metadata) == (sizeof(void*) == 4 ? 48 : 72), "IEP_ImageRecord.metadata");
LPX_STATIC_ASSERT(offsetof(MD_ExifEntry, value) == 8, "MD_ExifEntry.value");
LPX_STATIC_ASSERT(sizeof(MD_ExifEntry) == 8 + 2 * sizeof(void*), "MD_ExifEntry: 16 / 24");
LPX_STATIC_ASSERT(offsetof(MD_TextEntry, value) == 8, "MD_TextEntry.value");
LPX_STATIC_ASSERT(sizeof(MD_TextEntry) == 8 + 2 * sizeof(void*), "MD_TextEntry: 16 / 24");

LPX_STATIC_ASSERT(sizeof(AMP_FormatInfo) == sizeof(IDP_FormatInfoS), "AMP_FormatInfo");
LPX_STATIC_ASSERT(sizeof(AMP_PlugInInfo) == sizeof(PlugInInfoHeader), "AMP_PlugInInfo");
LPX_STATIC_ASSERT(sizeof(AMP_FileInfo) == 368, "AMP_FileInfo");
LPX_STATIC_ASSERT(offsetof(AMP_FileInfo, size) == 52, "AMP_FileInfo size");
LPX_STATIC_ASSERT(offsetof(AMP_FileInfo, modified) == 56, "AMP_FileInfo modified");
LPX_STATIC_ASSERT(offsetof(AMP_FileInfo, name) == 64, "AMP_FileInfo name");
LPX_STATIC_ASSERT(offsetof(AMP_FileInfo, password) == 328, "AMP_FileInfo password");
LPX_STATIC_ASSERT(sizeof(DCP_DeviceInfo) == 52, "DCP_DeviceInfo");
LPX_STATIC_ASSERT(offsetof(DCP_DeviceInfo, name) == 4, "DCP_DeviceInfo.name");
LPX_STATIC_ASSERT(sizeof(DCP_PlugInInfo) == sizeof(PlugInInfoHeader), "DCP_PlugInInfo");
LPX_STATIC_ASSERT(sizeof(CXP_CommandInfo) == 276, "CXP_CommandInfo");
LPX_STATIC_ASSERT(sizeof(CXP_PlugInInfo) == sizeof(PlugInInfoHeader), "CXP_PlugInInfo");
LPX_STATIC_ASSERT(offsetof(CXP_CommandInfo, requirements) == 4, "CXP_CommandInfo.requirements");
LPX_STATIC_ASSERT(offsetof(CXP_CommandInfo, imageTypes) == 8, "CXP_CommandInfo.imageTypes");
LPX_STATIC_ASSERT(offsetof(CXP_CommandInfo, menuText) == 112, "CXP_CommandInfo.menuText");
LPX_STATIC_ASSERT(offsetof(CXP_CommandInfo, description) == 152, "CXP_CommandInfo.description");
LPX_STATIC_ASSERT(offsetof(CXP_CommandInfo, iconIndex) == 232, "CXP_CommandInfo.iconIndex");
LPX_STATIC_ASSERT(offsetof(CXP_CommandInfo, buttonText) == CXP_COMMAND_SHORT_SIZE, "CXP_CommandInfo.buttonText");
LPX_STATIC_ASSERT(offsetof(CXP_CommandInfo, placementFlags) == 272, "CXP_CommandInfo.placementFlags");
LPX_STATIC_ASSERT(offsetof(CXP_ItemInfo, path) == sizeof(void*), "CXP_ItemInfo.path");
LPX_STATIC_ASSERT(offsetof(CXP_ItemInfo, assetType) == 2 * sizeof(void*), "CXP_ItemInfo.assetType");
LPX_STATIC_ASSERT(sizeof(CXP_ItemInfo) == (sizeof(void*) == 4 ? 20 : 32), "CXP_ItemInfo: 20 / 32");
LPX_STATIC_ASSERT(offsetof(CXP_InvokeInfo, itemCount) == 8, "CXP_InvokeInfo.itemCount");
LPX_STATIC_ASSERT(offsetof(CXP_InvokeInfo, items) == (sizeof(void*) == 4 ? 12 : 16), "CXP_InvokeInfo.items");
LPX_STATIC_ASSERT(offsetof(CXP_InvokeInfo, GetItemImageInfo) == (sizeof(void*) == 4 ? 20 : 32),
                  "CXP_InvokeInfo: the services");
LPX_STATIC_ASSERT(offsetof(CXP_InvokeInfo, GetDevelopedFolderNameA) == (sizeof(void*) == 4 ? 96 : 184),
                  "CXP_InvokeInfo: the last service");
LPX_STATIC_ASSERT(sizeof(CXP_InvokeInfo) == (sizeof(void*) == 4 ? 120 : 216), "CXP_InvokeInfo: 120 / 216");
LPX_STATIC_ASSERT(sizeof(HostImageInfo) == 28, "HostImageInfo");
LPX_STATIC_ASSERT(sizeof(HostPageInfo) == 20, "HostPageInfo");
LPX_STATIC_ASSERT(offsetof(HostPictureRequest, picture) == 16, "HostPictureRequest.picture");
LPX_STATIC_ASSERT(sizeof(HostPictureRequest) == (sizeof(void*) == 4 ? 28 : 40), "HostPictureRequest: 28 / 40");
LPX_STATIC_ASSERT(offsetof(HostFieldRequest, size) == 3 * sizeof(void*), "HostFieldRequest.size");
LPX_STATIC_ASSERT(sizeof(HostFieldRequest) == (sizeof(void*) == 4 ? 20 : 32), "HostFieldRequest: 20 / 32");
LPX_STATIC_ASSERT(sizeof(CXP_SelectFilter) == 12, "CXP_SelectFilter");
LPX_STATIC_ASSERT(offsetof(CXP_SelectRequest, parent) == 8, "CXP_SelectRequest.parent");
LPX_STATIC_ASSERT(offsetof(CXP_SelectRequest, value24) == (sizeof(void*) == 4 ? 24 : 40), "CXP_SelectRequest.value24");
LPX_STATIC_ASSERT(offsetof(CXP_SelectRequest, result) == (sizeof(void*) == 4 ? 292 : 312), "CXP_SelectRequest.result");
LPX_STATIC_ASSERT(sizeof(CXP_SelectRequest) == (sizeof(void*) == 4 ? 296 : 320), "CXP_SelectRequest: 296 / 320");
LPX_STATIC_ASSERT(offsetof(PXP_PlugInInfo, name) == 12, "PXP_PlugInInfo.name");
LPX_STATIC_ASSERT(offsetof(PXP_PlugInInfo, iconIndex) == 52, "PXP_PlugInInfo.iconIndex");
LPX_STATIC_ASSERT(offsetof(PXP_PlugInInfo, paneCount) == 56, "PXP_PlugInInfo.paneCount");
LPX_STATIC_ASSERT(offsetof(PXP_PlugInInfo, panes) == 60 + LPX_PTR_GROWTH, "PXP_PlugInInfo.panes");
LPX_STATIC_ASSERT(offsetof(PXP_PaneInfo, name) == 8, "PXP_PaneInfo.name");
LPX_STATIC_ASSERT(offsetof(PXP_PaneInfo, description) == 48, "PXP_PaneInfo.description");
LPX_STATIC_ASSERT(offsetof(PXP_PaneInfo, iconIndex) == 128, "PXP_PaneInfo.iconIndex");
LPX_STATIC_ASSERT(offsetof(PXP_PaneInfo, placementFlags) == 132, "PXP_PaneInfo.placementFlags");
LPX_STATIC_ASSERT(sizeof(PXP_PaneInfo) == 136, "PXP_PaneInfo");
LPX_STATIC_ASSERT(offsetof(PXP_StartInfo, parent) == (sizeof(void*) == 4 ? 12 : 16), "PXP_StartInfo.parent");
LPX_STATIC_ASSERT(offsetof(PXP_StartInfo, window) == (sizeof(void*) == 4 ? 20 : 32), "PXP_StartInfo.window");
LPX_STATIC_ASSERT(offsetof(PXP_StartInfo, GetFileImageInfo) == (sizeof(void*) == 4 ? 24 : 40), "PXP_StartInfo: the services");
LPX_STATIC_ASSERT(offsetof(PXP_StartInfo, SelectFiles) == (sizeof(void*) == 4 ? 76 : 144), "PXP_StartInfo: the last service");
LPX_STATIC_ASSERT(offsetof(PXP_StartInfo, host) == (sizeof(void*) == 4 ? 104 : 176), "PXP_StartInfo.host");
LPX_STATIC_ASSERT(sizeof(PXP_StartInfo) == (sizeof(void*) == 4 ? 108 : 184), "PXP_StartInfo: 108 / 184");
LPX_STATIC_ASSERT(sizeof(PXP_Notification) == 8, "PXP_Notification");
LPX_STATIC_ASSERT(sizeof(LPX_VersionNote) == 28, "LPX_VersionNote");

#endif /* LUMIO_PLUGIN_INTERFACE_H */
