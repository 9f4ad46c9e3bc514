// Entry points that run the table, memo and expression readers over
// arbitrary bytes: the libFuzzer target and the in-process smoke test call
// them.
#pragma once

#include <cstddef>
#include <cstdint>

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

} // namespace xbase
