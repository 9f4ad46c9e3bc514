// Common dialogs over Qt's file and colour dialogs, or the test answerer.

#include "Platform/windows/CommonDialogs.h"

#include "Platform/windows/DialogItem.h"

#include "Platform/win32/Files.h"
#include "Platform/windows/Dialog.h"
#include "FontDialog.h"
#include "QtText.h"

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
    // The layer's own font dialog: Qt's offers no colour for CF_EFFECTS.
    if (request.kind == win::CommonDialogKind::Font)
        return win::RunFontDialog(request, answer);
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

// ---- the explorer form with the caller's template and hook ----------------------------

// The layout of the standard controls, in dialog units.
constexpr short kTopWidth = 300;
constexpr short kTopHeight = 62;
constexpr short kTopHeightWithCheckBox = 76; // the read-only check box below the type

bool ShowsReadOnlyBox(const OPENFILENAMEW& ofn)
{
    return !(ofn.Flags & OFN_HIDEREADONLY);
}

struct HookedDialog
{
    LPOPENFILENAMEW ofn;
    win::CommonDialogKind kind;
    std::vector<std::pair<std::u16string, std::u16string>> filters;
    HWND child = nullptr;
};

HookedDialog* StateOf(HWND dialog) { return reinterpret_cast<HookedDialog*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

using win::WindowText;
std::u16string ItemText(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name)
{
    if (!name.empty() && name[0] == u'/')
        return name;
    if (folder.empty() || folder.back() == u'/')
        return folder + name;
    return folder + u"/" + name;
}

bool IsFolder(const std::u16string& path)
{
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Copies a text answer as the CDM_ questions give it.
LRESULT CopyAnswer(const std::u16string& text, WPARAM capacity, LPARAM buffer)
{
    auto* out = reinterpret_cast<LPWSTR>(buffer);
    if (out && capacity > 0)
    {
        size_t n = std::min<size_t>(text.size(), capacity - 1);
        std::copy_n(text.data(), n, out);
        out[n] = 0;
    }
    return static_cast<LRESULT>(text.size() + 1);
}

LRESULT Notify(HWND dialog, HookedDialog& s, UINT code)
{
    if (!s.child)
        return 0;
    OFNOTIFYW n{{dialog, 0, code}, s.ofn, s.ofn->lpstrFile};
    return SendMessageW(s.child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

INT_PTR QuietChildProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The caller's template as a child dialog below the standard controls; the
// dialog grows to hold it.
void MakeChild(HWND dialog, HookedDialog& s)
{
    win::DialogTemplate t;
    if (!(s.ofn->Flags & OFN_ENABLETEMPLATE) ||
        !win::LoadDialogTemplate(s.ofn->hInstance, s.ofn->lpTemplateName, t))
        t = win::DialogTemplate{};
    t.style = (t.style & ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_THICKFRAME)) |
              WS_CHILD | WS_VISIBLE | DS_CONTROL;
    t.x = 0;
    t.y = 0;
    DLGPROC proc = (s.ofn->Flags & OFN_ENABLEHOOK) && s.ofn->lpfnHook
                       ? reinterpret_cast<DLGPROC>(s.ofn->lpfnHook)
                       : QuietChildProc;
    RECT top{0, 0, kTopWidth, ShowsReadOnlyBox(*s.ofn) ? kTopHeightWithCheckBox : kTopHeight};
    MapDialogRect(dialog, &top);
    s.child = CreateDialogIndirectParamW(s.ofn->hInstance, &t, dialog, proc, reinterpret_cast<LPARAM>(s.ofn));
    RECT childRect{};
    if (s.child)
    {
        GetWindowRect(s.child, &childRect);
        MoveWindow(s.child, 0, top.bottom, childRect.right - childRect.left, childRect.bottom - childRect.top, TRUE);
    }
    RECT window{}, client{};
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    int width = std::max<int>(top.right, childRect.right - childRect.left);
    int height = top.bottom + (childRect.bottom - childRect.top);
    SetWindowPos(dialog, nullptr, 0, 0, width + (window.right - window.left) - client.right,
                 height + (window.bottom - window.top) - client.bottom, SWP_NOMOVE | SWP_NOZORDER);
}

void StartDialog(HWND dialog, HookedDialog& s)
{
    for (const auto& [description, patterns] : s.filters)
        SendDlgItemMessageW(dialog, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description.c_str()));
    int index = s.ofn->nFilterIndex > 0 ? static_cast<int>(s.ofn->nFilterIndex) - 1 : 0;
    if (index >= static_cast<int>(s.filters.size()))
        index = 0;
    SendDlgItemMessageW(dialog, cmb1, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    s.ofn->nFilterIndex = static_cast<DWORD>(index + 1);

    std::u16string start = Str(s.ofn->lpstrFile);
    size_t nameAt = NameStart(start);
    std::u16string folder = Str(s.ofn->lpstrInitialDir);
    if (folder.empty() && nameAt > 0)
        folder = start.substr(0, nameAt > 1 ? nameAt - 1 : nameAt);
    if (folder.empty())
    {
        WCHAR current[MAX_PATH] = u"";
        GetCurrentDirectoryW(MAX_PATH, current);
        folder = current;
    }
    SetDlgItemTextW(dialog, cmb2, folder.c_str());
    SetDlgItemTextW(dialog, edt1, start.substr(nameAt).c_str());
    if (ShowsReadOnlyBox(*s.ofn))
        CheckDlgButton(dialog, chx1, (s.ofn->Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED);
    MakeChild(dialog, s);
    Notify(dialog, s, CDN_INITDONE);
}

// Several names typed as "a.jpg" "b.jpg" in a choice of several files.
std::vector<std::u16string> QuotedNames(const std::u16string& typed)
{
    std::vector<std::u16string> names;
    for (size_t at = typed.find(u'"'); at != std::u16string::npos; at = typed.find(u'"', at + 1))
    {
        const size_t end = typed.find(u'"', at + 1);
        if (end == std::u16string::npos)
            break;
        if (end > at + 1)
            names.push_back(typed.substr(at + 1, end - at - 1));
        at = end;
    }
    return names;
}

// The folder, each name after a NUL, one more NUL, as a choice of several
// files gives them back; a name not there keeps the dialog open.
void ChooseSeveralFiles(HWND dialog, HookedDialog& s, const std::vector<std::u16string>& names)
{
    const std::u16string folder = ItemText(dialog, cmb2);
    for (const std::u16string& name : names)
        if (GetFileAttributesW(JoinPath(folder, name).c_str()) == INVALID_FILE_ATTRIBUTES)
        {
            std::u16string text = name + u"\nFile not found.\nCheck the file name and try again.";
            MessageBoxW(dialog, text.c_str(), WindowText(dialog).c_str(), MB_OK | MB_ICONWARNING);
            return;
        }
    std::u16string out = folder + u'\0';
    const WORD offset = static_cast<WORD>(out.size());
    for (const std::u16string& name : names)
        out += name + u'\0';
    out += u'\0';
    if (out.size() > s.ofn->nMaxFile)
    {
        lastError = FNERR_BUFFERTOOSMALL;
        EndDialog(dialog, 0);
        return;
    }
    std::copy(out.begin(), out.end(), s.ofn->lpstrFile);
    s.ofn->nFileOffset = offset;
    s.ofn->nFileExtension = 0;
    if (Notify(dialog, s, CDN_FILEOK) == 0)
        EndDialog(dialog, 1);
}

// OK: the path goes into the caller's record, the hook may still refuse it.
void ChooseFile(HWND dialog, HookedDialog& s)
{
    std::u16string name = ItemText(dialog, edt1);
    if (name.empty())
        return;
    if (s.kind == win::CommonDialogKind::Open && (s.ofn->Flags & OFN_ALLOWMULTISELECT))
    {
        const std::vector<std::u16string> names = QuotedNames(name);
        if (names.size() > 1)
        {
            ChooseSeveralFiles(dialog, s, names);
            return;
        }
        if (names.size() == 1)
            name = names[0]; // one quoted name is that name
    }
    std::u16string path = JoinPath(ItemText(dialog, cmb2), name);
    if (IsFolder(path))
    {
        SetDlgItemTextW(dialog, cmb2, path.c_str());
        SetDlgItemTextW(dialog, edt1, u"");
        Notify(dialog, s, CDN_FOLDERCHANGE);
        return;
    }
    size_t nameAt = NameStart(path);
    size_t dot = path.find_last_of(u'.');
    bool hasExtension = dot != std::u16string::npos && dot > nameAt;
    std::u16string defExt = Str(s.ofn->lpstrDefExt);
    if (!hasExtension && !defExt.empty())
    {
        path += u"." + defExt;
        dot = path.size() - defExt.size() - 1;
        hasExtension = true;
    }
    bool exists = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    std::u16string caption = WindowText(dialog);
    if (s.kind == win::CommonDialogKind::Save && exists && (s.ofn->Flags & OFN_OVERWRITEPROMPT))
    {
        std::u16string question = path.substr(nameAt) + u" already exists.\nDo you want to replace it?";
        if (MessageBoxW(dialog, question.c_str(), caption.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
    }
    if (s.kind == win::CommonDialogKind::Open && !exists && (s.ofn->Flags & OFN_FILEMUSTEXIST))
    {
        std::u16string text = path.substr(nameAt) + u"\nFile not found.\nCheck the file name and try again.";
        MessageBoxW(dialog, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    if (path.size() + ((s.ofn->Flags & OFN_ALLOWMULTISELECT) ? 2 : 1) > s.ofn->nMaxFile)
    {
        lastError = FNERR_BUFFERTOOSMALL;
        EndDialog(dialog, 0);
        return;
    }
    std::copy_n(path.c_str(), path.size() + 1, s.ofn->lpstrFile);
    // A choice of several files ends its list with a second NUL.
    if (s.ofn->Flags & OFN_ALLOWMULTISELECT)
        s.ofn->lpstrFile[path.size() + 1] = 0;
    s.ofn->nFileOffset = static_cast<WORD>(nameAt);
    s.ofn->nFileExtension = static_cast<WORD>(hasExtension ? dot + 1 : path.size());
    if (s.ofn->lpstrFileTitle && s.ofn->nMaxFileTitle > 0)
        CopyAnswer(path.substr(nameAt), s.ofn->nMaxFileTitle, reinterpret_cast<LPARAM>(s.ofn->lpstrFileTitle));
    if (ShowsReadOnlyBox(*s.ofn))
    {
        if (IsDlgButtonChecked(dialog, chx1) == BST_CHECKED)
            s.ofn->Flags |= OFN_READONLY;
        else
            s.ofn->Flags &= ~static_cast<DWORD>(OFN_READONLY);
    }
    if (Notify(dialog, s, CDN_FILEOK) != 0)
        return; // the hook keeps the dialog open
    EndDialog(dialog, 1);
}

INT_PTR Answer(HWND dialog, LRESULT result)
{
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR HookedDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG)
    {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        StartDialog(dialog, *reinterpret_cast<HookedDialog*>(lParam));
        // The user types the name first: the focus starts in "File name" with its text selected.
        if (HWND name = GetDlgItem(dialog, edt1))
        {
            SetFocus(name);
            SendMessageW(name, EM_SETSEL, 0, -1);
        }
        return FALSE;
    }
    HookedDialog* s = StateOf(dialog);
    if (!s)
        return FALSE;
    switch (msg)
    {
    case WM_COMMAND:
        if (LOWORD(wParam) == cmb1 && HIWORD(wParam) == CBN_SELCHANGE)
        {
            LRESULT index = SendDlgItemMessageW(dialog, cmb1, CB_GETCURSEL, 0, 0);
            if (index >= 0)
                s->ofn->nFilterIndex = static_cast<DWORD>(index + 1);
            Notify(dialog, *s, CDN_TYPECHANGE);
            return TRUE;
        }
        if (LOWORD(wParam) == edt1 && HIWORD(wParam) == EN_CHANGE)
        {
            // A typed or picked name is the dialog's selection.
            Notify(dialog, *s, CDN_SELCHANGE);
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK)
        {
            ChooseFile(dialog, *s);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL)
        {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    case CDM_GETSPEC: return Answer(dialog, CopyAnswer(ItemText(dialog, edt1), wParam, lParam));
    case CDM_GETFILEPATH:
        return Answer(dialog, CopyAnswer(JoinPath(ItemText(dialog, cmb2), ItemText(dialog, edt1)), wParam, lParam));
    case CDM_GETFOLDERPATH: return Answer(dialog, CopyAnswer(ItemText(dialog, cmb2), wParam, lParam));
    case CDM_SETCONTROLTEXT:
        SetDlgItemTextW(dialog, static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam));
        return Answer(dialog, 0);
    case CDM_HIDECONTROL:
        ShowWindow(GetDlgItem(dialog, static_cast<int>(wParam)), SW_HIDE);
        return Answer(dialog, 0);
    default: return FALSE;
    }
}

constexpr auto Item = win::ShownDialogItem;

BOOL RunHookedDialog(LPOPENFILENAMEW ofn, win::CommonDialogKind kind)
{
    bool save = kind == win::CommonDialogKind::Save;
    win::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    t.cx = kTopWidth;
    t.cy = ShowsReadOnlyBox(*ofn) ? kTopHeightWithCheckBox : kTopHeight;
    t.caption = ofn->lpstrTitle ? Str(ofn->lpstrTitle) : std::u16string(save ? u"Save As" : u"Open");
    t.fontFace = u"MS Shell Dlg";
    t.fontPoints = 8;
    t.items = {
        Item(u"Static", stc4, save ? u"Save &in:" : u"Look &in:", SS_LEFT, 7, 9, 50, 8),
        Item(u"Edit", cmb2, u"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 62, 7, 231, 12),
        Item(u"Static", stc3, u"File &name:", SS_LEFT, 7, 27, 50, 8),
        Item(u"Edit", edt1, u"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 62, 25, 174, 12),
        Item(u"Static", stc2, save ? u"Save as &type:" : u"Files of &type:", SS_LEFT, 7, 45, 50, 8),
        Item(u"ComboBox", cmb1, u"", WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 62, 43, 174, 100),
        Item(u"Button", IDOK, save ? u"&Save" : u"&Open", BS_DEFPUSHBUTTON | WS_TABSTOP, 243, 24, 50, 14),
        Item(u"Button", IDCANCEL, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 243, 42, 50, 14),
    };
    if (ShowsReadOnlyBox(*ofn))
        t.items.push_back(
            Item(u"Button", chx1, u"Open as &read-only", BS_AUTOCHECKBOX | WS_TABSTOP, 62, 61, 174, 10));
    HookedDialog state{ofn, kind, Filters(ofn->lpstrFilter)};
    INT_PTR result = DialogBoxIndirectParamW(nullptr, &t, ofn->hwndOwner, HookedDialogProc,
                                             reinterpret_cast<LPARAM>(&state));
    if (result == -1)
        lastError = CDERR_INITIALIZATION;
    return result == 1 ? TRUE : FALSE;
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
    // A caller's template or hook: the layer's own dialog carries it (a
    // test's answerer answers a choice of several files instead).
    const bool several = kind == win::CommonDialogKind::Open && (ofn->Flags & OFN_ALLOWMULTISELECT);
    if ((ofn->Flags & OFN_EXPLORER) && (ofn->Flags & (OFN_ENABLEHOOK | OFN_ENABLETEMPLATE)) && (!several || !Answerer()))
        return RunHookedDialog(ofn, kind);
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

UINT_PTR win::QuietFileDialogHook(HWND, UINT, WPARAM, LPARAM) { return 0; }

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

BOOL ChooseFontW(LPCHOOSEFONTW cf)
{
    lastError = 0;
    if (!cf || cf->lStructSize != sizeof(CHOOSEFONTW) || !cf->lpLogFont)
    {
        lastError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    win::CommonDialogRequest request{win::CommonDialogKind::Font, cf->hwndOwner, {}, {}, {}, {}, 0, cf->Flags,
                                     (cf->Flags & CF_EFFECTS) ? cf->rgbColors : RGB(0, 0, 0)};
    if (cf->Flags & CF_INITTOLOGFONTSTRUCT)
        request.font = *cf->lpLogFont;
    else
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(LOGFONTW), &request.font);
    win::CommonDialogAnswer answer;
    if (!Ask(request, answer))
        return FALSE;
    *cf->lpLogFont = answer.font;
    // The size in tenths of a point at 96 pixels an inch.
    cf->iPointSize = (std::abs(int(answer.font.lfHeight)) * 720 + 48) / 96;
    if (cf->Flags & CF_EFFECTS)
        cf->rgbColors = answer.color & 0x00FFFFFF;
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
