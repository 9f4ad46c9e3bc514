// CRedeyeDlgManual: the red-eye page (template 26023), one eye at a time.
// The edit view's CRedeyeTool shows a frame the user drags onto an eye or
// fits to one with a click; the render corrects the pixels inside that frame
// only (IP_RedeyeDIB) and leaves every other pixel as it was. Each apply is
// a step of the viewer's history; RedEyeStep takes back every step made
// since the page opened.
//
// Parameter text "Redeye": int "Amount" (0..100), "Color" (the colour list's
// index, 5 the user's own), "ShowOutline", "CustomColor" (0x00BBGGRR).
//
// Registry: HKCU "Software\Vor Systems\Pixmend\Version 1.0\Red Eye", REG_DWORD
// "Amount" (50), "Color" (0), "CustomColor" (0), "ShowOutline" (1), read at
// start, written when the page's window goes.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/PresetControls.h"

#include "Common/ui/FlatComboBox.h"
#include "Common/ui/VorButtonST.h"

class CRedeyeTool;

inline constexpr UINT kRedEyeTemplate = 26023;
enum RedEyeControl : UINT
{
    kRedEyeAmountSlider = 26363,
    kRedEyeColourList = 26369,
    kRedEyeOutlineBox = 26407,
    kRedEyeReset = 26430,
};
inline constexpr UINT kTextRedEyePage = 26621, kTextRedEyeAmount = 26723, kTextRedEyeFirstColour = 27520;
inline constexpr int kRedEyeColourCount = 6, kRedEyeCustomIndex = 5, kRedEyeDefaultAmount = 50;
inline constexpr UINT kRedEyeFlags = 13444, kRedEyeRenderFlags = 21;
inline constexpr int kRedEyeHelp = 12300;
inline constexpr const WCHAR* kRedEyeKey = u"Software\\Vor Systems\\Pixmend\\Version 1.0\\Red Eye";

class CRedeyeDlgManual : public CTabFilterPage
{
public:
    CRedeyeDlgManual() : CTabFilterPage(kRedEyeTemplate) {}
    ~CRedeyeDlgManual() override;

    BOOL CreatePage(CWnd* parent) override;
    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    void SetParameters(const CPreset* entry, int variant) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override { return (void)list, FALSE; }
    void GetXMLParameterString(std::u16string& out) override;
    void ActivateTool() override;
    void OnUndoRedo() override;
    BOOL CanApply(int stayOpen) override;
    BOOL HasPresetControls() override { return FALSE; }
    void OnSourceImageChanged() override;
    int GetHelpContextId() override { return kRedEyeHelp; }
    void RedEyeStep() override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    virtual void ApplySchemeColors();

    // ---- what the controls do ----
    void SetAmount(int amount);
    int GetAmount() { return amountSlider.GetPos(); }
    // A colour chosen in the list (5 asks for the user's own first).
    void OnColourChosen();
    void Reset();
    int GetColourIndex() const;
    COLORREF GetCustomColour() const { return customColor; }
    int GetUndoMark() const { return undoMark; }
    CRedeyeTool* GetRedeyeTool() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    void OnDestroy();
    void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    void RepaintMark();
    void WriteSettings();

    COLORREF customColor = 0;
    COLORREF customColors[16] = {};
    int undoMark = 0;
    CSafeFancySlider amountSlider;
    CFlatComboBox colourList;
    CVorButtonST resetButton;
    CRedeyeTool* attached = nullptr;
};
