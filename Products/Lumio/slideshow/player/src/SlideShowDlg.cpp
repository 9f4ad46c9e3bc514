/*
 * Collects the settings for a slide show on four property pages and turns a list of files and
 * folders into slides for the presenter. SetSelection counts what was chosen and tells the source
 * page, whose choice later decides which list CollectSlides walks and how deep. From there entries
 * pass through AddEntryOfList or AddEntry to AddFile and AddSlides, which adds a slide per page to
 * the presenter. OnOK only checks and saves the settings; the show itself begins with a separate
 * call to Start, which needs a presenter and fails without one.
 */
#include "Products/Lumio/slideshow/player/SlideShowDlg.h"

#include "AnimationSupport.h"

#include "Common/foundation/HelpBridge.h"
#include "Common/foundation/PathUtil.h"
#include "Common/items/BrowseAndScanManager.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/OriginalsController.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/slideshow/player/D3DSlideShowItem.h"
#include "Products/Lumio/slideshow/player/OldSlideShowItem.h"

#include <algorithm>

namespace
{
// The path's extension in lower case, empty without one.
std::u16string Extension(const std::u16string& path)
{
    return pathutil::LowerCase(pathutil::ExtensionOf<char16_t>(path));
}

// Gives an empty string for a null entry, a failed lookup or a null text, so callers need only one
// test for "no usable path".
std::u16string PathOf(const DirEntryRefCountPtr& entry)
{
    CWideString path;
    if (entry.IsNull() || !entry->GetLocalPath(path, 0) || !path.GetText())
        return {};
    return path.GetText();
}

bool IsFolder(const DirEntryRefCountPtr& entry)
{
    return !entry.IsNull() && entry->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/TRUE, /*resolve=*/FALSE);
}

// A file the item model takes for a movie: no folder, no picture, a video
// file by its name.
bool IsMovie(const DirEntryRefCountPtr& entry)
{
    // An entry that IsImage accepts counts as a picture even if its name ends in a video
    // extension; the name decides only for the rest.
    return !entry.IsNull() && !IsFolder(entry) && !entry->IsImage() && CSlideShowDlg::IsVideoFile(PathOf(entry));
}

} // namespace

// The base class is initialised before the members, so options.parent is read before options is
// moved into given. After that only given may be used.
CSlideShowDlg::CSlideShowDlg(CSlideShowDlgOptions options) : CDialog(IDD, options.parent), given(std::move(options))
{
    basicPage.SetDirect3D(given.direct3D);
    advancedPage.SetDirect3D(given.direct3D);
    textPage.SetDataManager(given.data);
}

CSlideShowDlg::~CSlideShowDlg() = default;

// Keeps a pointer as well as loading the pages, because OnOK writes back into the same object; s
// must still exist then.
void CSlideShowDlg::SetOptions(CSlideShowOptions& s)
{
    settings = &s;
    basicPage.TakeSettings(s);
    advancedPage.TakeSettings(s);
    textPage.TakeSettings(s);
    sourcePage.TakeSettings(s);
}

// Stored in given as well, because Expand takes the metadata handler from there when slides are
// made.
void CSlideShowDlg::SetDataManager(CDataManager* data)
{
    given.data = data;
    textPage.SetDataManager(data);
}

// given.direct3D also picks the slide class in AddSlides, so this has to be called before Start.
void CSlideShowDlg::SetSlideShow(CSlideShow* presenter, bool direct3D)
{
    given.presenter = presenter;
    given.direct3D = direct3D;
    basicPage.SetDirect3D(direct3D);
    advancedPage.SetDirect3D(direct3D);
}

// Must come before the dialog is created, since OnInitDialog reads these flags to leave out the
// source page and hide the save box.
void CSlideShowDlg::SetScreenSaverMode()
{
    screenSaver = true;
    sourceHidden = true;
    saveHidden = true;
    basicPage.SetScreenSaver(true);
    advancedPage.SetScreenSaver(true);
}

// Goes by the name alone and does not open the file. Case is ignored: "CLIP.MPG" matches "mpg",
// and a path without an extension matches nothing.
bool CSlideShowDlg::IsVideoFile(const std::u16string& path)
{
    static const char16_t* const kVideo[] = {u"avi", u"mpeg", u"mpg", u"mpe", u"asf", u"wm", u"wmv"};
    const std::u16string ext = Extension(path);
    return std::any_of(std::begin(kVideo), std::end(kVideo), [&](const char16_t* v) { return ext == v; });
}

// The common single-picture types count as 1 without being opened. Others are asked for their
// pages, so a three-page file gives 3, and one whose count cannot be read gives 0 and therefore no
// slides.
int CSlideShowDlg::SlideCountOf(const DirEntryRefCountPtr& entry)
{
    const std::u16string ext = Extension(PathOf(entry));
    if (ext == u"png" || ext == u"jpg" || ext == u"jpeg" || ext == u"jpe" || ext == u"bmp")
        return 1;
    int pages = 0;
    if (entry.IsNull() || !entry->GetPageCount(&pages, AccessDefault))
        return 0;
    return pages;
}

// Counts top-level entries only; folders are not opened here. From the viewer nothing is counted
// and both totals stay 0.
void CSlideShowDlg::SetSelection(const CDirRefTable& entries, bool fromViewer)
{
    folderCount = itemCount = 0;
    if (fromViewer)
        situation = kSituationViewer;
    else
    {
        for (int i = 0; i < entries.GetCount(); ++i)
        {
            const DirEntryRefCountPtr entry = entries.GetAt(i);
            if (entry.IsNull())
                continue;
            // Tested in this order so that an entry is counted once. Files that are neither movie
            // nor picture are left out of both totals.
            if (IsFolder(entry))
                ++folderCount;
            else if (IsMovie(entry))
                ++itemCount;
            else if (entry->IsImage())
                itemCount += SlideCountOf(entry);
        }
        // Two folders alone give kSituationFolders, a folder with one picture
        // kSituationMediaAndFolders, and two pictures kSituationMedia. One single-page picture
        // gives kSituationNoSelection, but one three-page file counts as 3 and gives
        // kSituationMedia.
        situation = folderCount > 0 ? (itemCount == 0 ? kSituationFolders : kSituationMediaAndFolders)
                                    : (itemCount > 1 ? kSituationMedia : kSituationNoSelection);
    }
    sourcePage.SetSituation(situation, folderCount, itemCount);
    selection = entries;
}

void CSlideShowDlg::SetListItems(const CDirRefTable& entries) { listItems = entries; }

void CSlideShowDlg::SetBasketItems(const CDirRefTable& entries)
{
    basket = entries;
    sourcePage.SetBasket(OffersBasket());
}

// Relies on the numbering: the situations that can ask must lie from 0 up to just below
// kSituationViewer. A negative value or the viewer does not ask.
bool CSlideShowDlg::ShouldAsk() const
{
    return situation >= 0 && situation < kSituationViewer && !sourcePage.GetDontAsk();
}

// In the viewer the source is fixed, so the page's own choice is ignored here, and SetSourceChoice
// leaves it alone.
int CSlideShowDlg::GetSourceChoice() const
{
    if (situation == kSituationViewer)
        return kSourceViewerList;
    return sourcePage.GetChoice();
}

void CSlideShowDlg::SetSourceChoice(int choice)
{
    if (situation != kSituationViewer)
        sourcePage.SetChoice(choice);
}

// ---- collection ---------------------------------------------------------------------------------------------------

void CSlideShowDlg::CollectSlides()
{
    struct Rule
    {
        const CDirRefTable* start;
        // expand opens folders of the list, foldersOnly drops loose files at the top level, and
        // recursive also opens the folders found inside.
        bool expand, foldersOnly, recursive;
    };
    Rule rule{&selection, false, false, false};
    // Take a selection of a.jpg and folder F, which holds b.jpg and subfolder G. kSourceSelection
    // gives only a.jpg, kSourceSelectedFolders only b.jpg, and kSourceSelectedFoldersDeep adds
    // what is in G. kSourceSelectionOpened gives a.jpg and b.jpg.
    switch (GetSourceChoice())
    {
    case kSourceListItems: rule = {&listItems, false, false, false}; break;
    case kSourceListItemsExpanded: rule = {&listItems, true, false, true}; break;
    case kSourceSelection: rule = {&selection, false, false, false}; break;
    case kSourceSelectedFolders: rule = {&selection, true, true, false}; break;
    case kSourceSelectedFoldersDeep: rule = {&selection, true, true, true}; break;
    case kSourceSelectionOpened: rule = {&selection, true, false, false}; break;
    case kSourceSelectionDeep:
    case kSourceViewerList: rule = {&selection, true, false, true}; break;
    case kSourceBasket: rule = {&basket, true, false, true}; break;
    default: break; // another stored number: the selection as it is
    }
    const CDirRefTable start = *rule.start;
    for (int i = 0; i < start.GetCount(); ++i)
        AddEntryOfList(start.GetAt(i), rule.expand, rule.foldersOnly, rule.recursive);
}

// Handles the entries of the starting list, where the rule's flags apply. Entries found inside a
// folder go through AddEntry instead, so foldersOnly does not drop the files in a chosen folder.
void CSlideShowDlg::AddEntryOfList(const DirEntryRefCountPtr& entry, bool expand, bool foldersOnly, bool recursive)
{
    if (entry.IsNull())
        return;
    if (IsFolder(entry))
    {
        if (expand)
            OpenFolder(entry, recursive);
        return;
    }
    if (!foldersOnly)
        AddFile(entry);
}

// Lists a folder and takes its entries. A folder that cannot be listed, or
// an entry gone from it since the listing, is skipped and the rest goes on
// (one unreadable folder, such as lost+found, must not end a whole show).
bool CSlideShowDlg::OpenFolder(const DirEntryRefCountPtr& folder, bool recursive)
{
    CDirRefTable listed;
    // Lists one level only; going deeper is left to AddEntry, which can then pass over an
    // originals folder at each level.
    if (!BrowseFolderNow(folder, listed, CQuitThreadPtr(), /*foldersAndExtensionsOnly=*/0, /*recurse=*/0,
                         /*includeArchives=*/0, /*quiet=*/1, /*imagesOnly=*/0, /*keepAll=*/0,
                         /*keepShortcutImages=*/0))
        return false;
    for (int i = 0; i < listed.GetCount(); ++i)
        AddEntry(listed.GetAt(i), recursive);
    return true;
}

// Returns false only for a null entry or one that no longer exists. OpenFolder ignores the result,
// so one lost file does not stop the others.
bool CSlideShowDlg::AddEntry(const DirEntryRefCountPtr& entry, bool recursive)
{
    if (entry.IsNull() || !entry->Exists(/*recheck=*/TRUE, /*followShortcut=*/FALSE))
        return false;
    if (IsFolder(entry))
    {
        // A subfolder that is not opened still returns true, because it was found and merely left
        // out.
        if (recursive && !IsOriginalsFolder(entry))
            OpenFolder(entry, recursive);
        return true;
    }
    AddFile(entry);
    return true;
}

// Expects a non-null entry, which both callers have checked. A movie becomes one slide, a picture
// uses its developed output if there is one, and other files are dropped.
void CSlideShowDlg::AddFile(const DirEntryRefCountPtr& entry)
{
    if (IsMovie(entry))
    {
        const std::u16string path = PathOf(entry);
        if (!path.empty())
            AddSlides(entry, path, u"", /*picture=*/false);
        return;
    }
    if (!entry->IsImage())
        return;
    // The developed output keeps the file's name, with ".jpg" added for a
    // file its own decoder does not open (a camera file).
    const BOOL canOpen = entry->HasDecoderForExtension();
    if (entry->HasDevelopedOutput(canOpen))
    {
        const CWideString developed = entry->GetDevelopedOutputPath(canOpen);
        if (developed.GetText() && *developed.GetText())
        {
            // The slide shows the developed output, while the original's path goes along as
            // realPath. An empty output path falls through to the file itself below.
            AddSlides(entry, developed.GetText(), PathOf(entry), /*picture=*/true);
            return;
        }
    }
    const std::u16string path = PathOf(entry);
    if (!path.empty())
        AddSlides(entry, path, u"", /*picture=*/true);
}

// Translates the ticked names into positions in the presenter's own list. With names A, B, C and
// ticks C, A the result is 0, 2: presenter order, not tick order. A ticked name the presenter does
// not know is dropped.
std::vector<unsigned> CSlideShowDlg::TransitionIndices()
{
    std::vector<std::u16string> names;
    std::vector<unsigned> indices;
    if (!given.presenter)
        return indices;
    given.presenter->GetTransitionNames(names);
    for (size_t i = 0; i < names.size(); ++i)
        for (const std::u16string& ticked : basicPage.GetTransitions())
            if (ticked == names[i])
                indices.push_back(unsigned(i));
    return indices;
}

// Fills in a header or footer template for one entry. An empty template skips the metadata work,
// and without a data manager the handler passed is null.
std::u16string CSlideShowDlg::Expand(const std::u16string& templateText, const DirEntryRefCountPtr& entry)
{
    if (templateText.empty())
        return {};
    CWideString out;
    CMetadataUtility::ExpandMetadataTags(given.data ? given.data->GetMetadataHandler() : nullptr, templateText.c_str(),
                                         out, entry, given.expansion);
    return out.GetText() ? out.GetText() : u"";
}

// Makes the slides of one file. Texts and transitions are worked out once before the loop, since
// they are the same for each page.
void CSlideShowDlg::AddSlides(const DirEntryRefCountPtr& entry, const std::u16string& path,
                              const std::u16string& realPath, bool picture)
{
    if (!given.presenter || entry.IsNull() || IsOriginalsFolder(entry))
        return;
    const std::vector<unsigned> transitions = TransitionIndices();
    const std::u16string header = Expand(textPage.GetHeaderTemplate(), entry);
    const std::u16string footer = Expand(textPage.GetFooterTemplate(), entry);
    const CSlideShowTextPage::Caption& top = textPage.GetHeader();
    const CSlideShowTextPage::Caption& bottom = textPage.GetFooter();
    const COLORREF background = basicPage.GetBackground();
    // A picture with 0 readable pages gets no slides; a movie does not go through the page count.
    const int slides = picture ? SlideCountOf(entry) : 1;
    // Develop settings are read only for a raw picture shown from its own file. A non-empty
    // realPath means the developed output is shown, so none are read for it.
    const bool raw = picture && entry->IsRaw() && realPath.empty();
    const std::u16string developSettings = raw ? std::u16string(entry->GetDevelopSettings().GetText()
                                                                    ? entry->GetDevelopSettings().GetText()
                                                                    : u"")
                                               : std::u16string();
    for (int page = 0; page < slides; ++page)
    {
        // A factory in given comes first; otherwise the Direct3D flag chooses between the two
        // built-in classes.
        CSlideShowItem* slide = given.makeSlide ? given.makeSlide(path)
                                : given.direct3D ? new CD3DSlideShowItem(path, 1)
                                                 : new COldSlideShowItem(path, 1);
        // A factory may return null, which ends the work on this file and keeps the slides already
        // added.
        if (!slide)
            return;
        slide->SetTransitions(transitions, -1);
        slide->SetBackgroundColor(background);
        slide->SetFooter(footer, bottom.useBackground, bottom.background, bottom.align);
        slide->SetFooterFont(bottom.font, bottom.fontColour);
        slide->SetHeader(header, top.useBackground, top.background, top.align);
        slide->SetHeaderFont(top.font, top.fontColour);
        if (picture)
        {
            slide->SetIsPicture(1);
            slide->SetPage(page);
            // The hint and the develop settings exclude each other: a picture gets one or the
            // other.
            if (developSettings.empty())
                slide->SetDecodeHint(1);
        }
        else
            slide->SetIsPicture(0);
        slide->SetRealPath(realPath);
        if (!developSettings.empty())
            slide->SetDevelopSettings(developSettings);
        given.presenter->AddItem(slide);
    }
}

// ---- the start ----------------------------------------------------------------------------------------------------

bool CSlideShowDlg::Start(CWnd* parent)
{
    // Collects first and passes most settings afterwards, so the presenter is set up for display
    // only when there are enough slides. False means that no show was opened.
    CSlideShow* show = given.presenter;
    if (!show)
        return false;
    show->SetCacheSize(advancedPage.GetCacheSize());
    CollectSlides();
    // Counts slides rather than files: a single file with two pages is enough, one single-page
    // picture is not.
    if (show->GetItemCount() <= 1)
    {
        // A caller can supply its own way of showing the message; otherwise a plain message box
        // appears.
        if (given.tell)
            given.tell(kTextTooFewSlides, 0, MB_OK);
        else
        {
            WCHAR text[512] = {};
            LoadStringW(AfxGetResourceHandle(), kTextTooFewSlides, text, 512);
            MessageBoxW(parent ? parent->GetSafeHwnd() : nullptr, text, u"", MB_OK);
        }
        return false;
    }
    show->SetStretchImages(advancedPage.GetStretchImages());
    show->SetStretchVideo(advancedPage.GetStretchVideo());
    show->SetAutoHide(advancedPage.GetAutoHide());
    show->SetDirection(advancedPage.GetDirection());
    show->SetPlayAudioAnnotations(advancedPage.GetPlayAudio());
    // The page holds seconds and the presenter takes milliseconds: 5 becomes 5000. A negative
    // value is raised to 0 first, because the cast to unsigned would make it huge.
    show->SetDelay(unsigned(std::max(basicPage.GetDelay(), 0)) * 1000u);
    show->SetTransitionTime(kTransitionTimeMs);
    show->SetRepeat(advancedPage.GetRepeat());
    show->SetShowControls(given.showControls);
    show->SetManualAdvance(0);
    show->SetMusicFolder(advancedPage.GetMusicFolder());
    show->SetRegistryKey(given.registryKey);
    show->SetPictureEffect(basicPage.GetPictureEffect());
    show->SetDisplayMode(basicPage.GetDisplayMode());
    // Comes after the settings above, so the window is created with them already in place.
    if (!show->CreateFullScreen(parent, 1))
        return false;
    show->ShowWindow(SW_SHOW);
    return true;
}

// ---- the dialog ---------------------------------------------------------------------------------------------------

void CSlideShowDlg::DoDataExchange(CDataExchange* pDX) { DDX_Check(pDX, kSave, save); }

// Builds the property sheet inside the dialog, then adjusts the controls to the mode. The flags
// from SetScreenSaverMode must be set by now.
BOOL CSlideShowDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (given.presenter)
        advancedPage.SetMaxCacheSize(given.presenter->GetMaxCacheSize());
    // The order of adding fixes the page numbers used for the active page: the source is 0 and the
    // basic page 1, but with the source hidden the basic page becomes 0.
    if (!sourceHidden)
        sheet.AddPage(&sourcePage);
    sheet.AddPage(&basicPage);
    sheet.AddPage(&advancedPage);
    sheet.AddPage(&textPage);
    // The active page: the file source when asked for and present.
    sheet.SetActivePage(sourceFirst && !sourceHidden ? 0 : sourceHidden ? 0 : 1);
    // The sheet is a child window moved to the spot the kSheetPlace control marks in the template.
    // WS_EX_CONTROLPARENT lets the Tab key move into the controls on its pages.
    if (sheet.Create(this, kSheetStyle, 0))
    {
        RECT place{};
        if (HWND placeholder = ::GetDlgItem(m_hWnd, kSheetPlace))
        {
            ::GetWindowRect(placeholder, &place);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
        }
        ::SetWindowPos(sheet.GetSafeHwnd(), HWND_TOP, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        ::SetWindowLongPtrW(sheet.GetSafeHwnd(), GWL_EXSTYLE,
                            ::GetWindowLongPtrW(sheet.GetSafeHwnd(), GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    }
    // The placeholder only marks a position, so it is hidden even if the sheet could not be
    // created.
    if (HWND placeholder = ::GetDlgItem(m_hWnd, kSheetPlace))
        ::ShowWindow(placeholder, SW_HIDE);
    if (HWND intro = ::GetDlgItem(m_hWnd, kScreenSaverIntro))
        ::ShowWindow(intro, SW_HIDE);
    if (saveHidden)
    {
        // Set before UpdateData(FALSE) below, which copies save to the check box, so the hidden
        // box is ticked as well.
        save = 1;
        if (HWND box = ::GetDlgItem(m_hWnd, kSave))
            ::ShowWindow(box, SW_HIDE);
    }
    if (screenSaver)
    {
        ::SetWindowTextW(m_hWnd, slideshow::PlayerText(kTextScreenSaverTitle).c_str());
        if (HWND intro = ::GetDlgItem(m_hWnd, kIntro))
            ::ShowWindow(intro, SW_HIDE);
        if (HWND intro = ::GetDlgItem(m_hWnd, kScreenSaverIntro))
            ::ShowWindow(intro, SW_SHOW);
    }
    UpdateData(FALSE);
    return TRUE;
}

// Checks the delay, reads the dialog's own controls, then saves and closes. The delay is checked
// only if the basic page has a window; a page that was never opened cannot have had its field
// emptied.
void CSlideShowDlg::OnOK()
{
    // An empty delay is refused: the dialog stays with the field ready.
    if (HWND page = basicPage.GetSafeHwnd())
        if (HWND field = ::GetDlgItem(page, CSlideShowBasicPage::kDelay);
            field && ::IsWindowEnabled(field) && ::GetWindowTextLengthW(field) == 0)
        {
            // The message takes the dialog's own title, which differs in screen saver mode.
            WCHAR caption[256] = {};
            ::GetWindowTextW(m_hWnd, caption, 256);
            ::MessageBoxW(m_hWnd, slideshow::PlayerText(kTextEmptyDelay).c_str(), caption, MB_OK | MB_ICONERROR);
            ::SetFocus(field);
            ::SendMessageW(field, EM_SETSEL, 0, -1);
            ::SendMessageW(field, EM_SCROLLCARET, 0, 0);
            // Leaving without EndDialog keeps the dialog open; nothing has been saved at this
            // point.
            return;
        }
    if (!UpdateData(TRUE))
        return;
    // Comes after UpdateData(TRUE), which has just overwritten save from the check box.
    if (saveHidden)
        save = 1; // the screen saver's settings are always kept
    // settings is null if SetOptions was not called; then nothing is written and the dialog still
    // closes with IDOK. The pages keep their values, so Start uses the new choices even when they
    // are not saved.
    if (save && settings)
    {
        basicPage.WriteSettings(*settings);
        advancedPage.WriteSettings(*settings);
        textPage.WriteSettings(*settings);
        sourcePage.WriteSettings(*settings);
    }
    EndDialog(IDOK);
}

// Only a click on the help button is handled here, with a help topic that depends on the mode; OK,
// Cancel and the rest go to the base class.
BOOL CSlideShowDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kHelp && HIWORD(wParam) == BN_CLICKED)
    {
        HtmlHelpW(m_hWnd, HelpFilePath.c_str(), HH_HELP_CONTEXT,
                  screenSaver ? kScreenSaverHelpContext : kHelpContext);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
