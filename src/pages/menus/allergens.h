#pragma once

#include "utils/json.h"

#include <QString>
#include <QStringList>

#include <array>

// The 14 allergens a menu must declare (EU Regulation 1169/2011, Annex II), in the Annex's order.
// A dish keeps its marks as their names in the member `alergenos` of its record, which stays out of
// the body sent to the service.
namespace allergens {

struct Allergen
{
    QString name; // as the diner reads it
    QString code; // the short mark a dish line and the printed menu show
};

const std::array<Allergen, 14> &all();

// The dish's marks, known names only, in the Annex's order.
QStringList marksOf(const Json &plato);
// Sets the marks; none leaves the record as it was before any was set.
void setMarks(Json &plato, const QStringList &marks);
// "GLU · HUE": what a dish line shows.
QString shortForm(const QStringList &marks);
// "Gluten, Huevos": what a screen reader says.
QString spokenForm(const QStringList &marks);
QString codeOf(const QString &name);

} // namespace allergens
