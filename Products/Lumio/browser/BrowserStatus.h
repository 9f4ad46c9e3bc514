// The texts of the browse frame's status bar, and the worker that totals a
// list's file sizes.
//
// A total is asked for a list kind (the file list, the image basket, the
// burn basket); each request has its number, the worker posts its result
// with it, and the frame takes a result only from the latest request of
// that kind: a worker that was asked to quit but had already finished
// cannot overwrite a newer total.
//
//     CListSizeWorkers workers;
//     const DWORD request = workers.Start(frameWindow, CListSizeWorkers::kFileList, entries);
//     ... // WM_LIST_SIZE_* arrives: wParam a malloc'd text, lParam its request
//     if (workers.IsLatest(kind, DWORD(lParam))) take the text; free it either way.
//
// The workers run on threads of the thread registry; everything else on the
// user-interface thread.
#pragma once

#include "Common/items/DirRefTable.h"
#include "Common/ui/ThreadStore.h"
#include "Platform/windows/Window.h"

#include <string>

namespace browserstatus
{
// Pane 0: text 995 for one item, else text 996 with the count; with a size
// text, "%s (%s)" of both, at most 99 characters.
std::u16string CountText(int count, const std::u16string& sizeText);
// Pane 1 for the focused entry: its name, " -> " and its target's path for
// a shortcut, "*" when it is marked changed; longer than 60 characters (the
// mark counted) it is cut to 56 and "..." (with the mark: 55, "..." and "*").
std::u16string NameText(const std::u16string& name, const std::u16string& target, bool marked);
// Pane 1 for several: text 998 with the files' count and their total size.
std::u16string SelectionText(int files, LONGLONG bytes);
// A byte count as the status bar shows it (texts 3009-3012).
std::u16string ByteSizeText(LONGLONG bytes);
// The dates pane 2 can show, by the browser option "StatusbarDateType".
enum DateKind : int
{
    kModified = 0,    // text 17059
    kCreated = 1,     // text 17060
    kAccessed = 2,    // text 17061
    kCatalogDate = 3, // text 17074
    kDateTaken = 4,   // text 861
};
// The kind's label, ": " and the date as local short date and time; text
// 860 after the label for a date the entry does not have (null).
std::u16string DateText(int kind, const FILETIME* date);
// The focused entry's panes 2-4: its size (files only) and date; its
// picture information (pictures only); its type text. Empty texts for a
// null entry; pane 2 is empty for the root of a drive or share.
struct FocusTexts
{
    std::u16string sizeAndDate, picture, type;
};
FocusTexts FocusedEntryTexts(const DirEntryRefCountPtr& entry, int dateKind);
constexpr int kCountTextLimit = 99;
constexpr int kNameLimit = 60;
} // namespace browserstatus

// Posted by a size worker: wParam = a text (malloc'd, the receiver frees it
// with free), lParam = its request number.
constexpr UINT WM_LIST_SIZE_FILELIST = 0x41A;
constexpr UINT WM_LIST_SIZE_IMAGEBASKET = 0x41B;
constexpr UINT WM_LIST_SIZE_BURNBASKET = 0x41C;

class CListSizeWorkers
{
public:
    enum Kind : int
    {
        kImageBasket = 3,
        kBurnBasket = 4,
        kFileList = 5,
    };
    static constexpr int kTextBytes = 256;

    CListSizeWorkers() = default;
    // Every worker is asked to quit and waited for.
    ~CListSizeWorkers();
    CListSizeWorkers(const CListSizeWorkers&) = delete;
    CListSizeWorkers& operator=(const CListSizeWorkers&) = delete;

    // Asks the earlier workers to quit (without waiting) and starts one on
    // a copy of the entries, below normal priority; the request's number.
    DWORD Start(HWND window, Kind kind, const CDirRefTable& entries);
    // Asks every worker to quit and waits for them (the window goes).
    void StopAll() { store.QuitAll(/*wait=*/true); }
    // Whether a result of that kind and request number is the latest asked for.
    BOOL IsLatest(Kind kind, DWORD request) const;
    // The message a kind's result comes with.
    static UINT MessageOf(Kind kind);
    // The workers still registered (tests).
    INT_PTR GetRunning() { return store.GetCount(); }

private:
    CThreadStore store;
    DWORD latest[3] = {0, 0, 0}; // by kind: image basket, burn basket, file list
    DWORD next = 0;
};
