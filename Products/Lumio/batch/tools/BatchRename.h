// The batch rename tool's settings and name builder (CBatchRename): how the
// current name of one file, a sequence number and the settings become the
// file's new name, and the sequence letters every rename template uses.
//
//     CBatchRename rename(host, &changed, &added, &removed, helpFile);
//     rename.LoadSettings(u"Software\\Vor Systems\\Lumio\\120", &files);
//     CString name;
//     rename.BuildNewName(u"IMG_1.jpg", u"*_###", 5, /*caseOption=*/0, /*letters=*/0, /*replace=*/0, u"", u"",
//                         entry, name); // "IMG_1_005.jpg"
//     CString preview = rename.PreviewName(0); // the first file's new name
//
// Template: "#" runs the number (decimal zero-padded to the run's length, or
// sequence letters padded with "A"), "*" the old name without its
// extension, "\" the next character as it is (a lone final "\" is copied and
// then, as no name can hold it, becomes "-"); then the metadata
// placeholders ("<Group:Field>") are filled from the file and every
// character a file name cannot hold becomes "-"; the old extension follows
// when the template has no "."; a final "." of the template leaves the name
// without one. A "%" of the old name stays single.
//
// The builder reads the file's metadata but never touches the disk. The
// letter, number and placeholder routines here are also the batch engine's
// (its output-name template). User-interface thread, one call at a time.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Platform/mfc/String.h"
#include "Products/Lumio/batch/tools/BatchOperation.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDataManager;
class COptions;

namespace batchrename
{
// The case options (BatchRenameFileNameCase).
enum FileNameCase : int
{
    kCaseUnchanged = 0,
    kCaseNameLower = 1,
    kCaseExtensionLower = 2,
    kCaseAllLower = 3,
    kCaseNameUpper = 4,
    kCaseExtensionUpper = 5,
    kCaseAllUpper = 6,
};
// The numbering styles (BatchRenameUseNumbers).
enum NumberStyle : int
{
    kStyleDigits = 0,
    kStyleLetters = 1,
};
// Where the start number comes from (BatchRenameStartAt).
enum StartAt : int
{
    kStartFixed = 0,
    kStartFromName = 1,
};
// A case-insensitive search replaces only hits before this position.
constexpr int kSearchLimit = 520;
// The template when the stored one is missing or empty.
inline constexpr const WCHAR* kDefaultTemplate = u"########";
inline constexpr const WCHAR* kHistoryValue = u"RenameHistTemplates";
constexpr int kHistoryEntries = 20;
constexpr int kHistoryBytes = 1024;
} // namespace batchrename

// The count of sequence letters a number needs: the smallest k with 26 to
// the power k above it; 0 for 0 or less.
int LettersNeeded(std::int64_t number);
// The number in base 26, "A" for 0 to "Z" for 25, most significant first,
// with at least `leastCount` letters ("A" padding); a negative number counts
// as 0. NumberToLetters(26, 1) is "BA", (1, 2) "AB", (0, 0) "".
CString NumberToLetters(std::int64_t number, int leastCount);
// The value of a string of capitals ("A" = 0, "BA" = 26); an empty string 0.
std::int64_t LettersToNumber(const CString& text);
// The number as "%0*d" gives it: decimal, zero-padded to the width (a sign
// counts into the width).
CString SequenceDigits(int number, int width);
// The placeholders of the text filled from the entry's metadata (dates by
// the browser options' output formats when their custom form is on, else
// the user's short date and time) when both services and the entry are
// given; then every character a long file name cannot hold becomes "-".
CString ExpandNamePlaceholders(const CString& text, CDataManager* data, COptions* options,
                               const DirEntryRefCountPtr& entry);
// The case option applied to a whole name (the name part is the text
// before its last ".", the extension the text after it).
CString ApplyFileNameCase(const CString& name, int caseOption);

// What a rename run (CBatchRename::RenameFiles) ends with; every name is
// as before unless it is kRenameDone.
enum RenameRunResult : int
{
    kRenameDone = 0,
    kRenameStopped = 1,           // the user stopped it through the progress page
    kRenameFailed = 2,            // a file could not take its new or temporary name
    kRenameBadCharacter = 3,      // a new name holds a character no file name can hold
    kRenameClashDeclined = 4,     // the user declined the question about clashing names
    kRenameExtensionDeclined = 5, // the user declined the warning about a changed extension
    kRenamePathTooLong = 6,       // a new path would be too long
};

class CBatchRename : public CBatchOperation
{
public:
    CBatchRename(IBrowser* host, CDirRefTable* changed, CDirRefTable* added, CDirRefTable* removed,
                 LPCWSTR helpFile);
    ~CBatchRename() override;

    // Every value of the settings key (defaults where missing), the file
    // table, the history's value name and the save-settings flag (1); then
    // the groups of the files.
    void LoadSettings(const std::u16string& settingsKey, CDirRefTable* files);
    // The DWORD values and the three texts back under the key.
    void SaveSettings();

    // A template and its start number from one file name: the last digit
    // run before the extension as "#" marks, the extension cut off, "###"
    // added when no digit was found. IMG_0042.JPG gives IMG_#### and 42.
    static int DeriveTemplateFromName(const CString& fileName, CString& templateText);
    // The new name of one file (see the header's comment); `letters` is the
    // numbering style (0 digits, 1 letters), `entry` serves the placeholders.
    void BuildNewName(const CString& oldName, const CString& templateText, int number, int caseOption, int letters,
                      int searchAndReplace, const CString& searchFor, const CString& replaceWith,
                      const DirEntryRefCountPtr& entry, CString& newName) const;
    // The name this file of the list would get (no clash handling): its
    // group's number from the start number in use; empty for a file in no group.
    CString PreviewName(int fileIndex) const;
    // The groups: files of one base name (the name without its extension,
    // case counting) share the number of the group's first file.
    void BuildGroups();
    int GroupIndexOf(const CString& baseName) const;

    // The services the placeholders are filled with (the host's by default).
    void SetServices(CDataManager* data, COptions* options)
    {
        m_placeholderData = data;
        m_options = options;
    }

    // The settings, as stored.
    DWORD m_useTemplate = 1;
    DWORD m_numberStyle = batchrename::kStyleDigits;
    DWORD m_searchAndReplace = 0;
    DWORD m_caseSensitive = 0;
    DWORD m_autoClose = 0;
    DWORD m_autoResolveConflicts = 0;
    DWORD m_fileNameCase = batchrename::kCaseUnchanged;
    DWORD m_noExtensionWarning = 0;
    DWORD m_startAt = batchrename::kStartFixed;
    DWORD m_fixedValue = 1;
    CString m_template = batchrename::kDefaultTemplate;
    CString m_searchFor;
    CString m_replaceWith;
    // Not stored.
    std::u16string m_settingsKey;
    CString m_historyValue;
    int m_startNumber = 1;     // the start number in use
    int m_numberFromName = 0;  // the number found in a file name
    int m_saveSettings = 0;    // 1 after loading: written back on Finish

    // ---- the run ----
    // The whole tool, modal (its wizard is BatchRenameWizard.h): the first
    // file's name gives the template and the start value.
    INT_PTR Run(const std::u16string& settingsKey, const std::u16string& defaultFolder, CDirRefTable* files);
    // Every file to its new name, its side files (the companions the file
    // operations carry: ".thm", ".xmp", kept original, developed output)
    // along: the new names checked first (nothing is touched when one
    // cannot be a file name, or an extension change is declined), clashing
    // new names numbered "_1", "_2" ... after one question (or without it
    // when conflicts are resolved automatically), then every file and side
    // file to a temporary name and on to its new one (a name taken on disk
    // gets a counter). Anything failing or stopped puts every name back:
    // every moved file first to a fresh temporary name, then to its old
    // one, so that names exchanged among the files come back too. `step`
    // is called once per file in each of the two passes and answers 0 to
    // stop. The old entries go into the removed table, the renamed ones
    // into the added table. A RenameRunResult.
    using StepCallback = int (*)(void* context);
    int RenameFiles(HWND owner, StepCallback step, void* context);
    // Exactly one of the names has a "."; or both, and the texts after their
    // last "." differ (letter case not counting), one of them not empty.
    static bool ExtensionChanged(const CString& oldName, const CString& newName);

    // One file of the list with the side files it carries (filled by BuildGroups).
    struct FileOperationFile
    {
        DirEntryRefCountPtr entry;
        CDirRefTable sideFiles;
    };
    // One file or side file of a run: a chain is a file of the list (its
    // head, which points to itself) followed by its side files.
    struct CRenameFileNameSortHelper
    {
        DirEntryRefCountPtr entry;
        int moved = 0;
        CString oldName;
        CString newName;
        int done = 0; // its chain has been given a clash suffix
        FileOperationFile* file = nullptr; // a chain's head only
        CRenameFileNameSortHelper* head = nullptr;
        CRenameFileNameSortHelper* next = nullptr;
        // Where it is and the name it carries now.
        std::u16string folder;
        std::u16string current;
        bool temporary = false; // `current` is a temporary name of the run
        bool raw = false; // a head: its side files name themselves as a raw file's do
    };
    // The chain's names from one new name: the head takes it, each side
    // file the name the side-file rule derives from it.
    static void AssignChainName(CRenameFileNameSortHelper* chain, const CString& newName);
    const std::vector<std::unique_ptr<FileOperationFile>>& GetFileRecords() const { return m_fileRecords; }

private:
    // One file of `folder` from one name to another through the file
    // operations, alone (its side files are records of their own); never
    // over an existing file.
    bool RenameOne(const std::u16string& folder, const std::u16string& from, const std::u16string& to);
    std::unique_ptr<CDirRefTable> m_ownFiles;
    std::map<std::u16string, int> m_groups; // base name -> index of first occurrence
    std::vector<std::unique_ptr<FileOperationFile>> m_fileRecords; // list order, empty entries left out
    CDataManager* m_placeholderData = nullptr;
    COptions* m_options = nullptr;
};
