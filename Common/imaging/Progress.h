// Progress reports of image routines and filters.
#pragma once

// Called with the caller's data, the work done and the total; returning 0
// cancels the operation, which then fails with an empty result.
using IP_ProgressCallback = int (*)(void* data, int done, int total);
