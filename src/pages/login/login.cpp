#include "pages/login/login.h"

#include "pages/login/account_pieces.h"
#include "pages/login/validate_email.h"
#include "utils/a11y.h"
#include "utils/form_field.h"
#include "utils/screen_frame.h"

#include <QLabel>

namespace {
const QColor kNoticeColor = QColor::fromRgba(0xFF9D0909);
}

ScreenState *Login::createState(const QVariantMap &arguments)
{
    return new LoginState(arguments.value(QStringLiteral("aviso")).toString());
}

LoginState::LoginState(const QString &aviso, ServiceClient client)
    : controller(std::move(client)), m_aviso(aviso)
{
    delToken();
    frame()->setAppBar(standardAppBar(QStringLiteral("LOGIN")));
    build();
    refresh();
}

void LoginState::delToken()
{
    // not awaited: the screen is usable at once
    controller.delToken();
}

QWidget *LoginState::build()
{
    QVBoxLayout *column = account::bodyColumn(this);

    m_notice = a11y::plainText(new QLabel);
    m_notice->setObjectName(QStringLiteral("aviso"));
    m_notice->setWordWrap(true);
    QFont f = m_notice->font();
    f.setPixelSize(12);
    f.setBold(true);
    m_notice->setFont(f);
    QPalette pal = m_notice->palette();
    pal.setColor(QPalette::WindowText, kNoticeColor);
    m_notice->setPalette(pal);
    column->addWidget(m_notice);

    column->addWidget(_fields());

    m_olvido = account::pageButton(pieces, QStringLiteral("Olvidó su contraseña?"), [this] {
        setState([&] { olvido = QStringLiteral("yes"); });
        // the pressed button is gone: the focus stays in the form, on the field that appeared
        m_resetEmail->setFocus(Qt::OtherFocusReason);
    });
    m_olvido->setObjectName(QStringLiteral("olvido"));
    column->addWidget(m_olvido, 0, Qt::AlignHCenter);
    column->addWidget(_sendEmail());
    return column->parentWidget();
}

QWidget *LoginState::_fields()
{
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("loginForm"));
    QVBoxLayout *column = account::formColumn(form);

    m_email = account::emailField();
    m_email->setObjectName(QStringLiteral("email"));
    m_email->setValidator(validateEmail);
    connect(m_email, &FormField::textEdited, this, [this](const QString &text) { formMap["email"] = toStd(text); });
    column->addWidget(m_email);

    m_password = new FormField(QStringLiteral("Contraseña"), Icons::vpnKey);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setHidden(true);
    m_password->setValidator([](const QString &text) {
        return text.isEmpty() ? QStringLiteral("Escribe la contraseña") : QString();
    });
    connect(m_password, &FormField::textEdited, this,
            [this](const QString &text) { formMap["password"] = toStd(text); });
    column->addWidget(m_password);

    auto *fixed = new QLabel(QStringLiteral("26393"));
    column->addWidget(fixed, 0, Qt::AlignHCenter);

    m_entrar = account::pageButton(pieces, QStringLiteral("Entrar"), [this] { entrar(); });
    m_entrar->setObjectName(QStringLiteral("entrar"));
    column->addWidget(m_entrar, 0, Qt::AlignHCenter);
    account::submitsWith(m_email, m_entrar);
    account::submitsWith(m_password, m_entrar);

    m_message = makeMessageLine();
    column->addWidget(m_message);
    return form;
}

QWidget *LoginState::_sendEmail()
{
    m_resetArea = new QWidget;
    m_resetArea->setObjectName(QStringLiteral("resetArea"));
    QVBoxLayout *column = account::formColumn(m_resetArea);

    m_resetEmail = account::emailField();
    m_resetEmail->setObjectName(QStringLiteral("resetEmail"));
    // the same hint as the sign-in field above it: the name says which one a screen reader is in
    m_resetEmail->edit()->setAccessibleName(
        QStringLiteral("Correo electrónico para restablecer la contraseña"));
    connect(m_resetEmail, &FormField::textEdited, this,
            [this](const QString &text) { formMap["email"] = toStd(text); });
    column->addWidget(m_resetEmail);

    m_reset = account::pageButton(pieces, QStringLiteral("Reset password"),
                                  [this] { resetPas(track(controller.resetPas(formMap))); });
    m_reset->setObjectName(QStringLiteral("reset"));
    column->addWidget(m_reset, 0, Qt::AlignHCenter);
    // Return in the reset area's own field asks for the reset, not for a sign-in
    account::submitsWith(m_resetEmail, m_reset);
    return m_resetArea;
}

void LoginState::entrar()
{
    if (!validateForm({m_email, m_password}))
        return;
    frame()->showSnackBar(QStringLiteral("Enviando datos"));
    setTokenRoleId(track(controller.loginRes(formMap)));
}

void LoginState::setTokenRoleId(QFuture<LoginController::SignIn> pending)
{
    const quint64 press = ++m_presses;
    account::receive(this, std::move(pending), [this, press](const LoginController::SignIn &signIn) {
        // once a later press has signed in, an older reply would speak for a session that is not kept
        if (press < m_signedInPress)
            return;
        if (signIn.stored)
            m_signedInPress = press;
        showResult(signIn.result);
    });
}

void LoginState::resetPas(QFuture<Json> pending)
{
    account::receive(this, std::move(pending), [this](const Json &result) { showResult(result); });
}

void LoginState::showResult(const Json &result)
{
    setState([&] { mensaje = textMember(result, "mensaje"); });
    a11y::announce(m_message);
}

void LoginState::refresh()
{
    m_notice->setText(m_aviso);
    m_notice->setVisible(!m_aviso.isEmpty());
    showMessage(m_message, mensaje);
    const bool resetMode = olvido == QLatin1String("yes");
    m_olvido->setVisible(!resetMode);
    m_resetArea->setVisible(resetMode);
}
