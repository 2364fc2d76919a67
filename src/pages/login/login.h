#pragma once

#include "pages/login/login_controller.h"
#include "utils/json.h"
#include "utils/navigator.h"
#include "utils/widgets.h"

class FormField;
class QLabel;

// Sign-in and password reset. Opening it signs out.
class Login : public Screen
{
public:
    ScreenState *createState(const QVariantMap &arguments) override;
};

class LoginState : public ScreenState
{
    Q_OBJECT
public:
    // `aviso`: the notice shown at the top.
    explicit LoginState(const QString &aviso = {}, ServiceClient client = ServiceClient());

    const Json &form() const { return formMap; }
    const QString &resetMode() const { return olvido; }
    FormField *emailField() const { return m_email; }
    FormField *passwordField() const { return m_password; }
    FormField *resetEmailField() const { return m_resetEmail; }
    PieceButton *entrarButton() const { return m_entrar; }
    PieceButton *olvidoButton() const { return m_olvido; }
    PieceButton *resetButton() const { return m_reset; }
    QLabel *messageLine() const { return m_message; }
    QLabel *noticeLine() const { return m_notice; }

protected:
    void refresh() override;

private:
    void delToken();
    QWidget *build();
    QWidget *_fields();
    QWidget *_sendEmail();
    void entrar();
    void setTokenRoleId(QFuture<LoginController::SignIn> pending);
    void resetPas(QFuture<Json> pending);
    void showResult(const Json &result);

    Json formMap = Json::object();
    QString olvido = QStringLiteral("no");
    Widgets pieces;
    LoginController controller;
    QString mensaje;
    QString m_aviso;
    // presses of Entrar so far, and the latest whose sign-in was stored
    quint64 m_presses = 0;
    quint64 m_signedInPress = 0;

    QLabel *m_notice = nullptr;
    FormField *m_email = nullptr;
    FormField *m_password = nullptr;
    PieceButton *m_entrar = nullptr;
    QLabel *m_message = nullptr;
    PieceButton *m_olvido = nullptr;
    QWidget *m_resetArea = nullptr;
    FormField *m_resetEmail = nullptr;
    PieceButton *m_reset = nullptr;
};
