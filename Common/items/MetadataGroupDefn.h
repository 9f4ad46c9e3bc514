// Value groups of numeric metadata fields.
//
// File lists and trees can group entries by file size, exposure time,
// aperture, ISO speed and focal length. Each of these fields has a fixed list
// of named value ranges; an entry goes into the range that holds its value.
// One table of those lists exists per process, built on first request.
//
//   InitGroupDefinitions();                            // at start-up
//   CMetadataGroupDefinitions* t = GetGroupDefinitionTable(dm);
//   const CMetadataGroupDefnList* sizes = t->GetGroups(8);
//   FreeGroupDefinitionTable();  DeleteGroupDefinitions(); // at the end
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/foundation/Table.h"
#include "Platform/win32/Types.h"

#include <map>

class CDataManager;

// One named range of values.
class CMetadataGroupDefn
{
public:
    // Integer range low..high (valueType 3, closed).
    CMetadataGroupDefn(UINT textId, int low, int high);
    // Real range low..high of the given valueType (4 or 7, closed).
    CMetadataGroupDefn(UINT textId, int valueType, double low, double high);
    // Open range: form 2 is value >= bound, form 3 value <= bound.
    CMetadataGroupDefn(UINT textId, int valueType, double bound, int form);

    // True when the value lies in the range (integer bounds for valueType 3,
    // real bounds otherwise).
    bool Contains(double value) const;

    int valueType;
    int intLow;
    int intHigh;
    int intThreshold; // the bound of the open integer forms
    double realLow;
    double realHigh;
    double bound;
    int form; // 1 closed, 2 open upward, 3 open downward
    UINT textId;
    CWideString name;
};

// A field's ranges, in list order; owns its definitions.
class CMetadataGroupDefnList : public Table<CMetadataGroupDefn>
{
public:
    CMetadataGroupDefnList();
    // The definition whose range holds the value, or null (a gap or outside
    // every range).
    const CMetadataGroupDefn* Find(double value) const;
};

class CMetadataGroupDefinitions
{
public:
    explicit CMetadataGroupDefinitions(CDataManager* dataManager);
    ~CMetadataGroupDefinitions();
    CMetadataGroupDefinitions(const CMetadataGroupDefinitions&) = delete;
    CMetadataGroupDefinitions& operator=(const CMetadataGroupDefinitions&) = delete;

    // The field's list, or null when the field has none.
    CMetadataGroupDefnList* GetGroups(int field) const;
    CDataManager* GetDataManager() const { return dataManager; }

private:
    void Build();

    std::map<int, CMetadataGroupDefnList*> lists;
    CDataManager* dataManager;
};

void InitGroupDefinitions();
// Null before InitGroupDefinitions and after DeleteGroupDefinitions.
CMetadataGroupDefinitions* GetGroupDefinitionTable(CDataManager* dataManager);
void FreeGroupDefinitionTable();
void DeleteGroupDefinitions();
