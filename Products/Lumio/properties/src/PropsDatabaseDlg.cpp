/*
 * Shows and edits the catalog fields of the selected files: texts, date, rating, tagged mark,
 * keywords and categories. UpdateFromSelection hands the files to the request manager, whose
 * results come back as window messages and fill the controls; edits go the other way, from the
 * controls to each selected file, followed by NotifyEntriesModified. For each editable field
 * except the keywords a "differ" flag tells that the files disagree, and the user is asked before
 * such a field is overwritten. "Dirty" or "touched" flags mark edits not yet written. The writers
 * read the pane's selection when they run, so CommitPendingEdits has to be called while the edited
 * files are still selected.
 */
#include "Products/Lumio/properties/PropsDatabaseDlg.h"

#include "Products/Lumio/app/CategoryTreeCache.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/browse/CategoryTree.h"
#include "Products/Lumio/browse/CategoryTreeCtrl.h"
#include "Products/Lumio/properties/MultiValuePicker.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/WideString.h"
#include "Common/ui/ColorScheme.h"
#include "Common/ui/ProgressDialogs.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/DateTimePick.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Platform/mfc/WinApp.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/fileops/RatingPopup.h"
#include "Products/Lumio/properties/PropertyBar2.h"
#include "Products/Lumio/properties/TaggingWnd.h"

#include <cstring>
#include "Platform/win32/Utf.h"

namespace
{
// The text write of one field to many files behind the progress dialog.
struct TextWriteJob : ProgressWorkerContext
{
    // The list is a member of the job, so the worker does not reach into the pane's selection
    // while it runs.
    CDirRefTable entries;
    int control = 0;
    CString text;
};

// Maps a control to its setter; any control other than caption and author is written as notes.
bool WriteTextTo(CDirEntry& e, int control, const WCHAR* text)
{
    switch (control)
    {
    case CPropsDatabaseDlg::kCaption: return e.SetCaption(text, /*mode=*/0, /*noMark=*/0) != FALSE;
    case CPropsDatabaseDlg::kAuthor: return e.SetAuthor(text, /*mode=*/0, /*noMark=*/0) != FALSE;
    default: return e.SetNotes(text, /*mode=*/0, /*noMark=*/0) != FALSE;
    }
}

// Runs as the worker of the progress dialog and talks to it only through posted messages, so it
// does not wait for the dialog. A failed write does not stop the loop.
unsigned RunTextWrite(void* context)
{
    auto* job = static_cast<TextWriteJob*>(context);
    for (int i = 0; i < job->entries.GetCount(); ++i)
    {
        // Quit is looked at between files: files already written keep the new text and the rest
        // keep their old one.
        if (!job->quit.IsNull() && job->quit->IsQuitRequested())
            break;
        if (IsWindow(job->dialog))
            PostMessageW(job->dialog, WM_PROGRESS_STEP, 0, 0);
        if (DirEntryRefCountPtr e = job->entries.GetAt(i); !e.IsNull())
            WriteTextTo(*e.Get(), job->control, job->text.GetString());
    }
    // Sent after a cancelled run too, since the dialog has to learn in both cases that the worker
    // is through.
    if (IsWindow(job->dialog))
        PostMessageW(job->dialog, WM_PROGRESS_DONE, 0, 0);
    return 0;
}

// The picker's calendar closed (DTN_CLOSEUP).
constexpr UINT kDtnCloseUp = UINT(DTN_FIRST2);

// An all-zero SYSTEMTIME stands for "no date shown" in shownDate. The struct is eight WORDs
// without padding, so comparing bytes is enough.
bool IsZero(const SYSTEMTIME& t)
{
    static const SYSTEMTIME zero{};
    return std::memcmp(&t, &zero, sizeof t) == 0;
}
} // namespace

CPropsDatabaseDlg::CPropsDatabaseDlg(CPropertyBar2* pane, CDataManager* dataManager)
    : CPropertyDialog(kTemplate, pane), CMultiValueOwner(CPropsDatabaseRequestManager::kKeywordsTag), dataManager(dataManager)
{
    // Each entry ties a control to its question, its result message and pointers to its state, so
    // one set of methods serves all three texts. The pointers lead into this object, which
    // therefore must not be copied or moved. CommitPendingEdits relies on the order caption,
    // author, notes.
    fields[0] = {kCaption, kAskCaption, CPropsDatabaseRequestManager::kCaptionResult, &captionDiffer, &captionDirty,
                 &captionText};
    fields[1] = {kAuthor, kAskAuthor, CPropsDatabaseRequestManager::kAuthorResult, &authorDiffer, &authorDirty,
                 &authorText};
    fields[2] = {kNotes, kAskNotes, CPropsDatabaseRequestManager::kNotesResult, &notesDiffer, &notesDirty, &notesText};
    // A stock font, which is not deleted; only the italic copy made from it belongs to the page.
    normalFont = HFONT(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW italic{};
    GetObjectW(normalFont, sizeof italic, &italic);
    italic.lfItalic = 1;
    italicFont = CreateFontIndirectW(&italic);
}

CPropsDatabaseDlg::~CPropsDatabaseDlg()
{
    // Gathering stops first, so no further results are produced for a page that is being taken
    // down. Stop may already have run in WM_DESTROY, so it has to bear a second call.
    if (requestManager)
        requestManager->Stop();
    ratingPopup.reset();
    taggingWnd.reset();
    // Destroyed here, while the object is still a CPropsDatabaseDlg, so that WM_DESTROY reaches
    // this class's WindowProc. The font follows only after the controls that use it are gone.
    if (GetSafeHwnd())
        DestroyWindow();
    if (italicFont)
        DeleteObject(italicFont);
}

CString CPropsDatabaseDlg::Text(UINT id) const
{
    // The buffer starts zeroed, so an id without a string gives an empty text; longer strings are
    // cut at 511 characters.
    WCHAR text[512] = {};
    LoadStringW(AfxGetResourceHandle(), id, text, 512);
    return CString(text);
}

// Returns null for a control that is not one of the three texts; WindowProc and
// PreTranslateMessage use that as their test.
const CPropsDatabaseDlg::TextField* CPropsDatabaseDlg::FieldOf(int control) const
{
    for (const TextField& f : fields)
        if (f.control == control)
            return &f;
    return nullptr;
}

const CPropsDatabaseDlg::TextField* CPropsDatabaseDlg::FieldOfResult(UINT message) const
{
    for (const TextField& f : fields)
        if (f.result == message)
            return &f;
    return nullptr;
}

bool CPropsDatabaseDlg::IsMixed(int control) const
{
    switch (control)
    {
    case kCaption: return captionDiffer != 0;
    case kAuthor: return authorDiffer != 0;
    case kNotes: return notesDiffer != 0;
    case kDate: return dateDiffer != 0;
    case kRatingPlace: return ratingDiffer != 0;
    case kTaggingPlace: return taggedDiffer != 0;
    default: return false;
    }
}

BOOL CPropsDatabaseDlg::OnInitDialog()
{
    CPropertyDialog::OnInitDialog();
    // The rating picker and the tagged mark over their placeholders.
    if (HWND place = ::GetDlgItem(GetSafeHwnd(), kRatingPlace))
    {
        RECT r{};
        ::GetWindowRect(place, &r);
        // The placeholder's rectangle is in screen coordinates, while its replacement is placed
        // relative to the page. It has to be read before the placeholder is destroyed, which also
        // frees the control id for the replacement.
        ScreenToClient(&r);
        ::DestroyWindow(place);
        // No callback is given: a new rating arrives as RatingChangedMessage in WindowProc. If the
        // creation fails the pointer is reset, and the methods that use the picker test it.
        ratingPopup = std::make_unique<CRatingPopup>();
        if (ratingPopup->Create({.parent = this, .capture = FALSE, .onChanged = {}}))
        {
            ratingPopup->SetDlgCtrlID(kRatingPlace);
            ratingPopup->SetRating(0);
            ratingPopup->MoveTo(POINT{r.left, r.top});
            ratingPopup->Show(FALSE);
        }
        else
            ratingPopup.reset();
    }
    if (HWND place = ::GetDlgItem(GetSafeHwnd(), kTaggingPlace))
    {
        RECT r{};
        ::GetWindowRect(place, &r);
        ScreenToClient(&r);
        ::DestroyWindow(place);
        taggingWnd = std::make_unique<CTaggingWnd>();
        taggingWnd->background = GetSchemeColor<103>();
        if (!taggingWnd->Create(this, RECT{r.left, r.top, r.left + CTaggingWnd::kSize, r.top + CTaggingWnd::kSize},
                                kTaggingPlace))
            taggingWnd.reset();
    }
    // The keyword box completes from the catalog's keywords; the categories show as rich text.
    if (keywordsEdit.SubclassDlgItem(kKeywords, this))
    {
        keywordsEdit.SetOwner(this);
        keywordsEdit.SetEventMask(ENM_CHANGE);
    }
    categoriesView.SubclassDlgItem(kCategories, this);
    CreateCategoryTree();
    dateCtrl.SubclassDlgItem(kDate, this);
    Reload(dataManager);
    // Started only once the controls exist, because the results are sent to this window and
    // written straight into them.
    requestManager = std::make_unique<CPropsDatabaseRequestManager>(dataManager);
    requestManager->Start(GetSafeHwnd());
    dateFormat = LocalDateFormat();
    SetDateFormat(dateFormat);
    // FALSE keeps the dialog manager from putting the focus into the first control, so opening the
    // page does not start an edit.
    return FALSE;
}

void CPropsDatabaseDlg::OpenKeywordPicker()
{
    // A keyword being typed is written first, so the picker starts from it.
    WriteKeywords();
    CMultiValuePickerDialog picker({.host = pane ? pane->GetFrameHost() : nullptr,
                                    .entries = pane ? pane->Selection() : CDirRefTable(),
                                    .group = kKeywordsGroup,
                                    .tag = CPropsDatabaseRequestManager::kKeywordsTag,
                                    .parent = this,
                                    .owner = this,
                                    .allowMasterEdit = true,
                                    .title = Text(kTextKeywordsTitle),
                                    .dataManager = dataManager});
    if (picker.DoModal() != IDOK || !pane)
        return;
    // The page shows the files' keywords as the next gathering finds them.
    pane->NotifyEntriesModified();
    // Posted and not called, so the pages are refreshed after this command has returned.
    pane->PostMessage(CPropertyBar2::PBM_REFRESHPAGES, 0, 0);
}

void CPropsDatabaseDlg::CreateCategoryTree()
{
    HWND place = ::GetDlgItem(GetSafeHwnd(), kCategoryTree);
    if (!place)
        return;
    RECT r{};
    ::GetWindowRect(place, &r);
    ScreenToClient(&r);
    ::DestroyWindow(place);
    // The application's shared tree of the catalog (built when it has none).
    std::shared_ptr<CCategoryTree> model;
    // The cache gets the first chance; a tree of the page's own is built only if that yields none.
    // Without any tree the page goes on with categoryTree null, its placeholder already removed.
    if (CLumioApp* app = GetLumioApp())
        model = app->GetCategoryTreeCache().GetTree(dataManager, /*rebuild=*/TRUE);
    if (!model && dataManager)
        model = std::shared_ptr<CCategoryTree>(CCategoryTree::Build(dataManager));
    if (!model)
        return;
    // The lambda keeps the pane's pointer and asks for the selection at each call, so the tree
    // works on the files selected then and not on those selected at creation.
    CPropertyBar2* owner = pane;
    categoryTree = std::make_unique<browse::CCategoryTreeCtrl>(browse::CCategoryTreeCtrl::Options{
        .base = {.tree = model, .provider = nullptr, .owner = this, .flags = kCategoryTreeFlags},
        .host = pane ? pane->GetFrameHost() : nullptr,
        .currentFiles = [owner](int) { return owner ? owner->Selection() : CDirRefTable(); }});
    if (!categoryTree->CreateTree(this, r, kCategoryTree))
    {
        categoryTree.reset();
        return;
    }
    categoryTree->Populate();
}

CString CPropsDatabaseDlg::LocalDateFormat() const
{
    WCHAR pattern[160] = {};
    GetLocalDateTimeFormat(pattern, 160, TRUE, TRUE);
    return CString(pattern);
}

// Single quotes make the picker show the text literally instead of reading its letters as date
// fields. The trailing space lies inside the quotes and is shown too.
CString CPropsDatabaseDlg::MixedDateFormat() const { return CString(u"'") + Text(kTextMixed) + CString(u" '"); }

// Until the picker is subclassed, the message goes to it by its control id.
void CPropsDatabaseDlg::SetDateFormat(const CString& format)
{
    if (dateCtrl.GetSafeHwnd())
        dateCtrl.SetFormat(format.GetString());
    else
        SendDlgItemMessage(kDate, DTM_SETFORMATW, 0, LPARAM(format.GetString()));
}

// A page that needs less than the host offers fills it: with a base height of 400 and a client
// height of 600 the answer is kFillHost. When the host shrinks to 350, the answer is 400 again and
// the pages are laid out once more.
int CPropsDatabaseDlg::GetPageHeight()
{
    const int base = CPropertyDialog::GetPageHeight();
    if (pane && pane->GetHost() && pane->GetHost()->GetSafeHwnd())
    {
        RECT client{};
        pane->GetHost()->GetClientRect(&client);
        if (base < client.bottom - client.top)
        {
            stretched = 1;
            return kFillHost;
        }
    }
    if (stretched)
    {
        // Cleared before RelayoutPages, so that a layout that asks for the height again does not
        // start another one.
        stretched = 0;
        if (pane)
            pane->RelayoutPages();
    }
    return base;
}

// One read-only file is enough to hide the page, since an edit is written to the whole selection.
// Null entries are passed over.
bool CPropsDatabaseDlg::IsApplicable(const CDirRefTable& selection)
{
    if (selection.GetCount() == 0)
        return false;
    for (int i = 0; i < selection.GetCount(); ++i)
        if (DirEntryRefCountPtr e = selection.GetAt(i); !e.IsNull() && e->IsReadOnly(/*loadPolicy=*/0))
            return false;
    return true;
}

void CPropsDatabaseDlg::UpdateFromSelection()
{
    // The fields' mixed marks stay until the new gathering's results replace
    // them with their texts: a field that still shows the mixed text asks
    // before it is edited, also while the selection is gathered again.
    dateTouched = 0;
    if (ratingPopup)
    {
        ratingPopup->SetRating(0);
        ratingPopup->Invalidate();
    }
    // A shortcut is replaced by its target in the list to be gathered, and is left out if the
    // target does not exist.
    auto entries = std::make_unique<CDirRefTable>();
    const CDirRefTable& selected = pane->Selection();
    for (int i = 0; i < selected.GetCount(); ++i)
    {
        DirEntryRefCountPtr e = selected.GetAt(i);
        if (e.IsNull())
            continue;
        if (e->IsShortcut())
        {
            DirEntryRefCountPtr target;
            e->GetShortcutTarget(target, FALSE, FALSE);
            if (!target.IsNull() && target->Exists(/*recheck=*/TRUE, /*followShortcut=*/FALSE))
                entries->Add(target);
            continue;
        }
        entries->Add(e);
    }
    // Before OnInitDialog there is no request manager, and nothing is asked for.
    if (!requestManager)
        return;
    if (selected.GetCount() == 0)
        requestManager->Clear();
    else
    {
        // With a frame journal (tests): a gathering is asked for; its
        // "shown" line follows unless a newer one replaces it.
        NoteFrameJournalFile(u"properties catalog asked " + win32::Utf8ToUtf16(std::to_string(selected.GetCount())));
        // The manager takes over the list, which is separate from the pane's own selection.
        requestManager->Request(std::move(entries));
    }
}

void CPropsDatabaseDlg::SetItalic(int control, bool italic)
{
    SendDlgItemMessage(control, WM_SETFONT, WPARAM(italic ? italicFont : normalFont), TRUE);
}

void CPropsDatabaseDlg::FocusPane()
{
    if (pane && pane->GetSafeHwnd())
        ::SetFocus(pane->GetSafeHwnd());
}

// The question belongs to the frame's window if there is one, so the whole frame is blocked while
// it is open, and not just the page.
bool CPropsDatabaseDlg::Ask(UINT text)
{
    HWND owner = GetSafeHwnd();
    if (pane && pane->GetFrameHost())
        owner = pane->GetFrameHost()->GetHostWindow();
    return MessageBoxW(owner, Text(text).GetString(), Text(kTextCaption).GetString(), MB_ICONQUESTION | MB_YESNO) ==
           IDYES;
}

// ---- text fields ---------------------------------------------------------------------------

void CPropsDatabaseDlg::OnTextResult(const TextField& field, CPropsTextResult* record)
{
    // The record came as a bare pointer in a message and is owned from here on, so the early
    // return below frees it too.
    std::unique_ptr<CPropsTextResult> owned(record);
    // A gathering that ends while the user is typing in the field (the
    // catalog changed meanwhile) leaves the typed text alone: it is written
    // as the focus leaves the field.
    if (*field.dirty)
        return;
    *field.text = record->text;
    *field.differ = record->differ;
    *field.dirty = 0;
    SetItalic(field.control, record->differ != 0);
    // Setting the text can raise EN_CHANGE, which WindowProc would take for typing. While
    // settingText is above zero the field is not marked dirty.
    ++settingText;
    SetDlgItemText(field.control, field.text->GetString());
    --settingText;
}

void CPropsDatabaseDlg::OnTextFocus(const TextField& field)
{
    // Only a field with differing texts asks, and only once: after a yes it is dirty, so the focus
    // that comes back does not ask again.
    if (!*field.differ || *field.dirty)
        return;
    // The box takes the focus from the field, but the field is not dirty yet, so the EN_KILLFOCUS
    // this causes writes nothing. That is why dirty is set only at the end.
    if (!Ask(field.ask))
    {
        FocusPane();
        return;
    }
    *field.text = CString();
    SetItalic(field.control, false);
    // Posted, so the field gets the focus back after the current focus change is finished.
    PostMessage(kFocusWindow, WPARAM(::GetDlgItem(GetSafeHwnd(), field.control)), 0);
    ++settingText;
    SetDlgItemText(field.control, u"");
    --settingText;
    *field.dirty = 1;
}

// Writes the field to the whole selection as the focus leaves it or on a commit. Dirty is cleared
// before anything else, so a focus change caused by the progress dialog does not write a second
// time.
void CPropsDatabaseDlg::WriteText(const TextField& field)
{
    if (!*field.dirty)
        return;
    *field.dirty = 0;
    GetDlgItemText(field.control, *field.text);
    const CDirRefTable& selection = pane->Selection();
    if (selection.GetCount() == 0)
        return;
    IBrowser* host = pane->GetFrameHost();
    // Watching stops for the length of the writes and has to be started again below; a return
    // added in between would leave it off.
    if (host)
        host->StopWatchingFolders();
    // The work is measured as files times characters: 500 files with 200 characters make 100000.
    // The factor is widened first, so a large selection cannot overflow an int. An empty text
    // counts as 0 however many files are selected.
    const long long characters = (long long)selection.GetCount() * field.text->GetLength();
    if (characters <= kDirectWriteLimit)
    {
        for (int i = 0; i < selection.GetCount(); ++i)
            if (DirEntryRefCountPtr e = selection.GetAt(i); !e.IsNull())
                WriteTextTo(*e.Get(), field.control, field.text->GetString());
    }
    else
    {
        // The job lives on this stack and the worker holds a pointer to it, so it has to stay in
        // place until DoModal returns.
        TextWriteJob job;
        job.entries = selection;
        job.control = field.control;
        job.text = *field.text;
        job.quit = ThreadRecord(new CThreadStore::CQuitThread);
        HWND focused = ::GetFocus();
        CGenericProgressDlg progress(this, kTextProgressText, kTextProgressTitle, &RunTextWrite, &job,
                                     UINT(selection.GetCount()));
        ++progressWrites;
        progress.DoModal();
        // The modal dialog took the focus; it goes back to where it was, unless that window has
        // gone meanwhile.
        if (focused && IsWindow(focused))
            ::SetFocus(focused);
    }
    if (host)
        host->StartWatchingFolders();
    *field.differ = 0;
    pane->NotifyEntriesModified();
}

// ---- the catalog date ------------------------------------------------------------------------

void CPropsDatabaseDlg::OnDateResult(CPropsDateResult* record)
{
    std::unique_ptr<CPropsDateResult> owned(record);
    dateDiffer = record->differ;
    // Three cases: differing dates empty the picker and show the mixed text, one valid date is
    // shown, and a missing or implausible one leaves the picker empty.
    if (record->differ)
    {
        SendDlgItemMessage(kDate, DTM_SETSYSTEMTIME, GDT_NONE, 0);
        const CString mixed = MixedDateFormat();
        if (mixed != dateFormat)
        {
            dateFormat = mixed;
            SetDateFormat(dateFormat);
        }
        // Zero tells WriteDate that there is no shown date to compare with.
        shownDate = SYSTEMTIME{};
    }
    else if (IsPlausibleDate(record->date))
    {
        SendDlgItemMessage(kDate, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&record->date));
        shownDate = record->date;
    }
    else
    {
        DirEntryRefCountPtr first;
        pane->GetFirstSelected(first);
        FILETIME modified{};
        SYSTEMTIME local{};
        // The first file's modified time is put in before the picker is emptied, so the picker has
        // a sensible date to start from. GDT_NONE must come last, or that time would look like the
        // catalog date.
        if (!first.IsNull() && first->GetModifiedTime(&modified, 0) && FileTimeToSystemTime(&modified, &local) &&
            IsPlausibleDate(local))
            SendDlgItemMessage(kDate, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&local));
        SendDlgItemMessage(kDate, DTM_SETSYSTEMTIME, GDT_NONE, 0);
        shownDate = SYSTEMTIME{};
    }
    SetItalic(kDate, record->differ != 0);
    if (!record->differ)
    {
        const CString local = LocalDateFormat();
        if (dateFormat != local)
        {
            dateFormat = local;
            SetDateFormat(dateFormat);
        }
    }
}

// Asks before a mixed date is edited. Both answers are followed up by posted messages, so the
// picker is changed only after its own focus notification has returned.
void CPropsDatabaseDlg::OnDateFocus()
{
    // kPrepareDate moves the focus out and in again, which would otherwise lead back here.
    if (dateFocusGuard)
        return;
    if (dateDiffer && !dateTouched)
    {
        if (!Ask(kAskDate))
        {
            FocusPane();
            PostMessage(kKeepDateMixed, 0, 0);
            return;
        }
        PostMessage(kPrepareDate, 0, 0);
    }
    // From now on WriteDate writes without comparing with shownDate, and coming back to the picker
    // does not ask again.
    dateTouched = 1;
}

void CPropsDatabaseDlg::WriteDate()
{
    const CDirRefTable& selection = pane->Selection();
    SYSTEMTIME now{};
    const bool hasDate = SendDlgItemMessage(kDate, DTM_GETSYSTEMTIME, 0, LPARAM(&now)) == GDT_VALID;
    // An untouched picker is written only for a single file with a date that is not the shown one.
    // Mixed or empty dates and larger selections are left alone, so a mere commit does not
    // overwrite them.
    if (!dateTouched)
    {
        if (dateDiffer || selection.GetCount() != 1 || !hasDate)
            return;
        FILETIME a{}, b{};
        // Compared as FILETIME, because the conversion ignores the day of the week, which may
        // differ between two records of the same date.
        SystemTimeToFileTime(&now, &a);
        SystemTimeToFileTime(&shownDate, &b);
        if (!IsZero(shownDate) && CompareFileTime(&a, &b) == 0)
            return;
    }
    if (selection.GetCount() == 0)
        return;
    // Stays zero if the picker is empty, and the files are then given this zero date.
    FILETIME date{};
    if (hasDate)
        SystemTimeToFileTime(&now, &date);
    for (int i = 0; i < selection.GetCount(); ++i)
        if (DirEntryRefCountPtr e = selection.GetAt(i); !e.IsNull())
            e->SetDatabaseDate(&date, /*mode=*/0);
    shownDate = hasDate ? now : SYSTEMTIME{};
    dateDiffer = 0;
    pane->NotifyEntriesModified();
}

// ---- rating and tagged mark -------------------------------------------------------------------

void CPropsDatabaseDlg::OnRatingResult(CPropsRatingResult* record)
{
    std::unique_ptr<CPropsRatingResult> owned(record);
    ratingDiffer = record->differ;
    if (ratingPopup)
    {
        // Differing ratings are shown as 0; ratingDiffer alone tells them from files that really
        // have the rating 0.
        ratingPopup->SetRating(record->differ ? 0 : record->rating);
        ratingPopup->Invalidate();
    }
}

// By now the picker already shows the new rating, so a refusal has to put the old display back.
void CPropsDatabaseDlg::OnRatingChanged()
{
    const CDirRefTable& selection = pane->Selection();
    if (selection.GetCount() == 0 || !ratingPopup)
        return;
    if (ratingDiffer && !Ask(kAskRating))
    {
        // The display as the files have it.
        CPropsRatingResult again;
        // Gathered right here and not through the request manager, so the old display is back
        // before the focus moves on.
        CPropsDatabaseRequestManager::GatherRating(selection, again, {});
        ratingDiffer = again.differ;
        ratingPopup->SetRating(again.differ ? 0 : again.rating);
        ratingPopup->Invalidate();
        FocusPane();
        return;
    }
    const int rating = ratingPopup->GetRating();
    IBrowser* host = pane->GetFrameHost();
    if (host)
        host->StopWatchingFolders();
    for (int i = 0; i < selection.GetCount(); ++i)
    {
        DirEntryRefCountPtr e = selection.GetAt(i);
        // Folders and archives in the selection get no rating.
        if (e.IsNull() || e->IsFolder(/*includeArchives=*/TRUE, /*followShortcut=*/FALSE, /*resolve=*/FALSE))
            continue;
        e->SetRating(rating, /*mode=*/0, /*noMark=*/0);
    }
    if (host)
        host->StartWatchingFolders();
    // All rated files now agree, so the next pick does not ask.
    ratingDiffer = 0;
    // With a frame journal (tests): the rating the selection was given.
    NoteFrameJournalFile(u"properties catalog rated " + win32::Utf8ToUtf16(std::to_string(rating)));
    pane->NotifyEntriesModified();
    FocusPane();
}

void CPropsDatabaseDlg::OnTaggedResult(CPropsTaggedResult* record, int anyFile)
{
    std::unique_ptr<CPropsTaggedResult> owned(record);
    // Without any file in the selection, neither the label nor the mark is shown.
    if (HWND label = ::GetDlgItem(GetSafeHwnd(), kTaggingLabel))
        ::ShowWindow(label, anyFile ? SW_SHOW : SW_HIDE);
    if (!taggingWnd)
        return;
    taggingWnd->ShowWindow(anyFile ? SW_SHOW : SW_HIDE);
    taggedDiffer = record->differ ? 1 : 0;
    taggingWnd->SetState(record->differ ? CTaggingWnd::kMixed : record->tagged);
    taggingWnd->Invalidate();
}

void CPropsDatabaseDlg::OnTaggingChanged()
{
    if (!taggingWnd)
        return;
    if (taggedDiffer && !Ask(kAskTagged))
    {
        // The window toggled itself; nothing was written, so the marks still differ.
        taggingWnd->SetState(CTaggingWnd::kMixed);
        taggingWnd->Invalidate();
        FocusPane();
        return;
    }
    const CDirRefTable& selection = pane->Selection();
    // A mixed state is no value that could be written.
    if (taggingWnd->GetState() == CTaggingWnd::kMixed || selection.GetCount() == 0)
        return;
    // Read once before the loop, so each file gets the same mark. Folders and entries without an
    // asset are skipped.
    const bool tagged = taggingWnd->GetState() == CTaggingWnd::kTagged;
    for (int i = 0; i < selection.GetCount(); ++i)
        if (DirEntryRefCountPtr e = selection.GetAt(i); !e.IsNull() && e->IsFile() && e->GetAsset())
            e->GetAsset()->SetTagged(tagged, AccessDefault, /*noMark=*/false);
    taggedDiffer = 0;
    pane->NotifyEntriesModified();
    FocusPane();
}

// ---- keywords and categories -------------------------------------------------------------------

void CPropsDatabaseDlg::OnKeywordsResult(CPropsKeywordResult* record)
{
    std::unique_ptr<CPropsKeywordResult> owned(record);
    partialKeywords.clear();
    hasPartialKeywords = 0;
    // A keyword is partial if not all selected files have it: with 3 files, one counted 3 times is
    // common and one counted 2 times is partial. WriteKeywords passes these words on with the
    // typed text.
    for (const auto& [word, count] : record->counts)
        if (count != pane->GetSelectionCount())
        {
            partialKeywords.push_back(word);
            hasPartialKeywords = 1;
        }
    keywordsDirty = 0;
    if (!keywordsEdit.GetSafeHwnd())
        return;
    // Change events are off while the result is put in, so it is not taken for typing.
    keywordsEdit.SetEventMask(ENM_NONE);
    SetItalic(kKeywords, false);
    keywordsEdit.SetText(record->rtf);
    keywordsEdit.SetEventMask(ENM_CHANGE);
    // Read back from the control, since later changes are compared with the plain text it returns
    // and not with the RTF that was set.
    keywordsEdit.GetText(lastKeywordText);
}

void CPropsDatabaseDlg::OnKeywordsChanged()
{
    keywordsEdit.OnTextChanged();
    CString text;
    keywordsEdit.GetText(text);
    // A change notice alone does not make the field dirty; the text must differ from the last one
    // seen, apart from upper and lower case.
    if (!keywordsDirty && _wcsicmp(text.GetString(), lastKeywordText.GetString()) != 0)
        keywordsDirty = 1;
    lastKeywordText = text;
}

void CPropsDatabaseDlg::WriteKeywords()
{
    if (!keywordsDirty || !keywordsEdit.GetSafeHwnd())
        return;
    // Cleared first, so a second call, for example by the loss of focus after a commit, finds
    // nothing to do.
    keywordsDirty = 0;
    const CDirRefTable& selection = pane->Selection();
    if (selection.GetCount() == 0)
        return;
    keywordsEdit.GetText(lastKeywordText);
    std::vector<AssignedMultiValue> assignment;
    // The text is parsed against the partial keywords, so those that only some files have can be
    // told from the rest. partialKeywords and hasPartialKeywords must therefore still come from
    // the gathering that filled the box.
    ParseText(lastKeywordText.GetString(), &partialKeywords, assignment, dataManager, u",;");
    ApplyToEntries(hasPartialKeywords, selection, assignment, pane->GetFrameHost(), dataManager);
    pane->NotifyEntriesModified();
}

void CPropsDatabaseDlg::OnCategoriesResult(CString* record)
{
    std::unique_ptr<CString> owned(record);
    if (categoriesView.GetSafeHwnd())
        categoriesView.SetTextEx(CMultiValueRichEditCtrl::EncodeDocument(record->GetString()).c_str());
}

// ---- commits and messages ----------------------------------------------------------------------

void CPropsDatabaseDlg::CommitPendingEdits()
{
    WriteText(fields[0]);
    WriteDate();
    WriteText(fields[1]);
    WriteText(fields[2]);
    WriteKeywords();
}

BOOL CPropsDatabaseDlg::PreTranslateMessage(MSG* msg)
{
    // Completion while typing; never while erasing.
    if (msg->message == WM_KEYDOWN && keywordsEdit.GetSafeHwnd() && msg->hwnd == keywordsEdit.GetSafeHwnd())
        keywordsEdit.SetCompletionEnabled(msg->wParam != VK_DELETE && msg->wParam != VK_BACK);
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN)
    {
        // Enter ends an edit: the focus goes to the pane, and the field's EN_KILLFOCUS writes it.
        // TRUE swallows the key, so it does not reach the dialog, and in the notes it makes no
        // line break. The parent is checked because other dialogs may use the same ids.
        const int id = ::GetDlgCtrlID(msg->hwnd);
        if ((FieldOf(id) || id == kKeywords) && ::GetParent(msg->hwnd) == GetSafeHwnd())
        {
            FocusPane();
            return TRUE;
        }
    }
    return CPropertyDialog::PreTranslateMessage(msg);
}

LRESULT CPropsDatabaseDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    using M = CPropsDatabaseRequestManager;
    // These two message numbers come from function calls, so they are compared here ahead of the
    // switch.
    if (message == CRatingPopup::RatingChangedMessage())
    {
        if (ratingPopup && ratingPopup->WasPicked())
            OnRatingChanged();
        return 0;
    }
    if (message == CTaggingWnd::TaggingChangedMessage())
    {
        OnTaggingChanged();
        return 0;
    }
    switch (message)
    {
    // Each result carries a heap record in wParam, and its handler takes ownership at once; a new
    // result message has to do the same or its record leaks. FieldOfResult cannot return null
    // here, as these three messages are the ones in the fields table.
    case M::kCaptionResult:
    case M::kAuthorResult:
    case M::kNotesResult: OnTextResult(*FieldOfResult(message), reinterpret_cast<CPropsTextResult*>(wParam)); return 0;
    case M::kDateResult: OnDateResult(reinterpret_cast<CPropsDateResult*>(wParam)); return 0;
    case M::kRatingResult: OnRatingResult(reinterpret_cast<CPropsRatingResult*>(wParam)); return 0;
    case M::kTaggedResult: OnTaggedResult(reinterpret_cast<CPropsTaggedResult*>(wParam), int(lParam)); return 0;
    case M::kKeywordsResult: OnKeywordsResult(reinterpret_cast<CPropsKeywordResult*>(wParam)); return 0;
    case M::kCategoriesResult:
        OnCategoriesResult(reinterpret_cast<CString*>(wParam));
        ++shownCount;
        // The last field of a gathering: with a frame journal (tests), the
        // page tells that it shows the selection's values.
        NoteFrameJournalFile(u"properties catalog shown " + win32::Utf8ToUtf16(std::to_string(pane->GetSelectionCount())));
        return 0;
    case kFocusWindow:
        // The message was posted, so the window may be gone by the time it arrives.
        if (IsWindow(HWND(wParam)))
            ::SetFocus(HWND(wParam));
        return 0;
    case kPrepareDate:
        // A gathering may have settled the date since this was posted; then its value stays.
        if (dateDiffer)
        {
            SetItalic(kDate, false);
            const CString local = LocalDateFormat();
            if (dateFormat != local)
            {
                dateFormat = local;
                SetDateFormat(dateFormat);
            }
            // The guard covers both focus moves, which would otherwise raise the question again.
            dateFocusGuard = 1;
            FocusPane();
            ::SetFocus(::GetDlgItem(GetSafeHwnd(), kDate));
            dateFocusGuard = 0;
            // The picker starts from the present time. This only shows it; WriteDate does the
            // writing.
            SYSTEMTIME now{};
            GetLocalTime(&now);
            SendDlgItemMessage(kDate, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&now));
        }
        return 0;
    case kKeepDateMixed:
    {
        // After a refusal the picker goes back to the empty, italic mixed display. dateTouched was
        // not set, so the next focus asks again.
        SendDlgItemMessage(kDate, DTM_SETSYSTEMTIME, GDT_NONE, 0);
        const CString mixed = MixedDateFormat();
        if (mixed != dateFormat)
        {
            dateFormat = mixed;
            SetDateFormat(dateFormat);
        }
        SetItalic(kDate, true);
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kKeywordPicker && HIWORD(wParam) == BN_CLICKED)
        {
            OpenKeywordPicker();
            return 0;
        }
        if (LOWORD(wParam) == kKeywords)
        {
            // Typing only marks the keywords as changed; they are written when the focus leaves
            // the box.
            if (HIWORD(wParam) == EN_CHANGE)
                OnKeywordsChanged();
            else if (HIWORD(wParam) == EN_KILLFOCUS)
                WriteKeywords();
            return 0;
        }
        if (const TextField* field = FieldOf(LOWORD(wParam)))
        {
            switch (HIWORD(wParam))
            {
            case EN_SETFOCUS: OnTextFocus(*field); break;
            case EN_CHANGE:
                if (!settingText)
                    *field->dirty = 1;
                break;
            case EN_KILLFOCUS: WriteText(*field); break;
            default: break;
            }
            return 0;
        }
        break;
    case WM_NOTIFY:
    {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->idFrom == UINT_PTR(kDate))
        {
            // A closed calendar counts as touched even if the date stayed the same, while a
            // changed date is written at once.
            if (header->code == UINT(NM_SETFOCUS))
                OnDateFocus();
            else if (header->code == kDtnCloseUp)
                dateTouched = 1;
            else if (header->code == UINT(DTN_DATETIMECHANGE))
            {
                dateTouched = 1;
                WriteDate();
            }
            return 0;
        }
        break;
    }
    case WM_DESTROY:
        // The parent gets WM_DESTROY before its children are destroyed, so both controls are still
        // valid windows here. The request manager is stopped but kept; the destructor releases it.
        ratingPopup.reset();
        taggingWnd.reset();
        if (requestManager)
            requestManager->Stop();
        break;
    default: break;
    }
    return CPropertyDialog::WindowProc(message, wParam, lParam);
}
