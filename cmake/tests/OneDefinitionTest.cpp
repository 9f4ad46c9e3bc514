// One definition of each name in a program: no class, struct, union or
// enumeration and no function with external linkage may come from two source
// files, and no symbol may be defined strongly by two objects, in any program,
// test program, shared library or plug-in module the build makes.
#include "Definitions.h"
#include "Platform/win32/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

namespace
{
using buildcheck::Clash;
using buildcheck::Definitions;

buildcheck::SourcePaths Paths() { return buildcheck::SourcePaths(LUMIO_SOURCE_DIR, LUMIO_BINARY_DIR); }

struct Program
{
    std::string name;
    std::vector<std::string> objects;
    std::vector<std::pair<std::string, std::string>> libraries; // name, archive
};

std::vector<Program> ReadManifest(const std::string& path)
{
    std::vector<Program> programs;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (fields.size() == 2 && fields[0] == "program")
            programs.push_back({fields[1], {}, {}});
        else if (fields.size() == 2 && fields[0] == "object" && !programs.empty())
            programs.back().objects.push_back(fields[1]);
        else if (fields.size() == 3 && fields[0] == "library" && !programs.empty())
            programs.back().libraries.emplace_back(fields[1], fields[2]);
    }
    return programs;
}

// Reads every file once, a few at a time.
std::map<std::string, Definitions> ReadAll(const std::vector<std::string>& files)
{
    const buildcheck::SourcePaths paths = Paths();
    std::vector<Definitions> read(files.size());
    std::atomic<std::size_t> next{0};
    const unsigned workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < workers; ++i)
        threads.emplace_back(
            [&]
            {
                for (std::size_t at; (at = next++) < files.size();)
                    read[at] = buildcheck::ReadDefinitions(files[at], paths);
            });
    for (std::thread& t : threads)
        t.join();
    std::map<std::string, Definitions> byFile;
    for (std::size_t i = 0; i < files.size(); ++i)
        byFile.emplace(files[i], std::move(read[i]));
    return byFile;
}

void MergeInto(Definitions& into, const Definitions& from)
{
    for (const auto& [name, files] : from.types)
        into.types[name].insert(files.begin(), files.end());
    for (const auto& [name, files] : from.functions)
        into.functions[name].insert(files.begin(), files.end());
    for (const auto& [name, objects] : from.strong)
        into.strong[name].insert(objects.begin(), objects.end());
    into.objects += from.objects;
}

// The first object of an archive (after its symbol and name tables).
std::string FirstMember(const std::string& archive)
{
    std::ifstream in(archive, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr std::size_t kMagic = 8, kHeader = 60, kSizeAt = 48, kSizeField = 10;
    for (std::size_t at = kMagic; at + kHeader <= bytes.size();)
    {
        const std::size_t size = std::strtoul(bytes.substr(at + kSizeAt, kSizeField).c_str(), nullptr, 10);
        if (bytes[at] != '/')
            return bytes.substr(at + kHeader, size);
        at += kHeader + size + (size & 1);
    }
    return {};
}

// An archive of `count` copies of one object, named m0.o, m1.o ...
void WriteArchive(const std::string& path, const std::string& object, int count)
{
    std::ofstream out(path, std::ios::binary);
    out << "!<arch>\n";
    for (int i = 0; i < count; ++i)
    {
        char header[61];
        std::snprintf(header, sizeof header, "%-16s%-12d%-6d%-6d%-8o%-10zu`\n",
                      ("m" + std::to_string(i) + ".o/").c_str(), 0, 0, 0, 0644, object.size());
        out.write(header, 60);
        out << object;
        if (object.size() & 1)
            out << '\n';
    }
}

const Clash* Find(const std::vector<Clash>& clashes, Clash::Kind kind, const std::string& name)
{
    for (const Clash& c : clashes)
        if (c.kind == kind && c.name == name)
            return &c;
    return nullptr;
}
} // namespace

// Two libraries that each define a struct, an inline function and a
// function of the same names: the check names the three (the function
// twice, by its source and by its symbol) and where each
// definition comes from, and finds nothing in either library alone.
TEST(TheDefinitionCheck, findsTheClassFunctionAndSymbolThatTwoLibrariesDefine)
{
    const buildcheck::SourcePaths paths = Paths();
    const Definitions a = buildcheck::ReadDefinitions(LUMIO_ODR_FIXTURE_A, paths);
    const Definitions b = buildcheck::ReadDefinitions(LUMIO_ODR_FIXTURE_B, paths);
    ASSERT_EQ(a.error, "");
    ASSERT_EQ(b.error, "");
    EXPECT_TRUE(a.withoutDebugInfo.empty());
    EXPECT_TRUE(buildcheck::FindClashes({{"a", &a}}).empty());
    EXPECT_TRUE(buildcheck::FindClashes({{"b", &b}}).empty());

    const std::vector<Clash> clashes = buildcheck::FindClashes({{"a", &a}, {"b", &b}});
    const Clash* type = Find(clashes, Clash::Kind::Type, "OdrFixtureRecord");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->places, (std::vector<std::string>{"a: cmake/tests/fixtures/RecordA.h",
                                                      "b: cmake/tests/fixtures/RecordB.h"}));
    const Clash* function = Find(clashes, Clash::Kind::Function, "OdrFixtureWeight(OdrFixtureRecord const&)");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->places.size(), 2u);
    const Clash* strong = Find(clashes, Clash::Kind::Function, "OdrFixtureStrong()");
    ASSERT_NE(strong, nullptr);
    EXPECT_EQ(strong->places, (std::vector<std::string>{"a: cmake/tests/fixtures/ClashA.cpp",
                                                        "b: cmake/tests/fixtures/ClashB.cpp"}));
    const Clash* symbol = Find(clashes, Clash::Kind::Symbol, "OdrFixtureStrong()");
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->places, (std::vector<std::string>{"a: liblumio_odr_fixture_a.a(ClashA.cpp.o)",
                                                        "b: liblumio_odr_fixture_b.a(ClashB.cpp.o)"}));
    // The names the two files define alike (their own code) are no clash.
    EXPECT_EQ(clashes.size(), 4u) << [&] {
        std::string all;
        for (const Clash& c : clashes)
            all += buildcheck::Describe(c) + "\n";
        return all;
    }();
}

// Archives read on several threads at once, while another thread reads a
// file of its own: every read sees all the members, and the other thread's
// descriptor stays open. (The debug information reader used to close an
// archive's descriptor once per member, ending what other threads had opened
// under that number since.)
TEST(TheDefinitionCheck, readsArchivesOnSeveralThreadsAndLeavesOtherFilesOpen)
{
    const std::string folder = lumiotest::MakeTempFolder("definitions");
    ASSERT_FALSE(folder.empty());
    const std::string archive = folder + "/many.a";
    const std::string object = FirstMember(LUMIO_ODR_FIXTURE_A);
    ASSERT_GT(object.size(), 4u);
    ASSERT_EQ(object.compare(0, 4, "\x7f" "ELF"), 0);
    constexpr int kMembers = 16, kReaders = 3, kReads = 40;
    WriteArchive(archive, object, kMembers);

    const buildcheck::SourcePaths paths = Paths();
    std::atomic<int> readersLeft{kReaders};
    std::vector<std::string> wrong[kReaders];
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r)
        readers.emplace_back(
            [&, r]
            {
                for (int i = 0; i < kReads; ++i)
                {
                    const Definitions d = buildcheck::ReadDefinitions(archive, paths);
                    if (!d.error.empty() || d.objects != kMembers || d.strong.count("_Z16OdrFixtureStrongv") == 0 ||
                        d.strong.at("_Z16OdrFixtureStrongv").size() != std::size_t(kMembers) ||
                        d.types.count("OdrFixtureRecord") == 0)
                        wrong[r].push_back("read " + std::to_string(i) + ": " + std::to_string(d.objects) +
                                           " objects, error \"" + d.error + "\"");
                }
                --readersLeft;
            });
    // This thread: a file of its own opened, read and closed again and again
    // while the readers run.
    const std::string own = folder + "/own.txt";
    const std::string ownText = "a file of the test's own, not an archive";
    std::ofstream(own, std::ios::binary) << ownText;
    int opened = 0, notOpened = 0, lost = 0;
    while (readersLeft > 0)
    {
        const int fd = ::open(own.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
        {
            ++notOpened;
            continue;
        }
        ++opened;
        bool open = true;
        for (int i = 0; i < 20 && open; ++i)
        {
            std::string text(ownText.size(), '\0');
            open = ::pread(fd, text.data(), text.size(), 0) == ssize_t(text.size()) && text == ownText;
        }
        if (open)
            ::close(fd);
        else
            ++lost; // closed by another thread, or its number taken by another file
    }
    for (std::thread& t : readers)
        t.join();
    std::filesystem::remove_all(folder);
    for (int r = 0; r < kReaders; ++r)
        EXPECT_TRUE(wrong[r].empty()) << "reader " << r << ", " << wrong[r].size() << " wrong reads, first " << wrong[r][0];
    EXPECT_EQ(notOpened, 0);
    EXPECT_GT(opened, 0);
    EXPECT_EQ(lost, 0) << "of " << opened << " files opened beside the readers";
}

TEST(EveryProgramOfTheBuild, definesEachClassAndFunctionOnce)
{
    const std::vector<Program> programs = ReadManifest(LUMIO_PROGRAMS_MANIFEST);
    ASSERT_GT(programs.size(), 10u) << LUMIO_PROGRAMS_MANIFEST;
    std::vector<std::string> files;
    for (const Program& p : programs)
    {
        files.insert(files.end(), p.objects.begin(), p.objects.end());
        for (const auto& [name, archive] : p.libraries)
            files.push_back(archive);
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    const std::map<std::string, Definitions> read = ReadAll(files);
    for (const auto& [file, definitions] : read)
    {
        EXPECT_EQ(definitions.error, "") << file;
        EXPECT_TRUE(definitions.withoutDebugInfo.empty())
            << file << " has objects without debug information, which the check reads";
    }

    // One line per clash, with the programs it is found in.
    std::vector<std::vector<Clash>> perProgram(programs.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < std::max(1u, std::min(4u, std::thread::hardware_concurrency())); ++i)
        threads.emplace_back(
            [&]
            {
                for (std::size_t at; (at = next++) < programs.size();)
                {
                    const Program& p = programs[at];
                    Definitions own;
                    for (const std::string& object : p.objects)
                        MergeInto(own, read.at(object));
                    std::vector<buildcheck::Unit> units{{p.name, &own}};
                    for (const auto& [name, archive] : p.libraries)
                        units.push_back({name, &read.at(archive)});
                    perProgram[at] = buildcheck::FindClashes(units);
                }
            });
    for (std::thread& t : threads)
        t.join();
    std::map<std::string, std::vector<std::string>> found;
    for (std::size_t i = 0; i < programs.size(); ++i)
        for (const Clash& clash : perProgram[i])
            found[buildcheck::Describe(clash)].push_back(programs[i].name);
    for (const auto& [clash, where] : found)
    {
        std::string list;
        for (std::size_t i = 0; i < where.size() && i < 5; ++i)
            list += (i ? ", " : "") + where[i];
        if (where.size() > 5)
            list += " and " + std::to_string(where.size() - 5) + " more";
        ADD_FAILURE() << clash << " (in " << list << ")";
    }
    EXPECT_TRUE(found.empty()) << found.size() << " names are defined more than once";
}
