#include "Products/Lumio/app/AcquireOptions.h"

#include "Products/Lumio/app/AppServices.h"
#include "Products/Lumio/app/src/OptionValues.h"

#include <vector>

using options::Value;
using G = CAcquireOptions;

namespace
{
constexpr const WCHAR* kTemplatesKey = u"ImpRenameTemplates";

// Read and write order.
const Value<G> kValues[] = {
    {.name = u"AcquireDeviceType", .number = &G::deviceType, .def = 0},
    {.name = u"AcquireMSDDrive", .number = &G::msdDrive, .def = -1},
    {.name = u"AcquireWIADeviceID", .text = &G::wiaDeviceId},
    {.name = u"AcquireTWAINSource", .text = &G::twainSource},
    {.name = u"AcquireDCName", .text = &G::dcName},
    {.name = u"AcquireThumbSizeWidth", .number = &G::thumbSizeWidth, .def = 80},
    {.name = u"AcquireThumbSizeHeight", .number = &G::thumbSizeHeight, .def = 60},
    {.name = u"AcquireRenameFiles", .number = &G::renameFiles, .def = 0},
    {.name = u"AcquireNameTemplate", .text = &G::nameTemplate},
    {.name = u"AcquireAutoRotate", .number = &G::autoRotate, .def = 1},
    {.name = u"AcquireDeleteFiles", .number = &G::deleteFiles, .def = 0},
    {.name = u"AcquireImageEncodeFormatID", .number = &G::imageEncodeFormatId, .def = 0},
    {.name = u"AcquireBrowseImages", .number = &G::browseImages, .def = 1},
};

// "name;pattern;name;pattern..." with empty pieces dropped; an odd last
// piece is ignored.
void BuildBuiltIn(CRenameTemplateMap& map)
{
    CString text = LoadAppString(CAcquireOptions::kBuiltInTemplatesString);
    std::vector<CString> pieces;
    const std::u16string& all = text.str();
    size_t start = 0;
    while (start <= all.size())
    {
        size_t end = all.find(u';', start);
        if (end == std::u16string::npos)
            end = all.size();
        if (end > start)
            pieces.emplace_back(all.substr(start, end - start));
        start = end + 1;
    }
    for (size_t i = 0; i + 1 < pieces.size(); i += 2)
    {
        TRenameTemplate t;
        t.name = pieces[i];
        t.templateText = pieces[i + 1];
        map.SetAt(t.name, t);
    }
}
} // namespace

void CRenameTemplateMap::CopyFrom(const CRenameTemplateMap& other)
{
    if (this == &other)
        return;
    RemoveAll();
    POSITION pos = other.GetStartPosition();
    while (pos)
    {
        CString name;
        TRenameTemplate t;
        other.GetNextAssoc(pos, name, t);
        SetAt(name, t);
    }
}

CAcquireOptions::CAcquireOptions(const CString& keyPath) : COptionsTemplate(HKEY_CURRENT_USER, keyPath)
{
    Load();
}

CAcquireOptions::~CAcquireOptions()
{
    Save();
}

void CAcquireOptions::Load()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    options::ReadValues<G>(key, *this, kValues);

    templates.RemoveAll();
    builtIn.RemoveAll();
    BuildBuiltIn(builtIn);

    CSettingsKey stored(key, kTemplatesKey);
    StringTable subKeys;
    stored.EnumSubKeys(subKeys);
    for (int i = 0; i < subKeys.GetCount(); ++i)
    {
        CSettingsKey sub(stored, subKeys.GetAt(i));
        TRenameTemplate t;
        t.version = options::ReadNumber(sub, u"Version", TRenameTemplate::kCurrentVersion);
        if (t.version == TRenameTemplate::kCurrentVersion)
        {
            options::ReadText(sub, u"Name", t.name);
            options::ReadText(sub, u"Template", t.templateText);
            t.skipVideo = options::ReadNumber(sub, u"SkipVideo", 1);
        }
        templates.SetAt(t.name, t);
    }

    // The built-in templates always come back in their built-in form.
    if (templates.GetCount() == 0)
    {
        templates.CopyFrom(builtIn);
        return;
    }
    POSITION pos = builtIn.GetStartPosition();
    while (pos)
    {
        CString name;
        TRenameTemplate t;
        builtIn.GetNextAssoc(pos, name, t);
        templates.SetAt(name, t);
    }
}

void CAcquireOptions::Save()
{
    CSettingsKey key = options::OpenKey(GetRootKey(), GetKeyPath());
    options::WriteValues<G>(key, *this, kValues);

    CSettingsKey stored(key, kTemplatesKey);
    StringTable old;
    stored.EnumSubKeys(old);
    for (int i = 0; i < old.GetCount(); ++i)
        stored.DeleteSubKey(old.GetAt(i));
    int counter = 0;
    POSITION pos = templates.GetStartPosition();
    while (pos)
    {
        CString name;
        TRenameTemplate t;
        templates.GetNextAssoc(pos, name, t);
        CString subName;
        subName.Format(u"%d", counter++);
        CSettingsKey sub(stored, subName.GetString());
        options::WriteNumber(sub, u"Version", t.version);
        options::WriteText(sub, u"Name", t.name);
        options::WriteText(sub, u"Template", t.templateText);
        options::WriteNumber(sub, u"SkipVideo", t.skipVideo);
    }
}
