// The category tests' catalog: a volume catalog of the test's own over its
// "photos" folder, opened by the program's kind of data manager with the
// host callbacks that connect its notices, and the default category tree
// with three places of the test's (Lake, Harbour, city).
#pragma once

#include "BrowseTestSupport.h"

#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/ConnectionCore.h"
#include "Common/catalog/tests/VolumeCatalog.h"
#include "Common/items/DataManagerHost.h"
#include "Products/Lumio/browse/CategoryTree.h"

#include <filesystem>
#include <memory>

namespace browsetest
{
// `files`/catalog over `files`/photos, opened with `host` as the data
// managers' callbacks; null when any step fails.
inline std::unique_ptr<CCatalogDataManager> OpenCategoryCatalog(const ScratchFolder& files,
                                                                DataManagerHostCallbacks& host)
{
    std::filesystem::create_directories(files.Path("photos"));
    CDBConnectionCore core;
    if (cattest::MakeVolumeCatalog(W(files.Path("catalog")), {{W(files.Path("photos"))}}, core) <= 0)
        return nullptr;
    host.connectNotifications = [] { return 1; };
    SetDataManagerHostCallbacks(&host);
    auto dm = std::make_unique<CCatalogDataManager>(
        CatalogDataManagerOptions{.catalogPath = W(files.Path("catalog")).c_str()});
    dm->Initialize();
    if (dm->OpenCatalog() != 1)
        return nullptr;
    return dm;
}

// The catalog's category tree, Lake, Harbour and city added below Places;
// null when any step fails.
inline std::shared_ptr<CCategoryTree> BuildPlacesTree(CCatalogDataManager& dm)
{
    std::shared_ptr<CCategoryTree> model(CCategoryTree::Build(&dm));
    CCategoryTree::CCategoryTreeNode* places = model ? model->FindChild(nullptr, u"Places") : nullptr;
    if (!places)
        return nullptr;
    for (const char16_t* name : {u"Lake", u"Harbour", u"city"})
        if (!model->AddCategory(places, name, 0))
            return nullptr;
    return model;
}
} // namespace browsetest
