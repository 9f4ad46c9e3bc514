// Memory that runs out on purpose: this test program's operator new (every
// form that throws) fails from a chosen allocation of the calling thread on,
// as when memory is exhausted, until the test stops it. Other threads'
// allocations never fail.
//
//     FailAllocationsFrom(3);   // the fourth allocation from now throws, and all after it
//     ... call the routine ...
//     StopFailingAllocations();
#pragma once

void FailAllocationsFrom(long allocationsLeft);
void StopFailingAllocations();
