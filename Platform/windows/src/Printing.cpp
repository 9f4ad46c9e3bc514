// Printer DCs: a page surface at the printer's resolution, and a document
// over Qt Print Support that receives each ended page as one picture.

#include "Platform/windows/Printing.h"
#include "Platform/windows/Printers.h"
#include "Platform/windows/TestHarness.h"

#include "GdiObjects.h"
#include "Platform/win32/Utf.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>
#include <memory>
#include <mutex>

namespace win
{
struct PrintJob
{
    std::u16string printer;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int copies = 1;
    std::shared_ptr<Surface> page;
    // The open document: its device (a PDF writer or a printer) and the
    // painter on it; pages already handed over.
    std::unique_ptr<QPagedPaintDevice> device;
    std::unique_ptr<QPainter> painter;
    QString outputFile;
    int pagesDone = 0;
    int pagesStarted = 0;
    bool pageOpen = false;
    ABORTPROC abortProc = nullptr;
    bool FilePrinter() const { return printer == win::kFilePrinterName; }
    int id = 0;

    ~PrintJob() { Abort(); }

    // The sheet in millimetres as it lies (a landscape sheet wider than high).
    QSizeF Millimetres() const
    {
        const QSizeF mm = pageSize.size(QPageSize::Millimeter);
        return orientation == QPageLayout::Landscape ? mm.transposed() : mm;
    }
    // The sheet in printer pixels, rounded from its size in millimetres.
    QSize PagePixels() const
    {
        constexpr double kMillimetresPerInch = 25.4;
        const QSizeF mm = Millimetres();
        return QSize(qRound(mm.width() / kMillimetresPerInch * win::kPrinterDpi),
                     qRound(mm.height() / kMillimetresPerInch * win::kPrinterDpi));
    }

    void FreshPage()
    {
        const QSize size = PagePixels();
        page = std::make_shared<Surface>(size.width(), size.height());
        QImage& image = page->Begin(page->Bounds());
        image.fill(Qt::white);
        page->End(page->Bounds());
    }

    void Abort()
    {
        if (!painter)
            return;
        painter->end();
        painter.reset();
        device.reset();
        if (!outputFile.isEmpty())
            QFile::remove(outputFile);
        outputFile.clear();
    }
};

namespace
{
int nextJobId = 1;
std::mutex failuresLock;
win::test::PrinterPageFailures pageFailures;

bool PageFails(int call, int page)
{
    win::test::PrinterPageFailures fail;
    {
        std::lock_guard<std::mutex> hold(failuresLock);
        fail = pageFailures;
    }
    return fail && fail(call, page);
}

std::shared_ptr<PrintJob> JobOf(HDC hdc)
{
    auto dc = FindDc(hdc);
    return dc && dc->type == Dc::Type::Printer ? dc->job : nullptr;
}

QString ToQt(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

} // namespace win

using namespace win;

std::shared_ptr<PrintJob> win::MakePrintJob(const std::u16string& printer, const void* settings)
{
    if (!IsKnownPrinter(printer) && printer != kFilePrinterName)
        return nullptr;
    auto job = std::make_shared<PrintJob>();
    job->printer = printer;
    // The printer's defaults, then the settings' members over them.
    DEVMODEW mode{};
    HANDLE handle = nullptr;
    if (::OpenPrinterW(printer.c_str(), &handle, nullptr))
    {
        ::DocumentPropertiesW(nullptr, handle, printer.c_str(), &mode, static_cast<const DEVMODEW*>(settings),
                              DM_OUT_BUFFER | (settings ? DM_IN_BUFFER : 0));
        ::ClosePrinter(handle);
    }
    const auto* given = static_cast<const DEVMODEW*>(settings);
    if (given && given->dmSize >= offsetof(DEVMODEW, dmFormName) && (given->dmFields & DM_PAPERSIZE) &&
        given->dmPaperSize == DMPAPER_USER && (given->dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH)) &&
        given->dmPaperWidth > 0 && given->dmPaperLength > 0)
        // A sheet of its own size, in tenths of a millimetre.
        job->pageSize = QPageSize(QSizeF(given->dmPaperWidth / 10.0, given->dmPaperLength / 10.0),
                                  QPageSize::Millimeter);
    else if (mode.dmSize && QPageSize::id(mode.dmPaperSize) != QPageSize::Custom)
        job->pageSize = QPageSize(QPageSize::id(mode.dmPaperSize));
    else
    {
        const QPrinterInfo info = QPrinterInfo::printerInfo(ToQt(printer));
        if (!info.isNull() && info.defaultPageSize().isValid())
            job->pageSize = info.defaultPageSize();
    }
    if (mode.dmSize)
    {
        job->orientation = mode.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait;
        job->copies = std::max<int>(mode.dmCopies, 1);
    }
    job->FreshPage();
    return job;
}

std::shared_ptr<Surface> win::PrintJobPage(const PrintJob& job) { return job.page; }

int win::PrinterDeviceCaps(const Dc& dc, int index)
{
    const QSize pixels = dc.job->PagePixels();
    const QSizeF millimetres = dc.job->Millimetres();
    switch (index)
    {
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZRES:
    case PHYSICALWIDTH: return pixels.width();
    case VERTRES:
    case PHYSICALHEIGHT: return pixels.height();
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0; // the whole sheet is printable
    case HORZSIZE: return static_cast<int>(millimetres.width());
    case VERTSIZE: return static_cast<int>(millimetres.height());
    case LOGPIXELSX:
    case LOGPIXELSY: return win::kPrinterDpi;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case RASTERCAPS:
        return PrinterRasterCaps(dc.job->printer, RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV |
                                                      RC_STRETCHBLT | RC_STRETCHDIB);
    default: return 0;
    }
}

int StartDocW(HDC hdc, const DOCINFOW* info)
{
    auto job = JobOf(hdc);
    if (!job || job->painter)
        return SP_ERROR;
    const QString title = info && info->lpszDocName ? ToQt(info->lpszDocName) : QString();
    const QPageLayout layout(job->pageSize, job->orientation, QMarginsF());
    const bool toFile = info && info->lpszOutput && *info->lpszOutput;
    if (!toFile && job->FilePrinter())
        return SP_ERROR;
    if (toFile)
    {
        job->outputFile = ToQt(info->lpszOutput);
        auto writer = std::make_unique<QPdfWriter>(job->outputFile);
        writer->setResolution(win::kPrinterDpi);
        writer->setPageLayout(layout);
        writer->setTitle(title);
        writer->setCreator(QStringLiteral("Lumio"));
        job->device = std::move(writer);
    }
    else
    {
        auto printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(ToQt(job->printer)),
                                                  QPrinter::HighResolution);
        printer->setResolution(win::kPrinterDpi);
        printer->setPageLayout(layout);
        printer->setFullPage(true);
        printer->setCopyCount(job->copies);
        printer->setDocName(title);
        job->device = std::move(printer);
    }
    job->painter = std::make_unique<QPainter>();
    if (!job->painter->begin(job->device.get()))
    {
        job->painter.reset();
        job->device.reset();
        if (!job->outputFile.isEmpty())
            QFile::remove(job->outputFile);
        job->outputFile.clear();
        return SP_ERROR;
    }
    job->pagesDone = 0;
    job->pagesStarted = 0;
    job->pageOpen = false;
    job->id = nextJobId++;
    job->FreshPage();
    if (auto dc = FindDc(hdc))
        dc->surface = job->page;
    return job->id;
}

namespace
{
std::mutex jpegsLock;
std::vector<std::string> printedJpegs;

bool TakesJpeg(HDC hdc)
{
    auto dc = FindDc(hdc);
    return dc && dc->type == Dc::Type::Printer && dc->job && PrinterTakesJpeg(dc->job->printer);
}

// The bytes as a JPEG picture, or a null image.
QImage JpegOf(const void* bytes, int size)
{
    QImage image;
    if (bytes && size > 0)
        image.loadFromData(static_cast<const uchar*>(bytes), size, "JPEG");
    return image;
}
} // namespace

int ExtEscape(HDC hdc, int escape, int inSize, LPCSTR in, int outSize, LPSTR out)
{
    switch (escape)
    {
    case QUERYESCSUPPORT:
    {
        DWORD asked = 0;
        if (!in || inSize < int(sizeof asked))
            return 0;
        std::memcpy(&asked, in, sizeof asked);
        return asked == QUERYESCSUPPORT || (asked == CHECKJPEGFORMAT && TakesJpeg(hdc)) ? 1 : 0;
    }
    case CHECKJPEGFORMAT:
    {
        if (!TakesJpeg(hdc) || !out || outSize < int(sizeof(DWORD)))
            return 0;
        const DWORD taken = JpegOf(in, inSize).isNull() ? 0 : 1;
        std::memcpy(out, &taken, sizeof taken);
        return 1;
    }
    default: return 0;
    }
}

int win::StretchJpegOnPrinter(HDC hdc, int x, int y, int cx, int cy, int xs, int ys, int cxs, int cys,
                              const void* bits, const BITMAPINFO* info, DWORD rop)
{
    if (!info || !TakesJpeg(hdc))
        return int(GDI_ERROR);
    const int size = int(info->bmiHeader.biSizeImage);
    QImage picture = JpegOf(bits, size).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull())
        return int(GDI_ERROR);
    {
        std::lock_guard<std::mutex> hold(jpegsLock);
        printedJpegs.emplace_back(static_cast<const char*>(bits), std::size_t(size));
    }
    // The printer's own rendering of the file: its pixels drawn as a top-down picture.
    BITMAPINFO rgb{};
    rgb.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    rgb.bmiHeader.biWidth = picture.width();
    rgb.bmiHeader.biHeight = -picture.height();
    rgb.bmiHeader.biPlanes = 1;
    rgb.bmiHeader.biBitCount = 32;
    rgb.bmiHeader.biCompression = BI_RGB;
    const int rows = info->bmiHeader.biHeight < 0 ? ys : picture.height() - ys - cys; // from the top
    return ::StretchDIBits(hdc, x, y, cx, cy, xs, rows, cxs, cys, picture.constBits(), &rgb, DIB_RGB_COLORS, rop) ==
                   int(GDI_ERROR)
               ? int(GDI_ERROR)
               : std::abs(cys);
}

std::vector<std::string> win::test::TakePrintedJpegs()
{
    std::lock_guard<std::mutex> hold(jpegsLock);
    std::vector<std::string> taken;
    taken.swap(printedJpegs);
    return taken;
}

int SetAbortProc(HDC hdc, ABORTPROC proc)
{
    auto job = JobOf(hdc);
    if (!job)
        return SP_ERROR;
    job->abortProc = proc;
    return 1;
}

int StartPage(HDC hdc)
{
    auto job = JobOf(hdc);
    if (!job || !job->painter)
        return SP_ERROR;
    if (job->abortProc && !job->abortProc(hdc, 0))
        return SP_ERROR;
    if (PageFails(0, ++job->pagesStarted))
        return SP_ERROR;
    job->FreshPage();
    if (auto dc = FindDc(hdc))
        dc->surface = job->page;
    job->pageOpen = true;
    return 1;
}

int EndPage(HDC hdc)
{
    auto job = JobOf(hdc);
    if (!job || !job->painter)
        return SP_ERROR;
    if (job->abortProc && !job->abortProc(hdc, 0))
        return SP_ERROR;
    if (PageFails(1, job->pagesStarted))
    {
        job->pageOpen = false;
        return SP_ERROR;
    }
    // A file gets the page once per copy; a printer is asked for the copies.
    const QImage picture = job->page->Read(job->page->Bounds()).convertToFormat(QImage::Format_RGB32);
    const QRect target(QPoint(0, 0), job->PagePixels());
    const int times = job->outputFile.isEmpty() ? 1 : job->copies;
    for (int copy = 0; copy < times; ++copy)
    {
        if (job->pagesDone > 0 && !job->device->newPage())
            return SP_ERROR;
        job->painter->drawImage(target, picture);
        ++job->pagesDone;
    }
    job->pageOpen = false;
    return 1;
}

int EndDoc(HDC hdc)
{
    auto job = JobOf(hdc);
    if (!job || !job->painter)
        return SP_ERROR;
    if (job->pageOpen && EndPage(hdc) <= 0)
        return SP_ERROR;
    const bool ended = job->painter->end();
    job->painter.reset();
    job->device.reset();
    job->outputFile.clear();
    return ended ? 1 : SP_ERROR;
}

int AbortDoc(HDC hdc)
{
    auto job = JobOf(hdc);
    if (!job || !job->painter)
        return SP_ERROR;
    job->Abort();
    return 1;
}

void win::test::SetPrinterPageFailures(PrinterPageFailures fail)
{
    std::lock_guard<std::mutex> hold(failuresLock);
    pageFailures = std::move(fail);
}
