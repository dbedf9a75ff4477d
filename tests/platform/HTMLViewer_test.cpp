#include <gtest/gtest.h>

#include <QImage>
#include <QWebEnginePage>
#include <QPixmap>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <QWidget>

#include <memory>
#include <string>
#include <unistd.h>

#include "common/DesktopLook.h"
#include "common/TestSupport.h"
#include "platform/Application.h"
#include "platform/FolderItem.h"
#include "platform/Graphics.h"
#include "platform/HTMLViewer.h"
#include "platform/Picture.h"
#include "platform/Window.h"

namespace {
class ViewerWindow : public Window {
public:
    std::shared_ptr<HTMLViewer> viewer;

protected:
    void Layout() override {
        setWidth(300);
        setHeight(400);
    }
    void CreateControls() override { viewer = add<HTMLViewer>("webViewer", 0, 0, 300, 400); }
};

bool loadAndWait(HTMLViewer& v, const std::string& html, const std::string& base) {
    const int before = v.loadsFinished();
    v.LoadPage(html, base);
    return Runtime::processEventsUntil([&] { return v.loadsFinished() > before; }, 30000);
}
} // namespace

// One view for the whole binary: each costs a renderer process.
TEST(HTMLViewer, LoadsPagesWithoutScripts) {
    std::unique_ptr<ViewerWindow> w;
    Window::create(w);
    HTMLViewer& v = *w->viewer;
    TempDir dir;
    const std::string base = QUrl::fromLocalFile(QString::fromStdString(dir.path() + "/")).toString().toStdString();

    ASSERT_TRUE(loadAndWait(
        v, "<html><body><p>Shen Men é</p><script>document.body.textContent='scripted'</script></body></html>", base));
    EXPECT_TRUE(v.lastLoadOK());
    EXPECT_FALSE(v.isLoading());
    const std::string text = v.pageText();
    EXPECT_NE(text.find("Shen Men é"), std::string::npos) << text;
    EXPECT_EQ(text.find("scripted"), std::string::npos) << "scripts never run";

    // A page over the in-memory limit goes through a file in the base folder.
    std::string big = "<html><body><p>big page end</p><!--" + std::string(3 * 1024 * 1024, 'x') + "--></body></html>";
    ASSERT_TRUE(loadAndWait(v, big, base));
    EXPECT_TRUE(v.lastLoadOK());
    EXPECT_NE(v.pageText().find("big page end"), std::string::npos);
    EXPECT_EQ(v.lastHTML().size(), big.size());

    // A picture wider than the pane is scaled down to the pane's width, not cut off behind a
    // horizontal scroll bar: the 600 x 100 red picture in the 300 wide view ends about 50 pixels down.
    QImage red(600, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(dir.path() + "/wide.png")));
    const std::string page =
        "<html><head><style>body{margin:0}</style></head><body><img src=\"wide.png\"></body></html>";
    w->Show(); // a hidden view draws nothing
    ASSERT_TRUE(loadAndWait(v, page, base));
    EXPECT_EQ(v.lastHTML(), page) << "the viewer's style is not part of the page";
    auto isRed = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; };
    QImage shot;
    // The first frame of a page can come a moment after its load has finished.
    Runtime::processEventsUntil(
        [&] {
            shot = w->widget()->grab().toImage();
            return isRed(shot.pixel(10, 10));
        },
        5000);
    EXPECT_TRUE(isRed(shot.pixel(10, 10)));
    EXPECT_FALSE(isRed(shot.pixel(10, 80))) << "the picture keeps its full height: it was not scaled";

    // A word longer than the pane is wide (an address) breaks at the pane's edge, as print breaks it,
    // instead of widening the page behind a horizontal scroll bar.
    const std::string address = "https://www.example.org/" + std::string(2000, 'a') + "/end";
    ASSERT_TRUE(loadAndWait(v, "<html><body><p>See " + address + " for more.</p></body></html>", base));
    auto* view = qobject_cast<QWebEngineView*>(v.widget());
    ASSERT_NE(view, nullptr);
    auto* webPage = view->page();
    // Laid out once the page outgrows the 300 x 400 pane one way or the other.
    Runtime::processEventsUntil(
        [&] { return webPage->contentsSize().width() > 300 || webPage->contentsSize().height() > 400; }, 5000);
    EXPECT_LE(webPage->contentsSize().width(), 300);
    EXPECT_GT(webPage->contentsSize().height(), 400) << "the address was not broken over lines";

    // The viewer never goes back, so the pages it showed before are not kept in its history.
    EXPECT_LE(view->history()->count(), 1);
}

// With the private temporary folder refused (a link in its place and no runtime folder), the page's
// pictures come from the scratch folder in the private fallback, never from the shared folder.
TEST(HTMLViewer, PagesKeepTheirPicturesWhenThePrivateTemporaryFolderIsRefused) {
    TempDir tmp;
    EnvVar noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    EnvVar tmpdir("TMPDIR", tmp.path());
    writeFile(tmp.file("elsewhere"), "");
    ASSERT_EQ(::symlink(tmp.file("elsewhere").c_str(), tmp.file("conchiva-" + std::to_string(::getuid())).c_str()), 0);

    auto temporary = SpecialFolder::Temporary();
    ASSERT_NE(temporary, nullptr);
    auto scratch = temporary->Child("scratch");
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(scratch->Parent()->Parent()->AbsolutePath(), tmp.path());
    scratch->CreateAsFolder();
    auto red = Picture::New(40, 40, 32);
    red->graphics().ForeColor = RGB(255, 0, 0);
    red->graphics().FillRect(0, 0, 40, 40);
    ASSERT_TRUE(red->SaveAsPNG(*scratch->Child("red.png")));

    std::unique_ptr<ViewerWindow> w;
    Window::create(w);
    HTMLViewer& v = *w->viewer;
    w->Show();
    const int before = v.loadsFinished();
    v.LoadPage("<html><head><style>body{margin:0}</style></head><body><img src=\"red.png\"></body></html>",
               scratch->URLPath());
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return v.loadsFinished() > before; }, 30000));
    QImage shot;
    const bool shown = Runtime::processEventsUntil(
        [&] {
            shot = w->widget()->grab().toImage();
            return qRed(shot.pixel(10, 10)) > 200 && qGreen(shot.pixel(10, 10)) < 60;
        },
        5000);
    EXPECT_TRUE(shown) << "the picture did not load from the fallback scratch folder";
    EXPECT_EQ(readFile(tmp.file("elsewhere")), "");
}

// A right click on a page offers what works on a page made from text: copying and selecting, not
// going back, reloading, saving or showing its source. The program words the two in its language,
// and they act on the page.
TEST(HTMLViewer, ContextMenuOffersCopyAndSelectAllOnlyInTheProgramsWords) {
    std::unique_ptr<ViewerWindow> w;
    Window::create(w);
    HTMLViewer& v = *w->viewer;
    w->Show();
    TempDir dir;
    const std::string base = QUrl::fromLocalFile(QString::fromStdString(dir.path() + "/")).toString().toStdString();
    ASSERT_TRUE(loadAndWait(v, "<html><body><p>Shen Men point, for calm.</p></body></html>", base));
    auto* view = static_cast<QWebEngineView*>(v.widget());
    QWidget* surface = nullptr;
    ASSERT_TRUE(Runtime::processEventsUntil([&] { return (surface = view->focusProxy()) != nullptr; }, 30000));
    EXPECT_EQ(desktop_look::rightClickMenu(surface), (std::vector<std::string>{"Copy", "Select all"}));

    v.setMenuTexts("Copiar", "Seleccionar todo");
    EXPECT_EQ(desktop_look::rightClickMenu(surface, true, "Seleccionar todo"),
              (std::vector<std::string>{"Copiar", "Seleccionar todo"}));
    EXPECT_TRUE(Runtime::processEventsUntil([&] { return view->page()->selectedText().contains("Shen Men"); }, 5000))
        << "the menu's Select All selected nothing";
}
