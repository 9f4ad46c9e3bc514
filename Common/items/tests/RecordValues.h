// Values of an entry's catalog record as the tests set and read them: each
// built for the field's own type through the data manager's metadata
// handler.
#pragma once

#include "Common/items/Asset.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataHandler.h"
#include "TestSupport.h"

inline const MetadataField* FieldOf(const DirEntryRefCountPtr& e, int field)
{
    return e->GetDataManager()->GetMetadataHandler()->GetTagField(field);
}

inline void SetRecordText(const DirEntryRefCountPtr& e, int field, const char16_t* text)
{
    MetadataValue v;
    v.SetString(FieldOf(e, field), text);
    e->GetAsset()->SetRecordValue(field, v);
}

inline void SetRecordNumber(const DirEntryRefCountPtr& e, int field, double number)
{
    e->GetAsset()->SetRecordNumber(field, number);
}

// A list value of one item per text (items of no list, the text as key).
inline void SetRecordList(const DirEntryRefCountPtr& e, int field, std::initializer_list<const char*> texts)
{
    MetadataItemList list;
    for (const char* t : texts)
    {
        CMetaLookupItemRec item;
        item.key = t;
        list.items.push_back(item);
    }
    MetadataValue v;
    v.SetList(FieldOf(e, field), list);
    e->GetAsset()->SetRecordValue(field, v);
}

// The display text of the record's value; "-" when there is none.
inline std::string RecordText(const DirEntryRefCountPtr& e, int field)
{
    MetadataValue v;
    CWideString text;
    if (!e->GetAsset()->GetMetadataValue(field, v, 3) || !v.Format(text))
        return "-";
    return N(text);
}

// The record's value as a number in "%g" form; "-" when there is none.
inline std::string RecordNumber(const DirEntryRefCountPtr& e, int field)
{
    double number = 0;
    if (!e->GetAsset()->GetNumber(field, &number, 3))
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%g", number);
    return text;
}
