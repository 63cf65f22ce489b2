/*
 * Implements the terminal user: each message, question and program list goes to the error stream
 * and is flushed, and both kinds of question read one trimmed line through ReadLine.
 */
#include "project/ConsoleUser.h"

#include "support/TextUtils.h"

#include <charconv>

namespace lumora {

namespace {

// Message texts separate lines with CR LF; a terminal wants LF.
std::string ConsoleText(const std::string& text) {
    // Joins the lines SplitLines yields with a single LF, with none after the last.
    std::string out;
    for (const std::string& line : SplitLines(text)) {
        if (!out.empty())
            out += '\n';
        out += line;
    }
    return out;
}

} // namespace

void TConsoleUser::ShowBox(const char* title, const std::string& text) {
    // Flushed so the box shows before any later prompt waits on input.
    err_ << title << ": " << ConsoleText(text) << "\n" << std::flush;
}

void TConsoleUser::ShowError(const std::string& text) {
    ShowBox("Error", text);
}

void TConsoleUser::ShowWarning(const std::string& text) {
    ShowBox("Warning", text);
}

void TConsoleUser::ShowInformation(const std::string& text) {
    ShowBox("Information", text);
}

bool TConsoleUser::ReadLine(std::string& line) {
    if (!in_ || !std::getline(*in_, line)) {
        err_ << "\n" << std::flush; // end of input: the prompt line still ends
        return false;
    }
    if (echo_)
        err_ << line << "\n" << std::flush;
    // Trimmed before any comparison, so " yes " counts as Yes and " 2 " as a choice.
    line = std::string(TrimBlanks(line));
    return true;
}

bool TConsoleUser::AskConfirmation(const std::string& text) {
    err_ << "Confirm: " << ConsoleText(text) << " [y/N] " << std::flush;
    std::string answer;
    return ReadLine(answer) && (SameTextAscii(answer, "y") || SameTextAscii(answer, "yes"));
}

std::optional<std::size_t> TConsoleUser::ChooseProgram(const std::string& path,
                                                       const std::vector<TShellProgram>& programs) {
    err_ << "Open With: " << path << "\n";
    if (programs.empty()) {
        err_ << "No programs can open this file.\n" << std::flush;
        return std::nullopt;
    }
    for (std::size_t i = 0; i < programs.size(); ++i)
        err_ << "  " << i + 1 << ". " << programs[i].Name
             << (programs[i].Recommended ? " (recommended)" : "") << "\n";
    err_ << "Program number (empty to cancel): " << std::flush;
    std::string answer;
    std::size_t number = 0;
    if (ReadLine(answer)) {
        const char* end = answer.data() + answer.size();
        // The whole trimmed answer must be a number from 1 to the list size; "", "0", "-1", "2x"
        // or a number past the end all cancel. With two programs, "2" returns index 1.
        const auto parsed = std::from_chars(answer.data(), end, number);
        if (parsed.ec == std::errc() && parsed.ptr == end && number >= 1 &&
            number <= programs.size()) {
            err_ << programs[number - 1].Name << "\n" << std::flush;
            return number - 1;
        }
    }
    // Also reached when no line could be read.
    err_ << "Cancelled\n" << std::flush;
    return std::nullopt;
}

} // namespace lumora
