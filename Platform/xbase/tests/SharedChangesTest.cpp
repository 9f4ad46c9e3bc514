// Changes one connection makes while another has the table open: files
// replaced by rename (reindex, pack, zap, column changes, memo compression)
// and rows rewritten by a writer holding every row with buffered writes.
#include "TestSupport.h"

#include "CompoundIndex.h"

#include "Platform/xbase/Index4.h"

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace xbtest;

namespace
{

const FIELD4INFO kFields[] = {{"NAME", 'C', 20, 0, 0},
                              {"N", 'I', 4, 0, 0},
                              {"V", 'I', 4, 0, 0},
                              {"NOTE", 'M', 4, 0, 0},
                              {"ID", 'B', 8, 0, r4autoIncrement},
                              {nullptr, 0, 0, 0, 0}};
const TAG4INFO kTags[] = {{"ID_TAG", "ID", nullptr, r4unique, 0},
                          {"NAME_TAG", "UPPER(NAME)", nullptr, 0, 0},
                          {"N_TAG", "STRZERO(N,10)", ".NOT. DELETED()", 0, 0},
                          {nullptr, nullptr, nullptr, 0, 0}};

int Append(DATA4* data, const std::string& name, int n)
{
    d4appendStart(data);
    d4blank(data);
    f4assign(d4field(data, "NAME"), name.c_str());
    f4assignInt(d4field(data, "N"), n);
    f4assignInt(d4field(data, "V"), n);
    f4memoAssign(d4field(data, "NOTE"), ("note of " + name).c_str());
    return d4append(data);
}

std::string NewTable(const std::string& dir, int rows)
{
    Engine engine;
    std::string path = dir + "/t";
    DATA4* data = d4create(&engine.code, path.c_str(), kFields, kTags);
    EXPECT_NE(data, nullptr) << error4text(&engine.code);
    for (int i = 1; i <= rows; ++i)
        EXPECT_EQ(Append(data, "row " + std::to_string(i), i), r4success);
    return path;
}

// One pause of a writer inside a row write, seen from another thread.
struct Pause
{
    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false;
    bool resume = false;
};
Pause* activePause = nullptr;

void PauseInsideRowWrite(DATA4*, long)
{
    Pause& p = *activePause;
    std::unique_lock lock(p.mutex);
    p.inside = true;
    p.changed.notify_all();
    p.changed.wait(lock, [&] { return p.resume; });
}

// True when a move through the tag could start without the serialising
// lock now, from what the connection cached.
bool WouldReadQuietly(DATA4* data)
{
    INDEX4* index = xbase::IndexOf(data);
    bool quiet = index->QuietStart();
    if (quiet)
        index->QuietEnd();
    return quiet;
}

} // namespace

// A writer holding every row with buffered writes rewrites a row; while it
// is in the middle of the write, a reader must not take the row without the
// lock (it would meet half of the change).
TEST(ABufferedWriterHoldingEveryRow, bracketsEachRowItRewrites)
{
    std::string path = NewTable(ScratchDir(), 20);
    Engine readerEngine;
    DATA4* reader = d4open(&readerEngine.code, path.c_str());
    ASSERT_NE(reader, nullptr);
    d4tagSelect(reader, d4tag(reader, "ID_TAG"));
    ASSERT_EQ(d4seekDouble(reader, 5), r4success);
    ASSERT_TRUE(WouldReadQuietly(reader)) << "nothing changed: the reader reads quietly";

    Pause pause;
    activePause = &pause;
    xbase::rowWriteHook = PauseInsideRowWrite;
    int written = -1;
    std::thread writer([&] {
        Engine engine;
        DATA4* data = d4open(&engine.code, path.c_str());
        d4optimizeWrite(data, 1);
        d4lockAll(data);
        d4go(data, 5);
        f4assign(d4field(data, "NAME"), "rewritten");
        f4assignInt(d4field(data, "N"), 5000);
        f4assignInt(d4field(data, "V"), 5000);
        written = d4write(data, 5);
        d4unlock(data);
    });
    {
        std::unique_lock lock(pause.mutex);
        pause.changed.wait(lock, [&] { return pause.inside; });
    }
    bool quiet = WouldReadQuietly(reader);
    EXPECT_FALSE(quiet) << "a row write under way leaves the change number as it was";
    if (quiet)
    {
        // What a reader meets then: half of the row.
        ASSERT_EQ(d4seekDouble(reader, 5), r4success);
        std::string name = Trim(f4str(d4field(reader, "NAME")));
        int n = f4int(d4field(reader, "N"));
        EXPECT_TRUE((name == "row 5" && n == 5) || (name == "rewritten" && n == 5000)) << name << " with " << n;
    }
    {
        std::lock_guard lock(pause.mutex);
        pause.resume = true;
    }
    pause.changed.notify_all();
    writer.join();
    xbase::rowWriteHook = nullptr;
    activePause = nullptr;
    ASSERT_EQ(written, r4success);
    ASSERT_EQ(d4seekDouble(reader, 5), r4success);
    EXPECT_EQ(f4int(d4field(reader, "N")), 5000);
    EXPECT_EQ(f4int(d4field(reader, "V")), 5000);
    EXPECT_EQ(Trim(f4str(d4field(reader, "NAME"))), "rewritten");
}
