#include "handlers.h"

#include "utils/json_nesting.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

namespace service {

namespace {

constexpr int kMaxDepth = 32;

// Thrown by the checks below; handle() turns it into the error reply.
struct Refusal
{
    int http;
    std::string mensaje;
};

Json envelope(const std::string &mensaje)
{
    Json out;
    out["status"] = "success";
    out["mensaje"] = mensaje;
    return out;
}

Reply success(const std::string &mensaje, const char *payloadKey = nullptr, Json payload = Json::array())
{
    Json body = envelope(mensaje);
    if (payloadKey)
        body[payloadKey] = std::move(payload);
    return {200, std::move(body)};
}

const std::string &textMember(const Json &obj, const char *key)
{
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
        throw Refusal{400, std::string("Falta el campo «") + key + "» o no es un texto"};
    return it->get_ref<const std::string &>();
}

void optionalText(const Json &obj, const char *key)
{
    if (obj.contains(key))
        textMember(obj, key);
}

const Json &listMember(const Json &obj, const char *key)
{
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_array())
        throw Refusal{400, std::string("Falta el campo «") + key + "» o no es una lista"};
    for (const Json &e : *it)
        if (!e.is_object())
            throw Refusal{400, std::string("Los elementos de «") + key + "» deben ser objetos"};
    return *it;
}

// Copies the members of `from` into `into` in their order (an existing member keeps its place),
// all but those named in `skip`.
void mergeMembers(Json &into, const Json &from, std::initializer_list<std::string_view> skip)
{
    for (auto it = from.begin(); it != from.end(); ++it)
        if (std::find(skip.begin(), skip.end(), it.key()) == skip.end())
            into[it.key()] = it.value();
}

std::string randomHex(std::size_t bytes)
{
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), bytes);
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char *>(raw.data()), bytes);
    hex.pop_back();
    return hex;
}

std::string newId()
{
    return randomHex(12);
}

std::string randomPassword()
{
    static constexpr std::string_view kChars = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string out;
    for (int i = 0; i < 12; ++i)
        out += kChars[randombytes_uniform(uint32_t(kChars.size()))];
    return out;
}

// Sessions are stored by a hash of their token, so the database alone opens no session.
std::string tokenHash(const std::string &token)
{
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(token.data()),
                       token.size(), nullptr, 0);
    std::string hex(sizeof digest * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest, sizeof digest);
    hex.pop_back();
    return hex;
}

void requireOwnId(const StoredUser &caller, const Json &body)
{
    if (body.contains("_id") && !(body["_id"].is_string() && body["_id"] == caller.id))
        throw Refusal{403, "Solo puedes usar tu propia cuenta"};
}

void checkEmail(const std::string &email)
{
    bool control = false;
    for (unsigned char c : email)
        control = control || c < 0x20 || c == 0x7f;
    if (email.find('@') == std::string::npos || control)
        throw Refusal{400, "El correo electrónico no es válido"};
}

void checkBar(const Json &bar)
{
    for (const char *key : {"nombre", "tel", "address", "cp"})
        textMember(bar, key);
    optionalText(bar, "provincia");
    optionalText(bar, "municipio");
}

// The bar as stored: every member the client sent but `mensaje` (a reply's, not the bar's), owned by the
// caller.
Json barRecord(const Json &body, const std::string &barId, const StoredUser &caller)
{
    Json record;
    record["_id"] = barId;
    mergeMembers(record, body, {"_id", "mensaje"});
    record["iduser"] = caller.id;
    return record;
}

std::string barIdOf(const Json &body)
{
    const std::string &id = textMember(body, "_id");
    if (id.size() != 24 || id.find_first_not_of("0123456789abcdef") != std::string::npos)
        throw Refusal{404, "No se encontró el bar entre los tuyos"};
    return id;
}

// Exactly AAAA-MM-DD and a day that exists: one spelling per day, so one menu per day.
void checkFecha(const std::string &fecha)
{
    int n[3] = {};
    bool form = fecha.size() == 10 && fecha[4] == '-' && fecha[7] == '-';
    for (std::size_t i = 0, part = 0; form && i < fecha.size(); ++i) {
        if (i == 4 || i == 7)
            ++part;
        else if (fecha[i] >= '0' && fecha[i] <= '9')
            n[part] = n[part] * 10 + (fecha[i] - '0');
        else
            form = false;
    }
    if (!form)
        throw Refusal{400, "La fecha debe tener la forma AAAA-MM-DD"};
    using namespace std::chrono;
    if (!year_month_day(year(n[0]), month(unsigned(n[1])), day(unsigned(n[2]))).ok())
        throw Refusal{400, "La fecha " + fecha + " no existe"};
}

void checkMenu(const Json &menu)
{
    textMember(menu, "nombre");
    optionalText(menu, "precio");
    optionalText(menu, "fecha");
    for (const Json &tipo : listMember(menu, "tiposPlato")) {
        textMember(tipo, "nombre");
        for (const Json &plato : listMember(tipo, "platos")) {
            textMember(plato, "nombre");
            textMember(plato, "precio");
        }
    }
}

} // namespace

Reply errorReply(int http, const std::string &mensaje)
{
    Json body;
    body["status"] = "error";
    body["mensaje"] = mensaje;
    return {http, std::move(body)};
}

HashCost HashCost::interactive()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

HashCost HashCost::minimum()
{
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

Handlers::Handlers(Store &store, Outbox &outbox, PdfRenderer renderPdf, HashCost cost)
    : m_store(store), m_outbox(outbox), m_renderPdf(std::move(renderPdf)), m_cost(cost)
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot start");
    m_dummyHash = hashPassword(randomPassword());
}

struct Handlers::Route
{
    std::string_view path;
    bool needsSession;
    Reply (Handlers::*call)(const Call &);
};

std::span<const Handlers::Route> Handlers::routes()
{
    static constexpr Route kRoutes[] = {
        {"/login", false, &Handlers::login},
        {"/registro", false, &Handlers::registro},
        {"/resetPas", false, &Handlers::resetPas},
        {"/updateUser", true, &Handlers::updateUser},
        {"/registrobar", true, &Handlers::registroBar},
        {"/misbares", true, &Handlers::misBares},
        {"/getPdf", true, &Handlers::getPdf},
    };
    return kRoutes;
}

std::vector<std::string> Handlers::paths()
{
    std::vector<std::string> out;
    for (const Route &r : routes())
        out.emplace_back(r.path);
    return out;
}

Reply Handlers::handle(const Request &request)
{
    const Route *route = nullptr;
    for (const Route &r : routes())
        if (request.path == r.path)
            route = &r;
    if (!route)
        return errorReply(404, "Ruta desconocida: " + request.path);

    try {
        StoredUser caller;
        if (route->needsSession) {
            if (request.authorization.empty())
                throw Refusal{401, "Falta el token de sesión: inicia sesión"};
            auto found = m_store.userBySession(tokenHash(request.authorization));
            if (!found)
                throw Refusal{401, "La sesión no es válida: inicia sesión de nuevo"};
            caller = std::move(*found);
        }

        if (request.body.size() > kMaxBody)
            throw Refusal{413, "La petición es demasiado grande (máximo 1 MiB)"};
        // limited before parsing, so that writing a stored record back can never run out of stack
        if (nestedDeeperThan(request.body, kMaxDepth))
            throw Refusal{400, "El cuerpo de la petición está anidado demasiado hondo"};
        const Json body = Json::parse(request.body, nullptr, false);
        if (body.is_discarded())
            throw Refusal{400, "El cuerpo de la petición no es JSON válido"};
        if (!body.is_object())
            throw Refusal{400, "El cuerpo de la petición debe ser un objeto JSON"};

        return (this->*route->call)(Call{caller, request.action, body});
    } catch (const Refusal &r) {
        return errorReply(r.http, r.mensaje);
    }
}

// Holds one of the few places for a hash at a time.
class Handlers::HashTurn
{
public:
    explicit HashTurn(std::counting_semaphore<kHashesAtOnce> &places) : m_places(places)
    {
        m_places.acquire();
    }
    ~HashTurn() { m_places.release(); }
    HashTurn(const HashTurn &) = delete;
    HashTurn &operator=(const HashTurn &) = delete;

private:
    std::counting_semaphore<kHashesAtOnce> &m_places;
};

std::string Handlers::hashPassword(const std::string &password) const
{
    const HashTurn turn(m_hashing);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), m_cost.opslimit, m_cost.memlimit) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return out;
}

bool Handlers::passwordMatches(const std::string &hash, const std::string &password) const
{
    const HashTurn turn(m_hashing);
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void Handlers::mailPassword(const std::string &email, const std::string &subject, const std::string &password,
                            const std::string &note)
{
    m_outbox.send({email,
                   subject,
                   "Hola:\n\nTu contraseña para entrar en la gestión de bares es: " + password +
                       "\n\nPuedes entrar con tu correo y esta contraseña." + note,
                   {}});
}

Reply Handlers::registro(const Call &c)
{
    const Json &body = c.body;
    const std::string &email = textMember(body, "email");
    textMember(body, "nombre");
    textMember(body, "tel");
    checkEmail(email);

    StoredUser user{newId(), email, Json()};
    user.record["_id"] = user.id;
    mergeMembers(user.record, body, {"_id", "password", "token", "mensaje"});

    const std::string password = randomPassword();
    if (!m_store.addUser(user, hashPassword(password)))
        return errorReply(409, "Ya existe una cuenta con ese correo");
    mailPassword(email, "Bienvenido: tu contraseña", password);
    return success("Usuario registrado. Te hemos enviado la contraseña a " + email, "user",
                   Json::array({user.record}));
}

Reply Handlers::login(const Call &c)
{
    const Json &body = c.body;
    const std::string &email = textMember(body, "email");
    const std::string &password = textMember(body, "password");
    Passwords known;
    const auto user = m_store.userByEmail(email, &known);
    // A refusal always costs two checks, whether the account exists and has a reset pending or not.
    const std::string *used = nullptr;
    if (passwordMatches(user ? known.current : m_dummyHash, password))
        used = &known.current;
    else if (passwordMatches(user && known.reset ? *known.reset : m_dummyHash, password) && known.reset)
        used = &*known.reset;
    const std::string token = randomHex(32);
    if (!user || !used || !m_store.signIn(user->id, *used, used != &known.current, tokenHash(token)))
        return errorReply(401, "Correo o contraseña incorrectos");

    Json record = user->record;
    record["token"] = token;
    return success("Sesión iniciada", "user", Json::array({record}));
}

Reply Handlers::resetPas(const Call &c)
{
    const std::string &email = textMember(c.body, "email");
    // hashed whether or not the account exists, so the time taken tells nothing either
    const std::string password = randomPassword();
    const std::string hash = hashPassword(password);
    if (const auto user = m_store.userByEmail(email)) {
        m_store.setResetPassword(user->id, hash);
        mailPassword(user->email, "Tu contraseña nueva", password,
                     "\n\nTu contraseña anterior sigue valiendo hasta que entres con una de las dos; "
                     "desde entonces solo vale esa. Al entrar con la nueva se cierran tus otras sesiones.");
    }
    return success("Si el correo está registrado, te hemos enviado una contraseña nueva");
}

Reply Handlers::updateUser(const Call &c)
{
    const auto &[caller, action, body] = c;
    requireOwnId(caller, body);
    textMember(body, "nombre");
    textMember(body, "tel");

    // nombre, tel and members the service does not know; never the identity or the session
    Json record = caller.record;
    mergeMembers(record, body, {"_id", "email", "password", "token", "mensaje"});
    m_store.updateUserRecord(caller.id, record);
    return success("Datos actualizados", "user", Json::array({record}));
}

Reply Handlers::registroBar(const Call &c)
{
    const auto &[caller, action, body] = c;
    checkBar(body);
    const std::string id = newId();
    const Json record = barRecord(body, id, caller);
    m_store.addBar(id, caller.id, record);
    return success("Bar registrado", "bares", Json::array({record}));
}

Reply Handlers::misBares(const Call &c)
{
    const auto &[caller, action, body] = c;
    if (action.empty()) {
        requireOwnId(caller, body);
        const std::vector<Json> bars = m_store.barsOf(caller.id);
        const std::string mensaje =
            bars.empty() ? "Aún no tienes bares" : "Tus bares: " + std::to_string(bars.size());
        return success(mensaje, "bares", Json(bars));
    }
    if (action == "updateMiBar") {
        const std::string id = barIdOf(body);
        checkBar(body);
        const Json record = barRecord(body, id, caller);
        if (!m_store.updateBar(id, caller.id, record))
            return errorReply(404, "No se encontró el bar entre los tuyos");
        return success("Bar actualizado", "barupdated", Json::array({record}));
    }
    if (action == "deleteMiBar") {
        if (!m_store.deleteBar(barIdOf(body), caller.id))
            return errorReply(404, "No se encontró el bar entre los tuyos");
        return success("Bar borrado");
    }
    return errorReply(400, "Acción desconocida: " + action);
}

Reply Handlers::getPdf(const Call &c)
{
    const auto &[caller, action, body] = c;
    checkMenu(body);
    std::optional<std::string> barId;
    if (body.contains("idBar") && !body["idBar"].is_null()) {
        if (!body["idBar"].is_string())
            throw Refusal{400, "El campo «idBar» debe ser un texto o nulo"};
        barId = body["idBar"].get<std::string>();
        if (!m_store.barOf(*barId, caller.id))
            return errorReply(404, "No se encontró el bar entre los tuyos");
    }
    const std::string fecha = body.value("fecha", std::string());
    if (!fecha.empty())
        checkFecha(fecha);

    const QByteArray pdf = m_renderPdf(body);
    if (pdf.isEmpty())
        throw std::runtime_error("the menu PDF came out empty");

    std::string mensaje;
    if (!fecha.empty()) {
        const bool replaced = m_store.publishMenu(caller.id, barId, fecha, body);
        mensaje = replaced ? "Menú del " + fecha + " actualizado: sustituye al publicado antes. "
                           : "Menú publicado para el " + fecha + ". ";
    }
    const std::string nombre = body["nombre"];
    m_outbox.send(
        {caller.email, "Tu menú en PDF: " + nombre, "Te enviamos el menú «" + nombre + "» en PDF.", pdf});
    return success(mensaje + "Te hemos enviado el menú en PDF a " + caller.email);
}

} // namespace service
