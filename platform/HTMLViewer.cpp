#include "platform/HTMLViewer.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/RuntimeInternal.h"
#include "platform/Thread.h"
#include "platform/WindowWidget.h"

namespace {
// setHtml refuses pages over 2 MB; bigger ones go through a file in the base folder.
constexpr qsizetype kInlineLimit = 1024 * 1024;

// Pages are the program's: a click on a link never navigates the view; web and mail links open
// outside, any other link does nothing.
struct ViewerPage : QWebEnginePage {
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted) {
            const QString scheme = url.scheme().toLower();
            if (scheme == "http" || scheme == "https" || scheme == "mailto")
                Desktop::ShowURL(url.toString().toStdString());
            return false;
        }
        return isMainFrame ? type == NavigationTypeTyped || type == NavigationTypeReload || type == NavigationTypeOther
                           : true;
    }
    // A link that asks for a new window opens nothing here.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

struct KeyFilter : QObject {
    HTMLViewer* viewer = nullptr;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            const std::string key = keyDownText(k->key(), k->text());
            if (!key.empty() && viewer->Event_KeyDown(key))
                return true;
        }
        return QObject::eventFilter(watched, e);
    }
};

// The viewer's own default style, put in front of every page: a picture never gets wider than the
// pane, so a narrow pane shows it scaled down instead of a horizontal scroll bar, and a word longer
// than a line (a long address in a note) breaks where the line ends, as it does in print. The
// page's own rules come later and win where they say otherwise.
constexpr const char* kViewerStyle =
    "<style type=\"text/css\">img{max-width:100%;height:auto;}body{overflow-wrap:anywhere;}</style>";

// `html` with the viewer's style in front, after a document type declaration if the page has one
// (anything before it would put the page into quirks mode).
QByteArray withViewerStyle(const std::string& html) {
    size_t at = 0;
    while (at < html.size() && (html[at] == ' ' || html[at] == '\t' || html[at] == '\r' || html[at] == '\n'))
        ++at;
    size_t insert = 0;
    if (html.size() - at >= 9 && QByteArray::fromStdString(html.substr(at, 9)).toLower() == "<!doctype") {
        const size_t gt = html.find('>', at);
        insert = gt == std::string::npos ? 0 : gt + 1;
    }
    std::string out = html;
    out.insert(insert, kViewerStyle);
    return QByteArray::fromStdString(out);
}
} // namespace

struct HTMLViewer::Impl {
    QWebEngineView* view = nullptr;
    QPointer<ViewerPage> page; // gone once the toolkit shuts down
    KeyFilter filter;
    QPointer<QObject> filtered;
    QAction* copyAction = nullptr;
    QAction* selectAllAction = nullptr;
    std::string html;
    bool loading = false;
    bool ok = false;
    int finished = 0;
};

namespace {
// The page of every viewer alive.
std::vector<QPointer<ViewerPage>*> g_pages;
} // namespace

// The web engine's profile goes with the toolkit's application; a page still alive then is left
// without it (and the engine says so on every quit), so the pages go first.
void RuntimeInternal::releaseWebPages() {
    for (QPointer<ViewerPage>* page : g_pages) {
        if (!*page)
            continue;
        QObject::disconnect(*page, nullptr, nullptr, nullptr);
        delete page->data();
    }
}

HTMLViewer::HTMLViewer(Window* window, std::string name, int left, int top, int width, int height)
    : Control(window, std::move(name), new QWebEngineView), m_impl(std::make_unique<Impl>()) {
    Impl& d = *m_impl;
    d.view = static_cast<QWebEngineView*>(widget());
    d.page = new ViewerPage(d.view);
    d.view->setPage(d.page);
    g_pages.push_back(&d.page);
    QWebEngineSettings* s = d.page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    d.filter.viewer = this;
    // A reference page offers copying only: going back, reloading, saving or showing the source of
    // a page made from text has nothing to work on.
    // The menu's actions are the viewer's own, so that the program words them in its language; each
    // does what the page's action does and is enabled when that one is.
    d.view->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto menuAction = [&d](QWebEnginePage::WebAction which) {
        QAction* source = d.page->action(which);
        auto* own = new QAction(source->text(), d.view);
        own->setEnabled(source->isEnabled());
        QObject::connect(source, &QAction::changed, own, [own, source] { own->setEnabled(source->isEnabled()); });
        QObject::connect(own, &QAction::triggered, d.page, [page = d.page, which] {
            if (page)
                page->triggerAction(which);
        });
        d.view->addAction(own);
        return own;
    };
    d.copyAction = menuAction(QWebEnginePage::Copy);
    d.selectAllAction = menuAction(QWebEnginePage::SelectAll);
    QObject::connect(d.page, &QWebEnginePage::loadFinished, [this](bool ok) {
        Impl& d = *m_impl;
        d.loading = false;
        d.ok = ok;
        ++d.finished;
        // The viewer never goes back, yet each page shown would stay in the history as a data
        // address holding the whole page, hundreds of them after a while.
        d.page->history()->clear();
        RuntimeInternal::noteActivity();
        // The widget that takes the keys exists only once a page is shown.
        if (QWidget* proxy = d.view->focusProxy(); proxy && proxy != d.filtered) {
            proxy->installEventFilter(&d.filter);
            d.filtered = proxy;
        }
        Event_LoadFinished(ok);
    });
    setBounds(left, top, width, height);
}

HTMLViewer::~HTMLViewer() {
    g_pages.erase(std::remove(g_pages.begin(), g_pages.end(), &m_impl->page), g_pages.end());
    if (m_impl->page)
        QObject::disconnect(m_impl->page, nullptr, nullptr, nullptr);
    if (m_impl->filtered)
        m_impl->filtered->removeEventFilter(&m_impl->filter);
}

void HTMLViewer::LoadPage(const std::string& html, const std::string& baseURL) {
    Impl& d = *m_impl;
    d.html = html;
    if (!d.view)
        return;
    d.loading = true;
    d.ok = false;
    const QUrl base(QString::fromStdString(baseURL));
    const QByteArray bytes = withViewerStyle(html);
    if (bytes.size() <= kInlineLimit || !base.isLocalFile()) {
        d.page->setContent(bytes, QStringLiteral("text/html;charset=UTF-8"), base);
        return;
    }
    // The base's path as the file system's bytes: a folder name that is not UTF-8 stays itself.
    const FolderItem folder(QByteArray::fromPercentEncoding(base.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    const auto file = folder.Child("conchiva-page.html");
    if (!file || !file->WriteAllText(bytes.toStdString())) {
        d.page->setContent(bytes.left(kInlineLimit), QStringLiteral("text/html;charset=UTF-8"), base);
        return;
    }
    d.page->load(QUrl(QString::fromStdString(file->URLPath())));
}

const std::string& HTMLViewer::lastHTML() const { return m_impl->html; }
bool HTMLViewer::isLoading() const { return m_impl->loading; }
bool HTMLViewer::lastLoadOK() const { return m_impl->ok; }
int HTMLViewer::loadsFinished() const { return m_impl->finished; }

std::string HTMLViewer::pageText(int timeoutMs) const {
    if (!m_impl->view)
        return {};
    auto result = std::make_shared<std::optional<QString>>();
    m_impl->page->toPlainText([result](const QString& text) { *result = text; });
    WaitUntil([result] { return result->has_value(); }, timeoutMs);
    return result->has_value() ? (*result)->toStdString() : std::string();
}

void HTMLViewer::Copy() {
    if (m_impl->view)
        m_impl->page->triggerAction(QWebEnginePage::Copy);
}
void HTMLViewer::SelectAll() {
    if (m_impl->view)
        m_impl->page->triggerAction(QWebEnginePage::SelectAll);
}

void HTMLViewer::setMenuTexts(const std::string& copy, const std::string& selectAll) {
    if (!m_impl->view)
        return;
    m_impl->copyAction->setText(QString::fromStdString(copy));
    m_impl->selectAllAction->setText(QString::fromStdString(selectAll));
}

bool HTMLViewer::Event_KeyDown(const std::string& key) { return KeyDown ? KeyDown(key) : false; }
void HTMLViewer::Event_LoadFinished(bool ok) {
    if (LoadFinished)
        LoadFinished(ok);
}
