// CFontDialog over ChooseFontW.

#include "Platform/mfc/FontDialog.h"

CFontDialog::CFontDialog(const LOGFONTW* lplfInitial, DWORD dwFlags, HDC hdcPrinter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd)
{
    m_cf.lStructSize = sizeof m_cf;
    m_cf.hDC = hdcPrinter;
    m_cf.lpLogFont = &m_lf;
    m_cf.Flags = dwFlags;
    if (lplfInitial)
    {
        m_lf = *lplfInitial;
        // Without this flag ChooseFontW ignores what m_lf holds at the start.
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
}

INT_PTR CFontDialog::DoModal()
{
    // Set again so that the choice lands in this object's m_lf, whatever was done to m_cf since
    // construction.
    m_cf.lpLogFont = &m_lf;
    m_cf.hwndOwner = PreModal();
    if (!::ChooseFontW(&m_cf))
        return IDCANCEL;
    // The face name always ends within its field.
    m_lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return IDOK;
}
