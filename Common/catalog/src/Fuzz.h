// Entry points that run the catalog's readers of outside files over
// arbitrary bytes: the libFuzzer targets and the in-process smoke test call
// them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace catalogfuzz
{

struct XmlOutcome
{
    bool parsed = false;    // the bytes (UTF-16LE) read as a document
    bool stable = true;     // writing it, reading that and writing again gives the same text
};

// Reads the bytes as the catalog XML document's file; a document read is
// written, read again and written again.
XmlOutcome FuzzXmlOnce(const std::uint8_t* bytes, std::size_t size);

struct StoreOutcome
{
    int openResult = 0;       // 0, or the store's last error after a failed open
    int records = 0;          // directory records walked
    int nodes = 0;            // folder nodes loaded
    int nodeErrors = 0;       // folder records whose items could not be read
    long items = 0;           // items met walking the nodes
    int blocksRead = 0;       // blocks read through the block file alone
    bool unchanged = true;    // the file is byte-identical after reading
};

// Writes the bytes as an image store's directory file in a per-process
// scratch folder, opens it as a store, walks every record, folder node and
// item, reads every block through the block file alone, and checks that
// none of this changed the file; then writes and frees a block in a
// writable copy.
StoreOutcome FuzzStoreOnce(const std::uint8_t* bytes, std::size_t size);

} // namespace catalogfuzz
