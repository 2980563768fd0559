#pragma once

// Picture and lyrics files of the tests in a temporary folder of their own.

#include "Mp3Builder.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <string>

class PictureFileFixture : public ::testing::Test {
protected:
    // A file in the temporary folder; returns its path.
    wxString write(const std::string& name, const fixture::Bytes& bytes)
    {
        fixture::writeFile(dir.path(name), bytes);
        return wxString::FromUTF8(dir.path(name));
    }
    fixture::Bytes read(const wxString& path) { return fixture::readFile(path.utf8_string()); }

    fixture::TempDir dir;
    wxString folder = wxString::FromUTF8(dir.path());
};
