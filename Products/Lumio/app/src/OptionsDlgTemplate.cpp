#include "Products/Lumio/app/OptionsDlgTemplate.h"

#include "Products/Lumio/app/AppServices.h"

BEGIN_MESSAGE_MAP(COptionsDlgTemplate, CDialog)
ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

COptionsDlgTemplate::COptionsDlgTemplate(UINT pageId, CWnd* parent, COptions* options, UINT titleId)
    : CDialog(pageId, parent), m_pageId(pageId), m_options(options)
{
    if (titleId)
        m_title = LoadAppString(titleId);
}

COptionsDlgTemplate::~COptionsDlgTemplate() = default;

BOOL COptionsDlgTemplate::OnInitDialog()
{
    CDialog::OnInitDialog();
    LoadOptions();
    UpdateData(FALSE);
    return TRUE;
}
