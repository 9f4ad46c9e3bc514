// The notification record of a batch run.
#include "Products/Lumio/batch/engine/BatchEngineCallbackParam.h"

#include "Products/Lumio/batch/profiles/ValueText.h"

namespace
{
// Sets up and prints the record that the engine sends with its notifications, and turns progress
// into a percentage. The constructor puts the fields to their defaults and then fills the record's
// name list from a constant table that pairs each action number with its text. Dump writes the
// fields to the debug output, with the action both as a number and as the name GetActionName gives
// for it. PercentOf stands apart and uses none of the record's state.
struct ActionName
{
    const WCHAR* name;
    int number;
};
// In the order the list is filled.
constexpr ActionName kActionNames[] = {
    {u"ID_PROGRESS_UPDATED", CBatchEngineCallbackParam::ID_PROGRESS_UPDATED},
    {u"ID_ABOUT_TO_START_OPERATION", CBatchEngineCallbackParam::ID_ABOUT_TO_START_OPERATION},
    {u"ID_ABOUT_TO_STOP_OPERATION", CBatchEngineCallbackParam::ID_ABOUT_TO_STOP_OPERATION},
    {u"ID_ABOUT_TO_START_ENGINE", CBatchEngineCallbackParam::ID_ABOUT_TO_START_ENGINE},
    {u"ID_ABOUT_TO_STOP_ENGINE", CBatchEngineCallbackParam::ID_ABOUT_TO_STOP_ENGINE},
    {u"ID_ENGINE_STARTED", CBatchEngineCallbackParam::ID_ENGINE_STARTED},
    {u"ID_ENGINE_STOPPED", CBatchEngineCallbackParam::ID_ENGINE_STOPPED},
    {u"ID_ENGINE_KILLED", CBatchEngineCallbackParam::ID_ENGINE_KILLED},
    {u"ID_OPERATION_STARTED", CBatchEngineCallbackParam::ID_OPERATION_STARTED},
    {u"ID_OPERATION_STOPPED", CBatchEngineCallbackParam::ID_OPERATION_STOPPED},
    {u"ID_OPERATION_DONE", CBatchEngineCallbackParam::ID_OPERATION_DONE},
    {u"ID_PROCESSED_IMAGE_AVAILABLE", CBatchEngineCallbackParam::ID_PROCESSED_IMAGE_AVAILABLE},
    {u"ID_FINAL_IMAGE_AVAILABLE", CBatchEngineCallbackParam::ID_FINAL_IMAGE_AVAILABLE},
    {u"ID_ENGINE_DETECTED_ERRORS", CBatchEngineCallbackParam::ID_ENGINE_DETECTED_ERRORS},
    {u"ID_ABOUT_TO_PROCESS_FILE", CBatchEngineCallbackParam::ID_ABOUT_TO_PROCESS_FILE},
    {u"ID_FILE_PROCESSING_DONE", CBatchEngineCallbackParam::ID_FILE_PROCESSING_DONE},
    {u"ID_OPERATION_SET_STARTED", CBatchEngineCallbackParam::ID_OPERATION_SET_STARTED},
    {u"ID_OPERATION_SET_STOPPED", CBatchEngineCallbackParam::ID_OPERATION_SET_STOPPED},
    {u"ID_OPERATION_SET_DONE", CBatchEngineCallbackParam::ID_OPERATION_SET_DONE},
};
constexpr const WCHAR* kRule = u"======================================"; // 38
} // namespace

CBatchEngineCallbackParam::CBatchEngineCallbackParam()
{
    Reset();
    InitActionNames();
}

CBatchEngineCallbackParam::~CBatchEngineCallbackParam()
{
    m_actionNames.RemoveAll();
}

// An index of -1 means that no operation is current. Progress starts as 0 of 1, so the denominator
// is not zero before the first report. The action names are left alone.
void CBatchEngineCallbackParam::Reset()
{
    m_nOperationIndex = -1;
    m_nOperationCount = 0;
    m_nCurrentOperation = -1;
    m_nProgressDen = 1;
    m_nProgressNum = 0;
    m_nActionId = 0;
    m_nFileCount = 0;
    m_nFileIndex = 0;
    m_strInFileName.Empty();
    m_strOutFileName.Empty();
    m_strOperationName.Empty();
}

void CBatchEngineCallbackParam::InitActionNames()
{
    // Emptied first, so that a second call does not list the names twice.
    m_actionNames.RemoveAll();
    for (const ActionName& a : kActionNames)
        m_actionNames.Add(a.name, a.number);
}

void CBatchEngineCallbackParam::Dump() const
{
    DebugLine(CString(u"[BatchEngineCallbackParam 90] ") + kRule);
    DebugLine(u"Batch Engine Callback Param :");
    DebugValue(u"    operation name     = ", m_strOperationName);
    DebugValue(u"    operation count    = ", IntToText(m_nOperationCount));
    DebugValue(u"    operation index    = ", IntToText(m_nOperationIndex));
    DebugValue(u"    current operation  = ", IntToText(m_nCurrentOperation));
    DebugValue(u"    progress num       = ", IntToText(m_nProgressNum));
    DebugValue(u"    progress den       = ", IntToText(m_nProgressDen));
    DebugValue(u"    action id          = ", IntToText(m_nActionId));
    DebugValue(u"    action name        = ", GetActionName(m_nActionId));
    DebugValue(u"    file count         = ", IntToText(m_nFileCount));
    DebugValue(u"    file index         = ", IntToText(m_nFileIndex));
    DebugValue(u"    in  file name      = ", m_strInFileName);
    DebugValue(u"    out file name      = ", m_strOutFileName);
}

// The share of value in total as a whole number from 0 to 100, cut and not rounded: 2 of 3 gives
// 66. A total of 0 gives 0 and so avoids the division; shares outside the range are held to its
// ends, so 5 of 4 gives 100 and -1 of 4 gives 0.
int PercentOf(double value, double total)
{
    if (total == 0)
        return 0;
    const double quotient = value / total;
    if (quotient < 0)
        return 0;
    if (quotient > 1)
        return 100;
    return static_cast<int>(quotient * 100);
}
