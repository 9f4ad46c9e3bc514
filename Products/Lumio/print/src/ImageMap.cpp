// Contact sheets written to files: the page files' names and the HTML image
// map beside each sheet.
#include "Products/Lumio/print/PrintDlg.h"

#include "Platform/win32/Files.h"
#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Utf.h"

#include <string>

namespace
{
// Builds the HTML that makes the pictures on a contact sheet clickable, and derives the file names
// of the sheet's pages. WriteImageMap creates the map file and fills it with the text from
// ImageMapText, which turns page items into link areas and escapes their names through
// MapReference. PageFileName stands apart and works on the path string alone.
bool Unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}
} // namespace

std::string CPrintDlg::MapReference(const std::u16string& fileName)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string reference;
    // Escaping works on UTF-8 bytes, so one character can give several groups: a space becomes
    // %20, but é becomes %C3%A9.
    for (const unsigned char c : win32::Utf16ToUtf8(fileName))
    {
        if (Unreserved(c))
            reference += char(c);
        else
        {
            reference += '%';
            reference += kHex[c >> 4];
            reference += kHex[c & 0xF];
        }
    }
    return reference;
}

std::u16string CPrintDlg::PageFileName(const std::u16string& path, int page)
{
    if (page <= 1)
        return path;
    const std::size_t dot = path.find_last_of(u'.');
    const std::size_t slash = path.find_last_of(u"/\\");
    // A dot left of the last separator belongs to a folder, as in a.b/sheet. Otherwise page 2 of
    // out/sheet.jpg becomes out/sheet2.jpg.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return path;
    return path.substr(0, dot) + win32::Utf8ToUtf16(std::to_string(page)) + path.substr(dot);
}

std::string CPrintDlg::ImageMapText(const std::u16string& imageFile, int pageNumber) const
{
    std::string text = "<img src=\"" + MapReference(FileNameOf(imageFile)) +
                       "\" border=\"0\" usemap=\"#LumioImageMap\">\r\n\r\n<map name=\"LumioImageMap\">\r\n\r\n";
    if (const PrintPageStruct* page = GetPageAt(pageNumber))
        for (int i = 0; i < page->GetCount(); ++i)
        {
            const PrintItemStruct* item = page->GetAt(i);
            // The first item without a picture ends the areas, even if others follow it.
            if (!item || !item->picture)
                break;
            // Areas take corners, not sizes: an item at 10,20 of 100 by 50 gives 10,20,110,70.
            text += "<area shape=\"rect\" href=\"" + MapReference(FileNameOf(item->path)) + "\" coords=\"" +
                    std::to_string(item->x) + "," + std::to_string(item->y) + "," +
                    std::to_string(item->x + item->width) + "," + std::to_string(item->y + item->height) + "\">\r\n";
        }
    text += "\r\n</map>";
    return text;
}

BOOL CPrintDlg::WriteImageMap(const std::u16string& mapFile, const std::u16string& imageFile, int pageNumber) const
{
    HANDLE file = ::CreateFileW(mapFile.c_str(), GENERIC_WRITE, /*dwShareMode=*/0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    const std::string text = ImageMapText(imageFile, pageNumber);
    DWORD written = 0;
    // A short write counts as failure too.
    const BOOL done = ::WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
    ::CloseHandle(file);
    return done;
}
