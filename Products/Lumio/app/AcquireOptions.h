// CAcquireOptions: acquiring from devices and importing (the source last
// used, naming, rotation and deletion of acquired files) and the rename
// templates of the import and acquire dialogs. Product key; the stored
// templates in its child key "ImpRenameTemplates", one numbered sub-key each.
#pragma once

#include "Platform/mfc/Collections.h"
#include "Products/Lumio/app/OptionsTemplate.h"

#include <cstdint>

struct TRenameTemplate
{
    static constexpr int32_t kCurrentVersion = 1; // the only version understood
    int32_t version = kCurrentVersion;
    CString name;
    CString templateText; // the rename pattern
    int32_t skipVideo = 1;
};

// Template name (case-sensitive) to template.
class CRenameTemplateMap : public CMap<CString, LPCWSTR, TRenameTemplate, const TRenameTemplate&>
{
public:
    static constexpr UINT kHashBuckets = 17;
    CRenameTemplateMap() { InitHashTable(kHashBuckets); }
    void CopyFrom(const CRenameTemplateMap& other);
};

class CAcquireOptions : public COptionsTemplate
{
public:
    // The string resource listing the built-in templates: "name;pattern;..."
    static constexpr UINT kBuiltInTemplatesString = 21465;

    explicit CAcquireOptions(const CString& keyPath);
    ~CAcquireOptions() override;

    void Load() override;
    void Save() override;
    void SetDefaults() override {}

    void GetRenameTemplates(CRenameTemplateMap& out) const { out.CopyFrom(templates); }
    void GetBuiltInRenameTemplates(CRenameTemplateMap& out) const { out.CopyFrom(builtIn); }
    void SetRenameTemplates(const CRenameTemplateMap& in) { templates.CopyFrom(in); }

    int32_t deviceType = 0;
    int32_t msdDrive = -1;
    CString wiaDeviceId;
    CString twainSource;
    CString dcName;
    int32_t renameFiles = 0;
    CString nameTemplate;
    int32_t autoRotate = 1;
    int32_t deleteFiles = 0;
    int32_t imageEncodeFormatId = 0;
    int32_t browseImages = 1;
    int32_t thumbSizeWidth = 80;
    int32_t thumbSizeHeight = 60;

private:
    CRenameTemplateMap templates;
    CRenameTemplateMap builtIn;
};
