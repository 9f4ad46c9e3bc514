// How many threads the row-parallel kernels (rescaling, pasting, free
// rotation) use: 0, the default, means one per processor. Their results are
// the same bytes whatever the count; the setting trades speed for processor time.
#pragma once

void IP_SetKernelThreads(int threads);
int IP_GetKernelThreads();
