// The operation settings base: word and code lists taking the first pair
// that matches, copies of uneven lists, an operation's copy keeping the
// target's dialog flag and a copy-constructed one starting without it, the
// debug info's lines, Clear and SetDefaults apart.
#include "Products/Lumio/batch/settings/BatchChannelMixer.h"
#include "Products/Lumio/batch/settings/BatchLCE.h"
#include "Products/Lumio/batch/settings/BatchPlusOperation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace batch_plus_operation_test
{
std::string Utf8(const CString& text) { return text.ToUtf8(); }

// Joins each word with the number at the same index, so a whole list compares in one check. It
// counts by the words alone, so both lists must be equally long; a target filled by Copy is, since
// an uneven source leaves it empty.
std::vector<std::string> Words(const CBatchWordList& list)
{
    std::vector<std::string> words;
    for (size_t i = 0; i < list.m_words.size(); ++i)
        words.push_back(Utf8(list.m_words[i]) + "=" + std::to_string(list.m_numbers[i]));
    return words;
}

TEST(AWordList, takesTheFirstPairThatMatchesIgnoringTheCaseOfWords)
{
    CBatchWordList empty;
    EXPECT_EQ(empty.GetNumber(u"Red"), -1);
    EXPECT_EQ(Utf8(empty.GetWord(4)), "");

    CBatchWordList colours;
    // The two words differ only in case, so a search for "RED" matches both; the pair added first
    // wins and gives 4, not 5.
    colours.Add(u"Red", 4);
    colours.Add(u"red", 5);
    EXPECT_EQ(colours.GetNumber(u"RED"), 4);
    EXPECT_EQ(colours.GetNumber(u"Blue"), -1);
    CBatchWordList kinds;
    // The same rule the other way round: two words share the number 4, and the first one added is
    // returned.
    kinds.Add(u"Exposure", 4);
    kinds.Add(u"Level", 4);
    EXPECT_EQ(Utf8(kinds.GetWord(4)), "Exposure");
    EXPECT_EQ(Utf8(kinds.GetWord(5)), "");

    CBatchCodeList codes;
    codes.Add(u"Jpeg", 0x10u);
    EXPECT_EQ(codes.GetNumber(u"jpeg"), 0x10u);
    EXPECT_EQ(codes.GetNumber(u"Tiff"), 0xFFFFFFFFu) << "all bits set for a word not there";
}

TEST(AWordList, copiesOnlyWholeListsOfPairs)
{
    CBatchWordList target;
    target.Add(u"Old", 1);
    // The cases fill the two lists directly, because Add takes a word and a number together and
    // could not give two words with one number.
    const struct
    {
        const char* what;
        std::vector<CString> words;
        std::vector<int> numbers;
        std::vector<std::string> copied;
    } cases[] = {
        {"even lists", {u"A", u"B"}, {1, 2}, {"A=1", "B=2"}},
        {"two words, one number", {u"A", u"B"}, {1}, {}},
        {"no words", {}, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CBatchWordList source;
        source.m_words = c.words;
        source.m_numbers = c.numbers;
        target.Copy(&source);
        EXPECT_EQ(Words(target), c.copied);
        // Gives the next copy something to replace. Without it the target would already be empty
        // before the later cases, and their empty results would prove nothing.
        target.Add(u"Old", 1);
    }
    // A null source empties a word list, whereas the Copy of an operation, tested below, leaves
    // its target as it was.
    target.Copy(nullptr);
    EXPECT_TRUE(Words(target).empty());
    CBatchWordList source;
    source.Add(u"X", 9);
    const CBatchWordList built(source);
    EXPECT_EQ(Words(built), std::vector<std::string>{"X=9"});
    EXPECT_EQ(Words(*source.Clone()), std::vector<std::string>{"X=9"});
    CBatchWordList assigned;
    assigned = source;
    assigned = assigned; // itself: unchanged
    EXPECT_EQ(Words(assigned), std::vector<std::string>{"X=9"});
}

// The base's own parts of an operation, readable in a test.
class Operation : public CBatchChannelMixer
{
public:
    using CBatchChannelMixer::CBatchChannelMixer;
    std::vector<std::string> WordList() const { return Words(m_words); }
};

TEST(AnOperation, copiesTheSourcesBasePartAndKeepsItsOwnDialogFlag)
{
    // The source differs from a fresh operation in its words, codes, activated flag, debug info
    // and dialog flag, and also in Red, which belongs to the mixer. Each kind of copy below then
    // shows which of these it takes.
    Operation source;
    source.AddWord(u"Exposure", 4);
    source.AddWord(u"Level", 5);
    source.AddWord(u"Curves", 6);
    source.AddCode(u"Jpeg", 0x10u);
    source.SetActivated(1);
    source.AddDebugInfo(u"first");
    source.SetSetByDialog(1);
    source.SetRed(77);

    Operation target;
    // This word has to be gone afterwards: Copy replaces the target's words and does not append to
    // them.
    target.AddWord(u"Old", 1);
    target.SetSetByDialog(1);
    target.Copy(&source);
    EXPECT_EQ(target.WordList(), (std::vector<std::string>{"Exposure=4", "Level=5", "Curves=6"}));
    EXPECT_EQ(target.GetCodeOfWord(u"JPEG"), 0x10u);
    EXPECT_EQ(target.IsActivated(), 1);
    EXPECT_EQ(Utf8(target.GetDebugInfo()), "first\n");
    EXPECT_EQ(target.IsSetByDialog(), 1) << "the target's flag stays";
    EXPECT_EQ(target.GetRed(), CBatchChannelMixer::kDefaultRed) << "Copy takes the base's part only";
    // The flag seen from the other side: the source has 1, the target 0, and 0 remains.
    Operation unflagged;
    unflagged.Copy(&source);
    EXPECT_EQ(unflagged.IsSetByDialog(), 0);
    unflagged.Copy(nullptr);
    EXPECT_EQ(unflagged.IsActivated(), 1) << "nothing copied from no source";

    // Copy construction carries the mixer's own Red as well, which Copy does not.
    const Operation copied(source);
    EXPECT_EQ(copied.IsSetByDialog(), 0) << "a copy starts without the dialog flag";
    EXPECT_EQ(copied.GetRed(), 77);
    EXPECT_EQ(copied.WordList().size(), 3u);
    Operation assigned;
    // Assignment takes Red like copy construction, but does not put the flag back to 0.
    assigned.SetSetByDialog(1);
    assigned = source;
    EXPECT_EQ(assigned.IsSetByDialog(), 1);
    EXPECT_EQ(assigned.GetRed(), 77);
}

TEST(AnOperation, collectsDebugLinesAndClearsApartFromItsDefaults)
{
    CBatchLCE lce;
    // Each call ends its text with a line feed, so two calls give two lines in call order.
    lce.AddDebugInfo(u"invalid value : a = b");
    lce.AddDebugInfo(u"unknown name : c = d");
    EXPECT_EQ(Utf8(lce.GetDebugInfo()), "invalid value : a = b\nunknown name : c = d\n");
    lce.SetActivated(1);
    lce.SetDarkeningLevel(150);
    lce.SetSetByDialog(1);
    lce.SetDefaults();
    EXPECT_EQ(*lce.GetDarkeningLevel(), CBatchLCE::kDefaultDarkeningLevel);
    EXPECT_EQ(lce.IsActivated(), 1) << "the defaults are the operation's own settings";
    EXPECT_FALSE(lce.GetDebugInfo().IsEmpty());
    // Moves the level off its default again; after SetDefaults it would match the default whether
    // Clear touched it or not.
    lce.SetDarkeningLevel(150);
    lce.Clear();
    EXPECT_EQ(lce.IsActivated(), 0);
    EXPECT_TRUE(lce.GetDebugInfo().IsEmpty());
    EXPECT_EQ(lce.IsSetByDialog(), 1);
    EXPECT_EQ(*lce.GetDarkeningLevel(), 150) << "Clear leaves the operation's own settings";
    // This operation was given no words or codes, so the four searches show the answers for
    // nothing found.
    EXPECT_EQ(lce.GetNumberOfWord(u"anything"), -1);
    EXPECT_EQ(Utf8(lce.GetWordOfNumber(3)), "");
    EXPECT_EQ(lce.GetCodeOfWord(u"anything"), 0xFFFFFFFFu);
    EXPECT_EQ(Utf8(lce.GetWordOfCode(3)), "");
}
} // namespace batch_plus_operation_test
