/*
 * Writes one metadata item into an existing image file, and answers beforehand whether such a
 * write is possible. An encoder is chosen by the path's extension, with TIFF-like names first
 * probed as CR2, and must support the item's kind. The typed writers wrap a table, text or file in
 * an item, which then passes through checks, is merged into the file's or the caller's metadata
 * list and goes to the encoder as a whole list. The encoder's answer is translated into a
 * kMetadata result, and the wrapper then releases the item it made.
 */
#include "Common/imaging/EmbeddedMetadataWriter.h"

#include "Common/imaging/Image.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/metadata/IptcMetadata.h"
#include "Common/metadata/VorMetadata.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/EncoderPlugIn.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/plugins/SpecialPlugIns.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/Utf.h"

#include <string>

namespace
{
constexpr uint32_t kFormatCr2 = 0x00325243; // "CR2"
constexpr int kOpenAttempts = 3;
constexpr DWORD kSharingWaitMs = 100;
constexpr int32_t kEncoderRefused = -13;
constexpr int32_t kEncoderNotWritable = -5;

// The text after the last dot of the file name, without the dot.
std::u16string ExtensionOf(const WCHAR* path)
{
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension, while "a.b/c.tif"
    // gives "tif". A name that ends in a dot also gives an empty result.
    const std::u16string p(path);
    const size_t slash = p.find_last_of(u'/');
    const size_t dot = p.find_last_of(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return {};
    return p.substr(dot + 1);
}

bool ContainsTif(const std::u16string& extension)
{
    // A substring test on the lowered text, so "TIF" and "tiff" both match.
    return win32::Utf16Lower(extension).find(u"tif") != std::u16string::npos;
}

// The encoder of the path's extension with a format table and the id of
// the format it matched; null otherwise.
IE_PlugIn* EncoderOf(const WCHAR* path, uint32_t* formatId)
{
    const std::u16string extension = ExtensionOf(path);
    if (extension.empty())
        return nullptr;
    int index = -1;
    IE_PlugIn* encoder = GetPlugInManager().FindEncodersForExtension(extension.c_str(), &index);
    // A raw file can carry a TIFF extension, so the file itself is probed, and encoder and index
    // may both be replaced before the format is read.
    if (ContainsTif(extension))
        ResolveTiffRawEncoder(path, &index, &encoder);
    // One read of the record: a failed load on another thread may drop it.
    const IEP_PlugInInfoHost* info = encoder ? encoder->Info() : nullptr;
    // The index must lie within this encoder's own format table. On this path formatId is left
    // unset, so callers may use it only with a non-null result.
    if (!info || index < 0 || size_t(index) >= info->formatList.size())
        return nullptr;
    *formatId = info->formatList[size_t(index)].formatId;
    return encoder;
}

bool Exists(const std::u16string& path)
{
    // A directory of that name does not count as a file.
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Opens and closes the file for writing; false when it does not open.
bool OpensForWriting(const std::u16string& path, DWORD share)
{
    // OPEN_EXISTING keeps the probe from creating or emptying the file. A share of 0 makes it fail
    // while another handle to the file is open.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

// The raw decoder's companion: the path with ".xmp" for its extension.
std::u16string RawCompanionOf(const WCHAR* path)
{
    // "dir/a.cr2" becomes "dir/a.xmp"; the extra 1 removes the dot. A path without an extension
    // just gets ".xmp" appended.
    std::u16string p(path);
    const std::u16string extension = ExtensionOf(path);
    if (!extension.empty())
        p.resize(p.size() - extension.size() - 1);
    return p + u".xmp";
}

int Release(MD_MetadataItem* item, int result)
{
    // The write is an argument of this call, so it has finished before the item is released, and
    // its result passes through unchanged.
    item->vtbl->Release(item);
    return result;
}
} // namespace

void ResolveTiffRawEncoder(const WCHAR* path, int* formatIndex, IE_PlugIn** encoder)
{
    // Both outputs keep their values unless the CR2 decoder opens the file and an encoder for
    // "cr2" exists, so the caller's first choice is the fallback.
    CPlugInManager& pm = GetPlugInManager();
    int decoderIndex = -1;
    ID_PlugIn* raw = pm.FindDecoderPlugIn(kFormatCr2, &decoderIndex);
    if (!raw || !path)
        return;
    IDP_OpenRecord source{};
    source.name = path;
    LPX_HANDLE handle = nullptr;
    if (raw->OpenImage(&source, &handle) != 0)
        return;
    // Opening was only the test of the content; the handle must be closed before the file is
    // opened for writing later.
    raw->CloseImage(handle);
    int index = -1;
    if (IE_PlugIn* cr2 = pm.FindEncodersForExtension(u"cr2", &index))
    {
        *encoder = cr2;
        *formatIndex = index;
    }
}

int CanWriteMetadataKind(const WCHAR* path, const MD_GUID& kind)
{
    // Returns 1 or 0. The encoder's support is settled first, so the file is not opened for
    // writing for a kind that would be refused.
    if (!path || ExtensionOf(path).empty())
        return 0;
    uint32_t formatId = 0;
    IE_PlugIn* encoder = EncoderOf(path, &formatId);
    if (!encoder || !encoder->SupportsMetadataKind(formatId, kind))
        return 0;
    // Only a sharing violation is worth waiting for; another error, such as a missing file, ends
    // the loop at once. The last attempt does not sleep, so three attempts wait 200 ms at most.
    for (int attempt = 1; attempt <= kOpenAttempts; ++attempt)
    {
        HANDLE h = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE)
        {
            CloseHandle(h);
            return 1;
        }
        if (GetLastError() != ERROR_SHARING_VIOLATION || attempt == kOpenAttempts)
            return 0;
        Sleep(kSharingWaitMs);
    }
    return 0;
}

int CanWriteExif(const WCHAR* path)
{
    return CanWriteMetadataKind(path, MDKIND_EXIF);
}
int CanWriteIptc(const WCHAR* path)
{
    return CanWriteMetadataKind(path, MDKIND_IPTC);
}
int CanWriteVorMetadata(const WCHAR* path)
{
    return CanWriteMetadataKind(path, MDKIND_VOR);
}
int CanWriteFileMetadata(const WCHAR* path)
{
    // File content is held under the audio kind, matching what WriteFileContentToFile creates.
    return CanWriteMetadataKind(path, MDKIND_AUDIO);
}
int CanWriteStringMetadata(const WCHAR* path)
{
    // Plain text is held under the comment kind, matching WriteStringMetadataToFile.
    return CanWriteMetadataKind(path, MDKIND_COMMENT);
}

namespace
{
// The write, over the file's list as read here or as the caller read it.
int WriteItemOverList(const WCHAR* path, intptr_t flags, MD_MetadataItem* item, MD_MetadataList* fileList,
                      ImageWriteProgress progress, void* progressData)
{
    // The order of the checks decides which result a caller sees when several would fail: path,
    // encoder, kind, existence, then write access.
    if (!path || !*path)
        return kMetadataNoPath;
    if (ExtensionOf(path).empty())
        return kMetadataNoEncoder;
    uint32_t formatId = 0;
    IE_PlugIn* encoder = EncoderOf(path, &formatId);
    if (!encoder)
        return kMetadataNoEncoder;
    MD_GUID kind{};
    // A null item and an item that cannot name its kind are reported like an unsupported kind.
    if (!item || !item->vtbl->GetKind(item, &kind) ||
        !encoder->SupportsMetadataKind(formatId, kind))
        return kMetadataKindRefused;
    // Tested ahead of the write probe, which would otherwise report a missing file as not
    // writable.
    if (!Exists(path))
        return kMetadataFileMissing;
    if (IsRawDecoderPlugIn(encoder))
    {
        // For a raw file the companion beside it is probed instead of the image. A companion that
        // does not exist yet is no obstacle.
        const std::u16string companion = RawCompanionOf(path);
        if (Exists(companion) && !OpensForWriting(companion, 0))
            return kMetadataNotWritable;
    }
    else if (!OpensForWriting(path, IsNegFileEncoderPlugIn(encoder) ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0))
        return kMetadataNotWritable;
    MD_MetadataList* list = nullptr;
    if (fileList)
    {
        // A list of its own holding the caller's items: the new item takes
        // the place of its kind here, not in the caller's list.
        auto* copy = new CMetadataList();
        for (int32_t i = 0, n = fileList->vtbl->GetCount(fileList); i < n; ++i)
            if (MD_MetadataItem* held = fileList->vtbl->GetItem(fileList, i))
            {
                // GetItem hands out a reference, so it is given back once the copy has taken the
                // item.
                copy->Add(held);
                held->vtbl->Release(held);
            }
        list = copy;
    }
    else
    {
        // The Image lives only in this block, so it is destroyed before the encoder is called on
        // the same path.
        Image image(path, u"WriteMetadataItemToFile");
        list = image.GetMetadata(-1, nullptr);
    }
    // A file without readable metadata starts from an empty list, so the new item can still be
    // written.
    if (!list)
        list = new CMetadataList();
    // Added after the existing items, because the new one has to win over an older item of its
    // kind.
    list->vtbl->Add(list, item);
    // The record lives on this stack frame, so the encoder may use its address only during the
    // call. Without a callback it gets null instead.
    const IEP_ProgressRecord record{reinterpret_cast<IEP_ProgressProc>(progress), progressData};
    const int32_t answer = encoder->SetMetadataList(path, flags, list, progress ? &record : nullptr);
    // Either way the list belongs to this function, and this one release comes before the answer
    // is translated. The caller's fileList is not released.
    list->vtbl->Release(list);
    switch (answer)
    {
    case 0:
        return kMetadataWritten;
    case kEncoderRefused:
        return kMetadataEncoderRefused;
    case kEncoderNotWritable:
        // Shares its result with the failed probes above, so callers see one code for a file that
        // cannot be written.
        return kMetadataNotWritable;
    default:
        return kMetadataEncoderFailed;
    }
}

} // namespace

int WriteMetadataItemToFile(const WCHAR* path, intptr_t flags, MD_MetadataItem* item,
                            ImageWriteProgress progress, void* progressData)
{
    // A null fileList makes the shared routine read the present metadata from the file. The item
    // remains the caller's to release.
    return WriteItemOverList(path, flags, item, nullptr, progress, progressData);
}

int WriteMetadataToFile(const WCHAR* path, MD_MetadataList* fileList, const ExifMetadata* table)
{
    // A null table still produces an EXIF item, built with a null list. This overload merges into
    // the caller's list and uses no flags or progress.
    MD_MetadataItem* item = new CExifMetadataItem(table ? table->ToItemList() : nullptr);
    return Release(item, WriteItemOverList(path, 0, item, fileList, nullptr, nullptr));
}

int WriteIptcMetadataToFile(const WCHAR* path, MD_MetadataList* fileList, const IptcMetadata* table)
{
    MD_MetadataItem* item = new CIptcMetadataItem(table ? table->ToItemList() : nullptr);
    return Release(item, WriteItemOverList(path, 0, item, fileList, nullptr, nullptr));
}

int WriteMetadataToFile(const WCHAR* path, intptr_t flags, const ExifMetadata* table,
                        ImageWriteProgress progress, void* progressData)
{
    // Unlike the overload that takes a list, this one has the file's own metadata read again for
    // the merge.
    MD_MetadataItem* item = new CExifMetadataItem(table ? table->ToItemList() : nullptr);
    return Release(item, WriteMetadataItemToFile(path, flags, item, progress, progressData));
}

int WriteIptcMetadataToFile(const WCHAR* path, intptr_t flags, const IptcMetadata* table,
                            ImageWriteProgress progress, void* progressData)
{
    MD_MetadataItem* item = new CIptcMetadataItem(table ? table->ToItemList() : nullptr);
    return Release(item, WriteMetadataItemToFile(path, flags, item, progress, progressData));
}

int WriteVorMetadataToFile(const WCHAR* path, intptr_t flags, const VorMetadata* table,
                           ImageWriteProgress progress, void* progressData)
{
    MD_MetadataItem* item = new CVorMetadataItem(table ? table->ToItemList() : nullptr);
    return Release(item, WriteMetadataItemToFile(path, flags, item, progress, progressData));
}

int WriteFileContentToFile(const WCHAR* path, intptr_t flags, const WCHAR* sourcePath,
                           ImageWriteProgress progress, void* progressData)
{
    // Without a source path the item is a blob made from the kind alone. The cast gives both
    // branches one common type.
    MD_MetadataItem* item = sourcePath ? static_cast<MD_MetadataItem*>(new CFileMetadataItem(MDKIND_AUDIO, sourcePath))
                                       : new CBlobMetadataItem(MDKIND_AUDIO);
    return Release(item, WriteMetadataItemToFile(path, flags, item, progress, progressData));
}

int WriteStringMetadataToFile(const WCHAR* path, intptr_t flags, const WCHAR* text,
                              ImageWriteProgress progress, void* progressData)
{
    // The text is passed on as UTF-8; null text gives a blob item of the comment kind, which is
    // distinct from an empty string.
    MD_MetadataItem* item = text ? static_cast<MD_MetadataItem*>(new CStringMetadataItem(
                                       MDKIND_COMMENT, win32::Utf16ToUtf8(text).c_str()))
                                 : new CBlobMetadataItem(MDKIND_COMMENT);
    return Release(item, WriteMetadataItemToFile(path, flags, item, progress, progressData));
}
