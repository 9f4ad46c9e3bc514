/* The RAW information a decoder plug-in attaches to a page decode result
 * (DecodeResult flag 0x01, field rawInfo). Plain C, for plug-ins and host.
 * Groups are present by the bits of `flags`. On 64-bit the name pointer
 * grows the record: every later field moves by LPX_RAW_GROWTH bytes. */
#ifndef LUMIO_DECODER_RAW_INFO_H
#define LUMIO_DECODER_RAW_INFO_H

#include "Common/plugins/PlugInInterface.h"

#define RAWINFO_NAME 0x01u        /* decoderName */
#define RAWINFO_CAMERA 0x02u      /* cameraValues */
#define RAWINFO_MATRIX 0x04u      /* matrix, arrays, words */
#define RAWINFO_TEXTS 0x08u       /* hWords, texts, wordK */
#define RAWINFO_ORIENTATION 0x10u /* orientation, m1 */
#define RAWINFO_MORE 0x20u        /* mWords */

typedef struct DecoderRawInfo
{
    uint8_t flags;
    uint8_t unused[3];
    const LPX_WCHAR* decoderName;
    float cameraValues[4];
    double matrix[4][3];
    double arrays[3][4];
    int32_t words[8];       /* g1 to g7 (g3: matrix rows in use), then the scale exponent */
    int32_t hWords[5];      /* h3 to h7 */
    LPX_WCHAR texts[3][255];
    uint8_t gap1[34];
    int32_t wordK;
    int32_t gap2;
    int32_t orientation;    /* degrees */
    int32_t m1;
    int32_t mWords[5];      /* m2 to m6 */
} DecoderRawInfo;

#ifdef __cplusplus
#define LPX_RAW_ASSERT static_assert
#else
#define LPX_RAW_ASSERT _Static_assert
#endif
#define LPX_RAW_GROWTH (sizeof(void*) == 4 ? 0 : 8)
LPX_RAW_ASSERT(offsetof(DecoderRawInfo, cameraValues) == 8 + LPX_RAW_GROWTH, "cameraValues");
LPX_RAW_ASSERT(offsetof(DecoderRawInfo, matrix) == 24 + LPX_RAW_GROWTH, "matrix");
LPX_RAW_ASSERT(offsetof(DecoderRawInfo, arrays) == 120 + LPX_RAW_GROWTH, "arrays");
LPX_RAW_ASSERT(offsetof(DecoderRawInfo, words) == 216 + LPX_RAW_GROWTH, "words");
LPX_RAW_ASSERT(offsetof(DecoderRawInfo, hWords) == 248 + LPX_RAW_GROWTH, "hWords");
LPX_RAW_ASSERT(offsetof(DecoderRawInfo, texts) == 268 + LPX_RAW_GROWTH, "texts");
LPX_RAW_ASSERT(offsetof(DecoderRawInfo, wordK) == 1832 + LPX_RAW_GROWTH, "wordK");
LPX_RAW_ASSERT(offsetof(DecoderRawInfo, orientation) == 1840 + LPX_RAW_GROWTH, "orientation");
LPX_RAW_ASSERT(offsetof(DecoderRawInfo, mWords) == 1848 + LPX_RAW_GROWTH, "mWords");

#endif
