// Dialog templates as the tests write them in memory.
#pragma once

#include "Platform/windows/DialogItem.h"

namespace mfctest
{
inline constexpr auto Item = win::ShownDialogItem;
} // namespace mfctest
