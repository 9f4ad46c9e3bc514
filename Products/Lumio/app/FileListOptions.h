// CFileListOptions: the settings of one file list (view style, highlighting,
// sorting and grouping, information tips, toolbars, which files it shows,
// thumbnail generation, drive exclusions, the catalog date mode) and its
// layouts: the details view's columns and the line layouts of the tiles,
// the thumbnail captions and the information tips.
//
// Three lists keep one group each: the browser's (product key), the develop
// mode's file strip (product key + "\RawProcess") and the burn basket's
// (product key + "\BurnBasket"). The columns live in the child keys
// "Columns" and "TPColumns", the line layouts in the group's own key.
#pragma once

#include "Common/foundation/Table.h"
#include "Common/metadata/ColumnInfo.h"
#include "Products/Lumio/app/OptionsTemplate.h"

#include <cstdint>
#include <vector>

class CSettingsKey;

class CFileListOptions : public COptionsTemplate
{
public:
    static constexpr int32_t kDefaultColumnWidth = 100;
    static constexpr int32_t kNoLayout = -1; // a line count: nothing stored

    explicit CFileListOptions(const CString& keyPath);
    ~CFileListOptions() override;

    void Load() override;
    void Save() override;
    void SetDefaults() override;

    // ---- sorting and grouping ----
    void GetSortFieldTag(int32_t& out) const { out = sortFieldTag; }
    void SetSortFieldTag(int32_t tag)
    {
        sortFieldTag = tag;
        sortColumnValid = false;
    }
    bool GetUserSortFieldTag(int32_t& out) const;
    void SetUserSortFieldTag(int32_t tag)
    {
        userSortFieldTag = tag;
        userSortFieldSet = true;
    }
    bool HasUserSortFieldTag() const { return userSortFieldSet; }
    void GetGroupingFieldTag(int32_t& out) const { out = groupingFieldTag; }
    void SetGroupingFieldTag(int32_t tag) { groupingFieldTag = tag; }
    bool GetSortColumnIndex(int32_t& out);
    int32_t GetColumnAutoWidth() const { return columnAutoWidth; }
    int32_t GetColumnQuery(int /*column*/) const { return 0; }
    void SetUnsorted(bool on) { unsorted = on; }
    bool IsUnsorted() const { return unsorted; }
    void SetFurtherFilter(int32_t value) { furtherFilter = value; }
    int32_t GetFurtherFilter() const { return furtherFilter; }

    // ---- columns ----
    int GetColumnCount() const { return columns.GetCount(); }
    // The group's column pointers, not owned by the caller's table; valid
    // while the group keeps them (under its lock).
    void CopyColumns(ColumnInfoTable& out) const;
    // Takes over the table's columns (the caller's table must not delete
    // them); sort values become 0, 1, 2 ... and every width 100.
    void SetColumns(ColumnInfoTable& in);
    void GetColumnTag(int index, int32_t& out) const;
    void GetColumnGroup(int index, int32_t& out) const;
    const int32_t* GetSortValues() const { return sortValues.empty() ? nullptr : sortValues.data(); }
    void SetSortValues(const int32_t* values);
    int32_t GetColumnWidth(int index) const;
    void SetColumnWidth(int index, int32_t width);
    int32_t GetTPColumnWidth(int index) const;
    void SetTPColumnWidth(int index, int32_t width);

    // ---- line layouts ----
    void GetTilesLines(CTilesInfoTable& out) const { CopyLines(tiles, out); }
    void GetThumbsLines(CTilesInfoTable& out) const { CopyLines(thumbs, out); }
    void GetInfoTipsLines(CTilesInfoTable& out) const { CopyLines(infoTips, out); }
    void SetTilesLines(CTilesInfoTable& in);
    void SetThumbsLines(CTilesInfoTable& in);
    void SetInfoTipsLines(CTilesInfoTable& in);
    void GetTilesLineTag(int i, int32_t& out) const;
    void GetTilesLineGroup(int i, int32_t& out) const;
    void GetTilesLineCount(int i, int32_t& out) const;
    void GetThumbsLineTag(int i, int32_t& out) const;
    void GetThumbsLineGroup(int i, int32_t& out) const;
    void GetThumbsLineCount(int i, int32_t& out) const;
    void GetInfoTipsLineTag(int i, int32_t& out) const;
    void GetInfoTipsLineGroup(int i, int32_t& out) const;
    void GetInfoTipsLineCount(int i, int32_t& out) const;
    int32_t GetTilesItemCount() const { return tilesCount; }
    int32_t GetThumbsItemCount() const { return thumbsCount; }
    int32_t GetInfoTipsItemCount() const { return infoTipsCount; }
    int32_t GetThumbsTotal() const { return thumbsTotal; }
    int32_t GetInfoTipsTotal() const { return infoTipsTotal; }

    // ---- the plain values, read and written directly ----
    int32_t sortReverse = 0;
    int32_t useAnimations = 1;
    int32_t showInfoTips = 1;
    int32_t showPopupsWithShift = 0;
    int32_t autoHideInfoTips = 0;
    int32_t showTipThumbs = 1;
    int32_t showTextInfoTips = 0;
    int32_t showGrid = 0;
    int32_t fullRowSelect = 1;
    int32_t clickToRename = 1;
    int32_t groupArchives = 0;
    int32_t autoSelectNewFiles = 1;
    int32_t autoRefresh = 1;
    int32_t flStyle = 0;
    int32_t viewByRating = -1;
    int32_t viewByCategory = -1;
    int32_t viewByCategoryId = -1;
    int32_t columnAutoWidth = 0;
    int32_t highlightSortColumn = 1;
    int32_t highlightStyle = 2;
    int32_t rememberFolderSort = 1;
    int32_t filmstripMode = 0;
    int32_t previewVisible = 1;
    int32_t useEmbeddedThumbnails = 1;
    int32_t generateHighQualityThumb = 1;
    int32_t useSmartCompare = 1;
    int32_t showFilelistToolbar = 1;
    int32_t showFilelistBottomToolbar = 1;
    int32_t showAllFiles = 1;
    int32_t showImageFiles = 1;
    int32_t showMediaFiles = 1;
    int32_t showArchiveFiles = 1;
    int32_t showFolders = 1;
    int32_t showHiddenFiles = 0;
    int32_t showThmFiles = 0;
    int32_t showXmpFiles = 0;
    int32_t groupById = 0;
    int32_t groupReverse = 0;
    int32_t groupingFieldTag = -1;
    int32_t importExifMetadata = 1;
    int32_t alwaysExcludeRemovableDrives = 1;
    int32_t alwaysExcludeCDDrives = 1;
    int32_t dbDateMode = 1;
    FILETIME specificDateTime{}; // local time

private:
    static void CopyLines(const CTilesInfoTable& from, CTilesInfoTable& to);
    void LoadLayouts(const CSettingsKey& key);
    void SaveLayouts(CSettingsKey& key);

    int32_t sortFieldTag = -1;
    int32_t userSortFieldTag = -1;
    bool userSortFieldSet = false;
    int32_t sortColumnIndex = -1;
    bool sortColumnValid = false;
    bool unsorted = false;
    int32_t furtherFilter = 0;

    ColumnInfoTable columns;
    std::vector<int32_t> sortValues;
    std::vector<int32_t> widths;
    std::vector<int32_t> tpWidths;
    CTilesInfoTable tiles;
    CTilesInfoTable thumbs;
    CTilesInfoTable infoTips;
    int32_t tilesCount = 0;
    int32_t thumbsCount = 0;
    int32_t infoTipsCount = 0;
    int32_t thumbsTotal = 0;
    int32_t infoTipsTotal = 0;
};
