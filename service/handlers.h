#pragma once

#include "mail.h"
#include "store.h"

#include <cstddef>
#include <functional>
#include <semaphore>
#include <span>
#include <string>
#include <vector>

namespace service {

inline constexpr std::size_t kMaxBody = 1024 * 1024;

struct Request
{
    std::string path;
    std::string action;        // the `action` header, "" when absent
    std::string authorization; // the raw session token, "" when absent
    std::string body;
};

struct Reply
{
    int http = 200;
    Json body; // the envelope: status, mensaje, then the payload key if any
};

// The envelope of a refusal; the client reads only `status` and `mensaje`.
Reply errorReply(int http, const std::string &mensaje);

// Cost of the password hashes: libsodium's interactive limits, or its minimum for tests.
struct HashCost
{
    unsigned long long opslimit;
    std::size_t memlimit;
    static HashCost interactive();
    static HashCost minimum();
};

// The calls of the service, free of HTTP: one request in, one envelope out. Throws only on
// faults of the machine (database, disk); every fault of the request is an error reply.
class Handlers
{
public:
    using PdfRenderer = std::function<QByteArray(const Json &menu)>;

    Handlers(Store &store, Outbox &outbox, PdfRenderer renderPdf, HashCost cost);
    Reply handle(const Request &request);
    // the paths it answers, all by POST
    static std::vector<std::string> paths();

private:
    struct Route;
    static std::span<const Route> routes();
    struct Call
    {
        const StoredUser &caller; // the token's owner; an empty user on the calls without session
        const std::string &action;
        const Json &body;
    };
    Reply registro(const Call &c);
    Reply login(const Call &c);
    Reply resetPas(const Call &c);
    Reply updateUser(const Call &c);
    Reply registroBar(const Call &c);
    Reply misBares(const Call &c);
    Reply getPdf(const Call &c);

    std::string hashPassword(const std::string &password) const;
    bool passwordMatches(const std::string &hash, const std::string &password) const;
    void mailPassword(const std::string &email, const std::string &subject, const std::string &password,
                      const std::string &note = {});

    Store &m_store;
    Outbox &m_outbox;
    PdfRenderer m_renderPdf;
    HashCost m_cost;
    // A hash at the interactive cost takes 64 MiB: the many server threads take turns for a few places.
    static constexpr std::ptrdiff_t kHashesAtOnce = 4;
    class HashTurn;
    mutable std::counting_semaphore<kHashesAtOnce> m_hashing{kHashesAtOnce};
    // checked in place of a missing account's hashes, so a failed sign-in costs the same either way
    std::string m_dummyHash;
};

} // namespace service
