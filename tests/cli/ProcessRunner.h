#pragma once
// Runs a program as a child process with the given arguments and standard input, and collects
// its standard output, standard error and exit status.

#include <string>
#include <vector>

struct ProcessResult {
    std::string Stdout;
    std::string Stderr;
    int Status = -1;  // the exit status, or 128 plus the signal that ended the process
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args, const std::string& input);
