#include "platform/log/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace crowdrun {
namespace {

TEST(LogTest, LevelsHaveNamesAndOnlyTheseFour) {
    for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
        LogLevel parsed;
        ASSERT_TRUE(ParseLogLevel(LogLevelName(l), parsed));
        EXPECT_EQ(parsed, l);
    }
    LogLevel parsed = LogLevel::Info;
    EXPECT_FALSE(ParseLogLevel("verbose", parsed));
    EXPECT_FALSE(ParseLogLevel("", parsed));
    EXPECT_FALSE(ParseLogLevel("Info", parsed));
}

TEST(LogTest, TheLogFileTakesLinesFromItsLevelUpAndIsAppendedTo) {
    const std::string path =
        ::testing::TempDir() + "crowdrun_log_" + std::to_string(getpid()) + ".txt";
    std::filesystem::remove(path);
    std::ofstream(path) << "earlier run\n";
    std::string error;
    ASSERT_TRUE(Log::OpenFile(path, LogLevel::Warning, error)) << error;
    Log::Debug("a debug line");
    Log::Info("an info line");
    Log::Warning("a warning line");
    Log::Error("关卡 an error line");
    Log::CloseFile();
    Log::Error("after the file was closed");
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    EXPECT_EQ(text.str(), "earlier run\n[warning] a warning line\n[error] 关卡 an error line\n");
    std::filesystem::remove(path);

    EXPECT_FALSE(Log::OpenFile("/nonexistent/dir/log.txt", LogLevel::Info, error));
    EXPECT_NE(error.find("cannot open the log file /nonexistent/dir/log.txt"), std::string::npos)
        << error;
}

}  // namespace
}  // namespace crowdrun
