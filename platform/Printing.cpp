#include "platform/Printing.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <optional>

#include "platform/Graphics.h"
#include "platform/GraphicsImpl.h"
#include "platform/Window.h"

namespace {
constexpr int kAllPages = 9999;

struct Redirection {
    bool cancel = false;
    std::string pdfPath;
    int firstPage = 1;
    int lastPage = kAllPages;
};
std::optional<Redirection> g_next;

// The printer's Graphics draws in points; the job ends (and the file is written) when it goes. The
// job starts with the first drawing or page break: one in which nothing is drawn prints no sheet.
std::shared_ptr<Graphics> graphicsOf(std::unique_ptr<QPrinter> printer, int firstPage, int lastPage) {
    if (!printer->isValid())
        return nullptr;
    auto g = makeGraphics(printer.get(), printer->resolution() / 72.0);
    if (!g)
        return nullptr;
    QPrinter* p = printer.release();
    Graphics::Impl& impl = g->impl();
    impl.nextPage = [&impl, p] {
        // A page break before any drawing leaves a blank sheet before it, as it would after one.
        if (impl.beginPainting())
            p->newPage();
    };
    g->FirstPage = firstPage;
    g->LastPage = lastPage;
    return std::shared_ptr<Graphics>(g.release(), [p](Graphics* graphics) {
        delete graphics; // ends the painter, which finishes the job
        delete p;
    });
}

// The print dialog proposes the job's name as the name of the file it prints to, so the name holds
// no character that a file name cannot: each "/" (which would name a folder) or NUL becomes "-".
QString jobName(std::string title) {
    std::replace_if(
        title.begin(), title.end(), [](char c) { return c == '/' || c == '\0'; }, '-');
    return QString::fromStdString(title);
}

void applySetup(QPrinter& printer, const PrinterSetup& setup) {
    printer.setPageSize(QPageSize(QSizeF(setup.PageWidth, setup.PageHeight), QPageSize::Point));
    printer.setPageOrientation(setup.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFullPage(true);
    // The print queue and a saved PDF show the job by this name.
    printer.setDocName(jobName(setup.Title));
}

void takeSetup(const QPrinter& printer, PrinterSetup& setup) {
    const QSizeF size = printer.pageLayout().pageSize().size(QPageSize::Point);
    setup.PageWidth = int(size.width() + 0.5);
    setup.PageHeight = int(size.height() + 0.5);
    setup.Landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
}
} // namespace

std::shared_ptr<Graphics> OpenPrinterDialog(PrinterSetup& setup, Window* parent) {
    if (g_next) {
        const Redirection r = *g_next;
        g_next.reset();
        if (r.cancel)
            return nullptr;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(r.pdfPath));
        applySetup(*printer, setup);
        return graphicsOf(std::move(printer), r.firstPage, r.lastPage);
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    applySetup(*printer, setup);
    QPrintDialog dialog(printer.get(), parent ? parent->widget() : nullptr);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    int first = 1, last = kAllPages;
    if (printer->printRange() == QPrinter::PageRange) {
        first = std::max(1, printer->fromPage());
        last = std::max(first, printer->toPage());
    }
    // The program picks the pages of the range itself; the printer must not drop any again.
    printer->setPrintRange(QPrinter::AllPages);
    printer->setFromTo(0, 0);
    takeSetup(*printer, setup);
    return graphicsOf(std::move(printer), first, last);
}

namespace Printing {
void setPrintToPDF(const std::string& path, int firstPage, int lastPage) {
    g_next = Redirection{false, path, firstPage, lastPage};
}
void setNextPrintCancelled() { g_next = Redirection{true, {}, 1, kAllPages}; }
void clearRedirection() { g_next.reset(); }
} // namespace Printing
