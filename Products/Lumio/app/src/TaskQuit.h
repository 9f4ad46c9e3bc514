// The quit object behind TaskQuit: a thread-store record.
#pragma once

#include "Common/ui/ThreadStore.h"
#include "Products/Lumio/app/BackgroundTask.h"

struct TaskQuitObject
{
    ThreadRecord record{new CThreadStore::CQuitThread};
};
