// Turning what the user chose into a running show: the kind of selection
// (situation), which entries become slides for the file source chosen for
// it, one slide per video and per picture page with the chosen transitions,
// background and captions, and the presenter set up from the settings and
// shown full screen.
//
//     CSlideShowOptions settings(LUMIO_PRODUCT_KEY, u"SlideShow");
//     CSlideShowDlg show({.presenter = presenter, .direct3D = true, .data = data,
//                         .expansion = formats, .registryKey = LUMIO_PRODUCT_KEY});
//     show.SetOptions(settings);
//     show.SetSelection(selected, /*fromViewer=*/false);
//     show.SetListItems(listed);
//     if (!show.ShouldAsk())
//         show.Start(frame);
//
// The settings pages of the dialog keep the values the show is built from;
// a show started without the dialog uses the values SetOptions gave them.
// User-interface thread only.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Common/items/MetadataUtility.h"
#include "Products/Lumio/slideshow/player/SlideShow.h"
#include "Products/Lumio/slideshow/player/SlideShowOptions.h"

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
};

class CSlideShowDlg
{
public:
    explicit CSlideShowDlg(CSlideShowDlgOptions options);

    // The pages' values from the settings.
    void SetOptions(const CSlideShowOptions& settings);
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

private:
    // The values the dialog's pages keep.
    struct Pages
    {
        int choices[4] = {0, 2, 3, 5};
        int dontAsk[4] = {1, 1, 1, 1};
        int basketChoice = -1; // the chosen source while the basket is offered (8), else -1
        COLORREF background = 0;
        int delay = 9;
        std::u16string theme, effect;
        std::vector<std::u16string> transitions;
        int playAudio = 0, stretchImages = 0, stretchVideo = 0, cacheSize = 40, autoHide = 1, direction = 0,
            repeat = 1;
        std::u16string musicFolder;
        struct Caption
        {
            int use = 0, align = 1, useBackground = 1;
            std::u16string text;
            COLORREF background = 0, fontColour = 0xFFFFFF;
            LOGFONTW font{};
        } header, footer;
    };
    void AddEntryOfList(const DirEntryRefCountPtr& entry, bool expand, bool foldersOnly, bool recursive);
    bool OpenFolder(const DirEntryRefCountPtr& folder, bool recursive);
    void AddFile(const DirEntryRefCountPtr& entry);
    std::vector<unsigned> TransitionIndices();
    std::u16string Expand(const std::u16string& templateText, const DirEntryRefCountPtr& entry);

    CSlideShowDlgOptions given;
    Pages pages;
    CDirRefTable selection, listItems, basket;
    int situation = kSituationNoSelection;
    int folderCount = 0, itemCount = 0;
};
