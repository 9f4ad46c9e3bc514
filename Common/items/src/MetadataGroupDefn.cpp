#include "Platform/win32/WideString.h"
#include "Common/items/MetadataGroupDefn.h"
#include "Common/items/ItemsTexts.h"

#include "Common/foundation/TextConvert.h"
#include "Platform/win32/Sync.h"

CMetadataGroupDefn::CMetadataGroupDefn(UINT textId, int low, int high)
    : valueType(3), intLow(low), intHigh(high), intThreshold(0), realLow(0), realHigh(0), bound(0), form(1),
      textId(textId), name(LoadItemsString(textId))
{
}

CMetadataGroupDefn::CMetadataGroupDefn(UINT textId, int valueType, double low, double high)
    : valueType(valueType), intLow(0), intHigh(0), intThreshold(0), realLow(low), realHigh(high), bound(0), form(1),
      textId(textId), name(LoadItemsString(textId))
{
}

CMetadataGroupDefn::CMetadataGroupDefn(UINT textId, int valueType, double bound, int form)
    : valueType(valueType), intLow(0), intHigh(0), intThreshold(0), realLow(0), realHigh(0), bound(bound), form(form),
      textId(textId), name(LoadItemsString(textId))
{
}

bool CMetadataGroupDefn::Contains(double value) const
{
    switch (form)
    {
    case 1:
        if (valueType == 3)
            return intLow <= value && value <= intHigh;
        return realLow <= value && value <= realHigh;
    case 2:
        return value >= bound;
    case 3:
        return value <= bound;
    default:
        return false;
    }
}

namespace
{
void FreeDefn(CMetadataGroupDefn* defn) { delete defn; }
} // namespace

CMetadataGroupDefnList::CMetadataGroupDefnList() : Table<CMetadataGroupDefn>(32, &FreeDefn) { SetOwnsItems(1); }

const CMetadataGroupDefn* CMetadataGroupDefnList::Find(double value) const
{
    for (int i = 0; i < count; ++i)
        if (items[i]->Contains(value))
            return items[i];
    return nullptr;
}

CMetadataGroupDefinitions::CMetadataGroupDefinitions(CDataManager* dataManager) : dataManager(dataManager) { Build(); }

CMetadataGroupDefinitions::~CMetadataGroupDefinitions()
{
    for (auto& [field, list] : lists)
        delete list;
}

CMetadataGroupDefnList* CMetadataGroupDefinitions::GetGroups(int field) const
{
    auto it = lists.find(field);
    return it == lists.end() ? nullptr : it->second;
}

void CMetadataGroupDefinitions::Build()
{
    struct Real
    {
        UINT text;
        double low, high;
    };
    auto addReal = [](CMetadataGroupDefnList* list, int valueType, std::initializer_list<Real> ranges) {
        for (const Real& r : ranges)
            list->Add(new CMetadataGroupDefn(r.text, valueType, r.low, r.high));
    };

    // File size in bytes.
    auto* size = new CMetadataGroupDefnList;
    addReal(size, 4,
            {{17243, 0, 307199},
             {17244, 307200, 511999},
             {17218, 512000, 1023999},
             {17219, 1024000, 2047999},
             {17220, 2048000, 4095999},
             {17245, 4096000, 8191999}});
    size->Add(new CMetadataGroupDefn(17221, 4, 8192000.0, 2));
    lists[8] = size;

    // Focal length.
    auto* focal = new CMetadataGroupDefnList;
    addReal(focal, 4, {{17238, 1, 33}, {17239, 34, 66}});
    focal->Add(new CMetadataGroupDefn(17240, 4, 67.0, 2));
    lists[89] = focal;

    // ISO speed.
    auto* iso = new CMetadataGroupDefnList;
    struct Int
    {
        UINT text;
        int low, high;
    };
    for (const Int& r : {Int{17227, 1, 74}, Int{17228, 75, 149}, Int{17235, 150, 299}, Int{17236, 300, 599},
                         Int{17237, 600, 1199}, Int{17241, 1200, 2399}, Int{17242, 2400, 6400}})
        iso->Add(new CMetadataGroupDefn(r.text, r.low, r.high));
    lists[73] = iso;

    // Exposure time in seconds.
    auto* exposure = new CMetadataGroupDefnList;
    exposure->Add(new CMetadataGroupDefn(17257, 7, 30.0001, 2));
    addReal(exposure, 7,
            {{17258, 21.5, 30},
             {17259, 11.5, 21.4999},
             {17260, 6, 11.4999},
             {17261, 3, 5.9999},
             {17262, 1.5, 2.9999},
             {17263, 0.75, 1.4999},
             {17264, 0.375, 0.74999},
             {17265, 0.1875, 0.374999},
             {17266, 0.09583, 0.18749},
             {17267, 0.05, 0.095829},
             {17268, 0.025, 0.049},
             {17269, 0.0124, 0.0249},
             {17270, 0.006, 0.01239},
             {17271, 0.003, 0.0059},
             {17272, 0.0015, 0.0029},
             {17273, 0.00075, 0.00149},
             {17274, 0.000375, 0.000749},
             {17275, 0.0001875, 0.0003749},
             {17276, 0.00012, 0.00018749}});
    lists[69] = exposure;

    // F-number.
    auto* aperture = new CMetadataGroupDefnList;
    addReal(aperture, 7,
            {{17277, 0.5, 1.19},
             {17278, 1.2, 1.59},
             {17279, 1.6, 2.39},
             {17280, 2.4, 3.39},
             {17281, 3.4, 4.79},
             {17282, 4.8, 6.79},
             {17283, 6.8, 9.49},
             {17284, 9.5, 13.49},
             {17285, 13.5, 18.9},
             {17286, 19, 26.9},
             {17287, 27, 38.49},
             {17288, 38.5, 47.9}});
    aperture->Add(new CMetadataGroupDefn(17289, 7, 48.0, 2));
    lists[70] = aperture;
}

namespace
{
CRITICAL_SECTION g_groupLock;
bool g_initialised = false;
CMetadataGroupDefinitions* g_table = nullptr;
} // namespace

void InitGroupDefinitions()
{
    if (g_initialised)
        return;
    InitializeCriticalSection(&g_groupLock);
    g_initialised = true;
}

CMetadataGroupDefinitions* GetGroupDefinitionTable(CDataManager* dataManager)
{
    if (!g_initialised)
        return nullptr;
    EnterCriticalSection(&g_groupLock);
    if (!g_table)
        g_table = new CMetadataGroupDefinitions(dataManager);
    CMetadataGroupDefinitions* table = g_table;
    LeaveCriticalSection(&g_groupLock);
    return table;
}

void FreeGroupDefinitionTable()
{
    if (g_initialised)
        EnterCriticalSection(&g_groupLock);
    delete g_table;
    g_table = nullptr;
    if (g_initialised)
        LeaveCriticalSection(&g_groupLock);
}

void DeleteGroupDefinitions()
{
    if (!g_initialised)
        return;
    g_initialised = false;
    DeleteCriticalSection(&g_groupLock);
}
