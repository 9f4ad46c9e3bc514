// COptionsNewDisplayDlg: the general page of the Options dialog. Gamma
// correction, picture animation, camera files' embedded previews, wallpaper
// stretching, screen-capture tips, how dates and times are written in output
// (with a live sample), the status bar's date, automatic updates and the
// standard decoder's EXIF rotation. It refuses to be left while the gamma
// text is not a number from 0.1 to 3, and asks every loaded decoder plug-in
// to read its settings again after saving.
#pragma once

#include "Products/Lumio/app/OptionsDlgTemplate.h"

#include <memory>
#include <string>
#include <vector>

class CGlobalOptions;

class COptionsNewDisplayDlg : public COptionsDlgTemplate
{
    DECLARE_MESSAGE_MAP()
public:
    enum
    {
        IDD = 136
    };
    static constexpr UINT kTitle = 1016;
    static constexpr int kAutoUpdate = 3214, kScreenCapTips = 3251, kStretchWallpaper = 3253, kUseGamma = 3267,
                         kGammaEdit = 3268, kGammaSpin = 3269, kAnimationOff = 3270, kDateFormat = 3438,
                         kSystemFormats = 3563, kTimeFormat = 3689, kCustomFormats = 3698, kSample = 3703,
                         kStatusbarDate = 3714, kExifRotate = 3727, kRawEmbedded = 22014, kRawDeveloped = 22015,
                         kRawLabel = 22016;
    // Texts: the sample's label, the gamma refusal, the update agreement and
    // its caption, the status bar's date kinds ('|' between).
    static constexpr UINT kSampleLabel = 862, kGammaRefusal = 1051, kAgreementText = 1538, kAgreementCaption = 57344,
                          kStatusbarDateNames = 3714;
    // The gamma spin works in hundredths.
    static constexpr int kGammaMin = 10, kGammaMax = 300, kGammaScale = 100;
    static constexpr int kFormatLimit = 32;
    static constexpr int kRawPreviewFeature = 3;
    // The registry outside the option groups.
    static constexpr const WCHAR* kUpdateKey = u"Software\\Vor Systems\\LM\\Lumio\\120";
    static constexpr const WCHAR* kStandardDecoderKey = u"Software\\Vor Systems\\PlugIns\\IDE_VorStd";

    // The date pictures the date combo offers (the last: no date part).
    static const std::vector<std::u16string>& DatePictures();

    COptionsNewDisplayDlg(CWnd* parent, COptions* options);
    ~COptionsNewDisplayDlg() override;

    void LoadOptions() override;
    void SaveOptions() override;
    void SetDefaults() override;
    BOOL ValidateOptions() override;
    void AddChangeFlags(DWORD* flags) override;
    BOOL OnInitDialog() override;

    // The gamma text with the locale's decimal separator read as a point.
    double ReadGammaEdit();
    // The sample of the chosen output format, from the time the page opened.
    void UpdateSampleText();
    const CString& GetSampleText() const { return m_sampleText; }
    void SetSampleTime(const SYSTEMTIME& time) { m_sampleTime = time; }
    // Whether the time formats offered include the AM/PM ones.
    static bool LocaleHasAmPm();

    // The application-wide group (the application's, or the page's own
    // when no application runs).
    CGlobalOptions& Globals();

protected:
    void OnGammaSpin(NMHDR* header, LRESULT* result);
    void OnGammaEdit();
    void OnUseGamma();
    void OnSystemFormats();
    void OnCustomFormats();
    void OnDateEditChange();
    void OnTimeEditChange();
    void OnDateSelChange();
    void OnTimeSelChange();
    void OnDateEditUpdate();
    void OnTimeEditUpdate();
    void OnAutoUpdate();

    std::u16string GammaTextWithPoint();
    void SetGammaPosition(int position);
    void EnableGamma(BOOL on);
    void EnableFormats(BOOL on);
    // Refuses the characters a picture of the combo may not hold.
    void FilterFormat(int combo, const CString& accepted, const WCHAR* letters);
    void ShowSample();
    void ReloadDecoderOptions();
    int Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0; }

    int m_loadedUseGamma = 0, m_loadedScreenCapTips = 0, m_loadedStretchWallpaper = 0, m_loadedAnimationOff = 0;
    int m_loadedExifRotate = 1, m_loadedStatusbarDate = 0;
    double m_loadedGamma = 1.0;
    int m_suppressEditParse = 0;
    std::u16string m_decimal;
    int m_custom = 0, m_loadedCustom = 0;
    CString m_dateFormat, m_loadedDateFormat, m_timeFormat, m_loadedTimeFormat;
    SYSTEMTIME m_sampleTime{};
    CString m_sampleText;
    int m_exifWritten = 0;
    int m_loadedRaw = 1;
    int m_rawChanged = 0;
    std::unique_ptr<CGlobalOptions> m_ownGlobals;
};
