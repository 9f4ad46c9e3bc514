// The filters' shared pieces and the table the engine keeps.
#include "Products/Lumio/batch/filters/BatchBaseFilter.h"

#include "Common/imaging/DIBFactory.h"
#include "Products/Lumio/batch/filters/BatchColourFilters.h"
#include "Products/Lumio/batch/filters/BatchDetailFilters.h"
#include "Products/Lumio/batch/filters/BatchFilterExposure.h"
#include "Products/Lumio/batch/filters/BatchFilterImageOverlay.h"
#include "Products/Lumio/batch/filters/BatchFilterLCE.h"
#include "Products/Lumio/batch/filters/BatchFilterResize.h"
#include "Products/Lumio/batch/filters/BatchFilterRotate.h"
#include "Products/Lumio/batch/filters/BatchFilterTextOverlay.h"

// Gives the filters their shared copy and hand-over steps, plus the table that maps each operation
// to its filter. A filter's Process usually makes a new picture and passes it to TakeResult, whose
// 1 or 0 becomes its own return value. DuplicatePicture answers an empty picture with an empty
// copy, which TakeResult turns into 0, so callers need no extra check between the two.
CDIBPtr DuplicatePicture(const CDIBPtr& picture)
{
    if (picture.IsNull())
        return CDIBPtr();
    CDIBFactoryLock factory;
    return factory->DuplicateDIB(picture);
}

// Writes output only on success, so after a 0 the caller still holds the picture it passed in.
int TakeResult(const CDIBPtr& result, CDIBPtr& output)
{
    if (result.IsNull())
        return 0;
    output = result;
    return 1;
}

int CBatchFilterThru::Process(const CDIBPtr& input, CDIBPtr& output, int, int, const void*, int, int, const SIZE*,
                              IP_ProgressCallback, void*, CBatchPlusOperation*, DirEntryRefCountPtr,
                              const CBrowserOptions*)
{
    if (input.IsNull())
        return 0;
    return TakeResult(DuplicatePicture(input), output);
}

std::vector<std::unique_ptr<CBatchBaseFilter>> CreateBatchFilters()
{
    // Every slot starts as a null pointer, and one not filled below stays null. The operation
    // constants serve as indices and must stay below kBatchOperationCount, because operator[]
    // checks no bounds.
    std::vector<std::unique_ptr<CBatchBaseFilter>> filters(kBatchOperationCount);
    filters[kBatchRotate] = std::make_unique<CBatchFilterRotate>();
    filters[kBatchCrop] = std::make_unique<CBatchFilterCrop>();
    filters[kBatchResize] = std::make_unique<CBatchFilterResize>();
    filters[kBatchColor] = std::make_unique<CBatchFilterColor>();
    filters[kBatchChannelMixer] = std::make_unique<CBatchFilterChannelMixer>();
    filters[kBatchSepia] = std::make_unique<CBatchFilterSepia>();
    filters[kBatchExposure] = std::make_unique<CBatchFilterExposure>();
    filters[kBatchLCE] = std::make_unique<CBatchFilterLCE>();
    filters[kBatchNoiseRemoval] = std::make_unique<CBatchFilterNoiseRemoval>();
    filters[kBatchSharpness] = std::make_unique<CBatchFilterSharpness>();
    filters[kBatchVignette] = std::make_unique<CBatchFilterVignette>();
    filters[kBatchTextOverlay] = std::make_unique<CBatchFilterTextOverlay>();
    filters[kBatchImageOverlay] = std::make_unique<CBatchFilterImageOverlay>();
    return filters;
}
