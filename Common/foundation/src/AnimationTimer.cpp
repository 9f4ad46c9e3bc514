#include "Common/foundation/AnimationTimer.h"

#include "Platform/win32/Time.h"

#include <atomic>

namespace
{
std::atomic<CAnimationTimer::CounterSource> g_counter{nullptr};

LONGLONG CounterNow()
{
    if (auto source = g_counter.load())
        return source();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

constexpr UINT_PTR kTimerId = 1;
const WCHAR kMessageClass[] = u"Message";

// The hidden window's class: the system's "Message" class where there is
// one, otherwise a plain one of that name.
bool EnsureMessageClass()
{
    WNDCLASSW wc{};
    if (GetClassInfoW(nullptr, kMessageClass, &wc))
        return true;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kMessageClass;
    return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}
} // namespace

void CAnimationTimer::SetCounterSourceForTests(CounterSource source) { g_counter.store(source); }

void CAnimationTimer::DeltaTimer::Restart()
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    frequency = static_cast<float>(f.QuadPart);
    start = CounterNow();
}

float CAnimationTimer::DeltaTimer::Seconds() const
{
    return static_cast<float>(CounterNow() - start) / frequency;
}

CAnimationTimer::CAnimationTimer()
    : messageWindow(nullptr), targetWindow(nullptr), message(WM_USER), firstParam(0), duration(0), interval(0),
      startValue(0), endValue(0), difference(0), timerId(0), userData(0), callback(nullptr)
{
    stopwatch.Restart();
}

CAnimationTimer::~CAnimationTimer() { Stop(); }

BOOL CAnimationTimer::Start(double newDuration, double newInterval, double newStart, double newEnd, HWND target,
                            UINT newMessage, DWORD newFirstParam)
{
    Stop();
    if (newStart == newEnd || newDuration == 0.0 || newInterval == 0.0)
        return FALSE;
    if (!EnsureMessageClass())
        return FALSE;
    messageWindow = CreateWindowExW(0, kMessageClass, u"Timer", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                    nullptr);
    if (!messageWindow)
        return FALSE;
    SetWindowLongPtrW(messageWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    duration = newDuration;
    interval = newInterval;
    startValue = newStart;
    endValue = newEnd;
    difference = newEnd - newStart;
    targetWindow = target;
    message = newMessage;
    firstParam = newFirstParam;
    timerId = SetTimer(messageWindow, kTimerId, static_cast<UINT>(interval * 1000.0), &CAnimationTimer::TimerProc);
    if (!timerId)
    {
        DestroyWindow(messageWindow);
        messageWindow = nullptr;
        return FALSE;
    }
    stopwatch.Restart();
    return TRUE;
}

void CAnimationTimer::SetCallback(Callback newCallback, DWORD newUserData)
{
    callback = newCallback;
    userData = newUserData;
}

BOOL CAnimationTimer::Stop()
{
    if (!timerId)
        return FALSE;
    KillTimer(messageWindow, timerId);
    timerId = 0;
    SetWindowLongPtrW(messageWindow, GWLP_USERDATA, 0);
    DestroyWindow(messageWindow);
    messageWindow = nullptr;
    return TRUE;
}

double CAnimationTimer::GetValue() const
{
    if (!IsRunning())
        return endValue;
    const double elapsed = stopwatch.Seconds();
    if (elapsed > duration)
        return startValue + duration * difference / duration;
    return startValue + elapsed * difference / duration;
}

void CAnimationTimer::TimerProc(HWND hwnd, UINT, UINT_PTR, DWORD)
{
    auto* self = reinterpret_cast<CAnimationTimer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self)
        self->Tick();
}

void CAnimationTimer::Tick()
{
    if (stopwatch.Seconds() >= duration)
        Stop(); // this tick delivers the end value
    const double value = GetValue();
    if (targetWindow)
        SendMessageW(targetWindow, message, firstParam, static_cast<LPARAM>(static_cast<LONG>(value)));
    else if (callback)
        callback(userData, value);
}
