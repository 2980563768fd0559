#pragma once

// A program for the tests of code that starts programs: a shell script in a
// folder of the test that writes the arguments it was started with, one per
// line, to a file beside it (renamed into place when complete).

#include "Mp3Builder.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

class RecordingProgram {
public:
    explicit RecordingProgram(const fixture::TempDir& dir)
        : m_path(dir.path("recording-program.sh")), m_out(dir.path("recorded-arguments.txt"))
    {
        std::ofstream script(m_path);
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << m_out << ".new'\nmv '" << m_out
               << ".new' '" << m_out << "'\n";
        script.close();
        chmod(m_path.c_str(), 0755);
    }

    const std::string& path() const { return m_path; }

    // The arguments of its run, waited for up to five seconds; empty when it
    // did not run.
    std::vector<std::string> arguments() const
    {
        std::vector<std::string> args;
        for (int i = 0; i < 100; ++i) {
            std::ifstream in(m_out);
            if (in) {
                for (std::string line; std::getline(in, line);)
                    args.push_back(line);
                return args;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return args;
    }

private:
    std::string m_path;
    std::string m_out;
};
