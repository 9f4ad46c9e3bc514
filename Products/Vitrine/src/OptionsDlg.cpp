// A frame's options dialog.

#include "Products/Vitrine/OptionsDlg.h"

#include "Products/Vitrine/FrameWnd.h"
#include "Products/Vitrine/HideWnd.h"
#include "Products/Vitrine/PanoplyApp.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/MessageBox.h"

#include <algorithm>

namespace vitrine
{
namespace
{
constexpr int kSecondsPerMinute = 60;
constexpr int kMinuteOffset = 59; // position p above 60 is p - 59 minutes
constexpr int kDurationTicks = 5;
constexpr int kOpacityTicks = 10;
constexpr int kSequenceEntries = 2;
constexpr int kTransitionEntries = 3;
constexpr int kSizeEntries = 3;

// Each control's pop-up help topic, ending with a 0, 0 pair.
const DWORD kContextHelp[] = {IDC_OPTIONS_FOLDER,      11982, IDC_OPTIONS_BROWSE,         11981,
                              IDC_OPTIONS_INCLUDE_SUB, 11983, IDC_OPTIONS_DURATION,       11984,
                              IDC_OPTIONS_SEQUENCE,    11985, IDC_OPTIONS_TRANSITION,     11986,
                              IDC_OPTIONS_SLIDE_TO_ALL, 11987, IDC_OPTIONS_OPACITY,       11988,
                              IDC_OPTIONS_SIZE,        11989, IDC_OPTIONS_STYLE,          11995,
                              IDC_OPTIONS_ON_TOP,      11994, IDC_OPTIONS_LOOK_TO_ALL,    11987,
                              IDC_OPTIONS_STARTUP,     11992, IDC_OPTIONS_SAVE_DEFAULT,   11993,
                              0,                       0};
} // namespace

std::u16string OptionsHelpFile()
{
    return win32::Utf8ToUtf16(win32::ProgramDir()) + u"/" + kOptionsHelpFile;
}

int SliderPosToSeconds(int position)
{
    return position <= kSecondsPositions ? position : position * kSecondsPerMinute - kMinuteOffset * kSecondsPerMinute;
}

int SecondsToSliderPos(int seconds)
{
    return seconds <= kSecondsPositions ? seconds : (seconds - kSecondsPositions) / kSecondsPerMinute + kSecondsPositions;
}

BEGIN_MESSAGE_MAP(COptionsDlg, CDialog)
ON_BN_CLICKED(IDC_OPTIONS_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_OPTIONS_SAVE_DEFAULT, OnSaveAsDefault)
ON_BN_CLICKED(IDC_OPTIONS_HELP, OnHelpButton)
ON_MESSAGE(WM_HELP, OnHelpMessage)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

COptionsDlg::COptionsDlg(CTFrameWnd& f, CHideWnd& c, CPanoplyApp& a)
    : CDialog(IDD_VITRINE_OPTIONS, nullptr), frame(f), controller(c), app(a)
{
}

COptionsDlg::~COptionsDlg()
{
    Restore();
}

void COptionsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OPTIONS_DURATION, duration);
    DDX_Control(pDX, IDC_OPTIONS_SEQUENCE, sequenceList);
    DDX_Control(pDX, IDC_OPTIONS_TRANSITION, transitionList);
    DDX_Control(pDX, IDC_OPTIONS_OPACITY, opacity);
    DDX_Control(pDX, IDC_OPTIONS_SIZE, sizeList);
    DDX_Control(pDX, IDC_OPTIONS_STYLE, styleList);
}

BOOL COptionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const HWND frameWindow = frame.GetSafeHwnd();
    restored = false;
    ::EnableWindow(frameWindow, FALSE);
    const BOOL several = controller.GetFrameCount() > 1;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_OPTIONS_SLIDE_TO_ALL), several);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_OPTIONS_LOOK_TO_ALL), several);
    wasPaused = frame.IsPaused();
    frame.SetPaused(/*pause=*/true, /*redraw=*/false);

    duration.SetTicFreq(kDurationTicks);
    duration.SetRange(kDurationFirstPosition, kDurationLastPosition, TRUE);
    const int position = SecondsToSliderPos(frame.GetSlideSeconds());
    duration.SetPos(position);
    ShowDuration(position);

    opacity.SetTicFreq(kOpacityTicks);
    opacity.SetRange(kOpacityLeast, kOpacityMost, TRUE);
    opacity.SetPos(frame.GetOpacity());
    const std::u16string percent = win32::Utf8ToUtf16(std::to_string(opacity.GetPos())) + u"%";
    SetDlgItemText(IDC_OPTIONS_OPACITY_TEXT, percent.c_str());

    for (int i = 0; i < kSequenceEntries; ++i)
        sequenceList.AddString(app.LoadText(IDS_SEQUENCE_FIRST + i).c_str());
    for (int i = 0; i < kTransitionEntries; ++i)
        transitionList.AddString(app.LoadText(IDS_TRANSITION_FIRST + i).c_str());
    for (int i = 0; i < kSizeEntries; ++i)
        sizeList.AddString(app.LoadText(IDS_SIZE_FIRST + i).c_str());
    sequenceList.SetCurSel(frame.GetSequence());
    transitionList.SetCurSel(frame.GetTransition());
    sizeList.SetCurSel(frame.GetSizeClass());

    SetDlgItemText(IDC_OPTIONS_FOLDER, frame.GetFolder().c_str());
    CheckDlgButton(IDC_OPTIONS_INCLUDE_SUB, frame.IncludesSubFolders() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_OPTIONS_SKIP_HIDDEN, frame.SkipsHidden() ? BST_CHECKED : BST_UNCHECKED);
    if (frame.IsTopmost())
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    CheckDlgButton(IDC_OPTIONS_ON_TOP, frame.IsTopmost() ? BST_CHECKED : BST_UNCHECKED);
    const UINT startup = app.GetProfileInt(frame.GetName().c_str(), u"SystemLoad", app.Settings().startup);
    CheckDlgButton(IDC_OPTIONS_STARTUP, startup ? BST_CHECKED : BST_UNCHECKED);

    // Out of the dialog's way, so that the opacity shows while it changes.
    ::GetWindowRect(frameWindow, &frameRect);
    moved = false;
    RECT dialog{};
    ::GetWindowRect(m_hWnd, &dialog);
    if (PtInRect(&dialog, POINT{frameRect.left, frameRect.top}) && PtInRect(&dialog, POINT{frameRect.right, frameRect.bottom}))
    {
        const int height = frameRect.bottom - frameRect.top;
        ::MoveWindow(frameWindow, frameRect.left, frameRect.top - height / 2, frameRect.right - frameRect.left, height,
                     TRUE);
        moved = true;
    }

    styleList.ResetContent();
    const CStyleList& styles = app.GetStyles();
    for (int i = 0; i < styles.GetCount(); ++i)
        styleList.AddString(styles.GetStyle(i)->name.c_str());
    if (const STYLERES* own = frame.GetStyle())
    {
        const int found = static_cast<int>(
            styleList.SendMessage(CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(own->name.c_str())));
        if (found != CB_ERR)
            styleList.SetCurSel(found);
    }
    return TRUE;
}

void COptionsDlg::ShowDuration(int position)
{
    int number = position;
    UINT word = position > 1 ? IDS_SECONDS : IDS_SECOND;
    if (position >= kSecondsPositions)
    {
        number = position - kMinuteOffset;
        word = number > 1 ? IDS_MINUTES : IDS_MINUTE;
    }
    const std::u16string text = win32::Utf8ToUtf16(std::to_string(number)) + u" " + app.LoadText(word);
    SetDlgItemText(IDC_OPTIONS_DURATION_TEXT, text.c_str());
}

void COptionsDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    const std::u16string percent = win32::Utf8ToUtf16(std::to_string(opacity.GetPos())) + u"%";
    SetDlgItemText(IDC_OPTIONS_OPACITY_TEXT, percent.c_str());
    const HWND from = pScrollBar ? pScrollBar->GetSafeHwnd() : nullptr;
    if (from == opacity.GetSafeHwnd())
        frame.Render(opacity.GetPos(), /*force=*/true); // the preview, also on the disabled frame
    else if (from == duration.GetSafeHwnd())
        ShowDuration(duration.GetPos());
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

void COptionsDlg::OnOK()
{
    CString folder;
    GetDlgItemText(IDC_OPTIONS_FOLDER, folder);
    const int styleIndex = styleList.GetCurSel();
    const int sizeClass = std::max(sizeList.GetCurSel(), 0);
    const int transition = std::max(transitionList.GetCurSel(), 0);
    const int sequence = std::max(sequenceList.GetCurSel(), 0);
    const int percent = opacity.GetPos();
    const bool skipHidden = IsDlgButtonChecked(IDC_OPTIONS_SKIP_HIDDEN) == BST_CHECKED;
    const bool lookToAll = IsDlgButtonChecked(IDC_OPTIONS_LOOK_TO_ALL) == BST_CHECKED;
    const bool slideToAll = IsDlgButtonChecked(IDC_OPTIONS_SLIDE_TO_ALL) == BST_CHECKED;
    const bool onTop = IsDlgButtonChecked(IDC_OPTIONS_ON_TOP) == BST_CHECKED;
    const bool includeSub = IsDlgButtonChecked(IDC_OPTIONS_INCLUDE_SUB) == BST_CHECKED;
    const int seconds = SliderPosToSeconds(duration.GetPos());

    frame.SetFolderOptions(folder.GetString(), includeSub, skipHidden);
    const STYLERES* style = app.GetStyle(styleIndex); // outside the list: the style stays
    for (int i = 0; i < controller.GetFrameCount(); ++i)
    {
        CTFrameWnd* other = controller.GetFrame(i);
        if (!other || (other != &frame && !slideToAll))
            continue;
        other->SetSlideOptions(seconds, sequence, transition);
    }
    for (int i = 0; i < controller.GetFrameCount(); ++i)
    {
        CTFrameWnd* other = controller.GetFrame(i);
        if (!other || (other != &frame && !lookToAll))
            continue;
        other->SetAppearance(percent, sizeClass, style, onTop);
    }

    const int startup = IsDlgButtonChecked(IDC_OPTIONS_STARTUP) == BST_CHECKED ? 1 : 0;
    app.WriteProfileInt(VITRINE_SETTINGS, u"Startup", startup);
    app.SetStartWithWindows(startup);
    Restore();
    CDialog::OnOK();
}

void COptionsDlg::OnCancel()
{
    Restore();
    CDialog::OnCancel();
}

BOOL COptionsDlg::DestroyWindow()
{
    Restore();
    return CDialog::DestroyWindow();
}

void COptionsDlg::Restore()
{
    if (restored)
        return;
    restored = true;
    frame.SetPaused(wasPaused, /*redraw=*/false);
    const HWND frameWindow = frame.GetSafeHwnd();
    if (moved && frameWindow)
    {
        RECT now{};
        ::GetWindowRect(frameWindow, &now);
        ::MoveWindow(frameWindow, frameRect.left, frameRect.top, now.right - now.left, now.bottom - now.top, TRUE);
    }
    if (frameWindow)
        ::EnableWindow(frameWindow, TRUE);
    frame.Render(kAutomaticOpacity);
}

void COptionsDlg::OnSaveAsDefault()
{
    if (MessageBoxW(m_hWnd, app.LoadText(IDS_SAVE_AS_DEFAULT).c_str(), app.LoadText(IDS_VITRINE_TITLE).c_str(),
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    VitrineSettings& s = app.Settings();
    CString folder;
    GetDlgItemText(IDC_OPTIONS_FOLDER, folder);
    s.imageFolder = folder.GetString();
    s.includeSub = IsDlgButtonChecked(IDC_OPTIONS_INCLUDE_SUB) == BST_CHECKED ? 1 : 0;
    s.skipHidden = IsDlgButtonChecked(IDC_OPTIONS_SKIP_HIDDEN) == BST_CHECKED ? 1 : 0;
    s.frameOpacity = opacity.GetPos();
    s.slideDuration = SliderPosToSeconds(duration.GetPos());
    s.sequence = std::max(sequenceList.GetCurSel(), 0);
    s.transition = std::max(transitionList.GetCurSel(), 0);
    s.styleIndex = styleList.GetCurSel();
    s.frameSize = std::max(sizeList.GetCurSel(), 0);
    s.alwaysOnTop = IsDlgButtonChecked(IDC_OPTIONS_ON_TOP) == BST_CHECKED ? 1 : 0;
    app.WriteProfileString(VITRINE_SETTINGS, u"ImageFolder", s.imageFolder.c_str());
    app.WriteProfileInt(VITRINE_SETTINGS, u"IncludeSub", s.includeSub);
    app.WriteProfileInt(VITRINE_SETTINGS, u"SkipHidden", s.skipHidden);
    app.WriteProfileInt(VITRINE_SETTINGS, u"FrameOpacity", s.frameOpacity);
    app.WriteProfileInt(VITRINE_SETTINGS, u"SlideDuration", s.slideDuration);
    app.WriteProfileInt(VITRINE_SETTINGS, u"Sequence", s.sequence);
    app.WriteProfileInt(VITRINE_SETTINGS, u"Transition", s.transition);
    app.WriteProfileInt(VITRINE_SETTINGS, u"FrameStyle", s.styleIndex);
    app.WriteProfileInt(VITRINE_SETTINGS, u"FrameSize", s.frameSize);
    app.WriteProfileInt(VITRINE_SETTINGS, u"AlwayOnTop", s.alwaysOnTop);
    if (const STYLERES* style = app.GetStyle(s.styleIndex))
        app.WriteProfileString(VITRINE_SETTINGS, u"StyleName", style->name.c_str());
}

void COptionsDlg::OnBrowse()
{
    WCHAR path[MAX_PATH + 1] = {};
    if (!win::BrowseForFolderPathW(m_hWnd, app.LoadText(IDS_VITRINE_TITLE).c_str(), 0, path) || !path[0])
        return;
    std::u16string chosen = path;
    if (chosen.size() > 1 && chosen.back() == u'/')
        chosen.pop_back();
    SetDlgItemText(IDC_OPTIONS_FOLDER, chosen.c_str());
}
void COptionsDlg::OnHelpButton()
{
    HtmlHelpW(GetSafeHwnd(), OptionsHelpFile().c_str(), HH_HELP_CONTEXT, kOptionsHelpTopic);
}

BOOL COptionsDlg::OnHelpInfo(HELPINFO* info)
{
    if (info && info->iContextType == HELPINFO_WINDOW)
        HtmlHelpW(static_cast<HWND>(info->hItemHandle), OptionsHelpFile().c_str(), HH_TP_HELP_WM_HELP,
                  reinterpret_cast<DWORD_PTR>(kContextHelp));
    return TRUE;
}

LRESULT COptionsDlg::OnHelpMessage(WPARAM, LPARAM lParam)
{
    return OnHelpInfo(reinterpret_cast<HELPINFO*>(lParam));
}
} // namespace vitrine
