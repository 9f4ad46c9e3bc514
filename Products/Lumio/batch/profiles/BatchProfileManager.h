// The batch profiles of the user's profile folder (BatchProfileManager):
// listing, loading, saving and deleting profile files, the default profile
// and the current one; and the walk of a parsed profile document that hands
// each operation element to that operation's reader (BatchParser).
//
//     BatchProfileManager profiles;            // makes the folder when missing
//     CStringArray names;
//     profiles.GetProfileNames(names);         // "Holiday" for Holiday.xml
//     CBatchProfile* current = profiles.LoadProfile(u"Holiday");
//     profiles.SaveCurrentProfileAs(u"Holiday 2");
//
// The folder is UserDataDir() + "/Vor Systems/BatchProcess/Profile"; its
// files ending in ".xml" in any letter case are the profiles. A file is
// written as UTF-8 without byte-order mark, with CR LF line ends, through a
// new file that replaces the old one only once it is complete. Everything
// runs on the wizard's thread; nothing is locked.
#pragma once

#include "Platform/mfc/Collections.h"
#include "Platform/mfc/String.h"

#include <memory>

namespace xercesc_3_2
{
class DOMNode;
}
class CBatchProfile;

class BatchParser
{
public:
    void SetProfile(CBatchProfile* profile) { m_pProfile = profile; }
    // Walks the node and everything below it; each operation element under
    // VorSystems.Lumio.BatchProcess (names in any case) is read into the
    // profile by its operation's reader, in document order.
    void Parse(const xercesc_3_2::DOMNode* node, int trace);
    // Whether the node's path is "VorSystems.Lumio." + the operation path,
    // ignoring case.
    static bool IsOperationElement(const xercesc_3_2::DOMNode* node, const CString& operationPath);

private:
    void ReadOperation(const xercesc_3_2::DOMNode* node);

    CBatchProfile* m_pProfile = nullptr;
};

class BatchProfileManager
{
public:
    // The profile folder under the user's data folder.
    BatchProfileManager();
    // The profile folder given (tests, other users of the format).
    explicit BatchProfileManager(const CString& folder);
    ~BatchProfileManager();
    BatchProfileManager(const BatchProfileManager&) = delete;
    BatchProfileManager& operator=(const BatchProfileManager&) = delete;

    CBatchProfile* GetCurrentProfile() const { return m_pCurrent; }
    CBatchProfile* GetDefaultProfile() const { return m_pDefault.get(); }
    const CString& GetFolder() const { return m_strFolder; }
    // The current profile goes (unless it is the default); the default becomes current.
    void ResetCurrentProfile();
    // Appends the clean name of every profile file; an array still empty
    // afterwards makes the default current.
    void GetProfileNames(CStringArray& names);
    // The named profile's file becomes the current profile when it parses;
    // the current profile either way.
    CBatchProfile* LoadProfile(const CString& name);
    // A new profile read from the folder's file; null when it does not parse.
    std::unique_ptr<CBatchProfile> LoadProfileFile(const CString& folder, const CString& fileName);
    // 1 when the profile's document was written to the folder's file of
    // that name; 0 for no profile, a name not valid, or a failed write (the
    // file error shown, the old file kept).
    int SaveProfile(const CBatchProfile* profile, const CString& fileName);
    int SaveCurrentProfile(const CString& name);
    // As SaveCurrentProfile, then the written file becomes the current profile.
    int SaveCurrentProfileAs(const CString& name);
    // 1 when the file was deleted (the default then current); 0 for a
    // read-only, missing or undeletable file, the current profile kept.
    int DeleteProfile(const CString& name);

    // A copy of every setting of the profile (through its document), its
    // name and folder, and each operation's dialog flag; null when the
    // document cannot be read back. For a reader on another thread.
    static std::unique_ptr<CBatchProfile> CopyProfile(const CBatchProfile& profile);
    static bool IsValidProfileName(const CString& name);
    static CString MakeProfileFileName(const CString& name);
    static CString CleanProfileName(const CString& fileName);

private:
    void SetCurrent(std::unique_ptr<CBatchProfile> profile);
    CString PathOf(const CString& fileName) const;

    CBatchProfile* m_pCurrent = nullptr; // may be the default; owned otherwise
    std::unique_ptr<CBatchProfile> m_pDefault;
    CString m_strFolder;
};
