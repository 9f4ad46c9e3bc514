/* A command plug-in that asks the user for pictures. Its one command,
 * "&Choose Pictures" (offered in the Tools menu), opens the item selection
 * dialog through the SelectItems service with the title "Pictures for the
 * Probe", pictures only (filter 0x14) and the command's first item chosen at
 * the start, and writes what came back into the report file named by
 * LUMIO_TEST_SELECT_REPORT (lines "key value"): the service's code, the
 * number of paths and each path. */
#include "Common/plugins/PlugInInterface.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

LPX_FILE_VERSION(1, 0, 0, 1)

static CXP_CommandInfo command;
static CXP_PlugInInfo info = {0, 0, "Select probe", 0, 1, 0};

LPX_EXPORT int32_t CXP_Init(PlugInHostBlock* host)
{
    (void)host;
    memset(&command, 0, sizeof command);
    command.flags = CXP_COMMAND_FULL;
    snprintf(command.name, sizeof command.name, "choose");
    snprintf(command.menuText, sizeof command.menuText, "&Choose Pictures");
    snprintf(command.description, sizeof command.description, "Chooses pictures for the probe");
    snprintf(command.buttonText, sizeof command.buttonText, "Choose");
    command.placementFlags = 0x10;
    info.commands = &command;
    return 0;
}

LPX_EXPORT int32_t CXP_Free(void) { return 0; }
LPX_EXPORT int32_t CXP_GetPlugInInfo(const CXP_PlugInInfo** out)
{
    *out = &info;
    return 0;
}

LPX_EXPORT int32_t CXP_InvokeCommand(CXP_InvokeInfo* block, int32_t* result)
{
    const char* where = getenv("LUMIO_TEST_SELECT_REPORT");
    if (!where)
        return -1;
    CXP_SelectFilter filter = {12, CXP_SELECT_IMAGES | CXP_SELECT_NO_CONTAINERS, 0};
    CXP_SelectRequest request;
    memset(&request, 0, sizeof request);
    request.size = CXP_SELECT_REQUEST_SIZE;
    request.parent = block->parent;
    request.filter = &filter;
    request.title = "Pictures for the Probe";
    request.value28 = -1;
    char initial[1100];
    memset(initial, 0, sizeof initial);
    if (block->itemCount > 0 && strlen(block->items[0].path) + 2 < sizeof initial)
    {
        strcpy(initial, block->items[0].path);
        request.initialSelection = initial;
    }
    const int32_t code = block->SelectItems(&request);
    FILE* report = fopen(where, "w");
    if (!report)
        return -1;
    fprintf(report, "code %d\n", (int)code);
    int count = 0;
    for (const char* at = (const char*)request.result; at && *at; at += strlen(at) + 1)
        fprintf(report, "path%d %s\n", count++, at);
    fprintf(report, "paths %d\n", count);
    fprintf(report, "end 1\n");
    fclose(report);
    free(request.result);
    *result = 0;
    return 0;
}
