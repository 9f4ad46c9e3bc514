// The colour-profile conversion tool: the chosen pictures' colours
// converted from a source profile (or each picture's own) to a destination
// profile with a rendering intent, written as the shared output settings
// say, with the destination profile embedded.
//
//     CDirRefTable changed, added, removed;
//     CBatchIccProfile tool(host, &changed, &added, &removed, u"Lumio.chm");
//     tool.SetHandedProfile(colourManagerProfile); // may be empty
//     tool.Run(productKey, picturesFolder, &chosen);
//
// The wizard: the profile page (the profiles of the colour folder, the
// intent, the options dialog), the progress page and the finish page.
// Settings are "BatchIcc..." values under HKCU and the settings key.
// User-interface thread only.
#pragma once

#include "Products/Lumio/batch/tools/BatchOperation.h"
#include "Products/Lumio/batch/tools/BatchToolOutput.h"

#include <memory>
#include <string>
#include <vector>

class CICCProfileCache;
class Image;

// The rendering intents in the intent list's order.
enum IccIntent : int
{
    kIccPerceptual = 0,
    kIccRelativeColorimetric = 1,
    kIccSaturation = 2,
    kIccAbsoluteColorimetric = 3,
};

class CBatchIccProfile : public CBatchOperation
{
public:
    CBatchIccProfile(IBrowser* host, CDirRefTable* changed, CDirRefTable* added, CDirRefTable* removed,
                     LPCWSTR helpFile);
    ~CBatchIccProfile() override;

    // The profile the starting command names (the colour manager's); when
    // not empty it is the destination whatever is stored.
    void SetHandedProfile(const std::u16string& path) { m_handedProfile = path; }
    INT_PTR Run(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder, CDirRefTable* files);
    void LoadSettings(const std::u16string& settingsKey, const std::u16string& defaultOutputFolder,
                      CDirRefTable* files);
    void SaveSettings();

    // One page's pixels converted (empty, with the file's line in the
    // error list, when the conversion made none).
    CDIBPtr ConvertPicture(Image& image, const CDIBPtr& picture, const std::u16string& source);
    // One file converted and written; 1 when it was written.
    int ProcessFile(int index, CBatchProgressPage* page);
    // The destination profile embedded in a written file (when its
    // encoder takes profiles); the cache forgets the file first.
    void EmbedProfile(const std::u16string& written);

    int m_readProfile = 1;
    int m_intent = kIccPerceptual;
    std::u16string m_profileTo, m_profileFrom;
    CBatchToolOutput m_output;
    int m_saveSettings = 1;
    std::u16string m_settingsKey;
    HBITMAP m_watermark = nullptr;
    HBITMAP m_header = nullptr;

private:
    std::u16string m_handedProfile;
    std::unique_ptr<CICCProfileCache> m_cache;
};

// The profile page (template 4636): destination and source lists of the
// colour folder's profiles, use-the-picture's-own box, the intent list,
// the options button.
class CBatchIccProfileDialog : public CPropertyPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit CBatchIccProfileDialog(CBatchIccProfile* operation);
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    // The profile files found in the colour folder: ".icc" ones, then
    // ".icm" ones (extensions without regard to case), full paths.
    static std::vector<std::u16string> FindProfiles();
    const std::vector<std::u16string>& Profiles() const { return m_profiles; }

protected:
    void OnOptions();
    void OnHelp();
    // The chosen entry's full path; empty when none is chosen or its file is gone.
    std::u16string ChosenPath(int list) const;
    CBatchIccProfile* m_operation;
    std::vector<std::u16string> m_profiles;
};

class CBatchIccProfileProgressDialog : public CBatchProgressPage
{
public:
    explicit CBatchIccProfileProgressDialog(CBatchIccProfile* operation);
    BOOL OnSetActive() override;
    void AddError(const std::u16string& text) { m_tool->GetErrorList().push_back(text); }

protected:
    bool BeforeRun() override;
    void ProcessFile(int index) override { m_tool->ProcessFile(index, this); }
    bool CloseWhenDone() const override { return m_tool->m_output.closeWhenDone != 0; }
    CBatchIccProfile* m_tool;
};
