/*
 * Holds the rules for the import dialog's input and placement, as functions that keep no state
 * between calls and work on what the caller passes in. Subfolder text is filtered while it is
 * edited, normalised, and checked for a message to show. The format and folder lists are kept with
 * the latest choice at the front, and each has a pair of functions that turn it into a stored byte
 * block and back. The rest pick a readable folder name, shorten text to a width and place the
 * dialog.
 */
#include "Products/Lumio/acquire/ImportDialogRules.h"
#include "Products/Lumio/acquire/ImportInfo.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/items/ItemIDList.h"
#include "Common/items/SpecialFolders.h"
#include "Platform/win32/ShellPath.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/Volumes.h"

#include <algorithm>
#include <cstring>

namespace
{
// Both separators are in the set, so fixed text that has passed the filter is a single folder
// name.
constexpr std::u16string_view kNotInFolderNames = u"\\/\"*<>?|:";
// Has y and d in lower case and M in upper case, so a letter must be folded to that case before it
// is looked up. The separators let a date span several folder levels, as in yyyy\MM.
constexpr std::u16string_view kDateCharacters = u"ydM \\/,.-";

// Any mode between the two values counts as a date mode, so the numeric order of the modes matters
// here.
bool IsDateMode(int mode) { return mode >= kSubfolderToday && mode <= kSubfolderFileDate; }

// Strips U+0020 only, so tabs stay. Text made of spaces alone comes back empty.
std::u16string Trim(const std::u16string& text)
{
    const auto first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos)
        return {};
    const auto last = text.find_last_not_of(u' ');
    return text.substr(first, last - first + 1);
}

// The low byte comes first: 14 00 in hex reads as 20. Going byte by byte means the address needs
// no alignment.
WORD ReadUint16(const BYTE* bytes) { return static_cast<WORD>(bytes[0] | (bytes[1] << 8)); }

// The size of the item-ID list at `at` with its terminator, 0 when it runs
// past `end`.
std::size_t ItemListSize(const BYTE* at, const BYTE* end)
{
    const BYTE* p = at;
    // An item's size counts its own two size bytes, and a size of zero ends the list. An item of
    // size 4 followed by 00 00 therefore gives 4 + 2 = 6.
    while (end - p >= 2)
    {
        const WORD size = ReadUint16(p);
        if (size == 0)
            return static_cast<std::size_t>(p + 2 - at);
        // A size of 1 would not even cover the size field, and one beyond the remaining bytes
        // would carry p past the end.
        if (size < 2 || size > end - p)
            return 0;
        p += size;
    }
    return 0;
}
} // namespace

// Returns whether the text changed. The caret moves left by one for each character dropped before
// it: "a?b*c" as fixed text with the caret at 4 becomes "abc" with the caret at 2. The caret may
// be null.
bool FilterSubfolderText(std::u16string& text, int mode, int* caret)
{
    if (mode != kSubfolderFixedText && !IsDateMode(mode))
        return false;
    const std::u16string before = text;
    std::u16string kept;
    kept.reserve(text.size());
    int moved = caret ? *caret : 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const WCHAR c = text[i];
        bool keep = false;
        WCHAR as = c;
        if (mode == kSubfolderFixedText)
            keep = kNotInFolderNames.find(c) == std::u16string_view::npos;
        else
        {
            // Folds the letters to the case a date picture needs, so "YYYY/mm" is kept as
            // "yyyy/MM" and counts as changed.
            if (c == u'Y')
                as = u'y';
            else if (c == u'D')
                as = u'd';
            else if (c == u'm')
                as = u'M';
            keep = kDateCharacters.find(as) != std::u16string_view::npos;
        }
        if (keep)
            kept.push_back(as);
        else if (caret && static_cast<int>(i) < *caret)
            --moved;
    }
    text = std::move(kept);
    // A caret passed in from outside the text is brought back into its range here.
    if (caret)
        *caret = std::clamp(moved, 0, static_cast<int>(text.size()));
    return text != before;
}

// Turns every slash into a backslash. Only text containing a space is then split and trimmed part
// by part, so "yyyy / MM" becomes "yyyy\MM".
std::u16string NormaliseSubfolderText(const std::u16string& text)
{
    std::u16string out = text;
    std::replace(out.begin(), out.end(), u'/', u'\\');
    if (out.find(u' ') == std::u16string::npos)
        return out;
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    for (std::size_t slash = out.find(u'\\'); slash != std::u16string::npos; slash = out.find(u'\\', start))
    {
        std::u16string part = Trim(out.substr(start, slash - start));
        if (!part.empty())
            parts.push_back(std::move(part));
        start = slash + 1;
    }
    const std::u16string rest = out.substr(start);
    if (!rest.empty())
        parts.push_back(Trim(rest));
    std::u16string joined;
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        if (i)
            joined += u'\\';
        joined += parts[i];
    }
    return joined;
}

// Returns 0 when the text will do, otherwise the ID of the message to show. Modes that are neither
// fixed text nor a date are not checked.
UINT CheckSubfolderText(const std::u16string& text, int mode)
{
    // Spaces and separators alone name no folder: nothing is left once the
    // text is split at its separators.
    const bool nothing = text.find_first_not_of(u" \\/") == std::u16string::npos;
    if (IsDateMode(mode))
        return nothing ? IDS_IMPORT_EMPTY_DATE_FORMAT : 0;
    if (mode != kSubfolderFixedText)
        return 0;
    if (nothing)
        return IDS_IMPORT_BAD_FOLDER_NAME;
    // The slash is let through ahead of the character test, which asks for characters valid in a
    // long file name.
    for (WCHAR c : text)
        if (c != u'/' && !(PathGetCharTypeW(c) & GCT_LFNCHAR))
            return IDS_IMPORT_BAD_FOLDER_NAME;
    return 0;
}

// Formats the date with the picture the user typed. An empty picture or a failed format gives an
// empty string, and so does a result that does not fit the 512 characters with its terminator.
std::u16string SubfolderDateExample(const std::u16string& format, const SYSTEMTIME& date)
{
    std::u16string picture = format;
    std::replace(picture.begin(), picture.end(), u'm', u'M');
    if (picture.empty())
        return {};
    std::vector<WCHAR> out(512, 0);
    const int written = GetDateFormatW(0, 0, &date, picture.c_str(), out.data(), static_cast<int>(out.size()));
    // The returned count includes the terminator, so the string is built up to the null and not
    // from the count.
    return written > 0 ? std::u16string(out.data()) : std::u16string();
}

// Two of the date modes share one value name and so one stored list. Other modes give null, which
// the caller has to allow for.
const WCHAR* SubfolderFormatValueName(int mode)
{
    switch (mode)
    {
    case kSubfolderFixedText: return u"ImportSubfolderFormatOneByName";
    case kSubfolderToday: return u"ImportSubfolderFormatOneByDate";
    case kSubfolderTodayToo:
    case kSubfolderFileDate: return u"ImportSubfolderFormatManyByDate";
    default: return nullptr;
    }
}

// Empty entries are skipped: "yyyy;;MM;" gives "yyyy" and "MM".
std::vector<std::u16string> SplitFormatPresets(const std::u16string& presets)
{
    std::vector<std::u16string> out;
    std::size_t start = 0;
    while (start <= presets.size())
    {
        std::size_t end = presets.find(u';', start);
        if (end == std::u16string::npos)
            end = presets.size();
        if (end > start)
            out.push_back(presets.substr(start, end - start));
        // When no further semicolon was found, end is the text's size, so this moves start past it
        // and ends the loop.
        start = end + 1;
    }
    return out;
}

// With text given, that text goes to the front and selected is ignored. With empty text the
// selected entry moves up instead; an index of 0, below 0 or past the end changes nothing.
void PutFormatOnTop(std::vector<std::u16string>& list, const std::u16string& text, int selected)
{
    if (text.empty())
    {
        if (selected > 0 && selected < static_cast<int>(list.size()))
        {
            std::u16string moved = list[static_cast<std::size_t>(selected)];
            list.erase(list.begin() + selected);
            list.insert(list.begin(), std::move(moved));
        }
        return;
    }
    // The match is exact, including case, and a found entry is moved rather than added twice.
    const auto found = std::find(list.begin(), list.end(), text);
    if (found != list.end())
    {
        list.erase(found);
        list.insert(list.begin(), text);
        return;
    }
    // The last entry, the one longest unused, makes room before the insert so the list does not
    // grow past kImportListMost.
    if (static_cast<int>(list.size()) >= kImportListMost)
        list.pop_back();
    list.insert(list.begin(), text);
}

// Writes each entry with a null after it and one more null at the end: "yyyy" and "MM" take 5 + 3
// + 1 = 9 characters.
std::u16string FormatListValue(const std::vector<std::u16string>& list)
{
    std::u16string block;
    for (const auto& entry : list)
    {
        const std::u16string trimmed = Trim(entry);
        // An empty string marks the end for ReadFormatListValue, so writing a blank entry would
        // hide those after it.
        if (trimmed.empty())
            continue;
        block += trimmed;
        block += u'\0';
    }
    block += u'\0';
    return block;
}

// The size is in bytes, and an odd last byte is ignored. At most kImportListMost entries are read,
// and a last entry without its null is still taken.
std::vector<std::u16string> ReadFormatListValue(const BYTE* bytes, DWORD size)
{
    std::vector<std::u16string> out;
    if (!bytes)
        return out;
    const std::size_t count = size / sizeof(WCHAR);
    std::u16string all(count, u'\0');
    std::memcpy(all.data(), bytes, count * sizeof(WCHAR));
    std::size_t start = 0;
    while (start < all.size() && static_cast<int>(out.size()) < kImportListMost)
    {
        std::size_t end = all.find(u'\0', start);
        if (end == std::u16string::npos)
            end = all.size();
        if (end == start)
            break;
        out.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The lists lie back to back, each with its own terminator, and a final two-byte terminator closes
// the block.
std::vector<std::vector<BYTE>> ReadFolderListValue(const BYTE* bytes, DWORD size)
{
    std::vector<std::vector<BYTE>> out;
    if (!bytes || size < 2)
        return out;
    const BYTE* p = bytes;
    // Item by item up to two bytes before the end (the list's own terminator).
    const BYTE* const last = bytes + size - 2;
    while (p < last)
    {
        const std::size_t length = ItemListSize(p, bytes + size);
        // A length of 0 means a damaged list and 2 an empty one. Reading stops there and keeps the
        // lists found so far.
        if (length <= 2)
            break;
        out.emplace_back(p, p + length);
        p += length;
    }
    return out;
}

// The counterpart of ReadFolderListValue. With no lists it writes just the two zero bytes, which
// read back as no lists.
std::vector<BYTE> FolderListValue(const std::vector<std::vector<BYTE>>& lists)
{
    std::vector<BYTE> out;
    for (const auto& list : lists)
        out.insert(out.end(), list.begin(), list.end());
    out.push_back(0);
    out.push_back(0);
    return out;
}

// Returns the index the folder had when it was already listed, or -1 when it is new. If a new
// folder pushes out the last one, dropped receives the index that one had; otherwise it is -1.
int AddFolderToList(std::vector<std::vector<BYTE>>& lists, const std::vector<BYTE>& folder, int* dropped)
{
    if (dropped)
        *dropped = -1;
    for (std::size_t i = 0; i < lists.size(); ++i)
        if (IsSamePIDL(reinterpret_cast<LPCITEMIDLIST>(lists[i].data()),
                       reinterpret_cast<LPCITEMIDLIST>(folder.data())))
        {
            std::vector<BYTE> moved = std::move(lists[i]);
            lists.erase(lists.begin() + static_cast<std::ptrdiff_t>(i));
            lists.insert(lists.begin(), std::move(moved));
            return static_cast<int>(i);
        }
    if (static_cast<int>(lists.size()) >= kImportListMost)
    {
        if (dropped)
            *dropped = static_cast<int>(lists.size()) - 1;
        lists.pop_back();
    }
    lists.insert(lists.begin(), folder);
    return -1;
}

std::u16string ImportFolderDisplayName(const std::u16string& path)
{
    std::u16string trimmed = path;
    // Stopping at one character keeps the root "/" from becoming empty.
    while (trimmed.size() > 1 && trimmed.back() == u'/')
        trimmed.pop_back();
    // The user's own folders by their names.
    for (const char* which : {"PICTURES", "DOCUMENTS", "MUSIC", "VIDEOS", "DESKTOP"})
    {
        std::u16string folder = win32::Utf8ToUtf16(ReadXdgUserDir(which));
        while (folder.size() > 1 && folder.back() == u'/')
            folder.pop_back();
        if (!folder.empty() && folder == trimmed)
        {
            const auto slash = folder.find_last_of(u'/');
            return slash == std::u16string::npos ? folder : folder.substr(slash + 1);
        }
    }
    // A path that starts with two slashes is shown as it is; for others the remote name is
    // preferred if there is one.
    if (trimmed.rfind(u"//", 0) == 0)
        return trimmed;
    const std::u16string remote = win32::RemoteNameOf(trimmed.c_str());
    return remote.empty() ? trimmed : remote;
}

// The width is in whatever unit measure returns. When nothing shorter fits, the result is the bare
// ellipsis, even if that is wider than asked.
std::u16string ShortenInMiddle(const std::u16string& text, int width,
                               const std::function<int(const std::u16string&)>& measure)
{
    if (measure(text) <= width)
        return text;
    const std::u16string ellipsis = u"...";
    // Keep the last component whole where there is room for it, then as
    // much of the start as fits; otherwise cut both ends evenly.
    const auto slash = text.find_last_of(u"/\\");
    // The tail keeps its leading slash. A slash at index 0 does not count, since the tail would
    // then be the whole text.
    std::u16string tail = slash != std::u16string::npos && slash > 0 ? text.substr(slash) : std::u16string();
    if (tail.empty() || measure(ellipsis + tail) > width)
    {
        std::size_t keep = text.size();
        while (keep > 0)
        {
            --keep;
            // The front gets the extra character when keep is odd: "abcdef" with keep 5 gives
            // "abc...ef".
            const std::size_t front = (keep + 1) / 2;
            const std::size_t back = keep / 2;
            std::u16string candidate = text.substr(0, front) + ellipsis + text.substr(text.size() - back);
            if (measure(candidate) <= width)
                return candidate;
        }
        return ellipsis;
    }
    // Shrinks the start one character at a time, so "/media/card/a.jpg" is tried as
    // "/media/card.../a.jpg", then "/media/car.../a.jpg".
    std::size_t front = slash;
    while (front > 0)
    {
        std::u16string candidate = text.substr(0, front) + ellipsis + tail;
        if (measure(candidate) <= width)
            return candidate;
        --front;
    }
    return ellipsis + tail;
}

// Gives back the saved rectangle if it is usable, otherwise one of the minimum size centred in the
// work area: with a width of 1920 from 0 and a minimum of 600, left is 660.
RECT ChooseImportDialogRect(const ImportPlacementFacts& facts)
{
    const RECT& r = facts.saved;
    const RECT& screen = facts.virtualScreen;
    bool onMonitor = false;
    // The comparisons are strict, so a rectangle that merely touches a monitor's edge is not on
    // it.
    for (const RECT& m : facts.monitors)
        onMonitor = onMonitor || (r.left < m.right && r.right > m.left && r.top < m.bottom && r.bottom > m.top);
    const bool usable = facts.haveRect && r.right < screen.right && onMonitor &&
                        r.right - r.left >= facts.minimum.cx && r.bottom - r.top >= facts.minimum.cy;
    if (usable)
        return r;
    const RECT& work = facts.work;
    const int left = work.left + (work.right - work.left - facts.minimum.cx) / 2;
    const int top = work.top + (work.bottom - work.top - facts.minimum.cy) / 2;
    return RECT{left, top, left + facts.minimum.cx, top + facts.minimum.cy};
}

// The minimum is given for 96 dpi and scaled, so 144 dpi makes it half as large again. It is
// capped at the work area, which keeps the centred dialog inside it.
SIZE ImportDialogMinimum(const RECT& work, int dpiX, int dpiY)
{
    const int width = kImportDialogMinWidth * dpiX / 96;
    const int height = kImportDialogMinHeight * dpiY / 96;
    return SIZE{std::min<LONG>(width, work.right - work.left), std::min<LONG>(height, work.bottom - work.top)};
}
