// The resize settings (BatchPlusResize.h).
#include "Products/Lumio/batch/settings/BatchPlusResize.h"

#include "ElementText.h"
#include "Products/Lumio/batch/profiles/ValueText.h"

#include <algorithm>
#include <cmath>

namespace
{
// An A4 width of 210 mm is 8.2677 inches, which at 300 dpi makes 2480 pixels.
constexpr double kInchesPerMillimetre = 0.03937008;
constexpr double kInchesPerCentimetre = 0.3937008;

// A computed size as an int: plus 0.5, the fraction dropped. False for a
// value beyond the int range (or not a number), whose conversion would be
// undefined: a hand-edited profile's 1e12 megapixels gives no size.
bool Rounded(double value, int& out)
{
    const double shifted = value + 0.5;
    // Written as a negated range test because comparisons with a NaN are false, so a NaN takes the
    // failing path too.
    if (!(shifted > -2147483648.0 && shifted < 2147483648.0))
        return false;
    out = static_cast<int>(shifted);
    return true;
}

// Plain working pair: ComputeSize calculates in these and fills the caller's SIZE structures at
// the very end.
struct Size
{
    int width = 0;
    int height = 0;
};

// The source w0 x h0 fitted to the target wt x ht by the mode; the computed
// side rounded. False when the mode is none of the four or the side cannot
// be an int.
bool FitSize(int w0, int h0, int mode, int wt, int ht, Size& out)
{
    // The cast comes before the division, or 4000 / 3000 would give 1 instead of 1.333. The caller
    // has checked that the source sides are above zero.
    const double sourceRatio = static_cast<double>(w0) / h0;
    const double targetRatio = static_cast<double>(wt) / ht;
    // Takes the target height and scales the width along: 4000 x 3000 at height 600 becomes 800 x
    // 600.
    const auto byHeight = [&] {
        out.height = ht;
        return Rounded(static_cast<double>(ht) / h0 * w0, out.width);
    };
    // The same from the width: 4000 x 3000 at width 1000 becomes 1000 x 750.
    const auto byWidth = [&] {
        out.width = wt;
        return Rounded(static_cast<double>(wt) / w0 * h0, out.height);
    };
    switch (mode)
    {
    case CBatchPlusResize::kFitWidth:
        return byWidth();
    case CBatchPlusResize::kFitHeight:
        return byHeight();
    case CBatchPlusResize::kFitWidthAndHeight:
        // The result stays inside the target. For 4000 x 3000 in 1000 x 500 the target is the
        // wider shape (2 against 1.333), so the height limits: 667 x 500.
        return targetRatio > sourceRatio ? byHeight() : byWidth();
    case CBatchPlusResize::kFitWidthOrHeight:
        // The reverse choice: the result covers the target. The same 4000 x 3000 and 1000 x 500
        // give 1000 x 750, which meets the width and exceeds the height.
        return targetRatio <= sourceRatio ? byHeight() : byWidth();
    default:
        return false;
    }
}
} // namespace

// One list serves the words of every setting here: type, unit, fit, resampling, reduce or enlarge,
// and aspect. Their numbers must all differ, or GetWordOfNumber could not tell two settings' words
// apart.
CBatchPlusResize::CBatchPlusResize()
{
    SetDefaults();
    const struct
    {
        const WCHAR* word;
        int number;
    } words[] = {
        {u"megapixels", kMegaPixels},
        {u"percent", kPercent},
        {u"pixel dimensions", kPixelDimensions},
        {u"print dimensions", kPrintDimensions},
        {u"inches", kInches},
        {u"mm", kMillimetres},
        {u"cm", kCentimetres},
        {u"width", kFitWidth},
        {u"height", kFitHeight},
        {u"width and height", kFitWidthAndHeight},
        {u"width or height", kFitWidthOrHeight},
        {u"box", kBox},
        {u"triangle", kTriangle},
        {u"bicubic", kBicubic},
        {u"bell", kBell},
        {u"b-spline", kBSpline},
        {u"lanczos", kLanczos},
        {u"mitchell", kMitchell},
        {u"zarozave", kZarozave},
        {u"reduce", kReduce},
        {u"enlarge", kEnlarge},
        {u"reduce or enlarge", kReduceOrEnlarge},
        {u"original", kAspectOriginal},
        {u"add bars", kAddBars},
        {u"stretch", kStretch},
    };
    for (const auto& w : words)
        AddWord(w.word, w.number);
}

// The base starts out empty; Copy brings the word list over from the other object along with the
// values, so it is not built again here.
CBatchPlusResize::CBatchPlusResize(const CBatchPlusResize& other) : CBatchPlusOperation() { Copy(&other); }

CBatchPlusResize& CBatchPlusResize::operator=(const CBatchPlusResize& other)
{
    // Needed, because the base Copy clears its object before reading the source: assigning an
    // object to itself would lose its words.
    if (this != &other)
        Copy(&other);
    return *this;
}

// The base part copies the switch, the debug text and the lists; the resize values follow one by
// one. A new field must be added here, or copies, assignments and clones would lose it.
void CBatchPlusResize::Copy(const CBatchPlusResize* source)
{
    if (!source)
        return;
    CBatchPlusOperation::Copy(source);
    m_nType = source->m_nType;
    m_dMegaPixels = source->m_dMegaPixels;
    m_nPixelWidth = source->m_nPixelWidth;
    m_nPixelHeight = source->m_nPixelHeight;
    m_dPercentWidth = source->m_dPercentWidth;
    m_dPercentHeight = source->m_dPercentHeight;
    m_dPrintWidth = source->m_dPrintWidth;
    m_dPrintHeight = source->m_dPrintHeight;
    m_nDpi = source->m_nDpi;
    m_nUnit = source->m_nUnit;
    m_nFit = source->m_nFit;
    m_nReduceEnlarge = source->m_nReduceEnlarge;
    m_nAspect = source->m_nAspect;
    m_nResampling = source->m_nResampling;
    std::copy(std::begin(source->m_barColor), std::end(source->m_barColor), m_barColor);
}

// The constructor's word list is cleared and refilled from this object by Copy, so the words are
// not doubled. The caller owns the result.
std::unique_ptr<CBatchPlusResize> CBatchPlusResize::Clone() const
{
    auto copy = std::make_unique<CBatchPlusResize>();
    copy->Copy(this);
    return copy;
}

// Resets the resize values alone: the activation switch, the words and the debug text are left as
// they are.
void CBatchPlusResize::SetDefaults()
{
    m_nType = kDefaultType;
    m_dMegaPixels = kDefaultMegaPixels;
    m_nPixelWidth = kDefaultPixelWidth;
    m_nPixelHeight = kDefaultPixelHeight;
    m_dPercentWidth = kDefaultPercent;
    m_dPercentHeight = kDefaultPercent;
    m_dPrintWidth = kDefaultPrintWidth;
    m_dPrintHeight = kDefaultPrintHeight;
    m_nDpi = kDefaultDpi;
    m_nUnit = kDefaultUnit;
    m_nFit = kDefaultFit;
    m_nReduceEnlarge = kDefaultReduceEnlarge;
    m_nAspect = kDefaultAspect;
    m_nResampling = kDefaultResampling;
    // The same value in red, green and blue, so the default bar is a shade of grey.
    std::fill(std::begin(m_barColor), std::end(m_barColor), kDefaultBar);
}

// The three bytes are held as red, green, blue; SetBarColor fills them in the same order.
COLORREF CBatchPlusResize::GetBarColor() const { return RGB(m_barColor[0], m_barColor[1], m_barColor[2]); }

void CBatchPlusResize::SetBarColor(COLORREF color)
{
    m_barColor[0] = GetRValue(color);
    m_barColor[1] = GetGValue(color);
    m_barColor[2] = GetBValue(color);
}

// An unknown word stores the fallback and returns false. The lookup covers the whole list, so a
// word of another setting counts as known; ComputeSize's default cases then return 0 for a number
// they do not handle.
bool CBatchPlusResize::SetWordField(const CString& word, int& field, int fallback)
{
    const int number = GetNumberOfWord(word);
    field = number > 0 ? number : fallback;
    return number > 0;
}

// Works out two sizes for a source picture: output is the finished frame, image is the picture
// inside it, and the two differ when bars are added. Returns 1 on success. On 0 neither structure
// has been written. Either pointer may be null when that size is not wanted.
int CBatchPlusResize::ComputeSize(int width, int height, SIZE* output, SIZE* image) const
{
    // Both sides are divided by further down.
    if (width <= 0 || height <= 0)
        return 0;
    // Starting from the source size means that a resize ruled out by the reduce or enlarge choice
    // still succeeds, with the size unchanged.
    Size out{width, height};
    Size img = out;
    switch (m_nType)
    {
    case kMegaPixels:
    {
        const double pixels = m_dMegaPixels * 1000000.0;
        // From width x height = pixels and width / height = ratio, the height is the root of
        // pixels / ratio. For 4000 x 3000 and 3 megapixels that is the root of 2250000, so 1500,
        // and the width is 2000.
        const double h = std::sqrt(pixels / (static_cast<double>(width) / height));
        Size target;
        // Zero megapixels makes 0 / 0 and a negative number the root of a negative: both are NaN,
        // and Rounded turns them away.
        if (!Rounded(pixels / h, target.width) || !Rounded(h, target.height))
            return 0;
        switch (m_nReduceEnlarge)
        {
        case kReduce:
            // A target larger than the source is not an error here: out keeps the source size.
            if (target.width <= width && target.height <= height)
                out = target;
            break;
        case kEnlarge:
            if (target.width >= width && target.height >= height)
                out = target;
            break;
        case kReduceOrEnlarge:
            out = target;
            break;
        default:
            return 0;
        }
        // The source's proportions are kept, so there is nothing to fill with bars and the aspect
        // setting is not consulted.
        img = out;
        break;
    }
    case kPercent:
    {
        // Each side has its own percentage: 50 and 25 turn 4000 x 3000 into 2000 x 750. The fit
        // and reduce or enlarge settings play no part in this type.
        if (!Rounded(m_dPercentWidth / 100.0 * width, out.width) ||
            !Rounded(m_dPercentHeight / 100.0 * height, out.height))
            return 0;
        img = out;
        // With bars the picture keeps its proportions by using the smaller percentage for both
        // sides. For 50 and 25 it is 1000 x 750 inside the frame of 2000 x 750.
        if (m_nAspect == kAddBars)
        {
            const double m = std::min(m_dPercentWidth, m_dPercentHeight);
            if (!Rounded(m / 100.0 * width, img.width) || !Rounded(m / 100.0 * height, img.height))
                return 0;
        }
        break;
    }
    case kPixelDimensions:
    case kPrintDimensions:
    {
        // The pixel values are the starting point; for print dimensions both are overwritten
        // below, so the two types share the remaining steps.
        Size target{m_nPixelWidth, m_nPixelHeight};
        if (m_nType == kPrintDimensions)
        {
            double toInches = 0.0;
            switch (m_nUnit)
            {
            case kInches:
                toInches = 1.0;
                break;
            case kMillimetres:
                toInches = kInchesPerMillimetre;
                break;
            case kCentimetres:
                toInches = kInchesPerCentimetre;
                break;
            default:
                return 0;
            }
            // Length times inches per unit times dots per inch: 10 cm at 300 dpi is 3.937008
            // inches, so 1181 pixels.
            if (!Rounded(m_dPrintWidth * toInches * m_nDpi, target.width) ||
                !Rounded(m_dPrintHeight * toInches * m_nDpi, target.height))
                return 0;
        }
        switch (m_nReduceEnlarge)
        {
        case kReduce:
            // Each side is limited by itself, which can change the target's shape: 5000 x 2000 for
            // a source of 4000 x 3000 becomes 4000 x 2000. The fit below then works with that.
            target = {std::min(target.width, width), std::min(target.height, height)};
            break;
        case kEnlarge:
            target = {std::max(target.width, width), std::max(target.height, height)};
            break;
        case kReduceOrEnlarge:
            break;
        default:
            return 0;
        }
        switch (m_nAspect)
        {
        case kAspectOriginal:
            // The picture keeps its shape and the frame shrinks to it: a target of 1000 x 500
            // fitted by width and height gives 667 x 500 for both sizes.
            if (!FitSize(width, height, m_nFit, target.width, target.height, img))
                return 0;
            out = img;
            break;
        case kAddBars:
            if (!FitSize(width, height, m_nFit, target.width, target.height, img))
                return 0;
            // Bars can appear only when fitting width and height: the frame is then the full
            // target around the smaller picture. In the other modes the frame equals the picture,
            // since FitSize sets the fixed side to the target's own.
            switch (m_nFit)
            {
            case kFitWidthAndHeight:
                out = target;
                break;
            case kFitWidthOrHeight:
                out = img;
                break;
            case kFitWidth:
                out = {target.width, img.height};
                break;
            case kFitHeight:
                out = {img.width, target.height};
                break;
            default:
                return 0;
            }
            break;
        case kStretch:
            // Fitting one side changes that side alone: 4000 x 3000 to width 1000 gives 1000 x
            // 3000. Fitting width or height goes through FitSize instead and keeps the
            // proportions.
            switch (m_nFit)
            {
            case kFitWidthAndHeight:
                out = target;
                break;
            case kFitWidthOrHeight:
                if (!FitSize(width, height, kFitWidthOrHeight, target.width, target.height, out))
                    return 0;
                break;
            case kFitWidth:
                out = {target.width, height};
                break;
            case kFitHeight:
                out = {width, target.height};
                break;
            default:
                return 0;
            }
            // A stretched picture fills its frame, so both sizes are the same.
            img = out;
            break;
        default:
            return 0;
        }
        break;
    }
    default:
        return 0;
    }
    // Rounding can reach zero: 0.01 percent of 3000 is 0.3, which becomes 0. Zero or negative
    // targets from the settings are caught here as well.
    if (out.width <= 0 || out.height <= 0 || img.width <= 0 || img.height <= 0)
        return 0;
    // Results are stored after the last check, so a failed call leaves the caller's structures as
    // they were.
    if (output)
        *output = SIZE{out.width, out.height};
    if (image)
        *image = SIZE{img.width, img.height};
    return 1;
}

// The choices are attributes of the element itself, written as words; the measures go into child
// elements. Those of every type are written, whichever is active, so switching the type later
// finds the earlier values.
CString CBatchPlusResize::GetXMLString(int indent) const
{
    const int inner = indent + 4;
    return ElementLine(indent, u"Resize",
                       {{u"activated", BoolToText(m_bActivated)},
                        {u"type", GetWordOfNumber(m_nType)},
                        {u"resampling", GetWordOfNumber(m_nResampling)},
                        {u"reduce-enlarge", GetWordOfNumber(m_nReduceEnlarge)},
                        {u"aspect-handling", GetWordOfNumber(m_nAspect)},
                        {u"fit", GetWordOfNumber(m_nFit)}},
                       kOpenEnd) +
           ElementLine(inner, u"BarColor",
                       {{u"red", IntToText(m_barColor[0])},
                        {u"green", IntToText(m_barColor[1])},
                        {u"blue", IntToText(m_barColor[2])}},
                       kEmptyEnd) +
           ElementLine(inner, u"MegaPixels", {{u"megapixels", DoubleToText(m_dMegaPixels)}}, kEmptyEnd) +
           ElementLine(inner, u"Percent",
                       {{u"width", DoubleToText(m_dPercentWidth)}, {u"height", DoubleToText(m_dPercentHeight)}},
                       kEmptyEnd) +
           ElementLine(inner, u"PixelDimensions",
                       {{u"width", IntToText(m_nPixelWidth)}, {u"height", IntToText(m_nPixelHeight)}}, kEmptyEnd) +
           ElementLine(inner, u"PrintDimensions",
                       {{u"width", DoubleToText(m_dPrintWidth)},
                        {u"height", DoubleToText(m_dPrintHeight)},
                        {u"unit", GetWordOfNumber(m_nUnit)},
                        {u"dpi", IntToText(m_nDpi)}},
                       kEmptyEnd) +
           ClosingLine(indent, u"Resize");
}

// Shows the same settings as GetXMLString, with the choices as words, so the debug output can be
// compared with a profile.
void CBatchPlusResize::Dump() const
{
    DebugLine(CString(u"[CBatchPlusResize] ") + kDumpRule);
    DebugLine(u"Batch PlusResize :");
    DebugValue(u"    activated                  = ", BoolToText(m_bActivated));
    DebugValue(u"    resize type                = ", GetWordOfNumber(m_nType));
    DebugValue(u"    megapixels                 = ", DoubleToText(m_dMegaPixels));
    DebugValue(u"    pixel width                = ", IntToText(m_nPixelWidth));
    DebugValue(u"    pixel height               = ", IntToText(m_nPixelHeight));
    DebugValue(u"    percentage width           = ", DoubleToText(m_dPercentWidth));
    DebugValue(u"    percentage height          = ", DoubleToText(m_dPercentHeight));
    DebugValue(u"    print width                = ", DoubleToText(m_dPrintWidth));
    DebugValue(u"    print height               = ", DoubleToText(m_dPrintHeight));
    DebugValue(u"    print dpi                  = ", IntToText(m_nDpi));
    DebugValue(u"    print unit                 = ", GetWordOfNumber(m_nUnit));
    DebugValue(u"    fit within option          = ", GetWordOfNumber(m_nFit));
    DebugValue(u"    reduce/enlarge             = ", GetWordOfNumber(m_nReduceEnlarge));
    DebugValue(u"    aspect ratio handling      = ", GetWordOfNumber(m_nAspect));
    DebugValue(u"    resampling method          = ", GetWordOfNumber(m_nResampling));
    // The three channels share one line, as red, green, blue.
    DebugValue(u"    bar color                  = ", IntToText(m_barColor[0]) + u"," + IntToText(m_barColor[1]) +
                                                         u"," + IntToText(m_barColor[2]));
}
