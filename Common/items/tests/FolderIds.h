// Catalog folder records in memory for the tests' data managers: one id per
// (parent id, name), made on request.
#pragma once

#include "Common/items/FolderRecords.h"
#include "Platform/win32/Utf.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

class FolderIds
{
public:
    // The record of (parent, name); FALSE when it is missing and create is
    // clear. Folders named in `excluded` are excluded from the catalog.
    BOOL Get(INT64 rootId, INT64 parentId, const WCHAR* name, BOOL create, CEntryFolderRec& out)
    {
        std::lock_guard<std::mutex> g(lock);
        const std::string own = win32::Utf16ToUtf8(name ? name : u"");
        const std::string key = std::to_string(parentId) + "/" + own;
        auto found = ids.find(key);
        if (found == ids.end())
        {
            if (!create)
                return FALSE;
            found = ids.emplace(key, INT64(ids.size()) + 1).first;
        }
        out.folderId = found->second;
        out.rootId = rootId;
        out.parentId = parentId;
        out.name = name;
        constexpr BYTE kExcluded = 1, kIncluded = 255;
        out.exclusion = excluded.count(own) ? kExcluded : kIncluded;
        return TRUE;
    }

    std::set<std::string> excluded;

private:
    std::mutex lock;
    std::map<std::string, INT64> ids;
};
