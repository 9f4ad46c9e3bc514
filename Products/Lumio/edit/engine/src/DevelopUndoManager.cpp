/*
 * Keeps a linear list of develop settings with a cursor at the snapshot in force. Reset lays down
 * the start snapshot that later steps go back to, Record drops what lies beyond the cursor and
 * then appends or merges, and Undo and Redo copy a neighbour's settings out before moving the
 * cursor. The menu texts are taken from the snapshot that a step led to.
 */
#include "Products/Lumio/edit/engine/DevelopUndoManager.h"

#include "Platform/win32/Format.h"
#include "../../ui/src/PaneTexts.h"

#include <cstring>

CDevelopUndoManager::CDevelopUndoManager() { snapshots.reserve(kInitialRoom); }

CDevelopUndoManager::~CDevelopUndoManager() = default;

void CDevelopUndoManager::Reset(const CDevelopParams& start)
{
    snapshots.clear();
    snapshots.shrink_to_fit();
    snapshots.reserve(kInitialRoom);
    auto first = std::make_unique<Snapshot>();
    first->params = start;
    first->kind = kKindStart;
    snapshots.push_back(std::move(first));
    position = 0;
}

void CDevelopUndoManager::Record(const CDevelopParams& params, int kind, const std::u16string& label)
{
    // Overwriting replaces the current settings in place, so no step is added and the redo steps
    // survive.
    if (kind == kKindOverwrite)
    {
        if (position >= 0 && position < GetCount())
            snapshots[static_cast<size_t>(position)]->params = params;
        return;
    }
    // A new edit gives up the redo steps: with five snapshots and position 2, the last two go.
    while (position + 1 < GetCount())
        snapshots.pop_back();
    if (!snapshots.empty())
    {
        Snapshot& last = *snapshots.back();
        if (last.params.IsSameDevelop(params))
            return;
        // Successive changes under one label become a single step holding the latest values, so
        // one undo returns to the state before the first of them.
        if (kind == kKindChange && last.kind == kKindChange && last.label == label)
        {
            last.params = params;
            return;
        }
    }
    auto added = std::make_unique<Snapshot>();
    added->params = params;
    added->kind = kind;
    added->label = label;
    snapshots.push_back(std::move(added));
    ++position;
}

BOOL CDevelopUndoManager::Undo(CDevelopParams& out)
{
    if (position <= 0 || position - 1 >= GetCount())
        return FALSE;
    out = snapshots[static_cast<size_t>(position - 1)]->params;
    --position;
    return TRUE;
}

BOOL CDevelopUndoManager::Redo(CDevelopParams& out)
{
    if (position >= GetCount() - 1)
        return FALSE;
    out = snapshots[static_cast<size_t>(position + 1)]->params;
    ++position;
    return TRUE;
}

bool CDevelopUndoManager::Describe(int i, std::u16string& text) const
{
    // Step i leads from snapshot i to i + 1, so four snapshots have steps 0 to 2.
    if (i < 0 || i + 1 >= GetCount())
        return false;
    const Snapshot& s = *snapshots[static_cast<size_t>(i + 1)];
    switch (s.kind)
    {
    case kKindChange: text = s.label; return true;
    case kKindPreset: text = win32::Format(PaneText(kTextPreset).c_str(), s.label.c_str()); return true;
    case kKindDefaults: text = PaneText(kTextDefaults); return true;
    case kKindRestore: text = PaneText(kTextRestore); return true;
    case kKindStored: text = PaneText(kTextStored); return true;
    case kKindPaste: text = PaneText(kTextPaste); return true;
    default: return false;
    }
}

BOOL CDevelopUndoManager::GetUndoText(std::u16string& out) const
{
    std::u16string description;
    // At position 2 this asks for step 1, described by snapshot 2, the one in force.
    if (!Describe(position - 1, description))
        return FALSE;
    out = PaneText(kTextUndo) + u" " + description;
    return TRUE;
}

BOOL CDevelopUndoManager::GetRedoText(std::u16string& out) const
{
    std::u16string description;
    if (!Describe(position, description))
        return FALSE;
    out = PaneText(kTextRedo) + u" " + description;
    return TRUE;
}

void CDevelopUndoManager::UpdateAsShotValues(const CDevelopParams& shot)
{
    // Every snapshot is updated, so undoing to an as-shot state does not bring back outdated
    // values.
    for (auto& s : snapshots)
    {
        CDevelopParams& p = s->params;
        if (p.whiteBalanceAsShot)
        {
            p.whiteBalanceTemperature = shot.whiteBalanceTemperature;
            p.whiteBalanceTint = shot.whiteBalanceTint;
        }
        if (!p.cameraCurvesActive)
        {
            std::memcpy(p.cameraCurves, shot.cameraCurves, sizeof p.cameraCurves);
            p.cameraCurvesActive = 0;
        }
    }
}
