/*
 * Writes a line-oriented log file that is opened and closed around each write, with a start header
 * written once and exception reports built from the demangled class name and the program's file
 * name. TLogFile keeps a nesting count so that Open and Close pair up. WriteRaw is the one path to
 * the file: it calls Open, which calls Start, which writes through WriteRaw again, and
 * headerWritten_ stops that from recursing. Lines are cut at UTF-8 boundaries to a byte bound
 * before they are written.
 */
#include "support/LogUtils.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cxxabi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace lumora {

namespace {

constexpr std::size_t kMaxDescription = 4096;
constexpr std::size_t kMaxLineBytes = 1u << 20;

// Cuts text to at most maxBytes without splitting a UTF-8 sequence.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    // A continuation byte at the cut means a sequence straddles it, so the cut moves back to that
    // sequence's lead byte: "aé" (61 C3 A9) cut to 2 sees A9 and keeps "a".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace

std::string ProgramFilePath() {
    std::vector<char> buffer(4096);
    const ssize_t got = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no terminator and fills the whole buffer when the path is truncated, so a full
    // buffer counts as failure and yields an empty path.
    if (got <= 0 || static_cast<std::size_t>(got) >= buffer.size())
        return {};
    return std::string(buffer.data(), static_cast<std::size_t>(got));
}

std::string ExceptionClassName(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled != nullptr) ? demangled : mangled;
    std::free(demangled);
    // Template names keep their qualifiers, since "::" may sit inside the arguments; other names
    // lose them, so std::runtime_error becomes runtime_error.
    if (name.find('<') == std::string::npos)
        if (const auto colon = name.rfind("::"); colon != std::string::npos)
            name.erase(0, colon + 2);
    return name;
}

TLogFile::TLogFile(std::string fileName)
    : fileName_(std::move(fileName)), programPath_(ProgramFilePath()) {}

TLogFile::~TLogFile() {
    if (file_ != nullptr)
        std::fclose(file_);
}

std::tm TLogFile::Now() const {
    // When clock_ is set, it replaces local time in the header and in exception lines.
    if (clock_)
        return clock_();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string TLogFile::FormatDateTime(const std::tm& time) {
    char text[64];
    // At exactly 00:00:00, only the date is written.
    if (time.tm_hour == 0 && time.tm_min == 0 && time.tm_sec == 0)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", time.tm_year + 1900, time.tm_mon + 1,
                      time.tm_mday);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.tm_year + 1900,
                      time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}

std::string TLogFile::DescribeException(std::string_view className,
                                        std::string_view message) const {
    const auto slash = programPath_.rfind('/');
    const std::string module =
        slash == std::string::npos ? programPath_ : programPath_.substr(slash + 1);
    std::string text = "Exception " + std::string(className) + " in module " + module + ".\r\n";
    text += message;
    // A message without a final period gets one: "disk full" becomes "disk full.".
    if (message.empty() || message.back() != '.')
        text += '.';
    return std::string(CutUtf8(text, kMaxDescription));
}

void TLogFile::Open() {
    if (openCount_ == 0) {
        // Non-blocking open so that a FIFO without a reader cannot hang the program.
        const int fd =
            ::open(fileName_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
        if (fd < 0)
            return;
        const int flags = ::fcntl(fd, F_GETFL);
        // The non-blocking flag is cleared once the file is open, so later writes block normally
        // instead of failing on a busy pipe.
        if (flags != -1)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        file_ = ::fdopen(fd, "ab");
        if (file_ == nullptr) {
            ::close(fd);
            return;
        }
    }
    ++openCount_;
    // Start runs on every Open but writes the header only once.
    Start();
}

void TLogFile::Close() {
    if (openCount_ <= 0)
        return;
    if (--openCount_ == 0 && file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

// There is no system dialog to suppress here; a failed open or write just loses the line.
bool TLogFile::WriteRaw(std::string_view text) {
    // Open raises openCount_ only when it succeeds, so an unchanged count means the open failed.
    const int before = openCount_;
    Open();
    if (openCount_ == before)
        return false; // the file could not be opened
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fwrite("\r\n", 1, 2, file_);
    // Flushed here so that a full disk shows as a failed write, not only at the final close.
    const bool ok = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    // Clearing the error keeps one failed write from marking later writes as failed while an outer
    // Open keeps the stream alive.
    std::clearerr(file_);
    Close();
    return ok;
}

void TLogFile::Start() {
    if (headerWritten_)
        return;
    headerWritten_ = true; // set first: the write below opens the file, which calls Start
    if (!WriteRaw("*** Log for " + programPath_ + " started " + FormatDateTime(Now())))
        headerWritten_ = false; // lost; the next write tries again
}

void TLogFile::WriteLine(std::string_view text) {
    WriteRaw(CutUtf8(text, kMaxLineBytes));
}

std::string FormatTextV(const char* format, std::va_list args) {
    std::va_list copy;
    va_copy(copy, args);
    // The first pass measures on a copy, since a va_list can be read only once. The second pass
    // writes needed characters plus the terminator, for which std::string's buffer has room.
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0)
        return {};
    std::string text(static_cast<std::size_t>(needed), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

void TLogFile::WriteFmt(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    WriteLine(text);
}

void TLogFile::LogException(const std::exception& error) {
    LogException(ExceptionClassName(error), error.what());
}

void TLogFile::LogException(std::string_view className, std::string_view message) {
    WriteRaw("[!] Exception occured " + FormatDateTime(Now()) + "\r" +
             DescribeException(className, message));
}

} // namespace lumora
