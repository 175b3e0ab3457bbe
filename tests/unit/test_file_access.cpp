// Whole-file reads and writes, copies and removals of files and folders.
#include "loader/file_access.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace basalt;

// A fresh folder, removed with everything in it at the end.
struct Scratch {
    // Set once by the constructor to the folder that mkdtemp created.
    std::string path;
    Scratch()
    {
        // mkdtemp replaces the six X's in this writable buffer and creates the folder with
        // owner-only access. The name is copied into path before the buffer goes out of scope.
        char name[] = "/tmp/basalt-files-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~Scratch() { remove_tree(path); }
    // Gives a path inside the folder. The name may hold further separators, as in "t/u/v".
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

// A failed read yields a marker text, so a failure cannot pass for an empty file.
std::string text_of(const std::string& path)
{
    const auto bytes = read_whole_file(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<unreadable>";
}

void write_text(const std::string& path, const std::string& text)
{
    ASSERT_TRUE(write_whole_file(path, text.data(), text.size())) << path;
}

// Keeps the permission bits with setuid, setgid and sticky and drops the file-type bits, so the
// result compares directly with values such as 0751.
mode_t mode_of(const std::string& path)
{
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

TEST(FileAccess, WholeFilesReadBackAndRefuseWhatIsNoFile)
{
    Scratch scratch;
    const std::string big(200000, 'x'); // more than one read block
    write_text(scratch / "big", big);
    EXPECT_EQ(text_of(scratch / "big"), big);
    write_text(scratch / "big", "short"); // truncates
    EXPECT_EQ(text_of(scratch / "big"), "short");
    write_text(scratch / "empty", "");
    EXPECT_EQ(text_of(scratch / "empty"), "");

    // A missing path and a folder both read as no value.
    EXPECT_FALSE(read_whole_file(scratch / "missing"));
    EXPECT_FALSE(read_whole_file(scratch.path)); // a folder
    ASSERT_EQ(::mkfifo((scratch / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(read_whole_file(scratch / "pipe", FileKinds::RegularOnly)); // would wait for a writer
    // The write fails when its parent folder is missing; the folder is not created.
    EXPECT_FALSE(write_whole_file(scratch / "no/such/folder", "x", 1));

    EXPECT_TRUE(is_regular_file((scratch / "big").c_str()));
    EXPECT_FALSE(is_regular_file(scratch.path.c_str()));
    EXPECT_TRUE(path_exists(scratch.path.c_str()));
    EXPECT_FALSE(path_exists((scratch / "missing").c_str()));
}

// copy_regular_file returns 0 or an errno value. With Keep, an existing target is left untouched
// and EEXIST is returned. With Replace, both the content and the permission bits are replaced, so
// 0600 becomes 0751. A missing source gives ENOENT, a folder source gives EINVAL, and neither
// leaves a target behind.
TEST(FileAccess, CopyRegularFileKeepsOrReplacesWithThePermissionBits)
{
    Scratch scratch;
    write_text(scratch / "a", "first");
    ::chmod((scratch / "a").c_str(), 0751);
    EXPECT_EQ(copy_regular_file((scratch / "a").c_str(), (scratch / "b").c_str(), Existing::Keep), 0);
    EXPECT_EQ(text_of(scratch / "b"), "first");
    EXPECT_EQ(mode_of(scratch / "b"), 0751u);

    write_text(scratch / "c", "a longer text than first");
    ::chmod((scratch / "c").c_str(), 0600);
    EXPECT_EQ(copy_regular_file((scratch / "a").c_str(), (scratch / "c").c_str(), Existing::Keep), EEXIST);
    EXPECT_EQ(text_of(scratch / "c"), "a longer text than first");
    EXPECT_EQ(copy_regular_file((scratch / "a").c_str(), (scratch / "c").c_str(), Existing::Replace), 0);
    EXPECT_EQ(text_of(scratch / "c"), "first");
    EXPECT_EQ(mode_of(scratch / "c"), 0751u);

    EXPECT_EQ(copy_regular_file((scratch / "missing").c_str(), (scratch / "d").c_str(), Existing::Keep), ENOENT);
    EXPECT_EQ(copy_regular_file(scratch.path.c_str(), (scratch / "d").c_str(), Existing::Keep), EINVAL);
    EXPECT_FALSE(path_exists((scratch / "d").c_str()));
}

TEST(FileAccess, FoldersAreCreatedCopiedAndRemovedWithTheirContent)
{
    Scratch scratch;
    // Every missing level is made, and calling again on an existing path succeeds; a file in the
    // way gives ENOTDIR.
    EXPECT_EQ(create_folders(scratch / "t/u/v"), 0);
    EXPECT_EQ(create_folders(scratch / "t/u/v/"), 0); // already there, trailing separator
    write_text(scratch / "t/top", "1");
    write_text(scratch / "t/u/v/deep", "2");
    ASSERT_EQ(::symlink("top", (scratch / "t/link").c_str()), 0);
    EXPECT_EQ(create_folders(scratch / "t/top/x"), ENOTDIR);

    EXPECT_EQ(copy_tree(scratch / "t", scratch / "copy"), 0);
    EXPECT_EQ(text_of(scratch / "copy/top"), "1");
    EXPECT_EQ(text_of(scratch / "copy/u/v/deep"), "2");
    EXPECT_EQ(text_of(scratch / "copy/link"), "1"); // links are followed: a file of its own
    EXPECT_TRUE(is_regular_file((scratch / "copy/link").c_str()));
    // An existing target is refused with EEXIST, and a single file as the source is copied as one
    // file.
    EXPECT_EQ(copy_tree(scratch / "t", scratch / "copy"), EEXIST);
    EXPECT_EQ(copy_tree(scratch / "t/top", scratch / "single"), 0);
    EXPECT_EQ(text_of(scratch / "single"), "1");

    // Removing a tree removes a link, not what it points to.
    ASSERT_EQ(::symlink((scratch / "copy").c_str(), (scratch / "t/u/outside").c_str()), 0);
    EXPECT_EQ(remove_tree(scratch / "t"), 0);
    EXPECT_FALSE(path_exists((scratch / "t").c_str()));
    EXPECT_EQ(text_of(scratch / "copy/top"), "1");
    // A second removal finds nothing and reports ENOENT.
    EXPECT_EQ(remove_tree(scratch / "t"), ENOENT);
}

TEST(FileAccess, NamesOfFoldersAndLinks)
{
    // The last component is dropped. With no separator the result is "", a root-level name gives
    // "/", and a trailing separator counts as the last component.
    const std::pair<std::string, std::string> cases[] = {
        {"bench/hello.bas", "bench"}, {"hello.bas", ""}, {"/x.bas", "/"}, {"/a/b/c", "/a/b"}, {"a/", "a"},
    };
    for (const auto& [path, parent] : cases)
        EXPECT_EQ(parent_folder(path), parent) << path;

    Scratch scratch;
    ASSERT_EQ(::symlink("some/target", (scratch / "link").c_str()), 0);
    // The stored text comes back unresolved even though it names nothing, and a missing path gives
    // "".
    EXPECT_EQ(link_target((scratch / "link").c_str()), "some/target");
    EXPECT_EQ(link_target((scratch / "missing").c_str()), "");
    char here[4096];
    ASSERT_TRUE(::getcwd(here, sizeof here));
    EXPECT_EQ(current_folder(), here);
}

}
