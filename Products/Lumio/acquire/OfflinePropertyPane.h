// COfflinePropertyPane: the import dialog's pane of the metadata and
// categories given to the pictures before they come in. Two tabs along its
// bottom edge (CPropertyTabCtrl "LumioTabCtrl", 3913): 1 the metadata page
// (COfflinePropsMetadataDlg, "LumioMetadataCtrl", 101, holding the offline
// property list) and 2 the categories page (COfflinePropsCategoriesDlg,
// "LumioCategoriesCtrl", 102, holding the offline category tree). The tab
// shown is kept as "ImportPropertyPaneTabID" (1 or 2; anything else reads
// as 1 and is written back as 1).
//
// The pane edits a set of CImportFileMetadata objects; in default mode (the
// import dialog's, on for good once set) one object of its own, which
// CopyDefaultToCheckedFiles copies into every checked file's object when
// the import starts. Organise presets take the pages' entries
// (SaveToPreset) and give them back (LoadFromPreset). Both pages send 1537
// (0x601) to the pane's parent after a change: wParam 2 categories, 3
// metadata.
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Wnd.h"
#include "Platform/win32/Registry.h"

#include <memory>
#include <string>
#include <vector>

class IBrowser;
class CImportInfo;
class CImportFileMetadata;
class CCategoryTree;
class CPropertyTabCtrl;
class ImportOrganizePreset;
class COfflinePropsMetadataDlg;
class COfflinePropsCategoriesDlg;

// The pages' notice to the pane's parent after a change (wParam 2 or 3).
constexpr UINT kPaneChangedMessage = 0x601;
enum : WPARAM
{
    kPaneCategoriesChanged = 2,
    kPaneMetadataChanged = 3,
};

struct OfflinePropertyPaneOptions
{
    IBrowser* host = nullptr;
};

class COfflinePropertyPane : public CWnd
{
public:
    static constexpr UINT kTabStrip = 3913;
    static constexpr UINT kMetadataPage = 101;
    static constexpr UINT kCategoriesPage = 102;
    enum : int
    {
        kMetadataTab = 1,
        kCategoriesTab = 2,
    };
    enum : UINT
    {
        IDS_METADATA_TAB = 21599,
        IDS_CATEGORIES_TAB = 17217,
    };
    static constexpr const WCHAR* kTabValue = u"ImportPropertyPaneTabID";

    explicit COfflinePropertyPane(OfflinePropertyPaneOptions options);
    ~COfflinePropertyPane() override;

    // The window ("ImportPropertyPane") in place of the placeholder with that id.
    bool CreatePane(CWnd* parent, UINT placeholderId, const RECT& rect);
    // Builds the tab strip and the pages; 1 (nothing done once created).
    int Initialize(HKEY root, const std::u16string& path);
    void SetDefaultMode(bool on, CImportInfo* import);
    bool IsDefaultMode() const { return defaultMode; }
    void SetFiles(const std::vector<CImportFileMetadata*>& objects);
    void ClearAll();
    void CopyDefaultToCheckedFiles();
    void SaveToPreset(ImportOrganizePreset& preset);
    void LoadFromPreset(const ImportOrganizePreset& preset);

    // What tests look at.
    int GetShownTab() const;
    void ShowTab(int tab);
    CImportFileMetadata* GetDefaultObject() const { return defaultObject.get(); }
    COfflinePropsMetadataDlg* GetMetadataPage() const { return metadataPage.get(); }
    COfflinePropsCategoriesDlg* GetCategoriesPage() const { return categoriesPage.get(); }
    CPropertyTabCtrl* GetTabStrip() const { return tabs.get(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Show(const std::vector<CImportFileMetadata*>& objects);
    void Layout();
    void Paint();
    void OnTabChanged();

    IBrowser* host;
    std::unique_ptr<CPropertyTabCtrl> tabs;
    std::vector<CImportFileMetadata*> edited;
    bool defaultMode = false;
    std::unique_ptr<CImportFileMetadata> defaultObject;
    std::unique_ptr<COfflinePropsMetadataDlg> metadataPage;
    std::unique_ptr<COfflinePropsCategoriesDlg> categoriesPage;
    std::shared_ptr<CCategoryTree> categoryTree;
    HKEY settingsRoot = nullptr;
    std::u16string settingsPath;
    bool created = false;
};
