// CWatermarkDlg: the one page of the "WATERMARK" group (template 26039). A
// second picture, the built-in one ("[Lumio]") or an image file, is laid on
// the edited picture: the edit view's CWatermarkTool places and sizes it, the
// page pastes it with a blend mode and an opacity, its transparency from the
// file's alpha channel or from one key colour, which the user can also pick
// in the page's small preview (window class "WkDibViewWndClass"). Every
// change hands the tool a new CWatermarkParams record (timer 1, 10 ms).
//
// The recent files (at most ten, the built-in marker first) are kept by
// their full paths: two "logo.png" of different folders are two entries,
// each loading its own file.
//
// Parameter text "WaterMark": int "BlendMode", "Opacity"; string
// "Filename"; int "ApplyTransColor", "ApplyAlphaChannel", "TransColor";
// string "Rect" ("left,top,right,bottom"); int "MaintainAspectRatio".
//
// Registry: HKCU "Software\Vor Systems\Lumio\120", REG_BINARY "Watermarks":
// the paths, each ended by a NUL, and one more NUL.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/PresetControls.h"
#include "Products/Lumio/edit/panels/WatermarkPreview.h"
#include "Products/Lumio/edit/tools/WatermarkImage.h"

#include "Common/ui/FlatComboBox.h"
#include "Common/ui/FlatControls.h"
#include "Common/ui/VorButtonST.h"

#include <string>
#include <vector>

class CWatermarkTool;

inline constexpr UINT kWatermarkTemplate = 26039;
enum WatermarkControl : UINT
{
    kWatermarkRecentList = 26987,
    kWatermarkBrowse = 26988,
    kWatermarkReset = 26495,
    kWatermarkCentre = 26990,
    kWatermarkPreview = 26040,
    kWatermarkBlendList = 26416,
    kWatermarkOpacity = 26760,
    kWatermarkUseAlpha = 27016,
    kWatermarkUseKey = 26998,
    kWatermarkRed = 27001,
    kWatermarkGreen = 27003,
    kWatermarkBlue = 27005,
    kWatermarkRedSpin = 27002,
    kWatermarkGreenSpin = 27004,
    kWatermarkBlueSpin = 27006,
    kWatermarkRedLabel = 27007,
    kWatermarkGreenLabel = 27008,
    kWatermarkBlueLabel = 27009,
    kWatermarkKeepAspect = 27018,
};
// Texts (the title, also the open dialog's, is kTextWatermarkPage): the preset key, the opacity
// caption, the unreadable file's message, the first blend mode's name.
inline constexpr UINT kTextWatermarkPresets = 26987, kTextWatermarkOpacity = 26906,
                      kTextWatermarkUnreadable = 26988, kTextWatermarkFirstBlend = 27550;
inline constexpr UINT kIconBuiltInWatermark = 26979;
inline constexpr UINT kWatermarkFlags = 8644, kWatermarkRenderFlags = 2069;
inline constexpr int kWatermarkHelp = 12750;
inline constexpr int kWatermarkBlendCount = 16, kWatermarkRecentCount = 10, kBuiltInWatermarkSize = 128;
inline constexpr const WCHAR* kWatermarkKey = u"Software\\Vor Systems\\Lumio\\120";
inline constexpr const WCHAR* kWatermarksValue = u"Watermarks";
inline constexpr UINT_PTR kTimerHandOver = 1;

class CWatermarkDlg : public CTabFilterPage
{
public:
    CWatermarkDlg();
    ~CWatermarkDlg() override;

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
    void OnUndoRedo() override;
    BOOL CanApply(int stayOpen) override { return (void)stayOpen, TRUE; }
    BOOL IsApplyPending() override { return TRUE; }
    int GetHelpContextId() override { return kWatermarkHelp; }
    void OnNotify(int code, void* data) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // ---- what the controls do (the tests call them as the messages do) ----
    bool LoadWatermark(bool keepOptions);
    void CenterWatermark();
    void AddRecentFile();
    void LoadRecentFiles();
    void SaveRecentFiles();
    void OnRecentChosen();
    // The files of the open dialog, in order (the tests stand in for the dialog with them).
    void OpenFiles(const std::vector<std::u16string>& paths);
    void OnKeyPicked(COLORREF colour, bool fromPage);
    void OnKeyToggled();
    void OnAlphaToggled();
    void OnKeepAspectToggled();
    void ClampColourEdit(UINT id);
    void Reset();
    // The record the next hand-over gives the tool.
    CWatermarkParams FillParams();
    // Hands the tool a new record now (what timer 1 does).
    void HandOver();

    CWatermarkTool* GetWatermarkTool() const;
    const std::u16string& GetFileName() const { return fileName; }
    RECT GetRect() const { return rect; }
    CDIBPtr GetPicture() const { return picture; }
    CDIBPtr GetAlpha() const { return alpha; }
    const std::vector<std::u16string>& GetRecentFiles() const { return recentFiles; }
    CComboBox& GetRecentList() { return recentList; }
    CComboBox& GetBlendList() { return blendList; }
    int GetOpacity() { return opacitySlider.GetPos(); }
    void SetOpacity(int value) { opacitySlider.SetPos(value); }
    std::u16string GetDlgText(UINT id);
    HWND GetPreviewWindow() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSliderChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnPreviewPicked(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    void RequestHandOver();
    bool IsChecked(UINT id) const;
    void SetChecked(UINT id, bool on);
    void EnableColourEdits(bool on);
    void SetKeyColourEdits(COLORREF colour);
    bool LoadBuiltIn(bool keepOptions);
    void ShowPreview();
    void UseBuiltInAfterFailure();
    void ApplySchemeColors();
    static int RenderProgress(void* data, int done, int total);

    RECT rect{0, 0, kBuiltInWatermarkSize, kBuiltInWatermarkSize};
    CDIBPtr picture, preview, alpha;
    std::u16string fileName = kBuiltInWatermark;
    RECT previewBox{0, 0, 100, 100};
    std::vector<std::u16string> recentFiles;
    std::u16string storedColourText[3] = {u"0", u"0", u"0"};
    CWatermarkTool* tool = nullptr;
    bool dirty = false, busy = false;

    CFlatComboBox recentList, blendList;
    CSafeFancySlider opacitySlider;
    CVorButtonST browseButton, resetButton, centreButton;
    CVorEdit redEdit, greenEdit, blueEdit;
    CVorSpinButtonCtrl redSpin, greenSpin, blueSpin;
};
