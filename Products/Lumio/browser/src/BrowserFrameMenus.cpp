// The browse frame's menus as they open (CBrowserPopupMenus over what the
// frame knows: its plug-ins, catalog, workspaces and switches).
#include "Products/Lumio/browser/BrowserFrame.h"
#include "Products/Lumio/browser/BrowserFileCommands.h"
#include "Products/Lumio/browser/BrowserPopupMenus.h"

#include "Common/items/DataManager.h"
#include "Platform/dock/PopupMenu.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/ImageList.h"
#include "Products/Lumio/browse/CategoryTreeBar.h"
#include "Products/Lumio/browse/CategoryTreeCtrl.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/plugins/PlugInManager.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Platform/win32/Files.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/LumioApp.h"

#include <string>

namespace
{
// String resource of the second reserved workspace name, loaded next to the default workspace's
// name in GetPopupMenus.
constexpr UINT kTextWorkspaceName = 2387;

// The menus' images of a category the selection has, in the program's list
// of menu images (made once): some of its files, all of them.
struct AssignedImages
{
    // Both indices stay at -1, meaning no image, when the list or the icon could not be loaded.
    int some = -1;
    int all = -1;
};
// The images are built on the first call only, and later calls return the same indices. The list
// is not destroyed here, since the menu bar class goes on drawing from it.
AssignedImages MenuAssignedImages()
{
    static const AssignedImages images = [] {
        AssignedImages made;
        static const HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
        const auto add = [](UINT icon) {
            // An icon loaded this way is shared and needs no DestroyIcon, and the image list takes
            // its own copy of the picture.
            HICON h = list ? ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(icon)) : nullptr;
            return h ? ImageList_AddIcon(list, h) : -1;
        };
        // The order of the two calls sets the indices: with both icons loaded, some is 0 and all
        // is 1. If the first icon fails, some stays -1 and all becomes 0, so use the fields rather
        // than fixed numbers.
        made.some = add(CBrowserPopupMenus::kIconSomeAssigned);
        made.all = add(CBrowserPopupMenus::kIconAllAssigned);
        // The kit shows the buttons' images from it.
        CBCGPPopupMenuBar::SetMenuImages(list);
        return made;
    }();
    return images;
}

// The folder of the running program.
std::u16string ProgramFolder()
{
    WCHAR path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::u16string folder(path, length);
    const size_t slash = folder.find_last_of(u'/');
    return slash == std::u16string::npos ? std::u16string() : folder.substr(0, slash);
}
} // namespace

std::u16string CBrowserFrame::GetWorkspaceKey()
{
    return std::u16string(LUMIO_PRODUCT_KEY) + u"\\" + GetWorkspaceLanguage();
}

// Gives one title per column in column order, so title i belongs to column i. A column without a
// tag or a known field still gets an empty string to keep the places aligned. Without options or a
// database the result has no entries.
std::vector<std::u16string> CBrowserFrame::ColumnTitles()
{
    std::vector<std::u16string> titles;
    COptions* store = GetOptions();
    CDataManager* data = GetDatabase();
    CMetadataHandler* handler = data ? data->GetMetadataHandler() : nullptr;
    if (!store || !handler)
        return titles;
    // Kept in scope through the loop, so the column count and the tags are read under one lock.
    auto held = store->GetFileListOptions().Lock();
    for (int i = 0; i < held->GetColumnCount(); ++i)
    {
        // Starts at -1 so that a column whose tag is not filled in counts as having no field.
        int32_t tag = -1;
        held->GetColumnTag(i, tag);
        MetadataField* field = tag >= 0 ? handler->GetTagField(static_cast<METADATA_TAG>(tag)) : nullptr;
        const CWideString name = field ? field->GetDisplayName() : CWideString();
        // GetText can be null, and building a string from a null pointer is undefined, hence the
        // empty literal.
        titles.push_back(name.GetText() ? name.GetText() : u"");
    }
    return titles;
}

std::u16string CBrowserFrame::UserSortFieldTitle()
{
    COptions* store = GetOptions();
    CDataManager* data = GetDatabase();
    CMetadataHandler* handler = data ? data->GetMetadataHandler() : nullptr;
    int32_t tag = -1;
    // The order of the tests matters: the pointers are checked before use, and tag is compared
    // only after the call has had its chance to fill it.
    if (!store || !handler || !store->GetFileListOptions().Lock()->GetUserSortFieldTag(tag) || tag < 0)
        return {};
    MetadataField* field = handler->GetTagField(static_cast<METADATA_TAG>(tag));
    const CWideString name = field ? field->GetDisplayName() : CWideString();
    return name.GetText() ? name.GetText() : u"";
}

// Made on first use and owned by the frame. Plain values such as the workspace key, category tree
// and image indices are fixed at that moment, while the lambdas ask the frame anew at each call.
// fileCommands must exist before the first call, because it is dereferenced here.
CBrowserPopupMenus* CBrowserFrame::GetPopupMenus()
{
    if (!popupMenus)
        popupMenus = std::make_unique<CBrowserPopupMenus>(CBrowserPopupMenus::Options{
            .plugIns = &GetPlugInManager(),
            .programFolder = ProgramFolder(),
            .workspaceKey = GetWorkspaceKey(),
            .reservedWorkspaces = {LoadAppString(kTextDefaultWorkspace).GetString(),
                                   LoadAppString(kTextWorkspaceName).GetString()},
            .privateFoldersAllowed = [] { return PrivateFoldersAllowed(); },
            .categories = GetCategoryTree(),
            .presetMenu = &fileCommands->GetPresetMenu(),
            .assignmentState = [this](INT64 category) {
                // Looked up at each query, so a missing pane or tree simply reports the category
                // as not assigned.
                auto* pane = dynamic_cast<CCategoryTreeBar*>(GetPane(kCategories));
                return pane && pane->GetTree() ? pane->GetTree()->GetCategoryValue(category)
                                               : int(CBrowserPopupMenus::kNotAssigned);
            },
            .someAssignedImage = MenuAssignedImages().some,
            .allAssignedImage = MenuAssignedImages().all,
            .isPlugInLoaded = [](const std::u16string& file, int kind) {
                // Any kind other than PLUGIN_PANES is looked up among the command plug-ins.
                CPlugInManager& manager = GetPlugInManager();
                return kind == PLUGIN_PANES ? manager.FindPanePlugIn(file.c_str()) != nullptr
                                            : manager.FindCommandPlugIn(file.c_str()) != nullptr;
            },
            .columnTitles = [this] { return ColumnTitles(); },
            .userSortFieldTitle = [this] { return UserSortFieldTitle(); },
        });
    return popupMenus.get();
}
