// A real catalog of a test folder for the browser list's tests (its own
// file: the catalog's headers and the folder listing's do not mix).
#pragma once

#include "Platform/win32/Types.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class CDataManager;

namespace browsetest
{
struct TestCatalog;
struct TestCatalogDeleter
{
    void operator()(TestCatalog* catalog) const;
};
using TestCatalogPtr = std::unique_ptr<TestCatalog, TestCatalogDeleter>;

// A catalog in `folder`/catalog that holds `folder` with an asset for each
// "<name>.jpg", opened by its data manager; null (and `error` set) when
// anything fails.
TestCatalogPtr MakeTestCatalog(const std::string& folder, const std::vector<std::string>& names, std::string& error);
CDataManager* GetTestCatalogManager(TestCatalog& catalog);
// A category under a new root; its id (0 on failure).
INT64 MakeTestCategory(TestCatalog& catalog, const char16_t* name);
// The child categories of a category, as "name id", in the tree's order.
std::vector<std::string> TestCategoryChildren(TestCatalog& catalog, INT64 category);
// The assets the catalog joins to the category.
std::set<INT64> AssetsInTestCategory(TestCatalog& catalog, INT64 category);
// The file names the catalog in `folder`/catalog joins to the category, read
// through a second connection of its own; `error` set when it cannot.
std::set<std::string> FileNamesInCategory(const std::string& folder, INT64 category, std::string& error);
// The next lookup-list item the catalog in `folder`/catalog adds (a keyword,
// say) gets this id, set through a second connection of its own as another
// program sharing the catalog would; false (and `error` set) when it cannot.
bool SetNextLookupItemId(const std::string& folder, INT64 id, std::string& error);
} // namespace browsetest
