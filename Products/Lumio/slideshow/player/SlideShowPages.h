// The four pages of the slide-show settings dialog (CSlideShowDlg): each
// takes its values from the settings when the dialog is given them, keeps
// them (and reads them back from its controls while it has a window), and
// writes them into the settings when the dialog's OK saves.
//
// - CSlideShowFileSelectionPage (template 214): which entries a show takes
//   for the kind of selection at hand, and whether to ask again.
// - CSlideShowBasicPage (template 115): the transitions, display mode,
//   picture effect, delay and background, with a preview playing two
//   pictures while the page is shown.
// - CSlideShowAdvancedPage (template 116): sound, stretching, frames made
//   ahead (fallback presenter), the controls' hiding, order, repeat, music.
// - CSlideShowTextPage (template 103): the header and footer captions.
//
// User-interface thread only.
#pragma once

#include "Common/ui/ColorBtn.h"
#include "Platform/mfc/PropertySheet.h"
#include "Platform/windows/CommonDialogs.h"
#include "Products/Lumio/slideshow/player/D3DSlideShowItem.h"
#include "Products/Lumio/slideshow/player/SlideShow.h"
#include "Products/Lumio/slideshow/player/SlideShowOptions.h"

#include <memory>
#include <string>
#include <vector>

class CDataManager;
class Image;

class CSlideShowFileSelectionPage : public CPropertyPage
{
public:
    enum : UINT
    {
        IDD = 214,
        kSource = 3351,      // combo box: each entry carries its choice
        kDescription = 3352, // what the chosen source takes
        kSummary = 3353,     // what is selected
        kDontAsk = 3354,
    };
    // The entries' texts by choice 0..8 (also what an entry begins with).
    static constexpr UINT kChoiceTexts[9] = {1439, 1440, 1443, 1441, 1442, 1444, 1445, 1446, 1459};
    // The descriptions by choice 0..8.
    static constexpr UINT kDescriptions[9] = {1451, 1452, 1455, 1453, 1454, 1456, 1457, 1458, 1458};
    // Summaries: at most one item selected and none (1447), items (1448, %d),
    // folders (1449, %d), items and folders (1450, %d and %d).
    static constexpr UINT kTextNothingSelected = 1447, kTextItems = 1448, kTextFolders = 1449,
                          kTextItemsAndFolders = 1450;

    CSlideShowFileSelectionPage();

    void TakeSettings(const CSlideShowOptions& settings) { options = &settings; }
    // The kind of selection (CSlideShowDlg's situations) and its counts; the
    // choice and don't-ask flag come from that situation's settings.
    void SetSituation(int situation, int folders, int items);
    void SetBasket(bool offered) { basket = offered; }
    void WriteSettings(CSlideShowOptions& settings);

    int GetSituation() const { return situation; }
    // -1 when the situation's stored choice is not one it offers.
    int GetChoice() const { return choice; }
    void SetChoice(int c) { choice = c; }
    int GetDontAsk() const { return dontAsk; }
    bool OffersBasket() const { return basket; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnSourceChanged();

    const CSlideShowOptions* options = nullptr;
    int situation = -1; // none given (the screen-saver variant)
    int folderCount = 0, itemCount = 0;
    int choice = 0;
    int dontAsk = 1;
    bool basket = false;
};

class CSlideShowBasicPage : public CPropertyPage
{
public:
    enum : UINT
    {
        IDD = 115,
        kTransitions = 3081, // list with check boxes
        kBackground = 3083,  // colour button
        kPreviewArea = 3092,
        kClearAll = 3287,
        kTickAll = 3288,
        kDelay = 3278,
        kDelaySpin = 3292,
        kScreenSaverNote = 10090,
        kTheme = 10430,
        kThemeLabel = 21616,
        kEffect = 21537,
        kPreviewControlId = 320,
        // The preview pictures (RCDATA JPEGs).
        kPreviewPicture1 = 4069,
        kPreviewPicture2 = 4070,
    };
    static constexpr int kPreviewInset = 20;
    static constexpr unsigned kPreviewDelayMs = 2000, kPreviewTransitionMs = 750;
    static constexpr int kPreviewCacheSize = 10;
    static constexpr int kMinDelay = 1, kMaxDelay = 30;
    static constexpr int kListColumnWidth = 170;

    // A preview picture: one image made over a resource JPEG, kept until the
    // source goes.
    class CImageSrcEx : public CSlidePictureSource
    {
    public:
        CImageSrcEx();
        ~CImageSrcEx() override;
        // The RCDATA resource `id` of the resource module, as "image.jpg".
        bool Load(UINT id);
        Image* CreateImage() override { return image; }
        void ReleaseImage(Image*) override {}

    private:
        Image* image = nullptr;
    };

    CSlideShowBasicPage();
    ~CSlideShowBasicPage() override;

    void TakeSettings(const CSlideShowOptions& settings);
    void WriteSettings(CSlideShowOptions& settings);
    void SetDirect3D(bool on) { direct3D = on; }
    bool IsDirect3D() const { return direct3D; }
    void SetScreenSaver(bool on) { screenSaver = on; }

    COLORREF GetBackground() const { return background; }
    int GetDelay();
    const std::vector<std::u16string>& GetTransitions() const { return transitions; }
    int GetDisplayMode() const { return displayMode; }
    int GetPictureEffect() const { return pictureEffect; }
    const std::u16string& GetTheme() const { return theme; }
    const std::u16string& GetEffect() const { return effect; }
    // The preview presenter while the page has a window.
    CSlideShow* GetPreview() const { return preview.get(); }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool MakePreview(bool d3d, RECT area);
    void SetPreviewTransitions();
    void OnTransitionChanged(const NMHDR* header);
    void TickAll(bool tick);
    void UpdateTransitionButtons();
    void OnDelayChanged();
    void OnComboChanged(UINT id);
    void AttachColourButton();

    CImageSrcEx sources[2];
    std::unique_ptr<CSlideShow> preview;
    CSlideShowItem* slides[2] = {}; // the preview's, owned by it
    CColorBtn colour;
    const CSlideShowOptions* options = nullptr;
    COLORREF background = 0;
    std::u16string theme, effect;
    std::vector<std::u16string> transitions;
    int displayMode = 0, pictureEffect = 0;
    int delay = 9;
    // On from the making of the controls (which tell their first texts) to
    // the end of OnInitDialog.
    bool initialising = true;
    bool changingDelay = false;
    bool screenSaver = false;
    bool direct3D = true;
};

class CSlideShowAdvancedPage : public CPropertyPage
{
public:
    enum : UINT
    {
        IDD = 116,
        kForward = 3014,
        kCacheSize = 3084,
        kPlayAudio = 3085,
        kStretchVideo = 3086,
        kStretchImages = 3087,
        kAutoHide = 3088,
        kRepeat = 3096,
        kBackward = 3289,
        kRandom = 3290,
        kMusicFolder = 10430,
        kMusicLabel = 21617,
        kCacheLabel = 21619,
        kCacheNote = 21621,
        kBrowse = 21654,
        kTextMusicLabel = 21621,
    };
    // The feature that offers audio annotations.
    static constexpr int kAudioFeature = 20;
    static constexpr int kMaxPathChars = 259;

    CSlideShowAdvancedPage();

    void TakeSettings(const CSlideShowOptions& settings);
    void WriteSettings(CSlideShowOptions& settings);
    void SetDirect3D(bool on) { direct3D = on; }
    void SetScreenSaver(bool on);
    void SetMaxCacheSize(int max) { maxCacheSize = max; }

    int GetCacheSize();
    int GetStretchImages();
    int GetStretchVideo();
    int GetAutoHide();
    int GetDirection() const { return direction; }
    int GetPlayAudio() const { return playAudio; }
    int GetRepeat() const { return repeat; }
    const std::u16string& GetMusicFolder() const { return musicFolder; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::u16string MusicText() const;
    void Browse();

    int playAudio = 0, stretchImages = 0, stretchVideo = 0, cacheSize = 40, autoHide = 1, direction = 0,
        repeat = 1;
    std::u16string musicFolder;
    int maxCacheSize = 50;
    bool direct3D = true;
    bool screenSaver = false;
};

class CSlideShowTextPage : public CPropertyPage
{
public:
    enum : UINT
    {
        IDD = 103,
        kHeaderOn = 3102,
        kHeaderText = 3110,
        kHeaderAlign = 3090,
        kHeaderBox = 3457,
        kHeaderBoxColour = 3104,
        kHeaderFont = 3106,
        kHeaderField = 3108,
        kFooterOn = 3297,
        kFooterText = 3294,
        kFooterAlign = 3089,
        kFooterBox = 3481,
        kFooterBoxColour = 3296,
        kFooterFont = 3295,
        kFooterField = 3293,
        // The alignments' texts: left, centred, right.
        kTextLeft = 1460,
        kTextCentred = 1461,
        kTextRight = 1462,
    };
    // The font dialog's flags (with the scripts-only flag).
    static constexpr DWORD kFontFlags = CF_SCREENFONTS | CF_EFFECTS | CF_SCRIPTSONLY;

    struct Caption
    {
        int use = 0, align = 1, useBackground = 1;
        std::u16string text;
        COLORREF background = 0, fontColour = 0xFFFFFF;
        LOGFONTW font{};
    };

    CSlideShowTextPage();

    void TakeSettings(const CSlideShowOptions& settings);
    void WriteSettings(CSlideShowOptions& settings);
    void SetDataManager(CDataManager* manager) { data = manager; }

    // The caption's template for a show: its text when it is on, else empty.
    std::u16string GetHeaderTemplate() const { return header.use ? header.text : std::u16string(); }
    std::u16string GetFooterTemplate() const { return footer.use ? footer.text : std::u16string(); }
    const Caption& GetHeader() const { return header; }
    const Caption& GetFooter() const { return footer; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    struct Controls
    {
        UINT on, text, align, box, boxColour, font, field;
    };
    static constexpr Controls kHeaderControls{kHeaderOn, kHeaderText, kHeaderAlign, kHeaderBox, kHeaderBoxColour,
                                              kHeaderFont, kHeaderField};
    static constexpr Controls kFooterControls{kFooterOn, kFooterText, kFooterAlign, kFooterBox, kFooterBoxColour,
                                              kFooterFont, kFooterField};
    void ApplySwitches(const Caption& caption, const Controls& ids);
    void ChooseFont(Caption& caption);
    void InsertFields(UINT edit);

    Caption header, footer;
    CColorBtn headerColour, footerColour;
    CDataManager* data = nullptr;
};
