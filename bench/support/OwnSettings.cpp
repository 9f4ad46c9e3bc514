// Every benchmark program runs with a settings folder of its own, made before
// main and removed as the program ends, so that nothing a benchmark saves
// reaches the user's settings (the programs it starts inherit the folder).
#include "Platform/win32/tests/TempFolder.h"

namespace
{
const lumiotest::ProcessConfigFolder ownSettings;
} // namespace
