// What the application's browser asks of its view filter, and how it gets
// one.
//
// The view filter itself (`CViewFilter`, Products/Lumio/browse/search) holds
// the browser's scope, keeps it between runs and builds its requests; the
// browser makes it with its window through the maker the program installs
// at start-up (`SetViewFilterMaker`; `InstallViewFilter` of the search
// folder). Without a maker a browser has no view filter: it shows the folder
// it was given and keeps nothing for the next start.
//
// User-interface thread only.
#pragma once

#include "Platform/win32/Types.h"

#include <memory>
#include <string>
#include <vector>

class CViewFilter;
class IBrowser;

class IViewFilterScope
{
public:
    virtual ~IViewFilterScope() = default;
    // The filter behind this view (IBrowser::GetViewFilter).
    virtual CViewFilter* GetFilter() = 0;
    // The paths of the folders in scope, in order.
    virtual std::vector<std::u16string> GetFolderPaths() const = 0;
    // The browser shows these folders now (its own navigation).
    virtual void SetFolderPaths(const std::vector<std::u16string>& paths) = 0;
    // Folder mode with exactly one folder in scope.
    virtual bool IsSingleFolderMode() const = 0;
    // Whether the filter restored a scope of the last run (or fell back to
    // the pictures folder because none survived).
    virtual bool HasRestoredScope() const = 0;
};

struct ViewFilterStart
{
    IBrowser* browser = nullptr;
    HWND listWindow = nullptr;
    BOOL quiet = FALSE; // no message boxes
};

using ViewFilterMaker = std::unique_ptr<IViewFilterScope> (*)(const ViewFilterStart& start);
// A null maker leaves browsers without a view filter.
void SetViewFilterMaker(ViewFilterMaker maker);
// The installed maker's filter, initialised; null without a maker.
std::unique_ptr<IViewFilterScope> MakeViewFilter(const ViewFilterStart& start);
