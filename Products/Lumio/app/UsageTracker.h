// The command names and the usage tracker: every command the user runs in a
// browser or a viewer is handed, by its symbolic name, to the usage
// recorder. The recorder is an interface; none is installed yet, so the
// names go nowhere.
//
//     CLumioUsageTracker::GetInstance()->RecordCommand(id);   // before routing the command
//
// User-interface thread only.
#pragma once

#include "Platform/mfc/String.h"
#include "Platform/win32/Types.h"

#include <cstddef>
#include <unordered_map>

struct CommandName
{
    UINT id;
    const char16_t* name; // upper case with underscores
};
// The command table, sorted by identifier; identifiers and names are unique.
extern const CommandName kCommandNames[];
extern const std::size_t kCommandNameCount;

// Where the names of the commands run go.
class IUsageRecorder
{
public:
    virtual ~IUsageRecorder() = default;
    virtual void RecordUsage(const CString& name) = 0;
};

class CLumioUsageTracker
{
public:
    virtual ~CLumioUsageTracker() = default;

    // The process-wide tracker, made and filled on first use.
    static CLumioUsageTracker* GetInstance();
    // Deletes the tracker (at the application's end): 1 when it existed.
    static int ReleaseInstance();
    // Installs the recorder (null: none); it stays the caller's.
    static void SetUsageRecorder(IUsageRecorder* recorder);

    // 1 when the identifier is in the table and its name was handed on, else 0.
    int RecordCommand(UINT id);
    // The burn-basket controller's disc kinds 1-4 as their commands
    // (new data disc, HTML slide show, HighMAT, MPV); other kinds record
    // nothing. Returns RecordCommand's answer, 0 for other kinds.
    int RecordDiscKind(int kind);
    // The name of an identifier, or null.
    const CString* FindName(UINT id) const;

private:
    CLumioUsageTracker();
    std::unordered_map<UINT, CString> names;
};
