// Naming on the acquire side (see AcquireNaming.h).

#include "Products/Lumio/acquire/AcquireNaming.h"

#include "Common/items/MetadataUtility.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/Files.h"
#include "Products/Lumio/acquire/Importer.h"
#include "Products/Lumio/acquire/src/ImportText.h"
#include "Products/Lumio/app/AppServices.h"

namespace
{
// Makes the names for acquired files: a template is expanded for an entry, a taken path gets a
// number, and a default template is built from a metadata field plus the counter suffix. Texts
// come from the resources, with the plain ones here when a resource is empty.
constexpr char16_t kPlainNumberedName[] = u"%s (%d)%s";
constexpr char16_t kPlainNoSample[] = u"(no sample file)";

CString TextOr(UINT id, const char16_t* fallback)
{
    CString text = LoadAppString(id);
    return text.IsEmpty() ? CString(fallback) : text;
}
} // namespace

// False means that out holds a note for display, not a usable name, whenever there is no entry.
bool ExpandAcquireName(const std::u16string& templateText, std::u16string& out, const DirEntryRefCountPtr& entry,
                       int counter, COptions* options)
{
    if (entry.IsNull())
    {
        out = TextOr(IDS_ACQUIRE_NO_SAMPLE, kPlainNoSample).GetString();
        return false;
    }
    return ExpandNameTemplate(entry, options, templateText, counter, /*starIsOwnName=*/false, out);
}

// With the plain pattern a taken "/a/b.jpg" becomes "/a/b (2).jpg", then "/a/b (3).jpg". On false
// the path is unchanged.
bool MakeUniquePath(std::u16string& path)
{
    if (!win32::PathExists(path.c_str()))
        return true;
    const size_t slash = path.find_last_of(u'/');
    const size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
    size_t dot = importtext::ExtensionAt(path);
    // A dot before the name belongs to a folder, so the name counts as having no extension.
    if (dot < nameStart)
        dot = path.size();
    const std::u16string extension = path.substr(dot);
    std::u16string stem = path.substr(0, dot);
    const CString pattern = TextOr(IDS_ACQUIRE_NUMBERED_NAME, kPlainNumberedName);
    for (int number = 2; number > 0; ++number)
    {
        CString candidate;
        candidate.Format(pattern.GetString(), stem.c_str(), number, extension.c_str());
        std::u16string text = candidate.GetString();
        if (static_cast<int>(text.size()) >= kAcquirePathLimit)
        {
            // Cut the name's stem, never the folder: what the name cannot
            // give up fails the whole.
            const size_t over = text.size() - (kAcquirePathLimit - 1);
            // At least one character of the name has to remain after the cut.
            if (stem.size() < nameStart + over + 1)
                return false;
            // The stem stays cut for later numbers, which may cut it again when they gain a digit.
            stem.resize(stem.size() - over);
            candidate.Format(pattern.GetString(), stem.c_str(), number, extension.c_str());
            text = candidate.GetString();
            if (static_cast<int>(text.size()) >= kAcquirePathLimit)
                return false;
        }
        if (!win32::PathExists(text.c_str()))
        {
            path = text;
            return true;
        }
    }
    return false;
}

std::u16string DefaultAcquireTemplate(CMetadataHandler* handler, int group, int field)
{
    CWideString placeholder;
    CMetadataUtility::FormatFieldPlaceholder(placeholder, handler, group, field);
    std::u16string text = placeholder.GetText() ? placeholder.GetText() : u"";
    return text + kTemplateCounterSuffix;
}
