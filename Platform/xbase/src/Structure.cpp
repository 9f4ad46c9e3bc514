// Copies of tables and changes of their columns: copy to a new file, add and
// remove columns, memo compression. Each writes a complete new table and
// moves it into place, so a failure leaves the old files untouched.
#include "Internal.h"

#include "CompoundIndex.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unistd.h>

using namespace xbase;

namespace
{


// Copies every row of source (deleted marks included, in record order) to
// the end of target, matching columns by name: same type and width copy the
// bytes, other pairs convert through text; memos are copied into target's
// memo file. Target's auto-increment column takes the source's values.
int CopyRows(DATA4* source, DATA4* target)
{
    struct Pair
    {
        FIELD4* from;
        FIELD4* to;
    };
    std::vector<Pair> pairs;
    for (auto& to : target->fields)
        if (FIELD4* from = d4field(source, to->name.c_str()))
            pairs.push_back({from, to.get()});
    long count = RefreshCount(source);
    long written = RefreshCount(target);
    for (long rec = 1; rec <= count; ++rec)
    {
        if (int rc = ReadRecord(source, rec); rc != r4success)
            return rc;
        BlankBuffer(target);
        target->record[0] = source->record[0];
        for (auto& pair : pairs)
        {
            bool fromMemo = IsMemoType(pair.from->type), toMemo = IsMemoType(pair.to->type);
            if (fromMemo || toMemo)
            {
                std::string bytes = fromMemo ? std::string(f4memoPtr(pair.from), f4memoLen(pair.from))
                                             : f4strTrim(pair.from);
                if (source->code->errorCode == e4memo)
                    return e4memo;
                if (toMemo)
                    f4memoAssignN(pair.to, bytes.data(), unsigned(bytes.size()));
                else
                    f4assignN(pair.to, bytes.data(), unsigned(bytes.size()));
            }
            else if (pair.from->type == pair.to->type && pair.from->len == pair.to->len)
                std::memcpy(target->record.data() + pair.to->offset, source->record.data() + pair.from->offset,
                            std::size_t(pair.to->len));
            else if (pair.from->type == 'B' || pair.from->type == 'I' || pair.from->type == 'N' ||
                     pair.from->type == 'F')
                f4assignDouble(pair.to, f4double(pair.from));
            else
                f4assign(pair.to, f4str(pair.from));
        }
        // Written as it is: no auto-increment, no new time stamp.
        bool inc = target->autoIncOn, stamp = target->autoStampOn;
        target->autoIncOn = target->autoStampOn = false;
        ++written;
        target->count = written - 1;
        target->appending = false;
        // Writing row written+... through the normal row writer needs the row
        // to exist, so grow the count first.
        target->count = written;
        int rc = WriteRow(target, written);
        target->autoIncOn = inc;
        target->autoStampOn = stamp;
        if (rc != r4success)
            return rc;
    }
    target->count = written;
    unsigned char marker = kEofMarker;
    WriteAt(target->fd, target->headerLen + std::uint64_t(written) * target->recLen, &marker, 1);
    if (int rc = WriteHeader(target); rc != r4success)
        return rc;
    if (source->autoIncField && target->autoIncField)
        return SetAutoIncCounter(target, AutoIncCounter(source));
    return r4success;
}

// Creates a table at path with the given columns (never temporary, safety
// as given) and copies source's rows into it. Answers the new table open.
DATA4* CreateAndCopy(DATA4* source, const std::string& path, const std::vector<FIELD4INFO>& fields, int safety,
                     bool withIndex)
{
    CODE4* code = source->code;
    int savedTemp = code->createTemp, savedSafety = code->safety, savedBlock = code->memSizeMemo;
    code->createTemp = 0;
    code->safety = safety;
    if (source->memo.IsOpen())
        code->memSizeMemo = int(source->memo.BlockSize());
    DATA4* target = d4create(code, path.c_str(), fields.data(), nullptr);
    code->createTemp = savedTemp;
    code->safety = savedSafety;
    code->memSizeMemo = savedBlock;
    if (!target)
        return nullptr;
    long savedRec = source->recNo;
    int rc = CopyRows(source, target);
    if (savedRec >= 1 && savedRec <= source->count)
        ReadRecord(source, savedRec);
    else
        BlankBuffer(source);
    if (rc != r4success)
    {
        std::string memoPath = target->memoPath;
        d4close(target);
        ::unlink(path.c_str());
        if (!memoPath.empty())
            ::unlink(memoPath.c_str());
        error4(code, rc, "copying rows failed", path.c_str());
        return nullptr;
    }
    // The copy's index is built once from its rows.
    std::vector<TAG4INFO> tags = d4tagInfo(source);
    if (tags.size() > 1 && withIndex)
    {
        savedSafety = code->safety;
        code->safety = 0;
        rc = i4create(target, tags.data());
        code->safety = savedSafety;
        if (rc != r4success)
        {
            std::string memoPath = target->memoPath;
            d4close(target);
            ::unlink(path.c_str());
            if (!memoPath.empty())
                ::unlink(memoPath.c_str());
            ::unlink((StemOf(path) + ".cdx").c_str());
            error4(code, rc < 0 ? rc : e4index, "the copy's index cannot be built", path.c_str());
            return nullptr;
        }
    }
    return target;
}

// Rebuilds the table with a new column list in place: a complete copy with
// its index is written beside the table and moved into place, the data
// file last, while this connection holds the serialising lock; then the
// table follows its new files as other connections do.
int Restructure(DATA4* data, const std::vector<FIELD4INFO>& fields)
{
    if (data->readOnly)
        return Fail(data, e4write, "the table is open read-only");
    if (int rc = FlushRecord(data); rc < 0)
        return rc;
    SerialLock serial(data, true, /*flushing=*/true);
    if (serial.Result() != r4success)
        return serial.Result();
    // Rows, memos and counts held back go to the old files first, as before
    // a pack: held rows are of the old layout and name the old memo blocks,
    // and written after the move they would overwrite the new table's rows.
    if (int rc = FlushHeader(data); rc < 0)
        return rc;
    std::string stem = StemOf(data->path);
    std::string newPath = AsideOf(data->path, ".dbf"), newMemo = AsideOf(data->path, ".fpt");
    std::string newIndex = AsideOf(data->path, ".cdx");
    for (const std::string& p : {newPath, newMemo, newIndex})
        ::unlink(p.c_str());
    // The rebuilt copy must not trip over this table's own share lock.
    int savedMode = data->code->accessMode;
    data->code->accessMode = OPEN4DENY_NONE;
    DATA4* target = CreateAndCopy(data, newPath, fields, 0, /*withIndex=*/true);
    data->code->accessMode = savedMode;
    if (!target)
        return data->code->errorCode < 0 ? data->code->errorCode : e4create;
    bool newHasMemo = !target->memoPath.empty();
    bool newHasIndex = d4index(target) != nullptr;
    if (int rc = d4close(target); rc < 0)
        return rc;

    std::string memoPath = data->memoPath.empty() ? stem + ".fpt" : data->memoPath;
    std::vector<FileMove> moves = {{newPath, data->path}};
    if (newHasMemo)
        moves.push_back({newMemo, memoPath});
    if (newHasIndex)
        moves.push_back({newIndex, IndexPathOf(data->path)});
    if (int rc = ReplaceFiles(data, moves); rc != r4success)
    {
        for (const std::string& p : {newPath, newMemo, newIndex})
            ::unlink(p.c_str());
        return rc;
    }
    if (!newHasMemo && !data->memoPath.empty())
        ::unlink(data->memoPath.c_str());
    data->changed = data->appending = false;
    int rc = ReopenTable(data);
    if (rc == r4success)
        rc = ReopenIndex(data);
    data->recNo = 0;
    data->atEof = data->atBof = false;
    BlankBuffer(data);
    data->changed = false;
    return rc;
}

} // namespace

DATA4* d4copy(DATA4* data, const char* name)
{
    if (!data || !name)
        return nullptr;
    if (FlushRecord(data) < 0)
        return nullptr;
    std::string path = name;
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        path += ".dbf";
    return CreateAndCopy(data, path, d4fieldInfo(data), data->code->safety, true);
}

int d4memoCompress(DATA4* data)
{
    if (!data)
        return e4parmNull;
    if (!data->memo.IsOpen())
        return r4success;
    return Restructure(data, d4fieldInfo(data));
}

int d4addFields(DATA4* data, const FIELD4INFO* fields)
{
    if (!data || !fields)
        return e4parmNull;
    std::vector<FIELD4INFO> list = d4fieldInfo(data);
    list.pop_back();
    for (const FIELD4INFO* f = fields; f->name; ++f)
        list.push_back(*f);
    list.push_back(FIELD4INFO{nullptr, 0, 0, 0, 0});
    std::vector<unsigned char> header;
    std::string why;
    if (int rc = BuildHeader(list.data(), header, why); rc != r4success)
        return Fail(data, rc, why);
    return Restructure(data, list);
}

int d4removeFields(DATA4* data, const char* const* names)
{
    if (!data || !names)
        return e4parmNull;
    std::vector<FIELD4INFO> list;
    for (const FIELD4INFO& f : d4fieldInfo(data))
    {
        if (!f.name)
            break;
        bool removed = false;
        for (const char* const* n = names; *n; ++n)
            if (strcasecmp(*n, f.name) == 0)
                removed = true;
        if (!removed)
            list.push_back(f);
    }
    for (const char* const* n = names; *n; ++n)
        if (!d4field(data, *n))
            return Fail(data, e4fieldName, std::string("no column ") + *n);
    list.push_back(FIELD4INFO{nullptr, 0, 0, 0, 0});
    if (list.size() == 1)
        return Fail(data, e4struct, "a table keeps at least one column");
    return Restructure(data, list);
}
