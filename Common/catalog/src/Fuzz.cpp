/*
 * Feeds arbitrary bytes to the catalog's two readers and reports what happened in small outcome
 * structs. The XML path stays in memory and compares two written texts with each other. The store
 * path goes through a real file: the bytes are written to a scratch folder, read through Store,
 * read again through BlockFile alone, compared with the input, and only then opened for writing.
 * That order matters, since the comparison has to come before the write.
 */
#include "Fuzz.h"

#include "Common/catalog/BlockFile.h"
#include "Common/catalog/ImageStore.h"
#include "Common/catalog/XmlDocument.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace catalogfuzz
{
namespace
{
// A folder of this process below the temporary folder, made for one input.
std::string ScratchFolder()
{
    // The process id keeps fuzzing processes that run side by side apart. Calls within one process
    // share the folder, so FuzzStoreOnce must not run on two threads at once.
    const auto path = std::filesystem::temp_directory_path() / ("lumio-catalog-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path.string();
}

void WriteBytes(const std::string& path, const std::uint8_t* bytes, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

XmlOutcome FuzzXmlOnce(const std::uint8_t* bytes, std::size_t size)
{
    XmlOutcome outcome;
    // Units are little-endian byte pairs: 41 00 gives U+0041. An odd last byte is dropped, so 5
    // bytes give 2 units.
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    CString error;
    const auto document = ReadCatalogXMLText(text, error);
    if (!document)
        return outcome;
    outcome.parsed = true;
    // The version is written between double quotes as it stands, so a
    // version holding one cannot come back (catalog versions never do).
    if (document->Version.Find(u'"') >= 0)
        return outcome;
    // The input is not compared with this text, only this text with the next one written from it.
    const std::u16string once = WriteCatalogXMLText(*document);
    const auto again = ReadCatalogXMLText(once, error);
    outcome.stable = again && WriteCatalogXMLText(*again) == once;
    return outcome;
}

StoreOutcome FuzzStoreOnce(const std::uint8_t* bytes, std::size_t size)
{
    StoreOutcome outcome;
    const std::string folder = ScratchFolder();
    const std::string file = folder + "/store.ddf";
    WriteBytes(file, bytes, size);

    {
        ImageDB::Store store;
        // Open replaces the extension with .ddf, so this name leads it to the store.ddf written
        // above.
        if (store.Open(folder + "/store.idb") != S_OK)
            outcome.openResult = ImageDB::Store::GetLastError();
        else
        {
            const auto header = store.GetDirectoryHeader();
            for (int i = 0; header && i < header->count; ++i)
            {
                const auto record = store.GetRecord(i);
                if (!record || !(record->Flags() & ImageDB::RECORD_IN_USE))
                    continue;
                ++outcome.records;
                store.RecordPath(i);
                store.ChildrenOf(i);
                if (record->IsContainer())
                    continue;
                ImageDB::FolderNode* node = store.GetFolderNode(i);
                if (!node)
                {
                    ++outcome.nodeErrors;
                    continue;
                }
                ++outcome.nodes;
                for (ImageDB::Item* item = node->First(); item; item = node->Next(item))
                {
                    ++outcome.items;
                    ImageDB::ItemFields fields;
                    // Looking up an item by its own name finds an item instead of adding one; an
                    // added item would enter a bucket while this loop walks it. An unnamed item is
                    // looked up by the empty name, which Find matches.
                    store.FindOrAddItem(node, item->fields.name.value_or(std::string()), fields);
                    store.FromHandle(fields.handle);
                }
            }
            store.FindRemovableVolume("KEY");
            store.Close();
        }
    }

    ImageDB::BlockFile blocks;
    if (blocks.Open(file, ImageDB::BlockFile::MODE_READ_ONLY) == ImageDB::BlockFile::BF_OK)
    {
        // The cap bounds the work for one input, whatever slot count the file claims.
        const int count = std::min(blocks.GetSlotCount(), 4096);
        for (int slot = 0; slot < count; ++slot)
        {
            const BYTE* data = nullptr;
            int type = 0, length = 0;
            if (blocks.ReadBlock(slot, &data, &type, &length) == ImageDB::BlockFile::BF_OK)
            {
                ++outcome.blocksRead;
                blocks.ReleaseBlock(slot, false);
            }
        }
        blocks.FillPercentage();
        blocks.Close();
    }
    // Both readers have closed the file by now, and the write below has not yet touched it.
    outcome.unchanged = ReadBytes(file) == std::string(reinterpret_cast<const char*>(bytes), size);

    // Writing into a damaged file stays inside it.
    if (blocks.Open(file, 0) == ImageDB::BlockFile::BF_OK)
    {
        const char data[] = "a new block";
        const int slot = blocks.WriteBlock(data, 3, int(sizeof data));
        if (slot >= 0)
            blocks.FreeBlock(slot);
        blocks.Close();
    }
    std::error_code ignored;
    // The file goes first because a folder is removed only when empty. The error code overload
    // keeps a failed removal from throwing.
    std::filesystem::remove(file, ignored);
    std::filesystem::remove(folder, ignored);
    return outcome;
}

} // namespace catalogfuzz
