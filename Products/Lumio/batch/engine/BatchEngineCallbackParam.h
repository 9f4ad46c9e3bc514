// The record every notification of a batch run carries
// (CBatchEngineCallbackParam): which operation, file and step the engine is
// at, how far a long step has come, and the number of the action being
// notified, with the names of the nineteen action numbers for its dump.
//
//     CBatchEngineCallbackParam record;        // progress 0 of 1, action 0
//     record.SetActionId(CBatchEngineCallbackParam::ID_ABOUT_TO_PROCESS_FILE);
//     record.Dump();                           // "    action name        = ID_ABOUT_TO_PROCESS_FILE"
//
// The engine owns one for its life, fills it on its worker and hands it to
// the progress window by address while the worker waits for the answer; the
// record itself holds no lock.
#pragma once

#include "Products/Lumio/batch/settings/BatchPlusOperation.h"

// The percentage of a value in a total, as the progress bars show it: 0 for
// a total of 0 or a negative quotient, 100 above 1, else the quotient times
// 100 truncated.
int PercentOf(double value, double total);

class CBatchEngineCallbackParam
{
public:
    // The action numbers.
    enum Action : int
    {
        ID_PROGRESS_UPDATED = 1,
        ID_ABOUT_TO_START_OPERATION = 2,
        ID_ABOUT_TO_STOP_OPERATION = 3,
        ID_ABOUT_TO_START_ENGINE = 4,
        ID_ABOUT_TO_STOP_ENGINE = 5,
        ID_ABOUT_TO_PROCESS_FILE = 6,
        ID_FILE_PROCESSING_DONE = 7,
        ID_ENGINE_STARTED = 8,
        ID_ENGINE_STOPPED = 9,
        ID_ENGINE_KILLED = 10,
        ID_OPERATION_STARTED = 11,
        ID_OPERATION_STOPPED = 12,
        ID_OPERATION_DONE = 13,
        ID_OPERATION_SET_STARTED = 14,
        ID_OPERATION_SET_STOPPED = 15,
        ID_OPERATION_SET_DONE = 16,
        ID_PROCESSED_IMAGE_AVAILABLE = 17,
        ID_FINAL_IMAGE_AVAILABLE = 18,
        ID_ENGINE_DETECTED_ERRORS = 19,
    };

    CBatchEngineCallbackParam();
    ~CBatchEngineCallbackParam();
    CBatchEngineCallbackParam(const CBatchEngineCallbackParam&) = delete;
    CBatchEngineCallbackParam& operator=(const CBatchEngineCallbackParam&) = delete;

    // Every field but the name list back to its first value.
    void Reset();
    // The nineteen (name, number) pairs, anew.
    void InitActionNames();
    // The fields to the batch debug hook, one line each.
    void Dump() const;
    // The name of an action number; empty for a number without one.
    CString GetActionName(int action) const { return m_actionNames.GetWord(action); }

    void SetOperationIndex(int v) { m_nOperationIndex = v; }
    void SetOperationCount(int v) { m_nOperationCount = v; }
    void SetCurrentOperation(int v) { m_nCurrentOperation = v; }
    void SetProgressDen(int v) { m_nProgressDen = v; }
    void SetProgressNum(int v) { m_nProgressNum = v; }
    void SetActionId(int v) { m_nActionId = v; }
    void SetOperationName(const CString& name) { m_strOperationName = name; }
    int GetOperationIndex() const { return m_nOperationIndex; }
    int GetOperationCount() const { return m_nOperationCount; }
    int GetCurrentOperation() const { return m_nCurrentOperation; }
    int GetProgressDen() const { return m_nProgressDen; }
    int GetProgressNum() const { return m_nProgressNum; }
    int GetActionId() const { return m_nActionId; }
    CString GetOperationName() const { return m_strOperationName; }

    int m_nOperationIndex = -1; // position among the run's activated operations
    int m_nOperationCount = 0;
    int m_nCurrentOperation = -1; // the operation's index in the profile
    int m_nProgressDen = 1;
    int m_nProgressNum = 0;
    int m_nActionId = 0;
    int m_nFileCount = 0;
    int m_nFileIndex = 0;
    CString m_strInFileName;
    CString m_strOutFileName;
    CString m_strOperationName;
    CBatchWordList m_actionNames;
};
