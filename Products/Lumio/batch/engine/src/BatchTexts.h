// The texts of a batch run's result log, by their numbers in the program's
// language resources (Resources/1033/Lumio12/batch-run.lrc).
#pragma once

#include "Platform/mfc/String.h"

namespace batchtext
{
enum : int
{
    // Kinds (a log line's first text).
    kKindFailure = 3137,
    kKindNewFile = 3138,
    kKindStopped = 3139, // also an existing output's outcome
                         // Categories.
    kCategoryWriter = 21013,
    kCategorySource = 21019,
    kCategoryStopped = 21021,
    kCategoryConversion = 21035,
    // Messages.
    kNoProfile = 21014,
    kWriteFailed = 21015,
    kReplaced = 21016,
    kSkipped = 21017,
    kUniqueName = 21018, // formatted with the new path
    kSourceNotCopied = 21020,
    kSourceEmpty = 21022,
    kStoppedByUser = 21023,
    kCropFailed = 21024,
    kResizeFailed = 21025,
    kVignetteFailed = 21026,
    kTextOverlayFailed = 21027,
    kImageOverlayFailed = 21028,
    kSharpnessFailed = 21029,
    kColorFailed = 21030,
    kNoiseFailed = 21031,
    kExposureFailed = 21032,
    kRotateFailed = 21033,
    kOperationNoOutput = 21034,
    kConversionFailed = 21036,
    kDeleteFailed = 21057,
    kLceFailed = 21081,
    kMixerFailed = 21211,
    kSepiaFailed = 21329,
    kReplaceRefused = 22006,
    kUniquePattern = 695, // "%s (%d)%s": the path without extension, n, the extension
};

// The text of a number, empty when the resources lack it.
CString Text(int number);
} // namespace batchtext
