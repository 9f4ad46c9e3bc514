// Reading the metadata of a folder of forty 8-megapixel camera JPEGs, in one
// process on all cores, two ways in the same run:
//   ours    each file opened through the plug-in manager as an Image, its
//           metadata list, the EXIF, IPTC, own and media tables, the maker
//           note decoded, and the display text of every EXIF and IPTC value
//   exiv2   Exiv2's library in-process: ImageFactory::open, readMetadata, and
//           toString of every EXIF, IPTC and XMP datum
// The pictures are those of bench/thumbnails.cpp (the Canon raw of Debian's
// rawtran-doc developed by dcraw_emu, written by cjpeg at qualities 80 to
// 94), given the raw file's EXIF (with its Canon maker note and 160 x 120
// thumbnail), an IPTC block and an XMP packet by exiftool; the folder is
// made once and kept under the build tree. Both sides parse the XMP packet
// (ours into the own kind, as a companion is read). The closing line prints
// ours / exiv2 (below 1.0: faster).
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/metadata/IptcMetadata.h"
#include "Common/metadata/MakerNotes.h"
#include "Common/metadata/MediaMetadata.h"
#include "Common/metadata/VorMetadata.h"
#include "Common/metadata/XmpMapping.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/Utf.h"

#include <benchmark/benchmark.h>
#include <exiv2/exiv2.hpp>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kFiles = 40;
constexpr int kTextCapacity = 1024;
const char* const kRaw = "/usr/share/doc/rawtran/IMG_5952.CR2";

std::vector<std::string> g_files;
unsigned g_threads = 1;

std::string ExecutableFolder()
{
    char path[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string p(path, n > 0 ? size_t(n) : 0);
    return p.substr(0, p.rfind('/'));
}

bool Exists(const std::string& file)
{
    struct stat s;
    return ::stat(file.c_str(), &s) == 0 && s.st_size > 0;
}

int Run(const std::string& command)
{
    return std::system(command.c_str());
}

void Fail(const std::string& what)
{
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

// The forty files, made when the folder lacks them.
void MakeFolder()
{
    const std::string folder = ExecutableFolder() + "/../bench-data/metadata-xmp";
    Run("mkdir -p '" + folder + "'");
    const std::string ppm = folder + "/developed.ppm";
    for (int i = 0; i < kFiles; ++i)
    {
        const int quality = 80 + i % 15;
        const char* kind = i < 15 ? "" : i < 30 ? "-optimize" : "-progressive";
        char name[64];
        std::snprintf(name, sizeof name, "/photo-%02d-q%d%s.jpg", i, quality, kind);
        const std::string file = folder + name;
        if (!Exists(file))
        {
            if (!Exists(ppm) && Run("dcraw_emu -w -Z - '" + std::string(kRaw) + "' > '" + ppm + "'") != 0)
                Fail("cannot develop " + std::string(kRaw) + " (libraw-bin, rawtran-doc)");
            const std::string made = file + ".part";
            if (Run("cjpeg -quality " + std::to_string(quality) + " " + kind + " '" + ppm + "' > '" + made +
                    "'") != 0 ||
                Run("exiftool -q -overwrite_original -TagsFromFile '" + std::string(kRaw) +
                    "' '-exif:all>exif:all' '-ThumbnailImage<ThumbnailImage' -IPTC:Keywords=harbour"
                    " -IPTC:Keywords=boats -IPTC:City=Kiel '-IPTC:Caption-Abstract=Evening light' '" +
                    made + "'") != 0 ||
                std::rename(made.c_str(), file.c_str()) != 0)
                Fail("cannot make " + file + " (libjpeg-turbo-progs, libimage-exiftool-perl)");
        }
        g_files.push_back(file);
    }
    std::remove(ppm.c_str());
}

template <class Work> void OverAllFiles(Work work)
{
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < g_threads; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = next++; i < kFiles; i = next++)
                    work(i);
            });
    for (std::thread& t : threads)
        t.join();
}

// Ours: the file's tables, maker note and every display text; the number of
// texts made.
int OurMetadata(const std::string& file)
{
    Image image(win32::Utf8ToUtf16(file).c_str(), u"bench");
    int texts = 0;
    WCHAR text[kTextCapacity];
    ExifMetadata* exif = image.GetExifMetadata(0);
    if (!exif)
        return -1;
    for (int i = 0; i < exif->GetCount(); ++i)
        texts += exif->GetAt(i)->GetDisplayText(text, kTextCapacity, nullptr, image.IsLittleEndian());
    MD_MetadataList* list = image.GetMetadata(0, &MDKIND_MAKERNOTE_OFFSET);
    const auto* offset =
        list ? static_cast<const uint32_t*>(FindMetadataItemByKey(list, MDKIND_MAKERNOTE_OFFSET)) : nullptr;
    StringTable names, values;
    int code = 0;
    if (offset)
        DecodeMakerNote(exif, *offset, names, values, nullptr, &code, image.IsLittleEndian(), true);
    if (list)
        list->vtbl->Release(list);
    texts += names.GetCount();
    if (IptcMetadata* iptc = image.GetIptcMetadata(0))
        for (int i = 0; i < iptc->GetCount(); ++i)
            texts += iptc->GetAt(i)->GetDisplayText(text, kTextCapacity);
    if (MediaMetadata* media = image.GetMediaMetadata(0))
        for (int i = 0; i < media->GetCount(); ++i)
            texts += media->GetAt(i)->GetDisplayText(text, kTextCapacity, nullptr);
    image.GetVorMetadata(0);
    // The packet read as a companion is.
    if (MD_MetadataList* all = image.GetMetadata(0, &MDKIND_XMP))
    {
        uint32_t length = 0;
        if (const BYTE* xmp = GetMetadataBlob(all, MDKIND_XMP, &length))
        {
            CMetadataItem* own = nullptr;
            if (ParseXmpPacket(std::string(reinterpret_cast<const char*>(xmp), length).c_str(), &own))
                ++texts;
            if (own)
                own->vtbl->Release(own);
        }
        all->vtbl->Release(all);
    }
    return texts;
}

// Exiv2: open, read, and every datum as text.
int Exiv2Metadata(const std::string& file)
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(file);
    image->readMetadata();
    int texts = 0;
    for (const Exiv2::Exifdatum& d : image->exifData())
        texts += !d.toString().empty();
    for (const Exiv2::Iptcdatum& d : image->iptcData())
        texts += !d.toString().empty();
    for (const Exiv2::Xmpdatum& d : image->xmpData())
        texts += !d.toString().empty();
    return texts;
}

template <class Reader> void Measure(benchmark::State& state, Reader read)
{
    for (auto _ : state)
    {
        std::atomic<int> failed{0};
        OverAllFiles(
            [&](int i)
            {
                const int texts = read(g_files[size_t(i)]);
                if (texts <= 0)
                    ++failed;
                benchmark::DoNotOptimize(texts);
            });
        if (failed)
        {
            state.SkipWithError("a file could not be read");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}

void BM_Ours(benchmark::State& state)
{
    Measure(state, OurMetadata);
}

void BM_Exiv2(benchmark::State& state)
{
    Measure(state,
            [](const std::string& file)
            {
                try
                {
                    return Exiv2Metadata(file);
                }
                catch (const Exiv2::AnyError&)
                {
                    return -1;
                }
            });
}

// The mean time of a benchmark's repetitions.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean")
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double Time(const std::string& name) const
    {
        const auto it = times.find(name);
        return it == times.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> times;
};
} // namespace

BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_Exiv2)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

int main(int argc, char** argv)
{
    g_threads = std::max(1u, std::thread::hardware_concurrency());
    MakeFolder();
    CreateDIBFactory();
    CPlugInManager& pm = GetPlugInManager();
    pm.SetProgramFolder(win32::Utf8ToUtf16(ExecutableFolder()).c_str());
    PlugInHostInfo info;
    info.productName = u"Lumio";
    info.silent = 1;
    pm.Initialize(info);
    pm.ScanPlugIns(PLUGIN_ALL_KINDS);
    if (OurMetadata(g_files[0]) <= 0)
        Fail("the standard plug-in reads no metadata from " + g_files[0]);
    Exiv2::XmpParser::initialize();
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("BM_Ours"), exiv2 = reporter.Time("BM_Exiv2");
    std::printf("\n%d camera files' metadata on %u threads\n", kFiles, g_threads);
    if (ours > 0 && exiv2 > 0)
        std::printf("ratio ours / exiv2: %.3f\n", ours / exiv2);
    benchmark::Shutdown();
    Exiv2::XmpParser::terminate();
    return 0;
}
