// What the object files of a program define, and the names two of them
// define differently.
//
// An object file or an archive is read twice over: its debug information
// gives every class, struct, union and enumeration it defines at namespace
// scope and every function with external linkage it has code for, each with
// the source file that defines it; its symbol table gives the symbols it
// defines strongly (not weak, not in a group the linker folds). A name is
// defined once when all its definitions come from one source file (a header
// every user includes); a second source file, or a strong symbol in two
// objects, is a second definition. Names with internal linkage (anonymous
// namespaces, static functions, classes local to a function) are left out.
//
// Threads: ReadDefinitions may run on several threads at once, one file each.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace buildcheck
{
// Turns the source paths found in debug information into paths relative to
// the source folder (or the build folder, for generated sources). Objects
// taken from the shared compiler cache may carry another clone's folders;
// their paths are matched by the longest tail that exists here.
class SourcePaths
{
public:
    SourcePaths(std::string sourceDir, std::string binaryDir);
    // The path of `file` (absolute, or relative to `compDir`) as it is
    // compared: relative to the source folder, "build:" and relative to the
    // build folder, or absolute for files outside both (system headers).
    std::string Canonical(const std::string& file, const std::string& compDir) const;

private:
    std::string sourceDir;
    std::string binaryDir;
};

struct Definitions
{
    // Qualified type name -> the source files defining it.
    std::map<std::string, std::set<std::string>> types;
    // Linkage name of a function -> the source files defining it.
    std::map<std::string, std::set<std::string>> functions;
    // Strongly defined symbol -> the objects defining it ("archive(member)").
    std::map<std::string, std::set<std::string>> strong;
    // Objects read, and those of them that define symbols without debug
    // information.
    int objects = 0;
    std::vector<std::string> withoutDebugInfo;
    std::string error; // empty when the file was read
};

// Reads an object file, a shared object or an archive.
Definitions ReadDefinitions(const std::string& path, const SourcePaths& paths);

// One unit of a program: its own objects, or one library it links.
struct Unit
{
    std::string name;
    const Definitions* definitions = nullptr;
};

struct Clash
{
    enum class Kind
    {
        Type,
        Function,
        Symbol,
    };
    Kind kind = Kind::Type;
    std::string name; // demangled
    // Where each definition comes from: "unit: source file" or "unit: object".
    std::vector<std::string> places;
};

// The names the units of one program define more than once.
std::vector<Clash> FindClashes(const std::vector<Unit>& units);

// A clash as one line of a report.
std::string Describe(const Clash& clash);

// The readable form of a linkage name (itself when it is not mangled).
std::string Demangle(const std::string& name);
} // namespace buildcheck
