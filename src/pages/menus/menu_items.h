#pragma once

#include "menu_model/menu.h"

#include <QWidget>

#include <vector>

class IconButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace menus {

class MenuEdit;

// One dish of a dish type: " nombre", " precio", its allergen marks and button, and its delete button.
class PlatoLine : public QWidget
{
    Q_OBJECT
public:
    explicit PlatoLine(const model::Plato &plato, QWidget *parent = nullptr);
    model::Id id() const { return m_id; }
    // The dish's name as it is in the record.
    const QString &nombreText() const { return m_nombreText; }
    QLabel *nombre() const { return m_nombre; }
    QLabel *precio() const { return m_precio; }
    IconButton *borrar() const { return m_borrar; }
    IconButton *alergenos() const { return m_alergenos; }
    // The short marks; null while the dish has none.
    QLabel *marks() const { return m_marks; }
    void showMarks(const QStringList &marks);
    // The line says the dish as `told` (its name, told apart from a twin or a blank one), then its
    // price and marks.
    void nameAs(const QString &told);
    // "Traducciones de <dish>"; null while the bar's page adds no language.
    IconButton *traducciones() const { return m_traducciones; }
    // Gives the line its translations button while `codes` holds a language, described by what the
    // dish reads in each; takes it away once it holds none. True when the button came or went.
    bool showTranslations(const QStringList &codes, const model::Translations &traducciones);

protected:
    bool event(QEvent *e) override;

private:
    model::Id m_id;
    QString m_nombreText;
    QLabel *m_nombre;
    QLabel *m_precio;
    QLabel *m_marks = nullptr;
    QString m_told;        // the dish as its line was last named
    QString m_spokenMarks; // "Alérgenos: ..." or nothing
    IconButton *m_alergenos;
    IconButton *m_traducciones = nullptr;
    IconButton *m_borrar;
};

// One dish type in the list: its name field and delete button, its dishes and the add-dish row.
// Its buttons say which dish type and dish they act on by identity, so a press always acts on what
// stands beside the button; its position is only what its controls are named with.
class TipoPlatoItem : public QWidget
{
    Q_OBJECT
public:
    TipoPlatoItem(model::Id tipo, int position, MenuEdit *nameField, QWidget *parent = nullptr);

    model::Id id() const { return m_tipo; }
    int position() const { return m_position; }
    void setPosition(int position) { m_position = position; }

    MenuEdit *nameField() const { return m_name; }
    IconButton *borrar() const { return m_borrar; }
    MenuEdit *platoNombre() const { return m_platoNombre; }
    MenuEdit *platoPrecio() const { return m_platoPrecio; }
    IconButton *addPlatoButton() const { return m_addPlato; }
    // "Traducciones de <dish type>"; null while the bar's page adds no language.
    IconButton *traducciones() const { return m_traducciones; }
    int lineCount() const { return int(m_lines.size()); }
    PlatoLine *line(int j) const { return m_lines.at(size_t(j)); }
    // The line of dish `plato`; null when it has none.
    PlatoLine *lineOf(model::Id plato) const;

    // The stops of Tab, in order: the name row, each dish's line, the add-dish row.
    QWidgetList tabStops() const;
    QWidget *lastStop() const;

    // A line for the dish, with its translations button while `codes` holds a language.
    void appendLine(const model::Plato &plato, const QStringList &codes = {});
    void removeLine(int j);
    // The translations buttons of the dish type and of each of its dishes, as for
    // PlatoLine::showTranslations.
    void showTranslations(const QStringList &codes, const model::TipoPlato &tipo);
    // Gives each control a name that says which dish type and which dish it acts on: the type by its
    // trimmed `nombre`, told apart by its number when `uses` dish types share that name.
    void nameControls(const QString &nombre, int uses);
    // The dish type as its controls were last named after it: "Segundos", "Segundos (2)", "tipo de
    // plato 3".
    QString toldName() const;

signals:
    void deletePressed(model::Id tipo);
    void deletePlatoPressed(model::Id tipo, model::Id plato);
    void addPlatoPressed(model::Id tipo);
    void marksPressed(model::Id tipo, model::Id plato);
    // The translations button of the dish type (`plato` 0) or of one of its dishes.
    void translationsPressed(model::Id tipo, model::Id plato);

private:
    void wireTranslations(PlatoLine *line);

    model::Id m_tipo;
    int m_position;
    MenuEdit *m_name;
    IconButton *m_borrar;
    IconButton *m_traducciones = nullptr;
    QHBoxLayout *m_head;
    QVBoxLayout *m_lineColumn;
    std::vector<PlatoLine *> m_lines;
    // what the controls were last named after: a keystroke elsewhere renames nothing here
    QString m_toldName;
    bool m_toldShared = false;
    int m_toldPosition = -1;
    bool m_linesChanged = true;
    MenuEdit *m_platoNombre;
    MenuEdit *m_platoPrecio;
    IconButton *m_addPlato;
};

} // namespace menus
