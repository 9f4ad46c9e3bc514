// The registry's cost per call: writes (each its own transaction, and a
// group of fifty in one), reads, and the time from a write to the wake-up of
// a change request on the key; beside them the plain SQLite upsert of the
// same row with the registry's journal settings (write-ahead log, normal
// synchronisation), and eight programs writing a thousand values each at
// once. Prints the ratio of a registry write to the plain upsert at the end.
#include "bench/RatioReporter.h"

#include "Platform/win32/Registry.h"
#include "Platform/win32/Sync.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
// A registry of its own in a fresh folder for the whole program.
HKEY BenchKey()
{
    static HKEY key = [] {
        static char folder[] = "/tmp/lumio-bench-reg-XXXXXX";
        if (::mkdtemp(folder))
        {
            ::setenv("LUMIO_REGISTRY_DIR", folder, 1);
            std::atexit([] {
                win32::CloseRegistryHives();
                std::system((std::string("rm -rf '") + folder + "'").c_str());
            });
        }
        win32::CloseRegistryHives();
        HKEY k = nullptr;
        RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\Bench", &k);
        return k;
    }();
    return key;
}

void SetDword(benchmark::State& state)
{
    HKEY key = BenchKey();
    DWORD v = 0;
    for (auto _ : state)
    {
        ++v;
        if (RegSetValueExW(key, u"Counter", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) != ERROR_SUCCESS)
            state.SkipWithError("write failed");
    }
}
// Five repetitions each, the median kept: on a busy machine a single run
// of either can meet a slow flush of the log.
BENCHMARK(SetDword)->Repetitions(5)->ReportAggregatesOnly(true);

// Fifty values written in one group, counted per value.
void SetDwordInGroupsOfFifty(benchmark::State& state)
{
    HKEY key = BenchKey();
    constexpr int kGroup = 50;
    std::vector<std::u16string> names;
    for (int i = 0; i < kGroup; ++i)
        names.push_back(u"Option" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26));
    DWORD v = 0;
    for (auto _ : state)
    {
        win32::RegistryWriteGroup group(key);
        for (const auto& name : names)
        {
            ++v;
            RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
        }
        if (group.Commit() != ERROR_SUCCESS)
            state.SkipWithError("group failed");
    }
    state.SetItemsProcessed(state.iterations() * kGroup);
}
BENCHMARK(SetDwordInGroupsOfFifty);

// The peer: the same upsert on a table of the same shape in a database of
// its own, each in its own transaction, with the registry's journal settings.
void PlainSqliteUpsert(benchmark::State& state)
{
    BenchKey(); // the folder
    const std::string file = std::string(std::getenv("LUMIO_REGISTRY_DIR")) + "/plain.db";
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE IF NOT EXISTS vals(id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL, "
                     "name TEXT NOT NULL, fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, shown TEXT);"
                     "CREATE UNIQUE INDEX IF NOT EXISTS vals_by_name ON vals(key, fold);",
                     nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "INSERT INTO vals(key, name, fold, type, data, shown) VALUES(?1, ?2, ?3, ?4, ?5, ?6) "
                           "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data, "
                           "shown = excluded.shown",
                           -1, &upsert, nullptr) != SQLITE_OK)
    {
        state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_close(db);
        return;
    }
    DWORD v = 0;
    for (auto _ : state)
    {
        ++v;
        const std::string shown = std::to_string(v);
        sqlite3_bind_int64(upsert, 1, 6);
        sqlite3_bind_text(upsert, 2, "Counter", -1, SQLITE_STATIC);
        sqlite3_bind_text(upsert, 3, "COUNTER", -1, SQLITE_STATIC);
        sqlite3_bind_int64(upsert, 4, REG_DWORD);
        sqlite3_bind_blob(upsert, 5, &v, 4, SQLITE_STATIC);
        sqlite3_bind_text(upsert, 6, shown.c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(upsert) != SQLITE_DONE)
            state.SkipWithError("upsert failed");
        sqlite3_reset(upsert);
    }
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(PlainSqliteUpsert)->Repetitions(5)->ReportAggregatesOnly(true);

// Eight programs write a thousand values each into one hive at once; every
// value must land and no write may answer busy. Each program is this one,
// started with "--write-values <prefix> <count>".
constexpr const char16_t* kProgramsKey = u"Software\\Vor Systems\\Lumio\\120\\Bench\\Programs";

std::u16string ValueName(const std::string& prefix, DWORD i)
{
    const std::string name = prefix + "-" + std::to_string(i);
    return std::u16string(name.begin(), name.end());
}

// The writing program: 0 when every write succeeded.
int WriteValues(const std::string& prefix, DWORD count)
{
    HKEY key = nullptr;
    if (RegCreateKeyW(HKEY_CURRENT_USER, kProgramsKey, &key) != ERROR_SUCCESS)
        return 1;
    int failed = 0;
    for (DWORD i = 0; i < count; ++i)
        if (LONG r = RegSetValueExW(key, ValueName(prefix, i).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i),
                                    4);
            r != ERROR_SUCCESS)
        {
            std::fprintf(stderr, "%s: write %u answered %ld\n", prefix.c_str(), i, long(r));
            ++failed;
        }
    RegCloseKey(key);
    return failed ? 1 : 0;
}

void EightProgramsWritingAThousandValuesEach(benchmark::State& state)
{
    BenchKey();
    constexpr int kPrograms = 8;
    constexpr DWORD kValues = 1000;
    int run = 0;
    for (auto _ : state)
    {
        ++run;
        std::vector<pid_t> children;
        for (int p = 0; p < kPrograms; ++p)
        {
            std::string prefix = std::to_string(run) + "-" + std::to_string(p);
            std::string count = std::to_string(kValues);
            char self[] = "/proc/self/exe";
            char option[] = "--write-values";
            char* argv[] = {self, option, prefix.data(), count.data(), nullptr};
            pid_t child = -1;
            if (::posix_spawn(&child, self, nullptr, nullptr, argv, environ) == 0)
                children.push_back(child);
        }
        int failures = kPrograms - int(children.size());
        for (pid_t child : children)
        {
            int status = 0;
            ::waitpid(child, &status, 0);
            failures += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        HKEY key = nullptr;
        RegOpenKeyExW(HKEY_CURRENT_USER, kProgramsKey, 0, KEY_READ, &key);
        int missing = 0;
        for (int p = 0; p < kPrograms; ++p)
            for (DWORD i = 0; i < kValues; ++i)
            {
                DWORD v = 0, size = 4;
                const std::u16string name = ValueName(std::to_string(run) + "-" + std::to_string(p), i);
                missing += RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size) !=
                               ERROR_SUCCESS ||
                           v != i;
            }
        RegCloseKey(key);
        state.counters["failed_programs"] = failures;
        state.counters["missing_values"] = missing;
        if (failures || missing)
            state.SkipWithError("a program failed a write or a value is missing");
    }
    state.SetItemsProcessed(state.iterations() * kPrograms * kValues);
}
BENCHMARK(EightProgramsWritingAThousandValuesEach)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void QueryDword(benchmark::State& state)
{
    HKEY key = BenchKey();
    DWORD v = 7;
    RegSetValueExW(key, u"Read", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
    for (auto _ : state)
    {
        DWORD size = 4;
        if (RegQueryValueExW(key, u"Read", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size) != ERROR_SUCCESS)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(QueryDword);

void OpenDeepKey(benchmark::State& state)
{
    HKEY made = nullptr;
    RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\A\\B\\C\\D", &made);
    RegCloseKey(made);
    BenchKey();
    for (auto _ : state)
    {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vor Systems\\Lumio\\120\\A\\B\\C\\D", 0, KEY_READ, &k) !=
            ERROR_SUCCESS)
            state.SkipWithError("open failed");
        RegCloseKey(k);
    }
}
BENCHMARK(OpenDeepKey);

// From the write to the signal of a request made on the key beforehand.
void WriteToWakeUp(benchmark::State& state)
{
    HKEY key = BenchKey();
    HANDLE ev = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    DWORD v = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        RegNotifyChangeKeyValue(key, TRUE, REG_NOTIFY_CHANGE_LAST_SET, ev, TRUE);
        state.ResumeTiming();
        ++v;
        RegSetValueExW(key, u"Wake", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
        if (WaitForSingleObject(ev, 10000) != WAIT_OBJECT_0)
            state.SkipWithError("no wake-up");
    }
    CloseHandle(ev);
}
BENCHMARK(WriteToWakeUp)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--write-values")
        return WriteValues(argv[2], DWORD(std::atoi(argv[3])));
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double plain = reporter.Time("PlainSqliteUpsert");
    if (plain > 0)
        for (const char* ours : {"SetDword", "SetDwordInGroupsOfFifty"})
            if (const double t = reporter.Time(ours); t > 0)
            {
                // A group's time is per fifty values.
                const double each = std::string(ours) == "SetDwordInGroupsOfFifty" ? t / 50 : t;
                std::printf("ratio %-24s / PlainSqliteUpsert = %.2f (target at most 2)\n", ours, each / plain);
            }
    benchmark::Shutdown();
    return 0;
}
