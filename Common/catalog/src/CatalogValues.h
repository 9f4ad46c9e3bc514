// Values several of the catalog's own sources share (inside the catalog
// folder only): stored flags, list and type numbers, the row count that
// reaches every row.
#pragma once

#include "Platform/win32/Types.h"

constexpr BYTE kYes = 1;          // a logical column's stored "yes"
constexpr BYTE kExcluded = 1;     // a folder the catalog leaves out...
constexpr BYTE kNotExcluded = 255; // ...and one it takes in (stored as -1)
constexpr WCHAR kRootFolderName[] = u"\\"; // the folder row of a root itself
constexpr INT64 kImageTypeList = 1; // the lookup list of the image types
constexpr INT64 kOtherFileType = 2; // the second file type of a new catalog
constexpr int kAssetIDLookUp = 1;   // the data manager's look-up of an asset's ID
constexpr int kFullPercent = 100;   // a job's progress when it is done
constexpr long kAllRows = 1000000000L; // a row count past every table's end
