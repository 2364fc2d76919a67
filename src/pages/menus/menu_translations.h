#pragma once

#include "utils/json.h"

#include <QFrame>
#include <QPointer>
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
QString spokenTranslations(const Json &record, const QStringList &codes);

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
    // Shows the record's translations, without moving a cursor in a field whose text is unchanged.
    void showRecord(const Json &record);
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
// labelled field per chosen language. Escape and Return close it and give the focus back to the button.
class TranslationsPopup : public QFrame
{
    Q_OBJECT
public:
    explicit TranslationsPopup(QWidget *parent = nullptr);

    // Opens below `button`, named `name`, with a field for each of `codes` showing `record`'s
    // translation, the focus in the first.
    void openFor(QAbstractButton *button, const QString &name, const QStringList &codes, const Json &record);
    int fieldCount() const { return int(m_fields.size()); }
    QLineEdit *field(int k) const { return m_fields.at(size_t(k)).second; }

signals:
    void edited(const QString &code, const QString &text);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    // the line may go while the pop-up is open or as the screen closes
    QPointer<QAbstractButton> m_button;
    QVBoxLayout *m_column;
    std::vector<std::pair<QString, QLineEdit *>> m_fields;
};

} // namespace menus
