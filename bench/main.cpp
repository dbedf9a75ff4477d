// conchiva-bench: what a user waits for, on the built bundle's content, against the floor of the same
// work; each group ends with the ratios of its measurements to its floor.
//   cmake --build build --target conchiva-bench && build/bench/conchiva-bench
// Google Benchmark's flags apply (--benchmark_filter=Search/, --benchmark_repetitions=5: the ratios
// then use the medians). The run takes about 15 s, uses private XDG folders, an offscreen display
// unless QT_QPA_PLATFORM says otherwise, and the main window with its web view.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QEventLoop>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <fstream>
#include <sstream>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>
#include <malloc.h>
#include <thread>
#include <vector>

#include "content/EntryList.h"
#include "content/ListItem.h"
#include "core/App.h"
#include "core/Strings.h"
#include "mainwindow/Window1.h"
#include "online/ConnectionCheckSocket.h"
#include "online/ConnectionCheckThread.h"
#include "online/UpdateCheck.h"
#include "online/VelmoraWS.h"
#include "platform/Application.h"
#include "platform/Canvas.h"
#include "platform/CriticalSection.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/Graphics.h"
#include "platform/HTMLViewer.h"
#include "platform/Listbox.h"
#include "platform/Picture.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Settings.h"
#include "platform/Slider.h"
#include "platform/Text.h"
#include "platform/TextField.h"
#include "platform/Thread.h"
#include "platform/Timer.h"
#include "platform/WindowWidget.h"
#include "windows/DefaultMenuBar.h"
#include "windows/MainWindowLink.h"
#include "windows/NotesEditWindow.h"
#include "windows/SplashScreen.h"

#include <QEvent>
#include <ctime>

namespace fs = std::filesystem;

namespace {

// Seconds per measurement unless --benchmark_min_time says otherwise: the whole run stays well under
// a minute.
const char* const kDefaultMinTime = "--benchmark_min_time=0.3";
const char* const kSearchText = "pain";

// The engine's flags as this run was given them, before the program's start-up added its own: the
// bare window of the floors starts with these.
std::string& givenEngineFlags() {
    static std::string flags;
    return flags;
}

// Private per-user, preferences and temporary folders, set before anything reads them.
std::string usePrivateFolders() {
    std::string root = (fs::temp_directory_path() / "conchiva-bench-XXXXXX").string();
    if (!mkdtemp(root.data()))
        return {};
    for (const char* sub : {"data", "config", "runtime"})
        fs::create_directories(fs::path(root) / sub);
    chmod((fs::path(root) / "runtime").c_str(), 0700);
    setenv("XDG_DATA_HOME", (fs::path(root) / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (fs::path(root) / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (fs::path(root) / "runtime").c_str(), 1);
    return root;
}

Window1& window() { return Window1::instance(); }

// Lets the main window's page loads and repaints run, outside the timed part.
void drainEvents(int ms = 20) {
    Runtime::processEventsUntil([] { return false; }, ms);
}

// The main window on English content, as the other groups expect it.
void useEnglish() {
    App& app = App::get();
    if (app.currLang != Strings::kEnglish || !app.txtDB || !app.txtDB->IsConnected()) {
        app.currLang = Strings::kEnglish;
        window().setup(true);
        drainEvents();
    }
}

std::shared_ptr<SQLDatabase> database(const std::string& file) {
    auto db = std::make_shared<SQLDatabase>();
    db->DatabaseFile = App::get().resourcesFolder->Child(file);
    db->EncryptionKey = Settings::DatabaseKey();
    return db;
}

int64_t firstIntegerOf(SQLDatabase& db, const std::string& sql) {
    auto rs = db.SQLSelect(sql);
    if (!rs || rs->IsEOF())
        return 0;
    auto f = rs->IdxField(1);
    return f ? f->IntegerValue() : 0;
}

int64_t firstInteger(const std::string& sql) { return firstIntegerOf(*App::get().txtDB, sql); }

// ---------------------------------------------------------------------------------------------------
// Selecting an entry: its picture and its description page, as the list's Change handler asks them.

std::shared_ptr<ListItem> findEntry(const std::string& type, int64_t id) {
    for (const auto& item : App::get().ListItems)
        if (item->ItemType == type && item->ID == id)
            return item;
    return nullptr;
}

// The chart with the most points, the protocol with the median number of points, and the median
// point among those drawn with a marker.
int64_t bigChartID() {
    return firstInteger("SELECT chart_id, COUNT(*) AS n FROM ChartToPoint GROUP BY chart_id ORDER BY n DESC, chart_id "
                        "LIMIT 1");
}
int64_t typicalProtocolID() {
    return firstInteger("SELECT protocol_id, COUNT(*) AS n FROM ProtocolToPoint GROUP BY protocol_id ORDER BY n, "
                        "protocol_id LIMIT 1 OFFSET (SELECT COUNT(DISTINCT protocol_id) FROM ProtocolToPoint) / 2");
}
int64_t typicalPointID() {
    return firstInteger("SELECT id FROM PointInfo WHERE point_type < 4 ORDER BY id LIMIT 1 OFFSET "
                        "(SELECT COUNT(*) FROM PointInfo WHERE point_type < 4) / 2");
}

void selectEntry(benchmark::State& state, const std::string& type, int64_t (*pick)()) {
    useEnglish();
    auto item = findEntry(type, pick());
    if (!item) {
        state.SkipWithError("entry not found");
        return;
    }
    // The view the list's Change handler starts an entry in.
    if (item->CurrPicture == -1)
        item->CurrPicture = EntryList::firstView(item->PictureIDs);
    // The backgrounds are decoded once per run and kept; the first selection pays for them.
    item->GetPicture(true);
    size_t pageBytes = 0;
    for (auto _ : state) {
        auto picture = item->GetPicture(true);
        const std::string page = item->GetText();
        benchmark::DoNotOptimize(picture);
        pageBytes = page.size();
    }
    state.SetLabel(item->Name.substr(2));
    state.counters["pageKB"] = double(pageBytes) / 1024.0;
}

void BM_SelectProtocol(benchmark::State& state) { selectEntry(state, "Protocols", typicalProtocolID); }
void BM_SelectBigChart(benchmark::State& state) { selectEntry(state, "Charts", bigChartID); }
void BM_SelectPoint(benchmark::State& state) { selectEntry(state, "Points", typicalPointID); }

// The look-up and decoding of the anterior background, as the first selection does it.
void BM_SelectGetImageAnt(benchmark::State& state) {
    useEnglish();
    for (auto _ : state)
        benchmark::DoNotOptimize(App::get().getImage("Ant"));
}

// Floor: decoding the stored bytes of the anterior background alone.
void BM_SelectFloorDecodeAnt(benchmark::State& state) {
    useEnglish();
    auto rs = App::get().imgDB->Select("SELECT image FROM background WHERE file_name = ?1", {SQLValue("Ant")});
    auto field = rs && !rs->IsEOF() ? rs->Field("image") : nullptr;
    if (!field) {
        state.SkipWithError("no Ant background");
        return;
    }
    const std::string bytes = field->StringValue();
    for (auto _ : state)
        benchmark::DoNotOptimize(Picture::FromPNGData(bytes));
    state.counters["pngKB"] = double(bytes.size()) / 1024.0;
}

// ---------------------------------------------------------------------------------------------------
// Searching: the main window's list filling, at each position of the breadth slider.

void BM_SearchList(benchmark::State& state) {
    useEnglish();
    Window1& w = window();
    const int breadth = int(state.range(0));
    w.broadFocusedSlider->setValue(breadth);
    const std::string text = breadth < 0 ? "" : kSearchText;
    for (auto _ : state)
        w.FillNamesListBox(text);
    state.counters["entries"] = double(w.namesListbox->ListCount() - 4);
    w.FillNamesListBox("");
    drainEvents();
}

// Floor: one plain query of the points table, every row read.
void BM_SearchFloorSelectPoints(benchmark::State& state) {
    useEnglish();
    int rows = 0;
    for (auto _ : state) {
        auto rs = App::get().txtDB->SQLSelect("SELECT * FROM PointInfo");
        rows = rs ? rs->RecordCount() : 0;
        benchmark::DoNotOptimize(rs);
    }
    state.counters["rows"] = rows;
}

// ---------------------------------------------------------------------------------------------------
// Starting and changing the language.

// The content the start-up reads while the windows are made (the four databases opened, the list
// read, the legend decoded, the scratch pictures and the window's pictures in place), as the main
// window's first set-up takes it; the window keeps its own.
void setUpBench(benchmark::State& state, bool spanish) {
    App& app = App::get();
    const std::string language = app.currLang;
    app.currLang = spanish ? Strings::kSpanish : Strings::kEnglish;
    for (auto _ : state) {
        Window1::readContentAhead();
        Window1::dropContentReadAhead();
    }
    app.currLang = language;
}

// The main window's whole set-up again (what choosing a language in its menu runs): the set-up above,
// the list filled, the legends written to the scratch folder, the buttons and texts translated.
void windowSetUpBench(benchmark::State& state, bool spanish) {
    App& app = App::get();
    app.currLang = spanish ? Strings::kSpanish : Strings::kEnglish;
    for (auto _ : state) {
        window().setup(true);
        state.PauseTiming();
        drainEvents(5);
        state.ResumeTiming();
    }
    state.counters["entries"] = double(window().namesListbox->ListCount() - 4);
    useEnglish();
}

void floorConnect(benchmark::State& state, const std::string& file) {
    auto db = database(file);
    for (auto _ : state) {
        if (!db->ConnectReadOnly()) {
            state.SkipWithError("cannot open the text database");
            break;
        }
        db->Close();
    }
}

void BM_StartSetUp(benchmark::State& state) { setUpBench(state, false); }
void BM_StartWindowSetUp(benchmark::State& state) { windowSetUpBench(state, false); }
void BM_StartFloorConnect(benchmark::State& state) { floorConnect(state, "tu.dat"); }
void BM_LanguageSetUp(benchmark::State& state) { setUpBench(state, true); }
void BM_LanguageWindowSetUp(benchmark::State& state) { windowSetUpBench(state, true); }
void BM_LanguageFloorConnect(benchmark::State& state) { floorConnect(state, "tu-es.dat"); }


// ---------------------------------------------------------------------------------------------------
// What the user waits for, through the main window's own handlers, each against its floor. Printed
// as one table after the Google Benchmark groups: measure, floor, program, ratio, goal.

// The enlarged copy: the bundle's resources folder with the text databases' charts, protocols and
// points (and their links) copied `factor` times, each copy's ids moved by a multiple of
// kCopyOffset and its names given the copy's number. Everything else is linked to the bundle.
constexpr int64_t kCopyOffset = 100000;

bool enlargeTextDatabase(const fs::path& file, int factor) {
    auto db = std::make_shared<SQLDatabase>();
    db->DatabaseFile = std::make_shared<FolderItem>(file.string());
    db->EncryptionKey = Settings::DatabaseKey();
    if (!db->Connect())
        return false;
    static const char* const kTables[] = {"ChartInfo", "ProtocolInfo", "PointInfo", "ChartToPoint", "ProtocolToPoint"};
    db->SQLExecute("BEGIN TRANSACTION");
    for (const char* table : kTables) {
        std::vector<std::string> columns;
        if (auto rs = db->SQLSelect(std::string("PRAGMA table_info(") + table + ")"))
            for (; !rs->IsEOF(); rs->MoveNext())
                columns.push_back(rs->Field("name")->StringValue());
        const std::string last = std::to_string(firstIntegerOf(*db, std::string("SELECT max(rowid) FROM ") + table));
        for (int k = 1; k < factor; ++k) {
            std::string names, values;
            for (const auto& c : columns) {
                names += (names.empty() ? "" : ", ") + c;
                std::string v = c;
                if (c == "id" || c == "chart_id" || c == "protocol_id" || c == "point_id")
                    v = c + " + " + std::to_string(k * kCopyOffset);
                else if (c == "name")
                    v = "name || ' " + std::to_string(k + 1) + "'";
                values += (values.empty() ? "" : ", ") + v;
            }
            db->SQLExecute(std::string("INSERT INTO ") + table + " (" + names + ") SELECT " + values + " FROM " +
                           table + " WHERE rowid <= " + last);
        }
    }
    db->SQLExecute("COMMIT");
    db->Close();
    return true;
}

bool makeEnlargedCopy(const fs::path& bundle, const fs::path& out, int factor) {
    std::error_code ec;
    fs::create_directories(out, ec);
    for (const auto& entry : fs::directory_iterator(fs::canonical(bundle), ec)) {
        const auto name = entry.path().filename();
        fs::remove_all(out / name, ec);
        if (name == "tu.dat" || name == "tu-es.dat") {
            fs::copy_file(entry.path(), out / name, ec);
            if (ec || !enlargeTextDatabase(out / name, factor))
                return false;
        } else {
            fs::create_symlink(entry.path(), out / name, ec);
        }
    }
    return !ec;
}

struct Stats {
    double p50 = 0, p95 = 0, max = 0;
    size_t n = 0;
};
Stats statsOf(std::vector<double> v) {
    Stats s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.n = v.size();
    s.p50 = v[v.size() / 2];
    s.p95 = v[std::min(v.size() - 1, size_t(double(v.size()) * 0.95))];
    s.max = v.back();
    return s;
}

struct Row {
    std::string measure, floorName;
    double floor = 0, program = 0; // ms (or MB)
    std::string unit = "ms";
    std::string goal;
};
std::vector<Row>& rows() {
    static std::vector<Row> r;
    return r;
}

double msSince(double t0) { return (Microseconds() - t0) / 1000.0; }

// Selects a row through the list's own handler and paints the canvas as the screen would.
double selectAndPaint(int row) {
    Window1& w = window();
    const double t0 = Microseconds();
    w.namesListbox->setListIndex(row);
    benchmark::DoNotOptimize(w.Canvas1->grab());
    return msSince(t0);
}

void setLanguage(const std::string& lang) {
    App& app = App::get();
    if (app.currLang != lang) {
        app.currLang = lang;
        window().setup(true);
        drainEvents();
    }
}

// Every entry in both languages: selection (picture, page handed to the viewer, canvas paint); the
// page load's own end is waited for outside the timing.
void measureSelection(const std::string& scale) {
    std::vector<double> times, floorDecode, floorCached, loaded, floorLoad;
    App& app = App::get();
    for (const auto& lang : {Strings::kEnglish, Strings::kSpanish}) {
        setLanguage(lang);
        Window1& w = window();
        w.SearchBox->setText("");
        w.FillNamesListBox("");
        for (int row = 0; row < w.namesListbox->ListCount(); ++row) {
            auto item = w.itemOfRow(row);
            if (!item || item->IsBold)
                continue;
            const int before = w.webViewer->loadsFinished();
            const double s0 = Microseconds();
            times.push_back(selectAndPaint(row));
            Runtime::processEventsUntil([&] { return w.webViewer->loadsFinished() > before; }, 5000);
            loaded.push_back(msSince(s0));
            // Floor of the page's part: the same page loaded again, the engine's own work for it.
            const int again = w.webViewer->loadsFinished();
            const std::string page = w.webViewer->lastHTML();
            const double l0 = Microseconds();
            w.webViewer->LoadPage(page, App::pageBaseURL());
            Runtime::processEventsUntil([&] { return w.webViewer->loadsFinished() > again; }, 5000);
            floorLoad.push_back(msSince(l0));
            // Floors: the entry's background decoded and drawn at the canvas's size, and the cached
            // background drawn alone.
            const bool ant = item->CurrPicture == 0 || item->CurrPicture == 1;
            const std::string bgName = item->Name == "Information" ? "Legend" : ant ? "Ant" : "Post";
            double t0 = Microseconds();
            auto bg = app.getImage(bgName);
            auto target = Picture::New(std::max(1, w.Canvas1->Width()), std::max(1, w.Canvas1->Height()), 32);
            if (bg)
                target->graphics().DrawPicture(*bg, 0, 0, target->Width(), target->Height(), 0, 0, bg->Width(),
                                               bg->Height());
            floorDecode.push_back(msSince(t0));
            t0 = Microseconds();
            auto target2 = Picture::New(std::max(1, w.Canvas1->Width()), std::max(1, w.Canvas1->Height()), 32);
            if (bg)
                target2->graphics().DrawPicture(*bg, 0, 0, target2->Width(), target2->Height(), 0, 0, bg->Width(),
                                                bg->Height());
            floorCached.push_back(msSince(t0));
        }
    }
    setLanguage(Strings::kEnglish);
    const Stats s = statsOf(times), fd = statsOf(floorDecode), fc = statsOf(floorCached), l = statsOf(loaded),
                fl = statsOf(floorLoad);
    rows().push_back(
        {"select every entry, both languages, " + scale + ": p50", "decode+draw bg p50", fd.p50, s.p50, "ms", ""});
    rows().push_back({"select every entry, both languages, " + scale + ": p95", "decode+draw bg p95", fd.p95, s.p95,
                      "ms", "<= 16 ms, <= 1.5x"});
    rows().push_back(
        {"select every entry, both languages, " + scale + ": p95", "draw cached bg p95", fc.p95, s.p95, "ms", ""});
    rows().push_back(
        {"select every entry to its page loaded: p50", "the same page loaded again p50", fl.p50, l.p50, "ms", ""});
    rows().push_back(
        {"select every entry to its page loaded: p95", "the same page loaded again p95", fl.p95, l.p95, "ms", ""});
}

// A silent local server: it accepts connections and never says a word, like a stalled service.
struct SilentServer {
    QTcpServer server;
    std::vector<QTcpSocket*> held;
    SilentServer() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (auto* s = server.nextPendingConnection())
                held.push_back(s);
        });
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(server.serverPort()); }
};

// The connection probe of the start-up, waiting on the silent server for as long as the typing lasts.
std::shared_ptr<ConnectionCheckThread> startProbe(const SilentServer& silent) {
    setenv("CONCHIVA_SECURE_HOST", silent.host().c_str(), 1);
    auto probe = std::make_shared<ConnectionCheckThread>(std::make_shared<CriticalSection>(), 60 * 60 * 10);
    probe->s = std::make_shared<ConnectionCheckSocket>();
    probe->Run();
    Runtime::processEventsUntil([&] { return probe->hasEnteredLock(); }, 2000);
    drainEvents(50);
    return probe;
}

const char* const kContainsFloor = "SELECT id FROM PointInfo WHERE name LIKE ?1 OR description LIKE ?1 OR tcm LIKE ?1 "
                                   "OR aka LIKE ?1 OR emotions LIKE ?1";
#define BOUNDED(c) c " LIKE ?1 OR " c " LIKE ?2 OR " c " LIKE ?3 OR upper(" c ") = ?4"
const char* const kBoundedFloor = "SELECT id FROM PointInfo WHERE " BOUNDED("name") " OR " BOUNDED(
    "description") " OR " BOUNDED("tcm") " OR " BOUNDED("aka") " OR " BOUNDED("emotions");
#undef BOUNDED

const char* const kWords[] = {"pain", "heart", "liver", "shen", "stomach", "anxiety", "kidney", "point"};

// Words typed key by key through the search box's key handler, each key followed by the list's
// repaint; per breadth, and separately the keys that make a two-letter prefix. Each word is typed
// kTypingRounds times, so that a p95 is not just the slowest of a handful of keys.
constexpr int kTypingRounds = 3;
void measureTyping(const std::string& scale, const SilentServer* silent) {
    Window1& w = window();
    std::shared_ptr<ConnectionCheckThread> probe;
    if (silent)
        probe = startProbe(*silent);
    const std::string suffix = scale + (silent ? ", probe waiting" : "");
    for (int breadth = 0; breadth <= 3; ++breadth) {
        w.broadFocusedSlider->setValue(breadth);
        std::vector<double> keys, prefixKeys, floor;
        for (int round = 0; round < kTypingRounds; ++round) {
            for (const char* word : kWords) {
                const std::string text = word;
                for (size_t n = 1; n <= text.size(); ++n) {
                    const std::string typed = text.substr(0, n);
                    w.SearchBox->setText(typed);
                    const double t0 = Microseconds();
                    w.SearchBox_KeyUp(*w.SearchBox, typed.substr(n - 1));
                    benchmark::DoNotOptimize(w.namesListbox->grab());
                    const double ms = msSince(t0);
                    keys.push_back(ms);
                    if (n == 2)
                        prefixKeys.push_back(ms);
                    // Floor: one statement doing the same matching over the points' texts: the word
                    // bounded by blanks (or the whole text) at breadth 0, anywhere in the text above.
                    const double f0 = Microseconds();
                    const std::string upper = Uppercase(typed);
                    auto rs = breadth == 0
                                  ? App::get().txtDB->Select(
                                        kBoundedFloor, {SQLValue("% " + typed + " %"), SQLValue("%" + typed + " %"),
                                                        SQLValue("% " + typed + "%"), SQLValue(upper)})
                                  : App::get().txtDB->Select(kContainsFloor, {SQLValue("%" + typed + "%")});
                    int count = 0;
                    for (; rs && !rs->IsEOF(); rs->MoveNext())
                        ++count;
                    benchmark::DoNotOptimize(count);
                    floor.push_back(msSince(f0));
                }
                w.SearchBox->setText("");
                w.SearchBox_KeyUp(*w.SearchBox, "");
            }
        }
        const Stats k = statsOf(keys), p = statsOf(prefixKeys), f = statsOf(floor);
        const std::string b = "breadth " + std::to_string(breadth);
        rows().push_back({"keystroke, " + b + ", " + suffix + ": p95", "one matching statement p95", f.p95, k.p95, "ms",
                          "<= 16 ms, <= 5x"});
        rows().push_back({"keystroke, " + b + ", " + suffix + ": 2-letter p95", "one matching statement p95", f.p95,
                          p.p95, "ms", "<= 16 ms"});
    }
    w.broadFocusedSlider->setValue(1);
    if (probe) {
        probe->s->Close();
        Runtime::processEventsUntil([&] { return probe->Finished(); }, 2000);
        setenv("CONCHIVA_SECURE_HOST", "127.0.0.1:9", 1);
    }
}

// The language switch from the menu, to the re-selected entry painted.
void measureLanguageSwitch() {
    Window1& w = window();
    w.namesListbox->setListIndex(std::min(5, w.namesListbox->ListCount() - 1));
    drainEvents();
    std::vector<double> times, floor;
    for (int i = 0; i < 6; ++i) {
        App::get().currLang = i % 2 == 0 ? Strings::kSpanish : Strings::kEnglish;
        const double t0 = Microseconds();
        w.setup(true);
        benchmark::DoNotOptimize(w.Canvas1->grab());
        times.push_back(msSince(t0));
        drainEvents();
        const double f0 = Microseconds();
        auto db = database(i % 2 == 0 ? "tu-es.dat" : "tu.dat");
        db->Connect();
        db->Close();
        floor.push_back(msSince(f0));
    }
    setLanguage(Strings::kEnglish);
    App::get().currLang = Strings::kEnglish;
    w.setup(true);
    drainEvents();
    const Stats s = statsOf(times), f = statsOf(floor);
    rows().push_back({"language switch to the entry painted: p50", "one database open p50", f.p50, s.p50, "ms", ""});
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Quitting's connection check against a statistics server that never answers: wall and CPU.
void measureQuitUnreachable(const SilentServer& silent) {
    setenv("CONCHIVA_SECURE_HOST", silent.host().c_str(), 1);
    const double t0 = Microseconds();
    const double c0 = cpuSeconds();
    const bool connected = VelmoraWS::checkConnection();
    const double wall = msSince(t0);
    const double cpu = (cpuSeconds() - c0) * 1000.0;
    setenv("CONCHIVA_SECURE_HOST", "127.0.0.1:9", 1);
    benchmark::DoNotOptimize(connected);
    rows().push_back({"quit, statistics server silent: wall", "the probe's limit", 3000.0, wall, "ms", "same 3 s"});
    rows().push_back({"quit, statistics server silent: CPU", "the probe's limit", 3000.0, cpu, "ms", "~0 CPU"});
}

// ---------------------------------------------------------------------------------------------------
// Waits of the online services and of a locked notes database: each from where its answer is known
// (a refusal, a dropped handshake, a lock let go) to where the program goes on.

double median(std::vector<double> v);

// A site that takes each connection and drops it at once: a handshake that fails straight away.
struct DroppingServer {
    QTcpServer server;
    DroppingServer() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (auto* s = server.nextPendingConnection()) {
                s->abort();
                s->deleteLater();
            }
        });
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(server.serverPort()); }
};

// The probe before the last statistics send, against a plain connection attempt to the same place
// that waits until the site's refusal or drop is seen.
void measureProbe(const std::string& what, const std::string& host) {
    std::vector<double> floor, program;
    const auto colon = host.rfind(':');
    for (int i = 0; i < 3; ++i) {
        const double f0 = Microseconds();
        QTcpSocket plain;
        plain.connectToHost(QString::fromStdString(host.substr(0, colon)), quint16(std::stoi(host.substr(colon + 1))));
        QEventLoop loop;
        QObject::connect(&plain, &QAbstractSocket::disconnected, &loop, &QEventLoop::quit);
        QObject::connect(&plain, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        if (plain.state() != QAbstractSocket::UnconnectedState)
            loop.exec();
        floor.push_back(msSince(f0));
        drainEvents(5);
        setenv("CONCHIVA_SECURE_HOST", host.c_str(), 1);
        const double t0 = Microseconds();
        benchmark::DoNotOptimize(VelmoraWS::checkConnection());
        program.push_back(msSince(t0));
        setenv("CONCHIVA_SECURE_HOST", "127.0.0.1:9", 1);
        drainEvents(5);
    }
    rows().push_back({"connection probe, " + what + ": p50", "the plain connection's end p50", median(floor),
                      median(program), "ms", "ends with its answer"});
}

// Opening a note while another connection holds the notes database for 100 ms: the whole wait
// against the lock's own time, and the timer ticks (every 10 ms) the event loop ran meanwhile: none
// when the window is frozen.
void measureLockedNote() {
    auto notes = App::get().notesDB;
    SQLDatabase other;
    other.DatabaseFile = notes->DatabaseFile;
    other.EncryptionKey = notes->EncryptionKey;
    if (!other.Connect())
        return;
    std::vector<double> waits, lags, ticks;
    for (int i = 0; i < 5; ++i) {
        other.Execute("BEGIN EXCLUSIVE", {});
        double releasedAt = 0;
        int ticked = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticked; });
        ticker.start(10);
        const double t0 = Microseconds();
        std::thread holder([&] {
            usleep(100 * 1000);
            other.Execute("ROLLBACK", {});
            releasedAt = Microseconds();
        });
        NotesEditWindow::instance().loadNoteFromItemIDAndType(1, "Points");
        const double end = Microseconds();
        holder.join();
        ticker.stop();
        waits.push_back(msSince(t0));
        lags.push_back((end - releasedAt) / 1000.0);
        ticks.push_back(ticked);
        drainEvents(20);
    }
    NotesEditWindow::instance().Hide();
    other.Close();
    rows().push_back({"note opened, notes locked 100 ms: p50", "the lock's 100 ms", 100.0, median(waits), "ms", "~1x"});
    rows().push_back(
        {"  from the lock's end to the note: p50", "one retry slice", 5.0, median(lags), "ms", "a few ms"});
    rows().push_back(
        {"  window's timer ticks while waiting: p50", "ticks of 100 ms", 10.0, median(ticks), "", "not frozen"});
}

// Quitting with a statistics site that takes the connection and never answers (the probe waits its
// limit): when the main window is gone, against hiding one window, and when the Close event is over.
void measureQuit(const SilentServer& silent) {
    UpdateCheck& other = UpdateCheck::instance();
    other.Show();
    drainEvents(20);
    const double f0 = Microseconds();
    other.Hide();
    const double floor = msSince(f0);

    struct HideWatch : QObject {
        double at = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Hide && at == 0)
                at = Microseconds();
            return false;
        }
    } watch;
    Window1& w = window();
    w.widget()->installEventFilter(&watch);
    setenv("CONCHIVA_SECURE_HOST", silent.host().c_str(), 1);
    const double t0 = Microseconds();
    w.Close();
    const double end = msSince(t0);
    w.widget()->removeEventFilter(&watch);
    setenv("CONCHIVA_SECURE_HOST", "127.0.0.1:9", 1);
    rows().push_back({"quit, statistics site silent: window gone", "one window hidden", floor,
                      watch.at > 0 ? (watch.at - t0) / 1000.0 : end, "ms", "at once"});
    rows().push_back({"quit, statistics site silent: Close over", "the probe's limit", 3000.0, end, "ms", "unseen"});
}

// Last of all: quitting closes the main window for good.
void measureOnlineWaits(const SilentServer& silent) {
    DroppingServer dropping;
    measureProbe("site refuses", "127.0.0.1:" + std::to_string([] {
                                     QTcpServer s;
                                     s.listen(QHostAddress::LocalHost, 0);
                                     return int(s.serverPort());
                                 }()));
    measureProbe("handshake dropped", dropping.host());
    measureLockedNote();
    measureQuit(silent);
}

// RSS and PSS (kB) of a process and its descendants, from /proc.
std::vector<int> childrenOf(int pid) {
    std::vector<int> out;
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    int c;
    while (in >> c)
        out.push_back(c);
    return out;
}
void treeMemory(int pid, double& rssKB, double& pssKB, int except = 0) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        double kb = 0;
        fields >> key >> kb;
        if (key == "Rss:")
            rssKB += kb;
        else if (key == "Pss:")
            pssKB += kb;
    }
    for (int c : childrenOf(pid))
        if (c != except)
            treeMemory(c, rssKB, pssKB);
}

// Where a process tree's PSS goes: per process, and per kind of mapping (the heap and anonymous
// memory, shared memory, the libraries and other files), printed after the table.
struct MemoryShare {
    std::string process;
    double anonKB = 0, shmemKB = 0, filesKB = 0;
};
// Each tree's file pages by file name (PSS, kB), to show which libraries and data files the program
// touches beyond the bare window.
std::map<std::string, std::map<std::string, double>>& filePss() {
    static std::map<std::string, std::map<std::string, double>> files;
    return files;
}
std::vector<MemoryShare>& memoryShares() {
    static std::vector<MemoryShare> shares;
    return shares;
}
void shareOf(int pid, const std::string& tree, int except = 0) {
    MemoryShare m;
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::getline(comm, m.process);
    m.process = tree + ": " + m.process + " " + std::to_string(pid);
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::string line, kind = "anon", file;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (!first.empty() && first.back() != ':') {
            // A mapping's header: address, perms, offset, device, inode, path.
            std::string perms, offset, dev, inode, path;
            fields >> perms >> offset >> dev >> inode;
            std::getline(fields, path);
            path.erase(0, path.find_first_not_of(' '));
            if (path.empty() || path[0] == '[')
                kind = "anon";
            else if (path.rfind("/dev/shm", 0) == 0 || path.rfind("/memfd:", 0) == 0 ||
                     path.find("(deleted)") != std::string::npos)
                kind = "shm";
            else
                kind = "file";
            file = fs::path(path).filename().string();
        } else if (first == "Pss:") {
            double kb = 0;
            fields >> kb;
            (kind == "anon" ? m.anonKB : kind == "shm" ? m.shmemKB : m.filesKB) += kb;
            if (kind == "file")
                filePss()[tree][file] += kb;
        }
    }
    memoryShares().push_back(m);
    for (int c : childrenOf(pid))
        if (c != except)
            shareOf(c, tree);
}

// The main process's heap as the allocator sees it, and the pictures the program keeps between
// selections, at the moment of the memory measure.
std::vector<std::string>& heapNotes() {
    static std::vector<std::string> notes;
    return notes;
}
void noteHeapAndPictures() {
    char line[200];
    const struct mallinfo2 mi = mallinfo2();
    std::snprintf(line, sizeof line,
                  "heap: %.1f MB in use, %.1f MB free but kept by the allocator, %.1f MB in own mappings",
                  double(mi.uordblks) / 1048576.0, double(mi.fordblks) / 1048576.0, double(mi.hblkhd) / 1048576.0);
    heapNotes().push_back(line);
    App& a = App::get();
    std::snprintf(
        line, sizeof line,
        "SQLite: %.1f MB in all; page caches: text %.1f MB, images %.1f MB, localized images %.1f MB, notes %.1f MB",
        double(SQLDatabase::EngineMemoryUsed()) / 1048576.0, a.txtDB ? double(a.txtDB->CacheBytes()) / 1048576.0 : 0.0,
        a.imgDB ? double(a.imgDB->CacheBytes()) / 1048576.0 : 0.0,
        a.imgDBLocalized ? double(a.imgDBLocalized->CacheBytes()) / 1048576.0 : 0.0,
        a.notesDB ? double(a.notesDB->CacheBytes()) / 1048576.0 : 0.0);
    heapNotes().push_back(line);
    for (const auto& [name, p] : {std::pair{"anterior background", a.AnteriorBGImage},
                                  {"posterior background", a.PosteriorBGImage},
                                  {"overlay", a.overlayImage},
                                  {"current entry picture", a.currImage}}) {
        if (!p)
            continue;
        std::snprintf(line, sizeof line, "kept picture: %s %dx%d, %.1f MB", name, p->Width(), p->Height(),
                      double(p->Width()) * p->Height() * 4 / 1048576.0);
        heapNotes().push_back(line);
    }
}

void printMemoryShares() {
    std::printf("\n%-48s %12s %12s %12s %12s\n", "PSS by process", "heap+anon", "shared mem", "files", "total");
    for (const auto& m : memoryShares())
        std::printf("%-48s %9.1f MB %9.1f MB %9.1f MB %9.1f MB\n", m.process.c_str(), m.anonKB / 1024, m.shmemKB / 1024,
                    m.filesKB / 1024, (m.anonKB + m.shmemKB + m.filesKB) / 1024);
    for (const auto& note : heapNotes())
        std::printf("%s\n", note.c_str());
    // The files whose pages the program's tree holds most beyond the bare window's.
    std::vector<std::pair<double, std::string>> extra;
    for (const auto& [file, kb] : filePss()["program"])
        extra.push_back({kb - filePss()["bare"][file], file});
    std::sort(extra.rbegin(), extra.rend());
    std::printf("\n%-48s %12s %12s\n", "file pages beyond the bare window (PSS)", "program", "bare");
    for (std::size_t i = 0; i < extra.size() && i < 15; ++i)
        std::printf("%-48s %9.1f MB %9.1f MB\n", extra[i].second.c_str(), filePss()["program"][extra[i].second] / 1024,
                    filePss()["bare"][extra[i].second] / 1024);
    std::fflush(stdout);
}

// The bare toolkit and web view: this program started again in its floor mode. Both trees are
// measured while both run, so that the library pages they share are split between them alike;
// measuring the program alone would charge it the pages that the floor then shares with it.
void measureMemory(const char* self) {
    // Measured at rest, as a user leaves the program: the heap's spare memory goes back to the
    // system once no page has loaded for a moment.
    const auto& viewer = *window().webViewer;
    for (int i = 0; i < 10; ++i) {
        const int loads = viewer.loadsFinished();
        drainEvents(2500);
        if (viewer.loadsFinished() == loads)
            break;
    }
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", givenEngineFlags().c_str(), 1);
    const pid_t pid = fork();
    if (pid == 0) {
        execl(self, self, "--bare-window", nullptr);
        _exit(127);
    }
    // The child reports itself ready by creating its marker; it is measured and then stopped.
    const std::string marker = (fs::temp_directory_path() / ("conchiva-bench-bare-" + std::to_string(pid))).string();
    Runtime::processEventsUntil([&] { return fs::exists(marker); }, 30000);
    drainEvents(500);
    double rss = 0, pss = 0, bareRss = 0, barePss = 0;
    treeMemory(getpid(), rss, pss, pid);
    shareOf(getpid(), "program", pid);
    noteHeapAndPictures();
    treeMemory(pid, bareRss, barePss);
    shareOf(pid, "bare");
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    std::error_code ec;
    fs::remove(marker, ec);
    rows().push_back({"memory after every entry, both languages: RSS", "bare toolkit + web view", bareRss / 1024,
                      rss / 1024, "MB", ""});
    rows().push_back({"memory after every entry, both languages: PSS", "bare toolkit + web view", barePss / 1024,
                      pss / 1024, "MB", "<= floor + 60 MB"});
}

void printTable() {
    std::printf("\n%-62s %-26s %10s %10s %7s  %s\n", "measure", "floor", "floor", "program", "ratio", "goal");
    for (const auto& r : rows()) {
        char f[32], p[32];
        std::snprintf(f, sizeof f, "%.2f %s", r.floor, r.unit.c_str());
        std::snprintf(p, sizeof p, "%.2f %s", r.program, r.unit.c_str());
        std::printf("%-62s %-26s %10s %10s %6.2fx  %s\n", r.measure.c_str(), r.floorName.c_str(), f, p,
                    r.floor > 0 ? r.program / r.floor : 0.0, r.goal.c_str());
    }
    std::fflush(stdout);
}

void useResources(const std::shared_ptr<FolderItem>& folder) {
    App::get().resourcesFolder = folder;
    App::get().AnteriorBGImage = nullptr;
    App::get().PosteriorBGImage = nullptr;
    App::get().overlayImage = nullptr;
    window().setup(true);
    drainEvents(100);
}

// A started child's milliseconds to its first paint (0 on failure), and the moments it passed on the
// way, each named by the step it ends, in their order.
struct ChildStart {
    double total = 0;
    std::vector<std::pair<std::string, double>> steps;
};
ChildStart timeChild(const std::string& program, const char* mode);

double median(std::vector<double> v) { return statsOf(std::move(v)).p50; }

// Each step's median moment over the runs, in the order of the first run that passed them all.
std::vector<std::pair<std::string, double>> medianSteps(const std::vector<ChildStart>& runs) {
    std::vector<std::pair<std::string, double>> out;
    for (const auto& run : runs) {
        if (run.total <= 0)
            continue;
        for (const auto& [step, ms] : run.steps) {
            (void)ms;
            std::vector<double> at;
            for (const auto& r : runs)
                for (const auto& [s, m] : r.steps)
                    if (s == step)
                        at.push_back(m);
            out.push_back({step, median(at)});
        }
        break;
    }
    return out;
}

struct StartupBreakdown {
    std::string scale;
    std::vector<std::pair<std::string, double>> floor, program;
};
std::vector<StartupBreakdown>& startupBreakdowns() {
    static std::vector<StartupBreakdown> b;
    return b;
}

// The whole process started to the main window's first paint (the splash screen's delay left out),
// against the bare toolkit + web view window started to its first paint; medians of eleven, as a
// start-up varies by tens of milliseconds from one run to the next on a busy machine.
void measureStartup(const std::string& self, const std::string& scale, const std::string& program) {
    std::vector<ChildStart> runs, floorRuns;
    std::vector<double> times, floor;
    for (int i = 0; i < 11; ++i) {
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", givenEngineFlags().c_str(), 1);
        floorRuns.push_back(timeChild(self, "--bare-window"));
        runs.push_back(timeChild(program, "--startup"));
        floor.push_back(floorRuns.back().total);
        times.push_back(runs.back().total);
    }
    rows().push_back({"start-up to the main window painted, " + scale + ": p50", "bare window painted p50",
                      median(floor), median(times), "ms", "<= 1.15x"});
    startupBreakdowns().push_back({scale, medianSteps(floorRuns), medianSteps(runs)});
}

// Where the start-up's milliseconds go: each step's median moment since the process was started, and
// the time from the step before, for the bare window and the program.
void printStartupBreakdowns() {
    for (const auto& b : startupBreakdowns()) {
        for (const auto* side : {&b.floor, &b.program}) {
            std::printf("\nstart-up, %s, %s: p50 of 11 runs %22s %10s\n", b.scale.c_str(),
                        side == &b.floor ? "bare window" : "program", "since start", "step");
            double before = 0;
            for (const auto& [step, ms] : *side) {
                std::printf("  %-58s %9.1f ms %7.1f ms\n", step.c_str(), ms, ms - before);
                before = ms;
            }
        }
    }
    std::fflush(stdout);
}

void measureUserWaits(const char* self, const std::string& tempRoot) {
    SilentServer silent;
    const auto bundle = App::get().resourcesFolder;
    measureStartup(self, "1x", self);
    measureSelection("1x");
    measureMemory(self);
    measureTyping("1x", nullptr);
    measureTyping("1x", &silent);
    measureLanguageSwitch();
    const fs::path enlarged = fs::path(tempRoot) / "enlarged" / "Resources";
    if (makeEnlargedCopy(bundle->AbsolutePath(), enlarged, 10)) {
        useResources(std::make_shared<FolderItem>(enlarged.string()));
        std::printf("10x content: %zu entries\n", App::get().ListItems.size());
        measureTyping("10x", nullptr);
        measureTyping("10x", &silent);
        // The program finds its resources beside the folder of its executable.
        const fs::path copy = enlarged.parent_path() / "bin" / "conchiva-bench";
        std::error_code ec;
        fs::create_directories(copy.parent_path(), ec);
        fs::copy_file(fs::canonical(self), copy, fs::copy_options::overwrite_existing, ec);
        if (!ec)
            measureStartup(self, "10x", copy.string());
        useResources(bundle);
    } else {
        std::fprintf(stderr, "conchiva-bench: cannot make the enlarged copy\n");
    }
    measureQuitUnreachable(silent);
    printMemoryShares();
    measureOnlineWaits(silent);
    printTable();
    printStartupBreakdowns();
}

// The groups in the order they run; each group's floor is measured first.
// The per-user folder kept on a link to a folder where the user keeps other files: the start-up's
// care of it costs the same whatever else the folder holds. The floor is the folder with only the
// program's files.
void userFolderBench(benchmark::State& state, int otherFiles) {
    char pattern[] = "/tmp/conchiva-bench-XXXXXX";
    const std::string root = ::mkdtemp(pattern) ? pattern : "";
    const std::string folder = root + "/Conchiva PC";
    std::filesystem::create_directories(folder);
    for (const char* name : {"notes.db", "stat.dat", "currlang.dat"})
        std::ofstream(folder + "/" + name) << "x";
    for (int i = 0; i < otherFiles; ++i)
        std::ofstream(folder + "/photo-" + std::to_string(i) + ".jpg") << "x";
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string savedValue = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    for (auto _ : state)
        App::preparePerUserFolder();
    if (saved)
        ::setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
void BM_UserFolderFloorOwnFilesOnly(benchmark::State& state) { userFolderBench(state, 0); }
void BM_UserFolderWithOtherFiles(benchmark::State& state) { userFolderBench(state, int(state.range(0))); }

void registerAll() {
    auto reg = [](const char* name, void (*fn)(benchmark::State&), benchmark::TimeUnit unit) {
        return benchmark::RegisterBenchmark(name, fn)->Unit(unit)->UseRealTime();
    };
    using benchmark::kMicrosecond;
    using benchmark::kMillisecond;
    reg("Select/floor:DecodeAnt", BM_SelectFloorDecodeAnt, kMillisecond);
    reg("Select/GetImageAnt", BM_SelectGetImageAnt, kMillisecond);
    reg("Select/Protocol", BM_SelectProtocol, kMillisecond);
    reg("Select/BigChart", BM_SelectBigChart, kMillisecond);
    reg("Select/Point", BM_SelectPoint, kMillisecond);

    reg("Search/floor:SelectPointInfo", BM_SearchFloorSelectPoints, kMicrosecond);
    // Breadth -1: the search box cleared, the whole list filled again.
    reg("Search/FillList", BM_SearchList, kMicrosecond)->ArgName("breadth")->DenseRange(0, 3)->Arg(-1);

    reg("Start/floor:Connect", BM_StartFloorConnect, kMicrosecond);
    reg("Start/SetUp", BM_StartSetUp, kMicrosecond);
    reg("Start/WindowSetUp", BM_StartWindowSetUp, kMicrosecond);

    reg("Language/floor:Connect", BM_LanguageFloorConnect, kMicrosecond);
    reg("Language/SetUp", BM_LanguageSetUp, kMicrosecond);
    reg("Language/WindowSetUp", BM_LanguageWindowSetUp, kMicrosecond);

    reg("UserFolder/floor:OwnFilesOnly", BM_UserFolderFloorOwnFilesOnly, kMicrosecond);
    reg("UserFolder/WithOtherFiles", BM_UserFolderWithOtherFiles, kMicrosecond)
        ->ArgName("files")
        ->Arg(2000)
        ->Arg(10000);
}

// The console report, followed by each group's measurements as multiples of its floor.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            // With --benchmark_repetitions the median stands for the name; otherwise the one run does.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median)
                continue;
            const std::string name = shortName(run.run_name.str());
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            const std::string group = name.substr(0, name.find('/'));
            auto& list = name.find("/floor:") != std::string::npos ? m_floors[group] : m_measured[group];
            auto same = std::find_if(list.begin(), list.end(), [&](const Measured& m) { return m.name == name; });
            if (same == list.end())
                list.push_back({name, seconds});
            else if (median)
                same->seconds = seconds;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        auto& out = GetOutputStream();
        for (const char* group : {"Select", "Search", "Start", "Language"}) {
            const auto& floors = m_floors[group];
            if (floors.empty() || floors.front().seconds <= 0)
                continue;
            const Measured& floor = floors.front();
            char line[256];
            std::snprintf(line, sizeof line, "\n%s: floor %s = %.3f ms\n", group, floor.name.c_str(),
                          floor.seconds * 1e3);
            out << line;
            for (const auto& m : m_measured[group]) {
                std::snprintf(line, sizeof line, "  %-32s %10.3f ms  %7.1fx floor\n", m.name.c_str(), m.seconds * 1e3,
                              m.seconds / floor.seconds);
                out << line;
            }
        }
        out.flush();
    }

private:
    struct Measured {
        std::string name;
        double seconds = 0;
    };
    // The name without the options that the library appends ("/real_time", "/repeats:3").
    static std::string shortName(const std::string& name) {
        std::string out;
        size_t start = 0;
        while (start <= name.size()) {
            size_t end = name.find('/', start);
            if (end == std::string::npos)
                end = name.size();
            const std::string part = name.substr(start, end - start);
            if (part != "real_time" && part.rfind("repeats:", 0) != 0 && part.rfind("min_time:", 0) != 0)
                out += (out.empty() ? "" : "/") + part;
            start = end + 1;
        }
        return out;
    }
    std::map<std::string, std::vector<Measured>> m_floors;
    std::map<std::string, std::vector<Measured>> m_measured;
};

} // namespace

namespace {
int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The parent's clock before it started this process, and the moments the start-up passed since,
// each named by the step it ends.
int64_t g_startNs = 0;
std::vector<std::pair<std::string, double>>& startupMarks() {
    static std::vector<std::pair<std::string, double>> marks;
    return marks;
}
void markStartup(const std::string& step) { startupMarks().push_back({step, double(monotonicNs() - g_startNs) / 1e6}); }

// Prints the milliseconds from the process's start to the first paint that reaches `window` or a
// widget in it, then a line "<ms>\t<step>" per moment passed, and ends the process there.
struct FirstPaint : QObject {
    std::function<bool(QWidget*)> isWindow;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (isWindow(w->window())) {
                markStartup("first paint");
                std::printf("%.3f\n", startupMarks().back().second);
                for (const auto& [step, ms] : startupMarks())
                    std::printf("%.3f\t%s\n", ms, step.c_str());
                std::fflush(stdout);
                _exit(0);
            }
        }
        return false;
    }
};
void reportFirstPaint(std::function<bool(QWidget*)> isWindow) {
    auto* filter = new FirstPaint;
    filter->isWindow = std::move(isWindow);
    qApp->installEventFilter(filter);
}
void reportFirstPaint(QWidget* window) {
    reportFirstPaint([window](QWidget* w) { return w == window; });
}

// Marks `step` when `hook` first returns: the hooks that the start-up calls tell where it is.
template <class Result>
std::function<Result()> markedOnce(std::function<Result()> hook, std::string step) {
    auto done = std::make_shared<bool>(false);
    return [hook = std::move(hook), step = std::move(step), done]() -> Result {
        if constexpr (std::is_void_v<Result>) {
            hook();
            if (!std::exchange(*done, true))
                markStartup(step);
        } else {
            Result r = hook();
            if (!std::exchange(*done, true))
                markStartup(step);
            return r;
        }
    };
}

// The program's own start-up, as its entry runs it, with the splash screen handing over at once:
// ends at the main window's first paint.
int runStartup(int argc, char** argv) {
    g_startNs = std::strtoll(argv[2], nullptr, 10);
    markStartup("process started, libraries loaded");
    Runtime::init(argc, argv);
    markStartup("toolkit made");
    App::hooks().splashScreen =
        markedOnce<Window&>([]() -> Window& { return SplashScreen::instance(); }, "splash screen made");
    App::hooks().splashTimer = markedOnce<Timer&>(
        []() -> Timer& {
            Timer& t = SplashScreen::instance().mainWindowTimer;
            t.setPeriod(0); // the splash screen's delay is no part of the measure
            return t;
        },
        "splash screen shown");
    App::hooks().defaultMenuBar = []() -> std::shared_ptr<MenuBar> { return DefaultMenuBar::instance(); };
    App::hooks().updateWindow =
        markedOnce<Window&>([]() -> Window& { return UpdateCheck::instance(); }, "update window made");
    App::hooks().readContentAhead = [] {
        markStartup("single-instance lock, language and user folders");
        Window1::readContentAhead();
        markStartup("content read-ahead started");
    };
    Window1::registerWithSecondaryWindows();
    MainWindowLink& link = MainWindowLink::get();
    auto makeWindow = [window = link.window]() -> Window& {
        markStartup("splash screen handed over");
        return window();
    };
    link.window = markedOnce<Window&>(makeWindow, "main window made");
    link.setup = [setup = link.setup](bool reload) {
        setup(reload);
        markStartup("set-up done, window shown");
    };
    reportFirstPaint([](QWidget* w) {
        auto* ww = dynamic_cast<WindowWidget*>(w);
        return ww && Window1::exists() && ww->window == static_cast<Window*>(&Window1::instance());
    });
    markStartup("program's hooks set");
    Runtime::run(NewAppInstance());
    std::fprintf(stderr, "conchiva-bench: the main window was never painted\n");
    _exit(1);
}

// Starts this program again as `mode` and reads what it printed: its milliseconds, then its steps.
ChildStart timeChild(const std::string& program, const char* mode) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const std::string start = std::to_string(monotonicNs());
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        alarm(60);
        execl(program.c_str(), program.c_str(), mode, start.c_str(), nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[64];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ChildStart result;
    std::istringstream lines(out);
    std::string line;
    if (std::getline(lines, line))
        result.total = std::atof(line.c_str());
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
            result.steps.push_back({line.substr(tab + 1), std::atof(line.c_str())});
    }
    return result;
}

// The floor of the memory measure: the toolkit with one web view showing a small page, nothing else.
int runBareWindow(int argc, char** argv) {
    if (argc > 2) {
        g_startNs = std::strtoll(argv[2], nullptr, 10);
        markStartup("process started, libraries loaded");
    }
    QApplication app(argc, argv);
    markStartup("toolkit made");
    QWebEngineView view;
    view.resize(1000, 700);
    markStartup("web view made");
    if (argc > 2)
        reportFirstPaint(view.window());
    const std::string marker =
        (fs::temp_directory_path() / ("conchiva-bench-bare-" + std::to_string(getpid()))).string();
    QObject::connect(&view, &QWebEngineView::loadFinished, [marker] { std::ofstream(marker) << "ready"; });
    view.setHtml("<html><body><h1>Floor</h1><p>The bare web view.</p></body></html>");
    view.show();
    markStartup("window shown");
    return app.exec();
}
} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--bare-window")
        return runBareWindow(argc, argv);
    if (argc > 2 && std::string(argv[1]) == "--startup")
        return runStartup(argc, argv);
    // The offscreen display warns at every raise of the window. The toolkit reads its logging rules
    // before main, so the program starts itself again with them; QT_LOGGING_RULES set by hand wins.
    if (!std::getenv("QT_LOGGING_RULES")) {
        setenv("QT_LOGGING_RULES", "default.warning=false", 1);
        execv("/proc/self/exe", argv);
    }
    const std::string tempRoot = usePrivateFolders();
    if (tempRoot.empty()) {
        std::fprintf(stderr, "conchiva-bench: cannot make private folders\n");
        return 1;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The HTML viewer's engine refuses its sandbox as root and has no GPU here.
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    givenEngineFlags() = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // Usage statistics and update checks go nowhere: a closed loopback port refuses at once.
    setenv("CONCHIVA_WEB_HOST", "127.0.0.1:9", 1);
    setenv("CONCHIVA_SECURE_HOST", "127.0.0.1:9", 1);
    // Own options: --enlarge DIR [FACTOR] only writes the enlarged copy; --waits-only skips the
    // Google Benchmark groups and prints the table of what the user waits for; --online-waits prints
    // only the waits of the online services and the notes lock.
    std::string enlargeTo;
    int enlargeFactor = 10;
    bool waitsOnly = false;
    bool noWaits = false;
    bool onlineWaitsOnly = false;
    for (int i = 1; i < argc;) {
        const std::string a = argv[i];
        int used = 0;
        if (a == "--enlarge" && i + 1 < argc) {
            enlargeTo = argv[i + 1];
            used = 2;
            if (i + 2 < argc && std::atoi(argv[i + 2]) > 1) {
                enlargeFactor = std::atoi(argv[i + 2]);
                used = 3;
            }
        } else if (a == "--waits-only") {
            waitsOnly = true;
            used = 1;
        } else if (a == "--online-waits") {
            onlineWaitsOnly = true;
            used = 1;
        } else if (a == "--no-waits") {
            noWaits = true;
            used = 1;
        }
        if (used) {
            for (int j = i; j + used <= argc; ++j)
                argv[j] = argv[j + used];
            argc -= used;
        } else {
            ++i;
        }
    }
    // The default minimum time goes first, so that a flag given on the command line overrides it.
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, const_cast<char*>(kDefaultMinTime));
    args.push_back(nullptr);
    int argCount = argc + 1;
    benchmark::Initialize(&argCount, args.data());
    Runtime::init(argCount, args.data());

    int status = 0;
    {
        App& app = App::get();
        app.resourcesFolder = App::getResourcesFolder();
        if (!app.resourcesFolder || !app.resourcesFolder->Child("tu.dat")->Exists()) {
            std::fprintf(stderr, "conchiva-bench: no bundle resources beside %s\n", argv[0]);
            status = 1;
        } else {
            Settings::setConfigFile(app.resourcesFolder->Child("conchiva.conf")->AbsolutePath());
            if (!enlargeTo.empty()) {
                const bool ok = makeEnlargedCopy(app.resourcesFolder->AbsolutePath(), enlargeTo, enlargeFactor);
                std::fprintf(ok ? stdout : stderr, "%s %s (%dx)\n", ok ? "wrote" : "could not write", enlargeTo.c_str(),
                             enlargeFactor);
                benchmark::Shutdown();
                std::error_code ec;
                fs::remove_all(tempRoot, ec);
                Runtime::shutdown();
                return ok ? 0 : 1;
            }
            App::prepareScratchFolder();
            Strings::loadLangFilesFromDisk();
            app.currLang = Strings::kEnglish;
            Desktop::setMsgBoxHandler([](const std::string& m) { std::fprintf(stderr, "message: %s\n", m.c_str()); });
            Window1::registerWithSecondaryWindows();
            window().setup(false);
            // The first page load starts the web view's renderer; the measurements wait for it.
            Runtime::processEventsUntil([] { return window().webViewer->loadsFinished() > 0; }, 20000);
            drainEvents(300);
            if (!app.txtDB || !app.txtDB->IsConnected()) {
                std::fprintf(stderr, "conchiva-bench: the main window's set-up failed\n");
                status = 1;
            } else {
                if (onlineWaitsOnly) {
                    SilentServer silent;
                    measureOnlineWaits(silent);
                    printTable();
                } else if (!waitsOnly) {
                    registerAll();
                    RatioReporter reporter;
                    benchmark::RunSpecifiedBenchmarks(&reporter);
                }
                if (!noWaits && !onlineWaitsOnly)
                    measureUserWaits("/proc/self/exe", tempRoot);
            }
        }
        benchmark::Shutdown();
    }
    std::error_code ec;
    fs::remove_all(tempRoot, ec);
    Runtime::shutdown();
    return status;
}
