/*
 * Works out where a developed picture's pixels end up without touching pixels, and reads and
 * writes a few items of the XML parameter document. The size forecast follows the order turn, then
 * perspective or straightening, then crop, and uses the same angle and corner helpers as the code
 * that moves the pixels, so a change to one of them shifts both. The functions keep no state: what
 * they need comes in as parameters and development state, and results go back through the return
 * value or pointers.
 */
#include "Common/imaging/develop/DevelopGeometry.h"

#include "Common/imaging/Rotate.h"

#include "Common/imaging/develop/DevelopSettings.h"
#include "Common/imaging/develop/ParameterDocument.h"

#include <algorithm>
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

// Adds the user's turn and, if asked, the RAW orientation, then folds the sum into 0 to 359. A
// user turn of -90 alone gives 270; together with an orientation of 90 it gives 0, so no turn is
// made.
int QuarterTurnAngle(const CDevelopParams& p, const CDevelopState& s, bool withOrientation)
{
    int q = 0;
    if (p.rotationActive && p.rotationRotate90 != 0)
        q = p.rotationRotate90 == 1 ? 90 : p.rotationRotate90 == 2 ? 180 : p.rotationRotate90 == -1 ? -90 : 0;
    if (withOrientation && s.isRaw)
        q += s.rawDecodeRecord.orientation;
    q %= 360;
    return q < 0 ? q + 360 : q;
}

double ProgressAt(double start, double end, double done, double total)
{
    // With no weights the window collapses to its start here and to its end in ProgressAfter,
    // which avoids a division by zero. For a window of 0 to 1, total 4, done 1 and weight 2, the
    // step runs from 0.25 to 0.75.
    return total == 0 ? start : start + (end - start) * done / total;
}

double ProgressAfter(double start, double end, double done, double weight, double total)
{
    return total == 0 ? end : start + (end - start) * (done + weight) / total;
}

void RotateQuadAboutCentre(double xs[4], double ys[4], double angle)
{
    const double minX = std::min({xs[0], xs[1], xs[2], xs[3]}), maxX = std::max({xs[0], xs[1], xs[2], xs[3]});
    const double minY = std::min({ys[0], ys[1], ys[2], ys[3]}), maxY = std::max({ys[0], ys[1], ys[2], ys[3]});
    // The pivot is the middle of the bounding box, not the mean of the corners. At 90 degrees a
    // point one unit to the right of it moves to one unit smaller y.
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    const double a = angle * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a);
    for (int i = 0; i < 4; ++i)
    {
        const double dx = xs[i] - cx, dy = ys[i] - cy;
        xs[i] = cx + c * dx + s * dy;
        ys[i] = cy - s * dx + c * dy;
    }
}

void ApplyPerspectiveAmounts(double x[4], double y[4], int w, int h, int H, int V, int TH, int TV)
{
    x[0] = 0, y[0] = 0, x[1] = w, y[1] = 0, x[2] = w, y[2] = h, x[3] = 0, y[3] = h;
    {
        // Corners run (0,0), (w,0), (w,h), (0,h). With h = 1000 and H = 10, o is 40 and u about
        // 3.3: the right edge shrinks to 36.7..963.3 while the left one grows to -3.3..1003.3. A
        // negative H swaps the edges.
        const double o = 0.004 * h * H, n = std::min(o, 0.0), p = std::max(o, 0.0), u = std::fabs(o) / 12;
        y[0] = y[0] - n - u, y[1] = y[1] + p - u, y[2] = y[2] - p + u, y[3] = y[3] + n + u;
    }
    {
        const double v = 0.004 * w * V, n = std::min(v, 0.0), p = std::max(v, 0.0), a = std::fabs(v) / 12;
        x[0] = x[0] - n - a, x[1] = x[1] + n + a, x[2] = x[2] - p + a, x[3] = x[3] + p - a;
    }
    {
        const double b = 0.002 * w * TH;
        x[0] += b, x[1] += b, x[2] -= b, x[3] -= b;
    }
    {
        const double c = 0.002 * h * TV;
        y[0] -= c, y[1] += c, y[2] += c, y[3] -= c;
    }
}

void PerspectiveQuad(POINT out[4], int w, int h, const CDevelopParams& p, SIZE* size)
{
    double x[4], y[4];
    ApplyPerspectiveAmounts(x, y, w, h, p.perspectiveHorizontal, p.perspectiveVertical, p.perspectiveTrapezoidH,
                            p.perspectiveTrapezoidV);
    if (p.rotationActive)
        RotateQuadAboutCentre(x, y, p.rotationStraightenAngle);
    long minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i)
    {
        out[i].x = std::lround(x[i]);
        out[i].y = std::lround(y[i]);
        if (i == 0 || out[i].x < minX)
            minX = out[i].x;
        if (i == 0 || out[i].y < minY)
            minY = out[i].y;
        if (i == 0 || out[i].x > maxX)
            maxX = out[i].x;
        if (i == 0 || out[i].y > maxY)
            maxY = out[i].y;
    }
    // Moving the rounded corners by their minimum puts the bounding box at (0,0), so the reported
    // size is that of the box and no corner is negative.
    for (int i = 0; i < 4; ++i)
        out[i].x -= minX, out[i].y -= minY;
    if (size)
        *size = SIZE{LONG(maxX - minX), LONG(maxY - minY)};
}

bool IsGeometryNeeded(const CDevelopParams& p, const CDevelopState& s)
{
    if (s.isRaw && (s.rawDecodeRecord.flipVertical || s.rawDecodeRecord.orientation % 360 != 0))
        return true;
    if (p.rotationActive && (p.rotationRotate90 != 0 || p.rotationStraightenAngle != 0))
        return true;
    return IsPerspectiveEffective(p) || IsLensDistortionEffective(p) || IsCropEffective(p);
}

SIZE CalcDevelopOutputSize(int width, int height, int mode, const CDevelopParams& p, const CDevelopState& s)
{
    SIZE size{width, height};
    if ((mode != DevelopModeStandard && mode != DevelopModeGeometry) || !IsGeometryNeeded(p, s))
        return size;
    const int q = QuarterTurnAngle(p, s, true);
    // The swap must come before perspective and straightening, which work on the turned frame. A
    // turn of 90 or 270 swaps the sides; 180 leaves them.
    if (q % 180 != 0)
        std::swap(size.cx, size.cy);
    if (IsPerspectiveEffective(p))
    {
        POINT quad[4];
        PerspectiveQuad(quad, size.cx, size.cy, p, &size);
    }
    else if (IsStraightenEffective(p))
        IP_RotatedSize(&size, size.cx, size.cy, p.rotationStraightenAngle);
    if (IsCropEffective(p))
    {
        size.cx = LONG((p.cropRight - p.cropLeft) * size.cx + 0.5);
        size.cy = LONG((p.cropBottom - p.cropTop) * size.cy + 0.5);
    }
    return size;
}

void AlignToMosaic(const CDevelopState& s, int width, int height, RECT* rect, RECT* inner)
{
    const RECT asked = *rect;
    if (!s.isRaw)
    {
        *inner = RECT{0, 0, rect->right, rect->bottom};
        return;
    }
    // The margin of up to 3 pixels shrinks near the left and top edges so that the rectangle does
    // not start below 0; inner records how much was really added.
    const LONG leftMargin = std::min<LONG>(3, rect->left), topMargin = std::min<LONG>(3, rect->top);
    rect->left -= leftMargin;
    rect->top -= topMargin;
    rect->right = std::min<LONG>(width, rect->right + 3);
    rect->bottom = std::min<LONG>(height, rect->bottom + 3);
    const int rowPeriod = 2 * std::max(1, s.rawDecodeRecord.mosaicRowFactor);
    const int columnPeriod = 2 * std::max(1, s.rawDecodeRecord.mosaicColumnFactor);
    // Rows are aligned from the lower edge: with height 100, bottom 53 and period 2 the rest is 1,
    // so bottom becomes 54 and 46 rows remain below it.
    const LONG rest = (height - rect->bottom) % rowPeriod;
    if (rest != 0)
        rect->bottom += rest;
    // The left edge moves back to a multiple of the column period. A left of 10 becomes 7 with the
    // margin and 6 after the shift; inner->left is then 4, which leads back to 10.
    const LONG shift = rect->left % columnPeriod;
    rect->left -= shift;
    inner->left = leftMargin + shift;
    inner->top = topMargin;
    inner->right = asked.right - rect->left;
    inner->bottom = asked.bottom - rect->top;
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
        // Without a usable stored document there is nothing to merge into, so the incoming text is
        // taken whole. Otherwise items missing from the incoming document stay as stored.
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
