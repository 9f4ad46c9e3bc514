// The host metadata fuzz sequence in a short run through the host's plug-in
// code: goexif's camera files (as they come and spliced into pictures), its
// three corrupt files, and a fixed set of mutations of each (bytes flipped,
// counts and offsets overwritten, files cut short). Every call must come
// back; a fault inside the plug-in shows as its guard's code.
#include "PlugIns/fuzz/HostMetadataSequence.h"

#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/PlugInHost.h"
#include "MetadataFiles.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace host_metadata_smoke_test {

namespace
{
// An XMP document with own properties, as a companion holds it.
const char kPacket[] = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF
 xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about=""
 xmlns:lumio="http://ns.vorsystems.com/lumio/1.0/" lumio:caption="Evening" lumio:rating="3"><lumio:keywords>
 <rdf:Bag><rdf:li>pier</rdf:li><rdf:li/></rdf:Bag></lumio:keywords></rdf:Description></rdf:RDF></x:xmpmeta>)";

// Deterministic mutations of a file: every 97th byte flipped in turn,
// 32-bit words overwritten with values that trouble counts and offsets, and
// the file cut at several lengths.
std::vector<std::vector<uint8_t>> Mutations(const std::vector<uint8_t>& file)
{
    std::vector<std::vector<uint8_t>> out;
    uint32_t seed = 0x12345678u ^ uint32_t(file.size());
    auto next = [&]
    {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    // Most of what the readers parse lies in the first few kilobytes.
    const size_t span = std::min<size_t>(file.size(), 16384);
    for (int i = 0; i < 12 && span > 0; ++i)
    {
        std::vector<uint8_t> m = file;
        for (size_t at = next() % span; at < span; at += 97 + next() % 400)
            m[at] = uint8_t(m[at] ^ (1u << (next() % 8)));
        out.push_back(std::move(m));
    }
    static const uint32_t words[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0, 0x0000FFFFu, 0x00010000u};
    for (int i = 0; i < 18 && span >= 4; ++i)
    {
        std::vector<uint8_t> m = file;
        const size_t at = next() % (span - 3);
        const uint32_t w = words[next() % std::size(words)];
        for (int k = 0; k < 4; ++k)
            m[at + size_t(k)] = uint8_t(w >> (8 * k));
        out.push_back(std::move(m));
    }
    for (size_t cut : {size_t(20), size_t(64), span / 3, span / 2, file.size() - 1})
        if (cut < file.size())
            out.emplace_back(file.begin(), file.begin() + long(cut));
    return out;
}

class TheHostMetadataSequence : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadStandardPlugIns();
        SetHandleExceptions(true); // a fault becomes a result the test sees
        int index = -1;
        decoder = GetPlugInManager().FindDecoderForExtension(u"jpg", &index);
        ASSERT_NE(decoder, nullptr);
        entries.open = [this](const IDP_OpenRecord* r, LPX_HANDLE* h) { return decoder->OpenImage(r, h); };
        entries.close = [this](LPX_HANDLE h) { return decoder->CloseImage(h); };
        entries.metadata = [this](LPX_HANDLE h, int32_t page, MD_MetadataList* list)
        { return decoder->GetMetadataList(h, page, list); };
    }
    void TearDown() override { SetHandleExceptions(false); }

    std::vector<std::string> Fixtures()
    {
        std::vector<std::string> files = SplicedSamples(folder);
        for (const auto& item : std::filesystem::directory_iterator(kGoexifSamples))
            files.push_back(item.path().string());
        for (const auto& item : std::filesystem::directory_iterator(kGoexifCorrupt))
            files.push_back(item.path().string());
        // A picture with an XMP packet holding IPTC Core and own properties
        // (written by exiftool and by the plug-in), and a bare packet.
        const std::string xmp = folder.Path("xmp.jpg");
        if (Shell("convert -size 16x16 xc:gray " + Quote(xmp) +
                  " && exiftool -q -overwrite_original '-XMP-dc:Description=Harbour' -XMP-dc:Subject=pier"
                  " -XMP-dc:Subject=gull '-XMP-photoshop:DateCreated=2009:07:15 10:30:00+02:00' " +
                  Quote(xmp)) == 0)
            files.push_back(xmp);
        const std::string packet = folder.Path("packet.xmp");
        WriteAll(packet, std::vector<uint8_t>(std::begin(kPacket), std::end(kPacket) - 1));
        files.push_back(packet);
        return files;
    }

    ID_PlugIn* decoder = nullptr;
    hostmeta::Entries entries;
    ScratchFolder folder;
};
} // namespace

TEST_F(TheHostMetadataSequence, readsEveryCameraFileIntoTheHostsTables)
{
    int opened = 0, entriesRead = 0, pairs = 0, packets = 0;
    for (const std::string& file : Fixtures())
    {
        const std::vector<uint8_t> bytes = ReadAll(file);
        const hostmeta::Outcome o = hostmeta::Run(entries, bytes.data(), bytes.size());
        EXPECT_NE(o.open, IDP_UNUSABLE) << file;
        EXPECT_NE(o.open, IDP_OPEN_FAULTED) << file;
        opened += o.open == 0;
        entriesRead += o.exifEntries;
        pairs += o.pairs;
        packets += o.xmpPackets;
    }
    EXPECT_GE(packets, 2) << "the packets of the pictures that hold one, and the bare one";
    EXPECT_GE(opened, 51);
    EXPECT_GT(entriesRead, 1000);
    EXPECT_GT(pairs, 100) << "the maker notes decode under their own makers at least";
}

TEST_F(TheHostMetadataSequence, comesBackFromEveryMutationOfThem)
{
    int runs = 0;
    for (const std::string& file : Fixtures())
        for (const std::vector<uint8_t>& m : Mutations(ReadAll(file)))
        {
            const hostmeta::Outcome o = hostmeta::Run(entries, m.data(), m.size());
            EXPECT_NE(o.open, IDP_UNUSABLE) << file;
            EXPECT_NE(o.open, IDP_OPEN_FAULTED) << file;
            ++runs;
        }
    EXPECT_GT(runs, 3000);
    RecordProperty("runs", runs);
}

// The corpus the long fuzz runs keep in the tree (PlugIns/fuzz/corpus/hostmetadata).
TEST_F(TheHostMetadataSequence, comesBackFromEveryInputOfTheKeptCorpus)
{
    int runs = 0;
    for (const auto& input :
         std::filesystem::directory_iterator(std::string(LUMIO_SOURCE_DIR) + "/PlugIns/fuzz/corpus/hostmetadata"))
    {
        const std::vector<uint8_t> bytes = ReadAll(input.path().string());
        const hostmeta::Outcome o = hostmeta::Run(entries, bytes.data(), bytes.size());
        EXPECT_NE(o.open, IDP_UNUSABLE) << input.path();
        EXPECT_NE(o.open, IDP_OPEN_FAULTED) << input.path();
        ++runs;
    }
    EXPECT_GT(runs, 0);
}

} // namespace host_metadata_smoke_test
