// Small helpers the Options pages share.
#pragma once

#include "Platform/mfc/Wnd.h"
#include "Platform/windows/Controls.h"
#include "Products/Lumio/app/AppServices.h"

#include <memory>

class CGlobalOptions;
class COptions;

namespace optionspage
{
// The application-wide group a page edits: the application's, or `own`
// (made over the store's key, saved when it ends) when no application runs.
CGlobalOptions& AppGlobals(COptions* store, std::unique_ptr<CGlobalOptions>& own);

inline int CheckState(int on)
{
    return on ? BST_CHECKED : BST_UNCHECKED;
}

// Fills a combo box of a page with the entries of one text of the language
// library, separated by '|' (the page templates carry no combo items).
inline void FillComboFromText(CWnd* page, int combo, UINT textId)
{
    const CString names = LoadAppString(textId);
    for (int start = 0; start <= names.GetLength();)
    {
        int bar = names.Find(u'|', start);
        if (bar < 0)
            bar = names.GetLength();
        const CString name = names.Mid(start, bar - start);
        page->SendDlgItemMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<const WCHAR*>(name)));
        start = bar + 1;
    }
}
} // namespace optionspage
