// Relations: a master table with slave tables joined to it, a query over
// the joined rows, a sort, and a walk over the result in both directions.
//
// A slave is joined through an expression over its master's row (evaluated
// on the master) and a tag of the slave: the expression's value is sought
// on the tag. A slave may have slaves of its own. Each slave's match mode:
// exact (the first row with that key), scan (one joined row per slave row
// with that key) or approximate (the first row at or after the key); and
// what happens to a master row without a match: skipped, kept with the
// slave blank, or an error.
//
// The relation's rows are every combination of master row (in the order of
// the master's selected tag, or record order) and matched slave rows that
// the query accepts, ordered by the sort expression when one is set (rows
// with equal sort keys keep the relation's order). Moving the relation
// moves every table of it to the row's records (a blank slave is at its
// end with a blank buffer); a changed buffer of any of them is written
// first. The query and sort are expressions over the master table that may
// name any table of the context by ALIAS->FIELD and registered
// calculations.
//
//     RELATE4* top = relate4init(asset);
//     RELATE4* folder = relate4createSlave(top, folderTable, "FOLDER_ID", d4tag(folderTable, "ID_TAG"));
//     relate4errorAction(folder, relate4skipRec);
//     relate4querySet(top, "Folder->NAME = \"x\" .AND. .NOT. DELETED()");
//     for (int rc = relate4top(top); rc == r4success; rc = relate4skip(top, 1)) ...
//     relate4free(top, 0);
#pragma once

#include "Platform/xbase/Data4.h"

struct RELATE4;
struct TAG4;

enum : int
{
    // What happens to a master row without a match (relate4errorAction).
    relate4blank = 105,      // kept, with the slave blank
    relate4skipRec = 106,    // left out
    relate4terminate = 107,  // the walk fails with e4relate
    // Match modes (relate4type).
    relate4exact = 108,
    relate4scan = 109,
    relate4approx = 110,

    e4relate = -600, // a relation that cannot be built or walked
};

// A new relation over a master table; null (e4parmNull) without one.
RELATE4* relate4init(DATA4* master);
// Joins a slave to a relation (or to a slave of it): masterExpr is parsed
// over master's table. The slave is exact and blank until told otherwise.
// Null, with the error raised, for a bad expression or a tag of another
// table.
RELATE4* relate4createSlave(RELATE4* master, DATA4* slave, const char* masterExpr, TAG4* slaveTag);
// Sets a slave's match mode (relate4exact, relate4scan, relate4approx); the
// codes of relate4errorAction are taken here too and set that instead.
// r4success, or e4parm for another code.
int relate4type(RELATE4* relation, int type);
// Sets what happens to a master row without a match. r4success or e4parm.
int relate4errorAction(RELATE4* relation, int action);
// Sets the query (null or "" for none) and the sort expression (null or ""
// for the relation's own order), on the relation or any slave of it.
// r4success, or the expression's parse error.
int relate4querySet(RELATE4* relation, const char* expression);
int relate4sortSet(RELATE4* relation, const char* expression);
// Kept for callers that enable backward skipping first; the walk goes both
// ways without it.
int relate4skipEnable(RELATE4* relation, int enable);

// Builds the result afresh and moves to its first / last row: r4success, or
// r4eof when the result is empty; e4relate on failure.
int relate4top(RELATE4* relation);
int relate4bottom(RELATE4* relation);
// Moves by count rows: r4success, r4eof past the end, r4bof before the
// first (staying on the first row).
int relate4skip(RELATE4* relation, long count);
int relate4eof(RELATE4* relation);
int relate4bof(RELATE4* relation);
// The number of rows of the result (built when it is not yet).
long relate4count(RELATE4* relation);

DATA4* relate4data(RELATE4* relation);
// The relation a slave was joined to (null for the top).
RELATE4* relate4master(RELATE4* relation);
// Frees the whole relation (given any part of it); with closeFiles its
// tables are closed as well. r4success or the first close failure.
int relate4free(RELATE4* relation, int closeFiles);
