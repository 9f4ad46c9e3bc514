// CUserDefinedConvolutionDlg (template 26034), the one page of the
// "USER_DEFINED" group: a convolution kernel of up to 7 × 7 whole weights
// typed into a grid (the smallest centred odd square holding every non-zero
// weight is the kernel), a divisor and an offset, or one of the 33 built-in
// kernels; the preview convolves with it.
//
// Parameter text: "UserDefinedConvolution": string "Filter" =
// "name,size,weights row by row,divisor,offset". A text whose size is not
// 0, 1, 3, 5 or 7, which holds fewer numbers than its size announces, or
// whose name has 130 characters or more is refused: the kernel stays.
//
// User-interface thread only.
#pragma once

#include "Products/Lumio/edit/panels/FilterPage.h"
#include "Products/Lumio/edit/panels/TabFilterSheet.h"

#include "Common/imaging/FilterParams.h"
#include "Common/ui/FlatComboBox.h"
#include "Common/ui/VorButtonST.h"

#include <array>
#include <string>

inline constexpr UINT kConvolutionTemplate = 26034;
enum ConvolutionControl : UINT
{
    kKernelList = 26481,
    kKernelFrame = 27403,
    kKernelFirstCell = 26513, // row r, column c: 26513 + 7 r + c
    kKernelLastCell = 26561,
    kKernelDivisor = 26501,
    kKernelOffset = 26502,
    kKernelSizeText = 26504,
    kKernelClear = 26503,
    kKernelReset = 26430,
};
inline constexpr UINT kTextConvolutionTitle = 26764, kTextConvolutionPreset = 26765;
inline constexpr int kConvolutionHelp = 12922;
inline constexpr int kKernelGrid = 7;
inline constexpr int kKernelNameLength = 130; // a name holds at most 129 characters
// The built-in kernels in the list's order, by their name texts.
inline constexpr UINT kKernelListTexts[kKernelPresetCount] = {
    8102, 8103, 8101, 8104, 8105, 8106, 8107, 8108, 8117, 8118, 8119, 8121, 8120, 8124, 8126, 8127, 8128,
    8130, 8131, 8132, 8109, 8110, 8111, 8112, 8113, 8122, 8123, 8114, 8115, 8116, 8125, 8129, 8133};

// Reads a "Filter" text into `kernel`: false, with the kernel as it was,
// for a size other than 0, 1, 3, 5 or 7, fewer numbers than the size needs
// or a name of kKernelNameLength characters or more.
bool ParseKernelText(const std::u16string& text, ConvolutionKernel& kernel);
// The "Filter" text of a kernel.
std::u16string KernelText(const ConvolutionKernel& kernel);

class CUserDefinedConvolutionDlg : public CTabFilterPage
{
public:
    CUserDefinedConvolutionDlg();

    BOOL GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override;
    int GetFilterName(WCHAR* buffer, int currentVariant) override;
    BOOL RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                             int scaleDen, IP_ProgressCallback progress, void* context,
                             const RenderOptions& options) override;
    void SetParameters(const CPreset* entry, int variant) override;
    void GetXMLParameterString(std::u16string& out) override;
    BOOL GetDefaultPresets(IDefaultConfigListSet* list) override;
    int GetHelpContextId() override { return kConvolutionHelp; }
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    const ConvolutionKernel& GetKernel() const { return kernel; }
    // A cell of the grid typed as the user types it.
    void SetCell(int row, int column, int value);
    int GetCell(int row, int column);
    // The built-in kernel at `item` of the list chosen (-1: none).
    void ChooseBuiltIn(int item);
    void Clear();
    void Reset();
    std::u16string GetSizeText();
    int GetListSelection() { return list.GetCurSel(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void ReadKernel();
    void ShowKernel();
    void ClearKernel();
    int ReadNumber(UINT id);
    void SetNumber(UINT id, int value);
    void ApplyColors();

    CFlatComboBox list;
    CVorButtonST clearButton, resetButton;
    ConvolutionKernel kernel;
    std::array<ConvolutionKernel, kKernelPresetCount> builtIn{};
    bool guard = false;
};

// The "USER_DEFINED" group: the convolution page alone.
class CUserDefinedGroup : public CTabFilterSheet
{
public:
    CUserDefinedGroup();
    ~CUserDefinedGroup() override;
    CUserDefinedConvolutionDlg& GetConvolutionPage() { return convolution; }

private:
    CUserDefinedConvolutionDlg convolution;
};
