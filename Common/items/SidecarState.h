// What an item's companion files hold, asked before a change that would
// replace it: the batch develop warns before a preset goes over develop
// settings a file already has.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"

enum SidecarStateKind : int
{
    kSidecarDevelopSettings = 0, // develop settings of the file's own
};

// Whether the item's own store holds state of that kind: for develop
// settings, a file the encoders do not write (a camera raw above all) whose
// settings its XMP companion or its own metadata keep. False for an empty
// handle, a folder or an unknown kind.
bool QuerySidecarState(const DirEntryRefCountPtr& entry, int kind);
// The same for the companion of the item's kept original: a picture the
// encoders write keeps its develop settings there.
bool QuerySidecarStateEx(const DirEntryRefCountPtr& entry, int kind);
