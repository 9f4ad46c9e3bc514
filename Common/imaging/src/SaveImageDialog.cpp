// The save-image dialog: choosing the file and format, checking what the
// format drops, preparing the picture and writing its pages.

#include "Common/imaging/SaveImageDialog.h"

#include "Common/foundation/PathUtil.h"
#include "Common/foundation/ProgressWindow.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/imaging/Rotate.h"
#include "Common/plugins/MetadataList.h"
#include "Common/plugins/PlugInManager.h"
#include "Common/plugins/SpecialPlugIns.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/Registry.h"
#include "Platform/windows/CommonDialogs.h"
#include "Platform/windows/Dialog.h"
#include "Platform/windows/HtmlHelp.h"
#include "Platform/windows/Input.h"

#include "Common/imaging/EncoderLookup.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kFormatJpeg = 0x0047504Au; // "JPG"
constexpr uint32_t kFormatTiff = 0x46464954u; // "TIFF"
constexpr int kFilterCapacity = 8192;         // characters: 16 KiB
constexpr int kHelpCommand = 12;              // HELP_WM_HELP
constexpr int kFileNameLimit = 256;

// Format flags (the first value of the encoder's format record).
constexpr uint32_t kFormatHasSettingsDialog = 0x001;
constexpr uint32_t kFormatMultiPage = 0x002;
// Makes LoadPage ask for 64-bit pixels and the raw-information load mode instead of the caller's
// choices.
constexpr uint32_t kFormatTakesRawInformation = 0x400;
constexpr int kRawInformationLoadMode = 5;
constexpr int kDeepBitsPerPixel = 64;
constexpr int kBitsPerPixel = 24;

// Pairs of control and help identifier, ended by two zeros; here each control's identifier serves
// as its help identifier too.
const DWORD kHelpTable[] = {IDC_SAVE_OPTIONS,      IDC_SAVE_OPTIONS,      IDC_SAVE_PROFILE_NAME, IDC_SAVE_PROFILE_NAME,
                            IDC_SAVE_EMBED_PROFILE, IDC_SAVE_EMBED_PROFILE, IDC_SAVE_KEEP_EXIF,    IDC_SAVE_KEEP_EXIF,
                            IDC_SAVE_OPTION3425,   IDC_SAVE_OPTION3425,   0,                     0};

// The buffer starts zeroed, so an identifier with no string gives an empty text. Strings longer
// than 511 characters are cut.
std::u16string Text(HINSTANCE resources, UINT id)
{
    WCHAR buffer[512] = {};
    LoadStringW(resources, id, buffer, 512);
    return buffer;
}

// Gives the part after the last '/': "/pictures/a.jpg" becomes "a.jpg". A path without a '/' comes
// back whole.
std::u16string NameOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// An encoder the save counts: the DNG encoder and the raw decoder's file do not.
IE_PlugIn* UsableEncoder(IE_PlugIn* encoder)
{
    return encoder && !IsNegFileEncoderPlugIn(encoder) && !IsRawDecoderPlugIn(encoder) ? encoder : nullptr;
}

// A list of the items of `source` (shared with it).
MD_MetadataList* CopyList(MD_MetadataList* source)
{
    // A list is created even for a null source; the caller owns it and must pass it to Release.
    auto* copy = new CMetadataList();
    if (source)
        MergeMetadataLists(copy, source);
    return copy;
}

void Release(MD_MetadataList*& list)
{
    if (list)
        list->vtbl->Release(list);
    list = nullptr;
}

// One run of the save, in four steps that must go in this order: ChooseFile settles format and
// path, CheckMetadata warns about losses and reads the format flags, PreparePicture loads the
// pixels and metadata, and WritePicture writes them. A step that returns false ends the run. The
// steps hand their results on through the caller's options and the members below, so a later step
// called alone would work on defaults.
class CSaveImageAsDialog
{
public:
    explicit CSaveImageAsDialog(CSaveImageOptions& o) : options(o) {}
    ~CSaveImageAsDialog()
    {
        Release(pageMetadata);
        if (progress)
            progress->Close();
    }

    bool ChooseFile();
    bool CheckMetadata();
    bool PreparePicture();
    bool WritePicture();

private:
    static UINT_PTR Hook(HWND child, UINT msg, WPARAM wParam, LPARAM lParam);
    void InitControls(HWND child);
    void UpdateControls(HWND child);
    void AlignControls(HWND child);
    void TypeChanged(HWND child, const OPENFILENAMEW& ofn);
    bool RefuseName(HWND child, const OPENFILENAMEW& ofn);
    void ShowOptions(HWND child);
    int Message(UINT textId, UINT captionId, UINT type, const std::u16string& caption = {});
    // Looked up afresh on each call because the format can change while the file dialog is open.
    IE_PlugIn* Encoder() const { return UsableEncoder(EncoderFor(options.formatId, nullptr)); }
    bool LoadPage(int page, CDIBPtr& picture, MD_MetadataList** metadata);

    // Borrowed: the chosen format, path and check box states are written back into it, so it must
    // outlive this object.
    CSaveImageOptions& options;
    // A member because the file dialog reads it by pointer while open and TypeChanged looks up the
    // chosen entry in it.
    std::vector<WCHAR> filter;
    // This flag and the next are set by CheckMetadata and read by the loading and writing steps.
    bool multiPage = false;
    bool takesRawInformation = false;
    CDIBPtr picture;
    std::unique_ptr<CProgressWindow> progress;
    MD_MetadataList* pageMetadata = nullptr; // page 0's list as kept
    std::unique_ptr<Image> ownImage;         // opened on sourcePath when no image was given
};

// ---- step 1: the file ----------------------------------------------------------------

bool CSaveImageAsDialog::ChooseFile()
{
    // Settles the format in order of preference: the caller's, then the image's own type, then, in
    // a quiet save, the target's extension. If none has a usable encoder it falls back to JPEG and
    // turns quiet off, so that the user sees the dialog. Parameters left from before are dropped
    // first, as they may belong to another format.
    options.encoderParams.reset();
    uint32_t id = 0;
    std::u16string target = options.targetPath;
    std::u16string extension = pathutil::ExtensionOf<char16_t>(target);
    if (options.formatId && UsableEncoder(EncoderFor(options.formatId, &id)))
        ;
    else if (options.image && UsableEncoder(EncoderFor(static_cast<uint32_t>(options.image->GetImageType()), &id)))
        options.formatId = id;
    else if (options.quiet && !extension.empty() && UsableEncoder(EncoderForExtension(extension, &id)))
        options.formatId = id;
    else
    {
        options.formatId = kFormatJpeg;
        options.quiet = FALSE;
    }

    // The target's extension follows the chosen format.
    uint32_t extensionFormat = 0;
    IE_PlugIn* extensionEncoder = extension.empty() ? nullptr : EncoderForExtension(extension, &extensionFormat);
    const std::u16string lower = win32::Utf16Lower(extension);
    // Both spellings count as TIFF, so with that format chosen a target named .tiff is not renamed
    // to the default extension. An extension claimed by the raw decoder is the exception and keeps
    // the format found for it.
    if ((lower == u"tif" || lower == u"tiff") && !(extensionEncoder && IsRawDecoderPlugIn(extensionEncoder)))
        extensionFormat = kFormatTiff;
    const std::u16string defaultExtension = DefaultExtension(EncoderFor(options.formatId, nullptr), options.formatId);
    if (extensionFormat != options.formatId && !defaultExtension.empty())
    {
        // The extra 1 drops the dot: "photo.png" has 9 characters, so 9 − 3 − 1 = 5 keeps "photo"
        // before the new extension goes on. A result that does not fit MAX_PATH leaves the target
        // as it was.
        std::u16string renamed =
            (extension.empty() ? target : target.substr(0, target.size() - extension.size() - 1)) + u"." +
            defaultExtension;
        if (renamed.size() < MAX_PATH)
            std::copy_n(renamed.c_str(), renamed.size() + 1, options.targetPath);
    }
    if (options.quiet)
        return true;

    filter.assign(kFilterCapacity, 0);
    const int selected = GetPlugInManager().BuildEncoderFilter(
        filter.data(), kFilterCapacity, options.formatId,
        options.filterMode ? CPlugInManager::ENCODER_FILTER_WITH_DNG : 0);
    const std::u16string title = options.title.empty() ? Text(options.resources, IDS_SAVE_TITLE) : options.title;
    // The dialog edits a copy, so cancelling leaves options.targetPath as it was set above.
    WCHAR file[MAX_PATH] = {};
    std::copy_n(options.targetPath, MAX_PATH, file);
    OPENFILENAMEW ofn{sizeof ofn};
    ofn.hwndOwner = options.dialogOwner;
    ofn.hInstance = options.resources;
    ofn.lpstrFilter = filter.data();
    ofn.nFilterIndex = static_cast<DWORD>(selected);
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY |
                OFN_NOCHANGEDIR | OFN_ENABLESIZING;
    // Comes back to Hook in WM_INITDIALOG, which is how the static function finds this object.
    ofn.lCustData = reinterpret_cast<LPARAM>(this);
    ofn.lpfnHook = reinterpret_cast<void*>(&CSaveImageAsDialog::Hook);
    ofn.lpTemplateName = MAKEINTRESOURCEW(IDD_SAVE_IMAGE_AS);
    if (!GetSaveFileNameW(&ofn))
        return false;
    std::copy_n(file, MAX_PATH, options.targetPath);
    const DWORD attributes = GetFileAttributesW(options.targetPath);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    {
        // The file is kept: a read-only file is not replaced.
        Message(IDS_SAVE_READ_ONLY, IDS_SAVE_TITLE, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return true;
}

UINT_PTR CSaveImageAsDialog::Hook(HWND child, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The object's address goes into the window's user slot here. Messages that arrive earlier,
    // such as WM_SETFONT, find the slot empty and get FALSE below.
    if (msg == WM_INITDIALOG)
    {
        auto* ofn = reinterpret_cast<OPENFILENAMEW*>(lParam);
        SetWindowLongPtrW(child, DWLP_USER, ofn->lCustData);
        reinterpret_cast<CSaveImageAsDialog*>(ofn->lCustData)->InitControls(child);
        return TRUE;
    }
    auto* self = reinterpret_cast<CSaveImageAsDialog*>(GetWindowLongPtrW(child, DWLP_USER));
    if (!self)
        return FALSE;
    CSaveImageOptions& o = self->options;
    switch (msg)
    {
    case WM_NOTIFY:
    {
        auto* n = reinterpret_cast<OFNOTIFYW*>(lParam);
        if (n->hdr.code == CDN_TYPECHANGE)
            self->TypeChanged(child, *n->lpOFN);
        else if (n->hdr.code == CDN_FILEOK)
        {
            // A non-zero DWLP_MSGRESULT keeps the file dialog open so that the user can pick
            // another name; returning TRUE makes the dialog look at it.
            SetWindowLongPtrW(child, DWLP_MSGRESULT, self->RefuseName(child, *n->lpOFN) ? 1 : 0);
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        switch (LOWORD(wParam))
        {
        case IDC_SAVE_OPTIONS: self->ShowOptions(child); return TRUE;
        case IDC_SAVE_EMBED_PROFILE:
            o.embedProfile = IsDlgButtonChecked(child, IDC_SAVE_EMBED_PROFILE) == BST_CHECKED;
            EnableWindow(GetDlgItem(child, IDC_SAVE_PROFILE_NAME), o.embedProfile);
            return TRUE;
        case IDC_SAVE_KEEP_EXIF: o.keepExif = IsDlgButtonChecked(child, IDC_SAVE_KEEP_EXIF) == BST_CHECKED; return TRUE;
        case IDC_SAVE_OPTION3425:
            o.option3425 = IsDlgButtonChecked(child, IDC_SAVE_OPTION3425) == BST_CHECKED;
            return TRUE;
        default: return FALSE;
        }
    case WM_HELP:
        // WM_HELP brings the control in its HELPINFO record and WM_CONTEXTMENU brings it in
        // wParam; both use the same table and command.
        if (o.helpCallback)
            o.helpCallback(static_cast<HWND>(reinterpret_cast<HELPINFO*>(lParam)->hItemHandle), kHelpCommand,
                           kHelpTable);
        return TRUE;
    case WM_CONTEXTMENU:
        if (o.helpCallback)
            o.helpCallback(reinterpret_cast<HWND>(wParam), kHelpCommand, kHelpTable);
        return TRUE;
    // Resizing the dialog can move Cancel and the type box, so the controls are lined up with them
    // again; FALSE lets the normal handling go on.
    case WM_SIZE: self->AlignControls(child); return FALSE;
    default: return FALSE;
    }
}

void CSaveImageAsDialog::InitControls(HWND child)
{
    // The hook's window is a child that holds the template's controls; OK, Cancel, the type box
    // and the name field belong to its parent, the file dialog itself.
    HWND dialog = GetParent(child);
    if (HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)))
        for (int id : {IDC_SAVE_OPTIONS, IDC_SAVE_PROFILE_NAME, IDC_SAVE_EMBED_PROFILE, IDC_SAVE_KEEP_EXIF,
                       IDC_SAVE_OPTION3425})
            SendDlgItemMessageW(child, id, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The Options button takes the OK button's size and lines up with Cancel.
    RECT ok{};
    GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
    RECT button{};
    GetWindowRect(GetDlgItem(child, IDC_SAVE_OPTIONS), &button);
    POINT at{button.left, button.top};
    ScreenToClient(child, &at);
    SetWindowPos(GetDlgItem(child, IDC_SAVE_OPTIONS), nullptr, at.x, at.y, ok.right - ok.left, ok.bottom - ok.top,
                 SWP_NOZORDER);
    AlignControls(child);
    SetDlgItemTextW(child, IDC_SAVE_PROFILE_NAME, options.profileName.c_str());
    CheckDlgButton(child, IDC_SAVE_EMBED_PROFILE, options.embedProfile ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(child, IDC_SAVE_OPTION3425, options.option3425 ? BST_CHECKED : BST_UNCHECKED);
    // Its choice is kept for the caller; the save does not act on it.
    ShowWindow(GetDlgItem(child, IDC_SAVE_OPTION3425), SW_HIDE);
    CheckDlgButton(child, IDC_SAVE_KEEP_EXIF, options.keepExif ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(child, IDC_SAVE_PROFILE_NAME), options.embedProfile);
    UpdateControls(child);
    // The whole path stays within the file system's name limit.
    WCHAR folder[MAX_PATH] = {};
    SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
    // A folder path of 40 characters leaves 216 for the name. The floor of 1 matters because
    // EM_LIMITTEXT takes 0 as a request for the control's largest limit.
    const int limit = std::max(1, kFileNameLimit - static_cast<int>(std::u16string(folder).size()));
    SendDlgItemMessageW(dialog, edt1, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

// What the chosen format offers: its settings dialog, the colour profile, EXIF.
void CSaveImageAsDialog::UpdateControls(HWND child)
{
    // Has to run again whenever the format changes. A null encoder hides the profile and EXIF
    // controls; the profile controls also need a profile name to show.
    IE_PlugIn* encoder = Encoder();
    const uint32_t flags = EncoderFormatFlags(encoder, options.formatId);
    EnableWindow(GetDlgItem(child, IDC_SAVE_OPTIONS), (flags & kFormatHasSettingsDialog) != 0);
    const bool profile =
        encoder && encoder->SupportsMetadataKind(options.formatId, MDKIND_ICC) && !options.profileName.empty();
    ShowWindow(GetDlgItem(child, IDC_SAVE_PROFILE_NAME), profile ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(child, IDC_SAVE_EMBED_PROFILE), profile ? SW_SHOW : SW_HIDE);
    const bool exif = encoder && encoder->SupportsMetadataKind(options.formatId, MDKIND_EXIF);
    ShowWindow(GetDlgItem(child, IDC_SAVE_KEEP_EXIF), exif ? SW_SHOW : SW_HIDE);
}

// The Options button's left edge under Cancel's, the profile's name under the type box.
void CSaveImageAsDialog::AlignControls(HWND child)
{
    HWND dialog = GetParent(child);
    auto leftIn = [child](HWND control) {
        RECT r{};
        GetWindowRect(control, &r);
        POINT p{r.left, r.top};
        ScreenToClient(child, &p);
        return p;
    };
    const POINT cancel = leftIn(GetDlgItem(dialog, IDCANCEL));
    // This local hides the member of the same name for the rest of the method.
    HWND options = GetDlgItem(child, IDC_SAVE_OPTIONS);
    SetWindowPos(options, nullptr, cancel.x, leftIn(options).y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    const POINT type = leftIn(GetDlgItem(dialog, cmb1));
    HWND name = GetDlgItem(child, IDC_SAVE_PROFILE_NAME);
    SetWindowPos(name, nullptr, type.x, leftIn(name).y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

void CSaveImageAsDialog::TypeChanged(HWND child, const OPENFILENAMEW& ofn)
{
    // The filter index picks an entry of the filter text built in ChooseFile, and its extension
    // names the format. An entry whose extension has no encoder leaves the format as it was.
    const std::u16string extension = FilterExtension(filter.data(), ofn.nFilterIndex);
    uint32_t id = 0;
    if (extension.empty() || !EncoderForExtension(extension, &id))
        return;
    options.formatId = id;
    // The held parameters belong to the format just left; ShowOptions or CheckMetadata loads those
    // of the new one.
    options.encoderParams.reset();
    HWND dialog = GetParent(child);
    WCHAR name[MAX_PATH] = {};
    // Asks the dialog for the name now chosen, which keeps its stem and gets the new format's
    // extension. An empty field stays empty.
    SendMessageW(dialog, CDM_GETSPEC, MAX_PATH, reinterpret_cast<LPARAM>(name));
    std::u16string spec = name;
    if (!spec.empty())
    {
        const std::u16string old = pathutil::ExtensionOf<char16_t>(spec);
        const std::u16string renamed =
            (old.empty() ? spec : spec.substr(0, spec.size() - old.size() - 1)) + u"." +
            DefaultExtension(EncoderFor(id, nullptr), id);
        SendMessageW(dialog, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(renamed.c_str()));
    }
    UpdateControls(child);
}

bool CSaveImageAsDialog::RefuseName(HWND child, const OPENFILENAMEW& ofn)
{
    if (!options.refuseSourceName || options.sourcePath.empty() || options.sourcePath != ofn.lpstrFile)
        return false;
    const std::u16string text = Text(options.resources, IDS_SAVE_SOURCE_NAME);
    const std::u16string caption = options.title.empty() ? Text(options.resources, IDS_SAVE_TITLE) : options.title;
    MessageBoxW(GetParent(child), text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
    return true;
}

void CSaveImageAsDialog::ShowOptions(HWND child)
{
    IE_PlugIn* encoder = Encoder();
    if (!encoder)
        return;
    // Loaded once and then kept, so reopening the settings for the same format works on the same
    // block.
    if (!options.encoderParams)
        options.encoderParams.reset(LoadEncoderParams(options.paramsKey.c_str(), options.paramsName.c_str(),
                                                      options.formatId, HKEY_CURRENT_USER));
    if (!options.encoderParams)
        return;
    encoder->ShowEncodeParamsDialog(options.formatId, child, options.encoderParams.get());
    uint32_t words[2] = {};
    // The block is opaque here apart from its first two words, which are copied out. It is stored
    // under HKEY_CURRENT_USER when the first word is at least 8, the size of both words, and the
    // lowest bit of the second is set.
    std::memcpy(words, options.encoderParams.get(), sizeof words);
    if (words[0] >= sizeof words && (words[1] & 1))
        SaveEncoderParams(options.paramsKey.c_str(), options.paramsName.c_str(), options.formatId,
                          options.encoderParams.get(), HKEY_CURRENT_USER);
}

int CSaveImageAsDialog::Message(UINT textId, UINT captionId, UINT type, const std::u16string& caption)
{
    const std::u16string text = Text(options.resources, textId);
    const std::u16string c = caption.empty() ? Text(options.resources, captionId) : caption;
    return MessageBoxW(options.owner, text.c_str(), c.c_str(), type);
}

// ---- step 2: what the format drops --------------------------------------------------

bool CSaveImageAsDialog::CheckMetadata()
{
    // Asks about audio first and then about the colour profile, when the image's or the caller's
    // list holds one and the encoder cannot store it. Cancelling the first question skips the
    // second. A missing encoder counts as supporting neither.
    MD_MetadataList* imageList = options.image ? options.image->GetMetadata(options.page, nullptr) : nullptr;
    auto holds = [&](const MD_GUID& kind) {
        return (imageList && HasMetadataKind(imageList, kind)) ||
               (options.metadata && HasMetadataKind(options.metadata, kind));
    };
    IE_PlugIn* encoder = Encoder();
    bool go = true;
    if (holds(MDKIND_AUDIO) && !(encoder && encoder->SupportsMetadataKind(options.formatId, MDKIND_AUDIO)))
        go = Message(IDS_SAVE_DROPS_AUDIO, IDS_SAVE_TITLE, MB_OKCANCEL | MB_ICONWARNING) == IDOK;
    if (go && holds(MDKIND_ICC) && !(encoder && encoder->SupportsMetadataKind(options.formatId, MDKIND_ICC)))
        go = Message(IDS_SAVE_DROPS_PROFILE, IDS_SAVE_TITLE, MB_OKCANCEL | MB_ICONWARNING) == IDOK;
    // Released before the early return, so that a cancelled save does not leak the reference from
    // GetMetadata.
    Release(imageList);
    if (!go)
        return false;
    const uint32_t flags = EncoderFormatFlags(encoder, options.formatId);
    // Both flags must be set before PreparePicture runs, since LoadPage picks its depth and mode
    // from takesRawInformation.
    multiPage = (flags & kFormatMultiPage) != 0;
    takesRawInformation = (flags & kFormatTakesRawInformation) != 0;
    // Already filled if the user opened the settings for this format. It may still be null
    // afterwards, and WritePage is then given null.
    if (!options.encoderParams)
        options.encoderParams.reset(LoadEncoderParams(options.paramsKey.c_str(), options.paramsName.c_str(),
                                                      options.formatId, HKEY_CURRENT_USER));
    return true;
}

// ---- step 3: the picture ------------------------------------------------------------

// Page `page` of the options' image at full size, its deepest pixels and its
// metadata list (a reference of the caller's).
bool CSaveImageAsDialog::LoadPage(int page, CDIBPtr& pixels, MD_MetadataList** metadata)
{
    // A separate Image on the same source, so that paging and loading here leave the page selected
    // in the caller's image alone.
    Image loader(options.image->GetSource(), false);
    if (loader.SetCurrentPage(page) < 0)
        return false;
    ImageLoadOptions load;
    load.keepDeep = true;
    // The || binds before the ?:, so either condition asks for 64 bits.
    load.bitsPerPixel = options.highBitDepth || takesRawInformation ? kDeepBitsPerPixel : kBitsPerPixel;
    load.mode = takesRawInformation ? kRawInformationLoadMode : options.loadMode;
    if (progress)
    {
        load.progress = CProgressWindow::ProgressCallback;
        load.progressContext = progress.get();
    }
    if (!loader.Load(load))
        return false;
    // The picture and the list are fetched before Unload, while the loader still has the page;
    // both outlive the loader through their own references.
    pixels = loader.GetBestPageDIB(page);
    if (metadata)
        *metadata = loader.GetMetadata(page, nullptr);
    loader.Unload(true);
    return !pixels.IsNull();
}

bool CSaveImageAsDialog::PreparePicture()
{
    const std::u16string fileName = NameOf(options.targetPath);
    if (options.showProgress)
    {
        progress = CProgressWindow::Create(options.resources, options.owner, 0, 0, FALSE, FALSE, FALSE);
        progress->SetTitle(win32::Format(Text(options.resources, IDS_SAVE_PROGRESS_TITLE).c_str(), fileName.c_str()).c_str());
    }
    const std::u16string sourceTitle = NameOf(options.sourcePath);
    if (options.image && !options.editedBitmap.IsNull())
    {
        // The edited bitmap goes through the develop processing, which this
        // build does not have: nothing is prepared and the write says so.
        if (progress)
            progress->SetText((Text(options.resources, IDS_SAVE_DEVELOPING) + sourceTitle).c_str());
    }
    else if (options.image)
    {
        if (progress)
            progress->SetText((Text(options.resources, IDS_SAVE_LOADING) + sourceTitle).c_str());
        // LoadPage can fail after it has handed out a list, when the page has no pixels, so the
        // list is released on that path too.
        MD_MetadataList* list = nullptr;
        if (!LoadPage(options.page, picture, &list))
        {
            Release(list);
            return false;
        }
        if (options.metadata && list)
        {
            // The page's items are merged into the caller's own list, which the save therefore
            // changes; pageMetadata then gets a separate list of the same items. Without a
            // caller's list the loaded one is taken over as it is.
            MergeMetadataLists(options.metadata, list);
            Release(list);
            pageMetadata = CopyList(options.metadata);
        }
        else if (list)
            pageMetadata = list;
        else if (options.metadata)
            pageMetadata = CopyList(options.metadata);
    }
    else
    {
        picture = options.bitmap;
        if (options.metadata)
            pageMetadata = CopyList(options.metadata);
        if (!options.sourcePath.empty())
            ownImage = std::make_unique<Image>(options.sourcePath.c_str(), nullptr);
    }
    if (options.crop && !picture.IsNull())
    {
        CDIBPtr cropped = IP_CropDIB(picture, *options.crop, nullptr, nullptr);
        if (!cropped.IsNull())
            picture = cropped;
    }
    return true;
}

// ---- step 4: the pages --------------------------------------------------------------

bool CSaveImageAsDialog::WritePicture()
{
    if (picture.IsNull())
    {
        Message(IDS_SAVE_NOTHING, IDS_SAVE_ERROR_CAPTION, MB_OK | MB_ICONERROR);
        return false;
    }
    // A multi-page format takes each page of the image; a bare bitmap counts as one page.
    const int pageCount = multiPage ? (options.image ? options.image->GetPageCount() : 1) : 1;
    if (pageCount <= 0)
        return false;
    const std::u16string fileName = NameOf(options.targetPath);
    if (progress)
    {
        progress->SetText(win32::Format(Text(options.resources, IDS_SAVE_WRITING).c_str(), fileName.c_str()).c_str());
        progress->SetPos(0, pageCount);
    }
    ImageWriteProgress callback = progress ? CProgressWindow::ProgressCallback : nullptr;
    void* callbackData = progress.get();
    CImageFileWriter writer;
    if (writer.Open(options.formatId, options.targetPath) != kImageWriteOk)
    {
        Message(IDS_SAVE_CANNOT_WRITE, IDS_SAVE_ERROR_CAPTION, MB_OK | MB_ICONERROR);
        return false;
    }
    // Page 0's list as the check boxes keep it.
    MD_MetadataList* kept = nullptr;
    // With both boxes off no metadata is written. Otherwise a copy is thinned out, so pageMetadata
    // itself stays complete: the profile box governs the ICC item and the EXIF box the six kinds
    // listed below.
    if (pageMetadata && (options.embedProfile || options.keepExif))
    {
        kept = CopyList(pageMetadata);
        // The cast holds because CopyList creates a CMetadataList behind the plain interface.
        auto* list = static_cast<CMetadataList*>(kept);
        if (!options.embedProfile)
            list->RemoveKind(MDKIND_ICC);
        if (!options.keepExif)
            for (const MD_GUID* kind : {&MDKIND_EXIF, &MDKIND_IPTC, &MDKIND_AUDIO, &MDKIND_COMMENT, &MDKIND_VOR,
                                        &MDKIND_XMP})
                list->RemoveKind(*kind);
    }
    bool ok = true;
    for (int i = 0; ok && i < pageCount; ++i)
    {
        // A single-page format takes the current page.
        CDIBPtr pixels = picture;
        // The current page uses the picture already prepared; other pages are loaded here one at a
        // time and let go after writing.
        if (multiPage && i != options.page && options.image && !LoadPage(i, pixels, nullptr))
            ok = false;
        if (!ok)
            break;
        IEP_ImageRecord record{};
        // The record borrows pointers into pixels and kept, so both must live until WritePage
        // returns.
        record.header = pixels->GetInfoHeader();
        record.bits = pixels->GetBits();
        record.pixelFormat = pixels->GetPixelFormat();
        if (i == 0 && kept)
        {
            record.flags = IEP_IMAGE_HAS_METADATA;
            record.metadata = kept;
        }
        ok = writer.WritePage(i, 1, &record, options.encoderParams.get(), callback, callbackData, 1) == kImageWriteOk;
        if (ok && progress)
            progress->SetPos(i + 1, pageCount);
    }
    Release(kept);
    if (!ok)
    {
        writer.Abandon();
        Message(IDS_SAVE_CANNOT_WRITE, IDS_SAVE_ERROR_CAPTION, MB_OK | MB_ICONERROR);
        return false;
    }

    // The keeper of earlier versions: told whether a file is replaced and
    // whether the source's original is to be kept.
    CClientFinalize* finaliser = options.sourcePath.empty() ? nullptr : options.finaliser;
    int second = 0, third = 0;
    // Under another name, second tells whether a file already stands at the target. Over the
    // source, second is overwriteSource, and third passes on keepSourceOriginal just when
    // overwriteSource is off: with overwriteSource 0 and keepSourceOriginal 1 the pair is 0 and 1.
    if (options.sourcePath != options.targetPath)
        second = GetFileAttributesW(options.targetPath) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
    else
    {
        second = options.overwriteSource;
        third = options.overwriteSource ? 0 : options.keepSourceOriginal;
    }
    if (writer.Close(callback, callbackData, false, finaliser, options.finaliserValue, second, third) != kImageWriteOk)
    {
        // After a cancel in the progress window the failure is expected, so no error box appears.
        if (!(progress && progress->cancelled_))
            Message(IDS_SAVE_CANNOT_WRITE, IDS_SAVE_ERROR_CAPTION, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}
} // namespace

CSaveImageOptions::~CSaveImageOptions() = default;

// Returns 1 when the file was written and 0 for a cancel, a refusal or a failure; the steps show
// their own messages, so the caller need not repeat them.
int RunSaveImageAsDialog(CSaveImageOptions& options)
{
    CSaveImageAsDialog dialog(options);
    if (!dialog.ChooseFile())
        return 0;
    HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // The && stops at the first step that fails, and the cursor is put back whichever step that
    // was.
    const bool saved = dialog.CheckMetadata() && dialog.PreparePicture() && dialog.WritePicture();
    SetCursor(old);
    return saved ? 1 : 0;
}
