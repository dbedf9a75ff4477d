#include "platform/HTMLViewer.h"

#include <QWidget>

struct HTMLViewer::Impl {
    std::string html;
};

HTMLViewer::HTMLViewer(Window* window, std::string name, int left, int top, int width, int height)
    : Control(window, std::move(name), new QWidget), m_impl(std::make_unique<Impl>()) {
    setBounds(left, top, width, height);
}
HTMLViewer::~HTMLViewer() = default;
void HTMLViewer::setBaseURL(const std::string&) {}
std::string HTMLViewer::BaseURL() const { return {}; }
void HTMLViewer::LoadPage(const std::string& html) { m_impl->html = html; }
void HTMLViewer::LoadPage(const std::string& html, const std::string&) { m_impl->html = html; }
const std::string& HTMLViewer::lastHTML() const { return m_impl->html; }
bool HTMLViewer::isLoading() const { return false; }
bool HTMLViewer::lastLoadOK() const { return false; }
int HTMLViewer::loadsFinished() const { return 0; }
std::string HTMLViewer::pageText(int) const { return {}; }
void HTMLViewer::Copy() {}
void HTMLViewer::SelectAll() {}
bool HTMLViewer::Event_KeyDown(const std::string& key) { return KeyDown ? KeyDown(key) : false; }
void HTMLViewer::Event_LoadFinished(bool ok) {
    if (LoadFinished)
        LoadFinished(ok);
}
