// Pictures between the CDIB form and the forms other code needs: the
// clipboard's device-independent bitmap, DIB sections and packed DIBs in
// global memory, one size of an icon as a 32-bit bitmap, and drawing a
// 32-bit bitmap with per-pixel alpha in a state look.
//
// The CDIB members declared in DIB.h (CreateHBITMAP, CreateGlobalCopy) live
// with these routines. Every routine answers null, an empty handle or false
// at the first failing call and reports nothing.
#pragma once

#include "Common/imaging/DIB.h"

#include <functional>

// Looks of DrawAlphaBitmap.
enum AlphaEffect : int
{
    kAlphaEffectLightGrey = 0, // a lighter grey of the pixel's brightness
    kAlphaEffectAsIs = 1,
    kAlphaEffectDarker = 2,    // each colour byte raised to the power 1.4
};

// Where DrawAlphaBitmap puts the bitmap relative to the destination point.
constexpr int kAlphaBitmapOffset = 5;

// A new 24-bit picture of width x height, black, with whatever `draw`
// paints on a memory device context holding it (the picture owns the DIB
// section from then on); empty for a size below 1 or when none can be made.
CDIBPtr IP_DrawOffscreen24(int width, int height, const std::function<void(HDC)>& draw);

// True when the clipboard offers a device-independent bitmap (CF_DIB).
bool IsClipboardImageAvailable();
// The clipboard's bitmap as a picture: 32-bit pixels become 24-bit, 16-bit
// pixels with bit-field masks become 5-5-5, and 8 bits or less keep a table
// of 2^depth entries (those the block carries, the rest black). Empty when
// there is none, or when the block is not a picture: a header or depth
// without a rule, or fewer bytes than its header, table, masks and rows need.
CDIBPtr GetClipboardImage();

// A packed DIB (GMEM_FIXED): the section's header with biCompression 0, its
// colour table (biClrUsed entries, or 2^depth up to 8 bits) and its rows;
// null when the handle is not a DIB section or memory runs out. The caller
// frees it.
HGLOBAL DIBSectionToGlobal(HBITMAP section);

// The 32-bit picture of the icon group `name` that is exactly width x height,
// as a new 32-bit DIB section (straight alpha); null when there is none.
HBITMAP LoadIconBitmap(HINSTANCE module, LPCWSTR name, int width, int height);

// Blends a 32-bit DIB section onto the DC at (dx + 5, dy + 5): the part from
// (sx, sy) (rows from the bitmap's memory start) of width x height (0: the
// bitmap's), each pixel in the effect's look and premultiplied by its alpha.
// The blend's success.
BOOL DrawAlphaBitmap(HDC hdc, int sx, int sy, int width, int height, int dx, int dy, HBITMAP bitmap, int effect);
