#pragma once
// The headless command line: `norvalin COMMAND [ARGS]` runs one command with only a
// QCoreApplication. Exit codes: 0 success, 1 the operation failed, 2 wrong usage.
namespace norvalin::cli {

int run(int argc, char *argv[]);

} // namespace norvalin::cli
