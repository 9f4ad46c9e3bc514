// The operations of the component interface that Image answers beyond its
// own: the metadata-kind tests, the audio annotation, the source's name, the
// stained-glass page and the JPEG copy.
#include "Common/imaging/Image.h"

#include "Common/imaging/ImageFileWriter.h"
#include "Common/imaging/StainedGlass.h"
#include "Common/plugins/MetadataList.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/KernelObject.h"

#include <cstring>

namespace
{
// The writer's format code of JPEG files: the letters J, P, G from the lowest byte up.
constexpr uint32_t kJpegFormat = 0x47504A;

MD_GUID AsKind(const GUID& id)
{
    static_assert(sizeof(MD_GUID) == sizeof(GUID));
    MD_GUID kind;
    std::memcpy(&kind, &id, sizeof kind);
    return kind;
}
} // namespace

bool Image::HasTextMetadata()
{
    Lazy();
    return CarriesMetadataKind(MDKIND_COMMENT);
}

bool Image::HasExif()
{
    Lazy();
    return CarriesMetadataKind(MDKIND_EXIF);
}

bool Image::HasIptc()
{
    Lazy();
    return CarriesMetadataKind(MDKIND_IPTC);
}

bool Image::HasMediaMetadata()
{
    Lazy();
    return CarriesMetadataKind(MDKIND_MEDIA);
}

bool Image::HasAudio()
{
    Lazy();
    return CarriesMetadataKind(MDKIND_AUDIO);
}

bool Image::HasImageMetadataKind(GUID kind)
{
    Lazy();
    if (!(imageInfo.flags & IDP_IMAGEINFO_ASK) || !imageInfo.memory)
        return false;
    const MD_GUID wanted = AsKind(kind);
    const auto* kinds = static_cast<const MD_GUID*>(imageInfo.memory);
    for (uint32_t i = 0; i < imageInfo.value28; ++i)
        if (SameKind(kinds[i], wanted))
            return true;
    return false;
}

bool Image::HasPageMetadataKind(GUID kind)
{
    return PageCarriesKind(AsKind(kind));
}

const WCHAR* Image::GetFilePath()
{
    int notAFile = 0;
    return source ? source->GetName(&notAFile) : nullptr;
}

void Image::SetFilePath(const WCHAR* path)
{
    if (source)
        source->SetName(path);
}

bool Image::SaveAudio(const WCHAR* path)
{
    MD_MetadataList* list = GetMetadata(-1, &MDKIND_AUDIO);
    if (!list)
        return lastResult.load() == 0;
    uint32_t length = 0;
    const BYTE* bytes = GetMetadataBlob(list, MDKIND_AUDIO, &length);
    if (bytes && length > 0)
    {
        HANDLE file = CreateFileW(path, GENERIC_WRITE, /*dwShareMode=*/0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            lastResult = -1;
        else
        {
            DWORD written = 0;
            const BOOL ok = WriteFile(file, bytes, length, &written, nullptr);
            CloseHandle(file);
            lastResult = ok && written == length ? 0 : -1;
        }
    }
    list->vtbl->Release(list);
    return lastResult.load() == 0;
}

bool Image::Reopen(void* context)
{
    CloseDecoder();
    const int opened = OpenDecoder();
    lastResult = opened;
    return opened == 0;
}

void Image::GetCropRect(RECT* rect)
{
    if (!rect)
        return;
    const IImage::Page* p = PageOrCurrent(-1);
    *rect = p ? RECT{0, 0, GetWidth(-1), GetHeight(-1)} : RECT{};
}

void Image::GetDecodeRect(RECT* rect)
{
    if (rect)
        *rect = GetUpdateRect();
}

void Image::SetDevelopSettings(const WCHAR* text, int length)
{
    if (!text || length <= 0)
    {
        SetDevelopSettings(nullptr);
        return;
    }
    const std::u16string copy(text, size_t(length));
    SetDevelopSettings(copy.c_str());
}

bool Image::ApplyStainedGlass()
{
    CDIBPtr picture = GetPageDIB(-1);
    if (picture.IsNull())
        return false;
    CDIBPtr glass = CStainedGlass::RunWithDefaults(picture);
    if (glass.IsNull())
        return false;
    return AttachDIB(glass);
}

bool Image::SaveAs(const WCHAR* path)
{
    return WriteDIBImage(GetPageDIB(-1), kJpegFormat, /*params=*/nullptr, path, /*progress=*/nullptr,
                         /*progressData=*/nullptr) == 0;
}
