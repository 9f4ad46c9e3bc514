// The pages' shared helpers (PageControls.h).
#include "PageControls.h"

#include "Common/imaging/PixelFormatConversion.h"
#include "Products/Lumio/edit/engine/FilterBase.h"

namespace batchpages
{
BOOL IsChecked(const CWnd* page, int id)
{
    return ::SendMessageW(::GetDlgItem(page->m_hWnd, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(CWnd* page, int id, BOOL on)
{
    ::SendMessageW(::GetDlgItem(page->m_hWnd, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

CDIBPtr PreviewAt24(IFilterCB* host)
{
    CDIBPtr picture;
    // Without a host the picture stays null, and a host may also hand none back, so callers must
    // test the result before reading pixels.
    if (host)
        host->GetWorkingImage(&picture, FALSE);
    // The null test comes first because the format is read through the pointer.
    if (!picture.IsNull() && picture->GetPixelFormat() == PF_RGB48)
        picture = IP_ConvertRGB16To24(picture, nullptr, nullptr);
    return picture;
}
} // namespace batchpages
