// Printing reached from the program: the browser's and the viewer's print
// commands and the command line's "/p" and "/p!" open the print dialog of
// their launch kind. Called once at start-up, before the first window.
#pragma once

namespace print
{
void InstallPrintDialogs();
} // namespace print
