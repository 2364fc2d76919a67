#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The 14 allergens a menu must declare (EU Regulation 1169/2011, Annex II), in the Annex's order.
namespace allergens {

struct Allergen
{
    QString name; // as the diner reads it
    QString code; // the short mark a dish line and the printed menu show
};

const std::array<Allergen, 14> &all();

// The names of all(), in the Annex's order.
const QStringList &names();
// Those of `marks` that are allergens' names, each once, in the Annex's order.
QStringList known(const QStringList &marks);
// "GLU · HUE": what a dish line shows.
QString shortForm(const QStringList &marks);
// "Gluten, Huevos": what a screen reader says.
QString spokenForm(const QStringList &marks);
QString codeOf(const QString &name);

} // namespace allergens
