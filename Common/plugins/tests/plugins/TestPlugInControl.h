/* Controls shared by the test plug-ins and the tests: which entry misbehaves
 * and how, and counters of the calls each plug-in saw. */
#ifndef LUMIO_TEST_PLUGIN_CONTROL_H
#define LUMIO_TEST_PLUGIN_CONTROL_H

enum TestFault
{
    TEST_FAULT_NONE = 0,
    TEST_FAULT_NULL = 1,       /* writes through a null pointer */
    TEST_FAULT_DIVIDE = 2,     /* integer division by zero */
    TEST_FAULT_STACK = 3,      /* unbounded recursion */
    TEST_FAULT_THROW = 4,      /* a C++ exception */
    TEST_FAULT_BLOCK = 5       /* waits until TestRelease */
};

enum TestEntry
{
    TEST_AT_INIT = 0,
    TEST_AT_OPEN = 1,
    TEST_AT_DECODE = 2,
    TEST_AT_ERRORHANDLER = 3,
    TEST_AT_GETINFO = 4,
    TEST_AT_FREE = 5,
    TEST_AT_COUNT = 6
};

enum TestCounter
{
    TEST_COUNT_INIT = 0,
    TEST_COUNT_FREE = 1,
    TEST_COUNT_OPEN_W = 2,
    TEST_COUNT_OPEN_A = 3,
    TEST_COUNT_ERRORHANDLER = 4,
    TEST_COUNT_ITEMS_ALIVE = 5,
    TEST_COUNT_LISTS_ALIVE = 6,
    TEST_COUNT_ENTERED = 7,
    TEST_COUNT_DECODE = 8,
    TEST_COUNT_N = 9
};

#endif
