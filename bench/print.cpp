// A contact sheet of 100 camera pictures (the forty 8-megapixel JPEGs of
// CameraJpegs.h, in turn) written as one 1000 x 1000 JPEG: the print
// dialog's contact sheet to a file (10 x 10 thumbnails, page built, drawn
// and encoded) beside ImageMagick's `montage -define jpeg:size=180x180
// -tile 10x10 -geometry 90x90+5+5` of the same files, in the same program. The ratio of the two
// real times is printed (the aim: at most 1.0).
#include "CameraJpegs.h"
#include "ListThumbnail.h"
#include "RatioReporter.h"

#include "Common/foundation/SettingsKey.h"
#include "Common/imaging/Image.h"
#include "Platform/win32/Utf.h"
#include "Products/Lumio/print/PrintDlg.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int kPictures = 100;
constexpr int kGrid = 10;
constexpr int kSheetSide = 1000;
constexpr int kPasses = 3;

std::vector<std::string> g_files;
std::string g_folder;

void OursContactSheet(benchmark::State& state)
{
    for (auto _ : state)
    {
        CPrintDlg dialog;
        HDC screen = GetDC(nullptr);
        PrintTarget target;
        target.measureDC = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        dialog.SetTarget(target);
        dialog.SetFormat(kFormatContactSheetFiles);
        dialog.SetLaunchKind(kLaunchContactSheetFiles);
        ContactSheetSettings& s = dialog.GetContactSheetSettings();
        ReadContactSheetSettings(CSettingsKey(), s, /*writtenToFiles=*/true);
        s.siOutputPage = SIZE{kSheetSide, kSheetSide};
        s.xThumbSpacing = s.yThumbSpacing = 10;
        s.iThumbColumns = s.iThumbRows = kGrid;
        s.strLastOutputFilePath = win32::Utf8ToUtf16(g_folder + "/ours.jpg").c_str();
        for (int i = 0; i < kPictures; ++i)
        {
            const std::u16string path = win32::Utf8ToUtf16(g_files[std::size_t(i) % g_files.size()]);
            auto* picture = new CPrintImage;
            picture->SetName(path);
            picture->SetPicture(new Image(path.c_str(), u"Print"));
            dialog.AddPicture(picture);
        }
        dialog.SetOverwriteQuestion([](const std::u16string&) { return int(COverwriteWarning::kYesToAll); });
        dialog.BuildPages();
        if (dialog.GetPageCount() != 1 || dialog.WriteContactSheetFiles() != IDOK)
            state.SkipWithError("the contact sheet was not written");
        DeleteDC(target.measureDC);
    }
}

void MontageContactSheet(benchmark::State& state)
{
    // Decoded at twice the thumbnail's size (libjpeg's scaling), as a
    // contact sheet of camera pictures is made with it: at full size the
    // hundred do not fit ImageMagick's pixel cache.
    std::string command = "montage -define jpeg:size=180x180";
    for (int i = 0; i < kPictures; ++i)
        command += " '" + g_files[std::size_t(i) % g_files.size()] + "'";
    command += " -tile 10x10 -geometry 90x90+5+5 '" + g_folder + "/montage.jpg'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("montage failed");
}
} // namespace

int main(int argc, char** argv)
{
    benchdata::StartInstalledPlugIns(LUMIO_INSTALLED_PLUGIN_DIR);
    g_files = benchdata::CameraJpegs();
    g_folder = benchdata::ExecutableFolder() + "/../bench-data/print";
    std::system(("mkdir -p '" + g_folder + "'").c_str());
    benchmark::RegisterBenchmark("OursContactSheet", OursContactSheet)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(kPasses);
    benchmark::RegisterBenchmark("MontageContactSheet", MontageContactSheet)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(kPasses);
    benchmark::Initialize(&argc, argv);
    benchratio::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Time("OursContactSheet"), theirs = reporter.Time("MontageContactSheet");
    if (ours > 0 && theirs > 0)
        std::printf("\n%d pictures on a contact sheet: ours %.0f ms, montage %.0f ms; ours / montage, real time, "
                    "median: %.2f\n",
                    kPictures, ours, theirs, ours / theirs);
    return 0;
}
