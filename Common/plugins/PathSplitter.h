// PathSplitter: one narrow (UTF-8) path and a cursor over it, "/"
// separating its parts. The thumbnail store files its records under the
// parts NextPart gives, and IsUnder tells whether a path lies in a folder.
//
//     PathSplitter path("/pics/trip/harbour.jpg");
//     path.IsUnder("/PICS/");                   // true: the folder itself or below
//     path.flags |= PathSplitter::kKeepLeadingSeparator;
//     path.cursor = path.path;
//     char part[PathSplitter::kMaxPath + 1];
//     while (path.NextPart(part)) ...           // "pics/trip", then "harbour.jpg"
//
// A value; no locks.
#pragma once

#include <cstdint>

class PathSplitter
{
public:
    static constexpr int kMaxPath = 260;
    // flags: a leading separator belongs to the first part (else a walk of
    // a path that begins with one yields its last name alone).
    static constexpr uint8_t kKeepLeadingSeparator = 0x01;

    // Copies the path (null: an empty one), cut to kMaxPath bytes, and drops
    // one trailing separator.
    explicit PathSplitter(const char* text);

    // Whether the path is `prefix` (one trailing separator of it ignored) or
    // lies below it, letters compared without case; never for an absent or
    // empty prefix.
    bool IsUnder(const char* prefix) const;

    // The next part into `out` (room for kMaxPath + 1 bytes) and the cursor
    // past it; false once the walk has ended. Because a part runs to the
    // last separator, a path yields everything before its last separator,
    // then its last name. Set `cursor` to `path` to begin.
    bool NextPart(char* out);

    uint8_t flags = 0;
    uint8_t reserved = 0;
    char separator = '/';
    char path[kMaxPath + 1] = {};
    char* cursor = nullptr;
};
