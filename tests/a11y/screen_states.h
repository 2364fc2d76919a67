#pragma once

// Every screen brought into a state that shows most of what it can show, reached as a person would.

#include "e2e/driver.h"
#include "pages/bares/bares.h"
#include "pages/bares/misbares.h"
#include "pages/inicio/inicio.h"
#include "pages/login/login.h"
#include "pages/menus/menu_edit.h"
#include "pages/menus/menu_items.h"
#include "pages/menus/menus.h"
#include "pages/registro/registro.h"
#include "pages/usuario/usuario.h"
#include "support/log_capture.h"
#include "utils/form_field.h"
#include "utils/icons.h"

#include <QComboBox>

#include <functional>
#include <vector>

namespace a11y {

using e2e::click;
using e2e::Client;
using e2e::kReplyMs;
using e2e::type;

// One account with one bar at the stand-in, signed in again whenever a state needs it.
struct Account
{
    static Account &shared()
    {
        static Account account;
        return account;
    }
    // The generation is read at the moment of the call, so each sign-in is saved against the
    // store's current one, not the one from when the account was made.
    void signIn() const
    {
        e2e::settle(SessionStore::instance().saveLogin(token, user, SessionStore::instance().generation()));
    }

    Json user;
    QString token;

private:
    // The order matters: signing in needs the registered password, and the bars need the token and
    // the "_id" that signing in returns.
    Account()
    {
        auto &service = testsupport::StandIn::shared();
        const QString email = testsupport::uniqueEmail(QStringLiteral("a11y"));
        const QString password = service.registerAccount(email);
        testsupport::registerSecret(password);
        user = service.signIn(email, password);
        token = textMember(user, "token");
        testsupport::registerSecret(token);
        // two bars of one name: their buttons must still sound different
        for (const char *address : {"Calle Mayor 1", "Calle Mayor 2"})
            service.post(QStringLiteral("/registrobar"),
                         Json{{"nombre", "Bar Tito"},
                              {"tel", "915550000"},
                              {"address", address},
                              {"cp", "28013"},
                              {"provincia", "MADRID"},
                              {"municipio", "Madrid"},
                              {"iduser", user["_id"]}},
                         token);
    }
};

struct ScreenCase
{
    const char *name;
    // Brings a freshly started client into the state; false when it could not.
    std::function<bool(Client &)> reach;
};

inline bool reachMyBarsEditing(Client &app)
{
    Account::shared().signIn();
    auto *s = app.open<MisbaresState>(QStringLiteral("misbares"));
    // Two is the number of bars the Account constructor registers. With another number there, this
    // wait runs out and both cases built on this function fail.
    if (!s || !QTest::qWaitFor([&] { return s->items().size() == 2; }, kReplyMs))
        return false;
    click(s->items()[0].editar);
    return s->editForm()->isVisible();
}

// An inline function has one static list for the whole program. ReturnOnAFocusedButtonPressesIt
// picks cases by position, so add new ones at the end or adjust its numbers.
inline const std::vector<ScreenCase> &screenCases()
{
    static const std::vector<ScreenCase> cases = {
        {"home, one move played",
         [](Client &app) {
             auto *s = qobject_cast<InicioState *>(app.top());
             click(s->cellButton(5));
             return s->cell(5)["marca"] == "X";
         }},
        {"login in reset mode after a refused form",
         [](Client &app) {
             auto *s = app.open<LoginState>(QStringLiteral("login"));
             if (!s)
                 return false;
             click(s->olvidoButton());
             // Pressed with nothing typed, so the form is refused and the email field gets its
             // error. The reset link comes first, and the result requires both effects to show
             // together.
             click(s->entrarButton());
             return s->resetButton()->isVisible() && !s->emailField()->errorText().isEmpty();
         }},
        {"registration after a refused form",
         [](Client &app) {
             auto *s = app.open<RegistroState>(QStringLiteral("registro"));
             if (!s)
                 return false;
             click(s->registroButton());
             return !s->telField()->errorText().isEmpty();
         }},
        {"profile with the stored record",
         [](Client &app) {
             Account::shared().signIn();
             auto *s = app.open<UsuarioState>(QStringLiteral("usuario"));
             return s && QTest::qWaitFor([&] { return s->fieldsArea()->isVisible(); }, kReplyMs);
         }},
        {"bar registration with province and town chosen",
         [](Client &app) {
             Account::shared().signIn();
             auto *s = app.open<BaresState>(QStringLiteral("bares"));
             if (!s)
                 return false;
             // Typing in a list picks the entry that begins with the letters, so "Almaz" is enough
             // for "Almazán". The province goes first because the town is one of Soria's. The
             // result is read from the bar's data, not from the list.
             QTest::keyClicks(s->provinceList(), QStringLiteral("SORIA"));
             QTest::keyClicks(s->municipioList(), QStringLiteral("Almaz"));
             return s->municipioList()->isVisible() &&
                    textMember(s->bar(), "municipio") == QStringLiteral("Almazán");
         }},
        {"my bars with a bar listed and the edit form open", reachMyBarsEditing},
        {"menu composer with two dish types of one name, a dish twice and a reply",
         [](Client &app) {
             if (!reachMyBarsEditing(app))
                 return false;
             click(qobject_cast<MisbaresState *>(app.top())->items()[0].crearMenu);
             // The top screen is asked for again, as the click should have replaced the bar list;
             // the cast gives null if it did not.
             auto *s = qobject_cast<MenusState *>(app.top());
             if (!s)
                 return false;
             // each addition clears its fields: the same names typed again
             for (int twice = 0; twice < 2; ++twice) {
                 type(s->tipoPlatoField(), QStringLiteral("Primeros"));
                 click(s->addTipoPlatoButton());
             }
             for (int twice = 0; twice < 2; ++twice) {
                 type(s->item(0)->platoNombre(), QStringLiteral("Sopa"));
                 type(s->item(0)->platoPrecio(), QStringLiteral("4"));
                 click(s->item(0)->addPlatoButton());
             }
             click(s->item(1)->addPlatoButton());
             click(s->sendButton());
             // The counts are checked first, so a failed addition returns false without spending
             // the wait for the reply.
             return s->itemCount() == 2 && s->item(0)->lineCount() == 2 &&
                    QTest::qWaitFor([&] { return s->fechaField()->isVisible(); }, kReplyMs);
         }},
    };
    return cases;
}

} // namespace a11y
