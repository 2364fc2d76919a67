#pragma once

#include <QString>
#include <QStringView>

// The e-mail expression of the account forms, exactly as the service's forms use it.
inline constexpr char kEmailPattern[] =
    R"re((?:[a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*")@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?|\[(?:(?:(2(5[0-5]|[0-4][0-9])|1[0-9][0-9]|[1-9]?[0-9]))\.){3}(?:(2(5[0-5]|[0-4][0-9])|1[0-9][0-9]|[1-9]?[0-9])|[a-z0-9-]*[a-z0-9]:(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21-\x5a\x53-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])+)\]))re";
static_assert(sizeof(kEmailPattern) - 1 == 446);

inline const QString kEmailInvalid = QStringLiteral("Escribe un email válido");

// True when some part of `text` matches kEmailPattern (unanchored, case-sensitive).
bool containsEmail(QStringView text);

// The e-mail field's rule: kEmailInvalid for an empty text or one without a match, otherwise "".
QString validateEmail(const QString &text);
