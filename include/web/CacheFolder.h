#pragma once

#include <wx/string.h>

// The folder of the web answer caches: the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share) plus the application name, kept apart
// from the settings. It is created with its parents when first needed. When it
// cannot be made (or no absolute home is known) the caches are off for the
// run: Path() is empty and nothing is read or written; the caches never fall
// back to the current folder or a root.
class CacheFolder {
public:
    // The folder, created when missing; empty when the caches are off.
    static wxString Path();
    // A sub folder of the cache folder ("l" for the lyrics), created when
    // missing; empty when it cannot be.
    static wxString SubFolder(const wxString& name);
    // Whether name is one safe component of a path: ASCII letters, digits,
    // ".", "_" and "-", not "." or "..", at most MaxComponent characters.
    static bool IsSafeComponent(const wxString& name);
    // Makes folder (absolute) with its missing parents; true when it is a
    // folder (not a link to one) afterwards.
    static bool Make(const wxString& folder);
    // The folder relative ("d/1234": safe components joined by "/") inside
    // the cache folder. MakeBelow creates the missing components; both give
    // an empty text when the caches are off or a component is not a real
    // folder: a link inside the cache folder is never followed.
    static wxString MakeBelow(const wxString& relative);
    static wxString RealBelow(const wxString& relative);
    // Removes from folder the temporary files that a cache write interrupted
    // by a crash left behind: only regular files with the name the program
    // gives them, older than a minute (a write of another instance may be
    // under way).
    static void RemoveStaleTemporaries(const wxString& folder);

    static constexpr size_t MaxComponent = 128;

    // For tests: use folder instead of the user's data folder (an empty text
    // turns the caches off); Reset goes back to the user's data folder.
    static void SetForTests(const wxString& folder);
    static void Reset();
};
