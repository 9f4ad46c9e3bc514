// The Catalog menu's commands on the selection and the folders: Tag
// (12021: the selection's files tagged, or untagged when every one of them
// already is), Catalog Folders (2053: a folder the user picks), Catalog the
// Current Folder (21993: the folder pane's folder) and Catalog the Selected
// Folders (22005): every file below each folder taken into the catalog
// behind a progress window whose Cancel stops it (CatalogFolderTree);
// Export Catalog Information (2054: the selected folders' assets, else the
// selected files', else every asset, into a catalog document the user
// names) and Import a Catalog (2055: a catalog document merged into the
// catalog, the view set up afresh); all in the long catalog commands' steps
// (refused beside another frame, scans stopped, the watch off and renewed,
// the shown entries read again). Rebuild Thumbnails (2056) has the
// selection's pictures made again from their files (the list's stored ones
// and the catalog's dropped). Exclude from the Catalog (2546) excludes the
// folder pane's folder (the folder tree in front) or the list's selected
// folders after the question. Back Up the Catalog (2197) copies the
// catalog's files into a new folder beside it and tells where; Restore from
// a Backup (2198) has a copy of the backup the user picks take the
// catalog's place (the backup kept), tells so and starts the program again.
//
// The frame owns one and asks it among its frame commands; `next` gets
// every command after it.
//
// User-interface thread only: the folders are listed and catalogued on it.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/mfc/CmdTarget.h"

#include <functional>
#include <string>

class CBrowserFrame;
class CCmdUI;

// Takes every file below the folders into the catalog (each file's catalog
// record made where it has none); folders excluded from the catalog, the
// offline media root and offline discs are left out. `step` is called
// before each file with its number and the count; false from it stops.
// The number of files newly catalogued.
int CatalogFolderTree(const CDirRefTable& folders, const std::function<bool(int done, int count)>& step);

// Whether a folder entry may be catalogued: not excluded from the catalog,
// not the offline media root, not in an offline disc's catalogue.
bool CanCatalogFolder(const DirEntryRefCountPtr& entry);

struct BrowserCatalogMenuOptions
{
    CBrowserFrame* frame = nullptr;
    CCmdTarget* next = nullptr;
};

class CBrowserCatalogMenu : public CCmdTarget
{
public:
    enum : UINT
    {
        ID_CATALOGFILES = 2053,          // DATABASE_CATALOGFILES
        ID_CATALOGCURRENTFOLDER = 21993, // the folder pane's folder
        ID_CATALOGSELECTEDFOLDERS = 22005,
        ID_TOGGLETAG = 12021,
        ID_EXPORTDATABASEINFORMATION = 2054,
        ID_IMPORTDATABASE = 2055,
        ID_REBUILDTHUMBNAILS = 2056,
        ID_EXCLUDEFROMDATABASE = 2546,
        ID_BACKUP = 2197,
        ID_RESTORE = 2198,
    };
    // Cataloguing asks for this feature.
    static constexpr int kFeatureCatalogFiles = 23;

    explicit CBrowserCatalogMenu(const BrowserCatalogMenuOptions& options);

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // 12021 on the active selection: the new tag (1 tagged, 0 untagged), -1
    // when nothing was tagged.
    int ToggleTag();
    // The long command around the cataloguing of the folders (none: the
    // user picks one); the number of files catalogued, -1 when refused or
    // nothing was chosen.
    int CatalogFiles(const CDirRefTable* folders);
    // 2054: TRUE when the document was written (`target` given: no dialog).
    BOOL ExportCatalogInformation(const std::u16string& target = {});
    // 2055: TRUE when the document was merged (`source` given: no dialog).
    BOOL ImportCatalog(const std::u16string& source = {});
    // 2056: the number of entries whose pictures are made again.
    int RebuildThumbnails();
    // 2197: TRUE when the catalog was backed up (into the data folder).
    BOOL BackupCatalog();
    // 2198: TRUE when the catalog was restored (`source` given: no choice
    // asked); the program then closes to start again.
    BOOL RestoreCatalog(const std::u16string& source = {});
    // 2546 by the focused area: the number of folders excluded (0 when
    // none or the question was answered Cancel).
    int ExcludeFromCatalog();
    // The folders excluded after the question (asked over `owner`, the
    // frame when null): the number excluded, 0 when answered Cancel.
    int ExcludeFromCatalog(const CDirRefTable& folders, HWND owner);
    // The folders 2546 would exclude now (none: disabled).
    CDirRefTable FoldersToExclude();

private:
    void OnUpdate(CCmdUI* ui);
    // The folder pane's folder, when it may be catalogued.
    DirEntryRefCountPtr CurrentCatalogableFolder() const;
    // The selection's folders that may be catalogued.
    CDirRefTable SelectedCatalogableFolders() const;

    CBrowserFrame& frame;
    CCmdTarget* next;
};
