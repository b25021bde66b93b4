// The production file's settings are one table (demo/production.h): README's
// table of settings names each of them as it is read, in the same order, and
// the whole numbers' ranges; the reader knows those and no others.
#include "demo/production.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Holds README and the parser to the one table, kProductionSettings. One test cuts the rows of
// README's settings table out of its text and compares them with the entries by position; the
// other builds production lines from the entries' keys and parses them. A setting added to the
// table therefore needs a README row and a sample value at the same position.
std::string readmeText() {
    std::ifstream in(QUILLMOTH_SOURCE_DIR "/README.md", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ReadmeRow {
    std::string shape;  // the first cell, without its backquotes
    // The whole row, because the range is looked for in its other cells.
    std::string line;
};

// The rows of the first table in "## Making your own production".
std::vector<ReadmeRow> readmeSettingRows(const std::string& readme) {
    std::vector<ReadmeRow> rows;
    const size_t section = readme.find("\n## Making your own production\n");
    if (section == std::string::npos) return rows;
    // Starts one past the match, whose own newline and '#' would be found otherwise. With no later
    // heading, end is npos and the substring simply runs to the end of the text.
    const size_t end = readme.find("\n#", section + 1);
    std::istringstream lines(readme.substr(section, end - section));
    std::string line;
    bool inTable = false;
    while (std::getline(lines, line)) {
        // The header and the dashes below it have no backquote after the bar, so they don't count
        // as rows.
        if (line.rfind("| `", 0) == 0) {
            inTable = true;
            // Position 3 is just behind the opening backquote. For "| `tempo N` |" the closing one
            // is at 10, which leaves 7 characters.
            const size_t close = line.find('`', 3);
            rows.push_back({line.substr(3, close - 3), line});
        } else if (inTable && line.rfind("|", 0) != 0) {
            break;
        }
    }
    return rows;
}

TEST(ProductionSettings, ReadmeNamesEverySettingOfTheTableAndNoOther) {
    const std::vector<ReadmeRow> rows = readmeSettingRows(readmeText());
    ASSERT_EQ(rows.size(), std::size(kProductionSettings)) << "README's table of settings and the reader's differ";
    for (size_t i = 0; i < rows.size(); ++i) {
        const ProductionSetting& setting = *kProductionSettings[i];
        EXPECT_EQ(rows[i].shape, setting.shape) << "README's row " << i + 1;
        // A high of 0 marks a setting without a whole-number range.
        if (setting.high > 0) {
            const std::string range = std::to_string(setting.low) + " to " + std::to_string(setting.high);
            EXPECT_NE(rows[i].line.find(range), std::string::npos) << setting.key << ": README says no " << range;
        }
    }
}

TEST(ProductionSettings, TheReaderKnowsTheTablesSettingsAndItsRanges) {
    // Paired with the table by position. The later values lean on an earlier one: the channels and
    // the buffer belong to scene A.
    const char* const values[] = {"Neon",     "res/a.wav",   "120",    "4",         "4",
                                  "A a.glsl", "L res/l.png", "A none", "A B b.glsl"};
    std::string text;
    std::string known;
    for (size_t i = 0; i < std::size(kProductionSettings); ++i) {
        text += std::string(kProductionSettings[i]->key) + " " + values[i] + "\n";
        known += (i ? ", " : "") + std::string(kProductionSettings[i]->key);
    }
    const ProductionReading all = parseProduction(text);
    EXPECT_TRUE(all.ok) << all.error;
    const ProductionReading unknown = parseProduction("colour red\n");
    EXPECT_EQ(unknown.error, "res/production.conf:1: unknown setting 'colour' (known: " + known + ")");
    for (size_t i = 0; i < std::size(kProductionSettings); ++i) {
        const ProductionSetting* setting = kProductionSettings[i];
        // The same good line twice, so the repetition is the only thing left to refuse.
        if (setting->once) {
            const std::string line = std::string(setting->key) + " " + values[i] + "\n";
            const ProductionReading twice = parseProduction(line + line);
            EXPECT_EQ(twice.error,
                      "res/production.conf:2: " + std::string(setting->key) + " is given twice (first on line 1)");
        }
        if (setting->high == 0) continue;
        for (int value : {setting->low, setting->high})
            EXPECT_TRUE(parseProduction(std::string(setting->key) + " " + std::to_string(value)).ok) << setting->key;
        // One step outside either end must fail, where the ends themselves pass.
        for (int value : {setting->low - 1, setting->high + 1})
            EXPECT_FALSE(parseProduction(std::string(setting->key) + " " + std::to_string(value)).ok) << setting->key;
    }
}

}  // namespace
