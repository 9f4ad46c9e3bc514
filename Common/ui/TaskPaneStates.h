// The task pane's store: which groups of which commands each of the 61 pane
// states shows, and which of them are collapsed; read from and written to
// "PlusTaskPaneStates.xml" in the user's settings folder
// ($XDG_CONFIG_HOME/Vor Systems/Lumio).
//
// When the file is missing, RCDATA 10519 of the current resource library (a
// complete default document) is written out first. A command name is taken
// only when the command-name map knows it (a command of a feature that is
// off is not in the map) and its string resource exists; the task's text is
// the string's tip (after "\n"), else the whole string.
//
//     CTaskPaneStates store;
//     store.Load();                                  // FALSE: nothing shown
//     CTaskPaneState* state = store.GetState(kTaskPaneFolderSelected);
//
// User-interface thread only; the file is read once and written once per
// store's owner, and neither locked nor shared beyond that.
#pragma once

#include "Platform/mfc/Collections.h"
#include "Platform/mfc/String.h"

// Slots of the store; indexes 30, 36 and 37 have no name and stay empty.
constexpr int kTaskPaneStateCount = 61;
constexpr int kTaskPaneNoState = -1;
// A few of the state indexes (the browser passes them to the pane).
constexpr int kTaskPaneFolderSelected = 0;
constexpr int kTaskPaneSearchPane = 38;
constexpr int kTaskPaneFileListNoSelection = 39;
constexpr int kTaskPaneFileListSingleImage = 40;
constexpr int kTaskPaneFileListMultipleImages = 47;
// The default states document of the resource library.
constexpr UINT kTaskPaneDefaultStatesResource = 10519;
constexpr WCHAR kTaskPaneStatesFileName[] = u"PlusTaskPaneStates.xml";

class CTaskPaneCommand
{
public:
    CString text; // shown for the task
    CString name; // as in the file
    UINT id = 0;  // the command sent to the frame
};

class CTaskPaneStateGroup
{
public:
    CTaskPaneStateGroup() = default;
    ~CTaskPaneStateGroup();
    CTaskPaneStateGroup(const CTaskPaneStateGroup&) = delete;
    CTaskPaneStateGroup& operator=(const CTaskPaneStateGroup&) = delete;

    // Appends a command whose text comes from string resource id (id 0: no
    // text); an id without a string is traced and not added.
    void AddCommand(UINT id, CString name);
    int GetCommandCount() const { return static_cast<int>(commands.GetSize()); }
    CTaskPaneCommand* GetCommand(int i) const { return static_cast<CTaskPaneCommand*>(commands.GetAt(i)); }

    CPtrArray commands; // CTaskPaneCommand*, owned, in display order
    BOOL collapsed = FALSE;
    CString caption;
    int kitGroup = -1; // index in the kit pane while the state is shown
};

class CTaskPaneState
{
public:
    CTaskPaneState() = default;
    ~CTaskPaneState();
    CTaskPaneState(const CTaskPaneState&) = delete;
    CTaskPaneState& operator=(const CTaskPaneState&) = delete;

    void RemoveAllGroups();
    int GetGroupCount() const { return static_cast<int>(groups.GetSize()); }
    CTaskPaneStateGroup* GetGroup(int i) const { return static_cast<CTaskPaneStateGroup*>(groups.GetAt(i)); }

    CPtrArray groups; // CTaskPaneStateGroup*, owned, in display order
    CString name;
    int index = kTaskPaneNoState;
};

class CTaskPaneStates
{
public:
    // Fills both name maps (commands of features that are off left out) and
    // makes the 61 empty slots.
    CTaskPaneStates();
    ~CTaskPaneStates();
    CTaskPaneStates(const CTaskPaneStates&) = delete;
    CTaskPaneStates& operator=(const CTaskPaneStates&) = delete;

    // Reads the file (writing the default document first when there is
    // none); TRUE when a document was parsed. A document that does not parse
    // leaves every slot empty.
    BOOL Load();
    // Writes every state that has a group with a command; TRUE without
    // touching the file when there is none. FALSE when the file cannot be
    // written.
    BOOL Save();

    // The state in a slot, or null (also for an index outside 0-60).
    CTaskPaneState* GetState(int index) const;
    // Frees every state.
    void RemoveAllStates();
    // The index of a state name, or kTaskPaneNoState.
    int LookupStateName(LPCWSTR name) const;
    // The id of a command name that is in the map, or 0.
    UINT LookupCommandName(LPCWSTR name) const;

    // "$XDG_CONFIG_HOME/Vor Systems/Lumio/PlusTaskPaneStates.xml"; empty when
    // it would pass the 260 characters of the path buffer.
    static CString GetStatesFilePath();

    CMapStringToPtr m_stateNames;   // name -> index
    CMapStringToPtr m_commandNames; // name -> command id
    CPtrArray m_states;             // CTaskPaneState*, owned; kTaskPaneStateCount slots
};
