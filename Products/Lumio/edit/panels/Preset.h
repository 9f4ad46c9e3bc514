// CPreset: one named parameter set, a filter page's parameter XML under a
// name (the filter presets of the panels' preset strip, the develop presets
// of the browser's strip and menus), and IDefaultConfigListSet, the list a
// page adds its built-in presets to without seeing the strip.
//
// Header only: the browser's develop menus use the class without linking
// the panels.
#pragma once

#include "Common/foundation/CWideString.h"

class CPreset
{
public:
    CPreset() = default;
    CPreset(const CWideString& name, const CWideString& parameters) : name(name), parameters(parameters) {}
    const CWideString& GetName() const { return name; }
    const CWideString& GetParameters() const { return parameters; }
    void SetName(const CWideString& text) { name = text; }
    void SetParameters(const CWideString& text) { parameters = text; }

private:
    CWideString name;
    CWideString parameters;
};

class IDefaultConfigListSet
{
public:
    virtual ~IDefaultConfigListSet() = default;
    // A built-in entry: `data` is UTF-16 text of `byteLength` bytes (pages
    // pass their XML with its terminating NUL).
    virtual void AddDefault(const WCHAR* name, unsigned byteLength, const void* data) = 0;
};
