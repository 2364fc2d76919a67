#pragma once

#include "pages/menus/anchored_popup.h"

#include <QStringList>
#include <QWidget>

#include <utility>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QVBoxLayout;

namespace menus {

class MenuEdit;

// What a screen reader says of a record's translations into `codes`: "Català: Lluç a la planxa.
// English: sin traducir."; empty without languages.
QString spokenTranslations(const model::Translations &record, const QStringList &codes);

// One field per chosen language under a name field ("NOMBRE en Català"), each showing the record's
// translation into its language.
class TranslationFields : public QWidget
{
    Q_OBJECT
public:
    // `hint` goes before the language's name in each field's hint and name; Tab reaches the fields
    // right after `nameField`.
    TranslationFields(const QString &hint, QWidget *nameField, QWidget *parent = nullptr);

    // One field per code, in that order; none hides the widget.
    void setLanguages(const QStringList &codes);
    // Shows the translations, without moving a cursor in a field whose text is unchanged.
    void showTranslations(const model::Translations &record);
    int fieldCount() const { return int(m_fields.size()); }
    MenuEdit *field(int k) const { return m_fields.at(size_t(k)).second; }

signals:
    // An edit by the owner in the field of `code`.
    void edited(const QString &code, const QString &text);

private:
    QString m_hint;
    QWidget *m_nameField;
    QVBoxLayout *m_column;
    std::vector<std::pair<QString, MenuEdit *>> m_fields;
};

// The translations of a dish or a dish type, in a small pop-up below the button that opens it: one
// labelled field per chosen language.
class TranslationsPopup : public AnchoredPopup
{
    Q_OBJECT
public:
    explicit TranslationsPopup(QWidget *parent = nullptr);

    // Opens below `button`, named `name`, for `target`, with a field for each of `codes` showing its
    // translation in `record`, the focus in the first.
    void openFor(QAbstractButton *button, const QString &name, model::Target target, const QStringList &codes,
                 const model::Translations &record);
    int fieldCount() const { return int(m_fields.size()); }
    QLineEdit *field(int k) const { return m_fields.at(size_t(k)).second; }

signals:
    void edited(const QString &code, const QString &text);

private:
    QVBoxLayout *m_column;
    std::vector<std::pair<QString, QLineEdit *>> m_fields;
};

} // namespace menus
