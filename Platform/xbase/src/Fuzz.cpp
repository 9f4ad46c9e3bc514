// Fuzz entry points over the readers.
#include "Fuzz.h"

#include "Internal.h"
#include "OwnerLock.h"

#include "Platform/xbase/Expr4.h"
#include "Platform/xbase/Index4.h"
#include "Platform/win32/UserFolders.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <string>
#include <unistd.h>

namespace xbase
{

namespace
{

// The per-process folder of the fuzzed files, removed when the process ends
// (by the process that made it, not by a forked child).
class ScratchFolderOwner
{
public:
    ScratchFolderOwner()
        : owner_(::getpid()), dir_(win32::UserTempDir() + "/xbase-fuzz-" + std::to_string(owner_)), mark_(dir_)
    {
        win32::MakeFolders(dir_);
    }
    ~ScratchFolderOwner()
    {
        if (::getpid() != owner_)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        mark_.Release();
    }
    ScratchFolderOwner(const ScratchFolderOwner&) = delete;
    ScratchFolderOwner& operator=(const ScratchFolderOwner&) = delete;

    const std::string& Dir() const { return dir_; }

private:
    pid_t owner_;
    std::string dir_;
    FolderOwnerLock mark_; // other programs' cleaners leave the folder alone while it is held
};

const std::string& ScratchFolder()
{
    static const ScratchFolderOwner folder;
    return folder.Dir();
}

bool Store(const std::string& path, const std::uint8_t* bytes, std::size_t size)
{
    // A fresh file each time: truncating a written file makes the file
    // system flush it on close, which would slow every round down.
    ::unlink(path.c_str());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = size == 0 || WriteAt(fd, 0, bytes, size);
    ::close(fd);
    return ok;
}

void ReadEverything(DATA4* data, FuzzOutcome& outcome)
{
    outcome.rows = d4recCount(data);
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
    {
        ++outcome.rowsWalked;
        d4deleted(data);
        for (int j = 1; j <= d4numFields(data); ++j)
        {
            FIELD4* field = d4fieldJ(data, j);
            f4str(field);
            f4double(field);
            f4int64(field);
            if (IsMemoType(static_cast<char>(f4type(field))))
            {
                std::uint64_t n = f4memoLen(field);
                outcome.memoBytes += n;
                outcome.longestMemo = std::max(outcome.longestMemo, n);
            }
        }
    }
}

} // namespace

FuzzOutcome FuzzTableOnce(const std::uint8_t* bytes, std::size_t size)
{
    FuzzOutcome outcome;
    if (size < 8)
        return outcome;
    std::uint32_t dbfShare = GetLe32(bytes), fptShare = GetLe32(bytes + 4);
    bytes += 8;
    size -= 8;
    std::size_t dbfSize = dbfShare % (size + 1);
    std::size_t fptSize = fptShare % (size - dbfSize + 1);
    std::size_t cdxSize = size - dbfSize - fptSize;
    std::string stem = ScratchFolder() + "/t";
    ::unlink((stem + ".fpt").c_str());
    ::unlink((stem + ".cdx").c_str());
    if (!Store(stem + ".dbf", bytes, dbfSize) || (fptSize && !Store(stem + ".fpt", bytes + dbfSize, fptSize)) ||
        (cdxSize && !Store(stem + ".cdx", bytes + dbfSize + fptSize, cdxSize)))
        return outcome;
    outcome.memoFileSize = fptSize;
    CODE4 code;
    code4init(&code);
    code.readOnly = 1;
    DATA4* data = d4open(&code, stem.c_str());
    if (!data)
        outcome.openResult = error4code(&code);
    else
    {
        ReadEverything(data, outcome);
        for (TAG4* tag = d4tagNext(data, nullptr); tag; tag = d4tagNext(data, tag))
        {
            ++outcome.tags;
            d4tagSelect(data, tag);
            long limit = 2 * outcome.rows + 4;
            long steps = 0;
            for (int rc = d4top(data); rc == r4success && steps < limit; rc = d4skip(data, 1))
                ++steps;
            outcome.tagEntries += steps;
            for (int rc = d4bottom(data); rc == r4success && steps > -limit; rc = d4skip(data, -1))
                --steps;
            d4seek(data, "a");
            d4seekDouble(data, 1);
            d4seekNext(data, "");
            d4check(data);
        }
    }
    code4initUndo(&code);
    return outcome;
}

FuzzOutcome FuzzExpressionOnce(const std::uint8_t* bytes, std::size_t size)
{
    FuzzOutcome outcome;
    static CODE4 code;
    static DATA4* data = nullptr;
    if (!data)
    {
        code4init(&code);
        code.safety = 0;
        const FIELD4INFO fields[] = {{"NAME", 'C', 20, 0, 0}, {"NUM", 'B', 8, 0, 0}, {"WHEN", '7', 8, 0, 0},
                                     {"NOTE", 'M', 4, 0, 0},  {"OK", 'L', 1, 0, 0},  {nullptr, 0, 0, 0, 0}};
        data = d4create(&code, (ScratchFolder() + "/expr").c_str(), fields, nullptr);
        if (!data)
            return outcome;
        const char* names[] = {"Zoë", "", "   x"};
        for (int i = 0; i < 3; ++i)
        {
            d4appendStart(data);
            d4blank(data);
            f4assign(d4field(data, "NAME"), names[i]);
            f4assignDouble(d4field(data, "NUM"), i * 1.5 - 1);
            f4assign(d4field(data, "WHEN"), "2009030510:11:12.345");
            f4memoAssign(d4field(data, "NOTE"), names[i]);
            f4assign(d4field(data, "OK"), i % 2 ? "T" : "F");
            d4append(data);
        }
    }
    std::string text(reinterpret_cast<const char*>(bytes), size);
    EXPR4* expr = expr4parse(data, text.c_str());
    if (!expr)
    {
        outcome.expressionResult = error4code(&code);
        error4set(&code, 0);
        return outcome;
    }
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
    {
        std::string value;
        expr4vary(expr, value);
        expr4double(expr);
        if (expr4type(expr) == 'L')
            expr4true(expr);
        ++outcome.rowsWalked;
    }
    expr4free(expr);
    return outcome;
}

} // namespace xbase
