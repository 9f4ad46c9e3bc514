// The main of every test program: GoogleTest's own, with the process's
// temporary base chosen before any test changes TMPDIR, and a runtime folder
// and a settings folder of its own (TempFolder.h).
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    (void)lumiotest::TempBase();
    const lumiotest::ProcessRuntimeFolder runtime;
    const lumiotest::ProcessConfigFolder config;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
