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
#include <vector>

namespace xbase
{

namespace
{

// The per-process folder of the fuzzed files, removed when the process ends
// (by the process that made it, not by a forked child).
class ScratchFolderOwner
{
public:
    // The members are initialised in the order of their declaration: the process number, the path
    // made from it, then the lock on that path. The lock is thus taken before the folder is made.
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
        // The form with an error code does not throw for file system errors, which a destructor
        // must not let out.
        std::filesystem::remove_all(dir_, ignored);
        // Released after the removal, so the folder stays marked while it is being deleted.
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
    // Made at the first call and shared by all fuzz entry points, then destroyed at normal process
    // exit.
    static const ScratchFolderOwner folder;
    return folder.Dir();
}

bool Store(const std::string& path, const std::uint8_t* bytes, std::size_t size)
{
    // A fresh file each time: truncating a written file makes the file
    // system flush it on close, which would slow every round down.
    ::unlink(path.c_str());
    // O_EXCL makes the call fail if the name still exists after the unlink, so an old file is not
    // reused.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // With no bytes an empty file is still created and counts as stored.
    bool ok = size == 0 || WriteAt(fd, 0, bytes, size);
    ::close(fd);
    return ok;
}

// Decodes each column of the rows it reaches in three ways and drops the values: the reading
// itself is the test. Just the counts and memo sizes are kept.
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
                // Asking for the length loads the whole memo, so its contents are read too.
                std::uint64_t n = f4memoLen(field);
                outcome.memoBytes += n;
                outcome.longestMemo = std::max(outcome.longestMemo, n);
            }
        }
    }
}

} // namespace

// Cuts the input into a table, a memo file and an index file, opens them read-only, and walks the
// rows and each tag in both directions. Input under eight bytes, or a file that cannot be stored,
// gives an empty outcome.
FuzzOutcome FuzzTableOnce(const std::uint8_t* bytes, std::size_t size)
{
    FuzzOutcome outcome;
    if (size < 8)
        return outcome;
    std::uint32_t dbfShare = GetLe32(bytes), fptShare = GetLe32(bytes + 4);
    bytes += 8;
    size -= 8;
    // The remainders turn any share into a valid size, from nothing to all that is left. With 100
    // bytes left and shares of 250 and 60, the table gets 250 % 101 = 48, the memo file 60 % 53 =
    // 7 and the index 45.
    std::size_t dbfSize = dbfShare % (size + 1);
    std::size_t fptSize = fptShare % (size - dbfSize + 1);
    std::size_t cdxSize = size - dbfSize - fptSize;
    std::string stem = ScratchFolder() + "/t";
    ::unlink((stem + ".fpt").c_str());
    ::unlink((stem + ".cdx").c_str());
    // An empty memo or index part creates no file, so tables without those companions are covered
    // as well. The earlier unlinks keep a previous round's files from standing in.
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
            // A damaged index may lead in circles, so a walk is bounded by the row count: 3 rows
            // allow 10 steps.
            long limit = 2 * outcome.rows + 4;
            long steps = 0;
            for (int rc = d4top(data); rc == r4success && steps < limit; rc = d4skip(data, 1))
                ++steps;
            outcome.tagEntries += steps;
            // Counts down from the forward total to -limit, so after 3 steps forward with a limit
            // of 10 it takes at most 13 back.
            for (int rc = d4bottom(data); rc == r4success && steps > -limit; rc = d4skip(data, -1))
                --steps;
            // The answers are ignored; these calls exercise the search paths on whatever the index
            // holds.
            d4seek(data, "a");
            d4seekDouble(data, 1);
            d4seekNext(data, "");
            d4check(data);
        }
    }
    code4initUndo(&code);
    return outcome;
}

// Parses the input as an expression and evaluates it on three fixed rows. The table is built at
// the first call and kept for later ones; if it cannot be made, the next call tries again.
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
        // Covers a non-ASCII letter, an empty name and leading blanks. The same texts serve as
        // memos, and NUM takes the values -1, 0.5 and 2.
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
    // The copy supplies the terminator the raw input lacks. The parser gets a C string, so a zero
    // byte in the input ends the expression.
    std::string text(reinterpret_cast<const char*>(bytes), size);
    EXPR4* expr = expr4parse(data, text.c_str());
    if (!expr)
    {
        outcome.expressionResult = error4code(&code);
        // The CODE4 outlives this call, so the error must not carry over into the next one.
        error4set(&code, 0);
        return outcome;
    }
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1))
    {
        std::string value;
        expr4vary(expr, value);
        expr4double(expr);
        // The truth value is asked for only when the expression is logical.
        if (expr4type(expr) == 'L')
            expr4true(expr);
        ++outcome.rowsWalked;
    }
    expr4free(expr);
    return outcome;
}

namespace
{

// The bytes of a writing round, read one at a time; zero once used up.
class ByteSource
{
public:
    // Keeps a pointer to the caller's bytes, which must outlive the source. A round takes its
    // choices from here, so the order of the calls decides what an input means.
    ByteSource(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
    bool More() const { return at_ < size_; }
    unsigned Next() { return at_ < size_ ? bytes_[at_++] : 0u; }
    unsigned Next16() { return Next() << 8 | Next(); }

private:
    const std::uint8_t* bytes_;
    std::size_t size_, at_ = 0;
};

// What one row should hold. Its row number is its place in the model plus one, and a row marked
// deleted keeps its place until a pack or a zap removes it.
struct WriteModelRow
{
    std::string name; // padded to the key width
    double n = 0;
    std::string memo;
    bool deleted = false;
};

// A writing round: two connections on one table, a model of its rows, and
// every answer compared with the model.
class WriteRound
{
public:
    // Both arguments are held by reference and must outlive the round.
    WriteRound(ByteSource& in, FuzzOutcome& outcome) : in_(in), out_(outcome) {}

    // Sets up the table from the first input bytes, runs steps chosen by the rest, then compares
    // everything once more before and after reopening. Closing and undoing come last on every
    // path, also after a failed setup.
    void Run()
    {
        // Gives widths from 1 to 240: a byte of 239 means 240, and 240 means 1 again.
        width_ = int(1 + in_.Next() % 240);
        const unsigned blockSizes[] = {64, 512, 32};
        const unsigned blockSize = blockSizes[in_.Next() % 3];
        path_ = ScratchFolder() + "/w";
        for (const char* ext : {".dbf", ".fpt", ".cdx"})
            ::unlink((path_ + ext).c_str());
        for (CODE4& code : codes_)
        {
            code4init(&code);
            code.safety = 0;
            code.memSizeMemo = int(blockSize);
            code.lockAttempts = 1;
        }
        blockSize_ = blockSize;
        const FIELD4INFO fields[] = {{"NAME", 'C', width_, 0, 0}, {"N", 'B', 8, 0, 0}, {"NOTE", 'M', 4, 0, 0},
                                     {nullptr, 0, 0, 0, 0}};
        // The live tag leaves deleted rows out and is unique, so two live rows may not share a
        // name while deleted ones may. LiveDuplicate predicts the refusals that follow from this.
        const TAG4INFO tags[] = {{"NAME_TAG", "NAME", nullptr, 0, 0},
                                 {"LIVE_TAG", "NAME", ".NOT. DELETED()", r4unique, 0},
                                 {"N_TAG", "N", nullptr, 0, 0},
                                 {nullptr, nullptr, nullptr, 0, 0}};
        tables_[0] = d4create(&codes_[0], path_.c_str(), fields, tags);
        if (tables_[0])
            tables_[1] = d4open(&codes_[1], path_.c_str());
        if (!tables_[0] || !tables_[1])
            Mismatch("the table cannot be made and opened twice");
        else
        {
            // Stops at the first mismatch, since the model and the table may have parted and later
            // differences would say little.
            while (in_.More() && out_.mismatches == 0 && out_.operations < kMostSteps)
                Step();
            // Has to come before the checks: in an exclusive phase connection 1 has no table, and
            // in a bracket one connection still holds changes back.
            EndPhases();
            for (int c = 0; c < 2; ++c)
                CheckAll(c, "at the end");
            // Both are reopened before the final check, so that it reads through a newly opened
            // table.
            for (int c = 0; c < 2; ++c)
                Reopen(c);
            CheckAll(0, "after reopening");
        }
        for (int c = 0; c < 2; ++c)
        {
            if (tables_[c])
                d4close(tables_[c]);
            tables_[c] = nullptr;
            code4initUndo(&codes_[c]);
        }
    }

private:
    static constexpr std::size_t kMostRows = 3000;
    static constexpr long kMostSteps = 2000; // a round stays within the fuzzer's time per input
    static constexpr std::size_t kMostMemoBytes = std::size_t(8) << 20;
    static constexpr int kNobody = -1;

    void Mismatch(const std::string& what)
    {
        // Just the first mismatch is described, with its step; later ones are counted.
        if (++out_.mismatches == 1)
            out_.firstMismatch = "step " + std::to_string(out_.operations) + ": " + what;
    }
    void Expect(bool holds, const std::string& what)
    {
        if (!holds)
            Mismatch(what);
    }
    // Compares a return code with the expected one. The error text is fetched before the error is
    // cleared, and the clearing happens on success too, so that each step starts without an old
    // error.
    void ExpectRc(int rc, int want, int c, const std::string& what)
    {
        if (rc != want)
            Mismatch(what + " answered " + std::to_string(rc) + ", not " + std::to_string(want) + " (" +
                     error4text(&codes_[c]) + ")");
        error4set(&codes_[c], 0);
    }

    // Names are runs of k with one of the last four characters changed, so they share long
    // beginnings and often collide. Width 10, length 5 and a change byte of 18 give place 5 - 1 -
    // 2 = 2 and the letter b: "kkbkk" and five blanks.
    std::string MakeName()
    {
        const unsigned length = in_.Next() % unsigned(width_ + 1), change = in_.Next();
        std::string name(length, 'k');
        if (length > 0)
            name[length - 1 - change % std::min(length, 4u)] = "ab k"[(change >> 4) & 3];
        name.resize(std::size_t(width_), ' ');
        return name;
    }
    // Multiples of one half from -16 to 15.5, which a double holds exactly, so equality tests are
    // reliable. Only 64 values exist, so repeats are common.
    double MakeNumber() { return (double(in_.Next() % 64) - 32) / 2; }
    // Many memos are empty; the other lengths lie around the block size or are long. With blocks
    // of 64, cases 5 to 8 give 56, 57, 64 and 193 bytes.
    std::string MakeMemo()
    {
        const unsigned kind = in_.Next() % 16, more = in_.Next();
        std::size_t length = 0;
        switch (kind)
        {
        case 0: case 1: case 2: case 3: length = 0; break;
        case 4: length = 1; break;
        case 5: length = blockSize_ - 8; break;
        case 6: length = blockSize_ - 7; break;
        case 7: length = blockSize_; break;
        case 8: length = 3 * blockSize_ + 1; break;
        case 14: length = 70000; break;
        case 15: length = more < 16 ? 300000 : 100; break;
        default: length = (more * 37u) % 3000u; break;
        }
        // Once a round's memos would pass 8 MiB in total, further ones stay under 200 bytes.
        if (memoBytes_ + length > kMostMemoBytes)
            length = length % 200;
        memoBytes_ += length;
        // The serial number makes memos differ even at equal length, so one read from another
        // row's place is noticed. Memos shorter than the mark hold just its beginning.
        const std::string mark = "#" + std::to_string(++memoSerial_) + ":";
        std::string memo(length, '.');
        for (std::size_t i = 0; i < length; ++i)
            memo[i] = i < mark.size() ? mark[i] : char('a' + (memoSerial_ + i) % 26);
        return memo;
    }
    // The row number except counts from 1 and leaves out the row being rewritten; 0 leaves out
    // none.
    bool LiveDuplicate(const std::string& name, long except) const
    {
        for (std::size_t i = 0; i < model_.size(); ++i)
            if (long(i + 1) != except && !model_[i].deleted && model_[i].name == name)
                return true;
        return false;
    }
    // The connection an operation of connection c goes to: the one holding
    // the bracket reads what it holds back; an exclusive opening is alone.
    int Reader(int c) const { return exclusive_ ? 0 : holder_ != kNobody ? holder_ : c; }

    void Step()
    {
        ++out_.operations;
        // One byte carries the whole choice: the top bit the connection, the low four the
        // operation, the bits from the fourth up its variant. For 0xB9 that is connection 1,
        // operation 9, a bracket with flush set.
        const unsigned op = in_.Next();
        int c = int(op >> 7);
        if (exclusive_)
            c = 0;
        switch (op % 16)
        {
        case 0: case 1: case 2: case 3: Append(c); break;
        case 4: case 5: Rewrite(c, 0); break;
        case 6: Rewrite(c, 1); break;
        case 7: Rewrite(c, 2); break;
        case 8: Rewrite(c, 3); break;
        case 9: Bracket(c, (op >> 4) & 1); break;
        case 10: SeekName(Reader(c)); break;
        case 11: SeekNumbers(Reader(c)); break;
        // Reopening is skipped while a bracket or an exclusive phase is on, since it would close a
        // table whose state the round still tracks.
        case 12: if (holder_ == kNobody && !exclusive_) Reopen(c); break;
        case 13: CheckAll(Reader(c), "a check"); break;
        case 14: Replace(c, (op >> 4) & 3); break;
        default: Exclusive(); break;
        }
    }

    void Append(int c)
    {
        // The cap keeps the checks affordable, as each goes through the whole model.
        if (model_.size() >= kMostRows)
            return;
        DATA4* data = tables_[c];
        // Values in braces are evaluated from left to right, so the input bytes are consumed in a
        // fixed order.
        WriteModelRow row{MakeName(), MakeNumber(), MakeMemo(), false};
        d4appendStart(data, 0);
        d4blank(data);
        f4assignN(d4field(data, "NAME"), row.name.data(), unsigned(row.name.size()));
        f4assignDouble(d4field(data, "N"), row.n);
        f4memoAssignN(d4field(data, "NOTE"), row.memo.data(), unsigned(row.memo.size()));
        const int rc = d4append(data);
        // The order of these cases is the order of precedence expected: a lock held by the other
        // connection answers before a duplicate name is looked at.
        if (holder_ != kNobody && holder_ != c)
            ExpectRc(rc, r4locked, c, "an append while the other connection holds every row");
        else if (LiveDuplicate(row.name, 0))
            ExpectRc(rc, r4unique, c, "an append of a live duplicate");
        else
        {
            ExpectRc(rc, r4success, c, "an append");
            if (rc == r4success)
            {
                // The model grows only when the table accepted the row, so after a refusal both
                // still describe the same rows.
                model_.push_back(row);
                Expect(d4recNo(data) == long(model_.size()), "an appended row's number");
            }
        }
        if (rc != r4success)
        {
            // The refused row must not stay behind in the connection's record buffer for the next
            // step.
            d4refreshRecord(data);
            error4set(&codes_[c], 0);
        }
    }

    // A rewrite of one row: its name (0), number (1), memo (2) or delete mark (3).
    void Rewrite(int c, int what)
    {
        if (model_.empty())
            return;
        DATA4* data = tables_[c];
        // Another connection than the bracket's holder sees the rows counted
        // before the bracket began.
        const std::size_t seen = holder_ != kNobody && holder_ != c ? bracketRows_ : model_.size();
        if (seen == 0)
            return;
        const long row = long(1 + in_.Next16() % seen);
        // Changes are made on a copy, which replaces the model's row only if the write succeeds.
        WriteModelRow next = model_[std::size_t(row - 1)];
        ExpectRc(d4go(data, row), r4success, c, "a move to row " + std::to_string(row));
        bool unique = true;
        switch (what)
        {
        case 0:
            next.name = MakeName();
            f4assignN(d4field(data, "NAME"), next.name.data(), unsigned(next.name.size()));
            // A deleted row is not in the live tag, so it may take any name.
            unique = next.deleted || !LiveDuplicate(next.name, row);
            break;
        case 1:
            next.n = MakeNumber();
            f4assignDouble(d4field(data, "N"), next.n);
            break;
        case 2:
            next.memo = MakeMemo();
            f4memoAssignN(d4field(data, "NOTE"), next.memo.data(), unsigned(next.memo.size()));
            break;
        default:
            next.deleted = !next.deleted;
            if (next.deleted)
                d4delete(data);
            else
            {
                d4recall(data);
                // Undeleting puts the row back into the live tag, where its name may have been
                // taken meanwhile.
                unique = !LiveDuplicate(next.name, row);
            }
            break;
        }
        // Up to here the changes are in the record buffer; this call's answer tells whether the
        // table took them.
        const int rc = d4write(data, row);
        const std::string which = "a rewrite (" + std::to_string(what) + ") of row " + std::to_string(row);
        if (holder_ != kNobody && holder_ != c)
            ExpectRc(rc, r4locked, c, which + " while the other connection holds every row");
        else if (!unique)
            ExpectRc(rc, r4unique, c, which + " to a live duplicate");
        else
        {
            ExpectRc(rc, r4success, c, which);
            if (rc == r4success)
                model_[std::size_t(row - 1)] = next;
        }
        if (rc != r4success)
        {
            d4refreshRecord(data);
            error4set(&codes_[c], 0);
        }
    }

    // Starts a bracket of held-back changes on connection c, or ends the
    // one open; or (flush) writes what the holder or the exclusive opening
    // holds back and goes on.
    void Bracket(int c, unsigned flush)
    {
        // A flush with neither a bracket nor an exclusive opening has nothing to write, so it
        // falls through and begins a bracket instead.
        if (flush && (exclusive_ || holder_ != kNobody))
        {
            const int holder = exclusive_ ? 0 : holder_;
            ExpectRc(d4flush(tables_[holder]), r4success, holder, "a flush of what is held back");
            return;
        }
        if (exclusive_)
            return;
        if (holder_ == kNobody)
        {
            ExpectRc(d4lockAll(tables_[c]), r4success, c, "d4lockAll");
            ExpectRc(d4optimizeWrite(tables_[c], 1), r4success, c, "d4optimizeWrite(1)");
            holder_ = c;
            // The other connection is expected to see this many rows until the bracket ends;
            // Rewrite picks its rows within that number.
            bracketRows_ = model_.size();
            return;
        }
        EndBracket();
    }
    void EndBracket()
    {
        if (holder_ == kNobody)
            return;
        const int c = holder_;
        // Cleared first, so the round no longer counts the bracket as open whatever the two calls
        // answer.
        holder_ = kNobody;
        // Holding back is switched off while the rows are still locked; the lock goes afterwards.
        ExpectRc(d4optimizeWrite(tables_[c], 0), r4success, c, "d4optimizeWrite(0)");
        ExpectRc(d4unlock(tables_[c]), r4success, c, "d4unlock");
    }

    // Closes both connections and opens one exclusively, or ends that.
    void Exclusive()
    {
        // A bracket belongs to an open table, so it has to end before both are closed.
        EndBracket();
        for (int c = 0; c < 2; ++c)
            if (tables_[c])
                ExpectRc(d4close(tables_[c]), r4success, c, "a close");
        tables_[0] = tables_[1] = nullptr;
        exclusive_ = !exclusive_;
        // The mode matters just for the opening that follows. It is set back right after, so a
        // later Reopen shares the table again.
        codes_[0].accessMode = exclusive_ ? OPEN4DENY_RW : OPEN4DENY_NONE;
        tables_[0] = d4open(&codes_[0], path_.c_str());
        codes_[0].accessMode = OPEN4DENY_NONE;
        if (!exclusive_)
            tables_[1] = d4open(&codes_[1], path_.c_str());
        Expect(tables_[0] && (exclusive_ || tables_[1]), "an opening after the exclusive phase changed");
        // In an exclusive phase a missing second table is expected and is no failure. The large
        // addition marks a round that could not go on.
        if (!tables_[0] || (!exclusive_ && !tables_[1]))
            out_.mismatches += 1000; // nothing more can be done
    }
    void EndPhases()
    {
        EndBracket();
        // Exclusive works as a switch, so calling it during the phase ends it and opens both
        // tables again.
        if (exclusive_)
            Exclusive();
    }

    // Closes and opens one connection while the other stays as it is. A connection without a table
    // is passed over.
    void Reopen(int c)
    {
        if (!tables_[c])
            return;
        ExpectRc(d4close(tables_[c]), r4success, c, "a close");
        tables_[c] = d4open(&codes_[c], path_.c_str());
        if (!tables_[c])
        {
            Mismatch("a reopening failed: " + std::string(error4text(&codes_[c])));
            out_.mismatches += 1000;
        }
    }

    // By connection c: memo compression (0), a pack (1), a zap of a range
    // of rows (2) or a reindex (3).
    void Replace(int c, unsigned what)
    {
        // These operations are left out while a bracket is open.
        if (holder_ != kNobody)
            return;
        DATA4* data = tables_[c];
        switch (what)
        {
        case 0: ExpectRc(d4memoCompress(data), r4success, c, "a memo compression"); break;
        case 1:
            ExpectRc(d4pack(data), r4success, c, "a pack");
            // A pack moves later rows up. Erasing keeps the order of those left, so place plus one
            // is again the row number.
            std::erase_if(model_, [](const WriteModelRow& row) { return row.deleted; });
            break;
        case 2: {
            // The first row may lie one past the end and the count may be 0, which makes the last
            // row smaller than the first: both test empty ranges.
            const long first = long(1 + in_.Next16() % (model_.size() + 1)), count = long(in_.Next() % 4);
            ExpectRc(d4zap(data, first, first + count - 1), r4success, c, "a zap");
            // Goes from the highest row down, so an erase does not shift the rows still to go.
            // With 5 rows and a zap of 4 to 6, the model drops row 5, then row 4.
            for (long row = std::min(first + count - 1, long(model_.size())); row >= first; --row)
                model_.erase(model_.begin() + (row - 1));
            break;
        }
        default: ExpectRc(d4reindex(data), r4success, c, "a reindex"); break;
        }
    }

    std::vector<long> ModelOrder(bool byNumber, bool liveOnly) const
    {
        std::vector<long> rows;
        for (std::size_t i = 0; i < model_.size(); ++i)
            if (!liveOnly || !model_[i].deleted)
                rows.push_back(long(i + 1));
        // The stable sort keeps rows with equal keys in the order of their row numbers, which is
        // the order expected from the tags.
        std::stable_sort(rows.begin(), rows.end(), [&](long a, long b) {
            const WriteModelRow &x = model_[std::size_t(a - 1)], &y = model_[std::size_t(b - 1)];
            return byNumber ? x.n < y.n : x.name < y.name;
        });
        return rows;
    }

    // A seek of a name's beginning on the name tag, and look-ups on both
    // name tags, against the first key of the model's order not below it.
    void SeekName(int c)
    {
        DATA4* data = tables_[c];
        std::string prefix = MakeName();
        // Half the keys come from a row that exists, so that hits are as well covered as misses.
        if (!model_.empty() && in_.Next() % 2)
            prefix = model_[in_.Next16() % model_.size()].name;
        // Both kinds of name have the full width, so this only shortens, to between 1 and width_
        // bytes.
        prefix.resize(1 + in_.Next() % std::size_t(width_));
        for (int live = 0; live < 2; ++live)
        {
            long want = 0;
            int wantRc = r4eof;
            // The first name not below the prefix decides: one that begins with it means
            // r4success, a greater one r4after, and none at all r4eof. With names "kb" and "kk",
            // the prefix "kc" expects r4after at the row of "kk".
            for (long row : ModelOrder(false, live))
                if (model_[std::size_t(row - 1)].name.compare(0, prefix.size(), prefix) >= 0)
                {
                    want = row;
                    wantRc = model_[std::size_t(row - 1)].name.compare(0, prefix.size(), prefix) == 0 ? r4success
                                                                                                        : r4after;
                    break;
                }
            TAG4* tag = d4tag(data, live ? "LIVE_TAG" : "NAME_TAG");
            std::string what = live ? "live" : "name";
            what += " tag, key of ";
            what += std::to_string(prefix.size());
            what += " bytes";
            // The look-up is given its tag, while the seek below works on the tag selected for the
            // table.
            ExpectRc(t4lookN(tag, prefix.data(), int(prefix.size())), wantRc, c, "a look-up on the " + what);
            d4tagSelect(data, tag);
            ExpectRc(d4seekN(data, prefix.data(), int(prefix.size())), wantRc, c, "a seek on the " + what);
            if (wantRc != r4eof)
                Expect(d4recNo(data) == want, "a seek on the " + what + " arrived at row " +
                                                  std::to_string(d4recNo(data)) + ", not " + std::to_string(want));
            // Back to no tag, so the steps that follow do not inherit this order.
            d4tagSelect(data, nullptr);
        }
    }

    // Look-ups of several numbers at once on the number tag.
    void SeekNumbers(int c)
    {
        TAG4* tag = d4tag(tables_[c], "N_TAG");
        std::vector<double> values;
        for (unsigned i = 1 + in_.Next() % 8; i > 0; --i)
            values.push_back(MakeNumber());
        // The values are handed over in ascending order, and repeats among them stay in.
        std::sort(values.begin(), values.end());
        // Filled with -1 because 0 is a valid answer, "not found"; an entry the call left out
        // would show.
        std::vector<long> rows(values.size(), -1);
        ExpectRc(t4seekRowsDouble(tag, values.data(), long(values.size()), rows.data()), r4success, c,
                 "t4seekRowsDouble");
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            std::vector<long> all;
            for (std::size_t r = 0; r < model_.size(); ++r)
                if (model_[r].n == values[i])
                    all.push_back(long(r + 1));
            // Several rows may hold the number, and the one with the lowest row number is
            // expected.
            const long want = all.empty() ? 0 : all.front();
            Expect(rows[i] == want, "t4seekRowsDouble of " + std::to_string(values[i]) + " gave row " +
                                        std::to_string(rows[i]) + ", not " + std::to_string(want));
            std::vector<long> got;
            ExpectRc(t4seekAllRowsDouble(tag, values[i], got), r4success, c, "t4seekAllRowsDouble");
            Expect(got == all, "t4seekAllRowsDouble of " + std::to_string(values[i]) + " gave " +
                                   std::to_string(got.size()) + " rows, not " + std::to_string(all.size()));
        }
    }

    std::vector<long> Walk(DATA4* data, const char* tag)
    {
        d4tagSelect(data, d4tag(data, tag));
        std::vector<long> rows;
        // Stops at one row more than the model has, which is enough to make the comparison fail
        // and ends a walk that would go in circles.
        for (int rc = d4top(data); rc == r4success && rows.size() <= model_.size(); rc = d4skip(data, 1))
            rows.push_back(d4recNo(data));
        d4tagSelect(data, nullptr);
        return rows;
    }

    // Compares everything connection c can read with the model: the count, each row's columns and
    // delete mark, and the order of the three tags. The index is then checked by d4check.
    void CheckAll(int c, const std::string& when)
    {
        DATA4* data = tables_[c];
        if (!data)
            return;
        Expect(d4recCount(data) == long(model_.size()), when + ": " + std::to_string(d4recCount(data)) +
                                                            " rows counted, not " + std::to_string(model_.size()));
        FIELD4* name = d4field(data, "NAME");
        FIELD4* n = d4field(data, "N");
        FIELD4* note = d4field(data, "NOTE");
        // Ends at the first difference, so a broken table does not cost a pass over all its rows.
        for (std::size_t i = 0; i < model_.size() && out_.mismatches == 0; ++i)
        {
            const std::string row = when + ": row " + std::to_string(i + 1);
            if (d4go(data, long(i + 1)) != r4success)
            {
                Mismatch(row + " cannot be read: " + error4text(&codes_[c]));
                break;
            }
            const WriteModelRow& m = model_[i];
            // Compares the raw column with its padding, which is why the model keeps names at full
            // width.
            Expect(std::string(f4ptr(name), std::size_t(f4len(name))) == m.name, row + ": its name");
            Expect(f4double(n) == m.n, row + ": its number");
            Expect(std::string(f4memoPtr(note), f4memoLen(note)) == m.memo,
                   row + ": its memo of " + std::to_string(f4memoLen(note)) + " bytes, not " +
                       std::to_string(m.memo.size()));
            Expect((d4deleted(data) != 0) == m.deleted, row + ": its delete mark");
            error4set(&codes_[c], 0);
        }
        Expect(Walk(data, "NAME_TAG") == ModelOrder(false, false), when + ": the name tag's order");
        Expect(Walk(data, "LIVE_TAG") == ModelOrder(false, true), when + ": the live tag's order");
        Expect(Walk(data, "N_TAG") == ModelOrder(true, false), when + ": the number tag's order");
        ExpectRc(d4check(data), r4success, c, when + ": d4check");
    }

    ByteSource& in_;
    FuzzOutcome& out_;
    CODE4 codes_[2];
    // Null marks a connection without an open table, as connection 1 is during an exclusive phase.
    DATA4* tables_[2] = {nullptr, nullptr};
    std::string path_;
    int width_ = 1;
    unsigned blockSize_ = 512;
    int holder_ = kNobody; // the connection holding every row in a bracket
    std::size_t bracketRows_ = 0; // the rows when it began
    bool exclusive_ = false; // connection 0 alone, opened exclusively
    std::vector<WriteModelRow> model_;
    // Total length of the memos made so far, counted even if the row was refused or later removed.
    std::size_t memoBytes_ = 0;
    unsigned memoSerial_ = 0;
};

} // namespace

FuzzOutcome FuzzWritesOnce(const std::uint8_t* bytes, std::size_t size)
{
    FuzzOutcome outcome;
    ByteSource in(bytes, size);
    // The round works on the two locals above by reference and is finished, tables closed, before
    // the outcome is returned.
    WriteRound(in, outcome).Run();
    return outcome;
}

} // namespace xbase
