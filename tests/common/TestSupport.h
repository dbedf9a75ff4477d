// Helpers shared by the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/DatabasePages.h"

// A fresh private folder for one test, removed (without following links) when it goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Points XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR at folders of a TempDir for its life.
class PrivateXdg {
public:
    PrivateXdg();
    ~PrivateXdg();
    const TempDir& root() const { return m_dir; }
    std::string dataHome() const { return m_dir.file("data"); }
    std::string configHome() const { return m_dir.file("config"); }
    std::string runtimeDir() const { return m_dir.file("runtime"); }

private:
    TempDir m_dir;
    std::string m_saved[3];
    bool m_had[3] = {};
};

// Sets an environment variable, or unsets it for no value, for the life of the object.
class EnvVar {
public:
    EnvVar(std::string name, const std::optional<std::string>& value);
    ~EnvVar();
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_saved;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// Dates a file's last access and change `seconds` back from now, as a file left that long ago.
void dateBack(const std::string& path, int seconds);

// The permission bits of the item itself (a link is not followed) under `mask`; 0 when it cannot be read.
mode_t fileMode(const std::string& path, mode_t mask = 0777);

// The names in a folder, sorted bytewise as FolderItem lists them; "." and ".." left out, none for a
// folder that cannot be read.
std::vector<std::string> namesInFolder(const std::string& folder);

// Those of namesInFolder(folder) that start with `prefix`, in the same order.
std::vector<std::string> namesStartingWith(const std::string& folder, const std::string& prefix);

// The page size of the database files that the program, its builder and the tests write (the library default).
constexpr size_t kDatabasePageSize = DatabasePages::kPageSize;

// Changes 32 bytes inside page `page` (counted from 1) of a database file, as a bad sector or a
// broken copy would. Fails, leaving the file as it was, when the file ends before those bytes.
::testing::AssertionResult damagePage(const std::string& path, size_t page);

// The file's bytes with page `page` (counted from 1) all zeros, as the engine reads a page that fails
// its check, and as a block lost to a power cut often reads.
std::string withPageZeroed(std::string bytes, size_t page);

// The database key that the bundle's settings file holds, read as the program reads it; the settings
// file is set back to none afterwards.
std::string bundleKey();

// What pdfinfo says of a PDF file: its title, its pages, its page size, ...
std::string pdfInfo(const std::string& path);

// A single-instance lock file in the toolkit's format (process, program, host name, machine and boot
// identity) of a copy on another host, as a container restarted under a new host name finds it.
extern const std::string kLockOfAnotherHost;

// A process id that runs nothing on this machine: the highest free one.
pid_t aProcessNotRunningHere();
