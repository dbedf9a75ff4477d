// A view of an HTML page. Scripts never run. Pages come from the program as text; a link clicked in
// the page never replaces it: an http, https or mailto link opens in the user's browser or mail
// program (ShowURL), any other link does nothing.
#pragma once

#include <functional>
#include <string>

#include "platform/Control.h"

class HTMLViewer : public Control {
public:
    HTMLViewer(Window* window, std::string name, int left, int top, int width, int height);
    ~HTMLViewer() override;

    // Shows a page given as HTML text (MIME type "text/html", UTF-8), whose relative addresses
    // resolve against the folder URL `baseURL` ("file:///.../"; empty: none), so that its pictures
    // load from there. The viewer's default style scales a picture wider than the pane down to the
    // pane's width. Loading is asynchronous; LoadFinished runs when the page stands. A page too big
    // for the toolkit's in-memory route is written to a file in the base folder and loaded from there.
    void LoadPage(const std::string& html, const std::string& baseURL);

    // The page last given to LoadPage, and whether its load has finished (and succeeded).
    const std::string& lastHTML() const;
    bool isLoading() const;
    bool lastLoadOK() const;
    // How many loads have finished since the viewer was made (tests wait on it).
    int loadsFinished() const;

    // The plain text that the page shows now (asynchronous in the toolkit; waits up to timeoutMs).
    std::string pageText(int timeoutMs = 5000) const;

    // The viewer's own edit actions, for the Edit menu.
    void Copy();
    void SelectAll();
    // The texts of the pane's own menu (its right click), which offers these two actions; until
    // they are set, the web engine's English ones.
    void setMenuTexts(const std::string& copy, const std::string& selectAll);

    // Events.
    virtual bool Event_KeyDown(const std::string& key);
    virtual void Event_LoadFinished(bool ok);
    std::function<bool(const std::string&)> KeyDown;
    std::function<void(bool)> LoadFinished;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
