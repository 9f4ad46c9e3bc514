// The missing-file handler: what happens when a frame meets a catalogued
// file that is not where the catalog says. Nothing (the file is there, or it
// lives in an archive or on an offline disc, whose members the catalog
// keeps), a message, a request to insert the removable medium it is on, or,
// when the user agrees, its removal from the catalog.
//
// User-interface thread only: it shows modal message boxes.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/windows/Window.h"

enum OrphanResult
{
    kOrphanNothingToDo = 0,  // reachable, or no parent folder
    kOrphanRemoved = 1,      // removed from the catalog
    kOrphanToldUser = 2,     // told, declined, or nothing could be done
    kOrphanMediaAbsent = 3,  // on removable media that is not there
};

// The texts it shows.
enum : UINT
{
    kTextOrphanRemove = 146,     // the file is missing: remove it from the catalog? (its name)
    kTextOrphanMissing = 147,    // the file is missing
    kTextInsertMediaCaption = 170,
    kTextInsertMedia = 171,      // insert the medium (the volume's two names)
    kTextOrphanCaption = 10544,
};

class COrphanHandler
{
public:
    virtual ~COrphanHandler() = default;
};

// `reportOnly`: only say that the file is missing. `askForDisc`: on removable
// media, ask for the medium until it holds the file or the user cancels.
int HandleOrphan(HWND owner, DirEntryRefCountPtr entry, BOOL reportOnly, BOOL askForDisc);
