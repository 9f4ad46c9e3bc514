// The slide show's settings: timing, order, display mode, picture effect,
// the chosen transitions, stretching, music folder, header and footer
// captions, the file source of each kind of selection and two flags of the
// commands around the show. One object per command: it loads every value
// of its section when made and writes them all back when it goes.
//
//     {
//         CSlideShowOptions settings(LUMIO_PRODUCT_KEY, u"SlideShow");
//         settings.SetDelay(5);
//     } // saved: "SlideShowDelay" = 5
//
// Values live under HKEY_CURRENT_USER <key path>, each named by the section
// followed by the name ("SlideShowDelay"), except "SetAsDefaultScreenSaver",
// which has no section. User-interface thread only.
#pragma once

#include "Platform/win32/Types.h"
#include "Platform/windows/Gdi.h"

#include <string>
#include <vector>

// The file-source choices a selection may take (the number stored).
enum SlideShowSource : int
{
    kSourceListItems = 0,          // every entry of the list
    kSourceListItemsExpanded = 1,  // the list, its folders opened at every level
    kSourceSelection = 2,          // the selection as it is
    kSourceSelectedFolders = 3,    // the selected folders' files
    kSourceSelectedFoldersDeep = 4,// the selected folders at every level
    kSourceSelectionOpened = 5,    // the selection, its folders opened
    kSourceSelectionDeep = 6,      // the selection, its folders opened at every level
    kSourceViewerList = 7,         // the viewer's list (as 6)
    kSourceBasket = 8,             // the image basket
};

class CSettingsKey;

namespace slideshow
{
// The stock GUI font's LOGFONTW.
LOGFONTW DefaultGuiFont();
// A text value of the key; empty when missing.
std::u16string ReadSettingsText(const CSettingsKey& key, const std::u16string& name);
// A font value of exactly its 92 bytes; anything else (missing, empty,
// shorter or longer) gives the GUI font.
LOGFONTW ReadSettingsFont(const CSettingsKey& key, const std::u16string& name);
} // namespace slideshow

class CSlideShowOptions
{
public:
    CSlideShowOptions(std::u16string keyPath, std::u16string section);
    virtual ~CSlideShowOptions();
    CSlideShowOptions(const CSlideShowOptions&) = delete;
    CSlideShowOptions& operator=(const CSlideShowOptions&) = delete;

    virtual void Load();
    virtual void Save();

    // The theme and effect texts as the display mode and picture effect
    // numbers the presenter takes (any other text gives 0).
    static int DisplayModeOfTheme(const std::u16string& theme);
    static int PictureEffectOfText(const std::u16string& effect);

    void GetTransitions(std::vector<std::u16string>& out) const { out = transitions; }
    void SetTransitions(const std::vector<std::u16string>& names) { transitions = names; }
    COLORREF GetBGColor() const { return bgColor; }
    void SetBGColor(COLORREF v) { bgColor = v; }
    int GetDelay() const { return delay; }
    void SetDelay(int v) { delay = v; }
    std::u16string GetTheme() const { return theme; }
    void SetTheme(std::u16string v) { theme = std::move(v); }
    std::u16string GetEffect() const { return effect; }
    void SetEffect(std::u16string v) { effect = std::move(v); }
    int GetPlayExif() const { return playExif; }
    void SetPlayExif(int v) { playExif = v; }
    int GetStretchImages() const { return stretchImages; }
    void SetStretchImages(int v) { stretchImages = v; }
    int GetStretchVideo() const { return stretchVideo; }
    void SetStretchVideo(int v) { stretchVideo = v; }
    int GetCacheSize() const { return cacheSize; }
    void SetCacheSize(int v) { cacheSize = v; }
    int GetAutoHide() const { return autoHide; }
    void SetAutoHide(int v) { autoHide = v; }
    int GetDirection() const { return direction; }
    void SetDirection(int v) { direction = v; }
    int GetRepeat() const { return repeat; }
    void SetRepeat(int v) { repeat = v; }
    std::u16string GetMonitor() const { return monitor; }
    void SetMonitor(std::u16string v) { monitor = std::move(v); }
    std::u16string GetMusicFolder() const { return musicFolder; }
    void SetMusicFolder(std::u16string v) { musicFolder = std::move(v); }

    int GetUseHeader() const { return header.use; }
    void SetUseHeader(int v) { header.use = v; }
    int GetHeaderAlign() const { return header.align; }
    void SetHeaderAlign(int v) { header.align = v; }
    std::u16string GetHeaderText() const { return header.text; }
    void SetHeaderText(std::u16string v) { header.text = std::move(v); }
    int GetUseHeaderBG() const { return header.useBackground; }
    void SetUseHeaderBG(int v) { header.useBackground = v; }
    COLORREF GetHeaderBGColor() const { return header.background; }
    void SetHeaderBGColor(COLORREF v) { header.background = v; }
    COLORREF GetHeaderFontColor() const { return header.fontColour; }
    void SetHeaderFontColor(COLORREF v) { header.fontColour = v; }
    void GetHeaderFont(LOGFONTW& out) const { out = header.font; }
    void SetHeaderFont(const LOGFONTW& v) { header.font = v; }

    int GetUseFooter() const { return footer.use; }
    void SetUseFooter(int v) { footer.use = v; }
    int GetFooterAlign() const { return footer.align; }
    void SetFooterAlign(int v) { footer.align = v; }
    std::u16string GetFooterText() const { return footer.text; }
    void SetFooterText(std::u16string v) { footer.text = std::move(v); }
    int GetUseFooterBG() const { return footer.useBackground; }
    void SetUseFooterBG(int v) { footer.useBackground = v; }
    COLORREF GetFooterBGColor() const { return footer.background; }
    void SetFooterBGColor(COLORREF v) { footer.background = v; }
    COLORREF GetFooterFontColor() const { return footer.fontColour; }
    void SetFooterFontColor(COLORREF v) { footer.fontColour = v; }
    void GetFooterFont(LOGFONTW& out) const { out = footer.font; }
    void SetFooterFont(const LOGFONTW& v) { footer.font = v; }

    int GetNoSel() const { return sources[0].choice; }
    void SetNoSel(int v) { sources[0].choice = v; }
    int GetNoSelDontAsk() const { return sources[0].dontAsk; }
    void SetNoSelDontAsk(int v) { sources[0].dontAsk = v; }
    int GetMedia() const { return sources[1].choice; }
    void SetMedia(int v) { sources[1].choice = v; }
    int GetMediaDontAsk() const { return sources[1].dontAsk; }
    void SetMediaDontAsk(int v) { sources[1].dontAsk = v; }
    int GetFolder() const { return sources[2].choice; }
    void SetFolder(int v) { sources[2].choice = v; }
    int GetFolderDontAsk() const { return sources[2].dontAsk; }
    void SetFolderDontAsk(int v) { sources[2].dontAsk = v; }
    int GetMediaFolder() const { return sources[3].choice; }
    void SetMediaFolder(int v) { sources[3].choice = v; }
    int GetMediaFolderDontAsk() const { return sources[3].dontAsk; }
    void SetMediaFolderDontAsk(int v) { sources[3].dontAsk = v; }
    // The same by selection situation 0..3 (see CSlideShowDlg).
    int GetSourceChoice(int situation) const;
    int GetSourceDontAsk(int situation) const;
    void SetSourceChoice(int situation, int choice);
    void SetSourceDontAsk(int situation, int dontAsk);

    int GetShowSlideshowWarning() const { return showSlideshowWarning; }
    void SetShowSlideshowWarning(int v) { showSlideshowWarning = v; }
    int GetSetAsDefaultScreenSaver() const { return setAsDefaultScreenSaver; }
    void SetSetAsDefaultScreenSaver(int v) { setAsDefaultScreenSaver = v; }

    // Texts behind the stored theme and the first transition's default.
    static constexpr UINT kTextDefaultTheme = 32049;
    static constexpr UINT kTextDefaultTransition = 32032;
    // The theme texts (display modes 1 to 4, in the stored texts' order of
    // meaning) and the effect texts (picture effects 1 to 4).
    static constexpr UINT kTextThemePanAndZoom = 21537, kTextThemeTwoPictures = 21538,
                          kTextThemeFourPictures = 21545, kTextThemeCollage = 21539;
    static constexpr UINT kTextEffectChannelMixer = 21540, kTextEffectColorize = 21541,
                          kTextEffectSaturation = 21542, kTextEffectDiffuseGlow = 21543;

private:
    struct Caption
    {
        int use = 0;
        int align = 1;
        std::u16string text;
        int useBackground = 1;
        COLORREF background = 0;
        COLORREF fontColour = 0xFFFFFF;
        LOGFONTW font{};
    };
    struct Source
    {
        int choice = 0;
        int dontAsk = 1;
    };
    std::u16string Name(const char16_t* name) const { return section + name; }

    std::vector<std::u16string> transitions;
    COLORREF bgColor = 0;
    int delay = 9;
    std::u16string theme;
    std::u16string effect;
    int playExif = 0;
    int stretchImages = 0;
    int stretchVideo = 0;
    int cacheSize = 40;
    int autoHide = 1;
    int direction = 0;
    int repeat = 1;
    std::u16string monitor;
    std::u16string musicFolder;
    Caption header, footer;
    Source sources[4] = {{0, 1}, {2, 1}, {3, 1}, {5, 1}};
    std::u16string section;
    int showSlideshowWarning = 1;
    int setAsDefaultScreenSaver = 1;
    std::u16string keyPath;
};
