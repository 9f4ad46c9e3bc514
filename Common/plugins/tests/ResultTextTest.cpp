#include "ManagerTestSupport.h"

#include "Platform/windows/Resource.h"
#include "Platform/windows/ResourceSource.h"

namespace result_text_test {

using namespace plugintest;

namespace
{
HINSTANCE LoadTexts(const std::string& source, const std::string& into)
{
    std::string error;
    std::vector<BYTE> bytes = win::CompileResourceFile(source, error);
    EXPECT_TRUE(error.empty()) << error;
    std::string file = into + "/texts.lrs";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return win::LoadResourceModule(file);
}

std::u16string Text(HINSTANCE texts, UINT id)
{
    WCHAR buffer[256] = {};
    LoadStringW(texts, id, buffer, 256);
    return buffer;
}

enum Kind
{
    kDecoder,
    kEncoder,
    kArchive,
    kDevice,
    kCommand
};
} // namespace

class ResultTextTest : public ManagerTest
{
protected:
    int Ask(CPlugInManager& pm, Kind kind, PlugIn* p, int32_t code, WCHAR* buffer, int size)
    {
        switch (kind)
        {
        case kDecoder: return pm.GetDecoderResultText(texts, static_cast<ID_PlugIn*>(p), code, buffer, size);
        case kEncoder: return pm.GetEncoderResultText(texts, static_cast<IE_PlugIn*>(p), code, buffer, size);
        case kArchive: return pm.GetArchiveResultText(texts, static_cast<AM_PlugIn*>(p), code, buffer, size);
        case kDevice: return pm.GetDeviceResultText(texts, static_cast<DC_PlugIn*>(p), code, buffer, size);
        default: return pm.GetCommandResultText(texts, code, buffer, size);
        }
    }
    HINSTANCE texts = nullptr;
};

TEST_F(ResultTextTest, everyResultCodeOfEveryKindHasItsText)
{
    texts = LoadTexts(std::string(LUMIO_SOURCE_DIR) + "/Resources/1033/PlugIns.lrc", root);
    ASSERT_NE(texts, nullptr);
    CPlugInManager pm;
    // Codes 0 ... -13 by kind (decoders, encoders, archives, devices,
    // commands); every other code has text 6743.
    const UINT table[14][5] = {
        {6742, 6742, 6742, 6742, 6742}, {6743, 6743, 6748, 6744, 6743}, {6744, 6744, 6749, 6746, 6744},
        {6745, 6745, 6747, 6743, 6745}, {6746, 6746, 6754, 6745, 6746}, {6747, 6761, 6745, 6757, 6759},
        {6748, 6750, 6755, 6760, 6757}, {6749, 6757, 6746, 6743, 6743}, {6750, 6762, 6756, 6743, 6743},
        {6751, 6763, 6757, 6743, 6743}, {6752, 6748, 6743, 6743, 6743}, {6757, 6764, 6758, 6743, 6743},
        {6743, 6743, 6743, 6743, 6743}, {6743, 6765, 6743, 6743, 6743}};
    for (int kind = kDecoder; kind <= kCommand; ++kind)
        for (int32_t code = 3; code >= -40; --code)
        {
            UINT id = code <= 0 && code >= -13 ? table[-code][kind] : 6743;
            std::u16string expected = Text(texts, id);
            ASSERT_FALSE(expected.empty()) << id;
            WCHAR buffer[256] = {};
            EXPECT_EQ(Ask(pm, static_cast<Kind>(kind), nullptr, code, buffer, 256), 0) << kind << " " << code;
            EXPECT_EQ(std::u16string(buffer), expected) << kind << " " << code;
        }
    // A small buffer gets as much as fits.
    WCHAR small[8];
    EXPECT_EQ(pm.GetDecoderResultText(texts, nullptr, -7, small, 8), 0);
    EXPECT_EQ(std::u16string(small), Text(texts, 6749).substr(0, 7));
    win::FreeResourceModule(texts);
}

TEST_F(ResultTextTest, pluginCodesAreExplainedByThePlugInOrFallBack)
{
    texts = LoadTexts(std::string(LUMIO_SOURCE_DIR) + "/Resources/1033/PlugIns.lrc", root);
    Install(folder, Variant("pcx"), "IDE_Pcx.lpx");
    Install(folder, Variant("kinds"), "XX_Kinds.lpx");
    CPlugInManager pm;
    Start(pm);
    ID_PlugIn* decoder = pm.FindDecoderForExtension(u"pcx", nullptr);
    IE_PlugIn* encoder = pm.FindEncodersForExtension(u"pcx", nullptr);
    AM_PlugIn* archive = pm.FindArchivePlugIn(u"zip", nullptr);
    DC_PlugIn* device = pm.FindDevicePlugIn("Mini camera", nullptr);
    ASSERT_TRUE(decoder && encoder && archive && device);
    WCHAR buffer[64];
    EXPECT_EQ(pm.GetDecoderResultText(texts, decoder, -1001, buffer, 64), 0);
    EXPECT_EQ(std::u16string(buffer), u"Decoder says -1001");
    // Cut to the caller's buffer.
    EXPECT_EQ(pm.GetDecoderResultText(texts, decoder, -1001, buffer, 8), 0);
    EXPECT_EQ(std::u16string(buffer), u"Decoder");
    EXPECT_EQ(pm.GetEncoderResultText(texts, encoder, -1002, buffer, 64), 0);
    EXPECT_EQ(std::u16string(buffer), u"Encoder says -1002");
    // No text from the plug-in: the host's "unknown" text.
    EXPECT_EQ(pm.GetDecoderResultText(texts, decoder, -1005, buffer, 64), 0);
    EXPECT_EQ(std::u16string(buffer), Text(texts, 6743));
    EXPECT_EQ(pm.GetArchiveResultText(texts, archive, -1005, buffer, 64), 0);
    EXPECT_EQ(std::u16string(buffer), Text(texts, 6743));
    // Devices: the plug-in's own failure is the answer.
    EXPECT_EQ(pm.GetDeviceResultText(texts, device, -1003, buffer, 64), -42);
    EXPECT_EQ(pm.GetCommandResultText(texts, -1005, buffer, 64), 0);
    EXPECT_EQ(std::u16string(buffer), Text(texts, 6743));
    win::FreeResourceModule(texts);
}

TEST_F(ResultTextTest, aTextThatCannotBeLoadedGivesTheKindsFailureValue)
{
    const std::string source = root + "/empty.lrc";
    WriteFile(source, "string 1 \"unrelated\"\n");
    texts = LoadTexts(source, root);
    ASSERT_NE(texts, nullptr);
    CPlugInManager pm;
    WCHAR buffer[32];
    EXPECT_EQ(pm.GetDecoderResultText(texts, nullptr, -7, buffer, 32), -1);
    EXPECT_EQ(pm.GetEncoderResultText(texts, nullptr, -7, buffer, 32), -1);
    EXPECT_EQ(pm.GetArchiveResultText(texts, nullptr, -7, buffer, 32), -10);
    EXPECT_EQ(pm.GetDeviceResultText(texts, nullptr, -7, buffer, 32), -3);
    EXPECT_EQ(pm.GetCommandResultText(texts, -7, buffer, 32), -3);
    win::FreeResourceModule(texts);
}

} // namespace result_text_test
