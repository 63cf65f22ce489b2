#pragma once

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace lumora {

// printf-style formatting into a string of any length.
std::string FormatTextV(const char* format, std::va_list args);

// Plain-text trace file. The file is opened (appending, or created) and closed around every
// line, so each line reaches the disk at once; every failure is swallowed and never raised.
class TLogFile {
  public:
    using Clock = std::function<std::tm()>; // local broken-down time

    explicit TLogFile(std::string fileName);
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string fileName) { fileName_ = std::move(fileName); }

    // The program path named in the header line (the running executable by default).
    const std::string& ProgramPath() const { return programPath_; }
    void SetProgramPath(std::string path) { programPath_ = std::move(path); }
    // Replaces the local clock (tests).
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    bool HeaderWritten() const { return headerWritten_; }

    // Writes the header line unless it was written already in this process.
    void Start();
    void WriteLine(std::string_view text);
    void WriteFmt(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // "[!] Exception occured <date time>\r<description>"
    void LogException(const std::exception& error);
    void LogException(std::string_view className, std::string_view message);

    void Open();
    void Close();

    // "<short date> <long time>", the time left out at exactly midnight.
    static std::string FormatDateTime(const std::tm& time);
    // "Exception <class> in module <module>.\r\n<message>." as shown for an unhandled error.
    std::string DescribeException(std::string_view className, std::string_view message) const;

  private:
    bool WriteRaw(std::string_view text);
    std::tm Now() const;

    std::FILE* file_ = nullptr;
    std::string fileName_;
    int openCount_ = 0;
    bool headerWritten_ = false;
    std::string programPath_;
    Clock clock_;
};

// The running program's full path.
std::string ProgramFilePath();

// Class name of an exception object without its namespace ("EAutoRunError").
std::string ExceptionClassName(const std::exception& error);

} // namespace lumora
