/*
 * Checks a disc's autorun.inf for its author's mistakes and returns them as warnings sorted by
 * line. CheckDisc builds a TChecker. Its Run reads and decodes the file, scans it once into
 * numbered lines with ScanIniLines, then runs each check over those lines, and every check appends
 * to one warning list. The checks that compare against the loaded project (members past a Count,
 * keys the loader skipped, a disc with nothing to show, pictures) do nothing when the project is
 * null; the section, autorun key, action type and path checks work from the text alone.
 * ClosestName, built on an edit distance, turns a near miss into a suggestion.
 */
#include "DiscCheck.h"

#include "project/AutoRunActions.h"
#include "project/AutoRunPaths.h"
#include "project/WizardProject.h"
#include "support/MyIcons.h"
#include "support/TextUtils.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <system_error>

namespace lumora {

namespace {

namespace fs = std::filesystem;

// What the launcher reads of autorun.inf at most; a larger file is read as empty.
constexpr std::uintmax_t kMaxIniBytes = 64u << 20;

// Sections are compared with SameText, so "[AutoRun]" matches as well.
const char* const kAutorunSection = "autorun";

// [autorun] keys of the disc format that the menu itself leaves to the system.
const std::vector<std::string> kAutorunKeys = {"open",   "icon",        "label", "shellexecute",
                                               "action", "useautoplay", "shell"};

// The [Lumora Info] names that are read only under a condition, so a suggestion can name them
// even when the loader did not ask for them.
const std::vector<std::string> kFontKeys = {"Name", "Size", "Color", "CharSet", "Style"};
const std::vector<std::string> kFonts = {"CustomTextFont", "CustomHeaderFont",
                                         "CustomMenuButtonsFont"};

std::string Folded(std::string_view text) {
    return FoldCase(text);
}

// Both parts are folded, so looking up a key in readIds_ ignores case in the section and the key
// alike.
std::string ReadKeyId(std::string_view section, std::string_view key) {
    return Folded(section) + '\n' + Folded(key);
}

// Counts the fewest single-character insertions, deletions and substitutions that turn a into b,
// keeping one row of the table; diagonal carries the previous row's value to the left of j.
// Example: "icon" to "icno" is 2, because swapping two letters costs two substitutions.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The dotted parts of a key.
std::vector<std::string_view> Parts(std::string_view key) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto dot = key.find('.', start);
        // When dot is npos, the length npos - start still reaches past the end, so substr takes
        // the rest of the key.
        parts.push_back(key.substr(start, dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return parts;
}

// The whole text must be a decimal number: "", "3x" and " 3" give nullopt. A minus sign parses, so
// callers reject values below 1 themselves.
std::optional<long> Number(std::string_view text) {
    long value = 0;
    const auto end = text.data() + text.size();
    const auto parsed = std::from_chars(text.data(), end, value);
    if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end)
        return std::nullopt;
    return value;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A TChecker serves a single Run, which moves its warnings out.
class TChecker {
  public:
    // knownInfoKeys_ gathers the [Lumora Info] keys the loader asked for plus the fifteen
    // conditional font keys (three fonts times five names, such as "CustomTextFont.Size"), so a
    // suggestion can name a key the loader skipped.
    TChecker(const std::string& baseFolder, const TAutoRunProject* project,
             const std::vector<TReadKey>& reads, const TPictureProbes& probes)
        : base_(baseFolder), project_(project), probes_(probes) {
        for (const TReadKey& read : reads) {
            readIds_.insert(ReadKeyId(read.Section, read.Key));
            if (SameText(read.Section, kLumoraInfoSection))
                knownInfoKeys_.push_back(read.Key);
        }
        for (const std::string& font : kFonts)
            for (const std::string& key : kFontKeys)
                knownInfoKeys_.push_back(font + "." + key);
    }

    // When ReadFile stops the check, only its warning comes back, or none for a missing file.
    std::vector<TDiscWarning> Run() {
        if (!ReadFile())
            return std::move(warnings_);
        lines_ = ScanIniLines(text_);
        CheckNames();
        CheckActionTypes();
        CheckNothingToShow();
        CheckPaths();
        CheckPictures();
        std::stable_sort(
            warnings_.begin(), warnings_.end(),
            [](const TDiscWarning& a, const TDiscWarning& b) { return a.Line < b.Line; });
        return std::move(warnings_);
    }

  private:
    void Warn(int line, std::string section, std::string key, std::string text) {
        warnings_.push_back({line, std::move(section), std::move(key), std::move(text)});
    }
    void Warn(const TIniLine& at, std::string text) {
        Warn(at.Line, at.Section, at.Key, std::move(text));
    }

    // The file's size and encoding; false when there is nothing more to check.
    bool ReadFile() {
        const std::string path = ResolveDiscPath(base_, "autorun.inf");
        struct stat info {};
        if (stat(path.c_str(), &info) != 0)
            return false; // reported as a missing file
        // A folder or device named autorun.inf stops the check here.
        if (!S_ISREG(info.st_mode)) {
            Warn(0, "", "", "autorun.inf is not a regular file: the menu does not read it");
            return false;
        }
        // The size comes from stat before any read, so an oversized file is never loaded;
        // kMaxIniBytes is 64 MiB.
        if (static_cast<std::uintmax_t>(info.st_size) > kMaxIniBytes) {
            Warn(0, "", "",
                 "autorun.inf is too large to load (" + std::to_string(info.st_size) +
                     " bytes, at most " + std::to_string(kMaxIniBytes) +
                     "): the menu reads it as empty");
            return false;
        }
        const auto bytes = ReadFileBytes(path, kMaxIniBytes);
        if (!bytes) {
            Warn(0, "", "", "autorun.inf cannot be read");
            return false;
        }
        const std::string_view raw = *bytes;
        // The four-byte UTF-32 marks are tested before the two-byte UTF-16 ones, since the
        // little-endian UTF-32 mark begins with the same two bytes as the UTF-16 one.
        if (raw.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
            raw.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
            Warn(0, "", "",
                 "autorun.inf is in UTF-32, an encoding the menu cannot decode (save it as "
                 "UTF-8)");
            return false;
        }
        const bool utf16 = raw.starts_with("\xFF\xFE") || raw.starts_with("\xFE\xFF");
        // Only text without a UTF-16 mark is refused for NUL bytes, because UTF-16 holds a zero
        // byte in every ASCII character.
        if (!utf16 && raw.find('\0') != std::string_view::npos) {
            Warn(0, "", "",
                 "autorun.inf holds NUL bytes: it is not text in an encoding the menu can "
                 "decode (save it as UTF-8)");
            return false;
        }
        text_ = utf16 ? Utf16Text(raw) : DecodeFileText(raw);
        return true;
    }

    // Only for finding names and lines: the reader itself decides what it does with UTF-16.
    static std::string Utf16Text(std::string_view raw) {
        // The first byte picks the byte order; ReadFile has already ensured that a two-byte mark
        // is present.
        const bool little = raw[0] == '\xFF';
        std::string out;
        // Starts past the mark and takes whole code units, so a trailing odd byte is dropped. Any
        // unit outside ASCII becomes '?': names keep their length but not their letters.
        for (std::size_t i = 2; i + 1 < raw.size(); i += 2) {
            const auto low = static_cast<unsigned char>(raw[little ? i : i + 1]);
            const auto high = static_cast<unsigned char>(raw[little ? i + 1 : i]);
            out += high == 0 && low < 0x80 ? static_cast<char>(low) : '?';
        }
        return out;
    }

    // Walks every scanned line once. An unknown section is reported at its first header only,
    // because reportedSections holds folded names, so "[Foo]" and a later "[FOO]" give one
    // warning.
    void CheckNames() {
        std::set<std::string> reportedSections;
        for (const TIniLine& line : lines_) {
            const bool autorun = SameText(line.Section, kAutorunSection);
            const bool info = SameText(line.Section, kLumoraInfoSection);
            if (line.Key.empty()) {
                if (!autorun && !info && reportedSections.insert(Folded(line.Section)).second) {
                    const std::string close =
                        ClosestName(line.Section, {kAutorunSection, kLumoraInfoSection});
                    Warn(line, "unknown section [" + line.Section + "]" +
                                   (close.empty() ? ": the menu does not read it"
                                                  : "; did you mean [" + close + "]?"));
                }
                continue;
            }
            if (line.Section.empty()) {
                Warn(line, "a key before the first section: the menu does not read it");
                continue;
            }
            // Which keys the loader reads is known only when it read the whole file.
            if (autorun)
                CheckAutorunKey(line);
            else if (info && project_ && !readIds_.contains(ReadKeyId(line.Section, line.Key)))
                CheckInfoKey(line);
        }
    }

    // Keys in kAutorunKeys pass in any case, as does any "shell\" key, whose part after the
    // backslash is not checked.
    void CheckAutorunKey(const TIniLine& line) {
        const std::string key = Folded(line.Key);
        if (std::find(kAutorunKeys.begin(), kAutorunKeys.end(), key) != kAutorunKeys.end() ||
            key.starts_with("shell\\"))
            return;
        const std::string close = ClosestName(line.Key, kAutorunKeys);
        Warn(line, "unknown key" + (close.empty() ? std::string(": the menu does not read it")
                                                  : "; did you mean " + Quoted(close) + "?"));
    }

    // A key of [Lumora Info] that the loader did not ask for.
    void CheckInfoKey(const TIniLine& line) {
        // A numbered member past its collection's Count gets that more precise message instead of
        // a suggestion.
        if (const auto beyond = BeyondCount(line.Key)) {
            Warn(line, *beyond);
            return;
        }
        const auto parts = Parts(line.Key);
        // A known font sub-key, such as "CustomHeaderFont.Color", was skipped because its flag was
        // off, so the message names UseCustomHeaderFont=1.
        if (parts.size() == 2) {
            for (const std::string& font : kFonts) {
                if (!SameText(parts[0], font))
                    continue;
                const bool known =
                    std::any_of(kFontKeys.begin(), kFontKeys.end(),
                                [&](const auto& k) { return SameText(parts[1], k); });
                if (known) {
                    const std::string flag = "Use" + font;
                    Warn(line, "read only when " + flag + "=1 (it is 0 or missing here)");
                    return;
                }
            }
        }
        // Otherwise the closest read or font key is suggested, if it lies within ClosestName's
        // slip distance.
        const std::string close = ClosestName(line.Key, knownInfoKeys_);
        Warn(line, "unknown key" + (close.empty() ? std::string(": the menu does not read it")
                                                  : "; did you mean " + Quoted(close) + "?"));
    }

    // Members of StartingItems, MenuEntries, an entry's Items or Viewers past their Count.
    std::optional<std::string> BeyondCount(const std::string& key) const {
        if (!project_)
            return std::nullopt;
        const auto parts = Parts(key);
        // Needs at least Collection.N.Name, where N must be a number of at least 1, since members
        // are numbered from 1.
        if (parts.size() < 3)
            return std::nullopt;
        const auto first = Number(parts[1]);
        if (!first || *first < 1)
            return std::nullopt;
        auto beyond = [](std::string_view collection, std::size_t count) {
            return std::string("beyond ") + std::string(collection) + ".Count (" +
                   std::to_string(count) + "): the menu does not read it";
        };
        // Example: with two menu entries, "MenuEntries.3.Caption" gives "beyond MenuEntries.Count
        // (2): the menu does not read it".
        const std::size_t n = static_cast<std::size_t>(*first);
        if (SameText(parts[0], "StartingItems") && n > project_->StartingItems().Count())
            return beyond("StartingItems", project_->StartingItems().Count());
        if (SameText(parts[0], "Viewers") && n > project_->Viewers().Count())
            return beyond("Viewers", project_->Viewers().Count());
        if (!SameText(parts[0], "MenuEntries"))
            return std::nullopt;
        const auto& entries = project_->MenuEntries();
        if (n > entries.Count())
            return beyond("MenuEntries", entries.Count());
        // Here n is at most entries.Count(), so Item(n - 1) is in range. Example:
        // "MenuEntries.1.Items.4.Type" with three items gives "beyond MenuEntries.1.Items.Count
        // (3)".
        if (parts.size() >= 5 && SameText(parts[2], "Items")) {
            const auto item = Number(parts[3]);
            const auto& items = entries.Item(n - 1).Items();
            if (item && *item >= 1 && static_cast<std::size_t>(*item) > items.Count())
                return beyond("MenuEntries." + std::to_string(n) + ".Items", items.Count());
        }
        return std::nullopt;
    }

    // True only for "StartingItems.N.Type" and "MenuEntries.N.Items.M.Type", where N and M parse
    // as numbers of any value.
    static bool IsTypeKey(const std::string& key) {
        const auto parts = Parts(key);
        if (parts.size() == 3)
            return SameText(parts[0], "StartingItems") && Number(parts[1]) &&
                   SameText(parts[2], "Type");
        return parts.size() == 5 && SameText(parts[0], "MenuEntries") && Number(parts[1]) &&
               SameText(parts[2], "Items") && Number(parts[3]) && SameText(parts[4], "Type");
    }

    // Runs even without a loaded project, since it needs only the registered type names. The list
    // of names is joined once for all messages. A value equal to a name in any ASCII case passes,
    // and an empty value is left alone.
    void CheckActionTypes() {
        const std::vector<std::string> names = AutoRunActionTypeNames();
        std::string list;
        for (const std::string& name : names)
            list += (list.empty() ? "" : ", ") + name;
        for (const TIniLine& line : lines_) {
            if (!SameText(line.Section, kLumoraInfoSection) || !IsTypeKey(line.Key) ||
                line.Value.empty())
                continue;
            const bool known = std::any_of(names.begin(), names.end(), [&](const auto& name) {
                return SameTextAscii(name, line.Value);
            });
            if (known)
                continue;
            const std::string close = ClosestName(line.Value, names);
            Warn(line, "unknown action type " + Quoted(line.Value) +
                           (close.empty() ? "" : " (did you mean " + Quoted(close) + "?)") +
                           "; the types are " + list);
        }
    }

    void CheckNothingToShow() {
        if (!project_ || project_->MenuEntries().Count() > 0 ||
            project_->StartingItems().Count() > 0)
            return;
        const int line = FindIniLine(lines_, kLumoraInfoSection, "MenuEntries.Count");
        Warn(line != 0 ? line : FindIniLine(lines_, kLumoraInfoSection, ""), kLumoraInfoSection,
             "MenuEntries.Count",
             "the disc shows no window and runs nothing: no menu entries and no starting items");
    }

    // Keys whose values name files or folders on the disc.
    static bool IsPathKey(const TIniLine& line) {
        // In [autorun] only icon names a file. In [Lumora Info] these do: the top-level
        // BackgroundPictureRelativeFileName, FileName or Folder right after any Action part (e.g.
        // "StartingItems.1.Action.FileName"), and InstallFileName under Viewers.
        if (SameText(line.Section, kAutorunSection))
            return SameText(line.Key, "icon");
        if (!SameText(line.Section, kLumoraInfoSection))
            return false;
        const auto parts = Parts(line.Key);
        const std::string_view last = parts.back();
        if (parts.size() == 1)
            return SameText(last, "BackgroundPictureRelativeFileName");
        if (parts.size() >= 2 && SameText(parts[parts.size() - 2], "Action"))
            return SameText(last, "FileName") || SameText(last, "Folder");
        return SameText(parts[0], "Viewers") && SameText(last, "InstallFileName");
    }

    // Each path passes a chain of exits, and each gets at most one warning. URLs, shell32 icons
    // and empty names are skipped. Then absolute paths, climbing out with "..", links leading out
    // and case differences are reported in that order. The text checks come first, so an absolute
    // or climbing name is never looked up on disk.
    void CheckPaths() {
        std::error_code ec;
        // root has its links resolved, so a path is judged by where it really leads.
        const fs::path root = fs::weakly_canonical(base_, ec);
        for (const TIniLine& line : lines_) {
            if (!IsPathKey(line) || line.Value.empty())
                continue;
            std::string name = line.Value;
            if (SameText(line.Key, "icon")) {
                // For icon only the file part of "file,index" is checked; shell32 names are not
                // files on the disc.
                name = ParseIconLocation(name).File;
                if (IsShell32Name(name))
                    continue;
            }
            if (name.find("://") != std::string::npos || name.empty())
                continue;
            // A leading slash or backslash, or a drive letter as in "C:\x", counts as absolute.
            if (name.front() == '/' || name.front() == '\\' ||
                (name.size() >= 2 && name[1] == ':' &&
                 std::isalpha(static_cast<unsigned char>(name.front())))) {
                Warn(line, "absolute path " + Quoted(name) +
                               ": names on a disc are relative to its folder, so the menu "
                               "looks for " +
                               Quoted(CombinePath(base_, name)));
                continue;
            }
            if (ClimbsOut(name)) {
                Warn(line,
                     "the path " + Quoted(name) + " leaves the disc (\"..\" beyond its root)");
                continue;
            }
            const std::string resolved = ResolveDiscPath(base_, name);
            // symlink_status looks at the entry itself, so a link is examined even when its target
            // is missing.
            if (!fs::exists(fs::symlink_status(resolved, ec)))
                continue; // a missing file has its own line
            const fs::path real = fs::weakly_canonical(resolved, ec);
            // When canonicalization fails, ec is set and the link check is skipped rather than
            // reported.
            if (!ec && !IsInside(real, root)) {
                Warn(line, "the path " + Quoted(name) +
                               " leads outside the disc through a symbolic link (to " +
                               real.string() + ")");
                continue;
            }
            const std::string asWritten = CombinePath(base_, name);
            // Example: with base "/d", if "Pics/A.png" resolves to "/d/pics/a.png", onDisc drops
            // base_ and one separator and shows "pics/a.png".
            if (resolved != asWritten) {
                const std::string onDisc =
                    resolved.substr(std::min(resolved.size(), base_.size() + 1));
                Warn(line, "the letter case differs from the name on the disc, " + Quoted(onDisc) +
                               " (the menu ignores case and finds it; other programs may not)");
            }
        }
    }

    // Tracks the depth below the root over parts split at / or \. "." and empty parts leave it
    // unchanged, and the first ".." below zero gives true. Example: "a/../../b" goes 1, 0, -1 and
    // climbs out, while "a/b/../c" never drops below 1.
    static bool ClimbsOut(const std::string& name) {
        int depth = 0;
        std::size_t start = 0;
        // After a trailing separator start equals name.size(), which gives one empty last part.
        while (start <= name.size()) {
            const auto end = name.find_first_of("/\\", start);
            const std::string_view part =
                std::string_view(name).substr(start, end == std::string::npos ? end : end - start);
            if (part == "..") {
                if (--depth < 0)
                    return true;
            } else if (!part.empty() && part != ".") {
                ++depth;
            }
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return false;
    }

    // Compares whole components, not characters: "/d2" is not inside "/d", while "/d" itself and
    // anything deeper count as inside.
    static bool IsInside(const fs::path& path, const fs::path& root) {
        auto p = path.begin();
        for (auto r = root.begin(); r != root.end(); ++r, ++p) {
            if (r->empty())
                continue; // a trailing separator
            if (p == path.end() || *p != *r)
                return false;
        }
        return true;
    }

    // The error_code overload turns a failed status into false instead of throwing.
    static bool IsRegular(const std::string& path) {
        std::error_code ec;
        return fs::is_regular_file(path, ec);
    }

    // Needs a loaded project, since it checks the background and icon that the project holds.
    void CheckPictures() {
        if (!project_)
            return;
        const std::string& background = project_->BackgroundPictureRelativeFileName();
        // Probed only when a probe is given and the file is a regular file; a missing file is left
        // to its own warning.
        if (!background.empty() && probes_.Background) {
            const std::string path = ResolveDiscPath(base_, background);
            if (IsRegular(path)) {
                const std::string problem = probes_.Background(path);
                if (!problem.empty())
                    Warn(FindIniLine(lines_, kLumoraInfoSection,
                                     "BackgroundPictureRelativeFileName"),
                         kLumoraInfoSection, "BackgroundPictureRelativeFileName",
                         "the picture " + Quoted(background) + " " + problem);
            }
        }
        const std::string& icon = project_->CDIconFile();
        // CDIconFile is used as a full path (its shown form strips base_ and a separator); shell32
        // icons and anything that is not a regular file are skipped.
        if (icon.empty() || IsShell32Name(icon) || !IsRegular(icon))
            return;
        const int line = FindIniLine(lines_, kAutorunSection, "icon");
        const std::string shown = icon.substr(std::min(icon.size(), base_.size() + 1));
        std::string problem;
        // The icon reader's verdict: an exception or zero images is a problem.
        try {
            TMyIcon reader;
            reader.LoadIconFile(icon, project_->CDIconIndex());
            if (reader.ImageCount() == 0)
                problem = "holds no images";
        } catch (const std::exception& error) {
            problem = std::string("does not load: ") + error.what();
        }
        if (probes_.Icon) {
            // The window also shows pictures (PNG, metafiles, ...) as the icon, which the icon
            // reader does not read: what the window shows is no problem.
            const std::string windowProblem = probes_.Icon(icon, project_->CDIconIndex());
            // When the reader found no fault but the window cannot show the icon, the window's
            // reason is reported instead.
            if (windowProblem.empty())
                problem.clear();
            else if (problem.empty())
                problem = windowProblem;
        }
        if (!problem.empty())
            Warn(line, kAutorunSection, "icon", "the icon " + Quoted(shown) + " " + problem);
    }

    std::string base_;
    // Null when loading failed; every project-based check tests it first.
    const TAutoRunProject* project_;
    // Held by reference: the probes must outlive the checker, as they do in CheckDisc, where the
    // checker lives for one call.
    const TPictureProbes& probes_;
    // Folded section and key ids, as made by ReadKeyId.
    std::set<std::string> readIds_;
    std::vector<std::string> knownInfoKeys_;
    std::string text_;
    // Scanned once from text_ in Run and shared by every check.
    std::vector<TIniLine> lines_;
    std::vector<TDiscWarning> warnings_;
};

} // namespace

// Line numbers count every physical line, including skipped blank and ';' comment lines, so they
// match an editor's. A bracketed line sets the section for the keys after it, and a line without
// '=' becomes a key with an empty value. Example: "  Foo = bar " gives key "Foo" and value "bar".
std::vector<TIniLine> ScanIniLines(std::string_view text) {
    std::vector<TIniLine> lines;
    std::string section;
    int number = 0;
    ForEachLine(text, [&](std::string_view raw) {
        ++number;
        const std::string_view line = TrimBlanks(raw);
        if (line.empty() || line.front() == ';')
            return;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // Blanks inside the brackets are trimmed, so "[ autorun ]" names the section
            // "autorun".
            section = std::string(TrimBlanks(line.substr(1, line.size() - 2)));
            lines.push_back({number, section, "", ""});
            return;
        }
        const auto eq = line.find('=');
        const std::string_view key = TrimBlanks(line.substr(0, eq));
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(eq + 1));
        lines.push_back({number, section, std::string(key), std::string(value)});
    });
    return lines;
}

// Returns the first case-insensitive exact match at once; otherwise it keeps the first candidate
// with the smallest distance.
std::string ClosestName(std::string_view name, const std::vector<std::string>& names) {
    const std::string wanted = FoldCase(name);
    std::string best;
    std::size_t bestDistance = 0;
    for (const std::string& candidate : names) {
        const std::size_t distance = EditDistance(wanted, FoldCase(candidate));
        if (distance == 0)
            return candidate; // the same name in another case
        if (best.empty() || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    // A slip of the keyboard: a few letters, more in a long name.
    const std::size_t allowed = std::max<std::size_t>(2, wanted.size() / 6);
    return !best.empty() && bestDistance <= allowed ? best : std::string();
}

// The first matching line wins; sections and keys match without regard to case.
int FindIniLine(const std::vector<TIniLine>& lines, std::string_view section,
                std::string_view key) {
    for (const TIniLine& line : lines)
        if (SameText(line.Section, section) &&
            (key.empty() ? line.Key.empty() : SameText(line.Key, key)))
            return line.Line;
    return 0;
}

// A fresh checker for each call, so no state carries over between discs.
std::vector<TDiscWarning> CheckDisc(const std::string& baseFolder, const TAutoRunProject* project,
                                    const std::vector<TReadKey>& reads,
                                    const TPictureProbes& probes) {
    return TChecker(baseFolder, project, reads, probes).Run();
}

} // namespace lumora
