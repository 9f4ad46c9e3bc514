/*
 * Reads the setting from a freshly built CScanParam on each call.
 */
#include "Products/Lumio/app/ExifRotate.h"

#include "Common/items/BrowseParams.h"

int ReadExifRotateSetting() { return CScanParam().exifRotate; }
