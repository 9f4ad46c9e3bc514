/*
 * Two replaceable hooks, one making view filters and one listing saved searches, let other code
 * supply the work. Until a hook is set, callers get a null filter or an empty list.
 */
#include "Products/Lumio/app/ViewFilter.h"

namespace
{
ViewFilterMaker& InstalledMaker()
{
    // Initialised on first call, so a hook can be installed during static start-up.
    static ViewFilterMaker maker = nullptr;
    return maker;
}

SavedSearchNamesSource& InstalledNamesSource()
{
    static SavedSearchNamesSource source = nullptr;
    return source;
}
} // namespace

void SetViewFilterMaker(ViewFilterMaker maker) { InstalledMaker() = maker; }

std::unique_ptr<IViewFilterScope> MakeViewFilter(const ViewFilterStart& start)
{
    const ViewFilterMaker maker = InstalledMaker();
    return maker ? maker(start) : nullptr;
}

void SetSavedSearchNamesSource(SavedSearchNamesSource source) { InstalledNamesSource() = source; }

std::vector<std::u16string> GetSavedSearchNames()
{
    const SavedSearchNamesSource source = InstalledNamesSource();
    return source ? source() : std::vector<std::u16string>();
}
