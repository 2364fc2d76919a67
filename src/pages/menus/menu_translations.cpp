#include "pages/menus/menu_translations.h"

#include "menu_model/languages.h"
#include "pages/menus/menu_edit.h"
#include "utils/a11y.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace menus {

QString spokenTranslations(const model::Translations &record, const QStringList &codes)
{
    QStringList parts;
    for (const QString &code : codes) {
        const QString text = record.of(code);
        parts << languages::nameOf(code) + QStringLiteral(": ") +
                     (text.isEmpty() ? QStringLiteral("sin traducir") : text);
    }
    return parts.isEmpty() ? QString() : parts.join(QStringLiteral(". ")) + QLatin1Char('.');
}

TranslationFields::TranslationFields(const QString &hint, QWidget *nameField, QWidget *parent)
    : QWidget(parent), m_hint(hint), m_nameField(nameField), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    hide();
}

void TranslationFields::setLanguages(const QStringList &codes)
{
    QStringList shown;
    for (const auto &f : m_fields)
        shown << f.first;
    if (shown == codes)
        return;
    // each field goes with its row and label
    while (QLayoutItem *row = m_column->takeAt(0)) {
        delete row->widget();
        delete row;
    }
    m_fields.clear();
    // made after the fields around them: put where the eye finds them
    QWidget *before = m_nameField;
    for (const QString &code : codes) {
        auto *field = new MenuEdit(m_hint + QStringLiteral(" en ") + languages::nameOf(code));
        connect(field, &QLineEdit::textEdited, this,
                [this, code](const QString &text) { emit edited(code, text); });
        // once typed, the hint is gone: the language stays said beside the field
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(languages::nameOf(code));
        QFont f = label->font();
        f.setPixelSize(12);
        label->setFont(f);
        label->setFixedWidth(64);
        label->setBuddy(field);
        line->addWidget(label);
        line->addWidget(field, 1);
        m_column->addWidget(row);
        // at once, not on the layout's next turn: Tab may reach it right away
        row->setVisible(true);
        QWidget::setTabOrder(before, field);
        before = field;
        m_fields.emplace_back(code, field);
    }
    setVisible(!codes.isEmpty());
}

void TranslationFields::showTranslations(const model::Translations &record)
{
    for (const auto &[code, field] : m_fields)
        field->showText(record.of(code));
}

TranslationsPopup::TranslationsPopup(QWidget *parent) : AnchoredPopup(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(8, 8, 8, 8);
    m_column->setSpacing(4);
}

void TranslationsPopup::openFor(QAbstractButton *button, const QString &name, model::Target target,
                                const QStringList &codes, const model::Translations &record)
{
    QStringList shown;
    for (const auto &f : m_fields)
        shown << f.first;
    if (shown != codes) {
        // the labels go with their fields
        while (QLayoutItem *item = m_column->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_fields.clear();
        for (const QString &code : codes) {
            auto *label = new QLabel(languages::nameOf(code));
            auto *field = new QLineEdit;
            a11y::ownTextField(field);
            field->setMinimumWidth(260);
            label->setBuddy(field);
            field->setAccessibleName(languages::nameOf(code));
            connect(field, &QLineEdit::textEdited, this,
                    [this, code](const QString &text) { emit edited(code, text); });
            m_column->addWidget(label);
            m_column->addWidget(field);
            // at once, not on the layout's next turn: Tab may reach it right away
            field->setVisible(true);
            m_fields.emplace_back(code, field);
        }
    }
    for (const auto &[code, field] : m_fields)
        field->setText(record.of(code));
    showBelow(button, name, target);
    if (!m_fields.empty()) {
        m_fields.front().second->setFocus(Qt::PopupFocusReason);
        m_fields.front().second->selectAll();
    }
}

} // namespace menus
