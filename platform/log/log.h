#pragma once
// Engine log: debug, information, warning and error lines in UTF-8.
// Lines go to every installed sink; the default sink writes to stderr from information up.
// A log file (OpenFile) takes the lines from its own level up, as they are written.
// Tests install a CapturingLogSink to read back what was written.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace crowdrun {

enum class LogLevel { Debug, Info, Warning, Error };

const char* LogLevelName(LogLevel level);
// "debug", "info", "warning" or "error"; false for anything else.
bool ParseLogLevel(std::string_view name, LogLevel& out);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

class Log {
public:
    static void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }
    static void Write(LogLevel level, std::string_view line);

    // Sinks are not owned; remove a sink before it is destroyed.
    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);
    // The stderr sink is on by default; headless tests may silence it.
    static void SetConsoleEnabled(bool enabled);
    static void SetConsoleMinLevel(LogLevel level);
    // Appends lines from `minLevel` up to the file at `path` until CloseFile (or the process
    // ends); false with `error` set if it cannot be opened for writing.
    static bool OpenFile(const std::string& path, LogLevel minLevel, std::string& error);
    static void CloseFile();
};

struct LogLine {
    LogLevel level;
    std::string text;
};

// Records every line while alive; thread-safe, since toasts and HTTP log from workers.
class CapturingLogSink : public LogSink {
public:
    CapturingLogSink();
    ~CapturingLogSink() override;
    void Write(LogLevel level, std::string_view line) override;

    std::vector<LogLine> Lines() const;
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    size_t Count(LogLevel level) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

}  // namespace crowdrun
