// The engine context: one per catalog connection.
//
// A CODE4 holds the settings that every table opened or created through it
// follows (share mode, read-only, overwrite safety, temporary creation, memo
// block size ...), the list of its open tables, and the error state: the
// last error code with its text, and an optional hook that sees every error
// as it is raised. Results of the engine calls are the r4 codes below
// (0 success, positive informational results) or a negative e4 error code.
//
//     CODE4 code;
//     code4init(&code);
//     code.accessMode = OPEN4DENY_RW;
//     DATA4* table = d4open(&code, "/path/Asset");   // ".dbf" is added
//     ...
//     code4initUndo(&code);                         // closes every table
#pragma once

#include <memory>
#include <string>

struct DATA4;
struct Code4Tables;
// Frees the engine-private part of a context.
struct Code4TablesFree
{
    void operator()(Code4Tables* tables) const;
};

// ---- results --------------------------------------------------------------
enum : int
{
    r4success = 0,
    r4bof = 1,     // a skip went before the first row
    r4after = 2,   // a seek stopped on the next greater key
    r4eof = 3,     // end of file
    r4entry = 5,   // no such row
    r4unique = 20, // a unique tag refused a duplicate key
    r4locked = 50, // a lock was refused
    r4noCreate = 60,
    r4noOpen = 70, // the file cannot be opened (missing, busy, index damaged)
    r4noTag = 80,  // no such tag

    e4close = -20,
    e4create = -30,
    e4len = -40,   // a length or offset outside the file
    e4open = -60,
    e4read = -70,
    e4remove = -80,
    e4rename = -90,
    e4seek = -100,
    e4write = -110,
    e4data = -200,  // the header does not agree with the file size
    e4field = -210, // a field descriptor outside the record or of a bad type
    e4fieldName = -220,
    e4memo = -340,  // a memo pointer or block outside the memo file
    e4expr = -400,  // a malformed expression (see expr4errorPos)
    e4exprType = -410,
    e4index = -500, // index file damaged
    e4unique = -520,
    e4info = -910,  // an engine call used out of order
    e4memory = -920,
    e4parm = -930,  // a bad argument
    e4parmNull = -935,
    e4struct = -940, // a column or tag list that cannot be created
};

enum : int
{
    WAIT4EVER = -1 // CODE4::lockAttempts: retry a refused lock until it is placed
};

// Share modes (CODE4::accessMode).
enum : int
{
    OPEN4DENY_NONE = 0, // others may read and write
    OPEN4DENY_RW = 1,   // exclusive
    OPEN4DENY_WRITE = 2 // others may only read
};

// Called for every error raised on the context, before the call returns.
// text is the engine's description, file the file concerned (may be empty).
using ERROR4HOOK = void (*)(struct CODE4* code, int errorCode, const char* text, const char* file, void* user);

struct CODE4
{
    // Settings read by every following call.
    int accessMode = OPEN4DENY_NONE; // share mode of opened and created files
    int readOnly = 0;                // open files for reading only
    int safety = 1;                  // 1: creating over an existing file fails (r4noCreate)
    int createTemp = 0;              // d4create makes temporary tables, deleted on close
    int autoOpen = 1;                // open the compound index of the same stem with a table
    int errOpen = 0;                 // 1: a failed open is an error (e4open); 0: r4noOpen quietly
    int memSizeMemo = 512;           // block size of new memo files (64 or 512 used)
    int memoCreate = 0;              // memo creation switch (kept for callers; see README)
    int errDefaultUnique = r4unique; // unique mode of tags created without one
    std::string dateFormat = "CCYYMMDD"; // picture of date texts (date4format)
    long cacheSize = 0;              // bytes a read-buffered table reads at once (0: 64 KiB)
    int lockAttempts = 1;            // tries before a lock is refused (r4locked); WAIT4EVER: until it is placed
    int lockDelay = 10;              // hundredths of a second between tries

    // Error state.
    int errorCode = 0;
    std::string errorText;
    std::string errorFile;
    int exprErrorPos = -1; // byte offset of the last expression fault
    ERROR4HOOK errorHook = nullptr;
    void* errorHookUser = nullptr;

    // Open tables of this context (engine-private).
    std::unique_ptr<Code4Tables, Code4TablesFree> tables;
    int initialised = 0;
};

// Starts a context with default settings. r4success.
int code4init(CODE4* code);
// Closes every table of the context and ends it; the context may be
// initialised again. Answers the first failure or r4success.
int code4initUndo(CODE4* code);
// Closes every table of the context and keeps it usable.
int code4close(CODE4* code);
// The open table with this alias (case-insensitive), or null.
DATA4* code4data(CODE4* code, const char* alias);

// ---- lock groups -----------------------------------------------------------
// Places every lock requested with d4lockAdd / d4lockAddAll on the tables of
// the context, all or none: r4success, or r4locked with none of them placed.
// The requests are cleared either way.
int code4lock(CODE4* code);
// Forgets the requested locks without placing them.
void code4lockClear(CODE4* code);
// Unlocks every table of the context (writing their pending changes first).
int code4unlock(CODE4* code);

// Raises an error: records code, text and file in the context and calls the
// hook. Answers the code.
int error4(CODE4* code, int errorCode, const char* text, const char* file = "");
// Sets the error code (0 clears the state) and answers the previous one.
int error4set(CODE4* code, int errorCode);
// The current error code.
int error4code(const CODE4* code);
// The text of the last error ("" when none).
const char* error4text(const CODE4* code);
// A fixed description of an error code.
const char* error4description(int errorCode);
