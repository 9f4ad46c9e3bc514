// Reads the catalog a program run left behind, in the test's process, once
// the program has ended: the catalog is opened on its folder (the
// program's, CLumioApp::GetCatalogFolder) and each path's entry handed to
// a visitor, the catalog closed and the process's catalog state reset after.
//
//     VisitProgramCatalog(App().GetCatalogFolder().c_str(), {Path("pics/a.jpg")},
//                         [&](const std::string& path, const DirEntryRefCountPtr& entry) { ... });
//
// WithProgramCatalog hands the opened catalog itself (to read or change it
// between two runs of the program).
#pragma once

#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/ConnectionPool.h"
#include "Common/catalog/DatabaseRequestManager.h"
#include "Common/catalog/UpdateNotif.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/Utf.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace shelltest
{
// The catalog opened on its folder, handed to `use`.
inline void WithProgramCatalog(const WCHAR* catalogFolder, const std::function<void(CCatalogDataManager&)>& use)
{
    DataManagerHostCallbacks host{};
    host.connectNotifications = [] { return 1; };
    SetDataManagerHostCallbacks(&host);
    CDBConnectionPool pool(CDBConnectionPoolOptions{.shutdownPauses = 0});
    CLocalProtocols operations(&pool);
    {
        CCatalogDataManager catalog(
            CatalogDataManagerOptions{.catalogPath = catalogFolder, .mode = 0, .operationSet = &operations});
        EXPECT_TRUE(catalog.Initialize());
        EXPECT_EQ(catalog.OpenCatalog(), 1);
        use(catalog);
    }
    SetDataManagerHostCallbacks(nullptr);
    CDBUpdateNotifQueue::Instance().Reset();
}

// The entry is null for a path the catalog's folders do not know.
inline void VisitProgramCatalog(const WCHAR* catalogFolder, const std::vector<std::string>& paths,
                                const std::function<void(const std::string&, const DirEntryRefCountPtr&)>& visit)
{
    WithProgramCatalog(catalogFolder, [&](CCatalogDataManager& catalog) {
        for (const std::string& path : paths)
            visit(path, catalog.GetDirEntry(win32::Utf8ToUtf16(path).c_str()));
    });
}
} // namespace shelltest
