// The batch rename tool's run: every file to its new name in two passes
// through temporary names (so that names may be exchanged among the files),
// clashing new names and names taken on disk made unique after one question,
// and every name put back when anything fails or the user stops.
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

#include <algorithm>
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
constexpr size_t kLongestPath = 257; // folder, "/" and name
constexpr const WCHAR* kForbidden = u"\\/:*?\"<>|";

// One file of the run.
struct Record
{
    std::u16string folder;
    std::u16string oldName;
    std::u16string newName;
    std::u16string current; // the name it carries now
    bool moved = false;
    DirEntryRefCountPtr entry;
};

std::u16string Join(const std::u16string& folder, const std::u16string& name)
{
    return folder.empty() || folder.back() == u'/' ? folder + name : folder + u"/" + name;
}
bool SameNoCase(const std::u16string& a, const std::u16string& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }
// The name with "_" and the counter (zero-padded to width) before its last ".".
std::u16string WithCounter(const std::u16string& name, int counter, int width)
{
    const std::u16string suffix = u"_" + win32::Format(u"%.*d", width, counter);
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? name + suffix : name.substr(0, dot) + suffix + name.substr(dot);
}
int DigitsOf(size_t n)
{
    int d = 1;
    for (; n >= 10; n /= 10)
        ++d;
    return d;
}

// The question asked once per run (true at once when asked or silenced
// before); OK sets the flag, a ticked box silences it for good.
bool AskOnce(HWND owner, bool* asked, DWORD* doNotShow, UINT text)
{
    if (*asked || *doNotShow)
        return true;
    COkCancelNoShowMessageBox::Options options;
    options.checked = *doNotShow != 0;
    COkCancelNoShowMessageBox box(ToolText(text).c_str(), ToolText(kTextDoNotAskAgain).c_str(),
                                  ToolText(kTextCaption).c_str(), /*iconId=*/32514, options, CWnd::FromHandle(owner));
    if (box.DoModal() != IDOK)
        return false;
    *asked = true;
    if (box.GetChecked())
        *doNotShow = 1;
    return true;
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

bool CBatchRename::RenameOne(const std::u16string& folder, const std::u16string& from, const std::u16string& to)
{
    const std::u16string path = Join(folder, from);
    DirEntryRefCountPtr entry = m_data ? m_data->GetDirEntry(path.c_str()) : DirEntryRefCountPtr();
    if (entry.IsNull())
        return ::MoveFileExW(path.c_str(), Join(folder, to).c_str(), 0) != FALSE;
    CFileOperation operation;
    operation.kind = CFileOperation::kRename;
    operation.flags = FOP_NO_ERROR_UI | FOP_NO_CONFIRM_FILES | FOP_NO_CONFIRM_READONLY;
    operation.AddEntry(entry);
    operation.newName = CWideString(to.c_str());
    entry->GetParent(operation.targetEntry, /*followShortcut=*/FALSE);
    const int result = PerformFolderOperation(&operation, m_data, folder.c_str());
    return result == CFileOperation::kDone && ::GetFileAttributesW(Join(folder, to).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int CBatchRename::RenameFiles(HWND owner, StepCallback step, void* context)
{
    std::vector<Record> records;
    bool extensionAsked = false, clashAsked = false;
    const auto focusTemplate = [&] {
        if (HWND combo = owner ? ::GetDlgItem(owner, kTemplateCombo) : nullptr)
            ::SetFocus(combo);
    };
    // The new names, checked before any file is touched.
    for (int i = 0; i < GetFileCount(); ++i)
    {
        const DirEntryRefCountPtr entry = GetFile(i);
        if (entry.IsNull())
            continue;
        Record r;
        const std::u16string path = EntryPathOf(entry);
        r.folder = path.find(u'/') == std::u16string::npos ? std::u16string() : FolderOfPath(path);
        r.oldName = r.current = FileNameOfPath(path);
        r.newName = PreviewName(i).GetString();
        r.entry = entry;
        if (r.newName.find_first_of(kForbidden) != std::u16string::npos)
        {
            ::MessageBoxW(owner, ToolText(kTextBadCharacter).c_str(), ToolText(kTextCaption).c_str(), MB_OK);
            focusTemplate();
            return kRenameBadCharacter;
        }
        if (!m_noExtensionWarning && ExtensionChanged(CString(r.oldName.c_str()), CString(r.newName.c_str())) &&
            !AskOnce(owner, &extensionAsked, &m_noExtensionWarning, kTextExtensionQuestion))
        {
            focusTemplate();
            return kRenameExtensionDeclined;
        }
        records.push_back(std::move(r));
    }
    // Clashes among the new names (letter case not counting): each set of
    // equal names numbered _1, _2 ... (zero-padded to the set's digits).
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return _wcsicmp(records[a].newName.c_str(), records[b].newName.c_str()) < 0;
    });
    for (size_t i = 0; i < order.size();)
    {
        size_t end = i + 1;
        while (end < order.size() && SameNoCase(records[order[end]].newName, records[order[i]].newName))
            ++end;
        if (end - i > 1)
        {
            if (!AskOnce(owner, &clashAsked, &m_autoResolveConflicts, kTextClashQuestion))
                return kRenameClashDeclined;
            const int width = DigitsOf(end - i);
            // In the order of the list, each taking the first free counter.
            std::vector<size_t> set(order.begin() + static_cast<std::ptrdiff_t>(i),
                                    order.begin() + static_cast<std::ptrdiff_t>(end));
            std::sort(set.begin(), set.end());
            int counter = 1;
            for (size_t index : set)
            {
                const std::u16string base = records[index].newName;
                std::u16string candidate;
                do
                    candidate = WithCounter(base, counter++, width);
                while (std::any_of(records.begin(), records.end(),
                                   [&](const Record& other) { return SameNoCase(other.newName, candidate); }));
                records[index].newName = candidate;
            }
        }
        i = end;
    }
    const auto undo = [&](int code) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        for (Record& r : records)
            if (r.moved && r.current != r.oldName && RenameOne(r.folder, r.current, r.oldName))
                r.current = r.oldName;
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        return code;
    };
    // Temporary names.
    for (Record& r : records)
    {
        if (step && !step(context))
            return undo(kRenameStopped);
        if (r.folder.empty())
            continue;
        WCHAR temporary[kMaxPath * 4] = {};
        if (!::GetTempFileNameW(r.folder.c_str(), u"vor", 0, temporary))
            return undo(kRenameFailed);
        ::DeleteFileW(temporary);
        const std::u16string name = FileNameOfPath(temporary);
        if (!RenameOne(r.folder, r.current, name))
            return undo(kRenameFailed);
        r.current = name;
        r.moved = true;
    }
    // Final names; a name taken on disk gets a counter after the question.
    for (Record& r : records)
    {
        if (step && !step(context))
            return undo(kRenameStopped);
        if (r.folder.empty())
            continue;
        std::u16string name = r.newName;
        for (int counter = 1; ::GetFileAttributesW(Join(r.folder, name).c_str()) != INVALID_FILE_ATTRIBUTES; ++counter)
        {
            if (!AskOnce(owner, &clashAsked, &m_autoResolveConflicts, kTextClashQuestion))
                return undo(kRenameClashDeclined);
            name = WithCounter(r.newName, counter, 1);
        }
        if (Join(r.folder, name).size() > kLongestPath)
        {
            ::MessageBoxW(owner, ToolText(kTextPathTooLong).c_str(), ToolText(kTextCaption).c_str(), MB_OK);
            return undo(kRenamePathTooLong);
        }
        if (!RenameOne(r.folder, r.current, name))
            return undo(kRenameFailed);
        r.current = name;
    }
    // What the frames are told: the old entries went, the new ones came.
    for (const Record& r : records)
    {
        if (r.folder.empty() || r.current == r.oldName)
            continue;
        if (m_removed)
            m_removed->Add(r.entry);
        if (m_added && m_data)
        {
            const DirEntryRefCountPtr renamed = m_data->GetDirEntry(Join(r.folder, r.current).c_str());
            if (!renamed.IsNull())
                m_added->Add(renamed);
        }
        m_written.push_back(Join(r.folder, r.current));
    }
    return kRenameDone;
}
