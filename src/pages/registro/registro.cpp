#include "pages/registro/registro.h"

#include "pages/login/account_pieces.h"
#include "pages/login/validate_email.h"
#include "utils/a11y.h"
#include "utils/form_field.h"
#include "utils/text_form.h"

#include <QLabel>

namespace {
// A rule that only asks for some text; blanks count as text.
FormField::Validator required(const QString &message)
{
    return [message](const QString &text) { return text.isEmpty() ? message : QString(); };
}
} // namespace

ScreenState *Registro::createState(const QVariantMap &) { return new RegistroState; }

RegistroState::RegistroState()
{
    frame()->setAppBar(standardAppBar(QStringLiteral("REGISTRO")));
    QVBoxLayout *column = account::bodyColumn(this);
    column->addWidget(_fields());

    m_registro = account::pageButton(pieces, QStringLiteral("REGISTRO"), [this] { registrar(); });
    m_registro->setObjectName(QStringLiteral("registro"));
    column->addWidget(m_registro, 0, Qt::AlignHCenter);
    for (FormField *f : {m_email, m_nombre, m_tel})
        account::submitsWith(f, m_registro);

    m_message = makeMessageLine();
    column->addWidget(m_message);
    refresh();
}

QWidget *RegistroState::_fields()
{
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("registroForm"));
    QVBoxLayout *column = account::formColumn(form);

    // each keystroke stores the field's whole text under its service key
    auto keep = [this](FormField *field, const char *key) {
        connect(field, &FormField::textEdited, this, [this, key](const QString &text) { formMap[key] = toStd(text); });
    };

    m_email = account::emailField();
    m_email->setObjectName(QStringLiteral("email"));
    m_email->setValidator(validateEmail);
    keep(m_email, "email");
    column->addWidget(m_email);

    m_nombre = new FormField(QStringLiteral("Nombre y Apellidos"), Icons::person);
    m_nombre->setObjectName(QStringLiteral("nombre"));
    m_nombre->setValidator(required(QStringLiteral("Escribe tu nombre y apellidos")));
    keep(m_nombre, "nombre");
    column->addWidget(m_nombre);

    m_tel = new FormField(QStringLiteral("Teléfono"), Icons::phoneAndroid);
    m_tel->setObjectName(QStringLiteral("tel"));
    m_tel->setValidator(required(QStringLiteral("Escribe tu teléfono")));
    keep(m_tel, "tel");
    column->addWidget(m_tel);
    return form;
}

void RegistroState::registrar()
{
    if (!validateForm({m_email, m_nombre, m_tel}))
        return;
    frame()->showSnackBar(QStringLiteral("Enviando datos"));
    applog::dev(textFormSafe(formMap));
    setUserRegister(track(controller.registroRes(formMap)));
}

void RegistroState::setUserRegister(QFuture<Json> pending)
{
    account::receive(this, std::move(pending), [this](const Json &result) {
        setState([&] {
            respuesta = result;
            mensaje = textMember(result, "mensaje");
        });
        a11y::announce(m_message);
    });
}

void RegistroState::refresh() { showMessage(m_message, mensaje); }
