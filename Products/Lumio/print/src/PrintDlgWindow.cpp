// The print dialog's window: the request handed over, the settings pages
// and controls of the launch kind, the layout of the columns around the
// preview, navigation, copies, the layout list, Reset, Help, Print and
// closing.
#include "Products/Lumio/print/PrintDlg.h"

#include "PrintText.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/Image.h"
#include "Common/items/DirEntry.h"
#include "Common/items/DirRefTable.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Threads.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/CommonControls.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Printing.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/print/PrintDialogPages.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr UINT kTabPrinter = 13300, kTabPage = 13301, kTabOutput = 13364;
constexpr UINT kTabHeader = 13340, kTabFooter = 13341, kTabCaption = 13342;
constexpr UINT kPageOfText = 13319;
constexpr UINT kCaptionFullPage = 13375, kCaptionContactSheet = 13374, kCaptionFiles = 13373;
constexpr UINT kCreateButtonText = 13376;
constexpr UINT kLeftColumnText = 13398, kRightColumnText = 13399;
// Fallback widths for LayOut, which first looks for a number in the strings 13398 and 13399, so
// that a translation with longer labels can ask for wider columns.
constexpr int kLeftColumnDefault = 153, kRightColumnDefault = 167; // dialog units
constexpr UINT kPrinterInvalidText = 13357;
constexpr UINT kPathIsFolderCaption = 13370, kPathIsFolderText = 13369;
constexpr UINT kHelpFilesTopic = 17000, kHelpFullPageTopic = 2700, kHelpTopic = 2000;
constexpr int kMinimumDialogUnitsX = 512, kMinimumDialogUnitsY = 345;
constexpr UINT kWaitForPagesPeriod = 500, kFocusDelay = 200; // ms
constexpr int kMaxCopies = 999;
constexpr int kOutputDpi = 100;
constexpr int kNoPrinterPage = 30000, kNoPrinterDpi = 300; // a 100-inch square
constexpr int kTenthsOfMillimetrePerInch = 254;
constexpr int kLayoutCaptionPoints = 8;
constexpr float kMillimetresPerInch = 25.4f;

// A job without a dialog still creates this window, hidden, because the timer and the messages of
// the page builder need a window to arrive at.
bool Shown(const CPrintJobSettings& request) { return request.showDialog != 0; }

std::u16string Number(int value) { return win32::Format(u"%d", value); }
} // namespace

// ---- the request -------------------------------------------------------------------------------

void CPrintDlg::SetPrintRequest(const CPrintJobSettings& value, CDataManager* data,
                                LockedRefCountPtr<CBrowserOptions> browserOptions, const CDirRefTable* list)
{
    // The members copied here are what OnInitDialog reads, settingsKey and resources above all, so
    // a request has to be set before the dialog is opened.
    request = value;
    resources = value.resources;
    settingsKey = value.settingsKey;
    documentName = value.title;
    scale = value.scale;
    pictureRect = value.pictureRect;
    inMemoryPictures = value.inMemoryPictures != 0;
    dataManager = data;
    options = std::move(browserOptions);
    // The list is kept as a bare pointer and not copied, so it has to outlive the dialog's use of
    // it.
    entries = list;
    // A null list is legal: the two other ways of setting a request pass null here and then add
    // the pictures themselves.
    if (!list)
        return;
    for (int i = 0; i < list->GetCount(); ++i)
        MakePictureFromEntry(i, *list, nullptr);
}

void CPrintDlg::SetPrintRequestWithPictures(const CPrintJobSettings& value, CDataManager* data,
                                            LockedRefCountPtr<CBrowserOptions> browserOptions,
                                            const CDirRefTable* list, const std::vector<Image*>& images)
{
    // Null is passed for the list so that the call does not open each entry's image itself; the
    // pictures are made below from the images given. As that call also stores the null, entries is
    // set again afterwards.
    SetPrintRequest(value, data, std::move(browserOptions), nullptr);
    entries = list;
    if (!list)
        return;
    for (int i = 0; i < list->GetCount(); ++i)
        MakePictureFromEntry(i, *list, &images);
}

void CPrintDlg::SetPrintRequestFromPictures(const CPrintJobSettings& value, const std::vector<Image*>& images)
{
    // Pictures handed over directly come without a data manager, browser options or list, so those
    // members stay empty for such a request.
    SetPrintRequest(value, nullptr, LockedRefCountPtr<CBrowserOptions>(), nullptr);
    for (Image* image : images)
    {
        // Null images are skipped, so the dialog may hold fewer pictures than the vector has
        // elements, and an index into one is not an index into the other.
        if (!image)
            continue;
        auto* picture = new CPrintImage;
        picture->SetName(value.pictureName);
        picture->SetPicture(image);
        // The image remains the caller's and has to stay alive as long as the picture refers to
        // it.
        picture->SetOwnsPicture(0);
        pictures.Add(picture);
    }
}

// Adds one picture for the entry at index, or none when the entry, its shortcut target or its
// image is missing. The same index selects the element of images, so that vector has to run
// parallel to the list.
void CPrintDlg::MakePictureFromEntry(int index, const CDirRefTable& list, const std::vector<Image*>* images)
{
    DirEntryRefCountPtr entry = list.GetAt(index);
    if (entry.IsNull())
        return;
    // A shortcut is replaced by its target before anything is read, so both the name and the image
    // are those of the target. A target that cannot be found drops the entry.
    if (entry->IsShortcut())
    {
        DirEntryRefCountPtr target;
        entry->GetShortcutTarget(target, /*reResolve=*/FALSE, /*cachedOnly=*/FALSE);
        entry = target;
        if (entry.IsNull())
            return;
    }
    auto picture = std::make_unique<CPrintImage>();
    picture->SetName(entry->GetPath(FALSE).GetText());
    Image* image = nullptr;
    if (images)
    {
        // A vector shorter than the list gives null for the entries beyond its end, and those are
        // then left out below. With 3 images and 5 entries, entries 3 and 4 add no picture.
        image = std::size_t(index) < images->size() ? (*images)[std::size_t(index)] : nullptr;
        picture->SetOwnsPicture(0);
    }
    else
        image = entry->OpenImage(/*flags=*/0);
    if (!image)
        return;
    picture->SetPicture(image);
    // The pointer is released only once the picture has its name and image; the return above lets
    // the unique_ptr free a picture without an image.
    pictures.Add(picture.release());
}

// ---- opening -----------------------------------------------------------------------------------

BOOL CPrintDlg::OnInitDialog()
{
    // The order matters: locale and stored records first, then the pages that work on them through
    // their reference to this dialog, then the layout list, which needs the paper size, and the
    // window's placement last. When a page cannot be created the dialog ends with 0 before the
    // timer that starts the page building is set.
    CDialog::OnInitDialog();
    const bool shown = Shown(request);
    if (!shown)
    {
        ShowWindow(SW_HIDE);
        MoveWindow(0, 0, 0, 0, FALSE);
    }
    // The preview area is only measured: the dialog paints there itself.
    if (HWND area = ::GetDlgItem(GetSafeHwnd(), kPreviewArea))
        ::ShowWindow(area, SW_HIDE);
    // WS_EX_CONTROLPARENT makes the keyboard navigation of the dialog go into the children of a
    // tab control as well, instead of stopping at the control itself.
    for (int id : {kTextTabs, kSettingsTabs})
        if (HWND tabs = ::GetDlgItem(GetSafeHwnd(), id))
            ::SetWindowLongPtrW(tabs, GWL_EXSTYLE, ::GetWindowLongPtrW(tabs, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);

    // The locale's decimal separator and measures.
    WCHAR text[16] = {};
    // If the locale cannot be queried, the separator and the measure keep the values they already
    // had.
    if (::GetLocaleInfoW(0, LOCALE_SDECIMAL, text, 11) > 0)
        decimalSeparator = text;
    // LOCALE_IMEASURE is the string "0" for the metric system and "1" for the U.S. system.
    if (::GetLocaleInfoW(0, LOCALE_IMEASURE, text, 16) > 0)
        metric = std::u16string(text) == u"0";
    unitFactor = metric ? kMillimetresPerInch : 1.0f;

    // The records of the launch kind.
    const CSettingsKey root(HKEY_CURRENT_USER, settingsKey.c_str());
    // Full page and layouts share this one record: the layout chosen last is a field of the full
    // page settings.
    const CSettingsKey fullPageKey(HKEY_CURRENT_USER, (settingsKey + u"\\FullPage").c_str());
    // The path of the preset is worked out from the contact sheet settings held so far, which are
    // then overwritten from that path, so the two steps cannot change places.
    auto loadSheetPreset = [this] {
        const std::u16string path = ContactSheetPresetToLoad(settingsKey, launchKind, contactSheet);
        const CSettingsKey key(HKEY_CURRENT_USER, path.c_str());
        ReadContactSheetSettings(key, contactSheet, launchKind == kLaunchContactSheetFiles);
    };
    switch (launchKind)
    {
    // With all formats on offer the user can switch between them at any time, so both records are
    // loaded whichever format comes first. The stored format is taken up only for a visible
    // dialog; a hidden job keeps the format it was given.
    case kLaunchAllFormats:
        if (shown)
            format = ReadCurrentPrintFormat(root);
        ReadFullPageSettings(fullPageKey, fullPage);
        loadSheetPreset();
        break;
    case kLaunchFullPage:
    case kLaunchLayouts: ReadFullPageSettings(fullPageKey, fullPage); break;
    case kLaunchContactSheet: loadSheetPreset(); break;
    case kLaunchContactSheetFiles:
        loadSheetPreset();
        // A sheet written to files is measured in pixels, so the locale's factor set above must
        // not apply: 10 stays 10 and does not become 254.
        unitFactor = 1.0f;
        break;
    default: break;
    }
    // The stored number may be one that has no radio button here, such as that of contact sheet
    // files; it falls back to full page so that one of the three is checked.
    if (format != kFormatFullPage && format != kFormatContactSheet && format != kFormatLayouts &&
        launchKind == kLaunchAllFormats)
        format = kFormatFullPage;

    // The pages.
    fullPageFormatPage = std::make_unique<CFullPageFormatDlg>(*this);
    contactSheetFormatPage = std::make_unique<CContactSheetFormatDlg>(*this);
    if (!fullPageFormatPage->Create(CFullPageFormatDlg::kTemplate, this) ||
        !contactSheetFormatPage->Create(CContactSheetFormatDlg::kTemplate, this))
    {
        EndDialog(0);
        return TRUE;
    }
    HWND settingsTabs = ::GetDlgItem(GetSafeHwnd(), kSettingsTabs);
    // TCITEMW takes a pointer to writable text, hence the local copy of the label, which has to
    // live until the message has been handled.
    auto addTab = [this](HWND tabs, int at, UINT textId) {
        std::u16string label = LoadPrintText(resources, textId);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = label.data();
        ::SendMessageW(tabs, TCM_INSERTITEMW, WPARAM(at), reinterpret_cast<LPARAM>(&item));
    };
    if (launchKind == kLaunchContactSheetFiles)
    {
        // The folder of the first picture, its final slash included, is offered for the output:
        // "/a/b/c.jpg" has its last slash at 4 and gives "/a/b/". A name without a slash, or no
        // picture at all, gives no folder.
        if (pictures.GetCount() > 0)
        {
            const std::u16string first = pictures.GetAt(0)->GetName();
            const std::size_t slash = first.find_last_of(u'/');
            defaultOutputFolder = slash == std::u16string::npos ? std::u16string() : first.substr(0, slash + 1);
        }
        // Files need neither a printer nor a printed page, so the output page is the only tab. A
        // non-null outputPage is also how ShowSettingsTab and ShowFormat recognise this case.
        addTab(settingsTabs, 0, kTabOutput);
        outputPage = std::make_unique<CContactSheetOutputDlg>(*this);
        if (!outputPage->Create(CContactSheetOutputDlg::kTemplate, this))
        {
            EndDialog(0);
            return TRUE;
        }
    }
    else
    {
        // The order is relied on elsewhere: ShowSettingsTab takes 0 for the printer and 1 for the
        // page settings, and ShowFormat deletes and inserts the tab at 1.
        addTab(settingsTabs, 0, kTabPrinter);
        addTab(settingsTabs, 1, kTabPage);
        printerPage = std::make_unique<CPrinterSettingsDlg>(*this);
        pageSettingsPage = std::make_unique<CPageSettingsDlg>(*this);
        if (!printerPage->Create(CPrinterSettingsDlg::kTemplate, this) ||
            !pageSettingsPage->Create(CPageSettingsDlg::kTemplate, this))
        {
            printerPage.reset();
            pageSettingsPage.reset();
            EndDialog(0);
            return TRUE;
        }
        // The printer tab is the first one and starts selected, so the other page is hidden until
        // its tab is chosen.
        pageSettingsPage->ShowWindow(SW_HIDE);
        // The layout list and the preview both work from the paper size, and a size of zero would
        // leave ComputePreviewPage with an empty rectangle.
        if (target.paperWidth <= 0 || target.paperHeight <= 0)
        {
            // No printer at all: the sheet of a printer that cannot be reached.
            target = PrintTarget{};
            target.paperWidth = target.paperHeight = kNoPrinterPage;
            target.dpiX = target.dpiY = kNoPrinterDpi;
        }
    }
    HWND textTabs = ::GetDlgItem(GetSafeHwnd(), kTextTabs);
    addTab(textTabs, 0, kTabCaption);
    addTab(textTabs, 1, kTabHeader);
    addTab(textTabs, 2, kTabFooter);
    // Each page is stored under its kind, not under the position of its tab; ShowTextTab
    // translates between the two.
    for (int kind = CHeaderFooterDlg::kHeader; kind <= CHeaderFooterDlg::kCaption; ++kind)
    {
        textPages[kind] = std::make_unique<CHeaderFooterDlg>(*this, kind);
        if (!textPages[kind]->Create(CHeaderFooterDlg::kTemplate, this))
        {
            EndDialog(0);
            return TRUE;
        }
    }
    ShowTextTab(0);

    // The layouts that fit the paper.
    layoutList = std::make_unique<CLayoutList>();
    layoutList->Init(::GetDlgItem(GetSafeHwnd(), kLayoutListBox), resources);
    // The list takes the paper in tenths of a millimetre: 2550 dots at 300 dpi are MulDiv(2550,
    // 254, 300) = 2159, or 215.9 mm. The lower bound of 1 keeps a resolution of 0 from being the
    // divisor. What comes back replaces the remembered layout, which may not fit this paper.
    fullPage.iLastUsedLayout =
        layoutList->Fill(::MulDiv(target.paperWidth, kTenthsOfMillimetrePerInch, std::max(target.dpiX, 1)),
                         ::MulDiv(target.paperHeight, kTenthsOfMillimetrePerInch, std::max(target.dpiY, 1)),
                         metric ? TRUE : FALSE, fullPage.iLastUsedLayout);
    // OnLayoutSelected compares a newly chosen row with this one to tell in which direction the
    // selection moved.
    layoutRow = int(::SendMessageW(layoutList->GetSafeHwnd(), LB_GETCURSEL, 0, 0));

    // The copies of layouts: the spin counts down as its arrow goes up.
    HWND spin = ::GetDlgItem(GetSafeHwnd(), kCopiesSpin);
    ::SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(::GetDlgItem(GetSafeHwnd(), kCopiesEdit)), 0);
    ::SendMessageW(spin, UDM_SETRANGE, 0, MAKELPARAM(1, 32767));
    // Setting the text sends EN_CHANGE, which OnCommand passes on only while initialized is set,
    // so this first value does not start a build.
    SetDlgItemText(kCopiesEdit, u"1");

    if (shown)
    {
        // The radio buttons switch between formats, so a launch for a single format hides them and
        // their label.
        if (launchKind == kLaunchAllFormats)
        {
            ::CheckDlgButton(GetSafeHwnd(), kFullPageRadio, format == kFormatFullPage);
            ::CheckDlgButton(GetSafeHwnd(), kContactSheetRadio, format == kFormatContactSheet);
            ::CheckDlgButton(GetSafeHwnd(), kLayoutsRadio, format == kFormatLayouts);
        }
        else
            for (int id : {int(kFullPageRadio), int(kContactSheetRadio), int(kLayoutsRadio), int(kRadioLabel)})
                if (HWND control = ::GetDlgItem(GetSafeHwnd(), id))
                    ::ShowWindow(control, SW_HIDE);
        if (HWND link = ::GetDlgItem(GetSafeHwnd(), kLinkControl))
            ::ShowWindow(link, SW_HIDE);
    }
    ShowFormat(format);
    UpdateCaption();

    initialized = true;
    // The first build is not started here. OnTimer looks every half second whether the pages of
    // the format are ready and then starts it, for a hidden job as well.
    SetTimer(kWaitForPagesTimer, kWaitForPagesPeriod, nullptr);
    // The window for contact sheet files keeps its own position apart from the printing dialog.
    // SaveWindowPlacement chooses between the same two keys, and the two choices have to agree.
    const CSettingsKey placementKey(HKEY_CURRENT_USER,
                                    (format == kFormatContactSheetFiles ? settingsKey + u"\\OutputContactSheet"
                                                                        : settingsKey)
                                        .c_str());
    const PrintWindowPlacement placement = ReadPrintWindowPlacement(placementKey);
    if (shown)
    {
        // The normal rectangle is applied even if the window is then maximized, so that restoring
        // it later leads back to the old size.
        const RECT& r = placement.rect;
        MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
        ShowWindow(placement.maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
        LayOut();
    }
    NoteFrameJournal(win32::Format(u"print dialog kind %d format %d pictures %d", launchKind, format,
                                   pictures.GetCount()));
    return TRUE;
}

void CPrintDlg::UpdateCaption()
{
    // Layouts have no caption of their own and share the one for full page.
    const UINT id = format == kFormatContactSheet        ? kCaptionContactSheet
                    : format == kFormatContactSheetFiles ? kCaptionFiles
                                                         : kCaptionFullPage;
    SetWindowText((request.title + u" - " + LoadPrintText(resources, id)).c_str());
    if (format == kFormatContactSheetFiles)
        SetDlgItemText(kPrintButton, LoadPrintText(resources, kCreateButtonText).c_str());
}

// Shows one text page and hides the other two; index is the tab's position, not the kind of the
// page.
void CPrintDlg::ShowTextTab(int index)
{
    // The tabs show the caption, the header and the footer in that order.
    static constexpr int kKindOfTab[3] = {CHeaderFooterDlg::kCaption, CHeaderFooterDlg::kHeader,
                                          CHeaderFooterDlg::kFooter};
    for (int tab = 0; tab < 3; ++tab)
        if (textPages[kKindOfTab[tab]])
            textPages[kKindOfTab[tab]]->ShowWindow(tab == index ? SW_SHOW : SW_HIDE);
}

void CPrintDlg::ShowSettingsTab(int index)
{
    // The output page is the only one in its tab control, so it is shown whatever index is passed.
    if (outputPage)
    {
        outputPage->Show(TRUE);
        return;
    }
    if (printerPage)
        printerPage->ShowWindow(index == 0 ? SW_SHOW : SW_HIDE);
    if (pageSettingsPage)
        pageSettingsPage->ShowWindow(index == 1 ? SW_SHOW : SW_HIDE);
}

void CPrintDlg::ShowFormat(int value)
{
    // While this is cleared, LayOut returns at once and changes of the copies field are ignored,
    // so filling the controls below cannot start work on a half switched dialog. It has to be set
    // again before the LayOut at the end, which would otherwise do nothing.
    initialized = false;
    format = value;
    auto show = [this](int id, bool on) {
        if (HWND control = ::GetDlgItem(GetSafeHwnd(), id))
            ::ShowWindow(control, on ? SW_SHOW : SW_HIDE);
    };
    const bool layouts = format == kFormatLayouts;
    if (fullPageFormatPage)
        fullPageFormatPage->ShowWindow(format == kFormatFullPage ? SW_SHOW : SW_HIDE);
    if (contactSheetFormatPage)
        contactSheetFormatPage->ShowWindow(IsSheetFormat() ? SW_SHOW : SW_HIDE);
    // Layouts take no caption, header or footer; the list box and the copies row take up that part
    // of the column instead.
    show(kTextTabs, !layouts);
    for (auto& page : textPages)
        if (page && layouts)
            page->ShowWindow(SW_HIDE);
    // The selection is read back from the control, so the tab the user had open comes back after a
    // visit to the layouts.
    if (!layouts)
        ShowTextTab(int(::SendMessageW(::GetDlgItem(GetSafeHwnd(), kTextTabs), TCM_GETCURSEL, 0, 0)));
    for (int id : {int(kCopiesLabel), int(kCopiesEdit), int(kCopiesSpin), int(kLayoutListBox)})
        show(id, layouts);
    HWND settingsTabs = ::GetDlgItem(GetSafeHwnd(), kSettingsTabs);
    // Layouts have no page settings, so that tab is taken out. The flag makes sure that repeated
    // calls with the same format delete or insert it just once.
    if (layouts && !outputPage && !pageTabRemoved)
    {
        // TCM_SETCURSEL sends no TCN_SELCHANGE, so the page has to be switched by hand. This comes
        // before the deletion, as otherwise the selected tab would be the one that disappears.
        if (::SendMessageW(settingsTabs, TCM_GETCURSEL, 0, 0) == 1)
        {
            ::SendMessageW(settingsTabs, TCM_SETCURSEL, 0, 0);
            ShowSettingsTab(0);
        }
        ::SendMessageW(settingsTabs, TCM_DELETEITEM, 1, 0);
        pageTabRemoved = true;
    }
    else if (!layouts && pageTabRemoved)
    {
        std::u16string label = LoadPrintText(resources, kTabPage);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = label.data();
        ::SendMessageW(settingsTabs, TCM_INSERTITEMW, 1, reinterpret_cast<LPARAM>(&item));
        pageTabRemoved = false;
    }
    ShowSettingsTab(int(::SendMessageW(settingsTabs, TCM_GETCURSEL, 0, 0)));
    // The two other formats do not use this page: layouts have its tab removed, and contact sheet
    // files do not create it.
    if (pageSettingsPage && (format == kFormatFullPage || format == kFormatContactSheet))
        pageSettingsPage->UpdateFromSettings();
    if (printerPage)
        printerPage->UpdateFromSettings();
    if (format == kFormatContactSheet && contactSheetFormatPage)
        contactSheetFormatPage->Detail().Refresh();
    // OnInitDialog calls this method as well, possibly before the output page has set up its
    // controls, so they are filled only if the page reports that it is ready.
    if (format == kFormatContactSheetFiles && outputPage && outputPage->IsInitialized())
        outputPage->InitControls();
    for (auto& page : textPages)
        if (page)
            page->Refresh();
    initialized = true;
    UpdateCaption();
    LayOut();
}

// Tells whether everything the current format draws its settings from has been set up. The three
// text pages are required for every format, even for layouts, which do not show them; a page that
// was not created counts as not ready.
bool CPrintDlg::FormatPagesInitialized() const
{
    auto ready = [](const auto& page) { return page && page->IsInitialized(); };
    for (const auto& page : textPages)
        if (!ready(page))
            return false;
    switch (format)
    {
    case kFormatFullPage: return ready(fullPageFormatPage) && ready(printerPage) && ready(pageSettingsPage);
    case kFormatContactSheet:
        return contactSheetFormatPage && contactSheetFormatPage->Detail().IsInitialized() && ready(printerPage) &&
               ready(pageSettingsPage);
    case kFormatContactSheetFiles:
        return contactSheetFormatPage && contactSheetFormatPage->Detail().IsInitialized() && ready(outputPage);
    case kFormatLayouts: return ready(printerPage);
    default: return false;
    }
}

void CPrintDlg::OnTimer(UINT_PTR id)
{
    if (id == kWaitForPagesTimer)
    {
        // The timer keeps running until the pages are ready and is stopped before the first build,
        // so that build is started once from here.
        if (!FormatPagesInitialized())
            return;
        KillTimer(kWaitForPagesTimer);
        RebuildPages(FALSE);
    }
    else if (id == kFocusTimer)
    {
        // SetTimer repeats by itself, so the timer is removed at its first tick; without that the
        // focus would be pulled back to the Print button every 200 ms.
        KillTimer(kFocusTimer);
        focusPending = false;
        ::SetFocus(GetSafeHwnd());
        ::SetFocus(::GetDlgItem(GetSafeHwnd(), kPrintButton));
        // From here on the focus is the user's.
        NoteFrameJournal(u"print settled");
    }
}

// ---- the printer and the paper -----------------------------------------------------------------

int CPrintDlg::SetPrinter(const DEVMODEW* devMode, const std::u16string& name)
{
    // The result has three forms: 0 for an empty name, the length of the name when there is no
    // DEVMODE, and 1 after a switch. In the first two cases nothing has been changed.
    if (name.empty())
        return 0;
    if (!devMode)
        return int(name.size());
    // The threads are stopped before the target and its measuring DC are replaced, since the pages
    // and the preview are made for that target.
    StopPageThread();
    StopPreviewThread();
    if (target.measureDC && ownsMeasureDC)
        ::DeleteDC(target.measureDC);
    printerName = name;
    HDC printer = ::CreateDCW(u"WINSPOOL", name.c_str(), nullptr, devMode);
    // Only a DC created here may be deleted at the next change; the flag records that next to the
    // handle.
    ownsMeasureDC = printer != nullptr;
    if (printer)
        target = PrintTarget::OfPrinter(printer);
    else
    {
        // A printer that cannot be opened still gets a sheet, so the pages can be laid out and the
        // dialog stays usable.
        target = PrintTarget{};
        target.paperWidth = target.paperHeight = kNoPrinterPage;
        target.dpiX = target.dpiY = kNoPrinterDpi;
    }
    // The stored copy, of the current format's record: the structure and
    // the driver's bytes after it, always of one copy.
    const std::size_t size = std::size_t(std::max<int>(devMode->dmSize, int(sizeof(DEVMODEW)))) + devMode->dmDriverExtra;
    const auto* bytes = reinterpret_cast<const uint8_t*>(devMode);
    // The contact sheet remembers its own printer; full page and layouts share the one in the full
    // page record.
    DevModeBlock& stored = format == kFormatContactSheet ? contactSheet.LastDevMode : fullPage.LastDevMode;
    stored.bytes.assign(bytes, bytes + size);
    // The stored structure is set to one copy while the number that came in goes to copyCount,
    // with 1 as the least. A DEVMODE asking for 3 copies is thus stored with 1 and leaves
    // copyCount at 3.
    reinterpret_cast<DEVMODEW*>(stored.bytes.data())->dmCopies = 1;
    (format == kFormatContactSheet ? contactSheet.LastPrinter : fullPage.LastPrinter) = CString(name.c_str());
    copyCount = std::max<int>(devMode->dmCopies, 1);
    // A different paper may admit other layouts, so the list is filled again and both the layout
    // and its row are read back before the pages are rebuilt. While the dialog is still being set
    // up this is skipped, because OnInitDialog fills the list itself.
    if (Shown(request) && initialized && layoutList)
    {
        fullPage.iLastUsedLayout = layoutList->Refill(
            ::MulDiv(target.paperWidth, kTenthsOfMillimetrePerInch, std::max(target.dpiX, 1)),
            ::MulDiv(target.paperHeight, kTenthsOfMillimetrePerInch, std::max(target.dpiY, 1)), metric ? TRUE : FALSE);
        layoutRow = int(::SendMessageW(layoutList->GetSafeHwnd(), LB_GETCURSEL, 0, 0));
        RebuildPages(FALSE);
    }
    ComputePreviewPage();
    InvalidateRect(nullptr, FALSE);
    return 1;
}

// The counterpart of SetPrinter for output to files: a memory DC compatible with the screen does
// the measuring, and this dialog owns it.
void CPrintDlg::SetOutputPageSize()
{
    StopPageThread();
    StopPreviewThread();
    if (target.measureDC && ownsMeasureDC)
        ::DeleteDC(target.measureDC);
    target = PrintTarget{};
    HDC screen = ::GetDC(nullptr);
    target.measureDC = ::CreateCompatibleDC(screen);
    ownsMeasureDC = true;
    ::ReleaseDC(nullptr, screen);
    // The size in pixels serves directly as the paper size, at 100 dpi: a sheet of 800 by 600
    // pixels counts as 8 by 6 inches.
    target.paperWidth = contactSheet.siOutputPage.cx;
    target.paperHeight = contactSheet.siOutputPage.cy;
    target.dpiX = target.dpiY = kOutputDpi;
    RebuildPages(FALSE);
    ComputePreviewPage();
}

void CPrintDlg::EnablePrintButton(BOOL enable)
{
    if (HWND button = ::GetDlgItem(GetSafeHwnd(), kPrintButton))
        ::EnableWindow(button, enable);
}

// Null until the contact sheet page has been made, so a caller has to test the result.
CContactSheetFormatDetailDlg* CPrintDlg::GetDetailPanel() const
{
    return contactSheetFormatPage ? &contactSheetFormatPage->Detail() : nullptr;
}

int CPrintDlg::PageMessage(const std::u16string& text, UINT type) const
{
    const std::u16string caption = request.title + u" - " + LoadPrintText(resources, kPrintCaptionText);
    return ::MessageBoxW(GetSafeHwnd(), text.c_str(), caption.c_str(), type);
}

// Checks characters, not whole numbers: "1.2.3" and the empty text pass, and "-5" does not. A
// point is accepted in every locale in addition to the locale's own separator, so "1,5" passes
// where that is a comma.
BOOL CPrintDlg::HasNonNumericChar(const std::u16string& text) const
{
    for (char16_t c : text)
    {
        if (c >= u'0' && c <= u'9')
            continue;
        if (c == u'.' || (!decimalSeparator.empty() && c == decimalSeparator[0]))
            continue;
        return TRUE;
    }
    return FALSE;
}

void CPrintDlg::RequestColorSettings()
{
    // SendMessageW returns only after the owner has handled the message, and the owner gets the
    // address of the request's own colour settings, so any change it makes is in place when the
    // call returns.
    if (request.owner && ::IsWindow(request.owner))
        ::SendMessageW(request.owner, kColorSettingsMessage, reinterpret_cast<WPARAM>(this),
                       reinterpret_cast<LPARAM>(&request.color));
    ::SetFocus(GetSafeHwnd());
}

// ---- the window's layout -----------------------------------------------------------------------

void CPrintDlg::LayOut()
{
    // Works out all positions from the client size, in dialog units so that they follow the font.
    // The columns have fixed widths and the preview takes what is left between them, so widening
    // the window enlarges the preview. Controls missing from the template are skipped.
    HWND self = GetSafeHwnd();
    if (!self || !initialized)
        return;
    RECT client{};
    ::GetClientRect(self, &client);
    const int width = client.right, height = client.bottom;
    // MapDialogRect scales horizontal and vertical units differently, so a width goes through the
    // right side of a rectangle and a height, in dy, through the bottom.
    auto dx = [self](int units) {
        RECT r{0, 0, units, 0};
        ::MapDialogRect(self, &r);
        return r.right;
    };
    auto dy = [self](int units) {
        RECT r{0, 0, 0, units};
        ::MapDialogRect(self, &r);
        return r.bottom;
    };
    auto place = [self](int id, int x, int y, int w, int h) {
        if (HWND control = ::GetDlgItem(self, id))
            ::MoveWindow(control, x, y, std::max(w, 0), std::max(h, 0), TRUE);
    };
    // The pages lie over the tab controls and the column: on top of them.
    auto placePage = [](CWnd* page, int x, int y, int w, int h) {
        if (page && page->GetSafeHwnd())
            ::SetWindowPos(page->GetSafeHwnd(), HWND_TOP, x, y, std::max(w, 0), std::max(h, 0), SWP_NOACTIVATE);
    };
    // The string holds the width as plain digits: "180" gives 180 dialog units, while an empty
    // string or one that does not start with a positive number gives the fallback.
    auto columnWidth = [this](UINT id, int fallback) {
        const std::u16string text = LoadPrintText(resources, id);
        const int value = text.empty() ? 0 : std::atoi(std::string(text.begin(), text.end()).c_str());
        return value > 0 ? value : fallback;
    };
    const int bottomRow = dy(24), buttonHeight = dy(14), buttonWidth = dx(50);
    const int rowTop = height - bottomRow;
    // Centres the 14-unit buttons in the 24-unit row, which leaves 5 units above and below.
    const int buttonTop = rowTop + (bottomRow - buttonHeight) / 2;
    place(kBottomStatic, 0, rowTop, width, 2);
    place(kHelpButton, dx(10), buttonTop, buttonWidth, buttonHeight);
    place(kResetButton, dx(10) + buttonWidth + dx(7), buttonTop, buttonWidth, buttonHeight);
    place(IDCANCEL, width - dx(10) - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    // Counted from the right edge: 10 units of margin, Cancel with 50, a gap of 7 and Print with
    // 50, so Print starts 117 units before the edge.
    place(kPrintButton, width - dx(10) - 2 * buttonWidth - dx(7), buttonTop, buttonWidth, buttonHeight);

    // The left column.
    const int left = dx(10), leftWidth = dx(columnWidth(kLeftColumnText, kLeftColumnDefault));
    int top = dy(6);
    // The label and three radio buttons take 12 + 3 * 12 units and a gap of 10 follows, so the
    // format page starts at 64 units here and at 6 for the other launch kinds.
    if (launchKind == kLaunchAllFormats)
    {
        place(kRadioLabel, left, top, leftWidth, dy(10));
        top += dy(12);
        for (int id : {int(kFullPageRadio), int(kContactSheetRadio), int(kLayoutsRadio)})
        {
            place(id, left + dx(6), top, leftWidth - dx(6), dy(10));
            top += dy(12);
        }
        top += dy(10);
    }
    // Leaves 135 units above the bottom row. The text tabs start 12 units lower and end 6 above
    // the row, which gives them 117 units.
    const int formatBottom = rowTop - dy(111) - 2 * dy(12);
    // Both pages get the same rectangle; ShowFormat decides which of them is visible, so switching
    // the format needs no other geometry.
    for (CWnd* page : {static_cast<CWnd*>(fullPageFormatPage.get()), static_cast<CWnd*>(contactSheetFormatPage.get())})
        placePage(page, left, top, leftWidth, formatBottom - top);
    // The copies row and the list box lie over the area of the format page and text tabs. That
    // works because ShowFormat shows either one set or the other.
    const int copiesTop = rowTop - dy(12) - buttonHeight;
    place(kLayoutListBox, left, top, leftWidth, copiesTop - 35 - top);
    place(kCopiesLabel, left, copiesTop + dy(2), leftWidth / 2, dy(10));
    place(kCopiesSpin, left + leftWidth - dx(11), copiesTop, dx(11), buttonHeight);
    place(kCopiesEdit, left + leftWidth - dx(11) - dx(40), copiesTop, dx(40), buttonHeight);
    const int textTop = formatBottom + dy(12), textBottom = rowTop - dy(6);
    place(kTextTabs, left, textTop, leftWidth, textBottom - textTop);
    RECT textArea{left, textTop, left + leftWidth, textBottom};
    if (HWND tabs = ::GetDlgItem(self, kTextTabs))
    {
        // With FALSE, TCM_ADJUSTRECT turns the control's window rectangle into the area below its
        // tabs. The rectangle starts at 0, 0, so the control's position is added afterwards.
        RECT inner{0, 0, leftWidth, textBottom - textTop};
        ::SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&inner));
        textArea = RECT{left + inner.left, textTop + inner.top, left + inner.right, textTop + inner.bottom};
    }
    for (auto& page : textPages)
        placePage(page.get(), textArea.left, textArea.top, textArea.right - textArea.left,
                  textArea.bottom - textArea.top);

    // The right column.
    const int rightWidth = dx(columnWidth(kRightColumnText, kRightColumnDefault));
    const int rightLeft = width - dx(10) - rightWidth;
    // The right column ends at textBottom like the left one, and so does the preview.
    place(kSettingsTabs, rightLeft, dy(6), rightWidth, textBottom - dy(6));
    RECT settingsArea{rightLeft, dy(6), rightLeft + rightWidth, textBottom};
    if (HWND tabs = ::GetDlgItem(self, kSettingsTabs))
    {
        RECT inner{0, 0, rightWidth, textBottom - dy(6)};
        ::SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&inner));
        settingsArea = RECT{rightLeft + inner.left, dy(6) + inner.top, rightLeft + inner.right, dy(6) + inner.bottom};
    }
    for (CWnd* page : {static_cast<CWnd*>(printerPage.get()), static_cast<CWnd*>(pageSettingsPage.get()),
                       static_cast<CWnd*>(outputPage.get())})
        placePage(page, settingsArea.left, settingsArea.top, settingsArea.right - settingsArea.left,
                  settingsArea.bottom - settingsArea.top);

    // The preview between them, the page indicator centred 12 units above its bottom.
    const int previewLeft = left + leftWidth + dx(7), previewRight = rightLeft - dx(7);
    const int previewTop = dy(6), previewBottom = textBottom;
    place(kPreviewArea, previewLeft, previewTop, previewRight - previewLeft, previewBottom - previewTop);
    const int indicatorWidth = dx(60), indicatorHeight = dy(12), navWidth = dx(16);
    // For a preview from 300 to 700, an indicator 100 wide and buttons 20 wide, the indicator
    // starts at 450. Previous is then at 429, First at 408, Next at 551 and Last at 572, each one
    // pixel from its neighbour.
    const int indicatorLeft = (previewLeft + previewRight - indicatorWidth) / 2;
    const int indicatorTop = previewBottom - dy(12) - indicatorHeight;
    place(kPageIndicator, indicatorLeft, indicatorTop, indicatorWidth, indicatorHeight);
    place(kPreviousButton, indicatorLeft - 1 - navWidth, indicatorTop, navWidth, indicatorHeight);
    place(kFirstButton, indicatorLeft - 2 - 2 * navWidth, indicatorTop, navWidth, indicatorHeight);
    place(kNextButton, indicatorLeft + indicatorWidth + 1, indicatorTop, navWidth, indicatorHeight);
    place(kLastButton, indicatorLeft + indicatorWidth + 2 + navWidth, indicatorTop, navWidth, indicatorHeight);
    // Has to follow the placing of the preview area and the indicator, because it reads both
    // positions back from the windows.
    ComputePreviewPage();
    ::InvalidateRect(self, nullptr, TRUE);
}

// Finds the largest rectangle with the proportions of the paper that fits between the top of the
// preview area and the page indicator, and leaves it in previewPage. An empty rectangle stands for
// no room or no paper.
void CPrintDlg::ComputePreviewPage()
{
    HWND self = GetSafeHwnd();
    HWND area = self ? ::GetDlgItem(self, kPreviewArea) : nullptr;
    HWND indicator = self ? ::GetDlgItem(self, kPageIndicator) : nullptr;
    if (!area || target.paperWidth <= 0 || target.paperHeight <= 0)
    {
        previewPage = RECT{0, 0, 0, 0};
        return;
    }
    RECT box{};
    ::GetWindowRect(area, &box);
    ::MapWindowPoints(nullptr, self, reinterpret_cast<POINT*>(&box), 2);
    // Margins in dialog units, converted in place by MapDialogRect: 7 at each side, 12 at the top,
    // and 12 between the page and the indicator.
    RECT units{7, 12, 0, 12};
    ::MapDialogRect(self, &units);
    RECT indicatorBox = box;
    if (indicator)
    {
        ::GetWindowRect(indicator, &indicatorBox);
        ::MapWindowPoints(nullptr, self, reinterpret_cast<POINT*>(&indicatorBox), 2);
    }
    const RECT inside{box.left + units.left, box.top + units.top, box.right - units.left,
                      indicatorBox.top - units.bottom};
    const int w = inside.right - inside.left, h = inside.bottom - inside.top;
    if (w <= 0 || h <= 0)
    {
        previewPage = RECT{0, 0, 0, 0};
        return;
    }
    // The full width is tried first, and the height rules if the page comes out too tall. With a
    // room of 400 by 400 and paper of 2550 by 3300, the height would be 518, so it becomes 400 and
    // the width 309. The page then starts 45 pixels in from the left.
    int pageWidth = w, pageHeight = ::MulDiv(w, target.paperHeight, target.paperWidth);
    if (pageHeight > h)
    {
        pageHeight = h;
        pageWidth = ::MulDiv(h, target.paperWidth, target.paperHeight);
    }
    const int x = inside.left + (w - pageWidth) / 2, y = inside.top + (h - pageHeight) / 2;
    previewPage = RECT{x, y, x + pageWidth, y + pageHeight};
}

// ---- navigation and pages ready ----------------------------------------------------------------

void CPrintDlg::OnPagesBuilt(WPARAM build)
{
    // A builder stopped for a rebuild: its handle went when it was stopped,
    // and the pages are the next builder's, still being built.
    if (build != pageBuild)
        return;
    // The builder has posted its last word: its handle goes.
    if (pageThread && ::WaitForSingleObject(pageThread, kWorkerStopWait) == WAIT_OBJECT_0)
    {
        ::CloseHandle(pageThread);
        pageThread = nullptr;
    }
    // From here on the navigation buttons work; OnCommand ignores them while no finished pages
    // exist.
    pagesReady = true;
    NoteFrameJournal(win32::Format(u"print pages %d%s", pageCount, pageError ? u" error" : u""));
    if (printerPage)
        printerPage->SetPageRange(1, pageCount, 0);
    // Nobody can press Print in a hidden dialog, so the end of the build starts the printing. The
    // code below serves the visible window and is not needed.
    if (!Shown(request))
    {
        OnPrint();
        return;
    }
    // The focus goes to the Print button after the first build only. Later builds come from
    // changes the user is making, and must not take the focus away from the control in use.
    if (!firstPagesShown)
    {
        firstPagesShown = true;
        focusPending = SetTimer(kFocusTimer, kFocusDelay, nullptr) != 0;
    }
    // The preview control is hidden and only marks the place, so its rectangle is mapped into the
    // dialog and invalidated there.
    if (HWND area = ::GetDlgItem(GetSafeHwnd(), kPreviewArea))
    {
        RECT whole{};
        ::GetWindowRect(area, &whole);
        ::MapWindowPoints(nullptr, GetSafeHwnd(), reinterpret_cast<POINT*>(&whole), 2);
        ::InvalidateRect(GetSafeHwnd(), &whole, TRUE);
    }
    UpdateNavigation();
}

void CPrintDlg::UpdateNavigation()
{
    HWND self = GetSafeHwnd();
    auto enable = [self](int id, bool on) {
        if (HWND control = ::GetDlgItem(self, id))
            ::EnableWindow(control, on ? TRUE : FALSE);
    };
    // Without pages to print, Print is disabled along with the navigation, and the indicator shows
    // page 0.
    if (pageError || pageCount == 0)
    {
        for (int id : {int(kFirstButton), int(kPreviousButton), int(kNextButton), int(kLastButton), int(kPrintButton)})
            enable(id, false);
        currentPage = 0;
    }
    else
    {
        // The page first: the preview thread renders the current one.
        currentPage = std::clamp(currentPage, 1, pageCount);
        RestartPreview(FALSE);
        enable(kFirstButton, currentPage > 1);
        enable(kPreviousButton, currentPage > 1);
        enable(kNextButton, currentPage < pageCount);
        enable(kLastButton, currentPage < pageCount);
        enable(kPrintButton, true);
    }
    // The text comes from the resources and is used as a format, so every translation has to take
    // two integers, the current page first and the count second.
    const std::u16string pattern = LoadPrintText(resources, kPageOfText);
    SetDlgItemText(kPageIndicator, win32::Format(pattern.c_str(), currentPage, pageCount).c_str());
}

// ---- commands ----------------------------------------------------------------------------------

BOOL CPrintDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // The page is passed on unchecked, since UpdateNavigation clamps it: Next on page 5 of 5 asks
    // for 6 and stays on 5. That call also restarts the preview for the new page.
    auto go = [this](int page) {
        if (!pagesReady)
            return;
        currentPage = page;
        ::InvalidateRect(GetSafeHwnd(), &previewPage, FALSE);
        UpdateNavigation();
    };
    switch (id)
    {
    case kFirstButton: go(1); return TRUE;
    case kPreviousButton: go(currentPage - 1); return TRUE;
    case kNextButton: go(currentPage + 1); return TRUE;
    case kLastButton: go(pageCount); return TRUE;
    case kFullPageRadio:
    case kContactSheetRadio:
    case kLayoutsRadio:
        if (code == BN_CLICKED)
            SwitchFormat(id == kFullPageRadio ? kFormatFullPage
                         : id == kContactSheetRadio ? kFormatContactSheet
                                                    : kFormatLayouts);
        return TRUE;
    case kCopiesEdit:
        // Text set by code also sends EN_CHANGE; while the dialog is being filled it must not
        // start a build.
        if (code == EN_CHANGE && initialized)
            OnCopiesChanged();
        return TRUE;
    case kLayoutListBox:
        if (code == LBN_SELCHANGE)
            OnLayoutSelected();
        return TRUE;
    case kPrintButton: OnPrint(); return TRUE;
    case kResetButton: Reset(); return TRUE;
    case kHelpButton: {
        // Files are recognised by the format and full page by the launch kind, so a dialog
        // offering all formats opens the general topic even while full page is selected.
        const UINT topic = format == kFormatContactSheetFiles ? kHelpFilesTopic
                           : launchKind == kLaunchFullPage    ? kHelpFullPageTopic
                                                              : kHelpTopic;
        ::HtmlHelpW(GetSafeHwnd(), helpPath.c_str(), HH_HELP_CONTEXT, topic);
        return TRUE;
    }
    default: break;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CPrintDlg::SwitchFormat(int value)
{
    if (value == format)
        return;
    // The switch goes ahead only if both threads have stopped, because the format and settings
    // they work from are about to change.
    if (!StopPageThread() || !StopPreviewThread())
        return;
    // Another format divides the pictures into other pages, so the old page number means nothing
    // there.
    currentPage = 1;
    ShowFormat(value);
    RebuildPages(value == kFormatContactSheet);
}

BOOL CPrintDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->code == TCN_SELCHANGE)
    {
        // The header names the tab control that changed, so one handler serves both of them and
        // asks that control for its new selection.
        const int index = int(::SendMessageW(header->hwndFrom, TCM_GETCURSEL, 0, 0));
        if (header->idFrom == UINT_PTR(kSettingsTabs))
            ShowSettingsTab(index);
        else if (header->idFrom == UINT_PTR(kTextTabs))
            ShowTextTab(index);
        return TRUE;
    }
    if (header && header->code == UDN_DELTAPOS && header->idFrom == UINT_PTR(kCopiesSpin))
    {
        // The up arrow reports -1, as the spin's range runs downwards, so the change is
        // subtracted: at 3 copies it gives 4. The new text sends EN_CHANGE, and OnCopiesChanged
        // then stores and checks the number. The result 1 keeps the spin from moving its own
        // position, which would otherwise drift from layoutCopies.
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        SetDlgItemText(kCopiesEdit, Number(layoutCopies - change->iDelta).c_str());
        *result = 1;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

void CPrintDlg::OnCopiesChanged()
{
    WCHAR text[32] = {};
    ::GetDlgItemTextW(GetSafeHwnd(), kCopiesEdit, text, 32);
    // An empty field or text without a leading number reads as 0 and is thus corrected to 1.
    const int typed = ::_wtoi(text);
    int corrected = typed;
    if (typed <= 0)
        corrected = 1;
    else if (typed > kMaxCopies)
        corrected = kMaxCopies;
    if (corrected != typed)
    {
        ::MessageBeep(MB_OK);
        // Writing the corrected text sends EN_CHANGE again, so this method runs a second time with
        // a legal number, and that run stores it and rebuilds. For 1500 the inner call sees 999.
        // Here it remains to select the text, so that typing replaces it, and to leave.
        SetDlgItemText(kCopiesEdit, Number(corrected).c_str());
        HWND edit = ::GetDlgItem(GetSafeHwnd(), kCopiesEdit);
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
        ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
        return;
    }
    // An unchanged number, for instance when the same digit is typed over, costs no new build.
    if (corrected != layoutCopies)
    {
        layoutCopies = corrected;
        RebuildPages(FALSE);
    }
}

void CPrintDlg::OnLayoutSelected()
{
    if (!layoutList)
        return;
    HWND list = layoutList->GetSafeHwnd();
    int index = int(::SendMessageW(list, LB_GETCURSEL, 0, 0));
    // Headings have the identifier 0 and cannot be chosen. Take headings at rows 0 and 3: coming
    // up from row 4, row 3 leads to 2; coming down from row 2, row 3 leads to 4; row 0 leads to 1.
    if (index >= 0 && layoutList->IdentifierAt(index) == 0)
    {
        // A heading: up when it lies at or above the row chosen before
        // (and is not the first row), else down.
        if (index <= layoutRow && index > 0)
            --index;
        else
            ++index;
        ::SendMessageW(list, LB_SETCURSEL, WPARAM(index), 0);
        // If the neighbouring row is a heading as well, or carries no layout for another reason,
        // the layout and row chosen before stay in force.
        if (layoutList->IdentifierAt(index) == 0)
            return;
    }
    layoutRow = int(::SendMessageW(list, LB_GETCURSEL, 0, 0));
    const int identifier = layoutList->IdentifierAt(layoutRow);
    if (identifier == fullPage.iLastUsedLayout)
        return;
    fullPage.iLastUsedLayout = identifier;
    RebuildPages(FALSE);
}

void CPrintDlg::Reset()
{
    // Cleared so that the controls refilled below do not each start a build; a single one follows
    // at the end. Layouts match neither branch, so their settings stay and the pages are just
    // shown and built again.
    initialized = false;
    const std::u16string fullPageKey = settingsKey + u"\\FullPage";
    if (format == kFormatFullPage)
    {
        // Replaces the whole record, so the remembered printer, its DEVMODE and the layout chosen
        // last go back to their defaults along with the visible settings.
        fullPage = FullPagePrintSettings();
        copies = 1;
        if (fullPageFormatPage)
        {
            initialized = true;
            fullPageFormatPage->SelectFormatType(kSizeFillPage);
            fullPageFormatPage->SaveCustomFormats();
            initialized = false;
        }
        // The defaults are written at once, so they remain even if the dialog is then cancelled.
        CSettingsKey key(HKEY_CURRENT_USER, fullPageKey.c_str());
        WriteFullPageSettings(key, fullPage);
    }
    else if (IsSheetFormat())
    {
        // The preset's name is carried over, so the defaults take the place of the values under
        // the preset in use instead of leaving the sheet without a name.
        const CString name = contactSheet.strPresetName;
        contactSheet = ContactSheetSettings();
        contactSheet.strPresetName = name;
        // Sheets for files start from 10 for spacing and frame instead of the structure's
        // defaults. The number of copies is left alone, since it matters for printing only.
        if (format == kFormatContactSheetFiles)
            contactSheet.xThumbSpacing = contactSheet.yThumbSpacing = contactSheet.xFrameThickness =
                contactSheet.yFrameThickness = 10.0f;
        else
            copies = 1;
        if (contactSheetFormatPage)
            contactSheetFormatPage->Detail().SavePreset();
    }
    // Brings the pages in line with the replaced settings; the pages read them again through this
    // dialog.
    ShowFormat(format);
    if (IsSheetFormat() && contactSheetFormatPage)
        contactSheetFormatPage->Detail().Refresh();
    initialized = true;
    RebuildPages(FALSE);
}

void CPrintDlg::SaveWindowPlacement()
{
    // A hidden job was shrunk to nothing in OnInitDialog, and saving that would spoil the position
    // of the next visible dialog.
    if (!Shown(request) || !GetSafeHwnd())
        return;
    PrintWindowPlacement placement;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ::GetWindowPlacement(GetSafeHwnd(), &wp);
    // The normal position is the restored rectangle even while the window is maximized, so size
    // and state are stored separately, as OnInitDialog expects them. GetWindowPlacement needs the
    // length filled in beforehand.
    placement.rect = wp.rcNormalPosition;
    placement.maximized = wp.showCmd == SW_SHOWMAXIMIZED ? TRUE : FALSE;
    CSettingsKey key(HKEY_CURRENT_USER,
                     (format == kFormatContactSheetFiles ? settingsKey + u"\\OutputContactSheet" : settingsKey).c_str());
    WritePrintWindowPlacement(key, placement);
}

void CPrintDlg::OnCancel()
{
    StopPageThread();
    StopPreviewThread();
    SaveWindowPlacement();
    // Custom formats are kept even on Cancel. Here WriteCustomFormats stores just those, whereas
    // Reset writes the complete record.
    if (fullPageFormatPage)
        fullPageFormatPage->SaveCustomFormats();
    CSettingsKey key(HKEY_CURRENT_USER, (settingsKey + u"\\FullPage").c_str());
    WriteCustomFormats(key, fullPage);
    EndDialog(IDCANCEL);
}

// ---- Print -------------------------------------------------------------------------------------

void CPrintDlg::OnPrint()
{
    // Everything that can refuse the job comes first, while the window is still open and no
    // preview has been dropped; each refusal returns to the dialog. After that the preview is
    // stopped, the settings are handed over and the job is started.
    const std::u16string caption = request.title + u" - " + LoadPrintText(resources, kPrintCaptionText);
    if (format == kFormatContactSheetFiles)
    {
        // The path of the image map is checked only if a map is to be written.
        std::vector<std::u16string> paths{TextOf(contactSheet.strLastOutputFilePath)};
        if (contactSheet.fImageMap)
            paths.push_back(TextOf(contactSheet.strLastOutputImageMap));
        for (const std::u16string& path : paths)
        {
            const DWORD attributes = ::GetFileAttributesW(path.c_str());
            // An empty path gets the same message as a path that names a folder.
            if (path.empty() || (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)))
            {
                ::MessageBoxW(GetSafeHwnd(),
                              win32::Format(LoadPrintText(resources, kPathIsFolderText).c_str(), path.c_str()).c_str(),
                              LoadPrintText(resources, kPathIsFolderCaption).c_str(), MB_OK | MB_ICONERROR);
                return;
            }
            // A file that already exists is not probed. CREATE_NEW fails if the file has appeared
            // in the meantime, so the probe cannot overwrite one, and the file deleted afterwards
            // is the one just made.
            if (attributes == INVALID_FILE_ATTRIBUTES)
            {
                // A free path: made and removed again to see that it can be written.
                HANDLE probe = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
                if (probe == INVALID_HANDLE_VALUE)
                {
                    ::MessageBoxW(
                        GetSafeHwnd(),
                        win32::Format(LoadPrintText(resources, kPathIsFolderText).c_str(), path.c_str()).c_str(),
                        LoadPrintText(resources, kPathIsFolderCaption).c_str(), MB_OK | MB_ICONERROR);
                    return;
                }
                ::CloseHandle(probe);
                ::DeleteFileW(path.c_str());
            }
        }
    }
    else if (!printerPage || !printerPage->Validate())
    {
        ::MessageBoxW(GetSafeHwnd(), LoadPrintText(resources, kPrinterInvalidText).c_str(), caption.c_str(),
                      MB_OK | MB_ICONERROR);
        return;
    }
    // Both ends stay 0 for files, which have no printer page; then neither an output file nor a
    // page range is handed over below.
    int rangeFirst = 0, rangeLast = 0;
    if (printerPage && !printerPage->GetPageRange(rangeFirst, rangeLast))
        return;
    // The preview thread is stopped before the pictures give up their previews, as it is the one
    // rendering from them.
    StopPreviewThread();
    // The previews are freed before the job for pictures that were opened from entries; pictures
    // handed over in memory keep theirs. The lock is held for each picture in turn, not across the
    // loop.
    if (!inMemoryPictures)
        for (int i = 0; i < pictures.GetCount(); ++i)
            if (CPrintImage* picture = pictures.GetAt(i))
            {
                picture->Lock();
                picture->DropPreview();
                picture->Unlock();
            }
    if (printerPage)
    {
        SetOutputFile(printerPage->GetOutputFile());
        SetJobPages(rangeFirst, rangeLast);
    }
    SaveWindowPlacement();
    // When printing, the dialog goes out of sight while the job runs; when files are made it stays
    // visible.
    if (format != kFormatContactSheetFiles && Shown(request))
        ShowWindow(SW_HIDE);
    // A job without a dialog must not change the format that the user's next dialog opens with.
    if (Shown(request))
    {
        CSettingsKey key(HKEY_CURRENT_USER, settingsKey.c_str());
        key.SetDWORD(u"CurPrintFormat", DWORD(format));
    }
    StartPrintJob();
}

// ---- messages ----------------------------------------------------------------------------------

LRESULT CPrintDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_TIMER: OnTimer(UINT_PTR(wParam)); return 0;
    case WM_SIZE:
        // Sizes also change while the window is being created and filled, before there are pages
        // to place; ShowFormat does the layout once they exist.
        if (initialized)
            LayOut();
        return 0;
    case WM_EXITSIZEMOVE: OnExitSizeMove(); return 0;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        RECT minimum{0, 0, kMinimumDialogUnitsX, kMinimumDialogUnitsY};
        // Windows asks for the minimum before the dialog is set up, when its units cannot yet be
        // converted, so a fixed size in pixels stands in. Later the units count: with a font of 8
        // by 16 base units, 512 by 345 become 1024 by 690 pixels.
        if (initialized && GetSafeHwnd())
            ::MapDialogRect(GetSafeHwnd(), &minimum);
        else
            minimum = RECT{0, 0, kPrintDialogMinimumSize.cx, kPrintDialogMinimumSize.cy};
        info->ptMinTrackSize = POINT{minimum.right, minimum.bottom};
        return 0;
    }
    case WM_PAINT: OnPaint(); return 0;
    case WM_MEASUREITEM:
        // The list box may ask for its item height while the template is being created, before
        // OnInitDialog has made layoutList; such a message goes on to the base class.
        if (wParam == WPARAM(kLayoutListBox) && layoutList)
        {
            layoutList->MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
            return TRUE;
        }
        break;
    case WM_DRAWITEM:
        if (wParam == WPARAM(kLayoutListBox) && layoutList)
        {
            layoutList->DrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        break;
    case kPagesBuiltMessage:
        // The number of the build travels in wParam, so OnPagesBuilt can tell a message still
        // queued from a stopped builder from one of the current build.
        OnPagesBuilt(wParam);
        return 0;
    case kPreviewReadyMessage: OnPreviewReady(reinterpret_cast<PrintItemStruct*>(lParam)); return 0;
    case kSecondHelpMessage: {
        std::u16string path = helpPath;
        WCHAR program[MAX_PATH] = {};
        const DWORD length = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
        std::u16string folder(program, length);
        // The second help file is looked for beside the program: "/app/viewer.exe" gives "/app/".
        // Without a slash, npos + 1 wraps to 0 and the folder is empty. If no file is named or it
        // does not exist, nothing opens.
        folder = folder.substr(0, folder.find_last_of(u'/') + 1);
        path = folder + secondHelpFile;
        if (!secondHelpFile.empty() && ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            ::HtmlHelpW(GetSafeHwnd(), path.c_str(), HH_DISPLAY_TOPIC, 0);
        return 0;
    }
    case kJobUiMessage: return OnJobUi(int(wParam), lParam);
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
