#pragma once

// Small pieces the three account screens share.

#include "providers/service_call.h"
#include "utils/form_field.h"
#include "utils/icons.h"
#include "utils/live_context.h"
#include "utils/log.h"
#include "utils/navigator.h"
#include "utils/screen_frame.h"
#include "utils/widgets.h"

#include <QFuture>
#include <QScrollArea>
#include <QVBoxLayout>

namespace account {

// A form's page button whose press runs `onPressed`.
inline PieceButton *pageButton(const Widgets &pieces, const QString &text, Callback onPressed)
{
    return pieces.buttonPage(makeOptions({
        {QStringLiteral("textButton"), text},
        {QStringLiteral("onPressed"), callback(std::move(onPressed))},
    }));
}

// The e-mail field of the account forms.
inline FormField *emailField()
{
    auto *field = new FormField(QStringLiteral("Correo electrónico"), Icons::email);
    field->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    return field;
}

// Return in `field` presses `button`, as a desktop form does.
inline void submitsWith(FormField *field, PieceButton *button)
{
    QObject::connect(field, &FormField::submitted, button, &QAbstractButton::click);
}

// The column that lays out `box`'s form pieces.
inline QVBoxLayout *formColumn(QWidget *box)
{
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return column;
}

// The column of a screen's body, centred and scrolling, set into `state`'s frame.
inline QVBoxLayout *bodyColumn(ScreenState *state)
{
    auto *content = new QWidget;
    QVBoxLayout *column = formColumn(content);
    state->frame()->setBody(centeredScrollBody(content));
    return column;
}

// Applies a result on `screen` when it arrives; dropped when `screen` is gone first. A call that
// failed below the reply is told as a cause sentence: the screen keeps its state.
template <class T, class Apply> void receive(ScreenState *screen, QFuture<T> pending, Apply apply)
{
    live::onFailed<ServiceError>(live::then(std::move(pending), screen, std::move(apply)), screen,
                                 [screen](const ServiceError &e) { screen->showCallFailure(e); });
}

} // namespace account
