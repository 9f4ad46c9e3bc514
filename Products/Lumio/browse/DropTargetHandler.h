// What every drop target of the browser decides alike for dragged files:
// the effects a target takes (a folder, or a program that is handed the
// files), the one the keys and the volumes choose, the right-button drop's
// menu for that target, the program started once per file, and the window
// scrolled while the pointer rests near its edges. A target's window finds
// the entry under the point itself and asks through one handler per drag.
//
// Effects are DROPEFFECT_* (copy 1, move 2, link 4); key states MK_* (Shift
// 4, Ctrl 8, Alt 0x20, the right button 2).
//
// User-interface thread only. Only one drag scrolls at a time: the handler
// scrolling is the process's current one until its drag leaves.
#pragma once

#include "Common/items/DirEntry.h"

#include <string>
#include <vector>

class CDataManager;

class CMyDropTargetHandler
{
public:
    enum Effect : DWORD
    {
        kEffectNone = 0,
        kEffectCopy = 1,
        kEffectMove = 2,
        kEffectLink = 4,
    };
    static constexpr DWORD kEveryEffect = kEffectCopy | kEffectMove | kEffectLink; // 7
    enum KeyBit : DWORD
    {
        kKeyRightButton = 0x02,
        kKeyShift = 0x04,
        kKeyControl = 0x08,
        kKeyAlt = 0x20,
    };
    // A dragged path or a target longer than this is refused.
    static constexpr size_t kMostPath = 260;
    // Scrolling: nothing while the point is this far inside every edge;
    // the band along each edge that scrolls; the first wait and the base of
    // the next waits (150 - 3 x the distance into the band), in ms.
    static constexpr int kScrollBorder = 16;
    static constexpr int kScrollBand = 33;
    static constexpr UINT kFirstScrollDelay = 300;
    static constexpr int kScrollDelayBase = 150;
    static constexpr int kScrollDelayStep = 3;

    struct Options
    {
        CDataManager* data = nullptr; // its fixed roots take no drops
    };
    explicit CMyDropTargetHandler(const Options& options);
    virtual ~CMyDropTargetHandler();
    CMyDropTargetHandler(const CMyDropTargetHandler&) = delete;
    CMyDropTargetHandler& operator=(const CMyDropTargetHandler&) = delete;

    // The files of the drag over the window (the drop reader's).
    void SetDraggedFiles(std::vector<std::u16string> files) { dragged = std::move(files); }
    const std::vector<std::u16string>& GetDraggedFiles() const { return dragged; }

    // The effects of `requested` the target takes for the files dragged: a
    // folder the requested ones, link only for a folder dropped into its own
    // tree, none for a file dropped where it is, a folder onto itself, the
    // offline-media and private-folder roots or an over-long path; a program
    // a copy (it is handed the files); anything else none.
    virtual DWORD GetAllowedEffects(const DirEntryRefCountPtr& target, DWORD requested);
    // The effect of `allowed` a drop takes: copy, or move when every dragged
    // file lies on the target's volume; Ctrl+Shift link, Ctrl copy, Shift
    // move, Alt link when allowed.
    virtual DWORD ChooseEffect(const DirEntryRefCountPtr& target, DWORD allowed, DWORD keyState);

    // A regular file the user may run (the execute permission), not a folder.
    static bool IsProgramPath(const std::u16string& path);
    static bool IsProgramTarget(const DirEntryRefCountPtr& target);
    // Starts the program once per file, with that path as its one argument
    // (never through a shell) in the program's own folder; the number started.
    static int StartProgramWithFiles(const std::u16string& program, const std::vector<std::u16string>& files);

    // The right-button drop's choice (menu 408) at a screen point: the
    // effects `allowed` holds; for a program, send-to in place of copy. The
    // default item is `defaultEffect`'s. The effect chosen, none when cancelled.
    static DWORD ChooseFromMenu(HWND owner, POINT screen, const DirEntryRefCountPtr& target, DWORD defaultEffect,
                                DWORD allowed);

    // The pure rules behind GetAllowedEffects and ChooseEffect.
    static DWORD FolderEffects(const std::u16string& folder, const std::vector<std::u16string>& dragged,
                               DWORD requested, const std::vector<std::u16string>& refused);
    // Every dragged path there and on the volume of `folder` (one mount,
    // one volume).
    static bool OnSameVolume(const std::u16string& folder, const std::vector<std::u16string>& dragged);
    static DWORD EffectFor(DWORD allowed, DWORD keyState, bool sameVolume);

    // ---- scrolling while a drag rests near the edges ----
    // The drag is over the client point of `window`: in the border band
    // this handler scrolls that window, starting the wait if none runs.
    // The effect (none: scrolling takes nothing).
    DWORD OnDragScroll(HWND window, DWORD keyState, POINT client);
    // The drag left or dropped: no scrolling, no current handler.
    void OnDragLeave();
    // The wait of the scrolling running, 0 when none.
    UINT GetScrollDelay() const { return scrollDelay; }
    // The distance into the scroll band of a coordinate on an axis of
    // `extent` pixels: negative near 0, positive near the end, 0 between.
    static int ScrollDistance(int at, int extent);

private:
    static void OnScrollTimer(HWND, UINT, UINT_PTR id, DWORD);
    void Scroll();
    void StartScrollTimer(UINT delay);
    void StopScrollTimer();
    std::vector<std::u16string> RefusedFolders() const;

    CDataManager* data = nullptr;
    std::vector<std::u16string> dragged;
    HWND scrolled = nullptr;
    POINT scrollPoint{};
    UINT_PTR scrollTimer = 0;
    UINT scrollDelay = 0;
};
