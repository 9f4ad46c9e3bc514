// CGenericOptions: program-wide switches (context menus, wallpaper, rotation
// warnings), the user interface's colour scheme and the layout of the
// customisable properties pane. Product key.
#pragma once

#include "Common/foundation/Table.h"
#include "Products/Lumio/app/OptionsTemplate.h"

#include <cstdint>

// One row of the properties pane: a section title or a metadata field.
class CCustomPropertyData
{
public:
    CCustomPropertyData(int32_t tag, int32_t group, int32_t isTitle, const CString& title, int32_t isCollapsed)
        : isTitle(isTitle), isCollapsed(isCollapsed), title(title), tag(tag), group(group)
    {
    }
    int32_t isTitle;
    int32_t isCollapsed;
    CString title;
    int32_t tag;   // -1 for title rows
    int32_t group; // -1 for title rows
};

class CPropertyPaneInfoTable : public Table<CCustomPropertyData>
{
public:
    CPropertyPaneInfoTable() : Table(32, [](CCustomPropertyData* row) { delete row; }) {}
};

class CGenericOptions : public COptionsTemplate
{
public:
    // String resources of the default pane layout.
    static constexpr UINT kPaneTitleString = 789;

    explicit CGenericOptions(const CString& keyPath);
    ~CGenericOptions() override;

    void Load() override;
    void Save() override;
    void SetDefaults() override;

    // The group's rows, not owned by the caller's table.
    void GetPropertyPaneInfo(CPropertyPaneInfoTable& out) const;
    // Takes over the table's rows (the caller's table must not delete them).
    void SetPropertyPaneInfo(CPropertyPaneInfoTable& in);

    int32_t lockContext = 1;
    int32_t stretchWallpaper = 1;
    int32_t showShellContextAsDefault = 0;
    int32_t autoRotateBrowserWarning = 1;
    int32_t autoRotateViewerWarning = 1;
    int32_t colorScheme = 1;
    int32_t showCustomPropertyPane = 1;
    int32_t propertyPaneInfoCount = -1;
    CString propertyPaneTitle;

private:
    void BuildDefaultLayout();
    CPropertyPaneInfoTable rows;
};
