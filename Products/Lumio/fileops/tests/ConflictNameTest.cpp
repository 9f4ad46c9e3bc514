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
} // namespace conflict_name_test
