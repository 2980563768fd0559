#pragma once

#include "core/FpClient.h"
#include "web/GivenUpHosts.h"

#include <cstdint>
#include <memory>

class AcousticIdClient;
class LastfmClient;

// The fingerprint look-up of the tag command: the last.fm tool first when it
// is installed, the AcoustID service when it is not or when last.fm finds
// nothing. The results and the error text are those of the client that ran
// last.
class CommonFpClient : public FpClient {
public:
    CommonFpClient();
    ~CommonFpClient() override;

    bool identify(std::int32_t fnum) override;
    wxString errorText() const override;
    void stop() override;
    wxString releaseId() const override;
    wxString title() const override;
    wxString artist() const override;
    void beginBatch() override;
    void endBatch() override;

    // The factory the program installs for FpClient::Create.
    static std::unique_ptr<FpClient> Make();

private:
    std::unique_ptr<AcousticIdClient> m_aidClient;
    std::unique_ptr<LastfmClient> m_lastfmClient;
    FpClient* m_current;
    bool m_stopped = false;
    // While a batch runs: the hosts given up on.
    std::unique_ptr<GivenUpHosts::Scope> m_batch;
};
