// The browse mode's check of a folder for new files and the listing
// comparison behind it (CompareFolderListing), which the catalog commands
// and View > Check for New Files (2398, CBrowserFrame::CheckForNewFiles)
// share.
//
// User-interface thread only: the folder is listed synchronously on it.
#pragma once

#include "Common/items/DirRefTable.h"

// The entries of `folder` on disk against those known: added (on disk, not
// known) and removed (known, gone), by full path with letter case counting
// (two names that differ only in case are two files here). With
// removedOnly, only known entries directly inside the folder take part and
// nothing is added. False, nothing reported, when the folder cannot be
// listed.
bool CompareFolderListing(const DirEntryRefCountPtr& folder, const CDirRefTable& known, CDirRefTable& added,
                          CDirRefTable& removed, bool removedOnly);

// Whether entries that appeared may take the selection: none is an XMP
// sidecar or a folder named as the kept-originals or developed folders
// (letter case aside).
bool NewEntriesMayTakeSelection(const CDirRefTable& added);

