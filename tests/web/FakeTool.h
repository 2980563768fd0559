#pragma once

// Small shell scripts that stand in for the external tools of the web
// look-ups in the tests: written into a test's folder and made executable.

#include "Mp3Builder.h"

#include <sys/stat.h>

#include <string>

namespace testutil {

// Writes an executable "#!/bin/sh" script of that body and returns its path.
inline std::string writeTool(const fixture::TempDir& dir, const std::string& name, const std::string& body)
{
    const std::string path = dir.path(name);
    const std::string text = "#!/bin/sh\n" + body + "\n";
    fixture::writeFile(path, fixture::Bytes(text.begin(), text.end()));
    ::chmod(path.c_str(), 0755);
    return path;
}

} // namespace testutil
