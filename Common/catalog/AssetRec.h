// The in-memory form of one Asset row with the values of its catalog fields.
// The Asset table reads it column by column under a two-word column mask and
// writes the members whose bits are set in its columns-to-write mask; both
// masks share the layout of the ASSET_* constants below.
#pragma once

#include "Common/catalog/FieldValues.h"
#include "Common/catalog/Records.h"

#include <memory>

// Word 1 of a column mask.
enum : DWORD
{
    ASSET_FILE_TP_ID = 0x1,
    ASSET_FOLDER_ID = 0x2,
    ASSET_NAME = 0x4,
    ASSET_CRC = 0x8,
    ASSET_SORT_ORDER = 0x10,
    ASSET_ISREADONLY = 0x20,
    ASSET_ISHIDDEN = 0x40,
    ASSET_HASASAUDIO = 0x80,
    ASSET_HASEMCPROF = 0x100,
    ASSET_ATTRS = 0x200,
    ASSET_FTMODIFIED = 0x400,
    ASSET_FTCREATED = 0x800,
    ASSET_FTACCESSED = 0x1000,
    ASSET_VORDATE = 0x2000,
    ASSET_EXIFDATE = 0x4000,
    ASSET_LMTSCNCMPL = 0x8000,
    ASSET_SIZE = 0x10000,
    ASSET_WIDTH = 0x20000,
    ASSET_HEIGHT = 0x40000,
    ASSET_BPP = 0x80000,
    ASSET_NUM_PAGES = 0x100000,
    ASSET_IMAGE_TYPE = 0x200000,
    ASSET_CAPTION = 0x400000,
    ASSET_AUTHOR = 0x800000,
    ASSET_NOTES = 0x1000000,
    ASSET_RATING = 0x2000000,
    ASSET_HASEXIFSCN = 0x4000000,
    ASSET_HAS_CATEGORIES = 0x8000000,
    ASSET_HAS_ANNOTATION = 0x10000000,
    ASSET_REMOVABLE = 0x20000000,   // recorded only by CDBIsFolderRemovable
    ASSET_FOLDER_PATH = 0x40000000, // a request; never recorded
    ASSET_RECCREDATE = 0x80000000,
};

// Word 2 of a column mask.
enum : DWORD
{
    ASSET2_TAGGED = 0x1,
    ASSET2_RAWDATE = 0x2,
    ASSET2_RPP = 0x4,
    ASSET2_RPPUSED = 0x8,
    ASSET2_ISTHMBROT = 0x10,
    ASSET2_VORDBUPOFF = 0x20,
    ASSET2_HASVORDBSC = 0x40,
    ASSET2_IMGEDITED = 0x80,
    ASSET2_DEVELOPED = 0x100,
    ASSET2_VORONLINE = 0x200,
    ASSET2_RSVDBOOL1 = 0x2000000,
    ASSET2_RSVDBOOL2 = 0x4000000,
    ASSET2_RSVDBOOL3 = 0x8000000,
    ASSET2_RSVDMEMO1 = 0x10000000,
    ASSET2_RSVDINT1 = 0x20000000,
    ASSET2_RSVDINT2 = 0x40000000,
    ASSET2_RSVDINT3 = 0x80000000,
};

struct CDBAssetRec
{
    INT64 ASSET_ID = 0;
    INT64 FILE_TP_ID = 0;
    INT64 FOLDER_ID = 0;
    INT64 FOLD_RT_ID = 0; // of the asset's folder, filled with the folder path
    INT64 IMAGE_TYPE = 0;
    CString NAME;
    int CRC = 0;
    int SORT_ORDER = -1;
    BYTE ISREADONLY = 0;
    BYTE ISHIDDEN = 0;
    BYTE HASASAUDIO = 0;
    BYTE HASEMCPROF = 0;
    BYTE HASEXIFSCN = 0;
    BYTE TAGGED = 255; // 1 tagged, 255 untagged
    BYTE IMGEDITED = 0;
    BYTE DEVELOPED = 0;
    BYTE RPPUSED = 0;
    BYTE ISTHMBROT = 255;
    BYTE RSVDBOOL1 = 0;
    BYTE RSVDBOOL2 = 0;
    BYTE RSVDBOOL3 = 0;
    CString RSVDMEMO1;
    int RSVDINT1 = 0;
    int RSVDINT2 = 0;
    int RSVDINT3 = 0;
    int ATTRS = 0;
    CDBTimestamp FTMODIFIED;
    CDBTimestamp FTCREATED;
    CDBTimestamp FTACCESSED;
    CDBTimestamp VORDATE;
    CDBTimestamp EXIFDATE;
    CDBTimestamp LMTSCNCMPL;
    CDBTimestamp RECCREDATE;
    CDBTimestamp RAWDATE;
    double SIZE = 0.0;
    int WIDTH = 0;
    int HEIGHT = 0;
    int BPP = 0;
    int NUM_PAGES = 0;
    CString CAPTION;
    CString AUTHOR;
    CString NOTES;
    CString RPP;
    int RATING = 0;
    std::unique_ptr<CDBFieldValueRecMap> fieldValues; // null until a read asks for values
    CDBTimestamp TS;
    int hasCategories = 0;
    int hasAnnotation = 0;
    int isRemovable = 0;
    CString folderPath;
    DWORD loadedMask[2] = {0, 0};
    DWORD writeMask[2] = {0, 0};
    WORD statusFlags = 0;
    BYTE VORDBUPOFF = 0;
    BYTE HASVORDBSC = 0;
    BYTE VORONLINE = 0;

    CDBAssetRec() = default;
    CDBAssetRec(const CDBAssetRec&) = delete;
    CDBAssetRec& operator=(const CDBAssetRec&) = delete;
    virtual ~CDBAssetRec() = default;

    // Searches make and their callers free records by the hundred: a
    // thread keeps the blocks of those it frees (a bounded number) for the
    // next ones it makes, instead of asking the allocator each time.
    // Records of derived types take their blocks from the allocator.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
};

// The reduced row of the basic-information queries, with caller-named columns.
struct CDBAssetBasicRec : CDBAssetRec
{
    INT64 firstNumber = 0;
    CDBTimestamp firstDate;
    CDBTimestamp secondDate;
    int basicHasCategories = 0;
    int hasValues = 0;
    CString text;
    int integers[7] = {0, 0, 0, 0, 0, 0, 0};
};
