// ThreadLib: the process-wide registry through which worker threads are
// started, named, prioritised, suspended, resumed and terminated by thread
// id, and through which registered threads exchange synchronous messages.
//
// Every thread started here runs inside ThreadLib::Thread, is created
// suspended (its routine starts at ResumeThread), and has a record with its
// state, an optional name, a wake-up semaphore and two queues: the threads
// waiting to send to it, and the threads whose message it has received and
// not yet answered. A sender blocks until the receiver replies, or until the
// receiver ends (Send then answers the sender's own id, the buffer
// unchanged).
//
// A routine that raises (a C++ exception, or a crash signal such as an
// access violation) while catchExceptions is set leaves one error event in
// the event log under the source "ThreadLib" with the text
// "ThreadLib::Thread Exception::" and the thread's name; the thread then ends
// normally with exit code 0 and the process goes on. A crash signal is
// caught by a per-thread jump frame around the routine: the routine's own
// frames are abandoned without running their destructors.
//
// On this platform a terminated thread cannot be stopped at once:
// TerminateThread removes its record and releases every thread waiting for
// it; the thread itself runs on until its routine returns or it next waits
// on a CSemaphore (where it ends). Its own ThreadLib calls fail meanwhile,
// message waits included, so that its routine can return. A thread that was
// suspended when it was terminated never runs again.
//
// The registry starts locked: every operation waits until ThreadLib::Init.
// Message operations need a record for the calling thread (Init gives one
// to the initialising thread; other threads call RegisterCurrentThread).
#pragma once

#include "Platform/win32/Types.h"

class CSemaphore;

// The message buffer a thread hands to the message operations. word0 is the
// sender's id while sending and the replier's id once answered. word1 and
// word2 take a pointer's size, so that word2 can carry the address of a
// larger payload.
struct ThreadMessage
{
    ThreadMessage();
    ThreadMessage(DWORD_PTR word1, DWORD_PTR word2);
    ThreadMessage(const ThreadMessage&) = delete;
    ThreadMessage& operator=(const ThreadMessage&) = delete;
    ~ThreadMessage();

    CSemaphore* ready; // count 0, maximum 1; closed and freed with the message
    DWORD word0;
    DWORD_PTR word1;
    DWORD_PTR word2;
};

using ThreadRoutine = unsigned (*)(void* userData);

namespace ThreadLib
{
// Thread states.
enum : LONG
{
    StateEnded = 0,
    StateCreated = 1,
    StateRunning = 2,
    StateSendBlocked = 3,
    StateReceiveBlocked = 4,
    StateReplyBlocked = 5,
};

// Sets up the registry and registers the calling thread; its id, or 0.
DWORD Init(DWORD bucketCount, LANGID languageId);
DWORD Init(LANGID languageId); // 1999 buckets
// Whether Init has run (and Shutdown has not): never waits.
BOOL IsInitialized();
// Ends the registry: threads that end afterwards leave their records alone.
int Shutdown();

// A suspended thread running routine(userData); its id, or 0.
DWORD CreateThread(ThreadRoutine routine, void* userData, BOOL catchExceptions = TRUE);
DWORD CreateThreadEx(ThreadRoutine routine, void* userData, DWORD stackKiB, BOOL catchExceptions = TRUE);
// Starts a thread still in state 1; false otherwise.
BOOL ResumeThread(DWORD id);
BOOL SuspendThread(DWORD id);
BOOL ResumeSuspendedThread(DWORD id);
BOOL TerminateThread(DWORD id);
BOOL IsThread(DWORD id);
BOOL SetThreadName(DWORD id, const WCHAR* name);
// The priority levels SetThreadPriority takes.
enum PriorityLevel : int
{
    PriorityLowest = 0,
    PriorityBelowNormal = 1,
    PriorityNormal = 2,
    PriorityAboveNormal = 3,
    PriorityHighest = 4,
};
// `level` is a PriorityLevel; FALSE for another value or no such thread.
BOOL SetThreadPriority(DWORD id, int level);
BOOL RegisterCurrentThread();
BOOL UnregisterCurrentThread();
int GetThreadCount();
// The record's state (see above), or -1 when the id is not registered.
LONG GetThreadState(DWORD id);

// Sends and waits for the reply: the replier's id, or the sender's own id
// when the target ended first; 0 on failure.
DWORD Send(DWORD targetId, ThreadMessage* message);
// As Send, giving up (0) after `milliseconds`.
DWORD SendTimeout(DWORD targetId, ThreadMessage* message, DWORD milliseconds);
// Waits for a message: the sender's id, or 0.
DWORD Receive(ThreadMessage* message);
DWORD ReceiveTimeout(ThreadMessage* message, DWORD milliseconds);
// Answers a received message (word0 becomes the caller's id).
BOOL Reply(DWORD senderId, ThreadMessage* message);
// Answers, from any registered thread, a message that receiverId received.
BOOL ReplyFor(DWORD senderId, DWORD receiverId, ThreadMessage* message);

// The entry point of every thread started through the registry.
unsigned Thread(void* record);

// The locale that threads started through the registry take (the language
// given to Init with the default sort order); 0 when none was given. Answers
// for the calling thread.
LCID GetThreadLocale();
} // namespace ThreadLib
