// RSS and PSS of the program's process tree after visiting every entry, against the bare toolkit +
// web view window, and where each tree's PSS goes: per process, per kind of mapping and per file.
#include "Waits.h"

#include "bench/common/BenchSession.h"
#include "bench/common/WaitTable.h"

#include "core/App.h"
#include "mainwindow/Window1.h"
#include "platform/Application.h"
#include "platform/HTMLViewer.h"
#include "platform/Picture.h"
#include "platform/SQLDatabase.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace bench {

namespace {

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

} // namespace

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
    const std::string marker = bareWindowMarker(pid);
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

} // namespace bench
