/*
 * Gives two sort orders: assets by folder and then by path, and backups with the newest first.
 * Less carries the path order; paths without a folder part sort after those with one, and empty
 * paths come last.
 */
#include "Common/catalog/BackupOrder.h"

#include <vector>

namespace
{
// The folder part's components: runs of "/" and a leading "/" give no
// empty component.
std::vector<CString> Components(const CString& path, int end)
{
    std::vector<CString> parts;
    int start = 0;
    // The pass at i == end closes the last component: "/a//b/x" with end 5 gives "a" and "b".
    for (int i = 0; i <= end; ++i)
        if (i == end || path[i] == u'/')
        {
            if (i > start)
                parts.push_back(path.Mid(start, i - start));
            start = i + 1;
        }
    return parts;
}

ULONGLONG Ticks(const FILETIME& ft)
{
    return (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
} // namespace

bool BackupAssetByPath::Less(const CString& pa, const CString& pb)
{
    if (pa.IsEmpty())
        return false;
    if (pb.IsEmpty())
        return true;
    const int ia = pa.ReverseFind(u'/');
    if (ia < 0)
        return false;
    const int ib = pb.ReverseFind(u'/');
    if (ib < 0)
        return true;
    const std::vector<CString> ca = Components(pa, ia), cb = Components(pb, ib);
    for (std::size_t i = 0; i < ca.size() && i < cb.size(); ++i)
        if (const int order = ca[i].CompareNoCase(cb[i]); order != 0)
            return order < 0;
    // A folder's own files sort before those of its subfolders: "/a/z" precedes "/a/b/c", with 1
    // component against 2.
    if (ca.size() != cb.size())
        return ca.size() < cb.size();
    return pa.CompareNoCase(pb) < 0;
}

bool BackupAssetByPath::operator()(const CBackupAsset& a, const CBackupAsset& b) const
{
    return Less(a.firstPath, b.firstPath);
}

bool BackupInfoByTimeDescending::operator()(const CBackupInfo& a, const CBackupInfo& b) const
{
    return Ticks(a.time) > Ticks(b.time);
}
