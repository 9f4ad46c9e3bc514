// portwatch_fake_main: stands in for the main program Lumio12 in the device
// watcher's tests. Each start appends one line to the file named by
// PORTWATCH_FAKE_LOG: its arguments, each in brackets ("[/detect:/media/x/]").
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const char* log = std::getenv("PORTWATCH_FAKE_LOG");
    if (!log || !*log)
        return 2;
    std::string line;
    for (int i = 1; i < argc; ++i)
        line += std::string("[") + argv[i] + "]";
    line += "\n";
    FILE* out = std::fopen(log, "a");
    if (!out)
        return 3;
    std::fputs(line.c_str(), out);
    std::fclose(out);
    return 0;
}
