// The curves page: four channels of nodes and tables around one curve control.
#include "Products/Lumio/edit/panels/CurvesPage.h"

#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Common/imaging/ColourFilters.h"
#include "Common/imaging/FilterParams.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/develop/ParameterDocument.h"
#include "Common/ui/CurveControl.h"
#include "Platform/mfc/Dc.h"
#include "Platform/mfc/GdiObject.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Format.h"

#include <algorithm>
#include <cmath>

namespace curves_page
{
// The channels in the order their values are written to the control and
// their names in the parameter text.
constexpr int kWriteOrder[4] = {kChannelBlue, kChannelRed, kChannelGreen, kChannelComposite};
const char16_t* NameOf(int code)
{
    switch (code)
    {
    case kChannelBlue: return u"Blue";
    case kChannelRed: return u"Red";
    case kChannelGreen: return u"Green";
    default: return u"RGB";
    }
}
std::u16string Id(const char16_t* a, const char16_t* b, int i = -1)
{
    std::u16string s = std::u16string(a) + b;
    if (i >= 0)
    {
        WCHAR n[16];
        swprintf_s(n, 16, u"%d", i);
        s += n;
    }
    return s;
}
// Adds one half and cuts towards zero.
int RoundHalfUp(double v) { return int(v + 0.5); }
} // namespace curves_page
using namespace curves_page;

BEGIN_MESSAGE_MAP(CCurvesDlg, CTabFilterPage)
ON_MESSAGE(kCurveChanged, OnCurveChanged)
ON_WM_PAINT()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CCurvesDlg::CCurvesDlg() : CExposurePageBase(kCurvesTemplate)
{
    RegisterCurveControlClass(AfxGetInstanceHandle());
    for (auto& t : tables)
    {
        t = std::make_unique<int[]>(kLargeTable);
        for (int i = 0; i < kLargeTable; ++i)
            t[i] = i;
    }
}

CCurvesDlg::~CCurvesDlg() = default;

int CCurvesDlg::Slot(int code)
{
    switch (code)
    {
    case kChannelRed: return 1;
    case kChannelGreen: return 2;
    case kChannelBlue: return 3;
    default: return 0;
    }
}

int CCurvesDlg::ChannelOfText(const std::u16string& text)
{
    if (text == panelcolors::LoadPanelText(kTextRedChannel))
        return kChannelRed;
    if (text == panelcolors::LoadPanelText(kTextGreenChannel))
        return kChannelGreen;
    if (text == panelcolors::LoadPanelText(kTextBlueChannel))
        return kChannelBlue;
    return kChannelComposite;
}

void CCurvesDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kCurveChannelList, channelList);
    DDX_Control(pDX, kCurveInputBar, inputBar);
    DDX_Control(pDX, kCurveOutputBar, outputBar);
    DDX_Control(pDX, kWarningToggle, warningToggle);
    if (UsesSchemeColors())
        DDX_Control(pDX, kCurveResetButton, resetButton);
}

BOOL CCurvesDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kBrightnessFlags; // 71
    info->renderFlags = kExposureRenderFlags;
    SetTitle(info, kTextCurvesPage);
    return TRUE;
}

int CCurvesDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextCurvesPage, buffer); }

HWND CCurvesDlg::Control() const { return m_hWnd ? ::GetDlgItem(m_hWnd, kCurveControlId) : nullptr; }

SIZE CCurvesDlg::GetControlSize()
{
    RECT r{};
    if (HWND c = Control())
        ::GetClientRect(c, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

void CCurvesDlg::AllocateTables(int size) { tableSize = size == kLargeTable ? kLargeTable : kSmallTable; }

BOOL CCurvesDlg::OnInitDialog()
{
    if (!UsesSchemeColors())
        channelList.SetFlat(FALSE);
    CTabFilterPage::OnInitDialog();
    EnableToolTips(TRUE);
    // Table size by the preview's depth.
    CDIBPtr preview;
    if (host)
        host->GetWorkingImage(&preview, FALSE);
    AllocateTables(!preview.IsNull() && preview->IsHighBitDepth() ? kLargeTable : kSmallTable);
    nodeFrame = GetControlSize();
    // The channel list: composite first, so the channel is 3.
    for (UINT text : {kTextCompositeChannel, kTextRedChannel, kTextGreenChannel, kTextBlueChannel})
        channelList.AddString(panelcolors::LoadPanelText(text).c_str());
    channelList.SetCurSel(0);
    channel = kChannelComposite;
    outputBar.SetVertical();
    inputBar.SetHorizontal();
    outputBar.SetChannel(channel);
    inputBar.SetChannel(channel);
    // The histogram shown; the control's own straight curve in every channel.
    ::CheckDlgButton(m_hWnd, kCurveHistogramBox, BST_CHECKED);
    if (HWND c = Control())
        ::SendMessageW(c, kCurveShowHistogram, 0, 1);
    for (int code : {kChannelRed, kChannelGreen, kChannelBlue, kChannelComposite})
        ReadControl(code);
    OnSourceImageChanged();
    if (HWND c = Control())
    {
        ::SendMessageW(c, kCurveSetChannel, 0, channel);
        ::SendMessageW(c, kCurveSetHistogram, 0, reinterpret_cast<LPARAM>(&histogram));
    }
    SetUpWarningAndReset();
    UpdatePreview(FALSE);
    ApplyComboColors();
    return TRUE;
}

void CCurvesDlg::ApplyComboColors()
{
    if (!channelList.m_hWnd)
        return;
    COLORREF colors[kComboColorCount];
    panelcolors::ComboColors(colors);
    channelList.SetColors(colors);
}

void CCurvesDlg::OnSysColorChange()
{
    CExposurePageBase::OnSysColorChange();
    ApplyComboColors();
    Default();
}

void CCurvesDlg::ReadControl(int code)
{
    HWND c = Control();
    if (!c)
        return;
    CurveNodes& list = nodes[Slot(code)];
    int* table = tables[Slot(code)].get();
    ::SendMessageW(c, kCurveGetTable, WPARAM(tableSize), reinterpret_cast<LPARAM>(table));
    for (int i = 0; i < tableSize; ++i) // an output level of the table's range
        table[i] = std::clamp(table[i], 0, tableSize - 1);
    int count = 0;
    ::SendMessageW(c, kCurveGetPoints, reinterpret_cast<WPARAM>(&count), reinterpret_cast<LPARAM>(list.nodes));
    list.count = std::clamp(count, 0, kMaxCurveNodes);
}

void CCurvesDlg::WriteChannels()
{
    HWND c = Control();
    if (!c)
        return;
    writeOrder.clear();
    for (int code : kWriteOrder)
    {
        writeOrder.push_back(code);
        CurveNodes& list = nodes[Slot(code)];
        if (list.count >= 2)
            ::SendMessageW(c, kCurveSetPoints, WPARAM(list.count), reinterpret_cast<LPARAM>(list.nodes));
        else
            ::SendMessageW(c, kCurveReset, 0, 0); // too few nodes for a curve: the straight one
        ReadControl(code);
    }
    ShowChannel();
}

void CCurvesDlg::ShowChannel()
{
    HWND c = Control();
    if (!c)
        return;
    const CurveNodes& list = nodes[Slot(channel)];
    if (list.count >= 2)
        ::SendMessageW(c, kCurveSetPoints, WPARAM(list.count), reinterpret_cast<LPARAM>(list.nodes));
    ::SendMessageW(c, kCurveSetChannel, 0, channel);
    ::SendMessageW(c, kCurveShowHistogram, 0, IsHistogramShown());
}

int CCurvesDlg::GetSelection() { return channelList.m_hWnd ? channelList.GetCurSel() : 0; }

BOOL CCurvesDlg::IsHistogramShown()
{
    return m_hWnd && ::IsDlgButtonChecked(m_hWnd, kCurveHistogramBox) == BST_CHECKED;
}

void CCurvesDlg::SelectItem(int item)
{
    channelList.SetCurSel(item);
    SendMessage(WM_COMMAND, MAKEWPARAM(kCurveChannelList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(channelList.m_hWnd));
}

LRESULT CCurvesDlg::OnCurveChanged(WPARAM, LPARAM)
{
    ReadControl(channel);
    UpdatePreview(FALSE);
    return 0;
}

void CCurvesDlg::Reset()
{
    HWND c = Control();
    if (c)
        for (int code : {kChannelRed, kChannelGreen, kChannelBlue, kChannelComposite})
        {
            ::SendMessageW(c, kCurveReset, 0, 0);
            ReadControl(code);
        }
    UpdatePreview(FALSE);
}

BOOL CCurvesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kCurveChannelList && code == CBN_SELCHANGE)
    {
        const int item = channelList.GetCurSel();
        CString text;
        if (item >= 0)
            channelList.GetLBText(item, text);
        channel = ChannelOfText(text.GetString() ? std::u16string(text.GetString()) : std::u16string());
        outputBar.SetChannel(channel);
        inputBar.SetChannel(channel);
        ShowChannel();
        UpdatePreview(FALSE);
        return TRUE;
    }
    if (code == BN_CLICKED)
        switch (id)
        {
        case kCurveHistogramBox:
            if (HWND c = Control())
                ::SendMessageW(c, kCurveShowHistogram, 0, IsHistogramShown());
            Invalidate();
            return TRUE;
        case kCurveResetButton: Reset(); return TRUE;
        case kWarningToggle: ToggleWarning(); return TRUE;
        default: break;
        }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

BOOL CCurvesDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB)
    {
        const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
        HWND box = ::GetDlgItem(m_hWnd, kCurveHistogramBox), toggle = ::GetDlgItem(m_hWnd, kWarningToggle);
        if (!shift && pMsg->hwnd == box && toggle)
            return ::SetFocus(toggle), TRUE;
        if (shift && pMsg->hwnd == toggle && box)
            return ::SetFocus(box), TRUE;
    }
    return CTabFilterPage::PreTranslateMessage(pMsg);
}

void CCurvesDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    LOGFONTW lf{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    lf.lfEscapement = lf.lfOrientation = 2700;
    CFont turned;
    turned.CreateFontIndirect(&lf);
    CFont* old = dc.SelectObject(&turned);
    const std::u16string text = panelcolors::LoadPanelText(kTextCurvesOutput);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc.m_hDC, text.c_str(), int(text.size()), &extent);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(panelcolors::TextColor());
    dc.TextOut(kCurvesCaptionX, (client.Height() - extent.cx) / 2, text.c_str(), int(text.size()));
    dc.SelectObject(old);
}

void CCurvesDlg::ActivateTool()
{
    SetWarning(ReadExposureWarningState());
    OnSourceImageChanged();
}

void CCurvesDlg::SetHistogramImage(CDIBPtr picture)
{
    if (picture.IsNull())
        return;
    CDIBPtr counted = picture;
    if (counted->GetPixelFormat() != PF_RGB24)
        counted = IP_ConvertDIB(picture, PF_RGB24, nullptr, nullptr, nullptr, 0);
    if (!counted.IsNull())
        histogram.Calculate(counted);
    if (HWND c = Control())
        ::SendMessageW(c, kCurveSetHistogram, 0, reinterpret_cast<LPARAM>(&histogram));
    if (m_hWnd)
        Invalidate();
}

void CCurvesDlg::OnSourceImageChanged()
{
    CDIBPtr preview;
    if (host)
        host->GetWorkingImage(&preview, FALSE);
    SetHistogramImage(preview);
}

BOOL CCurvesDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT&, int, int,
                                     IP_ProgressCallback progress, void* context, const RenderOptions& options)
{
    if (!destination || source.IsNull())
        return FALSE;
    // The tables must cover the input's levels: a 16-bit input takes 65,536 entries.
    const int needed = source->IsHighBitDepth() ? kLargeTable : kSmallTable;
    if (needed != tableSize && Control())
    {
        AllocateTables(needed);
        WriteChannels();
    }
    if (needed != tableSize)
        return FALSE;
    CCurvesParams params;
    params.masterCurve = tables[0].get();
    params.redCurve = tables[1].get();
    params.greenCurve = tables[2].get();
    params.blueCurve = tables[3].get();
    params.showClipping = ShowsExposureWarning(warning, options) ? 1 : 0;
    params.progress = progress;
    params.progressData = context;
    CCurves filter;
    *destination = filter.Run(source, params);
    return !destination->IsNull();
}

void CCurvesDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc))
        return;
    for (int code : kWriteOrder)
    {
        int count = 0;
        doc.GetInt((Id(u"Num", NameOf(code)).append(u"Nodes")).c_str(), &count);
        // A count indexes lists of 256: a longer list is cut, a negative one reads nothing.
        nodes[Slot(code)].count = std::clamp(count, 0, kMaxCurveNodes);
    }
    int show = 0, code = kChannelComposite, selection = 0;
    doc.GetInt(u"ShowHistogram", &show);
    if (m_hWnd)
        ::CheckDlgButton(m_hWnd, kCurveHistogramBox, show == 1 ? BST_CHECKED : BST_UNCHECKED);
    if (doc.GetInt(u"CurrentChannel", &code))
        channel = code >= kChannelRed && code <= kChannelComposite ? code : kChannelComposite;
    outputBar.SetChannel(channel);
    inputBar.SetChannel(channel);
    if (doc.GetInt(u"CurrentSelection", &selection) && channelList.m_hWnd && selection >= 0 && selection < 4)
        channelList.SetCurSel(selection);
    int width = 0, height = 0;
    doc.GetInt(u"CurveControlWidth", &width);
    doc.GetInt(u"CurveControlHeight", &height);
    nodeFrame = SIZE{width, height};
    for (int code2 : kWriteOrder)
    {
        CurveNodes& list = nodes[Slot(code2)];
        for (int i = 0; i < list.count; ++i)
        {
            int x = 0, y = 0;
            doc.GetInt(Id(NameOf(code2), u"NodesX", i).c_str(), &x);
            doc.GetInt(Id(NameOf(code2), u"NodesY", i).c_str(), &y);
            list.nodes[i] = POINT{x, y};
        }
    }
    // Nodes made on a control of another size are scaled to this one.
    const SIZE now = GetControlSize();
    if (now.cx != nodeFrame.cx && now.cx != 0 && nodeFrame.cx != 0)
    {
        for (CurveNodes& list : nodes)
            for (int i = 0; i < list.count; ++i)
                list.nodes[i].x = RoundHalfUp(double(list.nodes[i].x) * now.cx / nodeFrame.cx);
        nodeFrame.cx = now.cx;
    }
    if (now.cy != nodeFrame.cy && now.cy != 0 && nodeFrame.cy != 0)
    {
        for (CurveNodes& list : nodes)
            for (int i = 0; i < list.count; ++i)
                list.nodes[i].y = RoundHalfUp(double(list.nodes[i].y) * now.cy / nodeFrame.cy);
        nodeFrame.cy = now.cy;
    }
    int on = 0;
    if (doc.GetInt(u"Warning", &on))
        SetWarning(on);
    WriteChannels();
    UpdatePreview(FALSE);
}

void CCurvesDlg::GetXMLParameterString(std::u16string& out)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"Curves");
    for (int code : kWriteOrder)
        doc.SetInt((Id(u"Num", NameOf(code)).append(u"Nodes")).c_str(), nodes[Slot(code)].count);
    doc.SetInt(u"CurrentChannel", channel);
    doc.SetInt(u"CurrentSelection", GetSelection());
    doc.SetInt(u"ShowHistogram", IsHistogramShown() ? 1 : 0);
    const SIZE now = GetControlSize();
    doc.SetInt(u"CurveControlWidth", now.cx);
    doc.SetInt(u"CurveControlHeight", now.cy);
    for (int code : kWriteOrder)
    {
        const CurveNodes& list = nodes[Slot(code)];
        for (int i = 0; i < list.count; ++i)
        {
            doc.SetInt(Id(NameOf(code), u"NodesX", i).c_str(), list.nodes[i].x);
            doc.SetInt(Id(NameOf(code), u"NodesY", i).c_str(), list.nodes[i].y);
        }
    }
    doc.SetInt(u"Warning", warning);
    CWideString text;
    doc.GetXML(text, nullptr);
    out = text.GetText() ? text.GetText() : u"";
}

BOOL CCurvesDlg::GetDefaultPresets(IDefaultConfigListSet* list)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"Curves");
    for (int code : kWriteOrder)
        doc.SetInt((Id(u"Num", NameOf(code)).append(u"Nodes")).c_str(), 2);
    doc.SetInt(u"CurrentChannel", kChannelComposite);
    doc.SetInt(u"CurrentSelection", 0);
    doc.SetInt(u"ShowHistogram", 1);
    for (int code : kWriteOrder)
    {
        doc.SetInt(Id(NameOf(code), u"NodesX", 0).c_str(), 30);
        doc.SetInt(Id(NameOf(code), u"NodesY", 0).c_str(), 10);
        doc.SetInt(Id(NameOf(code), u"NodesX", 1).c_str(), 60);
        doc.SetInt(Id(NameOf(code), u"NodesY", 1).c_str(), 80);
    }
    doc.SetInt(u"Warning", 0);
    CWideString text;
    doc.GetXML(text, nullptr);
    const std::u16string xml = text.GetText() ? text.GetText() : u"";
    const std::u16string name = panelcolors::LoadPanelText(kTextCurvesPreset);
    list->AddDefault(name.c_str(), unsigned((xml.size() + 1) * sizeof(WCHAR)), xml.c_str());
    return TRUE;
}

BOOL CCurvesDlg::CanApply(int)
{
    // Nothing to apply while every channel is the straight curve: its two
    // end nodes at the corners of the control's client area (or of the
    // 191 × 197 area of the original layout).
    const SIZE now = GetControlSize();
    const auto straight = [&](const CurveNodes& list, int w, int h) {
        return list.count == 2 && list.nodes[0].x == 0 && list.nodes[0].y == h && list.nodes[1].x == w &&
               list.nodes[1].y == 0;
    };
    bool identity = true, original = true;
    for (const CurveNodes& list : nodes)
    {
        identity = identity && straight(list, now.cx, now.cy);
        original = original && straight(list, 191, 197);
    }
    return identity || original ? FALSE : TRUE;
}
