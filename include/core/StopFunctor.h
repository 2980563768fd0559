#pragma once

// Lets the wait display's Stop interrupt a web request that blocks a loop: the
// request waits on its socket, so the loop itself cannot look at the stopped
// flag until the client gives up its connection. Called on the GUI thread from
// inside that wait; it must only ask the client to stop.
class StopFunctor {
public:
    virtual ~StopFunctor();
    virtual void operator()() = 0;
};

// What the web functors need of a client: a running request can be asked to
// stop, which closes the client's connection so that the blocked call returns.
class StoppableWebClient {
public:
    virtual ~StoppableWebClient();
    virtual void stop() = 0;
};

// The stop functors of the three web batches. Each asks its batch's client to
// stop; the client is the batch's own and outlives the functor.
class WebStopFunctor : public StopFunctor {
public:
    explicit WebStopFunctor(StoppableWebClient& client) : m_client(client) {}
    void operator()() override { m_client.stop(); }

private:
    StoppableWebClient& m_client;
};

// The picture web batch: stops the cover finder's web client.
class CoverWebFunctor : public WebStopFunctor {
public:
    using WebStopFunctor::WebStopFunctor;
};

// The tag look-up by fingerprint: stops the fingerprint client.
class TagWebFunctor : public WebStopFunctor {
public:
    using WebStopFunctor::WebStopFunctor;
};

// The lyrics web batch: stops the lyrics client.
class LyricWebFunctor : public WebStopFunctor {
public:
    using WebStopFunctor::WebStopFunctor;
};
