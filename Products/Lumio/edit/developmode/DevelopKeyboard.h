// Develop mode's keyboard: one thread keyboard hook (WH_KEYBOARD) on the
// user-interface thread serves every live develop page. The first page
// installs it, the last one removes it; the hook offers each key to the
// pages in order and swallows it when one handles it (CDevelopPage::HandleKey).
//
// User-interface thread only.
#pragma once

#include "Platform/win32/Types.h"

class CDevelopPage;

void RegisterDevelopPage(CDevelopPage* page);
void UnregisterDevelopPage(CDevelopPage* page);
// Whether the hook is installed, and how many pages it serves (tests).
bool IsDevelopKeyboardHookInstalled();
int GetDevelopPageCount();
