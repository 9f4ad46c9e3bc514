/*
 * Keeps the ordered items of a list control and answers the text, data and search messages about
 * them. Sorted insertion and both text searches compare through Fold and CompareNoCase, so they
 * agree on which texts are equal. The message-level methods use hasStrings to decide whether
 * lParam is a string pointer or a plain data value, then work on the same vector as the simpler
 * methods. An index is checked before it reaches an item, and a bad one gives -1.
 */
#include "ItemList.h"

#include <algorithm>

namespace win::controls
{
namespace
{
char16_t Fold(char16_t c)
{
    // Only ASCII and the Latin-1 capitals 0xC0 to 0xDE are folded, so 0xC9 becomes 0xE9. 0xD7 is
    // the multiplication sign, not a letter, and other characters compare by their code unit.
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c - u'A' + u'a');
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return static_cast<char16_t>(c + 0x20);
    return c;
}
} // namespace

int CompareNoCase(const std::u16string& a, const std::u16string& b)
{
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        char16_t x = Fold(a[i]), y = Fold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With no difference in the common part the shorter text comes first, so "ab" sorts before
    // "abc".
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix)
{
    // The length test comes first, so substr covers the whole prefix. An empty prefix matches
    // every text.
    return prefix.size() <= text.size() && CompareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

int ItemList::Add(const std::u16string& text, bool sorted)
{
    std::size_t at = items.size();
    // The place found is right only if the items are already in order. Equal texts go after those
    // present: adding "b" to "a", "B", "c" returns 2.
    if (sorted)
        at = static_cast<std::size_t>(
            std::find_if(items.begin(), items.end(),
                         [&](const ListItem& item) { return CompareNoCase(item.text, text) > 0; }) -
            items.begin());
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), ListItem{text, 0, false});
    return static_cast<int>(at);
}

int ItemList::Insert(int index, const std::u16string& text)
{
    if (index < -1 || index > Count())
        return -1;
    std::size_t at = index == -1 ? items.size() : static_cast<std::size_t>(index);
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), ListItem{text, 0, false});
    return static_cast<int>(at);
}

int ItemList::AddFromMessage(bool append, int index, LPARAM lParam, bool hasStrings, bool sorted)
{
    std::u16string text;
    if (hasStrings && lParam)
        text = reinterpret_cast<LPCWSTR>(lParam);
    // Without strings the item's text stays empty, so there is nothing to sort by and an added
    // item goes to the end.
    int at = append ? Add(text, sorted && hasStrings) : Insert(index, text);
    if (at >= 0 && !hasStrings)
        At(at).data = static_cast<ULONG_PTR>(lParam);
    return at;
}

int ItemList::Remove(int index)
{
    if (!Valid(index))
        return -1;
    items.erase(items.begin() + index);
    return Count();
}

int ItemList::Find(int start, const std::u16string& text, bool exact) const
{
    int n = Count();
    if (n == 0)
        return -1;
    // The search ends with the start item itself: with 3 items and start 1 the order is 2, 0, 1. A
    // start on the last item makes first equal to n, which the modulo below turns into 0.
    int first = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k)
    {
        int i = (first + k) % n;
        const auto& t = items[static_cast<std::size_t>(i)].text;
        if (exact ? CompareNoCase(t, text) == 0 : StartsWithNoCase(t, text))
            return i;
    }
    return -1;
}
LRESULT ItemList::CopyText(int index, bool hasStrings, LPARAM out)
{
    if (!Valid(index) || !out)
        return -1;
    if (!hasStrings)
    {
        *reinterpret_cast<ULONG_PTR*>(out) = At(index).data;
        return sizeof(ULONG_PTR);
    }
    const auto& t = At(index).text;
    // The buffer's size isn't known here: the caller must provide room for TextLength plus one
    // terminating character.
    std::copy(t.begin(), t.end(), reinterpret_cast<LPWSTR>(out));
    reinterpret_cast<LPWSTR>(out)[t.size()] = 0;
    return static_cast<LRESULT>(t.size());
}

LRESULT ItemList::TextLength(int index, bool hasStrings)
{
    if (!Valid(index))
        return -1;
    return hasStrings ? static_cast<LRESULT>(At(index).text.size()) : sizeof(ULONG_PTR);
}

LRESULT ItemList::Data(int index) { return Valid(index) ? static_cast<LRESULT>(At(index).data) : -1; }

LRESULT ItemList::SetData(int index, LPARAM data)
{
    if (!Valid(index))
        return -1;
    At(index).data = static_cast<ULONG_PTR>(data);
    return 0;
}

LRESULT ItemList::FindFromMessage(int start, LPARAM lParam, bool hasStrings, bool exact) const
{
    if (!hasStrings)
    {
        for (int i = 0; i < Count(); ++i)
            if (items[static_cast<std::size_t>(i)].data == static_cast<ULONG_PTR>(lParam))
                return i;
        return -1;
    }
    std::u16string text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
    return Find(start, text, exact);
}
} // namespace win::controls
