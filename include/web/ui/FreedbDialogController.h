#pragma once

#include "web/CDDBClient.h"
#include "web/ui/ReadResponseCache.h"

#include <wx/string.h>

#include <functional>
#include <memory>

class FreedbDialog;
class ReadResponse;

// The album look-up behind its dialog: which service a "Get" asks, the query
// and reads of the disc list, the albums already read for its rows, and what
// "Apply" writes. It owns one client of each service for its whole life; the
// client chosen at a "Get" serves the reads of that disc list, even when the
// server entry changes meanwhile.
//
// Requests wait for the network while the window's events keep coming, so
// "Stop", "Cancel" and the close box run in the middle of them: a stopped
// request fails without a message, and no second look-up starts while one
// runs.
class FreedbDialogController {
public:
    enum Service { Freedb, MusicBrainz };
    // Makes the client of a service; null when there is none.
    using ClientFactory = std::function<std::unique_ptr<CDDBClient>(Service)>;

    // The clients of the program: every client of the look-up is made here.
    static std::unique_ptr<CDDBClient> CreateClient(Service service);
    // The service a server entry's text selects: the MusicBrainz host text
    // selects MusicBrainz, any other text a freedb server of that name.
    static Service ServiceOf(const wxString& server);

    FreedbDialogController(FreedbDialog& dialog, const ClientFactory& factory = CreateClient);
    ~FreedbDialogController();
    FreedbDialogController(const FreedbDialogController&) = delete;
    FreedbDialogController& operator=(const FreedbDialogController&) = delete;

    // "Get": the discs of the present files on the chosen server, and the
    // album of the first.
    void getAlbums();
    // Fills the disc list; true when something matched.
    bool query();
    // Reads one disc and shows its album; the response, or null.
    ReadResponse* read(const wxString& id, const wxString& category);
    // Writes the found values to the files of their rows, then the album's
    // pictures, as two undo steps; then empties the dialog.
    void apply();
    // Empties the dialog and stops a running request.
    void cancel();
    // "Stop": ends the running request.
    void stop();
    // Another disc row was chosen: its album, from the cache or read now.
    void onDiskIdChanged(int row, wxString id, wxString category);

    // The client of the last "Get" (the freedb client before the first).
    CDDBClient* client() const { return m_client; }
    bool isStopped() const { return m_stopped; }
    bool isWorking() const { return m_working; }
    const ReadResponseCache& cache() const { return m_cache; }

private:
    void showError(const wxString& text);
    // Shows an album in the found grid and its first picture.
    void show(const ReadResponse& response);
    // Empties the found grid and the picture.
    void clearFound();

    bool m_stopped = false;
    FreedbDialog& m_dialog;
    CDDBClient* m_client = nullptr;
    std::unique_ptr<CDDBClient> m_freedbClient;
    std::unique_ptr<CDDBClient> m_musicBrainzClient;
    ReadResponseCache m_cache;
    // A look-up or a read of a chosen row is running.
    bool m_working = false;
};
