// Encoder look-ups the save routines share.

#include "Common/imaging/EncoderLookup.h"

#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Utf.h"

#include <cstring>

// The entry'th pattern ("*.png") of a NUL-separated filter list, 1-based.
std::u16string FilterExtension(const WCHAR* filter, DWORD entry)
{
    // The list holds pairs of description and pattern, ended by an empty string. A null filter
    // gives an empty result.
    for (DWORD i = 1; filter && *filter; ++i)
    {
        std::u16string description = filter;
        filter += description.size() + 1;
        if (!*filter)
            break;
        std::u16string pattern = filter;
        filter += pattern.size() + 1;
        // With "PNG", "*.png", "JPEG", "*.jpg" as the strings, entry 2 gives "jpg". Entry 0, an
        // entry past the end and a pattern not starting with "*." give an empty string.
        if (i == entry)
            return pattern.size() > 2 && pattern.compare(0, 2, u"*.") == 0 ? pattern.substr(2) : std::u16string();
    }
    return {};
}

// The encoder and format for a format id, or for an extension.
IE_PlugIn* EncoderFor(uint32_t formatId, uint32_t* foundId)
{
    int index = -1;
    IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(formatId, &index);
    // foundId is optional here, whereas EncoderForExtension writes to it unchecked on success.
    if (encoder && foundId)
        *foundId = formatId;
    return encoder;
}

IE_PlugIn* EncoderForExtension(const std::u16string& extension, uint32_t* foundId)
{
    int index = -1;
    IE_PlugIn* encoder = GetPlugInManager().FindEncodersForExtension(extension.c_str(), &index);
    const IEP_PlugInInfoHost* info = encoder ? encoder->Info() : nullptr;
    // The index returned with the encoder must fall inside its format table; otherwise the look-up
    // counts as failed and foundId stays untouched.
    if (!info || index < 0 || static_cast<size_t>(index) >= info->formatList.size())
        return nullptr;
    *foundId = info->formatList[static_cast<size_t>(index)].formatId;
    return encoder;
}

std::u16string DefaultExtension(IE_PlugIn* encoder, uint32_t formatId)
{
    const IEP_PlugInInfoHost* info = encoder ? encoder->Info() : nullptr;
    if (!info)
        return {};
    // strnlen bounds the read, as an extension may fill its array without a terminating NUL.
    for (const IEP_FormatInfoS& f : info->formatList)
        if (f.formatId == formatId)
            return win32::Utf16Lower(win32::Utf8ToUtf16(std::string(f.extension, strnlen(f.extension, sizeof f.extension))));
    return {};
}

uint32_t EncoderFormatFlags(IE_PlugIn* encoder, uint32_t formatId)
{
    const IEP_PlugInInfoHost* info = encoder ? encoder->Info() : nullptr;
    // A result of 0 covers no encoder, no info record and an unlisted format, as well as a format
    // whose value is 0.
    if (!info)
        return 0;
    for (const IEP_FormatInfoS& f : info->formatList)
        if (f.formatId == formatId)
            return f.value;
    return 0;
}
