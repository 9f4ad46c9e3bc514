// The process's table of named kernel objects: one object per name, shared
// by every handle opened on that name while any handle or waiter keeps it.
#pragma once

#include "Platform/win32/Waitable.h"

#include <functional>
#include <string>

namespace win32
{
// The name as the table keys it: the "Global\" or "Local\" namespace prefix
// is dropped (there is one session).
std::u16string ObjectNameKey(LPCWSTR name);

enum class NameLookup
{
    Created,   // made by `make`; last error cleared
    Existed,   // an object of the right kind existed; ERROR_ALREADY_EXISTS
    WrongKind, // the name belongs to another kind; ERROR_INVALID_HANDLE
    Failed,    // `make` answered null (its last error stays)
    Missing,   // open only, and there is no such object; ERROR_FILE_NOT_FOUND
};

// Looks the name up; when it is free and `make` is given, makes the object
// and enters it. `isKind` tells whether an existing object may be shared.
NameLookup FindOrMakeNamed(const std::u16string& key, const std::function<bool(Waitable&)>& isKind,
                           const std::function<std::shared_ptr<Waitable>()>& make,
                           std::shared_ptr<Waitable>& object);

// Found or made, the object's count of open handles is raised under the
// table's lock for the handle HandleForNamed registers, so that a last handle
// closing at the same time sees it (EndNamedObject).

// A handle for the result of FindOrMakeNamed, with the last error it sets.
HANDLE HandleForNamed(NameLookup result, std::shared_ptr<Waitable> object);

// For the last handle of a named object: under the table's lock, unless a
// lookup has found the object again meanwhile, `end` decides whether the
// object is gone (it runs under the table's lock, which comes before
// WaitMutex()). A gone object's name is freed, so that the next create makes
// a new object.
void EndNamedObject(const Waitable& object, const std::function<bool()>& end);
} // namespace win32
