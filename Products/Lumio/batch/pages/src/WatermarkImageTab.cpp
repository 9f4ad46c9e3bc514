// The watermark page's image tab: the picture, its list of remembered
// pictures in the registry, its thumbnail and its transparency.
#include "Products/Lumio/batch/pages/WatermarkPage.h"

#include "OverlayPageSupport.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/FilteredRescale.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/ImageOpenDialog.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Scale.h"
#include "Products/Lumio/batch/settings/BatchImageOverlay.h"
#include "Products/Lumio/edit/engine/FilterBase.h"
#include "Products/Lumio/edit/panels/WatermarkPreview.h"

#include "Platform/mfc/WinApp.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/SystemMetrics.h"

#include <algorithm>

namespace
{
// Manages the picture used as a watermark: choosing it, loading it, showing its thumbnail and
// setting how it becomes transparent. The current choice is path; the list, the browse dialog, the
// built-in button and LoadSettings all set it, have RememberPicture list it and then let
// LoadWatermarkPicture derive picture, mask and thumbnail from it. The vector remembered and the
// list control run in parallel, so one index has to mean the same picture in both. They are filled
// from the registry when the dialog starts, and the vector is written back when the window is
// destroyed. Applying the alpha channel and applying a key colour exclude each other, and ready at
// 0 mutes the colour edits while code changes them.
constexpr const WCHAR* kKey = u"Software\\Vor Systems\\Lumio\\120";
constexpr const WCHAR* kValue = u"Watermarks";
constexpr const char16_t* kBuiltInName = CBatchImageOverlayImage::kBuiltInPath;
using overlaypages::Text;

// The last text seen in each colour edit, for the whole run of the program.
CString lastSeen[3] = {CString(u"0"), CString(u"0"), CString(u"0")};

// Gives the slot in lastSeen; an id that is neither the red nor the green edit falls to the blue
// one.
int EditIndex(UINT edit)
{
    switch (edit)
    {
    case CDialogBatchProcessWatermark::kRedEdit: return 0;
    case CDialogBatchProcessWatermark::kGreenEdit: return 1;
    default: return 2;
    }
}

UINT SpinOf(UINT edit)
{
    // Depends on the control ids: each colour's spin must be numbered one above its edit.
    return edit + 1;
}

} // namespace

CDialogBatchProcessWatermark::CDialogBatchProcessWatermark() : CTabFilterPageEx(kTemplate, kTitle), path(kBuiltInName)
{
    // Registered in the constructor so that the window class exists before CreatePage builds the
    // dialog.
    RegisterWatermarkPreviewClass(AfxGetInstanceHandle());
}

CDialogBatchProcessWatermark::~CDialogBatchProcessWatermark()
{
    picture = mask = thumbnail = CDIBPtr();
}

BOOL CDialogBatchProcessWatermark::CreatePage(CWnd* parent)
{
    return Create(kTemplate, parent);
}

std::u16string CDialogBatchProcessWatermark::DisplayName(const std::u16string& p)
{
    // Shortens a path to its file name: in C:\logo.png the last slash is at index 2, which gives
    // logo.png. A last slash at index 0 or 1 leaves the text whole, and so does a path without
    // one.
    const size_t slash = p.find_last_of(u"\\/");
    if (slash != std::u16string::npos && slash > 1)
        return p.substr(slash + 1);
    return p;
}

BOOL CDialogBatchProcessWatermark::OnInitDialog()
{
    CTabFilterPageEx::OnInitDialog();
    // Muted until the controls are set up, so that early edit notifications are ignored.
    ready = 0;
    list.SubclassDlgItem(kList, this);
    // The stored list is read before the current picture is remembered, so the picture is added
    // only if the list lacks it.
    ReadList();
    RememberPicture();
    if (CWnd* view = GetDlgItem(kThumbnail))
    {
        // Taken while the control still has its place from the dialog template. Both the scaling
        // and the placing of the thumbnail use this rectangle, in client coordinates of the tab.
        view->GetWindowRect(&thumbnailRect);
        ScreenToClient(&thumbnailRect);
    }
    // Limits the spins to the range of a colour byte, which lets GetKeyColour narrow them without
    // loss.
    for (UINT spin : {kRedSpin, kGreenSpin, kBlueSpin})
        if (CWnd* w = GetDlgItem(static_cast<int>(spin)))
            w->SendMessage(UDM_SETRANGE32, 0, 255);
    ready = 1;
    return TRUE;
}

void CDialogBatchProcessWatermark::ReadList()
{
    list.ResetContent();
    remembered.clear();
    // The value holds the paths one after another, each ended by a null, with an empty one closing
    // the list. A first query without a buffer asks for the size in bytes, and a missing or empty
    // value leaves the list empty.
    CSettingsKey key(HKEY_CURRENT_USER, kKey);
    DWORD size = 0;
    if (key.QueryValue(kValue, nullptr, &size) != ERROR_SUCCESS || size == 0)
        return;
    std::u16string buffer(size / 2 + 2, u'\0');
    DWORD got = size;
    if (key.QueryValue(kValue, buffer.data(), &got) != ERROR_SUCCESS)
        return;
    // Cuts the buffer to what was really read and adds a null, so the search below finds an end
    // even if the stored data lacks one. For the paths a and b, 10 bytes give 5 characters and 6
    // with the added null; the loop takes a, then b, and stops at the empty string.
    buffer.resize(std::min<size_t>(got / 2, buffer.size()));
    buffer.push_back(u'\0');
    size_t at = 0;
    while (at < buffer.size())
    {
        const size_t end = buffer.find(u'\0', at);
        const std::u16string one = buffer.substr(at, end - at);
        if (one.empty())
            break;
        // Both lists grow together, as OnChooseFromList uses the selected position as an index
        // into remembered.
        remembered.push_back(one);
        list.AddString(DisplayName(one).c_str());
        at = end + 1;
    }
}

void CDialogBatchProcessWatermark::WriteList()
{
    // Writes the form ReadList expects: a and b become a, null, b, null, null, which is 5
    // characters or 10 bytes. An empty list is stored as a single null.
    std::u16string joined;
    for (const std::u16string& p : remembered)
    {
        joined += p;
        joined += u'\0';
    }
    joined += u'\0';
    CSettingsKey key(HKEY_CURRENT_USER, kKey);
    key.SetBinary(kValue, joined.data(), static_cast<DWORD>(joined.size() * sizeof(char16_t)));
}

void CDialogBatchProcessWatermark::RememberPicture()
{
    // Needs the list window, so it does nothing before OnInitDialog has attached it.
    if (path.empty() || !list.GetSafeHwnd())
        return;
    // A full list loses its first entry, or its second when the built-in picture stands first, so
    // that one is kept. The same position goes from both lists.
    if (list.GetCount() == kMostRemembered && !remembered.empty())
    {
        const int drop = remembered.front() == kBuiltInName ? 1 : 0;
        if (drop < static_cast<int>(remembered.size()))
            remembered.erase(remembered.begin() + drop);
        list.DeleteString(drop);
    }
    const std::u16string name = DisplayName(path);
    int found = list.FindString(-1, name.c_str());
    if (found < 0)
    {
        remembered.push_back(path);
        found = list.AddString(name.c_str());
    }
    // Selecting from code sends no CBN_SELCHANGE, so this does not lead back into
    // OnChooseFromList.
    list.SetCurSel(found);
}

int CDialogBatchProcessWatermark::GetRed() const
{
    // The spins hold the colour values and the edits merely feed them, so colours are read from
    // here. A missing control counts as 0.
    CWnd* spin = GetDlgItem(static_cast<int>(kRedSpin));
    return spin ? static_cast<int>(spin->SendMessage(UDM_GETPOS32)) : 0;
}

int CDialogBatchProcessWatermark::GetGreen() const
{
    CWnd* spin = GetDlgItem(static_cast<int>(kGreenSpin));
    return spin ? static_cast<int>(spin->SendMessage(UDM_GETPOS32)) : 0;
}

int CDialogBatchProcessWatermark::GetBlue() const
{
    CWnd* spin = GetDlgItem(static_cast<int>(kBlueSpin));
    return spin ? static_cast<int>(spin->SendMessage(UDM_GETPOS32)) : 0;
}

COLORREF CDialogBatchProcessWatermark::GetKeyColour() const
{
    return RGB(static_cast<BYTE>(GetRed()), static_cast<BYTE>(GetGreen()), static_cast<BYTE>(GetBlue()));
}

bool CDialogBatchProcessWatermark::AlphaApplied() const
{
    // The tick counts only while the box is enabled. LoadWatermarkPicture disables it for a
    // picture without a mask but may leave it ticked.
    CWnd* box = GetDlgItem(kApplyAlpha);
    return box && IsDlgButtonChecked(kApplyAlpha) == BST_CHECKED && box->IsWindowEnabled();
}

bool CDialogBatchProcessWatermark::TransparencyApplied() const
{
    return GetSafeHwnd() && IsDlgButtonChecked(kApplyTransparency) == BST_CHECKED;
}

bool CDialogBatchProcessWatermark::KeepsAspect() const
{
    return GetSafeHwnd() && GetDlgItem(kKeepAspect) && IsDlgButtonChecked(kKeepAspect) == BST_CHECKED;
}

void CDialogBatchProcessWatermark::EnableColourControls(bool on)
{
    for (UINT id : {kRedEdit, kGreenEdit, kBlueEdit, kRedSpin, kGreenSpin, kBlueSpin, kRedLabel, kGreenLabel, kBlueLabel})
        if (CWnd* w = GetDlgItem(static_cast<int>(id)))
            w->EnableWindow(on ? TRUE : FALSE);
}

void CDialogBatchProcessWatermark::Refresh()
{
    // Without a picture there is nothing to draw, so the owner is not asked for an update.
    if (owner && !picture.IsNull())
        owner->ScheduleWatermarkUpdate();
}

bool CDialogBatchProcessWatermark::LoadWatermarkPicture(bool keepMode)
{
    // Dropped first, so that a failed load leaves no picture at all and not the one before it.
    picture = mask = CDIBPtr();
    // A scratch settings record does the loading; the tab then takes over its picture and mask.
    CBatchImageOverlayImage scratch;
    scratch.SetDefaults();
    if (path != kBuiltInName)
    {
        scratch.SetFilePath(CString(path.c_str()));
        picture = scratch.GetPicture();
        mask = scratch.GetMask();
        if (!picture.IsNull() && owner)
        {
            // This is the owner's own rectangle, changed in place: it takes the picture's size
            // from its current corner, and the owner then centres it.
            RECT& r = owner->PreviewRect();
            r.right = r.left + picture->GetWidth();
            r.bottom = r.top + picture->GetHeight();
            owner->CentreAtPictureSize();
        }
    }
    else
    {
        scratch.LoadPicture();
        picture = scratch.GetPicture();
        mask = scratch.GetMask();
        if (owner)
        {
            CDIBPtr preview;
            if (host)
                host->GetWorkingImage(&preview, FALSE);
            // The built-in picture is sized as a percentage of the preview's shorter side, divided
            // by the preview scale. With a share of 25, for example, an 800 by 600 preview at
            // scale 0.5 gives 600 * 0.25 / 0.5 = 300. Without a preview the fixed size is used.
            int s = CBatchImageOverlayImage::kBuiltInSize;
            if (!preview.IsNull())
                s = static_cast<int>(std::min(preview->GetWidth(), preview->GetHeight()) * (kBuiltInShare / 100.0) /
                                     GetPreviewScale());
            owner->PreviewRect() = RECT{0, 0, s, s};
            owner->CentreAtPictureSize();
        }
        // The built-in picture is meant to be used with its alpha channel, so that mode is
        // switched on. A caller that passes keepMode keeps the user's choice.
        if (!keepMode && GetSafeHwnd())
        {
            CheckDlgButton(kApplyAlpha, BST_CHECKED);
            CheckDlgButton(kApplyTransparency, BST_UNCHECKED);
            EnableColourControls(false);
        }
    }
    // Has to come before the thumbnail is built, because AlphaApplied looks at whether this box is
    // enabled.
    if (CWnd* box = GetDlgItem(kApplyAlpha))
        box->EnableWindow(mask.IsNull() ? FALSE : TRUE);
    CWnd* view = GetDlgItem(kThumbnail);
    // On failure the thumbnail is hidden and no update is requested. OnChooseFromList acts on the
    // false result.
    if (picture.IsNull())
    {
        if (view)
            view->ShowWindow(SW_HIDE);
        return false;
    }
    BuildThumbnail();
    Refresh();
    return true;
}

void CDialogBatchProcessWatermark::BuildThumbnail()
{
    // A picture that fits is shared, not copied, and so is the built-in one whatever its size.
    thumbnail = picture;
    if (path != kBuiltInName && !picture.IsNull())
    {
        // The shorter side of the frame bounds both dimensions of the thumbnail.
        const int side = std::min(thumbnailRect.right - thumbnailRect.left, thumbnailRect.bottom - thumbnailRect.top);
        const int w = picture->GetWidth(), h = picture->GetHeight();
        if (side > 0 && (w > side || h > side))
        {
            // The smaller factor keeps the proportions: 400 by 200 with a side of 100 gives 0.25
            // and so 100 by 50. The lower limit of 1 is for very thin pictures: 5000 by 10 would
            // otherwise round to a height of 0.
            const double f = std::min(static_cast<double>(side) / w, static_cast<double>(side) / h);
            const int tw = std::max(1, static_cast<int>(w * f + 0.5)), th = std::max(1, static_cast<int>(h * f + 0.5));
            thumbnail = IP_ScaleDIBCopy(picture, tw, th, static_cast<int>(RescaleFilter::Lanczos3), nullptr, nullptr);
        }
    }
    ShowThumbnail();
}

void CDialogBatchProcessWatermark::ShowThumbnail()
{
    CWnd* view = GetDlgItem(kThumbnail);
    if (!view || thumbnail.IsNull())
        return;
    // With its alpha applied the picture shows laid over the tab's face, its
    // clear parts clear; the eyedropper still reads the picture's own colours.
    shownThumbnail = thumbnail;
    // When the blend cannot be made LaidOverFace returns an empty pointer, and the plain thumbnail
    // is shown.
    if (AlphaApplied() && !mask.IsNull())
        if (CDIBPtr over = LaidOverFace(thumbnail); !over.IsNull())
            shownThumbnail = over;
    view->ShowWindow(SW_HIDE);
    // The messages carry bare pointers into the bitmaps. Both bitmaps are held in members, so
    // their memory is still there after this method returns; a local would not give that.
    view->SendMessage(kWatermarkPreviewSetImage, reinterpret_cast<WPARAM>(shownThumbnail->GetInfoHeader()),
                      reinterpret_cast<LPARAM>(shownThumbnail->GetBits()));
    view->SendMessage(kWatermarkPreviewSetPickImage, reinterpret_cast<WPARAM>(thumbnail->GetInfoHeader()),
                      reinterpret_cast<LPARAM>(thumbnail->GetBits()));
    view->SendMessage(kWatermarkPreviewPlace, 0, reinterpret_cast<LPARAM>(&thumbnailRect));
    view->ShowWindow(SW_SHOW);
}

CDIBPtr CDialogBatchProcessWatermark::LaidOverFace(const CDIBPtr& shown) const
{
    // The blend below steps through three bytes per pixel, so another depth is refused.
    if (shown.IsNull() || mask.IsNull() || shown->GetBitCount() != 24)
        return CDIBPtr();
    const int w = shown->GetWidth(), h = shown->GetHeight();
    // The mask has the size of the full picture while the thumbnail may be reduced, so it is
    // scaled to match when they differ.
    CDIBPtr alpha = mask;
    if (alpha->GetWidth() != w || alpha->GetHeight() != h)
        alpha = IP_ScaleDIBCopy(mask, w, h, static_cast<int>(RescaleFilter::Lanczos3), nullptr, nullptr);
    if (alpha.IsNull() || (alpha->GetBitCount() != 8 && alpha->GetBitCount() != 24))
        return CDIBPtr();
    // Bytes per mask pixel, 1 or 3. For a 24 bit mask the first byte of each pixel serves as the
    // alpha.
    const int step = alpha->GetBitCount() / 8;
    CDIBFactoryLock factory;
    // Blends into a duplicate, because the bitmap passed in may be the picture itself and has to
    // keep its colours.
    CDIBPtr over = factory->DuplicateDIB(shown);
    if (over.IsNull())
        return CDIBPtr();
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    // In the byte order of a 24 bit bitmap: blue, green, red.
    const BYTE matte[3] = {GetBValue(face), GetGValue(face), GetRValue(face)};
    for (int y = 0; y < h; ++y)
    {
        BYTE* row = over->GetScanLine(y);
        const BYTE* a = alpha->GetScanLine(y);
        // Colour and mask advance at their own pace: at x = 2 the colour bytes are 6 to 8, and the
        // mask byte is 2 with a step of 1 or 6 with a step of 3.
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = IP_SampleOverColour(row[3 * x + c], a[step * x], matte[c]);
    }
    return over;
}

void CDialogBatchProcessWatermark::UseBuiltInPicture()
{
    if (!GetSafeHwnd())
        return;
    CheckDlgButton(kApplyAlpha, BST_CHECKED);
    CheckDlgButton(kApplyTransparency, BST_UNCHECKED);
    // Setting the text of an edit sends EN_CHANGE at once, and ready at 0 makes OnCommand ignore
    // it. The old value is put back instead of 1, so a caller that had already muted the tab stays
    // muted.
    const int wasReady = ready;
    ready = 0;
    for (UINT edit : {kRedEdit, kGreenEdit, kBlueEdit})
        SetDlgItemText(static_cast<int>(edit), u"0");
    ready = wasReady;
    EnableColourControls(false);
    // The path is set first, as both calls that follow work from it.
    path = kBuiltInName;
    RememberPicture();
    LoadWatermarkPicture(false);
    Refresh();
}

void CDialogBatchProcessWatermark::OnChooseFromList()
{
    // The index is -1 when nothing is selected. It is also checked against remembered, which it is
    // about to address.
    const int selected = list.GetCurSel();
    if (selected < 0 || selected >= static_cast<int>(remembered.size()))
        return;
    path = remembered[static_cast<size_t>(selected)];
    if (path.empty())
        return;
    if (!LoadWatermarkPicture(false))
    {
        const CString message = Text(kCannotLoad), caption = Text(kTitle);
        ::MessageBoxW(GetSafeHwnd(), message.GetString(), caption.GetString(), MB_OK | MB_ICONEXCLAMATION);
        // A picture that no longer loads is taken out of both lists at the same position, and the
        // tab falls back to the built-in one.
        remembered.erase(remembered.begin() + selected);
        list.DeleteString(selected);
        path = kBuiltInName;
        list.SetCurSel(0);
        LoadWatermarkPicture(false);
    }
    Refresh();
}

void CDialogBatchProcessWatermark::OnBrowse()
{
    std::vector<std::u16string> chosen;
    // If choosePictures is set it supplies the files and no dialog opens. An empty result, such as
    // after a cancelled dialog, leaves everything as it was.
    if (choosePictures)
        chosen = choosePictures();
    else
    {
        CImageOpenDialog dialog;
        dialog.module = AfxGetResourceHandle();
        dialog.owner = GetSafeHwnd();
        dialog.multiple = true;
        const CString title = Text(kOpenTitle);
        std::copy_n(title.GetString(), std::min<int>(title.GetLength(), CImageOpenDialog::kTitleLength), dialog.title);
        if (dialog.DoModal())
            chosen = dialog.chosen;
    }
    // Each readable file is remembered and loaded in turn, so the last one ends up as the current
    // picture. An empty name ends the list.
    for (const std::u16string& one : chosen)
    {
        if (one.empty())
            break;
        Image image(one.c_str(), nullptr);
        // Checked before path is touched, so a file that is not a readable picture is skipped and
        // the current choice survives.
        if (!image.ReadInfo() || image.GetWidth(0) <= 0)
            continue;
        path = one;
        RememberPicture();
        LoadWatermarkPicture(false);
        Refresh();
    }
}

void CDialogBatchProcessWatermark::OnColourTyped(UINT edit)
{
    CString text;
    GetDlgItemText(static_cast<int>(edit), text);
    // Compares with the text handled last for this colour. Should moving the spin write the same
    // text back into the edit, the repeat stops here. Empty text is ignored, so the user can clear
    // the field before typing.
    CString& seen = lastSeen[EditIndex(edit)];
    if (text.IsEmpty() || text == seen)
        return;
    // Noted before the spin is moved, since a notification caused by that move would arrive inside
    // this call.
    seen = text;
    // Read as signed so that a negative entry becomes 0; 300 becomes 255.
    const int value = std::clamp(static_cast<int>(GetDlgItemInt(static_cast<int>(edit), nullptr, TRUE)), 0, 255);
    if (CWnd* spin = GetDlgItem(static_cast<int>(SpinOf(edit))))
        spin->SendMessage(UDM_SETPOS32, 0, value);
    Refresh();
}

BOOL CDialogBatchProcessWatermark::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id)
    {
    case kList:
        if (code == CBN_SELCHANGE)
            OnChooseFromList();
        return TRUE;
    case kBrowse:
        if (code == BN_CLICKED)
            OnBrowse();
        return TRUE;
    case kBuiltIn:
        if (code == BN_CLICKED)
            UseBuiltInPicture();
        return TRUE;
    case kApplyAlpha:
        if (code == BN_CLICKED)
        {
            // A click on either box clears the other, even when the clicked one was just turned
            // off, so both can be off but not both on.
            CheckDlgButton(kApplyTransparency, BST_UNCHECKED);
            EnableColourControls(false);
            ShowThumbnail();
            Refresh();
        }
        return TRUE;
    case kApplyTransparency:
        if (code == BN_CLICKED)
        {
            // The box has already changed when the click arrives, so its state now tells whether
            // the colour controls are needed.
            EnableColourControls(IsDlgButtonChecked(kApplyTransparency) == BST_CHECKED);
            CheckDlgButton(kApplyAlpha, BST_UNCHECKED);
            ShowThumbnail();
            Refresh();
        }
        return TRUE;
    case kKeepAspect:
        if (code == BN_CLICKED)
        {
            // Ticking the box reloads the picture, which resets the owner's rectangle to the
            // picture's proportions. Passing true keeps the transparency mode.
            if (IsDlgButtonChecked(kKeepAspect) == BST_CHECKED)
                LoadWatermarkPicture(true);
            Refresh();
        }
        return TRUE;
    case kRedEdit:
    case kGreenEdit:
    case kBlueEdit:
        // Text that code sets while ready is 0, or while the tab is hidden, is not taken as
        // typing.
        if (code == EN_CHANGE && ready && IsWindowVisible())
            OnColourTyped(id);
        else if (code == EN_KILLFOCUS)
        {
            // A field left empty gets a 0 when the focus leaves it. That raises EN_CHANGE in turn,
            // and so the spin follows through OnColourTyped.
            CString text;
            GetDlgItemText(static_cast<int>(id), text);
            if (text.IsEmpty())
                SetDlgItemText(static_cast<int>(id), u"0");
        }
        return TRUE;
    default: break;
    }
    return CTabFilterPageEx::OnCommand(wParam, lParam);
}

LRESULT CDialogBatchProcessWatermark::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kWatermarkPreviewColour)
    {
        // Any value other than 1 switches the tab to key colour transparency; with 1 the colour is
        // taken over and the mode stays.
        if (wParam != 1)
        {
            CheckDlgButton(kApplyAlpha, BST_UNCHECKED);
            CheckDlgButton(kApplyTransparency, BST_CHECKED);
            EnableColourControls(true);
            ShowThumbnail();
        }
        const COLORREF colour = static_cast<COLORREF>(lParam);
        // A COLORREF keeps red in its lowest byte: 0x00FF8000 splits into red 0, green 128 and
        // blue 255.
        const int parts[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
        const UINT spins[3] = {kRedSpin, kGreenSpin, kBlueSpin};
        // The three spins are set as one change, so edit notifications are muted and a single
        // Refresh follows.
        const int wasReady = ready;
        ready = 0;
        for (int i = 0; i < 3; ++i)
            if (CWnd* spin = GetDlgItem(static_cast<int>(spins[i])))
                spin->SendMessage(UDM_SETPOS32, 0, parts[i]);
        ready = wasReady;
        Refresh();
        return 0;
    }
    // Saved before the base class handles the message. The data comes from remembered, not from
    // the list control.
    if (message == WM_DESTROY)
        WriteList();
    return CTabFilterPageEx::WindowProc(message, wParam, lParam);
}

void CDialogBatchProcessWatermark::LoadSettings(CBatchPlusOperation* settings, BOOL loadPicture)
{
    // Here the second argument being true means that the picture is loaded; without it the
    // settings and the list are updated and the picture stays as it is.
    auto* overlay = dynamic_cast<CBatchImageOverlay*>(settings);
    if (!overlay || !GetSafeHwnd())
        return;
    const CBatchImageOverlayImage& image = overlay->GetImage();
    ready = 0;
    const int parts[3] = {image.GetRed(), image.GetGreen(), image.GetBlue()};
    const UINT spins[3] = {kRedSpin, kGreenSpin, kBlueSpin};
    for (int i = 0; i < 3; ++i)
        if (CWnd* spin = GetDlgItem(static_cast<int>(spins[i])))
            spin->SendMessage(UDM_SETPOS32, 0, std::clamp(parts[i], 0, 255));
    CheckDlgButton(kApplyAlpha, image.GetApplyAlphaChannel() ? BST_CHECKED : BST_UNCHECKED);
    if (image.GetApplyAlphaChannel())
    {
        CheckDlgButton(kApplyTransparency, BST_UNCHECKED);
        EnableColourControls(false);
    }
    // Evaluated after the alpha setting, so if a record has both set, the key colour wins: its box
    // is ticked, the alpha box is cleared and the colour controls are enabled.
    CheckDlgButton(kApplyTransparency, image.GetApplyTransparency() ? BST_CHECKED : BST_UNCHECKED);
    if (image.GetApplyTransparency())
    {
        EnableColourControls(true);
        CheckDlgButton(kApplyAlpha, BST_UNCHECKED);
    }
    else
        EnableColourControls(false);
    if (GetDlgItem(kKeepAspect))
        CheckDlgButton(kKeepAspect, image.GetMaintainAspectRatio() ? BST_CHECKED : BST_UNCHECKED);
    const CString stored = image.GetFilePath();
    path = stored.GetString() ? stored.GetString() : u"";
    // A record without a path stands for the built-in picture.
    if (path.empty())
        path = kBuiltInName;
    RememberPicture();
    if (loadPicture)
        LoadWatermarkPicture(false);
    ready = 1;
}

void CDialogBatchProcessWatermark::StoreSettings(CBatchPlusOperation* settings)
{
    auto* overlay = dynamic_cast<CBatchImageOverlay*>(settings);
    if (!overlay || !GetSafeHwnd())
        return;
    CBatchImageOverlayImage& image = overlay->GetImage();
    // Writes straight into the operation's own image record. The spin values go in as they are, as
    // their range already limits them.
    image.SetRed(GetRed());
    image.SetGreen(GetGreen());
    image.SetBlue(GetBlue());
    image.SetApplyAlphaChannel(IsDlgButtonChecked(kApplyAlpha) == BST_CHECKED ? 1 : 0);
    image.SetApplyTransparency(IsDlgButtonChecked(kApplyTransparency) == BST_CHECKED ? 1 : 0);
    // The record loads a path it is given; the tab's own picture then goes in.
    const CString stored = image.GetFilePath();
    // Set only when it differs, which spares loading the same file again.
    if (std::u16string(stored.GetString() ? stored.GetString() : u"") != path)
        image.SetFilePath(CString(path.c_str()));
    // Fills in the picture when the record could not get one from the path.
    if (!picture.IsNull() && image.GetPicture().IsNull())
        image.SetPicture(picture);
    // If both have a picture but the sizes differ, the one shown in the tab replaces the record's.
    if (!picture.IsNull() && !image.GetPicture().IsNull() &&
        (image.GetPicture()->GetWidth() != picture->GetWidth() || image.GetPicture()->GetHeight() != picture->GetHeight()))
        image.SetPicture(picture);
    if (GetDlgItem(kKeepAspect))
        image.SetMaintainAspectRatio(IsDlgButtonChecked(kKeepAspect) == BST_CHECKED ? 1 : 0);
}
