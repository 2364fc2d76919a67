#pragma once

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QLabel;
class QScrollArea;

// A text field of a form: an optional label above, a leading icon, the line edit with its hint,
// and the validator's message under it. Validation runs only when asked (the form's main button).
class FormField : public QWidget
{
    Q_OBJECT
public:
    using Validator = std::function<QString(const QString &)>; // the error text, or "" when valid

    explicit FormField(const QString &hint, const QString &iconGlyph = {}, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString text() const { return m_edit->text(); }
    // Programmatic text: not a user change, so `textEdited` does not fire.
    void setText(const QString &text) { m_edit->setText(text); }

    // A label shown above the field; also names the field for screen readers.
    void setLabelText(const QString &label);
    void setValidator(Validator validator) { m_validator = std::move(validator); }
    void setHidden(bool hiddenInput) { m_edit->setEchoMode(hiddenInput ? QLineEdit::Password : QLineEdit::Normal); }
    // Typed text size in pixels (default 16).
    void setTextPixelSize(int px);

    // Runs the validator and shows its message under the field; true when valid.
    bool validate();
    QString errorText() const;

protected:
    void paintEvent(QPaintEvent *) override;

signals:
    // Every user change, with the whole text.
    void textEdited(const QString &text);
    // Return or Enter in the field: a form presses its main button.
    void submitted();

private:
    QLineEdit *m_edit;
    QLabel *m_label;
    QLabel *m_error;
    QString m_iconGlyph;
    Validator m_validator;
};

// Validates every field (each failing one shows its message); true when all pass.
bool validateForm(std::initializer_list<FormField *> fields);

// The message line under a form's main button: the text and one blank, red, 20, bold, Roboto;
// nothing while the message is empty.
QLabel *makeMessageLine();
void showMessage(QLabel *line, const QString &mensaje);

// A scrolling body whose content column is centred on the screen.
QScrollArea *centeredScrollBody(QWidget *content, int maxWidth = 520);
