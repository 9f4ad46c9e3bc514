// The effects browser: CEffectsBrowserDlg (template 26003), the one page of
// the "EFFECTS" group. The panel holds a grouped list of the 43 effects
// (menu 27449); the view the user edits in shows a sheet of thumbnails, the
// picture scaled down with each effect at its default settings, labelled
// with the effect's name and sorted by it. Choosing an effect in the list,
// or releasing the button on its thumbnail, closes the browser and opens
// the group that holds the effect's own page at its tab (250 ms after the
// release).
//
// The sheet is built in passes: each starts new thumbnails for about 200 ms
// (the page's clock, which tests set), draws black placeholders for the
// rest and asks for another pass 50 ms later, until every thumbnail is
// there; later passes only draw the frame over the thumbnail under the
// mouse (hover or pressed). The browser changes no picture: its render
// outside a preview gives nothing to apply.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/TabFilterSheet.h"
#include "Products/Lumio/edit/ui/EditModeGroupContainer.h"

#include "Common/imaging/ImageFilter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CLayerView;
class CViewTabManager;

inline constexpr UINT kEffectsBrowserTemplate = 26003, kEffectsBrowserMenu = 27449, kTextEffectsBrowserTitle = 26624,
                      kTextEffectsSheetBusy = 26171;
inline constexpr int kEffectsBrowserHelp = 12900, kEffectsSheetBusyMessage = 8735;
inline constexpr UINT kEffectsOpenTimer = 22, kEffectsPassTimer = 23;
inline constexpr UINT kEffectsOpenDelayMs = 250, kEffectsPassDelayMs = 50, kEffectsSliceMs = 200;
inline constexpr int kEffectsFirstCommand = 27450, kEffectsLastCommand = 27492, kEffectsCount = 43;
// The sheet's layout.
inline constexpr COLORREF kEffectsSheetColour = RGB(90, 90, 90);
inline constexpr int kSheetMargin = 10, kSheetGapX = 20, kSheetGapY = 30, kSheetStartWidth = 130;
inline constexpr int kSheetShadowBorder = 15, kSheetCaptionHeight = 60, kSheetShadowOpacity = 50;

// Where an effect's page lives: its group's section word and tab.
struct EffectCommand
{
    int id;
    const char16_t* section;
    int tab;
};
// The row of a command id; null for an id the table does not hold.
const EffectCommand* FindEffectCommand(int id);

// The thumbnail size for a sheet of `sheetWidth` × `sheetHeight` holding
// `count` thumbnails of a `width` × `height` picture, and in *spacing the
// extra horizontal spacing.
SIZE ComputeThumbnailSize(int sheetWidth, int sheetHeight, int width, int height, int count, int* spacing);

struct EffectEntry;
// The 43 effects, each with its filter, default record and name (the
// language library's text), in the sheet's order: by name.
std::vector<std::unique_ptr<EffectEntry>> MakeEffectEntries();

struct EffectEntry
{
    std::unique_ptr<CImageFilter> filter;
    std::unique_ptr<CFilterParams> params;
    std::u16string name;
    RECT rect{};
    int highlighted = 0;
    CDIBPtr thumbnail;
    int pressed = 0;
    int commandId = 0;
};

class CEffectsBrowserDlg : public CTabFilterPage
{
public:
    CEffectsBrowserDlg();
    ~CEffectsBrowserDlg() override;

    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    void GetXMLParameterString(std::u16string& out) override { out.clear(); }
    void ActivateTool() override;
    void DeactivateTool() override;
    BOOL CanApply(int) override { return TRUE; }
    BOOL HasPresetControls() override { return FALSE; }
    int GetHelpContextId() override { return kEffectsBrowserHelp; }
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnNotify(int code, void* data) override;

    // The entries in sheet order (by name).
    const std::vector<std::unique_ptr<EffectEntry>>& GetEntries() const { return entries; }
    // One sheet pass on `source` (what RenderFilteredImage does after its checks).
    void BuildSheet(const CDIBPtr& source);
    CDIBPtr ComposeHighlight() const;
    CDIBPtr GetSheet() const { return sheet; }
    bool IsSheetComplete() const { return sheetComplete; }
    SIZE GetThumbnailSize() const;
    // The clock the time slices are measured on (GetTickCount unless set).
    void SetClock(std::function<DWORD()> clock) { now = std::move(clock); }
    // The sheet size when no view is shown (tests of the page alone).
    void SetSheetSize(SIZE size) { fixedSheet = size; }
    // The entry whose thumbnail holds the sheet point; -1 for none.
    int HitTest(POINT sheetPoint) const;
    // The command a release chose, pending until the open timer fires (0: none).
    int GetPendingCommand() const { return pending; }
    // Opens the effect's group (through the engine, after this call returns).
    void OpenEffect(int commandId);
    void Highlight(int commandId);
    void ResetThumbnails();
    CEditModeGroupContainerCtrl& GetList() { return list; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void BuildEntries();
    bool PrepareBackdrop();
    void BuildShadow(int width, int height);
    void BuildFrames();
    static void DrawCaption(HDC dc, const std::u16string& text, const RECT& box);
    void RestoreView();
    CLayerView* SheetView() const;
    CViewTabManager* TabManager() const;
    SIZE SheetSize() const;

    std::vector<std::unique_ptr<EffectEntry>> entries;
    CEditModeGroupContainerCtrl list;
    CMenu menu;
    CDIBPtr savedView, scaled, sheet, shadowColour, shadowMask, hoverFrame, hoverMask, pressedFrame, pressedMask;
    int spacing = 0;
    bool sheetComplete = false;
    bool viewTaken = false;
    int pending = 0;
    SIZE fixedSheet{0, 0};
    std::function<DWORD()> now;
};

// The "EFFECTS" group: the browser alone.
class CEffectsBrowserDlgParent : public CTabFilterSheet
{
public:
    CEffectsBrowserDlgParent();
    ~CEffectsBrowserDlgParent() override;
    CEffectsBrowserDlg& GetBrowser() { return browser; }

private:
    CEffectsBrowserDlg browser;
};

// Gives the engine the "EFFECTS" group.
void RegisterEffectsBrowser();
