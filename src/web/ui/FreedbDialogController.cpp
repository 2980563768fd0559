/*
 * Drives the album look-up dialog: it picks one of two clients by the selected server, sends the
 * present files' table of contents as a query, fills the disc list, then reads the first disc and
 * shows its values and first cover. Each disc's read answer is kept in m_cache by row, sized to
 * the query's count, so a row chosen again is shown without a request. m_working, held by
 * WorkingScope for the span of a request, makes handlers that run during its network waits return
 * early. m_stopped, set by cancel and stop, keeps error boxes from showing after the user stopped.
 * apply submits the found values and covers as undoable commands and then empties all three grids.
 */
#include "web/ui/FreedbDialogController.h"

#include "core/CommandWeb.h"
#include "core/CoverCommand.h"
#include "core/FilesChanger.h"
#include "core/UndoHistory.h"
#include "tags/Cover.h"
#include "web/CDDBClient.h"
#include "web/CDTocCreator.h"
#include "web/FreedbClient.h"
#include "web/MusicBrainzClient.h"
#include "web/QueryResponse.h"
#include "web/ReadResponse.h"
#include "web/WebConfig.h"
#include "web/ui/DiskIdGrid.h"
#include "web/ui/FoundAlbumGrid.h"
#include "web/ui/FreedbDialog.h"
#include "web/ui/PresentAlbumGrid.h"

#include <wx/msgdlg.h>

#include <memory>

namespace {

// Sets a flag for the scope of a request; the flag tells the handlers that
// run during its network waits that one is running.
class WorkingScope {
public:
    // Callers check the flag before making a scope, so scopes do not nest; the destructor clears
    // the flag whatever it held before.
    explicit WorkingScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~WorkingScope() { m_flag = false; }

private:
    bool& m_flag;
};

} // namespace

// Default factory; a value outside the two services yields null, which getAlbums reports as not
// available.
std::unique_ptr<CDDBClient> FreedbDialogController::CreateClient(Service service)
{
    switch (service) {
    case Freedb:
        return std::make_unique<FreedbClient>();
    case MusicBrainz:
        return std::make_unique<MusicBrainzClient>();
    }
    return nullptr;
}

// Exact text comparison: any server other than the configured MusicBrainz host counts as freedb.
FreedbDialogController::Service FreedbDialogController::ServiceOf(const wxString& server)
{
    return server == WebConfig::Get().value(WebConfig::MusicBrainzHost) ? MusicBrainz : Freedb;
}

// Both clients are made once and kept for the controller's life, and either may be null; m_client
// starts at the freedb one so that stop and cancel have a target before any look-up.
FreedbDialogController::FreedbDialogController(FreedbDialog& dialog, const ClientFactory& factory)
    : m_dialog(dialog), m_freedbClient(factory(Freedb)), m_musicBrainzClient(factory(MusicBrainz))
{
    m_client = m_freedbClient.get();
}

FreedbDialogController::~FreedbDialogController() = default;

void FreedbDialogController::clearFound()
{
    m_dialog.foundGrid()->clear();
    m_dialog.clearCover();
}

// With no cover the previous album's picture is cleared rather than left beside the new values.
void FreedbDialogController::show(const ReadResponse& response)
{
    m_dialog.foundGrid()->setResponse(response);
    if (response.coverCount() > 0)
        m_dialog.showCover(response.cover(0));
    else
        m_dialog.clearCover();
}

void FreedbDialogController::getAlbums()
{
    DiskIdGrid* disks = m_dialog.diskIdGrid();
    // A call while a request waits, re-entered from the event loop, starts nothing and only keeps
    // the dialog in its working state.
    if (m_working) {
        m_dialog.onStartWork();
        return;
    }
    // With no files present there is nothing to look up: the lists are emptied and the working
    // state ends.
    if (m_dialog.presentGrid()->GetNumberRows() == 0) {
        if (disks->GetNumberRows() > 0)
            disks->DeleteRows(0, disks->GetNumberRows());
        clearFound();
        m_dialog.onEndWork();
        return;
    }
    const wxString server = m_dialog.selectedServer();
    CDDBClient* client = ServiceOf(server) == MusicBrainz ? m_musicBrainzClient.get() : m_freedbClient.get();
    if (!client) {
        showError("The look-up on " + server + " is not available.");
        m_dialog.onEndWork();
        return;
    }
    // query, read, stop and cancel all act on m_client, so it must point at the chosen client
    // before the request starts.
    m_client = client;
    if (client == m_freedbClient.get())
        client->setServer(server);
    WorkingScope working(m_working);
    // createToc first makes every file's duration exact, which can take a while.
    client->setToc(m_dialog.presentGrid()->createToc());

    disks->setBusy(true);
    if (disks->GetNumberRows() > 0)
        disks->DeleteRows(0, disks->GetNumberRows());
    clearFound();
    // The disc list takes no choice until the first album is read: a row
    // chosen meanwhile would start a second request on the same client.
    disks->Disable();
    const bool ok = query();
    disks->setBusy(false);
    if (ok && disks->GetNumberRows() > 0)
        m_cache.set(0, read(disks->GetCellValue(0, 0), disks->GetCellValue(0, 3)));
    disks->Enable();
    disks->SetFocus();
    m_dialog.onEndWork();
}

bool FreedbDialogController::query()
{
    // Cleared so that an error from this request is reported unless the user stops it.
    m_stopped = false;
    std::unique_ptr<QueryResponse> response(m_client->query());
    if (!response) {
        showError(m_client->errorText());
        return false;
    }
    m_dialog.diskIdGrid()->setResponse(*response, m_client->discId());
    const int count = response->count();
    if (count > 0)
        m_cache.resize(std::size_t(count));
    // True only when at least one disc matched; the cache keeps its old slots when none did.
    return count > 0;
}

// The caller owns the returned response and stores it in the cache or deletes it; on failure the
// error is shown and null returned.
ReadResponse* FreedbDialogController::read(const wxString& id, const wxString& category)
{
    m_stopped = false;
    ReadResponse* response = m_client->read(id, category);
    if (!response) {
        showError(m_client->errorText());
        return nullptr;
    }
    show(*response);
    return response;
}

void FreedbDialogController::showError(const wxString& text)
{
    // Once the dialog is hidden nothing is shown; the working state ends before the box appears,
    // and an error that follows a user stop is not reported.
    if (!m_dialog.IsShown())
        return;
    m_dialog.onEndWork();
    if (!m_stopped)
        wxMessageBox(text, "Error", wxOK | wxCENTRE, &m_dialog);
}

void FreedbDialogController::onDiskIdChanged(int row, wxString id, wxString category)
{
    // A row without a cache slot fails the check, which returns at once.
    wxCHECK_RET(row >= 0 && std::size_t(row) < m_cache.size(), "row < (int)m_cacheReadResponses.size()");
    if (m_working)
        return;
    // A disc already read is shown from the cache without a request.
    if (const ReadResponse* cached = m_cache.get(std::size_t(row))) {
        show(*cached);
        return;
    }
    WorkingScope working(m_working);
    DiskIdGrid* disks = m_dialog.diskIdGrid();
    clearFound();
    m_dialog.onStartWork();
    disks->Disable();
    ReadResponse* response = read(id, category);
    // Cancel or a new look-up may have emptied the list meanwhile.
    if (std::size_t(row) < m_cache.size())
        m_cache.set(std::size_t(row), response);
    else
        delete response;
    disks->Enable();
    disks->SetFocus();
    m_dialog.onEndWork();
}

void FreedbDialogController::apply()
{
    FoundAlbumGrid* found = m_dialog.foundGrid();
    PresentAlbumGrid* present = m_dialog.presentGrid();
    // The values name the release they came from; without one (freedb) each
    // file keeps its own album id.
    const FcState state = found->createFcState(*present);
    // An empty state changes nothing, so no empty undo step is submitted.
    if (state.size() > 0)
        UndoHistory::Instance()->submit(std::make_unique<CommandFcState>(state));

    // Only non-null covers are copied, and one batch command adds the whole list to every file the
    // found grid maps.
    std::vector<Cover> covers;
    for (const auto& cover : found->covers())
        if (cover)
            covers.push_back(*cover);
    const std::vector<int> files = found->fnums(*present);
    if (!covers.empty() && !files.empty())
        UndoHistory::Instance()->submit(
            std::make_unique<CommandCoverAddOnlineBatch>(std::vector<std::int32_t>(files.begin(), files.end()), covers));

    clearFound();
    present->clear();
    DiskIdGrid* disks = m_dialog.diskIdGrid();
    if (disks->GetNumberRows() > 0)
        disks->DeleteRows(0, disks->GetNumberRows());
}

void FreedbDialogController::cancel()
{
    clearFound();
    m_dialog.presentGrid()->clear();
    DiskIdGrid* disks = m_dialog.diskIdGrid();
    if (disks->GetNumberRows() > 0)
        disks->DeleteRows(0, disks->GetNumberRows());
    // The lists are emptied before the client stops; m_stopped then silences the error from the
    // request that ends.
    if (m_client)
        m_client->stop();
    m_stopped = true;
}

void FreedbDialogController::stop()
{
    // Unlike cancel, this ends the running request but leaves the lists as they are.
    if (m_client)
        m_client->stop();
    m_stopped = true;
}
