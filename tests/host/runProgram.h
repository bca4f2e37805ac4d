// Runs a command line through the shell, as a user would, and gives its
// exit status and what it printed.
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>

struct ProgramResult {
    int status; // -1 if it did not exit normally
    std::string out;
};

inline ProgramResult runProgram(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}
