// Between the volumes and the mount watch of this folder.
#pragma once

#include <string>
#include <vector>

namespace win32
{
// The mount table file the drives are read from now (the system's, or the
// one a test set).
std::string CurrentMountTableFile();
// The roots of the drives, each once, from one reading of the mount table.
std::vector<std::u16string> DriveRootsNow();
} // namespace win32
