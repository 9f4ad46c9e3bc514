// CBorderDlg: the first page of the "BORDERS" group (template 27283). A
// border round the picture: four margins (a unit adds 0.0033 of the
// picture's mean side), filled with a colour (picked from the picture with
// the edit view's colour picker) or a texture picture, the picture's outline
// straight or shaped by an edge picture (a grey mask, white inside) with a
// softening blur, and a drop shadow or a bevel. The edge and texture
// pictures are the files of "Vor Systems/borders/edges" and ".../textures"
// in the shared program files folder (the installation's "share" folder
// beside the program's), stepped through with the previous and next
// buttons or picked from the thumbnail pop-up of the browse buttons, which
// covers the panel while it is open. One CBorder for the page's life, so its
// stage caches serve the next render.
//
// Parameter text "CBorder": ints "EdgeBlur", "EdgeMarginSize",
// "MarginSizeLeft", "MarginSizeRight", "MarginSizeTop", "MarginSizeBottom",
// "DropShadowOpacity", "DropShadowBlur", "BackgroundColor", "ColoredBevel",
// "EdgeType", "BackgroundType", "BorderMode"; float "DropShadowDistance"
// and int "Angle" (modes 1 and 2); ints "BevelSize", "BevelStrength",
// "TextureNum", "EdgeNum" (list indexes: a preset depends on the folders).
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/PresetControls.h"

#include "Common/imaging/Border.h"
#include "Common/ui/FlatControls.h"
#include "Common/ui/VorButtonST.h"

#include "Products/Lumio/edit/panels2/ThumbnailPopup.h"

#include <memory>
#include <string>
#include <vector>

inline constexpr UINT kBorderTemplate = 27283;
enum BorderControl : UINT
{
    kBorderColourBackground = 27288,
    kBorderTextureBackground = 27310,
    kBorderColour = 27284,
    kBorderColourLabel = 27317,
    kBorderTextureList = 27287,
    kBorderTextureThumb = 27308,
    kBorderTexturePrevious = 27306,
    kBorderTextureNext = 27303,
    kBorderTextureBrowse = 27311,
    kBorderStraightEdge = 27309,
    kBorderShapedEdge = 27297,
    kBorderEdgeList = 27286,
    kBorderEdgeThumb = 27307,
    kBorderEdgePrevious = 27305,
    kBorderEdgeNext = 27302,
    kBorderEdgeBrowse = 27296,
    kBorderEdgeBlur = 27294,
    kBorderMargin = 27295,
    kBorderMargins = 27314,
    kBorderShadow = 27289,
    kBorderBevel = 27285,
    kBorderEffectGroup = 27292,
    kBorderAngle = 27290,
    kBorderShadowOpacity = 27293,
    kBorderShadowBlur = 27291,
    kBorderBevelSize = 27312,
    kBorderBevelStrength = 27313,
    kBorderColouredBevel = 27316,
    kBorderResultSize = 27304,
    kBorderEffectFrame = 27374,
    kBorderReset = 27315,
};
// Texts: the title, the result size's caption, the tooltips, the captions.
inline constexpr UINT kTextBorderPage = 26097, kTextBorderSize = 26098, kTextBorderMarginsTip = 26099,
                      kTextBorderEdgesTip = 26100, kTextBorderEdgeBlur = 26101, kTextBorderTop = 26105,
                      kTextBorderBottom = 26106, kTextBorderRight = 26107, kTextBorderLeft = 26108,
                      kTextBorderMargin = 26109, kTextBorderTexturesTip = 26111, kTextBorderShadowBlur = 26639,
                      kTextBorderBevelCaption = 27375, kTextBorderPresets = 26096;
// The shadow group's caption: 26104 is the grey picker's hint here, so the caption has its own number.
inline constexpr UINT kTextBorderShadowCaption = 26095;
inline constexpr UINT kBorderFlags = 8454, kBorderRenderFlags = 7;
inline constexpr int kBorderHelp = 13060;
inline constexpr int kBorderMarginsPopup = 5322;
inline constexpr UINT_PTR kBorderPopupTimer = 9325; // keeps the thumbnail pop-up over the panel
inline constexpr UINT kBorderEdgePopupPeriod = 50, kBorderTexturePopupPeriod = 100; // ms
inline constexpr UINT kBorderMarginChanged = WM_USER + 51; // 1075 from the margins pop-up: wParam 1-4, lParam the value
inline constexpr double kBorderMarginUnit = 0.00033;       // of the mean side, per tenth of a margin
// Border modes.
enum BorderMode : int
{
    kBorderPlain = 0,
    kBorderDropShadow = 1,
    kBorderBevelled = 2,
};

// A file name an edge or texture picture may have: its lower-cased path
// holds ".bmp", ".jpg", ".gif", ".tif", ".emf" or ".png" anywhere.
bool IsBorderImageFile(const std::u16string& path);
// The folder of the border pictures: "<shared program files>/Vor Systems/borders".
std::u16string BorderPicturesFolder();
// The result's size for a W × H picture and the four margins (panel units).
SIZE BorderResultSize(int width, int height, int top, int bottom, int left, int right);

class CBorderDlg : public CTabFilterPage
{
public:
    CBorderDlg();
    ~CBorderDlg() override;

    BOOL CreatePage(CWnd* parent) override;
    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    void GetPresetKeyName(WCHAR* buffer) override;
    void SetParameters(const CPreset* entry, int variant) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override { return (void)list, TRUE; }
    void GetXMLParameterString(std::u16string& out) override;
    void ActivateTool() override;
    void DeactivateTool() override;
    int GetHelpContextId() override { return kBorderHelp; }
    void OnNotify(int code, void* data) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // ---- what the controls do (the tests call them as the messages do) ----
    void Reset();
    void FillLists();
    void UpdateMode();
    void OnListChanged();
    void OnBackground(bool texture);
    void OnEdge(bool shaped);
    void Step(UINT list, int by);
    void OnMarginSlider();
    void SetMargin(int which, int value);
    void OnAngle(int controlAngle);
    void ShowResultSize();
    void OpenMarginsPopup();
    // The thumbnail pop-up of the edge (kThumbnailEdges) or texture folder over the panel.
    void OpenThumbnails(int kind);
    void ShowPopupPreview() override;
    // With an open pop-up: Escape cancels it, Enter closes it (both 1); another key gives it the focus.
    BOOL HandlePopupKey(int key) override;
    // The pop-up's window, null when none is open.
    CThumbnailPopupWnd* GetThumbnailPopup() const;
    CBorderParams FillParams(const CDIBPtr& input, int scaleNum, int scaleDen);

    int GetMode() const { return borderMode; }
    int GetMargin(int which) const; // 1 top, 2 bottom, 3 left, 4 right
    COLORREF GetBackground() const { return backgroundColor; }
    int GetShadowAngle() const { return shadowAngle; }
    int GetBevelAngle() const { return bevelAngle; }
    const std::vector<std::u16string>& GetTextures() const { return textures; }
    const std::vector<std::u16string>& GetEdges() const { return edges; }
    int GetTextureIndex() const { return textureIndex; }
    int GetEdgeIndex() const { return edgeIndex; }
    CSafeFancySlider& Slider(UINT id);
    bool IsChecked(UINT id) const;
    void SetChecked(UINT id, bool on);
    std::u16string GetDlgText(UINT id) const;
    CBorder& GetFilter() { return *filter; }
    CDlgPopupSliders* GetMarginsPopup() const { return marginsPopup.get(); }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnAngleChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnDistanceChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnColourChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnMarginChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnEdgePicked(WPARAM wParam, LPARAM lParam);
    LRESULT OnTexturePicked(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
    void OnDestroy();
    void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    void ApplySchemeColors();
    void ShowControls(std::initializer_list<UINT> ids, bool show);
    void SetSpot();
    void SelectPicked(UINT list, WPARAM path);
    // The panel the pop-up covers: the window two parents above the page.
    HWND PanelWindow() const;

    int marginTop = 15, marginBottom = 15, marginLeft = 15, marginRight = 15;
    int lastMarginSlider = 0;
    COLORREF backgroundColor = RGB(255, 255, 255);
    int borderMode = kBorderDropShadow;
    int shadowAngle = 405, bevelAngle = 225;
    double shadowDistance = 0.3, bevelDistance = 0.0;
    std::vector<std::u16string> textures, edges;
    int textureIndex = 0, edgeIndex = 0;
    std::unique_ptr<CBorder> filter;
    std::unique_ptr<CDlgPopupSliders> marginsPopup;
    std::unique_ptr<CThumbnailPopupWnd> thumbnails;
    CEditViewTool* attached = nullptr;

    CSafeFancySlider edgeBlurSlider, marginSlider, shadowOpacitySlider, shadowBlurSlider, bevelSizeSlider,
        bevelStrengthSlider;
    CVorButtonST texturePrevious, textureNext, textureBrowse, edgePrevious, edgeNext, edgeBrowse, marginsButton,
        resetButton;
};
