// The selections group ("SELECTIONS", CSelectionToolsGroup over the first
// library's CSelectionsDlg) and its one page, CSelectionToolsDlg (template
// 27226). The page renders nothing: it picks the edit view's selection tool
// (freehand, rectangle or ellipse, magic wand) and the wand's options,
// changes the view's selection as a whole (invert, none, back to the one
// before), shows the mask itself while a button is held, and keeps named
// selections as 8-bit grey BMP files, one folder per picture size:
//
//     $XDG_DATA_HOME/Vor Systems/Saved Selections/<width>x<height>/<name>.bmp
//
// The selection lives in the viewer's pane (the main view, and the preview
// view beside it); the page reaches it through IHostAppCB::GetTabManager and
// keeps only the selection before the current one, which the viewer hands
// over (FreeSelectionContext) whenever a tool puts a new one on the view.
// The tool and the wand's options are kept in HKCU
// "Software\Vor Systems\Pixmend\Version 1.0\Selections".
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/GroupDialogs.h"
#include "Products/Lumio/edit/panels/PresetControls.h"

#include "Common/ui/VorButtonST.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CEditDIBView;
class CSelectionMask;
class CViewTabManager;
class IHostAppCB;

inline constexpr UINT kSelectionToolsTemplate = 27226;
enum SelectionToolsControl : UINT
{
    kSelWandThreshold = 27223,
    kSelFrameTools = 27233,
    kSelFrameSelection = 27387,
    kSelFrameSaved = 27422,
    kSelDescription = 27234,
    kSelFreehand = 27226,
    kSelToolType1 = 27227,
    kSelRectangle = 27228,
    kSelMagicWand = 27229,
    kSelToolType4 = 27230,
    kSelToolType5 = 27231,
    kSelShapeRectangle = 27236,
    kSelShapeEllipse = 27237,
    kSelWandConnected = 27238,
    kSelWandEverywhere = 27239,
    kSelWandMode = 27420,
    kSelWandLabel = 27421,
    kSelInvert = 27232,
    kSelNone = 27235,
    kSelPrevious = 27243,
    kSelSavedList = 27418,
    kSelSave = 27417,
    kSelDelete = 27419,
    kSelShowMaskPlace = 27436,
    kSelShowMask = 3442,
};
// The show-mask button's press and release (lParam 1 and 0).
inline constexpr UINT kSelShowMaskPressed = 1224;

// Tool types (the stored "ToolType").
enum SelectionToolType : int
{
    kSelTypeFreehand = 0,
    kSelType1 = 1,
    kSelTypeRectangle = 2,
    kSelTypeMagicWand = 3,
    kSelType4 = 4,
    kSelType5 = 5,
};
// The magic wand's colour modes ("MagicWandType").
enum WandColourMode : int
{
    kWandHue = 0,
    kWandBrightness = 1,
    kWandRgb = 2,
};

// Texts: the title, the tools' descriptions, the wand modes, the questions.
inline constexpr UINT kTextSelectionTitle = 26070, kTextSelFreehand = 26071, kTextSelType1 = 26072,
                      kTextSelRectangle = 26073, kTextSelMagicWand = 26074, kTextWandHue = 26136,
                      kTextWandBrightness = 26139, kTextWandRgb = 26634, kTextSelDeleteCaption = 26140,
                      kTextSelDeleteQuestion = 26141, kTextSelReplaceCaption = 26142, kTextSelReplaceQuestion = 26143,
                      kTextShowMask = 26712, kTextWandThreshold = 26725, kTextSelDeleteTip = 26864,
                      kTextSelSaveTip = 26865;
inline constexpr UINT kIconSelSave = 26106, kIconSelDelete = 26107;
inline constexpr UINT kSelectionToolsFlags = 0x2D24, kSelectionToolsRenderFlags = 0x145;
inline constexpr int kSelectionToolsHelp = 12150;
inline constexpr int kWandThresholdStart = 20, kWandThresholdMost = 255;
// The host's tool numbers and the rectangle tool's ellipse option.
inline constexpr int kHostToolRectangle = 2, kHostToolFreehand = 3, kHostToolWand = 13;
inline constexpr UINT kRectToolEllipse = 1;

inline constexpr const char16_t* kSelectionsKey = u"Software\\Vor Systems\\Pixmend\\Version 1.0\\Selections";

namespace savedselections
{
// "<data>/Vor Systems/Saved Selections/<width>x<height>", made when missing;
// empty when the size is not a picture's or the folder cannot be made.
std::u16string FolderFor(int width, int height);
// The names (without ".bmp") of the files in the size's folder that open
// as pictures of exactly that size, in name order.
std::vector<std::u16string> List(int width, int height);
// Whether a typed name can name a file in the folder (not empty, no path
// separator or character a file name cannot hold, not "." or ".."); with an
// owner the refusal is shown.
bool IsAcceptableName(const std::u16string& name, HWND owner);
// The mask as an 8-bit grey BMP file; false when the name is refused or the
// file could not be written.
bool Write(const std::u16string& folder, const std::u16string& name, const CDIBPtr& mask);
// A saved file as an 8-bit grey picture (another kind of picture converted
// to its grey); empty when it does not decode.
CDIBPtr Read(const std::u16string& path);
} // namespace savedselections

class CSelectionToolsDlg : public CTabFilterPage
{
public:
    CSelectionToolsDlg();
    ~CSelectionToolsDlg() override;

    // Pixel formats 40, 48 and 72.
    static bool SupportsPixelFormat(int format);

    BOOL CreatePage(CWnd* parent) override;
    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    BOOL RenderFilteredImage(const CDIBPtr&, CDIBPtr*, const RECT&, int, int, IP_ProgressCallback, void*,
                             const RenderOptions&) override
    {
        return FALSE;
    }
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    void GetPresetKeyName(WCHAR* buffer) override;
    void SetParameters(const CPreset* entry, int variant) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet*) override { return TRUE; }
    void GetXMLParameterString(std::u16string& out) override;
    void ActivateTool() override {}
    void OnUndoRedo() override {}
    BOOL CanApply(int) override { return TRUE; }
    BOOL HasPresetControls() override { return FALSE; }
    int GetHelpContextId() override { return kSelectionToolsHelp; }
    void FreeSelectionContext(CSelectionMask* context) override;
    void SelectionsCommand() override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // ---- what the buttons do (also for tests) ----
    void SwitchTool(int type);
    void PushWandSettings();
    void InvertSelection();
    void SelectNone();
    void BackToPrevious();
    void ShowMask(bool pressed);
    void ListSavedSelections();
    // Loads the entry of the list at the index; false when it is not loaded.
    bool LoadSavedSelection(int index);
    void SaveSelection();
    void DeleteSavedSelection();

    int GetToolType() const { return toolType; }
    int GetColourMode() const { return colourMode; }
    bool HasPreviousSelection() const { return previous != nullptr; }
    bool IsHoldingMask() const { return held != nullptr; }
    std::vector<std::u16string> GetListedNames() const;
    // The size the saved selections are kept for (the edit view's picture).
    SIZE GetPictureSize() const;

    // The name dialog and the questions (tests answer them).
    std::function<bool(std::u16string&)> askName;
    std::function<int(UINT text, UINT caption, UINT style)> askUser;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowMaskPressed(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    IHostAppCB* App() const;
    CViewTabManager* Pane() const;
    CEditDIBView* EditView() const;
    CEditDIBView* ShownView() const;
    // The engine applies the effects through the edit view's selection as it now is.
    void TellEngine();
    void Repaint();
    void ReadStoredChoices();
    void StoreChoices();
    void ShowWandOptions(bool on);

    CSafeFancySlider threshold;
    CVorButtonST invertButton, noneButton, previousButton, saveButton, deleteButton, showMaskButton;
    int toolType = kSelTypeFreehand;
    int colourMode = kWandHue;
    std::unique_ptr<CSelectionMask> previous;
    CSelectionMask* held = nullptr; // taken off the view while the show-mask button is down
    bool compareTabWasShown = false;
    bool started = false;
};

// The selections group with the page for RGB 24-bit, RGB 48-bit and grey 8-bit pictures.
class CSelectionToolsGroup : public CSelectionsDlg
{
public:
    explicit CSelectionToolsGroup(int pixelFormat);
    ~CSelectionToolsGroup() override;
    CSelectionToolsDlg& GetPage() { return page; }
    bool HasPage() const { return pageAdded; }

private:
    CSelectionToolsDlg page;
    bool pageAdded = false;
};

void RegisterSelectionPanels();
