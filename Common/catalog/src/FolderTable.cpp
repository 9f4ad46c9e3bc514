#include "Common/catalog/FolderTable.h"

#include "Platform/xbase/Index4.h"

void CDBFolderTable::Columns(CDBFieldList& fields) const
{
    fields.Add("NAME", 'C', 780);
    fields.Add("FOLD_RT_ID", 'B', 8);
    fields.Add("PRNT_ID", 'B', 8);
    fields.Add("FOLDR_TYPE", 'I', 10);
    fields.Add("IS_EXCLUDE", 'I', 4);
    fields.Add("LASTSCANDT", '7', 8);
    fields.Add("LAST_PLUS", '7', 8);
    fields.Add("ATTRS", 'I', 10);
    fields.Add("SORT", 'I', 10);
    fields.Add("ISSORTREV", 'I', 4);
    fields.Add("GROUPSET", 'I', 10);
    fields.Add("ISGROUPREV", 'I', 4);
    fields.Add("GROUPRES", 'I', 10);
}

void CDBFolderTable::Tags(CDBTagList& tags) const
{
    tags.Add("NAME_TAG", "LEFT(UPPER(NAME), 240)", ".NOT. DELETED()");
    tags.Add("FR_IT_TAG", "FOLD_RT_ID");
    tags.Add("PRID_TAG", "PRNT_ID", ".NOT. DELETED()");
    tags.Add("FR_PR_TAG", "STRZERO(FOLD_RT_ID, 10) + STRZERO(PRNT_ID, 10)", ".NOT. DELETED()");
}

int CDBFolderTable::Open(int flag)
{
    const int status = OpenByName(stem, flag);
    if (status == DB_OK)
        if (TAG4* tag = GetTag("FR_PR_TAG"))
            t4uniqueSet(tag, 0);
    return status;
}
