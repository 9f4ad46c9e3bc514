// The library's own module state: its language resources ("VorBeacon.lrs" in
// the language folder beside the library) and its settings.
#pragma once

#include "Common/VorBeacon/Beacon.h"

#include "Platform/mfc/WinApp.h"

#include <string>

namespace beacon
{
// The file of the binary that holds this code: the shared library, or the
// program it was linked into; empty when unknown.
std::string LibraryFile();
// The library's compiled resources; null when they cannot be found.
HINSTANCE ResourceModule();
// Points the library at other resources (tests); null returns to the
// library's own.
void SetResourceModule(HINSTANCE module);
// Switches the framework to the library's own resources while it lives.
class LibraryResources
{
public:
    LibraryResources() : previous(AfxGetResourceHandle()) { AfxSetResourceHandle(ResourceModule()); }
    ~LibraryResources() { AfxSetResourceHandle(previous); }
    LibraryResources(const LibraryResources&) = delete;
    LibraryResources& operator=(const LibraryResources&) = delete;

private:
    HINSTANCE previous;
};

// A string of the library's table; empty when missing.
std::u16string LoadText(UINT id);

// A value under the product's registry path, per user first, then machine-wide.
std::u16string ReadProductString(IAppInfo* info, const WCHAR* name);
DWORD ReadProductDword(IAppInfo* info, const WCHAR* name, DWORD fallback);

// Narrow text of the service (the ANSI code page, UTF-8 here) and back.
std::u16string Widen(const std::string& text);
std::string Narrow(const std::u16string& text);
} // namespace beacon
