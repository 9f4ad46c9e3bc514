// Texts that describe an image: its format's name, its page's colours and a
// caption of name, size and format.

#include "Common/imaging/Image.h"

#include "Common/foundation/PathUtil.h"
#include "Common/plugins/DecoderPlugIn.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Resource.h"

#include <string>

namespace
{
constexpr int kMostDepthText = 80;  // characters of a colour-depth text
constexpr int kMostTitle = 256;     // characters of the file title in a caption
constexpr int kClipFrameSide = 32;  // the clip decoder's stand-in frame

void CopyOut(const std::u16string& text, LPWSTR buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return;
    lstrcpynW(buffer, text.c_str(), capacity);
}

std::u16string LoadDepthText(HINSTANCE module, UINT id)
{
    WCHAR text[kMostDepthText + 1] = {};
    LoadStringW(module, id, text, kMostDepthText + 1);
    return text;
}

// The depth suffix of a caption: palette sizes as colour counts, deeper
// pixels as bits.
const char16_t* DepthSuffix(int bitsPerPixel)
{
    switch (bitsPerPixel)
    {
    case 1: return u"x2";
    case 2: return u"x4";
    case 3: return u"x8";
    case 4: return u"x16";
    case 5: return u"x32";
    case 6: return u"x64";
    case 7: return u"x128";
    case 8: return u"x256";
    case 12: return u"x12b";
    case 15: return u"x15b";
    case 16: return u"x16b";
    case 18: return u"x18b";
    case 24: return u"x24b";
    case 32: return u"x32b";
    case 48: return u"x48b";
    default: return u"";
    }
}

std::u16string FormatName(uint32_t formatCode)
{
    WCHAR name[64] = {};
    if (!GetPlugInManager().GetDecoderFormatName(formatCode, name, 64, /*longName=*/false) || !name[0])
        return u"Unknown";
    return name;
}
} // namespace

void Image::GetFormatName(LPWSTR buffer, int capacity)
{
    CopyOut(FormatName(uint32_t(GetImageType())), buffer, capacity);
}

void Image::GetColorDepthText(HINSTANCE module, LPWSTR buffer, int capacity)
{
    std::u16string text = LoadDepthText(module, IMAGE_TEXT_DEPTH_NONE);
    Lazy();
    if (!pages.empty())
    {
        const IImage::Page* page = PageOrCurrent(-1);
        if (page)
        {
            const int depth = page->info.bitsPerSample * page->info.samplesPerPixel;
            const bool grey = (page->flags & IPF_GREY) != 0;
            if (depth >= 1 && depth <= 8)
            {
                const int count = 1 << depth;
                WCHAR number[16];
                swprintf_s(number, u"%d", count);
                if (!grey)
                    text = number;
                else
                {
                    text = LoadDepthText(module, IMAGE_TEXT_GREY_COUNT);
                    const std::size_t at = text.find(u"%1");
                    if (at != std::u16string::npos)
                        text.replace(at, 2, number);
                }
            }
            else if (depth == 15 || depth == 16)
                text = LoadDepthText(module, grey ? IMAGE_TEXT_GREY_HIGH : IMAGE_TEXT_HIGH_COLOUR);
            else if (depth == 24 || depth == 32)
                text = LoadDepthText(module, grey ? IMAGE_TEXT_GREY_TRUE : IMAGE_TEXT_TRUE_COLOUR);
            else if (grey)
                text = LoadDepthText(module, IMAGE_TEXT_GREY_NONE);
        }
    }
    if (text.size() > std::size_t(kMostDepthText))
        text.resize(kMostDepthText);
    CopyOut(text, buffer, capacity);
}

void Image::FormatInfoText(LPWSTR buffer, int capacity, LPCWSTR path, int formatCode, int width, int height,
                           int bitsPerPixel, int pageCount, const InfoTextSwitches& switches)
{
    std::u16string text;
    if (path && *path)
    {
        if (switches.withFolder)
        {
            WCHAR folder[MAX_PATH] = {};
            if (GetFolderOfPath(path, folder, MAX_PATH))
            {
                text = folder;
                if (text.empty() || text.back() != u'/')
                    text += u'/';
            }
        }
        const std::u16string_view whole(path);
        const std::size_t slash = whole.find_last_of(u'/');
        std::u16string title(slash == whole.npos ? whole : whole.substr(slash + 1));
        if (title.size() > std::size_t(kMostTitle))
            title.resize(kMostTitle);
        text += title + u" ";
    }
    bool sizePart = true;
    bool ends = width == 0 || height == 0;
    if (switches.withFormat && width == kClipFrameSide)
    {
        int index = -1;
        ID_PlugIn* decoder = GetPlugInManager().FindDecoderPlugIn(uint32_t(formatCode), &index);
        if (decoder && _wcsicmp(decoder->FileName().c_str(), u"ID_Clip.lpx") == 0)
        {
            ends = height == 0;
            sizePart = height != kClipFrameSide;
        }
    }
    if (ends)
    {
        CopyOut(text, buffer, capacity);
        return;
    }
    if (switches.parentheses)
        text += u"(";
    if (sizePart)
    {
        WCHAR part[64];
        if (pageCount > 1)
        {
            swprintf_s(part, u"%d@", pageCount);
            text += part;
        }
        swprintf_s(part, u"%dx%d", width, height);
        text += part;
        text += DepthSuffix(bitsPerPixel);
        text += u" ";
    }
    if (switches.withFormat)
        text += FormatName(uint32_t(formatCode));
    if (switches.parentheses)
        text += u")";
    text = pathutil::LowerCase(text);
    CopyOut(text, buffer, capacity);
}
