// The configuration table "Config": one row with the catalog's format
// version (1.7.0 for this program) and the backup reminder state.
#pragma once

#include "Common/catalog/CatalogTable.h"
#include "Common/catalog/Records.h"

class CDBConfigTable : public CDBCatalogTable
{
public:
    // CheckVersion's answers.
    enum : int
    {
        VERSION_UNREADABLE = 0,
        VERSION_OLDER = 1,
        VERSION_CURRENT = 2,
        VERSION_NEWER = 3,
    };

    explicit CDBConfigTable(CDBConnectionCore* core) : CDBCatalogTable(core, "Config", "CONF_ID") {}

    // The row of a new catalog: 1.7.0, the next backup reminder now, every
    // 120 days.
    int AddDefaultRecords() override;
    // The configuration of another catalog is never merged.
    int MergeFrom(CDBTableBase* source, int mode, IProgress* progress) override;

    int AddConfigRecord(CDBConfigRec& record);
    // The last row (record order); 1017 when the table is empty.
    int GetConfigRecord(CDBConfigRec& record);
    int CheckVersion();
    // "%d.%d.%d" of the row.
    int GetVersionString(CString& text);

protected:
    void Columns(CDBFieldList& fields) const override;
};
