/*
 * Keeps a user's general settings and the layout of the property pane in the registry: the
 * constructor loads them and the destructor writes them back. Plain numbers go through the kValues
 * table, while the pane's rows are stored as numbered values whose count is itself one of those
 * numbers. A count below 1 makes Load build the default layout instead of reading rows. The rows
 * belong to this object; GetPropertyPaneInfo lends them out and SetPropertyPaneInfo takes over a
 * caller's.
 */
#include "Products/Lumio/app/GenericOptions.h"

#include "Common/ui/ColorScheme.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/src/OptionValues.h"

using options::Value;
using G = CGenericOptions;

namespace
{
const Value<G> kValues[] = {
    {.name = u"LockContext", .number = &G::lockContext, .def = 1},
    {.name = u"StretchWallpaper", .number = &G::stretchWallpaper, .def = 1, .reset = 1},
    {.name = u"ShowShellContextAsDefault", .number = &G::showShellContextAsDefault, .def = 0, .reset = 0},
    {.name = u"AutoRotateBrowserWarning", .number = &G::autoRotateBrowserWarning, .def = 1, .reset = 1},
    {.name = u"AutoRotateViewerWarning", .number = &G::autoRotateViewerWarning, .def = 1, .reset = 1},
    {.name = u"ColorScheme", .number = &G::colorScheme, .def = 1},
    {.name = u"ShowCustomPropertyPane", .number = &G::showCustomPropertyPane, .def = 1},
    {.name = u"PropertyPaneInfoCount", .number = &G::propertyPaneInfoCount, .def = -1},
};

// The default pane: four sections, each a title (string resource) and its
// fields as (group, tag).
struct DefaultSection
{
    UINT title;
    std::initializer_list<std::pair<int32_t, int32_t>> fields;
};
const DefaultSection kDefaultSections[] = {
    {17063, {{2, 19}, {2, 21}, {2, 22}}},
    {17052, {{1, 4}, {1, 7}, {1, 11}, {1, 10}, {1, 9}, {1, 48}, {1, 39}}},
    {17204, {{7, 55}, {7, 61}, {8, 80}, {8, 81}, {8, 73}, {8, 83}, {8, 86}, {8, 88}, {8, 89}, {8, 115}}},
    {17206, {{21, 376}, {21, 377}, {21, 372}, {21, 358}, {21, 375}, {21, 364}}},
};
} // namespace

CGenericOptions::CGenericOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    rows.SetOwnsItems(1);
    Load();
}

CGenericOptions::~CGenericOptions()
{
    Save();
}

void CGenericOptions::BuildDefaultLayout()
{
    propertyPaneTitle = LoadAppString(kPaneTitleString);
    for (const auto& section : kDefaultSections)
    {
        rows.Add(new CCustomPropertyData(-1, -1, 1, LoadAppString(section.title), 0));
        // The table gives (group, tag) but the row takes the tag first: {2, 19} becomes tag 19 in
        // group 2.
        for (auto [group, tag] : section.fields)
            rows.Add(new CCustomPropertyData(tag, group, 0, CString(), 0));
    }
    // Titles count as rows too: 4 sections with 26 fields give 30. A positive count also makes the
    // next Save store the rows, so a later Load reads them back.
    propertyPaneInfoCount = rows.GetCount();
}

void CGenericOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    options::ReadValues<G>(key, *this, kValues);
    rows.SetOwnsItems(1);
    // Cleared before the count is looked at, so a repeated Load replaces the layout on both paths
    // instead of adding to it.
    rows.RemoveAll();
    // With nothing stored the count is its default, -1. A stored 0 lands here as well, so an
    // emptied pane comes back with the default layout.
    if (propertyPaneInfoCount < 1)
    {
        BuildDefaultLayout();
        return;
    }
    // Cleared first, so an earlier title cannot outlive a reload that finds none stored.
    propertyPaneTitle = CString();
    options::ReadText(key, u"PropertyPaneTitle", propertyPaneTitle);
    // Two digits are a minimum: row 3 is read from Property03Tag, row 100 from Property100Tag.
    // Values at or above the count, left by a longer layout, go unread.
    for (int32_t i = 0; i < propertyPaneInfoCount; ++i)
    {
        int32_t group = options::ReadNumber(key, options::IndexedName(u"Property%02dGroup", i), 0);
        int32_t isTitle = options::ReadNumber(key, options::IndexedName(u"Property%02dIsTitle", i), 0);
        int32_t collapsed = options::ReadNumber(key, options::IndexedName(u"Property%02dIsCollapsed", i), 0);
        CString title;
        options::ReadText(key, options::IndexedName(u"Property%02dTitle", i), title);
        int32_t tag = options::ReadNumber(key, options::IndexedName(u"Property%02dTag", i), 0);
        rows.Add(new CCustomPropertyData(tag, group, isTitle, title, collapsed));
    }
}

void CGenericOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    // Declared after key, so it is destroyed before the key it was given.
    CSettingsKey::WriteGroup group(key);
    for (const auto& v : kValues)
    {
        if (v.number == &G::colorScheme)
            // The scheme in use, which may differ from the value loaded.
            options::WriteNumber(key, v.name, GetCurrentColorScheme());
        else
            options::WriteValue<G>(key, *this, v);
    }
    options::WriteText(key, u"PropertyPaneTitle", propertyPaneTitle);
    if (propertyPaneInfoCount <= 0)
        return;
    for (int i = 0; i < rows.GetCount(); ++i)
    {
        const CCustomPropertyData* row = rows.GetAt(i);
        options::WriteNumber(key, options::IndexedName(u"Property%02dIsTitle", i), row->isTitle);
        options::WriteText(key, options::IndexedName(u"Property%02dTitle", i), row->title);
        options::WriteNumber(key, options::IndexedName(u"Property%02dIsCollapsed", i), row->isCollapsed);
        options::WriteNumber(key, options::IndexedName(u"Property%02dTag", i), row->tag);
        options::WriteNumber(key, options::IndexedName(u"Property%02dGroup", i), row->group);
    }
}

void CGenericOptions::SetDefaults()
{
    // The pane's title and rows are not in this table, so they stay as they are.
    options::ResetValues<G>(*this, kValues);
}

void CGenericOptions::GetPropertyPaneInfo(CPropertyPaneInfoTable& out) const
{
    out.RemoveAll();
    // The caller gets the same row objects, not copies; they last until Load, SetPropertyPaneInfo
    // or the destructor lets go of them.
    out.SetOwnsItems(0);
    for (int i = 0; i < rows.GetCount(); ++i)
        out.Add(rows.GetAt(i));
}

void CGenericOptions::SetPropertyPaneInfo(CPropertyPaneInfoTable& in)
{
    rows.SetOwnsItems(1);
    rows.RemoveAll();
    // The row objects pass to this object; without this both tables would own them.
    in.SetOwnsItems(0);
    for (int i = 0; i < in.GetCount(); ++i)
        rows.Add(in.GetAt(i));
    // Must follow rows: Save tests this count and Load reads that many rows.
    propertyPaneInfoCount = rows.GetCount();
}
