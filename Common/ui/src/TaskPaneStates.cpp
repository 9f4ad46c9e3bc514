/*
 * Keeps the states of the task pane and moves them between memory and an XML file in the user's
 * settings folder. Load creates a missing file from a resource, parses it, and turns the names of
 * states and commands into numbers through two maps that the constructor fills. Save goes the
 * other way with the names kept in the objects. The store owns its states, a state its groups and
 * a group its commands, held as untyped pointers that the owner deletes. The text shown for a
 * command comes from the string resources, not from the file.
 */
#include "Common/ui/TaskPaneStates.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/PathUtil.h"
#include "Common/foundation/Timing.h"
#include "Common/ui/TaskPaneData.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/Resource.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace
{
// The browser's settings below the user's settings folder.
constexpr char kSettingsSubFolder[] = "/Vor Systems/Lumio";
// Counts the closing null as well: LoadStringW cuts a longer text to 1023 characters.
constexpr int kLongestCommandString = 1024;
constexpr DWORD kNoFileAttributes = INVALID_FILE_ATTRIBUTES;

// Ties a state's name in the file to its slot in m_states. The index is spelled out because it
// differs from the position: 30, 36 and 37 are not used, so SearchPane is entry 35 counted from 0
// but has index 38.
struct StateName
{
    int index;
    const WCHAR* name;
};
// The names are part of the file format. Load passes over a state whose name is not listed, so a
// state renamed here is lost from the user's file when Save next writes it. Each index has to be
// below kTaskPaneStateCount, which must therefore be at least 61. The array size has to follow the
// number of entries: one that is too large would leave entries with a null name.
constexpr std::array<StateName, 58> kStateNames{{
    {0, u"FolderPane_FolderSelected"},
    {1, u"FolderPane_ShelfDiscSelected"},
    {2, u"FolderPane_FavoriteSelected"},
    {3, u"FolderPane_NoSelection"},
    {4, u"CategoryPane_Locked"},
    {5, u"CategoryPane_Locked_CanAddSubCats"},
    {6, u"CategoryPane_NormalCategory"},
    {7, u"CategoryPane_ImageWell"},
    {8, u"CalendarPane_MonthExpandedView"},
    {9, u"CalendarPane_DayView"},
    {10, u"CalendarPane_MonthView"},
    {11, u"CalendarPane_YearView"},
    {12, u"CalendarPane_EventsView"},
    {13, u"PropertyPane_NoSelection"},
    {14, u"PropertyPane_SingleImageSelected"},
    {15, u"PropertyPane_SingleImageSelected_NoEdit"},
    {16, u"PropertyPane_SingleImageSelected_NoEdit_NonEncodable"},
    {17, u"PropertyPane_SingleImageSelected_NonEncodable"},
    {18, u"PropertyPane_MultipleImagesSelected"},
    {19, u"PropertyPane_MultipleImagesSelected_NoEdit"},
    {20, u"PropertyPane_MixedSelection"},
    {21, u"PropertyPane_MixedSelection_NoEdit"},
    {22, u"ImageBasket_NoSelection"},
    {23, u"ImageBasket_SingleImageSelected"},
    {24, u"ImageBasket_SingleImageSelected_NonEncodable"},
    {25, u"ImageBasket_SingleImageSelected_ShelfDisc"},
    {26, u"ImageBasket_SingleImageSelected_ShelfDisc_NonEncodable"},
    {27, u"ImageBasket_SingleImageSelected_Archive"},
    {28, u"ImageBasket_SingleImageSelected_Private"},
    {29, u"ImageBasket_SingleImageSelected_Archive_NonEncodable"},
    {31, u"ImageBasket_MultipleImagesSelected"},
    {32, u"ImageBasket_MultipleImagesSelected_NonEncodable"},
    {33, u"ImageBasket_MultipleImagesSelected_ShelfDisc"},
    {34, u"ImageBasket_MultipleImagesSelected_Archive"},
    {35, u"ImageBasket_MultipleImagesSelected_Private"},
    {38, u"SearchPane"},
    {39, u"FileList_NoSelection"},
    {40, u"FileList_SingleImageSelected"},
    {41, u"FileList_SingleImageSelected_NonEncodable"},
    {42, u"FileList_SingleImageSelected_ShelfDisc"},
    {43, u"FileList_SingleImageSelected_ShelfDisc_NonEncodable"},
    {44, u"FileList_SingleImageSelected_Archive"},
    {45, u"FileList_SingleImageSelected_Private"},
    {46, u"FileList_SingleImageSelected_Archive_NonEncodable"},
    {47, u"FileList_MultipleImagesSelected"},
    {48, u"FileList_MultipleImagesSelected_NonEncodable"},
    {49, u"FileList_MultipleImagesSelected_ShelfDisc"},
    {50, u"FileList_MultipleImagesSelected_Archive"},
    {51, u"FileList_MultipleImagesSelected_Private"},
    {52, u"FileList_FolderSelected"},
    {53, u"FileList_FolderSelected_ShelfDisc"},
    {54, u"FileList_FolderSelected_Archive"},
    {55, u"FileList_FolderSelected_Private"},
    {56, u"FileList_MixedSelection"},
    {57, u"FileList_MixedSelection_ShelfDisc"},
    {58, u"FileList_MixedSelection_Archive"},
    {59, u"FileList_MixedSelection_Private"},
    {60, u"FileList_ArchivesSelected"},
}};

constexpr int kAlwaysAvailable = -1;
// Ties a command's name in the file to its ID, which also selects its text in the string
// resources. The ID must not be 0, as LookupCommandName returns 0 for a name it does not know.
struct CommandName
{
    const WCHAR* name;
    UINT id;
    int feature; // the feature switch the command needs, or kAlwaysAvailable
};
// Two names may share an ID: DATABASE_CATALOGFILES and CATALOG_FILES both give 2053. The way back
// from ID to name is thus not unique, and Save relies on the name that each command keeps.
constexpr CommandName kCommandNames[] = {
    {u"FILE_NEW_FOLDER", 2025, kAlwaysAvailable},
    {u"FILE_NEW_SHORTCUT", 2026, kAlwaysAvailable},
    {u"FILE_NEW_WINDOW", 2024, kAlwaysAvailable},
    {u"FILE_OPEN", 2102, kAlwaysAvailable},
    {u"FILE_ADDTOFAVOURITES", 2027, kAlwaysAvailable},
    {u"FILE_ADDTOPRIVATE", 21261, 33},
    {u"FILE_RESTOREFROMPRIVATE", 21260, 33},
    {u"VIEW_PRIVATEFOLDER", 1576, 33},
    {u"FILE_ACQUIREIMAGES", 2028, 60},
    {u"FILE_ACQUIREIMAGESSCANNER", 2532, 63},
    {u"FILE_EMAIL", 2071, kAlwaysAvailable},
    {u"FILE_FTP", 21803, 46},
    {u"FILE_ONLINESERVICES", 2894, 55},
    {u"FILE_SHELLOPEN", 2185, kAlwaysAvailable},
    {u"FILE_SHELLEDIT", 2186, kAlwaysAvailable},
    {u"FILE_PROPERTIES", 2029, kAlwaysAvailable},
    {u"FILE_EXIT", 2030, kAlwaysAvailable},
    {u"FILE_PRINT", 2106, kAlwaysAvailable},
    {u"FILE_PRINT_CONTACT", 10376, kAlwaysAvailable},
    {u"EDIT_COPY", 2104, kAlwaysAvailable},
    {u"EDIT_CUT", 2103, kAlwaysAvailable},
    {u"EDIT_PASTE", 2105, kAlwaysAvailable},
    {u"EDIT_DELETE", 2031, kAlwaysAvailable},
    {u"EDIT_RENAME", 2032, kAlwaysAvailable},
    {u"EDIT_COPYTOFOLDER", 2033, kAlwaysAvailable},
    {u"EDIT_MOVETOFOLDER", 2034, kAlwaysAvailable},
    {u"EDIT_EXTRACTTOFOLDER", 2061, kAlwaysAvailable},
    {u"EDIT_COPYIMAGE", 2036, kAlwaysAvailable},
    {u"EDIT_DESCRIBE", 2412, kAlwaysAvailable},
    {u"EDIT_SEARCH", 2035, kAlwaysAvailable},
    {u"EDIT_SELECTALL", 2037, kAlwaysAvailable},
    {u"EDIT_SELECTALLFILES", 2038, kAlwaysAvailable},
    {u"EDIT_SELECTALLIMAGES", 2039, kAlwaysAvailable},
    {u"EDIT_SELECTNONE", 2040, kAlwaysAvailable},
    {u"EDIT_INVERTSELECTION", 2494, kAlwaysAvailable},
    {u"EDIT_ADDTOIMAGEBASKET", 2144, 34},
    {u"EDIT_CLEAR_IMAGEBASKET", 2382, 34},
    {u"VIEW_IMAGEBASKET", 1574, 34},
    {u"VIEW_FOLDERTREE", 1568, kAlwaysAvailable},
    {u"VIEW_CATEGORYTREE", 1569, kAlwaysAvailable},
    {u"VIEW_SEARCHBAR", 1570, kAlwaysAvailable},
    {u"VIEW_CALENDAR", 1571, kAlwaysAvailable},
    {u"VIEW_PREVIEW", 1572, 28},
    {u"VIEW_PROPERTIES", 1573, kAlwaysAvailable},
    {u"VIEW_MENU", 2149, kAlwaysAvailable},
    {u"VIEW_TOOLBAR", 2154, kAlwaysAvailable},
    {u"VIEW_FULLSCREEN", 2075, kAlwaysAvailable},
    {u"VIEW_FILTERS", 2901, kAlwaysAvailable},
    {u"VIEW_RESETLAYOUT", 2107, kAlwaysAvailable},
    {u"VIEW_REFRESHFILELIST", 2398, kAlwaysAvailable},
    {u"VIEW_AUTOCHECKFORNEWFILES", 2399, kAlwaysAvailable},
    {u"VIEW_REFRESH", 2143, kAlwaysAvailable},
    {u"CREATE_SLIDORA", 2193, 57},
    {u"CREATE_SLIDORA_SAVER", 2196, kAlwaysAvailable},
    {u"CREATE_CREATEVCD", 10463, 51},
    {u"CREATE_ARCHIVE", 2070, 58},
    {u"CREATE_CONTACTSHEET", 2068, 56},
    {u"CREATE_POSTAL", 2072, 50},
    {u"CREATE_HTMLALBUM", 2069, 45},
    {u"CREATE_SLIDESHOW", 2042, kAlwaysAvailable},
    {u"CREATE_SLIDESHOWCONFIG", 2201, kAlwaysAvailable},
    {u"CREATE_SCREENSAVER", 2049, 12},
    {u"CREATE_PDF", 2535, 43},
    {u"CREATE_PPT", 2536, 44},
    {u"TOOLS_BATCHCONVERT", 2043, kAlwaysAvailable},
    {u"TOOLS_BATCHROTATE", 2044, kAlwaysAvailable},
    {u"TOOLS_BATCHRESIZE", 2045, kAlwaysAvailable},
    {u"TOOLS_BATCHEXPOSURE", 2046, 40},
    {u"TOOLS_BATCHTIMESTAMP", 2047, kAlwaysAvailable},
    {u"TOOLS_BATCHRENAME", 2220, kAlwaysAvailable},
    {u"TOOLS_FINDDUPLICATES", 2073, 14},
    {u"TOOLS_GENERATEFILELIST", 2048, 24},
    {u"TOOLS_SCREENCAPTURE", 2396, 13},
    {u"TOOLS_PORTWATCHER", 2413, 65},
    {u"TOOLS_OPTIONS", 2050, kAlwaysAvailable},
    {u"TOOLS_PLUGINSETTINGS", 2051, 19},
    {u"TOOLS_FILEASSOC", 2052, kAlwaysAvailable},
    {u"TOOLS_COMPAREIMAGES", 2528, 7},
    {u"TOOLS_BATCH_PROCESSING", 10576, 38},
    {u"TOOLS_BATCH_RAW_PROCESSING", 11060, 37},
    {u"DATABASE_CATALOGFILES", 2053, 23},
    {u"FT_NEWSHELFDISC", 2082, kAlwaysAvailable},
    {u"FT_UPDATESHELFDISC", 2383, kAlwaysAvailable},
    {u"CT_NEWCATEGORY", 2083, kAlwaysAvailable},
    {u"CT_REMOVECATEGORY", 2086, kAlwaysAvailable},
    {u"CALENDAR_EVENTS_VIEW", 12216, 36},
    {u"CALENDAR_YEAR_VIEW", 2146, 36},
    {u"CALENDAR_MONTH_VIEW", 2147, 36},
    {u"CALENDAR_DAY_VIEW", 2148, 36},
    {u"CALENDAR_MONTHEXPANDED_VIEW", 1112, 36},
    {u"CAL_MOVETO_PREV_DATE", 2378, 36},
    {u"CAL_MOVETO_NEXT_DATE", 2379, 36},
    {u"PREVIMAGE", 1993, kAlwaysAvailable},
    {u"NEXTIMAGE", 1992, kAlwaysAvailable},
    {u"ROTATECCW", 2156, kAlwaysAvailable},
    {u"ROTATECW", 2155, kAlwaysAvailable},
    {u"AUTOROTATE", 11014, kAlwaysAvailable},
    {u"VIEW_IMAGE", 2137, kAlwaysAvailable},
    {u"VIEW_IMAGES", 2142, kAlwaysAvailable},
    {u"AUTO_EXPOSURE", 2163, kAlwaysAvailable},
    {u"BROWSEFOLDER", 2139, kAlwaysAvailable},
    {u"RATING_1", 2115, kAlwaysAvailable},
    {u"RATING_2", 2116, kAlwaysAvailable},
    {u"RATING_3", 2117, kAlwaysAvailable},
    {u"RATING_4", 2118, kAlwaysAvailable},
    {u"RATING_5", 2119, kAlwaysAvailable},
    {u"RATING_0", 2114, kAlwaysAvailable},
    {u"ADD_TO_BURNBASKET", 102, 32},
    {u"VIEW_BURNBASKET", 1575, 32},
    {u"CREATE_CREATECD", 2060, 32},
    {u"EXCLUDE_FOLDER", 2546, kAlwaysAvailable},
    {u"EXCLUDE_FOLDER_SETTINGS", 2540, kAlwaysAvailable},
    {u"CATALOG_FILES", 2053, 23},
    {u"BACKUP_DB", 2197, kAlwaysAvailable},
    {u"RESTORE_DB", 2198, kAlwaysAvailable},
    {u"OPTIMIZE_DB", 2057, kAlwaysAvailable},
    {u"GET_PHOTOS_MOBILE", 2538, 64},
    {u"VIEW_FAVORITES", 1577, kAlwaysAvailable},
    {u"MATCHALL", 2990, kAlwaysAvailable},
    {u"MATCHANY", 2991, kAlwaysAvailable},
    {u"INCLUDESUBFOLDERS", 2099, kAlwaysAvailable},
    {u"CAT_OPTIONS", 2100, kAlwaysAvailable},
    {u"TOOLS_EDIT_IMAGE", 21902, 2},
    {u"RESTOREORIGINAL", 21485, 2},
    {u"RAWEDIT", 10579, 3},
    {u"RESTOREDEVELOPED", 21901, 3},
};

// The maps hold pointers, so a number is stored as a pointer value that must never be
// dereferenced. The number 0 becomes a null pointer and is still a valid entry.
void* AsMapValue(std::intptr_t value) { return reinterpret_cast<void*>(value); }
std::intptr_t FromMapValue(void* value) { return reinterpret_cast<std::intptr_t>(value); }

// Writes the default document of the resource library into a new file; the
// file is removed again when that fails, so the next start tries anew.
BOOL WriteDefaultStates(LPCWSTR path)
{
    HANDLE file = CreateFileW(path, GENERIC_WRITE, /*dwShareMode=*/0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    const HINSTANCE module = AfxGetResourceHandle();
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(kTaskPaneDefaultStatesResource), RT_RCDATA);
    BOOL written = FALSE;
    if (resource)
    {
        const DWORD size = SizeofResource(module, resource);
        const void* data = LockResource(LoadResource(module, resource));
        DWORD done = 0;
        // WriteFile may succeed with fewer bytes than asked for, so the count is compared too; a
        // document cut off in the middle would not parse.
        written = data && WriteFile(file, data, size, &done, nullptr) && done == size;
    }
    // The file was opened without sharing, so it has to be closed before DeleteFileW can remove
    // it.
    CloseHandle(file);
    if (!written)
        DeleteFileW(path);
    return written;
}
} // namespace

// ---- groups and states ------------------------------------------------------------------------

CTaskPaneStateGroup::~CTaskPaneStateGroup()
{
    // The cast is needed: deleting an untyped pointer is undefined and would not run the
    // destructor that frees the command's strings.
    for (INT_PTR i = 0; i < commands.GetSize(); ++i)
        delete static_cast<CTaskPaneCommand*>(commands.GetAt(i));
}

// The new command belongs to the group from here on and is deleted by its destructor. An ID
// without a string resource adds nothing. An ID of 0 is not looked up and adds a command with an
// empty text.
void CTaskPaneStateGroup::AddCommand(UINT id, CString name)
{
    CString text;
    if (id != 0)
    {
        WCHAR resource[kLongestCommandString] = {};
        if (LoadStringW(AfxGetResourceHandle(), id, resource, kLongestCommandString) <= 0)
        {
            DebugTrace(u"CTaskPaneStateGroup::AddCommand: Unknown command ID %d\n", static_cast<int>(id));
            return;
        }
        // "prompt\ntip": the tip when there is one, else the prompt.
        std::u16string pieces[2];
        int count = 0;
        std::u16string_view rest(resource);
        // Empty pieces are skipped and not counted. "Opens a file\nOpen" gives two pieces, and the
        // text is Open. "\nOpen" and "Open\n" give one piece each, which then serves as the text.
        // Whatever follows the second piece is ignored.
        while (!rest.empty() && count < 2)
        {
            const std::size_t end = rest.find(u'\n');
            const std::u16string_view piece = rest.substr(0, end);
            if (!piece.empty())
                pieces[count++] = std::u16string(piece);
            // This was the last piece. Going on would compute npos + 1, which wraps to 0, so
            // nothing would be removed and the same piece would be read again.
            if (end == std::u16string_view::npos)
                break;
            rest.remove_prefix(end + 1);
        }
        text = CString(count == 2 ? pieces[1].c_str() : pieces[0].c_str());
    }
    auto* command = new CTaskPaneCommand;
    command->text = text;
    command->name = name;
    command->id = id;
    commands.Add(command);
}

CTaskPaneState::~CTaskPaneState() { RemoveAllGroups(); }

// Load also calls this on a state that it fills anew, so the array must be emptied after the
// deletes. Otherwise the old pointers would still be there and be deleted a second time.
void CTaskPaneState::RemoveAllGroups()
{
    for (INT_PTR i = 0; i < groups.GetSize(); ++i)
        delete static_cast<CTaskPaneStateGroup*>(groups.GetAt(i));
    groups.RemoveAll();
}

// ---- the store --------------------------------------------------------------------------------

CTaskPaneStates::CTaskPaneStates() : m_stateNames(/*blockSize=*/10), m_commandNames(/*blockSize=*/10)
{
    for (const StateName& s : kStateNames)
        m_stateNames[s.name] = AsMapValue(s.index);
    // The name of a command whose feature is off does not enter the map, so Load treats it like an
    // unknown name. The features are asked once, here; a change after that is not seen by this
    // store.
    for (const CommandName& c : kCommandNames)
        if (c.feature == kAlwaysAvailable || IsFeatureAvailable(c.feature))
            m_commandNames[c.name] = AsMapValue(c.id);
    // Each index gets its slot in advance, since SetAt replaces an element but does not grow the
    // array.
    m_states.SetSize(kTaskPaneStateCount);
}

CTaskPaneStates::~CTaskPaneStates() { RemoveAllStates(); }

// The slots stay and are set to null, so the array keeps its size and GetState reports each state
// as absent. A second run deletes only nulls, which does nothing; this happens when CTaskPaneBar
// has emptied the store before the destructor runs.
void CTaskPaneStates::RemoveAllStates()
{
    for (INT_PTR i = 0; i < m_states.GetSize(); ++i)
    {
        delete static_cast<CTaskPaneState*>(m_states.GetAt(i));
        m_states.SetAt(i, nullptr);
    }
}

// Null stands both for an index out of range and for a slot without a state, so one check is
// enough for callers. The store still owns the result, which must not be used after
// RemoveAllStates.
CTaskPaneState* CTaskPaneStates::GetState(int index) const
{
    if (index < 0 || index >= m_states.GetSize())
        return nullptr;
    return static_cast<CTaskPaneState*>(m_states.GetAt(index));
}

// Whether a name is known is told by the result of Lookup, not by the value:
// FolderPane_FolderSelected has index 0, so its stored pointer is null.
int CTaskPaneStates::LookupStateName(LPCWSTR name) const
{
    void* value = nullptr;
    return m_stateNames.Lookup(name, value) ? static_cast<int>(FromMapValue(value)) : kTaskPaneNoState;
}

// Gives 0 for an unknown name, which Load takes as the sign to skip the command.
UINT CTaskPaneStates::LookupCommandName(LPCWSTR name) const
{
    void* value = nullptr;
    return m_commandNames.Lookup(name, value) ? static_cast<UINT>(FromMapValue(value)) : 0;
}

// Also creates the folder, which CreateFileW would not do. The result is empty when the folder's
// path is too long for the buffer or the file name cannot be appended; Load and Save both give up
// in that case.
CString CTaskPaneStates::GetStatesFilePath()
{
    const std::string folder = win32::UserConfigDir() + kSettingsSubFolder;
    win32::MakeFolders(folder);
    WCHAR path[kAppendPathBufferLength] = {};
    const std::u16string wide = win32::Utf8ToUtf16(folder);
    // The closing null needs room too, so the folder may have at most kAppendPathBufferLength - 1
    // characters. The test has to come before wcscpy_s, which treats a text that does not fit as
    // an error instead of cutting it.
    if (wide.size() >= static_cast<std::size_t>(kAppendPathBufferLength))
        return CString();
    wcscpy_s(path, wide.c_str());
    const std::u16string name = std::u16string(u"/") + kTaskPaneStatesFileName;
    if (!AppendPathString(path, name.c_str()))
        return CString();
    return CString(path);
}

// Fills the store from the file. If the path, the default file or the reading fails, the store
// stays as it was; if the parse fails, it is emptied. After a successful load, states that the
// file does not mention keep what they held before.
BOOL CTaskPaneStates::Load()
{
    const CString path = GetStatesFilePath();
    if (path.IsEmpty())
        return FALSE;
    // The default is written only when the attributes cannot be read, as with a missing file. A
    // file that is there but does not parse is not replaced here.
    if (GetFileAttributesW(path) == kNoFileAttributes && !WriteDefaultStates(path))
        return FALSE;

    XMLBoosterInput in;
    if (!in.ReadFile(path.str()))
        return FALSE;
    std::unique_ptr<XMLTaskPane> pane = TheTaskPaneDataAcceptor().ParseFromContext(in);
    if (!pane)
    {
        RemoveAllStates();
        return FALSE;
    }

    for (const auto& element : pane->states)
    {
        // An unset or unknown name gives kTaskPaneNoState; that state is passed over, and the rest
        // of the file still loads.
        const int index = element->XMLStateName ? LookupStateName(element->XMLStateName->c_str()) : kTaskPaneNoState;
        if (index == kTaskPaneNoState)
            continue;
        // A state that is already in the slot is reused and gets new groups. If the file names a
        // state twice, the later one therefore replaces the earlier one instead of adding to it.
        CTaskPaneState* state = GetState(index);
        if (!state)
            state = new CTaskPaneState;
        state->index = index;
        state->name = CString(element->XMLStateName->c_str());
        state->RemoveAllGroups();
        for (const auto& groupElement : element->groups)
        {
            // The group enters the state even if none of its commands is known. It then has a
            // caption and no tasks.
            auto* group = new CTaskPaneStateGroup;
            group->caption = CString(groupElement->XMLTaskGroupName.c_str());
            group->collapsed = groupElement->Collapsed;
            // The name is kept along with the ID because Save writes names. AddCommand may still
            // drop a known ID that has no string resource.
            for (const auto& command : groupElement->commands)
                if (const UINT id = LookupCommandName(command->name.c_str()); id > 0)
                    group->AddCommand(id, CString(command->name.c_str()));
            state->groups.Add(group);
        }
        // Hands a new state over to the store; for a reused one this puts the same pointer back.
        m_states.SetAt(index, state);
    }
    return TRUE;
}

// Builds the whole document in memory before the file is opened, because CREATE_ALWAYS empties the
// old file at once. States are written in the order of their index, whatever their order was when
// they were read. TRUE can also mean that there was nothing to write.
BOOL CTaskPaneStates::Save()
{
    XMLTaskPane pane;
    pane.Version = 1.0;
    for (int i = 0; i < kTaskPaneStateCount; ++i)
    {
        const CTaskPaneState* state = GetState(i);
        if (!state)
            continue;
        auto element = std::make_unique<XMLTaskPaneState>();
        element->XMLStateName = state->name.str();
        for (int g = 0; g < state->GetGroupCount(); ++g)
        {
            const CTaskPaneStateGroup* group = state->GetGroup(g);
            // A group without commands would break the grammar's rule of at least one element, and
            // the next Load would then reject the entire file.
            if (group->GetCommandCount() == 0)
                continue;
            auto groupElement = std::make_unique<XMLTaskGroup>();
            groupElement->XMLTaskGroupName = group->caption.str();
            groupElement->Collapsed = group->collapsed;
            for (int c = 0; c < group->GetCommandCount(); ++c)
            {
                auto command = std::make_unique<XMLTaskCommand>();
                command->name = group->GetCommand(c)->name.str();
                groupElement->commands.push_back(std::move(command));
            }
            element->groups.push_back(std::move(groupElement));
        }
        // The same rule one level up: a state may have lost all its groups to the check above and
        // must then stay out as well.
        if (!element->groups.empty())
            pane.states.push_back(std::move(element));
    }
    // The grammar asks for at least one state: an empty store leaves the
    // file as it is.
    if (pane.states.empty())
        return TRUE;

    XMLBoosterOutput out;
    // The byte order mark. The loop below turns it into the bytes FF FE, which mark the file as
    // UTF-16 with the low byte first.
    out.Raw(u"\uFEFF");
    pane.Write(out);
    std::string bytes;
    bytes.reserve(out.Text().size() * 2);
    // Splitting by hand puts the low byte first whatever the machine's own order is: the letter A,
    // 0x0041, becomes 41 00. Each unit gives two bytes, hence the doubled size in reserve.
    for (char16_t c : out.Text())
    {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }

    const CString path = GetStatesFilePath();
    if (path.IsEmpty())
        return FALSE;
    HANDLE file = CreateFileW(path, GENERIC_WRITE, /*dwShareMode=*/0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD done = 0;
    // The old content is already gone at this point, so a failed or short write cannot fall back
    // on it.
    const BOOL written = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                         done == bytes.size();
    CloseHandle(file);
    // A half-written file would never parse again, and an empty store never
    // rewrites it: remove it so the next start writes the default.
    if (!written)
        DeleteFileW(path);
    return written;
}
