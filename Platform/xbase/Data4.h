// Tables: open, create, move, read, append, write, delete, pack, zap, copy.
//
// A DATA4 is one open data file (".dbf", Visual FoxPro layout) with its memo
// file (".fpt") when it has memo columns. It holds one record buffer: moving
// reads a row into it, the field calls (Field4.h) read and change it, and a
// changed buffer is written back when the table moves, flushes or closes, or
// at once with d4write. Appending is d4appendStart, d4blank, field
// assignments, d4append.
//
// Row numbers are 1-based. Column types: C text (UTF-8, width up to 1040),
// B 8-byte double, I 4-byte integer, D date "CCYYMMDD", "7" and T date-time
// (Julian day and milliseconds of the day), M UTF-8 text memo, X binary memo,
// L logical, N and F numbers as text.
//
// Every DATA4* stays valid until d4close (or until its context ends).
#pragma once

#include "Platform/xbase/Code4.h"

#include <cstdint>
#include <vector>

struct FIELD4;
struct TAG4;

// A column of a new table. The list ends with an entry whose name is null.
// nulls: r4autoIncrement makes the column the auto-increment column (type B
// only), r4autoTimestamp the auto-time-stamp column (T or "7" only).
struct FIELD4INFO
{
    const char* name;
    char type;
    int len;
    int dec;
    int nulls;
};

// An index tag of a new table. The list ends with an entry whose name is null.
struct TAG4INFO
{
    const char* name;
    const char* expression;
    const char* filter; // null or "" for none
    int unique;         // 0, or r4unique / e4unique to refuse duplicates
    int descending;
};

enum : int
{
    r4autoIncrement = 195,
    r4autoTimestamp = 200,
};

// ---- open, create, close ----------------------------------------------------
// Opens a table. A name without extension gets ".dbf"; any other extension is
// kept. On failure answers null and sets code->errorCode: r4noOpen for a
// missing or busy file (e4open with errOpen), e4data when the header disagrees
// with the file size, e4field / e4memo / e4read for other damage.
DATA4* d4open(CODE4* code, const char* name);
// Creates a table from a column list and a tag list (tags may be null) and
// answers it open. A null name, or the context's createTemp switch, makes a
// temporary table in the per-user temporary folder, deleted on close. With
// safety on an existing file is refused (r4noCreate).
DATA4* d4create(CODE4* code, const char* name, const FIELD4INFO* fields, const TAG4INFO* tags);
// Writes a changed record, closes the files; deletes a temporary table.
int d4close(DATA4* data);
// The table's alias: its file stem.
const char* d4alias(DATA4* data);
// Sets the alias used by ALIAS->FIELD in expressions.
void d4aliasSet(DATA4* data, const char* alias);
// The full path of the data file.
const char* d4fileName(DATA4* data);
CODE4* d4code(DATA4* data);

// ---- rows -----------------------------------------------------------------
// The number of rows, read from the file so that rows appended by another
// connection are seen.
long d4recCount(DATA4* data);
// The current row number (0 before the first move; recCount + 1 at end).
long d4recNo(DATA4* data);
int d4go(DATA4* data, long recNo); // r4success, r4entry for a row outside
// Asks for row recNo to be fetched meanwhile, ahead of a move to it; the
// table does not move (a hint: nothing changes, nothing is reported).
void d4prefetch(DATA4* data, long recNo);
int d4top(DATA4* data);            // r4success or r4eof when empty
int d4bottom(DATA4* data);
int d4skip(DATA4* data, long count); // r4success, r4eof, r4bof
int d4eof(DATA4* data);
int d4bof(DATA4* data);

int d4deleted(DATA4* data);
void d4delete(DATA4* data);
void d4recall(DATA4* data);

// Starts an append: the buffer becomes a new row (keeping the current values;
// d4blank clears them).
int d4appendStart(DATA4* data, int useMemoEntries = 0);
void d4blank(DATA4* data);
// Appends the buffer as a new last row: fills the auto-increment column
// (unless switched off) and stamps the auto-time-stamp column.
int d4append(DATA4* data);
// Writes the buffer to row recNo (-1: the current row), stamping the
// auto-time-stamp column.
int d4write(DATA4* data, long recNo = -1);
// Writes a changed buffer and flushes the files.
int d4flush(DATA4* data);
// Changes since the last read are dropped; the row is read again.
int d4refreshRecord(DATA4* data);
int d4changed(DATA4* data);

// Removes rows startRec..endRec (clipped to the table) and closes the gap.
// Like d4pack, d4memoCompress and the column changes it writes the table
// aside and moves the new files into place: a writer killed meanwhile
// leaves the old table or the new one, and other connections follow the
// new files (rows renumbered: they seek again). A temporary table opened
// exclusively, which nobody else reads, is emptied whole in place.
int d4zap(DATA4* data, long startRec, long endRec);
// Removes every row with the deleted mark. Memo blocks of removed rows stay
// until d4memoCompress.
int d4pack(DATA4* data);
// Rewrites the memo file with only the memos the rows still point to.
int d4memoCompress(DATA4* data);

// ---- locks ----------------------------------------------------------------
// Locks are held per opening: another connection (another context, or
// another process) is refused a lock that conflicts. A refused lock answers
// r4locked after CODE4::lockAttempts tries. Appends and writes of rows wait
// briefly for each other, and are refused (r4locked) while another
// connection holds every row, or the row written.
//
// Locks one row. r4success, r4locked, r4entry for a row outside the table.
int d4lock(DATA4* data, long recNo);
// Locks every row and the appends: no other connection changes the table
// until d4unlock.
int d4lockAll(DATA4* data);
// Writes pending changes (the changed buffer, held-back rows and index
// pages), then releases every lock of the table. An exclusive opening that
// buffers writes only the changed buffer: it holds no locks to release.
int d4unlock(DATA4* data);
// 1 when this connection holds the row (or every row).
int d4lockTest(DATA4* data, long recNo);
// 1 while no other connection can change the table's rows: this one holds
// every row, or opened the table exclusively.
int d4lockTestAll(DATA4* data);
// Requests a row lock / the lock of every row for the next code4lock.
int d4lockAdd(DATA4* data, long recNo);
int d4lockAddAll(DATA4* data);

// ---- buffering ------------------------------------------------------------
// Write buffering: mode 1 on, 0 off, -1 the default a table opens with (on
// for an exclusive opening, off for a shared one).
// Read buffering (mode 1 on, 0 or -1 the default, off): rows are read from
// the file in blocks and served from memory, so changes other connections
// make to rows already read are not seen until buffering ends or this table
// writes. Write buffering: appended rows are counted in the file's header at
// the next flush, close or end of write buffering instead of at each append;
// other connections see them then. Index pages are held back as well while
// nobody else can change the file (an exclusive opening, or d4lockAll held);
// a table with an index shared without d4lockAll writes its count at once.
int d4optimize(DATA4* data, int mode);
int d4optimizeWrite(DATA4* data, int mode);

// ---- columns --------------------------------------------------------------
int d4numFields(DATA4* data);
FIELD4* d4field(DATA4* data, const char* name); // case-insensitive; null if absent
FIELD4* d4fieldJ(DATA4* data, int j);           // 1-based; null if out of range
int d4fieldNumber(DATA4* data, const char* name); // 1-based, or -1
// The column list as d4create takes it, ending with a null name; the names
// stay valid while the table is open and its columns do not change.
std::vector<FIELD4INFO> d4fieldInfo(DATA4* data);
// The tag list given at create or read from the index, ending with a null name.
std::vector<TAG4INFO> d4tagInfo(DATA4* data);

// Adds columns to a filled table (appended after the existing ones; new
// values blank) / removes columns by name (null-terminated list). Every other
// value, deleted mark and memo is kept. FIELD4 pointers of the kept columns
// stay valid (in this and every other connection that has the table open);
// those of removed columns read as empty.
int d4addFields(DATA4* data, const FIELD4INFO* fields);
int d4removeFields(DATA4* data, const char* const* names);

// ---- auto-increment and time stamps --------------------------------------
// Stops filling the auto-increment column / stamping the time-stamp column on
// this open table until it is opened again.
void d4autoIncrementOff(DATA4* data);
void d4autoTimestampOff(DATA4* data);
// The next value the auto-increment column gets, and its setter (persisted).
double d4autoIncrementNext(DATA4* data);
int d4autoIncrementSet(DATA4* data, double next);

// ---- copies ---------------------------------------------------------------
// Copies the rows (deleted marks included) in record order into a new table at
// name, with the same columns; answers the copy open, or null with the error
// code set. Safety applies to the new file.
DATA4* d4copy(DATA4* data, const char* name);
