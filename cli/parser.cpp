#include "cli/parser.h"

#include "cli/values.h"

#include <memory>
#include <utility>
#include <vector>

namespace cli {

namespace {

// The usage line first, as GNU programs print it, then what the program does,
// its arguments, its options and the footer after a blank line.
class Formatter : public CLI::Formatter {
public:
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
        if (mode == CLI::AppFormatMode::Sub) return make_expanded(app);
        std::string about = make_description(app);
        while (!about.empty() && about.back() == '\n') about.pop_back();
        std::string text = make_usage(app, name) + (about.empty() ? "" : about + "\n") + make_positionals(app) +
                           make_groups(app, mode) + make_subcommands(app, mode);
        const std::string footer = make_footer(app);
        return footer.empty() ? text : text + "\n" + footer;
    }
    // An argument's name says what it is: CLI11's "TEXT" after it adds nothing.
    std::string make_option_opts(const CLI::Option* option) const override {
        return option->get_positional() ? std::string() : CLI::Formatter::make_option_opts(option);
    }
};

// The first word no option, argument or command took; "" when there is none.
std::string unknownWord(const CLI::App& app) {
    for (const std::string& word : app.remaining(true))
        if (word != "--") return word;
    return "";
}

std::string unknownLine(const CLI::App& app, const std::string& word) {
    if (word.size() > 1 && word[0] == '-') return "unknown option '" + word + "'";
    const bool commandAsked = !app.get_subcommands({}).empty() && app.get_subcommands().empty();
    return (commandAsked ? "unknown command '" : "unexpected argument '") + word + "'";
}

// CLI11's own faults, in the programs' words where they have some.
std::string faultLine(const CLI::App& app, const CLI::ParseError& fault, int argc, const char* const* argv) {
    const std::vector<const CLI::App*> commands = app.get_subcommands({});
    if (dynamic_cast<const CLI::RequiredError*>(&fault) != nullptr && !commands.empty() &&
        app.get_subcommands().empty()) {
        std::string line = "needs a command: ";
        for (size_t i = 0; i < commands.size(); ++i)
            line += (i == 0 ? "" : i + 1 < commands.size() ? ", " : " or ") + commands[i]->get_name();
        return line;
    }
    // Values are taken whatever they look like, so a value is missing only
    // when the words end: the last one is the option that wants it.
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&fault) != nullptr && argc > 1)
        return std::string(argv[argc - 1]) + " needs a value";
    return fault.what();
}

}  // namespace

void setUp(CLI::App& app) {
    app.formatter(std::make_shared<Formatter>());
    app.get_formatter()->column_width(26);
    app.get_formatter()->label("OPTIONS", "options");
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.allow_extras();  // refused by read(), by name
    app.set_help_flag("-h,--help", "print this help and exit");
    // The text is made by reading.cpp's versionLine; this only asks for it.
    app.set_version_flag("--version", std::string(), "print the program's name and version and exit");
}

CLI::Option* addValue(CLI::App& app, const std::string& name, const std::string& valueName, const std::string& help,
                      const std::string& wants, std::function<bool(const std::string&)> read) {
    CLI::Option* option = app.add_option_function<std::string>(
        name,
        [name, wants, read = std::move(read)](const std::string& value) {
            if (!read(value)) throw CLI::ValidationError(wantsLine(name, wants, value));
        },
        help);
    option->type_name(valueName);
    return option;
}

CLI::Option* addSize(CLI::App& app, const std::string& help, int& width, int& height) {
    return addValue(app, "--size", "WxH", help, sizeWants(),
                    [&width, &height](const std::string& value) { return readSize(value, width, height); });
}

void read(CLI::App& app, int argc, const char* const* argv, Reading& reading) {
    std::string fault;
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        reading.help = true;
        reading.usage = usage(app);
        return;
    } catch (const CLI::CallForVersion&) {
        reading.version = true;
        return;
    } catch (const CLI::ParseError& error) {
        fault = faultLine(app, error, argc, argv);
    }
    // A word nothing took explains most other faults: it comes first.
    const std::string word = unknownWord(app);
    if (!word.empty()) fault = unknownLine(app, word);
    if (fault.empty()) return;
    reading.valid = false;
    reading.error = fault;
}

std::string usage(const CLI::App& app) { return app.help(); }

}  // namespace cli
