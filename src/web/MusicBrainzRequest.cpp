#include "web/MusicBrainzRequest.h"

#include "web/HttpClient.h"
#include "web/WebConfig.h"
#include "web/XmlAnswer.h"

#include <musicbrainz5/Metadata.h>
#include <musicbrainz5/xmlParser.h>

#include <cctype>
#include <cstdio>
#include <exception>

MusicBrainzRequest::MusicBrainzRequest() = default;

MusicBrainzRequest::~MusicBrainzRequest() = default;

std::string MusicBrainzRequest::Query(const Params& params)
{
    std::string query;
    for (const auto& param : params) {
        if (!query.empty())
            query += '&';
        query += param.first + '=';
        for (const char c : param.second) {
            const unsigned char byte = static_cast<unsigned char>(c);
            if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
                query += c;
            } else {
                char escaped[4];
                std::snprintf(escaped, sizeof escaped, "%%%02x", byte);
                query += escaped;
            }
        }
    }
    return query;
}

std::string MusicBrainzRequest::UserAgent(const wxString& setting)
{
    std::string agent = WebTransfer::HeaderValue(std::string(setting.utf8_str()));
    const std::size_t dash = agent.rfind('-');
    if (dash != std::string::npos)
        agent[dash] = '/';
    return agent + " libmusicbrainz5/v5.1.0";
}

MusicBrainzRequest::Outcome MusicBrainzRequest::run(const wxString& host, const wxString& userAgent,
                                                    const std::string& entity, const std::string& id,
                                                    const Params& params)
{
    if (m_transfer.isRunning())
        return Busy;
    m_metadata.reset();
    m_errorText.clear();

    WebTransfer::Request request;
    if (!WebHost::Parse(host, request.host)) {
        m_errorText = HttpClient::WithHost(HttpClient::ConnectText, host);
        return Failed;
    }
    request.target = WebTransfer::Target("/ws/2/" + entity + "/" + id);
    const std::string query = Query(params);
    if (!query.empty())
        request.target += "?" + query;
    request.headers.push_back("User-Agent: " + UserAgent(userAgent));
    request.http10 = false;
    request.maxBytes = MaxAnswerBytes;
    request.timeoutMs = WebConfig::Get().timeoutSeconds() * 1000;

    // The library reads the answer on the transfer's worker, where no window
    // waits for it; after a stop the worker drops what it read.
    auto read = std::make_shared<std::unique_ptr<MusicBrainz5::CMetadata>>();
    const WebTransfer::Reader reader = [read](const WebTransfer::Answer& answer) {
        if (answer.status == 200)
            *read = ReadAnswer(answer.body);
    };
    WebTransfer::Answer answer;
    switch (m_transfer.run(request, answer, reader)) {
    case WebTransfer::Busy:
        return Busy;
    case WebTransfer::Stopped:
        return Stopped;
    case WebTransfer::ConnectFailed:
        m_errorText = HttpClient::WithHost(HttpClient::ConnectText, host, m_transfer.failure());
        return Failed;
    case WebTransfer::TimedOut:
        m_errorText = HttpClient::WithHost(HttpClient::TimeoutText, host, m_transfer.failure());
        return Failed;
    case WebTransfer::TooLarge:
        m_errorText = HttpClient::WithHost(HttpClient::TooLargeText, host);
        return Failed;
    case WebTransfer::Failed:
        if (answer.status == 404)
            return NotFound;
        m_errorText = HttpClient::WithHost(HttpClient::DataText, host, m_transfer.failure());
        return Failed;
    case WebTransfer::Complete:
        break;
    }
    if (answer.status != 200) {
        m_errorText = HttpClient::WithHost(HttpClient::DataText, host);
        return Failed;
    }
    m_metadata = std::move(*read);
    if (!m_metadata) {
        m_errorText = HttpClient::WithHost(HttpClient::DataText, host);
        return Failed;
    }
    return Answered;
}

std::unique_ptr<MusicBrainz5::CMetadata> MusicBrainzRequest::ReadAnswer(const std::string& body)
{
    // The library's parser reads an empty text through a null pointer: what
    // it gets has been read as one whole document first. That parser also
    // compares each attribute of an element with every one before it,
    // searches every namespace in scope for each prefixed name, and keeps
    // every name and namespace in a dictionary that stops growing: an element
    // of 200,000 attributes took minutes, and so did a million names. No
    // answer of the service comes near the bounds.
    XmlAnswer::Bounds bounds;
    bounds.attributes = XmlAnswer::MaxAttributes;
    bounds.namespaces = XmlAnswer::MaxNamespaces;
    bounds.names = XmlAnswer::MaxNames;
    std::string rootName;
    if (XmlAnswer::Check(body.data(), body.size(), bounds, &rootName) != XmlAnswer::Readable)
        return nullptr;
    // The library names an element without its namespace prefix.
    const std::size_t colon = rootName.rfind(':');
    if (rootName.compare(colon == std::string::npos ? 0 : colon + 1, std::string::npos, "metadata") != 0)
        return nullptr;
    // The library throws on some documents its parser took (it makes a
    // string of each child's name, and a CDATA section has none): such an
    // answer is a bad answer like any other, for every caller.
    try {
        XMLResults results;
        const std::unique_ptr<XMLNode> root(XMLRootNode::parseString(body, &results));
        if (!root || results.code != eXMLErrorNone || root->isEmpty() || !root->getName() ||
            std::string(root->getName()) != "metadata")
            return nullptr;
        return std::make_unique<MusicBrainz5::CMetadata>(*root);
    } catch (const std::exception&) {
        return nullptr;
    }
}

void MusicBrainzRequest::stop()
{
    m_transfer.stop();
}
