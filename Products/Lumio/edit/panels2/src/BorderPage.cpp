// The border page: its folders and lists, the background, edge and effect
// choices, the margins (one slider for all, a pop-up for each), the result
// size, the thumbnails, the render through CBorder and the parameters.
#include "Products/Lumio/edit/panels2/BorderPage.h"

#include "PageXml.h"

#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/tools/PickerTools.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"

#include "Common/imaging/Draw.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/develop/ParameterDocument.h"
#include "Common/ui/AngleControl.h"
#include "Common/ui/ColorPicker.h"
#include "Common/ui/FancySlider.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/SystemMetrics.h"
#include "Platform/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace
{
// ActivateTool passes this id to the host to create the tool that picks a colour in the picture.
constexpr GUID kBorderColourToolGuid{0x8E7EA6F1, 0x853E, 0x4320, {0x9C, 0xE0, 0xE0, 0x51, 0x88, 0x58, 0x10, 0x07}};
constexpr int kBorderSliderStyle = 34, kBorderMarginSliderStyle = 33;
constexpr int kBorderPickingCursor = 3;
constexpr int kBorderMarginMax = 100;
constexpr int kBorderIconReset = 26121;
// IsBorderImageFile compares these with a lower-cased path, so an entry added here has to be in
// lower case.
constexpr const char16_t* kBorderExtensions[] = {u".bmp", u".jpg", u".gif", u".tif", u".emf", u".png"};

// One slider of the page. The id names the dialog control and is also the key Slider() uses to
// find the member, so a row and a case there belong together.
struct BorderSliderRow
{
    UINT id;
    UINT caption;
    int min, max, style;
};
// OnInitDialog walks this table to attach and set up the sliders. A new row also needs its own
// case in Slider(), whose default answers with the bevel strength slider.
constexpr BorderSliderRow kBorderSliders[] = {
    {kBorderEdgeBlur, kTextBorderEdgeBlur, 0, 50, kBorderSliderStyle},
    {kBorderMargin, kTextBorderMargin, 0, 100, kBorderMarginSliderStyle},
    {kBorderShadowOpacity, 26906, 1, 255, kBorderSliderStyle},
    {kBorderShadowBlur, kTextBorderShadowBlur, 1, 100, kBorderSliderStyle},
    {kBorderBevelSize, 26908, 1, 100, kBorderSliderStyle},
    {kBorderBevelStrength, 26746, 1, 100, kBorderSliderStyle},
};

// The picture files of a folder, full paths, in the order the search gives them.
std::vector<std::u16string> BorderFiles(const std::u16string& folder)
{
    // A folder that is missing or cannot be searched gives an empty vector, not an error. The
    // positions in this vector are later used as list positions, so its order matters to FillLists
    // and OnListChanged.
    std::vector<std::u16string> files;
    WIN32_FIND_DATAW found{};
    const std::u16string pattern = folder + u"/*.*";
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return files;
    // The first entry has already been delivered by FindFirstFileW, so the body runs once before
    // FindNextFileW is asked for another.
    do
    {
        const std::u16string path = folder + u"/" + found.cFileName;
        // The directory test also drops the "." and ".." entries that the *.* pattern brings in.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsBorderImageFile(path))
            files.push_back(path);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return files;
}

// A picture file decoded to 24 bits inside a box; empty when it cannot be read.
CDIBPtr DecodeBorderPicture(const std::u16string& file, int width, int height)
{
    // FillParams leaves the name empty when a list has no files, so an empty name is an ordinary
    // case here and gives an empty picture.
    if (file.empty())
        return CDIBPtr();
    Image image(file.c_str(), nullptr);
    if (!image.ReadInfo())
        return CDIBPtr();
    ImageLoadOptions options;
    options.maxWidth = width;
    options.maxHeight = height;
    options.bitsPerPixel = 24;
    bool decoded = false;
    // An exception from the decoder counts as a failed load. Callers run inside painting and
    // rendering and test the result with IsNull, so a damaged file costs them the picture and does
    // not break off the drawing or the render.
    try
    {
        decoded = image.Load(options);
    }
    catch (...)
    {
        decoded = false;
    }
    return decoded ? image.GetPageDIB(-1) : CDIBPtr();
}
} // namespace

// The test looks for the extension anywhere in the lower-cased path, so case does not matter and
// "a.TIFF" passes through the ".tif" inside it, while "a.jpeg" matches none of the entries.
bool IsBorderImageFile(const std::u16string& path)
{
    std::u16string lower = path;
    for (char16_t& c : lower)
        c = char16_t(std::towlower(wint_t(c)));
    return std::any_of(std::begin(kBorderExtensions), std::end(kBorderExtensions),
                       [&](const char16_t* e) { return lower.find(e) != std::u16string::npos; });
}

std::u16string BorderPicturesFolder()
{
    // The path is built relative to the program directory. FillLists and OpenThumbnails both
    // append "/textures" or "/edges" to it, so list and pop-up look in the same folders.
    return win32::Utf8ToUtf16(win32::ProgramDir() + "/../share/Vor Systems/borders");
}

// Margins are relative to the mean of width and height, not to their own side, so equal margin
// values give strips of equal thickness. For an 800 x 600 picture the base is 700 for all four
// sides.
SIZE BorderResultSize(int width, int height, int top, int bottom, int left, int right)
{
    const double s = (width + height) / 2.0;
    // The factor 10 is the same one FillParams applies to the margins. The conversion to int cuts
    // off the fraction, and a negative margin adds nothing instead of shrinking the result.
    const auto side = [s](int margin) { return std::max(0, int(s * margin * 10 * kBorderMarginUnit)); };
    return SIZE{width + side(left) + side(right), height + side(top) + side(bottom)};
}

BEGIN_MESSAGE_MAP(CBorderDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_MESSAGE(kAngleChanged, OnAngleChanged)
ON_MESSAGE(kAngleDistance, OnDistanceChanged)
ON_MESSAGE(kColorPickerChanged, OnColourChanged)
ON_MESSAGE(kBorderMarginChanged, OnMarginChanged)
ON_MESSAGE(kThumbnailEdgePicked, OnEdgePicked)
ON_MESSAGE(kThumbnailTexturePicked, OnTexturePicked)
ON_WM_TIMER()
ON_WM_DRAWITEM()
ON_WM_DESTROY()
ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

CBorderDlg::CBorderDlg() : CTabFilterPage(kBorderTemplate), filter(std::make_unique<CBorder>())
{
    // The window classes have to exist before CreatePage builds the dialog, because a dialog
    // template can only create controls whose classes are already registered.
    RegisterAngleControlClass(AfxGetInstanceHandle());
    RegisterColorPickerClasses(AfxGetInstanceHandle());
}

// The window is destroyed here, while the object is still a complete CBorderDlg, so that its own
// OnDestroy handles the message. The pop-up is released first, and OnDestroy then finds nothing
// left to cancel.
CBorderDlg::~CBorderDlg()
{
    thumbnails.reset();
    if (m_hWnd)
        DestroyWindow();
    if (filter)
        filter->EnableCaching(0);
}

BOOL CBorderDlg::CreatePage(CWnd* parent) { return Create(kBorderTemplate, parent); }

BOOL CBorderDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    // The host is kept for the later calls that need tools, zoom controls or the working image.
    // Those places test it for null before they use it.
    host = filterHost;
    info->infoFlags = kBorderFlags;
    info->renderFlags = kBorderRenderFlags;
    SetTitle(info, kTextBorderPage);
    return TRUE;
}

int CBorderDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextBorderPage, buffer); }

void CBorderDlg::GetPresetKeyName(WCHAR* buffer) { LoadName(kTextBorderPresets, buffer); }

// Maps a control id to its slider member. Any id without a case gets the bevel strength slider, so
// callers should pass ids from the slider table.
CSafeFancySlider& CBorderDlg::Slider(UINT id)
{
    switch (id)
    {
    case kBorderEdgeBlur: return edgeBlurSlider;
    case kBorderMargin: return marginSlider;
    case kBorderShadowOpacity: return shadowOpacitySlider;
    case kBorderShadowBlur: return shadowBlurSlider;
    case kBorderBevelSize: return bevelSizeSlider;
    default: return bevelStrengthSlider;
    }
}

// Without a window a box reads as unchecked. FillParams derives its types from the colour and
// straight-edge boxes, so an unchecked box there means type 1, texture or shaped edge.
bool CBorderDlg::IsChecked(UINT id) const { return m_hWnd && ::IsDlgButtonChecked(m_hWnd, int(id)) == BST_CHECKED; }

void CBorderDlg::SetChecked(UINT id, bool on)
{
    if (m_hWnd)
        ::CheckDlgButton(m_hWnd, int(id), on ? BST_CHECKED : BST_UNCHECKED);
}

std::u16string CBorderDlg::GetDlgText(UINT id) const
{
    return m_hWnd ? win::WindowText(::GetDlgItem(m_hWnd, int(id))) : std::u16string();
}

// The numbers are those of SetMargin and of the margins pop-up: 1 top, 2 bottom, 3 left, 4 right.
// Here any other number also answers with the right margin, whereas SetMargin ignores it.
int CBorderDlg::GetMargin(int which) const
{
    switch (which)
    {
    case 1: return marginTop;
    case 2: return marginBottom;
    case 3: return marginLeft;
    default: return marginRight;
    }
}

void CBorderDlg::ShowControls(std::initializer_list<UINT> ids, bool show)
{
    for (UINT id : ids)
        ::ShowWindow(::GetDlgItem(m_hWnd, int(id)), show ? SW_SHOW : SW_HIDE);
}

// ---- opening and closing --------------------------------------------------------------------------

BOOL CBorderDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    // The page shows the whole picture and takes the zoom controls away while it is open.
    // OnDestroy and DeactivateTool show them again.
    if (host && host->GetHost())
        if (CViewTabManager* views = host->GetHost()->GetTabManager())
        {
            views->FitZoom(kFitWhole, TRUE);
            views->ShowZoomControls(FALSE);
        }
    // The lists have to be filled before Reset, which selects their first entry and enables the
    // step buttons according to the number of files.
    FillLists();
    for (const BorderSliderRow& row : kBorderSliders)
    {
        CSafeFancySlider& slider = Slider(row.id);
        // A control that already has its window attached must not be subclassed a second time,
        // hence the test here and in the button loop below.
        if (!slider.m_hWnd)
            slider.SubclassDlgItem(int(row.id), this);
        slider.SetWindowText(panelcolors::LoadPanelText(row.caption).c_str());
        InitFancySlider(slider, row.min, row.max, row.min, row.style);
    }
    const std::pair<CVorButtonST*, UINT> buttons[] = {
        {&edgeBrowse, kBorderEdgeBrowse},     {&edgePrevious, kBorderEdgePrevious}, {&edgeNext, kBorderEdgeNext},
        {&texturePrevious, kBorderTexturePrevious}, {&textureNext, kBorderTextureNext},
        {&textureBrowse, kBorderTextureBrowse}, {&marginsButton, kBorderMargins},  {&resetButton, kBorderReset}};
    for (const auto& [button, id] : buttons)
    {
        if (!button->m_hWnd)
            button->SubclassDlgItem(int(id), this);
        // Four of the page's buttons work without a text of their own here: the step buttons and
        // the reset button pass 0 where the browse and margins buttons pass a tip.
        InitPanelButton(*button, id == kBorderMargins ? kTextBorderMarginsTip
                                 : id == kBorderEdgeBrowse ? kTextBorderEdgesTip
                                 : id == kBorderTextureBrowse ? kTextBorderTexturesTip
                                                              : 0,
                        0);
    }
    resetButton.SetIconById(kBorderIconReset, 16, 16, 0, 0, 0);
    ::SendDlgItemMessageW(m_hWnd, kBorderAngle, kAngleSetDiscMode, 0, 1);
    // The starting values come from the same method as the reset button, so the two cannot drift
    // apart.
    Reset();
    UpdatePreview(FALSE);
    ApplySchemeColors();
    return TRUE;
}

void CBorderDlg::OnDestroy()
{
    // An open pop-up is cancelled; the page going away takes no pick from it.
    if (thumbnails)
    {
        thumbnails->SetOwnerWindow(nullptr);
        if (thumbnails->m_hWnd)
            thumbnails->CancelAndClose();
        thumbnails.reset();
    }
    KillTimer(kBorderPopupTimer);
    // The margins pop-up was created with this page as its parent, so it is released while the
    // page's window still exists.
    marginsPopup.reset();
    if (host && host->GetHost())
        if (CViewTabManager* views = host->GetHost()->GetTabManager())
            views->ShowZoomControls(TRUE);
    // The base class comes last, after the pop-ups, the timer and the zoom controls have been
    // dealt with.
    CTabFilterPage::OnDestroy();
}

void CBorderDlg::ApplySchemeColors()
{
    // The colours can be applied again at any time, as OnSysColorChange does, so buttons that have
    // no window are passed over.
    for (CVorButtonST* b : {&edgeBrowse, &edgePrevious, &edgeNext, &texturePrevious, &textureNext, &textureBrowse,
                            &marginsButton, &resetButton})
        if (b->m_hWnd)
            ApplyPanelButtonColors(*b);
}

void CBorderDlg::OnSysColorChange() { ApplySchemeColors(); }

// Makes sure the host's current tool is a colour picker that reports to this page. It may be
// called repeatedly: the tool is created only if another kind is current, and attached only if it
// is not the one already remembered.
void CBorderDlg::ActivateTool()
{
    if (!host)
        return;
    if (!dynamic_cast<CColorSelectTool*>(host->GetTool()))
    {
        host->CreateTool(kBorderColourToolGuid, nullptr);
        // The remembered pointer is cleared because a new tool could be placed at the address of
        // the old one and would then be taken for already attached.
        attached = nullptr;
    }
    // The host is asked again, since the tool may have been created just above. If creation
    // failed, the cast gives null and nothing is attached.
    if (auto* tool = dynamic_cast<CColorSelectTool*>(host->GetTool()); tool && tool != attached)
    {
        tool->Attach(this);
        tool->SetPickMode(kBorderPickingCursor);
        attached = tool;
    }
}

void CBorderDlg::DeactivateTool()
{
    if (host && host->GetHost())
        if (CViewTabManager* views = host->GetHost()->GetTabManager())
            views->ShowZoomControls(TRUE);
    // Forgetting the tool makes the next ActivateTool attach whatever tool the host has by then.
    attached = nullptr;
    CTabFilterPage::DeactivateTool();
}

void CBorderDlg::OnNotify(int code, void* data)
{
    // The colour picked in the picture becomes the background.
    if (code != kColourPicked || !data)
        return;
    // The data is three bytes in the order blue, green, red, while RGB takes red first. The bytes
    // 10, 20, 30 become RGB(30, 20, 10).
    const BYTE* bgr = static_cast<const BYTE*>(data);
    backgroundColor = RGB(bgr[2], bgr[1], bgr[0]);
    ::SendDlgItemMessageW(m_hWnd, kBorderColour, kColorPickerSetColor, 0, LPARAM(backgroundColor));
    UpdatePreview(FALSE);
}

// ---- lists, choices, margins ----------------------------------------------------------------------

void CBorderDlg::FillLists()
{
    // Each list mirrors its vector: entry n of the combo box has to be element n of the vector,
    // because the selected position is used as an index. Sorting one without the other would show
    // one file and render another.
    textures = BorderFiles(BorderPicturesFolder() + u"/textures");
    edges = BorderFiles(BorderPicturesFolder() + u"/edges");
    for (const auto& [id, files] : {std::pair<UINT, const std::vector<std::u16string>*>{kBorderTextureList, &textures},
                                    std::pair<UINT, const std::vector<std::u16string>*>{kBorderEdgeList, &edges}})
    {
        ::SendDlgItemMessageW(m_hWnd, int(id), CB_RESETCONTENT, 0, 0);
        // The items are the full paths, which is what SelectPicked searches for when the thumbnail
        // pop-up reports a file.
        for (const std::u16string& f : *files)
            ::SendDlgItemMessageW(m_hWnd, int(id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
        ::SendDlgItemMessageW(m_hWnd, int(id), CB_SETCURSEL, 0, 0);
    }
    textureIndex = edgeIndex = 0;
}

void CBorderDlg::Reset()
{
    if (!m_hWnd)
        return;
    textureIndex = edgeIndex = 0;
    ::SendDlgItemMessageW(m_hWnd, kBorderTextureList, CB_SETCURSEL, 0, 0);
    ::SendDlgItemMessageW(m_hWnd, kBorderEdgeList, CB_SETCURSEL, 0, 0);
    edgeBlurSlider.SetPos(0);
    marginSlider.SetPos(15);
    // The last slider position is set together with the four margins, so the next move is measured
    // from 15. Left at an older value, it would make the first move shift the margins by the wrong
    // amount.
    lastMarginSlider = marginTop = marginBottom = marginLeft = marginRight = 15;
    shadowOpacitySlider.SetPos(75);
    shadowBlurSlider.SetPos(45);
    bevelSizeSlider.SetPos(25);
    bevelStrengthSlider.SetPos(50);
    SetChecked(kBorderColourBackground, true);
    SetChecked(kBorderTextureBackground, false);
    SetChecked(kBorderStraightEdge, true);
    SetChecked(kBorderShapedEdge, false);
    ShowControls({kBorderTextureList, kBorderEdgeList}, false);
    // These two run after the check boxes are set, because they end in OnListChanged, which reads
    // the boxes. OnBackground(false) also brings the colour picking tool back.
    OnBackground(false);
    OnEdge(false);
    // The angle control is not moved here. The effects are switched off just below, and SetSpot
    // places the spot from these fields once an effect is turned on.
    shadowDistance = 0.3;
    bevelDistance = 0.0;
    shadowAngle = 405;
    bevelAngle = 225;
    SetChecked(kBorderShadow, false);
    SetChecked(kBorderBevel, false);
    // The mode is derived from the shadow and bevel boxes, so they have to be cleared before this
    // call.
    UpdateMode();
    SetChecked(kBorderColouredBevel, true);
    backgroundColor = RGB(255, 255, 255);
    ::SendDlgItemMessageW(m_hWnd, kBorderColour, kColorPickerSetColor, 0, LPARAM(backgroundColor));
    ::SendDlgItemMessageW(m_hWnd, kBorderAngle, kAngleSetDiscMode, 0, 1);
    OnListChanged();
    UpdatePreview(FALSE);
}

// Swaps the colour controls for the texture controls or back, and the picture tool with them:
// picking a colour makes sense only while a colour is the background. The caller sets the check
// boxes first.
void CBorderDlg::OnBackground(bool texture)
{
    ShowControls({kBorderColour, kBorderColourLabel}, !texture);
    ShowControls({kBorderTextureThumb, kBorderTexturePrevious, kBorderTextureNext, kBorderTextureBrowse}, texture);
    // Both halves of the comma expression belong to the if. The tool is gone after DestroyTool, so
    // the pointer to it must not be kept. With a texture but no host the else branch runs, and
    // ActivateTool returns at once.
    if (texture && host)
        host->DestroyTool(), attached = nullptr;
    else
        ActivateTool();
    OnListChanged();
}

void CBorderDlg::OnEdge(bool shaped)
{
    ShowControls({kBorderEdgeThumb, kBorderEdgePrevious, kBorderEdgeNext, kBorderEdgeBrowse}, shaped);
    OnListChanged();
}

// The common end of every change of texture or edge: it reads the selections back from the lists,
// sets the step buttons, repaints the thumbnails and asks for a new preview.
void CBorderDlg::OnListChanged()
{
    if (!m_hWnd)
        return;
    // CB_GETCURSEL answers -1 when nothing is selected, and that becomes 0. Index 0 can therefore
    // occur with an empty list, which is why users of the index compare it with the size of the
    // vector.
    textureIndex = std::max(0, int(::SendDlgItemMessageW(m_hWnd, kBorderTextureList, CB_GETCURSEL, 0, 0)));
    edgeIndex = std::max(0, int(::SendDlgItemMessageW(m_hWnd, kBorderEdgeList, CB_GETCURSEL, 0, 0)));
    if (IsChecked(kBorderShapedEdge))
    {
        // There is no wrapping round. With five edges the previous button is off at index 0 and
        // the next button at index 4; with none, both are off.
        edgePrevious.EnableWindow(edgeIndex != 0 && !edges.empty());
        edgeNext.EnableWindow(!edges.empty() && edgeIndex != int(edges.size()) - 1);
    }
    if (IsChecked(kBorderTextureBackground))
    {
        texturePrevious.EnableWindow(textureIndex != 0 && !textures.empty());
        textureNext.EnableWindow(!textures.empty() && textureIndex != int(textures.size()) - 1);
    }
    // The thumbnails are owner-drawn, so invalidating them leads to OnDrawItem, which paints the
    // file at the new index.
    for (UINT thumb : {kBorderEdgeThumb, kBorderTextureThumb})
        ::InvalidateRect(::GetDlgItem(m_hWnd, int(thumb)), nullptr, TRUE);
    UpdatePreview(FALSE);
}

// Moves the selection by one place in either list. Any id other than the edge list is taken as the
// texture list, and a step beyond either end is ignored.
void CBorderDlg::Step(UINT list, int by)
{
    const std::vector<std::u16string>& files = list == kBorderEdgeList ? edges : textures;
    const int at = (list == kBorderEdgeList ? edgeIndex : textureIndex) + by;
    if (at < 0 || at >= int(files.size()))
        return;
    ::SendDlgItemMessageW(m_hWnd, int(list), CB_SETCURSEL, WPARAM(at), 0);
    // A combo box sends no CBN_SELCHANGE when its selection is set by a message, so the change has
    // to be reported by hand.
    OnListChanged();
}

// Derives the mode from the two check boxes and shows the controls that belong to it. Callers
// change the boxes first. If both were checked, the shadow would win.
void CBorderDlg::UpdateMode()
{
    borderMode = IsChecked(kBorderShadow) ? kBorderDropShadow : IsChecked(kBorderBevel) ? kBorderBevelled : kBorderPlain;
    ::SetDlgItemTextW(m_hWnd, kBorderEffectGroup,
                      panelcolors::LoadPanelText(borderMode == kBorderBevelled ? kTextBorderBevelCaption
                                                                               : kTextBorderShadowCaption)
                          .c_str());
    ShowControls({kBorderShadowOpacity, kBorderShadowBlur}, borderMode == kBorderDropShadow);
    ShowControls({kBorderBevelSize, kBorderBevelStrength, kBorderColouredBevel}, borderMode == kBorderBevelled);
    // Shadow and bevel share the group, the angle control and the frame. Only the caption and the
    // stored values behind the control differ, so SetSpot has to reload it after a change of mode.
    ShowControls({kBorderEffectGroup, kBorderAngle, kBorderEffectFrame}, borderMode != kBorderPlain);
    ShowControls({kBorderEdgeBlur}, borderMode != kBorderBevelled);
    SetSpot();
}

// Loads the shared angle control with the values of the current effect. The control's angle is the
// stored one plus 180, so a bevel angle of 225 is sent as 405.
void CBorderDlg::SetSpot()
{
    if (borderMode == kBorderPlain || !m_hWnd)
        return;
    // The message carries the address of this local float. That works because SendDlgItemMessage
    // returns only after the control has handled it; a posted message would arrive too late.
    float distance = float(borderMode == kBorderDropShadow ? shadowDistance : bevelDistance);
    const int angle = borderMode == kBorderDropShadow ? shadowAngle : bevelAngle;
    ::SendDlgItemMessageW(m_hWnd, kBorderAngle, kAngleSetSpot, WPARAM(angle + 180), reinterpret_cast<LPARAM>(&distance));
}

// Turns the control's degrees into the stored angle, which runs the other way round and starts
// half a turn away. For 90, b is -90, becomes 270, and the angle is 90. For 270, b is 90 and the
// angle is 270. For 600, b would be 420, so it is taken as 60 and the angle is 300.
void CBorderDlg::OnAngle(int a)
{
    int b = a - 180;
    if (b > 360)
        b = a - 540;
    const int angle = 360 - (b < 0 ? b + 360 : b);
    // The result goes to the effect that is showing, so shadow and bevel keep separate angles. In
    // plain mode neither is changed.
    if (borderMode == kBorderDropShadow)
        shadowAngle = angle;
    else if (borderMode == kBorderBevelled)
        bevelAngle = angle;
    UpdatePreview(FALSE);
}

// The slider moves the four margins by its own change and does not set them to its position, so
// differences made in the pop-up survive. With margins 15, 20, 15, 15 a move from 15 to 25 gives
// 25, 30, 25, 25.
void CBorderDlg::OnMarginSlider()
{
    const int now = marginSlider.GetPos(), by = now - lastMarginSlider;
    // The sums are not limited to 0 to 100. BorderResultSize treats negative values as no margin,
    // and OpenMarginsPopup clamps what it displays.
    marginTop += by, marginBottom += by, marginLeft += by, marginRight += by;
    lastMarginSlider = now;
}

// Takes one margin from the pop-up. The common slider stays where it is, and an unknown number
// changes nothing and asks for no preview.
void CBorderDlg::SetMargin(int which, int value)
{
    switch (which)
    {
    case 1: marginTop = value; break;
    case 2: marginBottom = value; break;
    case 3: marginLeft = value; break;
    case 4: marginRight = value; break;
    default: return;
    }
    UpdatePreview(FALSE);
}

void CBorderDlg::OpenMarginsPopup()
{
    marginsPopup.reset();
    // The clamp keeps a margin outside the range displayable. It affects the pop-up's starting
    // position only; the stored margin stays as it is until SetMargin is called for it.
    const auto clamp = [](int v) { return std::clamp(v, 0, kBorderMarginMax); };
    // The second value of a row is the margin number that SetMargin understands. Right is listed
    // before left, so the numbers run 1, 2, 4, 3 and must not be replaced by the position in the
    // array.
    const CDlgPopupSliders::Slider sliders[4] = {
        {CString(panelcolors::LoadPanelText(kTextBorderTop).c_str()), 1, 0, kBorderMarginMax, clamp(marginTop)},
        {CString(panelcolors::LoadPanelText(kTextBorderBottom).c_str()), 2, 0, kBorderMarginMax, clamp(marginBottom)},
        {CString(panelcolors::LoadPanelText(kTextBorderRight).c_str()), 4, 0, kBorderMarginMax, clamp(marginRight)},
        {CString(panelcolors::LoadPanelText(kTextBorderLeft).c_str()), 3, 0, kBorderMarginMax, clamp(marginLeft)},
    };
    marginsPopup = std::make_unique<CDlgPopupSliders>(this, kBorderMarginsPopup, 4, sliders);
    POINT at{};
    ::GetCursorPos(&at);
    RECT page{};
    GetWindowRect(&page);
    // The pop-up opens at the mouse. If the mouse is outside the page, for instance when the
    // button was pressed from the keyboard, the centre of the page is used.
    if (!PtInRect(&page, at))
        at = POINT{(page.left + page.right) / 2, (page.top + page.bottom) / 2};
    marginsPopup->ShowAt(at.x, at.y);
    if (marginsPopup->m_hWnd)
    {
        RECT r{};
        marginsPopup->GetWindowRect(&r);
        const int over = r.right - ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
        if (over > 0)
            marginsPopup->SetWindowPos(nullptr, r.left - over, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}

// ---- the thumbnail pop-up --------------------------------------------------------------------------

HWND CBorderDlg::PanelWindow() const
{
    // Climbs two levels to find the window the thumbnail pop-up covers. With only one parent that
    // parent is used, and with none the page itself.
    HWND above = ::GetParent(m_hWnd);
    if (HWND next = above ? ::GetParent(above) : nullptr)
        above = next;
    return above ? above : m_hWnd;
}

CThumbnailPopupWnd* CBorderDlg::GetThumbnailPopup() const
{
    // The object can outlive its window, because the pop-up can close by itself. Only one that
    // still has a window counts as open.
    return thumbnails && thumbnails->m_hWnd ? thumbnails.get() : nullptr;
}

void CBorderDlg::OpenThumbnails(int kind)
{
    if (!m_hWnd)
        return;
    thumbnails.reset(); // an earlier pop-up is closed
    const bool edge = kind == kThumbnailEdges;
    // The pop-up is created with the exact rectangle of the panel, so it covers it. OnTimer keeps
    // it there afterwards.
    RECT panel{};
    ::GetWindowRect(PanelWindow(), &panel);
    thumbnails = std::make_unique<CThumbnailPopupWnd>();
    if (!thumbnails->CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE | WS_DLGFRAME, panel, this, 0))
    {
        thumbnails.reset();
        return;
    }
    // Escape gives back the file that is current now.
    const std::vector<std::u16string>& files = edge ? edges : textures;
    const int index = edge ? edgeIndex : textureIndex;
    // The index may be 0 while the folder has no files, so it is checked, and an empty name stands
    // for no current file.
    thumbnails->SetCurrentFile(index >= 0 && index < int(files.size()) ? files[size_t(index)] : u"");
    thumbnails->OpenFolder(kind, BorderPicturesFolder() + (edge ? u"/edges" : u"/textures"));
    thumbnails->SetOwnerWindow(m_hWnd);
    thumbnails->SetFocus();
    // Both kinds of pop-up use the same timer id, so opening one after the other replaces the
    // timer and its period.
    SetTimer(kBorderPopupTimer, edge ? kBorderEdgePopupPeriod : kBorderTexturePopupPeriod, nullptr);
}

// Puts the pop-up back over the panel without activating it, so the keyboard focus stays where it
// is, and repaints it with its children at once.
void CBorderDlg::ShowPopupPreview()
{
    CThumbnailPopupWnd* popup = GetThumbnailPopup();
    if (!popup)
        return;
    RECT panel{};
    ::GetWindowRect(PanelWindow(), &panel);
    popup->SetWindowPos(nullptr, panel.left, panel.top, panel.right - panel.left, panel.bottom - panel.top,
                        SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
    popup->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// TRUE means the key has been used up: Escape cancels the choice, Return closes the pop-up
// normally. For other keys the pop-up gets the focus and FALSE leaves the key to the caller.
BOOL CBorderDlg::HandlePopupKey(int key)
{
    CThumbnailPopupWnd* popup = GetThumbnailPopup();
    if (!popup)
        return FALSE;
    if (key == VK_ESCAPE)
        return popup->CancelAndClose(), TRUE;
    if (key == VK_RETURN)
        return popup->ClosePopup(), TRUE;
    popup->SetFocus();
    return FALSE;
}

void CBorderDlg::OnTimer(UINT_PTR id)
{
    if (id != kBorderPopupTimer)
        return CTabFilterPage::OnTimer(id);
    CThumbnailPopupWnd* popup = GetThumbnailPopup();
    if (!popup)
    {
        KillTimer(kBorderPopupTimer); // closed by its own buttons
        return;
    }
    RECT panel{}, now{};
    ::GetWindowRect(PanelWindow(), &panel);
    popup->GetWindowRect(&now);
    // The timer polls because the pop-up is a window of its own and does not move with the panel.
    // Comparing the rectangles first avoids a repaint on every tick.
    if (!EqualRect(&panel, &now))
        ShowPopupPreview();
}

// The parameter is the address of a string owned by the sender, so it is read during this call and
// not kept. If no list entry begins with the path, CB_SELECTSTRING leaves the selection unchanged.
void CBorderDlg::SelectPicked(UINT list, WPARAM path)
{
    const auto* picked = reinterpret_cast<const std::u16string*>(path);
    if (!picked || !m_hWnd)
        return;
    ::SendDlgItemMessageW(m_hWnd, int(list), CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(picked->c_str()));
    OnListChanged();
}

LRESULT CBorderDlg::OnEdgePicked(WPARAM wParam, LPARAM)
{
    SelectPicked(kBorderEdgeList, wParam);
    return 0;
}

LRESULT CBorderDlg::OnTexturePicked(WPARAM wParam, LPARAM)
{
    SelectPicked(kBorderTextureList, wParam);
    return 0;
}

// Reckons from the host's working image, not from the picture being rendered. Without a host, an
// image or a window the label keeps its old text.
void CBorderDlg::ShowResultSize()
{
    CDIBPtr preview;
    if (host)
        host->GetWorkingImage(&preview, FALSE);
    if (preview.IsNull() || !m_hWnd)
        return;
    const SIZE size = BorderResultSize(preview->GetWidth(), preview->GetHeight(), marginTop, marginBottom,
                                       marginLeft, marginRight);
    WCHAR text[160] = {};
    swprintf_s(text, 160, u"%s %d x %d", panelcolors::LoadPanelText(kTextBorderSize).c_str(), int(size.cx),
               int(size.cy));
    ::SetDlgItemTextW(m_hWnd, kBorderResultSize, text);
}

// ---- messages -------------------------------------------------------------------------------------

LRESULT CBorderDlg::OnSliderChanged(WPARAM wParam, LPARAM)
{
    // The sender may identify itself by window handle or by control id, so both are compared. The
    // margin slider needs the extra step because its change has to be spread over the four margins
    // before the preview is made.
    if (HWND(wParam) == marginSlider.m_hWnd || UINT(wParam) == kBorderMargin)
        OnMarginSlider();
    UpdatePreview(FALSE);
    return 0;
}

LRESULT CBorderDlg::OnAngleChanged(WPARAM, LPARAM)
{
    // The angle is asked from the control; the message's own parameters are not used.
    OnAngle(int(::SendDlgItemMessageW(m_hWnd, kBorderAngle, kAngleGetDegrees, 0, 0)));
    return 0;
}

LRESULT CBorderDlg::OnDistanceChanged(WPARAM, LPARAM lParam)
{
    // The parameter points to a float. It is stored for the effect that is showing, and a null
    // pointer stores nothing.
    if (const float* d = reinterpret_cast<const float*>(lParam))
    {
        if (borderMode == kBorderDropShadow)
            shadowDistance = *d;
        else if (borderMode == kBorderBevelled)
            bevelDistance = *d;
    }
    UpdatePreview(FALSE);
    return 0;
}

LRESULT CBorderDlg::OnColourChanged(WPARAM, LPARAM)
{
    backgroundColor = COLORREF(::SendDlgItemMessageW(m_hWnd, kBorderColour, kColorPickerGetColor, 0, 0));
    UpdatePreview(FALSE);
    return 1;
}

LRESULT CBorderDlg::OnMarginChanged(WPARAM wParam, LPARAM lParam)
{
    // The pop-up sends the margin number from its slider table in wParam and the new value in
    // lParam.
    SetMargin(int(wParam), int(lParam));
    return 0;
}

BOOL CBorderDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == CBN_SELCHANGE && (id == kBorderTextureList || id == kBorderEdgeList))
        return OnListChanged(), TRUE;
    if (code == BN_CLICKED)
        switch (id)
        {
        case kBorderTextureBackground:
        case kBorderColourBackground:
            // Both boxes of the pair are set from the clicked id, so exactly one is on afterwards,
            // even when the one already on is clicked again. The same holds for the edge pair
            // below.
            SetChecked(kBorderTextureBackground, id == kBorderTextureBackground);
            SetChecked(kBorderColourBackground, id == kBorderColourBackground);
            OnBackground(id == kBorderTextureBackground);
            return TRUE;
        case kBorderStraightEdge:
        case kBorderShapedEdge:
            SetChecked(kBorderShapedEdge, id == kBorderShapedEdge);
            SetChecked(kBorderStraightEdge, id == kBorderStraightEdge);
            OnEdge(id == kBorderShapedEdge);
            return TRUE;
        case kBorderShadow:
        case kBorderBevel:
            // Shadow and bevel exclude each other, but both may be off, which is the plain border.
            // When both are on after a click, the one not clicked is switched off, and then
            // UpdateMode reads the boxes.
            if (IsChecked(kBorderShadow) && IsChecked(kBorderBevel))
                SetChecked(id == kBorderShadow ? kBorderBevel : kBorderShadow, false);
            UpdateMode();
            UpdatePreview(FALSE);
            return TRUE;
        case kBorderEdgePrevious: Step(kBorderEdgeList, -1); return TRUE;
        case kBorderEdgeNext: Step(kBorderEdgeList, 1); return TRUE;
        case kBorderTexturePrevious: Step(kBorderTextureList, -1); return TRUE;
        case kBorderTextureNext: Step(kBorderTextureList, 1); return TRUE;
        case kBorderMargins: OpenMarginsPopup(); return TRUE;
        case kBorderEdgeBrowse: OpenThumbnails(kThumbnailEdges); return TRUE;
        case kBorderTextureBrowse: OpenThumbnails(kThumbnailTextures); return TRUE;
        case kBorderReset: Reset(); return TRUE;
        // Nothing is stored for this box; FillParams reads it when the preview is rendered.
        case kBorderColouredBevel: UpdatePreview(FALSE); return TRUE;
        default: break;
        }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

void CBorderDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    const bool edge = id == int(kBorderEdgeThumb), texture = id == int(kBorderTextureThumb);
    if ((!edge && !texture) || !item)
    {
        CTabFilterPage::OnDrawItem(id, item); // the owner-drawn buttons draw themselves
        return;
    }
    // The current edge (inset 2 left and below, 3 above and right) or texture, scaled into the label.
    const std::vector<std::u16string>& files = edge ? edges : textures;
    const int index = edge ? edgeIndex : textureIndex;
    RECT r = item->rcItem;
    if (edge)
        r.left += 2, r.bottom -= 2, r.top += 3, r.right -= 3;
    if (index < 0 || index >= int(files.size()))
        return;
    // The file is decoded for each paint, with the label's rectangle as the size limit, so a large
    // picture is not held in memory. An unreadable file leaves the label without a picture.
    const CDIBPtr picture = DecodeBorderPicture(files[size_t(index)], r.right - r.left, r.bottom - r.top);
    if (!picture.IsNull())
        IP_StretchDrawDIB(picture, item->hDC, r, HALFTONE);
}

// ---- render ---------------------------------------------------------------------------------------

CBorderParams CBorderDlg::FillParams(const CDIBPtr& input, int scaleNum, int scaleDen)
{
    CBorderParams p;
    p.backgroundType = IsChecked(kBorderColourBackground) ? 0 : 1;
    p.backgroundColor = int(backgroundColor);
    // With an empty folder the index is still 0, so the size is checked and the name stays empty.
    p.textureFile = textureIndex < int(textures.size()) ? textures[size_t(textureIndex)] : u"";
    p.edgeType = IsChecked(kBorderStraightEdge) ? 0 : 1;
    p.edgeFile = edgeIndex < int(edges.size()) ? edges[size_t(edgeIndex)] : u"";
    // Margins are passed on in tenths of the panel's steps: the starting value 15 becomes 150.
    // BorderResultSize uses the same factor, and the two have to agree for the displayed size to
    // be right.
    p.marginTop = marginTop * 10;
    p.marginBottom = marginBottom * 10;
    p.marginLeft = marginLeft * 10;
    p.marginRight = marginRight * 10;
    p.shadowBlur = shadowBlurSlider.GetPos();
    p.shadowOpacity = shadowOpacitySlider.GetPos();
    // The bevel angle is passed half a turn further than it is stored. Its starting value 225
    // becomes 405, the same figure the shadow starts with.
    p.angle = borderMode == kBorderBevelled ? bevelAngle + 180 : shadowAngle;
    p.edgeBlur = edgeBlurSlider.GetPos();
    p.bevelSize = bevelSizeSlider.GetPos();
    // The strength follows the scale of the render and is rounded to the nearest whole number. A
    // slider at 50 gives 125 at full size and, at a scale of 1 to 2, 62.5, which becomes 63. The
    // lower limit of 1 prevents a division by zero.
    p.bevelStrength = int(bevelStrengthSlider.GetPos() * 2.5 * scaleNum / std::max(1, scaleDen) + 0.5);
    // The bevel's distance is turned round: a spot at 0.0 is passed as 1.0, and one at 1.0 as 0.0.
    p.shadowDistance = borderMode == kBorderBevelled ? 1.0 - bevelDistance : shadowDistance;
    p.coloredBevel = IsChecked(kBorderColouredBevel) ? 1 : 0;
    p.borderMode = borderMode;
    CDIBPtr preview;
    if (host)
        host->GetWorkingImage(&preview, FALSE);
    // The full size comes from the working image, since the input may be a scaled picture. Without
    // a working image the input's size serves, and without an input the size is 0.
    p.fullWidth = preview.IsNull() ? (input.IsNull() ? 0 : input->GetWidth()) : preview->GetWidth();
    p.fullHeight = preview.IsNull() ? (input.IsNull() ? 0 : input->GetHeight()) : preview->GetHeight();
    if (!input.IsNull())
    {
        // A picture is decoded only when its type is chosen, with the input's size as the limit.
        // If decoding fails the member stays empty.
        if (p.edgeType == 1)
        {
            p.edgePicture = DecodeBorderPicture(p.edgeFile, input->GetWidth(), input->GetHeight());
            // The edge picture is handed over as 8-bit grey. The decoder was asked for 24 bits, so
            // it is normally converted here.
            if (!p.edgePicture.IsNull() && p.edgePicture->GetPixelFormat() != PF_GREY8)
                p.edgePicture = IP_ConvertDIB(p.edgePicture, PF_GREY8, nullptr, nullptr, nullptr, 0);
        }
        if (p.backgroundType == 1)
            p.texturePicture = DecodeBorderPicture(p.textureFile, input->GetWidth(), input->GetHeight());
    }
    return p;
}

BOOL CBorderDlg::RenderFilteredImage(const CDIBPtr& source, CDIBPtr* destination, const RECT& region, int scaleNum,
                                     int scaleDen, IP_ProgressCallback progress, void* context, const RenderOptions&)
{
    if (!destination || source.IsNull())
        return FALSE;
    // The stage caches serve a render of the same picture at the same scale only.
    if (!IsSameRenderKey(scaleNum, scaleDen, region, source->GetPixelFormat()))
    {
        // Switching the cache off and on again empties it, so no stage result from another scale,
        // region or pixel format is reused.
        filter->EnableCaching(0);
        filter->EnableCaching(1);
    }
    CBorderParams params = FillParams(source, scaleNum, scaleDen);
    params.progress = progress;
    params.progressData = context;
    // The margin handlers just ask for a preview; the size label is brought up to date here, as
    // part of the render that follows.
    ShowResultSize();
    CDIBPtr out = filter->Run(source, params);
    if (out.IsNull())
        return FALSE;
    RememberRenderKey(scaleNum, scaleDen, region, source->GetPixelFormat());
    *destination = out;
    return TRUE;
}

// ---- parameters -----------------------------------------------------------------------------------

void CBorderDlg::GetXMLParameterString(std::u16string& out)
{
    // The values are saved in the panel's own units, without the conversions of FillParams, so
    // that SetParameters can put them straight back into the controls.
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"CBorder");
    doc.SetInt(u"EdgeBlur", edgeBlurSlider.GetPos());
    doc.SetInt(u"EdgeMarginSize", marginSlider.GetPos());
    doc.SetInt(u"MarginSizeLeft", marginLeft);
    doc.SetInt(u"MarginSizeRight", marginRight);
    doc.SetInt(u"MarginSizeTop", marginTop);
    doc.SetInt(u"MarginSizeBottom", marginBottom);
    doc.SetInt(u"DropShadowOpacity", shadowOpacitySlider.GetPos());
    doc.SetInt(u"DropShadowBlur", shadowBlurSlider.GetPos());
    doc.SetInt(u"BackgroundColor", int(backgroundColor));
    doc.SetInt(u"ColoredBevel", IsChecked(kBorderColouredBevel) ? 1 : 0);
    doc.SetInt(u"EdgeType", IsChecked(kBorderStraightEdge) ? 0 : 1);
    doc.SetInt(u"BackgroundType", IsChecked(kBorderColourBackground) ? 0 : 1);
    doc.SetInt(u"BorderMode", borderMode);
    // Both effects share the names DropShadowDistance and Angle. BorderMode tells which one they
    // belong to, and a plain border does not write them.
    if (borderMode == kBorderDropShadow || borderMode == kBorderBevelled)
    {
        doc.SetFloat(u"DropShadowDistance", borderMode == kBorderDropShadow ? shadowDistance : bevelDistance);
        doc.SetInt(u"Angle", borderMode == kBorderDropShadow ? shadowAngle : bevelAngle);
    }
    doc.SetInt(u"BevelSize", bevelSizeSlider.GetPos());
    doc.SetInt(u"BevelStrength", bevelStrengthSlider.GetPos());
    // Texture and edge are saved as list positions, not as file names, so the same number means
    // another file if the contents of the folders change.
    doc.SetInt(u"TextureNum", textureIndex);
    doc.SetInt(u"EdgeNum", edgeIndex);
    out = panels2::XmlOf(doc);
}

void CBorderDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    if (!ParseEntry(entry, doc) || !m_hWnd)
        return;
    // A value that is not in the document reads as 0.
    const auto number = [&](const WCHAR* name) {
        int value = 0;
        doc.GetInt(name, &value);
        return value;
    };
    edgeBlurSlider.SetPos(number(u"EdgeBlur"));
    marginSlider.SetPos(number(u"EdgeMarginSize"));
    marginLeft = number(u"MarginSizeLeft");
    marginRight = number(u"MarginSizeRight");
    marginTop = number(u"MarginSizeTop");
    marginBottom = number(u"MarginSizeBottom");
    shadowOpacitySlider.SetPos(number(u"DropShadowOpacity"));
    shadowBlurSlider.SetPos(number(u"DropShadowBlur"));
    backgroundColor = COLORREF(number(u"BackgroundColor"));
    ::SendDlgItemMessageW(m_hWnd, kBorderColour, kColorPickerSetColor, 0, LPARAM(backgroundColor));
    const bool shaped = number(u"EdgeType") != 0, texture = number(u"BackgroundType") != 0;
    // The boxes are set before OnEdge and OnBackground, because both end in OnListChanged, which
    // reads them to decide which step buttons to set.
    SetChecked(kBorderShapedEdge, shaped);
    SetChecked(kBorderStraightEdge, !shaped);
    OnEdge(shaped);
    SetChecked(kBorderTextureBackground, texture);
    SetChecked(kBorderColourBackground, !texture);
    OnBackground(texture);
    const int mode = number(u"BorderMode");
    // The mode is not assigned directly. It goes through the boxes, and UpdateMode derives it from
    // them and shows the matching controls.
    SetChecked(kBorderShadow, mode == kBorderDropShadow);
    SetChecked(kBorderBevel, mode == kBorderBevelled);
    UpdateMode();
    // Distance and angle go to the fields of the effect they were saved for, so loading a bevel
    // leaves the shadow's values alone and the other way round.
    double distance = 0.0;
    doc.GetFloat(u"DropShadowDistance", &distance);
    (mode == kBorderBevelled ? bevelAngle : shadowAngle) = number(u"Angle");
    (mode == kBorderBevelled ? bevelDistance : shadowDistance) = distance;
    // UpdateMode has already placed the spot, but with the values from before the load, so it is
    // placed again now.
    SetSpot();
    bevelSizeSlider.SetPos(number(u"BevelSize"));
    bevelStrengthSlider.SetPos(number(u"BevelStrength"));
    ::SendDlgItemMessageW(m_hWnd, kBorderTextureList, CB_SETCURSEL, WPARAM(number(u"TextureNum")), 0);
    ::SendDlgItemMessageW(m_hWnd, kBorderEdgeList, CB_SETCURSEL, WPARAM(number(u"EdgeNum")), 0);
    SetChecked(kBorderColouredBevel, number(u"ColoredBevel") != 0);
    // Reads the selections set above back into the indices. A number beyond the end of a list
    // clears its selection, which OnListChanged turns into index 0.
    OnListChanged();
    UpdatePreview(FALSE);
}
