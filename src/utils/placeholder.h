#pragma once

#include "utils/navigator.h"

// A screen that is not built yet: the shared app bar with its title and the drawer.
class Placeholder : public Screen
{
public:
    explicit Placeholder(QString title) : m_title(std::move(title)) {}
    ScreenState *createState(const QVariantMap &arguments) override;

private:
    QString m_title;
};

class PlaceholderState : public ScreenState
{
    Q_OBJECT
public:
    explicit PlaceholderState(const QString &title);
};
