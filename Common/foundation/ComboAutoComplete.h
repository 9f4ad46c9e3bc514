// Path completion for the edit box of a combo box.
#pragma once

#include "Platform/windows/AutoComplete.h"

#ifndef CBEM_GETEDITCONTROL
#define CBEM_GETEDITCONTROL (WM_USER + 7)
#endif

// Turns on path completion (SHAutoComplete, with `flags`) in the combo box's
// edit box; false when the box has none or completion cannot be set.
bool EnableAutoComplete(HWND combo, DWORD flags);
