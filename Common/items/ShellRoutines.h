// Shell and file routines between the windows and the desktop.
//
// Opening a file with its associated program follows the freedesktop rules:
// the file's media type (shared-mime-info), its default application from
// the mimeapps.list files (then defaults.list and mimeinfo.cache), and that
// application's Exec line, split into an argument vector by the desktop
// entry rules. The file is handed over as one argument: it never passes
// through a shell or a command-line string. A file with no associated
// program goes to the chooser of programs, again as one argument.
#pragma once

#include "Common/foundation/CWideString.h"
#include "Common/items/ItemIDList.h"
#include "Platform/win32/Types.h"
#include "Platform/win32/Unknown.h"

#include <functional>
#include <string>
#include <vector>

// True when the path's attributes can be read.
bool FileExists(const WCHAR* path);
bool FileExists(const char* path);

// Opens the file with its default program (verb and owner are not used
// here); without one, starts the chooser. True when a program started.
bool OpenFileWithDefault(HWND owner, const WCHAR* file, const WCHAR* folder, const WCHAR* verb);

// Starts a program: the argument vector (argv[0] found on the PATH) and the
// working folder (empty: the current one). True when it started.
using ProgramStarter = std::function<bool(const std::vector<std::string>& argv, const std::string& folder)>;
// Replaces the starter (tests); returns the previous one. Null restores the
// default, which spawns through win32::StartProgram (ShellExecute.h).
ProgramStarter SetProgramStarter(ProgramStarter starter);
// The chooser's argument vector before the file (empty: no chooser).
void SetOpenWithChooser(const std::vector<std::string>& argv);

// The desktop entry of the default application of a media type ("" when
// none), and the argument vector its Exec line gives for a file.
std::string FindDefaultApplication(const std::string& mimeType);
bool BuildLaunchArguments(const std::string& desktopFile, const std::string& file, std::vector<std::string>& argv);

// The desktop entries of the applications for a media type, each once: the
// default first, then the added associations of the mimeapps.list files,
// then those of the mimeinfo.cache files; removed associations left out.
std::vector<std::string> FindApplicationsForType(const std::string& mimeType);
// The entry's Name; its file name without ".desktop" when it has none.
std::string GetDesktopEntryName(const std::string& desktopFile);
// Starts the application once for each file (absolute path, one argument,
// in the file's folder); true when every start succeeded.
bool OpenFilesWithApplication(const std::string& desktopFile, const std::vector<std::u16string>& files);

// The desktop's menu for files: "Open with" each application that takes
// every file's type, shown at (x, y) on the screen for the owner; the
// chosen one opens the files. False for no owner window, no paths, a path
// that is not an existing absolute one, no application, or a failed start;
// a menu closed
// without a choice counts as success.
constexpr UINT kFirstShellMenuCommand = 1;
bool ShowShellContextMenu(HWND owner, const std::vector<std::u16string>& paths, int x, int y);

// Desktops here show file extensions.
bool ShellShowsFileExtensions();

// The first token of a command line: a quoted run or up to the first blank.
// Returns the characters it takes (quotes and one following blank
// included), or -1 when there is none or the buffer has no room.
int GetFirstToken(const WCHAR* text, WCHAR* buffer, int bufferChars);

// The item-ID list of the Pictures folder, else of Documents.
bool GetMyPicturesPIDL(LPITEMIDLIST* list);
// The path of that folder (empty when there is none).
std::u16string GetMyPicturesPath();

// False when the file is no still picture: the decoder that takes it is the
// media plug-in "ID_Clip.lpx" (movies and sounds), or its first page has no
// width (nothing decodes it).
bool IsStillImageFile(const WCHAR* path);

// Writes the stream into the file, making its folder (and missing parents)
// first. The bytes go to "<file>.part", renamed over the file once the stream
// has ended: a stream that fails half-way leaves an existing file as it was.
// False when the folder or file cannot be made, the first read fails or
// gives nothing, or a write fails.
bool WriteStreamToFile(IStream* stream, const WCHAR* file);

class CDataManager;
class CDirRefTable;
struct CCategoryNode;
// The category tree of a catalog as the folder layer asks it (the folder
// and category trees implement it): the category import root (text 17086,
// made with the type value 17213 when asked and missing), a name made unique
// among a node's children ("%s (%d)" with 2, 3 ...), a new category under a
// node, and files assigned to a category.
class ICategoryImportTree
{
public:
    static constexpr int kImportRootType = 17213;
    virtual CCategoryNode* GetImportRoot(BOOL create) = 0;
    virtual void MakeUniqueName(CCategoryNode* parent, std::u16string& name) = 0;
    virtual CCategoryNode* CreateCategory(CCategoryNode* parent, const WCHAR* name, int type) = 0;
    virtual void AssignEntries(CCategoryNode* category, const CDirRefTable& entries) = 0;

protected:
    ~ICategoryImportTree() = default;
};
// The application's category tree for a data manager's catalog (null: none).
using CategoryImportTreeProvider = ICategoryImportTree* (*)(CDataManager* dataManager);
void SetCategoryImportTreeProvider(CategoryImportTreeProvider provider);
// A new category named after the list file (its name without folder and
// extension, made unique) below the import root, holding the files the
// list's lines name (each line's first token; lines of missing paths are
// passed over, the first line without a token ends the list). Null without
// a tree, an import root or when the category cannot be made.
CCategoryNode* ImportFileListAsCategory(CDataManager* dataManager, const WCHAR* listFile);
