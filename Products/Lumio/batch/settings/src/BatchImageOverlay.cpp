// The image overlay and its two parts (BatchImageOverlay.h).
#include "Products/Lumio/batch/settings/BatchImageOverlay.h"

#include "BlendModeWords.h"
#include "ElementText.h"
#include "Common/foundation/TextConvert.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/ui/AlphaBitmap.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/batch/profiles/ValueText.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace
{
constexpr const WCHAR* kPlacementWords[] = {u"centered",          u"pixels from left",  u"pixels from right",
                                            u"percent from left", u"percent from right", u"pixels from top",
                                            u"pixels from bottom", u"percent from top",  u"percent from bottom"};
// A 32-bit DIB split into its colour and its alpha, through a DIB section
// of its pixels (bottom-up, as the split reads memory rows).
bool SplitDIB(const CDIBPtr& dib, CDIBPair& pair)
{
    const BITMAPINFOHEADER* header = dib->GetInfoHeader();
    const int width = dib->GetWidth(), height = dib->GetHeight();
    if (!header || width <= 0 || height <= 0)
        return false;
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section)
        return false;
    const size_t stride = static_cast<size_t>(width) * 4;
    const bool topDown = header->biHeight < 0;
    for (int row = 0; row < height; ++row)
        std::memcpy(static_cast<BYTE*>(bits) + stride * row, dib->GetBits() + stride * (topDown ? height - 1 - row : row),
                    stride);
    const bool split = CreateDIB24FromBitmap(pair, section, 0, 0, 0, 0) != 0;
    DeleteObject(section);
    return split;
}
} // namespace

// ---- CBatchImageOverlayMisc ----

CBatchImageOverlayMisc::CBatchImageOverlayMisc()
{
    for (int i = 0; i < static_cast<int>(std::size(kPlacementWords)); ++i)
        AddWord(kPlacementWords[i], kCentered + i);
    for (int i = 0; i < static_cast<int>(std::size(kBlendModeWords)); ++i)
        AddWord(kBlendModeWords[i], kFirstBlendWord + i);
}

void CBatchImageOverlayMisc::SetDefaults()
{
    m_verticalValue = kDefaultValue;
    m_verticalOption = kCentered;
    m_horizontalValue = kDefaultValue;
    m_horizontalOption = kCentered;
    m_blendMode = 0;
    m_opacity = kDefaultOpacity;
    m_width = 0;
    m_height = 0;
}

void CBatchImageOverlayMisc::ResetWithSize(int width, int height)
{
    SetDefaults();
    m_width = width;
    m_height = height;
}

bool CBatchImageOverlayMisc::SetHorizontalOptionByName(const CString& word)
{
    const int number = GetNumberOfWord(word);
    m_horizontalOption = number > 0 ? number : kPixelsFromLeft;
    return number > 0;
}

bool CBatchImageOverlayMisc::SetVerticalOptionByName(const CString& word)
{
    const int number = GetNumberOfWord(word);
    m_verticalOption = number > 0 ? number : kPixelsFromTop;
    return number > 0;
}

bool CBatchImageOverlayMisc::SetBlendingModeByName(const CString& word)
{
    const int number = GetNumberOfWord(word);
    const bool blend = number >= kFirstBlendWord && number <= kLastBlendWord;
    m_blendMode = blend ? number - kFirstBlendWord : 0;
    return blend;
}

CString CBatchImageOverlayMisc::GetXMLString(int indent) const
{
    const int i8 = indent + 8;
    return ElementLine(indent, u"Misc",
                       {{u"BlendingMode", GetWordOfNumber(m_blendMode + kFirstBlendWord)},
                        {u"Opacity", IntToText(m_opacity)}},
                       kOpenEnd) +
           Indent(indent + 4) + u"<Location>\n" +
           ElementLine(i8, u"Horizontal",
                       {{u"value", IntToText(m_horizontalValue)}, {u"option", GetWordOfNumber(m_horizontalOption)}},
                       kEmptyEnd) +
           ElementLine(i8, u"Vertical",
                       {{u"value", IntToText(m_verticalValue)}, {u"option", GetWordOfNumber(m_verticalOption)}},
                       kEmptyEnd) +
           ElementLine(i8, u"Width", {{u"value", IntToText(m_width)}}, kEmptyEnd) +
           ElementLine(i8, u"Height", {{u"value", IntToText(m_height)}}, kEmptyEnd) +
           ClosingLine(indent + 4, u"Location") + ClosingLine(indent, u"Misc");
}

void CBatchImageOverlayMisc::Dump() const
{
    DebugLine(CString(u"[BatchImageOverlayMisc 60] ") + kDumpRule);
    DebugLine(u"Batch ImageOverlayMisc :");
    DebugValue(u"    opacity            = ", IntToText(m_opacity));
    DebugValue(u"    blending mode      = ", GetWordOfNumber(m_blendMode + kFirstBlendWord));
    DebugValue(u"    vertical value     = ", IntToText(m_verticalValue));
    DebugValue(u"    vertical option    = ", GetWordOfNumber(m_verticalOption));
    DebugValue(u"    horizontal value   = ", IntToText(m_horizontalValue));
    DebugValue(u"    horizontal option  = ", GetWordOfNumber(m_horizontalOption));
    DebugValue(u"    debug info         = ", m_strDebugInfo);
}

// ---- CBatchImageOverlayImage ----

CBatchImageOverlayImage::CBatchImageOverlayImage()
{
    CBatchImageOverlayImage::SetDefaults();
    LoadPicture();
}

CBatchImageOverlayImage::~CBatchImageOverlayImage() { CBatchImageOverlayImage::SetDefaults(); }

void CBatchImageOverlayImage::SetDefaults()
{
    m_path = kBuiltInPath;
    m_applyAlpha = 1;
    m_applyTransparency = 0;
    m_red = m_green = m_blue = 0;
    m_maintainAspect = 0;
    m_picture = CDIBPtr();
    m_mask = CDIBPtr();
}

void CBatchImageOverlayImage::ResetAndLoad()
{
    SetDefaults();
    LoadPicture();
}

void CBatchImageOverlayImage::LoadPicture()
{
    if (m_path == kBuiltInPath)
    {
        HBITMAP icon = LoadIconResourceBitmap(win::GetDefaultResourceModule(), kBuiltInIcon, kBuiltInSize, kBuiltInSize,
                                              /*premultiply=*/false);
        if (!icon)
            return;
        CDIBPair pair;
        if (CreateDIB24FromBitmap(pair, icon, 0, 0, 0, 0))
        {
            SetPicture(pair.GetFirst());
            SetMask(pair.GetSecond());
        }
        DeleteObject(icon);
        return;
    }
    Image image(m_path.GetString(), nullptr);
    if (!image.ReadInfo())
        return;
    ImageLoadOptions options;
    options.bitsPerPixel = 32; // the alpha channel kept
    options.decoderFlag4 = true;
    bool loaded = false;
    try
    {
        loaded = image.Load(options);
    }
    catch (...)
    {
        loaded = false;
    }
    if (!loaded)
        return;
    CDIBPtr page = image.GetPageDIB(-1);
    if (page.IsNull())
        return;
    CDIBPtr picture;
    if (page->GetPixelFormat() == PF_RGBA32)
    {
        CDIBPair pair;
        if (SplitDIB(page, pair))
        {
            SetMask(pair.GetSecond());
            picture = pair.GetFirst();
        }
    }
    else if (page->GetPixelFormat() != PF_RGB24)
        picture = IP_ConvertDIB(page, PF_RGB24, nullptr, nullptr, nullptr, 0);
    else
        picture = page;
    SetPicture(picture);
    image.Unload(true);
}

bool CBatchImageOverlayImage::SetFilePath(const CString& path)
{
    m_path = path;
    m_mask = CDIBPtr();
    LoadPicture();
    return true;
}

void CBatchImageOverlayImage::SetPicture(const CDIBPtr& picture)
{
    if (picture.IsNull())
        return;
    CDIBFactoryLock factory;
    if (factory.IsValid())
        m_picture = factory->DuplicateDIB(picture);
}

void CBatchImageOverlayImage::SetMask(const CDIBPtr& mask)
{
    if (mask.IsNull())
        return;
    CDIBFactoryLock factory;
    if (factory.IsValid())
        m_mask = factory->DuplicateDIB(mask);
}

CString CBatchImageOverlayImage::GetXMLString(int indent) const
{
    const int i4 = indent + 4;
    return Indent(indent) + u"<Image>\n" + ElementLine(i4, u"File", {{u"path", QuotedAttributeText(m_path)}}, kEmptyEnd) +
           ElementLine(i4, u"ApplyAlphaChannel", {{u"status", BoolToText(m_applyAlpha)}}, kEmptyEnd) +
           ElementLine(i4, u"ApplyTransparency", {{u"status", BoolToText(m_applyTransparency)}}, kEmptyEnd) +
           ElementLine(i4, u"Color",
                       {{u"red", IntToText(m_red)}, {u"green", IntToText(m_green)}, {u"blue", IntToText(m_blue)}},
                       kEmptyEnd) +
           ElementLine(i4, u"MaintainAspectRatio", {{u"status", BoolToText(m_maintainAspect)}}, kEmptyEnd) +
           ClosingLine(indent, u"Image");
}

void CBatchImageOverlayImage::Dump() const
{
    DebugLine(CString(u"[BatchImageOverlayImage 61] ") + kDumpRule);
    DebugLine(u"Batch ImageOverlayImage :");
    DebugValue(u"    red                  = ", IntToText(m_red));
    DebugValue(u"    green                = ", IntToText(m_green));
    DebugValue(u"    blue                 = ", IntToText(m_blue));
    DebugValue(u"    image file           = ", m_path);
    DebugValue(u"    image format         = ", IntToText(m_picture.IsNull() ? 0 : m_picture->GetPixelFormat()));
    DebugValue(u"    apply alpha channel  = ", BoolToText(m_applyAlpha));
    DebugValue(u"    apply transparency   = ", BoolToText(m_applyTransparency));
    DebugValue(u"    debug info           = ", m_strDebugInfo);
}

// ---- CBatchImageOverlay ----

CBatchImageOverlay::CBatchImageOverlay()
{
    SetDefaults();
    AddWord(u"misc", kTabMisc);
    AddWord(u"image", kTabImage);
    m_reset = 0;
}

void CBatchImageOverlay::SetDefaults()
{
    m_tab = kTabImage;
    m_image.ResetAndLoad();
    const CDIBPtr picture = m_image.GetPicture();
    m_misc.ResetWithSize(picture.IsNull() ? 0 : picture->GetWidth(), picture.IsNull() ? 0 : picture->GetHeight());
    m_reset = 1;
    m_modified = 0;
}

bool CBatchImageOverlay::SetTabByName(const CString& word)
{
    const int number = GetNumberOfWord(word);
    m_tab = number > 0 ? number : kTabImage;
    return number > 0;
}

CString CBatchImageOverlay::GetXMLString(int indent) const
{
    return ElementLine(indent, u"ImageOverlay",
                       {{u"Activated", BoolToText(m_bActivated)},
                        {u"tab", GetWordOfNumber(m_tab)},
                        {u"Modified", BoolToText(m_modified)}},
                       kOpenEnd) +
           m_misc.GetXMLString(indent + 4) + m_image.GetXMLString(indent + 4) + ClosingLine(indent, u"ImageOverlay");
}

void CBatchImageOverlay::Dump() const
{
    DebugLine(CString(u"[BatchImageOverlay 59] ") + kDumpRule);
    DebugLine(u"Batch ImageOverlay :");
    DebugValue(u"    activated    = ", BoolToText(m_bActivated));
    DebugValue(u"    current tab  = ", GetWordOfNumber(m_tab));
    DebugValue(u"    debug info   = ", m_strDebugInfo);
    m_misc.Dump();
    m_image.Dump();
}
