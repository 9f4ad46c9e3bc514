// The quick viewer's folder list: one CFileSysEntry per listed picture file,
// kept in a CFEntryTable sorted in natural order, and the rule that decides
// which files enter the list.
//
// File names are case-sensitive: "a.jpg" and "A.jpg" are two entries; the
// natural order (digit runs by value, letters without case) breaks ties by
// the names' code units, so the order is total. Entries are not owned by the
// table: whoever removes one deletes it. The list's lock belongs to the
// picture view that holds the list.
#pragma once

#include "Common/foundation/Table.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <string>

class Image;

class CFileSysEntry
{
public:
    explicit CFileSysEntry(LPCWSTR path);
    virtual ~CFileSysEntry();
    CFileSysEntry(const CFileSysEntry&) = delete;
    CFileSysEntry& operator=(const CFileSysEntry&) = delete;

    LPCWSTR GetPath() const { return path.c_str(); }
    // The picture object: made from the path when there is none; remade when
    // the entry was marked for reload.
    Image* GetImage();
    // The picture object if one was made; null otherwise (nothing is made).
    Image* PeekImage() const { return picture.get(); }
    // Offers a picture decoded elsewhere: refused (0, the caller keeps it)
    // when the entry has a picture and is marked for reload; otherwise the
    // old one is deleted, the offered one kept, 1.
    int TakeImage(Image* offered);
    // The file changed: its picture is made anew when it is next shown, and
    // its size and date texts are read again.
    void SetReload(bool reload)
    {
        reloadFlag = reload ? 1 : 0;
        if (reload)
            sizeText[0] = dateText[0] = 0;
    }
    bool NeedsReload() const { return reloadFlag != 0; }
    // The RAW test's answer, asked once: 0 no, 1 yes.
    int IsRawFile();
    // ".NEF", ".CR2" or ".DNG", without regard to case.
    bool HasRawExtension() const;
    // The texts, made all three together when the asked one is empty.
    LPCWSTR GetSizeText();
    LPCWSTR GetDateText();
    LPCWSTR GetDisplayName();

private:
    int reloadFlag = 0;
    std::unique_ptr<Image> picture;
    std::u16string path;
    int rawKind = -1;
    WCHAR sizeText[128] = {};
    WCHAR dateText[128] = {};
    WCHAR displayName[261] = {};
};

// The natural order of the entries' file names (the part after the last '/').
template <> struct STableCompare<CFileSysEntry, CFileSysEntry*>
{
    static int Compare(const CFileSysEntry* a, const CFileSysEntry* b);
};

class CFEntryTable : public STable<CFileSysEntry>
{
public:
    CFEntryTable() : STable<CFileSysEntry>(32, nullptr) {}
};

// Whether a file enters the list (asked of the plug-in manager and, where
// needed, of the decoders by opening the file).
bool IsListedPicture(LPCWSTR path);
// Whether a file is a camera RAW picture.
bool IsRawPicture(LPCWSTR path);
// The texts of a file: caption 141 with the local date and time of its last
// change (at most 127 characters), its size in kilobytes with one decimal and
// the unit (text 151, or "KB"), and its display name (the file name).
// date and size stay as they were when the file cannot be read.
void GetFileTexts(LPCWSTR path, LPWSTR date, LPWSTR size, LPWSTR displayName);
