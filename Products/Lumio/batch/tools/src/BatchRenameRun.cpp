// The batch rename tool's run: files grouped by base name share a number,
// each file's side files go along as records of their own, clashing new
// names and names taken on disk are made unique after one question, every
// record goes through a temporary name (so that names may be exchanged
// among the files) and every name is put back when anything fails or the
// user stops.
#include "Products/Lumio/batch/tools/BatchRename.h"

#include "Common/items/DataManager.h"
#include "Common/items/DirEntry.h"
#include "Common/items/FileOperation.h"
#include "Common/ui/NoShowMessageBox.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Format.h"
#include "Platform/win32/WideString.h"
#include "Platform/windows/MessageBox.h"
#include "Products/Lumio/fileops/FileOperationEngine.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

using namespace batchtools;

namespace renamerun
{
enum RenameRunText : UINT
{
    kTextBadCharacter = 4054, // a new name holds a character no file name can hold
    kTextPathTooLong = 4052,
    kTextClashQuestion = 4002,
    kTextExtensionQuestion = 4109,
    kTextDoNotAskAgain = 4001,
    kTextCaption = 4139,
};
constexpr int kTemplateCombo = 4498;
constexpr size_t kLongestPathPlus2 = 259; // folder, "/", name and 2 more: a full path of at most 257
constexpr const WCHAR* kForbidden = u"\\/:*?\"<>|";
constexpr UINT kQuestionIcon = 32514; // IDI_QUESTION

using Record = CBatchRename::CRenameFileNameSortHelper;

std::u16string Join(const std::u16string& folder, const std::u16string& name)
{
    return folder.empty() || folder.back() == u'/' ? folder + name : folder + u"/" + name;
}
bool SameNoCase(const CString& a, const CString& b) { return _wcsicmp(a.GetString(), b.GetString()) == 0; }
// The name with "_" and the formatted counter before its last "." (or at its end).
CString WithCounter(const CString& name, int counter, int width)
{
    const CString suffix(win32::Format(u"_%.*d", width, counter).c_str());
    const int dot = name.ReverseFind(u'.');
    return dot < 0 ? name + suffix : name.Left(dot) + suffix + name.Mid(dot);
}
// Whether a file of that name exists in the folder.
bool Taken(const std::u16string& folder, const CString& name)
{
    return ::GetFileAttributesW(Join(folder, name.GetString()).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The OK/Cancel question with its do-not-show box: true at once when asked
// (or silenced) before; OK sets the flag, a ticked box silences it for good.
bool AskOnce(HWND owner, DWORD* asked, DWORD* doNotShow, UINT text, UINT secondText, UINT thirdText)
{
    if (*asked)
        return true;
    COkCancelNoShowMessageBox::Options options;
    options.checked = *doNotShow != 0;
    COkCancelNoShowMessageBox box(ToolText(text).c_str(), ToolText(secondText).c_str(), ToolText(thirdText).c_str(),
                                  /*iconId=*/kQuestionIcon, options, CWnd::FromHandle(owner));
    if (box.DoModal() != IDOK)
        return false;
    *asked = 1;
    if (box.GetChecked())
        *doNotShow = 1;
    return true;
}

// Whether a record of the chain carries a name that at least two records of
// other chains carry too (one does not count: the disk pass settles it).
bool ChainClashes(const Record* head, const std::vector<Record*>& records)
{
    for (const Record* r = head; r; r = r->next)
    {
        int others = 0;
        for (const Record* other : records)
            if (other->head != head && SameNoCase(other->newName, r->newName) && ++others >= 2)
                return true;
    }
    return false;
}
} // namespace renamerun

using namespace renamerun;

bool CBatchRename::ExtensionChanged(const CString& oldName, const CString& newName)
{
    const int oldDot = oldName.ReverseFind(u'.'), newDot = newName.ReverseFind(u'.');
    if ((oldDot < 0) != (newDot < 0))
        return true;
    if (oldDot < 0)
        return false;
    const CString a = oldName.Mid(oldDot + 1), b = newName.Mid(newDot + 1);
    return (!a.IsEmpty() || !b.IsEmpty()) && a.CompareNoCase(b.GetString()) != 0;
}

void CBatchRename::AssignChainName(CRenameFileNameSortHelper* chain, const CString& newName)
{
    Record* head = chain->head ? chain->head : chain;
    head->newName = newName;
    const std::u16string headPath = Join(head->folder, head->oldName.GetString());
    for (Record* r = head->next; r; r = r->next)
    {
        std::u16string sideName;
        if (fileops::GetSideFileKind(headPath, newName.GetString(), Join(r->folder, r->oldName.GetString()), head->raw,
                                     sideName) != fileops::kSideOther &&
            !sideName.empty())
            r->newName = sideName.c_str();
        else
            r->newName = r->oldName;
    }
}

bool CBatchRename::RenameOne(const std::u16string& folder, const std::u16string& from, const std::u16string& to)
{
    if (from == to)
        return true;
    const std::u16string path = Join(folder, from);
    DirEntryRefCountPtr entry = m_data ? m_data->GetDirEntry(path.c_str()) : DirEntryRefCountPtr();
    if (entry.IsNull())
        return ::MoveFileExW(path.c_str(), Join(folder, to).c_str(), 0) != FALSE;
    CFileOperation operation;
    operation.kind = CFileOperation::kRename;
    operation.flags = FOP_NO_ERROR_UI | FOP_NO_CONFIRM_FILES | FOP_NO_CONFIRM_READONLY;
    operation.AddEntry(entry);
    // The side files are records of the run: this file goes alone.
    operation.SetCompanionsFound();
    operation.newName = CWideString(to.c_str());
    entry->GetParent(operation.targetEntry, /*followShortcut=*/FALSE);
    const int result = PerformFolderOperation(&operation, m_data, folder.c_str());
    return result == CFileOperation::kDone && ::GetFileAttributesW(Join(folder, to).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int CBatchRename::RenameFiles(HWND owner, StepCallback step, void* context)
{
    if (m_fileRecords.empty() && GetFileCount() > 0)
        BuildGroups();
    std::vector<std::unique_ptr<Record>> owned;
    std::vector<Record*> records;
    DWORD undo = 0;
    DWORD clashAsked = m_autoResolveConflicts, extensionAsked = m_noExtensionWarning;
    const auto focusTemplate = [&] {
        if (HWND combo = owner ? ::GetDlgItem(owner, kTemplateCombo) : nullptr)
            ::SetFocus(combo);
    };
    const auto make = [&](const DirEntryRefCountPtr& entry) {
        owned.push_back(std::make_unique<Record>());
        Record* r = owned.back().get();
        const std::u16string path = EntryPathOf(entry);
        r->entry = entry;
        r->folder = path.find(u'/') == std::u16string::npos ? std::u16string() : FolderOfPath(path);
        r->oldName = FileNameOfPath(path).c_str();
        r->current = r->oldName.GetString();
        return r;
    };

    // A fresh temporary name in the record's folder ("vor", made and
    // deleted again so that the rename never replaces a file).
    const auto toTemporary = [&](Record* r) {
        WCHAR temporary[kMaxPath * 4] = {};
        if (!::GetTempFileNameW(r->folder.c_str(), u"vor", 0, temporary))
            return false;
        ::DeleteFileW(temporary);
        const std::u16string name = FileNameOfPath(temporary);
        if (!RenameOne(r->folder, r->current, name))
            return false;
        r->current = name;
        r->temporary = true;
        return true;
    };
    const auto home = [](const Record* r) { return r->current == r->oldName.GetString(); };
    // Every name back: each moved record first to a fresh temporary name,
    // then to its old name. A rename that fails does not end the undo: the
    // rounds go on while one of them brings a file back, and a file whose
    // old name another file of the run still holds waits for it, so that
    // one refused rename cannot leave its partner under a temporary name.
    // A file whose old name a file outside the run took meanwhile gets that
    // name numbered ("a_1.jpg") rather than stay under a temporary one.
    const auto putBack = [&](int code) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        std::vector<Record*> away;
        for (Record* r : records)
            if (r->moved && !r->folder.empty() && !home(r))
                away.push_back(r);
        for (Record* r : away)
            toTemporary(r);
        const auto heldByRun = [&](const Record* r) {
            return std::any_of(away.begin(), away.end(), [&](const Record* other) {
                return other != r && !home(other) && other->folder == r->folder &&
                       SameNoCase(CString(other->current.c_str()), r->oldName);
            });
        };
        for (size_t round = 0; round <= 2 * away.size(); ++round)
        {
            bool progress = false;
            for (Record* r : away)
                if (!home(r) && RenameOne(r->folder, r->current, r->oldName.GetString()))
                {
                    r->current = r->oldName.GetString();
                    r->temporary = false;
                    progress = true;
                }
            if (std::all_of(away.begin(), away.end(), home))
                break;
            if (progress)
                continue;
            // No file came back: those still on another one's old name step aside.
            for (Record* r : away)
                if (!home(r) && !r->temporary &&
                    std::any_of(away.begin(), away.end(),
                                [&](const Record* other) {
                                    return other != r && !home(other) && other->folder == r->folder &&
                                           SameNoCase(CString(r->current.c_str()), other->oldName);
                                }) &&
                    toTemporary(r))
                    progress = true;
            if (!progress)
                break;
        }
        for (Record* r : away)
        {
            if (home(r) || !r->temporary || heldByRun(r) || !Taken(r->folder, r->oldName))
                continue;
            for (int counter = 1; counter < 1000; ++counter)
            {
                const CString name = WithCounter(r->oldName, counter, 1);
                if (!Taken(r->folder, name) && RenameOne(r->folder, r->current, name.GetString()))
                {
                    r->current = name.GetString();
                    r->temporary = false;
                    break;
                }
            }
        }
        if (m_removed)
            m_removed->RemoveAll();
        if (m_added)
            m_added->RemoveAll();
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        return code;
    };

    // 1. Records, group by group (base names in ascending order), each
    // file's new name checked before anything is touched.
    std::map<std::u16string, std::vector<FileOperationFile*>> byBase;
    for (const auto& file : m_fileRecords)
    {
        const CString name(FileNameOfPath(EntryPathOf(file->entry)).c_str());
        const int dot = name.ReverseFind(u'.');
        byBase[std::u16string((dot < 0 ? name : name.Left(dot)).GetString())].push_back(file.get());
    }
    for (const auto& [base, index] : m_groups)
        for (FileOperationFile* file : byBase[base])
        {
            Record* head = make(file->entry);
            head->head = head;
            head->file = file;
            head->raw = file->entry->IsRaw() != FALSE;
            BuildNewName(head->oldName, m_template, m_startNumber + index, static_cast<int>(m_fileNameCase),
                         static_cast<int>(m_numberStyle), static_cast<int>(m_searchAndReplace), m_searchFor,
                         m_replaceWith, file->entry, head->newName);
            if (std::u16string(head->newName.GetString()).find_first_of(kForbidden) != std::u16string::npos)
            {
                ::MessageBoxW(owner, ToolText(kTextBadCharacter).c_str(), ToolText(kTextCaption).c_str(), MB_OK);
                focusTemplate();
                return kRenameBadCharacter;
            }
            if (!extensionAsked && ExtensionChanged(head->oldName, head->newName) &&
                !AskOnce(owner, &extensionAsked, &m_noExtensionWarning, kTextExtensionQuestion, kTextDoNotAskAgain,
                         kTextCaption))
            {
                focusTemplate();
                return kRenameExtensionDeclined;
            }
            records.push_back(head);
            Record* last = head;
            for (int s = 0; s < file->sideFiles.GetCount(); ++s)
            {
                const DirEntryRefCountPtr sideEntry = file->sideFiles.GetAt(s);
                if (sideEntry.IsNull())
                    continue;
                Record* side = make(sideEntry);
                side->head = head;
                last->next = side;
                AssignChainName(head, head->newName);
                last->next = nullptr;
                // A side file beside the file that would take the file's own name stays out.
                if (side->folder == head->folder && SameNoCase(side->newName, head->newName))
                    continue;
                last->next = side;
                last = side;
                records.push_back(side);
            }
            AssignChainName(head, head->newName);
        }

    // 2. Clashes among the new names (letter case not counting).
    std::sort(records.begin(), records.end(),
              [](const Record* a, const Record* b) { return _wcsicmp(a->newName.GetString(), b->newName.GetString()) < 0; });
    for (size_t i = 1; i < records.size(); ++i)
    {
        if (records[i]->done || !SameNoCase(records[i]->newName, records[i - 1]->newName) ||
            records[i]->head == records[i - 1]->head)
            continue;
        if (!AskOnce(owner, &clashAsked, &m_autoResolveConflicts, kTextClashQuestion, kTextDoNotAskAgain, kTextCaption))
            return kRenameClashDeclined;
        const CString name = records[i]->newName;
        std::vector<Record*> set = {records[i]->head, records[i - 1]->head};
        const auto join = [&](size_t p) {
            if (!SameNoCase(records[p]->newName, name))
                return false;
            if (std::find(set.begin(), set.end(), records[p]->head) == set.end())
                set.push_back(records[p]->head);
            return true;
        };
        for (size_t p = i + 1; p < records.size() && join(p); ++p)
        {
        }
        for (size_t p = i - 1; p-- > 0 && join(p);)
        {
        }
        const int width = static_cast<int>(std::log10(static_cast<double>(set.size()))) + 1;
        int counter = 1;
        for (Record* head : set)
        {
            const CString base = head->newName;
            do
                AssignChainName(head, WithCounter(base, counter++, width));
            while (ChainClashes(head, records));
            for (Record* r = head; r; r = r->next)
                r->done = 1;
        }
    }

    // 3. Temporary names.
    for (Record* r : records)
    {
        if (r->head == r && step && !step(context))
            return putBack(kRenameStopped);
        if (r->folder.empty())
            continue;
        if (!toTemporary(r))
            return putBack(kRenameFailed);
        r->moved = 1;
    }

    // 4. Final names; a name taken on disk gets a counter after the question.
    for (Record* head : records)
    {
        if (head->head != head)
            continue;
        if (step && !step(context))
            return putBack(kRenameStopped);
        if (head->folder.empty())
            continue;
        CString name = head->newName;
        int counter = 0;
        while (Taken(head->folder, name))
        {
            if (!AskOnce(owner, &clashAsked, &m_autoResolveConflicts, kTextClashQuestion, kTextDoNotAskAgain,
                         kTextCaption))
                return putBack(kRenameClashDeclined);
            name = WithCounter(head->newName, ++counter, 1);
        }
        if (counter > 0 && head->next)
            AssignChainName(head, name);
        if (head->folder.size() + 1 + static_cast<size_t>(name.GetLength()) + 2 > kLongestPathPlus2)
        {
            ::MessageBoxW(owner, ToolText(kTextPathTooLong).c_str(), ToolText(kTextCaption).c_str(), MB_OK);
            return putBack(kRenamePathTooLong);
        }
        if (!RenameOne(head->folder, head->current, name.GetString()))
            return putBack(kRenameFailed);
        head->current = name.GetString();
        head->temporary = false;
        // A side file that cannot follow: the pass goes on, the run is undone at its end.
        for (Record* side = head->next; side; side = side->next)
            if (RenameOne(side->folder, side->current, side->newName.GetString()))
            {
                side->current = side->newName.GetString();
                side->temporary = false;
            }
            else
                undo = 1;
    }
    if (undo)
        return putBack(kRenameFailed);

    // What the frames are told: the old entries went, the new ones came.
    for (const Record* r : records)
    {
        if (r->folder.empty() || r->current == r->oldName.GetString())
            continue;
        if (m_removed)
            m_removed->Add(r->entry);
        if (m_added && m_data)
        {
            const DirEntryRefCountPtr renamed = m_data->GetDirEntry(Join(r->folder, r->current).c_str());
            if (!renamed.IsNull())
                m_added->Add(renamed);
        }
        m_written.push_back(Join(r->folder, r->current));
    }
    return kRenameDone;
}
