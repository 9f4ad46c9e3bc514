// CDevelopUndoManager: the undo history of develop mode. Whole develop
// parameter sets are stored, one snapshot per user action, with a position
// naming the snapshot equal to the settings in effect; undo and redo copy a
// stored set back. Successive changes of one control make one entry, and a
// set equal to the last snapshot is not stored again.
//
//     history.Reset(start);
//     history.RecordChange(params, u"Exposure");
//     CDevelopParams back;
//     if (history.Undo(back)) ...   // back equals start
//
// The history never renders; the develop page applies what it answers.
// User-interface thread only.
#pragma once

#include "Common/imaging/DevelopParams.h"
#include "Platform/win32/Types.h"

#include <memory>
#include <string>
#include <vector>

class CDevelopUndoManager
{
public:
    // Snapshot kinds.
    enum Kind : int
    {
        kKindStart = 0,     // the settings the history was reset with (no description)
        kKindChange = 1,    // one setting; the label names it
        kKindPreset = 2,    // a named preset (text 27272 applied to the label)
        kKindDefaults = 3,  // the parameter defaults (text 27273)
        kKindRestore = 4,   // the page's starting settings again (text 27274)
        kKindStored = 5,    // the settings stored in the registry (text 27276)
        kKindPaste = 6,     // pasted from the clipboard (text 27275)
        kKindOverwrite = 7, // never stored: overwrites the current snapshot
    };
    // The texts of the captions.
    static constexpr UINT kTextUndo = 26718, kTextRedo = 26719, kTextPreset = 27272, kTextDefaults = 27273,
                          kTextRestore = 27274, kTextPaste = 27275, kTextStored = 27276;
    // The room of a fresh history and how it grows.
    static constexpr int kInitialRoom = 32, kGrowth = 64;

    struct Snapshot
    {
        CDevelopParams params;
        int kind = kKindStart;
        std::u16string label;
    };

    CDevelopUndoManager();
    ~CDevelopUndoManager();

    void Reset(const CDevelopParams& start);
    void Record(const CDevelopParams& params, int kind, const std::u16string& label);
    void RecordChange(const CDevelopParams& params, const std::u16string& label) { Record(params, kKindChange, label); }
    void RecordPreset(const CDevelopParams& params, const std::u16string& name) { Record(params, kKindPreset, name); }
    void RecordDefaults(const CDevelopParams& params) { Record(params, kKindDefaults, u""); }
    void RecordRestore(const CDevelopParams& params) { Record(params, kKindRestore, u""); }
    void RecordStored(const CDevelopParams& params) { Record(params, kKindStored, u""); }
    void RecordPaste(const CDevelopParams& params) { Record(params, kKindPaste, u""); }

    BOOL CanUndo() const { return position > 0; }
    BOOL CanRedo() const { return position < GetCount() - 1; }
    BOOL Undo(CDevelopParams& out);
    BOOL Redo(CDevelopParams& out);
    // "<text 26718> <description>" of the step Undo would take back (redo:
    // text 26719); FALSE, `out` untouched, when there is none.
    BOOL GetUndoText(std::u16string& out) const;
    BOOL GetRedoText(std::u16string& out) const;
    // Carries the camera's as-shot white balance and camera curves into
    // every snapshot that follows the camera's own.
    void UpdateAsShotValues(const CDevelopParams& shot);

    int GetCount() const { return static_cast<int>(snapshots.size()); }
    int GetPosition() const { return position; }
    const Snapshot* GetSnapshot(int i) const
    {
        return i >= 0 && i < GetCount() ? snapshots[static_cast<size_t>(i)].get() : nullptr;
    }

private:
    // The description of the change from snapshot i to i + 1.
    bool Describe(int i, std::u16string& text) const;

    std::vector<std::unique_ptr<Snapshot>> snapshots; // history order
    int position = -1;
};
