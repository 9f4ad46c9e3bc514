// What the tone pages' tests share: pictures compared byte for byte or
// within a tolerance, a page's parameter text, xmllint, a picture written
// as a PPM for ImageMagick, and a host whose histogram is counted from the
// picture asked about and whose tool is one the test made.
#pragma once

#include "PanelsTestSupport.h"

#include "Products/Lumio/edit/view/EditDIBView.h"

#include "Common/imaging/Levels.h"

#include "Platform/win32/Utf.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace tonetest
{
// The same size, depth and bytes; `why` says where they part.
inline bool SameBytes(const CDIBPtr& a, const CDIBPtr& b, std::string* why)
{
    if (a.IsNull() || b.IsNull())
        return *why = "an empty picture", false;
    if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() || a->GetBitCount() != b->GetBitCount())
        return *why = "another size or depth", false;
    for (int y = 0; y < a->GetHeight(); ++y)
        if (std::memcmp(a->GetScanLine(y), b->GetScanLine(y), size_t(a->GetWidth()) * a->GetBitCount() / 8) != 0)
            return *why = "row " + std::to_string(y) + " differs", false;
    return true;
}

// The largest difference of any byte of two 24-bit pictures of one size (-1: not comparable).
inline int LargestDifference(const CDIBPtr& a, const CDIBPtr& b)
{
    if (a.IsNull() || b.IsNull() || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() ||
        a->GetBitCount() != 24 || b->GetBitCount() != 24)
        return -1;
    int largest = 0;
    for (int y = 0; y < a->GetHeight(); ++y)
    {
        const BYTE* p = a->GetScanLine(y);
        const BYTE* q = b->GetScanLine(y);
        for (int i = 0; i < a->GetWidth() * 3; ++i)
            largest = std::max(largest, std::abs(int(p[i]) - int(q[i])));
    }
    return largest;
}

inline std::u16string Xml(CTabFilterPage& page)
{
    std::u16string out;
    page.GetXMLParameterString(out);
    return out;
}

inline bool PassesXmllint(const std::u16string& xml, const std::string& folder)
{
    const std::string file = folder + "/params.xml";
    std::ofstream(file) << win32::Utf16ToUtf8(xml);
    return edittest::Run("xmllint --noout '" + file + "' 2>/dev/null") == 0;
}

// A preset entry holding a parameter text.
inline CPreset Entry(const std::u16string& xml) { return CPreset(CWideString(u"x"), CWideString(xml.c_str())); }

// A 24-bit picture as a binary PPM (rows from the top, red first).
inline bool WritePpm(const CDIBPtr& picture, const std::string& path)
{
    if (picture.IsNull() || picture->GetBitCount() != 24)
        return false;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << picture->GetWidth() << " " << picture->GetHeight() << "\n255\n";
    for (int y = 0; y < picture->GetHeight(); ++y)
    {
        const BYTE* row = picture->GetScanLine(picture->GetHeight() - 1 - y);
        for (int x = 0; x < picture->GetWidth(); ++x)
        {
            const char rgb[3] = {char(row[3 * x + 2]), char(row[3 * x + 1]), char(row[3 * x])};
            out.write(rgb, 3);
        }
    }
    return bool(out);
}

// A host whose histogram is counted from the picture asked about and whose
// CreateTool hands over the test's tool (and puts it on the test's view).
class CToneHost : public panelstest::CRecordingFilterHost
{
public:
    IP_Histogram* GetHistogram(CDIBPtr image) override
    {
        histogram.Free();
        return !image.IsNull() && histogram.Calculate(image, nullptr, nullptr) ? &histogram : nullptr;
    }
    void CreateTool(const GUID& kind, const ToolInfoRecord*) override
    {
        calls.push_back("createtool");
        created = kind;
        tool = offered;
        if (view && offered)
            view->SetTool(offered);
    }
    IP_Histogram histogram;
    CEditViewTool* offered = nullptr;
    CEditDIBView* view = nullptr;
    GUID created{};
};
} // namespace tonetest
