// COnlineFileListOptions: the online browser's file list (sort column and
// direction, view mode, the details view's columns with widths and display
// order, the transfer warning, image highlighting). Grid lines, full-row
// selection and sort-column highlighting come from the browser's file-list
// group of the same store. Product key; the columns in its child key
// "OflColumns".
#pragma once

#include "Common/foundation/RefCountPtr.h"
#include "Products/Lumio/app/OptionsTemplate.h"

#include <cstdint>
#include <vector>

class CFileListOptions;

class COnlineFileListOptions : public COptionsTemplate
{
public:
    struct Column
    {
        int32_t tag = -1;
        int32_t group = -1;
        int32_t width = 0;
    };
    static const std::vector<Column>& DefaultColumns();

    COnlineFileListOptions(const CString& keyPath, const LockedRefCountPtr<CFileListOptions>& fileList);
    ~COnlineFileListOptions() override;

    void Load() override;
    void Save() override;
    void SetDefaults() override;

    int GetColumnCount() const { return static_cast<int>(columns.size()); }
    const Column& GetColumn(int index) const { return columns[index]; }
    void SetColumnWidth(int index, int32_t width) { columns[index].width = width; }
    void SetColumns(const std::vector<Column>& in, const std::vector<int32_t>& order);
    // The header control's order array, one entry per column.
    int32_t* GetColumnOrder() { return order.data(); }

    int32_t GetFullRowSelect() const;
    int32_t GetHighlightSortColumn() const;
    int32_t GetShowGrid() const;

    int32_t sortField = 4;
    bool sortOrder = true;
    int32_t viewMode = 0;
    bool showDataTransferWarning = true;
    int32_t imageHighlighting = 0;

private:
    LockedRefCountPtr<CFileListOptions> fileList;
    std::vector<Column> columns;
    std::vector<int32_t> order;
};
