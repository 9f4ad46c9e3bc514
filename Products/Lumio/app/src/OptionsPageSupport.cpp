#include "OptionsPageSupport.h"

#include "Products/Lumio/app/GlobalOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"

namespace optionspage
{
CGlobalOptions& AppGlobals(COptions* store, std::unique_ptr<CGlobalOptions>& own)
{
    if (CLumioApp* app = GetLumioApp())
        return app->GetGlobalOptions();
    if (!own)
        own = std::make_unique<CGlobalOptions>(store->GetKeyPath());
    return *own;
}
} // namespace optionspage
