#pragma once

// The command line of a benchmark that works on a folder of MP3 files: its
// options, then the folder and, optionally, how many files to write there.
//
//   int rounds = 3;
//   bool generate = false;
//   BenchOptions options("[--generate] [--rounds R] FOLDER [N]");
//   options.flag("--generate", generate).number("--rounds", rounds, 1);
//   if (!options.parse(argc, argv, folder, count))
//       return 2;

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

class BenchOptions {
public:
    // usage: what follows the program's name in the usage line.
    explicit BenchOptions(std::string usage) : m_usage(std::move(usage)) {}

    // "name" alone sets value to setTo.
    BenchOptions& flag(const char* name, bool& value, bool setTo = true)
    {
        m_options.push_back({name, &value, setTo, nullptr, 0, nullptr});
        return *this;
    }
    // "name N" sets value to N, at least least.
    BenchOptions& number(const char* name, int& value, int least)
    {
        m_options.push_back({name, nullptr, false, &value, least, nullptr});
        return *this;
    }
    // "name TEXT" sets value to TEXT.
    BenchOptions& text(const char* name, std::string& value)
    {
        m_options.push_back({name, nullptr, false, nullptr, 0, &value});
        return *this;
    }

    // Reads the command line: the first argument that is no option is the
    // folder, a second one the count. Without a folder, prints the usage and
    // gives false.
    bool parse(int argc, char** argv, std::string& folder, int& count) const
    {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            const Option* option = find(arg);
            if (option && option->flag) {
                *option->flag = option->setTo;
            } else if (option && i + 1 < argc) {
                if (option->number)
                    *option->number = std::max(option->least, std::atoi(argv[++i]));
                else
                    *option->text = argv[++i];
            } else if (folder.empty()) {
                folder = arg;
            } else {
                count = std::atoi(arg.c_str());
            }
        }
        if (folder.empty())
            std::fprintf(stderr, "usage: %s %s\n", argv[0], m_usage.c_str());
        return !folder.empty();
    }

private:
    struct Option {
        std::string name;
        bool* flag;
        bool setTo;
        int* number;
        int least;
        std::string* text;
    };

    const Option* find(const std::string& arg) const
    {
        for (const Option& option : m_options)
            if (option.name == arg)
                return &option;
        return nullptr;
    }

    std::string m_usage;
    std::vector<Option> m_options;
};
