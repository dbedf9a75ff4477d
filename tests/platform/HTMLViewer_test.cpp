#include <gtest/gtest.h>

#include <QUrl>

#include <memory>
#include <string>

#include "common/TestSupport.h"
#include "platform/Application.h"
#include "platform/HTMLViewer.h"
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

    ASSERT_TRUE(loadAndWait(v, "<html><body><p>Shen Men é</p><script>document.body.textContent='scripted'</script></body></html>", base));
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
}
