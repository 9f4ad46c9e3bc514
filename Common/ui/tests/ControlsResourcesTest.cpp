// The controls' own resources come from their own file beside the program,
// whatever the program's library holds under the same numbers.
#include "Common/ui/ControlsResources.h"
#include "Common/foundation/tests/LanguageModule.h"
#include "Platform/mfc/WinApp.h"
#include "Platform/win32/Utf.h"

#include <gtest/gtest.h>

namespace controls_resources_test {

namespace
{
constexpr UINT kBetweenNumbersText = 7019; // the numeric edit's range message
constexpr UINT kEmptyHistogramText = 18000;
constexpr UINT kPaneGripBitmap = 508;

std::string Text(HINSTANCE module, UINT id)
{
    WCHAR text[256] = {};
    return LoadStringW(module, id, text, 256) > 0 ? win32::Utf16ToUtf8(text) : std::string();
}
} // namespace

TEST(ControlsResources, answerFromTheControlsFileNotFromTheProgramsLibrary)
{
    // A program's library holding other texts under the controls' numbers
    // and none of their pictures.
    LanguageModule program{"string 7019 \"Program text\"\nstring 18000 \"Another\"\n"};
    ASSERT_NE(program.module, nullptr);
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(program.module);

    HINSTANCE controls = ControlsResources();
    ASSERT_NE(controls, nullptr);
    EXPECT_NE(controls, program.module);
    EXPECT_EQ(Text(controls, kBetweenNumbersText), "Please enter a number between %s and %s.");
    EXPECT_EQ(Text(controls, kEmptyHistogramText), "No histogram");
    HBITMAP grips = LoadBitmapW(controls, MAKEINTRESOURCEW(kPaneGripBitmap));
    EXPECT_NE(grips, nullptr);
    if (grips)
        DeleteObject(grips);
    EXPECT_EQ(LoadBitmapW(program.module, MAKEINTRESOURCEW(kPaneGripBitmap)), nullptr);

    AfxSetResourceHandle(previous);
}

} // namespace controls_resources_test
