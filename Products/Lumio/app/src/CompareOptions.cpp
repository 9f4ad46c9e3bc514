/*
 * Keeps the settings of the image comparison window in the registry under HKEY_CURRENT_USER. One
 * table pairs a registry name with a member and its default, and loading walks that table, while
 * saving looks names up in it through a separate order list. Construction loads the members and
 * destruction saves them, so between the two the members are the working copy. A change made to a
 * member reaches the registry at the next Save, at the latest when the object is destroyed.
 */
#include "Products/Lumio/app/CompareOptions.h"

#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/src/OptionValues.h"

using options::Value;
using G = CCompareOptions;

namespace
{
// A row fills either .number or .text, and Load tells the two kinds apart by testing .text. The
// three text rows carry no .def, because their default is built at run time by DefaultFieldList. A
// new setting needs a row here and its name in kSaveOrder, since Save is driven by that list.
const Value<G> kValues[] = {
    {.name = u"CompareUEWarning", .number = &G::ueWarning, .def = 0},
    {.name = u"CompareOEWarning", .number = &G::oeWarning, .def = 0},
    {.name = u"CompareUEThreshold", .number = &G::ueThreshold, .def = 0},
    {.name = u"CompareOEThreshold", .number = &G::oeThreshold, .def = 255},
    {.name = u"CompareHistogram", .number = &G::histogram, .def = 0},
    {.name = u"CompareHistRed", .number = &G::histRed, .def = 0},
    {.name = u"CompareHistGreen", .number = &G::histGreen, .def = 0},
    {.name = u"CompareHistBlue", .number = &G::histBlue, .def = 0},
    {.name = u"CompareHistGrey", .number = &G::histGrey, .def = 1},
    {.name = u"CompareText", .number = &G::text, .def = 0},
    {.name = u"PrevNextButtons", .number = &G::prevNextButtons, .def = 1},
    {.name = u"CompareZoomMode", .number = &G::zoomMode, .def = 3},
    {.name = u"CompareZoomLock", .number = &G::zoomLock, .def = 1},
    {.name = u"ComparePanLock", .number = &G::panLock, .def = 1},
    {.name = u"CompareMaximized", .number = &G::maximized, .def = 1},
    {.name = u"MagnifyingGlassPower", .number = &G::magnifyingGlassPower, .def = 4},
    {.name = u"MagnifyingGlassSmoothing", .number = &G::magnifyingGlassSmoothing, .def = 1},
    {.name = u"PropertiesPanel", .number = &G::propertiesPanel, .def = 0},
    {.name = u"ImageMetaDataFields", .text = &G::imageMetaDataFields},
    {.name = u"ImageShowFileName", .number = &G::imageShowFileName, .def = 1},
    {.name = u"ImageShowFileSize", .number = &G::imageShowFileSize, .def = 1},
    {.name = u"ImageShowDims", .number = &G::imageShowDims, .def = 1},
    {.name = u"ImageShowType", .number = &G::imageShowType, .def = 1},
    {.name = u"ImageShowDate", .number = &G::imageShowDate, .def = 1},
    {.name = u"ImageFieldNames", .number = &G::imageFieldNames, .def = 1},
    {.name = u"ImageShowMetaData", .number = &G::imageShowMetaData, .def = 1},
    {.name = u"ThumbMetaDataFields", .text = &G::thumbMetaDataFields},
    {.name = u"ThumbShowFileName", .number = &G::thumbShowFileName, .def = 1},
    {.name = u"ThumbShowFileSize", .number = &G::thumbShowFileSize, .def = 0},
    {.name = u"ThumbShowDims", .number = &G::thumbShowDims, .def = 0},
    {.name = u"ThumbShowType", .number = &G::thumbShowType, .def = 0},
    {.name = u"ThumbShowDate", .number = &G::thumbShowDate, .def = 0},
    {.name = u"ThumbFieldNames", .number = &G::thumbFieldNames, .def = 0},
    {.name = u"ThumbShowMetaData", .number = &G::thumbShowMetaData, .def = 1},
    {.name = u"IC_WindowLeft", .number = &G::windowLeft, .def = 0},
    {.name = u"IC_WindowTop", .number = &G::windowTop, .def = 0},
    {.name = u"IC_WindowRight", .number = &G::windowRight, .def = 0},
    {.name = u"IC_WindowBottom", .number = &G::windowBottom, .def = 0},
    {.name = u"PropPanelMetaDataFields", .text = &G::propPanelMetaDataFields},
    {.name = u"PropPanelShowFileName", .number = &G::propPanelShowFileName, .def = 1},
    {.name = u"PropPanelShowFileSize", .number = &G::propPanelShowFileSize, .def = 1},
    {.name = u"PropPanelShowDims", .number = &G::propPanelShowDims, .def = 1},
    {.name = u"PropPanelShowType", .number = &G::propPanelShowType, .def = 1},
    {.name = u"PropPanelShowDate", .number = &G::propPanelShowDate, .def = 1},
    {.name = u"PropPanelFieldNames", .number = &G::propPanelFieldNames, .def = 1},
    {.name = u"PropPanelShowMetaData", .number = &G::propPanelShowMetaData, .def = 1},
};

// Holds the same 46 names as kValues, in the order Save passes on. It differs from the table in
// one place: the four IC_Window values come last here, after the PropPanel group, while the table
// has them before it. The names must match the table's spelling exactly, because they are the only
// link between the two.
const WCHAR* const kSaveOrder[] = {
    u"CompareUEWarning", u"CompareOEWarning", u"CompareUEThreshold", u"CompareOEThreshold", u"CompareHistogram",
    u"CompareHistRed", u"CompareHistGreen", u"CompareHistBlue", u"CompareHistGrey", u"CompareText",
    u"PrevNextButtons", u"CompareZoomMode", u"CompareZoomLock", u"ComparePanLock", u"CompareMaximized",
    u"MagnifyingGlassPower", u"MagnifyingGlassSmoothing", u"PropertiesPanel", u"ImageMetaDataFields",
    u"ImageShowFileName", u"ImageShowFileSize", u"ImageShowDims", u"ImageShowType", u"ImageShowDate",
    u"ImageFieldNames", u"ImageShowMetaData", u"ThumbMetaDataFields", u"ThumbShowFileName", u"ThumbShowFileSize",
    u"ThumbShowDims", u"ThumbShowType", u"ThumbShowDate", u"ThumbFieldNames", u"ThumbShowMetaData",
    u"PropPanelMetaDataFields", u"PropPanelShowFileName", u"PropPanelShowFileSize", u"PropPanelShowDims",
    u"PropPanelShowType", u"PropPanelShowDate", u"PropPanelFieldNames", u"PropPanelShowMetaData",
    u"IC_WindowLeft", u"IC_WindowTop", u"IC_WindowRight", u"IC_WindowBottom"};
} // namespace

// Builds the field list used when a text setting is missing. The fields follow each other without
// a separator, in the order of kFieldStrings: with group text "G" and fields "A" and "B" the
// result is "<G:A><G:B>".
CString CCompareOptions::DefaultFieldList()
{
    // The group name is the same for the whole list, so it is loaded once before the loop.
    CString group = LoadAppString(kFieldGroupString);
    CString list;
    for (UINT field : kFieldStrings)
        list += CString(u"<") + group + u":" + LoadAppString(field) + u">";
    return list;
}

// The base class is constructed first with the root key and path, which Load then reads back
// through GetRootKey and GetKeyPath. After construction the members hold stored values or
// defaults.
CCompareOptions::CCompareOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

// Saving here makes changed members persist without an explicit call to Save. It runs in the
// destructor's body, while the members and the base class still exist.
CCompareOptions::~CCompareOptions()
{
    Save();
}

// Overwrites the members named in the table, so unsaved changes are lost when it is called again
// on a live object.
void CCompareOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    // Built once and shared by the three text settings, so they all start from the same field
    // list.
    CString defaults = DefaultFieldList();
    for (const auto& v : kValues)
    {
        if (v.text)
        {
            // A stored empty list stays empty; only a missing one is the default.
            CString stored;
            // ReadText fills stored before the choice is made, and its result, not the length of
            // the text, decides. A stored "" is therefore kept as a deliberate choice of no
            // fields.
            this->*(v.text) = options::ReadText(key, v.name, stored) ? stored : defaults;
        }
        else
            options::ReadValue<G>(key, *this, v);
    }
}

// Writes the current members whether or not they changed since Load.
void CCompareOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    // Must stay in scope until the last value is written. Being declared after key, it is also
    // destroyed before key.
    CSettingsKey::WriteGroup group(key);
    options::WriteInOrder<G>(key, *this, kValues, kSaveOrder);
}

// Changes the members only; the rectangle is stored with the next Save. The edges are taken as
// given, without checking their order.
void CCompareOptions::SetWindowRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    windowLeft = left;
    windowTop = top;
    windowRight = right;
    windowBottom = bottom;
}

// The edges come back in the order SetWindowRect takes them. Their table defaults are all 0, so a
// rectangle that was never stored is empty, and a caller can recognise it by that.
void CCompareOptions::GetWindowRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const
{
    left = windowLeft;
    top = windowTop;
    right = windowRight;
    bottom = windowBottom;
}
