/* A program's version record, stamped into its file as an ELF note that
 * GetFileVersionInfoW (Version.h) reads without running the program.
 *
 * Owner "Lumio", type 2. The descriptor is the fixed record (thirteen 32-bit
 * words laid out as VS_FIXEDFILEINFO), the number of translations n, n
 * translations (language in the low word, code page in the high word), then
 * n string tables, one per translation in the same order: UTF-8 names and
 * values, each ended by a zero byte, each table ended by one more; the
 * descriptor is padded to four bytes. Plug-ins carry the shorter note of
 * type 1 (LPX_FILE_VERSION).
 *
 * The build writes one such note per program (lumio_program in
 * cmake/Lumio.cmake); by hand it reads:
 *
 *     LUMIO_PROGRAM_VERSION(12, 0, 0, 0, 0x04B00409,
 *                           "CompanyName\0Vor Systems\0ProductName\0Lumio\0")
 *
 * Plain C, so that generated sources may be C. */
#ifndef LUMIO_PLATFORM_WIN32_VERSIONNOTE_H
#define LUMIO_PLATFORM_WIN32_VERSIONNOTE_H

#include <stdint.h>

#define LUMIO_NOTE_OWNER "Lumio"
#define LUMIO_PLUGIN_VERSION_NOTE 1u  /* four 16-bit numbers */
#define LUMIO_PROGRAM_VERSION_NOTE 2u /* the record described above */
#define LUMIO_FIXED_SIGNATURE 0xFEEF04BDu
#define LUMIO_FIXED_STRUC_VERSION 0x00010000u
#define LUMIO_VOS_NT_WINDOWS32 0x00040004u
#define LUMIO_VFT_APP 0x00000001u
#define LUMIO_VS_FFI_FILEFLAGSMASK 0x0000003Fu

#define LUMIO_NOTE_PAD4(n) (((n) + 3u) & ~3u)

#if defined(__GNUC__)
#define LUMIO_PROGRAM_VERSION(major, minor, build, revision, translation, strings)                                     \
    __attribute__((section(".note.lumio.version"), used, aligned(4))) static const struct                            \
    {                                                                                                                \
        uint32_t nameSize, descSize, type;                                                                           \
        char name[8];                                                                                                \
        uint32_t fixed[13];                                                                                          \
        uint32_t translationCount;                                                                                   \
        uint32_t translationWord;                                                                                    \
        char table[LUMIO_NOTE_PAD4(sizeof(strings) + 1u)];                                                          \
    } lumio_program_version = {                                                                                      \
        6u,                                                                                                          \
        13u * 4u + 8u + LUMIO_NOTE_PAD4(sizeof(strings) + 1u),                                                      \
        LUMIO_PROGRAM_VERSION_NOTE,                                                                                  \
        LUMIO_NOTE_OWNER,                                                                                            \
        {LUMIO_FIXED_SIGNATURE, LUMIO_FIXED_STRUC_VERSION, ((uint32_t)(major) << 16) | (uint32_t)(minor),           \
         ((uint32_t)(build) << 16) | (uint32_t)(revision), ((uint32_t)(major) << 16) | (uint32_t)(minor),           \
         ((uint32_t)(build) << 16) | (uint32_t)(revision), LUMIO_VS_FFI_FILEFLAGSMASK, 0u, LUMIO_VOS_NT_WINDOWS32,  \
         LUMIO_VFT_APP, 0u, 0u, 0u},                                                                                 \
        1u,                                                                                                          \
        (uint32_t)(translation),                                                                                     \
        strings};
#endif

#endif
