// The separator rule of the two multi-value IPTC tags, keywords (358) and
// supplemental categories (356). The property list edits such a tag as one
// line split at "," and ";", so a value another program wrote holding one of
// them would fall apart at the next edit. Before the editor opens,
// ResolveIptcSeparatorConflict finds such values and, after asking with
// CIptcSeperatorConflictDlg (template 10451) or following the remembered
// answer (CPropertiesOptions, per tag), replaces the separators in them by a
// chosen character (default "_") or refuses the edit.
//
// Replacing reuses a lookup item that already has the new text, adds one
// otherwise, writes the cleaned list into the file and deletes the old items
// no catalogued file carries any more. "Apply to all" cleans the other tag of
// the same file as well.
//
// User-interface thread only; the catalog work is synchronous.
#pragma once

#include "Common/items/DirEntryRefCountPtr.h"
#include "Common/metadata/LookupList.h"
#include "Platform/mfc/Dialog.h"

#include <vector>

class IBrowser;
class CWnd;

// 1: go on with the edit; 0: do not edit. *entryChanged is set to 1 when the
// values of both tags were rewritten.
int ResolveIptcSeparatorConflict(int tag, DirEntryRefCountPtr entry, IBrowser* host, CWnd* list, int* entryChanged);
// The entry's values of the tag and one flag per value (1: it holds a
// separator); true when at least one does.
bool FindSeparatorConflicts(const DirEntryRefCountPtr& entry, int tag, std::vector<CMetaLookupItemRec>& values,
                            std::vector<int>& conflicts);
void ReplaceSeparators(const DirEntryRefCountPtr& entry, WCHAR replacement, int tag,
                       const std::vector<CMetaLookupItemRec>& values, const std::vector<int>& conflicts);
void ReplaceInBothTags(const DirEntryRefCountPtr& entry, WCHAR replacement, int tag,
                       const std::vector<CMetaLookupItemRec>& values, const std::vector<int>& conflicts);

class CIptcSeperatorConflictDlg : public CDialog
{
public:
    static constexpr UINT kTemplate = 10451;
    // Controls.
    static constexpr int kFieldLabel = 10542;
    static constexpr int kFileLabel = 10543;
    static constexpr int kReplaceEdit = 3442;
    static constexpr int kReplaceChoice = 10407;
    static constexpr int kLeaveChoice = 10409;
    static constexpr int kApplyToAll = 3599;
    static constexpr int kDontAskAgain = 3727;
    // Refusals of the replacement character.
    static constexpr UINT kTextTooLong = 71;
    static constexpr UINT kTextEmpty = 72;
    static constexpr UINT kTextSeparator = 73;
    // The actions kept in the options.
    static constexpr int kActionReplace = 0;
    static constexpr int kActionLeave = 1;

    struct Options
    {
        int tag = 0;
        DirEntryRefCountPtr entry;
        const std::vector<CMetaLookupItemRec>* values = nullptr;
        const std::vector<int>* conflicts = nullptr;
        CWnd* parent = nullptr;
        IBrowser* host = nullptr;
    };
    explicit CIptcSeperatorConflictDlg(Options options);

    int GetResult() const { return result; }
    int GetAppliedToBoth() const { return appliedToBoth; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Escape and the close button leave the dialog open.
    void OnCancel() override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int tag;
    DirEntryRefCountPtr entry;
    const std::vector<CMetaLookupItemRec>* values;
    const std::vector<int>* conflicts;
    IBrowser* host;
    int result = 1;
    int appliedToBoth = 0;
};
