/*
 * Tests EditorToJson and EditorFromJson. They write and read the editor's contents as one JSON
 * object with a settings object of named selections and a channels array of objects keyed by
 * column name. Written text is checked by parsing it with nlohmann::json, and read text by
 * comparing it with expected EditorContents. A nullopt return means success. An error string names
 * the problem and leaves the target contents as they were.
 */
#include "data/EditorJson.h"

#include "TestSupport.h"

#include <nlohmann/json.hpp>

namespace velmar {
namespace {

TEST(EditorJson, ExportNamesEveryKeyAndRoundTrips) {
    EditorContents contents = test::ValidPanel();
    // A cleared selection, a radio id with spaces, and a cell with non-ASCII and quote characters
    // check that null values and arbitrary text survive the round trip.
    contents.Selection(Setting::EmgTxTime).reset();
    contents.radioId = " 12 ";
    test::SetRow(contents, 1, test::Row("462.5625", "467.5625"));
    contents.Cell(32, Column::Priority) = "Ünicode \"quoted\"";
    const std::string text = EditorToJson(contents);

    const auto document = nlohmann::json::parse(text);
    // All 13 settings are written, including the cleared one as null and Radio ID beside the
    // selections.
    ASSERT_EQ(document["settings"].size(), 13U);
    EXPECT_EQ(document["settings"]["Keypad Tone"], "Enable");
    // The next test reads '5' as selection 4, so the file holds the option text rather than the
    // stored index.
    EXPECT_EQ(document["settings"]["Squelch Level"], "3");
    EXPECT_EQ(document["settings"]["Time Out Timer"], "180 sec");
    EXPECT_TRUE(document["settings"]["Emg TX Time"].is_null());
    EXPECT_EQ(document["settings"]["Radio ID"], " 12 ");
    ASSERT_EQ(document["channels"].size(), 32U);
    EXPECT_EQ(document["channels"][0]["RX Freq"], "462.5625");
    EXPECT_EQ(document["channels"][0]["Busy Lock"], "Disable");
    // Empty cells are written as empty strings, and the last channel carries all 10 column keys.
    EXPECT_EQ(document["channels"][1]["Step"], "");
    EXPECT_EQ(document["channels"][31].size(), 10U);

    EditorContents back;
    ASSERT_EQ(EditorFromJson(text, back), std::nullopt);
    EXPECT_EQ(back, contents);
}

// Reading replaces everything: left-out keys and null clear their selection or cell. Both the
// channel filled before the read and the ValidPanel settings are gone.
TEST(EditorJson, MissingKeysMeanNoSelectionOrEmptyText) {
    EditorContents contents = test::ValidPanel();
    test::SetRow(contents, 1, test::Row("462.5625", "467.5625"));
    const char* text = R"({"settings": {"Squelch Level": "5", "Roger Beep": null},
                           "channels": [{}, {"RX Freq": "451.005", "Scan": "Del"}]})";
    ASSERT_EQ(EditorFromJson(text, contents), std::nullopt);
    EditorContents expected;
    expected.Selection(Setting::SquelchLevel) = 4;
    expected.Cell(2, Column::RxFreq) = "451.005";
    expected.Cell(2, Column::Scan) = "Del";
    EXPECT_EQ(contents, expected);

    // An empty object resets the contents to the default EditorContents.
    ASSERT_EQ(EditorFromJson("{}", contents), std::nullopt);
    EXPECT_EQ(contents, EditorContents{});
}

// Cell text is stored without trimming or checking, even when it is no frequency or code.
TEST(EditorJson, CellTextsAreTakenAsTheyAre) {
    EditorContents contents;
    ASSERT_EQ(
        EditorFromJson(R"({"channels": [{"RX Freq": " 4x ", "RX Code": "-CTCSS-"}]})", contents),
        std::nullopt);
    EXPECT_EQ(contents.Cell(1, Column::RxFreq), " 4x ");
    EXPECT_EQ(contents.Cell(1, Column::RxCode), "-CTCSS-");
}

TEST(EditorJson, RejectedDocumentsNameTheProblem) {
    // Builds 33 empty channel objects, one more than the 32 the reader accepts.
    std::string thirtyThree = R"({"channels": [)";
    for (int i = 0; i < 33; ++i) {
        thirtyThree += i == 0 ? "{}" : ", {}";
    }
    thirtyThree += "]}";
    const struct {
        std::string text;
        const char* mention;
    } cases[] = {
        {"", "not valid JSON"},
        {"{\"settings\": {}", "not valid JSON"},
        {"[]", "one object"},
        {"\"text\"", "one object"},
        {R"({"setting": {}})", "\"setting\""},
        {R"({"settings": []})", "\"settings\""},
        {R"({"settings": {"Squelch Level": "6"}})", "\"Squelch Level\""},
        {R"({"settings": {"Squelch Level": 3}})", "\"Squelch Level\""},
        {R"({"settings": {"Keypad Tone": "enable"}})", "\"Keypad Tone\""},
        {R"({"settings": {"CTCSS Code": "50 "}})", "\"CTCSS Code\""},
        {R"({"settings": {"Keypad tone": "Enable"}})", "\"Keypad tone\""},
        {R"({"settings": {"Radio ID": 1234}})", "\"Radio ID\""},
        {R"({"channels": {}})", "\"channels\""},
        {thirtyThree, "more than 32"},
        {R"({"channels": [[]]})", "entry 1"},
        {R"({"channels": [{}, {"RX freq": ""}]})", "\"RX freq\""},
        {R"({"channels": [{"Power": true}]})", "\"Power\""},
        {R"({"channels": [{"TX Freq": 462.5625}]})", "\"TX Freq\""},
        {std::string(100, '[') + std::string(100, ']'), "nests too deeply"},
        {"{\"settings\": {\"Radio ID\": \"\xff\"}}", "not valid JSON"},
    };
    // Each case must fail with a message quoting the offending key or describing the problem, and
    // the contents must stay exactly ValidPanel. Key names and option texts are matched case by
    // case, numbers are refused where text is expected, and 100 nested arrays are too deep.
    for (const auto& c : cases) {
        EditorContents contents = test::ValidPanel();
        const auto failure = EditorFromJson(c.text, contents);
        ASSERT_TRUE(failure) << c.text;
        EXPECT_NE(failure->find(c.mention), std::string::npos) << *failure;
        EXPECT_EQ(contents, test::ValidPanel()) << c.text;
    }
}

} // namespace
} // namespace velmar
