#include "Products/Lumio/properties/PropsFileDlg.h"

#include "Common/foundation/LocaleFormat.h"
#include "Common/foundation/ThreadLib.h"
#include "Common/items/DirEntry.h"
#include "Common/ui/ColorScheme.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Files.h"
#include "Platform/win32/Time.h"
#include "Platform/windows/Controls.h"
#include "Platform/windows/Input.h"
#include "Platform/windows/Message.h"
#include "Platform/windows/Resource.h"
#include "Products/Lumio/app/Frames.h"
#include "Products/Lumio/properties/PropertyBar2.h"

#include <memory>
#include <vector>

namespace
{
CString FileText(UINT id)
{
    WCHAR text[512] = {};
    LoadStringW(AfxGetResourceHandle(), id, text, 512);
    return CString(text);
}

// One walk: the page to tell, its own copy of the selection, the quit
// signal shared with the page's store, and the walk's number (reports of
// an older walk are ignored).
struct SizeJob
{
    HWND notifyWindow = nullptr;
    CDirRefTable entries;
    ThreadRecord quit;
    HMODULE texts = nullptr;
    int walk = 0;
};

struct WalkState
{
    SizeJob& job;
    LONGLONG total = 0;
    ULONGLONG lastPost = 0;
};

constexpr ULONGLONG kReportEveryMs = 300;

// The running total to the page; a report that cannot be posted is freed here.
void PostSize(const SizeJob& job, LONGLONG total)
{
    auto* text = new WCHAR[CPropsFileDlg::kSizeTextChars]();
    FormatByteSize(job.texts, total, text, CPropsFileDlg::kSizeTextChars);
    if (!PostMessageW(job.notifyWindow, CPropsFileDlg::kSizeMessage, WPARAM(text), LPARAM(job.walk)))
        delete[] text;
}

bool Quitting(const SizeJob& job) { return job.quit->IsQuitRequested(); }

// Adds the sizes of the files below a folder; false once told to quit.
// Links are neither followed nor counted.
bool AddFolderSize(const CWideString& folder, WalkState& state)
{
    std::vector<CWideString> subfolders;
    subfolders.reserve(32);
    WIN32_FIND_DATAW found{};
    const CWideString pattern = folder + CWideString(u"/*.*");
    HANDLE find = FindFirstFileW(pattern.GetText(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return !Quitting(state.job);
    do
    {
        const std::u16string name = found.cFileName;
        if (name == u"." || name == u"..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            ;
        else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            subfolders.push_back(CWideString(found.cFileName));
        else
            state.total += LONGLONG((ULONGLONG(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
        if (Quitting(state.job))
        {
            FindClose(find);
            return false;
        }
        const ULONGLONG now = GetTickCount64();
        if (now - state.lastPost > kReportEveryMs)
        {
            state.lastPost = now;
            PostSize(state.job, state.total);
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
    for (const CWideString& sub : subfolders)
        if (!AddFolderSize(folder + CWideString(u"/") + sub, state))
            return false;
    return true;
}

unsigned SizeWorker(void* data)
{
    std::unique_ptr<SizeJob> job(static_cast<SizeJob*>(data));
    WalkState state{*job, 0, GetTickCount64()};
    for (int i = 0; i < job->entries.GetCount() && !Quitting(*job); ++i)
    {
        DirEntryRefCountPtr e = job->entries.GetAt(i);
        if (e.IsNull())
            continue;
        if (e->IsFolder(/*includeArchives=*/FALSE, /*followShortcut=*/FALSE, /*resolve=*/FALSE) &&
            !e->IsArchiveFile())
        {
            CWideString path = e->GetPath(FALSE);
            while (path.GetLength() > 1 && path.GetText()[path.GetLength() - 1] == u'/')
                path = CWideString(std::u16string(path.GetText(), size_t(path.GetLength() - 1)).c_str());
            AddFolderSize(path, state);
        }
        else
        {
            double size = 0;
            if (e->GetFileSize(&size, /*loadPolicy=*/3))
                state.total += LONGLONG(size);
        }
    }
    // A walk told to quit says nothing: a newer one reports.
    if (!Quitting(*job))
        PostSize(*job, state.total);
    job->quit->Detach();
    return 0;
}
struct Attributes
{
    bool readOnly;
    bool hidden;
};

// The file system's attributes (the write bits, the folder's list of hidden
// names); the catalog's when the file cannot be asked.
Attributes AttributesOf(CDirEntry& e)
{
    const CWideString path = e.GetPath(FALSE);
    const DWORD attributes = GetFileAttributesW(path.GetText() ? path.GetText() : u"");
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return {(attributes & FILE_ATTRIBUTE_READONLY) != 0, (attributes & FILE_ATTRIBUTE_HIDDEN) != 0};
    return {e.IsReadOnly(/*loadPolicy=*/0) != 0, e.IsHidden(/*loadPolicy=*/0) != 0};
}
} // namespace

CPropsFileDlg::CPropsFileDlg(CPropertyBar2* pane) : CPropertyDialog(kTemplate, pane) {}

CPropsFileDlg::~CPropsFileDlg()
{
    // The workers post to a window that is going: they free what they cannot post.
    sizeThreads.QuitAll(/*wait=*/true);
}

BOOL CPropsFileDlg::OnInitDialog()
{
    CPropertyDialog::OnInitDialog();
    if (HWND place = ::GetDlgItem(GetSafeHwnd(), kLocation))
    {
        RECT r{};
        ::GetWindowRect(place, &r);
        ScreenToClient(&r);
        ::DestroyWindow(place);
        if (locationLink.Create(u"url", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOTIFY, r, this, kLocation))
        {
            locationLink.SetLink(TRUE, /*notifyParent=*/TRUE);
            locationLink.SetUnderline(TRUE);
            locationLink.SetLinkCursor(LoadCursorW(nullptr, IDC_HAND));
            const std::u16string tip = FileText(kTextLinkTip).GetString();
            const std::u16string first = tip.substr(0, tip.find(u'\n'));
            if (!first.empty())
                locationLink.SetToolTip(first.c_str());
            ApplyLinkColours();
        }
    }
    createdDate.SubclassDlgItem(kCreated, this);
    modifiedDate.SubclassDlgItem(kModified, this);
    accessedDate.SubclassDlgItem(kAccessed, this);
    RECT client{};
    GetClientRect(&client);
    layout.Init(this, client.right, client.bottom);
    for (int id : {kTitle, kFrame, kName, kLocation, kType, kCreated, kModified, kAccessed, kSize})
        layout.AddControl(id, 0, CDlgPaneLayout::kAnchorLeft | CDlgPaneLayout::kAnchorRight);
    return FALSE;
}

void CPropsFileDlg::ApplyLinkColours()
{
    if (locationLink.GetSafeHwnd())
        locationLink.SetForeColor(GetSchemeColor<104>()).SetBackground(GetSchemeColor<103>());
}

void CPropsFileDlg::UpdateFromSelection()
{
    if (!GetSafeHwnd())
        return;
    nameText.Empty();
    sizeText.Empty();
    for (CDBDateEdit* d : {&createdDate, &modifiedDate, &accessedDate})
        if (d->GetSafeHwnd())
            d->SetDate(nullptr, CString());
    if (locationLink.GetSafeHwnd())
        locationLink.SetWindowText(u""), locationLink.SetText(u"");
    typeText.Empty();
    const CDirRefTable& selection = pane->Selection();
    if (selection.GetCount() > 0)
    {
        ShowName(selection);
        ShowLocation(selection);
        ShowType(selection);
        ShowSize(selection);
        ShowDates(selection);
        KillTimer(kSizeTimer);
        SetTimer(kSizeTimer, kSizeDelay, nullptr);
    }
    SetDlgItemText(kName, nameText.GetString());
    SetDlgItemText(kType, typeText.GetString());
    SetDlgItemText(kSize, sizeText.GetString());
}

void CPropsFileDlg::SetCheckState(int id, int setCount, int total)
{
    HWND box = ::GetDlgItem(GetSafeHwnd(), id);
    if (!box)
        return;
    const bool mixed = setCount > 0 && setCount < total;
    (id == kReadOnly ? readOnlyMixed : hiddenMixed) = mixed;
    const LONG style = (::GetWindowLongW(box, GWL_STYLE) & ~LONG(BS_TYPEMASK)) | (mixed ? BS_AUTO3STATE : BS_AUTOCHECKBOX);
    ::SendMessageW(box, BM_SETSTYLE, WPARAM(style & 0xFFFF), FALSE);
    ::SetWindowLongW(box, GWL_STYLE, style);
    ::SendMessageW(box, BM_SETCHECK, mixed ? BST_INDETERMINATE : setCount > 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CPropsFileDlg::ShowName(const CDirRefTable& selection)
{
    bool enable = true;
    int readOnly = 0, hidden = 0, sampled = 0;
    auto onOptical = [](CDirEntry& e) {
        DirEntryRefCountPtr folder;
        e.GetParent(folder, FALSE);
        return !folder.IsNull() && folder->GetDriveType() == kDriveOptical;
    };
    if (selection.GetCount() == 1)
    {
        DirEntryRefCountPtr e = selection.GetAt(0);
        nameText = CString(e->GetDisplayName().GetText());
        sampled = 1;
        if (e->Exists(/*recheck=*/FALSE, /*followShortcut=*/FALSE))
        {
            enable = !onOptical(*e.Get());
            const Attributes a = AttributesOf(*e.Get());
            readOnly = a.readOnly ? 1 : 0;
            hidden = a.hidden ? 1 : 0;
        }
        else
            enable = false, readOnly = 1, hidden = 0;
    }
    else
    {
        int files = 0, folders = 0;
        bool missing = false;
        for (int i = 0; i < selection.GetCount(); ++i)
        {
            DirEntryRefCountPtr e = selection.GetAt(i);
            if (e.IsNull())
                continue;
            if (e->IsFolder(FALSE, FALSE, FALSE))
                ++folders;
            else
                ++files;
            if (missing)
                continue;
            if (!e->Exists(FALSE, FALSE))
            {
                // The first missing entry: both boxes off, read-only all set, hidden all clear.
                missing = true;
                enable = false;
                continue;
            }
            if (onOptical(*e.Get()))
                enable = false;
            ++sampled;
            const Attributes a = AttributesOf(*e.Get());
            readOnly += a.readOnly ? 1 : 0;
            hidden += a.hidden ? 1 : 0;
        }
        if (missing)
            sampled = 1, readOnly = 1, hidden = 0;
        nameText.Format(FileText(kTextCounts).GetString(), files, folders);
    }
    SetCheckState(kReadOnly, readOnly, sampled);
    SetCheckState(kHidden, hidden, sampled);
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kReadOnly), enable);
    ::EnableWindow(::GetDlgItem(GetSafeHwnd(), kHidden), enable);
}

void CPropsFileDlg::ShowLocation(const CDirRefTable& selection)
{
    if (!locationLink.GetSafeHwnd())
        return;
    auto show = [this](const WCHAR* text) {
        locationLink.SetWindowText(text);
        locationLink.SetText(text);
        Invalidate();
    };
    auto folderPath = [](CDirEntry& e) {
        DirEntryRefCountPtr folder;
        e.GetParent(folder, FALSE);
        return folder.IsNull() ? CWideString() : folder->GetDisplayPath();
    };
    DirEntryRefCountPtr first = selection.GetAt(0);
    const CWideString firstPath = folderPath(*first.Get());
    if (selection.GetCount() == 1)
    {
        show(firstPath.GetText() ? firstPath.GetText() : u"");
        return;
    }
    INT64 firstId = 0;
    first->GetParentFolderID(&firstId, FALSE, FALSE);
    bool same = true;
    for (int i = 1; i < selection.GetCount() && same; ++i)
    {
        DirEntryRefCountPtr e = selection.GetAt(i);
        INT64 id = 0;
        e->GetParentFolderID(&id, FALSE, FALSE);
        if (id != 0)
            same = id == firstId;
        else
            same = folderPath(*e.Get()) == firstPath;
    }
    CString text = FileText(same ? kTextSameFolder : kTextSeveralFolders);
    if (same)
        text += CString(firstPath.GetText() ? firstPath.GetText() : u"");
    show(text.GetString());
}

void CPropsFileDlg::ShowType(const CDirRefTable& selection)
{
    const CWideString first = selection.GetAt(0)->GetTypeName();
    if (selection.GetCount() == 1)
    {
        typeText = CString(first.GetText() ? first.GetText() : u"");
        return;
    }
    bool same = true;
    for (int i = 1; i < selection.GetCount() && same; ++i)
        same = selection.GetAt(i)->GetTypeName() == first;
    typeText = FileText(same ? kTextSameType : kTextSeveralTypes);
    if (same)
        typeText += CString(first.GetText() ? first.GetText() : u"");
}

void CPropsFileDlg::ShowSize(const CDirRefTable& selection)
{
    LONGLONG total = 0;
    for (int i = 0; i < selection.GetCount(); ++i)
    {
        double size = 0;
        if (selection.GetAt(i)->GetFileSize(&size, /*loadPolicy=*/3))
            total += LONGLONG(size);
    }
    WCHAR text[kSizeTextChars] = {};
    FormatByteSize(AfxGetResourceHandle(), total, text, kSizeTextChars);
    sizeText = CString(text);
}

void CPropsFileDlg::ShowDates(const CDirRefTable& selection)
{
    if (selection.GetCount() != 1)
        return;
    DirEntryRefCountPtr e = selection.GetAt(0);
    using Getter = BOOL (CDirEntry::*)(FILETIME*, int);
    const struct
    {
        CDBDateEdit* field;
        Getter get;
    } dates[] = {{&createdDate, &CDirEntry::GetCreatedTime},
                 {&modifiedDate, &CDirEntry::GetModifiedTime},
                 {&accessedDate, &CDirEntry::GetAccessedTime}};
    for (const auto& d : dates)
    {
        FILETIME time{};
        SYSTEMTIME shown{};
        if (!d.field->GetSafeHwnd())
            continue;
        // The time as the entry keeps it, without a time-zone conversion.
        if (((*e.Get()).*d.get)(&time, /*loadPolicy=*/3) && (time.dwLowDateTime || time.dwHighDateTime) &&
            FileTimeToSystemTime(&time, &shown))
            d.field->SetDate(&shown, CString());
        else
            d.field->SetDate(nullptr, CString());
    }
}

void CPropsFileDlg::OnAttributeClicked(int id)
{
    HWND box = ::GetDlgItem(GetSafeHwnd(), id);
    if (!box)
        return;
    // The box moved on by itself; a click on a mixed box sets the attribute
    // for all, any other click sets or clears it as the box now shows.
    const LRESULT state = ::SendMessageW(box, BM_GETCHECK, 0, 0);
    const bool wasMixed = id == kReadOnly ? readOnlyMixed : hiddenMixed;
    const bool on = wasMixed || state == BST_CHECKED;
    SetCheckState(id, on ? 1 : 0, 1);
    const CDirRefTable& selection = pane->Selection();
    for (int i = 0; i < selection.GetCount(); ++i)
    {
        DirEntryRefCountPtr e = selection.GetAt(i);
        if (e.IsNull())
            continue;
        const Attributes a = AttributesOf(*e.Get());
        if (id == kReadOnly && a.readOnly != on)
            e->SetReadOnly(on);
        else if (id == kHidden && a.hidden != on)
            e->SetHidden(on);
    }
    pane->NotifyEntriesChanged(/*recompute=*/id == kReadOnly);
}

void CPropsFileDlg::OnLinkClicked()
{
    const CDirRefTable& selection = pane->Selection();
    if (selection.GetCount() == 0)
        return;
    DirEntryRefCountPtr folder;
    selection.GetAt(0)->GetParent(folder, FALSE);
    if (folder.IsNull())
        return;
    CDirRefTable one;
    one.Add(folder);
    pane->ShowEntriesInFileList(one);
}

void CPropsFileDlg::StartSizeWorker()
{
    KillTimer(kSizeTimer);
    sizeThreads.QuitAll(/*wait=*/false);
    ThreadRecord quit(new CThreadStore::CQuitThread);
    auto job = std::make_unique<SizeJob>();
    job->notifyWindow = GetSafeHwnd();
    job->entries = pane->Selection();
    job->quit = quit;
    job->texts = AfxGetResourceHandle();
    job->walk = ++walksStarted;
    SizeJob* handed = job.release();
    const DWORD id = ThreadLib::CreateThread(SizeWorker, handed, FALSE);
    if (!id)
    {
        delete handed;
        return;
    }
    sizeThreads.Add(quit, int(id));
    ThreadLib::ResumeThread(id);
}

LRESULT CPropsFileDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED)
        {
            const int id = LOWORD(wParam);
            if (id == kReadOnly || id == kHidden)
            {
                OnAttributeClicked(id);
                return 0;
            }
        }
        break;
    case WM_NOTIFY:
        if (const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            header && header->idFrom == UINT_PTR(kLocation) && header->code == kLabelClickedNotify)
        {
            OnLinkClicked();
            return 0;
        }
        break;
    case WM_TIMER:
        if (wParam == kSizeTimer)
        {
            StartSizeWorker();
            return 0;
        }
        break;
    case kSizeMessage:
    {
        std::unique_ptr<WCHAR[]> text(reinterpret_cast<WCHAR*>(wParam));
        if (int(lParam) == walksStarted && text)
        {
            sizeText = CString(text.get());
            SetDlgItemText(kSize, sizeText.GetString());
            ++sizeReports;
            NoteFrameJournalFile(u"properties file size " + std::u16string(sizeText.GetString()));
        }
        return 0;
    }
    case WM_SIZE:
    {
        const LRESULT r = CPropertyDialog::WindowProc(message, wParam, lParam);
        layout.OnSize(LOWORD(lParam), HIWORD(lParam));
        Invalidate();
        return r;
    }
    case WM_SYSCOLORCHANGE: ApplyLinkColours(); break;
    default: break;
    }
    return CPropertyDialog::WindowProc(message, wParam, lParam);
}
