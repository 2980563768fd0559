#include "web/MusicBrainzRequest.h"

#include <musicbrainz5/HTTPFetch.h>
#include <musicbrainz5/Metadata.h>
#include <musicbrainz5/Query.h>

#include <wx/evtloop.h>
#include <wx/thread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// What the worker hands back. The worker and the waiting run() each hold the
// slot; a run() that was stopped lets go of it, and the worker's late result
// goes with the last holder.
struct MusicBrainzRequest::Slot {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    Outcome outcome = OtherError;
    std::unique_ptr<MusicBrainz5::CMetadata> metadata;
    std::string message;
};

namespace {

// How often the waiting window thread looks for the result between two rounds
// of events.
constexpr std::chrono::milliseconds PollInterval(20);

struct Job {
    std::string host;
    int port = 80;
    std::string userAgent;
    std::string entity;
    std::string id;
    MusicBrainzRequest::Params params;
};

void Work(const Job& job, MusicBrainzRequest::Slot& slot);

} // namespace

MusicBrainzRequest::MusicBrainzRequest() = default;

MusicBrainzRequest::~MusicBrainzRequest() = default;

void MusicBrainzRequest::SplitHost(const wxString& hostAndPort, std::string& host, int& port)
{
    host = hostAndPort.ToStdString(wxConvUTF8);
    port = 80;
    const size_t colon = host.rfind(':');
    if (colon == std::string::npos || colon + 1 == host.size() || host.size() - colon > 6)
        return;
    int value = 0;
    for (size_t i = colon + 1; i < host.size(); ++i) {
        if (host[i] < '0' || host[i] > '9')
            return;
        value = value * 10 + (host[i] - '0');
    }
    if (value < 1 || value > 65535)
        return;
    port = value;
    host.erase(colon);
}

MusicBrainzRequest::Outcome MusicBrainzRequest::run(const wxString& hostAndPort, const wxString& userAgent,
                                                    const std::string& entity, const std::string& id,
                                                    const Params& params)
{
    if (m_running)
        return Busy;
    m_metadata.reset();
    m_message.clear();
    m_stopped = false;

    Job job;
    SplitHost(hostAndPort, job.host, job.port);
    job.userAgent = userAgent.ToStdString(wxConvUTF8);
    job.entity = entity;
    job.id = id;
    job.params = params;
    auto slot = std::make_shared<Slot>();
    try {
        std::thread([job, slot] { Work(job, *slot); }).detach();
    } catch (const std::system_error&) {
        return OtherError;
    }

    m_running = true;
    std::unique_lock<std::mutex> lock(slot->mutex);
    while (!slot->finished && !m_stopped) {
        wxEventLoopBase* const loop = wxThread::IsMain() ? wxEventLoopBase::GetActive() : nullptr;
        if (!loop) {
            slot->done.wait_for(lock, PollInterval);
            continue;
        }
        // As a socket wait does: the window's events run (without the lock)
        // between two looks at the result. A handler may call stop(), or even
        // start a second run() on this object, which returns Busy.
        lock.unlock();
        loop->DispatchTimeout(PollInterval.count());
        lock.lock();
    }
    m_running = false;
    if (!slot->finished)
        return Stopped;
    m_metadata = std::move(slot->metadata);
    m_message = std::move(slot->message);
    return slot->outcome;
}

void MusicBrainzRequest::stop()
{
    if (m_running)
        m_stopped = true;
}

namespace {

void Finish(MusicBrainzRequest::Slot& slot, MusicBrainzRequest::Outcome outcome, std::string message,
            std::unique_ptr<MusicBrainz5::CMetadata> metadata = nullptr)
{
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.outcome = outcome;
    slot.message = std::move(message);
    slot.metadata = std::move(metadata);
    slot.finished = true;
    slot.done.notify_all();
}

void Work(const Job& job, MusicBrainzRequest::Slot& slot)
{
    try {
        MusicBrainz5::CQuery query(job.userAgent, job.host, job.port);
        auto metadata = std::make_unique<MusicBrainz5::CMetadata>(query.Query(job.entity, job.id, "", job.params));
        Finish(slot, MusicBrainzRequest::Answered, std::string(), std::move(metadata));
    } catch (const MusicBrainz5::CResourceNotFoundError& error) {
        Finish(slot, MusicBrainzRequest::NotFound, error.what());
    } catch (const MusicBrainz5::CExceptionBase& error) {
        Finish(slot, MusicBrainzRequest::LibraryError, error.what());
    } catch (...) {
        Finish(slot, MusicBrainzRequest::OtherError, std::string());
    }
}

} // namespace
