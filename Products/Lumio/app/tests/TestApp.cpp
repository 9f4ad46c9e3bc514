#include "TestApp.h"

#include "Products/Lumio/app/LumioApp.h"

#include <memory>

namespace
{
std::unique_ptr<CLumioApp> app;
}

namespace optionstest
{
void MakeTestApp()
{
    app = std::make_unique<CLumioApp>();
}

void DropTestApp()
{
    app.reset();
}

CGlobalOptions& TestAppGlobals()
{
    return app->GetGlobalOptions();
}
} // namespace optionstest
