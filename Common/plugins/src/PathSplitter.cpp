/*
 * Keeps a bounded copy of a path, compares it with a prefix without regard to case, and hands out
 * parts through a cursor that NextPart moves on and sets to null at the end.
 */
#include "Common/plugins/PathSplitter.h"

#include <cctype>
#include <cstring>

PathSplitter::PathSplitter(const char* text)
{
    if (text)
    {
        std::strncpy(path, text, kMaxPath);
        // strncpy writes no terminator when the text has kMaxPath characters or more.
        path[kMaxPath] = '\0';
    }
    const size_t length = std::strlen(path);
    if (length > 0 && path[length - 1] == separator)
        path[length - 1] = '\0';
}

bool PathSplitter::IsUnder(const char* prefix) const
{
    if (!prefix || !*prefix)
        return false;
    size_t length = std::strlen(prefix);
    if (prefix[length - 1] == separator)
        --length;
    for (size_t i = 0; i < length; ++i)
        if (std::toupper(static_cast<unsigned char>(path[i])) != std::toupper(static_cast<unsigned char>(prefix[i])) ||
            path[i] == '\0')
            return false;
    // The match must end at a component border: prefix "/usr/lib" takes "/usr/lib/x" but not
    // "/usr/library".
    return path[length] == separator || path[length] == '\0';
}

// out comes without a length, so it needs room for kMaxPath + 1 characters.
bool PathSplitter::NextPart(char* out)
{
    if (!cursor)
        return false;
    if (cursor == path && path[0] == separator && !(flags & kKeepLeadingSeparator))
    {
        char* last = std::strrchr(path + 1, separator);
        if (!last)
            return false;
        cursor = last;
    }
    while (*cursor == separator)
        ++cursor;
    if (char* last = std::strrchr(cursor, separator))
    {
        const size_t length = static_cast<size_t>(last - cursor);
        std::memcpy(out, cursor, length);
        out[length] = '\0';
        cursor = last + 1;
    }
    else
    {
        std::strcpy(out, cursor);
        cursor = nullptr;
    }
    if (cursor && *cursor == '\0')
        cursor = nullptr;
    return true;
}
