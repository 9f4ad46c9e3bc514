// The phone photo wizard: a Wizard97 sheet of three pages over the phone
// copy engine (MobilePhoneSync.h). The welcome page chooses the phone folder
// and the destination (refusing the same or nested folders and a missing
// phone folder), the copy page copies the new pictures on the engine's
// thread and lists them, with pause and resume, and the finish page says how
// many were copied and may open the destination in the browser.
//
// User-interface thread only; the copy page hears the copy thread through
// messages 1224 (a copied entry, carried with the message and freed here)
// and 1225 (the pass ended).
#pragma once

#include "Platform/mfc/GdiObject.h"
#include "Platform/mfc/PropertySheet.h"

#include <memory>

class CMobilePhoneSync;
class CListCtrl;

// A page of the sheet; the idle hook is given the sheet's WM_KICKIDLE.
class CMobilePhonePropertyPage : public CPropertyPage
{
public:
    using CPropertyPage::CPropertyPage;
    virtual LRESULT OnIdle(WPARAM wParam, LPARAM lParam);

protected:
    CMobilePhoneSync* Engine() const;
    void MakeTitleFont(int titleId);
    void OnHelp();
    CFont m_titleFont;
};

class CMobilePhoneWelcomePage : public CMobilePhonePropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT kTemplate = 248;
    enum Control : int
    {
        kTitle = 3705,
        kSourceText = 3715,
        kBrowseSource = 3699,
        kDestinationText = 3717,
        kBrowseDestination = 3701,
        kDeleteAfter = 3704,
        kDatedSubfolder = 3711,
    };
    CMobilePhoneWelcomePage() : CMobilePhonePropertyPage(kTemplate) {}
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;

    bool firstPass = true;
    bool settingsChanged = false;

private:
    void UpdateNext();
    void OnBrowseSource();
    void OnBrowseDestination();
    void OnDatedClicked();
};

class CMobilePhoneCopyPhotosPage : public CMobilePhonePropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT kTemplate = 250;
    static constexpr UINT kHeaderTitle = 26;
    static constexpr UINT kHeaderSubtitle = 27;
    enum Control : int
    {
        kProgress = 3707,
        kPause = 3712,
        kListPlace = 3710,
        kList = 3713, // the list made over the placeholder's rectangle
    };
    static constexpr UINT_PTR kListAllTimer = 100;
    static constexpr UINT_PTR kListNewTimer = 101;
    static constexpr UINT kTimerDelayMs = 100;

    CMobilePhoneCopyPhotosPage();
    ~CMobilePhoneCopyPhotosPage() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnQueryCancel() override;
    LRESULT OnIdle(WPARAM wParam, LPARAM lParam) override;

    bool paused = false;
    bool Copying() const;
    int ListedCount() const;

private:
    void OnTimer(UINT_PTR id);
    LRESULT OnFileCopied(WPARAM count, LPARAM entry);
    LRESULT OnPassEnded(WPARAM, LPARAM);
    void OnPause();
    void Buttons(DWORD flags);

    HWND m_list = nullptr;
};

class CMobilePhoneFinishPage : public CMobilePhonePropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT kTemplate = 249;
    enum Control : int
    {
        kTitle = 3708,
        kBrowse = 3702,
        kSummary = 3718,
    };
    CMobilePhoneFinishPage() : CMobilePhonePropertyPage(kTemplate) {}
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
};

class CMobilePhoneWizardSheet : public CPropertySheet
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT kCaption = 864;
    static constexpr UINT kTitle = 25;
    static constexpr UINT kWatermarkBitmap = 21682;
    static constexpr UINT kHeaderBitmap = 502;
    static constexpr DWORD kHelpContext = 13300;

    CMobilePhoneWizardSheet(CWnd* parent, CMobilePhoneSync* engine);
    ~CMobilePhoneWizardSheet() override;
    BOOL OnInitDialog() override;

    CMobilePhoneSync* GetEngine() const { return engine; }
    CMobilePhoneWelcomePage welcome;
    CMobilePhoneCopyPhotosPage copy;
    CMobilePhoneFinishPage finish;

private:
    LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam);
    CMobilePhoneSync* engine;
};

// Texts of the wizard.
enum MobilePhoneText : UINT
{
    IDS_PHONE_SUMMARY = 865,        // "%d ..." copied
    IDS_PHONE_SAME_FOLDER = 866,
    IDS_PHONE_CHOOSE_DESTINATION = 867,
    IDS_PHONE_CHOOSE_SOURCE = 868,
    IDS_PHONE_PAUSE = 871,
    IDS_PHONE_RESUME = 872,
    IDS_PHONE_STOP_QUESTION = 873,
    IDS_PHONE_NO_SOURCE = 874,
    IDS_PHONE_INSIDE_SOURCE = 38,
    IDS_PHONE_NEW_FOLDER_FAILED = 3001,
};
