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
};

// Splits the input into a data file and a memo file (the first four bytes
// give the data file's share), opens them as a table and reads every column
// of every row, memos included. The files live in a per-process scratch
// folder.
FuzzOutcome FuzzTableOnce(const std::uint8_t* bytes, std::size_t size);

// Parses the bytes as an expression over a small fixed table and, when it
// parses, evaluates it on each row.
FuzzOutcome FuzzExpressionOnce(const std::uint8_t* bytes, std::size_t size);

} // namespace xbase
