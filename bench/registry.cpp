// The registry's cost per call: writes (each its own transaction), reads, and
// the time from a write to the wake-up of a change request on the key.
#include "Platform/win32/Registry.h"
#include "Platform/win32/Sync.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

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
BENCHMARK(SetDword);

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

BENCHMARK_MAIN();
