/*
 * Sends each log line to stderr, to an optional append-mode file and to the registered sinks, all
 * from one process-wide state behind one mutex. The console and the file each have a minimum
 * level; sinks have none and receive every line. A capturing sink registers itself when built,
 * unregisters when destroyed, and guards its lines with a second mutex, taken while the log's own
 * is held.
 */
#include "platform/log/log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace crowdrun {
namespace {

// Every field is read and written under `mutex`. `file` is owned here and null while no file is
// open; the sink pointers are borrowed.
struct LogState {
    std::mutex mutex;
    std::vector<LogSink*> sinks;
    bool console = true;
    LogLevel consoleMin = LogLevel::Info;
    std::FILE* file = nullptr;
    LogLevel fileMin = LogLevel::Info;
};

LogState& State() {
    // Built on first use, so a line logged while other statics are initialising still finds a
    // valid state.
    static LogState state;
    return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

bool ParseLogLevel(std::string_view name, LogLevel& out) {
    for (LogLevel l : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error}) {
        if (name == LogLevelName(l)) {
            out = l;
            return true;
        }
    }
    return false;
}

// The mutex is held through the sink calls, so lines from different threads do not interleave, and
// a sink must not log, add or remove sinks from its own Write: the mutex is not recursive.
void Log::Write(LogLevel level, std::string_view line) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.console && level >= s.consoleMin) {
        // A string_view need not end in a null, so its length goes in as the precision.
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(line.size()),
                     line.data());
    }
    if (s.file && level >= s.fileMin) {
        std::fprintf(s.file, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(line.size()),
                     line.data());
        // Flushed per line: the file is what is left to read after a crash.
        std::fflush(s.file);
    }
    for (LogSink* sink : s.sinks) sink->Write(level, line);
}

bool Log::OpenFile(const std::string& path, LogLevel minLevel, std::string& error) {
    // Opened before the lock and the swap, so a failure leaves the current file in use.
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        error = "cannot open the log file " + path + ": " + std::strerror(errno);
        return false;
    }
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = f;
    s.fileMin = minLevel;
    return true;
}

void Log::CloseFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

void Log::AddSink(LogSink* sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.push_back(sink);
}

void Log::RemoveSink(LogSink* sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

void Log::SetConsoleEnabled(bool enabled) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.console = enabled;
}

void Log::SetConsoleMinLevel(LogLevel level) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.consoleMin = level;
}

CapturingLogSink::CapturingLogSink() {
    Log::AddSink(this);
}
// RemoveSink waits for the log's mutex, so no Write called by the log is still running on this
// object when its members are destroyed.
CapturingLogSink::~CapturingLogSink() {
    Log::RemoveSink(this);
}

void CapturingLogSink::Write(LogLevel level, std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(line)});
}

std::vector<LogLine> CapturingLogSink::Lines() const {
    std::lock_guard lock(mutex_);
    // A copy, so the caller can walk it while other threads keep logging.
    return lines_;
}

bool CapturingLogSink::Contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.text.find(fragment) != std::string::npos;
    });
}

bool CapturingLogSink::Contains(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(fragment) != std::string::npos;
    });
}

size_t CapturingLogSink::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(),
                                             [&](const LogLine& l) { return l.level == level; }));
}

void CapturingLogSink::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace crowdrun
