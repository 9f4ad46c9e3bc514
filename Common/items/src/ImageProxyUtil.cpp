/*
 * Renders developed versions of pictures and works out where their output files lie. A registry
 * gives each data manager one output manager, either registered from outside or made on demand,
 * with one mutex guarding both maps and the maker. Develop chooses the source image and the
 * settings text, and Render loads, turns and reduces the picture and passes it to the output
 * manager to cache or save. Render reads the entry, cache and callbacks that Develop stored in the
 * object, so Develop has to run first. Failures come back as false, and the output manager is told
 * of a changed entry only after a success.
 */
#include "Common/items/ImageProxyUtil.h"

#include "Common/imaging/develop/DevelopGeometry.h"
#include "Common/imaging/Image.h"
#include "Common/imaging/PixelFormatConversion.h"
#include "Common/imaging/Rotate.h"
#include "Common/items/Asset.h"
#include "Common/items/DirEntry.h"
#include "Common/items/ItemsTexts.h"
#include "Common/items/OriginalsController.h"
#include "Common/foundation/FeatureFlags.h"
#include "Common/foundation/PathUtil.h"
#include "Common/plugins/PlugInManager.h"
#include "FieldIds.h"

#include <map>
#include <mutex>

namespace
{
std::mutex g_managersLock;
// Holds borrowed pointers: whoever registers a manager keeps ownership and must unregister it
// before destroying it. Callers of this function hold the mutex.
std::map<CDataManager*, DevelopedOutputManager*>& Managers()
{
    static std::map<CDataManager*, DevelopedOutputManager*> managers;
    return managers;
}

// Made through the program's maker, one per data manager, owned here.
std::map<CDataManager*, std::unique_ptr<DevelopedOutputManager>>& MadeManagers()
{
    static std::map<CDataManager*, std::unique_ptr<DevelopedOutputManager>> managers;
    return managers;
}
DevelopedOutputManagerMaker g_developedOutputMaker = nullptr;

void SetInteger(const DirEntryRefCountPtr& e, int field, INT64 value)
{
    if (CAsset* asset = e->GetAsset())
        asset->SetRecordNumber(field, static_cast<double>(value));
}
} // namespace

// A null manager removes the registration, after which lookups fall back to a manager made on
// demand.
void SetDevelopedOutputManager(CDataManager* owner, DevelopedOutputManager* manager)
{
    std::lock_guard<std::mutex> g(g_managersLock);
    if (manager)
        Managers()[owner] = manager;
    else
        Managers().erase(owner);
}

// Looks for a registered manager first, then for one made earlier, and only then calls the maker.
// The maker runs with the mutex held, and std::mutex cannot be locked twice by one thread, so it
// must not call back into these registry functions.
DevelopedOutputManager* GetDevelopedOutputManager(CDataManager* owner)
{
    std::lock_guard<std::mutex> g(g_managersLock);
    if (auto it = Managers().find(owner); it != Managers().end())
        return it->second;
    if (!owner)
        return nullptr;
    if (auto made = MadeManagers().find(owner); made != MadeManagers().end())
        return made->second.get();
    if (!g_developedOutputMaker)
        return nullptr;
    std::unique_ptr<DevelopedOutputManager> manager = g_developedOutputMaker(owner);
    DevelopedOutputManager* kept = manager.get();
    // A null result is not stored, so the next call asks the maker again.
    if (manager)
        MadeManagers()[owner] = std::move(manager);
    return kept;
}

// Managers already made stay in use; the new maker serves only owners that have none yet.
void SetDevelopedOutputManagerMaker(DevelopedOutputManagerMaker maker)
{
    std::lock_guard<std::mutex> g(g_managersLock);
    g_developedOutputMaker = maker;
}

void ForgetDevelopedOutputManager(CDataManager* owner)
{
    // Declared outside the locked block so that the manager is destroyed after the mutex is
    // released; its destructor may then use the registry without a deadlock. Pointers to it handed
    // out earlier are invalid from then on.
    std::unique_ptr<DevelopedOutputManager> gone;
    {
        std::lock_guard<std::mutex> g(g_managersLock);
        if (auto made = MadeManagers().find(owner); made != MadeManagers().end())
        {
            gone = std::move(made->second);
            MadeManagers().erase(made);
        }
    }
}

namespace
{
constexpr UINT kDevelopedFolderText = 17304;
constexpr int kFeatureDevelopedOutput = 3;
// A path that does not fit the system's length has no developed output.
constexpr size_t kMaxDevelopedPath = 260;

// A string cannot be built from a null pointer, so a null text becomes an empty one.
std::u16string TextOf(const CWideString& s) { return s.GetText() ? s.GetText() : u""; }

// The developed output beside a file: "<folder>/<developed>/<name><suffix>".
bool DevelopedPathOf(const std::u16string& path, const char16_t* suffix, CWideString& out)
{
    out = CWideString();
    const std::u16string name = TextOf(GetDevelopedFolderName());
    const size_t slash = path.find_last_of(u'/');
    // The path needs both a folder and a file name: "a.jpg" and "/photos/" are refused.
    if (name.empty() || slash == std::u16string::npos || slash + 1 >= path.size())
        return false;
    // For a file in the root the slash itself is the folder, so "/a.jpg" keeps "/" instead of an
    // empty string.
    const std::u16string folder = path.substr(0, slash == 0 ? 1 : slash);
    // The suffix follows the full name: with ".jpg", "/photos/a.raw" becomes
    // "/photos/[Developed]/a.raw.jpg". As the old extension stays, two sources that differ only in
    // it get different outputs.
    const std::u16string developed =
        pathutil::JoinPath<char16_t>(pathutil::JoinPath<char16_t>(folder, name), path.substr(slash + 1)) + suffix;
    if (developed.size() > kMaxDevelopedPath)
        return false;
    out = CWideString(developed.c_str());
    return true;
}
} // namespace

CWideString GetDevelopedFolderName()
{
    // Read once (the first caller's initialisation is the others' too), then only read.
    static const CWideString name = LoadItemsStringOr(kDevelopedFolderText, u"[Developed]");
    return name;
}

// Judges by the last part of the path alone, ignoring case and one trailing separator, so
// "/photos/[developed]/" counts when the folder name is "[Developed]".
bool IsDevelopedFolder(const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull() || !entry->IsFolder(FALSE, FALSE, FALSE))
        return false;
    std::u16string path = TextOf(entry->GetPath(FALSE));
    if (!path.empty() && (path.back() == u'/' || path.back() == u'\\'))
        path.pop_back();
    const size_t slash = path.find_last_of(u"/\\");
    const std::u16string last = slash == std::u16string::npos ? path : path.substr(slash + 1);
    return pathutil::LowerCase(last) == pathutil::LowerCase(TextOf(GetDevelopedFolderName()));
}

bool GetDevelopedPathForFile(const WCHAR* path, CWideString& out)
{
    out = CWideString();
    // With only a path there is no asset to ask about its format, so the suffix is ".jpg" in each
    // case.
    return IsFeatureAvailable(kFeatureDevelopedOutput) && path && DevelopedPathOf(path, u".jpg", out);
}

bool GetDevelopedPath(const DirEntryRefCountPtr& entry, CWideString& out)
{
    out = CWideString();
    if (entry.IsNull())
        return false;
    const std::u16string path = TextOf(entry->GetPath(FALSE));
    if (path.empty())
        return false;
    CAsset* asset = entry->GetAsset();
    // A writable format keeps its own file name for the output. Other formats, and entries without
    // an asset, get ".jpg" added.
    const bool writable = asset && asset->IsWritableFormat();
    return DevelopedPathOf(path, writable ? u"" : u".jpg", out);
}

bool GetDevelopedPathOfTarget(const DirEntryRefCountPtr& entry, CWideString& out)
{
    out = CWideString();
    if (!IsFeatureAvailable(kFeatureDevelopedOutput) || entry.IsNull())
        return false;
    // For a shortcut the output lies beside the target, not beside the shortcut. A shortcut that
    // does not resolve has none.
    DirEntryRefCountPtr target = entry;
    if (entry->IsShortcut())
    {
        entry->GetShortcutTarget(target, FALSE, FALSE);
        if (target.IsNull())
            return false;
    }
    return GetDevelopedPath(target, out);
}

CImageProxyUtil::CImageProxyUtil(CDataManager* owner) : owner(owner) {}

CImageProxyUtil::~CImageProxyUtil() = default;

// There are three sources: a kept original with its own settings, a file with a decoder for its
// extension and its develop text, or the file itself with its policy text. The first two fail
// without settings; the third goes on even when its text is empty, and does not record the
// picture's size.
bool CImageProxyUtil::Develop(const DirEntryRefCountPtr& e, CDataCache* c, DevelopCallback callback1,
                              DevelopCallback callback2, DevelopCallback callback3, ImageProgressProc progress,
                              void* progressContext, int option)
{
    entry = e;
    cache = c;
    callbacks[0] = callback1;
    callbacks[1] = callback2;
    callbacks[2] = callback3;
    if (entry.IsNull() || !owner)
        return false;
    DevelopedOutputManager* outputs = GetDevelopedOutputManager(owner);
    if (!outputs)
        return false;
    CWideString path = entry->GetPath(TRUE);
    if (!path.GetText())
        return false;
    bool result = false;
    CAsset* asset = entry->GetAsset();
    const bool writtenBack = asset && asset->IsWritableFormat();
    const CWideString original = writtenBack ? GetOriginalPath(path.GetText()) : CWideString();
    if (original.GetLength() > 0 && OriginalExists(path.GetText(), nullptr))
    {
        // A picture written back develops from its kept original, with the
        // settings kept beside that original; the result replaces the file.
        CWideString settings;
        if (!asset->GetOriginalDevelopSettings(settings) || settings.GetLength() == 0)
            return false;
        Image image(original.GetText(), u"CImageProxyUtil");
        // Set only around this call, so that Render makes the quarter turns itself for a kept
        // original and leaves them alone for the other sources.
        turnByHand = true;
        result = Render(settings, &image, true, progress, progressContext, 0);
        turnByHand = false;
    }
    else if (entry->HasDecoderForExtension())
    {
        CWideString text = entry->GetDevelopText(3);
        if (text.GetLength() == 0)
            return false;
        Image image(path.GetText(), u"CImageProxyUtil");
        result = Render(text, &image, true, progress, progressContext, 0);
    }
    else
    {
        CWideString settings = entry->GetAssetPolicyText(1);
        Image image(path.GetText(), u"CImageProxyUtil");
        result = Render(settings, &image, false, progress, progressContext, option);
    }
    if (result)
        outputs->NotifyEntryChanged(entry);
    return result;
}

bool CImageProxyUtil::Render(const CWideString& developText, Image* image, bool writeSize,
                             ImageProgressProc progress, void* progressContext, int option)
{
    (void)option;
    if (!image)
        return false;
    // The settings have to be on the image before Load, which does the decoding.
    image->SetDevelopSettings(developText.GetText());
    DevelopedOutputManager* outputs = GetDevelopedOutputManager(owner);
    if (!outputs)
        return false;
    // Full size, 16 bits per sample where the decoder gives them.
    ImageLoadOptions options;
    options.bitsPerPixel = 64;
    options.mode = 2;
    options.keepDeep = true;
    options.progress = progress;
    options.progressContext = progressContext;
    // An exception from loading ends as a plain false, like a load that fails.
    try
    {
        if (!image->Load(options))
            return false;
    }
    catch (...)
    {
        return false;
    }
    CDIBPtr picture = image->GetBestPageDIB(0);
    if (picture.IsNull())
        return false;
    // The decoders hand a picture written back as it is stored: its quarter
    // turns are made here.
    CDevelopParams geometry;
    // Cleared first, so that a settings text without a rotation leaves the picture unturned.
    geometry.rotationActive = 0;
    geometry.rotationRotate90 = 0;
    if (turnByHand && developText.GetText() && ReadDevelopGeometry(developText.GetText(), geometry) &&
        IsQuarterTurnEffective(geometry))
    {
        // The setting counts quarter turns: 3 gives 270 degrees.
        picture = IP_RotateDIB(picture, 90 * geometry.rotationRotate90, nullptr, nullptr);
        if (picture.IsNull())
            return false;
    }
    // A developed JPEG beside a file the encoders do not write holds 8 bits a
    // sample; only a picture written back in place keeps its 16.
    CAsset* asset = entry.IsNull() ? nullptr : entry->GetAsset();
    // The test stops at a writable format, so the reduction is not even tried there; for other
    // files a failed reduction ends the render.
    if (!(asset && asset->IsWritableFormat()) && !IP_ReduceSampleDepth(picture, nullptr, nullptr))
        return false;
    try
    {
        // With a cache the output manager also gets the settings and the callbacks; without one
        // the picture is saved directly.
        const CWideString name = cache ? outputs->CacheDeveloped(picture, developText, entry, cache, callbacks)
                                       : outputs->SaveDeveloped(entry, picture);
        // Nothing written is no developed preview.
        if (name.GetLength() == 0)
            return false;
        // The size is recorded only if the output counts as current for the entry. It is read
        // after the turn, so 6000 x 4000 turned once by 90 degrees is stored as 4000 x 6000.
        if (writeSize && outputs->IsOutputCurrent(entry, name))
        {
            SetInteger(entry, kFieldWidth, picture->GetWidth());
            SetInteger(entry, kFieldHeight, picture->GetHeight());
        }
    }
    catch (...)
    {
        return false;
    }
    return true;
}
