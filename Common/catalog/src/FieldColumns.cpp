#include "FieldColumns.h"

#include "Common/catalog/LookupListTables.h"
#include "Common/catalog/TableBase.h"
#include "Common/catalog/TableManager.h"
#include "Platform/xbase/Field4.h"

int WriteValueColumns(CDBTableBase& table, CDBFieldValueBase& value, const CDBFieldSetFieldRec& field,
                      CDBIDVector& deferred)
{
    const char* column = field.COL_NAME.c_str();
    int status = DB_OK;
    switch (value.GetFieldType())
    {
    case FV_INTEGER: table.SetInt(column, static_cast<CDBFieldValueInteger&>(value).GetValue()); break;
    case FV_ID: table.SetInt64(column, static_cast<CDBFieldValueID&>(value).GetValue()); break;
    case FV_SINGLE_LOOKUP: table.SetInt64(column, static_cast<CDBFieldValueSingleLookupList&>(value).GetValue()); break;
    case FV_DOUBLE: f4assignDouble(table.GetField(column), static_cast<CDBFieldValueDouble&>(value).GetValue()); break;
    case FV_BOOLEAN:
        table.SetInt(column, static_cast<signed char>(static_cast<CDBFieldValueBoolean&>(value).GetValue()));
        break;
    case FV_DATETIME: {
        auto& date = static_cast<CDBFieldValueDateTime&>(value);
        FILETIME when = date.GetValue();
        if (table.SetDateTime(when, table.GetField(column), 0) == DB_DATE_RANGE)
        {
            // A date the column cannot hold is stored and kept as no date.
            date.SetValue(FILETIME{});
            FILETIME none{};
            status = table.SetDateTime(none, table.GetField(column), 0);
        }
        break;
    }
    case FV_STRING: table.SetString(column, static_cast<CDBFieldValueString&>(value).GetValue().c_str()); break;
    case FV_MEMO: table.SetMemo(column, static_cast<CDBFieldValueMemo&>(value).GetValue().c_str()); break;
    case FV_BINARY_MEMO: {
        const BYTE* bytes = nullptr;
        DWORD length = 0;
        static_cast<CDBFieldValueBinaryMemo&>(value).GetData(bytes, length);
        table.SetMemoBytes(column, bytes, length);
        break;
    }
    case FV_RATIONAL: {
        auto& fraction = static_cast<CDBFieldValueRational&>(value);
        f4assignDouble(table.GetField(column), fraction.GetValue());
        table.SetInt((field.COL_NAME + "-N").c_str(), fraction.GetNumerator());
        table.SetInt((field.COL_NAME + "-D").c_str(), fraction.GetDenominator());
        break;
    }
    case FV_MULTI_LOOKUP:
    case FV_MULTI_STRING: deferred.Add(value.GetFieldID()); return DB_OK;
    default: break;
    }
    if (status == DB_OK)
        value.ClearModified();
    return status;
}

int ReadValueColumns(CDBTableBase& table, CDBFieldValueBase& value, const CDBFieldSetFieldRec& field, INT64 assetID)
{
    const char* column = field.COL_NAME.c_str();
    int status = DB_OK;
    switch (value.GetFieldType())
    {
    case FV_INTEGER: static_cast<CDBFieldValueInteger&>(value).SetValue(table.GetInt(column)); break;
    case FV_ID: static_cast<CDBFieldValueID&>(value).SetValue(table.GetInt64(column)); break;
    case FV_SINGLE_LOOKUP: static_cast<CDBFieldValueSingleLookupList&>(value).SetValue(table.GetInt64(column)); break;
    case FV_DOUBLE: static_cast<CDBFieldValueDouble&>(value).SetValue(f4double(table.GetField(column))); break;
    case FV_BOOLEAN: static_cast<CDBFieldValueBoolean&>(value).SetValue(BYTE(table.GetInt(column))); break;
    case FV_DATETIME: static_cast<CDBFieldValueDateTime&>(value).SetValue(table.GetDateTimeByName(column)); break;
    case FV_STRING: static_cast<CDBFieldValueString&>(value).SetValue(table.GetString(column)); break;
    case FV_MEMO: static_cast<CDBFieldValueMemo&>(value).SetValue(table.GetMemo(column)); break;
    case FV_BINARY_MEMO: {
        const std::string bytes = table.GetMemoBytes(column);
        static_cast<CDBFieldValueBinaryMemo&>(value).SetData(reinterpret_cast<const BYTE*>(bytes.data()),
                                                            DWORD(bytes.size()));
        break;
    }
    case FV_RATIONAL: {
        auto& fraction = static_cast<CDBFieldValueRational&>(value);
        fraction.SetNumerator(table.GetInt((field.COL_NAME + "-N").c_str()));
        fraction.SetDenominator(table.GetInt((field.COL_NAME + "-D").c_str()));
        break;
    }
    case FV_MULTI_LOOKUP:
    case FV_MULTI_STRING: {
        CDBIDVector ids;
        status = table.GetManager()->GetLookupValueItemTable()->GetItemIDsOfAssetField(assetID, value.GetFieldID(), ids);
        if (status == DB_OK)
            static_cast<CDBFieldValueMultiListBase&>(value).SetIDs(ids);
        break;
    }
    default: break;
    }
    value.ClearModified();
    value.SetStored(FV_STORED);
    return status;
}
