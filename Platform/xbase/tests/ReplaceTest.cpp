// Pack, zap, memo compression and column changes write the table aside and
// replace its files: a writer killed at any step leaves a table with every
// live row once and an index that agrees with the rows, and a second
// process appending with plain writes is seen in tag order once another
// connection rebuilds the index.
#include "TestSupport.h"

#include "Internal.h"

#include "Platform/xbase/Index4.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sys/wait.h>

namespace replace_test {

using namespace xbtest;

namespace
{

const FIELD4INFO kFields[] = {{"NAME", 'C', 16, 0, 0},
                              {"NOTE", 'M', 4, 0, 0},
                              {"ID", 'B', 8, 0, r4autoIncrement},
                              {nullptr, 0, 0, 0, 0}};
const TAG4INFO kTags[] = {{"ID_TAG", "ID", nullptr, r4unique, 0},
                          {"ID_ND_TAG", "ID", ".NOT. DELETED()", r4unique, 0},
                          {"NAME_TAG", "UPPER(NAME)", nullptr, 0, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

std::string NoteOf(long id) { return "note " + std::to_string(id) + std::string(std::size_t(id % 70), '.'); }

int Append(DATA4* data, long n)
{
    d4appendStart(data);
    d4blank(data);
    f4assign(d4field(data, "NAME"), ("row " + std::to_string(n)).c_str());
    f4memoAssign(d4field(data, "NOTE"), NoteOf(n).c_str());
    return d4append(data);
}

// A table of rows with IDs 1..rows, every third marked deleted.
std::string NewTable(const std::string& dir, long rows)
{
    std::filesystem::create_directories(dir);
    Engine engine;
    std::string path = dir + "/t";
    DATA4* data = d4create(&engine.code, path.c_str(), kFields, kTags);
    EXPECT_NE(data, nullptr) << error4text(&engine.code);
    for (long n = 1; n <= rows; ++n)
    {
        EXPECT_EQ(Append(data, n), r4success);
        if (n % 3 == 0)
        {
            d4delete(data);
            EXPECT_EQ(d4write(data, -1), r4success);
        }
    }
    return path;
}

struct Content
{
    std::map<long, int> times; // ID -> rows holding it
    std::set<long> live;
    bool memosWhole = true;
};

// Every row's ID, how often it occurs, and whether each memo is the one
// its row was given.
Content Read(DATA4* data)
{
    Content c;
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
    {
        long id = long(f4int64(d4field(data, "ID")));
        ++c.times[id];
        if (!d4deleted(data))
            c.live.insert(id);
        FIELD4* note = d4field(data, "NOTE");
        c.memosWhole = c.memosWhole && std::string(f4memoPtr(note), f4memoLen(note)) == NoteOf(id);
    }
    return c;
}

using Change = int (*)(DATA4*);
int Pack(DATA4* data) { return d4pack(data); }
int Zap(DATA4* data) { return d4zap(data, 5, 40); }
int CompressMemos(DATA4* data) { return d4memoCompress(data); }
int AddColumn(DATA4* data)
{
    const FIELD4INFO added[] = {{"EXTRA", 'C', 4, 0, 0}, {nullptr, 0, 0, 0, 0}};
    return d4addFields(data, added);
}

// Runs a change holding every row in a child process that kills itself at
// one step of the replacement ("" runs it whole); answers how it ended.
const char* killAt = "";
void KillAtStep(const char* step)
{
    if (std::string(step) == killAt)
        ::raise(SIGKILL);
}

int RunInChild(const std::string& path, Change change, const char* step)
{
    pid_t pid = ::fork();
    if (pid == 0)
    {
        killAt = step;
        xbase::replaceHook = KillAtStep;
        CODE4 code;
        code4init(&code);
        DATA4* data = d4open(&code, path.c_str());
        if (!data || d4lockAll(data) != r4success)
            ::_exit(10);
        if (change(data) != r4success)
            ::_exit(11);
        code4initUndo(&code);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

} // namespace

// Killed at each step of replacing the files, a change leaves the old
// table or the new one: every live row once, each memo its own, and an
// index that agrees with the rows; another connection that had the table
// open follows whichever it is.
TEST(AKilledReplacement, leavesTheOldTableOrTheNewOneWhole)
{
    struct Case
    {
        const char* what;
        Change change;
        bool removesLiveRows; // zap removes rows whether deleted or not
    } changes[] = {{"pack", Pack, false},
                   {"zap", Zap, true},
                   {"memo compression", CompressMemos, false},
                   {"column change", AddColumn, false}};
    const char* steps[] = {"aside", "listed", "data moved", "moved", ""};
    std::string dir = ScratchDir();
    int n = 0;
    for (const Case& c : changes)
        for (const char* step : steps)
        {
            SCOPED_TRACE(std::string(c.what) + " killed at \"" + step + "\"");
            std::string path = NewTable(dir + "/" + std::to_string(n++), 120);
            Engine watcher;
            DATA4* other = d4open(&watcher.code, path.c_str());
            ASSERT_NE(other, nullptr);
            Content before = Read(other);
            int status = RunInChild(path, c.change, step);
            if (*step)
            {
                ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            }
            else
            {
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            }

            Engine engine;
            DATA4* data = d4open(&engine.code, path.c_str());
            ASSERT_NE(data, nullptr) << error4text(&engine.code);
            EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
            Content after = Read(data);
            for (auto [id, times] : after.times)
                EXPECT_EQ(times, 1) << "ID " << id << " is held by more than one row";
            EXPECT_TRUE(after.memosWhole);
            if (!c.removesLiveRows)
                EXPECT_EQ(after.live, before.live);
            else
                EXPECT_TRUE(after.live == before.live || after.live.size() + 24 == before.live.size())
                    << after.live.size() << " of " << before.live.size();
            // The connection that was open all along sees the same rows.
            Content followed = Read(other);
            EXPECT_EQ(followed.times, after.times);
            EXPECT_TRUE(followed.memosWhole);
            EXPECT_EQ(d4check(other), r4success) << error4text(&watcher.code);
            EXPECT_FALSE(std::filesystem::exists(dir + "/" + std::to_string(n - 1) + "/t.~replace"));
        }
}

// A writer adds rows, marks some deleted, packs and compresses its memos,
// and reports each row added once the engine answered and each delete mark
// before it writes it; it is killed after a random number of steps of its
// replacements. After each kill the table opens with every reported row
// exactly once, and every row added and not marked deleted among the rows.
TEST(AKilledWriter, packingAndCompressingLeavesEveryReportedRowOnce)
{
    std::mt19937 random(20261218);
    std::string dir = ScratchDir();
    for (int trial = 0; trial < 16; ++trial)
    {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::string path = NewTable(dir + "/" + std::to_string(trial), 300);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            ::close(fds[0]);
            static int out;
            out = fds[1];
            // Steps are reported as 0; changes as +ID (added) or -ID (deleted).
            xbase::replaceHook = [](const char*) {
                long zero = 0;
                if (::write(out, &zero, sizeof zero) != sizeof zero)
                    ::_exit(13);
            };
            CODE4 code;
            code4init(&code);
            DATA4* data = d4open(&code, path.c_str());
            if (!data)
                ::_exit(10);
            std::mt19937 childRandom{unsigned(trial)};
            for (long round = 0;; ++round)
            {
                for (int i = 0; i < 20; ++i)
                {
                    if (Append(data, long(d4autoIncrementNext(data))) != r4success)
                        ::_exit(11);
                    long id = long(f4int64(d4field(data, "ID")));
                    if (::write(out, &id, sizeof id) != sizeof id)
                        ::_exit(13);
                }
                for (int i = 0; i < 5; ++i)
                {
                    long row = long(childRandom() % unsigned(d4recCount(data))) + 1;
                    d4go(data, row);
                    long id = long(f4int64(d4field(data, "ID")));
                    // Reported before the delete mark is written: a kill
                    // between the two must not count a deleted row as lost.
                    long gone = -id;
                    if (::write(out, &gone, sizeof gone) != sizeof gone)
                        ::_exit(13);
                    d4delete(data);
                    if (d4write(data, row) != r4success)
                        ::_exit(12);
                }
                if (d4lockAll(data) != r4success || (round % 2 ? d4memoCompress(data) : d4pack(data)) != r4success ||
                    d4unlock(data) != r4success)
                    ::_exit(12);
            }
        }
        ::close(fds[1]);
        int steps = int(random() % 12) + 1;
        std::set<long> added, deleted;
        for (long i = 1; i <= 300; ++i)
            (i % 3 ? added : deleted).insert(i);
        auto readReports = [&](bool all) {
            long report;
            while (::read(fds[0], &report, sizeof report) == sizeof report)
            {
                if (report > 0)
                    added.insert(report);
                else if (report < 0)
                    deleted.insert(-report);
                else if (!all && --steps <= 0)
                    return;
            }
        };
        readReports(false);
        int status = KillAndWait(pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own with " << WEXITSTATUS(status);
        readReports(true);
        ::close(fds[0]);

        // A row written before its header count (the kill came during an
        // append after the last step counted) or an index left in the
        // middle of a row's change is mended as the catalog mends it.
        Engine engine;
        std::string repairs;
        DATA4* data = OpenRepairing(&engine.code, path, kTags, repairs);
        ASSERT_NE(data, nullptr) << error4text(&engine.code) << " after repairs: " << repairs;
        EXPECT_EQ(d4check(data), r4success) << error4text(&engine.code);
        Content c = Read(data);
        EXPECT_TRUE(c.memosWhole);
        for (auto [id, times] : c.times)
            EXPECT_EQ(times, 1) << "ID " << id << " twice";
        for (long id : added)
            EXPECT_TRUE(deleted.count(id) || c.live.count(id) == 1) << "row " << id << " was reported and is missing";
    }
}

// A second process appends rows with plain writes (no engine: the rows,
// the end marker and the header count); the index does not know them.
// After another connection rebuilds the index, the first connection finds
// the new rows in tag order.
TEST(RowsAppendedWithPlainWrites, areSeenInTagOrderAfterAnotherConnectionReindexes)
{
    std::string path = NewTable(ScratchDir() + "/plain", 30);
    Engine first;
    DATA4* data = d4open(&first.code, path.c_str());
    ASSERT_NE(data, nullptr);
    d4tagSelect(data, d4tag(data, "NAME_TAG"));
    ASSERT_EQ(d4top(data), r4success);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        // Row layout: deleted mark, NAME (16), NOTE (4), ID (8).
        std::string dbf = path + ".dbf";
        FILE* f = std::fopen(dbf.c_str(), "r+b");
        if (!f)
            ::_exit(10);
        unsigned char head[12];
        if (std::fread(head, 1, 12, f) != 12)
            ::_exit(11);
        std::uint32_t count = head[4] | head[5] << 8 | head[6] << 16 | std::uint32_t(head[7]) << 24;
        unsigned headerLen = head[8] | head[9] << 8, recLen = head[10] | head[11] << 8;
        for (int i = 0; i < 3; ++i)
        {
            std::string row(recLen, '\0');
            row[0] = ' ';
            std::string name = "a plain " + std::to_string(i);
            name.resize(16, ' ');
            row.replace(1, 16, name);
            double id = 1000 + i;
            std::memcpy(&row[21], &id, 8);
            std::fseek(f, long(headerLen + (count + std::uint32_t(i)) * recLen), SEEK_SET);
            std::fwrite(row.data(), 1, row.size(), f);
        }
        std::fputc(0x1A, f);
        count += 3;
        unsigned char bytes[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                  static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
        std::fseek(f, 4, SEEK_SET);
        std::fwrite(bytes, 1, 4, f);
        ::_exit(std::fclose(f) == 0 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    Engine second;
    DATA4* other = d4open(&second.code, path.c_str());
    ASSERT_NE(other, nullptr) << error4text(&second.code);
    ASSERT_EQ(d4reindex(other), r4success) << error4text(&second.code);

    std::vector<std::string> names;
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
        names.push_back(Trim(f4str(d4field(data, "NAME"))));
    ASSERT_EQ(names.size(), 33u);
    EXPECT_EQ(names[0], "a plain 0");
    EXPECT_EQ(names[1], "a plain 1");
    EXPECT_EQ(names[2], "a plain 2");
    EXPECT_TRUE(std::is_sorted(names.begin() + 3, names.end())) << "the rest in the order of their names";
    EXPECT_EQ(d4seek(data, "A PLAIN 1"), r4success);
    EXPECT_EQ(d4recNo(data), 32);
    EXPECT_EQ(d4check(data), r4success) << error4text(&first.code);
}

} // namespace replace_test
