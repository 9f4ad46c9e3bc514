#include "Products/Lumio/app/OnlineFileListOptions.h"

#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/src/OptionValues.h"

#include <algorithm>
#include <numeric>

namespace
{
constexpr const WCHAR* kColumnsKey = u"OflColumns";
constexpr int32_t kDefaultSortField = 4;
constexpr int32_t kDefaultSortOrder = 1;
constexpr int32_t kDefaultTransferWarning = 1;

// An order array that is no permutation of the columns (edited by hand, or
// left by a longer layout) would send the header control indexes it does not
// have: it becomes 0 .. n - 1.
void RepairOrder(std::vector<int32_t>& order, size_t columns)
{
    std::vector<int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    bool permutation = sorted.size() == columns;
    for (size_t i = 0; permutation && i < sorted.size(); ++i)
        permutation = sorted[i] == static_cast<int32_t>(i);
    if (!permutation)
    {
        order.resize(columns);
        std::iota(order.begin(), order.end(), 0);
    }
}
} // namespace

const std::vector<COnlineFileListOptions::Column>& COnlineFileListOptions::DefaultColumns()
{
    static const std::vector<Column> columns = {{4, 1, 100}, {9, 1, 100}, {10, 1, 100}, {46, 3, 100}};
    return columns;
}

COnlineFileListOptions::COnlineFileListOptions(const CString& keyPath,
                                               const LockedRefCountPtr<CFileListOptions>& fileList)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath), fileList(fileList)
{
    Load();
}

COnlineFileListOptions::~COnlineFileListOptions()
{
    Save();
}

void COnlineFileListOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    sortField = options::ReadNumber(key, u"OflSortField", kDefaultSortField);
    sortOrder = options::ReadNumber(key, u"OflSortOrder", kDefaultSortOrder) != 0;
    viewMode = options::ReadNumber(key, u"OflViewMode", 0);
    showDataTransferWarning = options::ReadNumber(key, u"OflShowDataTransferWarning", kDefaultTransferWarning) != 0;
    imageHighlighting = options::ReadNumber(key, u"OflImageHighlighting", 0);

    CSettingsKey columnKey(key, kColumnsKey);
    int32_t count = options::ReadNumber(columnKey, u"OflColumnCount", 0);
    columns.clear();
    order.clear();
    for (int32_t i = 0; i < count; ++i)
    {
        Column c;
        c.tag = options::ReadNumber(columnKey, options::IndexedName(u"OflColumn%02d_Tag", i), -1);
        c.group = options::ReadNumber(columnKey, options::IndexedName(u"OflColumn%02d_Group", i), -1);
        c.width = options::ReadNumber(columnKey, options::IndexedName(u"OflColumn%02d_Width", i), 0);
        columns.push_back(c);
    }
    for (int32_t i = 0; i < count; ++i)
        order.push_back(options::ReadNumber(columnKey, options::IndexedName(u"OflColumnOrder_%02d", i), 0));
    if (columns.empty())
    {
        columns = DefaultColumns();
        order = {0, 1, 2, 3};
    }
    RepairOrder(order, columns.size());
}

void COnlineFileListOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    CSettingsKey::WriteGroup group(key);
    options::WriteNumber(key, u"OflSortField", sortField);
    options::WriteNumber(key, u"OflSortOrder", sortOrder ? 1 : 0);
    options::WriteNumber(key, u"OflViewMode", viewMode);
    options::WriteNumber(key, u"OflShowDataTransferWarning", showDataTransferWarning ? 1 : 0);
    options::WriteNumber(key, u"OflImageHighlighting", imageHighlighting);

    CSettingsKey columnKey(key, kColumnsKey);
    options::WriteNumber(columnKey, u"OflColumnCount", static_cast<int32_t>(columns.size()));
    for (size_t i = 0; i < columns.size(); ++i)
    {
        int n = static_cast<int>(i);
        options::WriteNumber(columnKey, options::IndexedName(u"OflColumn%02d_Tag", n), columns[i].tag);
        options::WriteNumber(columnKey, options::IndexedName(u"OflColumn%02d_Group", n), columns[i].group);
        options::WriteNumber(columnKey, options::IndexedName(u"OflColumn%02d_Width", n), columns[i].width);
    }
    for (size_t i = 0; i < order.size(); ++i)
        options::WriteNumber(columnKey, options::IndexedName(u"OflColumnOrder_%02d", static_cast<int>(i)), order[i]);
}

void COnlineFileListOptions::SetDefaults()
{
    sortField = kDefaultSortField;
    sortOrder = true;
    viewMode = 0;
    showDataTransferWarning = true;
    imageHighlighting = 0;
}

void COnlineFileListOptions::SetColumns(const std::vector<Column>& in, const std::vector<int32_t>& newOrder)
{
    columns = in;
    order = newOrder;
    RepairOrder(order, columns.size());
}

int32_t COnlineFileListOptions::GetFullRowSelect() const
{
    return fileList.Lock()->fullRowSelect;
}
int32_t COnlineFileListOptions::GetHighlightSortColumn() const
{
    return fileList.Lock()->highlightSortColumn;
}
int32_t COnlineFileListOptions::GetShowGrid() const
{
    return fileList.Lock()->showGrid;
}
