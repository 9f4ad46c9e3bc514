// libFuzzer target over the metadata readers alone: the input as a JPEG,
// PNG, TIFF, WebP or GIF file whose blocks are found, parsed into items and
// written back as the encoders would (EXIF and IPTC blocks rebuilt).
#include "PlugIns/VorStdEnc/StdMetadata.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vorstd;
    for (int32_t page = 0; page < 2; ++page)
    {
        FoundMetadata found;
        if (ReadFileMetadata(data, size, page, found) != 0)
            return 0;
        uint32_t makerNote = 0;
        std::vector<ExifValue> entries = ParseExif(found.exif, found.exifSize, found.exifIfd, &makerNote);
        std::vector<uint8_t> rebuilt = BuildExif(entries);
        // A rebuilt block reads back to the same entries.
        std::vector<ExifValue> again = ParseExif(rebuilt.data(), rebuilt.size(), 8, nullptr);
        if (again.size() != entries.size())
            __builtin_trap();
        std::vector<IptcValue> sets = ParseIptc(found.iptc.data(), found.iptc.size());
        std::vector<uint8_t> iim = BuildIptc(sets);
        (void)iim;
        if (MD_MetadataItem* item = NewExifItem(entries))
            item->vtbl->Release(item);
        if (MD_MetadataItem* item = NewIptcItem(sets))
            item->vtbl->Release(item);
    }
    return 0;
}
