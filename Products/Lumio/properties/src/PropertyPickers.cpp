/*
 * Runs the modal property pickers and supplies them with a field catalogue. Each picker call
 * builds its dialog on the stack, takes the fields from Fields() and returns the DoModal result.
 * InstallPropertyPickers registers one shared instance for the whole process.
 */
#include "Products/Lumio/properties/PropertyPickers.h"

#include "Common/items/DataManager.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Window.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/properties/CustomPropsPickerDlg.h"
#include "Products/Lumio/properties/GenericPropertyPickerDialog.h"
#include "Products/Lumio/properties/PropertyPickerDialog.h"

#include <mutex>

CPropertyPickers::CPropertyPickers(const PropertyPickersOptions& how) : options(how) {}

// Defined where CDataManager is a complete type, so that ownFields can be deleted.
CPropertyPickers::~CPropertyPickers() = default;

// Prefers the manager from the options, then the application's. Only if both are absent does it
// create its own, once, and keep it for later calls; the other two are not owned here.
CDataManager* CPropertyPickers::Fields()
{
    if (options.dataManager)
        return options.dataManager;
    if (auto* app = dynamic_cast<CLumioApp*>(AfxGetApp()); app && app->GetDataManager())
        return app->GetDataManager();
    if (!ownFields)
    {
        ownFields = std::make_unique<CDataManager>(u"", 0);
        ownFields->Initialize();
    }
    return ownFields.get();
}

namespace
{
CWnd* ActiveParent(CWnd* given) { return given ? given : CWnd::FromHandle(GetActiveWindow()); }
} // namespace

// The IDataManager argument is ignored in favour of Fields(). chosen is replaced only on IDOK and
// keeps its content on any other result.
INT_PTR CPropertyPickers::PickPreviewFields(IDataManager*, CWnd* parent, const std::vector<int32_t>& current,
                                            const std::vector<int32_t>& defaults, std::vector<int32_t>& chosen)
{
    // The picker receives a pointer to this vector, so it is declared first and outlives the
    // dialog.
    const std::vector<int> defaultTags(defaults.begin(), defaults.end());
    CGenericPropertyPickerDialog picker(Fields(), {.chosen = std::vector<int>(current.begin(), current.end()),
                                                   .defaults = &defaultTags,
                                                   .showReset = TRUE,
                                                   .parent = ActiveParent(parent)});
    const INT_PTR result = picker.DoModal();
    if (result == IDOK)
    {
        std::vector<int> tags;
        picker.GetSelectedTags(tags);
        chosen.assign(tags.begin(), tags.end());
    }
    return result;
}

INT_PTR CPropertyPickers::PickCustomProperties(IDataManager*, LockedRefCountPtr<CGenericOptions> group)
{
    CCustomPropsPickerDlg picker(Fields(), std::move(group), ActiveParent(nullptr));
    return picker.DoModal();
}

INT_PTR CPropertyPickers::PickColumns(IDataManager*, LockedRefCountPtr<CFileListOptions> group)
{
    CPropertyPickerDialog picker(Fields(), std::move(group), ActiveParent(nullptr));
    return picker.DoModal();
}

INT_PTR CPropertyPickers::PickTileFields(IDataManager*, LockedRefCountPtr<CFileListOptions>, int) { return IDCANCEL; }

// Repeated or concurrent calls install only once. The static unique_ptr keeps ownership, since
// SetPropertyPickers is handed a raw pointer.
void InstallPropertyPickers()
{
    static std::once_flag once;
    static std::unique_ptr<CPropertyPickers> pickers;
    std::call_once(once, [] {
        pickers = std::make_unique<CPropertyPickers>(PropertyPickersOptions{});
        SetPropertyPickers(pickers.get());
    });
}
