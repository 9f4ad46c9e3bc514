// The engine context: settings, open tables and the error state.
#include "Internal.h"

#include "Platform/xbase/Expr4.h"

#include <algorithm>
#include <strings.h>

// Keeps the engine context's lifecycle, its list of open tables and its last error. The context
// owns each registered table, so a DATA4 pointer handed out stays valid only until that table is
// unregistered. code4init must run before a table can be registered, and code4initUndo closes what
// is open before it drops the list. Failures pass through error4, which stores them in the context
// and then calls the hook.
void Code4TablesFree::operator()(Code4Tables* tables) const { delete tables; }

// Starting a context again first closes its tables. The assignment then puts every setting, the
// hook and the error state back to their defaults, so callers set theirs afterwards.
int code4init(CODE4* code)
{
    if (!code)
        return e4parmNull;
    if (code->initialised && code->tables)
        code4close(code);
    *code = CODE4{};
    code->tables.reset(new Code4Tables);
    code->initialised = 1;
    return r4success;
}

// Closes all tables but keeps the empty list, so the context can open tables again without
// code4init.
int code4close(CODE4* code)
{
    if (!code || !code->tables)
        return e4parmNull;
    int result = r4success;
    // d4close unregisters the table, so take them from the back.
    while (!code->tables->open.empty())
    {
        int rc = d4close(code->tables->open.back().get());
        // One failed close does not stop the rest: the first negative code is kept and answered at
        // the end, and positive codes are not reported.
        if (rc < 0 && result == r4success)
            result = rc;
    }
    return result;
}

int code4initUndo(CODE4* code)
{
    if (!code)
        return e4parmNull;
    // A context without a table list has nothing to close and answers r4success, so a repeated
    // call does no harm.
    int result = code->tables ? code4close(code) : r4success;
    code->tables.reset();
    code->initialised = 0;
    return result;
}

// Case is ignored; when two open tables share an alias, the one registered first is found.
DATA4* code4data(CODE4* code, const char* alias)
{
    if (!code || !code->tables || !alias)
        return nullptr;
    for (auto& data : code->tables->open)
        if (strcasecmp(data->alias.c_str(), alias) == 0)
            return data.get();
    return nullptr;
}

// Answers the code it was given, so a caller can record and return a failure in one statement.
int error4(CODE4* code, int errorCode, const char* text, const char* file)
{
    if (!code)
        return errorCode;
    code->errorCode = errorCode;
    code->errorText = text ? text : error4description(errorCode);
    code->errorFile = file ? file : "";
    // The hook runs after the state is stored, and its text pointers lead into the context's own
    // strings, which the next error overwrites.
    if (code->errorHook)
        code->errorHook(code, errorCode, code->errorText.c_str(), code->errorFile.c_str(), code->errorHookUser);
    return errorCode;
}

int error4set(CODE4* code, int errorCode)
{
    if (!code)
        return 0;
    int previous = code->errorCode;
    code->errorCode = errorCode;
    // Only a zero code clears the text and file; another code leaves those of the last error
    // standing.
    if (errorCode == 0)
    {
        code->errorText.clear();
        code->errorFile.clear();
    }
    return previous;
}

int error4code(const CODE4* code) { return code ? code->errorCode : e4parmNull; }

const char* error4text(const CODE4* code) { return code ? code->errorText.c_str() : ""; }

const char* error4description(int errorCode)
{
    switch (errorCode)
    {
    case r4success: return "no error";
    case r4noCreate: return "the file exists and safety is on";
    case r4noOpen: return "the file cannot be opened";
    case r4unique: return "a unique tag refused a duplicate key";
    case r4locked: return "the lock was refused";
    case r4noTag: return "no such tag";
    case e4close: return "closing a file failed";
    case e4create: return "creating a file failed";
    case e4len: return "a length or offset lies outside the file";
    case e4open: return "opening a file failed";
    case e4read: return "reading a file failed";
    case e4remove: return "removing a file failed";
    case e4rename: return "renaming a file failed";
    case e4write: return "writing a file failed";
    case e4data: return "the data file header does not agree with the file size";
    case e4field: return "a field descriptor is damaged";
    case e4fieldName: return "no field of that name";
    case e4memo: return "a memo pointer or memo block is damaged";
    case e4expr: return "the expression is malformed";
    case e4exprType: return "the expression mixes types";
    case e4index: return "the index file is damaged";
    case e4unique: return "a unique key is duplicated";
    case e4info: return "an engine call was used out of order";
    case e4memory: return "out of memory";
    case e4parm: return "a bad argument";
    case e4parmNull: return "a null argument";
    case e4struct: return "the column or tag list cannot be created";
    default: return "engine error";
    }
}

namespace xbase
{
// Takes ownership: when it answers null, the table has already been destroyed.
DATA4* RegisterTable(std::unique_ptr<DATA4> data)
{
    Code4Tables* tables = data->code ? data->code->tables.get() : nullptr;
    if (!tables)
        return nullptr; // a context that was never started keeps no tables
    // Serials are not reused within a list, so a new table at a freed table's address can still be
    // told apart.
    data->serial = tables->nextSerial++;
    // Write buffering starts at its default: on while nobody else can open
    // the files, so that an exclusive opening writes its index pages and
    // count once, at its next flush or close, instead of at every change.
    data->writeBuffering = Alone(data.get());
    tables->open.push_back(std::move(data));
    return tables->open.back().get();
}

bool IsTableOpen(CODE4* code, const DATA4* data, std::uint64_t serial)
{
    if (!code || !code->tables)
        return false;
    // Compare the pointer only: a closed table may have been freed.
    for (auto& open : code->tables->open)
        if (open.get() == data && open->serial == serial)
            return true;
    return false;
}

std::unique_ptr<DATA4> UnregisterTable(DATA4* data)
{
    if (!data->code || !data->code->tables)
        return nullptr;
    // Calculations over a closed table go with it.
    auto& calcs = data->code->tables->calcs;
    for (auto it = calcs.begin(); it != calcs.end();)
        it = expr4data(it->second.get()) == data ? calcs.erase(it) : std::next(it);
    auto& open = data->code->tables->open;
    auto it = std::find_if(open.begin(), open.end(), [&](const auto& owned) { return owned.get() == data; });
    if (it == open.end())
        return nullptr;
    // Moved out before the slot is erased, so the table outlives its entry and the caller decides
    // when it is destroyed.
    std::unique_ptr<DATA4> owned = std::move(*it);
    open.erase(it);
    return owned;
}

// An empty text is stored as it is; error4 puts in the standard description only for a null one.
int Fail(DATA4* data, int code, const std::string& text)
{
    return error4(data ? data->code : nullptr, code, text.c_str(), data ? data->path.c_str() : "");
}
} // namespace xbase
