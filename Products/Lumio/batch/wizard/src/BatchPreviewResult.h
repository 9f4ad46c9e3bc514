// What a render thread hands the main page (through its mailbox): the
// pictures it made and the request flags it left undone. Private to the
// page's sources (the page's destructor frees one still waiting).
#pragma once

#include "Products/Lumio/batch/wizard/BatchMainPage.h"

struct CBatchProcessMainPage::RenderResult
{
    int undone = 0; // flags the page sets again
    int loaded = 0, cleared = 0;
    CDIBPtr source, sizeReference;
    int decodedWidth = 0, decodedHeight = 0, fullWidth = 0, fullHeight = 0;
    int zoom = 100; // the views' zoom in percent
    int inputDone = 0;
    CDIBPtr input;
    int currentDone = 0, showInputBoth = 0, redraw = 0;
    CDIBPtr result;
    int finalDone = 0;
    CDIBPtr final;
    int sourceMode = 0;
    int toolRefresh = 0;
};
