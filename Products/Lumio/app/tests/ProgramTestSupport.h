// What the tests of the real Lumio12 share: a program folder of the test's
// own with the installed plug-ins beside it and the test hooks on, the
// rendered artifacts' folder, the frame journal read by its lines, the
// browser found by its title, the program ended through a second start, and
// the walk of a tree view in the program (its items are numbers here).
#pragma once

#include "Products/Lumio/app/tests/ShellTestSupport.h"

#include "Platform/windows/TreeView.h"

#include <string>
#include <vector>

namespace shelltest
{
class ProgramTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        program = ProgramFolder("program");
        LinkInstalledPlugIns(program);
        Set("LUMIO_TEST_HOOKS", "1");
    }
    // Where a test leaves what it rendered for a look.
    static std::string Artifact(const std::string& name)
    {
        fs::create_directories(std::string(LUMIO_BINARY_DIR) + "/test-artifacts");
        return std::string(LUMIO_BINARY_DIR) + "/test-artifacts/" + name;
    }
    std::string JournalText() const
    {
        std::string all;
        for (const std::string& line : FileJournal())
            all += line + "\n";
        return all;
    }
    bool HasLineStarting(const std::string& start) const
    {
        for (const std::string& line : FileJournal())
            if (line.rfind(start, 0) == 0)
                return true;
        return false;
    }
    std::string LastLineStarting(const std::string& start) const
    {
        std::string last;
        for (const std::string& line : FileJournal())
            if (line.rfind(start, 0) == 0)
                last = line;
        return last;
    }
    // The browser whose title names `folder` by its last name; null when
    // the program ended first.
    HWND Browser(const std::string& folder, pid_t pid)
    {
        HWND window = nullptr;
        WaitFor(
            [&] {
                return (window = FindWindowW(LUMIO_BROWSER_CLASS,
                                             W(fs::path(folder).filename().string() + " - Lumio").c_str())) != nullptr ||
                       !Running(pid);
            },
            kProcessHangGuardMs);
        return window;
    }
    // Ends the program from its tray menu's Exit; it ends well and noted no
    // crash.
    void Kill(pid_t first)
    {
        EXPECT_EQ(ExitFromTray(first), 0);
        EXPECT_EQ(CrashDetected(), 0u);
    }
    std::string program;
};

// A program test over a tree view of the program (`tree`, found by the
// test): items walked with TVM_GETNEXTITEM, which carries no pointer, and
// the points a person clicks on them.
class TreeProgramTest : public ProgramTest
{
protected:
    LRESULT Next(LRESULT item, WPARAM how) const { return SendMessageW(tree, TVM_GETNEXTITEM, how, item); }
    int Depth(LRESULT item) const
    {
        int depth = 0;
        while ((item = Next(item, TVGN_PARENT)) != 0)
            ++depth;
        return depth;
    }
    // The item's row among the visible ones; -1 when it is not visible.
    int Row(LRESULT item) const
    {
        int row = 0;
        for (LRESULT at = Next(0, TVGN_FIRSTVISIBLE); at; at = Next(at, TVGN_NEXTVISIBLE), ++row)
            if (at == item)
                return row;
        return -1;
    }
    std::vector<LRESULT> Children(LRESULT item) const
    {
        std::vector<LRESULT> out;
        for (LRESULT at = Next(item, TVGN_CHILD); at; at = Next(at, TVGN_NEXT))
            out.push_back(at);
        return out;
    }
    int RowHeight() const { return static_cast<int>(SendMessageW(tree, TVM_GETITEMHEIGHT, 0, 0)); }
    // On an item's label and on its expand button: the rows are one item
    // high, each level one indent in (the lines at the root take one more),
    // the label after the 16-pixel icon.
    POINT LabelPoint(LRESULT item) const
    {
        const int indent = static_cast<int>(SendMessageW(tree, TVM_GETINDENT, 0, 0));
        return POINT{(Depth(item) + 1) * indent + 16 + 3 + 8, Row(item) * RowHeight() + RowHeight() / 2};
    }
    POINT ButtonPoint(LRESULT item) const
    {
        const int indent = static_cast<int>(SendMessageW(tree, TVM_GETINDENT, 0, 0));
        return POINT{Depth(item) * indent + indent / 2, Row(item) * RowHeight() + RowHeight() / 2};
    }
    HWND tree = nullptr;
};
} // namespace shelltest
