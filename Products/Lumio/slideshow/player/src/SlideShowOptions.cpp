/*
 * Keeps the slide show's settings in memory and in the registry under HKEY_CURRENT_USER. The
 * constructor loads them and the destructor saves them, so changes made through the setters in
 * between reach the registry when the object goes away. Load and Save must agree on value names
 * and types, since each spells them out separately. Themes, effects and transitions are held as
 * display text, and two static lookups turn theme and effect text into the numbers the player
 * takes.
 */
#include "Products/Lumio/slideshow/player/SlideShowOptions.h"

#include "Common/foundation/PathUtil.h"
#include "Common/foundation/SettingsKey.h"
#include "Common/foundation/Table.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/windows/Resource.h"

#include <cstring>

namespace
{
// Stands for "no TransCount value stored". It becomes -1 once Load converts it to int, which keeps
// it apart from a stored 0, meaning that no transition was chosen.
constexpr DWORD kMissingCount = DWORD(-1);
// Five 4-byte numbers (20), eight single bytes (8) and a face name of 32 two-byte characters (64)
// make 92.
constexpr DWORD kFontBytes = sizeof(LOGFONTW); // 92

// Gives at most 255 characters, as the buffer also holds the terminator; longer text is cut. An id
// without a string gives an empty result.
std::u16string ResourceText(UINT id)
{
    WCHAR buffer[256] = {};
    const int n = LoadStringW(AfxGetResourceHandle(), id, buffer, 256);
    return std::u16string(buffer, n > 0 ? size_t(n) : 0);
}

} // namespace

namespace slideshow
{
// The buffer GetString hands back belongs to the caller, so it is copied and then freed with
// delete[]. A null result reads as empty text.
std::u16string ReadSettingsText(const CSettingsKey& key, const std::u16string& name)
{
    BYTE* raw = key.GetString(name.c_str());
    if (!raw)
        return {};
    std::u16string text(reinterpret_cast<const WCHAR*>(raw));
    delete[] raw;
    return text;
}

LOGFONTW DefaultGuiFont()
{
    LOGFONTW font{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    return font;
}

// Accepts the stored bytes only if their size is exactly that of a LOGFONTW. A missing value, a
// failed read or another size gives the default GUI font, so the result is filled in either way.
LOGFONTW ReadSettingsFont(const CSettingsKey& key, const std::u16string& name)
{
    BYTE buffer[kFontBytes] = {};
    DWORD size = kFontBytes;
    if (key.QueryValue(name.c_str(), buffer, &size) != ERROR_SUCCESS || size != kFontBytes)
        return DefaultGuiFont();
    LOGFONTW font{};
    std::memcpy(&font, buffer, kFontBytes);
    return font;
}
} // namespace slideshow

using slideshow::DefaultGuiFont;

// Load runs in the body because it needs keyPath to open the key.
CSlideShowOptions::CSlideShowOptions(std::u16string keyPath, std::u16string section)
    : section(std::move(section)), keyPath(std::move(keyPath))
{
    header.font = footer.font = DefaultGuiFont();
    Load();
}

// With two objects on the same key and section, the one destroyed last decides what stays stored.
CSlideShowOptions::~CSlideShowOptions() { Save(); }

// Compares against the theme texts of the current resources. The second pair, for example, gives
// 2. Text that matches none, such as one stored under resources in another language, gives 0.
int CSlideShowOptions::DisplayModeOfTheme(const std::u16string& theme)
{
    const std::pair<UINT, int> kModes[] = {{kTextThemePanAndZoom, 1},
                                           {kTextThemeTwoPictures, 2},
                                           {kTextThemeFourPictures, 3},
                                           {kTextThemeCollage, 4}};
    for (const auto& [text, mode] : kModes)
        if (theme == ResourceText(text))
            return mode;
    return 0;
}

int CSlideShowOptions::PictureEffectOfText(const std::u16string& effect)
{
    const std::pair<UINT, int> kEffects[] = {{kTextEffectChannelMixer, 1},
                                             {kTextEffectColorize, 2},
                                             {kTextEffectSaturation, 3},
                                             {kTextEffectDiffuseGlow, 4}};
    for (const auto& [text, number] : kEffects)
        if (effect == ResourceText(text))
            return number;
    return 0;
}

// Only situations 0 to 3 have a stored answer. Others get the viewer's list here and 1 from
// GetSourceDontAsk, and the setters ignore them.
int CSlideShowOptions::GetSourceChoice(int situation) const
{
    return situation >= 0 && situation < 4 ? sources[situation].choice : kSourceViewerList;
}

int CSlideShowOptions::GetSourceDontAsk(int situation) const
{
    return situation >= 0 && situation < 4 ? sources[situation].dontAsk : 1;
}

void CSlideShowOptions::SetSourceChoice(int situation, int choice)
{
    if (situation >= 0 && situation < 4)
        sources[situation].choice = choice;
}

void CSlideShowOptions::SetSourceDontAsk(int situation, int dontAsk)
{
    if (situation >= 0 && situation < 4)
        sources[situation].dontAsk = dontAsk;
}

void CSlideShowOptions::Load()
{
    CSettingsKey key(HKEY_CURRENT_USER, keyPath.c_str());
    auto dword = [&](const char16_t* name, DWORD fallback) { return key.GetDWORD(Name(name).c_str(), fallback); };
    bgColor = dword(u"BGColor", 0);
    delay = int(dword(u"Delay", 9));
    effect = slideshow::ReadSettingsText(key, Name(u"Effect"));
    theme = slideshow::ReadSettingsText(key, Name(u"Theme"));
    if (theme.empty())
        theme = ResourceText(kTextDefaultTheme);
    transitions.clear();
    const int count = int(dword(u"TransCount", kMissingCount));
    // The count only tells three cases apart; the length comes from the list itself. A positive
    // count reads the names, 0 leaves the transitions empty as the user left them, and a missing
    // count gives the default transition.
    if (count > 0)
    {
        StringTable names(32);
        // The table frees its strings at the end of this block, so the names are copied out before
        // that.
        names.SetOwnsItems(1);
        if (key.GetStringList(Name(u"Transitions").c_str(), names) == ERROR_SUCCESS)
            for (int i = 0; i < names.GetCount(); ++i)
                transitions.emplace_back(names.GetAt(i) ? names.GetAt(i) : u"");
    }
    else if (count == -1)
        transitions.push_back(ResourceText(kTextDefaultTransition));
    playExif = int(dword(u"PlayExif", 0));
    stretchImages = int(dword(u"StretchImages", 0));
    stretchVideo = int(dword(u"StretchVideo", 0));
    cacheSize = int(dword(u"CacheSize", 40));
    autoHide = int(dword(u"AutoHide", 1));
    direction = int(dword(u"Direction", 0));
    repeat = int(dword(u"Repeat", 1));
    monitor = slideshow::ReadSettingsText(key, Name(u"Monitor"));
    musicFolder = slideshow::ReadSettingsText(key, Name(u"MusicFolder"));
    // Builds the value names from one word: "Header" gives UseHeader, UseHeaderBG, HeaderAlign,
    // HeaderText, HeaderBGColor, HeaderFontColor and HeaderFont. The lambda of the same name in
    // Save must build the same ones.
    auto caption = [&](Caption& c, const std::u16string& which) {
        c.use = int(key.GetDWORD(Name((u"Use" + which).c_str()).c_str(), 0));
        c.useBackground = int(key.GetDWORD(Name((u"Use" + which + u"BG").c_str()).c_str(), 1));
        c.align = int(key.GetDWORD(Name((which + u"Align").c_str()).c_str(), 1));
        c.text = slideshow::ReadSettingsText(key, Name((which + u"Text").c_str()));
        c.background = key.GetDWORD(Name((which + u"BGColor").c_str()).c_str(), 0);
        c.fontColour = key.GetDWORD(Name((which + u"FontColor").c_str()).c_str(), 0xFFFFFF);
        c.font = slideshow::ReadSettingsFont(key, Name((which + u"Font").c_str()));
    };
    caption(header, u"Header");
    caption(footer, u"Footer");
    const char16_t* kSourceNames[4] = {u"NoSel", u"Media", u"Folder", u"MediaFolder"};
    // Each default is a choice the file source page offers in that situation: 0 in situation 0, 2
    // in situation 1, 3 in situation 2 and 5 in situation 3.
    const int kDefaultChoices[4] = {0, 2, 3, 5};
    for (int i = 0; i < 4; ++i)
    {
        sources[i].choice = int(dword(kSourceNames[i], DWORD(kDefaultChoices[i])));
        sources[i].dontAsk = int(key.GetDWORD(Name((std::u16string(kSourceNames[i]) + u"DontAsk").c_str()).c_str(), 1));
    }
    showSlideshowWarning = int(dword(u"ShowSlideshowWarning", 1));
    // Read under its bare name, without Name(); Save writes it the same way.
    setAsDefaultScreenSaver = int(key.GetDWORD(u"SetAsDefaultScreenSaver", 1));
}

void CSlideShowOptions::Save()
{
    CSettingsKey key(HKEY_CURRENT_USER, keyPath.c_str());
    // Stays in scope until Save returns, so the writes below all happen while it exists.
    CSettingsKey::WriteGroup group(key);
    auto dword = [&](const std::u16string& name, DWORD value) { key.SetDWORD(Name(name.c_str()).c_str(), value); };
    auto text = [&](const std::u16string& name, const std::u16string& value) {
        key.SetString(Name(name.c_str()).c_str(), value.c_str());
    };
    dword(u"BGColor", bgColor);
    dword(u"Delay", DWORD(delay));
    text(u"Theme", theme);
    text(u"Effect", effect);
    // Written even when it is 0. An old Transitions list may then remain in the key, but Load does
    // not read it while the count is 0.
    dword(u"TransCount", DWORD(transitions.size()));
    if (!transitions.empty())
    {
        StringTable names(32);
        // The table frees what it holds, so it gets duplicates and not pointers into the strings
        // of transitions.
        names.SetOwnsItems(1);
        for (const std::u16string& name : transitions)
            names.Add(DupStringW(name.c_str()));
        key.SetStringList(Name(u"Transitions").c_str(), names);
    }
    dword(u"PlayExif", DWORD(playExif));
    dword(u"StretchImages", DWORD(stretchImages));
    dword(u"StretchVideo", DWORD(stretchVideo));
    dword(u"CacheSize", DWORD(cacheSize));
    dword(u"AutoHide", DWORD(autoHide));
    dword(u"Direction", DWORD(direction));
    dword(u"Repeat", DWORD(repeat));
    text(u"Monitor", monitor);
    text(u"MusicFolder", musicFolder);
    auto caption = [&](const Caption& c, const std::u16string& which) {
        dword(u"Use" + which, DWORD(c.use));
        dword(u"Use" + which + u"BG", DWORD(c.useBackground));
        dword(which + u"Align", DWORD(c.align));
        text(which + u"Text", c.text);
        dword(which + u"BGColor", c.background);
        dword(which + u"FontColor", c.fontColour);
        key.SetBinary(Name((which + u"Font").c_str()).c_str(), &c.font, kFontBytes);
    };
    caption(header, u"Header");
    caption(footer, u"Footer");
    const char16_t* kSourceNames[4] = {u"NoSel", u"Media", u"Folder", u"MediaFolder"};
    for (int i = 0; i < 4; ++i)
    {
        dword(kSourceNames[i], DWORD(sources[i].choice));
        dword(std::u16string(kSourceNames[i]) + u"DontAsk", DWORD(sources[i].dontAsk));
    }
    dword(u"ShowSlideshowWarning", DWORD(showSlideshowWarning));
    key.SetDWORD(u"SetAsDefaultScreenSaver", DWORD(setAsDefaultScreenSaver));
}
