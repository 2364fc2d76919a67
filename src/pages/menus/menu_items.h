#pragma once

#include "utils/json.h"
#include "utils/shaped_text.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <vector>

class IconButton;
class QColor;
class QHBoxLayout;
class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace menus {

// A one-line field whose hint is drawn grey at its own size (14 unless given), the typed text at 12
// (pixels).
class MenuEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MenuEdit(const QString &hint = {}, int hintPx = 14, QWidget *parent = nullptr);
    const QString &hint() const { return m_hint; }

    // Shows `text` unless it already does: a field never loses its cursor to an unchanged text.
    void showText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_hint;
    int m_hintPx;
    int m_hintWidth = -1;
    QString m_hintShown;
    ShapedText m_hintShaped;
};

// One dish of a dish type: " nombre", " precio", its allergen marks and button, and its delete button.
class PlatoLine : public QWidget
{
    Q_OBJECT
public:
    explicit PlatoLine(const Json &plato, QWidget *parent = nullptr);
    // The dish's name as it is in the record.
    const QString &nombreText() const { return m_nombreText; }
    QLabel *nombre() const { return m_nombre; }
    QLabel *precio() const { return m_precio; }
    IconButton *borrar() const { return m_borrar; }
    IconButton *alergenos() const { return m_alergenos; }
    // The short marks; null while the dish has none.
    QLabel *marks() const { return m_marks; }
    void showMarks(const QStringList &marks);
    // "Traducciones de <dish>"; null while the bar's page adds no language.
    IconButton *traducciones() const { return m_traducciones; }
    // Gives the line its translations button while `codes` holds a language, described by what the
    // dish reads in each; takes it away once it holds none. True when the button came or went.
    bool showTranslations(const QStringList &codes, const Json &plato);

protected:
    bool event(QEvent *e) override;

private:
    QString m_nombreText;
    QLabel *m_nombre;
    QLabel *m_precio;
    QLabel *m_marks = nullptr;
    IconButton *m_alergenos;
    IconButton *m_traducciones = nullptr;
    IconButton *m_borrar;
};

// One dish type in the list: its name field and delete button, its dishes and the add-dish row.
// It knows its own position so a press always acts on what stands beside the button now.
class TipoPlatoItem : public QWidget
{
    Q_OBJECT
public:
    TipoPlatoItem(int position, MenuEdit *nameField, QWidget *parent = nullptr);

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

    // A line for the dish, with its translations button while `codes` holds a language.
    void appendLine(const Json &plato, const QStringList &codes = {});
    void removeLine(int j);
    // The translations buttons of the dish type (`tipo`, its record) and of each of its dishes, as
    // for PlatoLine::showTranslations.
    void showTranslations(const QStringList &codes, const Json &tipo);
    // Gives each control a name that says which dish type and which dish it acts on: the type by its
    // trimmed `nombre`, told apart by its number when `uses` dish types share that name.
    void nameControls(const QString &nombre, int uses);
    // The dish type as its controls were last named after it: "Segundos", "Segundos (2)", "tipo de
    // plato 3".
    QString toldName() const;

signals:
    void deletePressed(int position);
    void deletePlatoPressed(int position, int platoPosition);
    void addPlatoPressed(int position);
    void marksPressed(int position, int platoPosition);
    // The translations button of the dish type (`platoPosition` -1) or of one of its dishes.
    void translationsPressed(int position, int platoPosition);

private:
    void wireTranslations(PlatoLine *line);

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

// A label of `px` pixels for what the owner or the service wrote: never read as markup.
QLabel *styledLabel(int px, const QColor &color, bool bold, const QString &family = {});
// A row without margins.
QHBoxLayout *bareRow();

// Takes `w` off the screen at once and frees it once the press that may be running inside it is over.
void retire(QWidget *w);

} // namespace menus
