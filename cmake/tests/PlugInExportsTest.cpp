// The installed plug-ins export the entry points of the plug-in interface
// and nothing else: the names the host binds (Common/plugins) are the only
// defined dynamic symbols of each module, as `nm -D --defined-only` lists them.
#include "Common/plugins/ArchivePlugIn.h"
#include "Common/plugins/CommandPlugIn.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/DevicePlugIn.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/PanePlugIn.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{
// The optional export of decoder plug-ins that the options' general page
// calls by name after saving.
constexpr const char* kReloadOptionsEntry = "ReloadOptions";

std::set<std::string> InterfaceNames()
{
    std::set<std::string> names;
    const auto add = [&](const char* const* table, int count) { names.insert(table, table + count); };
    add(ID_PlugIn::names, ID_PlugIn::EntryCount);
    add(IE_PlugIn::names, IE_PlugIn::EntryCount);
    add(AM_PlugIn::names, AM_PlugIn::EntryCount);
    add(CX_PlugIn::names, CX_PlugIn::EntryCount);
    add(DC_PlugIn::names, DC_PlugIn::EntryCount);
    add(PX_PlugIn::names, PX_PlugIn::EntryCount);
    names.insert(kReloadOptionsEntry);
    return names;
}

std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// The symbols a module exports: its defined dynamic symbols that another
// library can bind to (global, weak or unique; nm writes local ones, which
// the linker may keep in the table for its own relocations, in lower case).
// False when nm could not be run.
bool DynamicSymbols(const std::string& module, std::vector<std::string>& symbols)
{
    const std::string command = "nm -D --defined-only --format=posix '" + module + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe))
    {
        // "name type value size", the type a letter.
        const std::string text(line);
        const std::size_t space = text.find(' ');
        const char type = space + 1 < text.size() ? text[space + 1] : '?';
        if (std::isupper(static_cast<unsigned char>(type)) || type == 'u' || type == 'i')
            symbols.push_back(text.substr(0, space));
    }
    return ::pclose(pipe) == 0;
}
} // namespace

TEST(EachInstalledPlugIn, exportsOnlyTheEntryPointsOfThePlugInInterface)
{
    const std::set<std::string> entries = InterfaceNames();
    const std::vector<std::string> modules = Lines(LUMIO_PLUGINS_MANIFEST);
    ASSERT_GE(modules.size(), 4u) << LUMIO_PLUGINS_MANIFEST;
    for (const std::string& module : modules)
    {
        SCOPED_TRACE(module);
        std::vector<std::string> symbols;
        ASSERT_TRUE(DynamicSymbols(module, symbols)) << (symbols.empty() ? "" : symbols.front());
        int entryPoints = 0;
        for (const std::string& symbol : symbols)
        {
            if (entries.count(symbol))
                ++entryPoints;
            else
                ADD_FAILURE() << "exports " << symbol;
        }
        // Every kind has an Init entry, so a module exports some.
        EXPECT_GE(entryPoints, 3);
    }
}
