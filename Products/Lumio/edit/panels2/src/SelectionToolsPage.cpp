/*
 * Runs the panel page on which a selection is drawn, inverted, cleared, swapped with the one
 * before it, shown as a picture, and saved to or loaded from bitmap files. The mask itself lives
 * in the views of the host's tab pane; the page reaches them through the host given to
 * GetFilterInfo and hands the mask to the engine after changing it. Tool and wand choices go to
 * the host's drawing settings and to the registry, but only once OnInitDialog has set the started
 * flag. Saved masks sit in one folder per picture size, and a group object wraps the page for the
 * engine.
 */
#include "Products/Lumio/edit/panels2/SelectionToolsPage.h"

#include "PageXml.h"
#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/engine/HostInterfaces.h"
#include "Products/Lumio/edit/panels/PanelTheme.h"
#include "Products/Lumio/edit/ui/EditPanelControls.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"
#include "Products/Lumio/edit/view/SelectionMask.h"

#include "Common/foundation/AppWindowRoutines.h"
#include "Common/imaging/DIBFactory.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/ui/FancySlider.h"

#include "Platform/win32/UserFolders.h"
#include "Platform/win32/Utf.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

using namespace panels2;

namespace
{
constexpr uint32_t kSelectionBmpFormat = 0x504D42u; // "BMP"
constexpr const char* kSavedSelectionsFolderName = "Vor Systems/Saved Selections";
constexpr const char16_t* kSelectionFileExtension = u".bmp";

// Ties a tool type to its radio button and its help text. OnCommand searches the rows by radio,
// while SwitchTool and ReadStoredChoices search by type, so both values must stay unique within
// the table.
struct SelectionToolRow
{
    int type;
    UINT radio;
    UINT description; // 0: a single space
};
constexpr SelectionToolRow kSelectionToolRows[] = {
    {kSelTypeFreehand, kSelFreehand, kTextSelFreehand}, {kSelType1, kSelToolType1, kTextSelType1},
    {kSelTypeRectangle, kSelRectangle, kTextSelRectangle}, {kSelTypeMagicWand, kSelMagicWand, kTextSelMagicWand},
    {kSelType4, kSelToolType4, 0},                       {kSelType5, kSelToolType5, 0},
};
// The order matters: ReadStoredChoices uses the stored mode number as a position in the combo box
// filled from this array, and takes the position back as colourMode. The entries must therefore
// follow the numeric order of the kWand modes.
constexpr UINT kSelectionWandModeTexts[] = {kTextWandHue, kTextWandBrightness, kTextWandRgb};
// SwitchTool hides everything listed here before showing what the new tool needs. An option
// control left out of this list would stay on screen after a change of tool.
constexpr UINT kSelectionOptionControls[] = {kSelShapeRectangle, kSelShapeEllipse, kSelWandConnected, kSelWandEverywhere,
                                    kSelWandMode,       kSelWandThreshold, kSelWandLabel};

std::filesystem::path SelectionPathOf(const std::u16string& text) { return std::filesystem::path(win32::Utf16ToUtf8(text)); }
std::u16string SelectionTextOf(const std::filesystem::path& path) { return win32::Utf8ToUtf16(path.string()); }

bool IsSelButtonChecked(HWND page, UINT id) { return ::IsDlgButtonChecked(page, int(id)) == BST_CHECKED; }
void CheckSelButton(HWND page, UINT id, bool on) { ::CheckDlgButton(page, int(id), on ? BST_CHECKED : BST_UNCHECKED); }
void ShowSelControl(HWND page, UINT id, bool on)
{
    // An id with no control on the page is passed over, so callers need not check for it.
    if (HWND control = ::GetDlgItem(page, int(id)))
        ::ShowWindow(control, on ? SW_SHOW : SW_HIDE);
}

// An 8-bit picture whose colour table is the grey ramp.
bool IsGreyMask(const CDIBPtr& picture) { return !picture.IsNull() && picture->GetPixelFormat() == PF_GREY8; }

// Decodes the file at the requested depth and returns a null picture for every failure, whether
// the header cannot be read, the load reports false or the load throws. Read depends on this to
// try a second depth without handling errors itself.
CDIBPtr DecodeSavedSelection(const std::u16string& path, int bitsPerPixel)
{
    Image image(path.c_str(), nullptr);
    if (!image.ReadInfo())
        return CDIBPtr();
    ImageLoadOptions options;
    options.bitsPerPixel = bitsPerPixel;
    bool decoded = false;
    try
    {
        decoded = image.Load(options);
    }
    catch (...)
    {
        // An exception from the decoder counts as an unreadable file, so choosing a damaged file
        // in the list does not throw into the message handler.
        decoded = false;
    }
    return decoded ? image.GetPageDIB(-1) : CDIBPtr();
}
} // namespace

// ---- saved selections -------------------------------------------------------------------------------

namespace savedselections
{
// Maps a picture size to its folder, for example 640 by 480 to a folder named "640x480", and
// creates it if it is not there. An empty string means there is no usable folder, either because a
// side is zero or negative or because creation failed; callers must test for it.
std::u16string FolderFor(int width, int height)
{
    if (width <= 0 || height <= 0)
        return u"";
    const std::filesystem::path folder = std::filesystem::path(win32::UserDataDir()) / kSavedSelectionsFolderName /
                                         (std::to_string(width) + "x" + std::to_string(height));
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The folder is tested again instead of using the result of create_directories, which is also
    // false when the folder already existed.
    return std::filesystem::is_directory(folder, error) ? SelectionTextOf(folder) : u"";
}

// Returns the sorted names, without extension, of the bitmaps that fit the given size. Callers add
// the extension again to get back to the file.
std::vector<std::u16string> List(int width, int height)
{
    std::vector<std::u16string> names;
    const std::u16string folder = FolderFor(width, height);
    if (folder.empty())
        return names;
    std::error_code error;
    // With the error_code form, a folder that cannot be opened gives an end iterator, so the loop
    // does not run and the list stays empty.
    for (const auto& item : std::filesystem::directory_iterator(SelectionPathOf(folder), error))
    {
        if (item.is_directory(error))
            continue;
        std::string extension = item.path().extension().string();
        // Lowercased first, so that "Mask.BMP" is listed as well as "mask.bmp".
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (extension != ".bmp")
            continue;
        const std::u16string file = SelectionTextOf(item.path());
        Image image(file.c_str(), nullptr);
        if (!image.ReadInfo())
            continue;
        const int page = image.GetCurrentPage();
        // The folder name alone is not relied on: the size in the file's own header must match
        // too. A 320x240 bitmap copied into the "640x480" folder is not offered, since its mask
        // would not cover the picture.
        if (image.GetOriginalWidth(page) != width || image.GetOriginalHeight(page) != height)
            continue;
        names.push_back(SelectionTextOf(item.path().stem()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool IsAcceptableName(const std::u16string& name, HWND owner)
{
    return ValidateFileNameDefault(AfxGetResourceHandle(), owner, name.c_str()) != 0;
}

// Saves an 8-bit mask as a one-page grey bitmap and returns true only if opening, writing and
// closing all succeed. An empty folder, a null mask, another bit depth or an unacceptable name is
// refused before a file is opened. The writer's calls report success as zero.
bool Write(const std::u16string& folder, const std::u16string& name, const CDIBPtr& mask)
{
    if (folder.empty() || mask.IsNull() || mask->GetBitCount() != 8 || !IsAcceptableName(name, nullptr))
        return false;
    const std::u16string path = SelectionTextOf(SelectionPathOf(folder) / SelectionPathOf(name + kSelectionFileExtension));
    CImageFileWriter writer;
    if (writer.Open(kSelectionBmpFormat, path.c_str()) != 0)
        return false;
    // The record only points at the mask's header and pixels, so the mask must stay alive until
    // WritePage has returned.
    IEP_ImageRecord record{};
    record.header = mask->GetInfoHeader();
    record.bits = mask->GetBits();
    record.pixelFormat = PF_GREY8;
    if (writer.WritePage(0, 1, &record, nullptr, nullptr, nullptr, 1) != 0)
    {
        // After a failed page the writer is abandoned rather than closed, and the caller gets
        // false.
        writer.Abandon();
        return false;
    }
    return writer.Close(nullptr, nullptr, false, nullptr, 0, 0, 0) == 0;
}

// Returns the file as an 8-bit grey mask, or null if it cannot be decoded. A file that already has
// the grey ramp is used as decoded; anything else is decoded a second time at 24 bits and then
// converted.
CDIBPtr Read(const std::u16string& path)
{
    CDIBPtr picture = DecodeSavedSelection(path, 8);
    if (IsGreyMask(picture))
        return picture;
    // Not a grey file: its grey (from its colours, not its palette indexes).
    picture = DecodeSavedSelection(path, 24);
    return picture.IsNull() ? CDIBPtr() : IP_ConvertDIB(picture, PF_GREY8, nullptr, nullptr, nullptr, 0);
}
} // namespace savedselections

// ---- the page ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSelectionToolsDlg, CTabFilterPage)
ON_MESSAGE(kFancySliderChanged, OnSliderChanged)
ON_MESSAGE(kSelShowMaskPressed, OnShowMaskPressed)
END_MESSAGE_MAP()

CSelectionToolsDlg::CSelectionToolsDlg() : CTabFilterPage(kSelectionToolsTemplate)
{
    // The dialogs are reached through two replaceable callables. SaveSelection treats an unset
    // askName like a cancelled dialog.
    askName = [this](std::u16string& name) { return RunPresetNameDialog(this, name) == IDOK; };
    askUser = [this](UINT text, UINT caption, UINT style) {
        return MessageBoxW(m_hWnd, panelcolors::LoadPanelText(text).c_str(),
                           panelcolors::LoadPanelText(caption).c_str(), style);
    };
}

// The order matters. A mask still on display goes back to its view first, because otherwise the
// view would be left without its selection. Then the compare tab returns if it was there when the
// page opened, the kept selection is freed, and the window goes last.
CSelectionToolsDlg::~CSelectionToolsDlg()
{
    if (held)
        ShowMask(false);
    if (started && compareTabWasShown)
        if (CViewTabManager* pane = Pane())
            pane->ShowCompareTab(TRUE);
    if (previous)
        previous->Free();
    if (m_hWnd)
        DestroyWindow();
}

// CSelectionToolsGroup asks this before it adds the page, so for any other format the group has no
// selection page.
bool CSelectionToolsDlg::SupportsPixelFormat(int format)
{
    return format == PF_RGB24 || format == PF_RGB48 || format == PF_GREY8;
}

BOOL CSelectionToolsDlg::CreatePage(CWnd* parent) { return Create(kSelectionToolsTemplate, parent); }

void CSelectionToolsDlg::DoDataExchange(CDataExchange* pDX)
{
    CTabFilterPage::DoDataExchange(pDX);
    DDX_Control(pDX, kSelInvert, invertButton);
    DDX_Control(pDX, kSelNone, noneButton);
    DDX_Control(pDX, kSelPrevious, previousButton);
    DDX_Control(pDX, kSelSave, saveButton);
    DDX_Control(pDX, kSelDelete, deleteButton);
}

BOOL CSelectionToolsDlg::GetFilterInfo(FilterInfo* info, IFilterCB* filterHost)
{
    // Everything that needs the pane, the views or the tool settings goes through this pointer.
    // Until it is set, App returns null and those methods do nothing or fall back.
    host = filterHost;
    info->infoFlags = kSelectionToolsFlags;
    info->renderFlags = kSelectionToolsRenderFlags;
    SetTitle(info, kTextSelectionTitle);
    return TRUE;
}

int CSelectionToolsDlg::GetFilterName(WCHAR* buffer, int) { return LoadName(kTextSelectionTitle, buffer); }

void CSelectionToolsDlg::GetPresetKeyName(WCHAR* buffer)
{
    // No length is passed in, so the caller's buffer must hold at least 11 characters: the 10
    // letters of the key and the terminator.
    const std::u16string key = u"Selections";
    std::copy(key.begin(), key.end(), buffer);
    buffer[key.size()] = 0;
}

void CSelectionToolsDlg::SetParameters(const CPreset* entry, int)
{
    CEITCCXMLParser doc;
    ParseEntry(entry, doc); // read, nothing applied
}

void CSelectionToolsDlg::GetXMLParameterString(std::u16string& out)
{
    // The document gets its command element and nothing more. The tool choices are kept in the
    // registry, not in presets.
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"Selections");
    out = XmlOf(doc);
}

// Builds the controls, sets defaults and then lets the stored choices override them. The combo box
// must be filled and the slider attached before ReadStoredChoices, which sets both. The started
// flag stays false until the end so that none of these steps writes half-made settings to the
// registry.
BOOL CSelectionToolsDlg::OnInitDialog()
{
    CTabFilterPage::OnInitDialog();
    // The show-mask button in the placeholder's place.
    if (HWND place = ::GetDlgItem(m_hWnd, int(kSelShowMaskPlace)))
    {
        RECT r{};
        ::GetWindowRect(place, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        ::ShowWindow(place, SW_HIDE);
        showMaskButton.Create(panelcolors::LoadPanelText(kTextShowMask).c_str(),
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHLIKE, r, this, kSelShowMask);
        showMaskButton.SendMessage(WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), 0);
        // The button reports both press and release with this message; OnShowMaskPressed reads the
        // state from lParam, so the mask is shown only while the button is down.
        showMaskButton.m_pressNotifyMessage = kSelShowMaskPressed;
        showMaskButton.SetShadingMode(0, FALSE);
        ApplyPanelButtonColors(showMaskButton);
    }
    // The wand's colour modes.
    ::SendDlgItemMessageW(m_hWnd, int(kSelWandMode), CB_RESETCONTENT, 0, 0);
    for (UINT text : kSelectionWandModeTexts)
        ::SendDlgItemMessageW(m_hWnd, int(kSelWandMode), CB_ADDSTRING, 0,
                              LPARAM(panelcolors::LoadPanelText(text).c_str()));
    ::SendDlgItemMessageW(m_hWnd, int(kSelWandMode), CB_SETCURSEL, 0, 0);
    for (auto [button, icon, tip] : {std::tuple{&saveButton, kIconSelSave, kTextSelSaveTip},
                                     std::tuple{&deleteButton, kIconSelDelete, kTextSelDeleteTip}})
    {
        InitPanelButton(*button, tip, 0);
        button->SetIconById(icon, 16, 16, 0, 0, 0);
        button->SetRoundedBorder(TRUE, FALSE);
        button->SetShadingMode(0, FALSE);
        ApplyPanelButtonColors(*button);
    }
    // The pane's tab of the unedited picture leaves while the page is open.
    if (CViewTabManager* pane = Pane())
    {
        // Remembered before the tab is hidden, so that the destructor brings back only a tab that
        // was really there.
        compareTabWasShown = CViewTabManager::CompareTabIndex() >= 0;
        pane->ShowCompareTab(FALSE);
    }
    if (!threshold.m_hWnd)
        threshold.SubclassDlgItem(int(kSelWandThreshold), this);
    threshold.SetWindowText(panelcolors::LoadPanelText(kTextWandThreshold).c_str());
    InitFancySlider(threshold, 0, kWandThresholdMost, kWandThresholdStart, kSliderStyle);
    // The wand's two choices stand where the shape's two do.
    for (auto [from, to] : {std::pair{kSelShapeRectangle, kSelWandConnected},
                            std::pair{kSelShapeEllipse, kSelWandEverywhere}})
    {
        HWND source = ::GetDlgItem(m_hWnd, int(from)), target = ::GetDlgItem(m_hWnd, int(to));
        if (!source || !target)
            continue;
        // GetWindowRect answers in screen coordinates while MoveWindow expects those of the
        // parent, hence the mapping in between. The two pairs can share one place because
        // SwitchTool never shows them together.
        RECT r{};
        ::GetWindowRect(source, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        ::MoveWindow(target, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
        ::ShowWindow(target, SW_HIDE);
    }
    // Both buttons of each pair are set explicitly, because CheckDlgButton changes just the one it
    // is given and does not clear its neighbour.
    CheckSelButton(m_hWnd, kSelWandConnected, true);
    CheckSelButton(m_hWnd, kSelShapeRectangle, true);
    CheckSelButton(m_hWnd, kSelWandEverywhere, false);
    CheckSelButton(m_hWnd, kSelShapeEllipse, false);
    // Sets the default tool before the registry is read, so toolType and the visible options agree
    // even if nothing is stored. SwitchTool does not touch the radio buttons, which is why the
    // next step checks one.
    SwitchTool(kSelTypeFreehand);
    CheckSelButton(m_hWnd, kSelFreehand, true);
    ::EnableWindow(::GetDlgItem(m_hWnd, int(kSelPrevious)), previous != nullptr);
    // These three types have table rows but choose no host tool, so their buttons are both hidden
    // and disabled, which also keeps the keyboard from reaching them.
    for (UINT hidden : {kSelToolType1, kSelToolType4, kSelToolType5})
    {
        ::EnableWindow(::GetDlgItem(m_hWnd, int(hidden)), FALSE);
        ShowSelControl(m_hWnd, hidden, false);
    }
    if (CViewTabManager* pane = Pane())
        pane->SelectTab(CViewTabManager::MainTabIndex(), TRUE);
    ReadStoredChoices();
    for (CVorButtonST* button : {&invertButton, &noneButton, &previousButton})
    {
        InitPanelButton(*button, 0, 0);
        ApplyPanelButtonColors(*button);
    }
    ListSavedSelections();
    ::EnableWindow(::GetDlgItem(m_hWnd, int(kSelDelete)), FALSE);
    // From here on SwitchTool and PushWandSettings also store what they apply. The push that
    // follows therefore brings the restored wand values to the host and writes them back.
    started = true;
    PushWandSettings();
    return TRUE;
}

// ---- the host's pane ----

IHostAppCB* CSelectionToolsDlg::App() const { return host ? host->GetHost() : nullptr; }

CViewTabManager* CSelectionToolsDlg::Pane() const
{
    IHostAppCB* app = App();
    return app ? app->GetTabManager() : nullptr;
}

CEditDIBView* CSelectionToolsDlg::EditView() const
{
    CViewTabManager* pane = Pane();
    return pane ? pane->GetMainView() : nullptr;
}

CEditDIBView* CSelectionToolsDlg::ShownView() const
{
    CViewTabManager* pane = Pane();
    return pane ? pane->GetCurrentView() : nullptr;
}

// Takes the size from the main view's picture and falls back to the host's working image. With
// neither it is 0 by 0, for which FolderFor returns an empty string, so nothing is listed, loaded
// or saved.
SIZE CSelectionToolsDlg::GetPictureSize() const
{
    if (CEditDIBView* view = EditView(); view && !view->GetImage().IsNull())
        return SIZE{view->GetImage()->GetWidth(), view->GetImage()->GetHeight()};
    CDIBPtr working;
    if (host)
        host->GetWorkingImage(&working, FALSE);
    return working.IsNull() ? SIZE{0, 0} : SIZE{working->GetWidth(), working->GetHeight()};
}

// Passes the main view's current mask to the engine; a missing or empty selection is sent as a
// null mask. Call it after changing a selection, or the engine goes on with the mask it was given
// before.
void CSelectionToolsDlg::TellEngine()
{
    CEditMgr* engine = GetEngine();
    CEditDIBView* view = EditView();
    if (!engine || !view)
        return;
    const CSelectionMask* selection = view->GetSelection();
    engine->SetSourceImage({.mask = selection && !selection->IsEmpty() ? selection->GetMask() : CDIBPtr(),
                            .flags = kSourceMaskOnly});
}

void CSelectionToolsDlg::Repaint()
{
    if (CViewTabManager* pane = Pane())
    {
        for (CEditDIBView* view : {pane->GetMainView(), pane->GetPreviewView()})
            if (view->m_hWnd)
                view->Invalidate(FALSE);
        if (pane->m_hWnd)
            pane->Invalidate(FALSE);
    }
}

// ---- tools ----

void CSelectionToolsDlg::ShowWandOptions(bool on)
{
    for (UINT id : {kSelWandThreshold, kSelWandLabel, kSelWandConnected, kSelWandEverywhere, kSelWandMode})
        ShowSelControl(m_hWnd, id, on);
}

// Makes a tool current: hides all option controls, shows those of the new tool, selects it in the
// host and updates the description. It is also called again for the rectangle tool when the shape
// changes, since the shape is read from the radio buttons here.
void CSelectionToolsDlg::SwitchTool(int type)
{
    for (UINT id : kSelectionOptionControls)
        ShowSelControl(m_hWnd, id, false);
    toolType = type;
    IHostAppCB* app = App();
    switch (type)
    {
    case kSelTypeFreehand:
        if (app)
            app->SelectTool(kHostToolFreehand, 1, 0);
        break;
    case kSelTypeRectangle:
        ShowSelControl(m_hWnd, kSelShapeRectangle, true);
        ShowSelControl(m_hWnd, kSelShapeEllipse, true);
        if (app)
            app->SelectTool(kHostToolRectangle, 1, IsSelButtonChecked(m_hWnd, kSelShapeRectangle) ? 0 : kRectToolEllipse);
        break;
    case kSelTypeMagicWand:
        ShowWandOptions(true);
        if (app)
            app->SelectTool(kHostToolWand, 1, 0);
        break;
    default: break; // types 1, 4 and 5 choose no tool
    }
    // A single space replaces the previous tool's text when the type has no description of its
    // own.
    std::u16string description = u" ";
    for (const SelectionToolRow& row : kSelectionToolRows)
        if (row.type == type && row.description)
            description = panelcolors::LoadPanelText(row.description);
    ::SetDlgItemTextW(m_hWnd, int(kSelDescription), description.c_str());
    // toolType is already set at this point, so the new type is what gets stored. While the dialog
    // is being set up nothing is written.
    if (started)
        StoreChoices();
}

// Copies the slider, the connected/everywhere choice and the colour mode into the host's tool
// settings. With "connected" checked wandAllSimilar becomes 0, otherwise 1. If the host offers no
// settings, the method returns before storing anything.
void CSelectionToolsDlg::PushWandSettings()
{
    IHostAppCB* app = App();
    DrawingToolSettings* settings = app ? app->GetToolSettings() : nullptr;
    if (!settings)
        return;
    settings->wandTolerance = threshold.m_hWnd ? threshold.GetPos() : kWandThresholdStart;
    settings->wandAllSimilar = IsSelButtonChecked(m_hWnd, kSelWandConnected) ? 0 : 1;
    settings->wandDistanceMode = colourMode;
    if (started)
        StoreChoices();
}

// ---- the selection as a whole ----

void CSelectionToolsDlg::InvertSelection()
{
    CViewTabManager* pane = Pane();
    if (!pane)
        return;
    CSelectionMask* main = pane->GetMainView()->GetSelection();
    CSelectionMask* second = pane->GetPreviewView()->GetSelection();
    if (main)
        main->Invert();
    // Both views may share one mask object. Inverting it twice would bring back the original
    // selection, so the second call is made only for a different object.
    if (second && second != main)
        second->Invert();
    TellEngine();
    Repaint();
}

// Clears the masks in both views, resets the host's selection and gives the engine a null mask.
// The host and engine steps run even without a pane. LoadSavedSelection also uses this to start
// from nothing.
void CSelectionToolsDlg::SelectNone()
{
    if (CViewTabManager* pane = Pane())
    {
        CSelectionMask* main = pane->GetMainView()->GetSelection();
        CSelectionMask* second = pane->GetPreviewView()->GetSelection();
        if (main)
            main->Clear();
        if (second && second != main)
            second->Clear();
        Repaint();
    }
    if (IHostAppCB* app = App())
        app->ResetSelection(/*test=*/0);
    if (CEditMgr* engine = GetEngine())
        engine->SetSourceImage({.mask = CDIBPtr(), .flags = kSourceMaskOnly});
}

// Takes ownership of the given mask as the one to go back to, after freeing the one kept so far.
// Null empties the slot and disables the button. It may be called before the window exists;
// OnInitDialog then sets the button's state from the slot.
void CSelectionToolsDlg::FreeSelectionContext(CSelectionMask* context)
{
    if (previous)
        previous->Free();
    previous.reset(context);
    if (m_hWnd)
        ::EnableWindow(::GetDlgItem(m_hWnd, int(kSelPrevious)), previous != nullptr);
}

void CSelectionToolsDlg::SelectionsCommand()
{
    // The button's enabled state serves as the test, so the command does nothing whenever the
    // button could not be clicked.
    if (m_hWnd && ::IsWindowEnabled(::GetDlgItem(m_hWnd, int(kSelPrevious))))
        BackToPrevious();
}

// Swaps the view's selection with the kept one, so a second call undoes the first. If the view had
// no selection, the slot ends up empty and the button is disabled.
void CSelectionToolsDlg::BackToPrevious()
{
    CEditDIBView* view = EditView();
    if (!view || !previous)
        return;
    // Fetched before SetSelection, since afterwards the view no longer points to it. The swap
    // relies on SetSelection not destroying the mask it takes out.
    CSelectionMask* current = view->GetSelection();
    view->SetSelection(previous.release());
    previous.reset(current);
    ::EnableWindow(::GetDlgItem(m_hWnd, int(kSelPrevious)), previous != nullptr);
    TellEngine();
    if (view->m_hWnd)
        view->Invalidate(FALSE);
}

// While pressed, shows the selection's mask as the view's picture; on release, puts the selection
// back. A non-null held means the mask is on display, so a repeated press or a release without a
// press does nothing.
void CSelectionToolsDlg::ShowMask(bool pressed)
{
    CEditDIBView* view = EditView();
    if (!view)
        return;
    if (pressed)
    {
        if (held)
            return;
        CSelectionMask* current = view->GetSelection();
        if (!current || current->GetMask().IsNull() || current->IsEmpty())
            return;
        // The pointer is kept before the view's selection is set to null, because held is then
        // what leads back to the mask. It must be returned by a release or by the destructor.
        held = current;
        view->SetSelection(nullptr);
        view->SetImage(held->GetMask(), 1, 1, 1);
        if (view->m_hWnd)
            view->Invalidate(FALSE);
        return;
    }
    if (!held)
        return;
    view->SetImage(CDIBPtr(), 0, 0, 0);
    view->SetSelection(held);
    held = nullptr;
    if (view->m_hWnd)
        view->Invalidate(FALSE);
}

// ---- saved selections ----

std::vector<std::u16string> CSelectionToolsDlg::GetListedNames() const
{
    std::vector<std::u16string> names;
    if (!m_hWnd)
        return names;
    HWND list = ::GetDlgItem(m_hWnd, int(kSelSavedList));
    const int count = int(::SendMessageW(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
    {
        const int length = int(::SendMessageW(list, CB_GETLBTEXTLEN, WPARAM(i), 0));
        // One extra character leaves room for the terminator, and a negative error length counts
        // as 0. The text is then cut at its terminator, because Windows may report a length
        // greater than the real one.
        std::u16string text(size_t(std::max(length, 0)) + 1, u'\0');
        ::SendMessageW(list, CB_GETLBTEXT, WPARAM(i), LPARAM(text.data()));
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
        names.push_back(text);
    }
    return names;
}

void CSelectionToolsDlg::ListSavedSelections()
{
    HWND list = ::GetDlgItem(m_hWnd, int(kSelSavedList));
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    const SIZE size = GetPictureSize();
    for (const std::u16string& name : savedselections::List(size.cx, size.cy))
        ::SendMessageW(list, CB_ADDSTRING, 0, LPARAM(name.c_str()));
}

// Replaces the shown view's selection with the saved mask at this position of the list. An index
// of -1, meaning nothing chosen, or one past the end returns false.
bool CSelectionToolsDlg::LoadSavedSelection(int index)
{
    const std::vector<std::u16string> names = GetListedNames();
    if (index < 0 || size_t(index) >= names.size())
        return false;
    const SIZE size = GetPictureSize();
    const std::u16string folder = savedselections::FolderFor(size.cx, size.cy);
    if (folder.empty())
        return false;
    const CDIBPtr picture =
        savedselections::Read(SelectionTextOf(SelectionPathOf(folder) / SelectionPathOf(names[size_t(index)] + kSelectionFileExtension)));
    // The file is read before SelectNone, so an unreadable one leaves the present selection
    // untouched.
    if (picture.IsNull())
        return false;
    SelectNone();
    CEditDIBView* view = ShownView();
    if (!view)
        return false;
    view->ReplaceSelection(new CSelectionMask(picture));
    TellEngine();
    if (view->m_hWnd)
        view->Invalidate(FALSE);
    ::EnableWindow(::GetDlgItem(m_hWnd, int(kSelDelete)), TRUE);
    return true;
}

// Stores the shown view's mask under a name the user gives. Cancelling the name dialog, an
// unacceptable name or declining to replace a listed name ends it with no file written.
void CSelectionToolsDlg::SaveSelection()
{
    CEditDIBView* view = ShownView();
    const CSelectionMask* selection = view ? view->GetSelection() : nullptr;
    if (!selection || selection->GetMask().IsNull())
        return;
    std::u16string name;
    if (!askName || !askName(name))
        return;
    // A name that cannot be a file of the folder ("../x", "a/b", "") is refused.
    if (!savedselections::IsAcceptableName(name, m_hWnd))
        return;
    const std::vector<std::u16string> names = GetListedNames();
    if (std::find(names.begin(), names.end(), name) != names.end() &&
        askUser(kTextSelReplaceQuestion, kTextSelReplaceCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    const SIZE size = GetPictureSize();
    savedselections::Write(savedselections::FolderFor(size.cx, size.cy), name, selection->GetMask());
    ListSavedSelections();
}

void CSelectionToolsDlg::DeleteSavedSelection()
{
    HWND list = ::GetDlgItem(m_hWnd, int(kSelSavedList));
    const int index = int(::SendMessageW(list, CB_GETCURSEL, 0, 0));
    // Index and names are taken together before the question is asked, so the file removed is the
    // one that was chosen at that time.
    const std::vector<std::u16string> names = GetListedNames();
    if (index < 0 || size_t(index) >= names.size())
        return; // nothing chosen: nothing to delete
    if (askUser(kTextSelDeleteQuestion, kTextSelDeleteCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const SIZE size = GetPictureSize();
    const std::u16string folder = savedselections::FolderFor(size.cx, size.cy);
    // With an error_code a failed removal does not throw. The list is then refilled from the
    // folder, so a file that could not be removed appears again.
    std::error_code error;
    if (!folder.empty())
        std::filesystem::remove(SelectionPathOf(folder) / SelectionPathOf(names[size_t(index)] + kSelectionFileExtension), error);
    ListSavedSelections();
}

// ---- the registry ----

void CSelectionToolsDlg::ReadStoredChoices()
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSelectionsKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    const DWORD missing = 0xFFFFFFFFu;
    if (const DWORD type = ReadDword(key, u"ToolType", missing); type != missing && type <= DWORD(kSelType5))
    {
        for (const SelectionToolRow& row : kSelectionToolRows)
            CheckSelButton(m_hWnd, row.radio, false);
        // Only the three tools with a visible button get it checked; another type within the range
        // leaves all of them clear.
        for (const SelectionToolRow& row : kSelectionToolRows)
            if (row.type == int(type) &&
                (row.type == kSelTypeFreehand || row.type == kSelTypeRectangle || row.type == kSelTypeMagicWand))
                CheckSelButton(m_hWnd, row.radio, true);
        SwitchTool(int(type));
    }
    if (const DWORD value = ReadDword(key, u"MagicWandThreshold", missing); value != missing)
        threshold.SetPos(int(std::min<DWORD>(value, kWandThresholdMost)));
    if (const DWORD mode = ReadDword(key, u"MagicWandType", missing); mode != missing && mode <= DWORD(kWandRgb))
        ::SendDlgItemMessageW(m_hWnd, int(kSelWandMode), CB_SETCURSEL, WPARAM(mode), 0);
    RegCloseKey(key);
    const LRESULT chosen = ::SendDlgItemMessageW(m_hWnd, int(kSelWandMode), CB_GETCURSEL, 0, 0);
    // Taken from the control rather than from the registry value, so the default choice also sets
    // colourMode when nothing valid was stored.
    colourMode = chosen >= 0 && chosen <= kWandRgb ? int(chosen) : kWandRgb;
}

// Writes all three values on every call, whichever of them changed. The slider's start value
// stands in if the slider has no window yet.
void CSelectionToolsDlg::StoreChoices()
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSelectionsKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    const DWORD values[3] = {DWORD(toolType), DWORD(threshold.m_hWnd ? threshold.GetPos() : kWandThresholdStart),
                             DWORD(colourMode)};
    const char16_t* names[3] = {u"ToolType", u"MagicWandThreshold", u"MagicWandType"};
    for (int i = 0; i < 3; ++i)
        RegSetValueExW(key, names[i], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&values[i]), sizeof(DWORD));
    RegCloseKey(key);
}

// ---- messages ----

BOOL CSelectionToolsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED)
    {
        // Tool buttons are looked up in the table, so a new row there needs no case in the switch
        // below.
        for (const SelectionToolRow& row : kSelectionToolRows)
            if (row.radio == id)
                return SwitchTool(row.type), TRUE;
        switch (id)
        {
        case kSelShapeRectangle:
        case kSelShapeEllipse: SwitchTool(kSelTypeRectangle); return TRUE;
        case kSelWandConnected:
        case kSelWandEverywhere: PushWandSettings(); return TRUE;
        case kSelInvert: InvertSelection(); return TRUE;
        case kSelNone: SelectNone(); return TRUE;
        case kSelPrevious: BackToPrevious(); return TRUE;
        case kSelSave: SaveSelection(); return TRUE;
        case kSelDelete: DeleteSavedSelection(); return TRUE;
        default: break;
        }
    }
    if (code == CBN_SELCHANGE && id == kSelSavedList)
    {
        LoadSavedSelection(int(::SendDlgItemMessageW(m_hWnd, int(kSelSavedList), CB_GETCURSEL, 0, 0)));
        return TRUE;
    }
    if (code == CBN_SELCHANGE && id == kSelWandMode)
    {
        // The mode from the chosen item's text.
        HWND list = ::GetDlgItem(m_hWnd, int(kSelWandMode));
        const int index = int(::SendMessageW(list, CB_GETCURSEL, 0, 0));
        WCHAR text[128] = {};
        if (index >= 0)
            ::SendMessageW(list, CB_GETLBTEXT, WPARAM(index), LPARAM(text));
        const std::u16string chosen = text;
        // Text that matches neither of the first two names, including the empty text when nothing
        // is chosen, counts as the RGB mode.
        colourMode = chosen == panelcolors::LoadPanelText(kTextWandHue)          ? kWandHue
                     : chosen == panelcolors::LoadPanelText(kTextWandBrightness) ? kWandBrightness
                                                                                  : kWandRgb;
        PushWandSettings();
        return TRUE;
    }
    return CTabFilterPage::OnCommand(wParam, lParam);
}

LRESULT CSelectionToolsDlg::OnSliderChanged(WPARAM, LPARAM)
{
    PushWandSettings();
    return 0;
}

LRESULT CSelectionToolsDlg::OnShowMaskPressed(WPARAM, LPARAM lParam)
{
    ShowMask(lParam != 0);
    return 0;
}

// ---- the group ----------------------------------------------------------------------------------------

CSelectionToolsGroup::CSelectionToolsGroup(int pixelFormat)
{
    // The page is a member and the group only passes its address to AddPage, so it lives exactly
    // as long as the group. With an unsupported format the group has no page and pageAdded is not
    // set here.
    if (CSelectionToolsDlg::SupportsPixelFormat(pixelFormat))
    {
        AddPage(&page);
        pageAdded = true;
    }
}

CSelectionToolsGroup::~CSelectionToolsGroup()
{
    // The window is destroyed here, while the page object is still complete and can handle the
    // messages that closing it sends.
    if (page.m_hWnd)
        page.DestroyWindow();
}

void RegisterSelectionPanels()
{
    // The maker creates a new group for each call and keeps no pointer to it. It must be
    // registered before the engine is asked for this group name.
    CEditMgr::SetGroupMaker(u"SELECTIONS", [](const FilterGroupArguments& a) -> IFilterBase* {
        return new CSelectionToolsGroup(a.pixelFormat);
    });
}
