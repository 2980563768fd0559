#pragma once

// A loaded folder of small MP3 files for the tests of the write path, the
// commands and the undo history, with fresh editing-core singletons around
// every test, selections of our own in place of the file table's, and a log
// target that keeps the messages the core reports.

#include "core/CurrentFileHub.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/Selection.h"
#include "core/TagModeHolder.h"
#include "core/UndoHistory.h"
#include "core/ViewCharsetHolder.h"
#include "tags/MP3File.h"

#include "Mp3Builder.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Cells in the order the walk gives them; a cell may come twice.
class CellSel : public SelFields {
public:
    CellSel() = default;
    CellSel(std::initializer_list<std::pair<int, int>> cells)
    {
        for (const auto& cell : cells)
            add(cell.first, cell.second);
    }
    void add(int fnum, int code) { m_cells.emplace_back(fnum, code); }
    void foreachField(FieldFunctor& functor) override
    {
        for (const auto& cell : m_cells)
            functor(cell.first, MP3FieldCode(cell.second));
    }
    // One field of files first..last.
    static CellSel column(int code, int first, int last)
    {
        CellSel sel;
        for (int f = first; f <= last; ++f)
            sel.add(f, code);
        return sel;
    }

private:
    std::vector<std::pair<int, int>> m_cells;
};

// Rows of our own: file f sits in row rows[f].
// Files in the order given.
class FnumSel : public SelFnums {
public:
    FnumSel(std::initializer_list<int> fnums) : m_fnums(fnums) {}
    void foreachFnum(FnumFunctor& functor) override
    {
        for (int f : m_fnums)
            functor(f);
    }
    bool isEmpty() const override { return m_fnums.empty(); }
    int size() const override { return int(m_fnums.size()); }

private:
    std::vector<int> m_fnums;
};

class FakeRows : public FnumRows {
public:
    std::vector<int> rows;
    std::int32_t rowOf(std::int32_t fnum) override
    {
        return fnum >= 0 && std::size_t(fnum) < rows.size() ? rows[std::size_t(fnum)] : -1;
    }
};

// Keeps every message logged while it lives.
class LogCapture : public wxLog {
public:
    LogCapture() { m_previous = wxLog::SetActiveTarget(this); }
    ~LogCapture() override { wxLog::SetActiveTarget(m_previous); }
    std::vector<std::string> messages;
    std::vector<wxLogLevel> levels;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        messages.push_back(msg.utf8_string());
        levels.push_back(level);
    }

private:
    wxLog* m_previous;
};

class EditingTest : public ::testing::Test {
protected:
    EditingTest() { resetSingletons(); }
    ~EditingTest() override
    {
        resetSingletons();
        ViewCharsetHolder::Instance()->setCharset(wxString());
    }

    static void resetSingletons()
    {
        UndoHistory::Destroy();
        FilesChanger::Destroy();
        CurrentFileHub::Destroy();
        FilesCollection::Destroy();
        TagModeHolder::Destroy();
    }

    // An ID3v2.3 tag with the given frames (none: no tag), audio, and an
    // ID3v1.1 block when v1 is given.
    static fixture::Bytes mp3(const std::vector<fixture::Id3v2Frame>& frames, const fixture::Id3v1Spec* v1 = nullptr)
    {
        fixture::Bytes head;
        if (!frames.empty()) {
            fixture::Id3v2Spec tag;
            tag.frames = frames;
            tag.padding = 64;
            head = fixture::id3v2Tag(tag);
        }
        fixture::Bytes tail = v1 ? fixture::id3v1(*v1) : fixture::Bytes();
        return fixture::concat({head, fixture::mpegFrames(fixture::FrameSpec{}, 4), tail});
    }

    std::string put(const std::string& name, const fixture::Bytes& data)
    {
        const std::string path = dir.path(name);
        fixture::writeFile(path, data);
        return path;
    }

    FilesCollection* load(TagMode mode = GeneralTag)
    {
        TagModeHolder::Instance()->setMode(mode);
        FilesCollection* fc = FilesCollection::Instance();
        EXPECT_TRUE(fc->loadFolder(dir.path(), false));
        changer = FilesChanger::Instance();
        return fc;
    }

    MP3File* file(int fnum) { return FilesCollection::Instance()->file(fnum); }
    wxString v1(int fnum, int code) { return file(fnum)->getFieldOfTag(code, Id3v1Tag); }
    wxString v2(int fnum, int code) { return file(fnum)->getFieldOfTag(code, Id3v2Tag); }

    fixture::TempDir dir;
    FilesChanger* changer = nullptr;
};
