/*
 * Decode callback that answers 0 once its token is cancelled and 1 otherwise.
 */
#include "Common/items/ScanControl.h"

int32_t ScanCancelToken::DecodeProgress(void* token, int32_t, int32_t)
{
    return token && static_cast<const ScanCancelToken*>(token)->Cancelled() ? 0 : 1;
}
