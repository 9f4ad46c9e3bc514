/*
 * Drives the viewer page and the viewer window page of the options dialog. Tables tie check boxes
 * to members of CViewerOptions and radio buttons to stored numbers, and small helpers set and read
 * a radio group through them. Loading keeps a copy of each stored value, and saving writes and
 * calls SetModified where the controls or working members differ from that copy. The resample
 * level lives in the display options, so the viewer page works with two option groups, each under
 * its own lock.
 */
#include "Products/Lumio/app/OptionsViewerPages.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/imaging/ImageOpenDialog.h"
#include "Platform/mfc/WinApp.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ViewerOptions.h"
#include "OptionsPageSupport.h"

#include <algorithm>
#include <iterator>

using optionspage::CheckState;

namespace
{
// The viewer page's check boxes in the order they are written, each with its value.
struct Box
{
    int control;
    int32_t CViewerOptions::*value;
    // The state that SetDefaults gives the box; loading does not use it as a fallback.
    int pageDefault;
};
// Row i goes with m_loaded[i]. The array is sized by kBoxCount, so raising the count without
// adding a row would still compile and leave a null member pointer for LoadOptions to follow.
const Box kBoxes[COptionsNewViewerDlg::kBoxCount] = {
    {COptionsNewViewerDlg::kViewAll, &CViewerOptions::viewAll, 1},
    {COptionsNewViewerDlg::kCacheBehind, &CViewerOptions::ssCacheBehind, 1},
    {COptionsNewViewerDlg::kReadAhead, &CViewerOptions::ssReadAhead, 1},
    {COptionsNewViewerDlg::kAlwaysOnTop, &CViewerOptions::alwaysOnTop, 0},
    {COptionsNewViewerDlg::kUseGlance, &CViewerOptions::useGlance, 1},
    {COptionsNewViewerDlg::kSharpen, &CViewerOptions::sharpen, 0},
    {COptionsNewViewerDlg::kExitAfterDelete, &CViewerOptions::exitAfterDelete, 0},
    {COptionsNewViewerDlg::kFullScreen, &CViewerOptions::fullScreenMode, 0},
    {COptionsNewViewerDlg::kBlankCursor, &CViewerOptions::blankCursor, 1},
    {COptionsNewViewerDlg::kFullPath, &CViewerOptions::showFullPath, 0},
    {COptionsNewViewerDlg::kPlaceholder, &CViewerOptions::showPlaceHolder, 1},
};

// A radio group: its buttons and the value each stands for.
struct Radio
{
    int control;
    int value;
};
constexpr Radio kResample[] = {{COptionsNewViewerDlg::kResample0, 0},
                               {COptionsNewViewerDlg::kResample1, 1},
                               {COptionsNewViewerDlg::kResample2, 2}};
constexpr Radio kStartup[] = {{COptionsNewViewerDlg::kStartup0, 0}, {COptionsNewViewerDlg::kStartup1, 1}};
// The values start at 1, so a stored 0 has no button here.
constexpr Radio kDrop[] = {{COptionsNewViewerDlg::kDrop1, 1}, {COptionsNewViewerDlg::kDrop2, 2}};
constexpr Radio kBackground[] = {{COptionsNewViewerWndDlg::kSchemeColour, CViewerOptions::kSchemeBackground},
                                 {COptionsNewViewerWndDlg::kChosenColour, CViewerOptions::kCustomColour},
                                 {COptionsNewViewerWndDlg::kPicture, CViewerOptions::kBackgroundImage}};

// Checks the button of `value` and clears the others; a value without a
// button leaves them all clear.
template <size_t N> void SetRadios(CWnd* page, const Radio (&group)[N], int value)
{
    // Every button is set, not just the matching one, because CheckDlgButton does not clear the
    // others in a group.
    for (const Radio& r : group)
        page->CheckDlgButton(r.control, CheckState(r.value == value));
}

// The value of the checked button, the highest button first; `none` when none is.
template <size_t N> int ReadRadios(CWnd* page, const Radio (&group)[N], int none)
{
    // The index is unsigned, so it is tested before it is decremented: for three buttons the body
    // sees 2, 1 and 0, and the loop ends without running below zero.
    for (size_t i = N; i-- > 0;)
        if (page->IsDlgButtonChecked(group[i].control) == BST_CHECKED)
            return group[i].value;
    return none;
}
} // namespace

// ---- the viewer page ----------------------------------------------------------------------------

COptionsNewViewerDlg::COptionsNewViewerDlg(CWnd* parent, COptions* options)
    : COptionsDlgTemplate(IDD, parent, options, kTitle)
{
}

void COptionsNewViewerDlg::LoadOptions()
{
    // The sharpen box is hidden but stays in kBoxes. It is still loaded, and its unseen state is
    // what SaveOptions reads back.
    if (CWnd* sharpen = GetDlgItem(kSharpen))
        sharpen->ShowWindow(SW_HIDE);
    {
        auto viewer = m_options->GetViewerOptions();
        auto guard = viewer.Lock();
        // ->* needs a plain pointer, hence the explicit call of the guard's operator->.
        for (int i = 0; i < kBoxCount; ++i)
            m_loaded[i] = guard.operator->()->*kBoxes[i].value;
        m_loadedStartup = guard->startupMode;
        m_loadedDrop = guard->dropTargetMode;
    }
    // The temporary guard lasts until the end of this statement, so the display options are locked
    // just for this one read, after the viewer lock has gone.
    m_loadedResample = m_options->GetDisplayOptions().Lock()->viewingResampleLevel;
    for (int i = 0; i < kBoxCount; ++i)
        CheckDlgButton(kBoxes[i].control, CheckState(m_loaded[i]));
    SetRadios(this, kResample, m_loadedResample);
    SetRadios(this, kStartup, m_loadedStartup);
    SetRadios(this, kDrop, m_loadedDrop);
}

// The viewer options are locked twice, with the display options in between, so that this method
// does not hold both locks at once.
void COptionsNewViewerDlg::SaveOptions()
{
    {
        auto viewer = m_options->GetViewerOptions();
        auto guard = viewer.Lock();
        for (int i = 0; i < kBoxCount; ++i)
        {
            const int on = Checked(kBoxes[i].control);
            if (on != m_loaded[i])
            {
                guard.operator->()->*kBoxes[i].value = on;
                SetModified();
            }
        }
    }
    // With no button checked the level counts as 0, the same as kResample0.
    const int resample = ReadRadios(this, kResample, 0);
    if (resample != m_loadedResample)
    {
        m_options->GetDisplayOptions().Lock()->viewingResampleLevel = resample;
        SetModified();
    }
    const int startup = ReadRadios(this, kStartup, 0);
    // A stored 0 checks no drop button and is read back as 0, so it is not written as a change.
    const int drop = ReadRadios(this, kDrop, 0);
    auto viewer = m_options->GetViewerOptions();
    auto guard = viewer.Lock();
    if (startup != m_loadedStartup)
    {
        guard->startupMode = startup;
        SetModified();
    }
    if (drop != m_loadedDrop)
    {
        guard->dropTargetMode = drop;
        SetModified();
    }
}

void COptionsNewViewerDlg::SetDefaults()
{
    // Touches the controls alone. SaveOptions later compares them with the loaded values, so
    // defaults that equal those values cause no write.
    for (const Box& box : kBoxes)
        CheckDlgButton(box.control, CheckState(box.pageDefault));
    SetRadios(this, kResample, 0);
    SetRadios(this, kStartup, 1);
    SetRadios(this, kDrop, 2);
}

// ---- the viewer window page ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COptionsNewViewerWndDlg, COptionsDlgTemplate)
ON_BN_CLICKED(COptionsNewViewerWndDlg::kColourButton, OnColourButton)
ON_BN_CLICKED(COptionsNewViewerWndDlg::kBrowsePicture, OnBrowsePicture)
ON_CONTROL(CBN_SELCHANGE, COptionsNewViewerWndDlg::kZoomMode, OnZoomMode)
ON_CONTROL(CBN_SELCHANGE, COptionsNewViewerWndDlg::kShrinkEnlarge, OnShrinkEnlarge)
END_MESSAGE_MAP()

COptionsNewViewerWndDlg::COptionsNewViewerWndDlg(CWnd* parent, COptions* options)
    : COptionsDlgTemplate(IDD, parent, options, kTitle)
{
}

BOOL COptionsNewViewerWndDlg::OnInitDialog()
{
    // The colour button and the combos' entries before the base loads into them.
    m_colour.SubclassDlgItem(kColourButton, this);
    optionspage::FillComboFromText(this, kZoomMode, kZoomModeNames);
    optionspage::FillComboFromText(this, kShrinkEnlarge, kShrinkEnlargeNames);
    return COptionsDlgTemplate::OnInitDialog();
}

// Fills working members and loaded copies under the lock, then sets the controls. The combos must
// be set before ApplyLayout, which reads the zoom mode back from its combo.
void COptionsNewViewerWndDlg::LoadOptions()
{
    {
        auto viewer = m_options->GetViewerOptions();
        auto guard = viewer.Lock();
        m_autoShrink = m_loadedAutoShrink = guard->autoShrink;
        m_autoZoom = m_loadedAutoZoom = guard->autoZoom;
        m_zoomMode = m_loadedZoomMode = guard->zoomMode;
        m_loadedSticky = guard->stickyZoom;
        m_picture = m_loadedPicture = guard->GetBackgroundImage();
        // The group holds the colour as int32_t; SaveOptions casts it back the same way.
        m_loadedColour = COLORREF(guard->backgroundColour);
        m_loadedStyle = guard->backgroundStyle;
    }
    m_colour.currentcolor = m_loadedColour;
    SetRadios(this, kBackground, m_loadedStyle);
    // The two flags become one combo entry: 1 and 0 select kShrinkOnly, 0 and 1 kEnlargeOnly, 1
    // and 1 kShrinkAndEnlarge. With both 0 nothing is selected, and the flags stay 0 on saving
    // unless the user picks an entry.
    if (m_autoShrink && !m_autoZoom)
        SendDlgItemMessage(kShrinkEnlarge, CB_SETCURSEL, kShrinkOnly);
    else if (!m_autoShrink && m_autoZoom)
        SendDlgItemMessage(kShrinkEnlarge, CB_SETCURSEL, kEnlargeOnly);
    else if (m_autoShrink && m_autoZoom)
        SendDlgItemMessage(kShrinkEnlarge, CB_SETCURSEL, kShrinkAndEnlarge);
    SendDlgItemMessage(kZoomMode, CB_SETCURSEL, WPARAM(m_zoomMode));
    CheckDlgButton(kStickyZoom, CheckState(m_loadedSticky));
    ApplyLayout();
}

// Fits the page to the picture feature and refreshes the zoom controls. It runs after loading and
// again after each reset to defaults, so it has to bear repeated calls.
void COptionsNewViewerWndDlg::ApplyLayout()
{
    const bool pictures = IsFeatureAvailable(CViewerOptions::kBackgroundImageFeature) != 0;
    for (int id : {kPicture, kBrowsePicture})
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(pictures ? SW_SHOW : SW_HIDE);
    CWnd* frame = GetDlgItem(kBackgroundFrame);
    CWnd* browse = GetDlgItem(kBrowsePicture);
    CWnd* colour = GetDlgItem(kColourButton);
    // The frame's height is reduced relative to its current size, so m_frameShrunk makes sure it
    // happens once; a second pass would shrink it again.
    if (!pictures && !m_frameShrunk && frame && browse && colour)
    {
        // The frame loses the rows of the picture controls.
        RECT frameRect, browseRect, colourRect;
        frame->GetWindowRect(&frameRect);
        browse->GetWindowRect(&browseRect);
        colour->GetWindowRect(&colourRect);
        // SetWindowPos expects the parent's client coordinates for a child window. The other two
        // rectangles can stay in screen coordinates because just the difference of their tops is
        // used.
        ScreenToClient(&frameRect);
        // With the browse button's top at 340 and the colour button's at 300, the frame becomes 40
        // pixels shorter; its position and width stay.
        frame->SetWindowPos(nullptr, frameRect.left, frameRect.top, frameRect.right - frameRect.left,
                            frameRect.bottom - frameRect.top - (browseRect.top - colourRect.top),
                            SWP_NOZORDER | SWP_NOACTIVATE);
        m_frameShrunk = true;
    }
    OnZoomMode();
}

// Also called from ApplyLayout, since CB_SETCURSEL sends no CBN_SELCHANGE.
void COptionsNewViewerWndDlg::OnZoomMode()
{
    const int mode = int(SendDlgItemMessage(kZoomMode, CB_GETCURSEL));
    // Shrinking and enlarging can be chosen for modes 1 to 3. With no selection CB_GETCURSEL gives
    // -1, which disables the combo too.
    const BOOL fits = mode >= 1 && mode <= 3;
    for (int id : {kShrinkLabel, kShrinkEnlarge})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(fits);
    m_zoomMode = mode;
}

void COptionsNewViewerWndDlg::OnShrinkEnlarge()
{
    const int index = int(SendDlgItemMessage(kShrinkEnlarge, CB_GETCURSEL));
    // The reverse of the mapping in LoadOptions: any entry but kEnlargeOnly shrinks, any but
    // kShrinkOnly enlarges, so kShrinkAndEnlarge sets both.
    m_autoShrink = index != kEnlargeOnly;
    m_autoZoom = index != kShrinkOnly;
}

void COptionsNewViewerWndDlg::OnColourButton()
{
    // Using the colour button implies the chosen colour, so the background choice moves to it.
    SetRadios(this, kBackground, CViewerOptions::kCustomColour);
}

void COptionsNewViewerWndDlg::OnBrowsePicture()
{
    // The picture choice is made before the dialog opens and remains if the dialog is cancelled.
    SetRadios(this, kBackground, CViewerOptions::kBackgroundImage);
    CImageOpenDialog dialog;
    dialog.module = AfxGetResourceHandle();
    dialog.owner = m_hWnd;
    dialog.multiple = false;
    dialog.previewOn = true;
    {
        auto display = m_options->GetDisplayOptions();
        auto guard = display.Lock();
        // A gamma of 1.0 leaves the preview uncorrected when gamma is switched off.
        dialog.previewGamma = guard->useGamma ? guard->gammaVal : 1.0;
    }
    // The title is cut to the smaller of the two limits before it is copied into the dialog's
    // title array.
    const CString title = LoadAppString(kPictureTitle).Left(std::min(kPictureTitleLength, CImageOpenDialog::kTitleLength));
    std::copy_n(static_cast<const WCHAR*>(title), title.GetLength(), dialog.title);
    dialog.title[title.GetLength()] = 0;
    // This points into m_picture's own buffer, so m_picture must not change until DoModal has
    // returned.
    dialog.initialFile = m_picture.IsEmpty() ? nullptr : static_cast<const WCHAR*>(m_picture);
    // Cancelling or an empty result keeps the previous picture; otherwise the first chosen file is
    // taken.
    if (dialog.DoModal() && !dialog.chosen.empty())
        m_picture = CString(dialog.chosen.front());
}

void COptionsNewViewerWndDlg::SaveOptions()
{
    // The first checked button counts (the scheme colour when none is).
    int style = CViewerOptions::kSchemeBackground;
    for (const Radio& r : kBackground)
        if (Checked(r.control))
        {
            style = r.value;
            break;
        }
    // Zoom mode, sticky zoom and background style are read from the controls. The shrink and zoom
    // flags and the picture come from members that their handlers maintain.
    const int zoomMode = int(SendDlgItemMessage(kZoomMode, CB_GETCURSEL));
    const int sticky = Checked(kStickyZoom);
    auto viewer = m_options->GetViewerOptions();
    auto guard = viewer.Lock();
    if (style != m_loadedStyle)
    {
        guard->backgroundStyle = style;
        SetModified();
    }
    // The colour button's currentcolor is the working value, so there is no separate member for
    // it.
    if (m_colour.currentcolor != m_loadedColour)
    {
        guard->backgroundColour = int32_t(m_colour.currentcolor);
        SetModified();
    }
    if (zoomMode != m_loadedZoomMode)
    {
        guard->zoomMode = zoomMode;
        SetModified();
    }
    if (m_autoShrink != m_loadedAutoShrink)
    {
        guard->autoShrink = m_autoShrink;
        SetModified();
    }
    if (sticky != m_loadedSticky)
    {
        guard->stickyZoom = sticky;
        SetModified();
    }
    if (m_autoZoom != m_loadedAutoZoom)
    {
        guard->autoZoom = m_autoZoom;
        SetModified();
    }
    if (m_picture != m_loadedPicture)
    {
        guard->SetBackgroundImage(m_picture);
        SetModified();
    }
}

// Sets members and controls side by side, because changing a combo from code does not run
// OnShrinkEnlarge. The picture path is kept; only the background choice leaves it.
void COptionsNewViewerWndDlg::SetDefaults()
{
    m_autoShrink = 1;
    m_autoZoom = 0;
    m_zoomMode = kDefaultZoomMode;
    CheckDlgButton(kStickyZoom, BST_UNCHECKED);
    m_colour.currentcolor = 0;
    // The new colour, 0 for black, shows once the button is repainted.
    m_colour.InvalidateRect(nullptr, TRUE);
    SetRadios(this, kBackground, CViewerOptions::kSchemeBackground);
    SendDlgItemMessage(kShrinkEnlarge, CB_SETCURSEL, kShrinkOnly);
    SendDlgItemMessage(kZoomMode, CB_SETCURSEL, kDefaultZoomMode);
    // Enables or disables the shrink combo for the default zoom mode, so it must follow the
    // CB_SETCURSEL above.
    ApplyLayout();
}
