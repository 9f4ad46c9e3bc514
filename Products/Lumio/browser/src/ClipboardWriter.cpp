/*
 * Puts file entries on the clipboard in several formats at once, so that different programs can
 * each take the one they understand. The entries are first reduced to two parallel path lists,
 * local files and the entries' own paths. From these, all the memory blocks are built before the
 * clipboard is opened, so a failure up to that point leaves its old content alone. The blocks are
 * then copied into global memory and handed over one by one.
 */
#include "Products/Lumio/browser/ClipboardWriter.h"

#include "Common/foundation/PathUtil.h"
#include "Common/foundation/ShortcutFile.h"
#include "Common/items/DirEntry.h"
#include "Platform/win32/GlobalMemory.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/Clipboard.h"
#include "Platform/windows/Input.h"
#include "Products/Lumio/fileops/DirEntriesDataObject.h"
#include "Products/Lumio/fileops/DropDataReader.h"

#include <cstring>

namespace
{
// The size of the DROPFILES header, five 32-bit values, and so also the offset at which the paths
// begin.
constexpr DWORD kDropFilesOffset = 20;
constexpr DWORD kLocalFileFlags = 6; // shortcuts followed, archive members brought out
constexpr DWORD kEffectCopy = 1, kEffectMove = 2;

// Adds the characters without a terminator; callers that need one put it in the text.
void AppendText(std::vector<BYTE>& block, const std::u16string& text)
{
    const size_t at = block.size();
    block.resize(at + text.size() * sizeof(char16_t));
    std::memcpy(block.data() + at, text.data(), text.size() * sizeof(char16_t));
}

// The DROPFILES layout over the paths.
std::vector<BYTE> FileListBlock(const std::vector<std::u16string>& paths)
{
    std::vector<BYTE> block(kDropFilesOffset, 0);
    // The offset of the paths, a drop point of 0,0, the non-client flag off, and the wide flag on,
    // as the paths are UTF-16.
    const DWORD header[5] = {kDropFilesOffset, 0, 0, 0, 1};
    std::memcpy(block.data(), header, sizeof header);
    for (const std::u16string& path : paths)
        AppendText(block, path + u'\0');
    // The extra null ends the list. For "/a" and "/bc" that makes 3 + 4 + 1 characters, 16 bytes
    // after the 20 of the header.
    AppendText(block, std::u16string(1, u'\0'));
    return block;
}

// The file URI's text, as UTF-16.
std::u16string FileUri(const std::u16string& path)
{
    return win32::Utf8ToUtf16(FileUrlOfPath(win32::Utf16ToUtf8(path)));
}

HGLOBAL BlockOf(const std::vector<BYTE>& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block)
        return nullptr;
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// On success the system owns the block and it must not be freed here; on failure it is still ours
// and is released.
bool Put(UINT format, const std::vector<BYTE>& bytes)
{
    HGLOBAL block = BlockOf(bytes);
    if (block && SetClipboardData(format, block))
        return true;
    if (block)
        GlobalFree(block);
    return false;
}

// A volume's mount point or a network share's root.
bool IsDriveOrShareRootEntry(const DirEntryRefCountPtr& entry)
{
    if (entry->IsRootPath())
        return true;
    const CWideString path = entry->GetPath(/*followShortcut=*/FALSE);
    std::u16string text = path.GetText() ? path.GetText() : u"";
    if (text.empty())
        return false;
    // Adds the closing slash a root is compared with, so "/mnt/usb" is tested as "/mnt/usb/".
    if (text.back() != u'/')
        text += u'/';
    return ::IsRootPath(text.c_str());
}
} // namespace

std::u16string HtmlImageFragment(const std::u16string& localPath)
{
    // The percent-encoded URI holds no quote, angle bracket or ampersand.
    return u"<IMG src=\"" + FileUri(localPath) + u"\">";
}

// Clears the output first, so on FALSE, which means an empty list, it holds nothing from an
// earlier call. The effect tells a cut from a copy; the paths are the same for both.
bool BuildClipboardFileBlocks(const std::vector<std::u16string>& localPaths, const std::vector<std::u16string>& ownPaths,
                              bool cut, ClipboardFileBlocks& out)
{
    out = ClipboardFileBlocks{};
    if (localPaths.empty())
        return false;
    out.fileList = FileListBlock(localPaths);
    out.filesToCategory = FileListBlock(ownPaths);
    // Counts bytes: 4 to start with, then for each path its characters and 2 more, plus 4 for the
    // line break after each but the last. For "a" and "bc" that is 4 + 8 + 6 = 18, while the text
    // "a\r\nbc" takes 10. The zeros left over end the string.
    size_t textBytes = 2 + 2;
    std::u16string html;
    for (size_t i = 0; i < localPaths.size(); ++i)
    {
        if (i > 0)
            out.textString += u"\r\n";
        out.textString += localPaths[i];
        textBytes += 2 * localPaths[i].size() + 2 + (i + 1 < localPaths.size() ? 4 : 0);
        html += HtmlImageFragment(localPaths[i]);
    }
    out.text.assign(textBytes, 0);
    std::memcpy(out.text.data(), out.textString.data(), out.textString.size() * sizeof(char16_t));
    AppendText(out.html, html + u'\0');
    out.effect = cut ? kEffectMove : kEffectCopy;
    return true;
}

// Returns TRUE when every format was set. Null entries and drive or share roots are skipped, but a
// single entry without a local file gives up the whole copy, so a partial selection is not offered
// as if it were complete.
BOOL CopyEntriesToClipboard(HWND owner, const CDirRefTable& entries, BOOL cut, std::u16string* cutText)
{
    const HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // Each return goes through this, so the wait cursor is replaced by the earlier one on every
    // path.
    const auto done = [&](BOOL result) {
        SetCursor(before);
        return result;
    };
    std::vector<std::u16string> localPaths, ownPaths;
    for (int i = 0; i < entries.GetCount(); ++i)
    {
        const DirEntryRefCountPtr& entry = entries.GetAt(i);
        if (entry.IsNull() || IsDriveOrShareRootEntry(entry))
            continue;
        CWideString local;
        if (!entry->GetLocalPath(local, kLocalFileFlags) || !local.GetText() || !*local.GetText())
            return done(FALSE);
        const CWideString own = entry->GetPath(/*followShortcut=*/FALSE);
        localPaths.emplace_back(local.GetText());
        // An entry without a path of its own adds an empty string, which keeps both lists the same
        // length and in the same order.
        ownPaths.emplace_back(own.GetText() ? own.GetText() : u"");
    }
    ClipboardFileBlocks blocks;
    // The blocks are built first; if nothing is left to copy, the clipboard is not opened at all.
    if (!BuildClipboardFileBlocks(localPaths, ownPaths, cut != FALSE, blocks) || !OpenClipboard(owner))
        return done(FALSE);
    // Drops the old content and makes the owner window the clipboard's owner, which has to happen
    // before data is set.
    EmptyClipboard();
    std::vector<BYTE> effect(sizeof blocks.effect);
    std::memcpy(effect.data(), &blocks.effect, sizeof blocks.effect);
    // The effect first: the file list, as it reaches the desktop, says cut or copy.
    const bool set = Put(RegisterClipboardFormatW(CDropDataReader::kPreferredDropEffectFormat), effect) &&
                     Put(CF_UNICODETEXT, blocks.text) && Put(RegisterClipboardFormatW(kHtmlClipboardFormat), blocks.html) &&
                     Put(RegisterClipboardFormatW(DirEntriesDataObject::kFilesToCategoryFormat), blocks.filesToCategory) &&
                     Put(CF_HDROP, blocks.fileList);
    CloseClipboard();
    // After a cut the caller gets the paths as text, after a copy an empty string. On failure its
    // string is left as it was.
    if (set && cutText)
        *cutText = cut ? blocks.textString : std::u16string();
    return done(set ? TRUE : FALSE);
}
