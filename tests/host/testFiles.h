// Files for the tests that run the programs: what a file holds, and a
// folder of the test's own.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// The whole file, byte for byte ("" when it cannot be read).
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// An empty path in the temporary folder named for the suite and the case,
// per process, so that runs in other checkouts on the machine keep apart.
inline std::filesystem::path freshTestPath(const std::string& suite, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      (suite + "-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}
