/* An archive plug-in whose help the Help menu's plug-in lists run: each call
 * of AMP_Help answers the next number of LUMIO_TEST_HELP_ANSWERS (numbers
 * separated by commas; 0 once they run out) and writes "help <owner set>
 * <b> <c> -> <answer>" into the file named by LUMIO_TEST_HELP_LOG. Its one
 * format ("HLP", extension "hlp") opens nothing. Named to come first among
 * the archive plug-ins. */
#include "Common/plugins/PlugInInterface.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const AMP_FormatInfo formats[] = {{0, 0x504C48, "Help probe archive", "HLP", "hlp\0\0", "", 0, 0, 0}};
static const AMP_PlugInInfo info = {0, 100, "Help probe", 0, 1, formats};
static int calls;

LPX_EXPORT int32_t AMP_Init(PlugInHostBlock* host) { (void)host; return 0; }
LPX_EXPORT int32_t AMP_GetPlugInInfo(const AMP_PlugInInfo** out) { *out = &info; return 0; }
LPX_EXPORT int32_t AMP_OpenArchive(const AMP_OpenRecord* r, LPX_HANDLE* a) { (void)r; (void)a; return -3; }
LPX_EXPORT int32_t AMP_CloseArchive(LPX_HANDLE a, void* r) { (void)a; (void)r; return 0; }
LPX_EXPORT int32_t AMP_GetArchiveInfo(void* a, void** i) { (void)a; *i = 0; return 0; }
LPX_EXPORT int32_t AMP_FileDecode(LPX_HANDLE a, void* e, void* o) { (void)a; (void)e; (void)o; return -3; }

LPX_EXPORT int32_t AMP_Help(intptr_t owner, intptr_t b, intptr_t c)
{
    const char* answers = getenv("LUMIO_TEST_HELP_ANSWERS");
    int32_t answer = 0;
    int index = 0;
    for (const char* at = answers; at && *at; ++index)
    {
        if (index == calls)
        {
            answer = (int32_t)strtol(at, 0, 10);
            break;
        }
        at = strchr(at, ',');
        if (!at)
            break;
        ++at;
    }
    ++calls;
    const char* where = getenv("LUMIO_TEST_HELP_LOG");
    FILE* log = where ? fopen(where, "a") : 0;
    if (log)
    {
        fprintf(log, "help %d %ld %ld -> %d\n", owner != 0, (long)b, (long)c, (int)answer);
        fclose(log);
    }
    return answer;
}
