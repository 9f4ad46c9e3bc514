// What happens with a new medium: nothing, a prompt, or a start of the main
// program with a switch that tells it what to do; and the start itself,
// through the App Paths registrations of HKLM.
#pragma once

#include "Platform/win32/Types.h"

#include <cstdint>
#include <functional>
#include <string>

class DeviceInstance;
class CNotifyWnd;
struct PromptRecord;

// Called by the device manager (through the tray window) for a medium that
// became available. With `debounce`, a reaction less than 5 s after the last
// one that carried it does nothing.
void OnNewMedia(DeviceInstance* thing, bool debounce, bool disc, CNotifyWnd* tray);
// A prompt's OK.
void ApplyPromptChoice(const PromptRecord& record);
// Builds the argument of the action and starts the main program; other
// codes do nothing.
void LaunchForAction(DWORD action, DeviceInstance* thing);
// Finds the main program in App Paths and starts it with the argument (may
// be null); without one, says so (text 118) and answers false.
bool LaunchMainProgram(LPCWSTR argument);

// The App Paths entry to start: names beginning "Lumio" (any case), those
// holding "pe." never, "lumioplus" before "plus." before the rest, then the
// highest file version (the first found among equals). Lower-cased; "" when
// none.
std::u16string ChooseMainProgramEntry();
// The argument for an action and a launch id; a root is quoted so that
// blanks in it keep it one argument.
std::u16string ArgumentForAction(DWORD action, const std::u16string& launchId);

// The reaction's clock in milliseconds (tests set their own); null restores
// the steady clock. Returns the previous one.
using ReactionClock = std::function<int64_t()>;
ReactionClock SetReactionClock(ReactionClock clock);
// Forgets the last reaction (tests).
void ResetReactionStamp();
