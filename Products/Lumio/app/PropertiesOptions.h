// Three small groups in the product key: CPropertiesOptions (the properties
// pane's first tab, the expanded state of its EXIF and IPTC group headers,
// label widths, how IPTC keyword conflicts are resolved), CSearchOptions
// (the search windows' option bits) and CProcessModeOptions (two switches
// of the edit mode; saved only by the store's SaveAll).
#pragma once

#include "Products/Lumio/app/OptionsTemplate.h"

#include <cstdint>
#include <vector>

class CPropertiesOptions : public COptionsTemplate
{
public:
    struct GroupState
    {
        int32_t groupId;
        int32_t state;
    };
    static constexpr int kExifGroupCount = 15; // ids 6 to 20
    static constexpr int kIptcGroupCount = 6;  // ids 0 to 5
    static constexpr int kExifListKind = 4;
    static constexpr int kIptcListKind = 21;
    static constexpr int kCustomListKind = -1;
    static constexpr int kKeywordsField = 358;
    static constexpr int kSuppCatsField = 356;
    static constexpr WCHAR kDefaultReplaceChar = u'_';

    explicit CPropertiesOptions(const CString& keyPath);
    ~CPropertiesOptions() override;

    void Load() override;
    void Save() override;
    void SetDefaults() override;

    int32_t GetDefaultTab() const { return defaultTab; }
    void SetDefaultTab(int32_t tab) { defaultTab = tab; }
    int32_t GetApplyToAll() const { return applyToAll; }
    void SetApplyToAll(int32_t value) { applyToAll = value; }
    int32_t GetLabelWidth(int listKind) const;
    void SetLabelWidth(int listKind, int32_t width);
    int32_t GetSummaryLabelWidth(int listKind) const;
    void SetSummaryLabelWidth(int listKind, int32_t width);
    int32_t GetConflictAction(int field) const;
    void SetConflictAction(const int* field, int32_t value);
    int32_t GetConflictDontAsk(int field) const;
    void SetConflictDontAsk(const int* field, int32_t value);
    WCHAR GetReplaceChar(int field) const;
    void SetReplaceChar(const int* field, WCHAR value);
    // The group states of a list kind (15 for EXIF, 6 for IPTC, none else).
    void GetGroupStates(std::vector<GroupState>& out, int listKind) const;
    // Copies the first 15 or 6 records; the vector must hold that many.
    void SetGroupStates(const std::vector<GroupState>& in, int listKind);

    int32_t defaultTab = 2;
    GroupState exifStates[kExifGroupCount];
    GroupState iptcStates[kIptcGroupCount];
    int32_t exifLabelWidth = 0;
    int32_t iptcLabelWidth = 0;
    int32_t customLabelWidth = 0;
    int32_t exifSummaryLabelWidth = 0;
    int32_t keywordsAction = 0;
    int32_t suppCatsAction = 0;
    int32_t keywordsDontAsk = 0;
    int32_t suppCatsDontAsk = 0;
    int32_t applyToAll = 1;
    WCHAR keywordsReplaceChar = kDefaultReplaceChar;
    WCHAR suppCatsReplaceChar = kDefaultReplaceChar;
};

class CSearchOptions : public COptionsTemplate
{
public:
    explicit CSearchOptions(const CString& keyPath);
    ~CSearchOptions() override;
    void Load() override;
    void Save() override;
    void SetDefaults() override {}

    int32_t quickFlags = 0;
    int32_t basicFlags = 0;
    int32_t searchType = 0;
    int32_t paneFlags = 0;
    int32_t useBrowserSettings = 1;
    int32_t fastDBSearch = 1;
};

class CProcessModeOptions : public COptionsTemplate
{
public:
    static constexpr int kDevelopFeature = 3;

    explicit CProcessModeOptions(const CString& keyPath);
    ~CProcessModeOptions() override = default; // no save
    void Load() override;
    void Save() override;
    void SetDefaults() override;

    int32_t showEditModeIcons = 1;
    int32_t alwaysGenerateRIPs = 1;
};
