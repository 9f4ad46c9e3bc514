#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataTexts.h"

#include "Common/foundation/TextConvert.h"
#include "Common/metadata/MetadataCatalog.h"
#include "Common/metadata/MetadataFieldTree.h"
#include "Platform/win32/Format.h"
#include "Platform/windows/Gdi.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace
{
constexpr int kRun = -1;   // the field takes the next running number
constexpr int kNoBit = -1; // no column-mask bit
constexpr int kNoGroup = -1;
constexpr int kFirstRunningNumber = 7;
constexpr DWORD kExifEnumeratedUsage = UsageExifPage;
constexpr DWORD kExifUsage = UsageExifPage | UsageAdvancedSearch;
constexpr const char* kCatalogNewerColumn = "VORDBUPOFF";

// Tags 0-48, in the order they are built.
struct BasicRow
{
    int tag;
    int group;
    DWORD usage;
    int order;
    int editor;
    int readOnly;
    int right;
    UINT nameId;
    int showWhenEmpty;
    int maskBit;
    DWORD source;
    bool stringAtBuild;
};

const BasicRow kUngrouped[] = {
    {0, kNoGroup, 0, 0, 0, 1, 0, 0, 0, 1, 0, false},
    {1, kNoGroup, 0, 0, 0, 1, 0, 0, 0, 0, 0, false},
    {2, kNoGroup, 0, 0, 0, 1, 0, 0, 0, 4, 0, false},
    {3, kNoGroup, 0, 0, 0, 1, 0, 0, 0, 3, 0, false},
};

const BasicRow kFileRows[] = {
    {4, 1, 0x21, 0, 0, 0, 0, 17053, 1, 2, 0, false},
    {5, 1, 0, kRun, 0, 1, 0, 17054, 1, kNoBit, 0, false},
    {6, 1, 0x20, kRun, 0, 1, 0, 17055, 1, kNoBit, 0, true},
    {7, 1, 0, kRun, 0, 1, 0, 17056, 1, kNoBit, 0, true},
    {8, 1, 0x04, kRun, 0, 1, 1, 17057, 1, 16, 0, false},
    {9, 1, 0x21, 1, 0, 1, 1, 17058, 1, kNoBit, 0, true},
    {10, 1, 0x25, 3, 1, 1, 0, 17059, 1, 10, 0, false},
    {11, 1, 0x04, kRun, 1, 1, 0, 17060, 1, 11, 0, false},
    {12, 1, 0x04, kRun, 1, 1, 0, 17061, 1, 12, 0, false},
    {13, 1, 0x04, kRun, 2, 0, 0, 17062, 1, 5, 0, false},
    {14, 1, 0x04, kRun, 2, 0, 0, 17065, 1, 6, 0, false},
    {15, 1, 0x04, kRun, 2, 0, 0, 17081, 1, 7, 0, false},
    {16, 1, 0x04, kRun, 2, 0, 0, 17082, 1, 8, 0, false},
};

const BasicRow kImageRows[] = {
    {44, 3, 0x04, kRun, 0, 1, 1, 17066, 1, 17, 0, false},
    {41, 3, 0x04, kRun, 0, 1, 1, 17067, 1, 18, 0, false},
    {39, 3, 0x04, kRun, 0, 1, 1, 17068, 1, 19, 0, false},
    {42, 3, 0x04, kRun, 0, 1, 1, 17069, 1, 20, 0, false},
    {40, 3, 0, kRun, 0, 1, 1, 17070, 1, 9, 0, false},
    {43, 3, 0x05, 2, 2, 1, 0, 17071, 1, 21, 0, false},
    {45, 3, 0, kRun, 0, 1, 1, 17072, 1, kNoBit, 0, true},
    {46, 3, 0x01, 4, 0, 1, 1, 17073, 1, kNoBit, 0, true},
    {47, 3, 0, kRun, 0, 1, 1, 17083, 1, kNoBit, 0, true},
    {48, 3, 0x20, kRun, 0, 1, 1, 17084, 1, kNoBit, 0, true},
};

const BasicRow kCatalogRows[] = {
    {18, 2, 0x04, kRun, 1, 0, 0, 17074, 1, 13, 3, false},
    {19, 2, 0x05, 5, 0, 0, 0, 17075, 1, 22, 2, false},
    {20, 2, 0x04, kRun, 0, 0, 0, 17076, 1, 24, 7, false},
    {17, 2, 0x04, kRun, 0, 0, 0, 17077, 1, 23, 4, false},
    {21, 2, 0x05, 6, 2, 0, 0, 17078, 1, 25, 5, false},
    {22, 2, 0x04, kRun, 3, 0, 0, 17079, 1, kNoBit, 8, false},
    {23, 2, 0, kRun, 0, 1, 0, 17217, 1, kNoBit, 9, false},
    {24, 2, 0x05, kRun, 0, 0, 0, 17212, 1, 32, 6, false},
    {25, 2, 0x04, kRun, 0, 1, 0, 17302, 1, 34, 1, false},
    {29, 2, 0x04, kRun, 0, 1, 0, 17214, 1, 33, 0, false},
    {30, 2, 0x04, kRun, 0, 1, 0, 17215, 1, 35, 11, false},
    {31, 2, 0x04, kRun, 0, 1, 0, 17216, 1, 36, 0, false},
    {32, 2, 0x04, kRun, 0, 1, 0, 17229, 1, 57, 0, false},
    {33, 2, 0x04, kRun, 0, 1, 0, 17229, 1, 58, 0, false},
    {34, 2, 0x04, kRun, 0, 1, 0, 17229, 1, 59, 0, false},
    {35, 2, 0x04, kRun, 0, 1, 0, 17229, 1, 60, 0, false},
    {36, 2, 0x04, kRun, 0, 1, 0, 17229, 1, 61, 0, false},
    {37, 2, 0x04, kRun, 0, 1, 0, 17229, 1, 62, 0, false},
    {38, 2, 0x04, kRun, 0, 1, 0, 17229, 1, 63, 0, false},
    {26, 2, 0x04, kRun, 0, 1, 0, 17126, 1, 37, 0, false},
    {27, 2, 0x04, kRun, 0, 1, 0, 17127, 1, 39, 10, false},
    {28, 2, 0x04, kRun, 0, 1, 0, 17300, 1, 40, 0, false},
};

// EXIF rows: tag = 49 + row.
constexpr int kFirstExifTag = 49;
const DWORD kExifCodes[] = {
    0x0001, 0x0005, 0x0008, 0x000B, 0x010E, 0x010F, 0x0110, 0x0112, 0x011A, 0x011B, 0x0128, 0x0131,
    0x0132, 0x013B, 0x013E, 0x013F, 0x0211, 0x0213, 0x0214, 0x8298, 0x829A, 0x829D, 0x8822, 0x8824,
    0x8827, 0x8828, 0x9000, 0x9003, 0x9004, 0x9101, 0x9102, 0x9201, 0x9202, 0x9203, 0x9204, 0x9205,
    0x9206, 0x9207, 0x9208, 0x9209, 0x920A, 0x927C, 0x9286, 0x9290, 0x9291, 0x9292, 0xA000, 0xA001,
    0xA002, 0xA003, 0xA004, 0xA005, 0xA20B, 0xA20C, 0xA20E, 0xA20F, 0xA210, 0xA214, 0xA215, 0xA217,
    0xA300, 0xA301, 0xA302, 0x9214, 0xA401, 0xA402, 0xA403, 0xA404, 0xA405, 0xA406, 0xA407, 0xA408,
    0xA409, 0xA40A, 0xA40B, 0xA40C, 0xA420, 0xB000, 0xB001, 0xB002, 0xB003, 0xB004, 0xB005, 0xB006,
    0xB007, 0xB008, 0xB009, 0xB00A, 0xB00B, 0xB00C, 0xB00D, 0xB00E, 0xB00F, 0xB010, 0xB011, 0xB012,
    0xB013, 0xB014, 0xB015, 0xB016, 0xB017, 0xB018, 0xB019, 0xB01A, 0xB01B, 0xB01C, 0xB01D, 0xB01E,
};
constexpr int kExifRowCount = 108;
static_assert(sizeof kExifCodes / sizeof kExifCodes[0] == kExifRowCount, "tags 49 to 156");

// EXIF tags with enumerated values: offered on the EXIF page only.
bool IsEnumeratedExifCode(DWORD code)
{
    static const DWORD codes[] = {274,   531,   34850, 37121, 37383, 37384, 40961, 41488, 41495, 41985,
                                  41986, 41987, 41989, 41990, 41991, 41992, 41993, 41994, 41996, 45086};
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

bool IsEditableExifTag(int tag)
{
    switch (tag)
    {
    case 52:
    case 53:
    case 54:
    case 55:
    case 61:
    case 62:
    case 68:
    case 76:
    case 77:
    case 91:
    case 97:
    case 98:
        return true;
    default:
        return false;
    }
}

// The group selector of an EXIF tag: 0 file info, 1 camera, 2 image, 3 GPS,
// 7 unknown (4 and 6 stand for the thumbnail and maker-note groups, which no
// row uses).
DWORD ExifSelector(int tag)
{
    if (tag <= 52)
        return 0;
    if ((tag >= 54 && tag <= 61) || (tag >= 64 && tag <= 67))
        return 1;
    if (tag == 75 || tag == 90 || tag == 95 || tag == 109 || tag == 126)
        return 7;
    if (tag >= 127)
        return 3;
    return 2;
}

METADATA_GROUP GroupOfSelector(DWORD selector)
{
    switch (selector)
    {
    case 0:
        return 6;
    case 1:
        return 7;
    case 2:
        return 8;
    case 3:
        return 9;
    case 4:
        return 10;
    case 6:
        return 11;
    default:
        return 12;
    }
}

UINT ExifNameId(int tag)
{
    static const UINT middle[] = {35124, 35128, 35115, 35116, 35117, 35118, 35125,
                                  35119, 35120, 35121, 35126, 35127, 35122, 35123};
    if (tag <= 111)
        return 35001 + static_cast<UINT>(tag - kFirstExifTag);
    if (tag <= 125)
        return middle[tag - 112];
    if (tag <= 152)
        return 35064 + static_cast<UINT>(tag - 126);
    return 35497 + static_cast<UINT>(tag - 153);
}

// The ASCII tags among the rows (the TIFF type column; not read here).
bool IsTextExifCode(DWORD code)
{
    static const DWORD codes[] = {0x010E, 0x010F, 0x0110, 0x0131, 0x0132, 0x013B, 0x8298, 0x8824,
                                  0x9003, 0x9004, 0x9290, 0x9291, 0x9292, 0xA004, 0xA420, 0xB001,
                                  0xB003, 0xB008, 0xB009, 0xB00A, 0xB00C, 0xB00E, 0xB010, 0xB012,
                                  0xB013, 0xB015, 0xB017, 0xB019, 0xB01D};
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

struct SourceTables
{
    MetadataSourceRow exif[kExifRowCount];
    MetadataSourceRow media[24];
    MetadataSourceRow iptc[26];
    MetadataSourceRow own[11];
    std::vector<MetadataSourceRow> makers[8]; // groups 13-20
};

// Maker-note name numbers, group 13 to 20, in tag order from 181.
const std::vector<UINT> kMakerNames[8] = {
    {35421, 35458, 35388, 35365, 35395, 35404, 35375, 35366, 35457, 35461, 35408,
     35427, 35339, 35378, 35490, 35386, 35405, 35383, 35402, 35442, 35357},
    {35454, 35453, 35397, 35388, 35387, 35435, 35490, 35372, 35461, 35366, 35457, 35358},
    {35471, 35415, 35420, 35373, 35470, 35446},
    {35453, 35363, 35401, 35358, 35490, 35394, 35372, 35384, 35410, 35403, 35395, 35390, 35409,
     35336, 35425, 35338, 35561, 35386, 35562, 35366, 35563, 35564, 35457, 35710, 35711},
    {35453, 35461, 35490, 35362, 35481, 35388, 35391, 35420, 35395, 35466, 35447, 35354, 35352, 35396, 35346},
    {35378, 35388, 35490, 35404, 35453, 35524, 35427, 35501, 35032, 35033, 35421, 35372,
     35035, 35354, 35502, 35503, 35041, 35504, 35505, 35506, 35507, 35036, 35508, 35509,
     35510, 35511, 35512, 35457, 35366, 35461, 35513, 35386, 35408, 35007, 35514, 35515,
     35363, 35516, 35517, 35518, 35034, 35519, 35520, 35521, 35395, 35522, 35523},
    {35506, 35507, 35453, 35388, 35395, 35339, 35021, 35022, 35408, 35035, 35427, 35116, 35565, 35041, 35457,
     35366, 35461},
    {35571, 35606, 35574, 35573, 35576, 35577, 35578, 35585, 35586, 35587, 35588, 35589, 35590,
     35591, 35592, 35593, 35594, 35595, 35596, 35597, 35598, 35599, 35600, 35601, 35602, 35603},
};
constexpr int kFirstMakerTag = 181;
constexpr METADATA_GROUP kFirstMakerGroup = 13;
const UINT kMakerGroupNames[8] = {17191, 17200, 17202, 17203, 17201, 17224, 17225, 17226};

// IPTC: data set (record 2) and name number in tag order from 352; data set 0
// for the two joined date fields.
struct IptcRow
{
    DWORD dataSet;
    UINT nameId;
};
const IptcRow kIptcRows[26] = {
    {5, 17164},   {7, 17165},   {10, 17166},  {15, 17167},  {20, 17168},  {22, 17169},  {25, 17170},
    {0, 17171},   {40, 17172},  {0, 17173},   {65, 17174},  {75, 17175},  {80, 17176},  {85, 17177},
    {90, 17178},  {92, 17179},  {95, 17180},  {100, 17181}, {101, 17182}, {103, 17183}, {105, 17184},
    {110, 17185}, {115, 17186}, {116, 17187}, {120, 17188}, {122, 17190},
};
constexpr int kFirstIptcTag = 352;
constexpr DWORD kIptcRecord = 2;

// Own codes to tags.
const std::pair<DWORD, int> kOwnCodes[11] = {{4, 17}, {3, 18}, {2, 19}, {7, 20},  {5, 21}, {8, 22},
                                             {9, 23}, {6, 24}, {1, 25}, {10, 27}, {11, 30}};

UINT NameOfBasicTag(int tag)
{
    for (const auto* rows : {kFileRows, kImageRows, kCatalogRows})
    {
        const size_t n = rows == kFileRows    ? std::size(kFileRows)
                         : rows == kImageRows ? std::size(kImageRows)
                                              : std::size(kCatalogRows);
        for (size_t i = 0; i < n; ++i)
            if (rows[i].tag == tag)
                return rows[i].nameId;
    }
    return 0;
}

const SourceTables& Sources()
{
    static const SourceTables tables = []
    {
        SourceTables t{};
        for (int row = 0; row < kExifRowCount; ++row)
        {
            const int tag = kFirstExifTag + row;
            const bool editable = IsEditableExifTag(tag);
            const DWORD code = kExifCodes[row];
            const DWORD type = tag == 97 || tag == 98 ? 4 : IsTextExifCode(code) ? 2 : 0;
            // Editable tags keep their rows when empty, and so does the ISO
            // speed, whose value below 1 has no text (its page keeps that row
            // only for a file that holds the tag).
            const bool keptEmpty = editable || tag == TagIsoSpeed;
            t.exif[row] = {DWORD(tag),        code, keptEmpty ? 1u : 0u, editable ? 0u : 1u, ExifNameId(tag),
                           ExifSelector(tag), type};
        }
        for (int row = 0; row < 24; ++row)
        {
            const DWORD code = row < 6 ? 0xF000u + DWORD(row) : 0xF100u + DWORD(row - 6);
            t.media[row] = {DWORD(157 + row), code, 0, 1, 35091u + UINT(row), 5, 0};
        }
        for (int row = 0; row < 26; ++row)
        {
            const IptcRow& r = kIptcRows[row];
            const DWORD code = r.dataSet ? (r.dataSet << 16 | kIptcRecord) : 0;
            t.iptc[row] = {DWORD(kFirstIptcTag + row), code, 0, 1, r.nameId, 0, 0};
        }
        for (int row = 0; row < 11; ++row)
            t.own[row] = {DWORD(kOwnCodes[row].second),
                          kOwnCodes[row].first,
                          0,
                          1,
                          NameOfBasicTag(kOwnCodes[row].second),
                          0,
                          0};
        int tag = kFirstMakerTag;
        for (int g = 0; g < 8; ++g)
            for (UINT name : kMakerNames[g])
                t.makers[g].push_back({DWORD(tag++), name, 0, 1, 0, 0, 0});
        return t;
    }();
    return tables;
}

void FreeDisplayName(CMetadataHandler::TagDisplayNameInfo* info)
{
    delete info;
}

bool SameNoCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

DWORD Low(INT64 v)
{
    return static_cast<DWORD>(static_cast<ULONGLONG>(v));
}
DWORD High(INT64 v)
{
    return static_cast<DWORD>(static_cast<ULONGLONG>(v) >> 32);
}
} // namespace

static_assert(sizeof(kMakerNames[0]) > 0);

CMetadataHandler::CMetadataHandler(int owner) : displayNames(32, &FreeDisplayName), owner(owner) {}

CMetadataHandler::~CMetadataHandler()
{
    for (TagDescriptor& d : descriptors)
        delete d.field;
    for (SupportedMetadataTypes*& head : supported)
        while (head)
        {
            SupportedMetadataTypes* next = head->next;
            delete head;
            head = next;
        }
}

// ---- building ---------------------------------------------------------------------------------

MetadataField* CMetadataHandler::MakeField(int tag, DWORD usage, int order, int editor, int readOnly,
                                           int right, UINT nameId, int showWhenEmpty, int maskBit,
                                           DWORD source)
{
    const ULONGLONG mask = maskBit == kNoBit ? 0 : (ULONGLONG{1} << maskBit);
    auto* field = new MetadataField(tag, usage, order, editor, readOnly, right, nameId, showWhenEmpty,
                                    static_cast<DWORD>(mask), static_cast<DWORD>(mask >> 32), source);
    delete descriptors[tag].field;
    descriptors[tag].field = field;
    return field;
}

void CMetadataHandler::AddToGroup(METADATA_GROUP group, METADATA_TAG tag)
{
    groups[group].tags.push_back(tag);
    descriptors[tag].group = group;
}

void MetadataTagGroup::SetInfo(int newId, UINT nameResourceId, UINT iconResourceId)
{
    id = newId;
    nameId = nameResourceId;
    if (nameResourceId)
    {
        // A number the texts lack leaves the name as it was.
        const CWideString loaded = LoadMetadataString(nullptr, nameResourceId);
        if (loaded.GetLength() > 0)
            name = loaded;
    }
    icon = iconResourceId ? LoadIconW(MetadataLibraryTexts(), MAKEINTRESOURCEW(LOWORD(iconResourceId))) : nullptr;
}

void CMetadataHandler::InitGroup(METADATA_GROUP group, UINT nameId, UINT iconId, METADATA_GROUP parent, int id)
{
    MetadataTagGroup& g = groups[group];
    g.SetInfo(id, nameId, iconId);
    g.parent = parent;
}

void CMetadataHandler::Build()
{
    groups[0].parent = -1;
    groups[0].children = {1, 2, 3, 4, 5, 21};
    int run = kFirstRunningNumber;

    for (const BasicRow& r : kUngrouped)
        MakeField(r.tag, r.usage, r.order, r.editor, r.readOnly, r.right, r.nameId, r.showWhenEmpty,
                  r.maskBit, r.source);
    struct Basic
    {
        METADATA_GROUP group;
        UINT nameId, iconId;
        const BasicRow* rows;
        size_t count;
    };
    const Basic basics[] = {{1, 17052, 17120, kFileRows, std::size(kFileRows)},
                            {3, 17064, 17119, kImageRows, std::size(kImageRows)},
                            {2, 17063, 17121, kCatalogRows, std::size(kCatalogRows)}};
    for (const Basic& b : basics)
    {
        InitGroup(b.group, b.nameId, b.iconId, 0, run++);
        for (size_t i = 0; i < b.count; ++i)
        {
            const BasicRow& r = b.rows[i];
            MetadataField* field =
                MakeField(r.tag, r.usage, r.order == kRun ? run++ : r.order, r.editor, r.readOnly, r.right,
                          r.nameId, r.showWhenEmpty, r.maskBit, r.source);
            if (r.stringAtBuild)
                field->SetDataType(MetadataString);
            AddToGroup(b.group, r.tag);
        }
    }

    InitGroup(4, 17204, 17119, 0, run++);
    for (METADATA_GROUP child = 6; child <= 20; ++child)
        groups[4].children.push_back(child);
    for (METADATA_GROUP g = 6; g <= 12; ++g)
        InitGroup(g, 17192 + static_cast<UINT>(g - 6), 0, 4, run++);
    InitGroup(5, 17205, 0, 0, run++);

    const SourceTables& s = Sources();
    for (const MetadataSourceRow& r : s.exif)
    {
        const int tag = static_cast<int>(r.tag);
        const DWORD usage = IsEnumeratedExifCode(r.code) ? kExifEnumeratedUsage : kExifUsage;
        MakeField(tag, usage, run++, EditorPlainText, static_cast<int>(r.readOnly), 0, r.nameId,
                  static_cast<int>(r.showWhenEmpty), tag == TagDateTaken ? 14 : kNoBit, r.code);
        AddToGroup(GroupOfSelector(r.selector), tag);
    }
    for (const MetadataSourceRow& r : s.media)
    {
        MakeField(static_cast<int>(r.tag), UsageAdvancedSearch, run++, EditorPlainText, 1, 0, r.nameId, 0,
                  kNoBit, 0);
        AddToGroup(5, static_cast<int>(r.tag));
    }
    for (int g = 0; g < 8; ++g)
    {
        const METADATA_GROUP group = kFirstMakerGroup + g;
        InitGroup(group, kMakerGroupNames[g], 0, 4, run++);
        for (const MetadataSourceRow& r : s.makers[g])
        {
            MakeField(static_cast<int>(r.tag), kExifUsage, run++, EditorPlainText, 1, 0, r.code, 0, kNoBit,
                      0);
            AddToGroup(group, static_cast<int>(r.tag));
        }
    }
    for (const auto& [tag, nameId] : {std::pair{350, 35490u}, std::pair{351, 35386u}})
    {
        MakeField(tag, kExifUsage, run++, EditorPlainText, 1, 0, nameId, 0, kNoBit, 0)
            ->SetDataType(MetadataString);
        AddToGroup(12, tag);
    }
    InitGroup(21, 17206, 0, 0, run++);
    for (const MetadataSourceRow& r : s.iptc)
    {
        MakeField(static_cast<int>(r.tag), kExifUsage, run++, EditorPlainText, 1, 0, r.nameId, 0, kNoBit,
                  r.code);
        AddToGroup(21, static_cast<int>(r.tag));
    }

    // The source indexes, sorted by code; IPTC rows without a code have none.
    auto index = [](std::vector<std::pair<DWORD, int>>& out, const MetadataSourceRow* rows, int count)
    {
        for (int i = 0; i < count; ++i)
            if (rows[i].code != 0)
                out.emplace_back(rows[i].code, i);
        std::sort(out.begin(), out.end());
    };
    index(sourceIndex[SourceExif], s.exif, kExifRowCount);
    index(sourceIndex[SourceMedia], s.media, 24);
    index(sourceIndex[SourceIptc], s.iptc, 26);
    index(sourceIndex[SourceOwn], s.own, 11);
}

void CMetadataHandler::Bind()
{
    std::map<int, INT64> groupIds;
    if (catalog->GetFieldSetDefnIDsOrderByClientID(groupIds) == CatalogRequestDone)
        for (METADATA_GROUP g = 1; g < MetadataGroupCount; ++g)
        {
            auto it = groupIds.find(g);
            groups[g].groupId = it == groupIds.end() ? 0 : it->second;
        }

    std::map<int, CatalogFieldBinding> fields;
    std::vector<CatalogLookupBinding> lookups;
    if (catalog->GetFieldSetFieldIDsOrderByClientID(fields, lookups) != CatalogRequestDone)
    {
        fields.clear();
        lookups.clear();
    }
    if (!fields.count(TagCatalogNewer))
    {
        // An older catalog knows the flag only by its column name: the last
        // such field of field set 0 takes the client ID.
        std::vector<CatalogFieldRecord> list;
        if (catalog->GetFieldSetFieldList(0, list) == CatalogRequestDone)
            for (auto it = list.rbegin(); it != list.rend(); ++it)
                if (SameNoCase(it->name, kCatalogNewerColumn))
                {
                    catalog->UpdateClientID(it->fieldId, TagCatalogNewer);
                    fields[TagCatalogNewer] = {it->fieldId, it->dataType};
                    break;
                }
    }
    for (METADATA_TAG tag = 0; tag < MetadataTagCount; ++tag)
    {
        MetadataField* field = descriptors[tag].field;
        auto it = fields.find(tag);
        if (!field || it == fields.end())
            continue;
        descriptors[tag].customFieldId = it->second.fieldId;
        field->SetQueryId(Low(it->second.fieldId), High(it->second.fieldId));
        field->SetDataType(it->second.dataType);
    }
    auto readItems = [this](MetadataField* field)
    {
        std::vector<CMetaLookupItemRec> items;
        if (catalog->GetLookupListItemList(field->GetLookupId(), items) == CatalogRequestDone)
            for (const CMetaLookupItemRec& item : items)
                field->GetLookupList()->Add(item);
    };
    for (const CatalogLookupBinding& l : lookups)
    {
        if (l.clientId < 0 || l.clientId >= MetadataTagCount || !descriptors[l.clientId].field)
            continue;
        MetadataField* field = descriptors[l.clientId].field;
        field->SetLookupId(Low(l.lookupId), High(l.lookupId));
        if (field->GetLookupList())
            readItems(field);
    }
    catalog->UpdateFileAndImageTypes(*this);
    if (MetadataField* types = descriptors[TagImageType].field; types && types->GetLookupList())
    {
        types->GetLookupList()->RemoveAll();
        readItems(types);
    }
}

void CMetadataHandler::Load(IMetadataCatalog* catalogAccess, const PlugInMetadataInfo* plugIns,
                            int plugInCount)
{
    catalog = catalogAccess;
    if (plugIns)
        BuildSupportedKinds(plugIns, plugInCount);
    Build();
    if (catalog)
        Bind();
    loaded = TRUE;
}

// ---- the table -------------------------------------------------------------------------------------

bool CMetadataHandler::GetTags(const TagDescriptor** tags, int* count) const
{
    *tags = descriptors;
    *count = MetadataTagCount;
    return true;
}

bool CMetadataHandler::GetGroups(const TagGroup** out, int* count) const
{
    *out = groups;
    *count = MetadataGroupCount;
    return true;
}

const CMetadataHandler::TagDescriptor& CMetadataHandler::GetTagDescriptor(METADATA_TAG tag) const
{
    static const TagDescriptor none{};
    return IsTableTag(tag) ? descriptors[tag] : none;
}

bool CMetadataHandler::GetTagCustomFieldId(METADATA_TAG tag, INT64* id) const
{
    *id = IsTableTag(tag) ? descriptors[tag].customFieldId : 0;
    return IsTableTag(tag);
}

bool CMetadataHandler::GetGroupId(METADATA_GROUP group, INT64* id) const
{
    *id = IsTableGroup(group) ? groups[group].groupId : 0;
    return IsTableGroup(group);
}

bool CMetadataHandler::GetTagLookupListId(METADATA_TAG tag, INT64* id) const
{
    const MetadataField* field = GetTagField(tag);
    *id = field ? field->GetLookupId() : 0;
    return true;
}

int CMetadataHandler::GetTagDataType(METADATA_TAG tag) const
{
    const MetadataField* field = GetTagField(tag);
    return field ? field->GetDataType() : MetadataString;
}

int CMetadataHandler::GetTagAlignment(METADATA_TAG tag) const
{
    const MetadataField* field = GetTagField(tag);
    return field && field->IsRightAligned() ? 1 : 0;
}

const WCHAR* CMetadataHandler::GetTagDisplayName(METADATA_TAG tag, CWideString& out) const
{
    const MetadataField* field = GetTagField(tag);
    out = field ? field->GetDisplayName() : CWideString();
    return out.GetText();
}

const WCHAR* CMetadataHandler::GetGroupName(METADATA_GROUP group, CWideString& out) const
{
    out = IsTableGroup(group) ? groups[group].name : CWideString();
    return out.GetText();
}

std::vector<METADATA_TAG> CMetadataHandler::GetTagsWithUsage(DWORD usageBit) const
{
    std::vector<METADATA_TAG> tags;
    for (METADATA_TAG tag = TagName; tag < MetadataTagCount; ++tag)
        if (descriptors[tag].field && (descriptors[tag].field->GetUsageFlags() & usageBit))
            tags.push_back(tag);
    return tags;
}

void CMetadataHandler::FillDefaultColumns(ColumnInfoTable& columns) const
{
    for (METADATA_TAG tag : GetTagsWithUsage(UsageColumnChooser))
        columns.Add(new ColumnInfo(descriptors[tag].group, tag, descriptors[tag].field->GetOrder()));
}

void CMetadataHandler::FillDefaultTileLines(CTilesInfoTable& lines, DWORD usageBit) const
{
    for (METADATA_TAG tag : GetTagsWithUsage(usageBit))
        lines.Add(new CTilesInfo(descriptors[tag].group, tag, /*count=*/1));
}

void CMetadataHandler::FillDefaultTileLines1(CTilesInfoTable& lines) const
{
    FillDefaultTileLines(lines, UsageThumbnailLinesA);
}
void CMetadataHandler::FillDefaultTileLines2(CTilesInfoTable& lines) const
{
    FillDefaultTileLines(lines, UsageThumbnailLinesB);
}
void CMetadataHandler::FillDefaultTileLines3(CTilesInfoTable& lines) const
{
    FillDefaultTileLines(lines, UsageThumbnailLinesC);
}

bool CMetadataHandler::GetSourceTags(METADATA_TAG tag, std::vector<METADATA_TAG>& out)
{
    static const std::map<METADATA_TAG, std::vector<METADATA_TAG>> sources = {
        {9, {8}},
        {45, {41, 44, 39}},
        {46, {41, 44, 39, 42}},
        {47, {41, 44}},
        {48, {41, 44}},
        {350, {195, 208, 224, 247, 262, 318}},
        {351, {196, 237, 291}},
    };
    auto it = sources.find(tag);
    if (it == sources.end())
        return false;
    out.insert(out.end(), it->second.begin(), it->second.end());
    return true;
}

// ---- sources -------------------------------------------------------------------------------------

bool CMetadataHandler::FindSourceRow(int sourceKind, DWORD code, const MetadataSourceRow** row) const
{
    if (sourceKind < SourceExif || sourceKind > SourceOwn)
        return false;
    const SourceTables& s = Sources();
    for (int kind = sourceKind; kind <= SourceOwn; ++kind)
    {
        const auto& index = sourceIndex[kind];
        auto it = std::lower_bound(index.begin(), index.end(), std::pair<DWORD, int>{code, -1});
        if (it != index.end() && it->first == code)
        {
            const MetadataSourceRow* rows = kind == SourceExif    ? s.exif
                                            : kind == SourceMedia ? s.media
                                            : kind == SourceIptc  ? s.iptc
                                                                  : s.own;
            *row = &rows[it->second];
            return true;
        }
        // EXIF and own codes have no fall-back.
        if (kind == SourceExif)
            break;
    }
    return false;
}

bool CMetadataHandler::TagFromSourceCode(int sourceKind, DWORD code, int* tag) const
{
    const MetadataSourceRow* row = nullptr;
    const bool found = FindSourceRow(sourceKind, code, &row);
    if (tag)
        *tag = found ? static_cast<int>(row->tag) : -1;
    return found;
}

bool CMetadataHandler::FindRowTagByName(const MetadataSourceRow* rows, int count, const WCHAR* text, int* tag)
{
    const CWideString wanted(text);
    for (int i = 0; i < count; ++i)
    {
        const CWideString name = LoadMetadataString(nullptr, rows[i].code);
        if (name.GetLength() == wanted.GetLength() && (name.GetLength() == 0 || name == wanted))
        {
            *tag = static_cast<int>(rows[i].tag);
            return true;
        }
    }
    return false;
}

bool CMetadataHandler::GetMakerNoteRows(METADATA_GROUP group, const MetadataSourceRow** rows, int* count)
{
    if (group < kFirstMakerGroup || group > kFirstMakerGroup + 7)
        return false;
    const auto& list = Sources().makers[group - kFirstMakerGroup];
    *rows = list.data();
    *count = static_cast<int>(list.size());
    return true;
}

// ---- display names ------------------------------------------------------------------------------

void CMetadataHandler::BuildDisplayNameList()
{
    std::call_once(displayNamesOnce,
                   [this]
                   {
                       if (displayNames.GetCount() > 0)
                           return;
                       displayNames.SetOwnsItems(1);
                       for (METADATA_TAG tag = TagName; tag < MetadataTagCount; ++tag)
                       {
                           const TagDescriptor& d = descriptors[tag];
                           if (!d.field)
                               continue;
                           displayNames.Add(
                               new TagDisplayNameInfo{tag, d.field->GetDisplayName(),
                                                      d.group >= 0 ? groups[d.group].name : CWideString()});
                       }
                   });
}

int CMetadataHandler::FindTagByNames(const WCHAR* groupName, const WCHAR* fieldName)
{
    BuildDisplayNameList();
    const CWideString group(groupName), name(fieldName);
    auto same = [](const CWideString& a, const CWideString& b)
    { return a.GetLength() == b.GetLength() && (a.GetLength() == 0 || a == b); };
    for (int i = 0; i < displayNames.GetCount(); ++i)
    {
        const TagDisplayNameInfo* info = displayNames.GetAt(i);
        if (same(info->displayName, name) && same(info->groupName, group))
            return info->tag;
    }
    return -1;
}

// ---- lookup lists ---------------------------------------------------------------------------------

bool CMetadataHandler::AddTagLookupValue(METADATA_TAG tag, const WCHAR* text, CMetaLookupItemRec* record)
{
    MetadataField* field = GetTagField(tag);
    if (record)
        record->itemId = 0;
    // A field that keeps no list puts nothing into the catalog's lists.
    if (!record || !field || !field->IsListType() || !catalog)
        return false;
    record->listId = field->GetLookupId();
    record->key.clear();
    if (text && *text && WideToUtf8(text, record->key) == 0)
        return false;
    record->value = CWideString(text);
    if (catalog->AddLookupListItem(*record) != CatalogRequestDone)
        return false;
    // The field keeps the new item in its own list when its kind keeps one.
    return field->AddLookupItem(*record);
}

bool CMetadataHandler::FindTagLookupItem(METADATA_TAG tag, const WCHAR* text, CMetaLookupItemRec* record)
{
    const MetadataField* field = GetTagField(tag);
    if (!record || !catalog)
        return false;
    record->listId = field ? field->GetLookupId() : 0;
    std::vector<CMetaLookupItemRec> items;
    if (catalog->GetLookupListItemList(record->listId, items) != CatalogRequestDone)
        return false;
    const std::u16string wanted = text ? text : u"";
    for (const CMetaLookupItemRec& item : items)
        if (std::u16string(item.value.GetText() ? item.value.GetText() : u"") == wanted)
        {
            record->itemId = item.itemId;
            record->key = item.key;
            record->value = item.value;
            return true;
        }
    return false;
}

bool CMetadataHandler::GetKeywordList(std::vector<CMetaLookupItemRec>& out)
{
    INT64 listId = 0;
    GetTagLookupListId(TagKeywords, &listId);
    if (listId == 0)
        return true;
    if (!catalog)
        return false;
    std::vector<CMetaLookupItemRec> items;
    if (catalog->GetLookupListItemList(listId, items) != CatalogRequestDone)
        return false;
    out = std::move(items);
    return true;
}

bool CMetadataHandler::AddKeyword(const WCHAR* text, INT64* id)
{
    if (!catalog)
        return false;
    CMetaLookupItemRec record;
    GetTagLookupListId(TagKeywords, &record.listId);
    record.value = CWideString(text);
    if (catalog->AddLookupListItem(record) != CatalogRequestDone)
        return false;
    if (id)
        *id = record.itemId;
    return true;
}

bool CMetadataHandler::DeleteKeyword(INT64 id)
{
    return catalog && catalog->DeleteLookupListItem(id) == CatalogRequestDone;
}

bool CMetadataHandler::RenameKeyword(INT64 id, const WCHAR* text)
{
    if (!catalog)
        return true;
    CMetaLookupItemRec record;
    catalog->GetLookupListItemInfo(id, record);
    record.itemId = id;
    record.value = CWideString(text);
    catalog->EditLookupListItem(record);
    return true;
}

bool CMetadataHandler::FindFormatEntryById(INT64 itemId, CMetaLookupItemRec* out) const
{
    const MetadataField* field = descriptors[TagImageType].field;
    const CMetaLookupItemRec* item = nullptr;
    if (!field || !field->FindLookupItem(&item, Low(itemId), High(itemId)))
        return false;
    *out = *item;
    return true;
}

bool CMetadataHandler::FindFormatEntry(DWORD formatId, CMetaLookupItemRec* out) const
{
    const MetadataField* field = descriptors[TagImageType].field;
    if (!field)
        return false;
    const std::u16string text = win32::Format(u"%d", static_cast<int>(formatId));
    const CMetaLookupItemRec* item = nullptr;
    if (!field->FindLookupValue(&item, text.c_str()))
        return false;
    *out = *item;
    return true;
}

// ---- supported kinds -------------------------------------------------------------------------------

void CMetadataHandler::BuildSupportedKinds(const PlugInMetadataInfo* plugIns, int plugInCount)
{
    for (int p = 0; p < plugInCount; ++p)
    {
        const PlugInMetadataInfo& plugIn = plugIns[p];
        if (!plugIn.enabled || !plugIn.formats)
            continue;
        for (int r = 0; r < plugIn.formatCount; ++r)
        {
            const PlugInMetadataFormat& row = plugIn.formats[r];
            const int bucket = static_cast<int>(row.formatId % SupportedKindBuckets);
            if (FindSupportedTypes(row.formatId))
                continue;
            auto* record = new SupportedMetadataTypes{row.formatId, {}, row.kindCount, supported[bucket]};
            if (row.kinds && row.kindCount > 0)
                record->kinds.assign(row.kinds, row.kinds + row.kindCount);
            supported[bucket] = record;
            ++supportedCount;
        }
    }
}

const CMetadataHandler::SupportedMetadataTypes* CMetadataHandler::FindSupportedTypes(DWORD key) const
{
    for (SupportedMetadataTypes* s = supported[key % SupportedKindBuckets]; s; s = s->next)
        if (s->formatId == key)
            return s;
    return nullptr;
}

bool CMetadataHandler::GetSupportedMetadataKinds(DWORD formatId, const MetadataKindId** kinds,
                                                 int* count) const
{
    const SupportedMetadataTypes* s = FindSupportedTypes(formatId);
    if (!s)
        return false;
    *kinds = s->kinds.empty() ? nullptr : s->kinds.data();
    *count = s->count;
    return true;
}

bool CMetadataHandler::SupportsMetadataKind(DWORD formatId, DWORD w0, DWORD w1, DWORD w2, DWORD w3) const
{
    const SupportedMetadataTypes* s = FindSupportedTypes(formatId);
    if (!s)
        return false;
    const MetadataKindId wanted{{w0, w1, w2, w3}};
    return std::any_of(s->kinds.begin(), s->kinds.end(),
                       [&](const MetadataKindId& k) { return std::memcmp(&k, &wanted, sizeof wanted) == 0; });
}

std::vector<DWORD> CMetadataHandler::GetSupportedFormats() const
{
    std::vector<DWORD> formats;
    for (SupportedMetadataTypes* head : supported)
        for (SupportedMetadataTypes* s = head; s; s = s->next)
            formats.push_back(s->formatId);
    std::sort(formats.begin(), formats.end());
    return formats;
}

// ---- field trees -----------------------------------------------------------------------------------

void CMetadataHandler::AddFieldTree(MetadataFieldTree& tree, DWORD mask, METADATA_GROUP group,
                                    CTree::Node* parent) const
{
    if (!parent)
        parent = tree.GetRoot();
    const TagGroup& g = groups[group];
    std::unique_ptr<MetadataFieldTable> table;
    if (group != 0 && !(g.tags.empty() && g.children.empty()))
    {
        MetadataField* slots[MetadataTagCount];
        for (int t = 0; t < MetadataTagCount; ++t)
            slots[t] = descriptors[t].field;
        table = std::make_unique<MetadataFieldTable>(g.tags, g.name, group, slots, mask);
    }
    auto* node = new MetadataFieldTree::MetadataFieldTreeNode(std::move(table));
    tree.AppendChild(parent, node);
    for (METADATA_GROUP child : g.children)
        AddFieldTree(tree, mask, child, node);
}
