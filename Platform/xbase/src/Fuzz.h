// Entry points that run the table, memo and expression readers over
// arbitrary bytes: the libFuzzer target and the in-process smoke test call
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace xbase
{

struct FuzzOutcome
{
    int openResult = 0;      // 0, or the open's error code
    long rows = 0;           // rows the header counted
    long rowsWalked = 0;     // rows read
    std::uint64_t memoBytes = 0; // memo bytes read
    std::uint64_t memoFileSize = 0;
    std::uint64_t longestMemo = 0;
    int expressionResult = 0; // 0 parsed, else the parse error
    int tags = 0;             // tags walked
    long tagEntries = 0;      // entries met in tag walks
    long operations = 0;      // changes, seeks and checks done (writes)
    long mismatches = 0;      // answers that differed from the model (writes)
    std::string firstMismatch; // what the first of them was
};

// Splits the input into a data file, a memo file and a compound index (the
// first eight bytes give the data and memo files' lengths, taken modulo what
// is left; an empty part is no file), opens them as a table, reads every
// column of every row, memos included, walks every tag both ways, seeks on
// it and checks it. The files live in a per-process scratch folder.
FuzzOutcome FuzzTableOnce(const std::uint8_t* bytes, std::size_t size);

// Parses the bytes as an expression over a small fixed table and, when it
// parses, evaluates it on each row.
FuzzOutcome FuzzExpressionOnce(const std::uint8_t* bytes, std::size_t size);

// Reads the bytes as a list of changes to one table that two connections
// share (appends, rewrites of a key and of a memo, delete marks, brackets of
// held-back changes under d4lockAll, exclusive phases, packs, zaps,
// reindexing, memo compression, reopenings)
// with seeks and whole checks between them, each compared with a model of
// the rows: the rows, memos, delete marks, the order of every tag, the
// answers of seeks and look-ups and d4check. The first byte gives the key
// width (1 to 240), the second the memo block size. A well-behaved engine
// leaves mismatches at 0.
FuzzOutcome FuzzWritesOnce(const std::uint8_t* bytes, std::size_t size);

} // namespace xbase
