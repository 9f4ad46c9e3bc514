/*
 * Picks the decoder plug-in that opens an image, either from a fixed list or through the plug-in
 * manager. GetImageDecoderLookup hands out the lookup given to SetImageDecoderLookup, or a
 * manager-backed one shared by the process when none is set. OpenWithDecoder then returns the
 * decoder that took the image and passes back its handle, or returns null.
 */
#include "Common/foundation/PathUtil.h"
#include "Common/imaging/ImageDecoders.h"

#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/WideString.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <string>

namespace
{
// Not owned: nothing here deletes it, so a lookup must outlive its use. Null selects the
// manager-backed default.
std::atomic<ImageDecoderLookup*> current{nullptr};

// The name's extension in lower case, narrow; empty without one.
std::string Extension(const LPX_WCHAR* name)
{
    std::u16string wide;
    if (!name || !pathutil::ExtensionOf<char16_t>(name, wide))
        return {};
    std::string ext;
    for (char16_t c : wide)
        ext.push_back(c < 0x80 ? char(std::tolower(int(c))) : '?');
    return ext;
}

bool ListsExtension(ID_PlugIn* decoder, const std::string& ext)
{
    const IDP_PlugInInfo* info = nullptr;
    if (ext.empty() || decoder->GetPlugInInfo(&info, false) != 0)
        return false;
    const IDP_PlugInInfoHost* record = decoder->Info();
    if (!record)
        return false;
    // The extensions are strings ended by an empty one: "jpg", "jpeg", "" tests jpg, then jpeg,
    // then stops.
    for (const IDP_FormatInfoHost& f : record->formatList)
        for (const char* e = f.format.extensions; e && *e; e += std::char_traits<char>::length(e) + 1)
        {
            if (pathutil::LowerCase(e) == ext)
                return true;
        }
    return false;
}
} // namespace

bool ImageDecoderLookup::IsRawDecoder(ID_PlugIn* decoder)
{
    const IDP_PlugInInfo* info = nullptr;
    if (!decoder || decoder->GetPlugInInfo(&info, false) != 0)
        return false;
    const IDP_PlugInInfoHost* record = decoder->Info();
    if (!record)
        return false;
    // strnlen stops at 40 characters, so a name without a terminator is not read beyond that.
    const std::string name =
        pathutil::LowerCase(std::string_view(record->info.name, strnlen(record->info.name, 40)));
    return name.find("raw plug-in") != std::string::npos;
}

ID_PlugIn* DecoderListLookup::OpenWithDecoder(const IDP_OpenRecord& request, ID_PlugIn* remembered,
                                              LPX_HANDLE* handle, bool hasName)
{
    std::vector<ID_PlugIn*> tried;
    // A decoder is asked at most once, since refusals stay in the tried list; the handle is
    // written only on success.
    auto attempt = [&](ID_PlugIn* d) -> bool {
        if (!d || std::find(tried.begin(), tried.end(), d) != tried.end())
            return false;
        tried.push_back(d);
        LPX_HANDLE h = nullptr;
        if (d->OpenImage(&request, &h) != 0)
            return false;
        *handle = h;
        return true;
    };
    if (attempt(remembered))
        return remembered;
    const std::string ext = hasName ? Extension(static_cast<const LPX_WCHAR*>(request.name)) : std::string();
    for (ID_PlugIn* d : decoders)
        if (ListsExtension(d, ext) && attempt(d))
            return d;
    // Trying decoders regardless of extension is kept for nameless input; a named image whose
    // extension no decoder lists gives null once the remembered decoder has refused.
    if (!hasName)
        for (ID_PlugIn* d : decoders)
            if (attempt(d))
                return d;
    return nullptr;
}

ID_PlugIn* PlugInManagerLookup::OpenWithDecoder(const IDP_OpenRecord& request, ID_PlugIn* remembered,
                                                LPX_HANDLE* handle, bool hasName)
{
    return manager.FindDecoderForFile(&request, remembered, handle, hasName);
}

void SetImageDecoderLookup(ImageDecoderLookup* lookup)
{
    current = lookup;
}

ImageDecoderLookup* GetImageDecoderLookup()
{
    if (ImageDecoderLookup* lookup = current.load())
        return lookup;
    static PlugInManagerLookup processManager(GetPlugInManager());
    return &processManager;
}
