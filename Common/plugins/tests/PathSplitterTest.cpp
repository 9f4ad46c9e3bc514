// The narrow path splitter: which paths lie in a folder, and the parts a
// walk gives.
#include "Common/plugins/PathSplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace path_splitter_test {

TEST(PathSplitter, aFolderHoldsItselfAndWhatLiesBelowButNoSiblingOfTheSameStart)
{
    struct Case
    {
        const char* path;
        const char* prefix;
        bool under;
    };
    const Case cases[] = {
        {"/pics/trip/harbour.jpg", "/pics/trip", true},
        {"/pics/trip/harbour.jpg", "/pics/trip/", true},
        {"/pics/trip/harbour.jpg", "/PICS/Trip", true},
        {"/pics/trip", "/pics/trip", true},
        {"/pics/trip/", "/pics/trip", true},
        {"/pics/trip", "/pics/trip/", true},
        {"/pics/trip2/boat.jpg", "/pics/trip", false},
        {"/pics/tri", "/pics/trip", false},
        {"/pics/trip/harbour.jpg", "", false},
        {"/pics/trip/harbour.jpg", nullptr, false},
        {"/pics/trip/harbour.jpg", "/", true},
        {"", "/pics", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathSplitter(c.path).IsUnder(c.prefix), c.under) << c.path << " in " << (c.prefix ? c.prefix : "(null)");
}

std::vector<std::string> Walk(const char* text, uint8_t flags)
{
    PathSplitter path(text);
    path.flags = flags;
    path.cursor = path.path;
    std::vector<std::string> parts;
    char part[PathSplitter::kMaxPath + 1];
    while (path.NextPart(part) && parts.size() < 10)
        parts.push_back(part);
    return parts;
}

TEST(PathSplitter, aWalkGivesWhatLiesBeforeTheLastSeparatorThenTheLastName)
{
    using Parts = std::vector<std::string>;
    EXPECT_EQ(Walk("C:/pics/trip/harbour.jpg", 0), (Parts{"C:/pics/trip", "harbour.jpg"}));
    EXPECT_EQ(Walk("harbour.jpg", 0), (Parts{"harbour.jpg"}));
    EXPECT_EQ(Walk("/pics/trip/harbour.jpg", 0), (Parts{"harbour.jpg"})) << "a leading separator: the last name alone";
    EXPECT_EQ(Walk("/pics/trip/harbour.jpg", PathSplitter::kKeepLeadingSeparator), (Parts{"pics/trip", "harbour.jpg"}));
    EXPECT_EQ(Walk("/harbour.jpg", 0), (Parts{})) << "no separator after the leading one: nothing";
    EXPECT_EQ(Walk("/", 0), (Parts{""})) << "one trailing separator dropped: an empty name";
    EXPECT_EQ(Walk("C:/pics/trip/", 0), (Parts{"C:/pics", "trip"})) << "the trailing separator dropped";
    EXPECT_EQ(Walk("", 0), (Parts{""}));
    EXPECT_EQ(Walk(nullptr, 0), (Parts{""}));
    PathSplitter never("a/b");
    char part[PathSplitter::kMaxPath + 1];
    EXPECT_FALSE(never.NextPart(part)) << "a walk not begun";
}

TEST(PathSplitter, aLongPathIsCutToItsRoom)
{
    const std::string longer(400, 'x');
    PathSplitter path(longer.c_str());
    EXPECT_EQ(std::string(path.path).size(), size_t(PathSplitter::kMaxPath));
}
} // namespace path_splitter_test
