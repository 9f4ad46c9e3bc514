// A name conflict answered with another name: the callback writes the name
// into the record's item-name buffer and answers 2; a copy or a move then
// puts the item (and its sidecar, under the matching name) there and leaves
// the existing file as it was, while the same name answered 2 replaces it.
#include "EngineFixture.h"

namespace conflict_name_test
{
using namespace fileopstest;

TEST_F(TheEngine, putsAnItemUnderTheNameTheConflictAnswerWroteWithItsSidecar)
{
    struct Case
    {
        int kind;
        const char* answerName; // null: the offered name is kept (a replace)
        std::vector<std::string> after;
    };
    for (const Case& c : {Case{CFileOperation::kCopy, "a_2.jpg", {"a.jpg", "a_2.jpg", "a_2.jpg.xmp"}},
                          Case{CFileOperation::kMove, "a_2.jpg", {"a.jpg", "a_2.jpg", "a_2.jpg.xmp"}},
                          Case{CFileOperation::kCopy, nullptr, {"a.jpg", "a.jpg.xmp"}}})
    {
        Scratch run(scratch.path);
        const std::string from = run.Folder("from"), to = run.Folder("to");
        run.File("from/a.jpg", "the new picture");
        run.File("from/a.jpg.xmp", "<x:xmpmeta new/>");
        run.File("to/a.jpg", "the picture that was there");
        auto op = Request(c.kind, {from + "/a.jpg"});
        std::vector<std::string> asked;
        op->callback = [&](FileOperationProgress& record) {
            if (record.reason != FileOperationProgress::kTargetExists)
                return 2;
            asked.push_back(N(record.itemName));
            if (c.answerName)
            {
                const std::u16string chosen = W(c.answerName);
                std::copy(chosen.begin(), chosen.end(), record.itemName);
                record.itemName[chosen.size()] = 0;
            }
            return CFileOperation::kAnswerReplace;
        };
        EXPECT_EQ(Run(*op, to), CFileOperation::kDone) << c.kind;
        EXPECT_EQ(asked, std::vector<std::string>{"a.jpg"}) << c.kind;
        EXPECT_EQ(run.Tree("to"), c.after) << c.kind;
        if (c.answerName)
        {
            EXPECT_EQ(Bytes(to + "/a.jpg"), "the picture that was there") << c.kind;
            EXPECT_EQ(Bytes(to + "/a_2.jpg"), "the new picture") << c.kind;
            EXPECT_EQ(Bytes(to + "/a_2.jpg.xmp"), "<x:xmpmeta new/>") << c.kind;
        }
        else
            EXPECT_EQ(Bytes(to + "/a.jpg"), "the new picture");
        EXPECT_EQ(fs::exists(from + "/a.jpg"), c.kind == CFileOperation::kCopy) << c.kind;
        CDirRefTable created;
        fileops::CollectFileOperationResults(*op, false, &created, nullptr, nullptr, nullptr);
        bool listsNewName = false;
        for (int i = 0; i < created.GetCount(); ++i)
            listsNewName = listsNewName || N(created.GetAt(i)->GetPath(FALSE).GetText()) == to + "/a_2.jpg";
        EXPECT_EQ(listsNewName, c.answerName != nullptr) << c.kind;
    }
}
// A copy of many pictures reads the target folder's names once: a name
// there before the run is asked about, and so is one another program made
// while the run went (after the folder was read), never written over unasked.
TEST_F(TheEngine, asksAboutANameTakenBeforeOrDuringALongCopy)
{
    Scratch run(scratch.path);
    const std::string from = run.Folder("from"), to = run.Folder("to");
    std::vector<std::string> sources;
    for (int i = 0; i < 20; ++i)
    {
        const std::string name = "p" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".jpg";
        sources.push_back(run.File("from/" + name, "new " + name));
    }
    run.File("to/p03.jpg", "there before");
    auto op = Request(CFileOperation::kCopy, sources);
    std::vector<std::string> asked;
    bool madeMeanwhile = false;
    op->callback = [&](FileOperationProgress& record) {
        if (record.reason == FileOperationProgress::kProgress && !madeMeanwhile)
        {
            madeMeanwhile = true;
            run.File("to/p15.jpg", "made meanwhile");
        }
        if (record.reason != FileOperationProgress::kTargetExists)
            return 2;
        asked.push_back(N(record.itemName));
        // p03 is replaced, p15 left as the other program made it (any
        // answer but -1, 0 and 2 leaves the file there).
        constexpr int kLeaveIt = 3;
        return N(record.itemName) == "p03.jpg" ? CFileOperation::kAnswerReplace : kLeaveIt;
    };
    EXPECT_EQ(Run(*op, to), CFileOperation::kDone);
    EXPECT_TRUE(madeMeanwhile);
    EXPECT_EQ(asked, (std::vector<std::string>{"p03.jpg", "p15.jpg"}));
    EXPECT_EQ(Bytes(to + "/p03.jpg"), "new p03.jpg");
    EXPECT_EQ(Bytes(to + "/p15.jpg"), "made meanwhile");
    EXPECT_EQ(Bytes(to + "/p19.jpg"), "new p19.jpg");
    EXPECT_EQ(run.Tree("to").size(), 20u);
}

// A copy keeps the source's permissions, whether the new file takes them as
// it is made or needs them set after (set-id bits, bits the mask takes).
TEST_F(TheEngine, keepsTheSourcesPermissionsOnACopy)
{
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0644), fs::perms(0755), fs::perms(0666), fs::perms(02755),
                                 fs::perms(0400)})
    {
        Scratch run(scratch.path);
        const std::string from = run.Folder("from"), to = run.Folder("to");
        const std::string source = run.File("from/a.jpg", "picture");
        fs::permissions(source, mode);
        auto op = Request(CFileOperation::kCopy, {source});
        EXPECT_EQ(Run(*op, to), CFileOperation::kDone) << int(mode);
        EXPECT_EQ(fs::status(to + "/a.jpg").permissions(), mode) << std::oct << int(mode);
        EXPECT_EQ(Bytes(to + "/a.jpg"), "picture");
    }
}
} // namespace conflict_name_test
