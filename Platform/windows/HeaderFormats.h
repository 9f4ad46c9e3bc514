// Header item formats beyond those CommonControls.h declares: where a
// heading's image goes. The header control draws an item's image from its
// image list (HDM_SETIMAGELIST) when the item's format has HDF_IMAGE and its
// iImage names a picture: before the text, or after it with
// HDF_BITMAP_ON_RIGHT. Kept in a header of their own so that only the code
// placing images includes them.
#pragma once

#include "Platform/windows/CommonControls.h"

#define HDF_BITMAP_ON_RIGHT 0x1000
