/*
 * Keeps a set of options under a registry key of the current user, loaded by the constructor and
 * saved by the destructor. The numbers travel through the kValues table, while the two folders and
 * the pane ratio are read by hand in Load and written by hand in the callback of Save. The file
 * list's options share the same key path: they are created on the first request and from then on
 * saved together with this object.
 */
#include "Products/Lumio/app/BurnBasketOptions.h"

#include "Common/items/SpecialFolders.h"
#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/FileListOptions.h"
#include "Products/Lumio/app/src/OptionValues.h"

#include <cstring>

using options::Value;
using B = CBurnBasketOptions;

namespace
{
constexpr const WCHAR* kShelfDiscIdMode = u"ShelfDiscIdMode";
// Save recognises the hand-written values by comparing pointers, not text. kSaveOrder therefore
// has to name them through these constants; a repeated literal might have another address and
// match no branch.
constexpr const WCHAR* kTempFolder = u"BurnBasketTempFolder";
constexpr const WCHAR* kPaneSizeRatio = u"PaneSizeRatio";
constexpr const WCHAR* kLoadSaveFolder = u"BurnBasketLoadSaveFolder";

const Value<B> kValues[] = {
    {.name = kShelfDiscIdMode, .number = &B::shelfDiscIdMode, .def = 1, .reset = 1},
    {.name = u"BurnBasketShowWelcomePage", .number = &B::showWelcomePage, .def = 1, .reset = 1},
    {.name = u"ViewerWarning", .number = &B::viewerWarning, .def = 1, .reset = 1},
    {.name = u"ShowMultiSessionWarning", .number = &B::showMultiSessionWarning, .def = 1, .reset = 1},
    {.name = u"ShowOptions", .number = &B::showOptions, .def = 0, .reset = 0},
    {.name = u"IncludeCatalog", .number = &B::includeCatalog, .def = 1, .reset = 1},
    {.name = u"Autorun", .number = &B::autorun, .def = 1, .reset = 1},
    {.name = u"Resize", .number = &B::resize, .def = 1, .reset = 1},
    {.name = u"ResizeWidth", .number = &B::resizeWidth, .def = 640, .reset = 640},
    {.name = u"ResizeHeight", .number = &B::resizeHeight, .def = 480, .reset = 480},
    {.name = u"ShowAssociatedFilesWarning", .number = &B::showAssociatedFilesWarning, .def = 1, .reset = 1},
};
// Holds the names in kValues plus the three that Save writes by hand. A new number option needs
// its name here as well as a row in kValues.
const WCHAR* const kSaveOrder[] = {kShelfDiscIdMode,      u"BurnBasketShowWelcomePage",
                                   kTempFolder,           u"ViewerWarning",
                                   kPaneSizeRatio,        u"ShowOptions",
                                   u"IncludeCatalog",     u"Autorun",
                                   u"Resize",             u"ResizeWidth",
                                   u"ResizeHeight",       kLoadSaveFolder,
                                   u"ShowMultiSessionWarning", u"ShowAssociatedFilesWarning"};
} // namespace

CString CBurnBasketOptions::DefaultTempFolder()
{
    return options::JoinFolder(options::LocalAppDataFolder(), u"Vor Systems\\Burn Basket\\120");
}

CString CBurnBasketOptions::DefaultLoadSaveFolder()
{
    CWideString display, parsing;
    GetDefaultFolderInfo(display, parsing);
    return CString(parsing.GetText());
}

CBurnBasketOptions::CBurnBasketOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CBurnBasketOptions::~CBurnBasketOptions()
{
    // The order matters: Save still needs the file list through fileList, and that shared pointer
    // has to let go before the object it points to is destroyed.
    Save();
    fileList.Release();
    ownedFileList.reset(); // its destructor saves it once more
}

void CBurnBasketOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    options::ReadValues<B>(key, *this, kValues);
    SetShelfDiscIdMode(shelfDiscIdMode);
    // Cleared first, so that a folder from an earlier Load cannot remain when nothing is read; an
    // empty result then takes the default.
    tempFolder = CString();
    options::ReadText(key, kTempFolder, tempFolder);
    if (tempFolder.IsEmpty())
        tempFolder = DefaultTempFolder();
    std::vector<BYTE> ratio;
    // The stored bytes are used only when their size matches the array exactly, which keeps the
    // copy within both buffers. A missing value or one of another size gives the default ratio.
    if (options::ReadBytes(key, kPaneSizeRatio, ratio) && ratio.size() == sizeof paneSizeRatio)
        std::memcpy(paneSizeRatio, ratio.data(), sizeof paneSizeRatio);
    else
        std::memcpy(paneSizeRatio, kDefaultRatio, sizeof paneSizeRatio);
    loadSaveFolder = CString();
    options::ReadText(key, kLoadSaveFolder, loadSaveFolder);
    if (loadSaveFolder.IsEmpty())
        loadSaveFolder = DefaultLoadSaveFolder();
}

void CBurnBasketOptions::Save()
{
    {
        // The inner block ends the write group and then closes the key before the file list's
        // options save themselves under the same path.
        CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
        CSettingsKey::WriteGroup group(key);
        options::WriteInOrder<B>(key, *this, kValues, kSaveOrder, [&](const WCHAR* name) {
            if (name == kTempFolder)
                options::WriteText(key, name, tempFolder);
            else if (name == kLoadSaveFolder)
                options::WriteText(key, name, loadSaveFolder);
            else if (name == kPaneSizeRatio)
                key.SetBinary(name, paneSizeRatio, sizeof paneSizeRatio);
        });
    }
    if (!fileList.IsNull())
        fileList.Lock()->Save();
}

void CBurnBasketOptions::SetDefaults()
{
    options::ResetValues<B>(*this, kValues);
    // An empty default leaves the current temp folder in place.
    if (CString folder = DefaultTempFolder(); !folder.IsEmpty())
        tempFolder = folder;
    loadSaveFolder = DefaultLoadSaveFolder();
}

void CBurnBasketOptions::GetFileListOptions(LockedRefCountPtr<CFileListOptions>& out)
{
    // The first call creates the object, and later calls hand out the same one. ownedFileList owns
    // it; fileList is the counted pointer shared with callers.
    if (fileList.IsNull())
    {
        ownedFileList = std::make_unique<CFileListOptions>(GetKeyPath());
        fileList.Reset(ownedFileList.get());
    }
    out = fileList;
}
