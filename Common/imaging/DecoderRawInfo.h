/* The RAW information a decoder plug-in attaches to a page decode result
 * (DecodeResult flag 0x01, field rawInfo). Plain C, for plug-ins and host.
 * Groups are present by the bits of `flags`. On 64-bit the name pointer
 * grows the record: every later field moves by LPX_RAW_GROWTH bytes. */
#ifndef LUMIO_DECODER_RAW_INFO_H
#define LUMIO_DECODER_RAW_INFO_H

#include "Common/plugins/PlugInInterface.h"

#define RAWINFO_NAME 0x01u        /* decoderName */
#define RAWINFO_CAMERA 0x02u      /* cameraValues */
#define RAWINFO_MATRIX 0x04u      /* matrices, the sensor picture's g1 to scaleExponent */
#define RAWINFO_TEXTS 0x08u       /* the as-shot levels, texts, wordK */
#define RAWINFO_ORIENTATION 0x10u /* orientation, m1 */
#define RAWINFO_MORE 0x20u        /* mWords */

typedef struct DecoderRawInfo
{
    uint8_t flags;
    uint8_t unused[3];
    /* The decoder's name; with a sensor picture, the camera-curve document
       its develop applies. */
    const LPX_WCHAR* decoderName;
    float cameraValues[4];       /* the camera's as-shot multipliers: R, G, B, second G */
    double matrix[4][3];         /* camera colours from XYZ, a row per camera colour */
    double cameraMatrix[3][4];   /* sRGB red, green, blue from the camera's colours */
    /* The sensor picture (RAWINFO_MATRIX). */
    int32_t g1;
    uint32_t mosaicPattern;      /* g2: 16 two-bit colours of an 8 x 2 tile, rows from the top
                                    (3 the cell's second green); 0: every pixel holds all colours */
    int32_t colorCount;          /* g3: camera colours, the matrix rows in use */
    int32_t whiteLevel;          /* g4: the largest sample, black subtracted */
    int32_t flipVertical;        /* g5: the rows run from the bottom */
    int32_t mosaicRowFactor;     /* g6: rows binned (1 when not) */
    int32_t mosaicColumnFactor;  /* g7 */
    int32_t scaleExponent;       /* the picture is 1 / 2^e of the sensor's size */
    /* The camera's as-shot levels (RAWINFO_TEXTS). */
    int32_t cameraContrast;      /* h3 */
    int32_t cameraVibrance;      /* h4 */
    int32_t cameraSharpening;    /* h5: 0 the camera did not sharpen */
    int32_t cameraNoise;         /* h6: 0 the camera did not reduce noise */
    int32_t h7;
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
LPX_RAW_ASSERT(offsetof(DecoderRawInfo, cameraMatrix) == 120 + LPX_RAW_GROWTH, "cameraMatrix");
LPX_RAW_ASSERT(offsetof(DecoderRawInfo, g1) == 216 + LPX_RAW_GROWTH, "g1");
LPX_RAW_ASSERT(offsetof(DecoderRawInfo, scaleExponent) == 244 + LPX_RAW_GROWTH, "scaleExponent");
LPX_RAW_ASSERT(offsetof(DecoderRawInfo, cameraContrast) == 248 + LPX_RAW_GROWTH, "cameraContrast");
LPX_RAW_ASSERT(offsetof(DecoderRawInfo, texts) == 268 + LPX_RAW_GROWTH, "texts");
LPX_RAW_ASSERT(offsetof(DecoderRawInfo, wordK) == 1832 + LPX_RAW_GROWTH, "wordK");
LPX_RAW_ASSERT(offsetof(DecoderRawInfo, orientation) == 1840 + LPX_RAW_GROWTH, "orientation");
LPX_RAW_ASSERT(offsetof(DecoderRawInfo, mWords) == 1848 + LPX_RAW_GROWTH, "mWords");

#endif
