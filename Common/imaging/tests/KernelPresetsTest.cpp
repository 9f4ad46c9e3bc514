// The built-in convolution kernels and a kernel record as text and back.
#include "Common/imaging/ColourFilters.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/GaussianBlur.h"
#include "Common/imaging/ImageFilter.h"
#include "Common/imaging/Median.h"
#include "Common/imaging/PyramidNoiseRemoval.h"
#include "Common/imaging/UnsharpMask.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace kernelpresetstest
{
std::u16string Name(const ConvolutionKernel& k)
{
    return std::u16string(k.name);
}

// Copies the first size × size entries in row order, so for an odd size the middle weight sits at
// half the count: a 5x5 kernel gives 25 entries with its centre at index 12. Entries behind them
// are not part of the kernel and are checked separately where that matters.
std::vector<int> Weights(const ConvolutionKernel& k)
{
    return std::vector<int>(k.kernel, k.kernel + k.size * k.size);
}

// Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value. A
// failed fill is reported with the index, and the caller still goes on with the record.
ConvolutionKernel Preset(int index)
{
    ConvolutionKernel k;
    EXPECT_EQ(IP_SetKernelPreset(&k, index), 1) << index;
    return k;
}

TEST(TheKernelPresets, holdTheBuiltInKernelsAsTheyStand)
{
    struct Case
    {
        int index;
        const char16_t* name;
        int size, divisor, bias, sum;
        // Together with the sum this catches most slips in a weight table without listing every
        // weight here.
        int centre; // the middle weight
    } cases[] = {
        {0, u"Blur 3X3", 3, 1, 0, 9, 1},
        {1, u"Blur 5x5", 5, 1, 0, 25, 1},
        {2, u"Blur 7x7", 7, 1, 0, 49, 1},
        {3, u"Edge Detect 3x3", 3, 1, 0, 0, 8},
        {8, u"Sobel North 3x3", 3, 1, 0, 0, 0},
        {17, u"Laplacian 5x5", 5, 1, 0, 0, 24},
        {21, u"High Pass 5X5", 5, 1, 0, -7, 13},
        {23, u"Gauss 5x5", 5, 1, 0, 577, 127},
        {24, u"Gauss 7x7", 7, 1, 0, 140, 16},
        {26, u"Outline Shift 7x7", 7, 1, 0, 7, -13}, // its fourth row reads 1 0 0 0 0 0 1
        {28, u"OutlineTrace 5x5", 5, 1, 0, 2, 10},   // its third row reads 1 -3 10 1 -3
        {30, u"Emboss 3x3", 3, 1, 128, 0, 0},
        {31, u"Tint 3x3", 3, 30, 0, 9, 1},            // nine ones over thirty
        {32, u"Relief 3x3", 3, 1, 0, -2, 0},          // -1 in two corners, nothing positive
    };
    for (const Case& c : cases)
    {
        const ConvolutionKernel k = Preset(c.index);
        const std::vector<int> w = Weights(k);
        EXPECT_EQ(Name(k), c.name) << c.index;
        EXPECT_EQ(k.size, c.size) << c.index;
        EXPECT_EQ(k.divisor, c.divisor) << c.index;
        EXPECT_EQ(k.offset, c.bias) << c.index;
        EXPECT_EQ(k.preset, c.index);
        // The plain sum of the weights, not divided: Tint adds up to 9 although its divisor is 30.
        EXPECT_EQ(std::accumulate(w.begin(), w.end(), 0), c.sum) << c.index;
        EXPECT_EQ(w[w.size() / 2], c.centre) << c.index;
        // The weight array has room for the largest size, 7 × 7 = 49. A 3x3 preset must therefore
        // leave entries 9 to 48 at zero.
        for (int i = c.size * c.size; i < 49; ++i)
            ASSERT_EQ(k.kernel[i], 0) << c.index << ": weights past size × size are cleared";
    }
    // A sum and a centre do not show the order of the weights, so this row is compared whole. In a
    // 5x5 kernel the third row starts at index 2 × 5 = 10.
    const std::vector<int> trace = Weights(Preset(28));
    EXPECT_EQ((std::vector<int>(trace.begin() + 10, trace.begin() + 15)), (std::vector<int>{1, -3, 10, 1, -3}));
    EXPECT_EQ(Weights(Preset(32)), (std::vector<int>{-1, 0, 0, 0, 0, 0, 0, 0, -1}));
    // Every preset has its own name, and no index past the table fills a record.
    std::vector<std::u16string> names;
    for (int i = 0; i < kKernelPresetCount; ++i)
        names.push_back(Name(Preset(i)));
    // std::unique drops only neighbouring duplicates, so equal names have to be brought together
    // by sorting first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}

TEST(TheKernelPresets, takeTheirNamesFromTheLanguageLibrary)
{
    HINSTANCE texts = win::LoadResourceModule(LUMIO_MAIN_RESOURCES);
    ASSERT_NE(texts, nullptr);
    const HINSTANCE previous = AfxGetResourceHandle();
    ConvolutionKernel builtIn[kKernelPresetCount];
    // Filled before the resource handle is switched, so these names do not come from the library
    // loaded above. They are the reference for both comparisons below.
    for (int i = 0; i < kKernelPresetCount; ++i)
        builtIn[i] = Preset(i);
    AfxSetResourceHandle(texts);
    // The English library names each preset as it is built in; the preset's text
    // number is the one the library holds it under.
    const int textOf[] = {8102, 8103, 8101, 8104, 8105, 8106, 8107, 8108, 8109, 8110, 8111,
                          8112, 8113, 8114, 8115, 8116, 8117, 8118, 8119, 8121, 8122, 8123,
                          8120, 8124, 8125, 8126, 8127, 8128, 8129, 8130, 8131, 8132, 8133};
    for (int i = 0; i < kKernelPresetCount; ++i)
    {
        WCHAR text[260] = {};
        // LoadStringW returns the number of characters copied and 0 when the text does not exist,
        // so a gap in the table stops the test here.
        ASSERT_GT(LoadStringW(texts, static_cast<UINT>(textOf[i]), text, 260), 0) << textOf[i];
        EXPECT_EQ(std::u16string(text), Name(builtIn[i])) << i;
        // The preset is filled a second time, now with the library's handle in place, and must
        // carry the library's text.
        EXPECT_EQ(Name(Preset(i)), std::u16string(text)) << i;
    }
    // The resource handle is shared state that outlives this test, so the earlier one is put back
    // for whatever runs next.
    AfxSetResourceHandle(previous);
}

TEST(TheFilterNames, comeFromTheLanguageLibraryForEveryFilterAWorkerCanMake)
{
    HINSTANCE texts = win::LoadResourceModule(LUMIO_MAIN_RESOURCES);
    ASSERT_NE(texts, nullptr);
    const HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(texts);
    struct Case
    {
        std::unique_ptr<CImageFilter> filter;
        const char16_t* name;
    };
    Case cases[5] = {{std::make_unique<CGaussianBlur>(), u"Gaussian Blur"},
                     {std::make_unique<CMedian>(), u"Median"},
                     {std::make_unique<CPyramidNoiseRemoval>(), u"Pyramid Noise Removal"},
                     {std::make_unique<CChannelMixer>(), u"Channel Mixer"},
                     {std::make_unique<CUnsharpMask>(), u"Filter"}}; // the base's number
    // Taken by reference because a Case owns its filter through a unique_ptr and cannot be copied.
    for (const Case& c : cases)
        EXPECT_EQ(c.filter->GetName(), std::u16string(c.name));
    // Every filter the workers know by type code has a name of its own or the base's.
    int named = 0;
    // Not every code in this range has to stand for a filter: a null result skips the body, and a
    // filter that is made is owned and freed here.
    for (int code = 1; code < 200; ++code)
        if (std::unique_ptr<CImageFilter> filter{CImageFilter::CreateFromTypeCode(code)})
        {
            EXPECT_FALSE(filter->GetName().empty()) << "type code " << code << ", text " << filter->GetNameID();
            ++named;
        }
    // Keeps the loop from passing without having checked anything, as it would if no code made a
    // filter.
    EXPECT_GT(named, 20);
    AfxSetResourceHandle(previous);
}

TEST(AKernelText, roundTripsEveryPresetAndKeepsTheIndex)
{
    const ConvolutionKernel sobel = Preset(8);
    WCHAR text[1024] = {};
    ASSERT_EQ(IP_KernelToText(sobel, text, 1024), 1);
    // The order is name, size, the size × size weights row by row, divisor, bias. Here 3 is the
    // size, nine weights follow from -1 to 1, and the last two numbers are divisor 1 and bias 0.
    EXPECT_EQ(std::u16string(text), u"Sobel North 3x3,3,-1,-2,-1,0,0,0,1,2,1,1,0");
    for (int i = 0; i < kKernelPresetCount; ++i)
    {
        const ConvolutionKernel k = Preset(i);
        ASSERT_EQ(IP_KernelToText(k, text, 1024), 1) << i;
        // The target starts as a different preset, so a field that the text fails to overwrite
        // shows up. The remainder lets the last preset borrow the first.
        ConvolutionKernel back = Preset((i + 1) % kKernelPresetCount);
        const int index = back.preset;
        ASSERT_EQ(IP_TextToKernel(text, &back), 1) << i;
        EXPECT_EQ(Name(back), Name(k)) << i;
        EXPECT_EQ(back.size, k.size) << i;
        EXPECT_EQ(Weights(back), Weights(k)) << i;
        EXPECT_EQ(back.divisor, k.divisor) << i;
        EXPECT_EQ(back.offset, k.offset) << i;
        EXPECT_EQ(back.preset, index) << i << ": the index field is left as it was";
    }
    // A buffer too small for the text is refused.
    EXPECT_EQ(IP_KernelToText(sobel, text, 10), 0);
}

TEST(AKernelText, refusesWhatTheRecordCannotHold)
{
    struct Case
    {
        const char16_t* text;
        const char* why;
    } refused[] = {
        {u"Big,8,1,1,1", "a size above 7"},
        {u"None,0,1,0", "a size of 0"},
        {u"Less,-3,1,0", "a negative size"},
        {u"Short,3,1,1,1,1,1,1,1,1", "divisor and bias missing"},
        {u"Shorter,3,1,1,1,1,1,1,1,1,1,1", "the bias missing"},
        {u"Words,3,1,1,one,1,1,1,1,1,1,1,0", "a weight that is no number"},
        {u"Empty,3,1,1,,1,1,1,1,1,1,1,0", "an empty weight"},
        {u"Size?,three,1", "a size that is no number"},
        {u"just a name", "nothing but the name"},
    };
    for (const Case& c : refused)
    {
        // A fresh, fully filled record for each text, so that a refusal which had already written
        // part of it would be seen in the name, size or weights.
        ConvolutionKernel k = Preset(23);
        EXPECT_EQ(IP_TextToKernel(reinterpret_cast<const WCHAR*>(c.text), &k), 0) << c.why;
        EXPECT_EQ(Name(k), u"Gauss 5x5") << c.why;
        EXPECT_EQ(k.size, 5) << c.why;
        EXPECT_EQ(Weights(k), Weights(Preset(23))) << c.why;
    }
    // A name longer than the record's 259 characters is cut there.
    std::u16string longName(300, u'n');
    // After the name come size 1, the single weight 7, divisor 2 and bias -4. Reading them
    // correctly shows that the 41 surplus characters of the name are skipped up to the comma.
    std::u16string text = longName + u",1,7,2,-4";
    ConvolutionKernel k = Preset(0);
    ASSERT_EQ(IP_TextToKernel(reinterpret_cast<const WCHAR*>(text.c_str()), &k), 1);
    EXPECT_EQ(Name(k), std::u16string(259, u'n'));
    EXPECT_EQ(k.size, 1);
    EXPECT_EQ(Weights(k), std::vector<int>{7});
    EXPECT_EQ(k.divisor, 2);
    EXPECT_EQ(k.offset, -4);
    // Preset 0 is a 3x3 kernel and the text supplies one weight, so entry 1 is where an old weight
    // would remain.
    EXPECT_EQ(k.kernel[1], 0) << "the old weights are cleared";
}

} // namespace kernelpresetstest
