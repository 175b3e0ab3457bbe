// Built-in functions that ask the file system about files and directories:
// existence tests, the current directory and the one directory search of the
// program, with the entry it stands on.
//
// Patterns are read as Windows reads them: '*' any run of characters, '?' one
// character, letters without regard to case, "*.*" every name, and a pattern
// "name.*" also the bare "name". Attributes come from stat: directory (16),
// read-only (1) when the owner may not write, hidden (2) for names that start
// with a dot other than "." and "..". The short name is the name itself when it
// already fits the 8.3 form, else empty: this file system keeps no short names.
#include "eval/function_handlers.hpp"
#include "values/numeric.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace basalt {

namespace {

// describe_entry sets only the directory, read-only and hidden bits; the system and volume bits
// are used only in the filter mask that passes applies.
constexpr uint8_t kReadOnly = 1, kHidden = 2, kSystem = 4, kVolume = 8, kDirectory = 16;

// size keeps only the low 32 bits of the file size, read as signed; modified is the raw
// modification time, converted only when a Found function asks for it.
struct FoundEntry {
    std::string name;
    std::string short_name;
    int32_t size = 0;
    uint8_t attributes = 0;
    time_t modified = 0;
};

// fn_find_first_name fills entries and advance consumes them through next. current and has_entry
// are left alone when a search ends or a new one starts, so the Found functions keep describing
// the last entry handed out, even after a later search that finds nothing.
struct DirectorySearch : SubsystemState {
    static constexpr SubsystemSlot kSlot = SubsystemSlot::DirectorySearch;
    bool open = false;
    std::vector<FoundEntry> entries; // the matching entries, in name order
    size_t next = 0;
    uint8_t filter = 0;
    bool has_entry = false;
    FoundEntry current;
};

// Folds only ASCII A to Z; any other byte, including non-ASCII letters, must match exactly.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Matches greedily and backtracks only to the last '*'. For "a*c" against "abc": 'a' matches, the
// star is remembered at resume 1, 'c' fails on 'b', so the star takes 'b' and 'c' then matches
// 'c'.
bool wildcard_match(std::string_view pattern, std::string_view name)
{
    size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "abc*" matches "abc".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool windows_match(std::string_view pattern, std::string_view name)
{
    if (wildcard_match(pattern, name))
        return true;
    // "x.*" also stands for "x" without an extension ("*.*" for every name).
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return wildcard_match(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

// Needs a base of 1 to 8 bytes and at most one dot followed by 1 to 3 bytes. "readme.txt" fits,
// while "a.b.c" does not because its extension "b.c" holds a dot. Bytes of 128 and above are
// accepted.
bool fits_short_form(std::string_view name)
{
    static constexpr std::string_view kAllowed = "!#$%&'()-@^_`{}~";
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    // A leading dot leaves the base empty, so ".profile" gets no short name; a trailing dot, as in
    // "name.", is refused as well.
    if (base.empty() || base.size() > 8 || extension.size() > 3 ||
        (dot != std::string_view::npos && extension.empty()) || extension.find('.') != std::string_view::npos)
        return false;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || u >= 128 ||
            kAllowed.find(c) != std::string_view::npos)
            continue;
        return false;
    }
    return true;
}

bool describe_entry(const std::string& directory, const std::string& name, FoundEntry& entry)
{
    const std::string path = directory + "/" + name;
    struct stat info{};
    // stat follows links; lstat lets a link whose target is gone still be listed, described by the
    // link itself. Any entry that fails both is left out of the search.
    if (stat(path.c_str(), &info) != 0 && lstat(path.c_str(), &info) != 0)
        return false;
    entry.name = name;
    entry.short_name = fits_short_form(name) ? name : std::string();
    // For example, a 3 GiB file (3221225472 bytes) comes out as -1073741824.
    entry.size = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(info.st_size)));
    entry.modified = info.st_mtime;
    entry.attributes = 0;
    if (S_ISDIR(info.st_mode))
        entry.attributes |= kDirectory;
    // Only the owner's write bit counts, whoever runs the program.
    if ((info.st_mode & S_IWUSR) == 0)
        entry.attributes |= kReadOnly;
    // "." is excluded by its length and ".." by name.
    if (name.size() > 1 && name[0] == '.' && name != "..")
        entry.attributes |= kHidden;
    return true;
}

// The special kinds (hidden, system, volume label, directory) need their bit
// in the filter; ordinary files always match.
bool passes(const FoundEntry& entry, uint8_t filter)
{
    constexpr uint8_t kSpecial = kHidden | kSystem | kVolume | kDirectory;
    // With filter 0, a directory gives 16 & 30 & 255 = 16, so it is rejected; with filter 16 it
    // passes. Read-only is not a special kind, so it never excludes an entry.
    return (entry.attributes & kSpecial & ~filter) == 0;
}

// Returns the next entry that passes the filter and moves it into current. Once the entries run
// out, or when the search is not open, it closes the search and returns an empty string.
std::string advance(DirectorySearch& search)
{
    while (search.open && search.next < search.entries.size()) {
        FoundEntry& entry = search.entries[search.next++];
        if (!passes(entry, search.filter))
            continue;
        search.current = std::move(entry);
        search.has_entry = true;
        return search.current.name;
    }
    search.open = false;
    search.entries.clear();
    return {};
}

// The DOS date (high 16 bits) and time (low 16 bits) of broken-down time; 0
// outside the years 1980 to 2107, which the form cannot hold.
uint32_t dos_date_time(const std::tm& t)
{
    const int year = t.tm_year + 1900;
    if (year < 1980 || year > 2107)
        return 0;
    // The year offset goes in bits 9 to 15, the month in bits 5 to 8 and the day in bits 0 to 4;
    // the time holds the hour, the minute and the seconds halved. For 2024-03-15 10:30:42 the date
    // is 22639 and the time 21461.
    const uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
    const uint32_t time = static_cast<uint32_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
    // Any year the form accepts gives a nonzero date, since the month is at least 1, so 0 can
    // safely mean no time.
    return date << 16 | time;
}

uint32_t dos_of(time_t when, bool local)
{
    std::tm parts{};
    // A failed conversion also gives 0, which the callers treat as no time.
    if ((local ? localtime_r(&when, &parts) : gmtime_r(&when, &parts)) == nullptr)
        return 0;
    return dos_date_time(parts);
}

const FoundEntry* current_entry(Interpreter& interpreter)
{
    // subsystem_if_started does not create the search, so before any FindFirst this returns null.
    DirectorySearch* search = interpreter.state().subsystem_if_started<DirectorySearch>();
    return search && search->has_entry ? &search->current : nullptr;
}

}

void fn_file_exists(Interpreter& interpreter, EvalStacks& stacks)
{
    interpreter.evaluate_last();
    struct stat info{};
    const std::string& path = interpreter.state().last_string;
    // Any failure of stat gives 0, a missing path as much as a denied one, and so does a
    // directory.
    stacks.push_number(stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) ? 1 : 0);
}

void fn_dir_exists(Interpreter& interpreter, EvalStacks& stacks)
{
    interpreter.evaluate_last();
    struct stat info{};
    const std::string& path = interpreter.state().last_string;
    stacks.push_number(stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 1 : 0);
}

void fn_current_dir(Interpreter&, EvalStacks& stacks)
{
    // The buffer doubles from 4096 bytes for as long as getcwd fails, stopping at 1 MiB; the
    // result is cut at its first zero byte.
    std::string path(4096, '\0');
    while (getcwd(path.data(), path.size()) == nullptr && path.size() < (1u << 20))
        path.resize(path.size() * 2);
    path.resize(path.find('\0'));
    stacks.push_string_slot() = std::move(path);
}

void fn_find_first_name(Interpreter& interpreter, EvalStacks& stacks)
{
    interpreter.evaluate_last();
    const std::string pattern_text = interpreter.state().last_string;
    // Only the low byte of the rounded number is kept as the filter.
    const uint8_t filter = static_cast<uint8_t>(round32(interpreter.evaluate_number()) & 0xFF);
    DirectorySearch& search = interpreter.state().subsystem<DirectorySearch>();
    // The search is reset before the scan, so an opendir failure leaves it closed and empty and
    // advance returns an empty string.
    search.open = false;
    search.entries.clear();
    search.next = 0;
    search.filter = filter;

    const size_t slash = pattern_text.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : pattern_text.substr(0, slash);
    const std::string pattern = slash == std::string::npos ? pattern_text : pattern_text.substr(slash + 1);
    if (DIR* dir = opendir(directory.c_str())) {
        while (const dirent* item = readdir(dir)) {
            const std::string name = item->d_name;
            FoundEntry entry;
            // readdir also yields "." and "..", which "*" patterns match; both are directories, so
            // passes keeps them only when 16 is in the filter.
            if (windows_match(pattern, name) && describe_entry(directory, name, entry))
                search.entries.push_back(std::move(entry));
        }
        closedir(dir);
        // std::string's less-than compares bytes, so uppercase names sort before lowercase ones.
        std::sort(search.entries.begin(), search.entries.end(),
                  [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
        search.open = true;
    }
    stacks.push_string(advance(search));
}

void fn_find_next_name(Interpreter& interpreter, EvalStacks& stacks)
{
    DirectorySearch* search = interpreter.state().subsystem_if_started<DirectorySearch>();
    // Before any FindFirst there is no search, and the result is empty.
    stacks.push_string(search ? advance(*search) : std::string());
}

void fn_found_name(Interpreter& interpreter, EvalStacks& stacks)
{
    const FoundEntry* entry = current_entry(interpreter);
    stacks.push_string(entry ? std::string_view(entry->name) : std::string_view());
}

void fn_found_short_name(Interpreter& interpreter, EvalStacks& stacks)
{
    const FoundEntry* entry = current_entry(interpreter);
    stacks.push_string(entry ? std::string_view(entry->short_name) : std::string_view());
}

void fn_found_size(Interpreter& interpreter, EvalStacks& stacks)
{
    const FoundEntry* entry = current_entry(interpreter);
    stacks.push_number(entry ? entry->size : 0);
}

void fn_found_attr(Interpreter& interpreter, EvalStacks& stacks)
{
    const FoundEntry* entry = current_entry(interpreter);
    stacks.push_number(entry ? entry->attributes : 0);
}

void fn_found_time(Interpreter& interpreter, EvalStacks& stacks)
{
    const FoundEntry* entry = current_entry(interpreter);
    const uint32_t dos = entry ? dos_of(entry->modified, true) : 0;
    if (dos == 0) {
        stacks.push_string({});
        return;
    }
    char text[16];
    // Hours and minutes of the local time with seconds dropped, for example 21461 gives "10:30";
    // the hour is not padded.
    std::snprintf(text, sizeof text, "%u:%02u", (dos >> 11) & 31, (dos >> 5) & 63);
    stacks.push_string(text);
}

void fn_found_date(Interpreter& interpreter, EvalStacks& stacks)
{
    // The date as the file system stores it: universal time, not local.
    const FoundEntry* entry = current_entry(interpreter);
    // This is universal time while FoundTime uses local time, so near midnight the two can name
    // different days. The date 22639 prints as "3-15-2024": month, day and year, unpadded.
    const uint32_t dos = entry ? dos_of(entry->modified, false) : 0;
    if (dos == 0) {
        stacks.push_string({});
        return;
    }
    const uint32_t date = dos >> 16;
    char text[24];
    std::snprintf(text, sizeof text, "%u-%u-%u", (date >> 5) & 15, date & 31, (date >> 9) + 1980);
    stacks.push_string(text);
}

void fn_found_dos_time(Interpreter& interpreter, EvalStacks& stacks)
{
    const FoundEntry* entry = current_entry(interpreter);
    // The value is pushed as signed 32 bits, so a year of 2044 or later sets the top bit and the
    // number comes out negative.
    stacks.push_number(static_cast<int32_t>(entry ? dos_of(entry->modified, true) : 0));
}

}
