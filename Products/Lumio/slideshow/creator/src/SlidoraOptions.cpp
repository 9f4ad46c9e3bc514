/*
 * Loads the creator's options from named values under one settings key and writes them back under
 * the same names. Construction picks the key and loads at once; later changes last only if Save is
 * called. The values fall into two groups: the recent lists, warn and the save-project flags stand
 * apart from a reset, while the project options go back to their defaults before stored values are
 * laid over them. The string tables own their text, so strings are duplicated on the way in. A
 * name or type changed in Load must change in Save too.
 */
#include "Products/Lumio/slideshow/creator/SlidoraOptions.h"

#include "Common/foundation/PathUtil.h"
#include "Common/foundation/SettingsKey.h"
#include "Platform/win32/WideString.h"
#include "Products/Lumio/app/LumioApp.h"
#include "Products/Lumio/slideshow/player/SlideShowOptions.h"

#include <algorithm>
#include <cstring>

namespace
{
// Five 4-byte numbers, eight single bytes and 32 two-byte characters: 20 + 8 + 64.
constexpr DWORD kFontBytes = sizeof(LOGFONTW); // 92
// The byte of the SWF settings a restart keeps: save the project with an SWF output.
constexpr size_t kFlashSaveProjectByte = 17;

// Without an application object, as in a tool or a test, the key built into the program is used.
std::u16string ProgramKey()
{
    CLumioApp* app = GetLumioApp();
    return app ? app->GetProductKey() : std::u16string(LUMIO_PRODUCT_KEY);
}

// The tables own their strings: what they drop is freed.
void CopyInto(StringTable& to, const StringTable& from)
{
    // The target is emptied before the source is read, so the two must be different tables. A null
    // entry becomes an empty string, which keeps the count and the positions.
    to.RemoveAll();
    for (int i = 0; i < from.GetCount(); ++i)
        to.Add(DupStringW(from.GetAt(i) ? from.GetAt(i) : u""));
}
} // namespace

// An empty path selects the program's own key; any other path is taken as it is.
CSlidoraOptions::CSlidoraOptions(std::u16string path) : keyPath(path.empty() ? ProgramKey() : std::move(path))
{
    // Ownership is switched on before Load, which fills both tables with duplicated strings.
    audioFiles.SetOwnsItems(1);
    recentFiles.SetOwnsItems(1);
    header.font = footer.font = caption.font = slideshow::DefaultGuiFont();
    Load();
}

// Nothing is written back here: changes made since the last Save are dropped.
CSlidoraOptions::~CSlidoraOptions() = default;

// Covers the project options only. recentFiles, recentAudioFolder, warn, saveProject and flashEx
// keep their values, which lets Load read them before it calls this. The numbers here match the
// fallbacks in Load and must be changed together with them.
void CSlidoraOptions::ResetToDefaults()
{
    bgColor = 0;
    delay = 3;
    autoAdvance = 1;
    playExif = 0;
    stretchImages = 0;
    stretchVideo = 0;
    cacheSize = 5;
    autoHide = 1;
    direction = 0;
    repeat = 1;
    outputSize = kOutputAnySize;
    audioMode = 0;
    outputFolder.clear();
    projectFolder.clear();
    projectType = kProjectStandAlone;
    projectAction = 0;
    audioFiles.RemoveAll();
    const LOGFONTW gui = slideshow::DefaultGuiFont();
    // Assigning a fresh Line also puts back the members not named here, such as the text and the
    // colours.
    header = Line{.font = gui};
    footer = Line{.font = gui};
    caption = Line{.font = gui};
}

// Keeps the list newest first, with a path listed once whatever its letter case. Adding a known
// path moves it to the top with the new spelling.
void CSlidoraOptions::AddRecentFile(const std::u16string& path)
{
    // Runs from the end, so a removal does not shift entries still to be looked at.
    for (int i = recentFiles.GetCount() - 1; i >= 0; --i)
        if (recentFiles.GetAt(i) && _wcsicmp(recentFiles.GetAt(i), path.c_str()) == 0)
            recentFiles.RemoveAt(i);
    // Makes room before the insert: a full list loses its oldest entry here and is exactly full
    // again afterwards.
    while (recentFiles.GetCount() >= kMaxRecentFiles)
        recentFiles.RemoveAt(recentFiles.GetCount() - 1);
    recentFiles.InsertAt(0, DupStringW(path.c_str()));
}

void CSlidoraOptions::SetRecentAudioFolder(const std::u16string& path)
{
    // Leaves room for the terminator in Load's buffer: of a 300-character path the first 260 are
    // kept.
    recentAudioFolder = path.substr(0, kAudioFolderChars - 1);
}

void CSlidoraOptions::CopyAudioFilesTo(StringTable& out) const { CopyInto(out, audioFiles); }

void CSlidoraOptions::SetAudioFiles(const StringTable& files) { CopyInto(audioFiles, files); }

void CSlidoraOptions::Load()
{
    CSettingsKey key(rootKey, keyPath.c_str());
    auto dword = [&](const char16_t* name, DWORD fallback) { return key.GetDWORD(name, fallback); };
    auto list = [&](const char16_t* name, StringTable& into) {
        // Emptied first, so a list that cannot be read ends up empty and a second Load does not
        // add to the first.
        into.RemoveAll();
        StringTable read(64);
        read.SetOwnsItems(1);
        if (key.GetStringList(name, read) == ERROR_SUCCESS)
            for (int i = 0; i < read.GetCount(); ++i)
                into.Add(DupStringW(read.GetAt(i) ? read.GetAt(i) : u""));
    };
    list(u"SlidoraRecentFiles", recentFiles);
    warn = int(dword(u"SlidoraWarn", 0));
    saveProject = int(dword(u"SlidoraSaveProject", 1));
    {
        // Straight into its 261 characters: a value that does not fit leaves it empty.
        WCHAR folder[kAudioFolderChars] = {};
        // Counted in bytes: 261 two-byte characters make 522.
        DWORD size = sizeof folder;
        if (key.QueryValue(u"SlidoraRecentAudioFolder", reinterpret_cast<BYTE*>(folder), &size) == ERROR_SUCCESS)
        {
            // A stored string may come without its terminator, so the last character is forced to
            // zero before the buffer is read as text.
            folder[kAudioFolderChars - 1] = 0;
            recentAudioFolder = folder;
        }
    }
    {
        // Only the save-project byte of the SWF settings outlives a run.
        BYTE stored[sizeof(SlidoraFlashEx)] = {};
        DWORD size = sizeof stored;
        // Index 17 exists only from 18 stored bytes on; with a shorter value flashEx keeps what it
        // had.
        if (key.QueryValue(u"SlidoraFlashEx", stored, &size) == ERROR_SUCCESS && size > kFlashSaveProjectByte)
            flashEx.saveProject = stored[kFlashSaveProjectByte];
    }
    // Has to come before the project values: the caption's use is not read below and so takes its
    // value from here.
    ResetToDefaults();
    bgColor = dword(u"SlidoraBGColor", 0);
    delay = int(dword(u"SlidoraDelay", 3));
    autoAdvance = int(dword(u"SlidoraAutoAdvance", 1));
    playExif = int(dword(u"SlidoraPlayExif", 0));
    stretchImages = int(dword(u"SlidoraStretchImages", 0));
    stretchVideo = int(dword(u"SlidoraStretchVideo", 0));
    cacheSize = int(dword(u"SlidoraCacheSize", 5));
    autoHide = int(dword(u"SlidoraAutoHide", 1));
    direction = int(dword(u"SlidoraDirection", 0));
    repeat = int(dword(u"SlidoraRepeat", 1));
    outputSize = int(dword(u"SlidoraOutputSize", kOutputAnySize));
    audioMode = int(dword(u"SlidoraAudioMode", 0));
    list(u"SlidoraAudioFiles", audioFiles);
    outputFolder = slideshow::ReadSettingsText(key, u"SlidoraOutputFolder");
    projectFolder = slideshow::ReadSettingsText(key, u"SlidoraProjectFolder");
    projectType = int(dword(u"SlidoraProjectType", kProjectStandAlone));
    projectAction = int(dword(u"SlidoraProjectAction", 0));
    // Builds the value names from one word: Header gives SlidoraUseHeader, SlidoraUseHeaderBG and
    // SlidoraHeaderAlign. With switched false, as for the caption, no use value is read.
    auto line = [&](Line& l, const std::u16string& which, bool switched) {
        const std::u16string name = u"Slidora" + which;
        if (switched)
            l.use = int(key.GetDWORD((u"SlidoraUse" + which).c_str(), 0));
        l.useBackground = int(key.GetDWORD((u"SlidoraUse" + which + u"BG").c_str(), 1));
        l.align = int(key.GetDWORD((name + u"Align").c_str(), 1));
        l.text = slideshow::ReadSettingsText(key, name + u"Text");
        l.background = key.GetDWORD((name + u"BGColor").c_str(), 0);
        l.fontColour = key.GetDWORD((name + u"FontColor").c_str(), 0xFFFFFF);
        l.font = slideshow::ReadSettingsFont(key, name + u"Font");
    };
    line(header, u"Header", true);
    line(footer, u"Footer", true);
    line(caption, u"Caption", false);
}

void CSlidoraOptions::Save()
{
    CSettingsKey key(rootKey, keyPath.c_str());
    // Lives to the end of the function, so all the writes below happen while it is open.
    CSettingsKey::WriteGroup group(key);
    auto dword = [&](const std::u16string& name, DWORD value) { key.SetDWORD(name.c_str(), value); };
    auto text = [&](const std::u16string& name, const std::u16string& value) {
        key.SetString(name.c_str(), value.c_str());
    };
    key.SetStringList(u"SlidoraRecentFiles", recentFiles);
    // The cast keeps the bits: -1 is stored as 0xFFFFFFFF and Load's int() turns it back into -1.
    dword(u"SlidoraWarn", DWORD(warn));
    dword(u"SlidoraSaveProject", DWORD(saveProject));
    text(u"SlidoraRecentAudioFolder", recentAudioFolder);
    // The whole structure is written, though Load takes back a single byte of it.
    key.SetBinary(u"SlidoraFlashEx", &flashEx, sizeof flashEx);
    dword(u"SlidoraBGColor", bgColor);
    dword(u"SlidoraDelay", DWORD(delay));
    dword(u"SlidoraAutoAdvance", DWORD(autoAdvance));
    dword(u"SlidoraPlayExif", DWORD(playExif));
    dword(u"SlidoraStretchImages", DWORD(stretchImages));
    dword(u"SlidoraStretchVideo", DWORD(stretchVideo));
    dword(u"SlidoraCacheSize", DWORD(cacheSize));
    dword(u"SlidoraAutoHide", DWORD(autoHide));
    dword(u"SlidoraDirection", DWORD(direction));
    dword(u"SlidoraRepeat", DWORD(repeat));
    dword(u"SlidoraOutputSize", DWORD(outputSize));
    dword(u"SlidoraAudioMode", DWORD(audioMode));
    key.SetStringList(u"SlidoraAudioFiles", audioFiles);
    text(u"SlidoraOutputFolder", outputFolder);
    text(u"SlidoraProjectFolder", projectFolder);
    dword(u"SlidoraProjectType", DWORD(projectType));
    dword(u"SlidoraProjectAction", DWORD(projectAction));
    // The counterpart of Load's line: the same names, and again no use value for the caption.
    auto line = [&](const Line& l, const std::u16string& which, bool switched) {
        const std::u16string name = u"Slidora" + which;
        if (switched)
            dword(u"SlidoraUse" + which, DWORD(l.use));
        dword(u"SlidoraUse" + which + u"BG", DWORD(l.useBackground));
        dword(name + u"Align", DWORD(l.align));
        text(name + u"Text", l.text);
        dword(name + u"BGColor", l.background);
        dword(name + u"FontColor", l.fontColour);
        // The font is stored as the raw bytes of the structure, so its layout is part of the
        // stored format.
        key.SetBinary((name + u"Font").c_str(), &l.font, kFontBytes);
    };
    line(header, u"Header", true);
    line(footer, u"Footer", true);
    line(caption, u"Caption", false);
}
