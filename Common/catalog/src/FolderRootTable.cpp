#include "Common/catalog/FolderRootTable.h"

void CDBFolderRootTable::Columns(CDBFieldList& fields) const
{
    fields.Add("NAME", 'C', 1040);
    fields.Add("DISC_ID", 'C', 255);
    fields.Add("ROOT_TYPE", 'C', 255);
    fields.Add("SYS_PATH", 'C', 1040);
    fields.Add("DB_RT_PATH", 'C', 600);
    fields.Add("VOL_NAME", 'C', 64);
    fields.Add("FS_TYPE", 'C', 32);
}
