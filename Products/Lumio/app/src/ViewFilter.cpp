#include "Products/Lumio/app/ViewFilter.h"

namespace
{
ViewFilterMaker& InstalledMaker()
{
    static ViewFilterMaker maker = nullptr;
    return maker;
}
} // namespace

void SetViewFilterMaker(ViewFilterMaker maker) { InstalledMaker() = maker; }

std::unique_ptr<IViewFilterScope> MakeViewFilter(const ViewFilterStart& start)
{
    const ViewFilterMaker maker = InstalledMaker();
    return maker ? maker(start) : nullptr;
}
