#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/Graphics.h"
#include "platform/Printing.h"

TEST(Printing, PagesGoToTheRedirectedPDF) {
    TempDir dir;
    const std::string pdf = dir.file("out.pdf");
    Printing::setPrintToPDF(pdf, 2, 3);
    PrinterSetup setup;
    {
        auto g = OpenPrinterDialog(setup);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->Width(), 612);
        EXPECT_EQ(g->Height(), 792);
        EXPECT_EQ(g->FirstPage, 2);
        EXPECT_EQ(g->LastPage, 3);
        g->DrawString("first page", 72, 72);
        g->NextPage();
        g->FillRect(72, 72, 100, 100);
    } // released: the job ends and the file is written
    const std::string info = pdfInfo(pdf);
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;

    // A redirection serves one dialog only; A4 landscape swaps the page's sides. The job is named.
    Printing::setPrintToPDF(dir.file("a4.pdf"));
    PrinterSetup a4;
    a4.setA4();
    a4.Landscape = true;
    a4.Title = "Shen Men · Ápice";
    {
        auto g = OpenPrinterDialog(a4);
        ASSERT_TRUE(g);
        EXPECT_NEAR(g->Width(), 842, 1); // whole device pixels
        EXPECT_NEAR(g->Height(), 595, 1);
        EXPECT_EQ(g->FirstPage, 1);
        EXPECT_EQ(g->LastPage, 9999);
        g->FillRect(0, 0, 10, 10);
    }
    const std::string a4Info = pdfInfo(dir.file("a4.pdf"));
    EXPECT_NE(a4Info.find("Pages:           1"), std::string::npos) << a4Info;
    EXPECT_NE(a4Info.find("Title:           Shen Men · Ápice"), std::string::npos) << a4Info;
}

TEST(Printing, AJobWithNothingDrawnPrintsNoSheet) {
    TempDir dir;
    Printing::setPrintToPDF(dir.file("empty.pdf"));
    PrinterSetup setup;
    {
        auto g = OpenPrinterDialog(setup);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->Width(), 612); // the page is known before the job starts
        EXPECT_GT(g->StringWidth("measured"), 0);
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.file("empty.pdf"))));

    // A page break before any drawing still leaves its blank sheet.
    Printing::setPrintToPDF(dir.file("second.pdf"));
    {
        auto g = OpenPrinterDialog(setup);
        ASSERT_TRUE(g);
        g->NextPage();
        g->DrawString("second page", 72, 72);
    }
    const std::string info = pdfInfo(dir.file("second.pdf"));
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
}

TEST(Printing, CancelGivesNoGraphics) {
    Printing::setNextPrintCancelled();
    PrinterSetup setup;
    EXPECT_EQ(OpenPrinterDialog(setup), nullptr);
}

// The print dialog proposes the job's name as the name of the file it prints to (see the window
// manager's tests): a character that no file name can hold becomes "-" in the job the dialog hands
// on, every other one stays, and the program's own title is left as it is.
TEST(Printing, TheJobsNameHoldsNothingAFileNameCannot) {
    struct Case {
        std::string title;
        std::string job;
    };
    const std::vector<Case> cases = {
        {"Ovary / Testis", "Ovary - Testis"},
        {"Ovario / Testículo", "Ovario - Testículo"},
        {"/a//b/", "-a--b-"},
        {std::string("before\0after", 12), "before-after"},
        {"Shen Men · Ápice: \\ * ? \" < > |", "Shen Men · Ápice: \\ * ? \" < > |"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        PrinterSetup setup;
        setup.Title = c.title;
        const std::string pdf = dir.file("job.pdf");
        Printing::setPrintToPDF(pdf);
        {
            auto g = OpenPrinterDialog(setup);
            ASSERT_TRUE(g);
            g->FillRect(0, 0, 10, 10);
        }
        const std::string info = pdfInfo(pdf);
        EXPECT_NE(info.find("Title:           " + c.job + "\n"), std::string::npos) << info;
        EXPECT_EQ(setup.Title, c.title);
    }
}
