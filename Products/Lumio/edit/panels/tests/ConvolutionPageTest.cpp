// The user-defined convolution page: a table of "Filter" texts read (good
// ones, and those of a wrong size, too few or too many numbers, a name of
// 130 characters or more, or no number where one belongs, which leave the
// kernel as it was), the grid's kernel as the smallest centred odd square,
// clear and reset, a built-in kernel chosen from the list, the XML round
// trip and the built-in preset, and the render equal to CConvolve on the
// same kernel at full size and a quarter; the "USER_DEFINED" group.
#include "ToneTestSupport.h"

#include "Products/Lumio/edit/panels/ConvolutionPage.h"
#include "Products/Lumio/edit/panels/GroupDialogs.h"

#include "Common/imaging/Convolve.h"
#include "Common/imaging/Scale.h"

#include <filesystem>

namespace convolution_page_test
{
namespace
{
using namespace panelstest;
using namespace tonetest;

// Collects what a page's GetDefaultPresets hands over, so a test can count the presets and load
// their texts back. An entry's name and text share the same index in the two vectors.
struct CPresetList : IDefaultConfigListSet
{
    void AddDefault(const WCHAR* name, unsigned byteLength, const void* data) override
    {
        names.push_back(name);
        // byteLength is in bytes and includes the terminating zero: a two-character text arrives
        // as 6 bytes, and 6 / 2 - 1 gives 2. At least one WCHAR must be counted, or the unsigned
        // subtraction wraps.
        texts.emplace_back(static_cast<const WCHAR*>(data), byteLength / sizeof(WCHAR) - 1);
    }
    std::vector<std::u16string> names, texts;
};

// Builds the parameter text as the page would receive it. Going through the parser rather than
// joining strings lets a case hold any kernel text.
std::u16string FilterXml(const std::u16string& filter)
{
    CEITCCXMLParser doc;
    doc.CreateCommandDocument(u"UserDefinedConvolution");
    doc.SetString(u"Filter", filter.c_str());
    CWideString text;
    doc.GetXML(text, nullptr);
    return text.GetText();
}

class TheConvolutionPage : public PanelsTest
{
protected:
    // The base comes first because it supplies the folder and host used here. The picture is set
    // on filterHost before the page is given that host, and the window exists before a test
    // touches its controls. A failed ASSERT skips the test body, but TearDown still runs.
    void SetUp() override
    {
        PanelsTest::SetUp();
        photo = edittest::LoadWithConvert(edittest::kLensInfo, folder);
        ASSERT_FALSE(photo.IsNull());
        quarter = IP_ScaleDIBCopy(photo, photo->GetWidth() / 4, photo->GetHeight() / 4, 5, nullptr, nullptr);
        filterHost.working = photo;
        FilterInfo info;
        page.GetFilterInfo(&info, &filterHost);
        ASSERT_TRUE(page.CreatePage(&host));
        page.ShowWindow(SW_SHOW);
        win::test::PumpUntilIdle();
    }
    void TearDown() override
    {
        // There is no window if SetUp stopped before CreatePage.
        if (page.m_hWnd)
            page.DestroyWindow();
        PanelsTest::TearDown();
    }
    void Load(const std::u16string& xml)
    {
        const CPreset entry(CWideString(u"x"), CWideString(xml.c_str()));
        // The entry lives only for this call; 0 is its index in the one-element array.
        page.SetParameters(&entry, 0);
    }
    CDIBPtr Render(const CDIBPtr& source)
    {
        CDIBPtr out;
        const RECT whole{0, 0, source->GetWidth(), source->GetHeight()};
        // A failed render is reported here but does not stop the test; the caller then gets
        // whatever is in out.
        EXPECT_TRUE(page.RenderFilteredImage(source, &out, whole, 1, 1, nullptr, nullptr, RenderOptions{}));
        return out;
    }
    std::u16string Name() const { return page.GetKernel().name; }

    // Declared before the page, so it is destroyed after the page that was given its address.
    CToneHost filterHost;
    CUserDefinedConvolutionDlg page;
    CDIBPtr photo, quarter;
};
} // namespace

TEST_F(TheConvolutionPage, readsGoodKernelTextsAndRefusesThoseItCannotHold)
{
    const std::u16string longName(130, u'x');
    // The longest name accepted; longName, one character more, is refused.
    const std::u16string longestName(129, u'y');
    struct Case
    {
        std::u16string text;
        bool read;
        // Checked only when read is true; the refused rows carry 0 as a filler.
        int size;
    };
    // The fields are name, size, size × size weights, divisor and offset. "One,1,5,2,10" is thus a
    // single weight 5 with divisor 2 and offset 10, and size 0 has no weights at all.
    const Case cases[] = {
        {u"Sobel North 3x3,3,-1,-2,-1,0,0,0,1,2,1,1,0", true, 3},
        {u"One,1,5,2,10", true, 1},
        {u"Nothing,0,1,0", true, 0},
        {u"Five,5,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,25,0", true, 5},
        {longestName + u",1,1,1,0", true, 1},
        {u"Two,2,1,1,1,1,4,0", false, 0},          // an even size
        {u"Nine,9,1,1,1", false, 0},                // above 7
        {u"Negative,-3,1,1,0", false, 0},
        {u"Short,3,1,2,3,4,5,1,0", false, 0},       // fewer weights than 3 × 3
        {u"Long,1,1,1,0,7", false, 0},              // more numbers than it announces
        {u"Bad,3,1,2,3,4,x,6,7,8,9,1,0", false, 0}, // not a number
        {u"Huge,1,99999999999,1,0", false, 0},
        {u"NoSize", false, 0},
        {u"", false, 0},
        {longName + u",1,1,1,0", false, 0},         // a name of 130 characters
        {u"Comma, in name,1,1,1,0", false, 0},       // the name's comma shifts the fields
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(win32::Utf16ToUtf8(c.text.substr(0, 40)));
        ConvolutionKernel kernel;
        kernel.size = 7; // a kernel there before
        // Index 48 is the last weight of a 7 x 7 kernel (7 × 7 - 1), so a refused text that had
        // cleared or partly filled the array would show in the memcmp.
        kernel.kernel[48] = 42;
        kernel.preset = 12;
        const ConvolutionKernel before = kernel;
        EXPECT_EQ(ParseKernelText(c.text, kernel), c.read);
        if (c.read)
        {
            EXPECT_EQ(kernel.size, c.size);
            EXPECT_EQ(kernel.preset, 12) << "the preset index is not part of the text";
            EXPECT_EQ(KernelText(kernel), c.text) << "written back as it was";
        }
        else
            EXPECT_EQ(std::memcmp(&kernel, &before, sizeof kernel), 0) << "the kernel stays";
    }

    // Through the page: a refused text leaves the page's kernel and grid.
    Load(FilterXml(u"Sobel North 3x3,3,-1,-2,-1,0,0,0,1,2,1,1,0"));
    // A copy, since GetKernel returns a reference and comparing through it would set the kernel
    // against itself.
    const ConvolutionKernel good = page.GetKernel();
    for (const std::u16string& bad : {std::u16string(u"Two,2,1,1,1,1,4,0"), longName + u",1,1,1,0",
                                      std::u16string(u"Short,3,1,2,3,4,5,1,0"), std::u16string(5000, u'1')})
    {
        Load(FilterXml(bad));
        EXPECT_EQ(std::memcmp(&page.GetKernel(), &good, sizeof good), 0);
        // The 3 x 3 kernel starts at (7 - 3) / 2 = 2 in the 7 x 7 grid, so this cell shows its
        // first weight.
        EXPECT_EQ(page.GetCell(2, 2), -1);
    }
}

// The size follows the used cell farthest from the centre (3, 3): with d the larger of its row and
// column distances, it is 2d + 1. Cell (2, 4) has d = 1 and gives 3; cell (0, 3) has d = 3 and
// gives 7. A grid of zeros gives 0.
TEST_F(TheConvolutionPage, takesTheSmallestCentredSquareOfTheGridAsItsKernel)
{
    EXPECT_EQ(page.GetKernel().size, 0);
    EXPECT_EQ(page.GetSizeText(), u"0x0");
    page.SetCell(3, 3, 9);
    EXPECT_EQ(page.GetKernel().size, 1);
    EXPECT_EQ(page.GetKernel().kernel[0], 9);
    EXPECT_EQ(page.GetSizeText(), u"1x1");
    // The name is still empty, so the text opens with its comma.
    EXPECT_EQ(KernelText(page.GetKernel()), u",1,9,1,0");
    page.SetCell(2, 4, -2);
    EXPECT_EQ(page.GetKernel().size, 3);
    EXPECT_EQ(page.GetKernel().kernel[2], -2) << "row 0, column 2 of the 3 x 3";
    // The centre weight moved from index 0 to 1 × 3 + 1 = 4 when the kernel grew.
    EXPECT_EQ(page.GetKernel().kernel[4], 9);
    page.SetCell(0, 3, 1);
    EXPECT_EQ(page.GetKernel().size, 7) << "a cell on the top row makes it 7 x 7";
    EXPECT_EQ(page.GetKernel().kernel[3], 1);
    ::SetDlgItemTextW(page.m_hWnd, int(kKernelDivisor), u"4");
    ::SetDlgItemTextW(page.m_hWnd, int(kKernelOffset), u"-3");
    // No messages are pumped in between, so an edit must already count when the text call returns.
    EXPECT_EQ(page.GetKernel().divisor, 4);
    EXPECT_EQ(page.GetKernel().offset, -3);
    page.Clear();
    EXPECT_EQ(page.GetKernel().size, 0);
    EXPECT_EQ(page.GetSizeText(), u"0x0");
    EXPECT_EQ(page.GetKernel().divisor, 1);
    // Gives Reset a kernel to remove, as Clear has just emptied the grid.
    page.SetCell(3, 3, 1);
    page.Reset();
    EXPECT_EQ(page.GetSizeText(), u" ") << "reset leaves a blank";
    EXPECT_EQ(page.GetKernel().size, 0);
    EXPECT_EQ(page.GetListSelection(), -1);
}

TEST_F(TheConvolutionPage, offersTheBuiltInKernelsAndRoundTripsItsText)
{
    ASSERT_EQ(::SendDlgItemMessageW(page.m_hWnd, int(kKernelList), CB_GETCOUNT, 0, 0), kKernelPresetCount);
    // Item 2 is text 8101's kernel: preset 0.
    page.ChooseBuiltIn(2);
    ConvolutionKernel expected;
    ASSERT_TRUE(IP_SetKernelPreset(&expected, 0));
    EXPECT_EQ(Name(), std::u16string(expected.name));
    EXPECT_EQ(page.GetKernel().size, expected.size);
    EXPECT_EQ(std::memcmp(page.GetKernel().kernel, expected.kernel, sizeof expected.kernel), 0);
    EXPECT_EQ(page.GetListSelection(), 2);

    // The XML written, a fresh page reads it back; the built-in preset fills the centre 3 × 3.
    std::u16string xml;
    // The 5 also sets this text apart from the built-in kernel of the same name, so finding it
    // after the reload proves that the weights came from the text and not from the list.
    page.SetCell(3, 3, 5); // an edited built-in kernel keeps its name
    page.GetXMLParameterString(xml);
    const std::string file = folder + "/params.xml";
    // The temporary stream closes at the end of the statement, so the file is complete before
    // xmllint opens it.
    std::ofstream(file) << win32::Utf16ToUtf8(xml);
    EXPECT_EQ(edittest::Run("xmllint --noout '" + file + "'"), 0);
    CPresetList presets;
    ASSERT_TRUE(page.GetDefaultPresets(&presets));
    ASSERT_EQ(presets.names.size(), 1u);
    // Also moves the page off the edited kernel, so loading xml afterwards has something to
    // restore.
    Load(presets.texts[0]);
    const int rows[3][3] = {{-1, -2, -1}, {0, 0, 0}, {1, 2, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(page.GetCell(2 + r, 2 + c), rows[r][c]);
    // A cell outside the 3 x 3 must be zero after a load, or the kernel would count as larger.
    EXPECT_EQ(page.GetCell(1, 1), 0);
    EXPECT_EQ(Name(), u"Sobel North 3x3");
    WCHAR shown[64] = {};
    ::GetDlgItemTextW(page.m_hWnd, int(kKernelDivisor), shown, 64);
    EXPECT_EQ(std::u16string(shown), u"1");
    Load(xml);
    std::u16string again;
    page.GetXMLParameterString(again);
    EXPECT_EQ(again, xml);
    EXPECT_EQ(page.GetCell(3, 3), 5);
    EXPECT_EQ(page.GetListSelection(), 2) << "the list shows the kernel of that name";
}

TEST_F(TheConvolutionPage, rendersAsTheConvolutionFilterOnItsKernel)
{
    std::string why;
    // An empty kernel copies the picture.
    EXPECT_TRUE(SameBytes(Render(photo), photo, &why)) << why;
    // Divisor 1 and offset 10 differ, so reading the two in the wrong order would change the
    // picture.
    Load(FilterXml(u"Edges,3,0,-1,0,-1,5,-1,0,-1,0,1,10"));
    ASSERT_EQ(page.GetKernel().size, 3);
    for (const CDIBPtr& source : {photo, quarter})
    {
        CConvolve filter;
        CConvolveParams params;
        const int weights[9] = {0, -1, 0, -1, 5, -1, 0, -1, 0};
        // Points at the local array, which must outlive the Run call below.
        params.kernel = weights;
        params.kernelSize = 3;
        params.divisor = 1;
        params.offset = 10;
        EXPECT_TRUE(SameBytes(Render(source), filter.Run(source, params), &why)) << why;
    }
    const std::string dir = std::string(LUMIO_BINARY_DIR) + "/test-artifacts";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(win::test::SavePng(win::test::RenderWindow(page.m_hWnd), dir + "/panels-convolution.png"));
}

TEST(TheUserDefinedGroup, holdsTheConvolutionPage)
{
    std::unique_ptr<IFilterBase> group = MakeFilterGroup(u"USER_DEFINED", FilterGroupArguments{});
    // Borrowed from group, which keeps ownership; the cast gives null if the name made another
    // kind of group.
    auto* sheet = dynamic_cast<CUserDefinedGroup*>(group.get());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetPageCount(), 1);
    EXPECT_EQ(sheet->GetPage(0), &sheet->GetConvolutionPage());
}
} // namespace convolution_page_test
