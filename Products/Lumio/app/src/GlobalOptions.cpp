/*
 * Loads and saves the program-wide settings and keeps the desktop's autostart entry in step with
 * one of them. The numbers and the database path come from the registry, but whether the program
 * runs on startup is decided by the autostart file's Exec line. Save writes the registry values in
 * a fixed order and then writes or removes that file. Because the destructor calls Save, the end
 * of an options object touches the file too.
 */
#include "Products/Lumio/app/GlobalOptions.h"

#include "Platform/win32/UserFolders.h"
#include "Products/Lumio/app/src/OptionValues.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unistd.h>

using options::Value;
using G = CGlobalOptions;

namespace
{
const Value<G> kValues[] = {
    {.name = u"RunInTray", .number = &G::runInTray, .def = 0},
    {.name = u"ShowTrayIcon", .number = &G::showTrayIcon, .def = 0},
    {.name = u"ShowNewDeviceDlg", .number = &G::showNewDeviceDlg, .def = 1},
    {.name = u"AutoDetectInserts", .number = &G::autoDetectInserts, .def = 1},
    {.name = u"ShowScreenCapTips", .number = &G::showScreenCapTips, .def = 1},
    {.name = u"VerifyFileAssocs", .number = &G::verifyFileAssocs, .def = 1},
    {.name = u"UseExceptionFilter", .number = &G::useExceptionFilter, .def = 1},
    {.name = u"ShowQuickStart", .number = &G::showQuickStart, .def = 1},
    {.name = u"ShowStartupWizard", .number = &G::showStartupWizard, .def = 1,
     .feature = CGlobalOptions::kStartupWizardFeature},
};
constexpr const WCHAR* kDBPath = u"DBPath";
constexpr const WCHAR* kRunOnStartup = u"RunOnStartup";
// RunOnStartup and DBPath have no entry in kValues; Save's callback writes them. It compares
// pointers, not text, so the list has to use the two named constants: an equal literal need not
// have the same address.
const WCHAR* const kSaveOrder[] = {u"RunInTray", u"ShowTrayIcon", u"ShowNewDeviceDlg", u"AutoDetectInserts",
                                   u"ShowScreenCapTips", u"VerifyFileAssocs", kRunOnStartup,
                                   u"UseExceptionFilter", kDBPath, u"ShowQuickStart", u"ShowStartupWizard"};

// The leading blank separates the switch from the closing quote of the program path, making it an
// argument of its own.
constexpr const char* kTraySwitch = " /tray";

std::mutex programLock;
// Callers hold programLock for as long as they use the reference.
std::string& ProgramOverride()
{
    static std::string path;
    return path;
}

std::string ProgramPath()
{
    {
        std::lock_guard guard(programLock);
        if (!ProgramOverride().empty())
            return ProgramOverride();
    }
    char buffer[4096];
    // readlink adds no terminator, so the string is built from the returned length. A failure
    // gives an empty path.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// The Exec line's command, or "" when the entry is missing or has none.
std::string ReadAutostartExec()
{
    std::ifstream in(CGlobalOptions::AutostartFile());
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Exec=", 0) == 0)
            return line.substr(5);
    return std::string();
}

// A desktop entry's Exec quoting: inside double quotes, '"', '`', '$' and '\'
// are escaped with '\', and '\' itself once more for the key's own escapes.
std::string QuoteForExec(const std::string& path)
{
    std::string quoted = "\"";
    for (char c : path)
    {
        // With the character itself added below, a dollar sign comes out behind two backslashes,
        // one backslash becomes four, and "100%" becomes "100%%".
        if (c == '"' || c == '`' || c == '$')
            quoted += "\\\\";
        else if (c == '\\')
            quoted += "\\\\\\";
        else if (c == '%')
            quoted += '%'; // field codes are "%x"; a literal one is doubled
        quoted += c;
    }
    return quoted + "\"";
}

void WriteAutostart()
{
    std::string file = CGlobalOptions::AutostartFile();
    win32::MakeFolders(file.substr(0, file.rfind('/')));
    // Written beside the real entry and renamed over it, so a reader finds the old entry or the
    // new one, not a half-written one. The inner block closes the stream before the rename.
    std::string temporary = file + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Lumio\n"
               "Exec="
            << QuoteForExec(ProgramPath()) << kTraySwitch
            << "\n"
               "X-GNOME-Autostart-enabled=true\n";
        if (!out)
            return;
    }
    std::rename(temporary.c_str(), file.c_str());
}
} // namespace

std::string CGlobalOptions::AutostartFile()
{
    return win32::UserConfigDir() + "/autostart/Lumio.desktop";
}

// An empty path brings back the running executable's own path. The entry itself changes at the
// next Save that has runOnStartup set.
void CGlobalOptions::SetProgramPathForAutostart(const std::string& path)
{
    std::lock_guard guard(programLock);
    ProgramOverride() = path;
}

CGlobalOptions::CGlobalOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CGlobalOptions::~CGlobalOptions()
{
    Save();
}

void CGlobalOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    if (!IsFeatureAvailable(kStartupWizardFeature))
        showStartupWizard = 0;
    options::ReadValues<G>(key, *this, kValues);
    CString stored;
    if (options::ReadText(key, kDBPath, stored))
        dbPath = stored;
    // Covers both a missing value and a stored empty one.
    if (dbPath.IsEmpty())
        dbPath = options::JoinFolder(options::LocalAppDataFolder(), u"Vor Systems\\Catalogs\\120\\Default");
    if (savedSearchesFolder.IsEmpty())
        savedSearchesFolder = options::JoinFolder(options::LocalAppDataFolder(), u"Vor Systems\\SavedSearches");
    // The RunOnStartup number that Save stores is not consulted, so an entry deleted from outside
    // turns the option off at the next load.
    runOnStartup = ReadAutostartExec().empty() ? 0 : 1;
}

void CGlobalOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    {
        CSettingsKey::WriteGroup group(key);
        options::WriteInOrder<G>(key, *this, kValues, kSaveOrder, [&](const WCHAR* name) {
            if (name == kRunOnStartup)
                options::WriteNumber(key, name, runOnStartup);
            else if (name == kDBPath)
                options::WriteText(key, name, dbPath);
        });
    }
    if (runOnStartup)
        WriteAutostart();
    else
        std::remove(AutostartFile().c_str());
}
