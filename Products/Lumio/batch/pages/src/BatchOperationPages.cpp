// One line per page: the operation type and the maker of its page.
#include "Products/Lumio/batch/pages/BatchOperationPages.h"

#include "Products/Lumio/batch/filters/BatchBaseFilter.h"
#include "Products/Lumio/batch/pages/BatchChannelMixerPage.h"
#include "Products/Lumio/batch/pages/BatchColorPages.h"
#include "Products/Lumio/batch/pages/BatchCropPage.h"
#include "Products/Lumio/batch/pages/BatchDetailPages.h"
#include "Products/Lumio/batch/pages/BatchExposurePages.h"
#include "Products/Lumio/batch/pages/BatchLCEPage.h"
#include "Products/Lumio/batch/pages/BatchResizePage.h"
#include "Products/Lumio/batch/pages/BatchRotatePage.h"
#include "Products/Lumio/batch/pages/BatchVignettePage.h"
#include "Products/Lumio/batch/pages/TextOverlayPage.h"
#include "Products/Lumio/batch/pages/WatermarkPage.h"
#include "Products/Lumio/batch/wizard/BatchMainPage.h"

#include <memory>

namespace
{
template <class Page>
std::unique_ptr<CTabFilterPageEx> Make()
{
    return std::make_unique<Page>();
}

struct PageMaker
{
    int type;
    BatchOperationPageMaker maker;
};

constexpr PageMaker kPages[] = {
    {kBatchRotate, &Make<CDialogBatchRotate>},
    {kBatchCrop, &Make<CDialogBatchCrop>},
    {kBatchResize, &Make<CDialogBatchProcessResize>},
    {kBatchColor, &Make<CDialogBatchColor>},
    {kBatchChannelMixer, &Make<CDialogBatchChannelMixer>},
    {kBatchSepia, &Make<CDialogBatchSepia>},
    {kBatchExposure, &Make<CDialogBatchProcessExposure>},
    {kBatchLCE, &Make<CDialogBatchLCE>},
    {kBatchNoiseRemoval, &Make<CDialogBatchNoiseReduction>},
    {kBatchSharpness, &Make<CDialogBatchSharpness>},
    {kBatchVignette, &Make<CDialogBatchProcessVignette>},
    {kBatchTextOverlay, &Make<CDialogBatchProcessTextOverlay>},
    {kBatchImageOverlay, &Make<CDialogBatchProcessWaterMarkMain>},
};
} // namespace

namespace batchpages
{
void InstallBatchOperationPages()
{
    for (const PageMaker& page : kPages)
        SetBatchOperationPageMaker(page.type, page.maker);
}
} // namespace batchpages
