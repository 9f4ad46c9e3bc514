#include "Common/imaging/DevelopGeometry.h"

#include "Common/foundation/XMLParser.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <numbers>

namespace
{

// The <parameters> element of a parameter document, or null: the root is
// "command" itself or holds it.
CXMLNode* ParametersOf(const CXMLParser& parser)
{
    CXMLNode* root = parser.GetRoot();
    if (!root)
        return nullptr;
    CXMLNode* command = root->GetName() && std::u16string(root->GetName()) == u"command" ? root : root->FindChild(u"command");
    return command ? command->FindChild(u"parameters") : nullptr;
}

// The first item of the type with the id, made at the end when create is
// set; null when missing.
CXMLNode* FindItem(CXMLNode* parameters, const WCHAR* type, const WCHAR* id, bool create)
{
    if (!parameters)
        return nullptr;
    for (int i = 0; i < parameters->GetChildCount(); ++i)
    {
        CXMLNode* item = parameters->GetChildAt(i);
        if (!item || !item->GetName() || std::u16string(item->GetName()) != type)
            continue;
        const CXMLAttribute* attribute = item->FindAttribute(u"id");
        if (attribute && attribute->GetValue() && std::u16string(attribute->GetValue()) == id)
            return item;
    }
    if (!create)
        return nullptr;
    auto* made = new CXMLNode(type);
    made->AddAttribute(new CXMLAttribute(u"id", id));
    parameters->AddChild(made);
    return made;
}

std::string Narrow(const WCHAR* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? char(*text) : '?';
    return out;
}

bool GetInt(CXMLNode* parameters, const WCHAR* id, int& out)
{
    const CXMLNode* item = FindItem(parameters, u"int", id, false);
    if (!item)
        return false;
    out = std::atoi(Narrow(item->GetText()).c_str());
    return true;
}

bool GetFloat(CXMLNode* parameters, const WCHAR* id, double& out)
{
    const CXMLNode* item = FindItem(parameters, u"float", id, false);
    if (!item)
        return false;
    out = std::strtod(Narrow(item->GetText()).c_str(), nullptr);
    return true;
}
} // namespace

bool ReadDevelopGeometry(const WCHAR* text, CDevelopParams& params)
{
    CXMLParser parser;
    if (!text || !*text || !parser.Parse(text))
        return false;
    CXMLNode* p = ParametersOf(parser);
    if (!p)
        return false;
    GetInt(p, u"Rotation.Active", params.rotationActive);
    GetInt(p, u"Rotation.Rotate90", params.rotationRotate90);
    GetFloat(p, u"Rotation.StraightenAngle", params.rotationStraightenAngle);
    GetInt(p, u"Perspective.Active", params.perspectiveActive);
    GetInt(p, u"Perspective.Vertical", params.perspectiveVertical);
    GetInt(p, u"Perspective.Horizontal", params.perspectiveHorizontal);
    GetInt(p, u"Perspective.TrapezoidH", params.perspectiveTrapezoidH);
    GetInt(p, u"Perspective.TrapezoidV", params.perspectiveTrapezoidV);
    GetInt(p, u"Crop.Active", params.cropActive);
    GetFloat(p, u"Crop.Left", params.cropLeft);
    GetFloat(p, u"Crop.Top", params.cropTop);
    GetFloat(p, u"Crop.Right", params.cropRight);
    GetFloat(p, u"Crop.Bottom", params.cropBottom);
    return true;
}

bool IsQuarterTurnEffective(const CDevelopParams& p) { return p.rotationActive && p.rotationRotate90 != 0; }
bool IsStraightenEffective(const CDevelopParams& p) { return p.rotationActive && p.rotationStraightenAngle != 0; }
bool IsPerspectiveEffective(const CDevelopParams& p)
{
    return p.perspectiveActive && (p.perspectiveHorizontal != 0 || p.perspectiveVertical != 0 ||
                                   p.perspectiveTrapezoidH != 0 || p.perspectiveTrapezoidV != 0);
}
bool IsCropEffective(const CDevelopParams& p)
{
    return p.cropActive && !(p.cropLeft == 0 && p.cropTop == 0 && p.cropRight == 1 && p.cropBottom == 1);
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
    CXMLParser parser;
    if (!text || !*text || !parser.Parse(text))
        return false;
    CXMLNode* p = ParametersOf(parser);
    int w = 0, h = 0;
    const bool found = GetInt(p, u"CroppedRotatedWidth", w) && GetInt(p, u"CroppedRotatedHeight", h);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return found && w != 0 && h != 0;
}

bool SetCroppedRotatedSize(CWideString& text, int width, int height)
{
    CXMLParser parser;
    if (!text.GetText() || !parser.Parse(text.GetText()))
        return false;
    CXMLNode* p = ParametersOf(parser);
    if (!p)
        return false;
    const auto set = [p](const WCHAR* id, int value) {
        const std::string digits = std::to_string(value);
        FindItem(p, u"int", id, true)->SetText(std::u16string(digits.begin(), digits.end()).c_str());
    };
    set(u"CroppedRotatedWidth", width);
    set(u"CroppedRotatedHeight", height);
    parser.GetXML(text, nullptr);
    return true;
}

bool MergeDevelopItems(CWideString& stored, const WCHAR* incoming)
{
    CXMLParser from;
    if (!incoming || !from.Parse(incoming))
        return false;
    CXMLNode* items = ParametersOf(from);
    if (!items)
        return false;
    CXMLParser into;
    CXMLNode* target = stored.GetText() && into.Parse(stored.GetText()) ? ParametersOf(into) : nullptr;
    if (!target)
    {
        stored = CWideString(incoming);
        return true;
    }
    for (int i = 0; i < items->GetChildCount(); ++i)
    {
        const CXMLNode* item = items->GetChildAt(i);
        const CXMLAttribute* id = item ? item->FindAttribute(u"id") : nullptr;
        if (!item || !item->GetName() || !id || !id->GetValue())
            continue;
        FindItem(target, item->GetName(), id->GetValue(), true)->SetText(item->GetText() ? item->GetText() : u"");
    }
    into.GetXML(stored, nullptr);
    return true;
}
