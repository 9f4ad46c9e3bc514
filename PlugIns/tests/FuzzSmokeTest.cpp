// The fuzz sequence in a short smoke run through the host's plug-in code:
// every fixture whole, then a fixed set of mutations of each (bytes flipped,
// lengths and offsets overwritten, files cut short). Every call must answer
// with a result code; none may fault.
#include "CodecPeers.h"

#include "PlugIns/fuzz/DecoderSequence.h"

#include "Common/plugins/PlugInHost.h"

#include <algorithm>
#include <filesystem>

namespace fuzz_smoke_test {

using namespace codectest;

namespace
{
const char* const kPixbuf = "/usr/libexec/installed-tests/gdk-pixbuf";
const char* const kCorrupt = "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/corrupt";

class TheFuzzSequence : public AStandardPlugIn
{
protected:
    void SetUp() override
    {
        SetHandleExceptions(true); // a fault becomes a result the test sees
        AStandardPlugIn::SetUp();
        entries = EntriesOf(decoder);
    }

    // Small pictures of every format with metadata blocks in them, and the
    // damaged and odd files of the peers' test sets.
    std::vector<std::string> Fixtures()
    {
        std::vector<std::string> files;
        for (const char* name : {"issue205.jpg", "premature-end.jpg", "bug775218.jpg", "icc-profile.png",
                                 "premature-end.png", "icc-profile.jpeg"})
            files.push_back(std::string(kPixbuf) + "/" + name);
        for (const char* name : {"huge_tag_exif.jpg", "infinite_loop_exif.jpg", "max_uint32_exif.jpg"})
            files.push_back(std::string(kCorrupt) + "/" + name);
        // One ImageMagick run writes them all, one exiftool run tags them
        // (it writes no BMP: that one stays plain).
        std::string make = "/usr/bin/convert -seed 4 -size 24x16 plasma:fractal";
        std::string made;
        for (const char* extension : {"jpg", "png", "tif", "gif", "webp", "bmp"})
        {
            const std::string file = File(std::string("made.") + extension);
            make += " +write " + Quote(file);
            made += " " + Quote(file);
            files.push_back(file);
        }
        EXPECT_EQ(Shell(make + " null:"), 0);
        Shell("exiftool -q -overwrite_original -EXIF:Artist=A -GPSLatitude=1 -IPTC:Keywords=k -XMP:Title=t "
              "-Comment=c '-icc_profile<=/usr/share/color/icc/sRGB.icc'" +
              made);
        return files;
    }

    fuzzseq::Entries entries;
};

void ExpectClean(const fuzzseq::Outcome& o, const std::string& what)
{
    EXPECT_NE(o.worst, IDP_UNUSABLE) << what;
    EXPECT_NE(o.worst, IDP_OPEN_FAULTED) << what;
}
} // namespace

TEST_F(TheFuzzSequence, readsEveryFixtureWhole)
{
    int decoded = 0;
    for (const std::string& file : Fixtures())
    {
        const std::vector<uint8_t> bytes = ReadAll(file);
        ASSERT_FALSE(bytes.empty()) << file;
        const fuzzseq::Outcome o = fuzzseq::Run(entries, bytes.data(), bytes.size());
        ExpectClean(o, file);
        decoded += o.pagesDecoded;
    }
    EXPECT_GE(decoded, 5); // the whole JPEG and PNG fixtures at least
}

TEST_F(TheFuzzSequence, survivesMutatedFilesWithAResultCode)
{
    uint32_t seed = 12345;
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    static const uint32_t numbers[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFF, 0x10000, 8};
    int runs = 0;
    for (const std::string& file : Fixtures())
    {
        std::vector<uint8_t> original = ReadAll(file);
        if (original.size() > 65536)
            original.resize(65536);
        for (int m = 0; m < 40 && original.size() > 16; ++m)
        {
            std::vector<uint8_t> b = original;
            const size_t at = 2 + next() % (b.size() - 8); // keep the format's first bytes
            switch (m % 4)
            {
            case 0:
                for (int i = 0, n = 1 + int(next() % 8); i < n; ++i)
                    b[2 + next() % (b.size() - 2)] ^= uint8_t(1u << (next() % 8));
                break;
            case 1:
            {
                const uint32_t v = numbers[next() % 8];
                std::memcpy(&b[at], &v, 4);
                break;
            }
            case 2: b.resize(at); break;
            default:
                b.insert(b.begin() + long(at), size_t(1 + next() % 64), uint8_t(next()));
                break;
            }
            ExpectClean(fuzzseq::Run(entries, b.data(), b.size()), file + " mutation " + std::to_string(m));
            ++runs;
        }
    }
    EXPECT_GT(runs, 400);
}

// The corpora the long fuzz runs keep in the tree (PlugIns/fuzz/corpus, one
// folder a format and one of the metadata readers' inputs, minimised by
// PlugIns/fuzz/fuzz-codecs.sh): every input goes through the sequence again,
// its metadata read, and answers with a result code.
TEST_F(TheFuzzSequence, answersEveryInputOfTheKeptCorporaWithAResultCode)
{
    namespace fs = std::filesystem;
    for (const char* format : {"jpeg", "png", "tiff", "gif", "webp", "bmp", "metadata"})
    {
        const fs::path folder = fs::path(LUMIO_SOURCE_DIR) / "PlugIns/fuzz/corpus" / format;
        std::vector<fs::path> inputs;
        for (const auto& entry : fs::directory_iterator(folder))
            inputs.push_back(entry.path());
        std::sort(inputs.begin(), inputs.end());
        EXPECT_GT(inputs.size(), 0u) << folder;
        for (const fs::path& input : inputs)
        {
            const std::vector<uint8_t> bytes = ReadAll(input.string());
            ExpectClean(fuzzseq::Run(entries, bytes.data(), bytes.size()), input.string());
        }
    }
}

} // namespace fuzz_smoke_test
