// Helpers shared by the tests.
#pragma once

#include <memory>
#include <optional>
#include <string>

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
