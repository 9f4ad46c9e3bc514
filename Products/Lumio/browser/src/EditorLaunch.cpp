/*
 * Decides which entries of a selection an external photo editor can take, works out how to start
 * that editor, and starts it. EditorTakesSelection and EntriesForEditor rest on the same test per
 * entry, so the yes or no and the filtered table agree. LaunchEditor turns entries into paths,
 * PlanEditorStart turns paths into program, folder and arguments, and the plan is then run. For
 * some editors several paths travel in a temporary list file, which has to be written before the
 * start.
 */
#include "Products/Lumio/browser/EditorLaunch.h"

#include "Common/foundation/PathUtil.h"
#include "Common/items/DirEntry.h"
#include "Common/items/SelectionProperties.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/ShellExecute.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/app/PhotoEditorList.h"

#include <fstream>

namespace
{
std::u16string FolderOfEditorFile(const std::u16string& path)
{
    WCHAR folder[MAX_PATH * 4] = {};
    return GetFolderOfPath(path.c_str(), folder, int(std::size(folder))) ? std::u16string(folder) : std::u16string();
}

// A new file of the user's temporary folder holding the paths, one a line.
bool WriteFileList(const std::vector<std::u16string>& paths, std::u16string& listFile)
{
    WCHAR folder[MAX_PATH + 1] = {};
    WCHAR name[MAX_PATH + 1] = {};
    // With a unique number of 0, GetTempFileNameW also creates the file, so the name is taken
    // already when the stream opens and truncates it.
    if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, kFileListPrefix, 0, name) == 0)
        return false;
    std::ofstream out(win32::Utf16ToUtf8(name), std::ios::binary | std::ios::trunc);
    for (const std::u16string& path : paths)
        out << win32::Utf16ToUtf8(path) << "\r\n";
    out.close();
    // Tested after the close, because buffered bytes may fail to reach the disk only then. A
    // partial list is deleted and listFile stays as it was.
    if (!out)
    {
        DeleteFileW(name);
        return false;
    }
    listFile = name;
    return true;
}
bool IsMediaEntry(const DirEntryRefCountPtr& entry)
{
    // The media test works on tables, so the entry is wrapped in a table of one.
    CDirRefTable one;
    one.Add(entry);
    CSelectionProperties properties;
    properties.Compute(one);
    return properties.AnyMedia() != FALSE;
}

bool EditorTakesEntry(const PhotoEditor& editor, const DirEntryRefCountPtr& entry)
{
    if (entry.IsNull())
        return false;
    const bool sibling =
        editor.IsOlderSiblingEditor(/*anyVersion=*/false) || editor.IsNewerSiblingEditor(/*requireVersion4=*/false);
    if (sibling && IsMediaEntry(entry))
        return false;
    return entry->IsImage() != FALSE;
}
} // namespace

bool EditorTakesSelection(const PhotoEditor& editor, const CDirRefTable& selection)
{
    const int count = selection.GetCount();
    // An editor for single files refuses two entries outright, even if just one of them would pass
    // the test below.
    if (count == 0 || (count > 1 && !editor.TakesSeveralFiles()))
        return false;
    // One fitting entry is enough here; EntriesForEditor leaves out the others.
    for (int i = 0; i < count; ++i)
        if (EditorTakesEntry(editor, selection.GetAt(i)))
            return true;
    return false;
}

CDirRefTable EntriesForEditor(const PhotoEditor& editor, const CDirRefTable& selection)
{
    CDirRefTable kept;
    for (int i = 0; i < selection.GetCount(); ++i)
        if (EditorTakesEntry(editor, selection.GetAt(i)))
            kept.Add(selection.GetAt(i));
    return kept;
}

bool PlanEditorStart(const PhotoEditor& editor, const std::vector<std::u16string>& paths, EditorStart& out)
{
    // Replaces whatever the caller's plan held, so listFile is empty unless a list is written
    // below.
    out = EditorStart{.program = editor.GetPath()};
    // This editor starts in its own program folder and gets none of the paths.
    if (editor.IsCaptureOne())
    {
        out.folder = FolderOfEditorFile(editor.GetPath());
        return true;
    }
    if (paths.empty())
        return true;
    out.folder = FolderOfEditorFile(paths.front());
    if (!editor.TakesSeveralFiles())
    {
        out.arguments.push_back(paths.front());
        return true;
    }
    // A single path skips the list file and goes on the command line like that of other editors.
    const bool fileList = editor.IsOlderSiblingEditor(/*anyVersion=*/false) || editor.IsNewerSiblingEditor(/*requireVersion4=*/true);
    if (fileList && paths.size() > 1)
    {
        if (!WriteFileList(paths, out.listFile))
            return false;
        out.arguments = {kFileListSwitch, out.listFile};
        return true;
    }
    // As many as a command line of quoted paths holds: each takes its two
    // quotes and a space; the line with 4 more stays below the limit.
    size_t length = 0;
    for (const std::u16string& path : paths)
    {
        // With paths of 100 characters, the first leaves length at 103 and the second is tested as
        // 103 + 100 + 4 = 207. The first path that does not fit ends the loop, so later, shorter
        // ones are not tried.
        if (length + path.size() + 4 >= kMostEditorParameterChars)
            break;
        out.arguments.push_back(path);
        length += path.size() + 3;
    }
    return true;
}

INT_PTR LaunchEditor(HWND owner, const CDirRefTable& entries, const PhotoEditor& editor)
{
    (void)owner;
    std::vector<std::u16string> paths;
    for (int i = 0; i < entries.GetCount(); ++i)
        if (const DirEntryRefCountPtr& entry = entries.GetAt(i); !entry.IsNull())
        {
            const CWideString path = entry->GetPath(/*followShortcut=*/TRUE);
            if (path.GetText() && *path.GetText())
                paths.emplace_back(path.GetText());
        }
    EditorStart start;
    // A plan fails when its list file cannot be written; the editor is then not started.
    if (!PlanEditorStart(editor, paths, start))
        return -1;
    // The program itself is the first element, followed by the arguments in the order of the plan.
    std::vector<std::string> argv{win32::Utf16ToUtf8(start.program)};
    for (const std::u16string& argument : start.arguments)
        argv.push_back(win32::Utf16ToUtf8(argument));
    return win32::ShellResultFromErrno(win32::StartProgram(argv, win32::Utf16ToUtf8(start.folder)));
}
