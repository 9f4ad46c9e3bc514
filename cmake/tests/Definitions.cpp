#include "Definitions.h"

#include <cxxabi.h>
#include <dwarf.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace buildcheck
{
namespace
{
bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "a/./b/../c" -> "a/c"; keeps a leading "/".
std::string Normalise(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size())
    {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(at, end - at);
        if (part == "..")
        {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (path.empty() || path[0] != '/')
                parts.push_back(part);
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        at = end + 1;
    }
    std::string out = !path.empty() && path[0] == '/' ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? "/" : "") + parts[i];
    return out;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The sanitizers' own symbols (AddressSanitizer's indicator beside each
// instrumented global, for one): every instrumented object has them.
bool IsSanitizerSymbol(const char* name)
{
    for (const char* prefix : {"__odr_asan", "__asan", "__tsan", "__ubsan", "__sanitizer"})
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0)
            return true;
    return false;
}

// Entities of a translation unit's own: an anonymous namespace, or local to a
// function (GCC's mangling "_ZZ").
bool HasInternalLinkage(const std::string& linkageName)
{
    return linkageName.find("_GLOBAL__N") != std::string::npos || StartsWith(linkageName, "_ZZ");
}

class DwarfWalker
{
public:
    DwarfWalker(Definitions& out, const SourcePaths& paths) : out(out), paths(paths) {}

    void Unit(Dwarf_Die* cu)
    {
        Dwarf_Attribute attribute;
        const char* dir = dwarf_formstring(dwarf_attr(cu, DW_AT_comp_dir, &attribute));
        compDir = dir ? dir : "";
        files.clear();
        Walk(cu, "", true);
    }

private:
    std::string FileOf(Dwarf_Die* die)
    {
        const char* file = dwarf_decl_file(die);
        // The compiler's own declarations (__va_list_tag) have no source.
        if (!file || std::strstr(file, "<built-in>"))
            return std::string();
        auto [it, inserted] = files.try_emplace(file);
        if (inserted)
            it->second = paths.Canonical(file, compDir);
        return it->second;
    }

    static bool IsTypeTag(int tag)
    {
        return tag == DW_TAG_class_type || tag == DW_TAG_structure_type || tag == DW_TAG_union_type ||
               tag == DW_TAG_enumeration_type;
    }

    void AddType(const std::string& name, Dwarf_Die* die)
    {
        const std::string file = FileOf(die);
        if (!file.empty())
            out.types[name].insert(file);
    }

    void Function(Dwarf_Die* die)
    {
        if (dwarf_hasattr(die, DW_AT_declaration))
            return;
        const bool code = dwarf_hasattr(die, DW_AT_low_pc) || dwarf_hasattr(die, DW_AT_ranges);
        if (!code && !dwarf_hasattr(die, DW_AT_inline))
            return;
        Dwarf_Attribute attribute;
        if (!dwarf_attr_integrate(die, DW_AT_external, &attribute))
            return;
        bool external = false;
        if (dwarf_formflag(&attribute, &external) != 0 || !external)
            return;
        const char* linkage = dwarf_formstring(dwarf_attr_integrate(die, DW_AT_linkage_name, &attribute));
        if (!linkage)
            linkage = dwarf_formstring(dwarf_attr_integrate(die, DW_AT_MIPS_linkage_name, &attribute));
        if (!linkage)
            linkage = dwarf_diename(die); // extern "C"
        if (!linkage || HasInternalLinkage(linkage))
            return;
        const std::string file = FileOf(die);
        if (!file.empty())
            out.functions[linkage].insert(file);
    }

    void Walk(Dwarf_Die* parent, const std::string& scope, bool external)
    {
        Dwarf_Die child;
        if (dwarf_child(parent, &child) != 0)
            return;
        do
        {
            const int tag = dwarf_tag(&child);
            const char* name = dwarf_diename(&child);
            if (tag == DW_TAG_namespace)
                Walk(&child, scope + (name ? name : "(anonymous namespace)") + "::", external && name);
            else if (IsTypeTag(tag))
            {
                // Unnamed types and closures have no name a second definition could take.
                if (!name || name[0] == '<')
                    continue;
                const std::string qualified = scope + name;
                if (external && !dwarf_hasattr(&child, DW_AT_declaration))
                    AddType(qualified, &child);
                // A declared class may still hold the definitions of nested ones.
                if (tag != DW_TAG_enumeration_type)
                    Walk(&child, qualified + "::", external);
            }
            else if (tag == DW_TAG_typedef && name && external)
            {
                // typedef struct { ... } NAME: the typedef names the class.
                Dwarf_Attribute attribute;
                Dwarf_Die target;
                if (dwarf_attr(&child, DW_AT_type, &attribute) && dwarf_formref_die(&attribute, &target) &&
                    IsTypeTag(dwarf_tag(&target)) && !dwarf_diename(&target) &&
                    !dwarf_hasattr(&target, DW_AT_declaration))
                    AddType(scope + name, &target);
            }
            else if (tag == DW_TAG_subprogram && external)
                Function(&child);
        } while (dwarf_siblingof(&child, &child) == 0);
    }

    Definitions& out;
    const SourcePaths& paths;
    std::string compDir;
    std::unordered_map<std::string, std::string> files;
};

// Symbols a linker takes from one object only: global, defined, and not in
// a group it folds (inline functions and templates are weak or in such
// groups). An object that defines global symbols without debug information
// is noted: the check cannot see what it defines.
void ReadStrongSymbols(Elf* elf, const std::string& object, Definitions& out)
{
    std::unordered_set<std::size_t> folded;
    bool debugInfo = false, definesSymbols = false;
    std::size_t names = 0;
    elf_getshdrstrndx(elf, &names);
    Elf_Scn* section = nullptr;
    while ((section = elf_nextscn(elf, section)) != nullptr)
    {
        GElf_Shdr header;
        if (!gelf_getshdr(section, &header))
            continue;
        const char* sectionName = elf_strptr(elf, names, header.sh_name);
        if (sectionName && std::strcmp(sectionName, ".debug_info") == 0)
            debugInfo = true;
        if (header.sh_type != SHT_GROUP)
            continue;
        Elf_Data* data = elf_getdata(section, nullptr);
        if (!data || data->d_size < sizeof(Elf32_Word))
            continue;
        const auto* words = static_cast<const Elf32_Word*>(data->d_buf);
        if (!(words[0] & GRP_COMDAT))
            continue;
        for (std::size_t i = 1; i < data->d_size / sizeof(Elf32_Word); ++i)
            folded.insert(words[i]);
    }
    section = nullptr;
    while ((section = elf_nextscn(elf, section)) != nullptr)
    {
        GElf_Shdr header;
        if (!gelf_getshdr(section, &header) || header.sh_type != SHT_SYMTAB)
            continue;
        Elf_Data* data = elf_getdata(section, nullptr);
        if (!data || header.sh_entsize == 0)
            continue;
        const std::size_t count = header.sh_size / header.sh_entsize;
        for (std::size_t i = 0; i < count; ++i)
        {
            GElf_Sym symbol;
            if (!gelf_getsym(data, int(i), &symbol))
                continue;
            const int type = GELF_ST_TYPE(symbol.st_info);
            if (GELF_ST_BIND(symbol.st_info) != STB_LOCAL && symbol.st_shndx != SHN_UNDEF &&
                (type == STT_FUNC || type == STT_OBJECT))
                definesSymbols = true;
            if (GELF_ST_BIND(symbol.st_info) != STB_GLOBAL || symbol.st_shndx == SHN_UNDEF ||
                symbol.st_shndx == SHN_COMMON || symbol.st_shndx == SHN_ABS ||
                (type != STT_FUNC && type != STT_OBJECT) || folded.count(symbol.st_shndx))
                continue;
            const char* name = elf_strptr(elf, header.sh_link, symbol.st_name);
            if (name && *name && !IsSanitizerSymbol(name))
                out.strong[name].insert(object);
        }
    }
    if (definesSymbols && !debugInfo)
        out.withoutDebugInfo.push_back(object);
}

struct DwflDeleter
{
    void operator()(Dwfl* dwfl) const { dwfl_end(dwfl); }
};

// Debug information with the relocations of an object file applied (the
// references between its sections are relocations until it is linked).
// `fd` is an open descriptor of the object (or -1 to open `path`), consumed
// here; `path` names it.
//
// Only single object files go to libdwfl: given an archive, it opens the
// archive once but closes its descriptor once per member (elfutils 0.188),
// and each close after the first ends whatever another thread opened under
// that number since (another reader's file, which then read as "not an ELF
// file or archive"). Archive members are therefore handed over one by one,
// each copied into a file of its own in memory (MemberFile).
void ReadDebugInfo(const std::string& path, int fd, const SourcePaths& paths, Definitions& out)
{
    static const Dwfl_Callbacks callbacks = {
        .find_elf = nullptr,
        .find_debuginfo = dwfl_standard_find_debuginfo,
        .section_address = dwfl_offline_section_address,
        .debuginfo_path = nullptr,
    };
    std::unique_ptr<Dwfl, DwflDeleter> dwfl(dwfl_begin(&callbacks));
    if (!dwfl)
    {
        if (fd >= 0)
            ::close(fd);
        out.error = "no DWARF reader";
        return;
    }
    dwfl_report_begin(dwfl.get());
    // On success the descriptor is the reader's (it closes it once).
    if (!dwfl_report_offline(dwfl.get(), path.c_str(), path.c_str(), fd))
    {
        if (fd >= 0)
            ::close(fd);
        out.error = "cannot read the debug information of " + path + ": " + dwfl_errmsg(-1);
        return;
    }
    dwfl_report_end(dwfl.get(), nullptr, nullptr);
    struct Context
    {
        Definitions* out;
        DwarfWalker* walker;
    };
    DwarfWalker walker(out, paths);
    Context context{&out, &walker};
    dwfl_getmodules(
        dwfl.get(),
        [](Dwfl_Module* module, void**, const char*, Dwarf_Addr, void* arg) -> int
        {
            auto& c = *static_cast<Context*>(arg);
            Dwarf_Addr bias = 0;
            Dwarf* dwarf = dwfl_module_getdwarf(module, &bias);
            if (!dwarf)
                return DWARF_CB_OK; // told by the symbol tables' pass
            Dwarf_Off offset = 0, next = 0;
            std::size_t headerSize = 0;
            while (dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0)
            {
                Dwarf_Die cu;
                if (dwarf_offdie(dwarf, offset + headerSize, &cu))
                    c.walker->Unit(&cu);
                offset = next;
            }
            return DWARF_CB_OK;
        },
        &context, 0);
}

// An archive member's bytes as a file of its own in memory: its descriptor,
// or -1 with the reason in `error`.
int MemberFile(Elf* member, const std::string& name, std::string& error)
{
    std::size_t size = 0;
    const char* bytes = elf_rawfile(member, &size);
    if (!bytes)
    {
        error = "cannot read " + name + ": " + elf_errmsg(-1);
        return -1;
    }
    const int fd = ::memfd_create("archive-member", MFD_CLOEXEC);
    if (fd < 0)
    {
        error = "cannot copy " + name + ": " + std::strerror(errno);
        return -1;
    }
    for (std::size_t done = 0; done < size;)
    {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            error = "cannot copy " + name + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            ::close(fd);
            return -1;
        }
        done += std::size_t(n);
    }
    return fd;
}

std::string BaseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

SourcePaths::SourcePaths(std::string sourceDir, std::string binaryDir)
    : sourceDir(Normalise(sourceDir)), binaryDir(Normalise(binaryDir))
{
}

std::string SourcePaths::Canonical(const std::string& file, const std::string& compDir) const
{
    const std::string path = Normalise(file.empty() || file[0] == '/' ? file : compDir + "/" + file);
    if (StartsWith(path, binaryDir + "/"))
        return "build:" + path.substr(binaryDir.size() + 1);
    if (StartsWith(path, sourceDir + "/"))
        return path.substr(sourceDir.size() + 1);
    if (StartsWith(path, "/usr/"))
        return path;
    // Another clone's folder: the longest tail that names a file here.
    for (std::size_t at = path.find('/'); at != std::string::npos; at = path.find('/', at + 1))
    {
        const std::string tail = path.substr(at + 1);
        if (tail.empty())
            break;
        if (Exists(binaryDir + "/" + tail) && !Exists(sourceDir + "/" + tail))
            return "build:" + tail;
        if (Exists(sourceDir + "/" + tail))
            return tail;
    }
    return path;
}

Definitions ReadDefinitions(const std::string& path, const SourcePaths& paths)
{
    Definitions out;
    elf_version(EV_CURRENT);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        out.error = "cannot open " + path + ": " + std::strerror(errno);
        return out;
    }
    Elf* file = elf_begin(fd, ELF_C_READ_MMAP, nullptr);
    if (!file)
    {
        out.error = "not an ELF file or archive: " + path + " (" + elf_errmsg(-1) + ")";
        ::close(fd);
        return out;
    }
    const Elf_Kind kind = elf_kind(file);
    if (kind == ELF_K_AR)
    {
        Elf_Cmd command = ELF_C_READ_MMAP;
        Elf* member;
        while ((member = elf_begin(fd, command, file)) != nullptr)
        {
            Elf_Arhdr* header = elf_getarhdr(member);
            if (header && header->ar_name && header->ar_name[0] != '/' && elf_kind(member) == ELF_K_ELF)
            {
                const std::string name = BaseName(path) + "(" + header->ar_name + ")";
                ++out.objects;
                ReadStrongSymbols(member, name, out);
                const int memberFd = out.error.empty() ? MemberFile(member, name, out.error) : -1;
                if (memberFd >= 0)
                    ReadDebugInfo(path + "(" + header->ar_name + ")", memberFd, paths, out);
            }
            command = elf_next(member);
            elf_end(member);
        }
    }
    else if (kind == ELF_K_ELF)
    {
        ++out.objects;
        ReadStrongSymbols(file, BaseName(path), out);
    }
    else
        out.error = "not an ELF file or archive: " + path;
    elf_end(file);
    ::close(fd);
    if (kind == ELF_K_ELF)
        ReadDebugInfo(path, -1, paths, out);
    return out;
}

std::vector<Clash> FindClashes(const std::vector<Unit>& units)
{
    std::vector<Clash> clashes;
    using Names = std::map<std::string, std::set<std::string>>;
    const auto collect = [&](Clash::Kind kind, Names Definitions::*member)
    {
        // A first pass over names only; the places are gathered for clashes.
        std::unordered_map<std::string_view, const std::string*> first;
        std::set<std::string_view> clashing;
        for (const Unit& unit : units)
            for (const auto& [name, files] : unit.definitions->*member)
                for (const std::string& file : files)
                {
                    const auto [it, inserted] = first.try_emplace(name, &file);
                    if (!inserted && *it->second != file)
                        clashing.insert(name);
                }
        for (std::string_view name : clashing)
        {
            std::map<std::string, std::set<std::string>> where; // file -> units
            for (const Unit& unit : units)
            {
                const Names& names = unit.definitions->*member;
                const auto it = names.find(std::string(name));
                if (it != names.end())
                    for (const std::string& file : it->second)
                        where[file].insert(unit.name);
            }
            Clash clash{kind, kind == Clash::Kind::Type ? std::string(name) : Demangle(std::string(name)), {}};
            for (const auto& [file, inUnits] : where)
                for (const std::string& unit : inUnits)
                    clash.places.push_back(unit + ": " + file);
            clashes.push_back(std::move(clash));
        }
    };
    collect(Clash::Kind::Type, &Definitions::types);
    collect(Clash::Kind::Function, &Definitions::functions);
    std::unordered_map<std::string_view, int> counts;
    for (const Unit& unit : units)
        for (const auto& [name, objects] : unit.definitions->strong)
            counts[name] += int(objects.size());
    std::set<std::string_view> twice;
    for (const auto& [name, count] : counts)
        if (count > 1)
            twice.insert(name);
    for (std::string_view name : twice)
    {
        std::vector<std::string> places;
        for (const Unit& unit : units)
        {
            const auto it = unit.definitions->strong.find(std::string(name));
            if (it != unit.definitions->strong.end())
                for (const std::string& object : it->second)
                    places.push_back(unit.name + ": " + object);
        }
        clashes.push_back({Clash::Kind::Symbol, Demangle(std::string(name)), std::move(places)});
    }
    return clashes;
}

std::string Describe(const Clash& clash)
{
    static const char* const kinds[] = {"class", "function", "symbol"};
    std::string text = std::string(kinds[int(clash.kind)]) + " " + clash.name + " is defined in";
    for (std::size_t i = 0; i < clash.places.size(); ++i)
        text += (i ? "; " : " ") + clash.places[i];
    return text;
}

std::string Demangle(const std::string& name)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && text ? std::string(text.get()) : name;
}
} // namespace buildcheck
