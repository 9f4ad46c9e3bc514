// Steps every interface method shares (inside the catalog folder only).
#pragma once

#include "Common/catalog/CatalogStatus.h"

// The connection's table manager as m; a method of an interface whose
// connection has gone answers 1036.
#define CATALOG_TABLES_OR_RETURN(m)                                                                          \
    CDBTableManager* m = Tables();                                                                           \
    if (!m)                                                                                                  \
    return DB_NOT_CONNECTED
