#include "Common/foundation/Timing.h"

#include "Platform/win32/Format.h"
#include "Platform/win32/Time.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

namespace
{
std::atomic<TraceSink> g_traceSink{nullptr};
std::atomic<ElapsedTimeDisplay> g_display{nullptr};
std::atomic<DWORD> g_elapsedStart{0};

constexpr std::size_t kReportChars = 512;
constexpr std::size_t kTraceChars = 4096;

// The trace: discarded unless a test watches.
void Trace(const WCHAR* line)
{
    if (TraceSink sink = g_traceSink.load())
        sink(line);
}

bool TraceErrorV(DWORD code, const WCHAR* format, va_list args)
{
    std::u16string line = format ? win32::FormatV(format, args) : std::u16string();
    const std::u16string text = win32::SystemErrorText(code);
    if (text.empty())
        return false;
    line += u" : ";
    line += text;
    if (line.size() >= kTraceChars)
        line.resize(kTraceChars - 1);
    Trace(line.c_str());
    return true;
}
} // namespace

// ---- DeltaTimer ---------------------------------------------------------------------

LONGLONG DeltaTimer::Now()
{
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return now.QuadPart;
}

DeltaTimer::DeltaTimer(const WCHAR* timerName) : name(nullptr), start(0), lapStart(0), frequency(1.0f)
{
    if (timerName)
    {
        std::size_t n = 0;
        while (timerName[n])
            ++n;
        name = new WCHAR[n + 1];
        std::memcpy(name, timerName, (n + 1) * sizeof(WCHAR));
    }
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    frequency = static_cast<float>(f.QuadPart);
    start = lapStart = Now();
}

DeltaTimer::~DeltaTimer()
{
    if (name)
        Report(nullptr, FALSE, FALSE);
    delete[] name;
}

void DeltaTimer::Restart() { start = lapStart = Now(); }
void DeltaTimer::StartLap() { lapStart = Now(); }

float DeltaTimer::SecondsBetween(LONGLONG from, LONGLONG to, float counterFrequency)
{
    return static_cast<float>(to - from) / counterFrequency;
}

int DeltaTimer::ToMilliseconds(float seconds) { return static_cast<int>(seconds * 1000.0f + 0.5f); }

float DeltaTimer::TotalSeconds() const { return SecondsBetween(start, Now(), frequency); }
float DeltaTimer::LapSeconds() const { return SecondsBetween(lapStart, Now(), frequency); }
int DeltaTimer::TotalMilliseconds() const { return ToMilliseconds(TotalSeconds()); }
int DeltaTimer::LapMilliseconds() const { return ToMilliseconds(LapSeconds()); }

void DeltaTimer::Report(const WCHAR* label, BOOL withLap, BOOL resetLap)
{
    const WCHAR* shown = name ? name : u"DeltaTimer";
    const int total = TotalMilliseconds();
    std::u16string line;
    if (withLap)
    {
        const int lap = LapMilliseconds();
        line = label ? win32::Format(u"%s (%s): %5d ms (%5d ms)\n", shown, label, total, lap)
                     : win32::Format(u"%s: %5d ms (%5d ms)\n", shown, total, lap);
    }
    else
        line = label ? win32::Format(u"%s (%s): %5d ms\n", shown, label, total) : win32::Format(u"%s: %5d ms\n", shown, total);
    if (line.size() >= kReportChars)
        line.resize(kReportChars - 1);
    if (resetLap)
        lapStart = Now();
    Trace(line.c_str());
}

// ---- trace scopes ----------------------------------------------------------------------

TraceScope::TraceScope(const WCHAR* name, BOOL timed) : name(name ? name : u""), timed(timed) {}

TraceScope::~TraceScope()
{
    // Nobody watches: nothing to format (a scope closes once per catalog call).
    if (!g_traceSink.load())
        return;
    Trace(timed ? win32::Format(u"%s: %d ms", name.c_str(), timer.TotalMilliseconds()).c_str() : name.c_str());
}

// ---- elapsed time and trace routines ------------------------------------------------

void StartElapsedTime() { g_elapsedStart = ::GetTickCount(); }

void ShowElapsedTime()
{
    const DWORD elapsed = ::GetTickCount() - g_elapsedStart.load();
    const std::u16string text = win32::Format(u"%ld ms", static_cast<LONG>(elapsed));
    if (ElapsedTimeDisplay display = g_display.load())
        display(text.c_str(), u"Elapsed Time");
    else
        Trace(text.c_str());
}

ElapsedTimeDisplay SetElapsedTimeDisplay(ElapsedTimeDisplay display) { return g_display.exchange(display); }

TraceSink SetTraceSinkForTests(TraceSink sink) { return g_traceSink.exchange(sink); }

bool TraceWatched() { return g_traceSink.load() != nullptr; }

void DebugTrace(const WCHAR* format, ...)
{
    if (!format)
        return;
    WCHAR buffer[kTraceChars];
    va_list args;
    va_start(args, format);
    const int n = vswprintf_s(buffer, kTraceChars, format, args);
    va_end(args);
    if (n >= 0)
        Trace(buffer);
}

void DebugPrintf(const char* sourceFile, int line, const WCHAR* format, ...)
{
    const std::u16string head = win32::Format(u"[dbg_printf(%S:%d)]: ", sourceFile ? sourceFile : "", line);
    WCHAR buffer[kTraceChars];
    int n = -1;
    if (format && head.size() < kTraceChars)
    {
        va_list args;
        va_start(args, format);
        n = vswprintf_s(buffer, kTraceChars - head.size(), format, args);
        va_end(args);
    }
    std::u16string text = head;
    if (n < 0)
        text = win32::Format(u"[dbg_printf(%S:%d)]: *** vsprintf error ***", sourceFile ? sourceFile : "", line);
    else
        text += buffer;
    Trace(text.c_str());
}

bool TraceError(DWORD errorCode, const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool result = TraceErrorV(errorCode, format, args);
    va_end(args);
    return result;
}

bool TraceLastError(const WCHAR* format, ...)
{
    const DWORD code = ::GetLastError();
    va_list args;
    va_start(args, format);
    const bool result = TraceErrorV(code, format, args);
    va_end(args);
    return result;
}
