// Printing: a page set-up and the print dialog. The dialog's Graphics draws in points (1/72 inch)
// on the chosen printer's pages; the job goes to the printer when the Graphics is released.
// Tests redirect the next dialog to a PDF file with a chosen page range, or to a cancel.
#pragma once

#include <memory>
#include <string>

class Graphics;
class Window;

class PrinterSetup {
public:
    // The paper in points, portrait; Letter by default.
    int PageWidth = 612;
    int PageHeight = 792;
    bool Landscape = false;
    // The job's title: the print queue shows it, a PDF keeps it as its title, and the print dialog
    // proposes it as the file's name; each "/" or NUL in it becomes "-" there.
    std::string Title;

    // The printable page as the Graphics sees it (width and height swap in landscape).
    int Width() const { return Landscape ? PageHeight : PageWidth; }
    int Height() const { return Landscape ? PageWidth : PageHeight; }
    void setA4() {
        PageWidth = 595;
        PageHeight = 842;
    }
    void setLetter() {
        PageWidth = 612;
        PageHeight = 792;
    }
};

// Shows the print dialog over `parent` (may be none). The Graphics of the printer's pages, or none
// when the user cancels or no printer can be opened. The job starts with the first drawing or page
// break: when nothing is drawn, nothing is printed. Its Width and Height are the page's in points;
// FirstPage and LastPage are the range the user chose (1 and 9999 for all pages); NextPage starts a
// new sheet. The set-up takes the paper and orientation that the user chose.
std::shared_ptr<Graphics> OpenPrinterDialog(PrinterSetup& setup, Window* parent = nullptr);

namespace Printing {
// Seams for tests: the next OpenPrinterDialog shows nothing and prints to a PDF file at `path` with
// the given page range (lastPage 9999: all), or answers as if the user cancelled. Each is used once.
void setPrintToPDF(const std::string& path, int firstPage = 1, int lastPage = 9999);
void setNextPrintCancelled();
// Forgets a redirection that was not used.
void clearRedirection();
} // namespace Printing
