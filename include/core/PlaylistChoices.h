#pragma once

#include <wx/string.h>

// What the user chose for a playlist: where it goes, in which format, which
// files it lists, whether they are copied first and how their paths are
// written. Also the rules that turn the typed texts into the file written.
struct PlaylistChoices {
    enum PathKind { Relative = 0, Absolute = 1, AbsoluteWithoutVolume = 2 };

    wxString path;    // the playlist file, as typed
    wxString copyDir; // the folder for copies, as typed
    bool allFiles = false;
    bool copyFiles = false;
    int pathKind = Relative;
    // "m3u", "m3u8", "pls" or "pla"; empty lets the path's extension decide.
    wxString format;
    // The path of an existing file that the user agreed to replace (the file
    // chooser asked); empty when none was asked about.
    wxString confirmedPath;

    // The format a file extension names, in any letter case; empty for none.
    static wxString FormatOfExtension(const wxString& ext);
    // The format a path's extension names; "m3u" when it names none.
    static wxString FormatOfPath(const wxString& path);
    // The type index of the playlist file chooser for a path: 0 m3u, 1 m3u8,
    // 2 pls, 3 pla.
    static int ChooserType(const wxString& path);
    static wxString FormatOfChooserType(int type);
    // The folder proposed for copies beside a playlist: its folder and its
    // name without extension.
    static wxString CopyDirFor(const wxString& path);

    // A typed path made absolute: a path without a folder, or a relative one,
    // is taken in base (the opened folder), never in the program's working
    // folder. A leading "~/" is the home folder.
    static wxString Resolve(const wxString& typed, const wxString& base);
    // The playlist file to write: the resolved path, with ".format" appended
    // when its extension is none of the four playlist extensions, so that a
    // name typed as "mix" or "notes.txt" can never replace another file.
    // Empty when the path names no file.
    static wxString PlaylistPath(const wxString& typed, const wxString& format, const wxString& base);
};
