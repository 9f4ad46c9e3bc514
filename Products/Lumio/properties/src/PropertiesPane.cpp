/*
 * Registers a maker under a fixed pane id, so that the browser gets a property pane built from its
 * own database and itself.
 */
#include "Products/Lumio/properties/PropertiesPane.h"

#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/properties/PropertyBar2.h"

namespace
{
constexpr UINT kPropertiesPaneId = 2003;

std::unique_ptr<CLumioDockingControlBar> MakePropertiesPane(CBrowser& browser, UINT)
{
    return std::make_unique<CPropertyBar2>(browser.GetDatabase(), &browser);
}
} // namespace

void InstallPropertiesPane() { SetBrowserPaneMaker(kPropertiesPaneId, &MakePropertiesPane); }
