/* Controls of the preview-test decoder plug-in, shared with the tests.
 *
 * The decoder reads files that start with "LTPV" followed by four
 * little-endian 32-bit values: full width, full height, preview width,
 * preview height. A decode in load mode 3 (a quick decode that may take an
 * embedded preview) answers with the preview, all PREVIEW_COLOUR, and
 * marks the result as a preview (decode result flag 0x02); every other
 * decode answers with the full picture, all FULL_COLOUR. A file without a
 * preview (width 0) always decodes in full. */
#ifndef LUMIO_PREVIEW_CONTROL_H
#define LUMIO_PREVIEW_CONTROL_H

#include <stdint.h>

/* Blue, green, red. */
static const uint8_t PREVIEW_COLOUR[3] = {0, 0, 255};
static const uint8_t FULL_COLOUR[3] = {255, 64, 0};

enum TestPreviewCounter
{
    PREVIEW_COUNT_PREVIEWS = 0, /* decodes answered with the preview */
    PREVIEW_COUNT_FULL = 1,     /* decodes answered with the full picture */
    PREVIEW_COUNT_MODE4 = 2,    /* decodes asked for in load mode 4 */
    PREVIEW_COUNT_N = 3
};

#endif
