// Between the volumes and the mount watch of this folder.
#pragma once

#include <string>

namespace win32
{
// The mount table file the drives are read from now (the system's, or the
// one a test set).
std::string CurrentMountTableFile();
} // namespace win32
