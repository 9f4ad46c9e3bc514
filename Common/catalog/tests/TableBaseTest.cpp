#include "CatalogTestSupport.h"

#include "Common/catalog/TableBase.h"

using namespace cattest;

TEST(QuoteLiteral, writesEachDoubleQuoteAsAOneCharacterLiteral)
{
    std::string literal;
    QuoteLiteral(u"a\"b", literal);
    EXPECT_EQ(literal, "\"a\" + '\"' + \"b\"");
}
