#include "pages/usuario/usuario.h"

#include "pages/login/account_pieces.h"
#include "utils/a11y.h"
#include "utils/form_field.h"
#include "utils/live_context.h"
#include "utils/text_form.h"

#include <QLabel>

namespace {
QString memberText(const Json &record, const char *key)
{
    const auto it = record.find(key);
    return it == record.end() ? QStringLiteral("null") : textForm(*it);
}
} // namespace

ScreenState *Usuario::createState(const QVariantMap &)
{
    return new UsuarioState;
}

UsuarioState::UsuarioState(ServiceClient client) : storage(client.session()), controller(std::move(client))
{
    frame()->setAppBar(standardAppBar(QStringLiteral("USUARIO")));
    QVBoxLayout *column = account::bodyColumn(this);

    auto *heading = new QLabel(QStringLiteral("ACTUALICE SU USUARIO"));
    heading->setObjectName(QStringLiteral("heading"));
    column->addWidget(heading, 0, Qt::AlignHCenter);

    m_fields = new QWidget;
    m_fields->setObjectName(QStringLiteral("usuarioFields"));
    QVBoxLayout *fields = account::formColumn(m_fields);
    auto edits = [this](FormField *field, const char *key) {
        connect(field, &FormField::textEdited, this, [this, key](const QString &text) {
            m_typedAt[key] = ++m_keystrokes;
            setState([&] { objUser[key] = toStd(text); });
        });
    };
    m_nombre = new FormField(QString(), Icons::person);
    m_nombre->setObjectName(QStringLiteral("nombre"));
    m_nombre->setLabelText(QStringLiteral("nombre"));
    edits(m_nombre, "nombre");
    fields->addWidget(m_nombre);
    m_tel = new FormField(QString(), Icons::phoneAndroid);
    m_tel->setObjectName(QStringLiteral("tel"));
    m_tel->setLabelText(QStringLiteral("telefono"));
    edits(m_tel, "tel");
    fields->addWidget(m_tel);
    column->addWidget(m_fields);

    m_message = makeMessageLine();
    column->addWidget(m_message);

    m_actualizar = account::pageButton(pieces, QStringLiteral("ACTUALIZAR"), [this] {
        updateUser(track(controller.updateUser(objUser)), m_keystrokes);
    });
    m_actualizar->setObjectName(QStringLiteral("actualizar"));
    column->addWidget(m_actualizar, 0, Qt::AlignHCenter);
    account::submitsWith(m_nombre, m_actualizar);
    account::submitsWith(m_tel, m_actualizar);

    m_summary = a11y::plainText(new QLabel);
    m_summary->setObjectName(QStringLiteral("summary"));
    column->addWidget(m_summary, 0, Qt::AlignHCenter);

    refresh();
    getObjFromStorage();
}

void UsuarioState::getObjFromStorage()
{
    live::onFailed<std::exception>(
        live::then(track(storage.readUser()), this,
                   [this](const std::optional<Json> &record) {
                       if (!record) {
                           applog::console(QStringLiteral("El valor en el almacenamiento es nulo."));
                           return;
                       }
                       setState([&] { objUser = *record; });
                       applog::console(textFormSafe(objUser));
                   }),
        this, [](const std::exception &e) { applog::console(QString::fromUtf8(e.what())); });
}

void UsuarioState::updateUser(QFuture<Json> pending, quint64 typedBefore)
{
    const quint64 press = ++m_presses;
    account::receive(this, std::move(pending), [this, press, typedBefore](const Json &result) {
        // a later press's result is on the screen already
        if (press < m_shownPress)
            return;
        m_shownPress = press;
        // a failure result leaves the record as it was, so a second press sends it whole again
        const bool updated = !isFailureResult(result);
        setState([&] {
            if (updated) {
                // what was typed since the press stays, as the fields still show it
                Json record = result;
                for (const auto &[key, at] : m_typedAt)
                    if (at > typedBefore)
                        record[key] = objUser[key];
                objUser = std::move(record);
            }
            mensaje = textMember(result, "mensaje");
        });
        a11y::announce(m_message);
    });
}

QString UsuarioState::summary(const Json &record)
{
    return QString(12, u' ') + QStringLiteral("nombre:") + memberText(record, "nombre") + u' ' + u'\n' +
           QString(14, u' ') + QStringLiteral("tel:") + memberText(record, "tel") + u'\n' + QString(16, u' ');
}

void UsuarioState::refresh()
{
    const bool hasRecord = !objUser.empty();
    // the fields take their text once, when they first appear
    if (hasRecord && !m_fieldsFilled) {
        m_nombre->setText(textMember(objUser, "nombre"));
        m_tel->setText(textMember(objUser, "tel"));
        m_fieldsFilled = true;
    }
    m_fields->setVisible(hasRecord);
    // always shown, blanks included
    m_message->setText(mensaje + u' ');
    m_message->show();
    m_summary->setText(summary(objUser));
}
