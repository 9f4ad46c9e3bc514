/* Controls of the page-test decoder plug-in, shared with the tests.
 *
 * The decoder reads files that start with "LTPG" followed by four
 * little-endian 32-bit values: width, height, page count, bits per pixel
 * (24 or 8; 8-bit pages are grey, or colour pages with PAGES_PALETTE).
 * Every page is a picture computed from its position (TestPixel, TestPalettePixel),
 * so a test knows each pixel without decoding anything itself. */
#ifndef LUMIO_TEST_PAGES_CONTROL_H
#define LUMIO_TEST_PAGES_CONTROL_H

#include <stdint.h>

enum TestPagesKey
{
    PAGES_OPEN_RESULT = 0,       /* answer of the open entry (0: opens LTPG data) */
    PAGES_IMAGEINFO_RESULT = 1,  /* answer of the image-information entry */
    PAGES_FAIL_PAGE = 2,         /* page whose decode (whole and stepwise) fails; -1 none */
    PAGES_FAIL_RESULT = 3,       /* the answer of that failing decode */
    PAGES_ORDER = 4,             /* start flags of a stepwise decode: 1, 2, 4, 8, 16; 0 refuses to step */
    PAGES_BAND_LINES = 5,        /* lines per band */
    PAGES_BAD_BAND = 6,          /* the second band: 1 one pixel past the right edge, 2 past the bottom,
                                    3 above the top, 4 left of the left edge, 5 without data */
    PAGES_RAW_ORIENTATION = 7,   /* >0: a RAW information record with this orientation is attached */
    PAGES_METAFILE = 8,          /* 1: pages are scalable and decode to a metafile, no picture */
    PAGES_PALETTE = 9,           /* 1: 8-bit pages are colour pages, their pixels indices into the
                                    colour table of TestPaletteColour (whole and stepwise) */
    PAGES_DOCUMENT = 10,         /* 1: several pages are a document's, stepped one by one: the image
                                    information carries flag 0x01 instead of 0x02 (animated) */
    PAGES_KEY_COUNT = 11
};

enum TestPagesCounter
{
    PAGES_COUNT_OPEN = 0,     /* opens that succeeded */
    PAGES_COUNT_OPEN_TRIED = 1,
    PAGES_COUNT_CLOSE = 2,
    PAGES_COUNT_DECODE = 3,   /* whole-page decodes */
    PAGES_COUNT_START = 4,    /* accepted stepwise starts */
    PAGES_COUNT_STOP = 5,
    PAGES_COUNT_N = 6
};

/* Blue, green, red of the pixel at column x, row y from the top of a page. */
static inline void TestPixel(int page, int bits, int x, int y, uint8_t out[3])
{
    if (bits == 8)
    {
        out[0] = out[1] = out[2] = (uint8_t)(x * 9 + y * 5 + page * 20);
        return;
    }
    out[0] = (uint8_t)(x * 16 + page * 40);
    out[1] = (uint8_t)(y * 16);
    out[2] = (uint8_t)((x + y) * 8 + page);
}

/* Blue, green, red of entry i of a palette page's colour table: no two
 * entries alike, none of them grey, so an index read as a colour shows. */
static inline void TestPaletteColour(int i, uint8_t out[3])
{
    out[0] = (uint8_t)(255 - i);
    out[1] = (uint8_t)(i * 3 + 1);
    out[2] = (uint8_t)(i / 2 + 64);
}

/* Blue, green, red of the pixel at column x, row y of a palette page. */
static inline void TestPalettePixel(int page, int x, int y, uint8_t out[3])
{
    uint8_t index[3];
    TestPixel(page, 8, x, y, index);
    TestPaletteColour(index[0], out);
}

#endif
