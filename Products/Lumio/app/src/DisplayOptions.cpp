/*
 * Loads and saves three groups of user options under HKEY_CURRENT_USER: colour management, display
 * and the thumbnail cache. Each constructor loads its fields and each destructor saves them, so
 * values changed in memory reach the store at the latest when the object goes. The first two
 * groups drive reading, resetting and writing from a table of values plus a separate list that
 * fixes the write order; gamma and the cache paths are handled by hand. Loading the colour options
 * also hands the resulting settings to the colour management code.
 */
#include "Products/Lumio/app/DisplayOptions.h"

#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/src/OptionValues.h"

using options::Value;

namespace
{
using CM = CColorMgtOptions;
// Each row ties a stored name to a member, either a number or a text. Load and SetDefaults walk
// this table, while Save goes by kColorSaveOrder, so a new option needs an entry in both.
const Value<CM> kColorValues[] = {
    {.name = u"ColorMgt-Enabled", .number = &CM::enabled, .def = 0, .reset = 0},
    {.name = u"ColorMgt-Proof", .number = &CM::proof, .def = 0, .reset = 0},
    {.name = u"ColorMgt-UseEmbedded", .number = &CM::useEmbedded, .def = 0, .reset = 0},
    {.name = u"ColorMgt-EnabledPreview", .number = &CM::enabledPreview, .def = 0, .reset = 0},
    {.name = u"ColorMgt-InputProfile", .text = &CM::inputProfile, .resetText = true},
    {.name = u"ColorMgt-MonitorProfile", .text = &CM::monitorProfile, .resetText = true},
    {.name = u"ColorMgt-PrinterProfile", .text = &CM::printerProfile, .resetText = true},
    {.name = u"ColorMgt-ProofProfile", .text = &CM::proofProfile, .resetText = true},
    {.name = u"ColorMgt-BasicIntent", .number = &CM::basicIntent, .def = 0, .reset = 0},
    {.name = u"ColorMgt-ProofIntent", .number = &CM::proofIntent, .def = 1, .reset = 1},
};
const WCHAR* const kColorSaveOrder[] = {
    u"ColorMgt-Enabled",        u"ColorMgt-EnabledPreview", u"ColorMgt-Proof",
    u"ColorMgt-UseEmbedded",    u"ColorMgt-InputProfile",   u"ColorMgt-MonitorProfile",
    u"ColorMgt-PrinterProfile", u"ColorMgt-ProofProfile",   u"ColorMgt-BasicIntent",
    u"ColorMgt-ProofIntent"};

using D = CDisplayOptions;
constexpr const WCHAR* kGamma = u"GammaVal";
constexpr const WCHAR* kRawPreview = u"UseRAWEmbeddedPreview";
constexpr double kDefaultGamma = 1.0;
// The def and reset of a row can differ: BackupTimeInterval has 3 and 2. Gamma has no row, because
// it is a real number kept as text.
const Value<D> kDisplayValues[] = {
    {.name = u"Dither8", .number = &D::dither8, .def = 1, .reset = 1},
    {.name = u"Dither16", .number = &D::dither16, .def = 1, .reset = 1},
    {.name = u"Dither8PV", .number = &D::dither8PV, .def = 1, .reset = 1},
    {.name = u"Dither16PV", .number = &D::dither16PV, .def = 1, .reset = 1},
    {.name = u"Dither8TN", .number = &D::dither8TN, .def = 1, .reset = 1},
    {.name = u"Dither16TN", .number = &D::dither16TN, .def = 1, .reset = 1},
    {.name = u"UseGamma", .number = &D::useGamma, .def = 0, .reset = 0},
    {.name = u"UseImageAnimation", .number = &D::useImageAnimation, .def = 1, .reset = 1},
    {.name = u"ViewingResampleLevel", .number = &D::viewingResampleLevel, .def = 0, .reset = 0},
    {.name = u"ShowBackupReminder", .number = &D::showBackupReminder, .def = 1, .reset = 1},
    {.name = u"BackupTimeInterval", .number = &D::backupTimeInterval, .def = 3, .reset = 2},
    {.name = kRawPreview, .number = &D::useRAWEmbeddedPreview, .def = 1, .reset = 1,
     .feature = CDisplayOptions::kRawPreviewFeature},
};
// Names each row of kDisplayValues once, plus kGamma, which Save writes through its callback.
const WCHAR* const kDisplaySaveOrder[] = {
    u"Dither8",           u"Dither16",           u"Dither8PV",          u"Dither16PV",
    u"Dither8TN",         u"Dither16TN",         u"UseGamma",           u"ViewingResampleLevel",
    u"UseImageAnimation", u"ShowBackupReminder", u"BackupTimeInterval", kGamma,
    kRawPreview};
} // namespace

// ---- CColorMgtOptions ----

CColorMgtOptions::CColorMgtOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CColorMgtOptions::~CColorMgtOptions()
{
    Save();
}

// Reads the stored values and then applies them, so calling Load again also changes the active
// colour settings. Save and SetDefaults only touch the fields and the store.
void CColorMgtOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    options::ReadValues<CM>(key, *this, kColorValues);
    ColorManagementSettings settings;
    settings.inputProfile = inputProfile;
    settings.monitorProfile = monitorProfile;
    settings.intent = basicIntent;
    // Both switches must be on for colour management to be active: enabled 1 with enabledPreview 0
    // gives 0. The two fields themselves keep their own values, so Save writes them back unmerged.
    settings.enabled = enabled && enabledPreview ? 1 : 0;
    settings.useEmbedded = useEmbedded;
    ApplyColorManagementSettings(settings);
}

void CColorMgtOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    // Declared after the key, so it is destroyed first and the group ends while the key is still
    // open.
    CSettingsKey::WriteGroup group(key);
    options::WriteInOrder<CM>(key, *this, kColorValues, kColorSaveOrder);
}

// Writes the reset values at once, unlike CDisplayOptions::SetDefaults, which changes only the
// fields and leaves the writing to a later Save or the destructor.
void CColorMgtOptions::SetDefaults()
{
    options::ResetValues<CM>(*this, kColorValues);
    Save();
}

// ---- CDisplayOptions ----

CDisplayOptions::CDisplayOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CDisplayOptions::~CDisplayOptions()
{
    Save();
}

void CDisplayOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    // Set before the table is read, so the field holds 1 even if the read leaves this
    // feature-bound row alone.
    useRAWEmbeddedPreview = 1;
    options::ReadValues<D>(key, *this, kDisplayValues);
    CString text;
    // A missing value gives 1.0; text that is present goes through ParseReal, the counterpart of
    // FormatReal in Save.
    gammaVal = options::ReadText(key, kGamma, text) ? options::ParseReal(text) : kDefaultGamma;
}

void CDisplayOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    CSettingsKey::WriteGroup group(key);
    // The callback writes gammaVal under whatever name it receives, so kGamma must stay the only
    // name in the order list without a table row.
    options::WriteInOrder<D>(key, *this, kDisplayValues, kDisplaySaveOrder,
                             [&](const WCHAR* name) { options::WriteText(key, name, options::FormatReal(gammaVal)); });
}

void CDisplayOptions::SetDefaults()
{
    options::ResetValues<D>(*this, kDisplayValues);
    gammaVal = kDefaultGamma;
}

// ---- CFileCacheOptions ----

CFileCacheOptions::CFileCacheOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CFileCacheOptions::~CFileCacheOptions()
{
    Save();
}

void CFileCacheOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    CString text;
    // A missing value leaves the field as it was, because the text is assigned only after a
    // successful read.
    if (options::ReadText(key, u"ThumbCachePath", text))
        thumbCachePath = text;
    if (options::ReadText(key, u"ThumbCacheOldFiles", text))
        thumbCacheOldFiles = text;
    // Covers both a missing and an empty stored path. The default folder put in here is then
    // written by Save, so it becomes an explicit setting.
    if (thumbCachePath.IsEmpty())
        thumbCachePath = options::JoinFolder(options::AppDataFolder(), u"Vor Systems\\Lumio\\Cache");
}

void CFileCacheOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    options::WriteText(key, u"ThumbCachePath", thumbCachePath);
    options::WriteText(key, u"ThumbCacheOldFiles", thumbCacheOldFiles);
}
