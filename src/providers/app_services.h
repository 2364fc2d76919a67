#pragma once

#include <memory>

class DecodingPool;
class LibraryWorker;
class SessionStore;

// What lives as long as the application: the session store, the menu library's worker and the
// threads replies are decoded on. One per process, made on the UI thread once the application object
// exists (runApp; the test entry, the tools and the benchmarks make their own) and destroyed before it.
// Its destruction is the quit, in order: decoding is told to stop and waited for, a moment at most;
// work on Qt's global pool (a PDF being written) ends; the library does every change asked of it (one
// waiting for its retry is tried once more, one still not written is named with its bar in a console
// line) and writes its console lines; the session store goes last, dropping what the keyring has not
// answered yet (a sign-out it owed is done at the next start).
class AppServices
{
public:
    AppServices();
    ~AppServices();
    AppServices(const AppServices &) = delete;
    AppServices &operator=(const AppServices &) = delete;

    // The process's one; there must be one.
    static AppServices &instance();

    SessionStore &session() { return *m_session; }
    LibraryWorker &library() { return *m_library; }
    DecodingPool &decoding() { return *m_decoding; }

    // Does every library change asked so far as the quit would, and keeps the worker: for tests and
    // benchmarks that read what a screen wrote. The application never needs it.
    void settleLibrary();

private:
    std::unique_ptr<SessionStore> m_session;
    std::unique_ptr<LibraryWorker> m_library;
    std::unique_ptr<DecodingPool> m_decoding;
};
