/*
 * Checks that the list of temporary playlist files deletes each listed file when it is destroyed
 * or emptied, and leaves alone files it was never given.
 */
#include "core/TempPlaylistFiles.h"

#include "Mp3Builder.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

namespace {

TEST(TempPlaylistFiles, DeletesItsFilesAlsoWhenOneIsAlreadyGone)
{
    fixture::TempDir dir;
    const wxString first = dir.path("reri1.m3u8");
    const wxString second = dir.path("reri2.m3u8");
    const wxString other = dir.path("keep.m3u8");
    for (const wxString& path : {first, second, other})
        fixture::writeFile(path.ToStdString(), fixture::bytes("#EXTM3U\r\n"));

    // Destroying first drops any list from an earlier test, so Instance() starts empty.
    TempPlaylistFiles::Destroy();
    TempPlaylistFiles* list = TempPlaylistFiles::Instance();
    list->add(first);
    list->add(second);
    ASSERT_EQ(list->paths().size(), 2u);

    ASSERT_TRUE(wxRemoveFile(first)); // deleted by hand before the program ends
    // Destroy still deletes the second file although the first is already gone, and keep.m3u8,
    // never added, stays.
    TempPlaylistFiles::Destroy();

    EXPECT_FALSE(wxFileExists(first));
    EXPECT_FALSE(wxFileExists(second));
    EXPECT_TRUE(wxFileExists(other));
}

TEST(TempPlaylistFiles, RemoveAllEmptiesTheList)
{
    fixture::TempDir dir;
    const wxString path = dir.path("reri.m3u");
    fixture::writeFile(path.ToStdString(), fixture::bytes("a\r\n"));

    TempPlaylistFiles::Destroy();
    TempPlaylistFiles* list = TempPlaylistFiles::Instance();
    list->add(path);
    list->removeAll();
    EXPECT_FALSE(wxFileExists(path));
    // removeAll deletes the file and also forgets its path.
    EXPECT_TRUE(list->paths().empty());
    list->removeAll(); // nothing left: no error
    TempPlaylistFiles::Destroy();
}

} // namespace
