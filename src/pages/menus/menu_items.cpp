#include "pages/menus/menu_items.h"

#include "menu_model/allergens.h"
#include "menu_model/languages.h"
#include "pages/menus/menu_edit.h"
#include "pages/menus/menu_pieces.h"
#include "pages/menus/menu_translations.h"
#include "utils/a11y.h"
#include "utils/colors.h"
#include "utils/icons.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace menus {

namespace {

// The button says what the record reads in each language, and shows whether it has any translation.
void showTranslated(IconButton *button, const QStringList &codes, const model::Translations &record)
{
    const QString spoken = spokenTranslations(record, codes);
    if (button->accessibleDescription() != spoken)
        button->setAccessibleDescription(spoken);
    const bool any = std::any_of(codes.begin(), codes.end(),
                                 [&](const QString &code) { return !record.of(code).isEmpty(); });
    button->setColor(any ? MyColors::brown : MyColors::grey);
}

QString spaced(const QString &text)
{
    return QLatin1Char(' ') + text;
}

} // namespace

PlatoLine::PlatoLine(const model::Plato &plato, QWidget *parent)
    : QWidget(parent), m_id(plato.id), m_nombreText(plato.nombre)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // the line's first stop says the whole dish: name, price and marks
    a11y::readingStop(this);
    m_nombre = smallLabel(spaced(plato.nombre));
    m_precio = smallLabel(spaced(plato.precio));
    m_alergenos = new IconButton(Icons::warning, MyColors::grey, 18, QStringLiteral("Alérgenos"));
    m_alergenos->setFixedSize(28, 28);
    m_borrar = new IconButton(Icons::cancel, MyColors::red, 20, QStringLiteral("Borrar"));
    m_borrar->setFixedSize(28, 28); // a compact line: less padding than a standalone icon button
    row->addWidget(m_nombre);
    row->addWidget(m_precio);
    row->addWidget(m_alergenos);
    row->addWidget(m_borrar);
    row->addStretch(1);
    showMarks(plato.alergenos());
}

void PlatoLine::showMarks(const QStringList &marks)
{
    if (!m_marks && !marks.isEmpty()) {
        // only dishes with marks pay for the label
        m_marks = smallLabel(QString());
        m_marks->setObjectName(QStringLiteral("marcas"));
        QPalette pal = m_marks->palette();
        pal.setColor(QPalette::WindowText, MyColors::brown);
        m_marks->setPalette(pal);
        static_cast<QHBoxLayout *>(layout())->insertWidget(2, m_marks);
    }
    // the codes are for the eye; a screen reader says the names, on the button too (Where Am I)
    const QString spoken =
        marks.isEmpty() ? QString() : QStringLiteral("Alérgenos: ") + allergens::spokenForm(marks);
    m_spokenMarks = spoken;
    nameAs(m_told.isEmpty() ? m_nombreText.trimmed() : m_told);
    if (!m_marks)
        return;
    m_marks->setText(allergens::shortForm(marks));
    a11y::setName(m_marks, spoken);
    if (m_alergenos->accessibleDescription() != spoken)
        m_alergenos->setAccessibleDescription(spoken);
    m_marks->setVisible(!marks.isEmpty());
    m_alergenos->setColor(marks.isEmpty() ? MyColors::grey : MyColors::brown);
}

void PlatoLine::nameAs(const QString &told)
{
    m_told = told;
    QStringList whole{told, m_precio->text().trimmed(), m_spokenMarks};
    whole.removeAll(QString());
    a11y::setName(this, whole.join(QStringLiteral(", ")));
}

bool PlatoLine::showTranslations(const QStringList &codes, const model::Translations &traducciones)
{
    if (codes.isEmpty()) {
        if (!m_traducciones)
            return false;
        if (m_traducciones->hasFocus())
            m_alergenos->setFocus(Qt::OtherFocusReason);
        retire(m_traducciones);
        m_traducciones = nullptr;
        return true;
    }
    const bool made = !m_traducciones;
    if (made) {
        // only a bar whose page adds a language pays for the button
        m_traducciones = new IconButton(Icons::translate, MyColors::grey, 18, QStringLiteral("Traducciones"));
        m_traducciones->setFixedSize(28, 28);
        auto *row = static_cast<QHBoxLayout *>(layout());
        row->insertWidget(row->indexOf(m_alergenos) + 1, m_traducciones);
        // at once, not on the layout's next turn: the owner may press it right away
        m_traducciones->setVisible(true);
        QWidget::setTabOrder(m_alergenos, m_traducciones);
    }
    showTranslated(m_traducciones, codes, traducciones);
    return made;
}

bool PlatoLine::event(QEvent *e)
{
    // Selectable text costs a text document per label: a menu used again builds a thousand of them at
    // once. The pointer is what selects, so a line becomes selectable as the pointer reaches it.
    if (e->type() == QEvent::Enter && !m_nombre->textInteractionFlags().testFlag(Qt::TextSelectableByMouse)) {
        m_nombre->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_precio->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    return QWidget::event(e);
}

TipoPlatoItem::TipoPlatoItem(model::Id tipo, int position, MenuEdit *nameField, QWidget *parent)
    : QWidget(parent), m_tipo(tipo), m_position(position), m_name(nameField)
{
    // never squeezed below its natural height: the list scrolls instead
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 20, 0, 0);
    column->setSpacing(0);

    m_head = new QHBoxLayout;
    m_name->setFixedWidth(200);
    m_borrar = new IconButton(Icons::cancel, MyColors::red, 30, QStringLiteral("Borrar"));
    m_head->addWidget(m_name);
    m_head->addWidget(m_borrar);
    m_head->addStretch(1);
    column->addLayout(m_head, 0);

    m_lineColumn = new QVBoxLayout;
    m_lineColumn->setSpacing(0);
    column->addLayout(m_lineColumn);

    auto *add = new QHBoxLayout;
    m_platoNombre = new MenuEdit(QStringLiteral("NOMBRE: p.ej. Merluza a la plancha"), kTextPx);
    m_platoPrecio = new MenuEdit(QStringLiteral("precio"), kTextPx);
    m_addPlato = new IconButton(Icons::addCircle, MyColors::blue, 30, QStringLiteral("AÑADIR PLATO"));
    add->addWidget(m_platoNombre, 3);
    add->addWidget(m_platoPrecio, 1);
    add->addWidget(m_addPlato, 1);
    column->addLayout(add);

    connect(m_borrar, &QToolButton::clicked, this, [this] { emit deletePressed(m_tipo); });
    connect(m_addPlato, &QToolButton::clicked, this, [this] { emit addPlatoPressed(m_tipo); });
    connect(m_platoNombre, &QLineEdit::returnPressed, m_addPlato, &QToolButton::click);
    connect(m_platoPrecio, &QLineEdit::returnPressed, m_addPlato, &QToolButton::click);
}

PlatoLine *TipoPlatoItem::lineOf(model::Id plato) const
{
    const auto it =
        std::find_if(m_lines.begin(), m_lines.end(), [&](PlatoLine *l) { return l->id() == plato; });
    return it == m_lines.end() ? nullptr : *it;
}

void TipoPlatoItem::appendLine(const model::Plato &plato, const QStringList &codes)
{
    auto *line = new PlatoLine(plato);
    QWidget *before = m_lines.empty() ? static_cast<QWidget *>(m_borrar) : m_lines.back()->borrar();
    m_lines.push_back(line);
    m_linesChanged = true;
    m_lineColumn->addWidget(line);
    // at once, not on the layout's next turn: the focus may go to it right away
    line->setVisible(true);
    // reading order: the dish lines sit between the name row and the add-dish row, each said whole first
    QWidget::setTabOrder(before, line);
    QWidget::setTabOrder(line, line->alergenos());
    QWidget::setTabOrder(line->alergenos(), line->borrar());
    const model::Id id = plato.id;
    connect(line->borrar(), &QToolButton::clicked, this, [this, id] { emit deletePlatoPressed(m_tipo, id); });
    connect(line->alergenos(), &QToolButton::clicked, this, [this, id] { emit marksPressed(m_tipo, id); });
    if (line->showTranslations(codes, plato.traducciones()))
        wireTranslations(line);
}

QWidgetList TipoPlatoItem::tabStops() const
{
    QWidgetList stops{m_name};
    if (m_traducciones)
        stops << m_traducciones;
    stops << m_borrar;
    for (const PlatoLine *line : m_lines) {
        stops << const_cast<PlatoLine *>(line) << line->alergenos();
        if (line->traducciones())
            stops << line->traducciones();
        stops << line->borrar();
    }
    return stops << m_platoNombre << m_platoPrecio << m_addPlato;
}

QWidget *TipoPlatoItem::lastStop() const
{
    return m_addPlato;
}

void TipoPlatoItem::wireTranslations(PlatoLine *line)
{
    connect(line->traducciones(), &QToolButton::clicked, this,
            [this, id = line->id()] { emit translationsPressed(m_tipo, id); });
}

void TipoPlatoItem::showTranslations(const QStringList &codes, const model::TipoPlato &tipo)
{
    bool changed = false;
    if (codes.isEmpty() && m_traducciones) {
        if (m_traducciones->hasFocus())
            m_name->setFocus(Qt::OtherFocusReason);
        retire(m_traducciones);
        m_traducciones = nullptr;
        changed = true;
    } else if (!codes.isEmpty() && !m_traducciones) {
        m_traducciones = new IconButton(Icons::translate, MyColors::grey, 24, QStringLiteral("Traducciones"));
        m_head->insertWidget(m_head->indexOf(m_name) + 1, m_traducciones);
        m_traducciones->setVisible(true);
        QWidget::setTabOrder(m_name, m_traducciones);
        connect(m_traducciones, &QToolButton::clicked, this, [this] { emit translationsPressed(m_tipo, 0); });
        changed = true;
    }
    if (m_traducciones)
        showTranslated(m_traducciones, codes, tipo.traducciones);
    for (size_t j = 0; j < m_lines.size(); ++j) {
        const auto plato = std::find_if(tipo.platos.begin(), tipo.platos.end(),
                                        [&](const model::Plato &p) { return p.id == m_lines[j]->id(); });
        if (m_lines[j]->showTranslations(codes, plato != tipo.platos.end() ? plato->traducciones()
                                                                           : model::Translations())) {
            changed = true;
            if (m_lines[j]->traducciones())
                wireTranslations(m_lines[j]);
        }
    }
    // new buttons are named with the others
    if (changed)
        m_linesChanged = true;
}

void TipoPlatoItem::removeLine(int j)
{
    PlatoLine *line = m_lines.at(size_t(j));
    m_lines.erase(m_lines.begin() + j);
    m_linesChanged = true;
    // the focus stays in this list: on the same button of the line that took its place or of the one
    // above, or on the new dish's name once no line is left. The window's own record is asked, as an
    // inactive window (a pop-up showing) still gets its focus back there.
    if (QWidget *f = window()->focusWidget(); f && line->isAncestorOf(f)) {
        if (m_lines.empty()) {
            m_platoNombre->setFocus(Qt::OtherFocusReason);
        } else {
            PlatoLine *nearest = m_lines[std::min(size_t(j), m_lines.size() - 1)];
            QWidget *same = f == line                ? static_cast<QWidget *>(nearest)
                            : f == line->alergenos() ? nearest->alergenos()
                            : f == line->traducciones() && nearest->traducciones() ? nearest->traducciones()
                                                                                   : nearest->borrar();
            same->setFocus(Qt::OtherFocusReason);
        }
    }
    retire(line);
}

void TipoPlatoItem::nameControls(const QString &nombre, int uses)
{
    // a key in one dish type's name runs this for every item: the names are built only where what
    // they are made of changed
    if (!m_linesChanged && m_toldPosition == m_position && m_toldShared == (uses > 1) && m_toldName == nombre)
        return;
    m_linesChanged = false;
    m_toldPosition = m_position;
    m_toldShared = uses > 1;
    m_toldName = nombre;
    const QString tipo = a11y::toldApart(nombre, uses, m_position + 1, QStringLiteral("tipo de plato"));
    const QString tipoBare = a11y::toldApart(nombre, uses, m_position + 1, QString());
    a11y::setName(m_name, QStringLiteral("Nombre del tipo de plato %1").arg(m_position + 1));
    a11y::setName(m_borrar, QStringLiteral("Borrar tipo de plato ") + tipoBare);
    a11y::setName(m_platoNombre, QStringLiteral("Nombre del plato para ") + tipo);
    a11y::setName(m_platoPrecio, QStringLiteral("Precio del plato para ") + tipo);
    a11y::setName(m_addPlato, QStringLiteral("Añadir plato a ") + tipo);
    if (m_traducciones)
        a11y::setName(m_traducciones, QStringLiteral("Traducciones de ") + tipo);
    QStringList nombres;
    for (const PlatoLine *line : m_lines)
        nombres << line->nombreText();
    const QStringList platos = a11y::tellApart(nombres, QString());
    for (size_t j = 0; j < m_lines.size(); ++j) {
        m_lines[j]->nameAs(nombres[qsizetype(j)].trimmed().isEmpty()
                               ? QStringLiteral("plato ") + platos[qsizetype(j)]
                               : platos[qsizetype(j)]);
        a11y::setName(m_lines[j]->borrar(),
                      QStringLiteral("Borrar plato ") + platos[qsizetype(j)] + QStringLiteral(" de ") + tipo);
        a11y::setName(m_lines[j]->alergenos(), QStringLiteral("Alérgenos de ") + platos[qsizetype(j)]);
        if (IconButton *traducciones = m_lines[j]->traducciones())
            a11y::setName(traducciones, QStringLiteral("Traducciones de ") + platos[qsizetype(j)]);
    }
}

QString TipoPlatoItem::toldName() const
{
    return a11y::toldApart(m_toldName, m_toldShared ? 2 : 1, m_toldPosition + 1,
                           QStringLiteral("tipo de plato"));
}

} // namespace menus
