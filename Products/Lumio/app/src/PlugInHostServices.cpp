/*
 * Answers plug-in calls about pictures, entries' fields, encoders and the selection through two
 * tables of function pointers, one for commands and one for panes. The command functions find
 * their browser window in gContext, which an InvocationScope sets for the length of a call, while
 * the pane functions that need a window take it as their host argument. Both families share the
 * same workers, with a Codes value choosing the result numbers and a few differences in behaviour.
 * Text crosses as UTF-8, and pictures, field values and path lists go out in malloc blocks made by
 * HandOver.
 */
#include "Products/Lumio/app/PlugInHostServices.h"

#include "Common/foundation/Bitmaps.h"
#include "Common/foundation/TextConvert.h"
#include "Common/imaging/DIB.h"
#include "Common/imaging/Gamma.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/ReduceColours.h"
#include "Common/imaging/Resample.h"
#include "Common/items/DataCache.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Common/imaging/ImageLoader.h"
#include "Common/items/DataManager.h"
#include "Common/items/Asset.h"
#include "Common/items/DirEntry.h"
#include "Common/metadata/MetadataHandler.h"
#include "Common/items/ImageProxyUtil.h"
#include "Common/items/OriginalsController.h"
#include "Common/metadata/MetadataValue.h"
#include "Common/plugins/PlugInManager.h"
#include "Platform/win32/GlobalMemory.h"
#include "Products/Lumio/app/Browser.h"
#include "Products/Lumio/app/DisplayOptions.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/app/Options.h"
#include "Products/Lumio/app/ThumbnailOptions.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <cstring>
#include <cwctype>
#include <memory>
#include <string>

namespace pluginhost
{
namespace
{
// The window the command services act on, null until an InvocationScope sets it. The services that
// use it either test for null or pass the null on.
IBrowser* gContext = nullptr;

// The command table's result codes.
enum : int32_t
{
    kOk = 0,
    kNoEntry = -1,
    kBadArgument = -3,
    kMissingEntry = -4,
    kNotOpened = -7,
    kNoPage = -8,
    kNoPicture = -9,
    kLoadFailed = -10,
    // Shares -10 with kLoadFailed, so the number alone does not tell the two apart; the service
    // that returned it does.
    kNoEncoder = -10,
    kNoBlock = -12,
    kNoValue = -13,
    kNoHandler = -14,
};

// The field ReadField takes keywords from, SetKeywords writes them to and new lookup words are
// added under, so these uses must change together.
constexpr int kKeywordsField = 22;
// A selected file's path is cut to this many bytes.
constexpr size_t kPaneNameBytes = 260;

// Lets unique_ptr give an Image back through Release instead of delete, so the early returns below
// need no clean-up of their own.
struct ImageDeleter
{
    void operator()(Image* image) const { image->Release(); }
};
using ImageHolder = std::unique_ptr<Image, ImageDeleter>;

// Gives null only for a null path, since the outcome of the constructor is not looked at here. A
// file that cannot be read shows up later, as a zero width, a missing page or a failed Load.
ImageHolder OpenImage(const char* path)
{
    if (!path)
        return nullptr;
    const std::u16string wide = FromPlugInText(path);
    return ImageHolder(new Image(wide.c_str(), nullptr));
}

void FillPage(Image& image, int page, HostPageInfo& info)
{
    info = {};
    info.width = image.GetOriginalWidth(page);
    info.height = image.GetOriginalHeight(page);
    info.bitsPerPixel = image.GetBitDepth(page);
    // A page without a record reports 0 bits per sample; size and depth come from the image's own
    // getters and do not depend on it.
    const IImage::Page* p = image.GetPage(page);
    info.bitsPerSample = p ? static_cast<int32_t>(p->info.bitsPerSample) : 0;
}

// The two tables answer the same failures with codes of their own.
struct Codes
{
    // True for the pane table. DecodeInto and ReadField test it where the tables differ in more
    // than their numbers.
    bool pane;
    int32_t notOpened, noPage, loadFailed, noPicture, noEntry, noValue;
};
// The values are positional and of one type, so reordering the fields of Codes would swap result
// codes without a compile error.
constexpr Codes kCommandCodes{false, kNotOpened, kNoPage, kLoadFailed, kNoPicture, kNoEntry, kNoValue};
// One number can mean different things in the two tables: -10 is a failed load for commands but an
// unopened file here, and -13 is a missing value there but a failed load here.
constexpr Codes kPaneCodes{true, -10, -11, -13, -12, -1, -14};

int32_t ImageInfoFor(const char* path, HostImageInfo* info, const Codes& codes)
{
    if (!info)
        return kBadArgument;
    ImageHolder image = OpenImage(path);
    // A null path and a width of 0 get the same code, and *info is left untouched in both cases.
    if (!image || image->GetWidth(-1) == 0)
        return codes.notOpened;
    // Size and depth are those of page 0, even if later pages differ; pageCount tells the plug-in
    // which page numbers it can ask PageInfoFor about.
    HostPageInfo first;
    FillPage(*image, 0, first);
    *info = {};
    info->width = first.width;
    info->height = first.height;
    info->imageType = image->GetImageType();
    info->bitsPerPixel = first.bitsPerPixel;
    info->bitsPerSample = first.bitsPerSample;
    info->pageCount = image->GetPageCount();
    return kOk;
}

int32_t PageInfoFor(const char* path, int32_t page, HostPageInfo* info, const Codes& codes)
{
    if (!info)
        return kBadArgument;
    ImageHolder image = OpenImage(path);
    // Page numbers start at 0: with three pages, 0 to 2 pass and 3 gives noPage. The test for
    // negative numbers comes first, so they do not reach SetCurrentPage.
    if (!image || page < 0 || image->SetCurrentPage(page) < 0 || page >= image->GetPageCount())
        return codes.noPage;
    FillPage(*image, page, *info);
    return kOk;
}

// The wrappers bind the code set, because a table slot is a plain function pointer whose signature
// has no room for it.
int32_t FileImageInfo(const char* path, HostImageInfo* info) { return ImageInfoFor(path, info, kCommandCodes); }
int32_t FilePageInfo(const char* path, int32_t page, HostPageInfo* info)
{
    return PageInfoFor(path, page, info, kCommandCodes);
}
int32_t PaneImageInfo(const char* path, HostImageInfo* info) { return ImageInfoFor(path, info, kPaneCodes); }
int32_t PanePageInfo(const char* path, int32_t page, HostPageInfo* info)
{
    return PageInfoFor(path, page, info, kPaneCodes);
}

// The picture's packed DIB in a block of the plug-in's.
void* PackedCopy(const CDIBPtr& picture)
{
    if (picture.IsNull())
        return nullptr;
    // The global block is an intermediate: its bytes are copied to a malloc block and it is freed
    // here, so the plug-in gets the same kind of memory as from the field services.
    HGLOBAL global = picture->CreateGlobalCopy();
    if (!global)
        return nullptr;
    void* out = nullptr;
    if (const void* bytes = GlobalLock(global))
    {
        // GlobalSize can be more than was allocated for, so the block may be longer than the DIB.
        // If HandOver fails, out stays null and the global block is still unlocked and freed.
        out = HandOver(bytes, GlobalSize(global));
        GlobalUnlock(global);
    }
    GlobalFree(global);
    return out;
}

// The display options' gamma while their "UseGamma" is on (the command
// table's window; the pane table never asks).
bool UsesDisplayGamma(double& gamma, IBrowser* browser = gContext)
{
    // The default argument is evaluated at each call, so it picks up the window current at that
    // moment. On a false return gamma is not touched, which is why callers set it to 1.0 first.
    COptions* options = browser ? browser->GetOptions() : nullptr;
    if (!options)
        return false;
    auto display = options->GetDisplayOptions();
    // Held while both values are read, so that the switch and the gamma belong to the same state
    // of the options.
    auto guard = display.Lock();
    if (!guard->useGamma)
        return false;
    gamma = guard->gammaVal;
    return true;
}

// Decodes the request's page of `image` into request->picture.
int32_t DecodeInto(Image& image, HostPictureRequest* request, bool boxAlways, const Codes& codes)
{
    // No page number goes into the load options below, so the page to decode has to be made
    // current here.
    if (request->page < 0 || image.SetCurrentPage(request->page) < 0 || request->page >= image.GetPageCount())
        return codes.noPage;
    ImageLoadOptions options;
    options.bitsPerPixel = 24;
    options.ditherMode = 1;
    options.gamma = 1.0;
    // The cast keeps the compiler from comparing the two callback types, so their signatures have
    // to be kept alike by hand.
    options.progress = reinterpret_cast<ImageProgressProc>(request->progress);
    options.progressContext = request->progressData;
    if (boxAlways || (request->flags & HOST_PICTURE_FIT))
    {
        options.maxWidth = request->boxWidth;
        options.maxHeight = request->boxHeight;
    }
    if (request->flags & HOST_PICTURE_FOR_SCREEN)
    {
        double gamma = 1.0;
        // A pane's decode stays at gamma 1.0, while a cached picture made for a pane does get the
        // window's gamma in CachedPicture.
        if (!codes.pane && UsesDisplayGamma(gamma))
            options.gamma = gamma;
        switch (GetScreenBitDepth())
        {
        // With the fixed palette asked for, dither mode 2 is used and the palette forced;
        // otherwise mode 3 without forcing. Screen depths other than 8 and 16 keep the 24 bits set
        // above.
        case 8:
            options.bitsPerPixel = 8;
            options.ditherMode = (request->flags & HOST_PICTURE_FIXED_PALETTE) ? 2 : 3;
            options.forcePalette = (request->flags & HOST_PICTURE_FIXED_PALETTE) != 0;
            break;
        case 16:
            options.bitsPerPixel = 16;
            break;
        default:
            break;
        }
    }
    if (!image.Load(options))
        return codes.loadFailed;
    // request->picture is set after the copy has succeeded, so on failure it keeps what the caller
    // put there.
    void* packed = PackedCopy(image.GetPageDIB(-1));
    if (!packed)
        return codes.noPicture;
    request->picture = packed;
    return kOk;
}

// noImage answers a null path, the one case in which OpenImage gives null. A file that exists but
// cannot be decoded gets its code from DecodeInto.
int32_t DecodeFileFor(const char* path, HostPictureRequest* request, bool boxAlways, const Codes& codes,
                      int32_t noImage)
{
    if (!request)
        return kBadArgument;
    ImageHolder image = OpenImage(path);
    if (!image)
        return noImage;
    return DecodeInto(*image, request, boxAlways, codes);
}

int32_t DecodeFile(const char* path, HostPictureRequest* request)
{
    return DecodeFileFor(path, request, /*boxAlways=*/false, kCommandCodes, kNoPage);
}
int32_t PaneDecodeFile(const char* path, HostPictureRequest* request)
{
    return DecodeFileFor(path, request, /*boxAlways=*/false, kPaneCodes, kPaneCodes.noPage);
}
// The plain decode: the box always the request's, no image -1.
int32_t PaneDecodePlain(const char* path, HostPictureRequest* request)
{
    return DecodeFileFor(path, request, /*boxAlways=*/true, kPaneCodes, -1);
}

// An empty result covers a missing window, a missing database, a null path and a path with nothing
// on disc, so callers need one test and cannot tell these apart.
DirEntryRefCountPtr EntryIn(IBrowser* browser, const char* path)
{
    CDataManager* data = browser ? browser->GetDatabase() : nullptr;
    if (!data || !path)
        return {};
    const std::u16string wide = FromPlugInText(path);
    // The data manager makes an entry for any path: one for nothing on
    // disc is no entry.
    DirEntryRefCountPtr entry = data->GetDirEntry(wide.c_str());
    if (!entry.IsNull() && !entry->Exists(/*recheck=*/TRUE, /*followShortcut=*/FALSE))
        return {};
    return entry;
}

DirEntryRefCountPtr EntryFor(const char* path) { return EntryIn(gContext, path); }

// The window's cached picture of the entry (page 0 only) at the thumbnail
// size, fitted into the request's box and made for the screen as its flags
// ask, into request->picture: 0, kNoBlock when the block cannot be
// made; nullopt when the cache has no picture of the entry.
std::optional<int32_t> CachedPicture(IBrowser* browser, const DirEntryRefCountPtr& entry,
                                     HostPictureRequest* request)
{
    // A page other than 0 leaves cache null and ends in nullopt, which sends the caller on to a
    // real decode.
    CDataCache* cache = browser && request->page == 0 ? browser->GetDataCache() : nullptr;
    COptions* options = browser ? browser->GetOptions() : nullptr;
    if (!cache || !options || entry.IsNull())
        return std::nullopt;
    SIZE size{};
    {
        auto thumbnails = options->GetThumbnailOptions();
        int32_t width = 0, height = 0;
        // The lock is a temporary and ends with this statement, so it is not held while the cache
        // is asked for the picture.
        thumbnails.Lock()->GetThumbSize(width, height, /*small=*/false);
        size = SIZE{width, height};
    }
    CDIBPtr picture;
    if (!cache->GetThumbnail(entry, size, picture, CACHE_SOURCE_CATALOG, /*allowFolders=*/FALSE, /*resolve=*/TRUE) ||
        picture.IsNull())
        return std::nullopt;
    if (request->flags & HOST_PICTURE_FIT)
    {
        const int width = picture->GetWidth(), height = picture->GetHeight();
        // The smaller ratio makes both sides fit and keeps the proportions: 300x200 in a 100x100
        // box gives min(0.333, 0.5), so 100 by 67 after rounding.
        const double scale = std::min(static_cast<double>(request->boxWidth) / width,
                                      static_cast<double>(request->boxHeight) / height);
        // A picture is not enlarged: when the box is at least as big, the scale is 1.0 or more and
        // the picture goes out at its own size.
        if (scale < 1.0)
        {
            CResampleParams resample;
            resample.kernelKind = static_cast<int>(RescaleFilter::Lanczos3);
            // The lower limit keeps a thin picture from vanishing: 1000x2 at scale 0.1 gives a
            // height of 0.2 + 0.5, cut to 0 and raised to 1.
            resample.newWidth = std::max(1, static_cast<int>(width * scale + 0.5));
            resample.newHeight = std::max(1, static_cast<int>(height * scale + 0.5));
            // If resampling yields nothing, the picture goes on at its old size, larger than the
            // box. The gamma and display steps fall back to their input in the same way.
            if (CDIBPtr smaller = CResample().Run(picture, resample); !smaller.IsNull())
                picture = smaller;
        }
    }
    if (request->flags & HOST_PICTURE_FOR_SCREEN)
    {
        double gamma = 1.0;
        // The window is passed explicitly, because a pane's host need not be the one in gContext.
        if (UsesDisplayGamma(gamma, browser))
        {
            CGammaParams params;
            params.gamma = gamma;
            if (CDIBPtr corrected = CGamma().Run(picture, params); !corrected.IsNull())
                picture = corrected;
        }
        // Comes after the gamma, so that the correction works on the thumbnail's colours before
        // they are adapted to the display.
        if (CDIBPtr adapted = IP_AdaptToDisplay(picture, (request->flags & HOST_PICTURE_FIXED_PALETTE) ? TRUE : FALSE);
            !adapted.IsNull())
            picture = adapted;
    }
    void* packed = PackedCopy(picture);
    // A result and not nullopt, so the caller returns it instead of trying a decode. Its value,
    // -12, equals noPicture in the pane codes.
    if (!packed)
        return kNoBlock;
    request->picture = packed;
    return kOk;
}

// The file's picture: the window's cached one for page 0 when it has one;
// else decoded with the entry's develop settings when its format cannot be
// written back in place, so a camera file comes out as the program shows it.
int32_t FilePicture(const char* path, HostPictureRequest* request)
{
    if (!request)
        return kBadArgument;
    // Unlike DecodeFile, which goes straight to the file, this needs an entry from the window's
    // database.
    const DirEntryRefCountPtr entry = EntryFor(path);
    if (entry.IsNull())
        return kNoEntry;
    if (const std::optional<int32_t> cached = CachedPicture(gContext, entry, request))
        return *cached;
    ImageHolder image = OpenImage(path);
    if (!image)
        return kNoEntry;
    const CWideString name = entry->GetFileName();
    // The view points into the buffer of name, so name has to outlive it.
    const std::u16string_view text = name.GetText() ? name.GetText() : u"";
    const size_t dot = text.rfind(u'.');
    int formatIndex = -1;
    // In place needs three things together: not a raw image, an extension, and an encoder for it.
    // For photo.jpg the lookup gets jpg without the dot; a name with no dot fails the test, so its
    // develop settings are applied.
    const bool inPlace = !image->IsRawImage() && dot != std::u16string_view::npos &&
                         GetPlugInManager().FindEncodersForExtension(std::u16string(text.substr(dot + 1)).c_str(),
                                                                     &formatIndex);
    if (!inPlace)
    {
        // Has to happen before DecodeInto, whose Load produces the pixels. An entry without
        // settings is decoded as it is.
        const CWideString settings = entry->GetDevelopSettings();
        if (settings.GetText() && *settings.GetText())
            image->SetDevelopSettings(settings.GetText());
    }
    // The box applies here whatever HOST_PICTURE_FIT says, whereas the cached picture is shrunk
    // just when that flag is set.
    return DecodeInto(*image, request, /*boxAlways=*/true, kCommandCodes);
}

// A null item becomes a null path, which the file services already answer with a failure code, so
// the item versions need no test of their own.
const char* ItemPath(const CXP_ItemInfo* item) { return item ? item->path : nullptr; }

int32_t HandText(const CWideString& text, HostFieldRequest* request, int32_t missing, bool emptyIsMissing)
{
    const std::u16string wide = text.GetText() ? text.GetText() : u"";
    if (emptyIsMissing && wide.empty())
        return missing;
    const std::optional<std::string> narrow = ToPlugInText(wide);
    // Text with an unpaired surrogate has no UTF-8 form and goes out as an empty string, not as a
    // failure.
    const std::string bytes = narrow ? *narrow : std::string();
    request->data = HandOver(bytes.c_str(), bytes.size() + 1);
    if (!request->data)
        return missing;
    // The size counts the closing null: the text 4 has size 2 and an empty text has size 1.
    request->size = static_cast<uint32_t>(bytes.size() + 1);
    request->type = HOST_FIELD_TEXT;
    return kOk;
}

// A null name matches nothing, so a request without one ends as noValue in ReadField and as
// kBadArgument in SetField.
bool NameIs(const char* name, const char* wanted) { return name && strcasecmp(name, wanted) == 0; }

// A field read for `browser`'s window; the pane table offers neither "RPP"
// nor "Rating" and hands a zero date over.
int32_t ReadField(IBrowser* browser, const char* path, HostFieldRequest* request, const Codes& codes)
{
    if (!request)
        return kBadArgument;
    // Cleared before the lookups, so after a failure the plug-in finds null data and not a pointer
    // left from an earlier call.
    request->data = nullptr;
    request->size = 0;
    request->type = 0;
    const DirEntryRefCountPtr entry = EntryIn(browser, path);
    if (entry.IsNull())
        return codes.noValue;
    const char* name = request->name;
    if (NameIs(name, "RPP") && !codes.pane)
        return HandText(entry->GetDevelopSettings(), request, codes.noValue, /*emptyIsMissing=*/true);
    // For these three an empty text is a value: the plug-in gets kOk and a single null byte.
    if (NameIs(name, "Description") || NameIs(name, "Author") || NameIs(name, "Notes"))
    {
        CWideString text;
        if (NameIs(name, "Description"))
            entry->GetCaption(text, AccessCatalog);
        else if (NameIs(name, "Author"))
            entry->GetAuthor(text, AccessCatalog);
        else
            entry->GetNotes(text, AccessCatalog);
        return HandText(text, request, codes.noValue, /*emptyIsMissing=*/false);
    }
    if (NameIs(name, "Date"))
    {
        FILETIME date{};
        const bool known = entry->GetDatabaseDate(&date, AccessCatalog) != FALSE;
        // Commands treat an unknown or zero date as no value. Panes skip this test and get the
        // FILETIME in either case, zeroed above in case the getter leaves it alone.
        if (!codes.pane && (!known || (date.dwLowDateTime == 0 && date.dwHighDateTime == 0)))
            return codes.noValue;
        request->data = HandOver(&date, sizeof date);
        if (!request->data)
            return codes.noValue;
        request->size = sizeof date;
        request->type = HOST_FIELD_DATE;
        return kOk;
    }
    if (NameIs(name, "Rating") && !codes.pane)
    {
        int rating = 0;
        // A rating of 0 or less counts as no value; a positive one goes out as decimal text, not
        // as a number.
        if (!entry->GetRating(&rating, AccessCatalog) || rating <= 0)
            return codes.noValue;
        return HandText(CWideString(std::to_string(rating).c_str()), request, codes.noValue, false);
    }
    if (NameIs(name, "Keywords"))
    {
        MetadataValue value;
        MetadataItemList list;
        if (!entry->GetMetadataValue(kKeywordsField, value, AccessCatalog, /*followMode=*/0) || !value.GetList(list) ||
            list.items.empty())
            return codes.noValue;
        // Each text ends in a null and one more null closes the list: sea and sun become 4 + 4 + 1
        // = 9 bytes. An empty keyword list has already returned noValue.
        std::string bytes;
        for (const CMetaLookupItemRec& item : list.items)
        {
            const CWideString text = MetadataItemList::TextOf(item);
            bytes += ToPlugInText(text.GetText() ? text.GetText() : u"").value_or(std::string());
            bytes += '\0';
        }
        bytes += '\0';
        request->data = HandOver(bytes.data(), bytes.size());
        if (!request->data)
            return codes.noValue;
        request->size = static_cast<uint32_t>(bytes.size());
        request->type = HOST_FIELD_TEXT_LIST;
        return kOk;
    }
    return codes.noValue;
}

int32_t FileField(const char* path, intptr_t, HostFieldRequest* request)
{
    return ReadField(gContext, path, request, kCommandCodes);
}

// The list's texts as the entry's keywords: each the catalog's keyword of
// that text (without regard to case), or a new one.
bool SetKeywords(CDirEntry& entry, CMetadataHandler& handler, const char* list)
{
    // The new value is built from the plug-in's list alone; the keywords the entry has now are
    // neither read nor merged.
    CAsset* asset = entry.GetAsset();
    if (!asset)
        return false;
    std::vector<CMetaLookupItemRec> existing;
    handler.GetKeywordList(existing);
    MetadataItemList words;
    // Steps from one text to the byte after its null, and stops at the empty text that closes the
    // list.
    for (const char* at = list; *at; at += std::strlen(at) + 1)
    {
        const std::u16string text = FromPlugInText(at);
        // Points into existing, which the push_back below may reallocate. That is why it is looked
        // up afresh for each text and copied into record before existing can grow.
        const CMetaLookupItemRec* known = nullptr;
        for (const CMetaLookupItemRec& item : existing)
            if (const CWideString value = MetadataItemList::TextOf(item); value.GetText() && _wcsicmp(value.GetText(), text.c_str()) == 0)
            {
                known = &item;
                break;
            }
        // A newly added word also joins existing, so if the list holds Sea and sea and the catalog
        // neither, the second text finds the record made for the first.
        CMetaLookupItemRec record;
        if (known)
            record = *known;
        else if (!handler.AddTagLookupValue(kKeywordsField, text.c_str(), &record))
            return false;
        else
            existing.push_back(record);
        words.items.push_back(record);
    }
    MetadataValue value;
    return value.SetList(handler.GetTagField(kKeywordsField), words) &&
           asset->SetMetadataValue(kKeywordsField, value, AccessCatalog, /*noMark=*/false);
}

int32_t SetField(const char* path, intptr_t, HostFieldRequest* request)
{
    // Without an entry, database or metadata handler the answer is kNoHandler, and this is settled
    // before the request is looked at.
    const DirEntryRefCountPtr entry = EntryFor(path);
    IBrowser* browser = gContext;
    CDataManager* data = browser ? browser->GetDatabase() : nullptr;
    if (entry.IsNull() || !data || !data->GetMetadataHandler())
        return kNoHandler;
    if (!request || !request->data)
        return kBadArgument;
    const char* name = request->name;
    BOOL written = FALSE;
    // Name and type both have to match, so a Date sent as text falls through to kBadArgument. RPP
    // has no branch here: it can be read but not written.
    if (request->type == HOST_FIELD_TEXT && (NameIs(name, "Description") || NameIs(name, "Author") || NameIs(name, "Notes")))
    {
        const std::u16string text = FromPlugInText(static_cast<const char*>(request->data));
        written = NameIs(name, "Description") ? entry->SetCaption(text.c_str(), AccessDefault, 0)
                  : NameIs(name, "Author")    ? entry->SetAuthor(text.c_str(), AccessDefault, 0)
                                              : entry->SetNotes(text.c_str(), AccessDefault, 0);
    }
    else if (request->type == HOST_FIELD_DATE && NameIs(name, "Date"))
    {
        FILETIME date;
        // Copied and not cast, so the plug-in's data need not be aligned for a FILETIME.
        std::memcpy(&date, request->data, sizeof date);
        written = entry->SetDatabaseDate(&date, AccessDefault);
    }
    else if (request->type == HOST_FIELD_TEXT && NameIs(name, "Rating"))
        written = entry->SetRating(std::atoi(static_cast<const char*>(request->data)), AccessDefault, 0);
    else if (request->type == HOST_FIELD_TEXT_LIST && NameIs(name, "Keywords"))
        written = SetKeywords(*entry.Get(), *data->GetMetadataHandler(), static_cast<const char*>(request->data));
    else
        return kBadArgument;
    if (!written)
        return kBadArgument;
    // Reached after a successful write, so a refused one causes no notice to the window.
    // EntriesModified takes a table, hence the table of one.
    CDirRefTable changed;
    changed.Add(entry);
    browser->EntriesModified(changed);
    return kOk;
}

int32_t ItemImageInfo(const CXP_ItemInfo* item, HostImageInfo* info) { return FileImageInfo(ItemPath(item), info); }
int32_t ItemPageInfo(const CXP_ItemInfo* item, int32_t page, HostPageInfo* info)
{
    return FilePageInfo(ItemPath(item), page, info);
}
int32_t ItemPicture(const CXP_ItemInfo* item, HostPictureRequest* request) { return FilePicture(ItemPath(item), request); }
int32_t DecodeItem(const CXP_ItemInfo* item, HostPictureRequest* request) { return DecodeFile(ItemPath(item), request); }
int32_t ItemField(const CXP_ItemInfo* item, intptr_t reserved, HostFieldRequest* request)
{
    return FileField(ItemPath(item), reserved, request);
}

int32_t SaveFile(const void* header, const void* bits, uint32_t formatId, const void* params, const char* path,
                 HOST_ProgressProc progress, void* progressData)
{
    // Has to live through the encode call, which gets its buffer. A null path is passed on as null
    // and not as an empty name.
    const std::u16string wide = path ? FromPlugInText(path) : std::u16string();
    return EncodeImageFile(static_cast<const BITMAPINFOHEADER*>(header), bits, formatId, params,
                           path ? wide.c_str() : nullptr, reinterpret_cast<ImageWriteProgress>(progress),
                           progressData);
}

int32_t DefaultEncodeParams(uint32_t formatId, uint32_t* size, void* buffer)
{
    int index = -1;
    IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(formatId, &index);
    return encoder ? encoder->GetDefaultEncodeParams(formatId, size, buffer) : kNoEncoder;
}

int32_t EncodeParamsDialog(LPX_HWND owner, uint32_t formatId, void* params)
{
    int index = -1;
    IE_PlugIn* encoder = GetPlugInManager().FindEncoderPlugIn(formatId, &index);
    return encoder ? encoder->ShowEncodeParamsDialog(formatId, static_cast<HWND>(owner), params) : kNoEncoder;
}

// With null formats it just counts, so a plug-in can size its array and call again; the array must
// have room for as many pointers as were counted.
int32_t EncoderFormats(int32_t* count, const IEP_FormatInfoS** formats)
{
    if (!count)
        return kBadArgument;
    *count = 0;
    EncoderTable encoders;
    GetPlugInManager().GetEncoderPlugIns(encoders, /*all=*/false);
    for (int i = 0; i < encoders.GetCount(); ++i)
    {
        // Encoders that are not usable or have no info add nothing. The count runs on across
        // encoders: with lists of 2 and 3 formats, the second fills slots 2 to 4.
        IE_PlugIn* encoder = encoders.GetAt(i);
        const IEP_PlugInInfoHost* info = encoder && (encoder->flags.load() & PIF_USABLE) ? encoder->Info() : nullptr;
        if (!info)
            continue;
        // Taken by reference because the addresses go out: the pointers lead into the encoder's
        // own list and are not the caller's to free.
        for (const IEP_FormatInfoS& format : info->formatList)
        {
            if (formats)
                formats[*count] = &format;
            ++*count;
        }
    }
    return kOk;
}

// Set through SetSelectItemsRunner; until then the service answers -1.
SelectItemsRunner gSelectItems = nullptr;

int32_t SelectItemsService(CXP_SelectRequest* request)
{
    if (!request)
        return kBadArgument;
    return gSelectItems ? gSelectItems(request, gContext) : -1;
}

// Without a window the result is still kOk and the pointer null, so the plug-in has to test the
// pointer and not just the code.
int32_t ComponentManagerService(void** out)
{
    if (!out)
        return kBadArgument;
    *out = gContext ? static_cast<void*>(gContext->GetComponentManager()) : nullptr;
    return kOk;
}

int32_t HostContextService(void** out)
{
    if (!out)
        return kBadArgument;
    *out = gContext;
    return kOk;
}

// All or nothing: a name of nine bytes needs a size of 10, and with less the call gives -1 and
// writes nothing, where a cut name would point to another folder.
int32_t CopyName(const CWideString& name, char* buffer, int32_t size, bool emptyFails)
{
    const std::u16string wide = name.GetText() ? name.GetText() : u"";
    if (emptyFails && wide.empty())
        return -1;
    const std::optional<std::string> narrow = ToPlugInText(wide);
    if (!narrow || !buffer || size <= 0 || narrow->size() + 1 > static_cast<size_t>(size))
        return -1;
    std::memcpy(buffer, narrow->c_str(), narrow->size() + 1);
    return kOk;
}

// An empty originals folder name counts as a failure, while an empty developed folder name is
// copied as an empty string.
int32_t OriginalsName(char* buffer, int32_t size) { return CopyName(GetOriginalsFolderName(), buffer, size, true); }
int32_t DevelopedName(char* buffer, int32_t size) { return CopyName(GetDevelopedFolderName(), buffer, size, false); }
// ---- the pane table's own ----

int32_t PaneUnsupported(intptr_t, intptr_t, intptr_t) { return kMissingEntry; }

// The cast is right only if the pointer was an IBrowser* when it was turned into void*; a pointer
// to a derived class could differ.
IBrowser* HostOf(void* host) { return static_cast<IBrowser*>(host); }

// A path cut to at most `most` bytes of UTF-8 without splitting a character.
std::string CutAtCharacter(std::string text, size_t most)
{
    if (text.size() <= most)
        return text;
    size_t end = most;
    // Bytes of the form 10xxxxxx continue a character. With a limit of 260 and a two-byte
    // character at 259 and 260, byte 260 is a continuation, so end steps back to 259 and the whole
    // character is dropped.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

int32_t SelectedFileNames(void* host, char** out)
{
    IBrowser* browser = HostOf(host);
    if (!browser)
        return kBadArgument;
    if (!out)
        return kBadArgument;
    CDirRefTable selected;
    browser->GetEntries(CBrowser::kEntriesSelected, &selected, /*flag=*/1);
    std::string block;
    for (int i = 0; i < selected.GetCount(); ++i)
    {
        const CWideString path = selected.GetAt(i)->GetPath(/*followShortcut=*/FALSE);
        block += CutAtCharacter(ToPlugInText(path.GetText() ? path.GetText() : u"").value_or(std::string()),
                                kPaneNameBytes);
        block += '\0';
    }
    // Closes the list. With nothing selected this is the block's one byte, which reads as an empty
    // list.
    block += '\0';
    *out = static_cast<char*>(HandOver(block.data(), block.size()));
    return kOk;
}

int32_t CurrentFolderName(void* host, char** out)
{
    IBrowser* browser = HostOf(host);
    if (!browser || !out)
        return kBadArgument;
    CDirRefTable folder;
    browser->GetEntries(CBrowser::kEntriesCurrentFolder, &folder, /*flag=*/0);
    // Having no current folder is not a failure, and *out stays as the caller set it.
    if (folder.GetCount() == 0)
        return kOk;
    const CWideString path = folder.GetAt(0)->GetPath(/*followShortcut=*/FALSE);
    const std::string narrow = ToPlugInText(path.GetText() ? path.GetText() : u"").value_or(std::string());
    *out = static_cast<char*>(HandOver(narrow.c_str(), narrow.size() + 1));
    return kOk;
}

int32_t PaneFileField(void* host, const char* path, intptr_t, HostFieldRequest* request)
{
    // Tested here because ReadField would answer a null window with noValue, not kBadArgument.
    if (!host)
        return kBadArgument;
    return ReadField(HostOf(host), path, request, kPaneCodes);
}

// The pane table's: the window's cached picture when it has one, else the
// plain decode (without develop settings).
int32_t PaneFilePicture(void* host, const char* path, HostPictureRequest* request)
{
    if (!host)
        return kBadArgument;
    if (!request)
        return kBadArgument;
    IBrowser* browser = HostOf(host);
    // Unlike FilePicture, this does not insist on an entry: a path without one goes on to the
    // plain decode.
    if (const DirEntryRefCountPtr entry = EntryIn(browser, path); !entry.IsNull())
        if (const std::optional<int32_t> cached = CachedPicture(browser, entry, request))
            return *cached;
    return PaneDecodePlain(path, request);
}

int32_t SelectFilesService(void* host, const char* names)
{
    IBrowser* browser = HostOf(host);
    if (!browser)
        return kBadArgument;
    if (!names)
        return kNoEntry;
    CDirRefTable found;
    // Names without an entry are passed over. The selection call below is made even if none was
    // found, with an empty table.
    for (const char* at = names; *at; at += std::strlen(at) + 1)
        if (const DirEntryRefCountPtr entry = EntryIn(browser, at); !entry.IsNull())
            found.Add(entry);
    browser->SelectEntries(found);
    return kOk;
}
} // namespace

IBrowser* InvocationContext() { return gContext; }

void SetSelectItemsRunner(SelectItemsRunner runner) { gSelectItems = runner; }

// Scopes nest: the inner one remembers the outer window and its destructor puts it back. They have
// to end in the reverse order of their start, as locals do.
InvocationScope::InvocationScope(IBrowser* browser) : previous(gContext) { gContext = browser; }
InvocationScope::~InvocationScope() { gContext = previous; }

void FillPaneServices(PXP_StartInfo& block)
{
    block.GetFileImageInfo = &PaneImageInfo;
    block.GetFilePageInfo = &PanePageInfo;
    // A real function fills the slot, so a plug-in that calls it gets -4 back and does not jump
    // through an unset pointer.
    block.Unsupported = &PaneUnsupported;
    block.DecodeFilePicturePlain = &PaneDecodePlain;
    block.DecodeFilePicture = &PaneDecodeFile;
    // These four use no browser window, so both tables carry the same functions.
    block.SaveImageFile = &SaveFile;
    block.GetDefaultEncodeParams = &DefaultEncodeParams;
    block.ShowEncodeParamsDialog = &EncodeParamsDialog;
    block.GetEncoderFormats = &EncoderFormats;
    block.GetSelectedFileNames = &SelectedFileNames;
    block.GetCurrentFolderName = &CurrentFolderName;
    block.GetFileField = &PaneFileField;
    block.GetFilePicture = &PaneFilePicture;
    block.SelectFiles = &SelectFilesService;
}

void FillCommandServices(CXP_InvokeInfo& block)
{
    // The item slots pass the item's path to the file functions, so an item and its path give the
    // same results.
    block.GetItemImageInfo = &ItemImageInfo;
    block.GetItemPageInfo = &ItemPageInfo;
    block.GetItemPicture = &ItemPicture;
    block.DecodeItemPicture = &DecodeItem;
    block.GetItemField = &ItemField;
    block.GetFileImageInfo = &FileImageInfo;
    block.GetFilePageInfo = &FilePageInfo;
    block.GetFilePicture = &FilePicture;
    block.DecodeFilePicture = &DecodeFile;
    block.SaveImageFile = &SaveFile;
    block.GetDefaultEncodeParams = &DefaultEncodeParams;
    block.ShowEncodeParamsDialog = &EncodeParamsDialog;
    block.GetEncoderFormats = &EncoderFormats;
    block.GetFileField = &FileField;
    block.SelectItems = &SelectItemsService;
    block.SetFileField = &SetField;
    block.GetComponentManager = &ComponentManagerService;
    block.GetHostContext = &HostContextService;
    block.GetOriginalsFolderNameA = &OriginalsName;
    block.GetDevelopedFolderNameA = &DevelopedName;
}

// Gives up on the whole text at the first unpaired surrogate, so no half-converted text gets out.
// CopyName turns that into a failure; the other callers here use an empty string.
std::optional<std::string> ToPlugInText(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return std::nullopt;
            // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        else if (c >= 0xDC00 && c <= 0xDFFF)
            return std::nullopt;
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            // Two bytes carry 5 + 6 bits: U+00E9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            // Three bytes carry 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            // Four bytes carry 3 + 6 + 6 + 6 bits: U+1F600 becomes F0 9F 98 80.
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A null pointer and text that fails to convert both give an empty string, so callers cannot tell
// them from an empty text.
std::u16string FromPlugInText(const char* text)
{
    if (!text)
        return {};
    CWideString wide;
    if (!Utf8ToWide(text, wide) || !wide.GetText())
        return {};
    return wide.GetText();
}

void* HandOver(const void* bytes, size_t size)
{
    // Asks for at least one byte, since malloc(0) may return null and callers take null for a
    // failed allocation. Ownership goes out with the pointer; the callers here do not free it.
    void* block = std::malloc(size ? size : 1);
    if (block && size)
        std::memcpy(block, bytes, size);
    return block;
}
} // namespace pluginhost
