/* A small plug-in whose kinds, formats and version are chosen when it is
 * built (see the variants in Common/plugins/CMakeLists.txt), so the manager's
 * tests can lay out folders of plug-ins that differ only where a test needs.
 *
 *   DECODER: decoder format DEC_ID, DEC_SHORT, DEC_DESC, DEC_EXTS, DEC_COLOR;
 *            it opens a file whose first bytes are DEC_MAGIC
 *   ENCODER: encoder format ENC_ID, ENC_SHORT, ENC_DESC, ENC_EXT
 *   ARCHIVE: archive format "ZIP" with the extensions ARC_EXTS and colour ARC_COLOR
 *   DEVICE, COMMAND, PANE: one device, command or pane record
 *   VERSION: the file version note, VERSION_MAJOR ... VERSION_REVISION
 */
/* The variants, one per VARIANT_ name the build passes. */
#if defined(VARIANT_BMP) || defined(VARIANT_BMP_V12) || defined(VARIANT_BMP_PLAIN)
#define DECODER
/* Builds one small plug-in from a single VARIANT_ macro. The macro picks which kinds are compiled
   in and sets their constants, and each kind's section below turns these into static records and a
   set of entries with its own prefix, so several kinds can share one binary. The entries do just
   enough to be told apart: the decoder checks a file's first bytes, while the others return fixed
   or simply computed values. A decoder and an encoder share no state even when both are present. */
#define DEC_ID 0x504D42u
#define DEC_SHORT "bmp"
#define DEC_DESC "Windows Bitmap"
/* The embedded zeros separate the extensions, and the literal's own terminator ends the list with
   an empty string. */
#define DEC_EXTS "BMP\0DIB\0"
#define DEC_COLOR 0x0000FFu
#define DEC_MAGIC "BM"
#ifdef VARIANT_BMP
#define VERSION
#define VERSION_MAJOR 1
#define VERSION_MINOR 0
#define VERSION_BUILD 0
#define VERSION_REVISION 45
#elif defined(VARIANT_BMP_V12)
#define VERSION
#define VERSION_MAJOR 1
#define VERSION_MINOR 2
#define VERSION_BUILD 0
/* The third bitmap variant, VARIANT_BMP_PLAIN, sets no VERSION and so carries no version note. */
#define VERSION_REVISION 0
#endif
#elif defined(VARIANT_BMX)
#define DECODER
#define DEC_ID 0x584D42u
#define DEC_SHORT "bmx"
#define DEC_DESC "Another bitmap reader"
/* The same extension, but for case, and the same first bytes as the bitmap variants above, under
   another format number: with both in one folder, two decoders accept the same file. */
#define DEC_EXTS "bmp\0"
#define DEC_COLOR 0x00FF00u
#define DEC_MAGIC "BM"
#elif defined(VARIANT_TIFF)
#define DECODER
#define DEC_ID 0x46464954u
#define DEC_SHORT "TIFF"
#define DEC_DESC "Tagged Image File"
#define DEC_EXTS "tif\0tiff\0"
#define DEC_COLOR 0x123456u
#define DEC_MAGIC "II*"
#elif defined(VARIANT_RAW)
#define DECODER
#define DEC_ID 0x00325243u
#define DEC_SHORT "CR2"
#define DEC_DESC "Camera raw"
#define DEC_EXTS "cr2\0"
#define DEC_COLOR 0x654321u
#define DEC_MAGIC "RAW"
#define ENCODER
/* Equal to DEC_ID, so this variant reads and writes one and the same format. */
#define ENC_ID 0x00325243u
#define ENC_SHORT "CR2"
#define ENC_DESC "Camera raw"
#define ENC_EXT "CR2"
#elif defined(VARIANT_PCX)
#define DECODER
#define DEC_ID 0x584350u
#define DEC_SHORT "pcx"
#define DEC_DESC "Paintbrush"
#define DEC_EXTS "pcx\0"
#define DEC_COLOR 0x0F0F0Fu
#define DEC_MAGIC "PX"
#define ENCODER
#define ENC_ID 0x584350u
#define ENC_SHORT "PCX"
#define ENC_DESC "Paintbrush"
#define ENC_EXT "PCX"
#elif defined(VARIANT_DNG)
#define ENCODER
#define ENC_ID 0x474E44u
#define ENC_SHORT "DNG"
#define ENC_DESC "Digital negative"
#define ENC_EXT "DNG"
#elif defined(VARIANT_TIFF_ENCODER)
#define ENCODER
#define ENC_ID 0x46464954u
#define ENC_SHORT "TIFF"
#define ENC_DESC "Tagged Image File"
#define ENC_EXT "TIF"
#elif defined(VARIANT_QOI_ENCODER)
#define ENCODER
#define ENC_ID 0x494F51u
#define ENC_SHORT "QOI"
#define ENC_DESC "Quite OK Image"
#define ENC_EXT "qoi"
#elif defined(VARIANT_CRATE_OLD) || defined(VARIANT_CRATE_NEW) || defined(VARIANT_CRATE_NEWER)
#define ARCHIVE
#define ARC_EXTS "cab\0"
#define ARC_COLOR 0x00AA00u
#define VERSION
#define VERSION_MAJOR 1
#ifdef VARIANT_CRATE_OLD
#define VERSION_MINOR 1
#define VERSION_BUILD 0
#define VERSION_REVISION 12
#elif defined(VARIANT_CRATE_NEW)
#define VERSION_MINOR 1
#define VERSION_BUILD 1
#define VERSION_REVISION 0
#else
#define VERSION_MINOR 2
#define VERSION_BUILD 0
#define VERSION_REVISION 0
#endif
#elif defined(VARIANT_KINDS)
#define ARCHIVE
#define ARC_EXTS "zip\0ZIPX\0"
#define ARC_COLOR 0xABCDEFu
#define DEVICE
#define COMMAND
#define PANE
#elif defined(VARIANT_FAULTS)
#define ARCHIVE
#define ARC_EXTS "zip\0"
#define ARC_COLOR 0u
#define DEVICE
#define COMMAND
#define PANE
#define FAULTS
#elif defined(VARIANT_PANE_WITHOUT_START)
#define PANE
#define PANE_WITHOUT_START
#endif

#include "Common/plugins/PlugInInterface.h"

#include <stdio.h>
#include <string.h>

/* In the FAULTS variant the main call of every kind writes through a null
 * pointer. */
#ifdef FAULTS
static int* volatile nowhere;
/* The pointer itself is volatile, so the compiler must load it and cannot assume its value. Being
   static, it starts out null. */
#define FAULT() (*nowhere = 1)
#else
/* Still an expression, so FAULT(); is a valid statement in every variant. */
#define FAULT() ((void)0)
#endif

#ifdef VERSION
LPX_FILE_VERSION(VERSION_MAJOR, VERSION_MINOR, VERSION_BUILD, VERSION_REVISION)
#endif

#ifdef DECODER
static const IDP_FormatInfoS decoderFormats[] = {
    {0, DEC_ID, DEC_DESC, DEC_SHORT, DEC_EXTS, "", DEC_COLOR, 0, 0}};
/* The adjacent literals join at compile time, for example to "Mini decoder bmp", so each variant
   has its own name. */
static const IDP_PlugInInfo decoderInfo = {0, 100, "Mini decoder " DEC_SHORT, 0, 1, decoderFormats};
static int opened; /* counted atomically: lookups on several threads open at once */

LPX_EXPORT int32_t IDP_Init(PlugInHostBlock* host) { (void)host; return 0; }
LPX_EXPORT int32_t IDP_GetPlugInInfo(const IDP_PlugInInfo** out) { *out = &decoderInfo; return 0; }
/* Data in memory takes precedence over the name. The result is -3 when the data does not match or
   no file can be opened, and -5 when a file opens but its start does not match. */
LPX_EXPORT int32_t IDP_OpenImageW(const IDP_OpenRecord* r, LPX_HANDLE* h)
{
    char path[1024];
    const LPX_WCHAR* w = (const LPX_WCHAR*)r->name;
    char head[16] = {0};
    /* Must not exceed the 16 bytes of head, which the file branch reads into. The longest magic
       here has 3 characters. */
    size_t n = strlen(DEC_MAGIC);
    if (r->data)
    {
        /* The size is tested first, so data shorter than the magic is not read past its end. */
        if (r->size < n || memcmp(r->data, DEC_MAGIC, n) != 0)
            return -3;
    }
    else
    {
        size_t i = 0;
        FILE* f;
        if (!w)
            return -3;
        /* The test paths are plain ASCII. */
        for (; w[i] && i < sizeof path - 1; ++i)
            path[i] = (char)w[i];
        /* The loop stops at 1023 characters at the latest, which leaves room for this terminator. */
        path[i] = 0;
        f = fopen(path, "rb");
        if (!f)
            return -3;
        /* A file shorter than the magic gives a short read and is refused like one with other
           contents. */
        if (fread(head, 1, n, f) != n || memcmp(head, DEC_MAGIC, n) != 0)
        {
            fclose(f);
            return -5;
        }
        fclose(f);
    }
    *h = (LPX_HANDLE)(intptr_t)__atomic_add_fetch(&opened, 1, __ATOMIC_RELAXED);
    return 0;
}
/* The handle is just a number from the counter, so there is nothing to free. */
LPX_EXPORT int32_t IDP_CloseImage(LPX_HANDLE h) { (void)h; return 0; }
LPX_EXPORT int32_t IDP_GetImageInfo(LPX_HANDLE h, IDP_ImageInfo* i) { (void)h; (void)i; return 0; }
LPX_EXPORT int32_t IDP_GetPageInfo(LPX_HANDLE h, int32_t p, IDP_PageInfo* i) { (void)h; (void)p; (void)i; return 0; }
LPX_EXPORT int32_t IDP_PageDecode(LPX_HANDLE h, const DecodeRequest* q, DecodeResult* r) { (void)h; (void)q; (void)r; return 0; }
LPX_EXPORT int32_t IDP_GetError(int32_t code, char* buffer, int32_t size)
{
    /* Only -1001 has a text, "Decoder says -1001". For other codes the buffer is left as it was.
       The text is cut to the given size. */
    if (code != -1001)
        return -1;
    snprintf(buffer, (size_t)size, "Decoder says %d", code);
    return 0;
}
#endif

#ifdef ENCODER
static const IEP_FormatInfoS encoderFormats[] = {{0, ENC_ID, ENC_DESC, ENC_SHORT, ENC_EXT}};
static const IEP_PlugInInfo encoderInfo = {0, 100, "Mini encoder " ENC_SHORT, 0, 1, encoderFormats};
LPX_EXPORT int32_t IEP_Init(PlugInHostBlock* host) { (void)host; return 0; }
LPX_EXPORT int32_t IEP_GetPlugInInfo(const IEP_PlugInInfo** out) { *out = &encoderInfo; return 0; }
LPX_EXPORT int32_t IEP_GetValidPixelFormats(uint32_t f, const void* p, int32_t* n, int32_t* out)
{
    (void)f; (void)p;
    /* On entry n is the room in out, on return the number of formats, so a call with room 0 learns
       the count without a write. */
    if (*n > 0) out[0] = 24;
    *n = 1;
    return 0;
}
LPX_EXPORT int32_t IEP_ImageEncodeW(const IEP_FileRecord* file, const void* params, const IEP_TwoValues* values,
                                    const IEP_ImageRecord* image, const IEP_ProgressRecord* progress)
{
    (void)file; (void)params; (void)values; (void)image; (void)progress;
    return 0;
}
LPX_EXPORT int32_t IEP_GetError(int32_t code, char* buffer, int32_t size)
{
    /* A different code from the decoder's -1001, so in a variant with both kinds the text shows
       which one answered. */
    if (code != -1002)
        return -1;
    snprintf(buffer, (size_t)size, "Encoder says %d", code);
    return 0;
}
#endif

#ifdef ARCHIVE
static const AMP_FormatInfo archiveFormats[] = {
    {0, 0x50495A, "Zip archive", "ZIP", ARC_EXTS, "", ARC_COLOR, 0, "zip label"}};
static const AMP_PlugInInfo archiveInfo = {0, 100, "Mini archive", 0, 1, archiveFormats};
LPX_EXPORT int32_t AMP_Init(PlugInHostBlock* host) { (void)host; return 0; }
LPX_EXPORT int32_t AMP_GetPlugInInfo(const AMP_PlugInInfo** out) { *out = &archiveInfo; return 0; }
/* The fault comes before the handle is stored, so in the FAULTS variant the caller's handle is not
   set. */
LPX_EXPORT int32_t AMP_OpenArchive(const AMP_OpenRecord* r, LPX_HANDLE* a) { (void)r; FAULT(); *a = (LPX_HANDLE)1; return 0; }
LPX_EXPORT int32_t AMP_CloseArchive(LPX_HANDLE a, void* r) { (void)a; (void)r; return 0; }
LPX_EXPORT int32_t AMP_GetArchiveInfo(void* a, void** i) { (void)a; *i = 0; return 0; }
LPX_EXPORT int32_t AMP_FileDecode(LPX_HANDLE a, void* e, void* o) { (void)a; (void)e; (void)o; return 0; }
/* Has no text for any code and leaves the buffer alone. */
LPX_EXPORT int32_t AMP_GetError(int32_t code, char* buffer, int32_t size)
{
    (void)code; (void)buffer; (void)size;
    return -1;
}
LPX_EXPORT int32_t AMP_GetDefaultAddParams(uint32_t formatId, uint32_t* size, void* buffer)
{
    (void)formatId;
    /* The size query returns -5 and not 0, yet the size it stores is valid. A second call needs a
       buffer of at least 8 bytes, and each of them is set to 7. */
    if (!buffer) { *size = 8; return -5; }
    memset(buffer, 7, 8);
    return 0;
}
#endif

#ifdef DEVICE
static const DCP_DeviceInfo devices[] = {{1, "Mini camera", 2, 3}, {4, "Second camera", 5, 6}};
static const DCP_PlugInInfo deviceInfo = {0, 100, "Mini devices", 0, 2, devices};
/* Keeps the value of the last dialog call, which is how a test sees that it arrived. */
static int32_t dialogValue;
LPX_EXPORT int32_t TestDialogValue(void) { return dialogValue; }
LPX_EXPORT int32_t DCP_Init(PlugInHostBlock* host) { (void)host; return 0; }
LPX_EXPORT int32_t DCP_GetPlugInInfo(const DCP_PlugInInfo** out) { *out = &deviceInfo; return 0; }
LPX_EXPORT int32_t DCP_ShowPlugInDialog(LPX_HWND owner, int32_t value) { (void)owner; dialogValue = value; return 0; }
/* The handle carries the number it was given: 1 connects as 101 and 4 as 104. */
LPX_EXPORT int32_t DCP_Connect(const int32_t* p, LPX_HANDLE* k) { FAULT(); *k = (LPX_HANDLE)(intptr_t)(100 + *p); return 0; }
LPX_EXPORT int32_t DCP_Disconnect(LPX_HANDLE k) { (void)k; return 0; }
/* The result is a number in a pointer's place and must not be dereferenced: q of {3, 4} gives 34.
   That is why DCP_FreeDirInfo has nothing to free. */
LPX_EXPORT int32_t DCP_GetDirInfo(LPX_HANDLE k, const int32_t* q, void** d) { (void)k; *d = (void*)(intptr_t)(q[0] * 10 + q[1]); return 0; }
LPX_EXPORT int32_t DCP_FreeDirInfo(void* d) { (void)d; return 0; }
LPX_EXPORT int32_t DCP_FreeFileInfo(void* f) { (void)f; return 0; }
LPX_EXPORT int32_t DCP_GetFileInfo(LPX_HANDLE k, int32_t file, int32_t v, void** f) { (void)k; (void)file; (void)v; *f = 0; return 0; }
LPX_EXPORT int32_t DCP_GetFile(LPX_HANDLE k, int32_t file, void* t) { (void)k; (void)file; (void)t; return 0; }
/* Code -1003 gives -42, a result unlike the usual -1. The buffer is not written in either case. */
LPX_EXPORT int32_t DCP_GetError(int32_t code, char* buffer, int32_t size)
{
    (void)buffer; (void)size;
    return code == -1003 ? -42 : -1;
}
#endif

#ifdef COMMAND
/* One full record and one older, shorter one: records are laid out at their
 * own widths. */
static unsigned char commandBytes[276 + 236];
/* Not const, because its command pointer is null until CXP_Init fills it in. Initialization
   therefore has to come before the information request is of use. */
static CXP_PlugInInfo commandInfo = {0, 100, "Mini commands", 0, 2, 0};
LPX_EXPORT int32_t CXP_Init(PlugInHostBlock* host)
{
    /* The first word of each record tells the two widths apart: 1 for the full record, 0 for the
       short one. */
    uint32_t full = 1, shortFlags = 0;
    (void)host;
    /* Fills everything with a nonzero pattern first, so bytes outside the two flag words do not
       read as zero. It must precede the copies, which it would otherwise wipe out. */
    memset(commandBytes, 0xAB, sizeof commandBytes);
    memcpy(commandBytes, &full, 4);
    memcpy(commandBytes + 276, &shortFlags, 4);
    commandInfo.commands = (const CXP_CommandInfo*)commandBytes;
    return 0;
}
LPX_EXPORT int32_t CXP_GetPlugInInfo(const CXP_PlugInInfo** out) { *out = &commandInfo; return 0; }
LPX_EXPORT int32_t CXP_InvokeCommand(void* invocation, int32_t* result) { (void)invocation; FAULT(); *result = 5; return 0; }
#endif

#ifdef PANE
/* The first word is the record's own size in bytes: 12 for three words here, 8 for two in the
   next. */
static const uint32_t pane1[3] = {12, 0x11111111, 0x22222222};
static const uint32_t pane2[2] = {8, 0x33333333};
/* A table of pointers, since records of different lengths cannot be elements of one array. */
static const PXP_PaneInfo* const panes[2] = {(const PXP_PaneInfo*)pane1, (const PXP_PaneInfo*)pane2};
static const PXP_PlugInInfo paneInfo = {64, 7, 8, "Mini panes", 2, 2, panes};
LPX_EXPORT int32_t PXP_Init(PlugInHostBlock* host) { (void)host; return 0; }
LPX_EXPORT int32_t PXP_GetPlugInInfo(const PXP_PlugInInfo** out) { *out = &paneInfo; return 0; }
#ifndef PANE_WITHOUT_START
/* Left out in the PANE_WITHOUT_START variant, whose information record still lists both panes. */
LPX_EXPORT int32_t PXP_StartPane(void* start) { (void)start; FAULT(); return 0; }
#endif
#endif
