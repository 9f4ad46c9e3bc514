// Common dialogs over Qt's file and colour dialogs, or the test answerer.

#include "Platform/windows/CommonDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>

namespace
{
thread_local DWORD lastError = 0;

win::CommonDialogAnswerer& Answerer()
{
    static win::CommonDialogAnswerer answerer;
    return answerer;
}

QString Q(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
std::u16string U(const QString& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}
std::u16string Str(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

// "Pictures\0*.jpg;*.png\0All\0*.*\0\0" as pairs.
std::vector<std::pair<std::u16string, std::u16string>> Filters(LPCWSTR list)
{
    std::vector<std::pair<std::u16string, std::u16string>> out;
    while (list && *list)
    {
        std::u16string description = list;
        list += description.size() + 1;
        if (!*list)
            break;
        std::u16string patterns = list;
        list += patterns.size() + 1;
        out.emplace_back(description, patterns);
    }
    return out;
}

bool HasQtWidgets()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

size_t NameStart(const std::u16string& path)
{
    auto slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? 0 : slash + 1;
}

// Asks the answerer or Qt; false when cancelled (lastError 0) or impossible.
bool Ask(win::CommonDialogRequest& request, win::CommonDialogAnswer& answer)
{
    if (Answerer())
        return Answerer()(request, answer);
    if (!HasQtWidgets())
    {
        lastError = CDERR_INITIALIZATION;
        return false;
    }
    if (request.kind == win::CommonDialogKind::Color)
    {
        QColor start(GetRValue(request.color), GetGValue(request.color), GetBValue(request.color));
        QColor chosen = QColorDialog::getColor(start, nullptr, Q(request.title));
        if (!chosen.isValid())
            return false;
        answer.color = RGB(static_cast<BYTE>(chosen.red()), static_cast<BYTE>(chosen.green()), static_cast<BYTE>(chosen.blue()));
        return true;
    }
    QFileDialog dialog(nullptr, Q(request.title), Q(request.initialFolder));
    if (request.kind == win::CommonDialogKind::Folder)
    {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, !(request.flags & BIF_BROWSEINCLUDEFILES));
        dialog.setDirectory(Q(request.initialName));
    }
    else
    {
        QStringList filters;
        for (const auto& [description, patterns] : request.filters)
        {
            QString p = Q(patterns);
            p.replace(u';', u' ');
            filters << Q(description) + QStringLiteral(" (") + p + QStringLiteral(")");
        }
        dialog.setNameFilters(filters);
        if (request.filterIndex >= 0 && request.filterIndex < filters.size())
            dialog.selectNameFilter(filters[request.filterIndex]);
        if (request.kind == win::CommonDialogKind::Save)
        {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & OFN_OVERWRITEPROMPT));
        }
        else
            dialog.setFileMode((request.flags & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                                                                      : QFileDialog::ExistingFile);
        if (!request.initialName.empty())
            dialog.selectFile(Q(request.initialName));
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    for (const QString& f : dialog.selectedFiles())
        answer.paths.push_back(U(f));
    answer.filterIndex = static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter()));
    return !answer.paths.empty();
}

BOOL RunFileDialog(LPOPENFILENAMEW ofn, win::CommonDialogKind kind)
{
    lastError = 0;
    // 76 is the older record's size as 32-bit callers state it (without the
    // last three fields); on this platform that record is the same fields.
    if (!ofn || (ofn->lStructSize != 76 && ofn->lStructSize < sizeof(OPENFILENAMEW) - sizeof(void*) - 2 * sizeof(DWORD)))
    {
        lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0)
    {
        lastError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    win::CommonDialogRequest request{kind, ofn->hwndOwner, Str(ofn->lpstrTitle), Str(ofn->lpstrInitialDir), {},
                                     Filters(ofn->lpstrFilter), 0, ofn->Flags, 0};
    request.initialName = Str(ofn->lpstrFile);
    request.filterIndex = ofn->nFilterIndex > 0 ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
    win::CommonDialogAnswer answer;
    if (!Ask(request, answer) || answer.paths.empty())
        return FALSE;
    if (kind != win::CommonDialogKind::Open || !(ofn->Flags & OFN_ALLOWMULTISELECT))
        answer.paths.resize(1);

    std::u16string defExt = Str(ofn->lpstrDefExt);
    std::u16string& first = answer.paths[0];
    size_t nameAt = NameStart(first);
    size_t dot = first.find_last_of(u'.');
    bool hasExtension = dot != std::u16string::npos && dot > nameAt;
    if (kind == win::CommonDialogKind::Save && !hasExtension && !defExt.empty())
    {
        first += u"." + defExt;
        dot = first.size() - defExt.size() - 1;
        hasExtension = true;
    }

    // One path, or the folder and the names, each ended by a NUL, then a NUL.
    std::u16string out;
    WORD fileOffset = 0;
    if (answer.paths.size() == 1)
    {
        out = first;
        out.push_back(0);
        fileOffset = static_cast<WORD>(nameAt);
    }
    else
    {
        std::u16string folder = first.substr(0, NameStart(first));
        if (folder.size() > 1)
            folder.pop_back(); // without the final separator
        out = folder;
        out.push_back(0);
        fileOffset = static_cast<WORD>(out.size());
        for (const auto& p : answer.paths)
        {
            out += p.substr(NameStart(p));
            out.push_back(0);
        }
    }
    out.push_back(0);
    // Without multi-select the path needs its own NUL only.
    size_t needed = answer.paths.size() == 1 ? first.size() + 1 : out.size();
    if (needed > ofn->nMaxFile)
    {
        lastError = FNERR_BUFFERTOOSMALL;
        if (ofn->nMaxFile >= 2)
        {
            ofn->lpstrFile[0] = static_cast<WCHAR>(needed & 0xFFFF);
            ofn->lpstrFile[1] = static_cast<WCHAR>(needed >> 16);
        }
        return FALSE;
    }
    std::copy_n(out.data(), std::min<size_t>(out.size(), ofn->nMaxFile), ofn->lpstrFile);
    ofn->nFileOffset = fileOffset;
    ofn->nFileExtension = answer.paths.size() == 1
                              ? static_cast<WORD>(hasExtension ? dot + 1 : first.size())
                              : 0;
    if (answer.filterIndex >= 0)
        ofn->nFilterIndex = static_cast<DWORD>(answer.filterIndex + 1);
    ofn->Flags &= ~static_cast<DWORD>(OFN_EXTENSIONDIFFERENT);
    if (!defExt.empty() && answer.paths.size() == 1 &&
        (!hasExtension || first.compare(dot + 1, std::u16string::npos, defExt) != 0))
        ofn->Flags |= OFN_EXTENSIONDIFFERENT;
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0)
    {
        std::u16string title = first.substr(nameAt);
        size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
        std::copy_n(title.data(), n, ofn->lpstrFileTitle);
        ofn->lpstrFileTitle[n] = 0;
    }
    return TRUE;
}
} // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) { return RunFileDialog(ofn, win::CommonDialogKind::Open); }
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) { return RunFileDialog(ofn, win::CommonDialogKind::Save); }

BOOL ChooseColorW(LPCHOOSECOLORW cc)
{
    lastError = 0;
    if (!cc || cc->lStructSize != sizeof(CHOOSECOLORW))
    {
        lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    win::CommonDialogRequest request{win::CommonDialogKind::Color, cc->hwndOwner, {}, {}, {}, {}, 0, cc->Flags,
                                     (cc->Flags & CC_RGBINIT) ? cc->rgbResult : RGB(0, 0, 0)};
    win::CommonDialogAnswer answer;
    if (!Ask(request, answer))
        return FALSE;
    cc->rgbResult = answer.color & 0x00FFFFFF;
    return TRUE;
}

DWORD CommDlgExtendedError() { return lastError; }

namespace win
{
BOOL BrowseForFolderPathW(HWND owner, LPCWSTR title, UINT flags, LPWSTR path)
{
    lastError = 0;
    if (!path)
        return FALSE;
    CommonDialogRequest request{CommonDialogKind::Folder, owner, Str(title), {}, Str(path), {}, 0, flags, 0};
    request.initialFolder = request.initialName;
    CommonDialogAnswer answer;
    if (!Ask(request, answer) || answer.paths.empty() || answer.paths[0].empty() ||
        answer.paths[0].size() >= MAX_PATH)
        return FALSE;
    std::copy(answer.paths[0].begin(), answer.paths[0].end(), path);
    path[answer.paths[0].size()] = 0;
    return TRUE;
}

CommonDialogAnswerer SetCommonDialogAnswerer(CommonDialogAnswerer answerer)
{
    CommonDialogAnswerer old = std::move(Answerer());
    Answerer() = std::move(answerer);
    return old;
}
} // namespace win
