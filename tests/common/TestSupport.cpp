/*
 * Helpers for tests that touch files, environment variables and processes. TempDir, PrivateXdg and
 * EnvVar each change state in the constructor and undo it in the destructor, so they nest by
 * scope. The free functions read, write, date and list files, damage database pages on purpose,
 * and query outside tools.
 */
#include "TestSupport.h"

#include <QProcess>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/Settings.h"

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp replaces the XXXXXX in place and creates the folder for the owner only; on failure
    // the path stays empty, which the destructor checks.
    std::string pattern = (fs::temp_directory_path() / "conchiva-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    m_path = made ? std::string(made) : std::string();
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!m_path.empty())
        fs::remove_all(m_path, ec); // remove_all removes links, never their targets
}

namespace {
const char* kXdgVars[3] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"};
}

PrivateXdg::PrivateXdg() {
    // All three folders are taken before any variable changes, matched by index with kXdgVars.
    const std::string dirs[3] = {dataHome(), configHome(), runtimeDir()};
    for (int i = 0; i < 3; ++i) {
        if (const char* v = std::getenv(kXdgVars[i])) {
            m_had[i] = true;
            m_saved[i] = v;
        }
        fs::create_directories(dirs[i]);
        // Owner-only access replaces any other bits, as XDG_RUNTIME_DIR must be private to its
        // user.
        fs::permissions(dirs[i], fs::perms::owner_all, fs::perm_options::replace);
        setenv(kXdgVars[i], dirs[i].c_str(), 1);
    }
}

PrivateXdg::~PrivateXdg() {
    // Each variable goes back to its saved value, or is unset if it had none.
    for (int i = 0; i < 3; ++i) {
        if (m_had[i])
            setenv(kXdgVars[i], m_saved[i].c_str(), 1);
        else
            unsetenv(kXdgVars[i]);
    }
}

// The old value, if any, is saved first; a value of nullopt unsets the variable for the scope.
EnvVar::EnvVar(std::string name, const std::optional<std::string>& value) : m_name(std::move(name)) {
    if (const char* v = std::getenv(m_name.c_str()))
        m_saved = v;
    if (value)
        setenv(m_name.c_str(), value->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

EnvVar::~EnvVar() {
    if (m_saved)
        setenv(m_name.c_str(), m_saved->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

// Reads the whole file as bytes; a missing file gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates or truncates the file; failures are not reported.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Access and modification time both become now minus seconds, e.g. 3600 for an hour back; the
// result of utimensat is ignored.
void dateBack(const std::string& path, int seconds) {
    const time_t then = ::time(nullptr) - seconds;
    const timespec times[2] = {{then, 0}, {then, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// lstat reports a link itself, not its target; a missing path gives 0, and mask picks the bits,
// e.g. 0777 for permissions.
mode_t fileMode(const std::string& path, mode_t mask) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & mask : 0;
}

// A missing or unreadable folder gives an empty list through the error_code; names are sorted
// bytewise.
std::vector<std::string> namesInFolder(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> namesStartingWith(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names = namesInFolder(folder);
    // rfind starting at 0 only checks the front, so it tests whether name starts with prefix.
    std::erase_if(names, [&](const std::string& name) { return name.rfind(prefix, 0) != 0; });
    return names;
}

const std::string kLockOfAnotherHost = "4242\nconchiva\nan-earlier-container\n0123456789abcdef0123456789abcdef\n"
                                       "01234567-89ab-cdef-0123-456789abcdef\n";

// Counts down from pid_max - 1 until kill(pid, 0) fails with ESRCH; success or EPERM means a
// process holds that pid, so it is skipped.
pid_t aProcessNotRunningHere() {
    pid_t pid = pid_t(std::stol(readFile("/proc/sys/kernel/pid_max"))) - 1;
    while (pid > 1 && (::kill(pid, 0) == 0 || errno != ESRCH))
        --pid;
    return pid;
}

::testing::AssertionResult damagePage(const std::string& path, size_t page) {
    std::string bytes = readFile(path);
    // Pages are numbered from 1, and 32 bytes starting 200 bytes into the page are changed: page 1
    // means bytes 200 to 231.
    const size_t at = (page - 1) * kDatabasePageSize + 200;
    // page 0 is refused, as is a file no longer than at + 32.
    if (page == 0 || bytes.size() <= at + 32)
        return ::testing::AssertionFailure()
               << path << " holds " << bytes.size() << " bytes, too few to damage page " << page;
    // XOR with a fixed byte flips bits in place, so the file keeps its size.
    for (size_t i = at; i < at + 32; ++i)
        bytes[i] = char(bytes[i] ^ 0x5A);
    writeFile(path, bytes);
    return ::testing::AssertionSuccess();
}

std::string withPageZeroed(std::string bytes, size_t page) {
    // Pages are numbered from 1; the page must lie wholly within bytes.
    std::fill_n(bytes.begin() + std::ptrdiff_t((page - 1) * kDatabasePageSize), kDatabasePageSize, '\0');
    return bytes;
}

std::string bundleKey() {
    // Settings reads the bundle's config file only for this call, then an empty path resets it.
    Settings::setConfigFile(std::string(CONCHIVA_BUNDLE_DIR) + "/Resources/conchiva.conf");
    std::string key = Settings::DatabaseKey();
    Settings::setConfigFile("");
    return key;
}

std::string pdfInfo(const std::string& path) {
    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(path)});
    // Waits at most 10 seconds; a missing tool or a timeout gives whatever was written so far,
    // possibly nothing.
    info.waitForFinished(10000);
    return info.readAllStandardOutput().toStdString();
}
