/*
 * Keeps the header and footer caption lines of two kinds of display in the current user's
 * registry, fills in their metadata tags for one picture and paints them over it. Load and Save
 * share one scheme of value names, with a separate set for each pair of kind and line. Expand
 * overwrites the loaded text, so the order is Load, Expand, Draw, with a new Load or a fresh copy
 * for the next picture. Save belongs before Expand, or the finished text is stored in place of the
 * tags.
 */
#include "Products/Lumio/viewer/CaptionSettings.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/items/DataManager.h"
#include "Common/items/MetadataUtility.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/SystemParameters.h"
#include "Products/Lumio/app/BrowserOptions.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace caption_settings
{
const WCHAR* const kPrefixes[] = {u"ViewerCaption", u"SlideShowCaption"};
const WCHAR* const kLines[] = {u"Header", u"Footer"};
// DT_CALCRECT measures without drawing. The other flags match kDrawLeft, so that the measured box
// fits the text drawn later, and DT_NOPREFIX keeps an ampersand as a plain character.
constexpr UINT kMeasure = DT_END_ELLIPSIS | DT_NOPREFIX | DT_CALCRECT; // 0x8C00
constexpr UINT kDrawLeft = DT_END_ELLIPSIS | DT_NOPREFIX;               // 0x8800

std::u16string Name(int kind, int line, const WCHAR* field)
{
    return std::u16string(kPrefixes[kind]) + kLines[line] + field;
}
} // namespace caption_settings

using namespace caption_settings;

LOGFONTW CaptionSettings::DefaultFont()
{
    NONCLIENTMETRICSW metrics{};
    // The system call needs cbSize filled in beforehand. As the structure starts zeroed, a failed
    // call yields a blank font and not stray bytes.
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics.lfMenuFont;
}

int CaptionSettings::Load(const WCHAR* keyPath, int kind)
{
    // A result of 0, here or from the feature test below, leaves both lines as they were.
    if (kind != kViewer && kind != kSlideShow)
        return 0;
    if (kind == kViewer && !IsFeatureAvailable(kCaptionsFeature))
        return 0;
    CSettingsKey key(HKEY_CURRENT_USER, keyPath);
    // Same order as kLines, because i picks both the line and its name.
    CaptionLine* lines[] = {&header, &footer};
    for (int i = 0; i < 2; ++i)
    {
        CaptionLine& l = *lines[i];
        DWORD size = 0;
        std::unique_ptr<BYTE[]> text(key.GetStringValue(Name(kind, i, u"Text").c_str(), &size));
        l.text.clear();
        if (text)
        {
            // Up to the first terminator, if the stored bytes hold one.
            const auto* chars = reinterpret_cast<const WCHAR*>(text.get());
            // The size is in bytes. The division drops an odd last byte, and the search ends at
            // count, so text stored without a terminator is not read past its end.
            const size_t count = size / sizeof(WCHAR);
            l.text.assign(chars, std::find(chars, chars + count, u'\0'));
        }
        // Only a whole LOGFONTW counts; its face name always ends within it.
        LOGFONTW font{};
        DWORD type = 0;
        // The spare byte leaves room for a value one byte too long, which the size test then
        // refuses in favour of the default font.
        BYTE stored[sizeof(LOGFONTW) + 1] = {};
        DWORD storedSize = sizeof stored;
        if (key.QueryValueEx(Name(kind, i, u"Font").c_str(), &type, stored, &storedSize) == ERROR_SUCCESS &&
            type == REG_BINARY && storedSize == kFontBytes)
            std::memcpy(&font, stored, kFontBytes);
        else
            font = DefaultFont();
        font.lfFaceName[LF_FACESIZE - 1] = 0;
        l.font = font;
        l.colour = key.GetDWORD(Name(kind, i, u"Color").c_str(), GetSysColor(COLOR_INFOTEXT));
        l.showBackground = int(key.GetDWORD(Name(kind, i, u"ShowBackground").c_str(), 1));
        l.backColour = key.GetDWORD(Name(kind, i, u"BackColor").c_str(), GetSysColor(COLOR_INFOBK));
        l.horizontalPosition = int(key.GetDWORD(Name(kind, i, u"HorzPos").c_str(), CaptionLine::kCentred));
        // A missing value means off, so nothing is drawn until a line has been switched on.
        l.enabled = int(key.GetDWORD(Name(kind, i, u"Enabled").c_str(), 0));
    }
    return 1;
}

int CaptionSettings::Save(const WCHAR* keyPath, int kind) const
{
    if (kind != kViewer && kind != kSlideShow)
        return 0;
    if (kind == kViewer && !IsFeatureAvailable(kCaptionsFeature))
        return 0;
    CSettingsKey key(HKEY_CURRENT_USER, keyPath);
    // The order must stay that of Load, or header and footer would change places on the next
    // reading.
    const CaptionLine* lines[] = {&header, &footer};
    for (int i = 0; i < 2; ++i)
    {
        const CaptionLine& l = *lines[i];
        key.SetString(Name(kind, i, u"Text").c_str(), l.text.c_str());
        key.SetBinary(Name(kind, i, u"Font").c_str(), &l.font, kFontBytes);
        key.SetDWORD(Name(kind, i, u"Color").c_str(), l.colour);
        key.SetDWORD(Name(kind, i, u"ShowBackground").c_str(), DWORD(l.showBackground));
        key.SetDWORD(Name(kind, i, u"BackColor").c_str(), l.backColour);
        key.SetDWORD(Name(kind, i, u"HorzPos").c_str(), DWORD(l.horizontalPosition));
        key.SetDWORD(Name(kind, i, u"Enabled").c_str(), DWORD(l.enabled));
    }
    return 1;
}

int CaptionSettings::Expand(const DirEntryRefCountPtr& entry, CBrowserOptions* options)
{
    for (CaptionLine* l : {&header, &footer})
    {
        if (!l->enabled || l->text.empty())
            continue;
        // Stays empty for an empty entry. The line's text is then blanked and Draw skips it.
        CWideString out;
        if (!entry.IsNull())
        {
            MetadataExpansion how;
            // These two strings own the characters that how only points to, so they must live
            // until the expansion has returned.
            const std::u16string dateFormat = options && !options->outputCustomDateFormat.IsEmpty()
                                                  ? options->outputCustomDateFormat.GetString()
                                                  : u"yyyy/MM/dd";
            const std::u16string timeFormat = options && !options->outputCustomTimeFormat.IsEmpty()
                                                  ? options->outputCustomTimeFormat.GetString()
                                                  : u"HH:mm:ss";
            // Without options the two fallback formats above count as given.
            how.givenFormats = options ? options->outputCustomFormatSelected != 0 : true;
            how.dateFormat = dateFormat.c_str();
            how.timeFormat = timeFormat.c_str();
            CDataManager* data = entry->GetDataManager();
            CMetadataUtility::ExpandMetadataTags(data ? data->GetMetadataHandler() : nullptr, l->text.c_str(), out,
                                                 entry, how);
        }
        l->text = out.GetText() ? out.GetText() : u"";
    }
    return 1;
}

// The rectangle at out is written only for an enabled line with text; otherwise the caller's value
// stays. The text colour and background mode remain changed on dc, so the caller has to save and
// restore it.
void CaptionLine::Draw(HDC dc, const RECT& area, RECT* out, bool isHeader) const
{
    if (!enabled || text.empty())
        return;
    RECT box = area;
    HFONT made = CreateFontIndirectW(&font);
    HGDIOBJ old = SelectObject(dc, made);
    SetTextColor(dc, colour);
    // Measures inside the margin and then adds it back, so box becomes the text plus a margin on
    // each side, still at the top left of the area.
    InflateRect(&box, -kMargin, -kMargin);
    DrawTextW(dc, text.c_str(), int(text.size()), &box, kMeasure);
    InflateRect(&box, kMargin, kMargin);
    if (!isHeader)
        OffsetRect(&box, 0, area.bottom - box.bottom);
    UINT format = kDrawLeft;
    switch (horizontalPosition)
    {
    case kCentred:
        // The box still starts at the area's left edge, so the difference of the right edges is
        // the free width. For an area from 0 to 800 and a box from 0 to 200, the shift is 300 and
        // the box runs from 300 to 500.
        OffsetRect(&box, (area.right - box.right) / 2, 0);
        format |= DT_CENTER;
        break;
    case kRight:
        OffsetRect(&box, area.right - box.right, 0);
        format |= DT_RIGHT;
        break;
    default: break;
    }
    const double areaSize = double(area.right - area.left) * double(area.bottom - area.top);
    const double boxSize = double(box.right - box.left) * double(box.bottom - box.top);
    // A caption that would cover too much of the area is not drawn and reports an empty box. The
    // first test also keeps a zero area out of the division.
    if (areaSize <= 0 || boxSize / areaSize > kMostShare)
        SetRectEmpty(&box);
    else
    {
        if (showBackground)
        {
            SetBkMode(dc, OPAQUE);
            SetBkColor(dc, backColour);
            HPEN pen = CreatePen(PS_SOLID, 1, colour);
            HBRUSH brush = CreateSolidBrush(backColour);
            HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
            Rectangle(dc, box.left, box.top, box.right, box.bottom);
            // The old objects go back first, since a pen or brush must not be deleted while it is
            // selected.
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
            DeleteObject(pen);
            DeleteObject(brush);
        }
        else
            SetBkMode(dc, TRANSPARENT);
        InflateRect(&box, -kMargin, -kMargin);
        DrawTextW(dc, text.c_str(), int(text.size()), &box, format);
        InflateRect(&box, kMargin, kMargin);
    }
    SelectObject(dc, old);
    DeleteObject(made);
    if (out)
        *out = box;
}

int CaptionSettings::Draw(HDC dc, const RECT& area, RECT* headerBox, RECT* footerBox) const
{
    // Undoes the colours and modes that the two lines leave behind on dc.
    const int saved = SaveDC(dc);
    header.Draw(dc, area, headerBox, /*header=*/true);
    footer.Draw(dc, area, footerBox, /*header=*/false);
    RestoreDC(dc, saved);
    return 1;
}
