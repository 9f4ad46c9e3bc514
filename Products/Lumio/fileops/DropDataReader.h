// CDropDataReader: the one reader of what a drop or the clipboard brings
// (a win::DragData: files and blocks under registered format names).
//
//     CDropDataReader reader;
//     reader.ReadDataObject(data);               // on drag-enter, and on the drop
//     if (reader.HasAcceptableData() && reader.ResolveFiles(/*writeVirtualFiles=*/TRUE, FALSE))
//         use(reader.GetFileNames());            // before the reader is released or reads again
//
// ResolveFiles takes the first of these sources that yields anything:
//   1. other programs' files (the drag's files when it carries none of the
//      program's own file lists), in order, with DropHasFolder (a folder),
//      DropNoCopy (cannot be read) and DropNoMove (its folder is not
//      writable) from the file system;
//   2. "Lumio FilesToCategory Format" (only when the caller accepts a list meant
//      for a category), 3. "LumioDragDropFormat", 4. the drag's files (CF_HDROP):
//      DROPFILES lists of paths;
//   5. virtual files: "FileGroupDescriptorW" with one "FileContents" block per
//      item (by index), written with writeVirtualFiles into a new folder
//      "Vor-DDXXXXXX" of the user's temporary folder ('\' in a name is '/'; a
//      name that is absolute or holds ".." is skipped: nothing is written
//      outside the folder); the files and folders directly in it are listed;
//      one that cannot be written makes the whole set yield nothing;
//   6. "LumioCategoryDrop" (64-bit id, low half first), else "LumioRatingDrop" (0-5);
// and "Lumio CategoryCustomSort Format" gives the custom-sort value. The
// result is TRUE when it found paths, a category, a custom-sort value or a
// rating of 0 to 5. ReleaseMedia (also on the next read and at the end)
// removes the temporary folder with everything in it (links as links).
//
// User-interface thread; a reader is not shared.
#pragma once

#include "Platform/win32/Types.h"
#include "Platform/windows/DragDrop.h"

#include <string>
#include <vector>

class CDropDataReader
{
public:
    enum Flags : DWORD
    {
        DropHasFolder = 0x01,
        DropNoCopy = 0x02,
        DropNoMove = 0x04,
        DropVirtualFiles = 0x08,
        DropTempFiles = 0x10,
    };
    // The formats it reads.
    static constexpr char16_t kDragDropFormat[] = u"LumioDragDropFormat";
    static constexpr char16_t kFilesToCategoryFormat[] = u"Lumio FilesToCategory Format";
    static constexpr char16_t kCustomSortFormat[] = u"Lumio CategoryCustomSort Format";
    static constexpr char16_t kCategoryDropFormat[] = u"LumioCategoryDrop";
    static constexpr char16_t kRatingDropFormat[] = u"LumioRatingDrop";
    static constexpr char16_t kPreferredDropEffectFormat[] = u"Preferred DropEffect";
    static constexpr char16_t kFileGroupDescriptorFormat[] = u"FileGroupDescriptorW";
    static constexpr char16_t kFileContentsFormat[] = u"FileContents";
    static constexpr char16_t kOnlineFilesFormat[] = u"LumioOnlineFilesFormat";
    static constexpr char16_t kWiaItemNamesFormat[] = u"WIAItemNames";
    // FILEDESCRIPTORW records: 592 bytes, the name's 260 units at byte 72.
    static constexpr size_t kDescriptorSize = 592;
    static constexpr size_t kDescriptorNameOffset = 72;
    static constexpr size_t kDescriptorNameLength = 260;
    static constexpr char kTempFolderPrefix[] = "Vor-DD";

    CDropDataReader() = default;
    ~CDropDataReader();
    CDropDataReader(const CDropDataReader&) = delete;
    CDropDataReader& operator=(const CDropDataReader&) = delete;

    // Takes a copy of the data's formats (an earlier read released first).
    BOOL ReadDataObject(const win::DragData& data);
    // Anything but "Preferred DropEffect" was there.
    BOOL HasAcceptableData() const;
    BOOL ResolveFiles(BOOL writeVirtualFiles, BOOL acceptCategoryList);
    const std::vector<std::u16string>& GetFileNames() const { return fileNames; }
    INT64 GetCategoryId() const { return categoryId; }
    int GetRating() const { return rating; }
    int GetCustomSortValue() const { return customSort; }
    DWORD GetFlags() const { return flags; }
    const std::u16string& GetTempFolder() const { return tempFolder; }
    BOOL GetPreferredDropEffect(DWORD* effect) const;
    void ReleaseMedia();

private:
    bool ReadVirtualFiles(bool write);

    win::DragData data;
    bool haveData = false;
    DWORD flags = 0;
    std::u16string tempFolder;
    std::vector<std::u16string> fileNames;
    INT64 categoryId = 0;
    int rating = -1;
    int customSort = 0;
};

namespace fileops
{
// The paths of a DROPFILES block (wide or UTF-8); none for a damaged block.
std::vector<std::u16string> PathsOfDropFiles(const std::string& block);
// A DROPFILES block of the paths (wide, drop point 0,0), empty paths left out.
std::string DropFilesOf(const std::vector<std::u16string>& paths);
// What the clipboard holds, as a drop's data: its files and the blocks of
// the formats the reader knows. False when the clipboard cannot be opened.
bool ReadClipboardData(HWND owner, win::DragData& out);
} // namespace fileops

// Whether a paste has anything to take: files (or anything the reader
// accepts), a category, or with filesOnly FALSE a picture.
BOOL CanPasteFromClipboard(BOOL filesOnly);
