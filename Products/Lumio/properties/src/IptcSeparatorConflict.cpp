/*
 * Finds list values of a tag that hold a comma or semicolon, and swaps those characters for
 * another or leaves them, by stored option or by asking the user. ResolveIptcSeparatorConflict
 * drives this: FindSeparatorConflicts copies the entry's list and flags the offending items, and
 * both vectors then pass to ReplaceSeparators or ReplaceInBothTags, directly or through the modal
 * dialog. The vectors are matched by index, so flags must be used with the values they were made
 * from. The driver and the dialog share the stored options and reach them through a short-lived
 * lock.
 */
#include "Products/Lumio/properties/IptcSeparatorConflict.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataCatalog.h"
#include "Common/metadata/MetadataField.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/metadata/MetadataValue.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Gdi.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/MessageBox.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/PropertiesOptions.h"
#include "Products/Lumio/properties/MultiValueOwner.h"

namespace iptc_separator_conflict
{
// The characters typed lists split at.
constexpr const WCHAR* kSeparators = u",;";
constexpr int kTagKeywords = 358;
constexpr int kTagSuppCats = 356;
constexpr int kTagModified = 10;

CString LoadText(UINT id)
{
    // The zeroed buffer yields an empty string when the resource does not load; a text of more
    // than 511 characters is cut.
    WCHAR text[512] = {};
    LoadStringW(AfxGetResourceHandle(), id, text, 512);
    return CString(text);
}

std::u16string TextOf(const CMetaLookupItemRec& item)
{
    const CWideString text = MetadataItemList::TextOf(item);
    // A null text becomes an empty string, so callers can search it without a check.
    return text.GetText() ? text.GetText() : u"";
}

// Must accept the same characters as kSeparators: that string decides which items are flagged,
// this test which characters are replaced. A character added to just one of them would be flagged
// but never replaced, or the reverse.
bool IsSeparator(WCHAR c) { return c == u',' || c == u';'; }

// The properties options of the host's store, locked while the access lives.
struct PropertiesAccess
{
    // Without a host or options the handle stays null, and Get() then returns null instead of
    // going through the guard.
    explicit PropertiesAccess(IBrowser* host)
        : handle(host && host->GetOptions() ? host->GetOptions()->GetPropertiesOptions()
                                            : LockedRefCountPtr<CPropertiesOptions>()),
          guard(handle.Lock())
    {
    }
    CPropertiesOptions* Get() { return handle.IsNull() ? nullptr : guard.operator->(); }
    // Declared before the guard because members are built in this order and destroyed in reverse:
    // the guard locks through the handle and must let go before the handle does.
    LockedRefCountPtr<CPropertiesOptions> handle;
    CLockedRefCountGuard<CPropertiesOptions> guard;
};

// Shortens the text at its end with "..." until it fits the control.
void SetTextFitted(HWND control, const std::u16string& text)
{
    RECT r{};
    ::GetClientRect(control, &r);
    HDC dc = ::GetDC(control);
    // Text is measured with the control's own font; a fresh DC would measure with the system font
    // and give the wrong width.
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(::SendMessageW(control, WM_GETFONT, 0, 0)));
    std::u16string shown = text;
    SIZE size{};
    GetTextExtentPoint32W(dc, shown.c_str(), int(shown.size()), &size);
    while (!shown.empty() && size.cx > r.right - r.left)
    {
        // One character goes per pass and the rest is measured with the dots added, so
        // "holiday.jpg" may end as "holida...". If not even the dots fit, the loop runs down to an
        // empty text.
        shown.pop_back();
        const std::u16string trial = shown + u"...";
        GetTextExtentPoint32W(dc, trial.c_str(), int(trial.size()), &size);
        if (size.cx <= r.right - r.left)
        {
            shown = trial;
            break;
        }
    }
    // The control owns its font, so the DC gets its earlier one back before release.
    SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    ::SetWindowTextW(control, shown.c_str());
}
} // namespace

// Returns true if at least one item holds a separator. On success of the read, values and
// conflicts have equal length, also when the answer is false; with a null entry or no readable
// list both come back empty.
bool FindSeparatorConflicts(const DirEntryRefCountPtr& entry, int tag, std::vector<CMetaLookupItemRec>& values,
                            std::vector<int>& conflicts)
{
    values.clear();
    conflicts.clear();
    if (entry.IsNull())
        return false;
    MetadataValue value;
    MetadataItemList items;
    if (!entry->GetMetadataValue(tag, value, /*loadPolicy=*/0, /*followMode=*/1) || !value.GetList(items))
        return false;
    values = items.items;
    bool any = false;
    for (const CMetaLookupItemRec& item : values)
    {
        const bool conflict = iptc_separator_conflict::TextOf(item).find_first_of(iptc_separator_conflict::kSeparators) != std::u16string::npos;
        // For the items "sea", "sun;sand" the flags become 0, 1.
        conflicts.push_back(conflict ? 1 : 0);
        any = any || conflict;
    }
    return any;
}

// Rewrites the flagged items of one tag as lookup items with the new text, stores the list on the
// asset, then removes lookup items left without a file. Does nothing if the entry is null or the
// tag has no field.
void ReplaceSeparators(const DirEntryRefCountPtr& entry, WCHAR replacement, int tag,
                       const std::vector<CMetaLookupItemRec>& values, const std::vector<int>& conflicts)
{
    CDataManager* dataManager = entry.IsNull() ? nullptr : entry->GetDataManager();
    CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
    const MetadataField* field = handler ? handler->GetTagField(METADATA_TAG(tag)) : nullptr;
    if (!field)
        return;
    std::vector<CMetaLookupItemRec> cleaned = values;
    std::vector<INT64> oldIds;
    for (size_t i = 0; i < cleaned.size() && i < conflicts.size(); ++i)
    {
        if (!conflicts[i])
            continue;
        std::u16string text = iptc_separator_conflict::TextOf(cleaned[i]);
        for (char16_t& c : text)
            if (iptc_separator_conflict::IsSeparator(c))
                c = replacement;
        CMetaLookupItemRec item;
        // An existing lookup item with the cleaned text is reused before a new one is added. With
        // '-' as replacement, "sun;sand" takes over the item "sun-sand" if there is one.
        if (const CMetaLookupItemRec* found = nullptr; field->FindLookupValue(&found, text.c_str()) && found)
            item = *found;
        else if (!handler->AddTagLookupValue(METADATA_TAG(tag), text.c_str(), &item))
            continue;
        // The old id has to be saved before the next line overwrites the item. An item whose new
        // text could not be added never gets here and keeps its old value.
        oldIds.push_back(cleaned[i].itemId);
        cleaned[i] = item;
    }
    MetadataItemList items;
    items.items = cleaned;
    MetadataValue value;
    CAsset* asset = entry->GetAsset();
    // The asset is synced only after the list was built and accepted; a failure in either skips
    // the block.
    if (value.SetList(field, items) && asset && asset->SetMetadataValue(tag, value, AccessDefault, /*noMark=*/false))
    {
        MetadataValue scratch;
        entry->GetMetadataValue(iptc_separator_conflict::kTagModified, scratch, /*loadPolicy=*/5, /*followMode=*/1);
        asset->Sync(/*addIfMissing=*/false, /*replaceMetadata=*/false);
    }
    // Items no catalogued file carries any more go.
    CMultiValueOwner owner(tag);
    IMetadataCatalog* catalog = handler->GetCatalog();
    // The unused check must follow the write above, because until then this file itself still
    // carries the old items. Id 0 is passed over.
    for (INT64 id : oldIds)
        if (id != 0 && catalog && owner.IsValueUnused(dataManager, id))
            catalog->DeleteLookupListItem(id);
}

void ReplaceInBothTags(const DirEntryRefCountPtr& entry, WCHAR replacement, int tag,
                       const std::vector<CMetaLookupItemRec>& values, const std::vector<int>& conflicts)
{
    ReplaceSeparators(entry, replacement, tag, values, conflicts);
    // Maps 358 to 356, and every other tag to 358, so callers are expected to pass one of these
    // two.
    const int other = tag == iptc_separator_conflict::kTagKeywords ? iptc_separator_conflict::kTagSuppCats : iptc_separator_conflict::kTagKeywords;
    std::vector<CMetaLookupItemRec> otherValues;
    std::vector<int> otherConflicts;
    // The second tag has its own list, so it is scanned afresh; the caller's values and flags
    // belong to the first tag. Without a conflict there it is not written.
    if (FindSeparatorConflicts(entry, other, otherValues, otherConflicts))
        ReplaceSeparators(entry, replacement, other, otherValues, otherConflicts);
}

// Returns 0 when the separators are to be left by stored choice and 1 when there is no conflict or
// the stored choice replaced them; otherwise the dialog supplies the result. On the paths without
// a dialog, entryChanged is set only when both tags were handled, and is otherwise not written, so
// the caller should initialise it.
int ResolveIptcSeparatorConflict(int tag, DirEntryRefCountPtr entry, IBrowser* host, CWnd* list, int* entryChanged)
{
    std::vector<CMetaLookupItemRec> values;
    std::vector<int> conflicts;
    if (!FindSeparatorConflicts(entry, tag, values, conflicts))
        return 1;
    // These defaults hold when no options can be reached: the user is asked.
    int dontAsk = 0, action = 0, applyToAll = 1;
    WCHAR replacement = CPropertiesOptions::kDefaultReplaceChar;
    {
        // The inner block ends the lock before any replacing starts and before the dialog opens,
        // which takes the same lock itself.
        iptc_separator_conflict::PropertiesAccess access(host);
        if (CPropertiesOptions* options = access.Get())
        {
            dontAsk = options->GetConflictDontAsk(tag);
            action = options->GetConflictAction(tag);
            applyToAll = options->GetApplyToAll();
            replacement = options->GetReplaceChar(tag);
        }
    }
    if (dontAsk)
    {
        if (action == CIptcSeperatorConflictDlg::kActionReplace)
        {
            if (applyToAll)
            {
                ReplaceInBothTags(entry, replacement, tag, values, conflicts);
                if (entryChanged)
                    *entryChanged = 1;
            }
            else
                ReplaceSeparators(entry, replacement, tag, values, conflicts);
            return 1;
        }
        return action == CIptcSeperatorConflictDlg::kActionLeave ? 0 : 1;
    }
    // The dialog receives pointers to these local vectors; they stay valid because DoModal returns
    // before this function does.
    CIptcSeperatorConflictDlg dialog({.tag = tag, .entry = entry, .values = &values, .conflicts = &conflicts,
                                      .parent = list, .host = host});
    dialog.DoModal();
    if (entryChanged)
        *entryChanged = dialog.GetAppliedToBoth();
    return dialog.GetResult();
}

// ---- the dialog -----------------------------------------------------------------------------------

CIptcSeperatorConflictDlg::CIptcSeperatorConflictDlg(Options options)
    : CDialog(kTemplate, options.parent), tag(options.tag), entry(options.entry), values(options.values),
      conflicts(options.conflicts), host(options.host)
{
}

BOOL CIptcSeperatorConflictDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CDataManager* dataManager = entry.IsNull() ? nullptr : entry->GetDataManager();
    CMetadataHandler* handler = dataManager ? dataManager->GetMetadataHandler() : nullptr;
    CWideString name;
    if (handler)
        handler->GetTagDisplayName(METADATA_TAG(tag), name);
    SetDlgItemText(kFieldLabel, name.GetText() ? name.GetText() : u"");
    if (HWND file = ::GetDlgItem(GetSafeHwnd(), kFileLabel); file && !entry.IsNull())
    {
        const CWideString fileName = entry->GetFileName();
        iptc_separator_conflict::SetTextFitted(file, fileName.GetText() ? fileName.GetText() : u"");
    }
    WCHAR replacement = CPropertiesOptions::kDefaultReplaceChar;
    int action = kActionReplace, applyToAll = 1;
    {
        iptc_separator_conflict::PropertiesAccess access(host);
        if (CPropertiesOptions* options = access.Get())
        {
            replacement = options->GetReplaceChar(tag);
            action = options->GetConflictAction(tag);
            applyToAll = options->GetApplyToAll();
        }
    }
    // The single character needs a terminating zero to be passed as a string.
    const WCHAR shown[2] = {replacement, 0};
    SetDlgItemText(kReplaceEdit, shown);
    // Any stored action other than leave is shown as replace, and the edit box is enabled to
    // match.
    CheckRadioButton(kReplaceChoice, kLeaveChoice, action == kActionLeave ? kLeaveChoice : kReplaceChoice);
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kReplaceEdit), action == kActionLeave ? FALSE : TRUE);
    CheckDlgButton(kApplyToAll, applyToAll ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kDontAskAgain, BST_UNCHECKED);
    return TRUE;
}

void CIptcSeperatorConflictDlg::OnOK()
{
    const bool both = IsDlgButtonChecked(kApplyToAll) == BST_CHECKED;
    // The option setters get a null tag pointer when the choice covers both tags, otherwise this
    // dialog's tag.
    const int* target = both ? nullptr : &tag;
    const bool replace = IsDlgButtonChecked(kReplaceChoice) == BST_CHECKED;
    const bool leave = IsDlgButtonChecked(kLeaveChoice) == BST_CHECKED;
    WCHAR replacement = 0;
    if (replace)
    {
        CString text;
        GetDlgItemText(kReplaceEdit, text);
        // The order matters: the first character is read only once the length is known to be one.
        // "ab" gives kTextTooLong, an empty box kTextEmpty, ";" kTextSeparator, and "-" passes
        // with 0.
        const UINT refusal = text.GetLength() > 1    ? kTextTooLong
                             : text.GetLength() == 0 ? kTextEmpty
                             : iptc_separator_conflict::IsSeparator(text.GetString()[0]) ? kTextSeparator
                                                                : 0;
        if (refusal)
        {
            MessageBoxW(GetSafeHwnd(), iptc_separator_conflict::LoadText(refusal).GetString(), nullptr, MB_OK);
            // Returning without EndDialog keeps the dialog open, with neither metadata nor options
            // touched.
            return;
        }
        replacement = text.GetString()[0];
        if (both)
        {
            ReplaceInBothTags(entry, replacement, tag, *values, *conflicts);
            appliedToBoth = 1;
        }
        else
            ReplaceSeparators(entry, replacement, tag, *values, *conflicts);
    }
    // Zero matches what ResolveIptcSeparatorConflict returns for a stored choice to leave.
    if (leave)
        result = 0;
    {
        iptc_separator_conflict::PropertiesAccess access(host);
        if (CPropertiesOptions* options = access.Get())
        {
            // When leaving, replacement is still 0, so storing it would wipe the character saved
            // earlier.
            if (replace)
                options->SetReplaceChar(target, replacement);
            options->SetConflictAction(target, leave ? kActionLeave : kActionReplace);
            options->SetConflictDontAsk(target, IsDlgButtonChecked(kDontAskAgain) == BST_CHECKED ? 1 : 0);
            options->SetApplyToAll(both ? 1 : 0);
            options->Save();
        }
    }
    EndDialog(IDOK);
}

LRESULT CIptcSeperatorConflictDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The edit box follows the clicked radio button; the message still goes on to the base class
    // for its normal handling.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED &&
        (LOWORD(wParam) == kReplaceChoice || LOWORD(wParam) == kLeaveChoice))
        ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kReplaceEdit), LOWORD(wParam) == kReplaceChoice);
    return CDialog::WindowProc(message, wParam, lParam);
}
