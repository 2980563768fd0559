#pragma once

#include <wx/string.h>

class wxConfigBase;

// Where the web look-ups go and what they send: every service's host (with an
// optional "http://" or "https://" and ":port"; a bare host is plain HTTP), the keys and client names the services expect, the
// fingerprint tools, the browser command and the time-out of a request.
//
// One process-wide instance holds the values. Each value has a settings key
// under "/Web/" and a default; load() takes what the settings store holds and
// keeps the default for every key it lacks. Nothing here is ever written back,
// logged or shown: the keys of the services must not appear in a log, an error
// text or a message box, so no code should print a value of this class.
class WebConfig {
public:
    enum Item {
        FreedbHost,          // the first freedb server
        FreedbSecondHost,    // the second, freedb-compatible server
        FreedbHelloHost,     // the placeholder domain of the freedb hello string
        MusicBrainzHost,
        MusicBrainzUserAgent,
        AmazonHost,
        AmazonAccessKey,
        AmazonSecretKey,
        AmazonAssociateTag,
        AmazonUserAgent,
        DiscogsHost,
        AcoustIdHost,
        AcoustIdKey,
        FingerprintTool,     // prints DURATION= and FINGERPRINT= for a file
        LastfmTool,
        LetssingitHost,
        LetssingitUserAgent,
        AzlyricsHost,
        AzlyricsUserAgent,
        LyricwikiHost,
        LyricwikiUserAgent,
        // An open command for web addresses; "%1" stands for the address.
        // Empty: the desktop's own browser launcher.
        BrowserCommand,
        // Seconds a whole request may take: connect, head and body.
        TimeoutSeconds,
        // A file of CA certificates that secure connections trust instead of
        // the system's store; empty: the system's store.
        CaFile,
        ItemCount
    };

    // The defaults.
    WebConfig();

    // The process-wide values.
    static const WebConfig& Get();
    // Replaces them (the program after loading, the tests).
    static void Set(const WebConfig& config);

    // Reads every item present in config; absent or unusable items keep their
    // current value.
    void load(const wxConfigBase& config);

    const wxString& value(Item item) const { return m_values[item]; }
    void setValue(Item item, const wxString& value) { m_values[item] = value; }
    // The time-out in seconds: at least 1.
    int timeoutSeconds() const;

    static wxString Key(Item item);
    static wxString DefaultValue(Item item);

private:
    wxString m_values[ItemCount];
};

// Sets the process-wide values for the scope of a test, then puts the previous
// ones back.
class ScopedWebConfig {
public:
    explicit ScopedWebConfig(const WebConfig& config) : m_previous(WebConfig::Get()) { WebConfig::Set(config); }
    ~ScopedWebConfig() { WebConfig::Set(m_previous); }
    ScopedWebConfig(const ScopedWebConfig&) = delete;
    ScopedWebConfig& operator=(const ScopedWebConfig&) = delete;

private:
    WebConfig m_previous;
};
