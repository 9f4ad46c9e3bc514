// The folder tree (CFolderTreeOptions), the category tree
// (CCategoryTreeOptions) and the calendar pane (CCalendarViewOptions).
// Product key.
#pragma once

#include "Products/Lumio/app/OptionsTemplate.h"

#include <cstdint>
#include <vector>

// Holds pane settings as public fields that callers read and assign directly, so an assignment
// changes memory and nothing else. The three classes share no state; each takes its key path at
// construction and overrides the same Load, Save and SetDefaults, which lets code drive them
// through the base. Only the category tree adds a block of variable length, kept private behind a
// setter.
class CFolderTreeOptions : public COptionsTemplate
{
public:
    explicit CFolderTreeOptions(const CString& keyPath);
    ~CFolderTreeOptions() override;
    void Load() override;
    void Save() override;
    void SetDefaults() override;

    // Initialisers apply only at construction; resetting a live object depends on what SetDefaults
    // assigns.
    int32_t showEasySelect = 1;
    int32_t enableEasySelectTooltip = 1;
    int32_t mode = 0;
    int32_t confirmMove = 0;
    int32_t showExcludedOverlay = 1;
};

class CCategoryTreeOptions : public COptionsTemplate
{
public:
    explicit CCategoryTreeOptions(const CString& keyPath);
    ~CCategoryTreeOptions() override;
    void Load() override;
    void Save() override;
    void SetDefaults() override;

    // The commonly-used block: a copy of the bytes; the size follows.
    void SetCommonlyUsed(const BYTE* bytes, int32_t length);
    // Returns the member itself, not a copy: replacing the block can invalidate pointers and
    // iterators taken from it.
    const std::vector<BYTE>& GetCommonlyUsed() const { return commonlyUsed; }
    // The default burn-image folder (application data + "/Vor Systems/Lumio").
    static CString DefaultBurnImageLocation();

    int32_t showEasySelect = 1;
    int32_t enableEasySelectTooltip = 1;
    int32_t matchAll = 0;
    int32_t savedSearchesMatchAll = 0;
    int32_t includeSubCategories = 0;
    int32_t confirmDelWithAssigned = 1;
    int32_t confirmDelWithSubDirs = 1;
    int32_t confirmFileRemoval = 1;
    int32_t expandedStates = 31;
    int32_t showIcons = 1;
    CString burnImageLocation;
    int32_t showImageWellDlg = 1;
    int32_t showUncategorizedDlg = 1;
    int32_t showUnratedDlg = 1;
    // Public, unlike the bytes it counts: assigning it directly does not resize commonlyUsed, and
    // the two then disagree.
    int32_t commonlyUsedSize = 0;

private:
    std::vector<BYTE> commonlyUsed;
};

class CCalendarViewOptions : public COptionsTemplate
{
public:
    explicit CCalendarViewOptions(const CString& keyPath);
    ~CCalendarViewOptions() override;
    void Load() override;
    void Save() override;
    void SetDefaults() override;

    int32_t viewMode = 4;
    int32_t use24HourClock = 0;
    int32_t startOfWeek = 0;
    int32_t useFileListFilters = 0;
    int32_t groupName = 8;
    int32_t tagName = 76;
    // The four texts have no initialiser, so each CString begins empty until a member function or
    // caller assigns it.
    CString yearTime;
    CString monthTime;
    CString monthExpandedTime;
    CString dayTime;
};
