// The frame develop settings give a picture: their geometry items read from
// a settings text, the developed size, and the text's size items.
#include "Common/imaging/develop/DevelopGeometry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace develop_geometry_test {

namespace
{
// A develop-settings document of the given items.
std::u16string Settings(const std::u16string& items)
{
    return u"<?xml version=\"1.0\"?><command><name>Develop</name><parameters>" + items + u"</parameters></command>";
}
} // namespace

TEST(ADevelopedSize, followsQuarterTurnsStraighteningAndCrop)
{
    struct Case
    {
        const char* name;
        std::u16string items;
        LONG width, height;
    };
    const Case cases[] = {
        {"nothing", u"", 600, 400},
        {"rotation off", u"<int id=\"Rotation.Active\">0</int><int id=\"Rotation.Rotate90\">1</int>", 600, 400},
        {"a quarter turn", u"<int id=\"Rotation.Active\">1</int><int id=\"Rotation.Rotate90\">1</int>", 400, 600},
        {"a half turn", u"<int id=\"Rotation.Active\">1</int><int id=\"Rotation.Rotate90\">2</int>", 600, 400},
        {"back a quarter", u"<int id=\"Rotation.Active\">1</int><int id=\"Rotation.Rotate90\">-1</int>", 400, 600},
        // cos 90 = 0: the bounding box of a picture turned by 90 degrees.
        {"straightened", u"<int id=\"Rotation.Active\">1</int><float id=\"Rotation.StraightenAngle\">90.000000</float>",
         400, 600},
        {"cropped",
         u"<int id=\"Crop.Active\">1</int><float id=\"Crop.Left\">0.100000</float><float id=\"Crop.Top\">0.250000</float>"
         u"<float id=\"Crop.Right\">0.600000</float><float id=\"Crop.Bottom\">0.750000</float>",
         300, 200},
        {"turned and cropped",
         u"<int id=\"Rotation.Active\">1</int><int id=\"Rotation.Rotate90\">1</int><int id=\"Crop.Active\">1</int>"
         u"<float id=\"Crop.Left\">0.000000</float><float id=\"Crop.Top\">0.000000</float>"
         u"<float id=\"Crop.Right\">0.500000</float><float id=\"Crop.Bottom\">0.333333</float>",
         200, 200},
        // An int item is not found under float: the crop keeps its defaults.
        {"wrong type", u"<int id=\"Crop.Active\">1</int><int id=\"Crop.Right\">0</int>", 600, 400},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto params = std::make_unique<CDevelopParams>();
        ASSERT_TRUE(ReadDevelopGeometry(Settings(c.items).c_str(), *params));
        const SIZE size = CalcDevelopOutputSize(600, 400, DevelopSizeGeometry, *params);
        EXPECT_EQ(size.cx, c.width);
        EXPECT_EQ(size.cy, c.height);
    }
    // Another mode leaves the size alone.
    auto turned = std::make_unique<CDevelopParams>();
    ASSERT_TRUE(ReadDevelopGeometry(Settings(cases[2].items).c_str(), *turned));
    EXPECT_EQ(CalcDevelopOutputSize(600, 400, 1, *turned).cx, 600);
    // Text that is no parameter document is refused and changes nothing.
    turned->rotationRotate90 = 2;
    EXPECT_FALSE(ReadDevelopGeometry(u"<picture/>", *turned));
    EXPECT_FALSE(ReadDevelopGeometry(u"not xml <", *turned));
    EXPECT_EQ(turned->rotationRotate90, 2);
}

TEST(ADevelopSettingsText, replacesOrAddsItsSizeItems)
{
    int width = 0, height = 0;
    CWideString text(Settings(u"<int id=\"Crop.Active\">1</int>").c_str());
    EXPECT_FALSE(GetCroppedRotatedSize(text.GetText(), &width, &height));
    ASSERT_TRUE(SetCroppedRotatedSize(text, 320, 240));
    ASSERT_TRUE(GetCroppedRotatedSize(text.GetText(), &width, &height));
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    // Set again: the items are replaced, not repeated, and the rest stays.
    ASSERT_TRUE(SetCroppedRotatedSize(text, 64, 48));
    ASSERT_TRUE(GetCroppedRotatedSize(text.GetText(), &width, &height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    const std::u16string written = text.GetText();
    EXPECT_EQ(written.find(u"CroppedRotatedWidth"), written.rfind(u"CroppedRotatedWidth"));
    EXPECT_NE(written.find(u"<int id=\"Crop.Active\">1</int>"), std::u16string::npos);
    // A zero size counts as none; text that is no document is left alone.
    ASSERT_TRUE(SetCroppedRotatedSize(text, 0, 48));
    EXPECT_FALSE(GetCroppedRotatedSize(text.GetText(), &width, &height));
    CWideString other(u"plain words");
    EXPECT_FALSE(SetCroppedRotatedSize(other, 1, 1));
    EXPECT_EQ(std::u16string(other.GetText()), u"plain words");
}

TEST(ADevelopSettingsText, takesTheItemsOfAnotherOverItsOwnAddingThoseItLacks)
{
    struct Case
    {
        const char* what;
        std::u16string stored;
        std::u16string incoming;
        bool merged;
        std::vector<std::u16string> present; // in the result
        std::vector<std::u16string> absent;
    };
    const std::u16string exposure = u"<float id=\"Exposure.Exposure\">0.5</float>";
    const std::u16string crop = u"<int id=\"Crop.Active\">1</int>";
    const Case cases[] = {
        {"replaced and added", Settings(exposure + crop), Settings(u"<float id=\"Exposure.Exposure\">1.25</float>"
                                                                   u"<int id=\"Rotation.Rotate90\">1</int>"),
         true,
         {u"<float id=\"Exposure.Exposure\">1.25</float>", crop, u"<int id=\"Rotation.Rotate90\">1</int>"},
         {u">0.5<"}},
        // The same id under another type is another item.
        {"types apart", Settings(crop), Settings(u"<float id=\"Crop.Active\">0</float>"), true,
         {crop, u"<float id=\"Crop.Active\">0</float>"}, {}},
        {"nothing stored", u"", Settings(crop), true, {crop}, {}},
        {"stored no document", u"plain words", Settings(crop), true, {crop}, {u"plain"}},
        {"incoming no document", Settings(crop), u"<picture/>", false, {crop}, {u"picture"}},
    };
    for (const Case& c : cases)
    {
        CWideString text(c.stored.c_str());
        EXPECT_EQ(MergeDevelopItems(text, c.incoming.c_str()), c.merged) << c.what;
        const std::u16string result = text.GetText() ? text.GetText() : u"";
        for (const std::u16string& part : c.present)
            EXPECT_NE(result.find(part), std::u16string::npos) << c.what;
        for (const std::u16string& part : c.absent)
            EXPECT_EQ(result.find(part), std::u16string::npos) << c.what;
    }
    // Merged twice, an item is still there once.
    CWideString twice(Settings(exposure).c_str());
    ASSERT_TRUE(MergeDevelopItems(twice, Settings(crop).c_str()));
    ASSERT_TRUE(MergeDevelopItems(twice, Settings(crop).c_str()));
    const std::u16string result = twice.GetText();
    EXPECT_EQ(result.find(u"Crop.Active"), result.rfind(u"Crop.Active"));
    EXPECT_NE(result.find(exposure), std::u16string::npos);
}

} // namespace develop_geometry_test
