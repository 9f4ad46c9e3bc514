// The prompts that ask what to do with a new medium: dialog 140 for a device
// or removable drive, 145 for a disc; modeless, on top, one per reaction.
#pragma once

#include "Platform/win32/Types.h"

#include <vector>

class DeviceInstance;
class CNotifyWnd;

struct PromptRecord
{
    DeviceInstance* thing = nullptr;
    DWORD choice = 3;     // starts at "do nothing"
    bool save = false;    // remember the choice
    bool disc = false;
    CNotifyWnd* tray = nullptr;
};

enum PromptControl : int
{
    IDC_PROMPT_SAVE = 1012,
    IDC_PROMPT_NAME = 1017,
    IDC_PROMPT_IMPORT = 1028,
    IDC_PROMPT_NOTHING = 1029,
    IDC_PROMPT_ICON = 1031,
    IDC_PROMPT_SHELF = 1034,
    IDC_PROMPT_VIEW = 1037,
    IDC_PROMPT_BROWSE = 1039,
};

// Opens the prompt; its window, or null when it could not be made.
HWND OpenPrompt(const PromptRecord& record);
// Closes every open prompt of the thing.
void ClosePromptsOf(DeviceInstance* thing);
void CloseAllPrompts();
// The open prompts, in order of opening.
std::vector<HWND> GetOpenPrompts();
// The record of an open prompt; null for another window.
const PromptRecord* GetPromptRecord(HWND prompt);
