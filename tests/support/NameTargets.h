#pragma once

// What can stand at the name a file for the user is about to be written to:
// nothing, a regular file, a link to a file outside the folder, a link to a
// file inside it, a dangling link, a folder, a FIFO. Each is made at a path,
// beside a file outside the folder that no write may change.

#include "Mp3Builder.h"

#include <wx/filename.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace fixture {

struct NameTarget {
    enum Kind { Missing, Regular, LinkOutside, LinkInside, Dangling, Folder, Fifo };
    const char* what;
    Kind kind;

    bool isRegular() const { return kind == Regular; }
    bool isLink() const { return kind == LinkOutside || kind == LinkInside || kind == Dangling; }
    // What a write that never follows a link and never replaces anything but a
    // regular file is refused with; 0 where the name may be written.
    int refusal() const
    {
        switch (kind) {
        case LinkOutside:
        case LinkInside:
        case Dangling:
            return ELOOP;
        case Folder:
            return EISDIR;
        case Fifo:
            return EINVAL;
        default:
            return 0;
        }
    }
};

inline const std::vector<NameTarget>& NameTargets()
{
    static const std::vector<NameTarget> rows = {
        {"missing", NameTarget::Missing},
        {"a regular file", NameTarget::Regular},
        {"a link to a file outside", NameTarget::LinkOutside},
        {"a link to a file inside", NameTarget::LinkInside},
        {"a dangling link", NameTarget::Dangling},
        {"a folder", NameTarget::Folder},
        {"a FIFO", NameTarget::Fifo},
    };
    return rows;
}

// The files of one row: the name written to, a file outside whose bytes must
// stay, a file inside that a link may name, and where a dangling link points.
class NameTargetFiles {
public:
    static constexpr const char* OutsideText = "the user's own file outside";
    static constexpr const char* InsideText = "the user's own file inside";
    static constexpr const char* OldText = "old";

    NameTargetFiles(const std::string& path, const std::string& outsideFolder)
        : m_path(path)
        , m_outside(outsideFolder + "/outside.txt")
        , m_dangling(outsideFolder + "/created-through-a-link.txt")
        , m_inside(wxFileName(path).GetPath().ToStdString() + "/inside.txt")
    {
    }
    ~NameTargetFiles() { clear(); }

    void make(const NameTarget& target)
    {
        clear();
        writeFile(m_outside, bytes(OutsideText));
        writeFile(m_inside, bytes(InsideText));
        switch (target.kind) {
        case NameTarget::Missing:
            break;
        case NameTarget::Regular:
            writeFile(m_path, bytes(OldText));
            break;
        case NameTarget::LinkOutside:
            ASSERT_EQ(::symlink(m_outside.c_str(), m_path.c_str()), 0);
            break;
        case NameTarget::LinkInside:
            ASSERT_EQ(::symlink("inside.txt", m_path.c_str()), 0);
            break;
        case NameTarget::Dangling:
            ASSERT_EQ(::symlink(m_dangling.c_str(), m_path.c_str()), 0);
            break;
        case NameTarget::Folder:
            ASSERT_EQ(::mkdir(m_path.c_str(), 0755), 0);
            writeFile(m_path + "/kept.txt", bytes("kept"));
            break;
        case NameTarget::Fifo:
            ASSERT_EQ(::mkfifo(m_path.c_str(), 0644), 0);
            break;
        }
        m_made = kindAt(m_path);
    }

    // The checks every row shares: the files outside and inside are as they
    // were, no dangling link was followed, and, unless written is true, what
    // had the name still has it as it was.
    void expectUntouched(const NameTarget& target, bool written) const
    {
        EXPECT_EQ(text(m_outside), OutsideText) << "the file outside is unchanged";
        EXPECT_EQ(text(m_inside), InsideText) << "the file a link names is unchanged";
        EXPECT_FALSE(wxFileName::Exists(m_dangling, wxFILE_EXISTS_ANY)) << "a dangling link was not followed";
        if (written)
            return;
        EXPECT_EQ(kindAt(m_path), m_made) << "what had the name still has it";
        if (target.kind == NameTarget::Regular) {
            EXPECT_EQ(text(m_path), OldText);
        }
        if (target.kind == NameTarget::Folder) {
            EXPECT_EQ(text(m_path + "/kept.txt"), "kept");
        }
    }

    const std::string& path() const { return m_path; }

    static std::string text(const std::string& path)
    {
        const Bytes b = readFile(path);
        return std::string(b.begin(), b.end());
    }
    // The file type at path, links not followed; 0 when there is nothing.
    static mode_t kindAt(const std::string& path)
    {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
    }

private:
    void clear()
    {
        if (kindAt(m_path) == S_IFDIR)
            wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
        else
            ::unlink(m_path.c_str());
        ::unlink(m_inside.c_str());
        ::unlink(m_dangling.c_str());
    }

    std::string m_path;
    std::string m_outside;
    std::string m_dangling;
    std::string m_inside;
    mode_t m_made = 0;
};

} // namespace fixture
