/* A stand-in photo editor for the browser's tests: each start appends one
 * line to the file $LUMIO_EDITOR_RECORD holding its working folder and its
 * arguments, separated by the unit separator (0x1F), so that names with
 * quotes, spaces and other signs come back as they arrived. The build makes
 * it with the product version of EDITOR_MAJOR.EDITOR_MINOR.EDITOR_BUILD in
 * its version record. */
#include "Platform/win32/VersionNote.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

LUMIO_PROGRAM_VERSION(EDITOR_MAJOR, EDITOR_MINOR, EDITOR_BUILD, 0, 0x04B00409,
                      "CompanyName\0" "Vor Systems\0" "ProductName\0" "Stand-in editor\0")

int main(int argc, char** argv)
{
    const char* record = getenv("LUMIO_EDITOR_RECORD");
    if (!record)
        return 2;
    static char line[65536];
    size_t used = 0;
    if (!getcwd(line, sizeof line - 2))
        return 3;
    used = strlen(line);
    for (int i = 1; i < argc; ++i)
    {
        const size_t length = strlen(argv[i]);
        if (used + length + 2 >= sizeof line)
            return 4;
        line[used++] = 0x1F;
        memcpy(line + used, argv[i], length);
        used += length;
    }
    line[used++] = '\n';
    /* One write of the whole line: starts at once append whole lines. */
    const int fd = open(record, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0 || write(fd, line, used) != (ssize_t)used)
        return 5;
    close(fd);
    return 0;
}
