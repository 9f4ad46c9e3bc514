// COptionsTemplate: the base of every option group of the main program.
//
// An option group is a plain record of related user settings together with
// the registry key that keeps them. A concrete group's constructor gives its
// members their constructor values and ends with its own Load; Load reads
// every value (a value that cannot be read takes the group's default), Save
// writes every value (write failures are ignored), SetDefaults sets the
// fields the group resets, in memory only unless the group says otherwise.
// The registry is never a reason to fail.
//
// A group takes no lock of its own: it is reached through its owner's
// lock-holding handle (LockedRefCountPtr), whose guard holds the group's lock
// while the group is used.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/win32/Registry.h"

// The product key below HKEY_CURRENT_USER that every group lives in or below.
inline constexpr const WCHAR* kProductKeyPath = u"Software\\Vor Systems\\Lumio\\120";

class COptionsTemplate
{
public:
    COptionsTemplate(HKEY rootKey, const CString& keyPath) : rootKey(rootKey), keyPath(keyPath) {}
    virtual ~COptionsTemplate() = default;
    COptionsTemplate(const COptionsTemplate&) = delete;
    COptionsTemplate& operator=(const COptionsTemplate&) = delete;

    virtual void Load() = 0;
    virtual void Save() = 0;
    virtual HKEY GetRootKey() const { return rootKey; }
    virtual CString GetKeyPath() const { return keyPath; }
    virtual void SetDefaults() = 0;

private:
    HKEY rootKey;
    CString keyPath;
};
