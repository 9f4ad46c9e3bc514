// The raw decoder plug-in "ID_Sensor.lpx" and the DNG encoder
// "IE_NegFile.lpx" on Debian's sample Canon raw, beside LibRaw's own tools
// (raw-identify, dcraw_emu, simple_dcraw), exiftool, exiv2 and djpeg; and
// the standard JPEG decoder's EXIF thumbnails.
#include "CodecPeers.h"
#include "ExifPeers.h"

#include "PlugIns/fuzz/DecoderSequence.h"

#include "Common/imaging/DecoderRawInfo.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/metadata/IptcMetadata.h"
#include "Common/plugins/PlugInHost.h"

#include <dlfcn.h>
#include <malloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace raw_test {

using namespace codectest;

namespace
{
const char* const kCr2 = "/usr/share/doc/rawtran/IMG_5952.CR2";
constexpr uint32_t kCr2Id = 0x325243u;
constexpr uint32_t kDngId = 0x474E44u;
constexpr int32_t kNotARaw = -1000;
constexpr int32_t kUnsupported = -1005;
constexpr int32_t kCompanionNotWritable = -5;
constexpr uint32_t kRawFormatFlag = 0x20;
const MD_GUID kDevelopDefaults = {0x0CC3BF24, 0x0281, 0x11DB, {0x96, 0x2A, 0x00, 0xE0, 0x81, 0x61, 0x16, 0x5F}};

// A picture in memory: width, height, samples per pixel, 8 or 16 bits per
// sample; rows top first.
struct Picture
{
    int width = 0, height = 0, samples = 3, depth = 8;
    std::vector<uint16_t> values;
    uint16_t At(int x, int y, int c) const { return values[(size_t(y) * width + x) * samples + c]; }
};

// A binary PPM (P6) or PGM (P5), 8 or 16 bits.
Picture ReadPnm(const std::string& bytes)
{
    Picture p;
    std::istringstream in(bytes);
    std::string magic;
    int maxval = 0;
    // Header fields, with comment lines between them skipped.
    const auto field = [&in](auto& value)
    {
        while (in >> std::ws && in.peek() == '#')
            in.ignore(1 << 20, '\n');
        in >> value;
    };
    field(magic);
    field(p.width);
    field(p.height);
    field(maxval);
    in.get();
    if ((magic != "P6" && magic != "P5") || p.width <= 0 || p.height <= 0)
        return Picture();
    p.samples = magic == "P6" ? 3 : 1;
    p.depth = maxval > 255 ? 16 : 8;
    const size_t n = size_t(p.width) * p.height * p.samples;
    const size_t bytesPerValue = p.depth == 16 ? 2 : 1;
    std::vector<unsigned char> raw(n * bytesPerValue);
    if (!in.read(reinterpret_cast<char*>(raw.data()), std::streamsize(raw.size())))
        return Picture();
    p.values.resize(n);
    for (size_t i = 0; i < n; ++i)
        p.values[i] = uint16_t(bytesPerValue == 2 ? (raw[2 * i] << 8 | raw[2 * i + 1]) : raw[i]);
    return p;
}

// The colour picture of a packed DIB (24 or 64 bits), rows top first.
Picture FromDib(const void* block)
{
    const uint8_t* b = static_cast<const uint8_t*>(block);
    int32_t w, h;
    uint16_t bits;
    std::memcpy(&w, b + 4, 4);
    std::memcpy(&h, b + 8, 4);
    std::memcpy(&bits, b + 14, 2);
    Picture p;
    p.width = w;
    p.height = h < 0 ? -h : h;
    p.depth = bits == 64 ? 16 : 8;
    p.values.resize(size_t(p.width) * p.height * 3);
    const size_t stride = ((size_t(w) * bits + 31) / 32) * 4;
    const uint8_t* pixels = b + 40;
    for (int y = 0; y < p.height; ++y)
    {
        const uint8_t* line = pixels + stride * size_t(h > 0 ? p.height - 1 - y : y);
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                uint16_t v;
                if (bits == 64)
                    std::memcpy(&v, line + 8 * size_t(x) + 2 * c, 2);
                else
                    v = line[3 * size_t(x) + 2 - c];
                p.values[(size_t(y) * p.width + x) * 3 + c] = v;
            }
    }
    return p;
}

// The largest difference of two pictures of one size; -1 when the sizes differ.
int Difference(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height || a.samples != b.samples || a.values.size() != b.values.size())
        return -1;
    int most = 0;
    for (size_t i = 0; i < a.values.size(); ++i)
        most = std::max(most, std::abs(int(a.values[i]) - int(b.values[i])));
    return most;
}

std::string Sha256(const std::string& file)
{
    return Output("sha256sum " + Quote(file) + " | cut -c1-64");
}

class TheRawPlugIn : public lumiotest::FreshRegistry
{
protected:
    void SetUp() override
    {
        FreshRegistry::SetUp();
        work = dir + "/work";
        ASSERT_EQ(Shell("mkdir -p " + Quote(work)), 0);
        Name(raw, LUMIO_SENSOR_FILE);
        Name(rawEncoder, LUMIO_SENSOR_FILE);
        ASSERT_EQ(raw.Load(), PLUGIN_LOADED);
        ASSERT_TRUE(Exists(kCr2)) << "rawtran-doc";
    }
    template <class P> static void Name(P& plugIn, const char* file)
    {
        const std::u16string w = win32::Utf8ToUtf16(file);
        std::copy(w.begin(), w.end(), plugIn.path);
    }
    std::string File(const std::string& name) const { return work + "/" + name; }

    LPX_HANDLE Open(ID_PlugIn& decoder, const std::string& file, int32_t* result = nullptr)
    {
        return OpenWith(decoder, file, result);
    }

    // One decode; the picture, and the result flags through `flags`.
    Picture Decode(ID_PlugIn& decoder, const std::string& file, int32_t mode, int32_t width, int32_t height,
                   uint32_t* flags = nullptr, int32_t* result = nullptr, DecoderRawInfo* info = nullptr)
    {
        LPX_HANDLE h = Open(decoder, file, result);
        if (!h)
            return Picture();
        DecodeRequest request{};
        request.mode = mode;
        request.width = width;
        request.height = height;
        DecodeResult out{};
        const int32_t r = decoder.PageDecode(h, &request, &out);
        if (result)
            *result = r;
        if (flags)
            *flags = out.flags;
        if (info && (out.flags & IDP_RESULT_RAW_INFO) && out.rawInfo)
            *info = *static_cast<const DecoderRawInfo*>(out.rawInfo);
        Picture p = out.picture ? FromDib(out.picture) : Picture();
        std::free(out.picture);
        decoder.CloseImage(h);
        return p;
    }

    CMetadataList* ListOf(const std::string& file)
    {
        LPX_HANDLE h = Open(raw, file);
        if (!h)
            return nullptr;
        CMetadataList* list = new CMetadataList();
        EXPECT_EQ(raw.GetMetadataList(h, 0, list), 0);
        raw.CloseImage(h);
        return list;
    }

    // dcraw_emu's picture of the raw file with the given options (16 bits
    // with -4 or -6), as the PPM it writes to its standard output.
    static Picture Developed(const std::string& options, const std::string& raw = kCr2)
    {
        return ReadPnm(Output("dcraw_emu " + options + " -Z - " + Quote(raw)));
    }

    // The packed DIB of one decode (malloc'd, the caller frees it).
    void* DecodeBlock(const std::string& file, int32_t mode)
    {
        LPX_HANDLE h = Open(raw, file);
        if (!h)
            return nullptr;
        DecodeRequest request{};
        request.mode = mode;
        DecodeResult out{};
        EXPECT_EQ(raw.PageDecode(h, &request, &out), 0);
        raw.CloseImage(h);
        return out.picture;
    }

    ID_PlugIn raw;
    IE_PlugIn rawEncoder;
    std::string work;
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
long long HeapInUse()
{
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
}
#else
// The bytes the C library's allocator has handed out and not had back.
long long HeapInUse()
{
    const struct mallinfo2 m = ::mallinfo2();
    return static_cast<long long>(m.uordblks + m.hblkhd);
}
#endif

// The raw plug-in's module loaded and let go of again and again, as a host
// that unloads its plug-ins does, while the standard plug-in, which uses the
// same XMP library, stays loaded.
class TheRawPlugInModule : public lumiotest::FreshRegistry
{
protected:
    static void Name(ID_PlugIn& plugIn, const char* file)
    {
        const std::u16string w = win32::Utf8ToUtf16(file);
        std::copy(w.begin(), w.end(), plugIn.path);
    }
};
} // namespace

TEST_F(TheRawPlugInModule, keepsNothingOnceUnloadedOfWhatItHeldForTheNextImages)
{
    ID_PlugIn standard;
    Name(standard, LUMIO_VORSTD_FILE);
    ASSERT_EQ(standard.Load(), PLUGIN_LOADED);
    ASSERT_TRUE(Exists(kCr2)) << "rawtran-doc";
    constexpr int kRounds = 8;
    long long afterFirst = 0;
    for (int round = 0; round <= kRounds; ++round)
    {
        {
            ID_PlugIn raw;
            Name(raw, LUMIO_SENSOR_FILE);
            ASSERT_EQ(raw.Load(), PLUGIN_LOADED) << round;
            int32_t r = 0;
            LPX_HANDLE h = OpenWith(raw, kCr2, &r);
            ASSERT_NE(h, nullptr) << r;
            EXPECT_EQ(raw.CloseImage(h), 0);
            raw.Unload();
        }
        void* still = ::dlopen(LUMIO_SENSOR_FILE, RTLD_NOW | RTLD_NOLOAD);
        if (still)
            ::dlclose(still);
        ASSERT_EQ(still, nullptr) << "round " << round << ": the module stayed loaded";
        if (round == 0)
            afterFirst = HeapInUse();
    }
    // Each LibRaw object the module kept is about 750 KB.
    EXPECT_LT(HeapInUse() - afterFirst, 512 * 1024);
}

// The first plug-in a process loads, the raw plug-in, unloads all the
// same: the XMP library it brings in finds none of the module's own symbols
// to bind to (only the interface's entry points leave the module), so
// nothing holds the module. Only a fresh process is sure to load it first:
// the death test's child runs this program again for this test alone.
TEST_F(TheRawPlugInModule, unloadsWhenItIsTheFirstPlugInOfItsProcess)
{
    ASSERT_TRUE(Exists(kCr2)) << "rawtran-doc";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int code = 0;
            {
                ID_PlugIn raw;
                Name(raw, LUMIO_SENSOR_FILE);
                int32_t r = 0;
                LPX_HANDLE h = raw.Load() == PLUGIN_LOADED ? OpenWith(raw, kCr2, &r) : nullptr;
                code = h ? 0 : 2;
                if (h && raw.CloseImage(h) != 0)
                    code = 3;
                raw.Unload();
            }
            void* still = ::dlopen(LUMIO_SENSOR_FILE, RTLD_NOW | RTLD_NOLOAD);
            if (still)
                std::fprintf(stderr, "the module stayed loaded\n");
            std::fflush(stderr);
            ::_exit(code ? code : still ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TheRawPlugIn, describesItselfAsTheRawPlugInWithRawFormats)
{
    const IDP_PlugInInfo* info = nullptr;
    ASSERT_EQ(raw.GetPlugInInfo(&info, false), 0);
    ASSERT_NE(info, nullptr);
    EXPECT_NE(std::string(info->name).find("RAW Plug-in"), std::string::npos);
    bool cr2 = false;
    for (int32_t i = 0; i < info->formatCount; ++i)
    {
        EXPECT_EQ(info->formats[i].formatFlags & kRawFormatFlag, kRawFormatFlag) << info->formats[i].shortName;
        cr2 = cr2 || info->formats[i].formatId == kCr2Id;
    }
    EXPECT_TRUE(cr2);
}

TEST_F(TheRawPlugIn, opensTheCanonRawAtLibRawsSizeAndOrientation)
{
    int32_t r = 0;
    LPX_HANDLE h = Open(raw, kCr2, &r);
    ASSERT_NE(h, nullptr) << r;
    IDP_ImageInfo image{};
    image.flags = IDP_IMAGEINFO_ASK;
    ASSERT_EQ(raw.GetImageInfo(h, &image), 0);
    EXPECT_EQ(image.pageCount, 1);
    EXPECT_EQ(image.values[0], kCr2Id);
    IDP_PageInfo page{};
    page.flags = IDP_PAGEINFO_ASK;
    ASSERT_EQ(raw.GetPageInfo(h, 0, &page), 0);
    // raw-identify -v: "Image size:  3522 x 2348".
    std::istringstream identify(Output("raw-identify -v " + Quote(kCr2) + " | grep '^Image size'"));
    std::string word;
    int w = 0, hgt = 0;
    char x = 0;
    identify >> word >> word >> w >> x >> hgt;
    EXPECT_EQ(page.width, w);
    EXPECT_EQ(page.height, hgt);
    EXPECT_EQ(page.width, 3522);
    EXPECT_EQ(page.height, 2348);
    EXPECT_EQ(page.bitsPerSample, 16);
    EXPECT_EQ(page.samplesPerPixel, 3);
    // Orientation 1 in exiftool's reading: nothing turned.
    ASSERT_EQ(Output("exiftool -n -s3 -Orientation " + Quote(kCr2)), "1\n");
    int32_t degrees = -1, flip = -1;
    EXPECT_EQ(raw.GetRAWRotateInfo(h, &degrees, &flip), 0);
    EXPECT_EQ(degrees, 0);
    EXPECT_NE(raw.IsAutoRotated(h), 0);
    raw.CloseImage(h);
}

TEST_F(TheRawPlugIn, listsTheExifEntriesAsExiv2ReadsThemWithTheMakerNoteOffset)
{
    CMetadataList* list = ListOf(kCr2);
    ASSERT_NE(list, nullptr);
    std::map<uint32_t, std::string> want = Exiv2Entries(kCr2);
    ASSERT_FALSE(want.empty());
    std::map<uint32_t, std::string> got = OurEntries(list);
    // The main directory's layout (the preview's strips, sizes) is the
    // file's, not the picture's: left out of our list, kept by exiv2.
    for (uint32_t layout : {0x100u, 0x101u, 0x102u, 0x103u, 0x106u, 0x111u, 0x115u, 0x116u, 0x117u, 0x11Cu, 0x152u,
                            0x153u, 273u, 279u, 324u, 325u})
    {
        if (!got.count(layout))
            want.erase(layout);
    }
    ExpectSameEntries(got, want, kCr2);
    EXPECT_EQ(got[0x10F], "Ascii 6 Canon");

    // exiv2 names where the maker note's directory starts.
    const uint32_t* offset = static_cast<const uint32_t*>(FindMetadataItemByKey(list, MDKIND_MAKERNOTE_OFFSET));
    ASSERT_NE(offset, nullptr);
    const std::string theirs = Output("exiv2 -PEkv -g Exif.MakerNote.Offset " + Quote(kCr2));
    std::istringstream in(theirs);
    std::string key;
    uint32_t at = 0;
    in >> key >> at;
    EXPECT_EQ(*offset, at) << theirs;
    // A Canon directory: a count of entries, then entries of known types.
    const std::vector<uint8_t> file = ReadAll(kCr2);
    ASSERT_LT(size_t(*offset) + 14, file.size());
    const uint16_t count = uint16_t(file[*offset] | file[*offset + 1] << 8);
    const uint16_t type = uint16_t(file[*offset + 4] | file[*offset + 5] << 8);
    EXPECT_GT(count, 10);
    EXPECT_GE(type, 1);
    EXPECT_LE(type, 12);
    list->Release();
}

// The defaults file is named after the camera: a model that names other
// folders, climbs out of its own or holds control characters still gives a
// plain file name inside the defaults folder.
TEST_F(TheRawPlugIn, namesTheDefaultsFileSafelyWhateverTheModelSays)
{
    const std::vector<uint8_t> original = ReadAll(kCr2);
    const std::string model = "Canon EOS 30D";
    const auto at = std::search(original.begin(), original.end(), model.begin(), model.end());
    ASSERT_NE(at, original.end());
    // Models of the same length as the camera's, in place of its Model entry.
    const std::string hostile[] = {"../../etc/x\\y", "..\\..\\..\\..\\x", "a/b:c\x01\x1f..\x7f/xy", "/tmp/evil.rpp"};
    for (const std::string& name : hostile)
    {
        ASSERT_EQ(name.size(), model.size()) << name;
        std::vector<uint8_t> bytes = original;
        std::copy(name.begin(), name.end(), bytes.begin() + (at - original.begin()));
        const std::string copy = File("hostile.CR2");
        WriteAll(copy, bytes);
        CMetadataList* list = ListOf(copy);
        ASSERT_NE(list, nullptr) << name;
        uint32_t n = 0;
        const BYTE* develop = GetMetadataBlob(list, kDevelopDefaults, &n);
        ASSERT_NE(develop, nullptr) << name;
        const std::string text(reinterpret_cast<const char*>(develop));
        list->Release();
        const std::string open = "<string id=\"DefaultRPP\">", close = "</string>";
        const size_t from = text.find(open);
        if (from == std::string::npos)
            continue; // nothing of the name was left: no defaults file named
        const size_t to = text.find(close, from);
        ASSERT_NE(to, std::string::npos) << text;
        const std::string file = text.substr(from + open.size(), to - from - open.size());
        EXPECT_TRUE(file.ends_with(".rpp")) << file;
        EXPECT_EQ(file.find('/'), std::string::npos) << file;
        EXPECT_EQ(file.find('\\'), std::string::npos) << file;
        EXPECT_EQ(file.find(':'), std::string::npos) << file;
        EXPECT_EQ(file.find(".."), std::string::npos) << file;
        EXPECT_NE(file.front(), '.') << file;
        for (char c : file)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) << file;
        // Inside the folder it is looked for in.
        const std::filesystem::path folder = "/defaults/RAW Defaults";
        EXPECT_EQ((folder / file).lexically_normal().parent_path(), folder) << file;
    }
}

TEST_F(TheRawPlugIn, handsOverTheDevelopDefaultsAndTheOwnKindOfTheCompanion)
{
    const std::string copy = File("IMG_5952.CR2");
    ASSERT_EQ(Shell("cp " + Quote(kCr2) + " " + Quote(copy)), 0);
    CMetadataList* list = ListOf(copy);
    ASSERT_NE(list, nullptr);
    uint32_t n = 0;
    const BYTE* develop = GetMetadataBlob(list, kDevelopDefaults, &n);
    ASSERT_NE(develop, nullptr);
    const std::string text(reinterpret_cast<const char*>(develop));
    EXPECT_NE(text.find("\t\t<string id=\"DefaultRPP\">Canon EOS 30D.rpp</string>\n</parameters>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<int id=\"UseMultipliersForAsShotWhiteBalance\">1</int>"), std::string::npos) << text;
    EXPECT_EQ(FindMetadataItemByKey(list, MDKIND_VOR), nullptr) << "no companion yet";
    list->Release();

    // A companion written by exiftool in the own namespace.
    const std::string config = File("lumio.config");
    {
        std::ofstream c(config);
        c << "%Image::ExifTool::UserDefined = ('Image::ExifTool::XMP::Main' => { lumio => { SubDirectory => "
             "{ TagTable => 'Image::ExifTool::UserDefined::lumio' } } } );\n"
             "%Image::ExifTool::UserDefined::lumio = ( GROUPS => { 0 => 'XMP', 1 => 'XMP-lumio', 2 => 'Image' },"
             " NAMESPACE => { 'lumio' => 'http://ns.vorsystems.com/lumio/1.0/' }, WRITABLE => 'string',"
             " caption => { }, author => { } );\n1;\n";
    }
    const std::string made = Output("exiftool -config " + Quote(config) + " -o " + Quote(File("IMG_5952.xmp")) +
                                    " -XMP-lumio:caption=Harbour -XMP-lumio:author=Ann 2>&1");
    ASSERT_TRUE(Exists(File("IMG_5952.xmp"))) << made;
    list = ListOf(copy);
    ASSERT_NE(list, nullptr);
    std::map<uint32_t, std::string> own;
    for (auto* e = static_cast<const MD_TextEntry*>(FindMetadataItemByKey(list, MDKIND_VOR)); e; e = e->next)
        own[e->key] = e->count == 1 ? static_cast<const char*>(e->value) : "";
    EXPECT_EQ(own[2], "Harbour");
    EXPECT_EQ(own[4], "Ann");
    list->Release();
}

TEST_F(TheRawPlugIn, writesOwnMetadataIntoTheCompanionOnlyAndRefusesAReadOnlyOne)
{
    const std::string copy = File("IMG_5952.CR2");
    ASSERT_EQ(Shell("cp " + Quote(kCr2) + " " + Quote(copy)), 0);
    const std::string before = Sha256(copy);
    ASSERT_EQ(rawEncoder.Load(), PLUGIN_LOADED);
    EXPECT_TRUE(rawEncoder.SupportsMetadataKind(kCr2Id, MDKIND_VOR));

    // The file's list with a new own item, as the host hands it over.
    CMetadataList* list = ListOf(copy);
    ASSERT_NE(list, nullptr);
    char text[] = "Hafen im Nebel";
    const MD_TextEntry caption{2, 1, text, nullptr};
    CVorMetadataItem* own = new CVorMetadataItem(CopyTextEntry(caption));
    list->Add(own);
    own->vtbl->Release(own);
    const std::u16string path = win32::Utf8ToUtf16(copy);
    EXPECT_EQ(rawEncoder.SetMetadataList(path.c_str(), 0, list, nullptr), 0);
    EXPECT_EQ(Sha256(copy), before) << "the raw file is never written";
    const std::string companion = File("IMG_5952.xmp");
    ASSERT_TRUE(Exists(companion));
    EXPECT_FALSE(Exists(copy + ".xmp"));
    EXPECT_NE(Output("exiftool -XMP-lumio:all -s " + Quote(companion)).find("Hafen im Nebel"), std::string::npos);
    // The camera's EXIF as the XMP mapping writes it.
    EXPECT_EQ(Output("exiftool -s3 -XMP-tiff:Make " + Quote(companion)), "Canon\n");

    // A read-only companion: refused, the raw file untouched.
    ASSERT_EQ(::chmod(companion.c_str(), 0444), 0);
    const std::string held = ReadAll(companion).empty() ? "" : Sha256(companion);
    EXPECT_EQ(rawEncoder.SetMetadataList(path.c_str(), 0, list, nullptr), kCompanionNotWritable);
    EXPECT_EQ(Sha256(companion), held);
    EXPECT_EQ(Sha256(copy), before);
    ::chmod(companion.c_str(), 0644);
    list->Release();
}

// EXIF and IPTC values as the host writes one field: the file's list with
// the kind's table, one value changed, in place of its item. They go into
// the companion in the standard properties other programs read; the raw
// file is never written; the decoder gives them back over the file's own
// values, whose other entries stay as the file holds them.
TEST_F(TheRawPlugIn, writesExifAndIptcIntoTheCompanionAndGivesThemBackOverTheFile)
{
    const std::string copy = File("IMG_5952.CR2");
    const std::string companion = File("IMG_5952.xmp");
    ASSERT_EQ(Shell("cp " + Quote(kCr2) + " " + Quote(copy)), 0);
    const std::string before = Sha256(copy);
    ASSERT_EQ(rawEncoder.Load(), PLUGIN_LOADED);
    EXPECT_TRUE(rawEncoder.SupportsMetadataKind(kCr2Id, MDKIND_EXIF));
    EXPECT_TRUE(rawEncoder.SupportsMetadataKind(kCr2Id, MDKIND_IPTC));
    const std::u16string path = win32::Utf8ToUtf16(copy);

    // The file's own EXIF entries, as bytes by tag.
    const auto exifOf = [&](CMetadataList* list) {
        std::map<uint16_t, std::vector<uint8_t>> entries;
        ExifMetadata table(static_cast<const MD_ExifEntry*>(FindMetadataItemByKey(list, MDKIND_EXIF)));
        for (int i = 0; i < table.GetCount(); ++i)
        {
            const ExifMetadataItem* e = table.GetAt(i);
            const uint8_t* p = e->GetValuePtr();
            entries[e->tag] = p ? std::vector<uint8_t>(p, p + e->ValueSize()) : std::vector<uint8_t>();
        }
        return entries;
    };
    const auto exifText = [&](CMetadataList* list, uint16_t tag) {
        ExifMetadata table(static_cast<const MD_ExifEntry*>(FindMetadataItemByKey(list, MDKIND_EXIF)));
        std::string text;
        const ExifMetadataItem* e = table.Find(tag);
        return e && e->GetText(text) ? text : std::string("(none)");
    };
    const auto iptcTexts = [&](CMetadataList* list, uint32_t key) {
        IptcMetadata table(static_cast<const MD_TextEntry*>(FindMetadataItemByKey(list, MDKIND_IPTC)));
        std::vector<std::string> texts;
        if (const IptcMetadataItem* e = table.Find(key))
            texts = e->Values();
        return texts;
    };
    CMetadataList* list = ListOf(copy);
    ASSERT_NE(list, nullptr);
    const std::map<uint16_t, std::vector<uint8_t>> own = exifOf(list);
    ASSERT_GT(own.size(), 20u);
    EXPECT_EQ(FindMetadataItemByKey(list, MDKIND_IPTC), nullptr) << "the camera wrote no IPTC";
    list->Release();

    const auto writeExif = [&](uint16_t tag, const char* text) {
        CMetadataList* held = ListOf(copy);
        ExifMetadata table(static_cast<const MD_ExifEntry*>(FindMetadataItemByKey(held, MDKIND_EXIF)));
        ExifMetadataItem* e = table.Find(tag);
        if (!e)
            table.Add(e = new ExifMetadataItem(tag, ExifAscii));
        EXPECT_TRUE(e->SetFromText(text));
        table.Sort();
        auto* item = new CExifMetadataItem(table.ToItemList());
        held->Add(item);
        item->vtbl->Release(item);
        const int32_t result = rawEncoder.SetMetadataList(path.c_str(), 0, held, nullptr);
        held->Release();
        return result;
    };
    const auto writeIptc = [&](uint32_t key, const std::vector<std::u16string>& values) {
        CMetadataList* held = ListOf(copy);
        IptcMetadata table(static_cast<const MD_TextEntry*>(FindMetadataItemByKey(held, MDKIND_IPTC)));
        IptcMetadataItem* e = table.Find(key);
        if (!e)
            table.Add(e = new IptcMetadataItem(key));
        StringTable texts;
        texts.SetOwnsItems(1);
        for (const std::u16string& v : values)
        {
            auto* t = new WCHAR[v.size() + 1];
            std::copy(v.begin(), v.end(), t);
            t[v.size()] = 0;
            texts.Add(t);
        }
        EXPECT_TRUE(values.size() == 1 ? e->SetText(values[0].c_str()) : e->SetValues(texts));
        table.MarkUtf8WhenNeeded();
        table.Sort();
        auto* item = new CIptcMetadataItem(table.ToItemList());
        held->Add(item);
        item->vtbl->Release(item);
        const int32_t result = rawEncoder.SetMetadataList(path.c_str(), 0, held, nullptr);
        held->Release();
        return result;
    };
    const auto xmp = [&](const std::string& tag) { return Output("exiftool -s3 -" + tag + " " + Quote(companion)); };

    EXPECT_EQ(writeExif(ExifTagArtist, "Ann Lee"), 0);
    EXPECT_EQ(writeExif(ExifTagDateTimeOriginal, "2010:08:01 09:30:00"), 0);
    const uint32_t headline = 105u << 16 | 2u;
    EXPECT_EQ(writeIptc(headline, {u"Hafen im Morgengrauen, Möwen"}), 0);
    EXPECT_EQ(writeIptc(IptcKeywords, {u"gull", u"sea"}), 0);
    EXPECT_EQ(Sha256(copy), before) << "the raw file is never written";
    ASSERT_TRUE(Exists(companion));
    EXPECT_FALSE(Exists(copy + ".xmp"));
    const std::string all = Output("exiftool -XMP:all -s " + Quote(companion));
    EXPECT_NE(all.find("Creator                         : Ann Lee"), std::string::npos) << all;
    EXPECT_EQ(xmp("XMP-photoshop:Headline"), "Hafen im Morgengrauen, Möwen\n");
    EXPECT_EQ(xmp("XMP-dc:Subject"), "gull, sea\n");
    EXPECT_EQ(xmp("XMP-exif:DateTimeOriginal").substr(0, 19), "2010:08:01 09:30:00");
    EXPECT_EQ(xmp("XMP-tiff:Model"), "Canon EOS 30D\n");

    // Given back over the file's values; every other entry as the file holds it.
    list = ListOf(copy);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(exifText(list, ExifTagArtist), "Ann Lee");
    EXPECT_EQ(exifText(list, ExifTagDateTimeOriginal), "2010:08:01 09:30:00");
    EXPECT_EQ(iptcTexts(list, headline), std::vector<std::string>{"Hafen im Morgengrauen, Möwen"});
    EXPECT_EQ(iptcTexts(list, IptcKeywords), (std::vector<std::string>{"gull", "sea"}));
    EXPECT_EQ(iptcTexts(list, IptcCodedCharacterSet), std::vector<std::string>{kIptcUtf8Mark});
    std::map<uint16_t, std::vector<uint8_t>> read = exifOf(list);
    list->Release();
    for (const auto& [tag, bytes] : own)
        if (tag != ExifTagDateTimeOriginal)
            EXPECT_EQ(read[tag], bytes) << std::hex << tag;

    // A second edit of the artist is written over the first; the by-line,
    // which shares its property, then follows an IPTC edit, as EXIF does.
    EXPECT_EQ(writeExif(ExifTagArtist, "Bo Berg"), 0);
    EXPECT_EQ(xmp("XMP-dc:Creator"), "Bo Berg\n");
    EXPECT_EQ(writeIptc(80u << 16 | 2u, {u"Cy Dahl"}), 0);
    EXPECT_EQ(xmp("XMP-dc:Creator"), "Cy Dahl\n");
    list = ListOf(copy);
    EXPECT_EQ(exifText(list, ExifTagArtist), "Cy Dahl");
    EXPECT_EQ(iptcTexts(list, headline), std::vector<std::string>{"Hafen im Morgengrauen, Möwen"});
    list->Release();

    // A value another program put into the companion is read as well.
    ASSERT_EQ(Shell("exiftool -q -overwrite_original -XMP-photoshop:City=Bonn " + Quote(companion)), 0);
    list = ListOf(copy);
    EXPECT_EQ(iptcTexts(list, IptcCity), std::vector<std::string>{"Bonn"});
    list->Release();
    EXPECT_EQ(Sha256(copy), before);
}

TEST_F(TheRawPlugIn, givesTheEmbeddedPreviewInModeFourAndWhereItCoversTheBox)
{
    // exiftool's preview, decoded by djpeg; simple_dcraw -e extracts the same.
    const std::string preview = File("preview.jpg");
    const std::string previewBytes = Output("exiftool -b -PreviewImage " + Quote(kCr2));
    WriteAll(preview, std::vector<uint8_t>(previewBytes.begin(), previewBytes.end()));
    const Picture want = ReadPnm(Output("djpeg -pnm " + Quote(preview)));
    ASSERT_EQ(want.width, 1728);
    ASSERT_EQ(want.height, 1152);
    ASSERT_EQ(Shell("cp " + Quote(kCr2) + " " + Quote(File("e.CR2")) + " && cd " + Quote(work) +
                    " && simple_dcraw -e e.CR2"),
              0);
    EXPECT_EQ(Difference(ReadPnm(Output("djpeg -pnm " + Quote(File("e.CR2.thumb.jpg")))), want), 0);

    struct Case
    {
        int32_t mode, width, height;
        int wantWidth, wantHeight; // 0: the developed half size
        bool preview;
    } cases[] = {
        {4, 0, 0, 1728, 1152, true},    // the preview whole
        {4, 400, 280, 432, 288, true},  // scaled by the DCT to cover the box
        {3, 160, 120, 216, 144, true},  // a thumbnail's box: covered
        {0, 1024, 768, 1728, 1152, true},
        {0, 2000, 2000, 1761, 1174, false}, // larger than the preview: half size
        {2, 0, 0, 1761, 1174, false},
    };
    for (const Case& c : cases)
    {
        uint32_t flags = 0;
        int32_t r = 0;
        DecoderRawInfo info{};
        const Picture got = Decode(raw, kCr2, c.mode, c.width, c.height, &flags, &r, &info);
        ASSERT_EQ(r, 0) << "mode " << c.mode << " box " << c.width;
        EXPECT_EQ(got.width, c.wantWidth) << "mode " << c.mode << " box " << c.width;
        EXPECT_EQ(got.height, c.wantHeight) << "mode " << c.mode << " box " << c.width;
        EXPECT_EQ((flags & IDP_RESULT_DECODER_FLAG2) != 0, c.preview) << "mode " << c.mode << " box " << c.width;
        EXPECT_EQ(got.depth, c.preview ? 8 : 16);
        ASSERT_TRUE(flags & IDP_RESULT_RAW_INFO);
        EXPECT_EQ(info.flags, RAWINFO_NAME | RAWINFO_CAMERA | RAWINFO_ORIENTATION);
        EXPECT_GT(info.cameraValues[0], 0.0f);
        EXPECT_EQ(info.orientation, 0);
        if (c.mode == 4 && c.width == 0)
        {
            EXPECT_EQ(Difference(got, want), 0);
        }
    }
}

TEST_F(TheRawPlugIn, developsAsDcrawEmuInFullAndAtHalfSize)
{
    struct Case
    {
        int32_t mode;
        const char* options;
    } cases[] = {{1, "-w -6"}, {2, "-w -h -6"}};
    for (const Case& c : cases)
    {
        uint32_t flags = 0;
        int32_t r = 0;
        const Picture got = Decode(raw, kCr2, c.mode, 0, 0, &flags, &r);
        ASSERT_EQ(r, 0) << c.options;
        const Picture want = Developed(c.options);
        ASSERT_GT(want.width, 0) << c.options;
        EXPECT_EQ(got.depth, 16);
        EXPECT_EQ(Difference(got, want), 0) << c.options << ": " << got.width << "x" << got.height << " beside "
                                            << want.width << "x" << want.height;
        EXPECT_EQ(flags & IDP_RESULT_DECODER_FLAG2, 0u) << c.options;
    }
}

// The camera turned (the orientation written into a copy by exiftool, which
// LibRaw reads as its flip): the developed picture comes turned, as
// dcraw_emu writes it.
TEST_F(TheRawPlugIn, developsATurnedRawTurnedAsDcrawEmu)
{
    const int orientations[] = {3, 6, 8};
    const auto turnedFile = [&](int orientation) { return File("turned" + std::to_string(orientation) + ".cr2"); };
    // The copies are tagged in one exiftool run (an argument file, -execute between copies).
    std::string arguments;
    for (int orientation : orientations)
        arguments += (arguments.empty() ? "" : "-execute\n") + std::string("-q\n-n\n-Orientation=") +
                     std::to_string(orientation) + "\n-o\n" + turnedFile(orientation) + "\n" + kCr2 + "\n";
    const std::string argumentFile = File("turned.args");
    {
        std::ofstream(argumentFile) << arguments;
    }
    ASSERT_EQ(Shell("exiftool -@ " + Quote(argumentFile)), 0);
    for (int orientation : orientations)
    {
        const std::string turned = turnedFile(orientation);
        ASSERT_TRUE(Exists(turned)) << orientation;
        int32_t r = 0;
        const Picture got = Decode(raw, turned, 1, 0, 0, nullptr, &r);
        ASSERT_EQ(r, 0) << orientation;
        const Picture want = Developed("-w -6", turned);
        ASSERT_GT(want.width, 0) << orientation;
        EXPECT_EQ(got.width, want.width) << orientation;
        EXPECT_EQ(Difference(got, want), 0) << orientation << ": " << got.width << "x" << got.height << " beside "
                                            << want.width << "x" << want.height;
        std::remove(turned.c_str());
    }
}

TEST_F(TheRawPlugIn, takesATiffNamedFileOnlyWhenItIsACameraRaw)
{
    const std::string named = File("camera.tif");
    const std::string plain = File("plain.tif");
    ASSERT_EQ(Shell("cp " + Quote(kCr2) + " " + Quote(named) + " && /usr/bin/convert -size 16x8 xc:red " +
                    Quote(plain)),
              0);
    int32_t r = 0;
    LPX_HANDLE h = Open(raw, named, &r);
    ASSERT_NE(h, nullptr) << r;
    IDP_ImageInfo image{};
    ASSERT_EQ(raw.GetImageInfo(h, &image), 0);
    EXPECT_EQ(image.values[0], kCr2Id);
    raw.CloseImage(h);
    EXPECT_EQ(Open(raw, plain, &r), nullptr);
    EXPECT_EQ(r, kNotARaw);
}

TEST_F(TheRawPlugIn, refusesDamagedAndForeignFilesWithResultCodes)
{
    SetHandleExceptions(true); // a fault would show as the guard's code
    const std::vector<uint8_t> whole = ReadAll(kCr2);
    ASSERT_GT(whole.size(), 1000000u);
    // Cut short at several lengths, each developed at half size and asked
    // for its preview.
    for (size_t length : {size_t(0), size_t(8), size_t(300), size_t(4096), size_t(70000), whole.size() / 3,
                          whole.size() - 1000})
    {
        const std::string file = File("cut.cr2");
        WriteAll(file, std::vector<uint8_t>(whole.begin(), whole.begin() + long(length)));
        for (int32_t mode : {2, 4})
        {
            int32_t r = 0;
            uint32_t flags = 0;
            const Picture p = Decode(raw, file, mode, 0, 0, &flags, &r);
            EXPECT_NE(r, IDP_UNUSABLE) << length;
            EXPECT_NE(r, IDP_OPEN_FAULTED) << length;
            if (r != 0)
            {
                EXPECT_EQ(p.width, 0) << length;
            }
        }
    }
    // Random bytes named as a raw.
    uint32_t seed = 99;
    std::vector<uint8_t> noise(200000);
    for (uint8_t& b : noise)
        b = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    WriteAll(File("noise.cr2"), noise);
    int32_t r = 0;
    EXPECT_EQ(Open(raw, File("noise.cr2"), &r), nullptr);
    EXPECT_EQ(r, kNotARaw);

    // The fuzz sequence over the file and mutations of its first blocks
    // (the directories, the maker note, the preview's start).
    const fuzzseq::Entries e = EntriesOf(raw);
    const fuzzseq::Outcome o = fuzzseq::Run(e, whole.data(), whole.size());
    EXPECT_EQ(o.open, 0);
    EXPECT_EQ(o.pagesDecoded, 1);
    static const uint32_t numbers[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFF, 0x10000, 8};
    int runs = 0;
    for (int m = 0; m < 48; ++m)
    {
        std::vector<uint8_t> b = whole;
        const size_t at = 4 + (seed = seed * 1664525u + 1013904223u) % 70000;
        switch (m % 3)
        {
        case 0:
            for (int i = 0; i < 8; ++i)
                b[4 + (seed = seed * 1664525u + 1013904223u) % 70000] ^= uint8_t(1u << (i % 8));
            break;
        case 1: std::memcpy(&b[at], &numbers[m % 8], 4); break;
        default: b.resize(at); break;
        }
        const fuzzseq::Outcome mutated = fuzzseq::Run(e, b.data(), b.size());
        EXPECT_NE(mutated.worst, IDP_UNUSABLE) << m;
        EXPECT_NE(mutated.worst, IDP_OPEN_FAULTED) << m;
        ++runs;
    }
    EXPECT_EQ(runs, 48);
}

TEST_F(TheRawPlugIn, writesALinearDngThatRawDevelopersReadBack)
{
    IE_PlugIn dng;
    Name(dng, LUMIO_NEGFILE_FILE);
    ASSERT_EQ(dng.Load(), PLUGIN_LOADED);
    EXPECT_TRUE(dng.SupportsMetadataKind(kDngId, MDKIND_EXIF));
    int32_t formats[30];
    int32_t count = 30;
    ASSERT_EQ(dng.GetValidPixelFormats(kDngId, nullptr, &count, formats), 0);
    ASSERT_GE(count, 1);
    EXPECT_EQ(formats[0], 48);

    // The raw developed at half size in 16 bits, with the raw's EXIF list.
    void* block = DecodeBlock(kCr2, 2);
    ASSERT_NE(block, nullptr);
    const Picture input = FromDib(block);
    CMetadataList* list = ListOf(kCr2);
    ASSERT_NE(list, nullptr);
    IEP_ImageRecord image{};
    image.flags = IEP_IMAGE_HAS_METADATA;
    image.header = block;
    image.bits = static_cast<const uint8_t*>(block) + 40;
    image.pixelFormat = 48;
    image.metadata = list;
    const std::string out = File("linear.dng");
    const std::u16string path = win32::Utf8ToUtf16(out);
    IEP_FileRecord target{};
    target.formatId = kDngId;
    target.path = path.c_str();
    const IEP_TwoValues values{0, 1};
    EXPECT_EQ(dng.ImageEncode(&target, nullptr, &values, &image, nullptr), 0);
    // Refused: a picture of a depth DNG does not take.
    const std::u16string refusedPath = win32::Utf8ToUtf16(File("grey.dng"));
    IEP_FileRecord refused = target;
    refused.path = refusedPath.c_str();
    image.pixelFormat = 72;
    EXPECT_NE(dng.ImageEncode(&refused, nullptr, &values, &image, nullptr), 0);
    EXPECT_FALSE(Exists(File("grey.dng")));
    std::free(block);
    list->Release();

    // exiftool sees a DNG of the camera.
    EXPECT_EQ(Output("exiftool -s3 -DNGVersion -UniqueCameraModel -Model -Make -PhotometricInterpretation -n " +
                     Quote(out)),
              "1 4 0 0\nCanon EOS 30D\nCanon EOS 30D\nCanon\n34892\n");
    // LibRaw develops it linearly (no brightening, gamma 1) back to the
    // input, with its as-shot white balance and with the daylight balance
    // it derives from the colour matrix.
    for (const std::string balance : {"-w ", ""})
    {
        const Picture back = Developed(balance + "-4", out);
        EXPECT_EQ(back.width, input.width) << balance;
        EXPECT_EQ(back.height, input.height) << balance;
        const int difference = Difference(back, input);
        EXPECT_GE(difference, 0) << balance;
        EXPECT_LE(difference, 1) << balance;
    }
}

TEST_F(TheRawPlugIn, letsTheStandardJpegDecoderHandOutTheExifThumbnailForSmallBoxes)
{
    ID_PlugIn standard;
    Name(standard, LUMIO_VORSTD_FILE);
    ASSERT_EQ(standard.Load(), PLUGIN_LOADED);
    // The raw developed and saved as a JPEG, the raw's EXIF (with its
    // 160 x 120 thumbnail) copied in.
    const std::string jpeg = File("developed.jpg");
    ASSERT_EQ(Shell("dcraw_emu -w -h -T -Z " + Quote(File("d.tiff")) + " " + Quote(kCr2) + " && /usr/bin/convert " +
                    Quote(File("d.tiff")) + " -quality 85 " + Quote(jpeg) +
                    " && exiftool -q -overwrite_original -tagsfromfile " + Quote(kCr2) + " -exif:all " +
                    Quote(jpeg)),
              0);
    const std::string thumbnailBytes = Output("exiftool -b -ThumbnailImage " + Quote(jpeg));
    WriteAll(File("t.jpg"), std::vector<uint8_t>(thumbnailBytes.begin(), thumbnailBytes.end()));
    const Picture thumbnail = ReadPnm(Output("djpeg -pnm " + Quote(File("t.jpg"))));
    ASSERT_EQ(thumbnail.width, 160);
    ASSERT_EQ(thumbnail.height, 120);
    const Picture whole = ReadPnm(Output("djpeg -pnm " + Quote(jpeg)));

    struct Case
    {
        int32_t mode, width, height;
        bool thumbnail;
    } cases[] = {{3, 160, 120, true}, {0, 120, 120, true}, {4, 0, 0, true},
                 {3, 400, 300, false}, {1, 160, 120, false}, {0, 0, 0, false}};
    for (const Case& c : cases)
    {
        uint32_t flags = 0;
        int32_t r = 0;
        const Picture got = Decode(standard, jpeg, c.mode, c.width, c.height, &flags, &r);
        ASSERT_EQ(r, 0) << c.mode << " " << c.width;
        EXPECT_EQ((flags & IDP_RESULT_DECODER_FLAG2) != 0, c.thumbnail) << c.mode << " " << c.width;
        if (c.thumbnail)
        {
            EXPECT_EQ(Difference(got, thumbnail), 0) << c.mode << " " << c.width;
        }
        else if (c.width == 0)
        {
            EXPECT_EQ(Difference(got, whole), 0) << c.mode << " " << c.width;
        }
    }

    // Stepwise: the thumbnail's lines, flagged for refinement.
    LPX_HANDLE h = Open(standard, jpeg);
    ASSERT_NE(h, nullptr);
    DecodeRequest request{};
    request.mode = 3;
    request.width = 160;
    request.height = 120;
    DecodeStartInfo start{};
    ASSERT_EQ(standard.PageDecodeStart(h, &request, &start), 0);
    EXPECT_EQ(start.width, 160);
    EXPECT_EQ(start.height, 120);
    EXPECT_TRUE(start.flags & IDP_START_DECODER_FLAG2);
    int lines = 0;
    for (int band = 0; band < 1000; ++band)
    {
        DecodeBand b{};
        if (standard.PageDecodeStep(h, &b) != 0 || b.bottom <= b.top)
            break;
        lines = b.bottom;
        if (b.linesDone >= b.linesTotal)
            break;
    }
    EXPECT_EQ(lines, 120);
    EXPECT_EQ(standard.PageDecodeStop(h), 0);
    standard.CloseImage(h);
}

// exiftool's sample raws of the formats that keep their EXIF elsewhere than
// a first TIFF directory (Debian's source package of exiftool, fetched by
// scripts/setup.sh). Their picture data is a few dummy bytes: the plug-in
// answers their metadata and refuses or degrades on pixels.
namespace
{
const char* const kSampleRaws = "/usr/local/share/lumio-testdata/exiftool/Image-ExifTool-12.57/t/images/";
const char* const kSampleNames[] = {"CanonRaw.crw", "FujiFilm.raf", "Minolta.mrw", "Sigma.x3f", "SigmaDP2.x3f"};

// The number of an EXIF entry (a rational's quotient); NaN for none.
double NumberOf(const std::map<uint16_t, const MD_ExifEntry*>& entries, uint16_t tag)
{
    const auto at = entries.find(tag);
    if (at == entries.end() || at->second->count != 1)
        return std::nan("");
    const MD_ExifEntry& e = *at->second;
    uint32_t a = 0, b = 0;
    if (e.type == 5)
    {
        const uint8_t* p = static_cast<const uint8_t*>(e.value.block);
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + 4, 4);
        return b ? double(a) / b : std::nan("");
    }
    std::memcpy(&a, e.value.bytes, e.type == 3 ? 2 : 4);
    return e.type == 3 ? double(uint16_t(a)) : double(a);
}

std::string TextOf(const std::map<uint16_t, const MD_ExifEntry*>& entries, uint16_t tag)
{
    const auto at = entries.find(tag);
    return at == entries.end() || at->second->type != 2 ? std::string("-") : Trim(Values(*at->second));
}
} // namespace

TEST_F(TheRawPlugIn, readsTheCameraFactsOfCrwRafMrwAndX3fAsExiftoolDoes)
{
    const char* const asked[] = {"Make",          "Model",          "DateTimeOriginal", "ExposureTime", "FNumber",
                                 "ISO",           "FocalLength",    "Orientation",      "Rotation",     "ExifImageWidth",
                                 "ExifImageHeight", "ImageWidth",   "ImageHeight"};
    for (const char* name : kSampleNames)
    {
        const std::string file = std::string(kSampleRaws) + name;
        ASSERT_TRUE(Exists(file)) << file << ": run scripts/setup.sh";
        // exiftool's values, one line per tag asked, "-" where it has none.
        std::string command = "exiftool -n -f -s3";
        for (const char* tag : asked)
            command += std::string(" -") + tag;
        std::istringstream lines(Output(command + " " + Quote(file)));
        std::map<std::string, std::string> theirs;
        for (const char* tag : asked)
        {
            std::string line;
            ASSERT_TRUE(std::getline(lines, line)) << name << " " << tag;
            theirs[tag] = Trim(line);
        }

        int32_t r = 0;
        LPX_HANDLE h = Open(raw, file, &r);
        ASSERT_NE(h, nullptr) << name << " " << r;
        CMetadataList* list = new CMetadataList();
        ASSERT_EQ(raw.GetMetadataList(h, 0, list), 0) << name;
        std::map<uint16_t, const MD_ExifEntry*> ours;
        for (auto* e = static_cast<const MD_ExifEntry*>(FindMetadataItemByKey(list, MDKIND_EXIF)); e; e = e->next)
            ours[e->tag] = e;
        ASSERT_FALSE(ours.empty()) << name;

        EXPECT_EQ(TextOf(ours, 0x010F), theirs["Make"]) << name;
        EXPECT_EQ(TextOf(ours, 0x0110), theirs["Model"]) << name;
        EXPECT_EQ(TextOf(ours, 0x9003), theirs["DateTimeOriginal"]) << name;
        const struct
        {
            uint16_t tag;
            const char* name;
        } numbers[] = {{0x829A, "ExposureTime"}, {0x829D, "FNumber"}, {0x8827, "ISO"}, {0x920A, "FocalLength"}};
        for (const auto& n : numbers)
        {
            ASSERT_NE(theirs[n.name], "-") << name << " " << n.name;
            const double want = std::stod(theirs[n.name]);
            EXPECT_NEAR(NumberOf(ours, n.tag), want, want * 1e-5) << name << " " << n.name;
        }
        // The orientation, or the degrees the camera names, as EXIF turns.
        int orientation = 0;
        if (theirs["Orientation"] != "-")
            orientation = std::stoi(theirs["Orientation"]);
        else
        {
            ASSERT_NE(theirs["Rotation"], "-") << name;
            const std::map<int, int> turns = {{0, 1}, {90, 6}, {180, 3}, {270, 8}};
            orientation = turns.at(std::stoi(theirs["Rotation"]));
        }
        EXPECT_EQ(NumberOf(ours, 0x0112), orientation) << name;
        // The picture's size: the EXIF one where the file has it, else the
        // camera's record of it.
        const bool exifSize = theirs["ExifImageWidth"] != "-";
        EXPECT_EQ(NumberOf(ours, 0xA002), std::stod(theirs[exifSize ? "ExifImageWidth" : "ImageWidth"])) << name;
        EXPECT_EQ(NumberOf(ours, 0xA003), std::stod(theirs[exifSize ? "ExifImageHeight" : "ImageHeight"])) << name;

        // The develop defaults are named after the camera.
        uint32_t n = 0;
        const BYTE* develop = GetMetadataBlob(list, kDevelopDefaults, &n);
        ASSERT_NE(develop, nullptr) << name;
        EXPECT_NE(std::string(reinterpret_cast<const char*>(develop)).find("<string id=\"DefaultRPP\">"),
                  std::string::npos)
            << name;
        list->Release();
        raw.CloseImage(h);
    }
}

// A page is as large as LibRaw develops it ("Output size" of raw-identify),
// not as its sensor data lie: a Fuji SuperCCD's rows are turned back by 45
// degrees (the RAF's 3584 x 3583 becomes 3030 x 2036), other cameras' are
// the same size.
TEST_F(TheRawPlugIn, givesThePageTheSizeOfTheDevelopedPicture)
{
    const std::string files[] = {kCr2, std::string(kSampleRaws) + "CanonRaw.crw",
                                 std::string(kSampleRaws) + "FujiFilm.raf", std::string(kSampleRaws) + "Minolta.mrw"};
    for (const std::string& file : files)
    {
        ASSERT_TRUE(Exists(file)) << file << ": run scripts/setup.sh";
        std::istringstream identify(Output("raw-identify -v " + Quote(file) + " | grep '^Output size'"));
        std::string word;
        int width = 0, height = 0;
        char x = 0;
        identify >> word >> word >> width >> x >> height;
        ASSERT_GT(width, 0) << file;
        int32_t r = 0;
        LPX_HANDLE h = Open(raw, file, &r);
        ASSERT_NE(h, nullptr) << file << " " << r;
        IDP_PageInfo page{};
        page.flags = IDP_PAGEINFO_ASK;
        ASSERT_EQ(raw.GetPageInfo(h, 0, &page), 0);
        EXPECT_EQ(page.width, width) << file;
        EXPECT_EQ(page.height, height) << file;
        raw.CloseImage(h);
    }
}

TEST_F(TheRawPlugIn, opensSigmaX3fAtItsTurnedSizeAndRefusesItsPixels)
{
    for (const char* name : {"Sigma.x3f", "SigmaDP2.x3f"})
    {
        const std::string file = std::string(kSampleRaws) + name;
        ASSERT_TRUE(Exists(file)) << file << ": run scripts/setup.sh";
        std::istringstream facts(
            Output("exiftool -n -s3 -SigmaRaw:ImageWidth -SigmaRaw:ImageHeight -SigmaRaw:Rotation " + Quote(file)));
        int width = 0, height = 0, rotation = -1;
        facts >> width >> height >> rotation;
        ASSERT_GT(width, 0) << name;
        ASSERT_GE(rotation, 0) << name;
        int32_t r = 0;
        LPX_HANDLE h = Open(raw, file, &r);
        ASSERT_NE(h, nullptr) << name << " " << r;
        IDP_ImageInfo image{};
        ASSERT_EQ(raw.GetImageInfo(h, &image), 0);
        EXPECT_EQ(image.values[0], 0x463358u) << name; // "X3F"
        IDP_PageInfo page{};
        ASSERT_EQ(raw.GetPageInfo(h, 0, &page), 0);
        const bool sideways = rotation == 90 || rotation == 270;
        EXPECT_EQ(page.width, sideways ? height : width) << name;
        EXPECT_EQ(page.height, sideways ? width : height) << name;
        int32_t degrees = -1;
        EXPECT_EQ(raw.GetRAWRotateInfo(h, &degrees, nullptr), 0);
        EXPECT_EQ(degrees, rotation) << name;
        raw.CloseImage(h);
        for (int32_t mode : {1, 2, 3, 4})
        {
            const Picture p = Decode(raw, file, mode, 160, 120, nullptr, &r);
            EXPECT_EQ(r, kUnsupported) << name << " mode " << mode;
            EXPECT_EQ(p.width, 0) << name << " mode " << mode;
        }
    }
}

// The samples' pixels are dummies: each decode mode ends in a picture or a
// result code; and their mutations, through the fuzz sequence, never fault.
TEST_F(TheRawPlugIn, answersTheSampleRawsAndTheirMutationsWithResultCodes)
{
    SetHandleExceptions(true); // a fault would show as the guard's code
    const fuzzseq::Entries e = EntriesOf(raw);
    uint32_t seed = 7;
    for (const char* name : kSampleNames)
    {
        const std::string file = std::string(kSampleRaws) + name;
        ASSERT_TRUE(Exists(file)) << file << ": run scripts/setup.sh";
        for (int32_t mode : {1, 2, 3, 4})
        {
            int32_t r = 0;
            const Picture p = Decode(raw, file, mode, 160, 120, nullptr, &r);
            EXPECT_NE(r, IDP_UNUSABLE) << name << " mode " << mode;
            EXPECT_NE(r, IDP_OPEN_FAULTED) << name << " mode " << mode;
            EXPECT_EQ(r == 0, p.width > 0 && p.height > 0) << name << " mode " << mode << " result " << r;
        }
        const std::vector<uint8_t> whole = ReadAll(file);
        ASSERT_GT(whole.size(), 1000u) << name;
        static const uint32_t numbers[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFF, 0x10000, 8};
        for (int m = 0; m < 24; ++m)
        {
            std::vector<uint8_t> b = whole;
            const size_t at = 4 + (seed = seed * 1664525u + 1013904223u) % (whole.size() - 8);
            switch (m % 3)
            {
            case 0:
                for (int i = 0; i < 8; ++i)
                    b[4 + (seed = seed * 1664525u + 1013904223u) % (whole.size() - 8)] ^= uint8_t(1u << (i % 8));
                break;
            case 1: std::memcpy(&b[at], &numbers[m % 8], 4); break;
            default: b.resize(at); break;
            }
            const fuzzseq::Outcome mutated = fuzzseq::Run(e, b.data(), b.size());
            EXPECT_NE(mutated.worst, IDP_UNUSABLE) << name << " " << m;
            EXPECT_NE(mutated.worst, IDP_OPEN_FAULTED) << name << " " << m;
        }
    }
}

} // namespace raw_test
