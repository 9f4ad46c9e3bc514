// The catalog's status codes: every table, interface and operation of the
// catalog answers one of these (1013 is success). Engine results are turned
// into them by CDBTableBase::MapResult.
#pragma once

enum : int
{
    DB_OK = 1013,
    DB_SYSTEM_ERROR = 1014,      // a file-system call failed; the core keeps the error and its text
    DB_ENGINE_ERROR = 1015,      // the engine failed; the core keeps its code and text
    DB_EXISTS = 1016,            // the row, name or key already exists
    DB_NOT_FOUND = 1017,         // no row with that ID or key
    DB_IN_USE = 1018,            // other rows still refer to it
    DB_NO_CATALOG = 1019,        // no catalog in the folder
    DB_NOT_A_FOLDER = 1021,      // the path names a file
    DB_CATALOG_OLDER = 1022,     // the catalog is older than the program
    DB_CATALOG_NEWER = 1023,     // the catalog is newer than the program
    DB_TABLE_MISSING = 1024,     // a table the operation needs is missing
    DB_DUPLICATE_KEY = 1025,     // a unique tag (or a collection) refused a duplicate
    DB_MOVE_TARGET_MISSING = 1026, // the folder of a move or the file type of an edit does not exist
    DB_LOCKED = 1027,            // a lock was refused
    DB_BAD_ARGUMENT = 1030,
    DB_CHANGED = 1031,           // the row changed since the caller read it ("TS" differs)
    DB_NEEDS_EXCLUSIVE = 1033,
    DB_NOT_CONNECTED = 1036,
    DB_CATALOG_EXISTS = 1037,
    DB_NO_INTERFACE = 1038,
    DB_NO_TAG = 1039,
    DB_NOT_SUPPORTED = 1042,
    DB_NOT_INDEXED = 1043,       // a date question on a date field without an index
    DB_BRACKET_OPEN = 1044,
    DB_STRING_TOO_LONG = 1045,   // an indexed text field longer than its index key allows
    DB_TABLE_NOT_OPEN = 1046,
    DB_BAD_LOCATION = 1048,      // a malformed location text
    DB_XML_MISMATCH = 1052,      // catalog XML missing, of another version, or a root unknown
    DB_DATE_RANGE = 1053,        // a date-time outside the storable range
    DB_CANNOT_REPAIR = 1054,
    DB_FILE_MISSING = 1055,
    DB_FILE_BUSY = 1056,
    DB_REFERENCE_MISSING = 1057, // a row that is referred to does not exist
    DB_JOIN_TARGET_MISSING = 1058,
    DB_CANCELLED = 1059,
    DB_READ_ONLY = 1060,
    DB_OPEN_FAILED = 1061,       // the tables could not be opened
    DB_MERGE_SKIP = 1062,        // merge: leave this source row out but remember it
    DB_DISC_CATALOG = 1063,
};

// Final status of a query or run that succeeded, as its result queue carries it.
enum : int
{
    QUERY_SUCCEEDED = 513,
};
