// The application object for tests of the Options pages, made in a unit of
// its own: the shell's frame interface and the dialog's frame interface
// share a name, so the page tests do not include the shell's headers.
#pragma once

class CGlobalOptions;

namespace optionstest
{
// Makes the application object (no start-up run); DropTestApp ends it,
// which saves its application-wide group.
void MakeTestApp();
void DropTestApp();
// The application-wide group of the application object.
CGlobalOptions& TestAppGlobals();
} // namespace optionstest
