/*
 * Parses the command line and passes the options to RunGame, whose result is the exit code; bad
 * arguments print the usage to stderr and return 2.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/game_app.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    crowdrun::AppOptions options;
    std::string error;
    if (!crowdrun::ParseAppOptions(args, options, error)) {
        std::fprintf(stderr, "crowdrun: %s\n%s", error.c_str(), crowdrun::AppUsage());
        return 2;
    }
    if (options.help) {
        std::fputs(crowdrun::AppUsage(), stdout);
        return 0;
    }
    return crowdrun::RunGame(options);
}
