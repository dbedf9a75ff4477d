#include "platform/FolderItem.h"
#include "platform/Text.h"

#include "platform/Application.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Absolute, without "." and ".." parts, doubled or trailing slashes; worked on the bytes, so names
// in any encoding stay as they are.
std::string normalise(const std::string& path) {
    if (path.empty())
        return path;
    std::string full = path;
    if (full[0] != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd))
            full = std::string(cwd) + "/" + full;
        else
            full = "/" + full;
    }
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= full.size()) {
        size_t slash = full.find('/', pos);
        if (slash == std::string::npos)
            slash = full.size();
        std::string part = full.substr(pos, slash - pos);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        pos = slash + 1;
    }
    std::string out;
    for (const auto& part : parts)
        out += "/" + part;
    return out.empty() ? "/" : out;
}

bool lstatPath(const std::string& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

std::string envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// Makes the folder and the folders above it that are missing, each private to the user.
void makePath(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
}

std::string homeFolder() {
    std::string home = envOrEmpty("HOME");
    if (!home.empty())
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

// An XDG base folder: the variable when it holds an absolute path, else the fallback under the
// home folder. Made (private to the user) when missing, as the base-directory rules ask.
FolderItemPtr xdgFolder(const char* variable, const char* fallbackUnderHome) {
    std::string path = envOrEmpty(variable);
    if (path.empty() || path[0] != '/')
        path = homeFolder() + "/" + fallbackUnderHome;
    struct stat st;
    if (!lstatPath(path, st))
        makePath(path);
    return std::make_shared<FolderItem>(path);
}

bool isPrivateFolder(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700;
}

} // namespace

FolderItem::FolderItem(std::string absolutePath) : m_path(normalise(absolutePath)) {}

// A child name is one path component: a name holding "/" or NUL, or "." or "..", names no child.
std::shared_ptr<FolderItem> FolderItem::Child(const std::string& name) const {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return nullptr;
    return std::make_shared<FolderItem>(m_path == "/" ? "/" + name : m_path + "/" + name);
}

std::shared_ptr<FolderItem> FolderItem::Parent() const {
    if (m_path.empty() || m_path == "/")
        return nullptr;
    size_t slash = m_path.rfind('/');
    if (slash == std::string::npos)
        return nullptr;
    return std::make_shared<FolderItem>(slash == 0 ? std::string("/") : m_path.substr(0, slash));
}

// A symbolic link exists as an item of its own, even when its target is gone.
bool FolderItem::Exists() const {
    struct stat st;
    return lstatPath(m_path, st);
}

bool FolderItem::Directory() const {
    struct stat st;
    return lstatPath(m_path, st) && S_ISDIR(st.st_mode);
}

bool FolderItem::IsSymbolicLink() const {
    struct stat st;
    return lstatPath(m_path, st) && S_ISLNK(st.st_mode);
}

std::string FolderItem::Name() const {
    if (m_path == "/")
        return {};
    size_t slash = m_path.rfind('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

std::string FolderItem::AbsolutePath() const { return m_path; }

std::string FolderItem::DisplayPath() const {
    return QFile::decodeName(QByteArray::fromStdString(m_path)).toStdString();
}

// PATH_MAX counts the closing NUL.
bool FolderItem::TooDeepFor(size_t extra) const { return m_path.size() + extra >= PATH_MAX; }

std::string FolderItem::URLPath() const {
    std::string url = "file://" + EncodeURLComponent(m_path, "/");
    if (Directory() && url.back() != '/')
        url += '/';
    return url;
}

namespace {
// The folder's entry names, sorted bytewise; hidden names included, "." and ".." left out.
std::vector<std::string> listNames(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return names;
    while (const dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

int FolderItem::Count() const {
    if (!Directory())
        return 0;
    return int(listNames(m_path).size());
}

std::shared_ptr<FolderItem> FolderItem::Item(int index) const {
    if (index < 1 || !Directory())
        return nullptr;
    auto names = listNames(m_path);
    if (size_t(index) > names.size())
        return nullptr;
    return Child(names[size_t(index) - 1]);
}

// True only when this call made the folder; an item already standing there gives false.
bool FolderItem::CreateAsFolder() const { return !m_path.empty() && ::mkdir(m_path.c_str(), 0700) == 0; }

bool FolderItem::MakePrivate() const {
    struct stat st;
    if (!lstatPath(m_path, st) || st.st_uid != ::getuid() || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)))
        return false;
    if ((st.st_mode & 077) == 0)
        return true;
    // Refuses a link that took the item's place meanwhile instead of changing its target.
    return ::fchmodat(AT_FDCWD, m_path.c_str(), st.st_mode & 07700, AT_SYMLINK_NOFOLLOW) == 0;
}

std::shared_ptr<FolderItem> FolderItem::Resolved() const {
    char* real = ::realpath(m_path.c_str(), nullptr);
    if (!real)
        return nullptr;
    auto item = std::make_shared<FolderItem>(std::string(real));
    std::free(real);
    return item;
}

bool FolderItem::Delete() const {
    struct stat st;
    if (!lstatPath(m_path, st))
        return false;
    if (S_ISDIR(st.st_mode))
        return ::rmdir(m_path.c_str()) == 0;
    return ::unlink(m_path.c_str()) == 0;
}

namespace {
// Renames without replacing; a file system that cannot do so atomically gets a plain rename once the
// name was seen free. Sets errno to EEXIST when the name is taken.
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}
} // namespace

std::shared_ptr<FolderItem> FolderItem::Rename(const std::string& name) const {
    auto folder = Parent();
    auto target = folder ? folder->Child(name) : nullptr;
    return target && renameNoReplace(m_path, target->AbsolutePath()) ? target : nullptr;
}

std::shared_ptr<FolderItem> FolderItem::MoveAside(const std::string& tag) const {
    auto folder = Parent();
    const std::string name = Name();
    if (!folder || name.empty() || !Exists())
        return nullptr;
    // The extension stays last so that the file still opens as what it is; a leading dot is no
    // extension ("Conchiva PC" and ".hidden" have none).
    const size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    const std::string extension = hasExtension ? name.substr(dot) : std::string();
    const time_t now = ::time(nullptr);
    struct tm local {};
    char stamp[32] = "";
    if (::localtime_r(&now, &local))
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int attempt = 1; attempt <= 100; ++attempt) {
        std::string candidate = stem + "-" + tag + "-" + stamp;
        if (attempt > 1)
            candidate += "-" + std::to_string(attempt);
        auto target = folder->Child(candidate + extension);
        if (!target)
            return nullptr;
        if (renameNoReplace(m_path, target->AbsolutePath()))
            return target;
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

namespace {
// Reads the descriptor to its end, handing each chunk to `take`; false on a read error or when
// `take` refuses a chunk.
template <typename Take>
bool readChunks(int fd, Take take) {
    char buf[65536];
    for (;;) {
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        if (!take(buf, size_t(got)))
            return false;
    }
}

bool writeAll(int fd, const char* data, size_t size) {
    for (size_t done = 0; done < size;) {
        ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += size_t(put);
    }
    return true;
}
} // namespace

// The bytes go to a hidden temporary file in the destination first and are renamed to the final name
// only when complete, so a failed copy never leaves a partial file under that name.
bool FolderItem::CopyFileTo(const FolderItem& destinationFolder) const {
    struct stat src;
    if (::stat(m_path.c_str(), &src) != 0 || !S_ISREG(src.st_mode) || !destinationFolder.Directory())
        return false;
    auto target = destinationFolder.Child(Name());
    if (!target || target->Exists())
        return false;

    int in = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    std::string tmpl = destinationFolder.AbsolutePath() + "/." + Name() + ".XXXXXX";
    int out = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return false;
    }

    bool ok = readChunks(in, [out](const char* data, size_t size) { return writeAll(out, data, size); });
    ::close(in);
    ok = ok && ::fchmod(out, src.st_mode & 07777 & ~07000) == 0 && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    if (ok) {
        // Neither way replaces a file that appeared under the name meanwhile; a hard link stands in
        // on file systems that cannot rename without replacing.
        const std::string final = target->AbsolutePath();
        if (::renameat2(AT_FDCWD, tmpl.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        ok = errno == EINVAL && ::link(tmpl.c_str(), final.c_str()) == 0;
    }
    ::unlink(tmpl.c_str());
    return ok;
}

std::string FolderItem::Refused(bool write) const {
    if (::access(m_path.c_str(), R_OK | (write ? W_OK : 0)) == 0 || errno == ENOENT || errno == ENOTDIR)
        return {};
    return std::strerror(errno);
}

std::string FolderItem::WhyNotARegularFile() const { return WhyNotARegularFile(KindAtName()); }

std::string FolderItem::WhyNotARegularFile(Kind found) {
    const char* kind = nullptr;
    switch (found) {
    case Kind::Nothing:
    case Kind::RegularFile:
    case Kind::LinkToNothing:
        return {};
    case Kind::Folder:
        kind = "a folder";
        break;
    case Kind::NamedPipe:
        kind = "a named pipe";
        break;
    case Kind::Socket:
        kind = "a socket";
        break;
    case Kind::CharacterDevice:
        kind = "a character device";
        break;
    case Kind::BlockDevice:
        kind = "a block device";
        break;
    case Kind::Unknown:
        kind = "of an unknown kind";
        break;
    }
    return std::string("not a regular file but ") + kind;
}

FolderItem::Kind FolderItem::KindAtName() const {
    struct stat st;
    if (::stat(m_path.c_str(), &st) != 0)
        return IsSymbolicLink() ? Kind::LinkToNothing : Kind::Nothing;
    return S_ISREG(st.st_mode)    ? Kind::RegularFile
           : S_ISDIR(st.st_mode)  ? Kind::Folder
           : S_ISFIFO(st.st_mode) ? Kind::NamedPipe
           : S_ISSOCK(st.st_mode) ? Kind::Socket
           : S_ISCHR(st.st_mode)  ? Kind::CharacterDevice
           : S_ISBLK(st.st_mode)  ? Kind::BlockDevice
                                  : Kind::Unknown;
}

int FolderItem::OpenRegularFile(int extraFlags, int64_t* size) const {
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | extraFlags);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (size)
        *size = int64_t(st.st_size);
    return fd;
}

std::optional<std::string> FolderItem::ReadAllText() const {
    if (!WhyNotARegularFile().empty())
        return std::nullopt;
    // Should a pipe take the name after the look, the opening does not wait for its writer, and the
    // descriptor's own check refuses it.
    const int fd = OpenRegularFile();
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    const bool ok = readChunks(fd, [&bytes](const char* data, size_t size) {
        bytes.append(data, size);
        return true;
    });
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return bytes;
}

bool FolderItem::WriteAllText(const std::string& text) const {
    auto folder = Parent();
    if (!folder || Name().empty())
        return false;
    struct stat old;
    const bool replacing = lstatPath(m_path, old);
    if (replacing && !S_ISREG(old.st_mode))
        return false;
    // mkostemp makes the new file 0600 and never opens one that is already there.
    std::string tmpl = folder->AbsolutePath() + "/." + Name() + ".XXXXXX";
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, text.data(), text.size());
    if (ok && replacing)
        ok = ::fchmod(fd, old.st_mode & 0777) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    // A rename replaces whatever took the name meanwhile, a link included, and never writes through it.
    if (ok && ::rename(tmpl.c_str(), m_path.c_str()) == 0)
        return true;
    ::unlink(tmpl.c_str());
    return false;
}

namespace SpecialFolder {

FolderItemPtr ApplicationData() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }

FolderItemPtr Preferences() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }

namespace {
// Our own folder at `path`, opened without following a link and checked and fixed through the
// descriptor, so that it cannot be exchanged between the test and the fix. Looser permissions are
// tightened to 0700.
bool claimPrivateFolder(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
    if (ok && (st.st_mode & 0777) != 0700)
        ok = ::fchmod(fd, 0700) == 0 && ::fstat(fd, &st) == 0 && isPrivateFolder(st);
    ::close(fd);
    return ok;
}

struct Fallback {
    std::string base;
    std::string path;
};

Fallback& fallback() {
    static Fallback f;
    return f;
}

void removeFallbackIfEmpty() {
    if (!fallback().path.empty())
        ::rmdir(fallback().path.c_str());
}

// When the usual name is taken by someone else's folder or a link, a uniquely named folder beside it
// stands in: mkdtemp makes it 0700 and never reuses an existing one. One per run, removed at exit
// when the program left it empty.
FolderItemPtr fallbackTemporary(const std::string& base, const std::string& prefix) {
    Fallback& f = fallback();
    if (f.base == base && !f.path.empty() && claimPrivateFolder(f.path))
        return std::make_shared<FolderItem>(f.path);
    std::string tmpl = prefix + "-XXXXXX";
    if (!::mkdtemp(tmpl.data()) || !claimPrivateFolder(tmpl))
        return nullptr;
    static const bool registered = std::atexit(removeFallbackIfEmpty) == 0;
    (void)registered;
    removeFallbackIfEmpty(); // the one of an earlier base, if the program left it empty
    f = {base, tmpl};
    return std::make_shared<FolderItem>(tmpl);
}
} // namespace

// The scratch folder holds pictures that pages refer to by path, so nobody else may own it or
// swap it for a link.
FolderItemPtr Temporary() {
    std::string runtime = envOrEmpty("XDG_RUNTIME_DIR");
    struct stat st;
    if (!runtime.empty() && runtime[0] == '/' && lstatPath(runtime, st) && isPrivateFolder(st))
        return std::make_shared<FolderItem>(runtime);

    std::string base = envOrEmpty("TMPDIR");
    if (base.empty() || base[0] != '/')
        base = "/tmp";
    std::string path = base + "/conchiva-" + std::to_string(::getuid());
    if ((::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) && claimPrivateFolder(path))
        return std::make_shared<FolderItem>(path);
    return fallbackTemporary(base, path);
}

} // namespace SpecialFolder

FolderItemPtr ExecutableFile() {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0)
        return std::make_shared<FolderItem>(std::string(buf, size_t(n)));
    if (QCoreApplication::instance())
        return std::make_shared<FolderItem>(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
    return nullptr;
}

FolderItemPtr GetFolderItemBesideApp(const std::string& name) {
    auto exe = ExecutableFile();
    auto folder = exe ? exe->Parent() : nullptr;
    return folder ? folder->Child(name) : nullptr;
}

FolderItemPtr ResourcesFolder() {
    auto exe = ExecutableFile();
    auto bin = exe ? exe->Parent() : nullptr;
    auto bundle = bin ? bin->Parent() : nullptr;
    return bundle ? bundle->Child("Resources") : nullptr;
}

std::shared_ptr<FolderItem> Application::ExecutableFile() const { return ::ExecutableFile(); }
