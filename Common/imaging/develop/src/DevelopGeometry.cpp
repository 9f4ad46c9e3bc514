#include "Common/imaging/develop/DevelopGeometry.h"

#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/imaging/develop/ParameterDocument.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr const WCHAR* kWidthItem = u"CroppedRotatedWidth";
constexpr const WCHAR* kHeightItem = u"CroppedRotatedHeight";

// A parsed parameter document: one with a "parameters" element.
bool ParseDocument(const WCHAR* text, CEITCCXMLParser& doc)
{
    return text && *text && doc.Parse(text) && doc.GetParameters();
}
} // namespace

bool ReadDevelopGeometry(const WCHAR* text, CDevelopParams& params)
{
    return DevelopParamsFromXML(text, params) != 0;
}

SIZE CalcDevelopOutputSize(int width, int height, int mode, const CDevelopParams& params)
{
    SIZE size{width, height};
    if (mode != DevelopSizeStandard && mode != DevelopSizeGeometry)
        return size;
    // Quarter turns: 1 is 90 degrees, 2 is 180, -1 is -90.
    if (IsQuarterTurnEffective(params) && (params.rotationRotate90 == 1 || params.rotationRotate90 == -1))
        size = SIZE{size.cy, size.cx};
    if (!IsPerspectiveEffective(params) && IsStraightenEffective(params))
    {
        // The bounding box of the picture turned by the angle.
        const double a = params.rotationStraightenAngle * std::numbers::pi / 180.0;
        const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
        const double w = double(size.cx), h = double(size.cy);
        size = SIZE{LONG(w * c + h * s + 0.5), LONG(w * s + h * c + 0.5)};
    }
    if (IsCropEffective(params))
        size = SIZE{LONG((params.cropRight - params.cropLeft) * double(size.cx) + 0.5),
                    LONG((params.cropBottom - params.cropTop) * double(size.cy) + 0.5)};
    return size;
}

bool GetCroppedRotatedSize(const WCHAR* text, int* width, int* height)
{
    CEITCCXMLParser doc;
    int w = 0, h = 0;
    const bool found = ParseDocument(text, doc) && doc.GetInt(kWidthItem, &w) && doc.GetInt(kHeightItem, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return found && w != 0 && h != 0;
}

bool SetCroppedRotatedSize(CWideString& text, int width, int height)
{
    CEITCCXMLParser doc;
    if (!ParseDocument(text.GetText(), doc))
        return false;
    doc.SetInt(kWidthItem, width);
    doc.SetInt(kHeightItem, height);
    doc.GetXML(text, nullptr);
    return true;
}

bool MergeDevelopItems(CWideString& stored, const WCHAR* incoming)
{
    CEITCCXMLParser from;
    if (!ParseDocument(incoming, from))
        return false;
    CEITCCXMLParser into;
    if (!ParseDocument(stored.GetText(), into))
    {
        stored = CWideString(incoming);
        return true;
    }
    const CXMLNode* items = from.GetParameters();
    for (int i = 0; i < items->GetChildCount(); ++i)
    {
        const CXMLNode* item = items->GetChildAt(i);
        const CXMLAttribute* id = item ? item->FindAttribute(u"id") : nullptr;
        if (!item || !item->GetName() || !id || !id->GetValue() || !*id->GetValue())
            continue;
        into.FindParameter(id->GetValue(), item->GetName(), /*create=*/1)->SetText(item->GetText() ? item->GetText() : u"");
    }
    into.GetXML(stored, nullptr);
    return true;
}
