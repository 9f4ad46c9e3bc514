// The slide-show settings dialog (template 139) and the start of a show:
// its four pages in a sheet inside it (SlideShowPages.h), the kind of
// selection (situation), which entries become slides for the file source
// chosen for it, one slide per video and per picture page with the chosen
// transitions, background and captions, and the presenter set up from the
// pages and shown full screen.
//
//     CSlideShowOptions settings(LUMIO_PRODUCT_KEY, u"SlideShow");
//     CSlideShowDlg show({.parent = frame, .presenter = presenter, .direct3D = true, .data = data,
//                         .expansion = formats, .registryKey = LUMIO_PRODUCT_KEY});
//     show.SetOptions(settings);
//     show.SetSelection(selected, /*fromViewer=*/false);
//     show.SetListItems(listed);
//     if (!show.ShouldAsk() || (show.ShowSourcePageFirst(), show.DoModal() == IDOK))
//         show.Start(frame);
//
// The pages keep the values the show is built from: a show started without
// the dialog uses the values SetOptions gave them, one started after it the
// values the user left, saved or not. OK writes them into the settings
// only while the save box (3097) is ticked. User-interface thread only.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Common/items/MetadataUtility.h"
#include "Platform/mfc/Dialog.h"
#include "Platform/mfc/PropertySheet.h"
#include "Products/Lumio/slideshow/player/SlideShow.h"
#include "Products/Lumio/slideshow/player/SlideShowOptions.h"
#include "Products/Lumio/slideshow/player/SlideShowPages.h"

#include <functional>
#include <string>
#include <vector>

class CDataManager;

// The kinds of selection a show is started on.
enum SlideShowSituation : int
{
    kSituationNoSelection = 0,    // no folder and at most one slide
    kSituationMedia = 1,          // no folder and more than one slide
    kSituationFolders = 2,        // folders and no slide
    kSituationMediaAndFolders = 3,
    kSituationViewer = 4,         // the viewer's list: always its whole list
};

struct CSlideShowDlgOptions
{
    CWnd* parent = nullptr;          // the dialog's parent
    CSlideShow* presenter = nullptr; // not owned; takes the slides
    bool direct3D = true;            // which slide kind is made
    CDataManager* data = nullptr;    // for the captions' metadata
    MetadataExpansion expansion;     // the captions' date and time formats
    // The program's settings key: the presenter stores its delay, order and
    // repeat there when it closes.
    std::u16string registryKey;
    // A message for the user (text number, caption number, icon flags);
    // MessageBox over the parent when not given.
    std::function<void(UINT text, UINT caption, UINT icon)> tell;
    // Makes one slide for the presenter; the presenter's own kind when not given.
    std::function<CSlideShowItem*(const std::u16string& path)> makeSlide;
    // The on-screen controls of the show (a screen saver has none).
    int showControls = 1;
};

class CSlideShowDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 139,
        kSheetPlace = 3291,   // the sheet's rectangle
        kIntro = 3356,        // the text above the buttons
        kScreenSaverIntro = 3357,
        kSave = 3097,         // save these settings
        kHelp = 3607,
        kTextEmptyDelay = 39,
        kTextScreenSaverTitle = 1430,
        kHelpContext = 6000,
        kScreenSaverHelpContext = 7000,
    };
    // The embedded sheet's style: a visible child control.
    static constexpr DWORD kSheetStyle = 0x50000044;

    explicit CSlideShowDlg(CSlideShowDlgOptions options);
    ~CSlideShowDlg() override;

    // The pages' values from the settings.
    void SetOptions(CSlideShowOptions& settings);
    void SetDataManager(CDataManager* data);
    void SetSlideShow(CSlideShow* presenter, bool direct3D);
    void ShowSourcePageFirst() { sourceFirst = true; }
    void HideSourcePage() { sourceHidden = true; }
    // The screen-saver creator's variant: no file source, always saved.
    void SetScreenSaverMode();
    void SetSelection(const CDirRefTable& entries, bool fromViewer);
    void SetListItems(const CDirRefTable& entries);
    void SetBasketItems(const CDirRefTable& entries);
    // Whether the current situation asks its file source before a show.
    bool ShouldAsk() const;
    // Builds the slides and starts the show over `parent`; false with text
    // 1502 when fewer than two slides came together.
    bool Start(CWnd* parent);

    int GetSituation() const { return situation; }
    int GetFolderCount() const { return folderCount; }
    int GetItemCount() const { return itemCount; }
    // The file-source choice of the current situation.
    int GetSourceChoice() const;
    void SetSourceChoice(int choice);
    bool OffersBasket() const { return basket.GetCount() > 1; }

    CSlideShowFileSelectionPage& SourcePage() { return sourcePage; }
    CSlideShowBasicPage& BasicPage() { return basicPage; }
    CSlideShowAdvancedPage& AdvancedPage() { return advancedPage; }
    CSlideShowTextPage& TextPage() { return textPage; }
    CPropertySheet& Sheet() { return sheet; }
    bool GetSave() const { return save != 0; }

    // The steps of Start.
    void CollectSlides();
    bool AddEntry(const DirEntryRefCountPtr& entry, bool recursive);
    void AddSlides(const DirEntryRefCountPtr& entry, const std::u16string& path, const std::u16string& realPath,
                   bool picture);
    // A video file by its extension: avi, mpeg, mpg, mpe, asf, wm or wmv.
    static bool IsVideoFile(const std::u16string& path);
    // 1 for PNG, JPEG and BMP files, else the item's page count (maybe 0).
    static int SlideCountOf(const DirEntryRefCountPtr& entry);

    static constexpr UINT kTextTooFewSlides = 1502;
    static constexpr int kTransitionTimeMs = 750;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void AddEntryOfList(const DirEntryRefCountPtr& entry, bool expand, bool foldersOnly, bool recursive);
    bool OpenFolder(const DirEntryRefCountPtr& folder, bool recursive);
    void AddFile(const DirEntryRefCountPtr& entry);
    std::vector<unsigned> TransitionIndices();
    std::u16string Expand(const std::u16string& templateText, const DirEntryRefCountPtr& entry);

    CSlideShowDlgOptions given;
    CPropertySheet sheet;
    CSlideShowBasicPage basicPage;
    CSlideShowAdvancedPage advancedPage;
    CSlideShowTextPage textPage;
    CSlideShowFileSelectionPage sourcePage;
    CSlideShowOptions* settings = nullptr;
    bool sourceFirst = false, sourceHidden = false, saveHidden = false, screenSaver = false;
    CDirRefTable selection, listItems, basket;
    int situation = kSituationNoSelection;
    int folderCount = 0, itemCount = 0;
    int save = 1;
};
