/*
 * Converts editor contents to and from a JSON document with a "settings" object and a "channels"
 * array. Export writes every setting, the Radio ID and all 32 rows with every column, in panel and
 * column order. Import first bounds nesting with a plain character scan, then parses without
 * exceptions. It then fills a fresh EditorContents through ReadSettings and ReadChannels, stopping
 * at the first error. Keys are matched against the display labels, so changing a label changes the
 * file format.
 */
#include "EditorJson.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace velmar {
namespace {

using nlohmann::json;

constexpr std::string_view kSettingsKey = "settings";
constexpr std::string_view kChannelsKey = "channels";
constexpr std::string_view kRadioIdKey = "Radio ID";
constexpr std::size_t kMaxDepth = 8; // the format nests three levels deep

// Deeply nested input is refused before parsing, so it cannot exhaust the stack.
bool NestingWithin(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    // Brackets inside strings do not count, and a backslash skips the next character so that \"
    // does not end a string. A closing bracket at depth 0 is ignored, leaving unbalanced input for
    // the parser to reject.
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With limit 8, eight nested open brackets pass and the ninth fails.
            if (++depth > limit) {
                return false;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

std::string Quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

std::optional<std::string> ReadSettings(const json& settings, EditorContents& contents) {
    if (!settings.is_object()) {
        return Quoted(kSettingsKey) + " must be an object";
    }
    for (const auto& [key, value] : settings.items()) {
        if (key == kRadioIdKey) {
            if (!value.is_string()) {
                return Quoted(key) + " must be a text";
            }
            contents.radioId = value.get<std::string>();
            continue;
        }
        std::optional<Setting> setting;
        // A linear search over the twelve labels. The key must match a label exactly, including
        // case and spaces.
        for (std::size_t i = 0; i < kSettingCount; ++i) {
            if (SettingLabel(static_cast<Setting>(i)) == key) {
                setting = static_cast<Setting>(i);
            }
        }
        if (!setting) {
            return "unknown setting " + Quoted(key);
        }
        // An explicit null clears the selection; EditorToJson writes this for a setting with no
        // valid selection.
        if (value.is_null()) {
            contents.Selection(*setting).reset();
            continue;
        }
        const auto entries = SettingEntries(*setting);
        // get_ptr yields null for a value that is not a string, so a number such as 1 falls
        // through to the error instead of being read as an index.
        const auto* text = value.get_ptr<const std::string*>();
        const auto it = text ? std::find(entries.begin(), entries.end(), *text) : entries.end();
        if (it == entries.end()) {
            return Quoted(key) + " must be one of the list's entries or null";
        }
        // Stores the entry's position: "Enable" for Keypad Tone becomes 1.
        contents.Selection(*setting) = static_cast<int>(it - entries.begin());
    }
    return std::nullopt;
}

std::optional<std::string> ReadChannels(const json& channels, EditorContents& contents) {
    if (!channels.is_array()) {
        return Quoted(kChannelsKey) + " must be an array";
    }
    // Fewer than 32 entries are accepted; rows past the last entry stay empty.
    if (channels.size() > kRowCount) {
        return Quoted(kChannelsKey) + " has more than 32 entries";
    }
    for (std::size_t n = 0; n < channels.size(); ++n) {
        const json& row = channels[n];
        // Messages number entries from 1, like channels: array index 0 is entry 1 and fills
        // channel 1.
        const std::string where = Quoted(kChannelsKey) + " entry " + std::to_string(n + 1);
        if (!row.is_object()) {
            return where + " must be an object";
        }
        for (const auto& [key, value] : row.items()) {
            std::optional<Column> column;
            for (std::size_t i = 0; i < kColumnCount; ++i) {
                if (ColumnLabel(static_cast<Column>(i)) == key) {
                    column = static_cast<Column>(i);
                }
            }
            if (!column) {
                return where + ": unknown key " + Quoted(key);
            }
            if (!value.is_string()) {
                return where + ": " + Quoted(key) + " must be a text";
            }
            // Cell takes channel numbers 1..32, hence n + 1. The size check above keeps n below
            // 32.
            contents.Cell(n + 1, *column) = value.get<std::string>();
        }
    }
    return std::nullopt;
}

} // namespace

std::string EditorToJson(const EditorContents& contents) {
    // Keys in panel and column order, the way the editor shows them.
    using ordered = nlohmann::ordered_json;
    ordered settings = ordered::object();
    for (std::size_t i = 0; i < kSettingCount; ++i) {
        const auto setting = static_cast<Setting>(i);
        const auto text = SelectedText(contents, setting);
        // A setting with no valid selection is written as null, so every label still appears in
        // the output.
        settings[std::string(SettingLabel(setting))] =
            text ? ordered(std::string(*text)) : ordered();
    }
    settings[std::string(kRadioIdKey)] = contents.radioId;
    ordered channels = ordered::array();
    for (const ChannelRow& row : contents.rows) {
        ordered object = ordered::object();
        for (std::size_t i = 0; i < kColumnCount; ++i) {
            object[std::string(ColumnLabel(static_cast<Column>(i)))] = row[i];
        }
        channels.push_back(std::move(object));
    }
    // Invalid UTF-8 in a text is replaced rather than refused, so export always succeeds.
    ordered document = ordered::object();
    document[std::string(kSettingsKey)] = std::move(settings);
    document[std::string(kChannelsKey)] = std::move(channels);
    // Indents by two spaces, keeps non-ASCII text as UTF-8 because ensure_ascii is false, and ends
    // the output with a newline.
    return document.dump(2, ' ', false, ordered::error_handler_t::replace) + "\n";
}

std::optional<std::string> EditorFromJson(std::string_view text, EditorContents& contents) {
    if (!NestingWithin(text, kMaxDepth)) {
        return std::string("the JSON nests too deeply");
    }
    // The final false makes parse return a discarded value instead of throwing on bad input.
    const json document = json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded()) {
        return std::string("not valid JSON");
    }
    if (!document.is_object()) {
        return std::string("the JSON must be one object");
    }
    // Starts from the cleared editor, so anything the document leaves out becomes empty rather
    // than keeping the caller's old values.
    EditorContents result;
    for (const auto& [key, value] : document.items()) {
        std::optional<std::string> failure;
        if (key == kSettingsKey) {
            failure = ReadSettings(value, result);
        } else if (key == kChannelsKey) {
            failure = ReadChannels(value, result);
        } else {
            failure = "unknown key " + Quoted(key);
        }
        if (failure) {
            return failure;
        }
    }
    // The caller's contents is replaced only here, after the whole document has been read without
    // error.
    contents = std::move(result);
    return std::nullopt;
}

} // namespace velmar
