/*
 * Drives two property pages and one modal dialog that edit file list and thumbnail settings held
 * in the options store. On the pages, LoadOptions copies stored values into m_value and m_loaded,
 * DoDataExchange moves m_value to and from the controls, and SaveOptions writes back the values
 * that differ from m_loaded, so a transfer from the controls has to come before saving. Tables
 * pair the controls with stored fields, and their order gives the indices of both arrays. The
 * store is read and written with the lock of the option group held. The filters dialog writes its
 * own changes on OK and reports them through its result code.
 */
#include "Products/Lumio/app/OptionsFileListPages.h"

#include "Common/foundation/FeatureFlags.h"
#include "Platform/mfc/DataExchange.h"
#include "Products/Lumio/app/BrowserOptions.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/GenericOptions.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/OptionsDlg.h"
#include "Products/Lumio/app/ThumbnailOptions.h"
#include "OptionsPageSupport.h"

#include <iterator>

using optionspage::CheckState;

namespace
{
// The option group a value of the file list page lives in.
enum class Group
{
    FileList,
    Thumbnails,
    Generic,
    Browser
};

// Ties one value of the page to its control and its stored field. Of the four member pointers just
// the one named by group is set; WithField dereferences that one without a check, so a row whose
// group and pointer disagree would go through a null member pointer.
struct FileListRow
{
    // For the highlight style this is the first radio button of the group, for the other rows the
    // check box itself.
    int control;
    Group group;
    int32_t CFileListOptions::* list = nullptr;
    int32_t CThumbnailOptions::* thumbnails = nullptr;
    int32_t CGenericOptions::* generic = nullptr;
    int32_t CBrowserOptions::* browser = nullptr;
    // The value SetDefaults gives. For the highlight style it is a button index counted from 0, so
    // 2 picks the third radio button.
    int pageDefault = 0;
};

using P = COptionsNewFilelistDlg;
// In member order (P::Value).
const FileListRow kRows[P::kValueCount] = {
    {P::kGroupArchives, Group::FileList, &CFileListOptions::groupArchives, nullptr, nullptr, nullptr, 0},
    {P::kHighlightFirst, Group::FileList, &CFileListOptions::highlightStyle, nullptr, nullptr, nullptr, 2},
    {P::kThumbOnFolder, Group::Thumbnails, nullptr, &CThumbnailOptions::showThumbOnFolder, nullptr, nullptr, 1},
    {P::kAutoSelectNew, Group::FileList, &CFileListOptions::autoSelectNewFiles, nullptr, nullptr, nullptr, 1},
    {P::kUseEmbedded, Group::FileList, &CFileListOptions::useEmbeddedThumbnails, nullptr, nullptr, nullptr, 1},
    {P::kHighQuality, Group::FileList, &CFileListOptions::generateHighQualityThumb, nullptr, nullptr, nullptr, 1},
    {P::kShellContext, Group::Generic, nullptr, nullptr, &CGenericOptions::showShellContextAsDefault, nullptr, 0},
    {P::kInfoTips, Group::FileList, &CFileListOptions::showInfoTips, nullptr, nullptr, nullptr, 1},
    {P::kPopupsWithShift, Group::FileList, &CFileListOptions::showPopupsWithShift, nullptr, nullptr, nullptr, 0},
    {P::kRememberSort, Group::FileList, &CFileListOptions::rememberFolderSort, nullptr, nullptr, nullptr, 1},
    {P::kHotTracking, Group::Browser, nullptr, nullptr, nullptr, &CBrowserOptions::hotTracking, 1},
    {P::kAnimations, Group::FileList, &CFileListOptions::useAnimations, nullptr, nullptr, nullptr, 1},
    {P::kAutoHideTips, Group::FileList, &CFileListOptions::autoHideInfoTips, nullptr, nullptr, nullptr, 0},
    {P::kTextTips, Group::FileList, &CFileListOptions::showTextInfoTips, nullptr, nullptr, nullptr, 0},
    {P::kTipThumbs, Group::FileList, &CFileListOptions::showTipThumbs, nullptr, nullptr, nullptr, 1},
};

// The order the page writes its values in.
constexpr P::Value kSaveOrder[] = {
    P::kGroupArchivesValue, P::kHighlightStyleValue, P::kAutoSelectNewValue, P::kThumbOnFolderValue,
    P::kRememberSortValue,  P::kUseEmbeddedValue,    P::kHighQualityValue,   P::kShellContextValue,
    P::kInfoTipsValue,      P::kPopupsWithShiftValue, P::kHotTrackingValue,  P::kAnimationsValue,
    P::kAutoHideTipsValue,  P::kTextTipsValue,       P::kTipThumbsValue,
};
// This compares counts alone: a value listed twice would still pass if another were left out, and
// the one left out would not be saved.
static_assert(std::size(kSaveOrder) == P::kValueCount);

// Runs `use` on the value's field with its group's lock held.
template <class Use>
void WithField(COptions* store, const FileListRow& row, Use&& use)
{
    // The reference handed to `use` points into the locked group and the lock ends with the case
    // block, so a callback has to copy the number and not keep the reference.
    switch (row.group)
    {
    case Group::FileList: {
        auto group = store->GetFileListOptions();
        // Declared after group, so the guard is destroyed first and the lock is given up while
        // group still exists.
        auto guard = group.Lock();
        use(guard.operator->()->*row.list);
        break;
    }
    case Group::Thumbnails: {
        auto group = store->GetThumbnailOptions();
        auto guard = group.Lock();
        use(guard.operator->()->*row.thumbnails);
        break;
    }
    case Group::Generic: {
        auto group = store->GetGenericOptions();
        auto guard = group.Lock();
        use(guard.operator->()->*row.generic);
        break;
    }
    case Group::Browser: {
        auto group = store->GetBrowserOptions();
        auto guard = group.Lock();
        use(guard.operator->()->*row.browser);
        break;
    }
    }
}

void EnableControl(CWnd* page, int id, BOOL on)
{
    if (CWnd* control = page->GetDlgItem(id))
        control->EnableWindow(on);
}

COptionsDlg* OptionsDialogOf(CWnd* page)
{
    // Null when the page has no parent or the parent is another kind of window; callers test for
    // that before they set a flag.
    return dynamic_cast<COptionsDlg*>(page->GetParent());
}
} // namespace

// ---- the file list page ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COptionsNewFilelistDlg, COptionsDlgTemplate)
ON_BN_CLICKED(COptionsNewFilelistDlg::kUseEmbedded, OnUseEmbedded)
ON_BN_CLICKED(COptionsNewFilelistDlg::kTextTips, OnTextTips)
ON_BN_CLICKED(COptionsNewFilelistDlg::kFilters, OnFilters)
ON_BN_CLICKED(COptionsNewFilelistDlg::kTipFields, OnTipFields)
END_MESSAGE_MAP()

COptionsNewFilelistDlg::COptionsNewFilelistDlg(CWnd* parent, COptions* options, IDataManager* dataManager)
    : COptionsDlgTemplate(IDD, parent, options, kTitle), m_dataManager(dataManager)
{
}

void COptionsNewFilelistDlg::DoDataExchange(CDataExchange* dx)
{
    COptionsDlgTemplate::DoDataExchange(dx);
    // v indexes kRows and m_value alike, which is why the table has to stay in the order of
    // P::Value.
    for (int v = 0; v < kValueCount; ++v)
    {
        // DDX_Radio handles the whole group from its first button and exchanges a zero-based
        // index, so a checked third button gives 2, and no checked button gives -1.
        if (v == kHighlightStyleValue)
            DDX_Radio(dx, kHighlightFirst, m_value[size_t(v)]);
        else
            DDX_Check(dx, kRows[v].control, m_value[size_t(v)]);
    }
}

BOOL COptionsNewFilelistDlg::OnInitDialog()
{
    // The base call comes first because the next step reads the state of kTextTips from the
    // control, not from m_value.
    COptionsDlgTemplate::OnInitDialog();
    // The hot-tracking box is offered on every system this runs on.
    EnableControl(this, kTipFields, IsDlgButtonChecked(kTextTips) == BST_CHECKED);
    return TRUE;
}

// Takes the group lock anew for each value, so the values are not one snapshot of the store. The
// copy in m_loaded is the baseline SaveOptions compares with.
void COptionsNewFilelistDlg::LoadOptions()
{
    for (int v = 0; v < kValueCount; ++v)
        WithField(m_options, kRows[v], [&](int32_t& field) { m_value[size_t(v)] = m_loaded[size_t(v)] = field; });
    // The same rule as in OnUseEmbedded, applied here to the loaded value because no click has
    // happened yet.
    EnableControl(this, kHighQuality, m_value[kUseEmbeddedValue] != 0);
}

// Works from m_value, not from the controls, so edits count only once UpdateData(TRUE) has copied
// them over.
void COptionsNewFilelistDlg::SaveOptions()
{
    for (Value v : kSaveOrder)
    {
        const int value = m_value[size_t(v)];
        // Compares with the value seen at load time, not with the store. If hotTracking was loaded
        // as 1 and is still 1 here, nothing is written, and a change made elsewhere in the
        // meantime survives.
        if (value == m_loaded[size_t(v)])
            continue;
        // WithField has released the lock when it returns, so SetModified and the data manager are
        // called without it.
        WithField(m_options, kRows[v], [&](int32_t& field) { field = value; });
        SetModified();
        // Remembered for AddChangeFlags, which adds a further flag when this value was written.
        if (v == kUseEmbeddedValue)
            m_embeddedChanged = 1;
        // The data manager is told directly as well as through the store; it is optional, and
        // without one the store alone is updated.
        if (v == kHighQualityValue && m_dataManager)
            m_dataManager->SetHighQualityThumbnails(value);
    }
}

// Changes the members alone: the controls follow at the next transfer to them, and the store stays
// as it is until SaveOptions.
void COptionsNewFilelistDlg::SetDefaults()
{
    for (int v = 0; v < kValueCount; ++v)
        m_value[size_t(v)] = kRows[v].pageDefault;
}

void COptionsNewFilelistDlg::AddChangeFlags(DWORD* flags)
{
    *flags |= OCF_FILE_LIST;
    // Set during SaveOptions, so the flags are complete only after the page has saved. They are
    // added to what the caller passes in, and bits already set there remain.
    if (m_embeddedChanged)
        *flags |= OCF_FILE_LIST_FILTERS;
}

void COptionsNewFilelistDlg::OnUseEmbedded()
{
    // Transfers the controls into m_value first; without it the test below would see the state
    // before the click.
    UpdateData(TRUE);
    EnableControl(this, kHighQuality, m_value[kUseEmbeddedValue] != 0);
}

void COptionsNewFilelistDlg::OnTextTips()
{
    // Reads the button directly, so m_value is left alone until the next transfer.
    EnableControl(this, kTipFields, IsDlgButtonChecked(kTextTips) == BST_CHECKED);
}

void COptionsNewFilelistDlg::OnFilters()
{
    CFiltersDlg filters(this, m_options);
    // IDOK means that a filter was written, not merely that OK was pressed, because
    // CFiltersDlg::OnOK returns IDCANCEL when nothing differs. The new filters are in the store by
    // then, ahead of this page's own SaveOptions.
    if (filters.DoModal() != IDOK)
        return;
    if (COptionsDlg* dialog = OptionsDialogOf(this))
        dialog->SetFilterChangeFlag();
}

void COptionsNewFilelistDlg::OnTipFields()
{
    IPropertyPickers* pickers = GetPropertyPickers();
    // Without pickers, or with a result other than IDOK, the options dialog gets no change flag.
    if (!pickers || pickers->PickTileFields(m_dataManager, m_options->GetFileListOptions(), kInfoTipsMode) != IDOK)
        return;
    if (COptionsDlg* dialog = OptionsDialogOf(this))
        dialog->SetPickerChangeFlag();
}

// ---- the thumbnail display page ----------------------------------------------------------------

using T = COptionsNewThumbnailDisplayDlg;
// In member order; the labels first.
const std::array<T::Box, 14> T::kBoxes = {{
    {T::kLabels, -1, -1, 1},
    {T::kAudio, CThumbnailOptions::kAudioOverlay, T::kAudioFeature, 1},
    {T::kMetadata, CThumbnailOptions::kMetadataOverlay, -1, 0},
    {T::kRatings, CThumbnailOptions::kRatingsOverlay, -1, 1},
    {T::kIcon, CThumbnailOptions::kIconOverlay, -1, 1},
    {T::kShortcut, CThumbnailOptions::kShortcutOverlay, -1, 1},
    {T::kOffline, CThumbnailOptions::kOfflineOverlay, -1, 1},
    {T::kExcluded, CThumbnailOptions::kExcludedOverlay, -1, 1},
    {T::kCategory, CThumbnailOptions::kCategoryOverlay, -1, 1},
    {T::kTagged, CThumbnailOptions::kTaggedOverlay, -1, 1},
    {T::kUnTagged, CThumbnailOptions::kUnTaggedOverlay, -1, 1},
    {T::kAutoRotate, CThumbnailOptions::kAutoRotateOverlay, -1, 1},
    {T::kDeveloped, CThumbnailOptions::kDevelopedOverlay, T::kDevelopedFeature, 1},
    {T::kEdited, CThumbnailOptions::kEditedOverlay, T::kEditedFeature, 1},
}};

namespace
{
// Indices into kBoxes in the order the page reads and writes them.
constexpr size_t kLoadOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 11};
// Both orders hold each index from 0 to 13 once; they differ in that loading takes 11, the
// auto-rotate box, after 12 and 13. A new entry in kBoxes needs its index in both, or it would not
// be loaded or not be saved.
constexpr size_t kThumbSaveOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
} // namespace

BEGIN_MESSAGE_MAP(COptionsNewThumbnailDisplayDlg, COptionsDlgTemplate)
ON_BN_CLICKED(COptionsNewThumbnailDisplayDlg::kTagged, OnTagged)
ON_BN_CLICKED(COptionsNewThumbnailDisplayDlg::kTilesFields, OnTilesFields)
ON_BN_CLICKED(COptionsNewThumbnailDisplayDlg::kThumbFields, OnThumbFields)
END_MESSAGE_MAP()

COptionsNewThumbnailDisplayDlg::COptionsNewThumbnailDisplayDlg(CWnd* parent, COptions* options,
                                                               IDataManager* dataManager)
    : COptionsDlgTemplate(IDD, parent, options, kTitle), m_dataManager(dataManager)
{
}

bool COptionsNewThumbnailDisplayDlg::Offered(const Box& box)
{
    // A negative feature marks a box that depends on no feature, so the feature query is skipped
    // for it.
    return box.feature < 0 || IsFeatureAvailable(box.feature) != 0;
}

void COptionsNewThumbnailDisplayDlg::DoDataExchange(CDataExchange* dx)
{
    COptionsDlgTemplate::DoDataExchange(dx);
    // Boxes hidden for lack of a feature are exchanged too, which keeps the index into m_value
    // equal to the one into kBoxes.
    for (size_t i = 0; i < kBoxes.size(); ++i)
        DDX_Check(dx, kBoxes[i].control, m_value[i]);
}

BOOL COptionsNewThumbnailDisplayDlg::OnInitDialog()
{
    COptionsDlgTemplate::OnInitDialog();
    // Called by hand to apply the rule between kTagged and kUnTagged to the initial state, before
    // there has been a click.
    OnTagged();
    int hidden = 0;
    for (const Box& box : kBoxes)
    {
        if (Offered(box))
            continue;
        if (CWnd* control = GetDlgItem(box.control))
            control->ShowWindow(SW_HIDE);
        // Counted from the table, whether or not the control was found.
        ++hidden;
    }
    CWnd* frame = GetDlgItem(kOverlayFrame);
    CWnd* developed = GetDlgItem(kDeveloped);
    CWnd* edited = GetDlgItem(kEdited);
    // Hiding a window leaves its rectangle in place, so the two boxes can be measured even when
    // they have just been hidden.
    if (hidden > 0 && frame && developed && edited)
    {
        // The frame loses one row per hidden box.
        RECT frameRect, developedRect, editedRect;
        frame->GetWindowRect(&frameRect);
        developed->GetWindowRect(&developedRect);
        edited->GetWindowRect(&editedRect);
        // The height of a row is the distance between the tops of the two boxes, with kDeveloped
        // taken to be the lower one. Tops at 300 and 280 give 20, and two hidden boxes then
        // shorten the frame by 40.
        const int row = developedRect.top - editedRect.top;
        // SetWindowPos places a child in its parent's client coordinates, while GetWindowRect
        // reports screen coordinates. The row height needs no conversion, being a difference.
        ScreenToClient(&frameRect);
        frame->SetWindowPos(nullptr, frameRect.left, frameRect.top, frameRect.right - frameRect.left,
                            frameRect.bottom - frameRect.top - hidden * row, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

void COptionsNewThumbnailDisplayDlg::LoadOptions()
{
    auto group = m_options->GetThumbnailOptions();
    // One lock covers the whole loop, so unlike the file list page this one loads a single
    // snapshot.
    auto guard = group.Lock();
    const CThumbnailOptions* thumbnails = guard.operator->();
    for (size_t i : kLoadOrder)
    {
        const Box& box = kBoxes[i];
        // A box that is not offered keeps 0 in both arrays, whatever the store holds for it.
        int value = 0;
        // A negative overlay marks the labels box, which has a field of its own and no overlay
        // number.
        if (box.overlay < 0)
            value = thumbnails->showLabels;
        else if (Offered(box))
            value = thumbnails->GetOverlay(box.overlay);
        m_value[i] = m_loaded[i] = value;
    }
}

void COptionsNewThumbnailDisplayDlg::SaveOptions()
{
    auto group = m_options->GetThumbnailOptions();
    auto guard = group.Lock();
    CThumbnailOptions* thumbnails = guard.operator->();
    for (size_t i : kThumbSaveOrder)
    {
        const Box& box = kBoxes[i];
        // Skipping boxes that are not offered leaves their stored overlays untouched; writing the
        // 0 from LoadOptions would erase a setting that counts again once the feature is present.
        if (!Offered(box) || m_value[i] == m_loaded[i])
            continue;
        if (box.overlay < 0)
            thumbnails->showLabels = m_value[i];
        else
            thumbnails->SetOverlay(box.overlay, m_value[i]);
        SetModified();
    }
}

void COptionsNewThumbnailDisplayDlg::SetDefaults()
{
    // The audio box, for example, defaults to 1 with its feature and to 0 without it.
    for (size_t i = 0; i < kBoxes.size(); ++i)
        m_value[i] = Offered(kBoxes[i]) ? kBoxes[i].pageDefault : 0;
}

void COptionsNewThumbnailDisplayDlg::OnTagged()
{
    const bool tagged = IsDlgButtonChecked(kTagged) == BST_CHECKED;
    EnableControl(this, kUnTagged, tagged);
    // Clears the dependent box as well as disabling it, so the next transfer reads 0. Ticking
    // kTagged again enables the box but does not bring the old tick back.
    if (!tagged)
        CheckDlgButton(kUnTagged, BST_UNCHECKED);
}

void COptionsNewThumbnailDisplayDlg::OnTilesFields()
{
    RunPicker(COptionsNewFilelistDlg::kTilesMode);
}

void COptionsNewThumbnailDisplayDlg::OnThumbFields()
{
    RunPicker(COptionsNewFilelistDlg::kThumbnailsMode);
}

void COptionsNewThumbnailDisplayDlg::RunPicker(int mode)
{
    IPropertyPickers* pickers = GetPropertyPickers();
    // The fields are kept with the file list options, although this page edits the thumbnail
    // options; mode tells the picker which set is meant.
    if (!pickers || pickers->PickTileFields(m_dataManager, m_options->GetFileListOptions(), mode) != IDOK)
        return;
    if (COptionsDlg* dialog = OptionsDialogOf(this))
        dialog->SetPickerChangeFlag();
}

// ---- the filters dialog ------------------------------------------------------------------------

namespace
{
// Pairs a check box with its stored flag; the position in the table is also the index into
// m_loaded.
struct FilterBox
{
    int control;
    int32_t CFileListOptions::* value;
};
// In the order OK compares them; "ShowAllFiles" comes last.
constexpr FilterBox kFilterBoxes[] = {
    {CFiltersDlg::kImages, &CFileListOptions::showImageFiles},
    {CFiltersDlg::kMedia, &CFileListOptions::showMediaFiles},
    {CFiltersDlg::kArchives, &CFileListOptions::showArchiveFiles},
    {CFiltersDlg::kFolders, &CFileListOptions::showFolders},
    {CFiltersDlg::kHidden, &CFileListOptions::showHiddenFiles},
    {CFiltersDlg::kThmFiles, &CFileListOptions::showThmFiles},
    {CFiltersDlg::kXmpFiles, &CFileListOptions::showXmpFiles},
};
// The slot after the last box: with seven boxes it is 7, so m_loaded needs at least eight
// elements.
constexpr size_t kShowAllIndex = std::size(kFilterBoxes);
// The kind boxes the show-all radio disables.
constexpr int kKindBoxes[] = {CFiltersDlg::kImages, CFiltersDlg::kMedia, CFiltersDlg::kArchives,
                              CFiltersDlg::kFolders};
} // namespace

BEGIN_MESSAGE_MAP(CFiltersDlg, CDialog)
ON_BN_CLICKED(CFiltersDlg::kShowAll, ApplyEnableRule)
ON_BN_CLICKED(CFiltersDlg::kShowChosen, ApplyEnableRule)
END_MESSAGE_MAP()

CFiltersDlg::CFiltersDlg(CWnd* parent, COptions* options) : CDialog(IDD, parent), m_options(options)
{
}

BOOL CFiltersDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    {
        auto group = m_options->GetFileListOptions();
        // The values are copied out inside this block so that the lock is gone before the controls
        // are set.
        auto guard = group.Lock();
        const CFileListOptions* list = guard.operator->();
        for (size_t i = 0; i < std::size(kFilterBoxes); ++i)
            m_loaded[i] = list->*kFilterBoxes[i].value;
        m_loaded[kShowAllIndex] = list->showAllFiles;
    }
    for (size_t i = 0; i < std::size(kFilterBoxes); ++i)
        CheckDlgButton(kFilterBoxes[i].control, CheckState(m_loaded[i]));
    // Only a stored 1 means all files; any other value selects kShowChosen, so exactly one of the
    // two radio buttons starts checked.
    const bool all = m_loaded[kShowAllIndex] == 1;
    CheckDlgButton(kShowAll, CheckState(all));
    CheckDlgButton(kShowChosen, CheckState(!all));
    ApplyEnableRule();
    return TRUE;
}

void CFiltersDlg::ApplyEnableRule()
{
    // The hidden, THM and XMP boxes are not in kKindBoxes and stay enabled under either choice.
    const BOOL chosen = !Checked(kShowAll);
    for (int id : kKindBoxes)
        EnableControl(this, id, chosen);
}

void CFiltersDlg::OnOK()
{
    bool written = false;
    {
        auto group = m_options->GetFileListOptions();
        auto guard = group.Lock();
        CFileListOptions* list = guard.operator->();
        for (size_t i = 0; i < std::size(kFilterBoxes); ++i)
        {
            const int on = Checked(kFilterBoxes[i].control);
            // Compares with the value loaded when the dialog opened, so an untouched box does not
            // overwrite the store.
            if (on != m_loaded[i])
            {
                list->*kFilterBoxes[i].value = on;
                written = true;
            }
        }
        const int all = Checked(kShowAll);
        // The loaded value is reduced to 0 or 1 the way OnInitDialog does it. A stored 5 was shown
        // as kShowChosen, and leaving that alone compares 0 with 0 and writes nothing.
        if (all != (m_loaded[kShowAllIndex] == 1 ? 1 : 0))
        {
            list->showAllFiles = all;
            written = true;
        }
    }
    // Closes with IDCANCEL when nothing was written, so that OnFilters raises no change flag. The
    // lock has been released by the end of the block above.
    EndDialog(written ? IDOK : IDCANCEL);
}
