// Compound indexes (".cdx", Visual FoxPro layout): tags, tag order, seeks.
//
// A table created with a tag list gets a compound index of the same stem,
// opened with the table afterwards (CODE4::autoOpen). Every tag is a B+tree
// of keys computed by its key expression over the rows its FOR filter
// accepts; tags follow every append, write, delete mark change, zap and pack.
// Keys: text padded with blanks (at most 240 bytes); numbers as sortable
// 8-byte doubles, a plain I column as a sortable 4-byte integer; D as the
// sortable double of the Julian day; "7" and T as the sortable double of the
// Julian day and its fraction; L as "T"/"F".
//
// With a tag selected, d4top, d4bottom and d4skip move in tag order; with
// none (d4tagSelect(data, nullptr)) in record order. Seeks answer r4success
// (0, found), r4after (2, on the next greater key) or r4eof (3).
#pragma once

#include "Platform/xbase/Data4.h"

#include <string>
#include <string_view>
#include <vector>

struct INDEX4;
struct TAG4;

// The tag of that name (case-insensitive) or null.
TAG4* d4tag(DATA4* data, const char* name);
// The next tag after tag (the first for null), in index order; null after the last.
TAG4* d4tagNext(DATA4* data, TAG4* tag);
void d4tagSelect(DATA4* data, TAG4* tag);
TAG4* d4tagSelected(DATA4* data);
// The table's compound index (null when it has none).
INDEX4* d4index(DATA4* data);
// A number that moves whenever a connection that shares the table changes
// one of its rows (a rewrite, a delete mark, a recall), and with an
// exclusive opening's own changes; with d4recCount, which appends move, a
// cache of the rows tells whether it is still current.
// 0 for a table without a compound index of this engine.
unsigned long i4changeNumber(DATA4* data);
// Beside i4changeNumber and d4recCount, for a cache of the rows: a number
// that never comes back once it moved, and moves whenever this opening
// reads another index file than before (another connection rebuilt or
// replaced it, and the new file counts its changes afresh), drops what it
// cached of the index, or removes rows (zap, pack). The three unchanged
// mean that no row changed. 0 for a table without a compound index of
// this engine (another program's index counts no changes).
unsigned long long i4changeEpoch(DATA4* data);

const char* t4alias(const TAG4* tag);
const char* t4expr(const TAG4* tag);
const char* t4filter(const TAG4* tag);
int t4unique(const TAG4* tag);
// Sets the unique mode (0 or r4unique); r4success, or r4unique when the tag
// already holds duplicate keys (the mode is then unchanged).
int t4uniqueSet(TAG4* tag, int unique);
int t4keyLen(const TAG4* tag);
// The key of the table's current row for this tag.
std::string t4keyOfRow(TAG4* tag);

// Seeks on the selected tag. A text shorter than the key matches the keys
// it begins (partial match); on numeric, D, "7" and T tags the text is
// converted ("123", "CCYYMMDD", "CCYYMMDDhh:mm:ss.mmm").
int d4seek(DATA4* data, const char* key);
int d4seekN(DATA4* data, const char* key, int length);
int d4seekDouble(DATA4* data, double value);
// Seeks the next row with the same key after the current row (found: 0);
// otherwise as d4seek.
int d4seekNext(DATA4* data, const char* key);
int d4seekNextN(DATA4* data, const char* key, int length);
int d4seekNextDouble(DATA4* data, double value);
// Seeks on a tag without selecting it; the table moves to the hit.
int t4seekN(TAG4* tag, const char* key, int length);
int t4seekDouble(TAG4* tag, double value);
// Looks a key up as t4seekN does and answers as it would (r4success when
// the tag holds it, else r4after or r4eof), without moving the table or
// reading a row: for checks that only ask whether a row exists.
int t4lookN(TAG4* tag, const char* key, int length);
// The rows a seek of each value on a numeric tag would arrive at (0 where
// it finds none), from the tag alone: the table does not move and no row
// is read. Values in ascending order are found each near the one before.
// r4success or an error.
int t4seekRowsDouble(TAG4* tag, const double* values, long count, long* rows);
// The rows of every entry of a value's key on a numeric tag, in the tag's
// order (the rows a seek and its seeks of the next entry meet), from the
// tag alone. r4success or an error.
int t4seekAllRowsDouble(TAG4* tag, double value, std::vector<long>& rows);
// The rows of every entry of each key on a text tag, from the tag alone:
// the table does not move and no row is read. keys holds the keys one
// after another, each the tag's whole key length; the rows of key i are
// rows[ends[i - 1]] up to rows[ends[i]] (from 0 for the first), in the tag's
// order (the rows a seek and its seeks of the next entry meet). Keys in
// ascending order are found each near the one before. r4success or an
// error (e4parm when keys is not a whole number of keys, or for a tag
// without text keys).
int t4seekAllRowsOfKeys(TAG4* tag, std::string_view keys, std::vector<long>& rows, std::vector<std::size_t>& ends);
// Every entry of the tag in its order, from the tag alone (the table does
// not move and no row is read): the keys one after another, t4keyLen bytes
// each, appended to keys, and their rows appended to rows. For a question
// the keys answer over most of a tag, one pass instead of a seek per key.
// r4success or an error (e4index for a damaged tag).
int t4entries(TAG4* tag, std::string& keys, std::vector<long>& rows);

// Creates a new compound index for the table from a tag list (replacing any
// it had; safety applies to an existing file) and fills it. r4success,
// r4unique when a unique tag meets a duplicate key, or an error (e4index for
// a descending tag: tags are ascending only).
int i4create(DATA4* data, const TAG4INFO* tags);
// Adds tags to the table's index (creating it when missing) and fills them.
int i4tagAdd(DATA4* data, const TAG4INFO* tags);
// Rebuilds every tag from the rows. r4success, r4unique, or an error.
int d4reindex(DATA4* data);
// Walks every tag and checks its pages, order and key count against the
// rows: r4success, or e4index with the fault in the error text (a tag whose
// key cannot be evaluated here is such a fault).
int d4check(DATA4* data);
