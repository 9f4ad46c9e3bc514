// The user-defined convolution page.
#include "Products/Lumio/edit/panels/ConvolutionPage.h"

#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Common/imaging/Convolve.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/develop/ParameterDocument.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/WideString.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int kNumberLength = 100; // characters of a box read as a number
constexpr int kFilterTextLength = 1024;
constexpr UINT kResetIcon = 26121;

// A whole decimal number, all of the part ("-12"); false for anything else.
bool WholeNumber(const std::u16string& part, int& value)
{
    if (part.empty() || part.size() > 11)
        return false;
    size_t i = part[0] == u'-' || part[0] == u'+' ? 1 : 0;
    if (i == part.size())
        return false;
    long long n = 0;
    for (; i < part.size(); ++i)
    {
        if (part[i] < u'0' || part[i] > u'9')
            return false;
        n = n * 10 + (part[i] - u'0');
    }
    if (part[0] == u'-')
        n = -n;
    if (n < INT32_MIN || n > INT32_MAX)
        return false;
    value = int(n);
    return true;
}
} // namespace

bool ParseKernelText(const std::u16string& text, ConvolutionKernel& kernel)
{
    if (text.size() > size_t(kFilterTextLength))
        return false;
    std::vector<std::u16string> parts(1);
    for (char16_t c : text)
    {
        if (c == u',')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    int size = -1;
    if (parts.size() < 2 || !WholeNumber(parts[1], size))
        return false;
    if (size != 0 && size != 1 && size != 3 && size != 5 && size != 7)
        return false;
    if (parts.size() != size_t(2 + size * size + 2))
        return false;
    if (parts[0].size() >= size_t(kKernelNameLength))
        return false;
    ConvolutionKernel read = kernel;
    std::fill(std::begin(read.kernel), std::end(read.kernel), 0);
    for (int i = 0; i < size * size; ++i)
        if (!WholeNumber(parts[size_t(2 + i)], read.kernel[i]))
            return false;
    if (!WholeNumber(parts[size_t(2 + size * size)], read.divisor) ||
        !WholeNumber(parts[size_t(3 + size * size)], read.offset))
        return false;
    read.size = size;
    std::fill(std::begin(read.name), std::end(read.name), 0);
    std::copy(parts[0].begin(), parts[0].end(), read.name);
    kernel = read;
    return true;
}

std::u16string KernelText(const ConvolutionKernel& kernel)
{
    std::u16string out(kernel.name, std::find(std::begin(kernel.name), std::end(kernel.name), u'\0'));
    WCHAR number[16] = {};
    const auto add = [&](int value) {
        swprintf_s(number, 16, u"%d", value);
        out += u',';
        out += number;
    };
    add(kernel.size);
    for (int i = 0; i < kernel.size * kernel.size && i < 49; ++i)
        add(kernel.kernel[i]);
    add(kernel.divisor);
    add(kernel.offset);
    return out;
}

BEGIN_MESSAGE_MAP(CUserDefinedConvolutionDlg, CTabFilterPage)
END_MESSAGE_MAP()

CUserDefinedConvolutionDlg::CUserDefinedConvolutionDlg() : CTabFilterPage(kConvolutionTemplate) {}

void CUserDefinedConvolutionDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kKernelList, list);
    if (::GetDlgItem(m_hWnd, int(kKernelClear)))
        DDX_Control(pDX, kKernelClear, clearButton);
    if (::GetDlgItem(m_hWnd, int(kKernelReset)))
        DDX_Control(pDX, kKernelReset, resetButton);
}

BOOL CUserDefinedConvolutionDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = 7;
    info->renderFlags = 7;
    SetTitle(info, kTextConvolutionTitle);
    return TRUE;
}

int CUserDefinedConvolutionDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextConvolutionTitle, buffer); }

BOOL CUserDefinedConvolutionDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    for (int i = 0; i < kKernelPresetCount; ++i)
    {
        IP_SetKernelPreset(&builtIn[size_t(i)], int(kKernelListTexts[i] - kKernelListTexts[2]));
        list.AddString(builtIn[size_t(i)].name);
    }
    ClearKernel();
    ReadKernel();
    list.SetCurSel(-1);
    UpdatePreview(FALSE);
    ApplyColors();
    return TRUE;
}

void CUserDefinedConvolutionDlg::ApplyColors()
{
    if (clearButton.m_hWnd)
        ApplyPanelButtonColors(clearButton);
    if (resetButton.m_hWnd)
    {
        resetButton.SetIconById(kResetIcon, 16, 16, 0, 0, 0);
        ApplyPanelButtonColors(resetButton);
    }
    COLORREF colors[kComboColorCount];
    panelcolors::ComboColors(colors);
    if (list.m_hWnd)
        list.SetColors(colors);
}

int CUserDefinedConvolutionDlg::ReadNumber(UINT id)
{
    WCHAR text[kNumberLength + 1] = {};
    ::GetDlgItemTextW(m_hWnd, int(id), text, kNumberLength + 1);
    return _wtoi(text);
}

void CUserDefinedConvolutionDlg::SetNumber(UINT id, int value)
{
    WCHAR text[16] = {};
    swprintf_s(text, 16, u"%d", value);
    ::SetDlgItemTextW(m_hWnd, int(id), text);
}

void CUserDefinedConvolutionDlg::ReadKernel()
{
    int cells[kKernelGrid][kKernelGrid] = {};
    int size = 0;
    for (int r = 0; r < kKernelGrid; ++r)
        for (int c = 0; c < kKernelGrid; ++c)
        {
            cells[r][c] = ReadNumber(kKernelFirstCell + UINT(kKernelGrid * r + c));
            if (cells[r][c] != 0)
                size = std::max(size, 2 * std::max(std::abs(r - 3), std::abs(c - 3)) + 1);
        }
    std::fill(std::begin(kernel.kernel), std::end(kernel.kernel), 0);
    const int m = (kKernelGrid - size) / 2;
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j)
            kernel.kernel[i * size + j] = cells[m + i][m + j];
    kernel.size = size;
    kernel.divisor = ReadNumber(kKernelDivisor);
    kernel.offset = ReadNumber(kKernelOffset);
    WCHAR text[32] = {};
    swprintf_s(text, 32, u"%dx%d", size, size);
    ::SetDlgItemTextW(m_hWnd, int(kKernelSizeText), text);
}

void CUserDefinedConvolutionDlg::ShowKernel()
{
    guard = true;
    for (UINT id = kKernelFirstCell; id <= kKernelLastCell; ++id)
        ::SetDlgItemTextW(m_hWnd, int(id), u"0");
    const int size = kernel.size;
    const int m = (kKernelGrid - size) / 2;
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j)
            SetNumber(kKernelFirstCell + UINT(kKernelGrid * (m + i) + (m + j)), kernel.kernel[i * size + j]);
    SetNumber(kKernelDivisor, kernel.divisor);
    SetNumber(kKernelOffset, kernel.offset);
    guard = false;
    ReadKernel();
    UpdatePreview(FALSE);
}

void CUserDefinedConvolutionDlg::ClearKernel()
{
    guard = true;
    for (UINT id = kKernelFirstCell; id <= kKernelLastCell; ++id)
        ::SetDlgItemTextW(m_hWnd, int(id), u"0");
    std::fill(std::begin(kernel.kernel), std::end(kernel.kernel), 0);
    ::SetDlgItemTextW(m_hWnd, int(kKernelDivisor), u"1");
    ::SetDlgItemTextW(m_hWnd, int(kKernelOffset), u"0");
    guard = false;
    ReadKernel();
    UpdatePreview(FALSE);
}

void CUserDefinedConvolutionDlg::SetCell(int row, int column, int value)
{
    SetNumber(kKernelFirstCell + UINT(kKernelGrid * row + column), value);
}

int CUserDefinedConvolutionDlg::GetCell(int row, int column)
{
    return ReadNumber(kKernelFirstCell + UINT(kKernelGrid * row + column));
}

std::u16string CUserDefinedConvolutionDlg::GetSizeText()
{
    WCHAR text[32] = {};
    ::GetDlgItemTextW(m_hWnd, int(kKernelSizeText), text, 32);
    return text;
}

void CUserDefinedConvolutionDlg::ChooseBuiltIn(int item)
{
    ClearKernel();
    if (item >= 0 && item < kKernelPresetCount)
    {
        IP_SetKernelPreset(&kernel, builtIn[size_t(item)].preset);
        list.SetCurSel(item);
    }
    ShowKernel();
    UpdatePreview(FALSE);
}

void CUserDefinedConvolutionDlg::Clear()
{
    ClearKernel();
    list.SetCurSel(-1);
    UpdatePreview(FALSE);
}

void CUserDefinedConvolutionDlg::Reset()
{
    ClearKernel();
    ReadKernel();
    list.SetCurSel(-1);
    ::SetDlgItemTextW(m_hWnd, int(kKernelSizeText), u" ");
    UpdatePreview(FALSE);
}

BOOL CUserDefinedConvolutionDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == EN_CHANGE && id >= kKernelFirstCell && id <= kKernelLastCell)
    {
        if (!guard)
        {
            ReadKernel();
            UpdatePreview(FALSE);
        }
        return TRUE;
    }
    if (code == EN_CHANGE && (id == kKernelDivisor || id == kKernelOffset))
    {
        if (!guard)
        {
            (id == kKernelDivisor ? kernel.divisor : kernel.offset) = ReadNumber(id);
            UpdatePreview(FALSE);
        }
        return TRUE;
    }
    if (code == CBN_SELCHANGE && id == kKernelList)
    {
        ChooseBuiltIn(list.GetCurSel());
        return TRUE;
    }
    if (code == BN_CLICKED && id == kKernelClear)
    {
        Clear();
        return TRUE;
    }
    if (code == BN_CLICKED && id == kKernelReset)
    {
        Reset();
        return TRUE;
    }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

BOOL CUserDefinedConvolutionDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT&, int,
                                                     int, IP_ProgressCallback progress, void* context,
                                                     const RenderOptions&)
{
    if (!destination || source.IsNull())
        return FALSE;
    if (kernel.size == 0)
    {
        CDIBFactoryLock factory;
        *destination = factory->DuplicateDIB(source);
        return !destination->IsNull();
    }
    CConvolve filter;
    CConvolveParams params;
    params.kernel = kernel.kernel;
    params.kernelSize = kernel.size;
    params.divisor = kernel.divisor;
    params.offset = kernel.offset;
    params.progress = progress;
    params.progressData = context;
    *destination = filter.Run(source, params);
    return !destination->IsNull();
}

void CUserDefinedConvolutionDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    std::vector<WCHAR> text(size_t(kFilterTextLength) + 2, 0);
    // A text it cannot hold leaves the kernel as it was; one longer than the
    // page reads is refused whole rather than cut.
    if (doc.GetString(u"Filter", text.data(), kFilterTextLength + 2) &&
        std::char_traits<char16_t>::length(text.data()) <= size_t(kFilterTextLength))
        ParseKernelText(text.data(), kernel);
    ShowKernel();
    const std::u16string name(kernel.name, std::find(std::begin(kernel.name), std::end(kernel.name), u'\0'));
    int selected = -1;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        WCHAR item[260] = {};
        if (list.GetLBTextLen(i) < 260 && list.GetLBText(i, item) >= 0 && name == item)
            selected = i;
    }
    list.SetCurSel(selected);
    UpdatePreview(FALSE);
}

void CUserDefinedConvolutionDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"UserDefinedConvolution");
    doc.SetString(u"Filter", KernelText(kernel).c_str());
    CWideString text;
    doc.GetXML(text, nullptr);
    out = text.GetText() ? text.GetText() : u"";
}

BOOL CUserDefinedConvolutionDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"UserDefinedConvolution");
    doc.SetString(u"Filter", u"Sobel North 3x3,3,-1,-2,-1,0,0,0,1,2,1,1,0");
    CWideString text;
    doc.GetXML(text, nullptr);
    const std::u16string xml = text.GetText() ? text.GetText() : u"";
    const std::u16string name = panelcolors::LoadPanelText(kTextConvolutionPreset);
    list->AddDefault(name.c_str(), unsigned((xml.size() + 1) * sizeof(WCHAR)), xml.c_str());
    return TRUE;
}

CUserDefinedGroup::CUserDefinedGroup() : CTabFilterSheet(u"UserDefined")
{
    AddPage(&convolution);
}

CUserDefinedGroup::~CUserDefinedGroup()
{
    if (convolution.m_hWnd)
        convolution.DestroyWindow();
}
