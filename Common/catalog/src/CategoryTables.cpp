#include "Common/catalog/CategoryTables.h"

void CDBCategoryRootTable::Columns(CDBFieldList& fields) const
{
    fields.Add("NAME", 'C', 255);
    fields.Add("ICON_ID", 'I', 10);
}

void CDBCategoryTable::Columns(CDBFieldList& fields) const
{
    fields.Add("NAME", 'C', 255);
    fields.Add("CAT_ROOTID", 'B', 8);
    fields.Add("PRNT_ID", 'B', 8);
    fields.Add("ATTRIBS", 'I', 10);
    fields.Add("IS_EXCLUDE", 'I', 4);
}

void CDBCategoryTable::Tags(CDBTagList& tags) const
{
    tags.Add("CR_ID_TAG", "CAT_ROOTID");
    tags.Add("PRID_TAG", "PRNT_ID", ".NOT. DELETED()");
    tags.Add("CR_PR_TAG", "STRZERO(CAT_ROOTID, 10) + STRZERO(PRNT_ID, 10)", ".NOT. DELETED()");
}
