// A catalog field's value in the columns of the current row: shared by the
// Asset table (fields of the Asset row) and the side tables.
#pragma once

#include "Common/catalog/FieldValues.h"
#include "Common/catalog/Records.h"

class CDBTableBase;

// Sets the field's column(s) of the current row by the value's kind (the row
// is not written). List kinds only add their field ID to deferred. The
// modified flag is cleared for the written kinds.
int WriteValueColumns(CDBTableBase& table, CDBFieldValueBase& value, const CDBFieldSetFieldRec& field,
                      CDBIDVector& deferred);
// Fills the value from the current row (list kinds from the asset's
// LookupValueItem rows); clears the modified flag and marks it stored. A
// failed list read is the answer, the value then keeps its items.
int ReadValueColumns(CDBTableBase& table, CDBFieldValueBase& value, const CDBFieldSetFieldRec& field,
                     INT64 assetID);
