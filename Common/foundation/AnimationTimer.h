// Moves a value linearly from a start to an end value over a given time and
// reports the current value at a fixed interval, as a message to a window or
// through a callback. Window faders, on-screen messages and full-screen
// previews use it.
//
// It runs on the thread that starts it: a hidden message-only window takes
// the timer's ticks, and that thread must keep pumping messages. The elapsed
// time comes from the performance counter, not from counting ticks, so the
// last value delivered is always exactly the end value.
#pragma once

#include "Platform/windows/Window.h"

class CAnimationTimer
{
public:
    using Callback = void (*)(DWORD userData, double value);

    CAnimationTimer();
    ~CAnimationTimer();
    CAnimationTimer(const CAnimationTimer&) = delete;
    CAnimationTimer& operator=(const CAnimationTimer&) = delete;

    // Stops a running animation, then starts this one; 1 when it runs. 0 for
    // equal start and end values, a zero duration or interval, or when the
    // message window cannot be made. The target (may be null) receives
    // `message` with `firstParam` and the value cut to a whole number.
    BOOL Start(double duration, double interval, double startValue, double endValue, HWND target,
               UINT message = WM_USER, DWORD firstParam = 0);
    // Used when there is no target window.
    void SetCallback(Callback callback, DWORD userData);
    // 1 when it was running.
    BOOL Stop();
    BOOL IsRunning() const { return timerId != 0; }
    // While stopped, the end value of the last start (0 before any);
    // otherwise the value for the time elapsed, the end value once the
    // duration has passed.
    double GetValue() const;

    // The performance counter the stopwatch reads (null: the system's); tests
    // drive it beside the message clock.
    using CounterSource = LONGLONG (*)();
    static void SetCounterSourceForTests(CounterSource source);

private:
    static void TimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);
    void Tick();

    // The unnamed stopwatch: counter value at the start and its frequency.
    struct DeltaTimer
    {
        LONGLONG start = 0;
        float frequency = 1.0f;
        void Restart();
        float Seconds() const;
    };

    HWND messageWindow;
    HWND targetWindow;
    UINT message;
    DWORD firstParam;
    double duration;
    double interval;
    double startValue;
    double endValue;
    double difference;
    UINT_PTR timerId;
    DWORD userData;
    Callback callback;
    DeltaTimer stopwatch;
};
