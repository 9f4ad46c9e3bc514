// The names a folder's ".hidden" file lists, read once per folder and kept
// until the file changes. Inside the layer only.
#pragma once

#include <string>
#include <vector>

namespace win32
{
// The folder's list as it is now (empty without a ".hidden" file). A kept
// list is watched (one inotify instance for the process; every change of a
// watched folder's ".hidden", and the folder's removal, drops it), and the
// watch's events are read before each answer, so a change another program
// made before the call is always seen. Without inotify, or past the limit
// of folders kept, the file is read for each call. Any thread.
std::vector<std::string> HiddenListOf(const std::string& folder);
bool HiddenListHas(const std::string& folder, const std::string& name);
// The kept list of the folder dropped (after the layer's own edit).
void ForgetHiddenList(const std::string& folder);
// The file read now, kept nowhere.
std::vector<std::string> ReadHiddenList(const std::string& folder);
} // namespace win32
