// A file or folder, named by its path; it need not exist.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class Picture;

class FolderItem {
public:
    explicit FolderItem(std::string absolutePath);

    // The item named `name` inside this folder (it need not exist).
    std::shared_ptr<FolderItem> Child(const std::string& name) const;
    std::shared_ptr<FolderItem> Parent() const; // none at the root

    bool Exists() const;
    bool Directory() const; // true for an existing folder (a link to a folder is not followed)
    bool IsSymbolicLink() const;
    // The item itself with every link on its path followed; none when that path does not resolve.
    std::shared_ptr<FolderItem> Resolved() const;
    std::string Name() const;
    std::string AbsolutePath() const;
    // The path as a person reads it: the file system's bytes decoded once, as the toolkit decodes file
    // names, into UTF-8 text (a byte that is no character shows as a replacement character).
    std::string DisplayPath() const;
    // True when the system would refuse a path made of this item's and `extra` more bytes.
    bool TooDeepFor(size_t extra) const;
    // file: URL of the item, every byte outside RFC 3986's unreserved set and "/" percent-encoded.
    std::string URLPath() const;

    // Folder contents, numbered from 1 in a stable order (names sorted bytewise).
    int Count() const;
    std::shared_ptr<FolderItem> Item(int index) const; // none outside 1..Count()

    // Made private to the user (0700): the program keeps nothing in a folder that others should read.
    // When it gives false, errno says why.
    bool CreateAsFolder() const;
    // Deletes a file, a link (never its target) or an empty folder.
    bool Delete() const;
    // Renames the item (a file, folder or link) within its folder to `name`, which must be free: never
    // replaces anything. The item under its new name, or none.
    std::shared_ptr<FolderItem> Rename(const std::string& name) const;
    // Renames the item (a file, folder or link, never what a link leads to) within its folder to a free
    // name that keeps the original and says why and when: "notes.db" with tag "damaged" becomes
    // "notes-damaged-20261212-231500.db", with "-2", "-3"... added should that be taken. Never
    // replaces anything. The item under its new name, or none when it could not be renamed.
    std::shared_ptr<FolderItem> MoveAside(const std::string& tag) const;
    // Copies this file into the destination folder under the same name; false when the name is taken
    // or the copy fails.
    bool CopyFileTo(const FolderItem& destinationFolder) const;
    // Why this user may not read the item (and, with `write`, change it), in the system's words
    // ("Permission denied", "Read-only file system"); also when a folder on its path hides even whether
    // it exists. Empty when it may, or when it does not exist.
    std::string Refused(bool write) const;
    // Why this item is no file to read or write: "not a regular file but a named pipe" (a socket, a
    // device, a folder), looked at without opening it, links followed. Empty for a regular file and
    // where nothing is.
    std::string WhyNotARegularFile() const;
    // What stands at the item's name, looked at without opening it, links followed. A link that leads
    // nowhere is told apart from nothing at all.
    enum class Kind {
        Nothing,
        RegularFile,
        Folder,
        NamedPipe,
        Socket,
        CharacterDevice,
        BlockDevice,
        Unknown,
        LinkToNothing
    };
    Kind KindAtName() const;
    // Why an item of that kind is no file to read or write, as WhyNotARegularFile() says it.
    static std::string WhyNotARegularFile(Kind kind);
    // Opens a regular file to read (with `extraFlags`, such as O_NOFOLLOW), never waiting on a pipe's
    // writer should one take the name meanwhile: the descriptor, its size in `size`; -1 when it is no
    // regular file or cannot be opened.
    int OpenRegularFile(int extraFlags = 0, int64_t* size = nullptr) const;

    // Takes every permission of group and others away from an existing file or folder of the user's
    // own (a folder becomes at most 0700, a file at most 0600), never through a link. True when the
    // item is private afterwards.
    bool MakePrivate() const;

    // Whole-file text I/O (binary-safe). Writing goes to a new file beside the item that then
    // replaces it, so a crash leaves either the old or the new content. A replaced file keeps its
    // mode, a new one is private to the user (0600). A link or a folder at the name is never written
    // through or replaced: the write is refused and the link left as it was. Only a regular file is
    // read: a named pipe or a device would hold the program up or never end.
    std::optional<std::string> ReadAllText() const;
    bool WriteAllText(const std::string& text) const;

    std::shared_ptr<Picture> OpenAsPicture() const;

private:
    std::string m_path;
};

using FolderItemPtr = std::shared_ptr<FolderItem>;

// Folders the framework knows by name.
namespace SpecialFolder {
// $XDG_DATA_HOME, else ~/.local/share.
FolderItemPtr ApplicationData();
// $XDG_CONFIG_HOME, else ~/.config.
FolderItemPtr Preferences();
// A private per-user folder: $XDG_RUNTIME_DIR when it is set, owned by the user and mode 0700; else
// $TMPDIR (or /tmp) child "conchiva-<uid>", created 0700. When that folder is a link or belongs to
// someone else, a folder of our own with a unique name beside it ("conchiva-<uid>-XXXXXX", 0700),
// made once per run. None when no private folder can be made; never a shared one.
FolderItemPtr Temporary();
} // namespace SpecialFolder

// The running program's executable file.
FolderItemPtr ExecutableFile();
// A bare file name resolved in the folder that holds the application (the executable's folder).
FolderItemPtr GetFolderItemBesideApp(const std::string& name);
// The bundle's resources folder: the child "Resources" of the parent of the executable's folder.
FolderItemPtr ResourcesFolder();
