// CPropertyBar2: the docking properties pane of the browser (toggle 2003)
// and the viewer. Its client area holds the page host (CPropsScrollingWnd,
// "ScrolWnd", id 100) above the tab strip (CPropertyTabCtrl, id 3913).
// Which tabs exist follows the selection copy the pane keeps of its frame's
// selection (IBrowser::GetEntries kind 7, kind 3 for the folder shown):
//
//   value  tab            text   pages
//   1      no selection   1095   no-selection page (the only tab then)
//   2      catalog        731    catalog page
//   4      file           732    file, image, sound, audio file, video file, EXIF summary
//   8      EXIF           17204  EXIF page (one picture with EXIF data)
//   16     IPTC           17206  IPTC page (one picture with IPTC data)
//   32     custom         the custom pane title of CGenericOptions; custom page
//
// The pane never works inside a notification: Update posts PBM_UPDATE
// (0x465) with the kind, PBM_REFRESHPAGES (0x466), PBM_REFRESHLISTS
// (0x467); the posted message reloads the selection and refreshes every
// page, on the pane's thread. Kind 21 (the list reloaded) empties the
// selection copy when its PBM_UPDATE arrives, not on the notifying thread.
// A hidden pane does no page work; showing it catches up.
//
// User-interface thread only (Update: any thread, it only posts).
#pragma once

#include "Common/foundation/Observer.h"
#include "Common/items/DirRefTable.h"
#include "Products/Lumio/app/LumioDockingControlBar.h"
#include "Products/Lumio/properties/ScrollingWnd.h"

#include <memory>
#include <vector>

class IBrowser;
class CPropertyBar2;
class CPropertyDialog;
class CPropertyTabCtrl;
class CPropsDatabaseDlg;
class CPropsNoSel;
class CPropsImageDlg;
class CPropsMediaAudioDlg;
class CPropsMediaVideoDlg;
class CPropsFileDlg;
class CPropsAudioDlg;
class CPropsExifDlg;
class CPropsIptcDlg;
class CPropsCustomDlg;
class CDataManager;

// The page host: stacks the pane's pages (not owned) by their heights.
class CPropsScrollingWnd : public CScrollingWnd
{
public:
    explicit CPropsScrollingWnd(CPropertyBar2* pane) : pane(pane) {}
    void AddPage(CPropertyDialog* page);
    void RemoveAllPages();
    int SumPageHeights(const CDirRefTable& selection);
    // Shows the applicable pages from the top; restorePosition scrolls to
    // a kept position when the content height changed.
    void LayoutPages(int restorePosition);
    const std::vector<CPropertyDialog*>& GetPages() const { return pages; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int HeightOf(CPropertyDialog* page, int clientHeight);
    std::vector<CPropertyDialog*> pages;
    CPropertyBar2* pane;
};

class CPropertyBar2 : public CLumioDockingControlBar, public Observer
{
public:
    // Tab values.
    enum Tab : int
    {
        kTabNoSelection = 1,
        kTabCatalog = 2,
        kTabFile = 4,
        kTabExif = 8,
        kTabIptc = 16,
        kTabCustom = 32,
    };
    // Private messages.
    static constexpr UINT PBM_UPDATE = 0x0400 + 101;       // wParam: the notice's kind
    static constexpr UINT PBM_REFRESHPAGES = 0x0400 + 102;
    static constexpr UINT PBM_REFRESHLISTS = 0x0400 + 103;
    // Child ids, texts and commands.
    static constexpr UINT kTabStripId = 3913;
    static constexpr UINT kHostId = 100;
    static constexpr UINT kTextCaption = 988;
    static constexpr UINT kTextNoSelection = 1095;
    static constexpr UINT kTextCatalog = 731;
    static constexpr UINT kTextFile = 732;
    static constexpr UINT kTextExif = 17204;
    static constexpr UINT kTextIptc = 17206;
    static constexpr UINT kNextImage = 1992;
    static constexpr UINT kPrevImage = 1993;
    static constexpr DWORD kPropertiesOptionsChanged = 0x2000000; // kind 37's flag
    // Selection kinds asked of the host.
    static constexpr int kItemsCurrentFolder = 3;
    static constexpr int kItemsFileList = 5;
    static constexpr int kItemsSelection = 7;

    // frameHost may be null: then the pane asks nothing and shows the
    // no-selection tab.
    CPropertyBar2(CDataManager* dataManager, IBrowser* frameHost);
    ~CPropertyBar2() override;

    int GetSelectionCount() const { return selection.GetCount(); }
    void GetFirstSelected(DirEntryRefCountPtr& out) const;
    void GetSelection(CDirRefTable& out) const { out = selection; }
    const CDirRefTable& Selection() const { return selection; }
    void GetHostItems(CDirRefTable& out);
    void NotifyEntriesChanged(bool recompute);
    void NotifyEntriesModified();
    // The host shows the first of the entries, a folder, in its file list.
    void ShowEntriesInFileList(const CDirRefTable& entries);
    bool HandlePaneKeys(const MSG* msg);
    void SelectCatalogTab();
    virtual void ReapplyCurrentTab();
    void RelayoutPages();
    void SavePreferredTab();
    bool IsSelectionReadOnly() const;
    void SelectNextTab();
    bool IsEditingInPane() const;
    IBrowser* GetFrameHost() const { return frameHost; }
    CDataManager* GetDataManager() const { return dataManager; }

    // What tests and the frame read.
    int GetCurrentTab() const { return currentTab; }
    int GetPreferredTab() const { return preferredTab; }
    CPropertyTabCtrl* GetTabStrip() const { return tabStrip.get(); }
    CPropsScrollingWnd* GetHost() const { return host.get(); }
    CPropsDatabaseDlg* GetCatalogPage() const { return catalogPage.get(); }
    CPropsNoSel* GetNoSelectionPage() const { return noSelectionPage.get(); }
    CPropsFileDlg* GetFilePage() const { return filePage.get(); }
    CPropsImageDlg* GetImagePage() const { return imagePage.get(); }
    CPropsMediaAudioDlg* GetMediaAudioPage() const { return mediaAudioPage.get(); }
    CPropsAudioDlg* GetAudioPage() const { return audioPage.get(); }
    CPropsMediaVideoDlg* GetMediaVideoPage() const { return mediaVideoPage.get(); }
    CPropsExifDlg* GetExifPage() const { return exifPage.get(); }
    CPropsExifDlg* GetExifSummaryPage() const { return exifSummaryPage.get(); }
    CPropsIptcDlg* GetIptcPage() const { return iptcPage.get(); }
    CPropsCustomDlg* GetCustomPage() const { return customPage.get(); }
    bool HasContents() const { return contentsCreated; }
    // Makes the contents now (the first show does it otherwise).
    void CreateContents();

    // Observer: posts, never works here.
    int Update(Observable* from, UpdateType* what) override;

protected:
    void OnFirstShow() override { CreateContents(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    void CreatePages();
    void LayoutChildren();
    void RebuildTabs();
    void ShowTab(int previousTab, bool setFocus);
    void RefreshAll(bool includeNoSelection);
    void OnTabChanged();
    void OnUpdateNotification(int code);
    void ReloadSelection(bool folderChanged);
    void CommitListEdits();
    CString CustomTabTitle() const;
    std::vector<CPropertyDialog*> PagesOfTab(int tab) const;
    std::vector<CPropertyDialog*> AllPages() const;

    int destroyed = 0;
    std::unique_ptr<CPropertyTabCtrl> tabStrip;
    std::unique_ptr<CPropsDatabaseDlg> catalogPage;
    std::unique_ptr<CPropsFileDlg> filePage;
    std::unique_ptr<CPropsImageDlg> imagePage;
    std::unique_ptr<CPropsMediaAudioDlg> mediaAudioPage;
    std::unique_ptr<CPropsAudioDlg> audioPage;
    std::unique_ptr<CPropsMediaVideoDlg> mediaVideoPage;
    std::unique_ptr<CPropsNoSel> noSelectionPage;
    std::unique_ptr<CPropsExifDlg> exifPage;
    std::unique_ptr<CPropsIptcDlg> iptcPage;
    std::unique_ptr<CPropsCustomDlg> customPage;
    std::unique_ptr<CPropsExifDlg> exifSummaryPage;
    std::unique_ptr<CPropsScrollingWnd> host;
    CDirRefTable selection;
    CDataManager* dataManager = nullptr;
    IBrowser* frameHost = nullptr;
    int currentTab = 0;
    int preferredTab = kTabCatalog;
    int fileTabScroll = 0;
    int catalogTabScroll = 0;
    bool contentsCreated = false;
    bool attached = false;
};
