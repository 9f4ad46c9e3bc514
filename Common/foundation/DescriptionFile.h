// Description files: one-line descriptions of the files of a folder, kept in
// a text file named "descript.ion" in that folder.
//
// One entry a line: the file name, one space, the description to the end of
// the line. A name holding a space is written in double quotes
// ("my photo.jpg" Beach). Lines end with CR LF; readers accept LF alone.
// Names are in the ANSI code page (UTF-8 here) and compare without regard
// to case; descriptions can be kept in the OEM code page (850) that older
// command-line tools use. Text after a byte 0x04 belongs to other tools.
//
// Names read from a file never lead out of its folder: an entry whose name
// is empty, "." or "..", or holds '/' is skipped. Names that would break the
// format (a double quote, a line break) are refused, and line breaks inside
// a description are written as spaces, so no text can add entries of its own.
//
//     {
//         DescriptionFile d(u"/photos/descript.ion", 0, 0, 1);
//         d.SetDescription("beach.jpg", "Sunset at the beach");
//     } // saved here, because it changed
#pragma once

#include "Common/foundation/Table.h"
#include "Platform/win32/Types.h"

// One entry: a name and its description (either may be shared with nothing
// else; both are owned by the table that holds the pair).
struct DescriptionFilePair
{
    char* name;
    char* description; // may be null
};

// Pairs sort by name, the greater name (without regard to case) first.
template <> struct STableCompare<DescriptionFilePair, DescriptionFilePair*>
{
    static int Compare(const DescriptionFilePair* a, const DescriptionFilePair* b);
};

class DescriptionFile : public STable<DescriptionFilePair, DescriptionFilePair*>
{
public:
    using Pair = DescriptionFilePair;

    // Copies the path. With readNow the file is loaded; when it cannot be
    // opened IsLoaded() is false and the table stays empty. Without readNow
    // the object starts empty and a later save replaces what the file held.
    DescriptionFile(LPCWSTR path, int hidden, int oem, int readNow);
    // Saves when changed.
    ~DescriptionFile() override;
    DescriptionFile(const DescriptionFile&) = delete;
    DescriptionFile& operator=(const DescriptionFile&) = delete;

    // The stored description (owned by the table, valid until the entry
    // changes), or null when no entry has the name or it has no description.
    const char* GetDescription(const char* name) const;
    // Replaces every entry of the name by one with copies of name and
    // description (converted to the OEM code page with the OEM flag); the
    // index of the new entry, or -1 for a name that is not a plain file name
    // or holds a double quote.
    int SetDescription(const char* name, const char* description);
    // Removes every entry of the name.
    void RemoveDescription(const char* name);

    bool IsLoaded() const { return loaded != 0; }
    bool IsModified() const { return modified != 0; }
    // Writes the table now (the destructor calls it when changed).
    void Save();

private:
    static void FreePair(Pair* pair);
    void Load();
    int IndexOf(const char* name) const;

    int modified;
    int hidden;
    int oem;
    int loaded;
    WCHAR* path;
};

// A new copy (free with delete[]) of the description of a file, read from
// "descript.ion" in its folder and cut at the first 0x04; converted from the
// OEM code page with the OEM flag. Null when there is none.
char* ReadFileDescription(LPCWSTR filePath, int oem);

// Stores, changes or (for a null or empty description) removes the entry of
// a file in the description file of its folder. A description file left
// without entries is deleted.
void WriteFileDescription(LPCWSTR filePath, const char* description, int hidden, int oem);
