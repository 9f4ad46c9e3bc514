#include "Products/Lumio/properties/PropsInfoPages.h"

#include "Common/items/DirEntry.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/properties/PropertyBar2.h"

#include <string>

void CPropsNoSel::UpdateFromSelection()
{
    if (!GetSafeHwnd())
        return;
    if (pane->GetSelectionCount() != 0)
    {
        SetDlgItemText(kFolderCount, u"");
        SetDlgItemText(kFileCount, u"");
        return;
    }
    CDirRefTable items;
    pane->GetHostItems(items);
    int folders = 0, files = 0;
    for (int i = 0; i < items.GetCount(); ++i)
    {
        DirEntryRefCountPtr e = items.GetAt(i);
        if (e.IsNull())
            continue;
        if (e->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/FALSE, /*resolve=*/FALSE))
            ++folders;
        else
            ++files;
    }
    SetDlgItemText(kFolderCount, win32::Utf8ToUtf16(std::to_string(folders)).c_str());
    SetDlgItemText(kFileCount, win32::Utf8ToUtf16(std::to_string(files)).c_str());
}
