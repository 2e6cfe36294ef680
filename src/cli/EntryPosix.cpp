/*
 * Runs the program on its argument bytes, unconverted, without the program's name.
 */
#include <string>
#include <vector>

#include "Entry.h"

int main(int argc, char** argv) { return cli::RunProgram(std::vector<std::string>(argv + 1, argv + argc), "\n"); }
