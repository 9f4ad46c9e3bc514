// Command lines as one string, the way the programs' own parsing sees them.
//
// Splitting follows the Windows rules (CommandLineToArgvW): blanks separate
// arguments outside double quotes; 2n backslashes before a quote give n
// backslashes and the quote opens or closes a quoted run, 2n + 1 give n
// backslashes and a literal quote; a pair of quotes inside a quoted run is
// one literal quote; other backslashes are kept as they are.
//
// Programs start with an argument vector; BuildCommandLine joins it into the
// one string their start-up code parses: an argument that is one of the
// program's switches (case-insensitive; a switch written with a final ':'
// takes its value after it, "/detect:/media/card/") stays as it is, quoted
// only when it holds a blank; anything else is a path, made absolute against
// the current folder and always quoted.
//
//     const char16_t* switches[] = {u"/si", u"/detect:", u"/createshelfdisc:"};
//     std::u16string line = win32::BuildCommandLine({"/si", "a.jpg"}, switches);
//     // /si "/home/me/a.jpg"
#pragma once

#include "Platform/win32/Types.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace win32
{
std::vector<std::u16string> SplitCommandLine(std::u16string_view line);
// The argument as the splitting reads it back: quoted when `always` or when
// it is empty or holds a blank or a quote.
std::u16string QuoteArgument(std::u16string_view argument, bool always = false);
std::u16string BuildCommandLine(const std::vector<std::string>& arguments, std::span<const char16_t* const> switches);
} // namespace win32

