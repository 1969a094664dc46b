// A fuzzing driver for kazpdf's command line and its inputs together.  Its
// standard input holds the arguments, separated by NUL bytes, up to the
// first newline; the bytes behind that newline are split at each byte 0x01
// into the files a, b and c of a scratch folder, and the first of them is
// also kazpdf's standard input.  Then kazpdf runs there as the real program
// does.  No argument leaves the scratch folder: every "/" and "\" in one
// becomes "_", so that -o and the file operands name only its files.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver_input.h"
#include "kazpdf/kazpdf.h"

namespace {

void write_file(const char* name, const unsigned char* bytes, std::size_t size) {
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) return;
    std::fwrite(bytes, 1, size, file);
    std::fclose(file);
}

}  // namespace

using kaz_fuzz::data;
using kaz_fuzz::read_everything;

int main() {
    std::size_t size = read_everything();
    char folder[] = "/tmp/kazpdf-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr || chdir(folder) != 0) return 0;

    auto* newline = static_cast<unsigned char*>(std::memchr(data, '\n', size));
    std::size_t arguments_size = newline != nullptr ? static_cast<std::size_t>(newline - data) : size;
    std::size_t input_start = newline != nullptr ? arguments_size + 1 : size;

    // The files, split at each 0x01.
    const char* names[] = {"a", "b", "c"};
    std::size_t start = input_start;
    for (int k = 0; k < 3; ++k) {
        std::size_t end = start;
        while (end < size && data[end] != 1) ++end;
        write_file(names[k], data + start, end - start);
        start = end < size ? end + 1 : size;
    }
    std::FILE* first = std::fopen("a", "rb");
    if (first != nullptr) dup2(fileno(first), 0);

    std::vector<std::string> arguments;
    std::string argument;
    for (std::size_t i = 0; i <= arguments_size && arguments_size > 0; ++i) {
        if (i == arguments_size || data[i] == '\0') {
            arguments.push_back(argument);
            argument.clear();
        } else {
            char c = static_cast<char>(data[i]);
            argument += c == '/' || c == '\\' ? '_' : c;
        }
    }
    std::vector<const char*> argv{"kazpdf"};
    for (const std::string& a : arguments) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    // Standard output is the null device, not a terminal: a PDF there is
    // dropped.
    std::FILE* null = std::fopen("/dev/null", "wb");
    if (null != nullptr) dup2(fileno(null), 1);
    int status = kaz::run_kazpdf(static_cast<int>(argv.size() - 1), argv.data());
    // The scratch folder goes, with whatever kazpdf left in it (files only:
    // no argument can name a folder to make).
    if (DIR* entries = opendir(".")) {
        while (dirent* entry = readdir(entries)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) unlink(entry->d_name);
        }
        closedir(entries);
    }
    if (chdir("/") == 0) rmdir(folder);
    return status;
}
