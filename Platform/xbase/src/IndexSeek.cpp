// Seeks on a tag: the key bytes for a seek text or number, the first entry
// at or after it, and the seek calls.
#include "CompoundIndex.h"

using namespace xbase;

namespace
{

// A whole number of up to 15 digits, as the texts of IDs are, read without
// strtod: it gives the same value, every such number being exact in a double.
bool WholeNumber(const std::string& t, double& value)
{
    const bool negative = !t.empty() && t[0] == '-';
    // The sign is left out of the count, so "-42" has two digits. An empty text or a lone "-" has
    // none and is left to strtod.
    const std::size_t first = negative ? 1 : 0, digits = t.size() - first;
    // Fifteen nines stay below 2 to the 53rd power, so the sum below can neither overflow its
    // integer nor be rounded on becoming a double.
    constexpr std::size_t kMostDigits = 15;
    if (digits == 0 || digits > kMostDigits)
        return false;
    std::int64_t v = 0;
    for (std::size_t i = first; i < t.size(); ++i)
    {
        // A blank, a plus sign, a decimal point or an exponent ends the short way, and SeekKey
        // reads the whole text again with strtod.
        if (t[i] < '0' || t[i] > '9')
            return false;
        v = v * 10 + (t[i] - '0');
    }
    if (negative && v == 0)
        return false; // minus zero, as strtod reads it
    value = double(negative ? -v : v);
    return true;
}

// The key bytes for a seek text on a tag, and how many of them must match.
bool SeekKey(TAG4* tag, const char* text, int length, std::string& key, std::size_t& match)
{
    if (tag->keyType == 'C' || tag->keyType == 'L')
    {
        // A negative length means the text ends at its NUL, and a null text counts as no bytes,
        // which matches every key.
        std::size_t given = text ? (length >= 0 ? std::size_t(length) : std::strlen(text)) : 0;
        // A text longer than the key is cut, so only its first keyLen bytes are compared. With
        // keyLen 5, "AB" gives match 2 and "ABCDEFG" gives match 5.
        std::size_t n = std::min(given, std::size_t(tag->keyLen));
        key.assign(text ? text : "", n);
        match = n;
        key.resize(std::size_t(tag->keyLen), '\0'); // the lowest key with that beginning
        return true;
    }
    std::string t(text ? text : "", text ? std::size_t(std::max(length, 0)) : 0);
    double value = 0;
    if (tag->keyType == 'D' || tag->keyType == 'T')
    {
        long day = 0, ms = 0;
        std::string trimmed = t;
        // For a text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole text is erased.
        trimmed.erase(trimmed.find_last_not_of(' ') + 1);
        if (!date4timeParse(trimmed.c_str(), &day, &ms))
            return false;
        // A 'D' tag is keyed by the day number, a 'T' tag by milliseconds: day 2 and 500 ms give
        // 172800500.
        value = tag->keyType == 'D' ? double(day) : double(day) * 86400000.0 + double(ms);
    }
    else if (!WholeNumber(t, value))
    {
        char* end = nullptr;
        // strtod stops at the first character it cannot read and reports nothing here, so "12abc"
        // seeks 12 and an empty text seeks 0.
        value = std::strtod(t.c_str(), &end);
    }
    key = INDEX4::NumberKey(tag, value);
    // Numbers and dates must match in the whole key; only text keys can be sought by their
    // beginning.
    match = key.size();
    return true;
}

// With next set, the search goes on from the current row's entry if that row already matches;
// otherwise it starts at the first entry for key. Landing on an entry that does not match is
// r4after, not a failure.
int SeekOn(DATA4* data, TAG4* tag, const std::string& key, std::size_t match, bool next)
{
    if (int rc = RefuseUnusable(data, tag); rc != r4success)
        return rc;
    // The current row's waiting changes go out first, so that the tag is searched with that row's
    // own key in it.
    if (int rc = FlushRecord(data); rc < 0)
        return rc;
    INDEX4* index = IndexOf(data);
    return MoveThrough(data, index, tag, [&] {
        Arrival a;
        auto arriveAt = [&](const INDEX4::Step& s) {
            // Without a node there is no entry at or after the key, and the Arrival keeps the
            // state it was made with.
            if (s.node)
            {
                a.kind = Arrival::entry;
                a.at = s;
                // Only the first match bytes decide: a seek for "AB" succeeds on "ABXYZ" and gives
                // r4after on "ACXYZ".
                a.result = s.node->Key(s.index).compare(0, match, key, 0, match) == 0 ? r4success : r4after;
            }
            return a;
        };
        // A corrupt page ends a walk without a node, just as the end of the tag does. The damage
        // count, compared after the search, tells the two apart.
        std::uint64_t damage = index->damage;
        INDEX4::Step at{nullptr, 0};
        // current is filled only when the tests before it hold: a continued seek, a row within the
        // table and not at its end. It is read below only if fromCurrent is true.
        std::string current;
        bool fromCurrent = next && data->recNo >= 1 && data->recNo <= data->count && !data->atEof &&
                           (current = index->Key(tag)).compare(0, match, key, 0, match) == 0;
        const INDEX4::Step& last = index->lastStep;
        // The remembered step may be followed only if nothing has moved since. The epoch changes
        // when the node cache is cleared, so it must be compared before last.node is touched.
        // Failing that, the search goes by key and row: entries are ordered by key, then row
        // number, so from row 7 it asks for the same key at row 8 or later.
        if (fromCurrent && index->lastTag == tag && index->lastEpoch == index->epoch &&
            index->lastEdits == index->edits && !data->changed && last.node &&
            last.index < last.node->Size() && last.node->Recno(last.index) == std::uint32_t(data->recNo) &&
            last.node->Key(last.index) == current)
            at = index->Next(tag, last); // the entry after the current row's own
        else if (fromCurrent)
            at = index->Lower(tag, current, std::uint32_t(data->recNo) + 1);
        else
            at = index->Lower(tag, key, 0);
        if (index->damage != damage)
        {
            a.kind = Arrival::failed;
            return a;
        }
        return arriveAt(at);
    });
}

// The answer a seek for key would give, from the tag alone. An entry whose
// row the table does not hold (the seek would fail reading it) leaves the
// answer to the seek itself.
int LookOn(DATA4* data, TAG4* tag, std::string_view key, std::size_t match)
{
    if (int rc = RefuseUnusable(data, tag); rc != r4success)
        return rc;
    if (int rc = FlushRecord(data); rc < 0)
        return rc;
    // These share one int with the real answers of look, so they must stay distinct from
    // r4success, r4after and r4eof.
    constexpr int kAskTheSeek = 1, kDamaged = -1;
    const auto look = [&](INDEX4* index) -> int {
        const std::uint64_t damage = index->damage;
        // Row 0 comes before any real row, so of several equal keys this finds the one with the
        // lowest row number.
        const INDEX4::Step at = index->Lower(tag, key, 0);
        if (index->damage != damage)
            return kDamaged;
        if (!at.node)
            return r4eof;
        const std::uint32_t recno = at.node->Recno(at.index);
        if (recno < 1 || long(recno) > data->count)
            return kAskTheSeek;
        return at.node->Key(at.index).compare(0, match, key, 0, match) == 0 ? r4success : r4after;
    };
    INDEX4* index = IndexOf(data);
    // This comes before QuietStart, which refuses to begin while the index has dirty nodes.
    if (int rc = index->MergePending(tag); rc != r4success)
        return rc;
    // The first try takes no lock. Its answer counts only if QuietEnd finds the change number and
    // the version as they were; otherwise the same look is repeated under the lock.
    if (index->QuietStart())
    {
        const int answer = look(index);
        if (answer == kDamaged)
            index->bailed = true;
        // QuietEnd stands first in the condition because it must run whatever the answer was: it
        // ends the quiet state, in which Corrupt does not report damage.
        if (index->QuietEnd() && answer != kDamaged && answer != kAskTheSeek)
            return answer;
    }
    int answer = kAskTheSeek;
    {
        // The lock lives only in this block, so it is gone before SeekOn is called below.
        SerialLock serial(data, false);
        if (int rc = RefreshUnderSerial(data, tag, serial, index); rc != r4success)
            return rc;
        answer = look(index);
    }
    // No message is made here: outside a quiet read, Corrupt has already reported the damage
    // through Fail.
    if (answer == kDamaged)
        return e4index;
    return answer == kAskTheSeek ? SeekOn(data, tag, std::string(key), match, false) : answer;
}

int SeekText(DATA4* data, TAG4* tag, const char* text, int length, bool next)
{
    if (!data)
        return e4parmNull;
    if (!tag)
        return Fail(data, r4noTag, "no tag is selected");
    std::string key;
    std::size_t match = 0;
    // SeekKey refuses only a text that does not parse on a date or time tag, hence the wording of
    // the message.
    if (!SeekKey(tag, text, length, key, match))
        return Fail(data, e4parm, std::string("\"") + (text ? text : "") + "\" is not a date for tag " + tag->name);
    return SeekOn(data, tag, key, match, next);
}

int SeekNumber(DATA4* data, TAG4* tag, double value, bool next)
{
    if (!data)
        return e4parmNull;
    if (!tag)
        return Fail(data, r4noTag, "no tag is selected");
    // A date or time tag is accepted, with value in the unit SeekKey computes: days for 'D',
    // milliseconds for 'T'.
    if (tag->keyType == 'C' || tag->keyType == 'L')
        return Fail(data, e4parm, "tag " + tag->name + " has text keys");
    std::string key = INDEX4::NumberKey(tag, value);
    return SeekOn(data, tag, key, key.size(), next);
}

} // namespace

// The d4 calls search the selected tag. A null table is not dereferenced here but passed on, and
// comes back as e4parmNull. The length is measured here because SeekKey takes number and date
// texts by their given length.
int d4seek(DATA4* data, const char* key) { return SeekText(data, data ? data->selected : nullptr, key, key ? int(std::strlen(key)) : 0, false); }
int d4seekN(DATA4* data, const char* key, int length) { return SeekText(data, data ? data->selected : nullptr, key, length, false); }
int d4seekDouble(DATA4* data, double value) { return SeekNumber(data, data ? data->selected : nullptr, value, false); }
int d4seekNext(DATA4* data, const char* key) { return SeekText(data, data ? data->selected : nullptr, key, key ? int(std::strlen(key)) : 0, true); }
int d4seekNextN(DATA4* data, const char* key, int length) { return SeekText(data, data ? data->selected : nullptr, key, length, true); }
int d4seekNextDouble(DATA4* data, double value) { return SeekNumber(data, data ? data->selected : nullptr, value, true); }
// The t4 calls search the tag they are given, on its own table, whichever tag is selected.
int t4seekN(TAG4* tag, const char* key, int length) { return tag ? SeekText(tag->index->data, tag, key, length, false) : e4parmNull; }
int t4seekDouble(TAG4* tag, double value) { return tag ? SeekNumber(tag->index->data, tag, value, false) : e4parmNull; }

// A tag ready for look-ups by number: numeric keys, usable, the row buffer
// written.
static int ReadyForNumberSeeks(TAG4* tag)
{
    DATA4* data = tag->index->data;
    if (tag->keyType == 'C' || tag->keyType == 'L')
        return Fail(data, e4parm, "tag " + tag->name + " has text keys");
    if (int rc = RefuseUnusable(data, tag); rc != r4success)
        return rc;
    if (int rc = FlushRecord(data); rc < 0)
        return rc;
    return r4success;
}

int t4seekRowsDouble(TAG4* tag, const double* values, long count, long* rows)
{
    // Null arrays are accepted when count is zero or less, as nothing is then read or written.
    if (!tag || (count > 0 && (!values || !rows)))
        return e4parmNull;
    if (int rc = ReadyForNumberSeeks(tag); rc != r4success)
        return rc;
    std::vector<std::string> keys;
    keys.reserve(std::size_t(std::max(0L, count)));
    for (long i = 0; i < count; ++i)
        keys.push_back(INDEX4::NumberKey(tag, values[i]));
    std::vector<long> found;
    found.reserve(keys.size());
    // The first key's size serves as the match length for the whole batch. An empty batch passes
    // 0, since front() on an empty vector is undefined.
    if (int rc = TagFirstRows(tag, keys, keys.empty() ? 0 : keys.front().size(), found); rc != r4success)
        return rc;
    // The caller's array is written only after success, so a failed call leaves it as it was.
    std::copy(found.begin(), found.end(), rows);
    return r4success;
}

int t4seekAllRowsDouble(TAG4* tag, double value, std::vector<long>& rows)
{
    rows.clear();
    if (!tag)
        return e4parmNull;
    if (int rc = ReadyForNumberSeeks(tag); rc != r4success)
        return rc;
    const std::string key = INDEX4::NumberKey(tag, value);
    const int rc = TagKeyMatches(tag, key, key.size(), Match::scan, rows);
    // Results that are not negative all become r4success, so a caller learns from rows, not from
    // the code, whether anything matched.
    return rc < 0 ? rc : r4success;
}

int t4seekAllRowsOfKeys(TAG4* tag, std::string_view keys, std::vector<long>& rows, std::vector<std::size_t>& ends)
{
    rows.clear();
    ends.clear();
    if (!tag)
        return e4parmNull;
    DATA4* data = tag->index->data;
    if (tag->keyType != 'C')
        return Fail(data, e4parm, "tag " + tag->name + " has no text keys");
    // The keys lie end to end without separators, each keyLen bytes wide. With keyLen 5, 15 bytes
    // are three keys and 12 bytes are refused.
    if (keys.size() % std::size_t(tag->keyLen) != 0)
        return Fail(data, e4parm, std::to_string(keys.size()) + " bytes of keys for tag " + tag->name);
    if (int rc = RefuseUnusable(data, tag); rc != r4success)
        return rc;
    if (int rc = FlushRecord(data); rc < 0)
        return rc;
    return TagAllRowsOfKeys(tag, keys, rows, ends);
}

int t4entries(TAG4* tag, std::string& keys, std::vector<long>& rows)
{
    if (!tag)
        return e4parmNull;
    // The row buffer written first, so that the tag holds its key.
    if (int rc = FlushRecord(tag->index->data); rc < 0)
        return rc;
    return TagEntries(tag, keys, rows);
}

int t4lookN(TAG4* tag, const char* text, int length)
{
    if (!tag)
        return e4parmNull;
    DATA4* data = tag->index->data;
    // The bounds on keyLen keep the key inside the fixed buffer; a tag outside them takes the
    // string way below.
    if ((tag->keyType == 'C' || tag->keyType == 'L') && tag->keyLen >= 1 && tag->keyLen <= kMaxKey)
    {
        // A text key as SeekKey makes it, in a buffer here: a look-up makes
        // no string of its own.
        char bytes[kMaxKey];
        const std::size_t keyLen = std::size_t(tag->keyLen);
        // The length rules must stay the same as in SeekKey, or a look-up and a seek for one text
        // could give different answers.
        const std::size_t given = text ? (length >= 0 ? std::size_t(length) : std::strlen(text)) : 0;
        const std::size_t n = std::min(given, keyLen);
        // memcpy may not be given a null pointer even for zero bytes, and text can be null here.
        if (n > 0)
            std::memcpy(bytes, text, n);
        std::memset(bytes + n, '\0', keyLen - n); // the lowest key with that beginning
        // The view points into this call's buffer, so LookOn must not keep it; it copies the key
        // into a string before handing it to SeekOn.
        return LookOn(data, tag, std::string_view(bytes, keyLen), n);
    }
    std::string key;
    std::size_t match = 0;
    if (!SeekKey(tag, text, length, key, match))
        return Fail(data, e4parm, std::string("\"") + (text ? text : "") + "\" is not a date for tag " + tag->name);
    return LookOn(data, tag, key, match);
}
