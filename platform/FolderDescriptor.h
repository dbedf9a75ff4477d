// Platform-internal: a folder reached through its descriptor. Not for program folders.
#pragma once

#include <string>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

// A folder held open by its descriptor, whose name in /proc is short and leads to the same folder
// while the descriptor is open: for a file whose own path is too long, or no text, for the library
// that opens it.
class FolderDescriptor {
public:
    FolderDescriptor() = default;
    ~FolderDescriptor() { close(); }
    FolderDescriptor(FolderDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FolderDescriptor& operator=(FolderDescriptor&& other) noexcept {
        if (this != &other) {
            close();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }

    // Holds `folder` open, letting go of any folder held before; false when it cannot be opened.
    bool open(const std::string& folder) {
        close();
        m_fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        return m_fd >= 0;
    }
    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    bool isOpen() const { return m_fd >= 0; }
    // The folder's short name, while it is open.
    std::string path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

private:
    int m_fd = -1;
};
