#pragma once

// A settings file of its own for the column tests, with the column sets as the
// program starts with them. restart() is the next run of the program: the
// store is written and deleted, the rows go back to their initial state, and a
// new store reads the same file.

#include "app/ConfigEx.h"
#include "app/SettingsConfig.h"
#include "filetable/FTColHeaderStaticArray.h"

#include "Mp3Builder.h"

#include <gtest/gtest.h>
#include <wx/config.h>

class ColumnSettingsTest : public ::testing::Test {
protected:
    ColumnSettingsTest()
    {
        ResetColumnSets();
        ConfigEx::Create();
        open();
    }
    ~ColumnSettingsTest() override
    {
        close();
        ConfigEx::Destroy();
        ResetColumnSets();
    }

    void restart()
    {
        close();
        ResetColumnSets();
        open();
    }

    wxConfigBase* config() const { return wxConfigBase::Get(false); }
    wxString stored(const wxString& key) const
    {
        wxString text;
        return config()->Read(key, &text) ? text : wxString("(absent)");
    }

    fixture::TempDir dir;

private:
    void open()
    {
        m_previous = wxConfigBase::Set(new SettingsConfig(dir.path("Mivolt.conf")));
    }
    void close()
    {
        delete wxConfigBase::Set(m_previous);
        m_previous = nullptr;
    }

    wxConfigBase* m_previous = nullptr;
};
