// Shared test helpers: a scratch folder per test, an engine context, running
// peer tools.
#pragma once

#include "Platform/xbase/Code4.h"
#include "Platform/xbase/Data4.h"
#include "Platform/xbase/Field4.h"
#include "Platform/xbase/File4.h"
#include "Platform/xbase/Index4.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/xbase/src/OwnerLock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace xbtest
{

// The folder of this test program's scratch folders, removed when the
// program ends. Only the process that made it removes it: a forked writer
// that exits leaves it to its parent. A program that could not remove its
// own (killed, crashed) has it removed by the next one.
class ScratchRoot
{
public:
    static inline const std::string kPrefix = "xbase-tests-";
    static inline const std::string kFuzzPrefix = "xbase-fuzz-"; // the fuzz entries' folders
    static inline const std::string kFuzzer = "xbase_fuzz";

    static const std::filesystem::path& Path()
    {
        static ScratchRoot root;
        return root.path_;
    }

    ScratchRoot(const ScratchRoot&) = delete;
    ScratchRoot& operator=(const ScratchRoot&) = delete;

    // Removes the scratch folders of test programs that ended without
    // removing theirs (killed on a timeout, or crashed): those whose mark
    // nobody holds; of a folder without a mark, when its process is gone or
    // its number now belongs to another program.
    static void RemoveOrphans(const std::filesystem::path& dir, const std::string& prefix)
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
        {
            std::string name = entry.path().filename().string();
            // A mark whose folder is gone (its owner was killed before it
            // made one) goes once nobody holds it.
            if (const std::size_t dot = name.rfind(".lock");
                dot != std::string::npos && dot + 5 == name.size() && dot > prefix.size() &&
                name.compare(0, prefix.size(), prefix) == 0 && !std::filesystem::exists(dir / name.substr(0, dot)))
            {
                xbase::RemoveIfLeftBehind((dir / name.substr(0, dot)).string(), [] { return false; });
                continue;
            }
            if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size() ||
                name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
                continue;
            // A folder whose owner holds its mark is in use, whatever
            // program the owner runs (the catalog's tests share these
            // folders); one without a mark goes when its process is gone or
            // runs another program.
            std::string pid = name.substr(prefix.size());
            xbase::RemoveIfLeftBehind(entry.path().string(), [&] { return !RunsOurs(pid); });
        }
    }

    // True while process pid runs this test program or the fuzzer, which
    // share the fuzz entries' folders.
    static bool RunsOurs(const std::string& pid)
    {
        auto comm = [](const std::string& who) {
            std::ifstream in("/proc/" + who + "/comm");
            std::string name;
            std::getline(in, name);
            return name;
        };
        std::string theirs = comm(pid);
        return !theirs.empty() && (theirs == comm("self") || theirs == kFuzzer);
    }

private:
    ScratchRoot()
        : owner_(::getpid()),
          path_(std::filesystem::temp_directory_path() / (kPrefix + std::to_string(owner_))),
          mark_(path_.string())
    {
        RemoveOrphans(path_.parent_path(), kPrefix);
        RemoveOrphans(win32::UserTempDir(), kFuzzPrefix);
    }

    ~ScratchRoot()
    {
        if (::getpid() != owner_)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        mark_.Release();
    }

    pid_t owner_;
    std::filesystem::path path_;
    xbase::FolderOwnerLock mark_; // held until the folder is gone
};

// An empty folder for the running test. The folders of tests that ran before
// it in this program are removed, so a run of every test in one process keeps
// one test's files at a time.
inline std::string ScratchDir()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    const auto& root = ScratchRoot::Path();
    std::error_code ignored;
    if (std::filesystem::is_directory(root, ignored))
        for (const auto& entry : std::filesystem::directory_iterator(root, ignored))
            if (entry.path().filename() != name)
                std::filesystem::remove_all(entry.path(), ignored);
    auto dir = root / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// A context that is ended when the test ends.
class Engine
{
public:
    Engine() { code4init(&code); }
    ~Engine() { code4initUndo(&code); }
    CODE4 code;
};

struct CommandResult
{
    int status = -1;
    std::string out;
};

// Runs a shell command and collects its standard output.
inline CommandResult RunCommand(const std::string& command)
{
    CommandResult run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    run.status = ::pclose(pipe);
    return run;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Kills a child process at once and waits for it; answers its wait status.
inline int KillAndWait(pid_t pid)
{
    ::kill(pid, SIGKILL);
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid ? status : -1;
}

// Builds a table's index again from a tag list, as the catalog repairs an
// index that cannot be opened: the table opened without its index and a
// new one created. True when it worked.
inline bool RebuildIndex(CODE4* code, const std::string& path, const TAG4INFO* tags)
{
    int autoOpen = code->autoOpen, safety = code->safety;
    code->autoOpen = 0;
    error4set(code, 0);
    DATA4* bare = d4open(code, path.c_str());
    code->autoOpen = autoOpen;
    if (!bare)
        return false;
    code->safety = 0;
    int built = i4create(bare, tags);
    code->safety = safety;
    d4close(bare);
    return built == r4success;
}

// Opens a table and repairs it the way the catalog does when the open
// fails: a header whose count disagrees with the file gets the count of
// the whole rows (the file is cut to them); an index that cannot be used
// is created again from the tag list. repairs names what was mended.
inline DATA4* OpenRepairing(CODE4* code, const std::string& path, const TAG4INFO* tags, std::string& repairs)
{
    bool headerFixed = false, indexFixed = false;
    for (;;)
    {
        error4set(code, 0);
        if (DATA4* data = d4open(code, path.c_str()))
            return data;
        int rc = error4code(code);
        if (rc == e4data && !headerFixed)
        {
            headerFixed = true;
            repairs += "header ";
            FILE4 file;
            error4set(code, 0);
            if (file4open(&file, code, (path + ".dbf").c_str()) != r4success)
                return nullptr;
            unsigned char head[32];
            if (file4read(&file, 0, head, 32) != 32)
                return nullptr;
            std::uint32_t headerLen = head[8] | head[9] << 8, recLen = head[10] | head[11] << 8;
            std::int64_t length = file4len(&file);
            std::uint32_t count = std::uint32_t((length - headerLen) / recLen);
            head[4] = count & 0xFF;
            head[5] = (count >> 8) & 0xFF;
            head[6] = (count >> 16) & 0xFF;
            head[7] = (count >> 24) & 0xFF;
            file4write(&file, 0, head, 32);
            file4lenSet(&file, std::int64_t(recLen) * count + headerLen);
            file4close(&file);
            continue;
        }
        if (rc == r4noOpen && !indexFixed)
        {
            indexFixed = true;
            repairs += "index ";
            if (!RebuildIndex(code, path, tags))
                return nullptr;
            continue;
        }
        return nullptr;
    }
}

// The rows of a table in a tag's order (the tag selected for the walk only).
inline std::vector<long> TagWalk(DATA4* data, const char* tag)
{
    d4tagSelect(data, d4tag(data, tag));
    std::vector<long> rows;
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
        rows.push_back(d4recNo(data));
    d4tagSelect(data, nullptr);
    return rows;
}

inline std::string Trim(const char* text)
{
    std::string s = text;
    auto end = s.find_last_not_of(' ');
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

} // namespace xbtest
