// What every filter of the engine's table promises, over one table of the
// filters with their settings.
#include "FilterTestSupport.h"

#include "Products/Lumio/batch/settings/BatchChannelMixer.h"
#include "Products/Lumio/batch/settings/BatchColor.h"
#include "Products/Lumio/batch/settings/BatchCrop.h"
#include "Products/Lumio/batch/settings/BatchExposure.h"
#include "Products/Lumio/batch/settings/BatchImageOverlay.h"
#include "Products/Lumio/batch/settings/BatchLCE.h"
#include "Products/Lumio/batch/settings/BatchNoiseRemoval.h"
#include "Products/Lumio/batch/settings/BatchPlusResize.h"
#include "Products/Lumio/batch/settings/BatchPlusRotate.h"
#include "Products/Lumio/batch/settings/BatchTextOverlay.h"
#include "Products/Lumio/batch/settings/BatchVignette.h"

#include <gtest/gtest.h>

#include <memory>

namespace batch_filters_test {

using namespace batchfilters;

namespace
{
// One settings object per operation type, each doing something.
struct OperationSettings
{
    CBatchPlusRotate rotate;
    CBatchCrop crop;
    CBatchPlusResize resize;
    CBatchColor colour;
    CBatchChannelMixer mixer;
    CBatchSepia sepia;
    CBatchExposure exposure;
    CBatchLCE lce;
    CBatchNoiseRemoval noise;
    CBatchSharpness sharpness;
    CBatchVignette vignette;
    CBatchTextOverlay text;
    CBatchImageOverlay watermark;

    // Rotate, resize, sharpness and exposure get explicit values here, and the other members keep
    // what their constructors give them. The resize row lets the size check below see more than an
    // unchanged size: 50 percent of 64 x 48 is 32 x 24.
    OperationSettings()
    {
        rotate.SetOption(CBatchPlusRotate::kCustomAngle);
        rotate.SetAngle(30);
        resize.m_nType = CBatchPlusResize::kPercent;
        resize.m_dPercentWidth = resize.m_dPercentHeight = 50;
        sharpness.SetRadius(2);
        exposure.SetExposure(50);
    }
    // The pointer returned is into this object, so it must not outlive it. A type without a case
    // gives null, which is what the pass-through row with its type of -1 hands to its filter. A
    // new operation therefore needs a case here, or its filter is run without settings.
    CBatchPlusOperation* For(int type)
    {
        switch (type)
        {
        case kBatchRotate: return &rotate;
        case kBatchCrop: return &crop;
        case kBatchResize: return &resize;
        case kBatchColor: return &colour;
        case kBatchChannelMixer: return &mixer;
        case kBatchSepia: return &sepia;
        case kBatchExposure: return &exposure;
        case kBatchLCE: return &lce;
        case kBatchNoiseRemoval: return &noise;
        case kBatchSharpness: return &sharpness;
        case kBatchVignette: return &vignette;
        case kBatchTextOverlay: return &text;
        case kBatchImageOverlay: return &watermark;
        default: return nullptr;
        }
    }
};

// The table with the pass-through filter as one more row.
struct Row
{
    int type; // -1: the pass-through filter
    // Borrowed: the table's unique_ptr or the test's local pass-through filter owns it.
    CBatchBaseFilter* filter;
};
// Skips empty slots, so a gap in the table shows up in the table's own test and does not crash the
// others. The rows hold raw pointers, so the table and the pass-through filter have to live as
// long as the result.
std::vector<Row> Rows(std::vector<std::unique_ptr<CBatchBaseFilter>>& table, CBatchFilterThru& thru)
{
    std::vector<Row> rows;
    for (int type = 0; type < static_cast<int>(table.size()); ++type)
        if (table[type])
            rows.push_back({type, table[type].get()});
    rows.push_back({-1, &thru});
    return rows;
}
} // namespace

TEST(TheFilterTable, holdsAFilterForEveryOperation)
{
    auto table = CreateBatchFilters();
    // Asserted, not just expected, because the loops below index the table up to the operation
    // count.
    ASSERT_EQ(table.size(), static_cast<size_t>(kBatchOperationCount));
    for (int type = 0; type < kBatchOperationCount; ++type)
        EXPECT_NE(table[type], nullptr) << type;
    // Only sharpness and noise removal follow the preview's view.
    for (int type = 0; type < kBatchOperationCount; ++type)
        if (table[type])
        {
            EXPECT_EQ(table[type]->IsViewDependent(), type == kBatchSharpness || type == kBatchNoiseRemoval) << type;
        }
}

TEST(EveryFilter, answersZeroForAnEmptyInputAndLeavesTheOutputAlone)
{
    auto table = CreateBatchFilters();
    CBatchFilterThru thru;
    OperationSettings settings;
    for (const Row& row : Rows(table, thru))
    {
        // Both handles start on the same DIB, so comparing their DIB pointers afterwards tells
        // whether the filter put something else into the output.
        CDIBPtr kept = MakePicture(5, 5, 24);
        CDIBPtr output = kept;
        EXPECT_EQ(Apply(*row.filter, CDIBPtr(), output, settings.For(row.type)), 0) << row.type;
        EXPECT_EQ(output.GetSafeDIB(), kept.GetSafeDIB()) << row.type;
    }
}

TEST(EveryFilter, leavesItsInputAsItWasAndGivesAPictureOfItsOwn)
{
    auto table = CreateBatchFilters();
    CBatchFilterThru thru;
    OperationSettings settings;
    // One input serves every row. A filter that wrote into it would fail the byte comparison in
    // its own row, and in the later rows too, so the first type reported is the one to look at.
    const CDIBPtr input = MakePicture(64, 48, 24);
    const std::vector<BYTE> before = Bytes(input);
    for (const Row& row : Rows(table, thru))
    {
        CDIBPtr output;
        ASSERT_EQ(Apply(*row.filter, input, output, settings.For(row.type)), 1) << row.type;
        ASSERT_FALSE(output.IsNull()) << row.type;
        EXPECT_NE(output.GetSafeDIB(), input.GetSafeDIB()) << row.type;
        // A new DIB object could still point at the input's pixels, so the buffers are compared as
        // well as the objects.
        EXPECT_NE(output->GetBits(), input->GetBits()) << row.type;
        EXPECT_EQ(Bytes(input), before) << row.type;
        // The size the engine tracks is the size made.
        const SIZE mapped = row.filter->MapSize(64, 48, settings.For(row.type));
        // MapSize gets the same settings as the run, so a filter that changes the size has to
        // predict it from the same values it renders with.
        EXPECT_EQ(mapped.cx, output->GetWidth()) << row.type;
        EXPECT_EQ(mapped.cy, output->GetHeight()) << row.type;
    }
}

TEST(EveryFilter, refusesSettingsOfAnotherOperation)
{
    auto table = CreateBatchFilters();
    CBatchChannelMixer foreign;
    CBatchColor alsoForeign;
    for (int type = 0; type < kBatchOperationCount; ++type)
    {
        if (!table[type] || type == kBatchSepia) // sepia reads no settings
            continue;
        // The mixer's settings are foreign to every filter but the mixer's own, which gets colour
        // settings instead. The cast gives both arms of the conditional one type, as pointers to
        // two sibling classes have no common one.
        CBatchPlusOperation* other = type == kBatchChannelMixer ? static_cast<CBatchPlusOperation*>(&alsoForeign)
                                                                : &foreign;
        CDIBPtr output;
        EXPECT_EQ(Apply(*table[type], MakePicture(8, 8, 24), output, other), 0) << type;
        EXPECT_EQ(Apply(*table[type], MakePicture(8, 8, 24), output, nullptr), 0) << type;
        // The same output went through both refused runs, so one check covers the wrong type and
        // the null settings.
        EXPECT_TRUE(output.IsNull()) << type;
    }
}

TEST(EveryFilter, thatTakesTheCallbackStopsWhenItAnswersZero)
{
    auto table = CreateBatchFilters();
    OperationSettings settings;
    // Set here and not in the OperationSettings constructor, so the other tests run noise removal
    // with its default method.
    settings.noise.SetMethod(CBatchNoiseRemoval::kHybrid);
    // The ones that pass the callback on; saturation, mixer and sepia run through.
    const int cancellable[] = {kBatchRotate, kBatchResize, kBatchColor, kBatchExposure, kBatchLCE, kBatchNoiseRemoval,
                               kBatchSharpness, kBatchVignette};
    // The colour row keeps the tab its settings are constructed with, which runs the cast and not
    // the saturation.
    for (int type : cancellable)
    {
        CDIBPtr output;
        EXPECT_EQ(Apply(*table[type], MakePicture(200, 150, 24), output, settings.For(type), {}, nullptr,
                      &CancelAtOnce),
                  0)
            << type;
        EXPECT_TRUE(output.IsNull()) << type;
    }
}

TEST(ThePassThroughFilter, givesACopyThatChangesApartFromItsInput)
{
    CBatchFilterThru thru;
    const CDIBPtr input = MakePicture(9, 7, 24);
    CDIBPtr output;
    ASSERT_EQ(Apply(thru, input, output, nullptr), 1);
    ASSERT_TRUE(SamePixels(input, output));
    // Byte 4 of a 24-bit row is the second channel of pixel 1. Flipping all its bits changes any
    // value, so the pictures must differ unless they share their pixels.
    output->GetScanLine(3)[4] ^= 0xFF;
    EXPECT_FALSE(SamePixels(input, output));
    // Compares with a second picture made from the same arguments, which relies on MakePicture
    // giving the same pixels each time.
    EXPECT_EQ(Bytes(input), Bytes(MakePicture(9, 7, 24)));
    // The base's size is its arguments.
    const SIZE size = thru.MapSize(123, 45, nullptr);
    EXPECT_EQ(size.cx, 123);
    EXPECT_EQ(size.cy, 45);
}

} // namespace batch_filters_test
