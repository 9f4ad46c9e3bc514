// LumioGL12: the quick viewer. It is started with one picture file; its
// arguments are joined into the one command line the start-up parses.
#include "Products/Glance/GlanceApp.h"

int main(int argc, char** argv)
{
    return GlanceMain(nullptr, GlanceCommandLine(argc, argv), /*showCommand=*/1);
}
