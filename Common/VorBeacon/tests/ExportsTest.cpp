// The shared library exports the members of its four classes and nothing else.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace exports_test {

namespace
{
std::vector<std::string> DefinedDynamicSymbols(const std::string& library)
{
    const std::string command = "nm -D --defined-only -C '" + library + "'";
    std::vector<std::string> symbols;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return symbols;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe))
    {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // "<address> <type> <name>"
        const std::size_t first = text.find(' ');
        const std::size_t second = text.find(' ', first + 1);
        if (second == std::string::npos || second != first + 2)
            continue;
        // Lower-case kinds are local to the library (bound inside it), except
        // the unique and weak kinds.
        const char kind = text[first + 1];
        if (std::islower(static_cast<unsigned char>(kind)) && kind != 'u' && kind != 'v' && kind != 'w')
            continue;
        symbols.push_back(text.substr(second + 1));
    }
    if (::pclose(pipe) != 0)
        symbols.clear();
    return symbols;
}

TEST(VorBeacon71U, exportsOnlyTheMembersOfItsFourClasses)
{
    const std::vector<std::string> symbols = DefinedDynamicSymbols(LUMIO_VORBEACON_LIBRARY);
    ASSERT_FALSE(symbols.empty()) << "nm read nothing from " << LUMIO_VORBEACON_LIBRARY;
    const std::vector<std::string> classes = {"CBeacon", "CBeaconBase", "CCheckForUpdates", "CDownloadURLCallback"};
    std::set<std::string> seenClasses;
    for (const std::string& symbol : symbols)
    {
        bool belongs = false;
        for (const std::string& name : classes)
        {
            for (const std::string& prefix : {name + "::", "vtable for " + name, "typeinfo for " + name,
                                              "typeinfo name for " + name})
            {
                if (symbol.rfind(prefix, 0) == 0 && (prefix.back() == ':' || symbol.size() == prefix.size()))
                {
                    belongs = true;
                    seenClasses.insert(name);
                }
            }
        }
        EXPECT_TRUE(belongs) << "exported: " << symbol;
    }
    EXPECT_TRUE(seenClasses.count("CBeacon"));
    EXPECT_TRUE(seenClasses.count("CBeaconBase"));
    EXPECT_TRUE(seenClasses.count("CDownloadURLCallback"));
    // The flows the program calls are among them.
    bool transport = false, report = false;
    for (const std::string& symbol : symbols)
    {
        transport |= symbol.rfind("CBeacon::GetServerVersion(", 0) == 0;
        report |= symbol.rfind("CBeaconBase::HandleBeaconErrorSimple(", 0) == 0;
    }
    EXPECT_TRUE(transport);
    EXPECT_TRUE(report);
}
} // namespace

} // namespace exports_test
