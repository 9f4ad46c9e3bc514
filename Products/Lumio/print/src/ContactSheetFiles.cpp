// Contact sheets written to files: every page drawn on a bitmap of the
// output page's size and written in the chosen format, with an image map
// beside it when asked.
#include "Products/Lumio/print/PrintDlg.h"
#include "Products/Lumio/print/PrintDialogPages.h"

#include "PrintDrawing.h"
#include "PrintText.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/EncoderLookup.h"
#include "Common/imaging/ImageFileWriter.h"
#include "Platform/win32/CaseMap.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/KernelObject.h"
#include "Platform/win32/Utf.h"
#include "Platform/windows/MessageBox.h"

#include <functional>
#include <optional>

namespace
{
constexpr UINT kOverwriteText = 13368;  // "%s" is there already: replace it?
constexpr UINT kCannotOpenText = 13369; // "%s" cannot be opened for writing
constexpr UINT kCaptionText = 13370;
constexpr UINT kWriteFailedText = 13371;
constexpr UINT kExtensionText = 13372; // the name does not end in the format's extension

std::u16string Formatted(HINSTANCE module, UINT id, const std::u16string& name)
{
    const std::u16string pattern = LoadPrintText(module, id);
    const std::size_t at = pattern.find(u"%s");
    return at == std::u16string::npos ? pattern : pattern.substr(0, at) + name + pattern.substr(at + 2);
}

enum class FileStep
{
    kWrite,
    kSkip,
    kStop,
};

// One page's file, tested by opening it (which makes an empty file when
// there was none); a file the test made and nothing then wrote is removed,
// so a skipped or failed page leaves no empty file behind.
struct ProbedFile
{
    explicit ProbedFile(std::u16string path) : name(std::move(path)) {}
    ~ProbedFile()
    {
        if (made && !written)
            ::DeleteFileW(name.c_str());
    }
    ProbedFile(const ProbedFile&) = delete;
    ProbedFile& operator=(const ProbedFile&) = delete;

    // Whether to write the file: a new one is written; one already there
    // is asked about unless yes-to-all was answered for its kind.
    FileStep Probe(HWND owner, HINSTANCE texts, const std::function<int(const std::u16string&)>& ask, bool& yesToAll)
    {
        ::SetLastError(0);
        HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
        {
            ::MessageBoxW(owner, Formatted(texts, kCannotOpenText, name).c_str(),
                          LoadPrintText(texts, kCaptionText).c_str(), MB_OK | MB_ICONWARNING);
            return FileStep::kStop;
        }
        const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
        ::CloseHandle(handle);
        made = !existed;
        if (!existed || yesToAll)
            return FileStep::kWrite;
        switch (ask(Formatted(texts, kOverwriteText, name)))
        {
        case COverwriteWarning::kYesToAll: yesToAll = true; return FileStep::kWrite;
        case IDYES: return FileStep::kWrite;
        case IDNO: return FileStep::kSkip;
        default: return FileStep::kStop;
        }
    }

    std::u16string name;
    bool made = false;
    bool written = false;
};

} // namespace

int CPrintDlg::WriteContactSheetFiles()
{
    ContactSheetSettings& s = contactSheet;
    const auto ask = askOverwrite ? askOverwrite : [this](const std::u16string& text) {
        COverwriteWarning question(this);
        return question.Ask(text);
    };
    HWND owner = GetSafeHwnd();
    const std::u16string caption = LoadPrintText(resources, kCaptionText);

    // The image path ends in the format's extension, or the user keeps it.
    bool write = true;
    std::u16string imagePath = TextOf(s.strLastOutputFilePath);
    const std::u16string extension = DefaultExtension(EncoderFor(s.dwFormatID, nullptr), s.dwFormatID);
    const std::u16string lower = win32::Utf16Lower(imagePath), ending = u"." + extension;
    const bool endsRight =
        lower.size() >= ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0;
    if (!extension.empty() && !endsRight)
    {
        switch (::MessageBoxW(owner, LoadPrintText(resources, kExtensionText).c_str(), caption.c_str(),
                              MB_YESNOCANCEL | MB_ICONWARNING))
        {
        case IDYES:
        {
            const std::size_t dot = imagePath.find_last_of(u'.');
            const std::size_t slash = imagePath.find_last_of(u"/\\");
            const bool hasExtension = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash);
            imagePath = (hasExtension ? imagePath.substr(0, dot) : imagePath) + u"." + extension;
            s.strLastOutputFilePath = imagePath.c_str();
            break;
        }
        case IDNO: break;
        default: write = false; break;
        }
    }

    const std::u16string mapPath = TextOf(s.strLastOutputImageMap);
    bool imagesYesToAll = false, mapsYesToAll = false;
    for (int n = 1; write && n <= pageCount; ++n)
    {
        ProbedFile image(PageFileName(imagePath, n));
        const FileStep imageStep = image.Probe(owner, resources, ask, imagesYesToAll);
        if (imageStep == FileStep::kStop)
            break;
        std::optional<ProbedFile> map;
        FileStep mapStep = FileStep::kSkip;
        if (s.fImageMap)
        {
            map.emplace(PageFileName(mapPath, n));
            mapStep = map->Probe(owner, resources, ask, mapsYesToAll);
            if (mapStep == FileStep::kStop)
                break;
        }
        if (imageStep != FileStep::kWrite && mapStep != FileStep::kWrite)
            continue; // neither file: the page is not drawn

        PrintBitmap page(nullptr, target.paperWidth, target.paperHeight);
        DrawContactSheetPage(page.dc, n, FALSE);
        if (imageStep == FileStep::kWrite)
        {
            if (EncodeImageFile(&page.info, page.bits, s.dwFormatID, encoderOptions, image.name.c_str(), nullptr,
                                nullptr) != kImageWriteOk)
            {
                ::MessageBoxW(owner, LoadPrintText(resources, kWriteFailedText).c_str(), caption.c_str(),
                              MB_OK | MB_ICONERROR);
                return 0; // the dialog stays open with its pages
            }
            image.written = true;
        }
        if (mapStep == FileStep::kWrite)
            map->written = WriteImageMap(map->name, image.name, n) != FALSE;
    }

    // Done (or cancelled): the pages go, the settings stay as the preset in use.
    pages.RemoveAll();
    pageCount = 0;
    if (!settingsKey.empty())
    {
        const std::u16string path =
            ContactSheetPresetToSave(settingsKey, launchKind, s, /*asDefault=*/s.strPresetName.IsEmpty());
        CSettingsKey key(HKEY_CURRENT_USER, path.c_str());
        WriteContactSheetSettings(key, s);
    }
    // The paths used go first in the output page's recent lists.
    if (outputPage && outputPage->GetSafeHwnd())
        outputPage->SetSheetFileName(imagePath);
    if (owner)
        EndDialog(IDOK);
    return IDOK;
}
