// Mutexes and semaphores shared between processes by name.
//
// A named mutex is an exclusive flock() on a file in NamedObjectFolder(); the
// kernel drops the lock when its holder dies, so a crashed owner never blocks
// the others. While a process owns the mutex the file holds a marker (its
// process id); a clean release empties the marker, so an owner that finds the
// marker knows the previous owner ended holding it: the wait answers
// WAIT_ABANDONED. A named semaphore keeps "count maximum" in its file,
// changed under flock(). Both are read and written through a shared mapping
// of the file's first 128 bytes (the file is grown to them, never cut).
// Every process with a handle open holds a shared lock on a second file
// (".open"), so a name exists while some process has it open, and ends with
// the last one, whether it closed its last handle, exited or crashed. The
// object ends with it: a mutex created owned and never released is no
// longer held, a semaphore's count is gone, and the next creator makes a new
// object (a killed last owner leaves nothing abandoned behind). While
// another process has the name open, a mutex whose owner closed its last
// handle stays held until the owner releases it or ends, as the object
// lives on there.
//
// Waits on these objects look at the files every few milliseconds, as well as
// when a thread of this process changes them. Named events stay within the
// process (Sync.h).
#pragma once

#include "Platform/win32/Sync.h"

#include <string>
#include <string_view>

namespace win32
{
// The folder of the named objects' files: "objects" under UserRuntimeDir().
std::string NamedObjectFolder();

// The file of a named object: the kind, '-', and the name's UTF-8 bytes with
// every byte other than A-Z, a-z, 0-9, '_' and '-' written as %XX, so no name
// can reach outside the folder; names too long for a file name are cut and
// end with a hash of the whole name.
std::string NamedObjectPath(std::string_view kind, std::u16string_view name);

// Makes this process's object for a shared name. With `create` false the
// object must exist in another process, else null with ERROR_FILE_NOT_FOUND.
// Null with the file's error when the folder or files cannot be opened.
std::shared_ptr<Mutex> MakeNamedMutex(const std::u16string& name, bool create);
std::shared_ptr<Semaphore> MakeNamedSemaphore(const std::u16string& name, LONG initialCount,
                                              LONG maximumCount, bool create);

// True when another process had the named object open when this process's
// object was made.
bool IsNamedObjectInUseElsewhere(const Waitable& object);
} // namespace win32
