/*
 * Keeps a small group of transfer settings in the registry, below the product key in
 * HKEY_CURRENT_USER. The constructor loads the group and the destructor saves it, so field changes
 * made in between are written without an explicit Save. The numbers go through one table of rows;
 * the folder is handled beside it because its default is worked out at run time.
 */
#include "Products/Lumio/app/OnlineOptions.h"

#include "Products/Lumio/app/src/OptionValues.h"

using options::Value;
using O = COnlineOptions;

namespace
{
// No row of kValues has this name, which is what makes WriteInOrder pass it to the callback in
// Save.
constexpr const WCHAR* kTempFolder = u"OnlineTempFolder";
constexpr const WCHAR* kSubKey = u"\\VorOnline";
// Read in this order (after the folder) ...
const Value<O> kValues[] = {
    {.name = u"OnlineUploadsCnt", .number = &O::uploadsCnt, .def = O::kDefaultTransfers},
    {.name = u"OnlineDownloadsCnt", .number = &O::downloadsCnt, .def = O::kDefaultTransfers},
    {.name = u"OnlinePauseTransfersOnShutdown", .number = &O::pauseTransfersOnShutdown, .def = 0},
    {.name = u"OnlineResumeTransfersOnStartup", .number = &O::resumeTransfersOnStartup, .def = 0},
    {.name = u"OnlineRatingConversion", .number = &O::ratingConversion, .def = 0},
};
// ... and written in this one.
const WCHAR* const kSaveOrder[] = {kTempFolder,
                                   u"OnlinePauseTransfersOnShutdown",
                                   u"OnlineResumeTransfersOnStartup",
                                   u"OnlineRatingConversion",
                                   u"OnlineDownloadsCnt",
                                   u"OnlineUploadsCnt"};
} // namespace

CString COnlineOptions::DefaultDataFolder()
{
    return options::JoinFolder(options::LocalAppDataFolder(), u"Vor Systems\\VorOnline");
}

COnlineOptions::COnlineOptions(const CString& productKeyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, productKeyPath + kSubKey)
{
    Load();
}

COnlineOptions::~COnlineOptions()
{
    Save();
}

void COnlineOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    // ReadText leaves its output alone when the value is missing, so the old text is cleared
    // first: a missing value and a stored empty one then both end in the default.
    tempFolder = CString();
    options::ReadText(key, kTempFolder, tempFolder);
    if (tempFolder.IsEmpty())
        tempFolder = DefaultDataFolder();
    options::ReadValues<O>(key, *this, kValues);
}

void COnlineOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    CSettingsKey::WriteGroup group(key);
    options::WriteInOrder<O>(key, *this, kValues, kSaveOrder,
                             [&](const WCHAR* name) { options::WriteText(key, name, tempFolder); });
}

void COnlineOptions::SetDefaults()
{
    // Changes the fields alone; the registry follows at the next Save or at destruction.
    tempFolder = DefaultDataFolder();
    pauseTransfersOnShutdown = 0;
    resumeTransfersOnStartup = 0;
    downloadsCnt = kDefaultTransfers;
    uploadsCnt = kDefaultTransfers;
    ratingConversion = 0;
    // Runs after both counts are set and takes the uploads first. Load makes no such call.
    if (transferLimits)
        transferLimits(uploadsCnt, downloadsCnt);
}
