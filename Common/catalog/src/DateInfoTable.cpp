#include "Common/catalog/DateInfoTable.h"

#include "Platform/xbase/Data4.h"

void CDBDateInfoTable::Columns(CDBFieldList& fields) const
{
    fields.Add("DATEINFDTE", 'D', 8);
    fields.Add("DESC", 'C', 255);
    fields.Add("ASSET_ID", 'B', 8);
}

void CDBDateInfoTable::Tags(CDBTagList& tags) const
{
    tags.Add("DATE_TAG", "DATEINFDTE", ".NOT. DELETED()", r4unique);
    tags.Add("ASS_ID_TAG", "ASSET_ID");
}
