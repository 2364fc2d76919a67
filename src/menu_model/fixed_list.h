#pragma once

#include <QStringList>

// Those of `given` that are among `known`, each once, in the order of `known`: what the menu keeps of a
// fixed list (allergen marks, what a price includes), whatever a file or a caller handed it.
inline QStringList keptOf(const QStringList &known, const QStringList &given)
{
    QStringList out;
    for (const QString &k : known)
        if (given.contains(k))
            out << k;
    return out;
}
