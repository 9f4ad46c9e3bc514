// CDevelopGroupContainerCtrl: the scrolling column of one develop tab's
// groups. Each group is a caption (drawn here: the expand arrow at the left;
// reset, preset-menu and enable buttons at the right) over the group's own
// dialog window, collapsed or expanded. One group is the active one; with
// auto-collapse the groups are collapsed from the last upwards until the
// column fits; the expand states and the active group's title live under
// "...\Develop\GroupExpandStates"; the wheel scrolls the column.
//
//     container.Create(tab);
//     container.AddGroup(&exposure);          // collapsed until the states are read
//     container.LoadExpandStates();
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/Wnd.h"

#include <vector>

class CDevelopGroup;

class CDevelopGroupContainerCtrl : public CWnd
{
public:
    // Header geometry (pixels).
    static constexpr int kCaptionHeight = 20, kGroupSpacing = 2, kButtonSize = 16;
    // The sub-key of the expand states below the develop key.
    static constexpr const WCHAR* kExpandStatesKey = u"Software\\Vor Systems\\Pixmend\\Version 1.0\\Develop\\GroupExpandStates";
    // One wheel notch scrolls by this delta, whatever the mouse reports.
    static constexpr int kWheelDelta = 360;
    // The tooltips of the header's buttons: reset, presets, switch off, switch on.
    static constexpr UINT kTextResetTip = 27285, kTextPresetTip = 27280, kTextSwitchOffTip = 27287,
                          kTextSwitchOnTip = 27286;

    // What a point of a caption is over.
    enum HitPart : int
    {
        kHitNone = 0,
        kHitCaption = 1,
        kHitArrow = 2,
        kHitEnable = 3,
        kHitPreset = 4,
        kHitReset = 5,
    };

    CDevelopGroupContainerCtrl() = default;
    ~CDevelopGroupContainerCtrl() override = default;

    BOOL Create(CWnd* parent);
    // FALSE for a group without a window; the group's index otherwise.
    int AddGroup(CDevelopGroup* group);
    void RemoveAllGroups();
    int GetGroupCount() const { return int(entries.size()); }
    CDevelopGroup* GetGroup(int index) const;
    void SetActiveGroup(CDevelopGroup* group);
    CDevelopGroup* GetActiveGroup() const { return active; }
    BOOL ActivateActiveGroup();
    void ResizeGroup(CDevelopGroup* group, int cx, int cy);
    void InvalidateGroup(CDevelopGroup* group);
    BOOL IsGroupCollapsed(CDevelopGroup* group) const;
    BOOL ContainsGroup(CDevelopGroup* group) const { return IndexOf(group) >= 0; }
    void CollapseGroup(CDevelopGroup* group, BOOL collapse);
    void PrepareForImage();
    void OnSettingsLoaded();
    void CollapseAll();
    void ExpandAll();
    // From the last group upwards, while the column is taller than the
    // window: every group but `kept` collapses (only while shown).
    void AutoCollapse(CDevelopGroup* kept, int extraHeight);
    void EnableAutoCollapse(BOOL on, BOOL applyNow);
    BOOL IsAutoCollapse() const { return autoCollapse; }
    void SaveExpandStates();
    void LoadExpandStates();

    // Where a group's caption lies in the client area, and what a client
    // point of a caption is over (the group, or null).
    RECT GetCaptionRect(CDevelopGroup* group) const;
    CDevelopGroup* HitTest(POINT point, int* part) const;
    // The release of the left button at a client point, as a click does it.
    void ClickAt(POINT point, BOOL shift);
    void Layout();
    int GetScrollPos() const { return scroll; }
    int GetContentHeight() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Entry
    {
        CDevelopGroup* group = nullptr;
        BOOL collapsed = TRUE;
        int height = 0; // the group window's height
    };
    int IndexOf(const CDevelopGroup* group) const;
    void Toggle(int index, BOOL autoCollapseApplies);
    void Paint(HDC dc);
    void Scroll(int delta);

    std::vector<Entry> entries;
    CDevelopGroup* active = nullptr;
    BOOL autoCollapse = TRUE;
    int groupWidth = 100;
    int scroll = 0;
};
