/* Controls of the page-test encoder plug-in, shared with the tests.
 *
 * The encoder writes files the page-test decoder reads ("LTPG", width,
 * height, page count, bits per pixel, then each page's 24-bit rows) for the
 * format "TPG" (0x475054), one page whole or several through its multi-page
 * entries. It has a settings dialog whose answer the tests choose. */
#ifndef LUMIO_TEST_ENCODER_CONTROL_H
#define LUMIO_TEST_ENCODER_CONTROL_H

enum TestEncoderKey
{
    ENCODER_FAIL_HALFWAY = 0,  /* 1: the next file is written half, then the encoder answers -1000 */
    ENCODER_DIALOG_ANSWER = 1, /* what the settings dialog returns; it sets the block's "save" bit when 0 */
    ENCODER_KEY_COUNT = 2
};

enum TestEncoderCounter
{
    ENCODER_COUNT_PAGES = 0,   /* pages handed to the encoder */
    ENCODER_COUNT_DIALOGS = 1, /* settings dialogs shown */
    ENCODER_COUNT_N = 2
};

/* The encoder's parameter block: size, flags (bit 0: save the block),
 * a value the dialog sets to 77. */
typedef struct TestEncoderParams
{
    unsigned size;
    unsigned flags;
    unsigned value;
} TestEncoderParams;

#endif
