// The watermark page: loading the watermark, the recent files, the key
// colour and its preview, the hand-over to the tool, the composite and the
// parameters.
#include "Products/Lumio/edit/panels2/WatermarkPage.h"

#include "PageXml.h"

#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/panels/TabFilterSheet.h"
#include "Products/Lumio/edit/tools/WatermarkTool.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"

#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/ImageOpenDialog.h"
#include "Common/imaging/Paste.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Scale.h"
#include "Common/imaging/develop/ParameterDocument.h"
#include "Common/ui/AlphaBitmap.h"
#include "Common/ui/FancySlider.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Window.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr GUID kWatermarkToolGuid{0xB8AE2CE5, 0xC6A4, 0x4C09, {0x99, 0xA3, 0xB8, 0x78, 0xC7, 0x90, 0x0F, 0x4E}};
using panels2::kSliderStyle;
constexpr int kScaleLanczos = 5;
constexpr double kBuiltInShare = 0.2; // of the picture's shorter side
constexpr UINT kHandOverDelayMs = 10;
constexpr int kFileNameLength = 520;
// The order red, green, blue matters: the index serves as the colour channel in SetKeyColourEdits
// and FillParams.
constexpr UINT kColourEdits[3] = {kWatermarkRed, kWatermarkGreen, kWatermarkBlue};

using panels2::IntText;

// What the recent list shows of a path: the part after its last "/".
std::u16string DisplayName(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    // A slash at index 0 or 1 does not count, so "/a.png" is shown whole, while "/pics/a.png" with
    // its last slash at 5 is shown as "a.png".
    return slash != std::u16string::npos && slash >= 2 ? path.substr(slash + 1) : path;
}

} // namespace

BEGIN_MESSAGE_MAP(CWatermarkDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_MESSAGE(kWatermarkPreviewColour, OnPreviewPicked)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CWatermarkDlg::CWatermarkDlg() : CTabFilterPage(kWatermarkTemplate)
{
    // Registered in the constructor because a dialog cannot be created from a template while the
    // window class of one of its controls is unknown.
    RegisterWatermarkPreviewClass(AfxGetInstanceHandle());
}

CWatermarkDlg::~CWatermarkDlg()
{
    // Destroying the window here lets OnDestroy of this class run, which detaches the tool and
    // saves the recent list; from the base destructor it would not be reached.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CWatermarkDlg::CreatePage(CWnd* parent) { return Create(kWatermarkTemplate, parent); }

void CWatermarkDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kWatermarkRecentList, recentList);
    DDX_Control(pDX, kWatermarkBlendList, blendList);
    DDX_Control(pDX, kWatermarkBrowse, browseButton);
    DDX_Control(pDX, kWatermarkReset, resetButton);
    DDX_Control(pDX, kWatermarkCentre, centreButton);
    DDX_Control(pDX, kWatermarkRed, redEdit);
    DDX_Control(pDX, kWatermarkGreen, greenEdit);
    DDX_Control(pDX, kWatermarkBlue, blueEdit);
    DDX_Control(pDX, kWatermarkRedSpin, redSpin);
    DDX_Control(pDX, kWatermarkGreenSpin, greenSpin);
    DDX_Control(pDX, kWatermarkBlueSpin, blueSpin);
}

BOOL CWatermarkDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    host = filterHost;
    info->infoFlags = kWatermarkFlags;
    info->renderFlags = kWatermarkRenderFlags;
    SetTitle(info, kTextWatermarkPage);
    return TRUE;
}

int CWatermarkDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextWatermarkPage, buffer); }

void CWatermarkDlg::GetPresetKeyName(WCHAR* buffer) { LoadName(kTextWatermarkPresets, buffer); }

// Asks the host anew at each call, since the host's current tool can change. The result is null
// without a host, without a tool, or with a tool of another kind.
CWatermarkTool* CWatermarkDlg::GetWatermarkTool() const
{
    return host ? dynamic_cast<CWatermarkTool*>(host->GetTool()) : nullptr;
}

HWND CWatermarkDlg::GetPreviewWindow() const { return m_hWnd ? ::GetDlgItem(m_hWnd, kWatermarkPreview) : nullptr; }

std::u16string CWatermarkDlg::GetDlgText(UINT id)
{
    return m_hWnd ? win::WindowText(::GetDlgItem(m_hWnd, int(id))) : std::u16string();
}

bool CWatermarkDlg::IsChecked(UINT id) const { return m_hWnd && ::IsDlgButtonChecked(m_hWnd, int(id)) == BST_CHECKED; }

void CWatermarkDlg::SetChecked(UINT id, bool on)
{
    if (m_hWnd)
        ::CheckDlgButton(m_hWnd, int(id), on ? BST_CHECKED : BST_UNCHECKED);
}

void CWatermarkDlg::EnableColourEdits(bool on)
{
    for (UINT id : {kWatermarkRed, kWatermarkGreen, kWatermarkBlue, kWatermarkRedSpin, kWatermarkGreenSpin,
                    kWatermarkBlueSpin})
        ::EnableWindow(::GetDlgItem(m_hWnd, int(id)), on ? TRUE : FALSE);
    // The labels are not disabled but repainted: OnCtlColor picks their text colour from the key
    // box while they paint.
    for (UINT id : {kWatermarkRedLabel, kWatermarkGreenLabel, kWatermarkBlueLabel})
        ::InvalidateRect(::GetDlgItem(m_hWnd, int(id)), nullptr, TRUE);
}

// Takes the colour apart with red in the lowest byte. Setting an edit's text raises EN_CHANGE, so
// ClampColourEdit runs for the fields filled here.
void CWatermarkDlg::SetKeyColourEdits(COLORREF colour)
{
    const int values[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    for (int i = 0; i < 3; ++i)
        ::SetDlgItemTextW(m_hWnd, int(kColourEdits[i]), IntText(values[i]).c_str());
}

// ---- opening and closing --------------------------------------------------------------------------

BOOL CWatermarkDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    if (host)
    {
        // The tool is looked up again after creation, so the member stays null if the host did not
        // end up with a watermark tool.
        host->CreateTool(kWatermarkToolGuid, nullptr);
        tool = GetWatermarkTool();
        if (tool)
            tool->Attach(this);
    }
    if (!opacitySlider.m_hWnd)
        opacitySlider.SubclassDlgItem(int(kWatermarkOpacity), this);
    opacitySlider.SetWindowText(panelcolors::LoadPanelText(kTextWatermarkOpacity).c_str());
    InitFancySlider(opacitySlider, 1, 100, 100, kSliderStyle);
    blendList.ResetContent();
    for (int i = 0; i < kWatermarkBlendCount; ++i)
        blendList.AddString(panelcolors::LoadPanelText(kTextWatermarkFirstBlend + UINT(i)).c_str());
    // The stored list is read before the built-in name is added, so a list that already holds that
    // name gets it selected and not entered twice.
    LoadRecentFiles();
    fileName = kBuiltInWatermark;
    AddRecentFile();
    blendList.SetCurSel(0);
    // The preview control's place is measured before the first picture is shown. LoadWatermark
    // fits pictures to this box, and ShowPreview passes it to the control.
    if (HWND box = GetPreviewWindow())
    {
        ::GetWindowRect(box, &previewBox);
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&previewBox.left));
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&previewBox.right));
    }
    for (CVorSpinButtonCtrl* spin : {&redSpin, &greenSpin, &blueSpin})
        spin->SetRange32(0, 255);
    for (int i = 0; i < 3; ++i)
        ::SetDlgItemTextW(m_hWnd, int(kColourEdits[i]), u"0");
    EnableColourEdits(false);
    UpdatePreview(FALSE);
    // Gives the watermark a usable size even if the loading below fails before it sets one.
    rect = RECT{0, 0, kBuiltInWatermarkSize, kBuiltInWatermarkSize};
    LoadWatermark(false);
    // LoadWatermark may have started the delayed hand-over. The first one is done directly, so the
    // timer is stopped to avoid a second with the same values.
    KillTimer(kTimerHandOver);
    HandOver();
    InitPanelButton(browseButton, 0, 0);
    InitPanelButton(centreButton, 0, 0);
    InitPanelButton(resetButton, 0, 0);
    ApplySchemeColors();
    return TRUE;
}

void CWatermarkDlg::OnDestroy()
{
    // The tool lets go of the page before the host destroys it, so it is not left pointing at a
    // page that is closing.
    if (tool)
        tool->Detach(this);
    // Cleared before DestroyTool, so a change arriving during the clean-up finds no tool in
    // RequestHandOver and starts no timer.
    tool = nullptr;
    if (host)
        host->DestroyTool();
    SaveRecentFiles();
    CTabFilterPage::OnDestroy();
}

void CWatermarkDlg::ApplySchemeColors()
{
    for (CVorButtonST* b : {&browseButton, &centreButton, &resetButton})
        if (b->m_hWnd)
            ApplyPanelButtonColors(*b);
    COLORREF colours[kComboColorCount];
    panelcolors::ComboColors(colours);
    for (CFlatComboBox* combo : {&recentList, &blendList})
        if (combo->m_hWnd)
            combo->SetColors(colours);
}

void CWatermarkDlg::OnSysColorChange() { ApplySchemeColors(); }

HBRUSH CWatermarkDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The base class chooses brush and colours first; after it, only the text colour of the three
    // key labels is replaced, and its brush is still the one returned.
    HBRUSH brush = CTabFilterPage::OnCtlColor(pDC, pWnd, nCtlColor);
    if (pWnd && !IsChecked(kWatermarkUseKey))
    {
        const int id = ::GetDlgCtrlID(pWnd->m_hWnd);
        if (id == int(kWatermarkRedLabel) || id == int(kWatermarkGreenLabel) || id == int(kWatermarkBlueLabel))
            pDC->SetTextColor(::GetSysColor(COLOR_GRAYTEXT));
    }
    return brush;
}

// ---- the hand-over ----------------------------------------------------------------------------------

void CWatermarkDlg::RequestHandOver()
{
    // Set even without a tool or during a hand-over, because a running render watches this flag in
    // RenderProgress and stops on it.
    dirty = true;
    // Setting a timer that is already waiting restarts it, so several changes less than 10 ms
    // apart end in one hand-over. During a hand-over no timer is started.
    if (tool && !busy && m_hWnd)
        SetTimer(kTimerHandOver, kHandOverDelayMs, nullptr);
}

void CWatermarkDlg::OnTimer(UINT_PTR id)
{
    if (id != kTimerHandOver)
        return CTabFilterPage::OnTimer(id);
    // A window timer repeats until it is killed; one request is to give one hand-over.
    KillTimer(id);
    HandOver();
}

// Passes a snapshot of the page to the tool. Without a tool or a picture it does nothing and
// leaves dirty as it was.
void CWatermarkDlg::HandOver()
{
    tool = GetWatermarkTool();
    if (!tool || picture.IsNull())
        return;
    auto* record = new CWatermarkParams(FillParams());
    // Cleared before the call and not after it: a change that arrives while SetParameters runs
    // sets the flag again, and clearing it afterwards would lose that sign.
    dirty = false;
    // RenderProgress dispatches messages while the tool works. This flag keeps RequestHandOver
    // from starting a timer there, which could begin a second hand-over inside this one.
    busy = true;
    tool->SetParameters(record); // the tool owns the record
    busy = false;
}

// FillParams hands this out as the progress callback, with the page as its data. It gives 1 to go
// on and 0 once the page has changed, since the picture being made would then be out of date.
int CWatermarkDlg::RenderProgress(void* data, int done, int total)
{
    auto* page = static_cast<CWatermarkDlg*>(data);
    if (page->dirty)
        return 0;
    if (page->host && page->host->GetHost())
        page->host->GetHost()->ReportProgress(done, total);
    MSG msg;
    // Messages are dispatched here so the page still reacts during a long render. A slider moved
    // now reaches RequestHandOver, which sets dirty, and the test after the loop reports it in
    // this same call.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return page->dirty ? 0 : 1;
}

// One snapshot of the controls and the page's pictures, shared by the hand-over, the composite and
// the parameter string, so the three work from the same values.
CWatermarkParams CWatermarkDlg::FillParams()
{
    CWatermarkParams p;
    p.opacity = opacitySlider.GetPos();
    // No selection, -1, counts as the first blend mode.
    p.blendMode = std::max(0, blendList.m_hWnd ? blendList.GetCurSel() : 0);
    p.applyKeyColour = IsChecked(kWatermarkUseKey) ? 1 : 0;
    p.picture = picture;
    p.alpha = alpha;
    int rgb[3] = {};
    for (int i = 0; i < 3; ++i)
        rgb[i] = int(::GetDlgItemInt(m_hWnd, int(kColourEdits[i]), nullptr, TRUE)) & 0xFF;
    // Packs the channels with red lowest, as in a COLORREF: red 255, green 128, blue 0 gives 255 +
    // 128 * 256 = 33023. The mask above holds each value to one byte, so one channel cannot spill
    // into the next.
    p.keyColour = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
    p.progress = &RenderProgress;
    p.progressData = this;
    p.rect = rect;
    p.fileName = fileName;
    // The box can stay ticked while LoadWatermark has disabled it for a picture without alpha, so
    // the tick counts only if the box is enabled too.
    p.applyAlpha = IsChecked(kWatermarkUseAlpha) && ::IsWindowEnabled(::GetDlgItem(m_hWnd, kWatermarkUseAlpha)) ? 1 : 0;
    p.keepAspect = IsChecked(kWatermarkKeepAspect) ? 1 : 0;
    // Height over width: a picture of 400 by 300 gives 0.75. Without a picture, or with a width of
    // 0, it is 1.0, which also avoids a division by zero.
    p.aspectRatio = picture.IsNull() || picture->GetWidth() == 0
                        ? 1.0
                        : double(picture->GetHeight()) / double(picture->GetWidth());
    return p;
}

void CWatermarkDlg::OnNotify(int code, void* data)
{
    if (code != kWatermarkPlaced || !data)
        return;
    // The tool's rectangle is copied, so the composite and the parameter string use the place
    // where the watermark was put.
    rect = *static_cast<const RECT*>(data);
    RequestHandOver();
}

void CWatermarkDlg::OnUndoRedo()
{
    if (CWatermarkTool* t = GetWatermarkTool())
        t->SetView(nullptr);
    CenterWatermark();
    // CenterWatermark returns without a request when there is no working image, so one is made
    // here as well; a second request just restarts the timer.
    RequestHandOver();
}

// ---- loading ----------------------------------------------------------------------------------------

bool CWatermarkDlg::LoadBuiltIn(bool keepOptions)
{
    HBITMAP icon = LoadIconResourceBitmap(win::GetDefaultResourceModule(), kIconBuiltInWatermark,
                                          kBuiltInWatermarkSize, kBuiltInWatermarkSize, /*premultiply=*/false);
    if (!icon)
        return false;
    CDIBPair pair;
    const bool split = CreateDIB24FromBitmap(pair, icon, 0, 0, 0, 0) != 0;
    // Deleted before the result is tested, so that the bitmap is released whether the split worked
    // or not.
    DeleteObject(icon);
    if (!split)
        return false;
    picture = pair.GetFirst();
    alpha = pair.GetSecond();
    rect = RECT{0, 0, kBuiltInWatermarkSize, kBuiltInWatermarkSize};
    CDIBPtr shown;
    if (host)
        host->GetWorkingImage(&shown, FALSE);
    if (!shown.IsNull())
    {
        // The built-in watermark takes a fifth of the picture's shorter side if that is more than
        // its own size. On 4000 by 3000 pixels that is 3000 * 0.2 = 600, a square of 600; on a
        // small picture the icon's own size stays.
        const int s = std::min(shown->GetWidth(), shown->GetHeight());
        if (s * kBuiltInShare > kBuiltInWatermarkSize)
            rect = RECT{0, 0, int(s * kBuiltInShare), int(s * kBuiltInShare)};
    }
    CenterWatermark();
    // OnKeepAspectToggled passes true, so the user's alpha and key choices outlast the reload.
    // With false the built-in picture starts with its alpha on and the key colour off.
    if (!keepOptions)
    {
        SetChecked(kWatermarkUseAlpha, true);
        SetChecked(kWatermarkUseKey, false);
        EnableColourEdits(false);
    }
    // The preview: the icon itself.
    preview = picture;
    return true;
}

bool CWatermarkDlg::LoadWatermark(bool keepOptions)
{
    const HCURSOR before = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    // Puts the old cursor back on each way out of the function, including an exception, so no
    // return path has to remember it.
    const struct Restore
    {
        HCURSOR cursor;
        ~Restore() { ::SetCursor(cursor); }
    } restore{before};
    // The old pictures go first, so a load that fails does not leave the previous watermark
    // standing under the new file name.
    picture = CDIBPtr();
    alpha = CDIBPtr();
    preview = CDIBPtr();
    bool loaded = false;
    if (fileName != kBuiltInWatermark)
    {
        Image image(fileName.c_str(), nullptr);
        // If not even the image info can be read, the picture stays null and the caller gets false
        // with no message. A file whose info is readable but whose pixels are not is dealt with
        // below, by a message and the built-in picture.
        if (image.ReadInfo())
        {
            ImageLoadOptions options;
            options.bitsPerPixel = 32; // the alpha channel kept
            options.decoderFlag4 = true;
            // A decoder that throws is treated like one that reports failure, so both end in the
            // same fallback.
            bool decoded = false;
            try
            {
                decoded = image.Load(options);
            }
            catch (...)
            {
                decoded = false;
            }
            CDIBPtr page = decoded ? image.GetPageDIB(-1) : CDIBPtr();
            if (!page.IsNull())
            {
                // The watermark is kept as RGB24 with a separate alpha. A page with alpha is split
                // in two, another format is converted, and an RGB24 page is copied. In the last
                // two cases alpha stays null, which disables the alpha box further down.
                if (page->GetPixelFormat() == PF_RGBA32)
                    IP_SplitAlphaDIB(page, &picture, &alpha);
                else if (page->GetPixelFormat() != PF_RGB24)
                    picture = IP_ConvertDIB(page, PF_RGB24, nullptr, nullptr, nullptr, 0);
                else
                {
                    // The page's picture is duplicated while the image is still loaded; Unload
                    // follows just below.
                    CDIBFactoryLock factory;
                    picture = factory->DuplicateDIB(page);
                }
            }
            image.Unload(true);
            if (!picture.IsNull())
            {
                // The rectangle takes the file's own size in pixels; CenterWatermark then moves it
                // without changing that size.
                rect.right = rect.left + picture->GetWidth();
                rect.bottom = rect.top + picture->GetHeight();
                CenterWatermark();
                // The preview: the longer side fitted into the box, never enlarged.
                const int box = std::min(previewBox.right - previewBox.left, previewBox.bottom - previewBox.top);
                // A picture of 1200 by 600 in a box of 100 is scaled to 100 by 600 * 100 / 1200 =
                // 50. For 3000 by 10 the height would come out as 0, so a side is held to at least
                // 1 pixel.
                const int longer = std::max(picture->GetWidth(), picture->GetHeight());
                if (longer > box && box > 0)
                    preview = IP_ScaleDIBCopy(picture, std::max(1, picture->GetWidth() * box / longer),
                                              std::max(1, picture->GetHeight() * box / longer), kScaleLanczos, nullptr,
                                              nullptr);
                else
                    preview = picture;
                loaded = true;
            }
            else
            {
                ::MessageBoxW(m_hWnd, panelcolors::LoadPanelText(kTextWatermarkUnreadable).c_str(),
                                 panelcolors::LoadPanelText(kTextWatermarkPage).c_str(), MB_OK);
                // The changed name also tells OnRecentChosen that the fallback has been made and
                // the message shown.
                fileName = kBuiltInWatermark;
                recentList.SetCurSel(0);
                loaded = LoadBuiltIn(keepOptions);
            }
        }
    }
    else
        loaded = LoadBuiltIn(keepOptions);
    ::EnableWindow(::GetDlgItem(m_hWnd, kWatermarkUseAlpha), alpha.IsNull() ? FALSE : TRUE);
    ShowPreview();
    // Without a picture there is nothing to hand over, so no request is made.
    if (picture.IsNull())
        return false;
    RequestHandOver();
    return loaded;
}

// The control is given raw pointers to the header and bits of preview. That member has to stay
// alive as long as it is shown, and this method has to be called after a change to it.
void CWatermarkDlg::ShowPreview()
{
    HWND control = GetPreviewWindow();
    if (!control)
        return;
    ::ShowWindow(control, SW_HIDE);
    // The control paints from the page's own preview picture, so it lets go
    // of one that is gone.
    if (picture.IsNull() || preview.IsNull())
    {
        ::SendMessageW(control, kWatermarkPreviewSetImage, 0, 0);
        return;
    }
    ::SendMessageW(control, kWatermarkPreviewSetImage, WPARAM(preview->GetInfoHeader()), LPARAM(preview->GetBits()));
    ::SendMessageW(control, kWatermarkPreviewPlace, 0, LPARAM(&previewBox));
    ::ShowWindow(control, SW_SHOW);
}

void CWatermarkDlg::CenterWatermark()
{
    CDIBPtr shown;
    if (host)
        host->GetWorkingImage(&shown, FALSE);
    // With no working image there is nothing to centre in; the rectangle keeps its place and no
    // hand-over is requested.
    if (shown.IsNull())
        return;
    // The size is taken before the corner moves, and right and bottom are rebuilt from it, so
    // centring does not change the size.
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // A watermark 301 wide on a picture 1000 wide starts at 349.5 + 0.5 = 350. One wider than the
    // picture gets a negative left and hangs over on both sides.
    rect.left = int((shown->GetWidth() - w) * 0.5 + 0.5);
    rect.top = int((shown->GetHeight() - h) * 0.5 + 0.5);
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
    RequestHandOver();
}

// ---- recent files -------------------------------------------------------------------------------------

void CWatermarkDlg::LoadRecentFiles()
{
    // The list control and recentFiles are filled together, entry by entry, because an index in
    // one is used as an index in the other.
    recentList.ResetContent();
    recentFiles.clear();
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kWatermarkKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, kWatermarksValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY &&
        size >= sizeof(WCHAR))
    {
        std::vector<WCHAR> data(size / sizeof(WCHAR) + 1, 0);
        if (RegQueryValueExW(key, kWatermarksValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
            ERROR_SUCCESS)
            for (const WCHAR* p = data.data(); *p && int(recentFiles.size()) < kWatermarkRecentCount;
                 p += std::char_traits<char16_t>::length(p) + 1)
            {
                recentFiles.push_back(p);
                recentList.AddString(DisplayName(p).c_str());
            }
    }
    RegCloseKey(key);
}

// Writes the layout that LoadRecentFiles walks through: the paths one after another, each with its
// closing zero, then one more zero as the end mark. The paths "a" and "bc" give a, 0, b, c, 0, 0:
// six characters, 12 bytes.
void CWatermarkDlg::SaveRecentFiles()
{
    std::u16string data;
    // An empty path is left out, since an empty string ends the list on reading and would hide the
    // entries behind it.
    for (const std::u16string& path : recentFiles)
        if (!path.empty())
            data += path + u'\0';
    data += u'\0';
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kWatermarkKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key, kWatermarksValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(data.data()),
                   DWORD(data.size() * sizeof(WCHAR)));
    RegCloseKey(key);
}

// Makes fileName the selected entry and appends it if it is new. Selecting from code sends no
// CBN_SELCHANGE, so this does not set off OnRecentChosen.
void CWatermarkDlg::AddRecentFile()
{
    if (fileName.empty())
        return;
    // The entry is the full path: two files of one name in two folders are two entries.
    auto found = std::find(recentFiles.begin(), recentFiles.end(), fileName);
    if (found == recentFiles.end())
    {
        if (int(recentFiles.size()) >= kWatermarkRecentCount)
        {
            // The oldest entry is at the front. If that is the built-in watermark it is kept, and
            // the next oldest is removed from both lists.
            const int oldest = recentFiles.front() == kBuiltInWatermark ? 1 : 0;
            recentFiles.erase(recentFiles.begin() + oldest);
            recentList.DeleteString(oldest);
        }
        recentFiles.push_back(fileName);
        recentList.AddString(DisplayName(fileName).c_str());
        recentList.SetCurSel(int(recentFiles.size()) - 1);
        return;
    }
    recentList.SetCurSel(int(found - recentFiles.begin()));
}

// The name is switched before the reload, so LoadWatermark takes the built-in branch, which reads
// an icon resource and not the file that failed.
void CWatermarkDlg::UseBuiltInAfterFailure()
{
    ::MessageBoxW(m_hWnd, panelcolors::LoadPanelText(kTextWatermarkUnreadable).c_str(),
                     panelcolors::LoadPanelText(kTextWatermarkPage).c_str(), MB_OK);
    fileName = kBuiltInWatermark;
    recentList.SetCurSel(0);
    LoadWatermark(false);
}

void CWatermarkDlg::OnRecentChosen()
{
    const int index = recentList.GetCurSel();
    // Covers an empty selection, which is -1, and an index beyond the stored paths.
    if (index < 0 || index >= int(recentFiles.size()) || recentFiles[size_t(index)].empty())
        return;
    fileName = recentFiles[size_t(index)];
    if (LoadWatermark(false))
        return;
    // LoadWatermark changes fileName when it falls back to the built-in picture by itself. A name
    // that is still the entry's means the file was turned down without a message, so the fallback
    // is made here.
    if (fileName == recentFiles[size_t(index)])
    {
        // Unreadable: the entry goes, the built-in picture comes.
        recentFiles.erase(recentFiles.begin() + index);
        recentList.DeleteString(index);
        UseBuiltInAfterFailure();
    }
}

// Loads the readable files one after another, so the last of them remains as the watermark while
// the earlier ones are entered in the recent list. An unreadable file is skipped; an empty path
// ends the loop.
void CWatermarkDlg::OpenFiles(const std::vector<std::u16string>& paths)
{
    for (const std::u16string& path : paths)
    {
        if (path.empty())
            break;
        Image image(path.c_str(), nullptr);
        if (!image.ReadInfo() || image.GetWidth(0) <= 0)
            continue;
        fileName = path;
        AddRecentFile();
        // A newly opened file starts with full opacity, the first blend mode and no key colour,
        // whatever was set for the one before.
        opacitySlider.SetPos(100);
        blendList.SetCurSel(0);
        for (int i = 0; i < 3; ++i)
            ::SetDlgItemTextW(m_hWnd, int(kColourEdits[i]), u"0");
        SetChecked(kWatermarkUseKey, false);
        EnableColourEdits(false);
        LoadWatermark(false);
    }
}

// ---- key colour, alpha, proportions, reset ------------------------------------------------------------

void CWatermarkDlg::OnKeyPicked(COLORREF colour, bool fromPage)
{
    // A colour that does not come with fromPage set also turns keying on and alpha off, since the
    // page treats the two as alternatives. With fromPage only the colour fields are filled.
    if (!fromPage)
    {
        SetChecked(kWatermarkUseAlpha, false);
        SetChecked(kWatermarkUseKey, true);
        EnableColourEdits(true);
    }
    SetKeyColourEdits(colour);
    RequestHandOver();
}

LRESULT CWatermarkDlg::OnPreviewPicked(WPARAM wParam, LPARAM lParam)
{
    OnKeyPicked(COLORREF(lParam), wParam == 1);
    return 0;
}

void CWatermarkDlg::OnKeyToggled()
{
    EnableColourEdits(IsChecked(kWatermarkUseKey));
    // The alpha box is cleared whichever way the key box went, so unticking the key leaves both
    // off.
    SetChecked(kWatermarkUseAlpha, false);
    RequestHandOver();
}

void CWatermarkDlg::OnAlphaToggled()
{
    SetChecked(kWatermarkUseKey, false);
    EnableColourEdits(false);
    RequestHandOver();
}

void CWatermarkDlg::OnKeepAspectToggled()
{
    // Ticking the box reloads the picture, because loading sets the rectangle back to the
    // picture's own proportions after a free stretch. Unticking keeps the rectangle and just
    // informs the tool.
    if (IsChecked(kWatermarkKeepAspect))
        LoadWatermark(true);
    RequestHandOver();
}

// Runs on each change of a colour field and holds it to 0 to 255. Writing the corrected text
// raises EN_CHANGE again, so the method is entered a second time: "300" is stored and replaced by
// "255", then the inner call stores "255" and finds nothing to correct.
void CWatermarkDlg::ClampColourEdit(UINT id)
{
    const int index = id == kWatermarkRed ? 0 : id == kWatermarkGreen ? 1 : 2;
    const std::u16string text = GetDlgText(id);
    // An empty field is let be while the user types; leaving it puts in 0. A text equal to the
    // stored one has been dealt with already.
    if (text.empty() || text == storedColourText[index])
        return;
    storedColourText[index] = text;
    const int value = int(::GetDlgItemInt(m_hWnd, int(id), nullptr, TRUE));
    if (value < 0)
        ::SetDlgItemTextW(m_hWnd, int(id), u"0");
    else if (value > 255)
        ::SetDlgItemTextW(m_hWnd, int(id), u"255");
    RequestHandOver();
}

void CWatermarkDlg::Reset()
{
    opacitySlider.SetPos(100);
    blendList.SetCurSel(0);
    for (int i = 0; i < 3; ++i)
        ::SetDlgItemTextW(m_hWnd, int(kColourEdits[i]), u"0");
    SetChecked(kWatermarkUseKey, false);
    EnableColourEdits(false);
    // The same file is loaded again, which also brings the rectangle back to its loading size and
    // the centre.
    LoadWatermark(false);
    RequestHandOver();
}

BOOL CWatermarkDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED)
        switch (id)
        {
        case kWatermarkUseKey: OnKeyToggled(); return TRUE;
        case kWatermarkUseAlpha: OnAlphaToggled(); return TRUE;
        case kWatermarkCentre: CenterWatermark(); return TRUE;
        case kWatermarkKeepAspect: OnKeepAspectToggled(); return TRUE;
        case kWatermarkReset: Reset(); return TRUE;
        case kWatermarkBrowse:
        {
            // Disabled until the dialog is closed and the chosen files are loaded, so the button
            // cannot start a second round in between.
            browseButton.EnableWindow(FALSE);
            CImageOpenDialog dialog;
            dialog.owner = m_hWnd;
            dialog.previewOn = true;
            wcsncpy_s(dialog.title, CImageOpenDialog::kTitleLength + 1,
                      panelcolors::LoadPanelText(kTextWatermarkPage).c_str(), _TRUNCATE);
            if (dialog.DoModal())
                OpenFiles(dialog.chosen);
            browseButton.EnableWindow(TRUE);
            return TRUE;
        }
        default: break;
        }
    if (code == CBN_SELCHANGE && id == kWatermarkBlendList)
        return RequestHandOver(), TRUE;
    if (code == CBN_SELCHANGE && id == kWatermarkRecentList)
        return OnRecentChosen(), TRUE;
    if (code == CBN_EDITCHANGE && id == kWatermarkRecentList)
    {
        AddRecentFile(); // the current file's entry selected again
        return TRUE;
    }
    if ((id == kWatermarkRed || id == kWatermarkGreen || id == kWatermarkBlue) && code == EN_KILLFOCUS)
    {
        if (GetDlgText(id).empty())
            ::SetDlgItemTextW(m_hWnd, int(id), u"0");
        return TRUE;
    }
    if ((id == kWatermarkRed || id == kWatermarkGreen || id == kWatermarkBlue) && code == EN_CHANGE)
        return ClampColourEdit(id), TRUE;
    return CTabFilterPage::OnCommand(wParam, lParam);
}

// Asks for a hand-over to the tool, where the other two pages ask for a preview.
LRESULT CWatermarkDlg::OnSliderChanged(WPARAM, LPARAM)
{
    RequestHandOver();
    return 0;
}

// ---- the composite ----------------------------------------------------------------------------------

BOOL CWatermarkDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT&, int, int,
                                        IP_ProgressCallback, void*, const RenderOptions&)
{
    if (!destination || source.IsNull())
        return FALSE;
    *destination = CDIBPtr();
    // Scale and region are unnamed parameters here: the watermark is placed by the page's
    // rectangle as it stands, in the source's pixels.
    const CWatermarkParams params = FillParams();
    CWatermarkImage overlay;
    if (!overlay.SetImage(&params, /*draft=*/FALSE))
        return FALSE;
    CDIBPtr image = overlay.GetImage(), mask = overlay.GetMask();
    if (image.IsNull() || mask.IsNull())
        return FALSE;
    CDIBFactoryLock factory;
    // The paste writes into its target, so it works on a duplicate and the source stays as it was.
    CDIBPtr out = factory->DuplicateDIB(source);
    if (out.IsNull())
        return FALSE;
    // A picture with 16 bits per channel gets the overlay and its mask in the same depth before
    // the paste.
    if (out->GetPixelFormat() == PF_RGB48)
    {
        image = IP_ConvertDIB(image, PF_RGB48, nullptr, nullptr, nullptr, 0);
        mask = IP_ConvertDIB(mask, PF_GREY16, nullptr, nullptr, nullptr, 0);
        if (image.IsNull() || mask.IsNull())
            return FALSE;
    }
    IP_PasteParams paste;
    paste.x = params.rect.left;
    paste.y = params.rect.top;
    paste.mode = params.blendMode;
    paste.opacity = params.opacity;
    // The destination is filled only after the paste has worked; until then it stays empty, as set
    // above.
    if (!IP_PasteDIB(out, CDIBPtr(), image, mask, paste))
        return FALSE;
    *destination = out;
    return TRUE;
}

// ---- parameters -----------------------------------------------------------------------------------

void CWatermarkDlg::GetXMLParameterString(std::u16string& out)
{
    // The tool's own rectangle may be newer than the page's copy. It is fetched before FillParams,
    // which copies rect into the parameters.
    if (CWatermarkTool* t = GetWatermarkTool())
        rect = t->GetLayerRect();
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"WaterMark");
    const CWatermarkParams p = FillParams();
    doc.SetInt(u"BlendMode", p.blendMode);
    doc.SetInt(u"Opacity", p.opacity);
    doc.SetString(u"Filename", fileName.c_str());
    doc.SetInt(u"ApplyTransColor", p.applyKeyColour);
    doc.SetInt(u"ApplyAlphaChannel", p.applyAlpha);
    doc.SetInt(u"TransColor", p.keyColour);
    WCHAR text[96] = {};
    // Left, top, right, bottom, in the pattern SetParameters scans. Four numbers of at most 11
    // characters and three commas make 47, so the buffer is large enough.
    swprintf_s(text, 96, u"%d,%d,%d,%d", int(rect.left), int(rect.top), int(rect.right), int(rect.bottom));
    doc.SetString(u"Rect", text);
    doc.SetInt(u"MaintainAspectRatio", p.keepAspect);
    out = panels2::XmlOf(doc);
}

void CWatermarkDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc) || !m_hWnd)
        return;
    // Starting values for the reads below: full opacity, first blend mode, black key and the
    // options off.
    int opacity = 100, blend = 0, key = 0, applyKey = 0, applyAlpha = 0, keepAspect = 0;
    doc.GetInt(u"Opacity", &opacity);
    doc.GetInt(u"BlendMode", &blend);
    doc.GetInt(u"TransColor", &key);
    doc.GetInt(u"ApplyTransColor", &applyKey);
    doc.GetInt(u"ApplyAlphaChannel", &applyAlpha);
    doc.GetInt(u"MaintainAspectRatio", &keepAspect);
    WCHAR name[kFileNameLength + 1] = {};
    doc.GetString(u"Filename", name, kFileNameLength + 1);
    SetChecked(kWatermarkUseAlpha, applyAlpha != 0);
    SetChecked(kWatermarkUseKey, applyKey != 0);
    EnableColourEdits(applyKey != 0);
    SetChecked(kWatermarkKeepAspect, keepAspect != 0);
    blendList.SetCurSel(blend);
    opacitySlider.SetPos(opacity);
    // Takes the stored number apart in the order FillParams packed it: 33023 gives red 255, green
    // 128, blue 0.
    SetKeyColourEdits(RGB(key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF));
    // Set before AddRecentFile, which finds or appends this name in the list just read again from
    // the registry.
    fileName = name;
    LoadRecentFiles();
    AddRecentFile();
    // A file that is gone leaves the page without a watermark, quietly.
    if (fileName != kBuiltInWatermark && !fileName.empty() &&
        GetFileAttributesW(fileName.c_str()) == INVALID_FILE_ATTRIBUTES)
    {
        picture = alpha = preview = CDIBPtr();
        ShowPreview();
    }
    else
        LoadWatermark(false);
    // Comes after the loading, which would replace a saved rectangle with the picture's size at
    // the centre. Without a readable Rect the watermark gets the built-in size in the top left
    // corner.
    rect = RECT{0, 0, kBuiltInWatermarkSize, kBuiltInWatermarkSize};
    WCHAR r[96] = {};
    int l = 0, t = 0, rr = 0, b = 0;
    // All four numbers must be there: "10,20" gives 2 and leaves the rectangle set above.
    if (doc.GetString(u"Rect", r, 96) && swscanf_s(r, u"%d,%d,%d,%d", &l, &t, &rr, &b) == 4)
        rect = RECT{l, t, rr, b};
    RequestHandOver();
}
