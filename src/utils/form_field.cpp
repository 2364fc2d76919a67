#include "utils/form_field.h"

#include "utils/a11y.h"
#include "utils/colors.h"
#include "utils/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QColor kErrorColor = QColor::fromRgb(0xB3261E);
const QColor kIconColor = QColor::fromRgb(0x49454F);

constexpr int kIconBox = 40;
} // namespace

FormField::FormField(const QString &hint, const QString &iconGlyph, QWidget *parent)
    : QWidget(parent), m_iconGlyph(iconGlyph)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);

    m_label = new QLabel;
    m_label->hide();
    QPalette labelPal = m_label->palette();
    labelPal.setColor(QPalette::WindowText, kIconColor);
    m_label->setPalette(labelPal);
    column->addWidget(m_label);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // the icon is painted, not a widget: a screen reader would read its glyph as a name
    if (!iconGlyph.isEmpty())
        row->addSpacing(kIconBox);
    m_edit = new QLineEdit;
    a11y::ownTextField(m_edit);
    m_edit->setPlaceholderText(hint);
    m_edit->setAccessibleName(hint);
    m_edit->setMinimumHeight(40);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { border: none; border-bottom: 1px solid #79747E; "
                                         "background: transparent; padding: 4px 2px; font-size: 16px; } "
                                         "QLineEdit:focus { border-bottom: 2px solid %1; }")
                              .arg(kPrimaryColor.name()));
    row->addWidget(m_edit, 1);
    column->addLayout(row);

    m_error = new QLabel;
    m_error->setWordWrap(true);
    QPalette errPal = m_error->palette();
    errPal.setColor(QPalette::WindowText, kErrorColor);
    m_error->setPalette(errPal);
    QFont f = m_error->font();
    f.setPixelSize(12);
    m_error->setFont(f);
    m_error->setContentsMargins(iconGlyph.isEmpty() ? 0 : 48, 0, 0, 0);
    m_error->hide();
    column->addWidget(m_error);

    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::textEdited, this, &FormField::textEdited);
    connect(m_edit, &QLineEdit::returnPressed, this, &FormField::submitted);
}

void FormField::paintEvent(QPaintEvent *)
{
    if (m_iconGlyph.isEmpty())
        return;
    QPainter p(this);
    const QRect box(contentsRect().left(), m_edit->geometry().center().y() - kIconBox / 2, kIconBox,
                    kIconBox);
    Icons::draw(p, box, m_iconGlyph, 24, kIconColor);
}

void FormField::setLabelText(const QString &label)
{
    m_label->setText(label);
    m_label->setVisible(!label.isEmpty());
    if (!label.isEmpty())
        m_edit->setAccessibleName(label);
}

void FormField::setTextPixelSize(int px)
{
    m_edit->setStyleSheet(m_edit->styleSheet().replace(QStringLiteral("font-size: 16px"),
                                                       QStringLiteral("font-size: %1px").arg(px)));
}

bool FormField::validate()
{
    const QString error = m_validator ? m_validator(m_edit->text()) : QString();
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    return error.isEmpty();
}

QString FormField::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }

bool validateForm(std::initializer_list<FormField *> fields)
{
    QStringList errors;
    for (FormField *f : fields)
        if (!f->validate())
            errors << f->errorText();
    // heard together: one message would cut the one before it short
    if (!errors.isEmpty())
        a11y::say(*fields.begin(), errors.join(QStringLiteral(". ")));
    return errors.isEmpty();
}

QLabel *makeMessageLine()
{
    auto *line = a11y::plainText(new QLabel);
    line->setObjectName(QStringLiteral("mensaje"));
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f(QStringLiteral("Roboto"));
    f.setPixelSize(20);
    f.setBold(true);
    line->setFont(f);
    QPalette pal = line->palette();
    pal.setColor(QPalette::WindowText, MyColors::red);
    line->setPalette(pal);
    line->hide();
    return line;
}

void showMessage(QLabel *line, const QString &mensaje)
{
    line->setText(mensaje.isEmpty() ? QString() : mensaje + QLatin1Char(' '));
    line->setVisible(!mensaje.isEmpty());
}

QScrollArea *centeredScrollBody(QWidget *content, int maxWidth)
{
    auto *holder = new QWidget;
    auto *outer = new QVBoxLayout(holder);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    content->setMaximumWidth(maxWidth);
    row->addWidget(content, 100);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(holder);
    return scroll;
}
