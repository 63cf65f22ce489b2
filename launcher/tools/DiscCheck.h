#pragma once

#include "project/ProjectReader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumora {

class TAutoRunProject;

// A mistake of the disc's author: where in autorun.inf (line 0 when it is not one line) and
// what is wrong.
struct TDiscWarning {
    int Line = 0;
    std::string Section;
    std::string Key;
    std::string Text;
};

// One "section / key = value" line of autorun.inf as the INI reader sees it.
struct TIniLine {
    int Line = 0;
    std::string Section; // empty before the first header
    std::string Key;     // empty for a section header
    std::string Value;
};

// The lines of an INI text (after DecodeFileText), numbered from 1: headers and key lines,
// trimmed as the reader trims them; comments and blank lines left out.
std::vector<TIniLine> ScanIniLines(std::string_view text);

// The closest of names to name without regard to case, when it is close enough to be a slip of
// the keyboard; empty otherwise.
std::string ClosestName(std::string_view name, const std::vector<std::string>& names);

// What the window's picture readers make of a file: empty when it shows, else why not.
struct TPictureProbes {
    std::function<std::string(const std::string& path)> Background;
    std::function<std::string(const std::string& path, std::int64_t index)> Icon;
};

// The author's mistakes on the disc in baseFolder: autorun.inf too large or in an encoding the
// menu cannot read, unknown sections and keys, members beyond their counts, unknown action
// types, a disc that shows and runs nothing, paths that leave the disc or differ in letter case
// from the disc's names, pictures and icons that do not decode. project is the loaded project
// (null when loading failed); reads are the keys its loader asked for.
std::vector<TDiscWarning> CheckDisc(const std::string& baseFolder, const TAutoRunProject* project,
                                    const std::vector<TReadKey>& reads,
                                    const TPictureProbes& probes);

// The line of a key (or of a section's header when key is empty); 0 when the file has none.
int FindIniLine(const std::vector<TIniLine>& lines, std::string_view section, std::string_view key);

} // namespace lumora
