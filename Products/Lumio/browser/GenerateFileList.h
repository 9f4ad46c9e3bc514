// The folder contents listing (Tools > Folder Contents List, 2048): the
// items the user looks at, with the details view's columns, written into
// "Folder-Contents.txt" in the user's temporary folder and opened with the
// desktop's program for it. Two passes over the items (the columns'
// widths measured, then the lines written) behind a progress window whose
// Cancel stops either pass (nothing is opened then).
//
// The file is UTF-16 little-endian with a byte-order mark and CR LF line
// ends: a heading (947, the location, 948, the time, 949, the date), the
// totals (files, 950, folders, 951, the short size and the bytes grouped,
// 952), the column titles, a rule of "-" and one line per item; every field
// is padded to its column's width (the widest text, at most 80 characters,
// never cut) and followed by three blanks, right-aligned where the column
// is. A folder's name is written "[name]"; line feeds and tabs in the
// other texts become blanks; an entry shown in two groups is listed and
// counted once.
//
//     CFileListingOfController items(controller);
//     CGenerateFileList({.source = &items, .owner = frame, .location = text}).Run();
//
// User-interface thread only.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <string>
#include <vector>

class CFileListController;
class CProgressWindow;

// What a listing reads, item by item in the order shown.
class IFileListingSource
{
public:
    virtual ~IFileListingSource() = default;
    virtual int GetColumnCount() = 0;
    virtual std::u16string GetColumnTitle(int column) = 0;
    virtual bool IsColumnRightAligned(int column) = 0;
    virtual int GetItemCount() = 0;
    // Column 0 is the item's name.
    virtual std::u16string GetItemText(int item, int column) = 0;
    virtual bool IsItemFolder(int item) = 0;
    virtual ULONGLONG GetItemSize(int item) = 0;
};

// The file list's items: its groups in order and the items of each, an
// entry met before (by its identity) left out.
class CFileListingOfController : public IFileListingSource
{
public:
    explicit CFileListingOfController(CFileListController& controller);
    int GetColumnCount() override;
    std::u16string GetColumnTitle(int column) override;
    bool IsColumnRightAligned(int column) override;
    int GetItemCount() override { return static_cast<int>(items.size()); }
    std::u16string GetItemText(int item, int column) override;
    bool IsItemFolder(int item) override;
    ULONGLONG GetItemSize(int item) override;

private:
    CFileListController& controller;
    std::vector<std::pair<int, int>> items; // group, index in the group
};

struct GenerateFileListOptions
{
    IFileListingSource* source = nullptr;
    HWND owner = nullptr;
    std::u16string location;
    // Where the file goes; empty: the user's temporary folder.
    std::u16string folder;
    // Whether the written file is opened with the desktop's program.
    bool open = true;
};

class CGenerateFileList
{
public:
    static constexpr const char16_t* kFileName = u"Folder-Contents.txt";
    static constexpr int kWidestColumn = 80; // characters
    static constexpr int kLongestRule = 255;
    static constexpr int kProgressEvery = 10; // items
    enum Text : UINT
    {
        kTextTitle = 944,     // the progress window's title
        kTextMeasuring = 945,
        kTextWriting = 946,
        kTextContentsOf = 947,
        kTextAt = 948,
        kTextOn = 949,
        kTextFiles = 950,
        kTextFolders = 951,
        kTextBytes = 952,
        kTextNoProgram = 953, // nothing opens the written file
        kTextImageBasket = 1011,
    };
    enum Result : int
    {
        kListed = 1,
        kCancelled = 0,
        kNotWritten = -1, // the file could not be made
        kNotOpened = -2,  // written, but no program opened it (953 said)
    };

    explicit CGenerateFileList(const GenerateFileListOptions& options);
    ~CGenerateFileList();
    int Run();
    std::u16string GetFilePath() const;
    // The totals' short size: bytes below 1000, then KB, MB, GB with one decimal.
    static std::u16string ShortSize(ULONGLONG bytes);

private:
    bool MeasureColumns();
    std::u16string Heading() const;
    std::u16string Totals() const;
    std::u16string Field(int column, const std::u16string& text) const;
    std::u16string ItemText(int item, int column);
    bool Step(int item);

    GenerateFileListOptions options;
    std::vector<int> widths;
    std::vector<bool> rightAligned;
    std::unique_ptr<CProgressWindow> progress;
};

// 2048 on the browser: the list's items (the frame's file list), the
// location the path bar shows.
int GenerateFolderContentsList(HWND owner, CFileListController& controller, const std::u16string& location);
