// CImageComparator: the frame in which the user compares up to four of the
// pictures chosen in the browser side by side. It holds the pane area
// (CImageBar), its own tool bar, the strip of all chosen pictures (a docking
// pane at the bottom whose ticks start as the pictures' tags and mark those
// to keep) and its bar of buttons; it decides which picture each pane shows,
// keeps the panes' zoom in step, runs the picture commands on the active
// pane's picture or on the strip's current one, builds the captions that
// mark in bold where the shown pictures differ, and keeps its settings in
// the comparison option group ("ImageCompareWndPos", "IC_Window*", the
// docking layout of the workspace section "Comparator").
//
//     auto* window = new CImageComparator({.entries = chosen, .options = store,
//                                          .browserWindow = frame, .onEnded = ...});
//     window->Create();               // the window deletes itself when closed
//     window->StartComparison();
//
// User-interface thread only.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Platform/dock/FrameWnd.h"
#include "Products/Lumio/compare/CompareTexts.h"
#include "Products/Lumio/compare/ImageBar.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDataManager;
class ICategoryAssignMenu;
class CImageSelectionMenu;
class COptions;
class CThumbnailViewBCGP;
class CLumioToolBar;
class CPropertiesPanel;
struct CompareWindowPlacement;

struct ImageComparatorOptions
{
    CDirRefTable entries;          // the chosen pictures, in the browser's order
    CDataManager* data = nullptr;  // the browser's catalog data
    COptions* options = nullptr;
    HWND browserWindow = nullptr;  // the first placement uses its monitor
    // The browser's category tree (may be null): the category menu's source.
    ICategoryAssignMenu* categoryPane = nullptr;
    // New Category of the category menu: the browser's category pane opens
    // its create dialog (nothing without it).
    std::function<void()> onNewCategory;
    // The pictures kept by the strip's double click (their tags set, the
    // others' cleared), for the browser's selection.
    std::function<void(const CDirRefTable& kept)> onKeep;
    // The window went: the browser shows itself again.
    std::function<void()> onEnded;
};

namespace compare
{
// The placement of a window whose stored normal rectangle is `stored`
// ("IC_Window*"), on a desktop whose virtual screen is `virtualScreen`,
// next to a window on the monitor `nearestMonitor`: the stored one when it
// is usable, else a 700 x 525 rectangle centred on that monitor (and the
// window maximized). Unusable: empty, its right edge beyond the virtual
// screen's, or on none of the monitors (left of or above every screen).
struct PlacementChoice
{
    RECT rect{};
    bool maximize = false;
    bool usedStored = false;
};
PlacementChoice ChoosePlacement(const RECT& stored, bool storedMaximized, const RECT& virtualScreen,
                                const std::vector<RECT>& monitors, const RECT& nearestMonitor);
constexpr int kDefaultWidth = 700;
constexpr int kDefaultHeight = 525;
} // namespace compare

class CImageComparator : public CBCGPFrameWnd, public IImageBarOwner
{
public:
    // The window's texts, resources and child ids.
    static constexpr UINT kTitleText = 1484;
    static constexpr UINT kPropertiesCaption = 988;
    static constexpr UINT kStripCaption = 818;
    static constexpr UINT kLoadFailureText = 1511, kLoadFailureCaption = 647;
    static constexpr UINT kSizeUnitText = 664;
    static constexpr UINT kTypeWordText = 12084;
    // The properties pane's section titles and file labels.
    static constexpr UINT kPanelFileTitle = 12076, kPanelEmptyTitle = 12077, kPanelMetadataTitle = 12078;
    static constexpr UINT kPanelNameLabel = 12079, kPanelSizeLabel = 12080, kPanelDimensionsLabel = 12081,
                          kPanelTypeLabel = 12082, kPanelDateLabel = 12083;
    static constexpr UINT kToolBarResource = 483, kToolBarImages = 10459;
    static constexpr UINT kAccelerators = 553;
    static constexpr UINT kToolBarId = 59410, kStripId = 59650, kStatusBarId = 59393;
    static constexpr UINT kFrameId = 553;
    static constexpr const WCHAR* kWorkspaceSection = u"Comparator";
    static constexpr const WCHAR* kPlacementValue = u"ImageCompareWndPos";
    static constexpr int kMostPanes = 4;
    // Where the save dialog keeps its choices, under the product key.
    static constexpr const WCHAR* kSaveOptionsValue = u"SaveOptions";
    static constexpr uint16_t kOrientationUpright = 1;

    // Messages from the strip list, the panes and the window itself.
    static constexpr UINT kKeepTagged = 0x595;
    static constexpr UINT kRemovePicture = 0x596;
    static constexpr UINT kShowInPane = 0x597;
    static constexpr UINT kCategoryMenu = 0x598;
    static constexpr UINT kCategoryCommand = 0x599;
    static constexpr UINT kRatingCommand = 0x59A;
    static constexpr UINT kRatingQuery = 0x59B;
    static constexpr UINT kEntryQuery = 0x59C;
    static constexpr UINT kRefit = 0x5F4;
    // The category menu: its commands (assign or take away a category),
    // remove every category, new category, their texts and the context
    // menu's placeholder and popup text.
    static constexpr UINT kFirstCategoryCommand = 8000, kLastCategoryCommand = 9500;
    static constexpr UINT kRemoveAllCategories = 9501, kNewCategory = 9502;
    static constexpr UINT kNewCategoryText = 1250, kRemoveAllCategoriesText = 1480;
    static constexpr UINT kContextMenu = 409, kCategoryPlaceholder = 2529, kCategoriesText = 2141;
    static constexpr UINT kShowMaximized = 0x800C;

    // Commands (the viewer family's ids for the same meanings).
    enum Command : UINT
    {
        kNextImage = 1992,
        kPrevImage = 1993,
        kViewHistogram = 2088,
        kHistogramBrightness = 2089,
        kHistogramRed = 2090,
        kHistogramGreen = 2091,
        kHistogramBlue = 2092,
        kRatingZero = 2114,
        kRatingFive = 2119,
        kPanLock = 2160,
        kOneUp = 2164,
        kTwoUp = 2165,
        kThreeUp = 2166,
        kFourUp = 2167,
        kZoomIn = 2238,
        kZoomOut = 2239,
        kHelp = 2241,
        kZoomAuto = 2253,
        kZoom100 = 2254,
        kFileClose = 2255,
        kDelete = 2261,
        kZoomLock = 2277,
        kSaveAs = 2280,
        kZoomWidth = 2300,
        kZoomHeight = 2301,
        kZoomTo = 2302,
        kQuitViewing = 2326,
        kZoomDropDown = 2332,
        kCycleResample = 2340,
        kViewProperties = 2351,
        kTagged = 2489,
        kTextOptions = 2490,
        kPrevNextButtons = 10385,
        kColourManagement = 10387,
        kToneCurve = 10419,
        kPropertiesPanel = 10422,
        kToggleTag = 12210,
        kExposureWarning = 22109,
    };
    // The zoom modes.
    static constexpr int kZoomActual = 0, kZoomFitWidth = 1, kZoomFitHeight = 2, kZoomFit = 3, kZoomCustom = 5;

    explicit CImageComparator(ImageComparatorOptions options);
    ~CImageComparator() override;

    BOOL Create();
    void StartComparison();

    // ---- what the panes and the texts call back ----
    std::unique_ptr<Image> GetPicture(int index) override;
    std::u16string GetPicturePath(int index) override;
    std::u16string BuildImageText(int index) override;
    int GetNextStripPicture(int index) override;
    int GetPrevStripPicture(int index) override;
    void SelectStripPicture(int index) override;
    void UpdateTitle() override;
    void RefreshPaneCaptions() override;
    int IsPanLocked() override { return panLock; }
    int GetZoomMode() override { return zoomMode; }
    int IsManualZoom() override { return manualZoom; }
    int IsOneUp() override { return oneUp; }
    int UsesEmbeddedPreview(int index) override;
    void ShowContextMenu(POINT screen) override;
    void OnPictureDropped(const std::u16string& path, int pane) override;
    void RunPaneCommand(UINT id, int pane) override;
    BOOL IsPaneCommandEnabled(UINT id, int pane, int* checked) override;
    void OnPaneResized() override;
    // The fit modes applied again after a size change (0x5F4).
    void Refit();
    void PanelOverview(BOOL zoom, BOOL refresh) override;
    void PanelHistogram(CDIBPtr picture) override;
    // The properties pane's list for a picture index (-1: empty), in the one-picture mode only.
    void BuildPanelText(int index) override;

    void ShowPictureInPane(const std::u16string& path, int pane);
    int FindPictureByPath(const std::u16string& path);
    void RefreshAllCaptions();
    void RemovePicture(const std::u16string& path);
    void ApplySliderZoom(int position);
    // The category menu of the current strip picture (checked where it
    // has the category, greyed while it is read-only); null without a
    // category pane. The caller destroys it.
    HMENU BuildCategoryMenu();
    // Assigns the category of a menu command to the current strip
    // picture, or takes it away when it has it; 9501 takes every category.
    void RunCategoryCommand(UINT id);
    // New Category (9502): the browser's create dialog, when it gave a category pane.
    void NewCategory();
    // Save As of the active pane's picture (the dialog); 1 when it saved.
    int SaveActivePictureAs();
    // The plain text (the facts joined by tabs) of a picture.
    std::u16string BuildPlainText(int index);
    ComparePictureFacts FactsOf(int index, const CComparePropDisplay& display);

    // ---- state, for the tests ----
    CImageBar& GetImageBar() { return imageBar; }
    int GetPaneCount() const { return paneCount; }
    int GetPictureCount() const { return pictures.GetCount(); }
    const CDirRefTable& GetPictures() const { return pictures; }
    CThumbnailViewBCGP* GetStripPane() const { return strip.get(); }
    CPropertiesPanel* GetPropertiesPane() const { return propertiesPane.get(); }
    CLumioToolBar* GetToolBar() const { return toolBar.get(); }
    int GetCurrentStripPicture() const { return currentStripPicture; }
    int GetResampleLevel() const { return resampleLevel; }
    const std::array<CComparePropDisplay, 3>& GetTextSettings() const { return textSettings; }
    // Runs a command as the menus do (FALSE: not handled), and asks its state.
    BOOL RunCommand(UINT id);
    BOOL QueryCommand(UINT id, BOOL* enabled, int* checked);

    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    int OnCreate();
    void PlaceWindow();
    void ReadOptions();
    void OnDestroyWindow();
    void OnClose();
    BOOL OnCommandId(UINT id);
    BOOL UpdateCommand(UINT id, CCmdUI* ui);
    void SetZoomMode(int mode);
    void ApplyZoomMode(BOOL allPanes);
    void ShowPanes(int n);
    void ApplyHistograms();
    void ZoomDialog();
    void KeepTagged();
    void ToggleTagged();
    void ToggleStripTag();
    void SetRating(int index, int rating);
    int RatingOf(int index);
    void WriteToneCurve();
    void DeleteActivePicture();
    void ColourManagement();
    void TextSettings();
    void OnMouseWheel(WPARAM wParam);
    // The properties pane shown or hidden (the site laid out again).
    void ShowPropertiesPane(BOOL show);
    bool IsPropertiesPaneVisible() const;
    // Shown: refreshed, the picture of `pane` handed to its histogram, its list for pane 0's picture.
    void RefreshPropertiesPane(int pane);
    int ActivePicture();
    int StripIndexOfPicture(int picture);
    int PictureOfStripIndex(int item);
    std::u16string Text(UINT id) const;

    ImageComparatorOptions given;
    int manualZoom = 0;
    // A re-fit is posted and not handled yet: the size changes of one layout
    // pass ask for one re-fit, not one each.
    bool refitPosted = false;
    int oneUp = 0;
    CImageBar imageBar;
    std::unique_ptr<CLumioToolBar> toolBar;
    // After the pane area: it holds the first pane's view.
    std::unique_ptr<CPropertiesPanel> propertiesPane;
    CDirRefTable pictures;
    COptions* options = nullptr;
    std::unique_ptr<CThumbnailViewBCGP> strip;
    std::unique_ptr<CImageSelectionMenu> statusBar;
    int resampleLevel = 0;
    int paneCount = 0;
    int zoomMode = kZoomFit;
    int panLock = 0;
    int zoomLock = 1;
    HACCEL accelerators = nullptr;
    std::u16string lastFolder;
    std::array<CComparePropDisplay, 3> textSettings;
    int showLoadFailure = 1;
    int currentStripPicture = -1;
    std::map<UINT, INT64> categoryMap; // command id -> category id, of the last menu
    bool ended = false;
};

// The browser's Tools > Compare Pictures opens a comparison window with the
// selected pictures (SetComparisonOpener); the program calls it once.
void InstallImageComparator();
