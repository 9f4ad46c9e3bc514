// The control bar style bits (CBRS_*) the program passes in a bar's style
// word: one home, so that every bar strips and keeps the same bits whichever
// headers a unit includes.
#pragma once

// Which side of the bar has a border line.
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
// The edges a bar may dock along, and where it sits.
#define CBRS_ALIGN_TOP 0x1000L
#define CBRS_ALIGN_LEFT 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
// Behaviour.
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_GRIPPER 0x00400000L
