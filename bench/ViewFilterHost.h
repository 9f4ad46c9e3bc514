// The view filter of a browser over the benchmarks' query catalog
// (QueryCatalog.h): a browser of its own with its options, the catalog's
// data manager, its browse-and-scan manager and its filter, opened once per
// program; a request runs to its end through the manager's thread and the
// filter's callbacks, as in the program. bench/viewfilter.cpp and
// bench/search.cpp time it beside SQLite.
#pragma once

#include "Common/catalog/CatalogDataManager.h"
#include "Common/catalog/CatalogServices.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManagerHost.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsTemplate.h"
#include "Products/Lumio/browse/search/ViewFilter.h"
#include "Products/Lumio/browse/search/ViewFilterApply.h"
#include "Products/Lumio/browse/tests/HostBrowserFake.h"
#include "QueryCatalog.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace benchcatalog
{
// The browser the filter belongs to: its options, its catalog and its
// browse-and-scan manager.
class Host : public browsetest::HostBrowserFake
{
public:
    using HostBrowserFake::HostBrowserFake;
    CBrowseAndScanManager* GetBrowseAndScanManager() override { return manager; }
    CBrowseAndScanManager* manager = nullptr;
};

// Our side, opened once: the catalog's data manager, a browser and its filter.
struct Ours
{
    DataManagerHostCallbacks hostCallbacks{};
    std::unique_ptr<CCatalogDataManager> data;
    std::unique_ptr<CBrowseAndScanManager> manager;
    std::unique_ptr<COptions> store;
    std::unique_ptr<Host> host;
    std::unique_ptr<CViewFilter> filter;
};
inline Ours& TheOurs()
{
    static Ours ours;
    return ours;
}

inline void OpenOurs()
{
    Ours& o = TheOurs();
    o.hostCallbacks.connectNotifications = [] { return 1; };
    SetDataManagerHostCallbacks(&o.hostCallbacks);
    // The catalog's asynchronous queries (a criteria browse is one), as the
    // program starts them.
    if (!StartCatalogServices(nullptr))
        Die("the catalog services did not start");
    const std::u16string folder = win32::Utf8ToUtf16(Catalog().ours);
    o.data = std::make_unique<CCatalogDataManager>(CatalogDataManagerOptions{.catalogPath = folder.c_str()});
    o.data->Initialize();
    if (o.data->OpenCatalog() != 1)
        Die("cannot open the query catalog");
    o.manager = std::make_unique<CBrowseAndScanManager>(o.data.get());
    o.store = std::make_unique<COptions>(CString(kProductKeyPath));
    o.host = std::make_unique<Host>(o.store.get());
    o.host->dataManager = o.data.get();
    o.host->manager = o.manager.get();
    InstallViewFilterCallbacks();
    o.filter = std::make_unique<CViewFilter>();
    o.filter->Init(ViewFilterInit{.browser = o.host.get(), .listWindow = o.host->GetHostWindow(), .quiet = TRUE});
    o.filter->SetPersistFolders(false);
}

inline void CloseOurs()
{
    Ours& o = TheOurs();
    if (o.manager)
        o.manager->CancelAllAndWait();
    o.filter.reset();
    o.host.reset();
    o.manager.reset();
    o.store.reset();
    o.data.reset();
    StopCatalogServices();
    SetDataManagerHostCallbacks(nullptr);
}

// Runs the request `start` makes to its end; the names of the entries in
// the filter's grouped list (only their count without names). What the
// manager does after the listing (its catalog scan) is not timed.
inline std::vector<std::string> ListThroughFilter(const std::function<void(Ours&)>& start, bool keepNames,
                                                  benchmark::State* state = nullptr)
{
    Ours& o = TheOurs();
    start(o);
    // The request ends on the manager's thread; the list is complete then.
    while (o.filter->IsRequestPending())
        std::this_thread::yield();
    if (state)
        state->PauseTiming();
    o.manager->CancelAllAndWait();
    std::vector<std::string> names;
    CDirRefTable listed;
    o.filter->CollectGroupEntries(listed);
    if (!keepNames)
        names.resize(std::size_t(listed.GetCount()));
    else
        for (int i = 0; i < listed.GetCount(); ++i)
            names.push_back(win32::Utf16ToUtf8(listed.GetAt(i)->GetFileName().GetText()));
    if (state)
        state->ResumeTiming();
    return names;
}

// The names a statement's rows carry in the given column.
inline std::vector<std::string> SqliteNames(sqlite3* db, const std::string& text, int column,
                                            const std::function<void(sqlite3_stmt*)>& bind)
{
    sqlite3_stmt* statement = Prepare(db, text.c_str());
    if (bind)
        bind(statement);
    std::vector<std::string> names;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        names.push_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
    if (rc != SQLITE_DONE)
        Die("sqlite query failed");
    sqlite3_finalize(statement);
    return names;
}
} // namespace benchcatalog
