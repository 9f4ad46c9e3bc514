// The decoder entries for metadata: the list of a page, the embedded colour
// profile written to a file, and the kinds each format can hold.
#include "StdMetadata.h"

#include "PlugIns/VorStd/VorStd.h"

#include <cstdio>

using namespace vorstd;

namespace
{
// Kinds by format id; the arrays stay the plug-in's.
const MD_GUID kJpegKinds[] = {kKindExif, kKindIptc, kKindXmp, kKindOwn, kKindIcc, kKindComment, kKindMakerNoteOffset};
// PNG has no IPTC kind here, and EncodePng and SetPngMetadata likewise never look at the IPTC part
// of what they are given. A kind added to this list needs a matching writer there.
const MD_GUID kPngKinds[] = {kKindExif, kKindXmp, kKindOwn, kKindIcc, kKindComment};
const MD_GUID kTiffKinds[] = {kKindExif, kKindIptc, kKindXmp, kKindOwn, kKindIcc, kKindMakerNoteOffset};
const MD_GUID kWebpKinds[] = {kKindExif, kKindXmp, kKindOwn, kKindIcc};
const MD_GUID kGifKinds[] = {kKindComment};

// Shared end of both colour profile entries. It reads page 0 whatever page the host shows, and
// creates the file only once a profile has been found, so a picture without one leaves the path
// untouched.
int32_t ProfileTo(LPX_HANDLE image, const std::string& path)
{
    const std::span<const uint8_t>* bytes = ImageBytes(image);
    if (!bytes || path.empty())
        return kBadRequest;
    FoundMetadata found;
    const int32_t r = ReadFileMetadata(bytes->data(), bytes->size(), 0, found);
    if (r != 0)
        return r;
    if (found.icc.empty())
        return kNoProfile;
    // Mode "wb" empties a file already there, so from here on a failure costs the old contents
    // too.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return kCannotWrite;
    const bool written = std::fwrite(found.icc.data(), 1, found.icc.size(), f) == found.icc.size();
    // fclose stands first in the condition so that it runs even after a short write. It also
    // flushes the last buffered bytes, so a full disk may show only here. The file is then closed
    // before it is removed.
    if (std::fclose(f) != 0 || !written)
    {
        std::remove(path.c_str());
        return kCannotWrite;
    }
    return 0;
}
} // namespace

namespace vorstd
{
// The kinds of a format id (JPG, PNG, TIF, WEBP, GIF); false for others.
bool DecoderKinds(uint32_t formatId, int32_t& count, const MD_GUID*& kinds)
{
    // The ids are ASCII letters with the first in the low byte: 0x47504A holds 4A, 50, 47, which
    // is J, P, G. An unknown id leaves both outputs as they were.
    switch (formatId)
    {
    case 0x47504Au: kinds = kJpegKinds; count = int32_t(std::size(kJpegKinds)); return true;
    case 0x474E50u: kinds = kPngKinds; count = int32_t(std::size(kPngKinds)); return true;
    case 0x46464954u: kinds = kTiffKinds; count = int32_t(std::size(kTiffKinds)); return true;
    case 0x50424557u: kinds = kWebpKinds; count = int32_t(std::size(kWebpKinds)); return true;
    case 0x464947u: kinds = kGifKinds; count = int32_t(std::size(kGifKinds)); return true;
    default: return false;
    }
}
} // namespace vorstd

extern "C" {

LPX_EXPORT int32_t IDP_GetMetadataList(LPX_HANDLE image, int32_t page, int32_t, int32_t, MD_MetadataList* list)
{
    const std::span<const uint8_t>* bytes = ImageBytes(image);
    if (!bytes || !list)
        return kBadRequest;
    // The EXIF part of the result points into the image's bytes, so the handle has to stay open
    // until the items are made. The list is touched only after a successful read.
    FoundMetadata found;
    const int32_t r = ReadFileMetadata(bytes->data(), bytes->size(), page, found);
    if (r != 0)
        return r;
    AddFoundItems(found, list);
    return 0;
}

// The record's path is untyped, and the entry called decides how it is read: UTF-16 here,
// converted to UTF-8, and plain bytes passed on unchanged in IDP_GetColorProfile.
LPX_EXPORT int32_t IDP_GetColorProfileW(LPX_HANDLE image, const IDP_ColorProfileRecord* record)
{
    if (!record || !record->path)
        return kBadRequest;
    return ProfileTo(image, NarrowPath(static_cast<const LPX_WCHAR*>(record->path)));
}

LPX_EXPORT int32_t IDP_GetColorProfile(LPX_HANDLE image, const IDP_ColorProfileRecord* record)
{
    if (!record || !record->path)
        return kBadRequest;
    return ProfileTo(image, static_cast<const char*>(record->path));
}

LPX_EXPORT int32_t IDP_GetSupportedMetadata(uint32_t formatId, int32_t* count, const MD_GUID** kinds)
{
    if (!count || !kinds)
        return kBadRequest;
    *count = 0;
    *kinds = nullptr;
    // The result is ignored on purpose: an unknown format still returns 0, and the host sees it by
    // the count of 0 and the null list set above.
    DecoderKinds(formatId, *count, *kinds);
    return 0;
}

} // extern "C"
