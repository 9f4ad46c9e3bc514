// The crop settings (BatchCrop.h).
#include "Products/Lumio/batch/settings/BatchCrop.h"

#include "ElementText.h"
#include "Products/Lumio/batch/profiles/ValueText.h"

#include <cstdint>
#include <utility>

// Keeps a crop proportion with its orientation and works out from them the centred rectangle to
// cut from a picture. This table feeds both the word list and GetProportion, which hands the two
// terms to ComputeCropRect. The terms are whole numbers, so 2.5 by 3.5 is held as 25 by 35. The
// row with width 0 must stay last, because the search for a named proportion stops there.
const CBatchCrop::Proportion CBatchCrop::s_cropProportions[13] = {
    {1, u"1x1", 1, 1},
    {2, u"2x3", 2, 3},
    {3, u"3x5", 3, 5},
    {4, u"4x3", 4, 3},
    {5, u"4x5", 4, 5},
    {6, u"4x6", 4, 6},
    {7, u"5x7", 5, 7},
    {8, u"8x10", 8, 10},
    {9, u"wallet(2.5x3.5)", 25, 35},
    {10, u"ntsc", 4, 3},
    {11, u"pal", 5, 4},
    {12, u"widescreen 16:9", 16, 9},
    {kProportionCustom, u"custom", 0, 0}, // the end mark
};

namespace
{
// n / d (d above 0) to the nearest whole number, halves away from zero.
int64_t RoundedQuotient(int64_t n, int64_t d)
{
    // Adds half the divisor before dividing, with everything doubled to stay in whole numbers: 5 /
    // 2 gives (10 + 2) / 4 = 3. A negative n is rounded as its positive value and negated, so -5 /
    // 2 gives -3.
    return n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
}
} // namespace

CBatchCrop::CBatchCrop()
{
    // The last row is included, so "custom" is a known word too.
    for (const Proportion& p : s_cropProportions)
        AddWord(p.word, p.number);
    AddWord(u"automatic", kAutomatic);
    AddWord(u"landscape", kLandscape);
    AddWord(u"portrait", kPortrait);
    AddWord(u"undefined", kOrientationUndefined);
}

CBatchCrop::CBatchCrop(const CBatchCrop& other) : CBatchPlusOperation() { Copy(&other); }

CBatchCrop& CBatchCrop::operator=(const CBatchCrop& other)
{
    if (this != &other)
        Copy(&other);
    return *this;
}

void CBatchCrop::Copy(const CBatchCrop* source)
{
    // A null source leaves this object unchanged.
    if (!source)
        return;
    CBatchPlusOperation::Copy(source);
    m_nProportion = source->m_nProportion;
    m_nOrientation = source->m_nOrientation;
    m_nCustomNum = source->m_nCustomNum;
    m_nCustomDen = source->m_nCustomDen;
}

std::unique_ptr<CBatchCrop> CBatchCrop::Clone() const
{
    auto copy = std::make_unique<CBatchCrop>();
    copy->Copy(this);
    return copy;
}

void CBatchCrop::SetDefaults()
{
    m_nProportion = kDefaultProportion;
    m_nOrientation = kDefaultOrientation;
    m_nCustomNum = kDefaultCustomTerm;
    m_nCustomDen = kDefaultCustomTerm;
}

bool CBatchCrop::SetProportionWord(const CString& word)
{
    const int number = GetNumberOfWord(word);
    // An unknown word still changes the field, to the default, and returns false.
    m_nProportion = number >= 0 ? number : kDefaultProportion;
    return number >= 0;
}

bool CBatchCrop::SetOrientationWord(const CString& word)
{
    const int number = GetNumberOfWord(word);
    m_nOrientation = number >= 0 ? number : kDefaultOrientation;
    return number >= 0;
}

// Returns the orientation, not the proportion, and hands the two terms out through the pointers,
// which must not be null. For a proportion number without a row it returns 0 and leaves both
// outputs untouched.
int CBatchCrop::GetProportion(int* width, int* height) const
{
    // Tested before the table, whose custom row holds only zeros. The custom terms go out
    // unchecked; ComputeCropRect rejects those not above 0.
    if (m_nProportion == kProportionCustom)
    {
        *width = m_nCustomNum;
        *height = m_nCustomDen;
        return m_nOrientation;
    }
    for (const Proportion& p : s_cropProportions)
    {
        if (p.width == 0)
            break;
        if (p.number == m_nProportion)
        {
            *width = p.width;
            *height = p.height;
            return m_nOrientation;
        }
    }
    return 0;
}

// Finds the largest centred rectangle of the chosen proportion. Returns 1 when the rectangle is
// set, or 0 with it untouched.
int CBatchCrop::ComputeCropRect(int width, int height, RECT* rect) const
{
    int a = 0;
    int b = 0;
    switch (GetProportion(&a, &b))
    {
    // Turns the proportion the way the picture lies: for 3000 by 2000 and the proportion 2x3, the
    // picture is not upright but the proportion is, so the terms become 3 and 2.
    case kAutomatic:
        // A square picture and a square proportion both count as upright.
        if ((width <= height) != (a <= b))
            std::swap(a, b);
        break;
    case kLandscape:
        if (a < b)
            std::swap(a, b);
        break;
    case kPortrait:
        if (a > b)
            std::swap(a, b);
        break;
    default:
        return 0;
    }
    // Must come before the divisions below, since a and b are the divisors.
    if (a <= 0 || b <= 0 || !rect)
        return 0;
    // 64-bit values keep the products of picture sides and terms from overflowing an int.
    const int64_t w = width;
    const int64_t h = height;
    // Compares a / b with w / h by cross-multiplying, which avoids fractions. For 1000 by 800 and
    // 16:9, 12800 is above 9000, so the height is cut: 9000 / 16 rounds to 563, top is 238 / 2 =
    // 119 and bottom 682. The odd spare row falls above the crop.
    if (h * a > w * b)
    {
        // Wider than the picture: the full width.
        const int64_t cut = RoundedQuotient(w * b, a);
        rect->left = 0;
        rect->right = width;
        rect->top = static_cast<LONG>((h - cut + 1) / 2);
        rect->bottom = static_cast<LONG>(rect->top + cut);
    }
    else
    {
        // The full height is kept here: 1000 by 800 at 1x1 gives a cut of 800, left 100 and right
        // 900.
        const int64_t cut = RoundedQuotient(h * a, b);
        rect->top = 0;
        rect->bottom = height;
        rect->left = static_cast<LONG>((w - cut + 1) / 2);
        rect->right = static_cast<LONG>(rect->left + cut);
    }
    return 1;
}

CString CBatchCrop::GetXMLString(int indent) const
{
    // The custom terms are written even when a named proportion is chosen, so they survive a save.
    return ElementLine(indent, u"Crop", {{u"Activated", BoolToText(m_bActivated)}}, kOpenEnd) +
           ElementLine(indent + 4, u"ConstrainCroppingProportion",
                       {{u"Proportion", GetWordOfNumber(m_nProportion)},
                        {u"Orientation", GetWordOfNumber(m_nOrientation)}},
                       kOpenEnd) +
           ElementLine(indent + 8, u"CustomProportion",
                       {{u"Num", IntToText(m_nCustomNum)}, {u"Den", IntToText(m_nCustomDen)}}, kEmptyEnd) +
           ClosingLine(indent + 4, u"ConstrainCroppingProportion") + ClosingLine(indent, u"Crop");
}

void CBatchCrop::Dump() const
{
    DebugLine(CString(u"[CBatchCrop 91] ") + kDumpRule);
    DebugLine(u"Batch Crop :");
    DebugValue(u"    proportion                 = ", GetWordOfNumber(m_nProportion));
    DebugValue(u"    orientation                = ", GetWordOfNumber(m_nOrientation));
    DebugValue(u"    custom proportion num      = ", IntToText(m_nCustomNum));
    DebugValue(u"    custom proportion den      = ", IntToText(m_nCustomDen));
    DebugValue(u"    debug info                 = ", m_strDebugInfo);
}
