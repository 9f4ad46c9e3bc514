// CDBInterfaceBase: the base of the catalog's interface classes, bound to the
// connection core whose table manager they reach the tables through.
#pragma once

#include "Common/catalog/CatalogStatus.h"

class CDBConnectionCore;
class CDBTableManager;

class CDBInterfaceBase
{
public:
    // The tables DisableTableAutoIncrement knows.
    enum TableKind : int
    {
        TABLE_ASSET = 0,
        TABLE_CATEGORY = 1,
        TABLE_CATEGORY_ROOT = 2,
        TABLE_FOLDER = 3,
        TABLE_FOLDER_ROOT = 4,
        TABLE_FILE_TYPE = 5,
        TABLE_LOOKUP_LIST_ITEM = 6,
        TABLE_ASSET_TYPE = 7,
        TABLE_DATE_INFO = 8,
    };

    explicit CDBInterfaceBase(CDBConnectionCore* core) : core(core) {}
    virtual ~CDBInterfaceBase() = default;

    // Rows copied in from older catalogs keep their IDs: the table of that
    // kind stops numbering its key until reopened. Other kinds do nothing.
    int DisableTableAutoIncrement(int kind);

protected:
    // A connection in the read-only access mode: writers answer 1060.
    bool IsReadOnly() const;
    CDBTableManager* Tables() const;

    CDBConnectionCore* core;
};
