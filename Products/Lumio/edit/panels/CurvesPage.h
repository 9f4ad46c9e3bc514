// The exposure group's curves page (CCurvesDlg, template 26036): one tone
// curve per channel (the composite RGB curve and the red, green and blue
// curves) on the curve control over the preview's histogram, each turned
// into a lookup table for the curves filter (CCurves), which maps a value v
// of a channel to table_c[v] + composite[v] − v. The control shows one
// channel at a time; the others live in the page's node lists and tables.
//
// Parameter text "Curves", every value an "int": "NumBlueNodes",
// "NumRedNodes", "NumGreenNodes", "NumRGBNodes", "CurrentChannel",
// "CurrentSelection", "ShowHistogram", "CurveControlWidth",
// "CurveControlHeight", then "BlueNodesX%d" / "BlueNodesY%d" for every blue
// node and the same for "RedNodes", "GreenNodes" and "RGBNodes", then
// "Warning". Nodes are the control's client pixels (y downwards); a text
// made on a control of another size is scaled to this one. A count read
// from a text is kept to 0..256 (a longer list is cut, a negative count
// reads no node); a channel left with fewer than two nodes gets the
// control's straight curve.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/ExposurePages.h"
#include "Products/Lumio/edit/panels/GradientWindow.h"

#include "Common/imaging/ImageHistogram.h"
#include "Common/ui/FlatComboBox.h"

#include <memory>

inline constexpr UINT kCurvesTemplate = 26036;
enum CurvesControl : UINT
{
    kCurveControlId = 26491,
    kCurveChannelList = 26492,
    kCurveInputBar = 26493,  // under the curve
    kCurveOutputBar = 26494, // beside it
    kCurveResetButton = 26495,
    kCurveHistogramBox = 26497,
};
inline constexpr UINT kTextCurvesPage = 26790, kTextCompositeChannel = 26634, kTextRedChannel = 26697,
                      kTextGreenChannel = 26698, kTextBlueChannel = 26699, kTextCurvesPreset = 26685,
                      kTextCurvesOutput = 26815;
inline constexpr UINT kCurvesHelp = 12140;
inline constexpr int kMaxCurveNodes = 256;
inline constexpr int kSmallTable = 256, kLargeTable = 65536;
// The x of the page's turned caption.
inline constexpr int kCurvesCaptionX = 27;

// One channel's nodes in the control's client pixels.
struct CurveNodes
{
    int count = 0;
    POINT nodes[kMaxCurveNodes] = {};
};

class CCurvesDlg : public CExposurePageBase
{
public:
    CCurvesDlg();
    ~CCurvesDlg() override;

    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    void SetParameters(const CPreset* entry, int variant) override;
    void GetXMLParameterString(std::u16string& out) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    void OnUndoRedo() override { Reset(); }
    BOOL CanApply(int stayOpen) override;
    void ActivateTool() override;
    void SetHistogramImage(CDIBPtr picture) override;
    void OnSourceImageChanged() override;
    int GetHelpContextId() override { return kCurvesHelp; }
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override {}
    void OnCancel() override {}

    // The channel code shown (ToneChannel) and the list's item.
    int GetChannel() const { return channel; }
    int GetSelection();
    // Selects a list item as the user does (the channel follows).
    void SelectItem(int item);
    const CurveNodes& GetNodes(int channelCode) const { return nodes[Slot(channelCode)]; }
    const int* GetTable(int channelCode) const { return tables[Slot(channelCode)].get(); }
    int GetTableSize() const { return tableSize; }
    SIZE GetNodeFrame() const { return nodeFrame; }
    SIZE GetControlSize();
    BOOL IsHistogramShown();
    const CImageHistogram& GetHistogram() const { return histogram; }
    // The reset button and an undo: every channel back to the straight curve.
    void Reset();
    // The control's curve read into the current channel (after the control's 1036).
    void ReadControl(int channelCode);
    // Every channel written into the control (blue, red, green, composite), then the current one shown.
    void WriteChannels();
    // The order in which WriteChannels hands channels to the control (for tests).
    const std::vector<int>& GetWriteOrder() const { return writeOrder; }
    // The channel code of a list text (26697 red, 26698 green, 26699 blue, else composite).
    static int ChannelOfText(const std::u16string& text);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCurveChanged(WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnSysColorChange();
    DECLARE_MESSAGE_MAP()

private:
    // Tables and node lists are kept composite, red, green, blue.
    static int Slot(int channelCode);
    void AllocateTables(int size);
    void ShowChannel();
    void ApplyComboColors();
    HWND Control() const;

    CFlatComboBox channelList;
    CGradientWindow inputBar, outputBar;
    CImageHistogram histogram;
    int channel = kChannelComposite;
    int tableSize = kSmallTable;
    std::unique_ptr<int[]> tables[4];
    CurveNodes nodes[4];
    SIZE nodeFrame{0, 0};
    std::vector<int> writeOrder;
};
