// Files and folders through the system calls: whole-file reads and writes,
// tests, copies and removals. The runtime uses these rather than the C++
// library's file streams and std::filesystem, which would bring the library's
// locale machinery (some thirty kilobytes of tables that every start must
// relocate) into the executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace basalt {

// The whole content of a file, or nothing when it cannot be opened or read
// (errno says why). `regular_only` refuses devices, pipes and folders, which
// could be read for ever or not at all.
enum class FileKinds : uint8_t { Any, RegularOnly };
std::optional<std::vector<uint8_t>> read_whole_file(const std::string& path, FileKinds kinds = FileKinds::Any);

// Creates or truncates the file and writes the bytes; false on any failure.
bool write_whole_file(const std::string& path, const void* data, size_t size);

bool is_regular_file(const char* path); // follows symbolic links
bool path_exists(const char* path);     // follows symbolic links

// The working folder; empty on failure (errno says why).
std::string current_folder();

// The target of a symbolic link; empty on failure.
std::string link_target(const char* path);

// Everything before the last '/' ("" for a bare name, "/" for a file at the root).
std::string parent_folder(std::string_view path);

// The following return 0 or the errno value of the first failure.
enum class Existing : uint8_t { Keep, Replace };
// Copies a regular file with its permission bits; Keep fails with EEXIST when
// the target exists.
int copy_regular_file(const char* from, const char* to, Existing existing);
// Creates the folder and any missing parents.
int create_folders(const std::string& path);
// Copies a file, or a folder with everything in it (links followed).
int copy_tree(const std::string& from, const std::string& to);
// Removes a file or link, or a folder with everything in it (links not followed).
int remove_tree(const std::string& path);

}
