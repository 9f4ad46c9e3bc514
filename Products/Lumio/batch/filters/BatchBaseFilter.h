// The batch filters: one object per operation type, which the batch engine
// calls in the order of the user's operation list, each one's output being
// the next one's input, and which the wizard's preview calls on a reduced
// copy of the picture. A filter reads its operation's settings, never
// changes its input and writes a new picture to the caller's handle.
//
//     std::vector<std::unique_ptr<CBatchBaseFilter>> filters = CreateBatchFilters();
//     CBatchBaseFilter* resize = filters[kBatchResize].get();
//     CDIBPtr out;
//     if (resize->Process(picture, out, /*scaleNumerator=*/100, /*scaleDenominator=*/100, /*region=*/nullptr,
//                         width, height, /*maxSize=*/nullptr, progress, context, &settings, entry, options))
//         picture = out;
//
// Threads: the engine's worker or the preview's render thread. A filter
// takes no lock; one call at a time per filter object. Only the filters
// holding an image filter (rotate, sharpness, vignette, local contrast)
// carry caches from call to call; local contrast also its automatic values.
// Cancel: the progress callback answering 0 ends the work and the call
// answers 0 (saturation, channel mixer, sepia and text overlay run through).
#pragma once

#include "Common/imaging/DIB.h"
#include "Common/imaging/Progress.h"
#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <vector>

class CBatchPlusOperation;
class CBrowserOptions;

// The operation types: the index of an operation's page, settings object
// and filter.
enum BatchOperationType : int
{
    kBatchRotate = 0,
    kBatchCrop = 1,
    kBatchResize = 2,
    kBatchColor = 3,
    kBatchChannelMixer = 4,
    kBatchSepia = 5,
    kBatchExposure = 6,
    kBatchLCE = 7, // local contrast enhancement
    kBatchNoiseRemoval = 8,
    kBatchSharpness = 9,
    kBatchVignette = 10,
    kBatchTextOverlay = 11,
    kBatchImageOverlay = 12, // the watermark
    kBatchOperationCount = 13,
    kBatchSourceRow = -1, // the wizard list's source picture row
    kBatchResultRow = -2, // and its final result row
};

class CBatchBaseFilter
{
public:
    virtual ~CBatchBaseFilter() = default;
    // 1 when the preview renders this operation again whenever its visible
    // part moves (sharpness and noise removal).
    virtual int IsViewDependent() const { return 0; }
    // 1 with the new picture in `output`; 0 on failure or cancel. An empty
    // input answers 0 at once and leaves `output` as it was.
    //  - scaleNumerator / scaleDenominator: the working picture's scale of the
    //    full-size picture (100 / 100 in a run); pixel distances scale by it;
    //  - region: the caller's own (the preview's visible part); unread here;
    //  - fullWidth, fullHeight: the picture's size at full resolution, against
    //    which relative geometry is reckoned;
    //  - maxSize: null, or a size the result must not exceed (resize only);
    //  - progress, progressContext: reports, answering 0 to cancel;
    //  - settings: the operation's own settings class; some write computed
    //    values back;
    //  - entry: the file's entry (text overlay: metadata in the text);
    //  - optionsGroup: the browser options (text overlay: date formats).
    virtual int Process(const CDIBPtr& input, CDIBPtr& output, int scaleNumerator, int scaleDenominator,
                        const void* region, int fullWidth, int fullHeight, const SIZE* maxSize,
                        IP_ProgressCallback progress, void* progressContext, CBatchPlusOperation* settings,
                        DirEntryRefCountPtr entry, const CBrowserOptions* optionsGroup) = 0;
    // The size this operation turns a picture of width x height into, without pixels.
    virtual SIZE MapSize(int width, int height, const CBatchPlusOperation* settings) const
    {
        (void)settings;
        return SIZE{width, height};
    }
    // The automatic values a filter computed (local contrast only), or null.
    virtual CBatchPlusOperation* GetAutoSettings() { return nullptr; }
    // Asks for the automatic values to be computed again on the next call.
    virtual void ResetAutoSettings() {}
};

// The pass-through filter: a fresh copy of the input.
class CBatchFilterThru : public CBatchBaseFilter
{
public:
    int Process(const CDIBPtr& input, CDIBPtr& output, int scaleNumerator, int scaleDenominator,
                const void* region, int fullWidth, int fullHeight, const SIZE* maxSize, IP_ProgressCallback progress,
                void* progressContext, CBatchPlusOperation* settings, DirEntryRefCountPtr entry,
                const CBrowserOptions* optionsGroup) override;
};

// A new copy of the picture from the DIB factory; empty for an empty one or
// when memory runs out.
CDIBPtr DuplicatePicture(const CDIBPtr& picture);

// What a filter answers for the picture its work made: 1 with the picture
// in `output`, or 0 with `output` as it was when there is none.
int TakeResult(const CDIBPtr& result, CDIBPtr& output);

// One filter per operation type, indexed by BatchOperationType.
std::vector<std::unique_ptr<CBatchBaseFilter>> CreateBatchFilters();
