// The profile folder and the walk of a parsed profile.
#include "Products/Lumio/batch/profiles/BatchProfileManager.h"

#include "Platform/win32/Files.h"
#include "Platform/win32/UserFolders.h"
#include "Products/Lumio/batch/profiles/BatchProfile.h"
#include "Products/Lumio/batch/profiles/ValueText.h"
#include "Products/Lumio/batch/profiles/XMLDocument.h"
#include "Products/Lumio/batch/settings/BatchChannelMixerImpl.h"
#include "Products/Lumio/batch/settings/BatchColorImpl.h"
#include "Products/Lumio/batch/settings/BatchCropImpl.h"
#include "Products/Lumio/batch/settings/BatchExposureImpl.h"
#include "Products/Lumio/batch/settings/BatchImageOverlayImpl.h"
#include "Products/Lumio/batch/settings/BatchLCEImpl.h"
#include "Products/Lumio/batch/settings/BatchNoiseRemovalImpl.h"
#include "Products/Lumio/batch/settings/BatchOutputOptionImpl.h"
#include "Products/Lumio/batch/settings/BatchPlusRotateImpl.h"
#include "Products/Lumio/batch/settings/BatchResizeImpl.h"
#include "Products/Lumio/batch/settings/BatchTextOverlayImpl.h"
#include "Products/Lumio/batch/settings/BatchVignetteImpl.h"

#include <xercesc/dom/DOM.hpp>

#include <filesystem>

namespace xml = xercesc_3_2;
namespace fs = std::filesystem;

namespace
{
constexpr const WCHAR* kExtension = u".xml";
// Must equal the length of kExtension: EndsWithExtension compares this many characters, and
// MakeProfileFileName and CleanProfileName cut as many off.
constexpr int kExtensionLength = 4;
// What IsValidProfileName refuses. The star is not among them, so a name with a leading star
// passes the check, and MakeProfileFileName strips it later.
constexpr const WCHAR* kForbidden = u"><?:;'\"/\\";
constexpr const WCHAR* kFolderLevels = u"/Vor Systems/BatchProcess/Profile";

// The length test comes first so that Mid does not get a negative start. Case is ignored, so
// "Sunset.XML" passes too.
bool EndsWithExtension(const CString& text)
{
    return text.GetLength() >= kExtensionLength &&
           text.Mid(text.GetLength() - kExtensionLength).CompareNoCase(kExtension) == 0;
}

bool IsStarOrBlank(WCHAR c)
{
    return c == u'*' || c == u' ';
}

// Reads an operation element into its member of the profile, by its reader.
template <class Reader, class Member> void ReadWith(Member& member, const xml::DOMNode* node)
{
    // A fresh reader per element, so nothing a reader keeps can pass from one element to the next.
    Reader reader;
    reader.Read(&member, node);
}

// One row of the table ReadOperation searches: an element's path and the function that fills the
// matching profile member. A new operation needs a row here, or the walk passes over its element.
struct OperationElement
{
    const WCHAR* path; // behind "VorSystems.Lumio."
    void (*read)(CBatchProfile& profile, const xml::DOMNode* node);
};
// In the order the walk compares them.
const OperationElement kOperations[] = {
    {u"BatchProcess.Crop",
     [](CBatchProfile& p, const xml::DOMNode* n) { ReadWith<CBatchCropImpl>(p.m_crop, n); }},
    {u"BatchProcess.Sharpness",
     [](CBatchProfile& p, const xml::DOMNode* n) { ReadWith<CBatchSharpnessImpl>(p.m_sharpness, n); }},
    {u"BatchProcess.Color",
     [](CBatchProfile& p, const xml::DOMNode* n) { ReadWith<CBatchColorImpl>(p.m_color, n); }},
    {u"BatchProcess.ChannelMixer",
     [](CBatchProfile& p, const xml::DOMNode* n) { ReadWith<CBatchChannelMixerImpl>(p.m_channelMixer, n); }},
    {u"BatchProcess.Sepia",
     [](CBatchProfile& p, const xml::DOMNode* n) { ReadWith<CBatchSepiaImpl>(p.m_sepia, n); }},
    {u"BatchProcess.NoiseRemoval",
     [](CBatchProfile& p, const xml::DOMNode* n) { ReadWith<CBatchNoiseRemovalImpl>(p.m_noiseRemoval, n); }},
    {u"BatchProcess.Exposure",
     [](CBatchProfile& p, const xml::DOMNode* n) { ReadWith<CBatchExposureImpl>(p.m_exposure, n); }},
    {u"BatchProcess.LCE",
     [](CBatchProfile& p, const xml::DOMNode* n) { ReadWith<CBatchLCEImpl>(p.m_lce, n); }},
    {u"BatchProcess.Resize",
     [](CBatchProfile& p, const xml::DOMNode* n) { ReadWith<CBatchResizeImpl>(p.m_resize, n); }},
    {u"BatchProcess.Vignette",
     [](CBatchProfile& p, const xml::DOMNode* n) { ReadWith<CBatchVignetteImpl>(p.m_vignette, n); }},
    {u"BatchProcess.Rotate",
     [](CBatchProfile& p, const xml::DOMNode* n) { ReadWith<CBatchPlusRotateImpl>(p.m_rotate, n); }},
    {u"BatchProcess.TextOverlay",
     [](CBatchProfile& p, const xml::DOMNode* n) { ReadWith<CBatchTextOverlayImpl>(p.m_textOverlay, n); }},
    {u"BatchProcess.ImageOverlay",
     [](CBatchProfile& p, const xml::DOMNode* n) { ReadWith<CBatchImageOverlayImpl>(p.m_imageOverlay, n); }},
    {u"BatchProcess.OutputOption",
     [](CBatchProfile& p, const xml::DOMNode* n) { ReadWith<CBatchOutputOptionImpl>(p.m_outputOption, n); }},
};
} // namespace

// ---- the walk ----

bool BatchParser::IsOperationElement(const xml::DOMNode* node, const CString& operationPath)
{
    // Both sides are full paths from the root, compared without case. An element named Crop at any
    // other depth has another path and does not match.
    return GetNodePath(node).CompareNoCase((CString(u"VorSystems.Lumio.") + operationPath).GetString()) == 0;
}

// Fills the profile member whose row matches the node's path. An element without a row is passed
// over silently, and without a profile from SetProfile nothing is read.
void BatchParser::ReadOperation(const xml::DOMNode* node)
{
    if (!m_pProfile)
        return;
    for (const OperationElement& op : kOperations)
        if (IsOperationElement(node, op.path))
        {
            op.read(*m_pProfile, node);
            // An element has one path, so no later row can match it.
            return;
        }
}

// Depth first: an element is read before its children. The walk also goes down into an operation
// element, but the paths there are longer than those in the table and match no row.
void BatchParser::Parse(const xml::DOMNode* node, int trace)
{
    // Lets the loaders pass on a missing document element; the profile then keeps its defaults.
    if (!node)
        return;
    if (node->getNodeType() == xml::DOMNode::ELEMENT_NODE)
    {
        if (trace)
            BatchTrace(u"[BatchParser 120] %s", GetNodePath(node).GetString());
        ReadOperation(node);
    }
    for (const xml::DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
        Parse(child, trace);
}

// ---- the folder ----

BatchProfileManager::BatchProfileManager()
    : BatchProfileManager(CString(win32::UserDataDir().c_str()) + kFolderLevels)
{
}

// Makes the default profile, which this object owns for its whole life, and the profile folder
// with its missing levels.
BatchProfileManager::BatchProfileManager(const CString& folder)
    : m_pDefault(std::make_unique<CBatchProfile>()), m_strFolder(folder)
{
    // A failure here does not stop the construction. Without the folder, GetProfileNames finds
    // nothing and a save reports its own error.
    std::error_code ignored;
    fs::create_directories(fs::path(m_strFolder.ToUtf8()), ignored);
}

// m_pCurrent is a raw pointer with two meanings: a loaded profile owned by hand, or the default
// that m_pDefault owns. Deleting it in the second case would free the default twice.
BatchProfileManager::~BatchProfileManager()
{
    if (m_pCurrent != m_pDefault.get())
        delete m_pCurrent;
}

// Takes over the profile and deletes the earlier one unless that is the default. Pointers from an
// earlier LoadProfile are dead after this.
void BatchProfileManager::SetCurrent(std::unique_ptr<CBatchProfile> profile)
{
    if (m_pCurrent != m_pDefault.get())
        delete m_pCurrent;
    m_pCurrent = profile.release();
}

void BatchProfileManager::ResetCurrentProfile()
{
    // The test also makes a second reset in a row harmless.
    if (m_pCurrent != m_pDefault.get())
        delete m_pCurrent;
    m_pCurrent = m_pDefault.get();
}

// Joins the two parts without a check; the name must already carry its extension, as
// MakeProfileFileName gives it.
CString BatchProfileManager::PathOf(const CString& fileName) const
{
    return m_strFolder + u"/" + fileName;
}

// Names are appended, so the test for an empty list at the end also counts what the caller had put
// in before.
void BatchProfileManager::GetProfileNames(CStringArray& names)
{
    std::error_code error;
    // The error-code forms do not throw: a folder that cannot be opened, or a failed step, ends
    // the loop with the names found so far.
    for (fs::directory_iterator it(fs::path(m_strFolder.ToUtf8()), error), end; !error && it != end;
         it.increment(error))
    {
        // A separate code, so that an entry whose kind cannot be read is skipped and does not end
        // the loop through the shared one.
        std::error_code kind;
        if (!it->is_regular_file(kind))
            continue;
        const CString name(it->path().filename().string().c_str());
        if (EndsWithExtension(name))
            names.Add(CleanProfileName(name));
    }
    // With no profile on disk the current one falls back to the default, and a loaded one is
    // deleted.
    if (names.GetSize() == 0)
        ResetCurrentProfile();
}

// Returns the current profile whether or not the load worked; after a failed load that is still
// the earlier one.
CBatchProfile* BatchProfileManager::LoadProfile(const CString& name)
{
    if (std::unique_ptr<CBatchProfile> loaded = LoadProfileFile(m_strFolder, MakeProfileFileName(name)))
        SetCurrent(std::move(loaded));
    return m_pCurrent;
}

std::unique_ptr<CBatchProfile> BatchProfileManager::LoadProfileFile(const CString& folder,
                                                                    const CString& fileName)
{
    const CString path = folder + u"/" + fileName;
    // Owns the document's nodes, so it must live until the walk below is done.
    std::unique_ptr<CXMLParsedDocument> parsed = CXMLDocumentParser().ParseFile(path);
    if (!parsed || !parsed->GetDocument())
        return nullptr;
    auto profile = std::make_unique<CBatchProfile>();
    BatchParser parser;
    parser.SetProfile(profile.get());
    parser.Parse(parsed->GetDocument()->getDocumentElement(), /*trace=*/1);
    // The name keeps its extension and the path is the folder alone, so the two joined give the
    // file again.
    profile->SetName(fileName);
    profile->SetPath(folder);
    // WriteTextFile and DeleteProfile refuse a read-only file; clearing the flag after a good load
    // lets this profile be saved or deleted later.
    SetFileReadOnly(path, 0);
    return profile;
}

// Copies by writing the profile as XML and reading it back. What the XML leaves out has to be
// copied by hand below, or the copy keeps its defaults. Null when the text does not parse.
std::unique_ptr<CBatchProfile> BatchProfileManager::CopyProfile(const CBatchProfile& profile)
{
    std::unique_ptr<CXMLParsedDocument> parsed = CXMLDocumentParser().ParseText(profile.GetXMLString().ToUtf8());
    if (!parsed || !parsed->GetDocument())
        return nullptr;
    auto copy = std::make_unique<CBatchProfile>();
    BatchParser parser;
    parser.SetProfile(copy.get());
    parser.Parse(parsed->GetDocument()->getDocumentElement(), /*trace=*/0);
    copy->SetName(profile.GetName());
    copy->SetPath(profile.GetPath());
    // The dialog flags are no part of the document.
    for (int i = 0; i < profile.GetCount() && i < copy->GetCount(); ++i)
        if (const CBatchPlusOperation* from = profile.GetAt(i))
            if (CBatchPlusOperation* to = copy->GetAt(i))
                to->SetSetByDialog(from->IsSetByDialog());
    copy->m_outputOption.SetSetByDialog(profile.m_outputOption.IsSetByDialog());
    return copy;
}

// Uses the file name as given and adds no extension. 1 on success; 0 for a null profile, a
// forbidden character or a failed write.
int BatchProfileManager::SaveProfile(const CBatchProfile* profile, const CString& fileName)
{
    if (!profile || !IsValidProfileName(fileName))
        return 0;
    return WriteTextFile(PathOf(fileName), profile->GetXMLString().ToUtf8()) ? 1 : 0;
}

int BatchProfileManager::SaveCurrentProfile(const CString& name)
{
    // The check must see the raw name: MakeProfileFileName cuts a folder part away, so "a/b" would
    // otherwise be saved as "b.xml" and not refused.
    if (!m_pCurrent || !IsValidProfileName(name))
        return 0;
    return SaveProfile(m_pCurrent, MakeProfileFileName(name));
}

int BatchProfileManager::SaveCurrentProfileAs(const CString& name)
{
    if (SaveCurrentProfile(name) != 1)
        return 0;
    // Loading the new file makes it the current profile, under its new name, and replaces the
    // object just saved. The result tells of the save alone.
    LoadProfile(name);
    return 1;
}

int BatchProfileManager::DeleteProfile(const CString& name)
{
    const CString path = PathOf(MakeProfileFileName(name));
    const DWORD attributes = ::GetFileAttributesW(path.GetString());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY))
        return 0;
    if (!::DeleteFileW(path.GetString()))
        return 0;
    // The current profile goes back to the default whichever profile was deleted.
    ResetCurrentProfile();
    return 1;
}

bool BatchProfileManager::IsValidProfileName(const CString& name)
{
    return name.FindOneOf(kForbidden) < 0;
}

// Turns a shown name or a path into a file name: "C:\p\* Sunset.XML" loses its folder, then star
// and blank, then its ending, and becomes "Sunset.xml".
CString BatchProfileManager::MakeProfileFileName(const CString& name)
{
    CString text = name;
    // The later of the two separators counts; a missing one gives -1.
    const int slash = std::max(text.ReverseFind(u'/'), text.ReverseFind(u'\\'));
    if (slash >= 0)
        text = text.Mid(slash + 1);
    int first = 0, last = text.GetLength();
    while (first < last && IsStarOrBlank(text.GetString()[first]))
        ++first;
    while (last > first && IsStarOrBlank(text.GetString()[last - 1]))
        --last;
    // A name of stars and blanks alone leaves an empty range and is kept whole, so "**" becomes
    // "**.xml".
    if (first < last)
        text = text.Mid(first, last - first);
    // Cut here and added again below, so that the ending is there once and in lower case.
    if (EndsWithExtension(text))
        text = text.Left(text.GetLength() - kExtensionLength);
    return text + kExtension;
}

CString BatchProfileManager::CleanProfileName(const CString& fileName)
{
    CString text = fileName;
    // Stars go first, then blanks, one pass for each: "* Sunset" becomes "Sunset", while "
    // *Sunset" keeps its star because the blank shields it from the first pass.
    text.Trim(u'*');
    text.Trim(u' ');
    const int dot = text.ReverseFind(u'.');
    if (dot >= 0 && text.Mid(dot).CompareNoCase(kExtension) == 0)
        text = text.Left(text.GetLength() - kExtensionLength);
    return text;
}
