// The quick changes of the picture on show (a turn, the one-step filters),
// their undo and redo, saving the changed picture, the question before a
// changed picture is left, and the automatic turn of a file by its EXIF
// orientation.
#include "Products/Lumio/edit/engine/EditMgr.h"
#include "Products/Lumio/edit/engine/FilterBase.h"
#include "Products/Lumio/edit/ui/ViewTabManager.h"
#include "Products/Lumio/edit/view/SelectionMask.h"
#include "Products/Lumio/viewer/ViewerFrame.h"
#include "FrameSupport.h"

#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/LibraryTexts.h"
#include "Common/foundation/MessageBoxes.h"
#include "Common/imaging/Colorize.h"
#include "Common/imaging/EdgeEffects.h"
#include "Common/imaging/FilterParams.h"
#include "Common/metadata/ExifListEdits.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ImageView.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Negative.h"
#include "Common/imaging/Rotate.h"
#include "Common/imaging/SaveImageDialog.h"
#include "Common/items/ArchiveFolder.h"
#include "Common/items/BrowseParams.h"
#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/MetadataUtility.h"
#include "Common/items/OriginalsController.h"
#include "Common/metadata/ExifMetadata.h"
#include "Common/plugins/MetadataList.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/FileOperationOptions.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/browser/Rotate.h"
#include "Products/Lumio/viewer/SaveChangesDialog.h"
#include "Common/ui/NoShowMessageBox.h"
#include "Products/Lumio/app/GenericOptions.h"

#include <algorithm>
#include <cstring>
#include <memory>

using viewer::frame::kDevelopFeature;
using viewer::frame::PathOf;

namespace
{

// Features the changes depend on.
constexpr int kDeepFeature = 79;    // 16 bits a sample kept through saving
// Texts: the product's name (captions), "A turn to the right/left", the
// question before a deep picture is saved with 8 bits a sample and its
// caption, the warning caption.
constexpr UINT kTextViewerName = 1034;
constexpr UINT kTextRotateRight = 729, kTextRotateLeft = 730;
constexpr UINT kTextDeepPicture = 40, kCaptionDeepPicture = 41;
constexpr UINT kCaptionWarning = 2;
// A file that cannot be written over; the turn's texts (read-only, failed,
// the question and its check box).
constexpr UINT kTextReadOnlyFile = 141;
constexpr UINT kTextCannotRotateReadOnly = 597, kTextRotateFailed = 1528, kTextAutoRotate = 11005,
               kTextDoNotAskAgain = 165;
// Metres in an inch, as the resolution is stored (single precision).
constexpr float kInchesPerMetre = 39.37f;
constexpr uint16_t kResolutionUnitInch = 2;
constexpr uint16_t kOrientationUpright = 1;
// The system's question icon (IDI_QUESTION).
constexpr UINT kQuestionIcon = 32514;
// The image type of a JPEG ("JPG").
constexpr int kJpegType = 0x47504A;

// The one-step filters: command, description, what it does to a picture.
struct OneStep
{
    UINT command;
    UINT text;
    CDIBPtr (*run)(const CDIBPtr&);
    bool inEditMode; // it runs in edit mode too
};
template <class Filter, class Params> CDIBPtr RunDefault(const CDIBPtr& source)
{
    Filter filter;
    Params params;
    return filter.Run(source, params);
}
CDIBPtr RunSepia(const CDIBPtr& source)
{
    // Colorize with its two tint values 8 and 24.
    CColorize filter;
    CColorizeParams params;
    params.hue = 8;
    params.saturation = 24;
    return filter.Run(source, params);
}
// A one-step effect as a group of the edit engine: applied at once through
// the selection, with no live preview.
class COneStepGroup : public IFilterBase
{
public:
    COneStepGroup(CDIBPtr (*run)(const CDIBPtr&), std::u16string description)
        : run(run), description(std::move(description))
    {
    }
    int GetFilterInfo(FilterInfo* info, IFilterCB* filterHost) override
    {
        host = filterHost;
        info->infoFlags = 6 | kInfoStatusProgress;
        info->renderFlags = kRenderNoPreview;
        return 1;
    }
    BOOL RenderFilteredImage(const CDIBPtr& input, CDIBPtr* output, const RECT&, int, int, IP_ProgressCallback, void*,
                             const RenderOptions&) override
    {
        *output = run(input);
        return output->IsNull() ? FALSE : TRUE;
    }
    int GetParameters(FilterRecord* record, int) override
    {
        record->name = description;
        return 1;
    }

private:
    CDIBPtr (*run)(const CDIBPtr&);
    std::u16string description;
};

const OneStep kOneSteps[] = {
    {CViewerFrame::kNegative, 770, &RunDefault<CNegative, CNegativeParams>, false},
    {CViewerFrame::kSepia, 769, &RunSepia, true},
    {CViewerFrame::kEdgeDetect, 768, &RunDefault<CEdgeDetect, CEdgeDetectParams>, true},
    {CViewerFrame::kSobel, 86, &RunDefault<CSobel, CSobelParams>, true},
    {CViewerFrame::kCrosshatch, 771, &RunDefault<CCrosshatch, CCrosshatchParams>, true},
    {CViewerFrame::kPencil, 772, &RunDefault<CPencil, CPencilParams>, true},
    {CViewerFrame::kCrayon, 87, &RunDefault<CCrayonDrawing, CCrayonDrawingParams>, true},
};

void SetRational(ExifMetadata& exif, uint16_t tag, uint32_t numerator)
{
    ExifMetadataItem* item = exif.Find(tag);
    if (!item)
    {
        item = new ExifMetadataItem(tag, ExifRational);
        exif.Add(item);
        exif.Sort();
    }
    item->SetRational(numerator, 1);
}

constexpr uint16_t kTagXResolution = 282, kTagYResolution = 283;

// A member's name in the folder that holds its archive:
// "/photos/trip.zip/day 1/a.jpg" gives "/photos/a.jpg". A path no archive
// holds is given back as it is.
std::u16string OutsideArchive(const std::u16string& path)
{
    const std::u16string archive = CArchiveFolder::ArchiveFileOf(path.c_str());
    if (archive.empty())
        return path;
    return archive.substr(0, archive.find_last_of(u'/') + 1) + path.substr(path.find_last_of(u'/') + 1);
}
} // namespace

const UINT* CViewerFrame::OneStepCommands(int* count)
{
    static const UINT commands[] = {kNegative, kSepia, kEdgeDetect, kSobel, kCrosshatch, kPencil, kCrayon};
    *count = int(std::size(commands));
    return commands;
}

CDIBPtr CViewerFrame::GetEditSource(bool keepAlpha)
{
    if (CDIBPtr top = editHistory.GetCurrent(); !top.IsNull())
        return keepAlpha || top->GetPixelFormat() != PF_RGBA32 ? top : IP_FlattenOverColour(top, RGB(0, 0, 0));
    Image* shown = cache.GetCurrent();
    const std::u16string path = PathOf(GetCurrentEntry());
    if (!shown || path.empty())
        return CDIBPtr();
    int page = 0;
    bool deep = false;
    {
        ImageView::ImageLock lock(picture);
        page = std::max(0, shown->GetCurrentPage());
        deep = shown->IsHighBitDepth(page);
    }
    // The page at its full size, decoded anew from the file (the one on show
    // may be reduced to the window), 16 bits a sample where it has them.
    const std::unique_ptr<Image> full(viewer::frame::OpenEntryFile(GetCurrentEntry(), nullptr));
    if (!full || !full->ReadInfo())
        return CDIBPtr();
    full->SetCurrentPage(page);
    ImageLoadOptions options;
    options.bitsPerPixel = deep ? 64 : keepAlpha ? 32 : 24;
    options.keepDeep = deep;
    options.alphaMatte = RGB(0, 0, 0);
    if (!full->Load(options))
        return CDIBPtr();
    return full->GetBestPageDIB(page);
}

void CViewerFrame::ShowChangedPicture(const CDIBPtr& dib)
{
    if (!picture || dib.IsNull())
        return;
    auto wrapper = std::make_unique<Image>();
    wrapper->AttachDIB(dib);
    picture->StopRenderThread();
    picture->SetAnimate(false);
    picture->SetImage(wrapper.get(), ImageView::kKeepOldLoaded, 0);
    // The wrapper shown before goes once the view let it go.
    changedImage = std::move(wrapper);
    if (viewer::IsFitMode(zoomMode) && !userZoomed)
        ApplyZoomMode();
    else
        SetZoom(GetZoom());
    if (HWND window = picture->GetWindow())
        InvalidateRect(window, nullptr, FALSE);
    UpdateStatusText();
}

void CViewerFrame::DropChangedPicture()
{
    if (!changedImage)
        return;
    if (picture && picture->GetImage() == changedImage.get())
        picture->SetImage(static_cast<Image*>(nullptr), ImageView::kKeepOldLoaded | ImageView::kNoRedraw, 0);
    changedImage.reset();
}

void CViewerFrame::PushModified(CDIBPtr changed, const WCHAR* description)
{
    if (changed.IsNull())
        return;
    editHistory.Push(changed, description);
    ShowChangedPicture(changed);
    pictureModified = true;
}

bool CViewerFrame::RunOneStep(UINT command)
{
    const OneStep* step = nullptr;
    for (const OneStep& s : kOneSteps)
        if (s.command == command)
            step = &s;
    if (!step || (!step->inEditMode && viewer.GetEditState() != Viewer::NotEditing))
        return false;
    if (viewer.GetEditState() == Viewer::Editing && tabBar && tabBar->m_hWnd)
    {
        // In edit mode the effect goes through the engine: into the
        // selection drawn on the pane's main view, or on the whole picture.
        CEditMgr& edit = GetEditEngine();
        const CSelectionMask* selection = tabBar->GetMainView()->GetSelection();
        edit.SetSourceImage({.mask = selection && !selection->IsEmpty() ? selection->GetMask() : CDIBPtr(),
                             .flags = kSourceMaskOnly});
        return edit.ApplyOneStep(std::make_unique<COneStepGroup>(step->run, LoadAppString(step->text).GetString()));
    }
    const CDIBPtr source = GetEditSource();
    if (source.IsNull())
        return false;
    const CDIBPtr result = step->run(source);
    if (result.IsNull())
        return false;
    PushModified(result, LoadAppString(step->text).GetString());
    return true;
}

void CViewerFrame::ShowEditSourceInPane()
{
    if (!editMode || developMode || !tabBar || !tabBar->m_hWnd)
        return;
    CEditMgr& edit = GetEditEngine();
    edit.SetSource(GetEditSource(/*keepAlpha=*/true), edit.GetSelectionMask());
}

bool CViewerFrame::RotateCurrent(int angle)
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (entry.IsNull() || viewer.GetEditState() != Viewer::NotEditing)
        return false;
    HWND owner = viewer.GetSafeHwnd();
    const bool developing = IsFeatureAvailable(kDevelopFeature) != 0;
    Image* shown = cache.GetCurrent();
    int pages = 1, type = 0;
    if (shown)
    {
        ImageView::ImageLock lock(picture);
        pages = shown->GetPageCount();
        type = shown->GetImageType();
    }
    if (developing && entry->IsRaw() && IsItemDevelopable(entry))
    {
        // A camera raw turns in its develop settings, its crop with it.
        StopSlideShow();
        return RecordDevelopRotation(angle);
    }
    if (developing && !entry->IsRaw() && !viewer::frame::IsArchiveMember(entry) && (type == kJpegType || pages > 1))
    {
        // With developing offered the file itself turns (its original kept);
        // an archive's member has no file of its own and turns in memory.
        StopSlideShow();
        StopLoader();
        background.Stop();
        if (picture)
            picture->StopRenderThread();
        const int turned = CRotate::RotateFile(entry, unsigned(angle), /*freeAngleOption=*/0, /*allowLossless=*/TRUE,
                                               nullptr, nullptr, /*keepHighBitDepth=*/TRUE, /*saveOriginal=*/TRUE);
        if (!turned)
        {
            ResourceMessageBox(AfxGetResourceHandle(), owner, kTextRotateFailed, kTextViewerName, MB_OK | MB_ICONERROR);
            ReloadImage(/*refit=*/false, /*keepZoom=*/true);
            return false;
        }
        CDirRefTable changed;
        changed.Add(entry);
        if (CLumioApp* app = GetLumioApp())
            app->BroadcastEntriesChanged(changed);
        ReloadImage(/*refit=*/true, /*keepZoom=*/false);
        return true;
    }
    // In memory; the save dialog comes at once, and what is not saved is dropped.
    const CDIBPtr source = GetEditSource(/*keepAlpha=*/true);
    if (source.IsNull())
        return false;
    const CDIBPtr result = IP_RotateDIB(source, angle, nullptr, nullptr);
    if (result.IsNull())
        return false;
    PushModified(result, LoadAppString(angle == 90 ? kTextRotateRight : kTextRotateLeft).GetString());
    if (!SavePicture(/*silent=*/false))
    {
        DiscardChanges();
        ReloadImage(/*refit=*/true, /*keepZoom=*/true);
        return false;
    }
    return true;
}

void CViewerFrame::Undo(bool all)
{
    if (editHistory.GetCount() == 0)
        return;
    const CDIBPtr before = all ? CDIBPtr() : editHistory.Undo();
    if (all)
        editHistory.RewindToFirst();
    if (before.IsNull())
    {
        // Back to the file: its picture as it is decoded. In edit mode the
        // first step undone stays there to redo (a reload would forget it);
        // undoing all drops the steps.
        if (editMode && !all)
        {
            pictureModified = false;
            ShowEditSourceInPane();
            return;
        }
        editHistory.Reset();
        pictureModified = false;
        ReloadImage(/*refit=*/true, /*keepZoom=*/true);
        ShowEditSourceInPane();
        return;
    }
    ShowChangedPicture(before);
    ShowEditSourceInPane();
}

void CViewerFrame::Redo()
{
    if (!editHistory.CanRedo())
        return;
    const CDIBPtr after = editHistory.Redo();
    ShowChangedPicture(after);
    pictureModified = true;
    ShowEditSourceInPane();
}

int CViewerFrame::SavePicture(bool silent, const std::u16string& settings, CDIBPtr developed)
{
    if (saving)
        return 0;
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (entry.IsNull())
        return 0;
    StopSlideShow();
    StopLoader();
    background.Stop();
    HWND owner = viewer.GetSafeHwnd();
    const std::u16string path = PathOf(entry);
    // A member of an archive has no file of its own to write over: the
    // dialog always asks, offering its name in the archive's folder.
    const bool member = viewer::frame::IsArchiveMember(entry);
    silent = silent && !member;
    // The file's own picture: what is written when nothing changed, and its metadata.
    std::unique_ptr<Image> opened(viewer::frame::OpenEntryFile(entry, nullptr));
    if (!opened || !opened->ReadInfo())
        return 0;
    // Develop mode writes the developed picture it hands over.
    const bool writeDeveloped = developMode && !developed.IsNull();
    const bool changed = !writeDeveloped && (pictureModified || editHistory.GetCount() > 0);
    const int page = std::max(0, cache.GetCurrent() ? cache.GetCurrent()->GetCurrentPage() : 0);
    opened->SetCurrentPage(page);
    if (!settings.empty())
        opened->SetDevelopSettings(settings.c_str());
    else if (const CWideString own = entry->GetDevelopSettings(); own.GetText() && *own.GetText())
        opened->SetDevelopSettings(own.GetText());
    if (opened->IsHighBitDepth(page) && !IsFeatureAvailable(kDeepFeature) &&
        viewer.GetEditState() == Viewer::NotEditing &&
        ResourceMessageBox(AfxGetResourceHandle(), owner, kTextDeepPicture, kCaptionDeepPicture,
                           MB_OKCANCEL | MB_ICONWARNING) == IDCANCEL)
        return 0;
    RECT selection = picture ? picture->GetSelectionRect(1) : RECT{};
    const bool selected = selection.right > selection.left && selection.bottom > selection.top;

    CSaveImageOptions request;
    request.resources = LibraryTexts("Foundation");
    request.owner = owner;
    request.dialogOwner = owner;
    request.paramsKey = u"Software\\Vor Systems\\Lumio\\120";
    request.paramsName = u"SaveOptions";
    request.page = page;
    request.sourcePath = path;
    request.highBitDepth = IsFeatureAvailable(kDeepFeature) ? TRUE : FALSE;
    // The keep choices.
    bool keepCatalog = true, keepMetadata = true, embedProfile = true;
    COptions* options = viewer.GetOptions();
    if (!silent && options)
    {
        auto o = options->GetFileOperationOptions().Lock();
        keepCatalog = o->saveAsPreserveDBInfo != 0;
        keepMetadata = o->saveAsPreserveMetadata != 0;
        embedProfile = o->sasEmbedColorProfile != 0;
    }
    request.keepExif = keepMetadata ? TRUE : FALSE;
    request.embedProfile = embedProfile ? TRUE : FALSE;
    request.quiet = silent ? TRUE : FALSE;

    // The metadata written: the file's, its orientation upright where the
    // pixels are (the decoder turned them, or a camera raw is developed
    // upright), the changed picture's resolution.
    MD_MetadataList* pageList = opened->GetMetadata(page, nullptr);
    std::unique_ptr<ExifMetadata> exif = opened->CopyExifMetadata(page);
    MD_MetadataList* written = nullptr;
    CDIBPtr changedPixels;
    std::u16string developProfile;
    if (writeDeveloped)
    {
        // Written in the file's own format where it can be; its output
        // profile, when the settings name one, embedded.
        request.bitmap = developed;
        request.formatId = uint32_t(opened->GetImageType());
        if (GetDevelopOutputProfile(developProfile))
            request.embedProfile = TRUE;
    }
    else if (changed)
    {
        changedPixels = editHistory.GetCurrent();
        if (changedPixels.IsNull())
        {
            if (pageList)
                pageList->vtbl->Release(pageList);
            return 0;
        }
        request.bitmap = changedPixels;
        // Written in the shown picture's own format (an edited PNG stays a
        // PNG, its transparency with it) unless the user picks another.
        request.formatId = uint32_t(opened->GetImageType());
        const BITMAPINFOHEADER* header = changedPixels->GetInfoHeader();
        if (exif && header->biXPelsPerMeter > 0)
        {
            const auto dpi = [](LONG perMetre) { return uint32_t(float(perMetre) / kInchesPerMetre + 0.5f); };
            const uint32_t x = dpi(header->biXPelsPerMeter),
                           y = dpi(header->biYPelsPerMeter > 0 ? header->biYPelsPerMeter : header->biXPelsPerMeter);
            if (x && y)
            {
                SetExifShort(*exif, ExifTagResolutionUnit, kResolutionUnitInch);
                SetRational(*exif, kTagXResolution, x);
                SetRational(*exif, kTagYResolution, y);
            }
        }
    }
    else
    {
        request.image = opened.get();
        if (selected)
            request.crop = &selection;
    }
    if (exif && keepMetadata && (entry->IsRaw() || CScanParam().exifRotate))
        SetExifShort(*exif, ExifTagOrientation, kOrientationUpright);
    if (exif)
        written = MetadataListWithExif(pageList, *exif);
    if (written)
        request.metadata = written;
    else if (pageList)
    {
        pageList->vtbl->AddRef(pageList);
        request.metadata = pageList;
    }
    const std::u16string target = (member ? OutsideArchive(path) : path).substr(0, MAX_PATH - 1);
    std::copy(target.begin(), target.end(), request.targetPath);
    request.targetPath[target.size()] = 0;
    // Written over its own file, the file as it was is kept as its
    // original (once; an original kept before stays).
    request.overwriteSource = FALSE;
    request.keepSourceOriginal = TRUE;
    if (data)
        request.finaliser = data->GetOriginalsController();

    saving = true;
    const int saved = RunSaveImageAsDialog(request);
    saving = false;
    if (request.metadata)
        request.metadata->vtbl->Release(request.metadata);
    if (pageList)
        pageList->vtbl->Release(pageList);
    opened.reset();
    if (!saved)
        return 0; // the change stays on show

    const std::u16string chosen = request.targetPath;
    if (options)
    {
        auto o = options->GetFileOperationOptions().Lock();
        const size_t slash = chosen.find_last_of(u'/');
        if (slash != std::u16string::npos)
            o->openFolder = CString(chosen.substr(0, slash == 0 ? 1 : slash).c_str());
        if (!silent)
        {
            // The dialog's boxes as they were left.
            o->saveAsPreserveMetadata = request.keepExif ? 1 : 0;
            o->sasEmbedColorProfile = request.embedProfile ? 1 : 0;
        }
    }
    CDirRefTable one;
    one.Add(entry);
    // Names differ by their letters' case too: "IMG.JPG" beside "img.jpg" is a new file.
    if (chosen != path)
    {
        if (DirEntryRefCountPtr made = data ? data->GetDirEntry(chosen.c_str()) : DirEntryRefCountPtr(); !made.IsNull())
        {
            if (keepCatalog)
                CMetadataUtility::CopyCatalogInfo(entry, made);
            entries.Add(made);
            if (pane)
            {
                pane->ClearEntries();
                pane->SetEntries(entries, StripMode());
            }
            DirEntryRefCountPtr folder;
            made->GetParent(folder, FALSE);
            CDirRefTable added;
            added.Add(made);
            if (CLumioApp* app = GetLumioApp())
                app->BroadcastEntriesAdded(folder, added, /*flag=*/0);
        }
    }
    else
    {
        if (!keepCatalog)
            CMetadataUtility::ClearCatalogInfo(entry);
        entry->RefreshAssetState(TRUE, TRUE);
        if (CLumioApp* app = GetLumioApp())
            app->BroadcastEntriesChanged(one);
    }
    savedOnce = true;
    if (writeDeveloped)
        return 1; // develop mode goes on with the picture it develops
    DiscardChanges();
    // The file on show as it is now.
    ReloadImage(/*refit=*/true, /*keepZoom=*/true);
    return 1;
}

bool CViewerFrame::AskSaveChanges(bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    CSaveChangesDlg dialog(CWnd::FromHandle(viewer.GetSafeHwnd()), /*textChoice=*/TRUE,
                           viewer.GetEditState() != Viewer::NotEditing);
    modalDialogUp = true;
    const INT_PTR answer = dialog.DoModal();
    modalDialogUp = false;
    switch (answer)
    {
    case CSaveChangesDlg::kDoNotSave: DiscardChanges(); return true;
    case CSaveChangesDlg::kSave: {
        const DWORD attributes = GetFileAttributesW(PathOf(entry).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        {
            ResourceMessageBox(AfxGetResourceHandle(), viewer.GetSafeHwnd(), kTextReadOnlyFile, kCaptionWarning,
                               MB_OK | MB_ICONINFORMATION);
            return false;
        }
        return SavePicture(/*silent=*/true) != 0;
    }
    case CSaveChangesDlg::kSaveAs: return SavePicture(/*silent=*/false) != 0;
    case IDCANCEL:
        if (cancelled)
            *cancelled = true;
        return false;
    default: return false;
    }
}

bool CViewerFrame::CanLeaveCurrentItem(bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    if (editHistory.GetCount() == 0)
        return true;
    return AskSaveChanges(cancelled);
}

bool CViewerFrame::AutoRotate(bool ask)
{
    const DirEntryRefCountPtr entry = GetCurrentEntry();
    if (entry.IsNull())
        return false;
    HWND owner = viewer.GetSafeHwnd();
    const int orientation = GetShownOrientation();
    if (entry->IsReadOnly(0))
    {
        ResourceMessageBox(AfxGetResourceHandle(), owner, kTextCannotRotateReadOnly, kTextViewerName,
                           MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const JpegTransform transform = AutoRotateTransform(orientation, CScanParam().exifRotate != 0);
    if (transform == JpegTransform::None)
        return false;
    COptions* options = viewer.GetOptions();
    if (ask && (!options || options->GetGenericOptions().Lock()->autoRotateViewerWarning))
    {
        COkCancelNoShowMessageBox box(kTextAutoRotate, kTextDoNotAskAgain, kTextViewerName, kQuestionIcon, {},
                                      CWnd::FromHandle(owner));
        modalDialogUp = true;
        const INT_PTR answer = box.DoModal();
        modalDialogUp = false;
        if (answer != IDOK)
            return false;
        if (box.GetChecked() && options)
            options->GetGenericOptions().Lock()->autoRotateViewerWarning = 0;
    }
    StopSlideShow();
    StopLoader();
    background.Stop();
    if (picture)
        picture->StopRenderThread();
    // The decoder shows the picture upright already when "ExifRotate" is on.
    const int done = CRotate::TransformFile(entry, transform, /*decodedUpright=*/CScanParam().exifRotate ? TRUE : FALSE,
                                            /*saveOriginal=*/FALSE);
    if (!done)
    {
        ResourceMessageBox(AfxGetResourceHandle(), owner, kTextRotateFailed, kTextViewerName, MB_OK | MB_ICONERROR);
        ReloadImage(/*refit=*/false, /*keepZoom=*/true);
        return false;
    }
    CDirRefTable changed;
    changed.Add(entry);
    if (CLumioApp* app = GetLumioApp())
        app->BroadcastEntriesChanged(changed);
    ReloadImage(/*refit=*/true, /*keepZoom=*/false);
    return true;
}

JpegTransform CViewerFrame::AutoRotateTransform(int orientation, bool exifRotate)
{
    // With the decoder turning pictures upright, every turned or mirrored
    // file but the transposed one (5) is written upright. Without it only
    // the true turns (3, 6, 8) are: a mirror (2, 4, 5, 7) cannot be mended
    // by a turn, and the file stays as it is.
    switch (orientation)
    {
    case 3:
    case 6:
    case 8: return JpegTransformOfOrientation(orientation);
    case 2:
    case 4:
    case 7: return exifRotate ? JpegTransformOfOrientation(orientation) : JpegTransform::None;
    default: return JpegTransform::None;
    }
}

int CViewerFrame::GetShownOrientation()
{
    Image* shown = cache.GetCurrent();
    if (!shown)
        return 0;
    ImageView::ImageLock lock(picture);
    ExifMetadata* exif = shown->GetExifMetadata(std::max(0, shown->GetCurrentPage()));
    ExifMetadataItem* item = exif ? exif->Find(ExifTagOrientation) : nullptr;
    int value = 0;
    return item && item->GetInteger(&value) ? value : 0;
}
